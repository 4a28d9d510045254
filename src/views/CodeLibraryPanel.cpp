/*
 * Builds the pane as a bare wxPanel with no controls or handlers.
 */
#include "views/CodeLibraryPanel.h"

CodeLibraryPanel::CodeLibraryPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY)
{
}
