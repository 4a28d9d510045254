#pragma once
#include <wx/string.h>

// A place in a file. An empty path means "nowhere".
struct SourceLocation {
    SourceLocation() = default;
    SourceLocation(const wxString& filePath, int lineNumber, const wxString& lineText = wxString())
        : path(filePath), line(lineNumber), text(lineText) {}

    bool IsEmpty() const { return path.empty(); }

    wxString path;
    int line = -1;  // 1-based in the class and step indexes
    wxString text;
};
