// Refactor menu commands: each hands the current editor to its refactoring.
#include "MainFrame.h"

#include "refactor/RefactorCopyFileDialog.h"
#include "views/ScriptEditor.h"

// The copy opens as an unsaved tab; nothing is written here.
void MainFrame::OnRefactorCopyFile(wxCommandEvent&)
{
    ScriptEditor* editor = GetCurrentEditor();
    if (!editor)
        return;
    RefactorCopyFileDialog dialog(editor, this, editor->GetFilePath());
    dialog.Centre(wxBOTH);
    dialog.ShowModal();
}

namespace {

// The editor's entry decides whether its dialog applies.
void StartRefactoring(ScriptEditor* editor, void (ScriptEditor::*entry)())
{
    if (editor)
        (editor->*entry)();
}

} // namespace

void MainFrame::OnRefactorRename(wxCommandEvent&)
{
    StartRefactoring(GetCurrentEditor(), &ScriptEditor::start_refactor_rename);
}

void MainFrame::OnRefactorMove(wxCommandEvent&)
{
    StartRefactoring(GetCurrentEditor(), &ScriptEditor::start_refactor_move);
}

void MainFrame::OnRefactorMoveFunctionToHelper(wxCommandEvent&)
{
    StartRefactoring(GetCurrentEditor(), &ScriptEditor::start_refactor_move_to_helper);
}

void MainFrame::OnRefactorExtractFunction(wxCommandEvent&)
{
    StartRefactoring(GetCurrentEditor(), &ScriptEditor::start_refactor_extract_function);
}

void MainFrame::OnRefactorExtractPageFunction(wxCommandEvent&)
{
    StartRefactoring(GetCurrentEditor(), &ScriptEditor::start_refactor_extract_page);
}

// The inserted creation line undoes in one step; the typing goes on in the
// editor either way.
void MainFrame::OnRefactorIntroducePageObject(wxCommandEvent&)
{
    ScriptEditor* editor = GetCurrentEditor();
    if (!editor)
        return;
    if (m_project) {
        editor->BeginUndoAction();
        editor->IntroducePageObject();
        editor->EndUndoAction();
    }
    editor->SetFocus();
}
