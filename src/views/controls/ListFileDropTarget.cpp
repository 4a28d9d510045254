#include "views/controls/ListFileDropTarget.h"

#include "helpers/values/MainFrameServices.h"

ListFileDropTarget::ListFileDropTarget(MainFrameServices* mainFrame) : m_mainFrame(mainFrame) {}

bool ListFileDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files)
{
    // Folders and vanished files are skipped; the drop counts when one opened.
    bool opened = false;
    for (const wxString& file : files)
        opened = m_mainFrame->OpenFileAtLine(file, 0) != nullptr || opened;
    return opened;
}
