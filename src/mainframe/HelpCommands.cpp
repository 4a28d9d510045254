// Help menu commands.
// Commands whose work is not built yet stay empty; their items are disabled
// (DisablePendingCommands) until it is.
#include "MainFrame.h"

void MainFrame::OnUserGuide(wxCommandEvent&) {}
void MainFrame::OnVideoTutorials(wxCommandEvent&) {}
void MainFrame::OnCheckForUpdates(wxCommandEvent&) {}
void MainFrame::OnAbout(wxCommandEvent&) {}
