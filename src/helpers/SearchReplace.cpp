#include "helpers/SearchReplace.h"

#include "helpers/EditorFileText.h"
#include "helpers/IOUtils.h"
#include "helpers/TextSearch.h"
#include "helpers/Utf8.h"
#include "helpers/WordSearch.h"

#include <wx/filename.h>

#include <algorithm>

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
    const auto fail = [&](const wxString& why) {
        if (error)
            *error = why;
        return -1;
    };
    if (!IsRegularFile(path))
        return fail("the file no longer exists: " + path);
    if (!IsSmallTextFile(path))
        return fail("not a text file of at most 1 MiB: " + path);
    std::string bytes;
    if (!ReadFileBytes(path, bytes))
        return fail("cannot read " + path);
    // What the editor would not write back, the replace does not either.
    const EditorFileText decoded = DecodeEditorFile(bytes);
    if (!decoded.writable)
        return fail(path + ": " + decoded.problem);

    wxArrayString lines = SplitFileBytes(bytes);
    // The line reader's end-of-file entry is no line of the file: written
    // back it would add an empty line on every replace.
    if (!lines.empty())
        lines.pop_back();

    SortHitsHighestFirst(hits);
    bool changed = false;
    int inside = 0;
    for (const SearchHit& hit : hits) {
        const long index = static_cast<long>(hit.line) - 1;
        if (index < 0 || index >= static_cast<long>(lines.size()))
            continue;
        ++inside;
        // A line changed since the search, or by an earlier hit of the
        // same line, is left.
        if (lines[index] != hit.text)
            continue;
        const wxString replaced = rule(lines[index]);
        if (replaced != lines[index]) {
            lines[index] = replaced;
            changed = true;
        }
    }
    wxString why;
    if (changed && !WriteLinesToFile(path, lines, &why))
        return fail(why);
    return inside;
}
