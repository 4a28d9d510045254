#pragma once
// One snippet of the script library, and the reader of library.xml.
#include <vector>
#include <wx/string.h>

class ScriptLibraryEntry {
public:
    // Turns every backslash-n pair of script into a line feed, since the
    // library file keeps each script on one attribute line.
    ScriptLibraryEntry(const wxString& category, const wxString& language, const wxString& name,
                       const wxString& script, const wxString& abbreviation, const wxString& icon);

    wxString m_category; // the framework the pane filters by
    wxString m_language;
    wxString m_name;
    wxString m_script;
    wxString m_abbreviation;
    wxString m_icon; // image file name in the resources folder
};

// Reads the Entry elements of every Category child of the root, in document
// order; missing attributes read as empty. A file that cannot be read or
// parsed gives no entries and a message in *error (when given).
std::vector<ScriptLibraryEntry> LoadScriptLibrary(const wxString& path, wxString* error = nullptr);

// The positions of the entries the script library lists for a framework
// ("All" lists every category) whose name contains the search text; both
// comparisons are exact and case-sensitive, and an empty search lists all.
std::vector<size_t> FilterScriptLibrary(const std::vector<ScriptLibraryEntry>& entries, const wxString& framework,
                                        const wxString& search);
