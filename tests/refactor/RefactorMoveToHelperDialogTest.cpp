// Move Function to Helper in the real main window on a new RSpec project:
// the function goes into the helper (its tab or the file on disk), leaves
// the spec in one undo step, and the moved code still compiles and passes.
#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/ProjectFile.h"
#include "models/ProjectTemplates.h"
#include "refactor/RefactorMoveToHelperDialog.h"
#include "settings/AppConfig.h"
#include "support/LoopbackHttpServer.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/UiDriver.h"
#include "views/editor/ScriptEditor.h"

#include <wx/stattext.h>

#include <gtest/gtest.h>

#include <functional>

using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;
using testsupport::ReadBytes;
using testsupport::RunCommand;
using testsupport::WriteBytes;

namespace {

// Drives the Move to Helper refactoring in a live main window, against a project created on disk
// for each test. The fixture opens a spec and records the helper's starting bytes; the tests then
// build the dialog for a definition line, or reach it through a menu event, and compare editor
// text, helper file and message boxes with what they expect. Rewrites must be waited for after
// applying and before results are read. Tests that loop over cases share one editor, so a round
// has to leave the script and project usable for the next. Ruby's syntax check and an rspec run in
// a browser judge the result outside the editor.
const char* const kSpec = "load File.expand_path(\"../test_helper.rb\", __dir__)\n"
                          "\n"
                          "describe \"Shop\" do\n"
                          "  include TestHelper\n"
                          "\n"
                          "  before(:all) do\n"
                          "    @driver = $driver = start_browser\n"
                          "  end\n"
                          "\n"
                          "  after(:all) do\n"
                          "    @driver.quit if @driver\n"
                          "  end\n"
                          "\n"
                          "  def check_body(name)\n"                                       // 13
                          "    expect(driver.find_element(:tag_name, name)).to be_displayed\n"
                          "  end\n"                                                         // 15
                          "\n"
                          "  it \"opens\" do\n"
                          "    driver.get(base_url)\n"
                          "    check_body(\"body\")\n"
                          "  end\n"
                          "end\n";
// Zero-based, as the editor counts: the load line is 0, the def is 13 and its closing end is 15.
const int kDefLine = 13;
// Keeps the two-space indent but carries no final line end, so cutting it out of the spec leaves
// an empty line where the function stood.
const std::string kFunction = "  def check_body(name)\n"
                              "    expect(driver.find_element(:tag_name, name)).to be_displayed\n"
                              "  end";

// Answers the root with a page whose body has visible text, because the spec expects the body
// element to be displayed. Other paths, such as an icon a browser asks for by itself, get 404.
testsupport::HttpReply Page(const std::string& path)
{
    testsupport::HttpReply reply;
    reply.headers.push_back({"Content-Type", "text/html; charset=utf-8"});
    if (path == "/")
        reply.body = "<!DOCTYPE html>\n<html><head><title>Shop</title></head><body>Shop</body></html>\n";
    else
        reply.status = 404;
    return reply;
}

// Takes the raw bytes with their length instead of a converted wxString, so comparisons with the
// constants here are byte for byte, line ends included.
std::string Text(ScriptEditor* editor)
{
    const wxCharBuffer text = editor->GetTextRaw();
    return std::string(text.data(), text.length());
}

std::string Quote(const std::string& text)
{
    return ToUtf8(QuoteShellArgument(FromUtf8(text)));
}

// Members are destroyed in reverse order of declaration, so the window goes before the directory
// holding its project and before the server.
class MoveToHelper : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_project = m_dir.path() + "/shop";
        testsupport::MakeDirs(m_project);
        wxString error;
        ASSERT_TRUE(CreateNewProject("shop", FromUtf8(m_project + "/shop.tpr"), "Selenium", "RSpec",
                                     FromUtf8(m_site.url("/")), 1, false, false, &error))
            << ToUtf8(error);
        // The identity is set in the repository itself, so the commit does not depend on the
        // machine's git settings. The commands are chained with &&, so the final ok is printed
        // only if each of them succeeded.
        ASSERT_EQ(RunCommand("cd " + Quote(m_project) +
                             " && git init -q -b main && git config user.email t@example.com && git config user.name T"
                             " && git add -A && git commit -qm start && echo ok"),
                  "ok\n");
        m_spec = m_project + "/spec/new_spec.rb";
        WriteBytes(m_spec, kSpec);
        frame()->GetConfig()->openRecentProjectFilesOnLoadingProject = false;
        frame()->OpenProject(FromUtf8(m_project + "/shop.tpr"));
        ASSERT_NE(frame()->GetProject(), nullptr);
        m_helper = ToUtf8(frame()->GetProject()->DefaultHelperFile());
        // The spec's load line resolves to this same path: "../test_helper.rb" seen from shop/spec
        // is shop/test_helper.rb. That is how the moved function comes back within the spec's
        // reach.
        ASSERT_EQ(m_helper, m_project + "/test_helper.rb");
        m_helperText = ReadBytes(m_helper);
        m_editor = frame()->OpenFileInEditor(FromUtf8(m_spec), false);
        ASSERT_NE(m_editor, nullptr);
        // The dialogs need the spec's model and the project's helper list, which may not be there
        // yet when the file opens. Events are pumped until both exist.
        ASSERT_TRUE(PumpEventsUntil([&] { return Model() && !frame()->GetProject()->helperFiles.empty(); }, 20000));
    }
    void TearDown() override
    {
        // Marks the editors as unmodified, so that closing the project finds no unsaved edits to
        // ask about.
        for (ScriptEditor* editor : frame()->GetEditors())
            editor->SetSavePoint();
        frame()->CloseProject();
    }
    MainFrame* frame() const { return m_window.frame(); }
    // Looks the model up on each call instead of keeping a pointer. It is null while no project is
    // open, a state SetUp's polling has to tolerate.
    ProjectFile* Model() const
    {
        Project* project = frame()->GetProject();
        return project ? project->FindProjectFile(FromUtf8(m_spec)) : nullptr;
    }

    testsupport::LoopbackHttpServer m_site{Page};
    testsupport::TempDir m_dir;
    testsupport::MainWindowFixture m_window;
    std::string m_project;
    std::string m_spec;
    std::string m_helper;
    std::string m_helperText;
    ScriptEditor* m_editor = nullptr;
};

} // namespace

TEST_F(MoveToHelper, OnlyTheDefinitionLineIsApplicable)
{
    const struct {
        int line;
        // The rows are the def line, the function's body, its end, a statement inside the example,
        // and a line number that does not exist.
        bool applicable;
    } cases[] = {{kDefLine, true}, {kDefLine + 1, false}, {kDefLine + 2, false}, {18, false}, {-1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        RefactorMoveToHelperDialog dialog(m_editor, frame(), Model(), c.line);
        EXPECT_EQ(dialog.IsApplicable(), c.applicable);
        if (c.applicable) {
            EXPECT_EQ(ToUtf8(dialog.GetFunctionText()), kFunction);
            EXPECT_EQ(dialog.GetTitle(), "Move to Helper");
            EXPECT_EQ(dialog.GetQuestion()->GetLabel(), "Are you sure to move 'check_body' to test helper?");
            EXPECT_EQ(ToUtf8(dialog.GetPreview()->GetText()), kFunction);
            EXPECT_FALSE(dialog.GetPreview()->IsEnabled());
        }
    }
    // Building a dialog and reading its preview must leave the script as it was.
    EXPECT_EQ(Text(m_editor), kSpec);
}

TEST_F(MoveToHelper, TheHelperTakesTheFunctionInItsTabOrOnDiskAndOneUndoRestores)
{
    std::string moved = kSpec;
    // The function's own line end stays, so the emptied line and the blank ones around it give
    // three empty lines in a row.
    moved.replace(moved.find(kFunction), kFunction.size(), "");
    for (bool helperOpen : {false, true}) {
        SCOPED_TRACE(helperOpen ? "helper open" : "helper closed");
        // The closed-helper round writes the function to disk, so the open-helper round needs the
        // original helper back before its tab is opened.
        WriteBytes(m_helper, m_helperText);
        ScriptEditor* helperEditor = helperOpen ? frame()->OpenFileInEditor(FromUtf8(m_helper), false) : nullptr;
        // Counted after the helper may have been opened, so the later checks see just what the
        // move adds to the queue.
        const size_t queued = frame()->GetFileChangeQueue().size();
        testsupport::ModalBoxRecorder boxes;
        {
            RefactorMoveToHelperDialog dialog(m_editor, frame(), Model(), kDefLine);
            ASSERT_TRUE(dialog.IsApplicable());
            ASSERT_TRUE(dialog.ApplyRefactoring());
            testsupport::WaitForRewrites();
        }
        EXPECT_EQ(Text(m_editor), moved);
        if (helperOpen) {
            EXPECT_EQ(ReadBytes(m_helper), m_helperText) << "the disk is unchanged";
            EXPECT_TRUE(helperEditor->IsModified());
            // The match needs an unindented end right after the function's own, so the function
            // must sit last in the helper's block with its indent unchanged.
            EXPECT_NE(Text(helperEditor).find(kFunction + "\nend"), std::string::npos) << Text(helperEditor);
            EXPECT_EQ(frame()->GetFileChangeQueue().size(), queued);
            // Drops the unsaved helper edit, so its tab can close without a question.
            helperEditor->SetSavePoint();
            frame()->CloseEditorsOfFile(helperEditor->GetFilePath());
        } else {
            const std::string after = ReadBytes(m_helper);
            EXPECT_NE(after.find(kFunction + "\nend"), std::string::npos) << after;
            // Fatal on mismatch, because the next line reads the last entry of the queue.
            ASSERT_EQ(frame()->GetFileChangeQueue().size(), queued + 1);
            const FileChangeNotification& change = frame()->GetFileChangeQueue().back();
            EXPECT_EQ(change.path, FromUtf8(m_helper));
            EXPECT_TRUE(change.madeByProgram);
            EXPECT_EQ(change.kind, -1);
            int rc = -1;
            const std::string check = RunCommand("ruby -c " + Quote(m_helper) + " 2>&1", &rc);
            EXPECT_EQ(rc, 0) << check;
            // The main timer takes the write as the program's own: no reload question.
            PumpEvents(2500);
        }
        // Checked after the pumping above, so a box raised late by the timer would count too.
        EXPECT_TRUE(boxes.boxes().empty());
        // A single step must bring the function back; the next round also starts from this
        // restored text.
        m_editor->Undo();
        EXPECT_EQ(Text(m_editor), kSpec);
    }
}

TEST_F(MoveToHelper, TheLastFunctionOfTheFileMoves)
{
    // No code follows it.
    const std::string last = "def tail_check\n  1\nend";
    m_editor->SetText(FromUtf8(std::string(kSpec) + last + "\n"));
    // The appended text is def, body, end and an empty last line. With 26 lines in all, 26 - 4 =
    // 22 is the def line.
    const int line = m_editor->GetLineCount() - 4;
    testsupport::ModalBoxRecorder boxes;
    RefactorMoveToHelperDialog dialog(m_editor, frame(), Model(), line);
    ASSERT_TRUE(dialog.IsApplicable());
    EXPECT_EQ(ToUtf8(dialog.GetFunctionText()), last);
    ASSERT_TRUE(dialog.ApplyRefactoring());
    testsupport::WaitForRewrites();
    EXPECT_EQ(Text(m_editor), std::string(kSpec) + "\n");
    EXPECT_NE(ReadBytes(m_helper).find(last + "\nend"), std::string::npos);
    EXPECT_TRUE(boxes.boxes().empty());
}

// The last function of the text moves whole, whether or not a line end
// follows its "end", through the menu command and the real dialog: both
// files pass `ruby -c`, and one undo restores the script.
TEST_F(MoveToHelper, TheLastFunctionMovesWholeWithOrWithoutAFinalLineEnd)
{
    // The nested if has an end of its own, so a move that stopped at the first end would cut the
    // function short.
    const std::string last = "def tail_check\n  if true\n    1\n  end\nend";
    const struct {
        const char* what;
        std::string after; // what follows the function's "end"
        // In the first row the text has 27 lines and 27 - 5 = 22; in the second it has 28 and 28 -
        // 6 = 22. Both give the def line.
        int fromEnd;       // the definition line, counted from the last line
    } cases[] = {
        {"no final line end", "", 5},
        {"no final line end, a statement after it", "\ntail_check", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(m_helper, m_helperText);
        const std::string text = std::string(kSpec) + last + c.after;
        m_editor->SetText(FromUtf8(text));
        // Without this, the text set above would itself be an undo step, and the single undo below
        // could not be pinned to the move.
        m_editor->EmptyUndoBuffer();
        // The menu event carries neither a line nor an editor, so the caret and the selected tab
        // have to be in place before it is sent.
        m_editor->GotoLine(m_editor->GetLineCount() - c.fromEnd);
        frame()->SelectEditorByFilePath(m_editor->GetFilePath());

        testsupport::ModalWatcher modal(true); // a message box is answered, and counted
        bool okClicked = false;
        // Scheduled before the command is sent, since a modal dialog keeps the event handler from
        // returning until someone closes it.
        testsupport::LaterInput ok(300, [&] {
            okClicked = true;
            if (auto* dialog = dynamic_cast<RefactorMoveToHelperDialog*>(modal.Current()))
                testsupport::ClickOn(dialog->FindWindow(wxID_OK));
        }, &modal);
        wxCommandEvent move(wxEVT_MENU, 2164);
        frame()->GetEventHandler()->ProcessEvent(move);
        PumpEventsUntil([&] { return okClicked && !modal.Current(); }, 15000);
        testsupport::WaitForRewrites();
        // The one modal is the refactoring dialog itself; a warning or question on top would raise
        // the count.
        ASSERT_EQ(modal.Count(), 1);

        EXPECT_EQ(Text(m_editor), std::string(kSpec) + c.after);
        EXPECT_NE(ReadBytes(m_helper).find(last + "\nend"), std::string::npos) << ReadBytes(m_helper);
        // Ruby reads the file, not the editor, so the script has to be on disk before the check.
        ASSERT_TRUE(m_editor->SaveFile());
        for (const std::string& path : {m_spec, m_helper}) {
            int rc = -1;
            const std::string out = RunCommand("ruby -c " + Quote(path) + " 2>&1", &rc);
            EXPECT_EQ(rc, 0) << path << "\n" << out << ReadBytes(path);
        }
        m_editor->Undo();
        EXPECT_EQ(Text(m_editor), text);
    }
}

TEST_F(MoveToHelper, WithoutAHelperFileNothingChanges)
{
    const struct {
        const char* what;
        const char* message;
        std::function<void(Project&)> spoil;
    } rows[] = {
        {"no helper files", "NO test helper files found in the project!", [](Project& p) { p.helperFiles.Clear(); }},
        {"no default helper", "The function was not moved: this project has no default helper file.",
         [](Project& p) { p.syntaxFramework = "PlaywrightTest"; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Copies, put back before the assertions that follow the move, so a failed check cannot
        // leave a spoiled project for the next row or for TearDown.
        const wxArrayString helperFiles = frame()->GetProject()->helperFiles;
        const wxString framework = frame()->GetProject()->syntaxFramework;
        RefactorMoveToHelperDialog dialog(m_editor, frame(), Model(), kDefLine);
        ASSERT_TRUE(dialog.IsApplicable());
        // Spoiled after the dialog is built and found applicable, so the refusal has to come from
        // applying.
        row.spoil(*frame()->GetProject());
        testsupport::ModalBoxRecorder boxes;
        EXPECT_FALSE(dialog.ApplyRefactoring());
        testsupport::WaitForRewrites();
        frame()->GetProject()->helperFiles = helperFiles;
        frame()->GetProject()->syntaxFramework = framework;
        EXPECT_EQ(Text(m_editor), kSpec);
        // Stricter than comparing text: an edit that was made and then reversed by hand would
        // still show here.
        EXPECT_FALSE(m_editor->IsModified());
        EXPECT_EQ(ReadBytes(m_helper), m_helperText);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].caption, "Warning");
        EXPECT_EQ(boxes.boxes()[0].message, row.message);
    }
}

TEST_F(MoveToHelper, TheMovedFunctionStillCompilesAndTheTestPasses)
{
    {
        RefactorMoveToHelperDialog dialog(m_editor, frame(), Model(), kDefLine);
        ASSERT_TRUE(dialog.ApplyRefactoring());
        testsupport::WaitForRewrites();
    }
    ASSERT_TRUE(m_editor->SaveFile());
    for (const std::string& path : {m_spec, m_helper}) {
        int rc = -1;
        const std::string out = RunCommand("ruby -c " + Quote(path) + " 2>&1", &rc);
        EXPECT_EQ(rc, 0) << path << "\n" << out;
    }
    int rc = -1;
    // The syntax check cannot tell whether check_body is found at run time. This run can: the
    // example opens the loopback page and calls the function, which now lives in the helper.
    const std::string out = RunCommand("cd " + Quote(m_project) + " && BASE_URL=" + Quote(m_site.url("/")) +
                                           " BROWSER=chrome BROWSER_HEADLESS=true rspec spec/new_spec.rb 2>&1",
                                       &rc);
    EXPECT_EQ(rc, 0) << out << "\n" << ReadBytes(m_spec);
}
