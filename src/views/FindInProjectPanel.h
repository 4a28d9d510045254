#pragma once
// The find-in-project pane; a non-empty initial text seeds the search.
// An empty pane for now; its content comes with its own feature.
#include <wx/panel.h>

class FindInProjectPanel : public wxPanel {
public:
    FindInProjectPanel(wxWindow* parent, const wxString& initialText);

private:
    wxString m_initialText;
};
