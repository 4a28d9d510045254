/*
 * Fills a dialog object that the caller has already constructed from an XRC layout.
 */
#include "helpers/ui/DialogLayout.h"

#include "helpers/files/Folders.h"

#include <wx/dialog.h>
#include <wx/xrc/xmlres.h>

bool LoadDialogLayout(wxDialog* dialog, wxWindow* parent, wxXmlResource* resources, const wxString& name,
                      const wxString& file)
{
    if (!resources)
        resources = wxXmlResource::Get();
    if (!resources->GetResourceNode(name))
        resources->Load(GetResourcePath(file));
    // Load's own result is not used; this second lookup tells whether the name arrived.
    return resources->GetResourceNode(name) && resources->LoadDialog(dialog, parent, name);
}
