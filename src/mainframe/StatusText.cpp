// The status text at rest and while a large project is being cached.
#include "MainFrame.h"

wxDEFINE_EVENT(EVT_CACHE_PROJECT_FILES_STARTED, wxCommandEvent);
wxDEFINE_EVENT(EVT_CACHE_PROJECT_FILES_FINISHED, wxCommandEvent);

void MainFrame::RefreshStatusText()
{
    SetStatusText(_("Ready"), 0);
}
