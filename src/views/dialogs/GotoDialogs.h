#pragma once
// The go-to pickers of the Navigate menu and the structure pop-up of an
// editor: narrowing selectors whose rows are built once, when they are made.
// The main window makes one per command, runs it and opens the choice.
#include "views/dialogs/NarrowingSelectorDialog.h"

class Project;
class ScriptEditor;

// The project's tests by name.
class GotoTestDialog : public NarrowingSelectorDialog {
public:
    GotoTestDialog(wxWindow* parent, Project* project);
    ~GotoTestDialog() override;
};

// The project's page classes by name.
class GotoPageDialog : public NarrowingSelectorDialog {
public:
    GotoPageDialog(wxWindow* parent, Project* project);
    ~GotoPageDialog() override;
};

// Every file of the project folder, scanned afresh each time it opens;
// twin names show their folders.
class GotoFileDialog : public NarrowingSelectorDialog {
public:
    GotoFileDialog(wxWindow* parent, Project* project);
    ~GotoFileDialog() override;

private:
    wxString m_projectFolder; // the folder of the project file
};

// The functions of every cached file, file by file.
class GotoFunctionDialog : public NarrowingSelectorDialog {
public:
    GotoFunctionDialog(wxWindow* parent, Project* project);
    ~GotoFunctionDialog() override;
};

// The tests, scenarios, tasks or functions of the editor's text, unsaved
// edits included.
class PopupStructureDialog : public NarrowingSelectorDialog {
public:
    PopupStructureDialog(wxWindow* parent, ScriptEditor* editor);
    ~PopupStructureDialog() override;
};
