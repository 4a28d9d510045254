#pragma once
// The git pane; `kind` names the version control it shows.
// An empty pane for now; its content comes with its own feature.
#include <wx/panel.h>

class SourceControlPanel : public wxPanel {
public:
    SourceControlPanel(wxWindow* parent, const wxString& kind);

private:
    wxString m_kind;
};
