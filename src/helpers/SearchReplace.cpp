#include "helpers/SearchReplace.h"

#include "helpers/EditorFileText.h"
#include "helpers/IOUtils.h"
#include "helpers/TextSearch.h"
#include "helpers/Utf8.h"
#include "helpers/WordSearch.h"

#include <wx/filename.h>

#include <algorithm>
#include <unistd.h>

bool WriteLinesToFile(const wxString& path, const wxArrayString& lines, wxString* error)
{
    std::string bytes;
    std::string line;
    for (const wxString& text : lines) {
        AssignUtf8(line, text);
        bytes += line;
        bytes += '\n';
    }
    return WriteFileAtomically(path, bytes, 0666, error);
}

void SortHitsHighestFirst(std::vector<SearchHit>& hits)
{
    std::stable_sort(hits.begin(), hits.end(), [](const SearchHit& a, const SearchHit& b) { return a.line > b.line; });
}

bool ReplaceInHitLine(const wxString& current, const SearchHit& hit, const wxString& search,
                      const wxString& replacement, wxString& replaced)
{
    if (current != hit.text || search.empty())
        return false;
    replaced = current;
    replaced.Replace(search, replacement, true);
    return replaced != current;
}

int ReplaceHitsOnDisk(const wxString& path, std::vector<SearchHit> hits, const wxString& search,
                      const wxString& replacement, wxString* error)
{
    if (hits.empty())
        return 0;
    const size_t count = hits.size();
    const int processed = RewriteHitLinesOnDisk(
        path, std::move(hits),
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

int RewriteHitLinesOnDisk(const wxString& path, std::vector<SearchHit> hits, const HitLineRule& rule,
                          wxString* error)
{
    if (hits.empty())
        return 0;
    HitLinesRewrite rewrite;
    if (!PrepareHitLinesRewrite(path, std::move(hits), rule, rewrite, error) || !WriteHitLinesRewrites({rewrite}, error))
        return -1;
    return rewrite.inside;
}

bool PrepareHitLinesRewrite(const wxString& path, std::vector<SearchHit> hits, const HitLineRule& rule,
                            HitLinesRewrite& rewrite, wxString* error)
{
    const auto fail = [&](const wxString& why) {
        if (error)
            *error = why;
        return false;
    };
    rewrite = HitLinesRewrite();
    rewrite.path = path;
    if (!IsRegularFile(path))
        return fail("the file no longer exists: " + path);
    if (!IsSmallTextFile(path))
        return fail("not a text file of at most 1 MiB: " + path);
    std::string& bytes = rewrite.original;
    if (!ReadFileBytes(path, bytes))
        return fail("cannot read " + path);
    // What the editor would not write back, the replace does not either.
    const EditorFileText decoded = DecodeEditorFile(bytes);
    if (!decoded.writable)
        return fail(path + ": " + decoded.problem);
    const wxFileName name(path);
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
    for (size_t i = 0; i < rewrites.size(); ++i) {
        if (rewrites[i].changed == 0)
            continue;
        wxString why;
        if (WriteLinesToFile(rewrites[i].path, rewrites[i].lines, &why))
            continue;
        for (size_t back = 0; back < i; ++back)
            if (rewrites[back].changed > 0)
                WriteFileAtomically(rewrites[back].path, rewrites[back].original, 0666, nullptr);
        if (error)
            *error = why;
        return false;
    }
    return true;
}
