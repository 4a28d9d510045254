#include "views/FindInProjectPanel.h"

FindInProjectPanel::FindInProjectPanel(wxWindow* parent, const wxString& initialText)
    : wxPanel(parent, wxID_ANY), m_initialText(initialText)
{
}
