// Refactor menu commands.
// Commands whose work is not built yet stay empty; their items are disabled
// (DisablePendingCommands) until it is.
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
void MainFrame::OnRefactorRename(wxCommandEvent&) {}
void MainFrame::OnRefactorMove(wxCommandEvent&) {}
void MainFrame::OnRefactorMoveFunctionToHelper(wxCommandEvent&) {}
void MainFrame::OnRefactorExtractFunction(wxCommandEvent&) {}
void MainFrame::OnRefactorExtractPageFunction(wxCommandEvent&) {}
void MainFrame::OnRefactorIntroducePageObject(wxCommandEvent&) {}
