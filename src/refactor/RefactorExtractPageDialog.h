#pragma once
// Extract to Page Function: the selected statements (or the caret line)
// become a function of a page class, and a call through the page object
// takes their place, with the line that creates the page object when the
// block above has none. The function goes into the page's open editor, its
// file, or a new page file from the project's page template; JavaScript and
// Python tests also get the page's import line.
#include "refactor/BaseRefactorDialog.h"

class CheckedRewrite;

#include <vector>

class wxComboBox;
class wxPanel;
class wxStaticText;
class wxTextCtrl;
class wxWindow;

class RefactorExtractPageDialog : public BaseRefactorDialog {
public:
    RefactorExtractPageDialog(ScriptEditor* editor, MainFrameServices* mainFrame);

    void CreateControls() override;
    // Two or more lines, or one that holds more than white space.
    bool IsApplicable() override;
    bool ApplyRefactoring() override;
    // As typed, not trimmed.
    wxString GetFunctionName() override;
    // Alt+K applies and goes on; Alt+R applies and closes.
    void OnCharHook(wxKeyEvent& event) override;
    void OnRefactorAndContinue(wxCommandEvent& event);

    // The page list: every known page class, or those starting with the
    // filter (any case).
    void FillPageList(const wxString& filter);
    void FilterPageList();
    // Chooses the page class whose object the block above the caret creates.
    void SelectPageFromContext();

    void OnPageKeyUp(wxKeyEvent& event);
    void OnPageListDropDown(wxCommandEvent& event);
    void OnPageListCloseUp(wxCommandEvent& event);
    void OnPageSelected(wxCommandEvent& event);
    void OnFunctionNameChanged(wxCommandEvent& event);
    void OnFunctionNameKillFocus(wxFocusEvent& event);

    wxComboBox* GetPageField() const { return m_pageField; }
    wxTextCtrl* GetNameField() const { return m_nameField; }
    wxButton* GetOkButton() const { return m_okButton; }
    wxButton* GetContinueButton() const { return m_continueButton; }
    const std::vector<wxString>& GetPageClassNames() const { return m_pageClassNames; }
    bool IsDropDownOpen() const { return m_dropDownOpen; }

private:
    void Warn(const wxString& message);
    // Adds the page side to the rewrite: the function into the page's
    // editor or file, or the new page file. False, after a warning that says
    // why, when it cannot go in.
    bool PlanPageSide(CheckedRewrite& rewrite, const wxString& pageFile, bool existed, const wxString& functionText,
                      const wxString& windowTitle);
    // Puts the text back into the page field without a text event, caret at
    // its end.
    void RestorePageText(const wxString& text);

    bool m_dropDownOpen = false;
    wxComboBox* m_pageField = nullptr;
    wxTextCtrl* m_nameField = nullptr;
    wxWindow* m_parameterWindow = nullptr;
    wxButton* m_continueButton = nullptr;
    wxPanel* m_previewPanel = nullptr;
    std::vector<wxString> m_pageClassNames;
    wxString m_filterText;
    bool m_bound = false;
    // Refactor and Continue: the dialog goes on once the change has landed
    // (the next lines are read from the text as it then is); meanwhile
    // another application would work on the old text, so none starts.
    void ContinueWithTheNextLines();
    bool m_continueAfterLanding = false;
    bool m_landing = false;
};

