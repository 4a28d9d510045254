#include "helpers/ui/MessageBoxes.h"

#include "helpers/text/MessageText.h"

#include <wx/modalhook.h>
#include <wx/msgdlg.h>

namespace {

// Every message box of the program passes here before the toolkit builds
// it, whether it comes from the functions below or is made directly: its
// text is made readable (long quoted values shortened, long runs broken),
// so no box grows wider than the screen.
class ReadableMessageBoxes : public wxModalDialogHook {
public:
    ReadableMessageBoxes() { Register(); }
    ~ReadableMessageBoxes() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            const wxString readable = ReadableMessageText(box->GetMessage());
            if (readable != box->GetMessage())
                box->SetMessage(readable);
            const wxString extended = ReadableMessageText(box->GetExtendedMessage());
            if (extended != box->GetExtendedMessage())
                box->SetExtendedMessage(extended);
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

const ReadableMessageBoxes g_readableMessageBoxes;

class OpenModalBoxCounter : public wxModalDialogHook {
public:
    OpenModalBoxCounter() { Register(); }
    ~OpenModalBoxCounter() override { Unregister(); }
    int Count() const { return m_open; }

protected:
    int Enter(wxDialog*) override
    {
        ++m_open;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override
    {
        if (m_open > 0)
            --m_open;
    }

private:
    int m_open = 0;
};

const OpenModalBoxCounter g_openModalBoxes;

} // namespace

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

int CountOpenModalBoxes()
{
    return g_openModalBoxes.Count();
}

bool AskYesNoDefaultNo(wxWindow* parent, const wxString& message, const wxString& caption)
{
    wxMessageDialog dialog(parent, message, caption, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    dialog.CentreOnParent(wxBOTH);
    return dialog.ShowModal() == wxID_YES;
}
