// Edit menu commands on the current editor.
// Commands whose work is not built yet stay empty; their items are disabled
// (DisablePendingCommands) until it is.
#include "MainFrame.h"

void MainFrame::OnUndo(wxCommandEvent&) {}
void MainFrame::OnRedo(wxCommandEvent&) {}
void MainFrame::OnCut(wxCommandEvent&) {}
void MainFrame::OnCopy(wxCommandEvent&) {}
void MainFrame::OnPaste(wxCommandEvent&) {}
void MainFrame::OnSelectLine(wxCommandEvent&) {}
void MainFrame::OnSelectQuotedString(wxCommandEvent&) {}
void MainFrame::OnSelectScope(wxCommandEvent&) {}
void MainFrame::OnChangeCases(wxCommandEvent&) {}
void MainFrame::OnChangeUnderscore(wxCommandEvent&) {}
void MainFrame::OnJoinLines(wxCommandEvent&) {}
void MainFrame::OnDeleteLine(wxCommandEvent&) {}
void MainFrame::OnDuplicate(wxCommandEvent&) {}
