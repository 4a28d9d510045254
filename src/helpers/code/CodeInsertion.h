#pragma once
// Preparing generated functions for page classes and helper files.
#include <string>
#include <vector>

// The arguments of a call: the text between the first "(" and the last ")",
// split at commas outside double quotes (blanks kept). Always at least one.
std::vector<std::string> ParseCallArguments(const std::string& call);
// "(arg1=<a1>, arg2=<a2>)" with each argument trimmed; "()" for none.
std::string BuildParameterList(const std::vector<std::string>& arguments);
// A page name in snake case as a class name (login_page gives LoginPage).
std::string ToCamelCaseStd(const std::string& name);
// Copy without leading and trailing blanks (space, \t, \n, \v, \f, \r).
std::string TrimCopy(const std::string& text);

#include <wx/arrstr.h>
#include <wx/string.h>

// The line before which a new function goes in the file at `path`: "end" for
// Ruby, "};" for a JavaScript or TypeScript page and "// END: user functions"
// for their helpers ("helper" kind); empty for Python (at the end).
wxString GetClosingMarker(const wxString& path, const wxString& kind);
// The line, without its trailing blanks, is the marker; leading blanks make
// it a different line (an indented method "end" is not the class's).
bool IsClosingMarkerLine(const wxString& line, const wxString& marker);
// Index of the last of `lines` that is the marker; -1 when none is.
int FindLastMarkerLine(const wxArrayString& lines, const wxString& marker);
// The export line a JavaScript helper function needs, or empty when the
// target takes none (not a helper, not JavaScript, no name).
wxString GetHelperExportLine(const wxString& path, const wxString& kind, const wxString& functionName);
