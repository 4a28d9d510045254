// Syntax checks in the real main window: the check before a run started by
// Shift+F9, the status bar's mark following the editor in front and its
// click, the background checker, and the HTML dialog.
#include "MainFrame.h"
#include "executors/RunLock.h"
#include "helpers/files/Folders.h"
#include "helpers/text/Utf8.h"
#include "models/ProjectTemplates.h"
#include "settings/AppConfig.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/TestSupport.h"
#include "views/dialogs/HtmlDialog.h"
#include "views/editor/MyStatusBar.h"
#include "views/editor/ScriptEditor.h"
#include "views/editor/SyntaxCheckerThread.h"

#include <gtest/gtest.h>

#include <optional>
#include <wx/aui/auibook.h>
#include <wx/dir.h>
#include <wx/html/htmlwin.h>
#include <wx/notebook.h>
#include <wx/statbmp.h>
#include <wx/uiaction.h>

#include <sys/stat.h>

using testsupport::MakeDirs;
using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// Drives the syntax check through a real window and the system's ruby, with a stub in place of the
// test runner. The fixture's tests write a spec into the project, open it, start a check by key,
// by call or by thread, and pump events until the answer arrives. The editor keeps the error while
// the status bar's mark shows the state of the editor in front, so the two are checked separately.
// The broken text is the fixed one without its two closing "end" lines.
const char kBroken[] = "describe 'Cart' do\n  it 'adds' do\n    x = 1\n";
const char kFixed[] = "describe 'Cart' do\n  it 'adds' do\n    x = 1\n  end\nend\n";

// Gives each test a fresh project and window. The stub and the settings must be in place before
// the project is opened. If SetUp stops at a failed ASSERT, GoogleTest skips the test's body but
// still calls TearDown.
class SyntaxInWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeDirs(m_dir.file("bin"));
        m_project = m_dir.file("shop");
        MakeDirs(m_project);
        ASSERT_TRUE(CreateNewProject("Shop", FromUtf8(m_project + "/shop.tpr"), "Selenium", "RSpec",
                                     "http://127.0.0.1:9/", 1, false, false));
        // The runner is a stub that says it ran and waits for "release";
        // ruby is Debian's.
        const std::string stub = m_dir.file("bin/rspec");
        // Leaves the file "ran" as proof of its start, then polls every 0.02 s, so a run stays in
        // progress until the test lets it end.
        WriteBytes(stub, "#!/bin/sh\ntouch '" + m_dir.file("ran") + "'\n"
                         "while [ ! -e '" + m_dir.file("release") + "' ]; do sleep 0.02; done\n");
        chmod(stub.c_str(), 0700);
        m_window = std::make_unique<testsupport::MainWindowFixture>([this] {
            AppConfig config;
            config.Load();
            // The stub's folder comes first, so a path lookup finds its rspec ahead of one
            // installed in /usr/bin.
            config.testExecutionPath = FromUtf8(m_dir.file("bin") + ":/usr/bin:/bin");
            config.validateSyntaxBeforeExecution = true;
            config.Save();
        });
        frame()->OpenProject(FromUtf8(m_project + "/shop.tpr"));
        ASSERT_NE(frame()->GetProject(), nullptr);
    }
    void TearDown() override
    {
        // Must come before the wait: a stub still looping would hold the run lock for the full 5
        // seconds. This also covers tests that returned early.
        WriteBytes(m_dir.file("release"), "");
        // The window is null when SetUp failed before making it.
        if (m_window) {
            PumpEventsUntil([this] { return !frame()->GetRunLock().IsBusy(); }, 5000);
            PumpEvents(100);
        }
        m_window.reset();
    }
    MainFrame* frame() const { return m_window->frame(); }
    MyStatusBar* bar() const { return frame()->GetMyStatusBar(); }
    ScriptEditor* Open(const std::string& name, const std::string& text)
    {
        const std::string path = m_project + "/spec/" + name;
        WriteBytes(path, text);
        return frame()->OpenFileAtLine(FromUtf8(path), 1);
    }
    void ClickSyntaxMark()
    {
        wxStaticBitmap* mark = bar()->GetSyntaxMark();
        wxUIActionSimulator mouse;
        mouse.MouseMove(mark->GetScreenPosition() + wxPoint(mark->GetSize().x / 2, mark->GetSize().y / 2));
        // Lets the window handle the pointer's move before the button goes down on the mark.
        PumpEvents(50);
        mouse.MouseClick();
    }

    // Members are destroyed in reverse order, so the folder and the box recorder outlive the
    // window that uses them.
    TempDir m_dir;
    std::string m_project;
    testsupport::ModalBoxRecorder m_boxes;
    std::unique_ptr<testsupport::MainWindowFixture> m_window;
};

} // namespace

TEST_F(SyntaxInWindow, ShiftF9OnABrokenSpecWarnsAndRunsNothingUntilItIsFixed)
{
    ScriptEditor* editor = Open("cart_spec.rb", kBroken);
    ASSERT_NE(editor, nullptr);
    frame()->Raise();
    // Simulated keys go to whatever holds the keyboard focus, so the window is raised and the
    // editor focused first.
    editor->SetFocus();
    PumpEvents(100);
    const size_t tabsBefore = frame()->GetRunNotebook()->GetPageCount();
    wxUIActionSimulator keys;

    keys.Char(WXK_F9, wxMOD_SHIFT);
    ASSERT_TRUE(PumpEventsUntil([this] { return !m_boxes.boxes().empty(); }, 30000));
    EXPECT_EQ(m_boxes.boxes()[0].message, "The test script syntax is invalid!");
    EXPECT_EQ(m_boxes.boxes()[0].caption, "Warning");
    EXPECT_EQ(frame()->GetStatusBar()->GetStatusText(0), "Syntax Error");
    EXPECT_TRUE(bar()->IsShowingSyntaxError());
    EXPECT_TRUE(editor->HasSyntaxError());
    ASSERT_FALSE(editor->GetSyntaxErrorLines().empty());
    // "N: syntax error, ...": the copy's path is gone.
    const wxString first = editor->GetSyntaxErrorLines()[0];
    // For "3: syntax error, ..." the first character is the digit 3 and the rest after the colon
    // starts with " syntax error"; a path left in front would fail the digit check.
    EXPECT_TRUE(wxIsdigit(first[0]) && first.AfterFirst(':').StartsWith(" syntax error")) << ToUtf8(first);
    // No new tab, a free lock and no "ran" file together show that the run never began.
    EXPECT_EQ(frame()->GetRunNotebook()->GetPageCount(), tabsBefore);
    EXPECT_FALSE(frame()->GetRunLock().IsBusy());
    EXPECT_FALSE(wxFileExists(FromUtf8(m_dir.file("ran"))));

    // The mark's click shows the first error line.
    ClickSyntaxMark();
    // The recorder keeps the earlier warning, so the click's box is the second one, at index 1.
    ASSERT_TRUE(PumpEventsUntil([this] { return m_boxes.boxes().size() == 2; }, 5000));
    EXPECT_EQ(m_boxes.boxes()[1].caption, "Syntax Error");
    EXPECT_EQ(m_boxes.boxes()[1].message, editor->GetSyntaxErrorLines()[0]);

    // Fixed in the editor (unsaved): the check sees the editor's text.
    editor->SetText(kFixed);
    editor->SetFocus();
    PumpEvents(50);
    keys.Char(WXK_F9, wxMOD_SHIFT);
    ASSERT_TRUE(PumpEventsUntil([this] { return wxFileExists(FromUtf8(m_dir.file("ran"))); }, 30000));
    // Still the two earlier boxes: the good check added none.
    EXPECT_EQ(m_boxes.boxes().size(), 2u);
    EXPECT_FALSE(bar()->IsShowingSyntaxError());
    EXPECT_FALSE(editor->HasSyntaxError());
    EXPECT_EQ(frame()->GetRunNotebook()->GetPageCount(), tabsBefore + 1);
    WriteBytes(m_dir.file("release"), "");
}

TEST_F(SyntaxInWindow, TheMarkFollowsTheEditorInFront)
{
    ScriptEditor* broken = Open("broken_spec.rb", kBroken);
    ScriptEditor* fine = Open("fine_spec.rb", kFixed);
    ASSERT_NE(broken, nullptr);
    ASSERT_NE(fine, nullptr);
    // Each check answers on a worker.
    std::optional<bool> brokenOk, fineOk;
    broken->StartSyntaxCheck(false, [&](const SyntaxCheckResult& r) { brokenOk = r.ok; });
    fine->StartSyntaxCheck(false, [&](const SyntaxCheckResult& r) { fineOk = r.ok; });
    // An optional tests true once it holds a value, even false, so this waits for both answers and
    // leaves their content to the next two lines.
    ASSERT_TRUE(PumpEventsUntil([&] { return brokenOk && fineOk; }, 30000));
    EXPECT_FALSE(*brokenOk);
    EXPECT_TRUE(*fineOk);

    wxAuiNotebook* tabs = frame()->GetEditorNotebook();
    const struct {
        ScriptEditor* editor;
        bool mark;
    } steps[] = {{broken, true}, {fine, false}, {broken, true}};
    // Returning to the broken editor last shows that its error is remembered, as no new check is
    // started here.
    for (const auto& step : steps) {
        tabs->SetSelection(static_cast<size_t>(tabs->GetPageIndex(step.editor)));
        PumpEvents(50);
        EXPECT_EQ(frame()->GetCurrentEditor(), step.editor);
        EXPECT_EQ(bar()->IsShowingSyntaxError(), step.mark);
    }
    // No events are pumped after these selections, so the mark must be right by the time the call
    // returns.
    frame()->SelectEditorByFilePath(fine->GetFilePath());
    EXPECT_FALSE(bar()->IsShowingSyntaxError());
    frame()->SelectEditorByFilePath(broken->GetFilePath());
    EXPECT_TRUE(bar()->IsShowingSyntaxError());

    // With no error recorded the click shows nothing.
    frame()->SelectEditorByFilePath(fine->GetFilePath());
    testing::internal::CaptureStdout();
    ClickSyntaxMark();
    // The condition is never true, so this pumps for the whole 300 ms and gives an unwanted box
    // time to appear.
    PumpEventsUntil([] { return false; }, 300);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("No Error\n"), std::string::npos);
    EXPECT_TRUE(m_boxes.boxes().empty());
}

TEST_F(SyntaxInWindow, TheBackgroundCheckerSetsTheMarkAndSurvivesAClosedEditor)
{
    ScriptEditor* editor = Open("cart_spec.rb", kBroken);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(bar()->IsShowingSyntaxError());
    testing::internal::CaptureStdout();
    ASSERT_EQ((new SyntaxCheckerThread(editor))->Run(), wxTHREAD_NO_ERROR);
    // Held in a variable until the capture has ended; a failure reported earlier would go into the
    // captured output and be lost.
    const bool marked = PumpEventsUntil([this] { return bar()->IsShowingSyntaxError(); }, 30000);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(marked);
    EXPECT_TRUE(editor->HasSyntaxError());

    // Closed while its check runs: the result finds no editor.
    editor->SetText(kFixed);
    const wxString tmp = GetTempFolderPath();
    testing::internal::CaptureStdout();
    ASSERT_EQ((new SyntaxCheckerThread(editor))->Run(), wxTHREAD_NO_ERROR);
    // Destroys the editor, the only page, while the thread may still be at work on its text.
    frame()->GetEditorNotebook()->DeletePage(0);
    // The copy is gone once the check is over; its answer follows at once.
    PumpEventsUntil([&] { return !wxFindFirstFile(tmp + "/tmp-ruby*").empty(); }, 5000);
    // The wait above lets the copy appear first, or this one could end before the check had made
    // it. Neither result is asserted, since a quick check may be over before the copy is seen.
    PumpEventsUntil([&] { return wxFindFirstFile(tmp + "/tmp-ruby*").empty(); }, 30000);
    // Gives the late answer time to be delivered, which is the moment a dangling editor would be
    // touched.
    PumpEvents(300);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(frame()->GetEditorNotebook()->GetPageCount(), 0u);
}

TEST(HtmlDialogPage, ShowsItsText)
{
    HtmlDialog dialog(nullptr, wxID_ANY, "Report", wxDefaultPosition, wxSize(400, 300));
    dialog.SetPage("<html><body><p>Cart &amp; <b>checkout</b> passed</p></body></html>");
    EXPECT_EQ(dialog.GetName(), "dialog");
    EXPECT_EQ(dialog.GetHtmlWindow()->GetName(), "htmlWindow");
    // The tags are gone and "&amp;" reads as "&"; Trim(false) cuts the left end and the plain Trim
    // the right.
    EXPECT_EQ(dialog.GetHtmlWindow()->ToText().Trim(false).Trim(), "Cart & checkout passed");
}
