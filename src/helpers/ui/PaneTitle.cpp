#include "helpers/ui/PaneTitle.h"

#include <wx/font.h>
#include <wx/stattext.h>

wxStaticText* CreatePaneTitle(wxWindow* parent, const wxString& text)
{
    auto* title = new wxStaticText(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                   "staticText");
    // A project or branch name in the title is text, never a mnemonic.
    title->SetLabelText(text);
    title->SetFont(wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    return title;
}
