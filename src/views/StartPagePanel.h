#pragma once
// The start page shown while no file is being edited.
// An empty pane for now; its content comes with its own feature.
#include <wx/panel.h>

class StartPagePanel : public wxPanel {
public:
    explicit StartPagePanel(wxWindow* parent);
};
