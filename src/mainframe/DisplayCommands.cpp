// Display menu commands, pane toggles and the navigation bar's tools.
// Commands whose work is not built yet stay empty; their items are disabled
// (DisablePendingCommands) until it is.
#include "MainFrame.h"

void MainFrame::OnToggleProjectPane(wxCommandEvent&) {}
void MainFrame::OnToggleRunPane(wxCommandEvent&) {}
void MainFrame::OnToggleConsolePane(wxCommandEvent&) {}
void MainFrame::OnShowEditorPane(wxCommandEvent&) {}
void MainFrame::OnToggleBottomPanes(wxCommandEvent&) {}
void MainFrame::OnToggleMaximizeEditor(wxCommandEvent&) {}
void MainFrame::OnToggleStartPage(wxCommandEvent&) {}
void MainFrame::OnShowTips(wxCommandEvent&) {}
void MainFrame::OnSelectPreviousTab(wxCommandEvent&) {}
void MainFrame::OnSelectNextTab(wxCommandEvent&) {}
void MainFrame::OnCloseCurrentEditor(wxCommandEvent&) {}
void MainFrame::OnCloseOtherEditors(wxCommandEvent&) {}
void MainFrame::OnCloseAllEditors(wxCommandEvent&) {}
void MainFrame::OnToggleStructurePane(wxCommandEvent&) {}
void MainFrame::OnToggleFindPane(wxCommandEvent&) {}
void MainFrame::OnToggleSourceControlPane(wxCommandEvent&) {}
void MainFrame::OnToggleRefactorPreviewPane(wxCommandEvent&) {}
void MainFrame::OnToggleTodoPane(wxCommandEvent&) {}
void MainFrame::OnToggleLibraryPane(wxCommandEvent&) {}
void MainFrame::OnShowBottomPanes(wxCommandEvent&) {}
void MainFrame::OnNavProject(wxCommandEvent&) {}
void MainFrame::OnNavSourceControl(wxCommandEvent&) {}
void MainFrame::OnNavFindInProject(wxCommandEvent&) {}
void MainFrame::OnNavTodo(wxCommandEvent&) {}
void MainFrame::OnNavRequirement(wxCommandEvent&) {}
void MainFrame::OnNavRefactorPreview(wxCommandEvent&) {}
