#pragma once
// The requirement pane, showing an issue of the tracker.
// An empty pane for now; its content comes with its own feature.
#include <wx/panel.h>

class RequirementPanel : public wxPanel {
public:
    explicit RequirementPanel(wxWindow* parent);
};
