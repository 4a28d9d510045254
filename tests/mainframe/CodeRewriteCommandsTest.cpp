// Commands that rewrite code, run by their menu ids on an editor tab of the
// real main window over small files of each language they serve: the file
// is saved with Save File and checked by the language's own tool.
#include "MainFrame.h"
#include "helpers/IOUtils.h"
#include "helpers/Utf8.h"
#include "support/FileFixtures.h"
#include "support/MainWindowFixture.h"
#include "views/editor/ScriptEditor.h"

#include <gtest/gtest.h>
#include <wx/statusbr.h>

#include <string>

using testsupport::ReadBytes;
using testsupport::RunCommand;

namespace {

constexpr int kCommentBlock = 2139;
constexpr int kIndentSelected = 2119;

// The checker of the file's language: exit status 0 when it accepts it.
std::string CheckerFor(const std::string& name)
{
    const std::string extension = name.substr(name.rfind('.') + 1);
    if (extension == "rb")
        return "ruby -c";
    if (extension == "js")
        return "node --check";
    if (extension == "py")
        return "python3 -m py_compile";
    return "xmllint --noout";
}

class RewriteCommands : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (ScriptEditor* editor : frame()->GetEditors())
            editor->SetSavePoint();
    }
    MainFrame* frame() const { return m_window.frame(); }

    std::string Path(const std::string& name) const { return m_dir.file(name); }

    ScriptEditor* Open(const std::string& name, const std::string& text)
    {
        testsupport::WriteFixture(m_dir, name, text);
        ScriptEditor* editor = frame()->OpenFileInEditor(FromUtf8(Path(name)), false);
        if (editor) {
            frame()->SelectEditorByFilePath(editor->GetFilePath());
            editor->SetFocus();
            testsupport::PumpEvents(20);
        }
        return editor;
    }

    void Send(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        frame()->GetEventHandler()->ProcessEvent(event);
    }

    // Save File, then the checker's verdict on the saved bytes.
    void SaveAndCheck(ScriptEditor* editor, const std::string& name)
    {
        Send(wxID_SAVE);
        EXPECT_EQ(ReadBytes(Path(name)), Text(editor));
        EXPECT_TRUE(Accepted(name)) << ReadBytes(Path(name));
    }

    bool Accepted(const std::string& name)
    {
        int rc = -1;
        const std::string out =
            RunCommand(CheckerFor(name) + " " + ToUtf8(QuoteShellArgument(FromUtf8(Path(name)))) + " 2>&1", &rc);
        if (rc != 0)
            ADD_FAILURE() << name << ": " << out;
        return rc == 0;
    }

    static std::string Text(ScriptEditor* editor)
    {
        const wxCharBuffer text = editor->GetTextRaw();
        return std::string(text.data(), text.length());
    }

    static void SelectLines(ScriptEditor* editor, int first, int last)
    {
        editor->SetSelection(editor->PositionFromLine(first), editor->GetLineEndPosition(last));
    }

    testsupport::TempDir m_dir;
    testsupport::MainWindowFixture m_window;
};

} // namespace

// Comment Block wraps the selected lines in a form its language accepts,
// and the same command on the block gives back the bytes; so does Undo.
TEST_F(RewriteCommands, CommentBlockAndBackInEachLanguage)
{
    const struct {
        const char* name;
        const char* text;
        int first, last; // the selected lines
        const char* commented;
    } cases[] = {
        {"a.rb", "def greet(name)\n  puts name\n  name.size\nend\n\ngreet('x')\n", 1, 2,
         "def greet(name)\n=begin\n  puts name\n  name.size\n=end\nend\n\ngreet('x')\n"},
        {"last.rb", "x = 1\ny = 2", 1, 1, "x = 1\n=begin\ny = 2\n=end"},
        {"b.py", "def f():\n    a = 1\n    b = 2\n    return a\n", 1, 2,
         "def f():\n    \"\"\"\n    a = 1\n    b = 2\n    \"\"\"\n    return a\n"},
        {"tabs.py", "class A:\n\tdef f(self):\n\t\treturn 1\n\tdef g(self):\n\t\treturn 2\n", 3, 4,
         "class A:\n\tdef f(self):\n\t\treturn 1\n\t\"\"\"\n\tdef g(self):\n\t\treturn 2\n\t\"\"\"\n"},
        {"c.js", "function f() {\n  const a = 1;\n  return a;\n}\n", 1, 1,
         "function f() {\n/*\n  const a = 1;\n*/\n  return a;\n}\n"},
        {"e.xml", "<root>\n  <b/>\n  <c/>\n</root>\n", 1, 2, "<root>\n<!--\n  <b/>\n  <c/>\n-->\n</root>\n"},
        // Escapes a string takes, or only warns about, stay inside it.
        {"escapes.py", "a = r'\\d+ \\777'\nb = '\\\\N\\\\x'\nc = '\\x41\\u00e9'\n", 0, 2,
         "\"\"\"\na = r'\\d+ \\777'\nb = '\\\\N\\\\x'\nc = '\\x41\\u00e9'\n\"\"\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptEditor* editor = Open(c.name, c.text);
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(Accepted(c.name));
        SelectLines(editor, c.first, c.last);
        Send(kCommentBlock);
        if (Text(editor) != c.commented) {
            ADD_FAILURE() << "commented:\n" << Text(editor);
            continue;
        }
        SaveAndCheck(editor, c.name);

        editor->Undo();
        EXPECT_EQ(Text(editor), c.text);
        editor->Redo();
        EXPECT_EQ(Text(editor), c.commented);

        // The block the command wrote, selected whole: its lines come back.
        SelectLines(editor, c.first, c.last + 2);
        Send(kCommentBlock);
        EXPECT_EQ(Text(editor), c.text);
        SaveAndCheck(editor, c.name);
    }
}

// Lines that only start and end with the markers are not a block this
// command wrote; where a comment around them would end early, nothing
// changes and the status line says why.
TEST_F(RewriteCommands, CommentBlockNeverBreaksWhatItCannotWrap)
{
    const struct {
        const char* name;
        const char* text;
        int first, last;
    } cases[] = {
        {"a.js", "/* header */\nfoo();\nbar(); /* trailing */\nbaz();\n", 0, 2},
        {"b.py", "\"\"\"a\"\"\"\ny = 1\nz = \"\"\"b\"\"\"\nw = 2\n", 0, 2},
        {"c.py", "def g():\n    \"\"\"doc\"\"\"\n    return 1\n", 1, 2},
        {"d.xml", "<root>\n<!-- one -->\n<b/>\n<!-- two -->\n</root>\n", 1, 3},
        {"e.rb", "=begin\nold\n=end\nputs 1\n", 0, 3},
        // Escapes that an ordinary string rejects.
        {"f.py", "import re\nWORD = re.compile(r\"\\N\")\nHEX = r'\\x4'\n", 1, 2},
        {"g.py", "def f():\n    # \\u12 is not \\U00110000\n    return 1\n", 1, 2},
        {"h.py", "x = 1\ny = r'\\U00110000'\n", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptEditor* editor = Open(c.name, c.text);
        ASSERT_NE(editor, nullptr);
        frame()->SetMainStatusText(wxString());
        SelectLines(editor, c.first, c.last);
        Send(kCommentBlock);
        EXPECT_EQ(Text(editor), c.text);
        EXPECT_FALSE(editor->IsModified());
        const wxString status = frame()->GetStatusBar()->GetStatusText(0);
        EXPECT_NE(status.Find("Nothing was changed"), wxNOT_FOUND) << status;
        SaveAndCheck(editor, c.name);
    }
}

// Indent selected changes only the indentation: a form feed or vertical tab
// at the start of a line's text stays.
TEST_F(RewriteCommands, IndentSelectedKeepsEverythingButTheIndentation)
{
    const struct {
        const char* name;
        const char* text;
        const char* indented;
    } cases[] = {
        {"a.rb", "def a\n\fputs 1\n\vputs 2\nend\n", "def a\n  \fputs 1\n  \vputs 2\nend\n"},
        {"b.py", "if True:\n\f    print(1)\n", "if True:\n  \f    print(1)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptEditor* editor = Open(c.name, c.text);
        ASSERT_NE(editor, nullptr);
        editor->SetSelection(0, editor->GetLength());
        Send(kIndentSelected);
        EXPECT_EQ(Text(editor), c.indented);
        SaveAndCheck(editor, c.name);
    }
}
