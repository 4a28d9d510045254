/*
 * Builds a panel with a header row above an HTML view and fills the view on request. A click on
 * the button goes through OnRefresh to RefreshTodoList, which asks the services object for the
 * current project and hands the HTML built by that project to the view.
 */
#include "views/panes/TodoListWindow.h"

#include "helpers/values/MainFrameServices.h"
#include "helpers/ui/PaneTitle.h"
#include "helpers/ui/ResourceBitmap.h"
#include "models/Project.h"
#include "views/controls/WrappedHtmlWindow.h"

#include <wx/bmpbuttn.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

// When no services object is given and the parent is not one either, the cast yields null; the
// panel is still built and RefreshTodoList then does nothing.
TodoListWindow::TodoListWindow(wxWindow* parent, MainFrameServices* mainFrame)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel"),
      m_mainFrame(mainFrame ? mainFrame : dynamic_cast<MainFrameServices*>(parent))
{
    m_todoView = new WrappedHtmlWindow(this, m_mainFrame);

    auto* header = new wxBoxSizer(wxHORIZONTAL);
    header->Add(CreatePaneTitle(this, _("TODO LIST")), 0, wxALL | wxALIGN_CENTER_VERTICAL, 1);
    header->AddStretchSpacer();
    m_refreshButton = new wxBitmapButton(this, wxID_ANY, LoadResourceBitmap("refresh.png"), wxDefaultPosition,
                                         wxDefaultSize, 0, wxDefaultValidator, "button");
    header->Add(m_refreshButton);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(header, 0, wxEXPAND);
    column->Add(m_todoView, 1, wxEXPAND);
    SetSizer(column);

    m_refreshButton->Bind(wxEVT_BUTTON, &TodoListWindow::OnRefresh, this);
}

void TodoListWindow::RefreshTodoList()
{
    Project* project = m_mainFrame ? m_mainFrame->GetProject() : nullptr;
    if (project)
        m_todoView->SetPage(project->BuildTodoListHtml());
}

void TodoListWindow::OnRefresh(wxCommandEvent&)
{
    RefreshTodoList();
}
