// Changes other programs make to the project's files, processed once a second.
#include "MainFrame.h"

#include <wx/filename.h>
#include <wx/fswatcher.h>

void MainFrame::OnTimer(wxTimerEvent&)
{
    ++m_timerTicks;
}

void MainFrame::WatchProjectDirectory(const wxString& folder)
{
    if (!m_fileWatcher)
        return;
    m_fileWatcher->RemoveAll();
    m_fileWatcher->AddTree(wxFileName::DirName(folder), wxFSW_EVENT_ALL);
}
