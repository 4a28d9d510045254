#pragma once
// One extra environment variable's name and value, typed for a new row of
// the settings dialog's list or to change an existing one. Shown
// window-modal; on OK hands the result back to whoever opened it, then
// destroys itself.
#include <wx/dialog.h>

#include <functional>

class wxTextCtrl;

class EnvVarDialog : public wxDialog {
public:
    // Receives the row's index (-1 for a new variable), the name and the
    // value when OK accepts them.
    using Accepted = std::function<void(int index, const wxString& name, const wxString& value)>;

    // A new variable: index -1, empty fields.
    EnvVarDialog(wxWindow* parent, Accepted accepted);
    // The row at `index`; the caller sets the title.
    EnvVarDialog(wxWindow* parent, Accepted accepted, int index, const wxString& name, const wxString& value);

    void CreateControls();
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    int GetIndex() const { return m_index; }
    wxTextCtrl* GetNameText() const { return m_nameText; }
    wxTextCtrl* GetValueText() const { return m_valueText; }

private:
    void Close(int code);

    Accepted m_accepted;
    int m_index = -1;
    wxTextCtrl* m_nameText = nullptr;
    wxTextCtrl* m_valueText = nullptr;
};
