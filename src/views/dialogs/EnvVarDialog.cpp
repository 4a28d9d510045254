#include "views/dialogs/EnvVarDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <utility>

EnvVarDialog::EnvVarDialog(wxWindow* parent, Accepted accepted)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog"),
      m_accepted(std::move(accepted))
{
    CreateControls();
    SetTitle("Edit Environment Variable"); // not translated: the add dialog reads the same in every language
}

EnvVarDialog::EnvVarDialog(wxWindow* parent, Accepted accepted, int index, const wxString& name,
                           const wxString& value)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog"),
      m_accepted(std::move(accepted)), m_index(index)
{
    CreateControls();
    m_nameText->ChangeValue(name);
    m_valueText->ChangeValue(value);
}

void EnvVarDialog::CreateControls()
{
    SetSize(360, 120);
    m_nameText = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE,
                                wxDefaultValidator, "text");
    m_valueText = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE,
                                 wxDefaultValidator, "text");

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->AddSpacer(10);
    const auto addRow = [&](const wxString& caption, wxTextCtrl* field, int spacerAfter) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(this, wxID_ANY, caption, wxDefaultPosition, wxSize(72, -1), wxALIGN_RIGHT,
                                  "staticText"),
                 0, wxALIGN_CENTER_VERTICAL);
        row->AddSpacer(5);
        row->Add(field, 1);
        row->AddSpacer(5);
        top->Add(row, 1, wxEXPAND);
        top->AddSpacer(spacerAfter);
    };
    addRow("Name:", m_nameText, 5);
    addRow("Value:", m_valueText, 8);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    auto* ok = new wxButton(this, wxID_OK, _("OK"));
    auto* cancel = new wxButton(this, wxID_CANCEL, _("Cancel"));
    buttons->Add(ok);
    buttons->Add(cancel);
    buttons->AddSpacer(5);
    top->Add(buttons, 0, wxEXPAND);
    SetSizer(top);
    Layout();

    ok->Bind(wxEVT_BUTTON, &EnvVarDialog::OnOK, this);
    cancel->Bind(wxEVT_BUTTON, &EnvVarDialog::OnCancel, this);
    Bind(wxEVT_WINDOW_MODAL_DIALOG_CLOSED, [this](wxWindowModalDialogEvent&) { Destroy(); });
}

void EnvVarDialog::OnOK(wxCommandEvent&)
{
    const wxString name = m_nameText->GetValue();
    // A name holding "=" or a line break would not survive the environment
    // block of a child process: stay open, as for an empty name.
    if (name.empty() || name.find_first_of("=\r\n") != wxString::npos)
        return;
    if (m_accepted)
        m_accepted(m_index, name, m_valueText->GetValue());
    Close(wxID_OK);
}

void EnvVarDialog::OnCancel(wxCommandEvent&)
{
    Close(wxID_CANCEL);
}

void EnvVarDialog::Close(int code)
{
    // On GTK a window-modal dialog runs a modal loop of its own, which must
    // not find the dialog gone: it ends here, and the dialog goes once the
    // loop reports it closed.
    if (IsModal())
        EndModal(code);
    else
        Destroy();
}
