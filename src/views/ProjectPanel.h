#pragma once
// The project tree pane.
// An empty pane for now; its content comes with its own feature.
#include <wx/panel.h>

class ProjectPanel : public wxPanel {
public:
    ProjectPanel(wxWindow* parent, wxWindowID id);
};
