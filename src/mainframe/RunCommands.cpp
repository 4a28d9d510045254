// Run menu commands and the toolbar's run tools.
// Commands whose work is not built yet stay empty; their items are disabled
// (DisablePendingCommands) until it is.
#include "MainFrame.h"

void MainFrame::OnRunTestFile(wxCommandEvent&) {}
void MainFrame::OnRunTestCase(wxCommandEvent&) {}
void MainFrame::OnRunSelectedScriptsAgainstCurrentBrowser(wxCommandEvent&) {}
void MainFrame::OnRunTestUpToLine(wxCommandEvent&) {}
void MainFrame::OnTogglePausepoint(wxCommandEvent&) {}
void MainFrame::OnClearAllPausepoints(wxCommandEvent&) {}
void MainFrame::OnClearRunOutput(wxCommandEvent&) {}
void MainFrame::OnPreviousError(wxCommandEvent&) {}
void MainFrame::OnNextError(wxCommandEvent&) {}
void MainFrame::OnStopExecution(wxCommandEvent&) {}
void MainFrame::OnPauseContinueExecution(wxCommandEvent&) {}
void MainFrame::OnRerun(wxCommandEvent&) {}

void MainFrame::RunAllSpecsInFolder(const wxString& folder)
{
    // The folder runs arrive with the run orchestration.
    if (!folder.empty())
        PrintLine("Run all in folder: " + folder);
}
