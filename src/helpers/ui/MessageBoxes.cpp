#include "helpers/ui/MessageBoxes.h"

#include <wx/msgdlg.h>

static void ShowMessage(wxWindow* parent, const wxString& message, const wxString& caption, long icon)
{
    wxMessageDialog dialog(parent, message, caption, wxOK | icon);
    dialog.CentreOnParent(wxBOTH);
    dialog.ShowModal();
}

void ShowWarningMessage(wxWindow* parent, const wxString& message, const wxString& caption)
{
    ShowMessage(parent, message, caption, wxICON_WARNING);
}

void ShowInformationMessage(wxWindow* parent, const wxString& message, const wxString& caption)
{
    ShowMessage(parent, message, caption, wxICON_INFORMATION);
}

void ShowErrorMessage(wxWindow* parent, const wxString& message, const wxString& caption)
{
    ShowMessage(parent, message, caption, wxICON_ERROR);
}

bool AskYesNoDefaultNo(wxWindow* parent, const wxString& message, const wxString& caption)
{
    wxMessageDialog dialog(parent, message, caption, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    dialog.CentreOnParent(wxBOTH);
    return dialog.ShowModal() == wxID_YES;
}
