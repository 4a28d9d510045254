// The run notebook's tabs and their pop-up menu.
// Commands whose work is not built yet stay empty; their items are disabled
// (DisablePendingCommands) until it is.
#include "MainFrame.h"

#include <wx/notebook.h>

void MainFrame::OnCloseRun(wxCommandEvent&) {}
void MainFrame::OnCloseOtherRunTabs(wxCommandEvent&) {}
void MainFrame::OnCloseAllRunTabs(wxCommandEvent&) {}

void MainFrame::OnRunPageChanged(wxBookCtrlEvent&) {}
void MainFrame::OnRunTabRightClick(wxMouseEvent&) {}
