/*
 * Loads its controls from an XRC layout, then lets the OK button and the line box's key handler
 * end the modal run. Each of these endings returns wxID_OK, Escape included, so a caller must look
 * at GetLineText, not at the return code, to learn whether a line was entered.
 */
#include "views/dialogs/GotoLineDialog.h"

#include "helpers/values/MainFrameServices.h"
#include "helpers/ui/DialogLayout.h"

#include <wx/button.h>
#include <wx/log.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

namespace {

const char* const kLayoutName = "ID_DIALOG_GOTO_LINE";

} // namespace

GotoLineDialog::GotoLineDialog(wxWindow* parent, MainFrameServices* mainFrame)
    : m_mainFrame(mainFrame ? mainFrame : dynamic_cast<MainFrameServices*>(parent))
{
    if (!LoadDialogLayout(this, parent, m_mainFrame ? m_mainFrame->GetXmlResource() : nullptr, kLayoutName,
                          "xrc/GotoLineDialog.xrc")) {
        wxLogError("The layout %s could not be loaded.", kLayoutName);
        // The window must exist even without its layout, or the caller could not show it; the
        // control pointers stay null.
        Create(parent, wxID_ANY, _("Go to Line"));
        return;
    }
    SetSize(FromDIP(wxSize(165, 56)));
    SetTitle(_("Go to Line"));
    // Escape is the line box's: the dialog's own handling would press OK.
    SetEscapeId(wxID_NONE);
    m_lineBox = XRCCTRL(*this, "ID_TEXTCTRL_LINE", wxTextCtrl);
    m_okButton = XRCCTRL(*this, "wxID_OK", wxButton);
    if (m_okButton)
        m_okButton->Bind(wxEVT_BUTTON, &GotoLineDialog::OnOK, this);
    if (m_lineBox) {
        m_lineBox->Bind(wxEVT_KEY_DOWN, &GotoLineDialog::OnLineKeyDown, this);
        m_lineBox->SetFocus(); // typing starts at once
    }
}

void GotoLineDialog::OnOK(wxCommandEvent&)
{
    m_lineText = m_lineBox ? m_lineBox->GetValue() : wxString();
    EndModal(wxID_OK);
}

void GotoLineDialog::OnLineKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        m_lineText = m_lineBox->GetValue();
        EndModal(wxID_OK);
        return;
    }
    if (key == WXK_ESCAPE) {
        EndModal(wxID_OK); // with nothing handed over
        return;
    }
    // Skip lets a key reach the text box, and a key not listed, such as a letter, is dropped here.
    // The order of digits and commas is not checked, so ",," is handed over as typed.
    const bool passes = key == WXK_BACK || key == ',' || (key >= '0' && key <= '9') || key == WXK_DELETE ||
                        key == WXK_LEFT || key == WXK_RIGHT;
    if (passes)
        event.Skip();
}
