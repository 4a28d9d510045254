// The run notebook's tabs and their pop-up menu.
// Commands whose work is not built yet stay empty; their items are disabled
// (DisablePendingCommands) until it is.
#include "MainFrame.h"

#include "helpers/FileKinds.h"
#include "views/RunPanel.h"

#include <wx/filename.h>
#include <wx/notebook.h>

void MainFrame::OnCloseRun(wxCommandEvent&) {}
void MainFrame::OnCloseOtherRunTabs(wxCommandEvent&) {}
void MainFrame::OnCloseAllRunTabs(wxCommandEvent&) {}

void MainFrame::OnRunPageChanged(wxBookCtrlEvent&) {}
void MainFrame::OnRunTabRightClick(wxMouseEvent&) {}

RunPanel* MainFrame::AddRunTab(const wxString& target, const wxString& kind)
{
    auto* tab = new RunPanel(m_runNotebook, target, kind, this);
    wxString title;
    int icon = 0;
    if (kind == "test_dir") {
        title = wxFileName(target).GetName();
        icon = 2;
    } else if (kind == "test_file") {
        title = wxFileName(target).GetName();
        icon = IsFeatureFile(target) ? 6 : 8;
    } else {
        title = target;
        icon = IsFeatureFile(target) ? 6 : 0;
    }
    if (title.length() <= 17)
        title += " ";
    m_runNotebook->InsertPage(0, tab, title, true, icon);
    return tab;
}
