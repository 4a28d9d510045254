// Opening, loading and closing projects.
#include "MainFrame.h"

#include <wx/menu.h>

void MainFrame::SetCachingThread(wxThread* thread)
{
    wxMutexLocker lock(m_cachingThreadLock);
    m_cachingThread = thread;
}

wxThread* MainFrame::GetCachingThread()
{
    wxMutexLocker lock(m_cachingThreadLock);
    return m_cachingThread;
}

void MainFrame::UpdateRecentProjectsMenu()
{
    // File > Reopen Project holds this menu; its entries come with the
    // recent-projects list.
    if (!m_recentProjectsMenu)
        m_recentProjectsMenu = new wxMenu;
}

void MainFrame::OpenProject(const wxString& path)
{
    if (path.empty())
        return;
    m_project = std::make_unique<Project>(path);
    ShowProjectPanes(m_project.get());
}
