#pragma once
// The six insert pop-ups of the editor: page classes, the methods of a page
// class, helper functions, framework members from the code-completion
// catalogue, the attributes of a Ruby model and the editor's snippets. Each
// chooses its rows, their icons and match texts; the page-class and snippet
// pop-ups insert in their own way.
#include "views/editor/BaseAutoCompleteDialog.h"

class InsertPageClassDialog : public BaseAutoCompleteDialog {
public:
    InsertPageClassDialog(ScriptEditor* editor, const wxPoint& position, int startPosition,
                          const std::vector<AutoCompleteItem>& pageClasses, const wxString& typedText);
    ~InsertPageClassDialog() override = default;
    wxString GetIconName(const wxString& itemText) override;
    bool FillList(wxArrayString& texts, wxArrayString& icons, const wxString& filter) override;
    // Replaces the typed word (and an "expect_page" before it) by the line
    // that creates the page object, indents the new line and, with the
    // append flag, types the variable there.
    void InsertSelected() override;

    // Set by the opener: the variable follows on the new line.
    void SetAppendVariable(bool append) { m_appendVariable = append; }
    bool GetAppendVariable() const { return m_appendVariable; }

private:
    bool m_appendVariable = false;
};

class InsertPageMethodDialog : public BaseAutoCompleteDialog {
public:
    InsertPageMethodDialog(ScriptEditor* editor, const wxPoint& position, int startPosition,
                           const std::vector<AutoCompleteItem>& items, const wxString& typedText);
    ~InsertPageMethodDialog() override = default;
    wxString GetIconName(const wxString& itemText) override;
    bool FillList(wxArrayString& texts, wxArrayString& icons, const wxString& filter) override;
};

class InsertHelperMethodDialog : public BaseAutoCompleteDialog {
public:
    InsertHelperMethodDialog(ScriptEditor* editor, const wxPoint& position, int startPosition,
                             const std::vector<AutoCompleteItem>& items, const wxString& typedText);
    ~InsertHelperMethodDialog() override = default;
    wxString GetIconName(const wxString& itemText) override;
    bool FillList(wxArrayString& texts, wxArrayString& icons, const wxString& filter) override;
    void InsertSelected() override { BaseAutoCompleteDialog::InsertSelected(); }
};

// Opened right after a ".": lists every entry handed in, whatever word came
// before; a click on a row inserts nothing (keys do).
class InsertFrameworkMethodDialog : public BaseAutoCompleteDialog {
public:
    InsertFrameworkMethodDialog(ScriptEditor* editor, const wxPoint& position, int startPosition,
                                const std::vector<AutoCompleteItem>& items, const wxString& typedText);
    ~InsertFrameworkMethodDialog() override = default;
    wxString GetIconName(const wxString& itemText) override;
    bool FillList(wxArrayString& texts, wxArrayString& icons, const wxString& filter) override;
    void InsertSelected() override { BaseAutoCompleteDialog::InsertSelected(); }
};

class InsertModelMemberDialog : public BaseAutoCompleteDialog {
public:
    InsertModelMemberDialog(ScriptEditor* editor, const wxPoint& position, int startPosition,
                            const std::vector<AutoCompleteItem>& items, const std::vector<ModelMember>& members,
                            const wxString& typedText);
    ~InsertModelMemberDialog() override = default;
    wxString GetIconName(const wxString& itemText) override;
    // Rows are the model's attributes only.
    bool FillList(wxArrayString& texts, wxArrayString& icons, const wxString& filter) override;
    void InsertSelected() override { BaseAutoCompleteDialog::InsertSelected(); }
};

class InsertSnippetDialog : public BaseAutoCompleteDialog {
public:
    InsertSnippetDialog(ScriptEditor* editor, const wxPoint& position, int startPosition,
                        const std::vector<Snippet>& snippets, const wxString& typedText);
    ~InsertSnippetDialog() override = default;
    wxString GetIconName(const wxString& itemText) override;
    // Rows "prefix - description", the prefix padded to five bytes.
    bool FillList(wxArrayString& texts, wxArrayString& icons, const wxString& filter) override;
    // Replaces the typed word by the row's prefix (the text before its
    // first "-") and expands that snippet, its first stop selected.
    void InsertSelected() override;
};
