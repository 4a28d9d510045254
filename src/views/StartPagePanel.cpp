/*
 * Passes the parent to wxPanel, which makes this pane its child.
 */
#include "views/StartPagePanel.h"

StartPagePanel::StartPagePanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY)
{
}
