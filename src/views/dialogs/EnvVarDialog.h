#pragma once
// One extra environment variable's name and value, typed for a new row of
// the settings dialog's list or to change an existing one. Shown
// window-modal; hands the result to the settings dialog and destroys itself.
#include <wx/dialog.h>

class SettingsDialog;
class wxTextCtrl;

class EnvVarDialog : public wxDialog {
public:
    // A new variable: index -1, empty fields.
    explicit EnvVarDialog(SettingsDialog* parent);
    // The row at `index`; the caller sets the title.
    EnvVarDialog(SettingsDialog* parent, int index, const wxString& name, const wxString& value);

    void CreateControls();
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    int GetIndex() const { return m_index; }
    wxTextCtrl* GetNameText() const { return m_nameText; }
    wxTextCtrl* GetValueText() const { return m_valueText; }

private:
    void Close(int code);

    SettingsDialog* m_settings;
    int m_index = -1;
    wxTextCtrl* m_nameText = nullptr;
    wxTextCtrl* m_valueText = nullptr;
};
