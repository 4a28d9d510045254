// Search menu commands and the find / replace dialog.
// Commands whose work is not built yet stay empty; their items are disabled
// (DisablePendingCommands) until it is.
#include "MainFrame.h"

#include <wx/fdrepdlg.h>

void MainFrame::OnFind(wxCommandEvent&) {}
void MainFrame::OnFindNext(wxCommandEvent&) {}
void MainFrame::OnFindPrevious(wxCommandEvent&) {}
void MainFrame::OnReplace(wxCommandEvent&) {}
void MainFrame::OnFindInProject(wxCommandEvent&) {}
void MainFrame::OnReplaceInProject(wxCommandEvent&) {}

void MainFrame::OnFindDialogEvent(wxFindDialogEvent&) {}
