#include "views/SourceControlPanel.h"

SourceControlPanel::SourceControlPanel(wxWindow* parent, const wxString& kind)
    : wxPanel(parent, wxID_ANY), m_kind(kind)
{
}
