// The editor notebook's tabs.
// Page events stay empty until the editor tabs are built.
#include "MainFrame.h"

#include <wx/aui/auibook.h>

void MainFrame::OnEditorPageChanged(wxAuiNotebookEvent&) {}
void MainFrame::OnEditorPageChanging(wxAuiNotebookEvent&) {}
void MainFrame::OnEditorPageClose(wxAuiNotebookEvent&) {}
