/*
 * Shows a modal text prompt; an empty text confirmed with OK returns the same value as Cancel.
 */
#include "helpers/ui/AskForText.h"

#include <wx/textdlg.h>

wxString AskForText(wxWindow* parent, const wxString& initialText, const wxString& caption, const wxString& message)
{
    wxTextEntryDialog dialog(parent, message, caption, initialText, wxOK | wxCANCEL | wxCENTRE);
    if (dialog.ShowModal() != wxID_OK)
        return wxString();
    return dialog.GetValue();
}
