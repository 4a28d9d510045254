#include "helpers/ui/MessageBoxes.h"

#include "helpers/text/MessageText.h"

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <iterator>
#include <vector>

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

// Every modal box open now, whatever made it: a file chooser is no
// top-level window of the toolkit's list, yet its loop can be ended.
class OpenModalBoxCounter : public wxModalDialogHook {
public:
    OpenModalBoxCounter() { Register(); }
    ~OpenModalBoxCounter() override { Unregister(); }
    int Count() const { return static_cast<int>(m_open.size()); }
    std::vector<wxDialog*> Open() const { return m_open; }
    void Refuse(bool refuse) { m_refusing = refuse; }

protected:
    // A refused box is never shown nor counted, and the hooks after this
    // one are not asked: registered after the readable text's, it is asked
    // before it.
    int Enter(wxDialog* dialog) override
    {
        if (m_refusing)
            return wxID_CANCEL;
        m_open.push_back(dialog);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        const auto found = std::find(m_open.rbegin(), m_open.rend(), dialog);
        if (found != m_open.rend())
            m_open.erase(std::next(found).base());
    }

private:
    std::vector<wxDialog*> m_open; // innermost last
    bool m_refusing = false;
};

OpenModalBoxCounter g_openModalBoxes; // changed by the hook calls and RefuseModalBoxes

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

void CancelOpenModalBoxes()
{
    // Only the innermost: the toolkit ends only the loop that runs now, and
    // a box whose EndModal came while a box over it ran stays open for good,
    // no longer modal to EndModal.
    const std::vector<wxDialog*> open = g_openModalBoxes.Open();
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if ((*it)->IsModal()) {
            (*it)->EndModal(wxID_CANCEL);
            return;
        }
}

void RefuseModalBoxes(bool refuse)
{
    g_openModalBoxes.Refuse(refuse);
}

bool AskYesNoDefaultNo(wxWindow* parent, const wxString& message, const wxString& caption)
{
    wxMessageDialog dialog(parent, message, caption, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    dialog.CentreOnParent(wxBOTH);
    return dialog.ShowModal() == wxID_YES;
}
