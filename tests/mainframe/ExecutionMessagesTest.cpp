// Messages of running tests reaching the real main window through its trace
// server: a loopback client sends each row's message while a run tab is the
// current run; every row either does its job or changes nothing, and the
// program stays up.
#include "MainFrame.h"
#include "SolvantaApp.h"
#include "executors/TestExecution.h"
#include "helpers/text/Utf8.h"
#include "models/ProjectTemplates.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/TestSupport.h"
#include "support/TraceClient.h"
#include "views/panes/RunPanel.h"
#include "views/editor/ScriptEditor.h"
#include "views/panes/StatsListCtrl.h"
#include "views/panes/TraceHtmlWindow.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/notebook.h>
#include <wx/stattext.h>

#include <functional>
#include <future>
#include <unistd.h>

using testsupport::TempDir;

namespace {

// The cast is unchecked and relies on the test binary running with a SolvantaApp as its wxApp.
SolvantaApp& App()
{
    return *static_cast<SolvantaApp*>(wxApp::GetInstance());
}

// Sends one message the way a running test does and waits, running events,
// until the server has handled it and closed the connection.
void Send(const std::string& bytes)
{
    const int port = App().GetTracePort();
    // Sending blocks until the connection closes, while the server needs this thread's event loop
    // to answer. The client therefore runs on a second thread, with its own copies of port and
    // bytes, and this thread keeps pumping events.
    auto sent = std::async(std::launch::async, [port, bytes] { return testsupport::SendTrace(port, bytes); });
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000));
    EXPECT_TRUE(sent.get().closed);
    testsupport::PumpEvents(5);
}

// The literal is split after \xBC because a hex escape takes in every hex digit that follows, and
// the "f" of "ft" is one.
const char* const kUnicodeName = "pr\xC3\xBC" "ft \xC3\x9Cmlaute";

class ExecutionMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::MakeDirs(m_project.file("spec"));
        ASSERT_TRUE(CreateNewProject("Shop", m_project.wfile("shop.tpr"), "Selenium", "RSpec", "http://127.0.0.1:9/", 1,
                                     false, false));
        // A long spec: line 1234 says which line it is.
        std::string longSpec = "describe 'long' do\n";
        for (int line = 2; line < 1300; ++line)
            longSpec += "  it 'line " + std::to_string(line) + "' do; end  \n";
        longSpec += "end\n";
        testsupport::WriteBytes(m_project.file("spec/long_spec.rb"), longSpec);
        testsupport::WriteBytes(m_project.file("spec/names_spec.rb"),
                                std::string("describe 'names' do\n  it '") + kUnicodeName + "' do\n  end\nend\n");
        testsupport::WriteBytes(m_outside.file("secret.rb"), "secret\n");
        // The link lies inside the project folder but its target lies outside, so a check of the
        // path's text alone would accept it.
        ASSERT_EQ(symlink(m_outside.file("secret.rb").c_str(), m_project.file("spec/link_spec.rb").c_str()), 0);

        m_window = std::make_unique<testsupport::MainWindowFixture>();
        frame()->OpenProject(m_project.wfile("shop.tpr"));
        ASSERT_NE(frame()->GetProject(), nullptr);
        App().SetMainFrame(frame());
        testing::internal::CaptureStdout();
        // The test binary's own ports: other programs may hold the product's range.
        const bool started = App().StartTraceServer();
        // Capturing ends before the assertion, so that a failed start does not leave stdout
        // captured for the tests that follow.
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(started);

        m_tab = frame()->AddRunTab(m_project.wfile("spec/names_spec.rb"), "test_case");
        m_execution.m_filePath = m_project.wfile("spec/names_spec.rb");
        m_execution.m_line = 2;
        m_execution.m_executionType = "test_case";
        m_tab->SetExecution(&m_execution);
        frame()->SetCurrentRunTab(m_tab);
    }

    // The server closes first, so no message can arrive while the window is being taken down. The
    // tab then lets go of m_execution, which belongs to this fixture. This also runs when SetUp
    // stopped early, hence the test for a null m_tab.
    void TearDown() override
    {
        App().CloseTraceServer();
        App().SetMainFrame(nullptr);
        if (m_tab)
            m_tab->SetExecution(nullptr);
        m_window.reset();
    }

    MainFrame* frame() const { return m_window->frame(); }
    wxString Status() const { return m_tab->GetStatusLabel()->GetLabelText(); }
    // Null when there is no current editor or it is not a ScriptEditor, so rows that open the
    // first file of a kind assert on it before using it.
    ScriptEditor* Editor() const { return dynamic_cast<ScriptEditor*>(frame()->GetCurrentEditor()); }
    size_t EditorCount() const { return frame()->GetEditorNotebook()->GetPageCount(); }
    wxString ConsolePage() const
    {
        frame()->GetConsole()->FlushPage();
        return frame()->GetConsole()->GetPageSource();
    }

    TempDir m_project;
    TempDir m_outside;
    // Lives as long as the fixture, so an unexpected message box is recorded and does not stop the
    // test waiting for a user.
    testsupport::ModalBoxRecorder m_boxes;
    std::unique_ptr<testsupport::MainWindowFixture> m_window;
    RunPanel* m_tab = nullptr;
    TestExecution m_execution;
};

} // namespace

TEST_F(ExecutionMessages, EachMessageDoesItsJobOrChangesNothing)
{
    const std::string project = m_project.path();
    const std::string longSpec = project + "/spec/long_spec.rb";
    const std::string names = project + "/spec/names_spec.rb";
    struct Row {
        std::string label;
        std::string sent;
        std::function<void()> check;
    };
    // The rows share one window and one run tab, so their order counts: totals, completed tests,
    // open editors and caret positions carry over from row to row, and a row that must change
    // nothing is checked against what earlier rows left.
    const std::vector<Row> rows = {
        {"START 0", R"(START|{"test_case_count":0})", [&] { EXPECT_EQ(Status(), "About to run 0 test. "); }},
        {"START 1", R"(START|{"test_case_count":1})", [&] { EXPECT_EQ(Status(), "About to run 1 test. "); }},
        {"START 2", R"(START|{"test_case_count":2})", [&] {
             EXPECT_EQ(Status(), "About to run 2 tests. ");
             EXPECT_EQ(m_tab->GetProgress().GetTotal(), 2);
         }},
        {"START {", "START|{", [&] { EXPECT_EQ(m_tab->GetProgress().GetTotal(), 2); }},
        {"START -5", "START|-5", [&] { EXPECT_EQ(m_tab->GetProgress().GetTotal(), 2); }},
        {"START 1e12", R"(START|{"test_case_count":1e12})", [&] {
             // The number is valid JSON but far too large for a test count, so the total and the
             // status of the row "START 2" stay.
             EXPECT_EQ(m_tab->GetProgress().GetTotal(), 2);
             EXPECT_EQ(Status(), "About to run 2 tests. ");
         }},
        {"TESTPASS text form", R"(TESTPASS|"file_path":")" + longSpec + R"(","test_case":"line 2")", [&] {
             EXPECT_EQ(m_tab->GetProgress().GetCompleted(), 1);
             EXPECT_EQ(m_tab->GetSummaryList()->GetRows().Count(), 1u);
         }},
        {"TESTPASS unicode placeholder",
         R"(TESTPASS|{"file_path":")" + names + R"(","test_case":"Selected Test Case might contain unicode"})", [&] {
             ASSERT_EQ(m_tab->GetSummaryList()->GetRows().Count(), 2u);
             EXPECT_EQ(m_tab->GetSummaryList()->GetRows().Row(1).m_testCaseName, wxString::FromUTF8(kUnicodeName));
         }},
        {"TESTPASS {}", "TESTPASS|{}", [&] { EXPECT_EQ(m_tab->GetProgress().GetCompleted(), 2); }},
        {"TESTFAIL", R"(TESTFAIL|{"file_path":")" + longSpec + R"(","test_case":"line 3"})", [&] {
             // One TESTPASS in text form, one with the placeholder and this failure make 3; the
             // empty object in between was not counted.
             EXPECT_EQ(m_tab->GetProgress().GetCompleted(), 3);
             EXPECT_TRUE(m_tab->GetProgress().HasFailure());
         }},
        {"TRACE 4-digit line", "TRACE|" + longSpec + ":1234:  it 'line 1234'", [&] {
             ASSERT_NE(Editor(), nullptr);
             EXPECT_EQ(Editor()->GetFilePath(), wxString::FromUTF8(longSpec));
             EXPECT_EQ(Editor()->GetCurrentLine(), 1233);
             // MarkerGet returns a bit mask with one bit per marker number, hence the shift.
             EXPECT_TRUE(Editor()->MarkerGet(1233) & (1 << ScriptEditor::MARKER_EXECUTION_LINE));
             EXPECT_NE(ConsolePage().Find("1234"), wxNOT_FOUND);
             EXPECT_NE(ConsolePage().Find("it &#39;line 1234&#39; do; end</font>"), wxNOT_FOUND) << ConsolePage();
             EXPECT_EQ(EditorCount(), 1u);
         }},
        {"second TRACE reuses the tab", "TRACE|" + longSpec + ":12:x", [&] {
             EXPECT_EQ(EditorCount(), 1u);
             EXPECT_EQ(Editor()->GetCurrentLine(), 11);
         }},
        {"OPEN link with a line", "OPEN|solvanta://" + names + ":3", [&] {
             ASSERT_NE(Editor(), nullptr);
             EXPECT_EQ(Editor()->GetFilePath(), wxString::FromUTF8(names));
             EXPECT_EQ(Editor()->GetCurrentLine(), 2);
             EXPECT_EQ(EditorCount(), 2u);
         }},
        {"OPEN with line 0", "OPEN|" + longSpec + ":0", [&] {
             EXPECT_EQ(Editor()->GetFilePath(), wxString::FromUTF8(longSpec));
             EXPECT_EQ(Editor()->GetCurrentLine(), 11); // not moved
             EXPECT_EQ(EditorCount(), 2u);
         }},
        {"OUTPUT 8192", "OUTPUT|" + std::string(8191, 'a') + "Z", [&] {
             EXPECT_NE(ConsolePage().Find(wxString('a', 8191) + "Z"), wxNOT_FOUND);
         }},
        {"OUTPUT 8193", "OUTPUT|" + std::string(8192, 'b') + "Z", [&] {
             // The limit is 8192 characters: the row before has 8191 + 1 and is shown whole, while
             // here the 8193rd character, Z, gives way to "...".
             EXPECT_NE(ConsolePage().Find(wxString('b', 8192) + "..."), wxNOT_FOUND);
             EXPECT_EQ(ConsolePage().Find(wxString('b', 8192) + "Z"), wxNOT_FOUND);
         }},
        {"OUTPUT markup", "OUTPUT|<b>x</b>", [&] {
             EXPECT_NE(ConsolePage().Find("&lt;b&gt;x&lt;/b&gt;"), wxNOT_FOUND);
             EXPECT_EQ(ConsolePage().Find("<b>x</b>"), wxNOT_FOUND);
         }},
        {"TRACE /etc/passwd", "TRACE|/etc/passwd:1:x", [&] { EXPECT_EQ(EditorCount(), 2u); }},
        {"OPEN /etc/passwd", "OPEN|/etc/passwd:1", [&] { EXPECT_EQ(EditorCount(), 2u); }},
        {"TRACE through a link out", "TRACE|" + project + "/spec/link_spec.rb:1:x", [&] { EXPECT_EQ(EditorCount(), 2u); }},
        {"OPEN through a link out", "OPEN|" + project + "/spec/link_spec.rb:1", [&] { EXPECT_EQ(EditorCount(), 2u); }},
        {"OPEN relative dots out", "OPEN|../" + m_outside.wpath().AfterLast('/').ToStdString() + "/secret.rb", [&] {
             // Still the tabs of long_spec.rb and names_spec.rb; no path that leads out of the
             // project may add a third.
             EXPECT_EQ(EditorCount(), 2u);
         }},
        {"1 MiB TRACE", "TRACE|" + std::string(1024 * 1024 - 6, ':'), [&] { EXPECT_EQ(EditorCount(), 2u); }},
        {"PID abc", "PID|abc", [&] { EXPECT_EQ(m_tab->m_reportedProcessId, -1); }},
        {"PID", "PID|4242", [&] { EXPECT_EQ(m_tab->m_reportedProcessId, 4242); }},
        {"CLOSE", "CLOSE|{}", [&] { EXPECT_EQ(Status(), "Finishing ..."); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        testing::internal::CaptureStdout();
        Send(row.sent);
        const std::string out = testing::internal::GetCapturedStdout();
        // Shows that the message did reach the frame, so a row that changes nothing was ignored
        // there and not lost on the way.
        EXPECT_NE(out.find("MainFrame Receive: "), std::string::npos) << out;
        row.check();
    }
    EXPECT_TRUE(m_boxes.boxes().empty());

    // The end-of-run summary stays when a late CLOSE arrives.
    m_tab->SetStatusText("Done: 3 tests");
    // The same message set "Finishing ..." in the last row; with a summary in the label it must
    // leave the text alone.
    Send("CLOSE|{}");
    EXPECT_EQ(Status(), "Done: 3 tests");
}

TEST_F(ExecutionMessages, PlaceholderNameStaysAfterAFileRun)
{
    // With -1 there is no line from which a test name could be read, so the placeholder is kept as
    // it was sent.
    m_execution.m_line = -1;
    Send(R"(TESTPASS|{"file_path":"x","test_case":"Selected Test Case might contain unicode"})");
    ASSERT_EQ(m_tab->GetSummaryList()->GetRows().Count(), 1u);
    EXPECT_EQ(m_tab->GetSummaryList()->GetRows().Row(0).m_testCaseName, "Selected Test Case might contain unicode");
}

TEST_F(ExecutionMessages, WithoutACurrentRunOnlyTheConsoleAndEditorsChange)
{
    frame()->SetCurrentRunTab(nullptr);
    const wxString before = Status();
    Send(R"(START|{"test_case_count":5})");
    Send(R"(TESTFAIL|{"file_path":"x","test_case":"y"})");
    Send("PID|77");
    EXPECT_EQ(Status(), before);
    // The counter at 0 and the process id at -1 are the values of a new tab, so none of the three
    // messages reached it.
    EXPECT_EQ(m_tab->GetProgress().GetCompleted(), 0);
    EXPECT_EQ(m_tab->m_reportedProcessId, -1);
    Send("OUTPUT|still shown");
    EXPECT_NE(ConsolePage().Find("still shown"), wxNOT_FOUND);
}
