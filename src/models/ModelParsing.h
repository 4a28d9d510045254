#pragma once
// Pieces the Python and JavaScript file models share: preparing a line for
// the byte-string patterns, recording a declaration, publishing helper
// functions and registering page classes.
#include <map>
#include <string>
#include <vector>
#include <wx/string.h>

#include "helpers/values/AutoCompleteItem.h"
#include "helpers/values/SourceLocation.h"

class ProjectFile;
class TestFile;

// The line as a UTF-8 byte string trimmed with TrimInPlace. False when the
// trimmed line is longer than kMaxRegexLineBytes (LineRegex.h): minified
// code is never matched.
bool PrepareLineForPatterns(const wxString& line, std::string& trimmed);

// "path:line", the form of every location in the models' indexes.
wxString LineLocation(const wxString& path, long line);

// Appends the function-list entry of a declaration at 0-based `line` and
// points the function index's `name` at it ("path:line", 1-based).
void RecordFunction(ProjectFile& model, int line, const std::string& name, const std::string& parameterText,
                    const std::string& declaringLine);

// Replaces the model's entries in a helper-function list (the project's) by
// its current function list, appended at the end.
void PublishHelperFunctions(const ProjectFile& model, std::vector<AutoCompleteItem>& helpers);

// Sets `index[class name]` to the model's path and the 1-based line for
// every line (as stored, untrimmed) that `pattern` (extended wxRegEx, class
// name as sub-expression 1) matches. `debugLabel`, when not null, is printed
// before each registered name.
void RegisterClassLines(const ProjectFile& model, const wxString& pattern,
                        std::map<wxString, SourceLocation>& index, const char* debugLabel = nullptr);

// Sets the hook line of the kind whose name is `name` in `names`, listed as
// before all, before each, after each, after all. Other names set nothing.
void SetHookLine(TestFile& file, const std::string& name, const char* const (&names)[4], int line);
