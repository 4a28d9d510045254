/*
 * Builds a flat vertical toolbar with text labels and no tools.
 */
#include "views/NavToolBar.h"

NavToolBar::NavToolBar(wxWindow* parent)
    : wxToolBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_VERTICAL | wxTB_FLAT | wxTB_TEXT)
{
}
