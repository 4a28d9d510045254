// Refactor menu commands.
// Commands whose work is not built yet stay empty; their items are disabled
// (DisablePendingCommands) until it is.
#include "MainFrame.h"

void MainFrame::OnRefactorCopyFile(wxCommandEvent&) {}
void MainFrame::OnRefactorRename(wxCommandEvent&) {}
void MainFrame::OnRefactorMove(wxCommandEvent&) {}
void MainFrame::OnRefactorMoveFunctionToHelper(wxCommandEvent&) {}
void MainFrame::OnRefactorExtractFunction(wxCommandEvent&) {}
void MainFrame::OnRefactorExtractPageFunction(wxCommandEvent&) {}
void MainFrame::OnRefactorIntroducePageObject(wxCommandEvent&) {}
