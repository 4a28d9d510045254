// The Script and Tools menus and the Sync tool in the real main window:
// commands sent as menu events, real formatters and syntax checkers, boxes
// seen by a recorder.
#include "MainFrame.h"
#include "helpers/code/CodeFormatters.h"
#include "helpers/files/FileKinds.h"
#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"
#include "language/Bundle.h"
#include "models/ProjectTemplates.h"
#include "support/FileFixtures.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/TestSupport.h"
#include "views/editor/MyStatusBar.h"
#include "views/panes/ProjectPanel.h"
#include "views/editor/ScriptEditor.h"
#include "views/panes/SourceControlPanel.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/aui/auibook.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <fstream>
#include <signal.h>
#include <sys/stat.h>

using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;
using testsupport::TempDir;

namespace {

// Drives the menu commands of a real window. The members are destroyed in reverse order: first the
// window, then the box recorder, then the folder. A box shown while the window closes is therefore
// still recorded, and the opened files exist for as long as the window does.
class ScriptTools : public ::testing::Test {
protected:
    MainFrame* frame() const { return m_window.frame(); }
    // Sends the command, then lets a formatter or checker it started on a
    // worker answer (the window goes on meanwhile).
    void Send(int id)
    {
        // ProcessEvent runs the handler before it returns, so after this call only work handed to
        // a worker is still open. The waits below cover that part.
        wxCommandEvent event(wxEVT_MENU, id);
        frame()->GetEventHandler()->ProcessEvent(event);
        // The editor is looked up after the command, because the command may have changed which
        // one is current. With no editor open it is null, and the wait then depends on the frame's
        // own reformat alone.
        ScriptEditor* editor = frame()->GetCurrentEditor();
        // The limit is 60000 ms. Running into it records a failure but does not stop the test, so
        // the checks that follow still run and report what they find.
        EXPECT_TRUE(testsupport::PumpEventsUntil(
            [&] { return (!editor || !editor->IsWaitingForCommand()) && !frame()->IsWaitingForReformat(); }, 60000));
        // Comment and indent commands land once the rewrite check has answered.
        EXPECT_TRUE(testsupport::WaitForRewrites());
    }
    ScriptEditor* Open(const std::string& name, const std::string& text)
    {
        return frame()->OpenFileAtLine(testsupport::WriteFixture(m_dir, name, text), 1);
    }

    TempDir m_dir;
    testsupport::ModalBoxRecorder m_boxes;
    testsupport::MainWindowFixture m_window;
};

// The formatter each kind should reach, called directly on the same text.
using Formatter = wxString (*)(const wxString&, wxExecuteEnv&, int);
// These four wrappers drop the environment argument, which gives them the signature of Formatter.
// The table of cases can then hold them beside ReformatRuby and the others as plain function
// pointers, and a case can be recognised by comparing its pointer.
wxString Xml(const wxString& text, wxExecuteEnv&, int indent) { return ReformatXml(text, indent); }
wxString Html(const wxString& text, wxExecuteEnv&, int indent) { return ReformatHtml(text, indent); }
wxString Json(const wxString& text, wxExecuteEnv&, int indent) { return ReformatJson(text, indent); }
wxString Feature(const wxString& text, wxExecuteEnv&, int indent) { return ReformatFeature(text, indent); }

} // namespace

// The expected text comes from calling the formatter directly on the same input, so the test pins
// which formatter a file name leads to and how the result is put into the editor. The style a
// formatter produces is not pinned here.
TEST_F(ScriptTools, ReformatReplacesTheTextInOneUndoStepAndKeepsTheCaretLine)
{
    // The command must cope with a null current editor. Send then waits for nothing but the
    // frame's reformat flag.
    Send(2117); // no editor: nothing
    const struct {
        const char* name;
        const char* text;
        Formatter formatter;
    } cases[] = {
        {"a_spec.rb", "describe 'a' do\nit 'b' do\nx=1\nend\nend\n", ReformatRuby},
        {"test_a.py", "def a():\n        x = [1, 2]\n        return x\n", ReformatPython},
        {"a.js", "function a(){if(x){return 1;}}\nvar b=2;\n", ReformatJavaScript},
        {"a.ts", "function a(){if(x){return 1;}}\nlet b=2;\n", ReformatJavaScript},
        {"a.sql", "select a,b from t where x=1 and y=2;\nselect c from u;\n", ReformatSql},
        {"a.xml", "<a><b>1</b><c/></a>\n<!-- end -->\n", Xml},
        {"a.html", "<html><body><p>x</p>\n<p>y</p></body></html>\n", Html},
        {"a.json", "{\"b\": [1, 2], \"a\": {\"c\": 1},\n\"d\": 3}\n", Json},
        {"a.feature", "Feature: Cart\nScenario: Add\nGiven a cart\nWhen I add\nThen it holds\n", Feature},
    };
    // The direct calls use the environment the frame reports, so that a formatter depending on it
    // is not compared with one that ran under different settings.
    wxExecuteEnv env = frame()->GetExecutionEnvironment();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptEditor* editor = Open(c.name, c.text);
        ASSERT_NE(editor, nullptr);
        const wxString before = editor->GetText();
        // The indent size is asked of the editor that was just opened, since it may differ from
        // one kind of file to the next. A fixed number here could make a correct reformat look
        // wrong.
        const wxString expected = c.formatter(before, env, editor->GetIndentSize());
        // An empty result would leave nothing to compare the editor with, so the test stops here
        // instead of failing later with a misleading text difference.
        ASSERT_FALSE(expected.empty());
        ASSERT_NE(expected, before) << "the sample must need formatting";
        editor->GotoPos(editor->PositionFromLine(1) + 2);

        // Comparing the function pointer sends the JSON sample through 3025 and the other samples
        // through 2117, so both ids are covered without running each case twice.
        Send(c.formatter == Json ? 3025 : 2117); // the toolbar tool and the menu item alike
        EXPECT_EQ(editor->GetText(), expected);
        EXPECT_EQ(editor->GetCurrentLine(), 1);
        // The line is kept but the column is not: the caret that stood at column 2 ends up at
        // column 0 of the same line.
        EXPECT_EQ(editor->GetCurrentPos(), editor->PositionFromLine(1));
        EXPECT_TRUE(editor->GetModify());

        // One Undo has to bring back the whole old text. That CanUndo is false afterwards shows
        // that the replacement was a single step and that loading the file left no step of its
        // own.
        editor->Undo();
        EXPECT_EQ(editor->GetText(), before);
        EXPECT_FALSE(editor->CanUndo());
    }
    EXPECT_TRUE(m_boxes.boxes().empty());
}

TEST_F(ScriptTools, ReformatOfTextThatDoesNotParse)
{
    // Broken JSON: nothing changes at all.
    ScriptEditor* json = Open("broken.json", "{\"a\": [1,\n2\n");
    ASSERT_NE(json, nullptr);
    // The caret is set one character past the start of the line on purpose. A reformat that
    // succeeds moves it to the line start, so an unchanged offset shows that this one did not
    // touch the editor.
    json->GotoPos(json->PositionFromLine(1) + 1);
    Send(2117);
    EXPECT_EQ(json->GetText(), "{\"a\": [1,\n2\n");
    EXPECT_FALSE(json->GetModify());
    // Replacing the text with an equal text would pass the comparison above but leave an undo
    // step. This check rules that out.
    EXPECT_FALSE(json->CanUndo());
    EXPECT_EQ(json->GetCurrentPos(), json->PositionFromLine(1) + 1);

    // Broken XML: nothing changes either, and the status line says why.
    ScriptEditor* xml = Open("broken.xml", "<a>\n  <b>\n</a>\n");
    ASSERT_NE(xml, nullptr);
    xml->GotoPos(xml->PositionFromLine(1) + 3);
    Send(2117);
    EXPECT_EQ(xml->GetText(), "<a>\n  <b>\n</a>\n");
    EXPECT_FALSE(xml->GetModify());
    EXPECT_FALSE(xml->CanUndo());
    EXPECT_EQ(xml->GetCurrentPos(), xml->PositionFromLine(1) + 3);
    EXPECT_TRUE(frame()->GetStatusBar()->GetStatusText(0).StartsWith("Not reformatted: the text is not well-formed XML"))
        << ToUtf8(frame()->GetStatusBar()->GetStatusText(0));

    // A kind without a formatter.
    ScriptEditor* text = Open("notes.txt", "a  b\n");
    ASSERT_NE(text, nullptr);
    Send(2117);
    // The two spaces between the letters would be the first thing a general clean-up changed, so
    // they show that no formatter ran on a kind that has none.
    EXPECT_EQ(text->GetText(), "a  b\n");
    EXPECT_FALSE(text->GetModify());
    EXPECT_TRUE(m_boxes.boxes().empty());
}

// Each sample takes two ways, through an open editor and through ReformatFile on a closed copy,
// and both must decide alike. A sample with a reason has to stay byte for byte as it was. A sample
// without one has to change in layout while keeping its meaning, which outside tools then judge.
TEST_F(ScriptTools, ReformatNeverChangesWhatTheDocumentSays)
{
    const auto xmllint = [](const wxString& path) {
        // The code starts at -1 so that a command that could not be run is not mistaken for
        // xmllint's 0, which means the file is well-formed.
        int rc = -1;
        testsupport::RunCommand("xmllint --noout " + ToUtf8(QuoteShellArgument(path)) + " 2>&1", &rc);
        return rc;
    };
    // Python reads JSON keeping each number's text: equal readings mean
    // equal values.
    const wxString compare = testsupport::WriteFixture(
        m_dir, "compare.py",
        "import json, sys\n"
        "def read(path):\n"
        "    with open(path, encoding='utf-8') as f:\n"
        "        return json.load(f, parse_int=lambda t: ('n', t), parse_float=lambda t: ('n', t))\n"
        "sys.exit(0 if read(sys.argv[1]) == read(sys.argv[2]) else 1)\n");
    // The first three samples hold something that reading and writing the document again could
    // lose: named entities, an entity declared in the document itself, and a repeated key. The
    // last two hold forms that must survive a rewrite, such as a 23-digit integer, 1E+2, -0 and
    // the reference &#160;.
    const struct {
        const char* name;
        const char* text;
        const char* reason; // part of the status text, or "" when reformatted
    } cases[] = {
        {"entities.html", "<html><body><p>a&nbsp;b</p><p>&euro; &copy;</p></body></html>\n", "&nbsp;"},
        {"subset.xml",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE note [\n<!ENTITY who \"me\">\n]>\n<note><to>&who;</to></note>\n",
         "internal subset"},
        {"dup.json", "{\"a\": 1, \"b\": {\"k\": 1, \"k\": 2}}\n", "the key \"k\" twice"},
        {"numbers.json", "{\"n\": [12345678901234567890123, 9007199254740993.0, 1E+2], \"a\": -0}\n", ""},
        {"plain.xml", "<a><b>&#160;&amp;</b><c/></a>\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The open editor through Script > Reformat, then saved.
        ScriptEditor* editor = Open(c.name, c.text);
        ASSERT_NE(editor, nullptr);
        const wxString path = editor->GetFilePath();
        // The status text is emptied before each of the two runs. Otherwise a message left by the
        // previous sample could pass for this one's, and the successful samples expect the text to
        // stay empty.
        frame()->SetStatusText("", 0);
        Send(2117);
        const wxString status = frame()->GetStatusBar()->GetStatusText(0);
        // The tree's Reformat on a closed copy of the same file.
        const wxString copy = testsupport::WriteFixture(m_dir, std::string("closed-") + c.name, c.text);
        frame()->SetStatusText("", 0);
        // This call does not go through Send, so the test has to wait for the worker itself before
        // it reads the status or the file.
        frame()->ReformatFile(copy);
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return !frame()->IsWaitingForReformat(); }, 30000));
        const wxString treeStatus = frame()->GetStatusBar()->GetStatusText(0);
        // The first character decides: an empty reason starts with the terminating zero, which is
        // false, so that sample goes on to the checks for a successful reformat.
        if (*c.reason) {
            EXPECT_EQ(editor->GetText(), FromUtf8(c.text));
            EXPECT_FALSE(editor->GetModify());
            EXPECT_TRUE(status.StartsWith("Not reformatted: ") && status.Contains(FromUtf8(c.reason)))
                << ToUtf8(status);
            EXPECT_EQ(testsupport::ReadBytes(ToUtf8(copy)), c.text);
            // The copy has another name than the opened file, so equal texts also mean that the
            // message does not depend on the file name.
            EXPECT_EQ(treeStatus, status);
            // The XML sample that is refused is still well-formed. The refusal therefore comes
            // from what a rewrite might lose and not from an error in the file.
            if (IsXmlFile(path))
                EXPECT_EQ(xmllint(path), 0);
            continue;
        }
        EXPECT_NE(editor->GetText(), FromUtf8(c.text));
        EXPECT_EQ(status, "");
        EXPECT_NE(testsupport::ReadBytes(ToUtf8(copy)), c.text);
        // Script > Reformat changes the editor's text only, while ReformatFile has already written
        // the copy. Saving here puts both results on disk, so the same outside check can read
        // them.
        ASSERT_TRUE(editor->SaveFile());
        // The opened file and its copy have both been rewritten by now, so the sample is written a
        // third time under another name to have something to compare with.
        const wxString original = testsupport::WriteFixture(m_dir, std::string("original-") + c.name, c.text);
        for (const wxString& written : {path, copy}) {
            if (IsXmlFile(path)) {
                EXPECT_EQ(xmllint(written), 0);
                continue;
            }
            int rc = -1;
            // The script turns each number into a pair with its own text, which makes the
            // comparison strict. Read as ordinary floats, 9007199254740993.0 and
            // 9007199254740992.0 would be equal, because a double cannot hold the odd value, and a
            // rounded number would go unnoticed. Exit status 0 means both files read alike.
            const std::string out = testsupport::RunCommand(
                "/usr/bin/python3 " + ToUtf8(QuoteShellArgument(compare)) + " " +
                    ToUtf8(QuoteShellArgument(original)) + " " + ToUtf8(QuoteShellArgument(written)) + " 2>&1",
                &rc);
            EXPECT_EQ(rc, 0) << out << testsupport::ReadBytes(ToUtf8(written));
        }
    }
    EXPECT_TRUE(m_boxes.boxes().empty());
}

TEST_F(ScriptTools, ValidateSyntaxOfXmlTooDeepToCheckSaysSoAndNoError)
{
    MyStatusBar* bar = frame()->GetMyStatusBar();
    ASSERT_NE(bar, nullptr);
    // The sample is 120 elements nested in each other, all of them closed, so its depth is the
    // only unusual thing about it.
    std::string deep;
    for (int i = 0; i < 120; ++i)
        deep += "<e>";
    for (int i = 0; i < 120; ++i)
        deep += "</e>";
    ScriptEditor* editor = Open("deep.xml", deep + "\n");
    ASSERT_NE(editor, nullptr);
    // xmllint serves as a control here: since it accepts the file, an error mark or a box below
    // would be a false report.
    int rc = -1;
    testsupport::RunCommand("xmllint --noout " + ToUtf8(QuoteShellArgument(editor->GetFilePath())), &rc);
    ASSERT_EQ(rc, 0) << "xmllint accepts the file";
    Send(2118);
    const wxString status = frame()->GetStatusBar()->GetStatusText(0);
    EXPECT_TRUE(status.Contains("too deep to check")) << ToUtf8(status);
    // A check that was given up is not a syntax error. The reason appears in the status text,
    // while the bar's error state and the editor's mark stay off.
    EXPECT_FALSE(bar->IsShowingSyntaxError());
    EXPECT_FALSE(editor->HasSyntaxError());
    EXPECT_TRUE(m_boxes.boxes().empty());
}

TEST_F(ScriptTools, ValidateSyntaxShowsTheOutcomeInTheStatusBarTheMarkAndABox)
{
    MyStatusBar* bar = frame()->GetMyStatusBar();
    ASSERT_NE(bar, nullptr);
    Send(2118); // no editor: nothing
    EXPECT_TRUE(m_boxes.boxes().empty());

    // The two ids must behave alike, so the whole sequence of error, repair and success runs once
    // for each of them.
    for (int id : {2118, 3024}) {
        SCOPED_TRACE(id);
        // The recorder keeps the boxes of the earlier pass, so the checks count from this number
        // instead of from zero.
        const size_t boxes = m_boxes.boxes().size();
        ScriptEditor* editor = Open("cart_spec.rb", "describe 'Cart' do\n  it 'adds' do\n");
        ASSERT_NE(editor, nullptr);
        // The output is captured around Send as a whole. Send returns after the checker has
        // answered, so the printed result falls inside the capture, and the capture must be
        // fetched before another one can start.
        testing::internal::CaptureStdout();
        Send(id);
        const std::string failed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(frame()->GetStatusBar()->GetStatusText(0), "Syntax Error");
        EXPECT_TRUE(bar->IsShowingSyntaxError());
        EXPECT_TRUE(editor->HasSyntaxError());
        ASSERT_FALSE(editor->GetSyntaxErrorLines().empty());
        const wxString joined = JoinLines(editor->GetSyntaxErrorLines());
        EXPECT_NE(failed.find(ToUtf8("Syntax Failed: " + joined + "\n")), std::string::npos) << failed;
        ASSERT_EQ(m_boxes.boxes().size(), boxes + 1);
        EXPECT_EQ(m_boxes.boxes().back().caption, "Syntax Error");
        EXPECT_EQ(m_boxes.boxes().back().message, joined);
        EXPECT_TRUE(m_boxes.boxes().back().style & wxICON_WARNING);

        // Fixed in the editor, unsaved.
        editor->SetText("describe 'Cart' do\n  it 'adds' do\n  end\nend\n");
        testing::internal::CaptureStdout();
        Send(id);
        const std::string fine = testing::internal::GetCapturedStdout();
        EXPECT_EQ(frame()->GetStatusBar()->GetStatusText(0), "Syntax OK");
        EXPECT_FALSE(bar->IsShowingSyntaxError());
        EXPECT_FALSE(editor->HasSyntaxError());
        EXPECT_NE(fine.find("Syntax OK: Syntax OK\n"), std::string::npos) << fine;
        // Success is told through the status text and the printed line only. The count is still
        // one more than at the start of the pass, and that one is the box of the failed check.
        EXPECT_EQ(m_boxes.boxes().size(), boxes + 1);
        // Deleting the page drops its unsaved text with it. The next pass then opens the file that
        // Open has written again, and not an editor that already holds the repaired script.
        frame()->GetEditorNotebook()->DeletePage(frame()->GetEditorNotebook()->GetPageIndex(editor));
    }

    // A kind without a check empties the status text and shows nothing.
    ASSERT_NE(Open("notes.txt", "anything (\n"), nullptr);
    // A known text is put in first, since an already empty status would not show that the command
    // emptied it.
    frame()->SetStatusText("before", 0);
    const size_t boxes = m_boxes.boxes().size();
    Send(2118);
    EXPECT_EQ(frame()->GetStatusBar()->GetStatusText(0), "");
    EXPECT_EQ(m_boxes.boxes().size(), boxes);
}

TEST_F(ScriptTools, IndentSelectedChangesOnlyTheIndentationOfTheSelection)
{
    const std::string text = "# top\ndef a\nx = 1\n\nif x\ny\nend\nend\n# bottom\n";
    ScriptEditor* editor = Open("steps.rb", text);
    ASSERT_NE(editor, nullptr);
    // The indentation needs the editor's bundle, as the last part of the test shows by taking it
    // away. Without one the checks below could not succeed.
    ASSERT_NE(editor->GetBundle(), nullptr);
    const int from = editor->PositionFromLine(1);
    const int to = editor->PositionFromLine(8); // the final line feed of "end" included
    editor->SetSelection(from, to);
    Send(2119);
    // The lines at both ends stay as they were, and so does the blank line, which gets no trailing
    // spaces.
    EXPECT_EQ(editor->GetText(), "# top\ndef a\n  x = 1\n\n  if x\n    y\n  end\nend\n# bottom\n");
    EXPECT_EQ(editor->GetSelectionStart(), from);
    EXPECT_EQ(editor->GetSelectionEnd(), editor->PositionFromLine(8));
    editor->Undo();
    EXPECT_EQ(editor->GetText(), text);

    // No selection, or no bundle: nothing.
    editor->SetSelection(from, from);
    Send(2119);
    EXPECT_EQ(editor->GetText(), text);
    Bundle* bundle = editor->GetBundle();
    editor->SetBundle(nullptr);
    editor->SetSelection(from, to);
    Send(2119);
    EXPECT_EQ(editor->GetText(), text);
    // The bundle was taken away for one check only. It is put back so that the editor closes in
    // the state it was opened in.
    editor->SetBundle(bundle);
}

TEST_F(ScriptTools, SortSelectedLinesOnlyWithASelection)
{
    ScriptEditor* editor = Open("list.txt", "c\nb\na\n");
    ASSERT_NE(editor, nullptr);
    editor->GotoPos(editor->PositionFromLine(1));
    Send(2121);
    EXPECT_EQ(editor->GetText(), "c\nb\na\n");
    // The selection ends before the last line feed, at position 5 of 6. The sorted text still ends
    // with that line feed and gains no empty line.
    editor->SetSelection(0, editor->GetLineEndPosition(2));
    Send(2121);
    EXPECT_EQ(editor->GetText(), "a\nb\nc\n");
}

TEST_F(ScriptTools, ConvertLineEndingsFollowsTheEditorsMode)
{
    Send(2303); // no editor: nothing
    ScriptEditor* editor = Open("mixed.txt", "");
    ASSERT_NE(editor, nullptr);
    const struct {
        int mode;
        const char* after;
    } cases[] = {
        {wxSTC_EOL_LF, "a\nb\nc\nd"},
        {wxSTC_EOL_CRLF, "a\r\nb\r\nc\r\nd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Setting the mode does not convert text already in the editor. It tells the command below
        // which ending to write.
        editor->SetEOLMode(c.mode);
        // The sample mixes CRLF, LF and CRLF again, so in either mode at least one ending has to
        // change. The last line has no ending and must not get one.
        editor->SetText("a\r\nb\nc\r\nd");
        Send(2303);
        EXPECT_EQ(editor->GetText(), c.after);
    }
}

TEST_F(ScriptTools, ReloadBundlesLeavesOpenEditorsALiveBundleAndGivesNewEditorsNewOnes)
{
    ScriptEditor* open = Open("a_spec.rb", "def a\n  1\nend\n");
    ASSERT_NE(open, nullptr);
    Bundle* old = open->GetBundle();
    ASSERT_NE(old, nullptr);
    // Before the reload the editor and the registry share one object. This makes the difference
    // found afterwards the work of the command.
    ASSERT_EQ(old, Bundle::GetBundle(old->GetName()));

    Send(2301);
    // The editor keeps its old pointer, so a reload must not destroy the bundles that open editors
    // hold. The calls on the old bundle further down rely on that.
    EXPECT_EQ(open->GetBundle(), old);
    Bundle* fresh = Bundle::GetBundle(old->GetName());
    EXPECT_NE(fresh, old);
    for (const wxString& name : GetLanguageNames())
        EXPECT_TRUE(BundleRegistry::Contains(name)) << ToUtf8(name);

    // The open editor restyles with the bundle it holds.
    EXPECT_EQ(old->GetName(), fresh->GetName());
    EXPECT_EQ(old->GetStyles().size(), fresh->GetStyles().size());
    // The styles are cleared first, so the keyword style found at position 0 must come from the
    // new colouring with the old bundle.
    open->ClearDocumentStyle();
    open->ApplyTheme();
    open->Colourise(0, -1);
    EXPECT_EQ(open->GetLexer(), wxSTC_LEX_RUBY);
    EXPECT_EQ(open->GetStyleAt(0), wxSTC_RB_WORD); // "def"

    ScriptEditor* later = Open("b_spec.rb", "def b\nend\n");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->GetBundle(), fresh);
}

TEST_F(ScriptTools, KillEndsRunningChromedriverProcessesAndShowsNothing)
{
    // A copy of sleep named like the driver.
    const std::string driver = m_dir.file("chromedriver");
    {
        // The inner block closes both streams before the copy is started. Linux refuses to run a
        // file that is still open for writing.
        std::ifstream in("/bin/sleep", std::ios::binary);
        std::ofstream out(driver, std::ios::binary);
        out << in.rdbuf();
    }
    // A newly written file has no execute permission, and without it the copy could not be
    // started.
    chmod(driver.c_str(), 0700);
    const wxString path = FromUtf8(driver);
    const wxChar* argv[] = {path.wc_str(), wxT("60"), nullptr};
    const long pid = wxExecute(argv, wxEXEC_ASYNC);
    ASSERT_GT(pid, 0);
    const auto running = [pid] {
        // A line such as "1234 (chromedriver) S" is read word by word: number, name, state. If the
        // process is gone the file cannot be opened, the reads fail and the result is false.
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string ignored, state;
        // pid (comm) state: a zombie has ended.
        return stat >> ignored >> ignored >> state && state != "Z";
    };
    ASSERT_TRUE(PumpEventsUntil(running, 5000));

    Send(2308);
    const bool ended = PumpEventsUntil([&] { return !running(); }, 10000);
    // A process that survived is killed here, before the check below reports it, so that a failed
    // run does not leave it sleeping for the rest of its 60 seconds.
    if (!ended)
        kill(static_cast<pid_t>(pid), SIGKILL);
    EXPECT_TRUE(ended);

    // With none running: killall finds nothing, and nothing is shown.
    Send(2308);
    // The half second gives a box that should not appear the time to appear before the recorder is
    // checked.
    PumpEvents(500);
    // killall runs on its own: wait until it has ended so that it cannot
    // reach the driver of a later run.
    const auto killallRunning = [] {
        wxDir proc("/proc");
        wxString entry;
        for (bool more = proc.GetFirst(&entry, wxEmptyString, wxDIR_DIRS); more; more = proc.GetNext(&entry)) {
            // Folders in /proc that belong to no process have no such file. Reading the line then
            // fails and the entry is passed over.
            std::ifstream comm("/proc/" + entry.ToStdString() + "/comm");
            std::string name;
            if (std::getline(comm, name) && name == "killall")
                return true;
        }
        return false;
    };
    EXPECT_TRUE(PumpEventsUntil([&] { return !killallRunning(); }, 10000));
    EXPECT_TRUE(m_boxes.boxes().empty());
}

TEST_F(ScriptTools, LanguageWritesItsCodeThatTheNextMenuBarChecks)
{
    const struct {
        int id;
        const char* code;
    } cases[] = {{2404, "en"}, {2405, "zh_CN"}, {2406, "zh_TW"}, {2407, "jp"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const size_t boxes = m_boxes.boxes().size();
        Send(c.id);
        const std::string written = testsupport::ReadBytes(ToUtf8(GetLocaleFilePath()));
        // The file must hold the bare code. A trailing line feed would already fail this
        // comparison.
        EXPECT_EQ(written, c.code);
        ASSERT_EQ(m_boxes.boxes().size(), boxes + 1);
        EXPECT_EQ(m_boxes.boxes().back().caption, "Change Language");
        EXPECT_EQ(m_boxes.boxes().back().message, "The language change will take effect at next startup.");
        EXPECT_TRUE(m_boxes.boxes().back().style & wxICON_INFORMATION);

        // The next start reads the file.
        testsupport::MainWindowFixture next([&] { testsupport::WriteBytes(ToUtf8(GetLocaleFilePath()), written); });
        // The bytes were read before the second window was made and are put in place by its
        // start-up callback, so the checked item follows from what the command wrote.
        wxMenuItem* item = next.frame()->GetMenuBar()->FindItem(c.id);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->IsChecked());
    }
}

TEST_F(ScriptTools, LanguageThatCannotBeWrittenWarnsInsteadOfConfirming)
{
    // A folder where the file should be: the rename over it fails, even as root.
    testsupport::MakeDirs(ToUtf8(GetLocaleFilePath()) + "/inside");
    Send(2407);
    ASSERT_EQ(m_boxes.boxes().size(), 1u);
    EXPECT_EQ(m_boxes.boxes()[0].caption, "Change Language");
    EXPECT_TRUE(m_boxes.boxes()[0].message.StartsWith("The language could not be saved: "))
        << ToUtf8(m_boxes.boxes()[0].message);
    // The message has to be longer than its fixed beginning, which means that a reason follows the
    // colon, whatever its wording on this system.
    EXPECT_GT(m_boxes.boxes()[0].message.length(), wxString("The language could not be saved: ").length());
    EXPECT_TRUE(m_boxes.boxes()[0].style & wxICON_WARNING);
    // The failed attempt must leave what stood in the file's place alone.
    EXPECT_TRUE(wxDirExists(GetLocaleFilePath()));
}

TEST_F(ScriptTools, SyncReadsTheTreeAndTheGitRowsAgain)
{
    Send(3010); // no project: nothing
    const std::string shop = m_dir.file("shop");
    testsupport::MakeDirs(shop);
    const wxString tpr = FromUtf8(shop + "/shop.tpr");
    ASSERT_TRUE(CreateNewProject("Shop", tpr, "Selenium", "RSpec", "http://127.0.0.1:9/", 1, false, false));
    ASSERT_TRUE(testsupport::RunGit(shop, "init -q -b master ."));
    ASSERT_TRUE(testsupport::RunGit(shop, "add -A"));
    // The name and address are given with the command, so the commit does not depend on a git
    // identity being set up on the machine.
    ASSERT_TRUE(testsupport::RunGit(shop, "-c user.name=T -c user.email=t@example.com commit -q -m base"));
    frame()->GetConfig()->openRecentProjectFilesOnLoadingProject = false;
    frame()->OpenProject(tpr);
    ASSERT_NE(frame()->GetProject(), nullptr);
    PumpEvents(100);

    const std::string created = shop + "/spec/synced_spec.rb";
    testsupport::WriteBytes(created, "x\n");
    ProjectPanel* panel = frame()->GetProjectPanel();
    // The file was written after the project had been loaded and no events have run since, so the
    // tree cannot know it yet. Finding it after the command is then the command's doing.
    ASSERT_FALSE(panel->GetNode(FromUtf8(created)).IsOk());
    // No events in between: what changes is the command's doing, not the watcher's.
    Send(3010);
    EXPECT_TRUE(panel->GetNode(FromUtf8(created)).IsOk());
    // The git status is read on a worker and arrives through the event loop.
    EXPECT_TRUE(PumpEventsUntil([&] { return !frame()->GetSourceControlPanel()->IsReadingStatus(); }, 20000));
    EXPECT_NE(frame()->GetSourceControlPanel()->DumpStatusItems().Find("spec/synced_spec.rb"), wxNOT_FOUND)
        << ToUtf8(frame()->GetSourceControlPanel()->DumpStatusItems());
    frame()->CloseProject();
}
