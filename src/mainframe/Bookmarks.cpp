// Bookmark keys and the recent-projects entries.
// Commands whose work is not built yet stay empty; their items are disabled
// (DisablePendingCommands) until it is.
#include "MainFrame.h"

void MainFrame::OnGotoBookmark1(wxCommandEvent&) {}
void MainFrame::OnGotoBookmark2(wxCommandEvent&) {}
void MainFrame::OnGotoBookmark3(wxCommandEvent&) {}
void MainFrame::OnGotoBookmark4(wxCommandEvent&) {}
void MainFrame::OnGotoBookmark5(wxCommandEvent&) {}
void MainFrame::OnOpenRecentProject0(wxCommandEvent&) {}
void MainFrame::OnOpenRecentProject1(wxCommandEvent&) {}
void MainFrame::OnOpenRecentProject2(wxCommandEvent&) {}
void MainFrame::OnOpenRecentProject3(wxCommandEvent&) {}
void MainFrame::OnOpenRecentProject4(wxCommandEvent&) {}
void MainFrame::OnOpenRecentProject5(wxCommandEvent&) {}
void MainFrame::OnOpenRecentProject6(wxCommandEvent&) {}
void MainFrame::OnOpenRecentProject7(wxCommandEvent&) {}
void MainFrame::OnOpenRecentProject8(wxCommandEvent&) {}
void MainFrame::OnOpenRecentProject9(wxCommandEvent&) {}
void MainFrame::OnClearRecentProjects(wxCommandEvent&) {}
