// Bookmark keys and the recent-projects entries.
#include "MainFrame.h"

#include "views/editor/ScriptEditor.h"

#include <wx/aui/auibook.h>

#include <iostream>

bool MainFrame::ToggleBookmark(int number, const SourceLocation& location)
{
    const SourceLocation current = GetBookmark(number);
    if (!current.IsEmpty() && current.path == location.path && current.line == location.line) {
        m_bookmarks.erase(number);
        return false;
    }
    m_bookmarks[number] = location;
    // One place per bookmark: the caller marks the new line afterwards.
    if (m_editorNotebook) {
        // The old place may be in a different file from the new one, so each page is visited;
        // pages that are not script editors are skipped. Bookmark 3 uses marker 13.
        for (size_t i = 0; i < m_editorNotebook->GetPageCount(); ++i)
            if (auto* editor = dynamic_cast<ScriptEditor*>(m_editorNotebook->GetPage(i)))
                editor->MarkerDeleteAll(number + 10);
    }
    return true;
}

// Forgets the place only, without touching markers in the editors; a number that is not set is no
// error.
void MainFrame::RemoveBookmark(int number)
{
    m_bookmarks.erase(number);
}

SourceLocation MainFrame::GetBookmark(int number) const
{
    // Looked up with find, as operator[] would add an empty entry and cannot be used in a const
    // method.
    const auto it = m_bookmarks.find(number);
    return it == m_bookmarks.end() ? SourceLocation() : it->second;
}

void MainFrame::GotoBookmark(int number)
{
    std::cout << "Go to bookmark: " << number << std::endl;
    const SourceLocation location = GetBookmark(number);
    // A number without a bookmark comes back as an empty location and ends here.
    if (location.IsEmpty())
        return;
    // Bookmarks keep the editor's 0-based line. A file deleted since opens
    // nothing.
    OpenFileAtLine(location.path, location.line + 1);
}

// Each menu entry has its own handler, which supplies the number; bookmarks count from 1.
void MainFrame::OnGotoBookmark1(wxCommandEvent&) { GotoBookmark(1); }
void MainFrame::OnGotoBookmark2(wxCommandEvent&) { GotoBookmark(2); }
void MainFrame::OnGotoBookmark3(wxCommandEvent&) { GotoBookmark(3); }
void MainFrame::OnGotoBookmark4(wxCommandEvent&) { GotoBookmark(4); }
void MainFrame::OnGotoBookmark5(wxCommandEvent&) { GotoBookmark(5); }
// Recent projects count from 0, unlike the bookmarks above.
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
    // Rebuilt even when there is no configuration to clear.
    UpdateRecentProjectsMenu();
}
