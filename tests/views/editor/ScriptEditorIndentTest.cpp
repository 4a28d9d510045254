// Indentation while typing into a real editor, and bracket pairs.
#include "views/editor/EditorFixture.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

using testsupport::LoadedEditor;
using testsupport::PumpEventsUntil;

TEST(ScriptEditorIndent, TypingALineAndEnterIndentsTheNextLine)
{
    struct Case {
        const char* file;
        const char* before; // the caret at its end
        const char* typed;
        const char* after;
    } cases[] = {
        {"a.rb", "", "def a", "def a\n  "},
        {"a.rb", "describe 'x' do\n  it 'y' do\n", "    visit", "describe 'x' do\n  it 'y' do\n    visit\n    "},
        {"a.rb", "def a\n", "    x = 1", "def a\n  x = 1\n  "}, // the finished line is re-indented
        {"a.rb", "", "=begin", "=begin\n"},                         // nothing after "=begin"
        // Typed brackets get their partner: a line with brackets is there
        // before, and only Enter is pressed on it.
        {"b.py", "def a():", "", "def a():\n  "},
        {"b.py", "class A:\n  def a(self):\n", "    return 1", "class A:\n  def a(self):\n    return 1\n    "},
        {"c.js", "it('a', () => {", "", "it('a', () => {\n  "},
        {"c.js", "", "    x = 1;", "    x = 1;\n    "}, // the finished line stays as typed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.typed);
        LoadedEditor file(c.file, c.before);
        file.window->Show();
        file.window->Raise();
        file.editor->SetFocus();
        file.editor->DocumentEnd();
        ASSERT_TRUE(PumpEventsUntil([&] { return file.editor->HasFocus(); }, 3000));
        wxUIActionSimulator typist;
        typist.Text(c.typed);
        typist.Char(WXK_RETURN);
        EXPECT_TRUE(PumpEventsUntil([&] { return file.Text() == c.after; }, 5000)) << file.Text();
        EXPECT_EQ(file.editor->GetCurrentPos(), file.editor->GetLength());
    }
}

TEST(ScriptEditorIndent, EnterOutdentsALineThatClosesABlock)
{
    struct Case {
        const char* file;
        const char* before;
        int line, column;
        bool toLineEnd;
        const char* after;
    } cases[] = {
        {"a.rb", "def a\n  x = 1\n  end", 2, 5, false, "def a\n  x = 1\nend\n"},
        {"a.rb", "def a\n  x = 1\nend", 2, 3, false, "def a\n  x = 1\nend\n"}, // already outdented
        {"a.rb", "=begin\n  =end", 1, 6, false, "=begin\n=end\n"}, // back to column 0
        {"b.py", "if x:\n    y()\n    else:", 2, 9, false, "if x:\n    y()\n    else:\n      "},
        {"c.js", "f(() => {\n  x();\n  });", 2, 5, false, "f(() => {\n  x();\n});\n"},
        // Shift+Enter in the middle of a line: the rest stays, a new line below.
        {"a.rb", "foo(bar)\n", 0, 3, true, "foo(bar)\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        LoadedEditor file(c.file, c.before);
        file.Caret(c.line, c.column);
        file.editor->HandleEnter(c.toLineEnd);
        EXPECT_EQ(file.Text(), c.after);
    }
}

// The key event as the key handler passes it: skipped means the control
// types the key afterwards, done here by hand.
TEST(ScriptEditorIndent, OpeningBracketsAndQuotesGetTheirPartner)
{
    struct Case {
        const char* text;
        int from, to; // selection, or the caret when equal
        char typed;
        const char* after;
        int caret;
    } cases[] = {
        {"x = foo", 7, 7, '(', "x = foo()", 8},
        {"foo(a", 5, 5, '(', "foo(a(", 6},         // the line holds one already
        {"say word", 4, 8, '"', "say \"word\"", 10}, // a selection is wrapped
        {"ab", 0, 0, '(', "(ab", 1},               // text right after the caret
        {"f()", 2, 2, '[', "f([])", 3},            // before a ")"
        {"a b", 1, 1, '{', "a{} b", 2},
        {"it ", 3, 3, '\'', "it ''", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LoadedEditor file("a.rb", c.text);
        file.editor->SetSelection(c.from, c.to);
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = c.typed;
        key.m_uniChar = c.typed;
        file.editor->InsertBracketPair(key, c.typed);
        if (key.GetSkipped())
            file.editor->AddText(wxString(c.typed));
        EXPECT_EQ(file.Text(), c.after);
        EXPECT_EQ(file.editor->GetCurrentPos(), c.caret);
    }
    EXPECT_TRUE(ScriptEditor::IsOpeningBracketKey('['));
    EXPECT_FALSE(ScriptEditor::IsOpeningBracketKey(')'));
}

TEST(ScriptEditorIndent, LineServices)
{
    LoadedEditor file("spec/a_spec.rb", "describe 'a' do\n  x = 1\n\n  it 'b' do\n    y = 2\n    z = 3\n  end\nend\n");
    ScriptEditor* editor = file.editor;
    EXPECT_EQ(editor->FindNonBlankLineAbove(3), std::make_pair(1, wxString("x = 1")));
    EXPECT_EQ(editor->FindNonBlankLineAboveRaw(3), std::make_pair(1, wxString("  x = 1")));
    EXPECT_EQ(editor->FindNonBlankLineAbove(0), std::make_pair(0, wxString()));
    file.Caret(5, 4);
    EXPECT_EQ(editor->CountCharOnCaretLine('z'), 1);
    EXPECT_EQ(editor->GetLinesAboveInScope(), (std::vector<wxString>{"y = 2"}));
    file.Caret(3, 0);
    EXPECT_EQ(editor->GetLinesAboveInScope(), (std::vector<wxString>{"", "x = 1"}));
    editor->ReplaceLine(1, "  x = 10", false);
    editor->ReplaceLine(2, "", true);
    EXPECT_EQ(file.Text(), "describe 'a' do\n  x = 10\n  it 'b' do\n    y = 2\n    z = 3\n  end\nend\n");
}
