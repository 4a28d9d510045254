// Bookmark keys and the recent-projects entries.
// Commands whose work is not built yet stay empty; their items are disabled
// (DisablePendingCommands) until it is.
#include "MainFrame.h"

void MainFrame::OnGotoBookmark1(wxCommandEvent&) {}
void MainFrame::OnGotoBookmark2(wxCommandEvent&) {}
void MainFrame::OnGotoBookmark3(wxCommandEvent&) {}
void MainFrame::OnGotoBookmark4(wxCommandEvent&) {}
void MainFrame::OnGotoBookmark5(wxCommandEvent&) {}
void MainFrame::OnOpenRecentProject0(wxCommandEvent&) { OpenRecentProject(0); }
void MainFrame::OnOpenRecentProject1(wxCommandEvent&) { OpenRecentProject(1); }
void MainFrame::OnOpenRecentProject2(wxCommandEvent&) { OpenRecentProject(2); }
void MainFrame::OnOpenRecentProject3(wxCommandEvent&) { OpenRecentProject(3); }
void MainFrame::OnOpenRecentProject4(wxCommandEvent&) { OpenRecentProject(4); }
void MainFrame::OnOpenRecentProject5(wxCommandEvent&) { OpenRecentProject(5); }
void MainFrame::OnOpenRecentProject6(wxCommandEvent&) { OpenRecentProject(6); }
void MainFrame::OnOpenRecentProject7(wxCommandEvent&) { OpenRecentProject(7); }
void MainFrame::OnOpenRecentProject8(wxCommandEvent&) { OpenRecentProject(8); }
void MainFrame::OnOpenRecentProject9(wxCommandEvent&) { OpenRecentProject(9); }

void MainFrame::OnClearRecentProjects(wxCommandEvent&)
{
    if (m_config) {
        m_config->recentProjects.clear();
        m_config->Save();
    }
    UpdateRecentProjectsMenu();
}
