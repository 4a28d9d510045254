// File menu commands, closing and exit.
// Commands whose work is not built yet stay empty; their items are disabled
// (DisablePendingCommands) until it is.
#include "MainFrame.h"

void MainFrame::OnNewProject(wxCommandEvent&) {}
void MainFrame::OnNewFile(wxCommandEvent&) {}
void MainFrame::OnOpenProject(wxCommandEvent&) {}
void MainFrame::OnOpenFile(wxCommandEvent&) {}
void MainFrame::OnSaveFile(wxCommandEvent&) {}
void MainFrame::OnSaveAll(wxCommandEvent&) {}
void MainFrame::OnSaveProject(wxCommandEvent&) {}
void MainFrame::OnCloseProject(wxCommandEvent&) {}
void MainFrame::OnPrintPreview(wxCommandEvent&) {}
void MainFrame::OnPrint(wxCommandEvent&) {}

void MainFrame::OnExit(wxCommandEvent&)
{
    // Exit ends in the same close request as the window's close box.
    Close();
}

void MainFrame::OnClose(wxCloseEvent& event)
{
    // The frame's own handling destroys the window.
    event.Skip();
}
