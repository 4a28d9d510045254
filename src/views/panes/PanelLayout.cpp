/*
 * Builds a pane from an XRC layout, falling back to an empty panel so that the window exists
 * whether or not loading succeeds.
 */
#include "views/panes/PanelLayout.h"

#include <wx/log.h>
#include <wx/panel.h>
#include <wx/xrc/xmlres.h>

bool LoadPanelLayout(wxPanel* panel, wxWindow* parent, wxXmlResource* resources, const wxString& name)
{
    // The layout creates the panel itself (tab traversal, no border).
    if (!resources || !resources->LoadPanel(panel, parent, name)) {
        panel->Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
                      "panel");
        wxLogError("The layout %s could not be loaded.", name);
        return false;
    }
    // Gives a loaded panel the same name as the fallback one.
    panel->SetName("panel");
    return true;
}
