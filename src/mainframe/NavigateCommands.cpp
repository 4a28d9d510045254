// Navigate menu commands: go-to selectors and declarations.
// Commands whose work is not built yet stay empty; their items are disabled
// (DisablePendingCommands) until it is.
#include "MainFrame.h"

void MainFrame::OnGotoFile(wxCommandEvent&) {}
void MainFrame::OnGotoTestCase(wxCommandEvent&) {}
void MainFrame::OnGotoPage(wxCommandEvent&) {}
void MainFrame::OnGotoFunction(wxCommandEvent&) {}
void MainFrame::OnGotoLine(wxCommandEvent&) {}
void MainFrame::OnGotoDeclaration(wxCommandEvent&) {}
void MainFrame::OnGotoLastModified(wxCommandEvent&) {}
void MainFrame::OnPopupStructure(wxCommandEvent&) {}
void MainFrame::OnRevealInProject(wxCommandEvent&) {}
void MainFrame::OnRecentFiles(wxCommandEvent&) {}
