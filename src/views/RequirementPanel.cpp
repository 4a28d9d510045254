/*
 * Constructs just the wxPanel base under the parent, adding no controls.
 */
#include "views/RequirementPanel.h"

RequirementPanel::RequirementPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY)
{
}
