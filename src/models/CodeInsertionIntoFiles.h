#pragma once
// Placing a generated function into a page class or a helper file: in an
// open editor, or in the file on disk when it is not open.
#include "helpers/files/DiskStamp.h"

#include <wx/string.h>

#include <string>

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

// The same in two steps, so the result can be checked before it is written.
struct PlannedInsertion {
    wxString path;
    std::string before; // the bytes read
    DiskStamp stamp;    // the file as it was read: written only while it still is
    std::string after;  // the bytes to write
};
// False, with a logged reason, when nothing can be inserted.
bool PlanFunctionInsertionIntoFile(Project& project, const wxString& kind, const wxString& functionText,
                                   const wxString& path, const wxString& functionName, PlannedInsertion& plan);
// Writes the plan through the write road (only over the file as it was
// read) and reads the file's model again. False with the reason in
// *reason (logged when reason is null).
bool WritePlannedInsertion(Project& project, const PlannedInsertion& plan, wxString* reason = nullptr);
