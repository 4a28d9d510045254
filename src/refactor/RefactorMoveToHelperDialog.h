#pragma once
// Move Function to Helper: the function defined on the caret line leaves
// the test script for the project's default helper file (its open editor,
// or the file on disk).
#include "refactor/BaseRefactorDialog.h"

class ProjectFile;
class wxStaticText;

class RefactorMoveToHelperDialog : public BaseRefactorDialog {
public:
    // `model` is the open project's cached model of the editor's file;
    // `line` the 0-based caret line.
    RefactorMoveToHelperDialog(ScriptEditor* editor, MainFrameServices* mainFrame, ProjectFile* model, int line);

    bool IsApplicable() override { return m_applicable; }
    void CreateControls() override;
    bool ApplyRefactoring() override;

    const wxString& GetMovedFunctionName() const { return m_functionName; }
    const wxString& GetFunctionText() const { return m_functionText; }
    wxStaticText* GetQuestion() const { return m_question; }

private:
    void Warn(const wxString& message);

    wxString m_functionName;
    wxString m_functionText;
    // The function's range in the editor, set here and by nothing else.
    int m_start = -1;
    int m_end = -1;
    wxStaticText* m_question = nullptr;
};
