#pragma once
// Extract to Function: the selected statements (or the caret line) become a
// new function with parameters, and a call of it takes their place. Ruby,
// Python and TypeScript definitions go in front of the enclosing block of
// the current file; JavaScript ones into the project's helper file.
#include "refactor/BaseRefactorDialog.h"

class CheckedRewrite;

class wxPanel;
class wxStaticText;
class wxTextCtrl;
class wxWindow;

class RefactorExtractFunctionDialog : public BaseRefactorDialog {
public:
    RefactorExtractFunctionDialog(ScriptEditor* editor, MainFrameServices* mainFrame);

    void CreateControls() override;
    // Two or more lines, or one that holds more than white space.
    bool IsApplicable() override;
    bool ApplyRefactoring() override;
    // As typed, not trimmed.
    wxString GetFunctionName() override;

    void OnFunctionNameChanged(wxCommandEvent& event);
    void OnFunctionNameKillFocus(wxFocusEvent& event);

    wxTextCtrl* GetNameField() const { return m_nameField; }
    wxButton* GetAddButton() const { return m_addButton; }
    wxButton* GetRemoveButton() const { return m_removeButton; }
    wxButton* GetOkButton() const { return m_okButton; }

private:
    // The helper file takes the JavaScript definition; false, after a
    // warning that says why, when it cannot.
    bool InsertIntoHelper(CheckedRewrite& rewrite, const wxString& definition);
    void Warn(const wxString& message);

    wxTextCtrl* m_nameField = nullptr;
    wxWindow* m_parameterWindow = nullptr;
    wxPanel* m_previewPanel = nullptr;
};
