/*
 * Hands the parent and window id to wxPanel and adds nothing.
 */
#include "views/ProjectPanel.h"

ProjectPanel::ProjectPanel(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id)
{
}
