// The document's words while typing, and word cycling on Escape, in editor
// tabs of the real main window.
#include "EditorAssistFixture.h"

namespace {

class TypedWordHelp : public testsupport::EditorAssistTest {
protected:
    // One Escape as the key handler hands it over; it stores the key after.
    static bool Escape(ScriptEditor* editor)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = WXK_ESCAPE;
        editor->CycleWordCompletion(event);
        editor->SetLastKeyCode(WXK_ESCAPE);
        return event.GetSkipped();
    }
};

TEST_F(TypedWordHelp, WordListFromTheThirdLetter)
{
    const std::string text = "describe 'login' do\n  it 'signs in' do\n    expect(user).to eq(username)\n"
                             "    user_name = 1\n  end\nend\n";
    const struct {
        const char* typed;
        bool shown[3];        // after the first, second and third letter
        const char* selected; // the list's selected word after the third
    } cases[] = {
        {"use", {false, false, true}, "user"},
        {"Use", {false, false, true}, "user"}, // the list ignores case
        {"log", {false, false, true}, "login"},
        {"exp", {false, false, false}, nullptr}, // "expect" is never listed
        {"zzz", {false, false, false}, nullptr},
    };
    ScriptEditor* editor = Open("spec/a_spec.rb", text + "|");
    ASSERT_NE(editor, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Put(editor, text + "    |");
        for (int i = 0; i < 3; ++i) {
            editor->AddText(wxString(c.typed[i]));
            editor->ShowWordList();
            EXPECT_EQ(editor->AutoCompActive(), c.shown[i]) << "letter " << i + 1;
        }
        if (c.selected)
            EXPECT_EQ(editor->AutoCompGetCurrentText(), c.selected);
        editor->AutoCompCancel();
    }
    Close(editor);
}

TEST_F(TypedWordHelp, EscapeCyclesNearestFirst)
{
    ScriptEditor* editor = Open("spec/a_spec.rb", "user = 1\nx = 2\nusername = 3\nus|");
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(Escape(editor));
    EXPECT_EQ(Render(editor), "user = 1\nx = 2\nusername = 3\nusername|");
    // Arrows store no key code: the cycle goes on.
    editor->CharLeft();
    editor->CharLeft();
    EXPECT_TRUE(Escape(editor));
    EXPECT_EQ(Render(editor), "user = 1\nx = 2\nusername = 3\nuser|");
    EXPECT_TRUE(Escape(editor));
    EXPECT_EQ(Render(editor), "user = 1\nx = 2\nusername = 3\nusername|");
    // Another key in between starts a new cycle from the word now there.
    editor->SetLastKeyCode('A');
    EXPECT_TRUE(Escape(editor));
    EXPECT_EQ(Render(editor), "user = 1\nx = 2\nusername = 3\nusername|");
    EXPECT_TRUE(editor->GetWordCycleCandidates().empty());
    Close(editor);
}

TEST_F(TypedWordHelp, EscapeTable)
{
    const struct {
        const char* name;
        const char* file;
        std::string marked;
        int escapes;
        std::string expected;
    } cases[] = {
        {"no candidate, no change", "spec/a_spec.rb", "user = 1\nzz|", 2, "user = 1\nzz|"},
        {"instance variables of a Ruby file", "spec/a_spec.rb", "@user_name = nil\nx = 1\n@us|", 1,
         "@user_name = nil\nx = 1\n@user_name|"},
        {"globals too, after the nearby words", "spec/a_spec.rb", "$count = 0\ncounter = 1\nco|", 2,
         "$count = 0\ncounter = 1\ncount|"},
        {"no variables outside Ruby", "tests/a_test.py", "@user_name = 1\n@us|", 1, "@user_name = 1\n@us|"},
        {"nothing before the caret", "spec/a_spec.rb", "user\n|", 1, "user\n|"},
        {"a caret line over the cap has no word", "spec/a_spec.rb", "user\n" + std::string(4100, ' ') + "us|", 1,
         "user\n" + std::string(4100, ' ') + "us|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptEditor* editor = Open(c.file, c.marked);
        ASSERT_NE(editor, nullptr);
        for (int i = 0; i < c.escapes; ++i)
            Escape(editor);
        EXPECT_EQ(Render(editor), c.expected);
        Close(editor);
    }
}

TEST_F(TypedWordHelp, EscapeAfterAnUnstoredEditStartsAgain)
{
    ScriptEditor* editor = Open("spec/a_spec.rb", "user = 1\nusername = 2\nus|");
    ASSERT_NE(editor, nullptr);
    Escape(editor);
    ASSERT_EQ(Render(editor), "user = 1\nusername = 2\nusername|");
    // Delete stores no key code; the text of the last candidate changed.
    editor->DeleteRange(editor->GetLength() - 1, 1);
    Escape(editor);
    EXPECT_EQ(Render(editor), "user = 1\nusername = 2\nusername|");
    Close(editor);
}

} // namespace
