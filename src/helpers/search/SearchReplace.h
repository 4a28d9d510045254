#pragma once
// Room helpers/search: finding and replacing in files and editors, word searches, narrowing selectors.
// Replacing found words: the line rule both replace paths share (the open
// editor and the file on disk) and the on-disk rewrite.
#include <functional>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "helpers/files/DiskStamp.h"
#include "helpers/values/SearchHit.h"
#include "helpers/text/TextMatch.h"
#include "helpers/files/UserFileWrite.h"

// Rewrites a text file from lines through the write road (`write` says
// where and over what; the lines become its bytes): UTF-8 without
// byte-order mark, "\n" after every line (the last one too), whatever line
// ends and encoding the file had. On failure the result is false, *error
// says why and the old file is intact.
bool WriteLinesToFile(UserFileWrite write, const wxArrayString& lines, wxString* error = nullptr);
// The bytes those writes give: each line in UTF-8 followed by a line feed.
std::string LinesBytes(const wxArrayString& lines);

// Highest line first, so replacing one line never moves another. Hits of the
// same line keep their order.
void SortHitsHighestFirst(std::vector<SearchHit>& hits);

// The hit's line after replacing every match of `search` by the searches'
// one rule (TextMatch.h) with the options the search was made with. Returns
// the number of matches replaced: 0 when `current` is no longer the text the
// search found (the line changed since) or nothing would change.
int ReplaceInHitLine(const wxString& current, const SearchHit& hit, const wxString& search,
                     const wxString& replacement, wxString& replaced, MatchOptions options = {true, false});

// Every file below is rewritten only inside the project folder `root`, and
// only while it still holds what was read.

// Replaces in the file on disk the hit lines that still hold the text the
// search found. Returns the number of occurrences replaced (hits past the
// end of the file and changed lines are left alone), or -1 with *error
// when the file cannot be read whole (vanished, over 1 MiB, a binary kind,
// not valid UTF-8) or cannot be written; such a file is never written. A
// file in which nothing changes is not rewritten.
int ReplaceHitsOnDisk(const wxString& path, const wxString& root, std::vector<SearchHit> hits, const wxString& search,
                      const wxString& replacement, wxString* error = nullptr, MatchOptions options = {true, false});

// The same read and write with another line rule: `rule` gives the new text
// of a hit line that still holds what the search found. Returns the number
// of hits inside the file, or -1 with *error when the file cannot be read
// whole or written; a file in which nothing changes is not rewritten.
using HitLineRule = std::function<wxString(const wxString& line)>;
int RewriteHitLinesOnDisk(const wxString& path, const wxString& root, std::vector<SearchHit> hits, const HitLineRule& rule,
                          wxString* error = nullptr);

// The same rewrite in two steps, so that a change over several files can
// check every file before it writes any: first read, checked and computed,
// then written.
struct HitLinesRewrite {
    wxString path;
    wxString root;        // the project folder the file must lie in
    std::string original; // the bytes read
    DiskStamp stamp;      // and the file as they were read
    wxArrayString lines;  // the file's lines, hit lines as the rule made them
    std::vector<size_t> changedLines; // indexes of the lines the rule changed
    int inside = 0;       // hits inside the file
    int changed = 0;      // lines the rule changed
};
// The bytes a rewrite writes: the bytes read, with only the changed lines'
// text replaced. Line ends (LF, CRLF, a lone CR), a byte-order mark and the
// presence of a last line end stay as the file had them.
std::string RewrittenBytes(const HitLinesRewrite& rewrite);
// False with *error when the file cannot be read whole (vanished, over
// 1 MiB, a binary kind, not valid UTF-8), lies outside the project, or its
// folder or the file itself is not writable.
bool PrepareHitLinesRewrite(const wxString& path, const wxString& root, std::vector<SearchHit> hits, const HitLineRule& rule,
                            HitLinesRewrite& rewrite, wxString* error = nullptr);
// Writes every rewrite that changes a line. When one cannot be written (a
// file changed on disk since it was read among them), the files written
// before it get their bytes back and the result is false with *error.
bool WriteHitLinesRewrites(const std::vector<HitLinesRewrite>& rewrites, wxString* error = nullptr);
