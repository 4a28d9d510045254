#pragma once
// What several refactoring dialogs share: loading their layout, and putting
// a function into the project's helper file.
#include <wx/string.h>

class BaseRefactorDialog;
class CheckedRewrite;
class MainFrameServices;
class Project;
class wxDialog;
class wxWindow;
class wxXmlResource;

// Loads the named dialog object into `dialog`, reading the layout file from
// the resources folder when the resource does not hold it yet. False when
// the layout is missing.
bool LoadRefactorLayout(wxDialog* dialog, wxWindow* parent, wxXmlResource* resources, const char* name,
                        const char* file);
// The same from the dialog's main window; without the layout the error is
// logged and the dialog is made bare, with the title.
bool LoadRefactorLayout(BaseRefactorDialog* dialog, const char* name, const char* file, const wxString& title);

// The function goes into the helper's open editor, or into the file on disk
// (queued as the program's own change, so no reload is offered), as part of
// the rewrite: nothing changes before its check. False, with the reason in
// *reason, when it cannot go in.
bool PlanHelperInsertion(CheckedRewrite& rewrite, MainFrameServices& mainFrame, const wxString& helper,
                         const wxString& functionText, const wxString& functionName, wxString* reason);
