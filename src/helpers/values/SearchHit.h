#pragma once
#include <map>
#include <vector>
#include <wx/string.h>

// One matching line of a search: 1-based line number and the line's text.
struct SearchHit {
    SearchHit() = default;
    SearchHit(int lineNumber, const wxString& lineText) : line(lineNumber), text(lineText) {}

    int line = 0;
    wxString text;

    bool operator==(const SearchHit& o) const { return line == o.line && text == o.text; }

    // "  7: text", " 42: text", "100: text": the number right-aligned to three
    // places below 100, then the line trimmed at both ends.
    wxString ToDisplayString() const;
};

// The hits of a search per file path. Paths sort by plain character code
// (case-sensitive, "Zeta.rb" before "alpha.rb"); inserting a path already
// present keeps the list stored first.
using SearchResults = std::map<wxString, std::vector<SearchHit>>;
