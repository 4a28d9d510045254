#pragma once
// Adds one parameter to a refactoring dialog's list, or updates a row of it.
#include <wx/dialog.h>

class BaseRefactorDialog;
class MainFrameServices;
class wxButton;
class wxCheckBox;
class wxTextCtrl;

class AddParameterDialog : public wxDialog {
public:
    // A new parameter, fields empty.
    AddParameterDialog(BaseRefactorDialog* refactorDialog, MainFrameServices* mainFrame);
    // A new parameter, fields filled.
    AddParameterDialog(BaseRefactorDialog* refactorDialog, MainFrameServices* mainFrame, const wxString& name,
                       const wxString& value);
    // Updates the row: OK reads "Update", the title "Update Parameter".
    AddParameterDialog(BaseRefactorDialog* refactorDialog, MainFrameServices* mainFrame, long row,
                       const wxString& name, const wxString& value);

    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    bool IsUpdateMode() const { return m_updateMode; }
    wxTextCtrl* GetNameField() const { return m_nameField; }
    wxTextCtrl* GetValueField() const { return m_valueField; }
    wxCheckBox* GetInsertToFrontBox() const { return m_insertToFront; }
    wxButton* GetOkButton() const { return m_okButton; }

private:
    void Build(const wxString& name, const wxString& value);

    BaseRefactorDialog* m_refactorDialog = nullptr; // not owned
    MainFrameServices* m_mainFrame = nullptr;       // not owned
    bool m_updateMode = false;
    wxTextCtrl* m_nameField = nullptr;
    wxTextCtrl* m_valueField = nullptr;
    long m_row = -1;
    wxButton* m_okButton = nullptr;
    wxButton* m_cancelButton = nullptr;
    wxCheckBox* m_insertToFront = nullptr;
};
