// Develop menu: diagnostic dumps for developers.
// Commands whose work is not built yet stay empty; their items are disabled
// (DisablePendingCommands) until it is.
#include "MainFrame.h"

void MainFrame::OnSaveCurrentLine(wxCommandEvent&) {}
void MainFrame::OnSaveEditor(wxCommandEvent&) {}
void MainFrame::OnSaveEditorFilePath(wxCommandEvent&) {}
void MainFrame::OnSaveAllEditorNames(wxCommandEvent&) {}
void MainFrame::OnSaveConsole(wxCommandEvent&) {}
void MainFrame::OnSaveCurrentRunSummary(wxCommandEvent&) {}
void MainFrame::OnSaveCurrentRunResults(wxCommandEvent&) {}
void MainFrame::OnSaveCurrentRunOutput(wxCommandEvent&) {}
void MainFrame::OnSaveSourceControlPanel(wxCommandEvent&) {}
void MainFrame::OnCrash(wxCommandEvent&) {}
