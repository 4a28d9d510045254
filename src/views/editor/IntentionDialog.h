#pragma once
// The light-bulb pop-up below the caret: offers to create the page class or
// the page function the caret line names, and writes it when chosen.
#include "views/editor/BaseAutoCompleteDialog.h"

class IntentionDialog : public BaseAutoCompleteDialog {
public:
    IntentionDialog(ScriptEditor* editor, const wxPoint& position, int startPosition,
                    const std::vector<Intention>& intentions, const wxString& typedText);
    ~IntentionDialog() override = default;

    wxString GetIconName(const wxString& itemText) override;
    bool FillList(wxArrayString& texts, wxArrayString& icons, const wxString& filter) override;
    // A class: its page file from the project's page template (an existing
    // file is opened as it is) and the caret line, or the selection, as the
    // line that creates the page object. A function: a Ruby stub in the page
    // class's file, in its open tab (then saved) or on disk. Without a
    // project, or when the choice cannot be applied, the pop-up stays open.
    void InsertSelected() override;

    static constexpr int kWidth = 480;
    static constexpr int kHeight = 60;

private:
    void CreatePageClass(const std::string& className);
    void CreatePageFunction(const std::string& functionName, const std::string& className);
};
