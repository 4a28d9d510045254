/*
 * Checks the text prompt with no user present. A modal hook takes the dialog's place: it records
 * the caption and the initial text, may replace that text, and answers at once. The string the
 * prompt returns is then compared, with Cancel expected to give an empty one.
 */
#include "helpers/ui/AskForText.h"

#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/textdlg.h>

#include <gtest/gtest.h>

namespace {

// Types into the dialog's field, then answers it.
class TypingHook : public wxModalDialogHook {
public:
    TypingHook(const wxString& typed, int answer) : m_typed(typed), m_answer(answer) { Register(); }
    ~TypingHook() override { Unregister(); }

    wxString caption, initial;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog);
        if (!entry)
            return wxID_CANCEL;
        caption = entry->GetTitle();
        initial = entry->GetValue();
        // An empty m_typed leaves the field alone, so the first case confirms "new_folder" itself.
        if (!m_typed.empty())
            entry->SetValue(m_typed);
        // A result other than wxID_NONE ends ShowModal right here, so the dialog never appears.
        return m_answer;
    }
    void Exit(wxDialog*) override {}

private:
    wxString m_typed;
    int m_answer;
};

} // namespace

TEST(AskForText, OkGivesTheTextCancelGivesNothing)
{
    wxFrame* parent = new wxFrame(nullptr, wxID_ANY, "parent");
    const struct {
        const char* typed;
        int answer;
        const char* result;
    } cases[] = {
        {"", wxID_OK, "new_folder"}, // the initial text, confirmed
        {"pages", wxID_OK, "pages"},
        {"pages", wxID_CANCEL, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TypingHook hook(c.typed, c.answer);
        EXPECT_EQ(AskForText(parent, "new_folder", "New Folder", "Folder name:"), c.result);
        EXPECT_EQ(hook.caption, "New Folder");
        EXPECT_EQ(hook.initial, "new_folder");
    }
    parent->Destroy();
}
