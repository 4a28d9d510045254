#pragma once
// The vertical navigation bar at the left edge. The main window adds its
// tools and realizes it; tool clicks reach the main window as menu commands.
#include <wx/toolbar.h>

class NavToolBar : public wxToolBar {
public:
    explicit NavToolBar(wxWindow* parent);
};
