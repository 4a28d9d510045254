/*
 * Rewrites the lines a search hit, one line in memory or whole files on disk. On disk the hits
 * pass through two steps joined by HitLinesRewrite: PrepareHitLinesRewrite reads and checks the
 * file and applies a line rule in memory, then WriteHitLinesRewrites builds the new bytes with
 * RewrittenBytes and writes them. The disk stamp taken at the read travels with the rewrite and is
 * the condition of the write. A change over several files has to prepare them all before the first
 * write; the one-file functions run both steps themselves.
 */
#include "helpers/search/SearchReplace.h"

#include "helpers/files/EditorFileText.h"
#include "helpers/files/IOUtils.h"
#include "helpers/search/TextSearch.h"
#include "helpers/text/Utf8.h"
#include "helpers/search/WordSearch.h"

#include <wx/filename.h>

#include <algorithm>
#include <unistd.h>

namespace {

UserFileWriteResult WriteLines(UserFileWrite write, const wxArrayString& lines)
{
    write.bytes = LinesBytes(lines);
    return WriteUserFile(write);
}

} // namespace

std::string LinesBytes(const wxArrayString& lines)
{
    std::string bytes;
    std::string line;
    for (const wxString& text : lines) {
        AssignUtf8(line, text);
        bytes += line;
        bytes += '\n';
    }
    return bytes;
}

bool WriteLinesToFile(UserFileWrite write, const wxArrayString& lines, wxString* error)
{
    const UserFileWriteResult result = WriteLines(std::move(write), lines);
    if (!result.Ok() && error)
        *error = result.reason;
    return result.Ok();
}

void SortHitsHighestFirst(std::vector<SearchHit>& hits)
{
    std::stable_sort(hits.begin(), hits.end(), [](const SearchHit& a, const SearchHit& b) { return a.line > b.line; });
}

int ReplaceInHitLine(const wxString& current, const SearchHit& hit, const wxString& search,
                     const wxString& replacement, wxString& replaced, MatchOptions options)
{
    // On this return replaced is not assigned, so a caller may read it only when the result is
    // above 0.
    if (current != hit.text || search.empty())
        return 0;
    int count = 0;
    replaced = TextMatcher(search, options).ReplaceAll(current, replacement, &count);
    return replaced != current ? count : 0;
}

int ReplaceHitsOnDisk(const wxString& path, const wxString& root, std::vector<SearchHit> hits, const wxString& search,
                      const wxString& replacement, wxString* error, MatchOptions options)
{
    if (hits.empty())
        return 0;
    int count = 0;
    const TextMatcher matcher(search, options);
    const int processed = RewriteHitLinesOnDisk(
        path, root, std::move(hits),
        [&](const wxString& line) {
            int n = 0;
            const wxString replaced = matcher.ReplaceAll(line, replacement, &n);
            if (replaced != line)
                count += n;
            return replaced;
        },
        error);
    // Only what was written counts: a line changed since the search, or a
    // hit past the end of a file that shrank, replaced nothing.
    return processed < 0 ? processed : count;
}

int RewriteHitLinesOnDisk(const wxString& path, const wxString& root, std::vector<SearchHit> hits, const HitLineRule& rule,
                          wxString* error)
{
    if (hits.empty())
        return 0;
    HitLinesRewrite rewrite;
    // The second step runs only when the first succeeded. It gets a copy of the rewrite, so the
    // one here can still be read afterwards.
    if (!PrepareHitLinesRewrite(path, root, std::move(hits), rule, rewrite, error) || !WriteHitLinesRewrites({rewrite}, error))
        return -1;
    return rewrite.inside;
}

bool PrepareHitLinesRewrite(const wxString& path, const wxString& root, std::vector<SearchHit> hits, const HitLineRule& rule,
                            HitLinesRewrite& rewrite, wxString* error)
{
    const auto fail = [&](const wxString& why) {
        if (error)
            *error = why;
        return false;
    };
    rewrite = HitLinesRewrite();
    rewrite.path = path;
    rewrite.root = root;
    wxString outside;
    if (!root.empty() && !IsInsideProject(path, root, true, &outside))
        return fail(outside);
    if (!IsRegularFile(path))
        return fail("the file no longer exists: " + path);
    if (!IsSmallTextFile(path))
        return fail("not a text file of at most 1 MiB: " + path);
    std::string& bytes = rewrite.original;
    if (!ReadFileBytes(path, bytes))
        return fail("cannot read " + path);
    // The stamp describes the very bytes the lines are cut from, so the later write can tell
    // whether the file still holds them.
    rewrite.stamp = DiskStamp::Of(path, bytes);
    // What the editor would not write back, the replace does not either.
    const EditorFileText decoded = DecodeEditorFile(bytes);
    if (!decoded.writable)
        return fail(path + ": " + decoded.problem);
    const wxFileName name(path);
    // Write and search permission on the folder is what creating an entry in it takes. Asking now
    // lets a batch stop before its first file is written.
    if (access(PathBytes(path).c_str(), W_OK) != 0 || access(PathBytes(name.GetPath()).c_str(), W_OK | X_OK) != 0)
        return fail("the file or its folder is not writable: " + path);

    wxArrayString& lines = rewrite.lines;
    lines = SplitFileBytes(bytes);
    // The line reader's end-of-file entry is no line of the file: written
    // back it would add an empty line on every replace.
    if (!lines.empty())
        lines.pop_back();

    SortHitsHighestFirst(hits);
    for (const SearchHit& hit : hits) {
        const long index = static_cast<long>(hit.line) - 1;
        if (index < 0 || index >= static_cast<long>(lines.size()))
            continue;
        ++rewrite.inside;
        // A line changed since the search, or by an earlier hit of the
        // same line, is left.
        if (lines[index] != hit.text)
            continue;
        const wxString replaced = rule(lines[index]);
        if (replaced != lines[index]) {
            lines[index] = replaced;
            // The indexes arrive in falling order because of the sort above; RewrittenBytes puts
            // them in rising order itself.
            rewrite.changedLines.push_back(static_cast<size_t>(index));
            ++rewrite.changed;
        }
    }
    return true;
}

// Copies the original bytes and swaps in text only at changed lines. With a, CRLF, b, CRLF, c and
// line index 1 changed to X, the spans are 0-1, 3-4 and 6-7: bytes 0 to 2 are copied, X is added,
// and the copy goes on at byte 4 with the CRLF.
std::string RewrittenBytes(const HitLinesRewrite& rewrite)
{
    const std::string& bytes = rewrite.original;
    // A UTF-8 byte-order mark is not part of the first line's text.
    size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 && !(rewrite.lines.size() > 0 && rewrite.lines[0].StartsWith(wxUniChar(0xFEFF)))
                       ? 3
                       : 0;
    // Where each line's text lies in the bytes, split as the search split
    // them: at LF, CRLF and a lone CR.
    std::vector<std::pair<size_t, size_t>> spans;
    for (size_t i = start; i < bytes.size(); ++i) {
        if (bytes[i] != '\n' && bytes[i] != '\r')
            continue;
        spans.emplace_back(start, i);
        // CR and LF together are one line end; stepping over the LF keeps it from ending an empty
        // line of its own.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Only a last line without a line end is left here; after a closing line end start equals the
    // size and no span is added.
    if (start < bytes.size())
        spans.emplace_back(start, bytes.size());
    std::vector<size_t> changed = rewrite.changedLines;
    // The position in copied only moves forward, so the spans must come in file order; a falling
    // index would make the length below wrap around.
    std::sort(changed.begin(), changed.end());
    std::string out;
    out.reserve(bytes.size() + 64);
    size_t copied = 0;
    std::string text;
    for (const size_t index : changed) {
        if (index >= spans.size() || index >= rewrite.lines.size())
            continue;
        out.append(bytes, copied, spans[index].first - copied);
        AssignUtf8(text, rewrite.lines[index]);
        out += text;
        copied = spans[index].second;
    }
    out.append(bytes, copied, std::string::npos);
    return out;
}

bool WriteHitLinesRewrites(const std::vector<HitLinesRewrite>& rewrites, wxString* error)
{
    std::vector<DiskStamp> written(rewrites.size());
    for (size_t i = 0; i < rewrites.size(); ++i) {
        const HitLinesRewrite& rewrite = rewrites[i];
        // Its slot in written stays empty, and the way back skips it by the same counter.
        if (rewrite.changed == 0)
            continue;
        const UserFileWriteResult result = WriteUserFile(
            InProjectWrite(rewrite.path, RewrittenBytes(rewrite), rewrite.root, OnDisk::AsStamped, rewrite.stamp));
        if (result.Ok()) {
            // The file now differs from the stamp of the read, so putting it back needs the stamp
            // of this write.
            written[i] = result.stamp;
            continue;
        }
        // All or nothing: what was written goes back, unless another
        // program has changed it since.
        for (size_t back = 0; back < i; ++back)
            if (rewrites[back].changed > 0)
                WriteUserFile(InProjectWrite(rewrites[back].path, rewrites[back].original, rewrites[back].root,
                                             OnDisk::AsStamped, written[back]));
        if (error)
            *error = result.reason;
        return false;
    }
    return true;
}
