#pragma once
// The vertical navigation bar at the left edge. The main window adds its
// tools and realizes it; tool clicks reach the main window as menu commands.
// The bar itself only marks the tool under the pointer.
#include <wx/toolbar.h>

class MainFrameServices;

class NavToolBar : public wxToolBar {
public:
    // A child of `parent` (the main window), which `owner` stands for.
    NavToolBar(wxWindow* parent, MainFrameServices* owner);
    ~NavToolBar() override;

    // The toolkit's call when the pointer enters a tool (its id) or leaves
    // the tools (-1): the hovered tool and the shown pane's tool wear their
    // active images, the others their inactive ones. The toolkit's own
    // handling (tool-enter event, status-bar help) is not wanted here.
    void OnMouseEnter(int toolId) override;

private:
    MainFrameServices* m_owner; // not owned
};
