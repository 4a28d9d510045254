#pragma once
// The script library pane.
// An empty pane for now; its content comes with its own feature.
#include <wx/panel.h>

class CodeLibraryPanel : public wxPanel {
public:
    explicit CodeLibraryPanel(wxWindow* parent);
};
