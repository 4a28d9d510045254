#pragma once
// Move: the selected steps of a test go into one of the file's four hooks,
// and optionally out of the other tests that begin (before hooks) or end
// (after hooks) with the same steps. The caller has selected the steps as
// whole lines and set the target range the hook block replaces.
#include "refactor/BaseRefactorDialog.h"

#include <vector>

class wxCheckBox;
class wxStaticText;
struct EditorSplice;

class RefactorMoveDialog : public BaseRefactorDialog {
public:
    // `hookKind` 0 to 3: before all, before each, after each, after all.
    RefactorMoveDialog(ScriptEditor* editor, MainFrameServices* mainFrame, const wxString& stepsText, int hookKind,
                       const wxString& hookBlock);

    void CreateControls() override;
    // The other tests of the file that hold the steps where the hook runs
    // them; the test the steps come from is never one.
    void FindOtherTests();
    bool ApplyRefactoring() override;

    const std::vector<wxString>& GetOtherTests() const { return m_otherTests; }
    const wxString& GetHookBlock() const { return m_hookBlock; }
    wxCheckBox* GetReplaceOthers() const { return m_replaceOthers; }
    wxStaticText* GetDescription() const { return m_description; }
    wxStyledTextCtrl* GetStepsView() const { return m_stepsView; }

private:
    bool IsBeforeHook() const { return m_hookKind == 0 || m_hookKind == 1; }
    // Deletes the steps from the named test where the listing found them.
    // The steps' removal from the named test, in positions of the text as it
    // is now, added to `removals` when the test's body begins (or ends) with them.
    void RemoveStepsFromTest(const wxString& name, const wxString& steps, std::vector<EditorSplice>& removals);

    int m_hookKind = 0;
    wxString m_stepsText;
    wxString m_hookBlock;
    std::vector<wxString> m_otherTests;
    wxStaticText* m_description = nullptr;
    wxStyledTextCtrl* m_stepsView = nullptr;
    wxCheckBox* m_replaceOthers = nullptr;
};
