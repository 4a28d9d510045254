/*
 * Applies search hits to files on disk in two phases. Preparing reads a file, checks that it may
 * be rewritten and changes the hit lines in memory; writing then puts one or more prepared files
 * on disk and, when one fails, turns to those already written to put them back. HitLinesRewrite
 * carries the original bytes, their stamp, the new lines and the counters from one phase to the
 * other. The plain text replace is just a rule handed to the general line rewrite.
 */
#include "helpers/SearchReplace.h"

#include "helpers/EditorFileText.h"
#include "helpers/IOUtils.h"
#include "helpers/TextSearch.h"
#include "helpers/Utf8.h"
#include "helpers/WordSearch.h"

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

// The last line gets its "\n" too, and no lines give no bytes. The buffer `line` is reused from
// one line to the next.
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

// The sort is stable, so hits on the same line keep the order they were given in.
void SortHitsHighestFirst(std::vector<SearchHit>& hits)
{
    std::stable_sort(hits.begin(), hits.end(), [](const SearchHit& a, const SearchHit& b) { return a.line > b.line; });
}

// `replaced` is left untouched when the line no longer equals the hit's text or the search is
// empty. False also means that the replacement gave the same line.
bool ReplaceInHitLine(const wxString& current, const SearchHit& hit, const wxString& search,
                      const wxString& replacement, wxString& replaced)
{
    if (current != hit.text || search.empty())
        return false;
    replaced = current;
    replaced.Replace(search, replacement, true);
    return replaced != current;
}

int ReplaceHitsOnDisk(const wxString& path, const wxString& root, std::vector<SearchHit> hits, const wxString& search,
                      const wxString& replacement, wxString* error)
{
    if (hits.empty())
        return 0;
    // Counted before the hits are moved away below.
    const size_t count = hits.size();
    const int processed = RewriteHitLinesOnDisk(
        path, root, std::move(hits),
        [&](const wxString& line) {
            wxString replaced = line;
            if (!search.empty())
                replaced.Replace(search, replacement, true);
            return replaced;
        },
        error);
    // Hits past the end of the file count here too.
    return processed < 0 ? processed : static_cast<int>(count);
}

int RewriteHitLinesOnDisk(const wxString& path, const wxString& root, std::vector<SearchHit> hits, const HitLineRule& rule,
                          wxString* error)
{
    if (hits.empty())
        return 0;
    HitLinesRewrite rewrite;
    // A failed preparation stops here, before anything is written. When no line changed, the write
    // step skips the file and still succeeds.
    if (!PrepareHitLinesRewrite(path, root, std::move(hits), rule, rewrite, error) || !WriteHitLinesRewrites({rewrite}, error))
        return -1;
    return rewrite.inside;
}

// Does all checks and changes in memory only; on false, `rewrite` may be half filled and must not
// be written.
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
    // An empty root turns the project check off.
    if (!root.empty() && !IsInsideProject(path, root, true, &outside))
        return fail(outside);
    if (!IsRegularFile(path))
        return fail("the file no longer exists: " + path);
    if (!IsSmallTextFile(path))
        return fail("not a text file of at most 1 MiB: " + path);
    std::string& bytes = rewrite.original;
    if (!ReadFileBytes(path, bytes))
        return fail("cannot read " + path);
    // The stamp is made from the very bytes the new lines come from, and the write later passes it
    // on as the expected state of the file.
    rewrite.stamp = DiskStamp::Of(path, bytes);
    // What the editor would not write back, the replace does not either.
    const EditorFileText decoded = DecodeEditorFile(bytes);
    if (!decoded.writable)
        return fail(path + ": " + decoded.problem);
    const wxFileName name(path);
    // Creating or renaming a file needs both write and search permission on its folder, so the
    // folder is checked as well as the file.
    if (access(ToUtf8(path).c_str(), W_OK) != 0 || access(ToUtf8(name.GetPath()).c_str(), W_OK | X_OK) != 0)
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
        // Counted before the text is compared, so a hit whose line has changed is inside but not
        // changed.
        ++rewrite.inside;
        // A line changed since the search, or by an earlier hit of the
        // same line, is left.
        if (lines[index] != hit.text)
            continue;
        const wxString replaced = rule(lines[index]);
        if (replaced != lines[index]) {
            lines[index] = replaced;
            ++rewrite.changed;
        }
    }
    return true;
}

bool WriteHitLinesRewrites(const std::vector<HitLinesRewrite>& rewrites, wxString* error)
{
    // Shares its index with `rewrites`; entries of files without changes stay empty, and the way
    // back skips them by the same counter.
    std::vector<DiskStamp> written(rewrites.size());
    for (size_t i = 0; i < rewrites.size(); ++i) {
        const HitLinesRewrite& rewrite = rewrites[i];
        if (rewrite.changed == 0)
            continue;
        const UserFileWriteResult result = WriteLines(
            InProjectWrite(rewrite.path, std::string(), rewrite.root, OnDisk::AsStamped, rewrite.stamp), rewrite.lines);
        if (result.Ok()) {
            // Putting a file back has to expect the content just written, which rewrite.stamp does
            // not describe.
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
