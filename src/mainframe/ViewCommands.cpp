// View menu commands: zoom, folding and the editor's display options.
// Commands whose work is not built yet stay empty; their items are disabled
// (DisablePendingCommands) until it is.
#include "MainFrame.h"

void MainFrame::OnZoomIn(wxCommandEvent&) {}
void MainFrame::OnZoomOut(wxCommandEvent&) {}
void MainFrame::OnToggleFolding(wxCommandEvent&) {}
void MainFrame::OnToggleOutline(wxCommandEvent&) {}
void MainFrame::OnWrapLines(wxCommandEvent&) {}
void MainFrame::OnShowLineNumbers(wxCommandEvent&) {}
void MainFrame::OnShowIndentationGuides(wxCommandEvent&) {}
void MainFrame::OnShowWhiteSpace(wxCommandEvent&) {}
void MainFrame::OnShowLineEndings(wxCommandEvent&) {}
void MainFrame::OnToggleToolbar(wxCommandEvent&) {}
void MainFrame::OnToggleStatusBar(wxCommandEvent&) {}
