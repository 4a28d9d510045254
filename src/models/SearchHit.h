#pragma once
#include <wx/string.h>

// One matching line of a search: 1-based line number and the line's text.
struct SearchHit {
    SearchHit() = default;
    SearchHit(int lineNumber, const wxString& lineText) : line(lineNumber), text(lineText) {}

    int line = 0;
    wxString text;

    bool operator==(const SearchHit& o) const { return line == o.line && text == o.text; }
};
