// Commands that rewrite code, run by their menu ids on an editor tab of the
// real main window over small files of each language they serve: the file
// is saved with Save File and checked by the language's own tool.
#include "MainFrame.h"
#include "helpers/process/BackgroundCommand.h"
#include "helpers/code/CodeFormatters.h"
#include "helpers/files/DiskStamp.h"
#include "helpers/files/IOUtils.h"
#include "helpers/formats/JsonNesting.h"
#include "helpers/code/RewriteCheckWorker.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "settings/AppConfig.h"
#include "support/FileFixtures.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "views/editor/CheckedRewrite.h"
#include "views/editor/ScriptEditor.h"

#include <gtest/gtest.h>
#include <wx/statusbr.h>

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using testsupport::ReadBytes;
using testsupport::RunCommand;

namespace {

constexpr int kCommentBlock = 2139;
constexpr int kIndentSelected = 2119;
constexpr int kReformat = 2117;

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
        testsupport::WaitForRewrites();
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
        testsupport::WaitForRewrites();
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
        testsupport::WaitForRewrites();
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
        testsupport::WaitForRewrites();
        EXPECT_EQ(Text(editor), c.indented);
        SaveAndCheck(editor, c.name);
    }
}

// A rewrite whose result the language's checker refuses, of a text it
// accepted, changes nothing: not the text, not the undo history; the status
// line names the command and the checker's first error line. With the
// checker missing from PATH the command goes on and says the result was not
// checked.
TEST_F(RewriteCommands, ResultTheCheckerRefusesChangesNothing)
{
    const struct {
        const char* name;
        const char* text;
        int first, last;
        bool noChecker;     // the checker is not on the execution PATH
        const char* result; // the text afterwards; null: unchanged
        const char* status; // the status line holds this
    } cases[] = {
        // Lines inside brackets: the markers would sit in the tuple.
        {"brackets.py", "x = (1,\n     2)\nprint(x)\n", 1, 1, false, nullptr, "Comment Block"},
        {"crlf.py", "x = (1,\r\n     2)\r\nprint(x)\r\n", 1, 1, false, nullptr, "Comment Block"},
        // The normal path stays: a block that passes lands.
        {"fine.rb", "x = 1\ny = 2\n", 1, 1, false, "x = 1\n=begin\ny = 2\n=end\n", ""},
        {"nochecker.rb", "x = 1\ny = 2", 1, 1, true, "x = 1\n=begin\ny = 2\n=end", "not checked"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptEditor* editor = Open(c.name, c.text);
        ASSERT_NE(editor, nullptr);
        wxExecuteEnv& env = frame()->GetExecutionEnvironment();
        const wxExecuteEnv saved = env;
        if (c.noChecker)
            env.env["PATH"] = m_dir.wpath();
        frame()->SetMainStatusText(wxString());
        SelectLines(editor, c.first, c.last);
        Send(kCommentBlock);
        EXPECT_TRUE(testsupport::WaitForRewrites());
        env = saved;
        const wxString status = frame()->GetStatusBar()->GetStatusText(0);
        EXPECT_NE(status.Find(c.status), wxNOT_FOUND) << status;
        if (!c.result) {
            EXPECT_EQ(Text(editor), c.text);
            EXPECT_FALSE(editor->IsModified());
            EXPECT_FALSE(editor->CanUndo());
            EXPECT_NE(status.Find(":"), wxNOT_FOUND) << status;
            continue;
        }
        EXPECT_EQ(Text(editor), c.result);
        SaveAndCheck(editor, c.name);
    }
}

// The text changed while the check ran: the command does nothing and says so.
TEST_F(RewriteCommands, TextChangedDuringTheCheckIsLeftAlone)
{
    ScriptEditor* editor = Open("typed.rb", "x = 1\ny = 2\n");
    ASSERT_NE(editor, nullptr);
    SelectLines(editor, 1, 1);
    Send(kCommentBlock);
    editor->DocumentEnd();
    editor->AddText("z = 3\n");
    EXPECT_TRUE(testsupport::WaitForRewrites());
    EXPECT_EQ(Text(editor), "x = 1\ny = 2\nz = 3\n");
    const wxString status = frame()->GetStatusBar()->GetStatusText(0);
    EXPECT_NE(status.Find("the text changed while the result was checked"), wxNOT_FOUND) << status;
}

// Reformat works out its result and checks it in one background step: a
// result the checker refuses (here a planted formatter through the same
// road) changes nothing; a text typed while it ran is kept; a kind with no
// checker installed lands and says the result was not checked.
TEST_F(RewriteCommands, ReformatLandsOnlyACheckedResultOnTheTextItWasGiven)
{
    const std::string text = "x = (1,\n     2)\nprint(x)\n";
    ScriptEditor* editor = Open("planted.py", text);
    ASSERT_NE(editor, nullptr);
    const struct {
        const char* after; // what the planted formatter gives
        const char* said;  // and says
        const char* status;
    } rows[] = {
        {"x = (1,\n", "", "Reformat changed nothing: the result would not pass python3 compile()"},
        {nullptr, "Not reformatted: planted refusal", "Not reformatted: planted refusal"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.status);
        frame()->SetMainStatusText(wxString());
        CheckedRewrite rewrite("Reformat", frame());
        rewrite.ReplaceEditorText(editor);
        const std::string after = row.after ? row.after : "";
        const wxString said = row.said;
        rewrite.ProduceOnWorker([after, said](std::vector<RewriteFile>& files) {
            if (!after.empty())
                files[0].after = after;
            return said;
        });
        std::unique_ptr<BackgroundTask> task = rewrite.Start();
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return !task->IsRunning(); }, 30000));
        EXPECT_EQ(Text(editor), text);
        EXPECT_FALSE(editor->CanUndo());
        const wxString status = frame()->GetStatusBar()->GetStatusText(0);
        EXPECT_TRUE(status.StartsWith(row.status)) << status;
    }

    // The real command: typing before its answer keeps the typing.
    // (a text the formatter does change: its block is re-indented)
    ScriptEditor* typed = Open("typed.py", "if True:\n        y = 2\n");
    ASSERT_NE(typed, nullptr);
    Send(kReformat);
    typed->DocumentEnd();
    typed->AddText("z = 3\n");
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return !typed->IsWaitingForCommand(); }, 60000));
    EXPECT_EQ(Text(typed), "if True:\n        y = 2\nz = 3\n");
    EXPECT_NE(frame()->GetStatusBar()->GetStatusText(0).Find("the text changed while the result was checked"),
              wxNOT_FOUND)
        << frame()->GetStatusBar()->GetStatusText(0);

    // TypeScript has no checker here: the result lands, said to be unchecked.
    ScriptEditor* ts = Open("a.ts", "let   a:number=1\n");
    ASSERT_NE(ts, nullptr);
    frame()->SetMainStatusText(wxString());
    Send(kReformat);
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return !ts->IsWaitingForCommand(); }, 60000));
    EXPECT_NE(Text(ts), "let   a:number=1\n");
    EXPECT_NE(frame()->GetStatusBar()->GetStatusText(0).Find("the result was not checked"), wxNOT_FOUND)
        << frame()->GetStatusBar()->GetStatusText(0);
}

namespace {

// Small real files of each language in the forms that trip rewrites: CRLF
// line ends, tabs, non-ASCII text, no last line end.
struct Fixture {
    const char* name;
    std::string text;
};

bool IsJson(const std::string& name)
{
    return name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0;
}

std::vector<Fixture> PropertyFixtures()
{
    return {
        {"p1.rb", "# café\ndef greet(name)\n  puts \"héllo #{name}\"\n  name.size\nend\n\ngreet('x')\n"},
        {"p2.rb", "class A\r\n  def f\r\n    [1,\r\n     2]\r\n  end\r\nend"},
        {"p3.py", "def f():\n\ta = 1\n\tb = (a,\n\t     2)\n\treturn b\n"},
        {"p4.py", "# -*- coding: utf-8 -*-\r\nx = 'ñ'\r\ny = [1,\r\n     2]\r\nprint(x, y)"},
        {"p5.js", "function f() {\n\tconst s = \"a => b\";\n\treturn `é${s}`;\n}\nf();"},
        {"p6.js", "const a = [1,\r\n  2];\r\n/* note */\r\nconsole.log(a);\r\n"},
        {"p7.xml", "<root>\n\t<b>é</b>\n\t<!-- c -->\n\t<c/>\n</root>"},
        {"p8.xml", "<?xml version=\"1.0\"?>\r\n<a>\r\n  <b x=\"1\"/>\r\n  <c>t</c>\r\n</a>\r\n"},
        {"p9.json", "{\"a\": [1,\n  2], \"é\": \"x\"}"},
        // An already commented block in the middle, with tabs, CRLF and no
        // last line end.
        {"n1.rb", "a = 1\r\n=begin\r\n\tb = 2\r\n=end\r\nc = 3"},
        {"n2.js", "a();\n/*\n\tb();\n*/\nc(); // x"},
        {"n3.py", "a = 1\r\n\"\"\"\r\n\tb = 2\r\n\"\"\"\r\nc = 3"},
        {"n4.xml", "<a>\n\t<!--\n<b/>\n-->\n<c/>\n</a>"},
    };
}

} // namespace

// Comment Block toggled twice gives the bytes back, or the first toggle is
// refused and says why; what it writes passes the language's own checker.
TEST_F(RewriteCommands, CommentBlockTwiceGivesTheBytesBackOrIsRefused)
{
    for (const Fixture& f : PropertyFixtures()) {
        ScriptEditor* editor = Open(f.name, f.text);
        ASSERT_NE(editor, nullptr);
        const int lines = editor->GetLineCount();
        std::vector<std::pair<int, int>> ranges{{0, lines - 1}, {0, 1}};
        for (int line = 0; line < lines; ++line)
            ranges.emplace_back(line, line);
        for (const auto& [first, last] : ranges) {
            SCOPED_TRACE(std::string(f.name) + " lines " + std::to_string(first) + ".." + std::to_string(last));
            editor->SetText(FromUtf8(f.text));
            editor->EmptyUndoBuffer();
            frame()->SetMainStatusText(wxString());
            SelectLines(editor, first, last);
            Send(kCommentBlock);
            ASSERT_TRUE(testsupport::WaitForRewrites());
            const std::string once = Text(editor);
            if (once == f.text) {
                EXPECT_FALSE(frame()->GetStatusBar()->GetStatusText(0).empty()) << "refused without a reason";
                continue;
            }
            if (!IsJson(f.name)) {
                testsupport::WriteFixture(m_dir, std::string("once-") + f.name, once);
                EXPECT_TRUE(Accepted(std::string("once-") + f.name)) << once;
            }
            const int added = editor->GetLineCount() - lines;
            SelectLines(editor, first, last + added);
            Send(kCommentBlock);
            ASSERT_TRUE(testsupport::WaitForRewrites());
            EXPECT_EQ(Text(editor), f.text) << "after one toggle:\n" << once;
        }
        editor->SetSavePoint();
    }
}

// Reformat's result passes the language's own checker, or the text stays as
// it was and the status line says why (or the formatter had nothing to do).
TEST_F(RewriteCommands, ReformatPassesTheCheckerOrSaysWhy)
{
    for (const Fixture& f : PropertyFixtures()) {
        SCOPED_TRACE(f.name);
        ScriptEditor* editor = Open(f.name, f.text);
        ASSERT_NE(editor, nullptr);
        frame()->SetMainStatusText(wxString());
        Send(kReformat);
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !editor->IsWaitingForCommand(); }, 60000));
        const std::string after = Text(editor);
        const wxString status = frame()->GetStatusBar()->GetStatusText(0);
        if (after == f.text) {
            wxExecuteEnv env = frame()->GetExecutionEnvironment();
            const wxString formatted = ReformatForPath(editor->GetFilePath(), FromUtf8(f.text), env, 2);
            EXPECT_TRUE(!status.empty() || formatted.empty() || formatted == FromUtf8(f.text))
                << "unchanged without a reason: " << ToUtf8(formatted);
            continue;
        }
        if (IsJson(f.name)) {
            EXPECT_FALSE(JsonSyntaxError(after, true).size()) << after;
        } else {
            testsupport::WriteFixture(m_dir, std::string("formatted-") + f.name, after);
            EXPECT_TRUE(Accepted(std::string("formatted-") + f.name)) << after;
        }
        editor->SetSavePoint();
    }
}

// Replacements worked out on one text land as that text's positions say,
// whatever order the command lists them in: a new block put in where the
// lines it replaces start stays, and those lines go.
TEST(CheckedRewritePredict, ReplacementsAtOnePositionKeepTheInsertion)
{
    const struct {
        const char* name;
        const char* text;
        std::vector<EditorSplice> splices;
        const char* result;
    } rows[] = {
        {"insertion listed before the removal at its start", "a\nsteps\nb\n", {{2, 2, "hook\n"}, {2, 8, ""}},
         "a\nhook\nb\n"},
        {"removal listed first", "a\nsteps\nb\n", {{2, 8, ""}, {2, 2, "hook\n"}}, "a\nhook\nb\n"},
        {"apart, in any order", "0123456789", {{1, 2, "x"}, {8, 9, "y"}}, "0x234567y9"},
        {"non-ASCII before the change", "\xC3\xA9\xC3\xA9x", {{4, 5, "z"}}, "\xC3\xA9\xC3\xA9z"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CheckedRewrite::Predict(row.text, row.splices), row.result);
    }
}

namespace {

// The same window under the conditions that break rewrites: checkers that
// hang or are missing, lines inside strings and heredocs, a tab or the
// project closed while the result is checked.
class RewriteUnderFire : public RewriteCommands {
protected:
    wxString Status() const { return frame()->GetStatusBar()->GetStatusText(0); }

    // A program of that name in a folder of its own that sleeps past the
    // check's time limit, or none at all; the folder is the window's PATH.
    void PlantPath(const std::string& folder, const std::string& sleeper)
    {
        testsupport::MakeDirs(Path(folder));
        if (!sleeper.empty()) {
            const std::string program = Path(folder + "/" + sleeper);
            const long seconds = 3 * kRewriteCheckTimeoutMs / 1000;
            testsupport::WriteBytes(program, "#!/bin/sh\nexec /bin/sleep " + std::to_string(seconds) + "\n");
            chmod(program.c_str(), 0755);
        }
        frame()->GetExecutionEnvironment().env["PATH"] = FromUtf8(Path(folder));
    }
};

constexpr int kToggleComment = 2138;

// One command on selected lines. The text afterwards must be the expected
// one (the same bytes when the command is refused), and then the file
// saved must pass its language's checker.
struct Row {
    const char* name;
    const char* text;
    int command;
    int first, last;    // the selected lines
    const char* result; // null: nothing changes
    const char* status; // the status line holds this
};

const Row kRows[] = {
    // Line comments on lines of a string: the string's text would change.
    {"heredoc.rb", "sql = <<~SQL\n  SELECT 1\nSQL\nputs sql\n", kToggleComment, 1, 1, nullptr, "string"},
    {"triple.py", "s = \"\"\"\nSELECT 1\n\"\"\"\nprint(s)\n", kToggleComment, 1, 1, nullptr, "string"},
    {"template.js", "const s = `\nSELECT 1\n`;\nconsole.log(s);\n", kToggleComment, 1, 1, nullptr, "string"},
    // The same command on code lines still lands.
    {"code.rb", "x = 1\ny = 2\n", kToggleComment, 1, 1, "x = 1\n#y = 2\n", ""},
    // Indentation changed on lines of a multi-line string changes its text.
    {"indent.py", "def f():\n    s = \"\"\"a\nb\"\"\"\n    return s\n", kIndentSelected, 0, 3, nullptr, "string"},
    // Re-indenting the code around a heredoc leaves its body alone.
    {"dash.rb", "def f\ns = <<-EOS\n  keep\n  EOS\nend\n", kIndentSelected, 0, 4,
     "def f\n  s = <<-EOS\n  keep\n  EOS\nend\n", ""},
    {"squiggly.rb", "def f\n  s = <<~EOS\n    a\n      b\n  EOS\nend\n", kToggleComment, 3, 3, nullptr, "string"},
    {"indentcode.rb", "def f\nx = 1\nend\n", kIndentSelected, 0, 2, "def f\n  x = 1\nend\n", ""},
    // A CRLF file keeps CRLF on the marker lines.
    {"crlf.rb", "x = 1\r\ny = 2\r\n", kCommentBlock, 1, 1, "x = 1\r\n=begin\r\ny = 2\r\n=end\r\n", ""},
    {"crlf.js", "a();\r\nb();\r\n", kCommentBlock, 0, 0, "/*\r\na();\r\n*/\r\nb();\r\n", ""},
    // Tabs and text that is not ASCII.
    {"tabs.js", "function f() {\n\tconst é = 'ü';\n\treturn é;\n}\n", kCommentBlock, 1, 1,
     "function f() {\n/*\n\tconst é = 'ü';\n*/\n\treturn é;\n}\n", ""},
    // A Python comment deeper than the code below it.
    {"deep.py", "def f():\n        # note\n    return 1\n", kCommentBlock, 1, 2,
     "def f():\n    \"\"\"\n        # note\n    return 1\n    \"\"\"\n", ""},
};

} // namespace

TEST_F(RewriteUnderFire, CommandsOnLinesOfEachKind)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        ScriptEditor* editor = Open(row.name, row.text);
        ASSERT_NE(editor, nullptr);
        frame()->SetMainStatusText(wxString());
        editor->SetSelection(editor->PositionFromLine(row.first), editor->GetLineEndPosition(row.last));
        Send(row.command);
        EXPECT_TRUE(testsupport::WaitForRewrites());
        const std::string status = ToUtf8(Status());
        EXPECT_NE(status.find(row.status), std::string::npos) << status;
        if (!row.result) {
            EXPECT_EQ(Text(editor), row.text);
            EXPECT_FALSE(editor->CanUndo());
            continue;
        }
        EXPECT_EQ(Text(editor), row.result);
    }
}

// A checker that hangs: the window keeps answering, nothing lands after the
// time limit and the status line says the check did not finish; a missing
// checker lets the change land and says so.
TEST_F(RewriteUnderFire, HangingAndMissingCheckers)
{
    const wxExecuteEnv saved = frame()->GetExecutionEnvironment();
    struct {
        const char* name;
        const char* sleeper; // "" : the checker is missing
        const char* status;
    } rows[] = {
        {"missing.py", "", "not checked"},
        {"missing.js", "", "not checked"},
        {"hang.rb", "ruby", "did not finish"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptEditor* editor = Open(row.name, "a = 1\nb = 2\n");
        ASSERT_NE(editor, nullptr);
        PlantPath(std::string("bin-") + row.name, row.sleeper);
        frame()->SetMainStatusText(wxString());
        editor->SetSelection(editor->PositionFromLine(1), editor->GetLineEndPosition(1));
        Send(kToggleComment);
        // The window answers while the checker runs.
        const wxLongLong start = wxGetLocalTimeMillis();
        int turns = 0; // counted while a hanging checker runs
        EXPECT_TRUE(testsupport::PumpEventsUntil(
            [&] {
                ++turns;
                return PendingRewriteJudgements() == 0;
            },
            static_cast<int>(3 * kRewriteCheckTimeoutMs / testsupport::Slowdown())));
        if (*row.sleeper)
            EXPECT_GT(turns, 10);
        frame()->GetExecutionEnvironment() = saved;
        const std::string status = ToUtf8(Status());
        EXPECT_NE(status.find(row.status), std::string::npos) << status;
        if (*row.sleeper) {
            EXPECT_EQ(Text(editor), "a = 1\nb = 2\n");
            EXPECT_FALSE(editor->CanUndo());
            // The check's limit, not the sleeper's end, stopped it.
            EXPECT_LT((wxGetLocalTimeMillis() - start).ToLong(), 2 * kRewriteCheckTimeoutMs);
        } else {
            EXPECT_NE(Text(editor), "a = 1\nb = 2\n");
        }
    }
}

namespace {

// The DOM Chromium builds from an HTML file.
std::string Dom(const std::string& path)
{
    int rc = -1;
    return RunCommand("chromium --headless --no-sandbox --disable-gpu --dump-dom " +
                          ToUtf8(QuoteShellArgument("file://" + FromUtf8(path))) + " 2>/dev/null",
                      &rc);
}

bool Checks(const std::string& command, const std::string& path, std::string* said)
{
    int rc = -1;
    *said = RunCommand(command + " " + ToUtf8(QuoteShellArgument(FromUtf8(path))) + " 2>&1", &rc);
    return rc == 0;
}

} // namespace

// The tree's Reformat of files that are not open writes only a result the
// file's checker accepts and that keeps what the file says; otherwise the
// file keeps its bytes and the status line says why. A file open with
// unsaved edits is reformatted in its tab, never on disk.
TEST_F(RewriteUnderFire, TreeReformatOnDisk)
{
    const struct {
        const char* name;
        std::string text;
        const char* checker; // the saved result must pass it
    } rows[] = {
        {"nul.json", std::string("{\"a\": 1,\0 \"b\": 2}\n", 19), "python3 -m json.tool"},
        {"crlf.json", "{\"a\":1,\r\n\"b\":[1,2]}\r\n", "python3 -m json.tool"},
        {"amp.html", "<html><body><p>Fish &amp; Chips & Peas</p><a href=\"p?a=1&amp;b=2&c=3\">x</a></body></html>\n",
         ""},
        {"void.html", "<html><body><div id=\"app\"></div><textarea></textarea><script src=\"app.js\"></script></body></html>\n",
         ""},
        {"space.xml", "<a xml:space=\"preserve\"><b>  x  </b>\n<sep> </sep></a>\n", "xmllint --noout"},
        {"crlf.xml", "<a>\r\n<b>x</b>\r\n</a>\r\n", "xmllint --noout"},
        {"latin1.rb", "puts 'caf\xe9'\n", "ruby -c"},
        {"tabs.py", "if True:\n\tx = 1\n\tif x:\n\t\tprint('é')", "python3 -m py_compile"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = ToUtf8(testsupport::WriteFixture(m_dir, row.name, row.text));
        const std::string domBefore = std::string(row.name).find(".html") != std::string::npos ? Dom(path) : "";
        frame()->SetMainStatusText(wxString());
        frame()->ReformatFile(FromUtf8(path));
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return !frame()->IsWaitingForReformat(); }, 60000));
        const std::string after = ReadBytes(path);
        const std::string status = ToUtf8(Status());
        if (after == row.text) {
            EXPECT_FALSE(status.empty()) << "unchanged without a reason";
            continue;
        }
        std::string said;
        if (*row.checker)
            EXPECT_TRUE(Checks(row.checker, path, &said)) << said << after;
        if (!domBefore.empty())
            EXPECT_EQ(Dom(path), domBefore) << after;
        if (row.text.find("\r\n") != std::string::npos)
            EXPECT_EQ(after.find("\r\n") == std::string::npos ? 0 : std::count(after.begin(), after.end(), '\n'),
                      std::count(after.begin(), after.end(), '\r'))
                << "line ends mixed: " << after;
        if (std::string(row.name) == "space.xml")
            EXPECT_NE(after.find("<b>  x  </b>\n<sep> </sep>"), std::string::npos) << after;
    }

    // A file open with unsaved edits: its tab is reformatted, the disk kept.
    ScriptEditor* editor = Open("open.js", "function f(){return 1}\n");
    ASSERT_NE(editor, nullptr);
    editor->DocumentEnd();
    editor->AddText("f( );\n");
    const std::string typed = Text(editor);
    frame()->ReformatFile(editor->GetFilePath());
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return !editor->IsWaitingForCommand(); }, 60000));
    EXPECT_TRUE(testsupport::WaitForRewrites());
    EXPECT_EQ(ReadBytes(Path("open.js")), "function f(){return 1}\n");
    EXPECT_NE(Text(editor), typed);
}

// Closing a tab while its rewrite is checked: nothing lands anywhere, the
// window stays, and the status line says why.
TEST_F(RewriteUnderFire, TabClosedWhileChecked)
{
    ScriptEditor* editor = Open("close.rb", "x = 1\ny = 2\n");
    ASSERT_NE(editor, nullptr);
    editor->SetSelection(editor->PositionFromLine(1), editor->GetLineEndPosition(1));
    Send(kCommentBlock);
    editor->SetSavePoint();
    frame()->CloseEditor(editor);
    EXPECT_TRUE(testsupport::WaitForRewrites());
    EXPECT_EQ(ReadBytes(Path("close.rb")), "x = 1\ny = 2\n");
    EXPECT_NE(Status().Find("closed"), wxNOT_FOUND) << Status();
}

// A change of several files lands in all of them or in none: a file that
// changed on disk while the result was checked stops the change, and the
// files already written get their bytes back. A project closed meanwhile
// gets no write at all.
TEST_F(RewriteUnderFire, AllFilesOrNone)
{
    const std::string project = m_dir.path() + "/shop";
    testsupport::MakeDirs(project);
    wxString error;
    ASSERT_TRUE(CreateNewProject("shop", FromUtf8(project + "/shop.tpr"), "Selenium", "RSpec",
                                 "https://www.example.com", 1, false, false, &error))
        << ToUtf8(error);
    frame()->GetConfig()->openRecentProjectFilesOnLoadingProject = false;
    frame()->OpenProject(FromUtf8(project + "/shop.tpr"));
    ASSERT_NE(frame()->GetProject(), nullptr);
    const wxString root = frame()->GetProjectFolder();
    const std::string a = project + "/a.rb";
    const std::string b = project + "/b.rb";
    testsupport::WriteBytes(a, "x = 1\n");
    testsupport::WriteBytes(b, "y = 2\n");
    testsupport::ModalBoxRecorder boxes;

    CheckedRewrite both("Rename", frame());
    both.RewriteFileInProject(FromUtf8(a), "x = 1\n", DiskStamp::Of(FromUtf8(a), "x = 1\n"), root, "x = 10\n");
    both.RewriteFileInProject(FromUtf8(b), "y = 2\n", DiskStamp::Of(FromUtf8(b), "y = 2\n"), root, "y = 20\n");
    both.Run();
    testsupport::WriteBytes(b, "y = 3\n"); // another program, while the check runs
    EXPECT_TRUE(testsupport::WaitForRewrites());
    EXPECT_EQ(ReadBytes(a), "x = 1\n");
    EXPECT_EQ(ReadBytes(b), "y = 3\n");
    EXPECT_NE(Status().Find("did nothing"), wxNOT_FOUND) << Status();

    CheckedRewrite closed("Rename", frame());
    closed.RewriteFileInProject(FromUtf8(a), "x = 1\n", DiskStamp::Of(FromUtf8(a), "x = 1\n"), root, "x = 10\n");
    closed.Run();
    frame()->CloseProject();
    EXPECT_TRUE(testsupport::WaitForRewrites());
    EXPECT_EQ(ReadBytes(a), "x = 1\n");
    EXPECT_NE(Status().Find("the project was closed"), wxNOT_FOUND) << Status();

    // The normal path: both land.
    frame()->OpenProject(FromUtf8(project + "/shop.tpr"));
    CheckedRewrite fine("Rename", frame());
    fine.RewriteFileInProject(FromUtf8(a), "x = 1\n", DiskStamp::Of(FromUtf8(a), "x = 1\n"), root, "x = 10\n");
    fine.RewriteFileInProject(FromUtf8(b), "y = 3\n", DiskStamp::Of(FromUtf8(b), "y = 3\n"), root, "y = 30\n");
    fine.Run();
    EXPECT_TRUE(testsupport::WaitForRewrites());
    EXPECT_EQ(ReadBytes(a), "x = 10\n");
    EXPECT_EQ(ReadBytes(b), "y = 30\n");
    frame()->CloseProject();
}

// Two selections, or none but the caret on a last line without a line end:
// each command acts on every selection in a form the language accepts, or
// changes nothing and says why; it never acts on one selection and drops
// the other silently.
TEST_F(RewriteUnderFire, SeveralSelectionsAndTheLastLine)
{
    const struct {
        const char* name;
        const char* text;
        int command;
        std::vector<std::pair<int, int>> selections; // line ranges; the first is the main one
    } rows[] = {
        {"two.rb", "a = 1\nb = 2\nc = 3\nd = 4\n", kCommentBlock, {{0, 0}, {2, 2}}},
        {"two.rb", "a = 1\nb = 2\nc = 3\nd = 4\n", kToggleComment, {{0, 0}, {2, 2}}},
        {"two.py", "a = 1\nb = 2\nc = 3\nd = 4\n", kToggleComment, {{0, 0}, {2, 2}}},
        {"two.js", "a();\nb();\nc();\nd();\n", kCommentBlock, {{0, 0}, {2, 2}}},
        {"two.py", "def f():\nx = 1\ny = 2\nz = 3\n", kIndentSelected, {{1, 1}, {3, 3}}},
        {"two.js", "function f(){return 1}\nf( );\nf( );\n", kReformat, {{0, 0}, {2, 2}}},
        {"last.rb", "a = 1\nb = 2", kCommentBlock, {{1, 1}}},
        {"last.rb", "a = 1\nb = 2", kToggleComment, {{1, 1}}},
        {"last.py", "a = 1\nb = 2", kCommentBlock, {{1, 1}}},
        {"last.py", "if a:\n    b = 2", kCommentBlock, {{1, 1}}},
        {"last.js", "a();\nb();", kCommentBlock, {{1, 1}}},
        {"last.js", "a();\nb(); // x", kToggleComment, {{1, 1}}},
        {"last.py", "def f():\nreturn 1", kIndentSelected, {{1, 1}}},
        {"last.xml", "<a>\n<b/>\n</a>", kCommentBlock, {{1, 1}}},
        {"last.xml", "<a>\n<b/>\n</a>", kCommentBlock, {{2, 2}}},
        {"lastcrlf.rb", "a = 1\r\nb = 2", kCommentBlock, {{1, 1}}},
        {"nested.js", "a();\n/*\nb();\n*/\nc();\n", kCommentBlock, {{0, 4}}},
        {"nested.rb", "a = 1\n=begin\nb = 2\n=end\nc = 3\n", kCommentBlock, {{0, 4}}},
        {"nested.py", "a = 1\n\"\"\"\nb = 2\n\"\"\"\nc = 3\n", kCommentBlock, {{0, 4}}},
        {"nested.xml", "<a>\n<!--\n<b/>\n-->\n<c/>\n</a>\n", kCommentBlock, {{1, 4}}},
    };
    int n = 0;
    for (const auto& row : rows) {
        const std::string name = std::to_string(++n) + row.name;
        SCOPED_TRACE(name);
        ScriptEditor* editor = Open(name, row.text);
        ASSERT_NE(editor, nullptr);
        frame()->SetMainStatusText(wxString());
        const auto& [first, last] = row.selections[0];
        editor->SetSelection(editor->PositionFromLine(first), editor->GetLineEndPosition(last));
        for (size_t i = 1; i < row.selections.size(); ++i)
            editor->AddSelection(editor->GetLineEndPosition(row.selections[i].second),
                                 editor->PositionFromLine(row.selections[i].first));
        Send(row.command);
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return !editor->IsWaitingForCommand(); }, 60000));
        EXPECT_TRUE(testsupport::WaitForRewrites());
        const std::string after = Text(editor);
        if (row.selections.size() > 1 && row.command != kReformat) {
            EXPECT_EQ(after, row.text);
            EXPECT_FALSE(editor->CanUndo());
            EXPECT_NE(Status().Find("one selection"), wxNOT_FOUND) << Status();
            continue;
        }
        if (after == row.text) {
            EXPECT_FALSE(Status().empty()) << "refused without a reason";
            continue;
        }
        SaveAndCheck(editor, name);
        editor->SetSavePoint();
    }
}
