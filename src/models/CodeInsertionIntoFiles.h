#pragma once
// Placing a generated function into a page class or a helper file: in an
// open editor, or in the file on disk when it is not open.
#include <wx/string.h>

class Project;
class TextEditorTarget;

// `kind` "helper" marks a helper file, anything else a page class. The
// function goes before the closing marker line (at the end for Python);
// a JavaScript helper also gets its export line.
void InsertFunctionIntoEditor(TextEditorTarget& editor, const wxString& kind, const wxString& functionText,
                              const wxString& functionName);

// Rewrites the file atomically and reloads its cached model. False, with a
// logged reason, when nothing was inserted: a file that was not read
// (missing, binary, too large) is never written.
bool InsertFunctionIntoFile(Project& project, const wxString& kind, const wxString& functionText,
                            const wxString& path, const wxString& functionName);
