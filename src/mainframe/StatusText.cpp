// The status text at rest and while a large project is being cached.
#include "MainFrame.h"

wxDEFINE_EVENT(EVT_CACHE_PROJECT_FILES_STARTED, wxCommandEvent);
wxDEFINE_EVENT(EVT_CACHE_PROJECT_FILES_FINISHED, wxCommandEvent);

void MainFrame::RefreshStatusText()
{
    SetStatusText(_("Ready"), 0);
}

void MainFrame::OnCacheProjectFilesStarted(wxCommandEvent&)
{
    SetStatusText("Caching project files ...", 0);
}

void MainFrame::OnCacheProjectFilesFinished(wxCommandEvent&)
{
    SetStatusText(_("Ready"), 0);
}
