// The main road in the real window: the application starts with a project
// made by CreateNewProject as its start file; a failing test case is added
// to the project's sample test, the file is opened and Shift+F9 runs it
// through the real runner against a loopback site in headless Chromium; the
// run tab, the console, the results database and the failure link are
// checked, then Ctrl+Shift+F9 runs the failing test case alone.
#include "MainFrame.h"
#include "SolvantaApp.h"
#include "executors/ExecutionProcess.h"
#include "executors/RunLock.h"
#include "executors/TestExecution.h"
#include "executors/TraceWire.h"
#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/process/ProcessTree.h"
#include "helpers/text/Utf8.h"
#include "models/ProjectTemplates.h"
#include "settings/AppConfig.h"
#include "support/EnvVarOverride.h"
#include "support/GuiTestSupport.h"
#include "support/LoopbackHttpServer.h"
#include "support/ModalBoxRecorder.h"
#include "support/RunMarker.h"
#include "support/TestSupport.h"
#include "support/TraceClient.h"
#include "support/UiDriver.h"
#include "views/panes/RunPanel.h"
#include "views/editor/ScriptEditor.h"
#include "views/panes/StatsListCtrl.h"
#include "views/panes/TraceHtmlWindow.h"
#include "views/controls/WrappedHtmlWindow.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/cmdline.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/html/htmlcell.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using testsupport::LoopbackHttpServer;
using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;
using testsupport::ReadBytes;
using testsupport::RunCommand;
using testsupport::RunMarkerOf;
using testsupport::SourceDir;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

SolvantaApp& App()
{
    return *static_cast<SolvantaApp*>(wxApp::GetInstance());
}

std::string Quote(const std::string& text)
{
    return ToUtf8(QuoteShellArgument(FromUtf8(text)));
}

const char* const kFailingName = "fails on purpose";

struct Road {
    const char* test;
    const char* syntax;
    const char* file;     // the sample test, relative to the project
    const char* closing;  // the failing test goes before the last line that is this; empty: appended
    const char* failing;  // the failing test case; its failing line holds "Another Title"
    const char* runName;  // the test-case tab's title without its padding
    bool traces;          // the test side sends TRACE messages
    bool packages;        // npm install in the project
    bool failureLink;     // the output links the failing line
};

const Road kRoads[] = {
    {"Selenium", "RSpec", "spec/new_spec.rb", "end",
     "\n  it \"fails on purpose\" do\n    expect(driver.title).to eq \"Another Title\"\n  end\n", kFailingName, true,
     false, true},
    {"Selenium", "Cucumber", "features/new.feature", "",
     "\n  Scenario: Fails on purpose\n    Given I open the site\n    Then I see the text \"Another Title\"\n",
     " Fails on purpose", true, false, true}, // the name keeps the blank after "Scenario:"
    {"Selenium", "Pytest", "tests/new_test.py", "",
     "\n    def test_fails_on_purpose(self):\n        assert self.driver.title == \"Another Title\"\n",
     "test_fails_on_purpose", true, false, true},
    {"Selenium", "Mocha", "spec/new_spec.js", "});",
     "\n  it('fails on purpose', async function () {\n    assert.strictEqual(await driver.getTitle(), 'Another Title');\n"
     "  });\n",
     "'fails on purpose'", true, true, true}, // Mocha names keep their quotes
    {"Playwright", "PlaywrightTest", "tests/new.spec.ts", "});",
     "\n  test('fails on purpose', async () => {\n    expect('Sample Site').toBe('Another Title');\n  });\n",
     kFailingName, true, true, false},
};

std::string ToolsBin()
{
    return SourceDir() + "/../tools/node_modules/.bin";
}

void InsertFailingTest(const std::string& path, const Road& road)
{
    std::string text = ReadBytes(path);
    const std::string closing = road.closing;
    size_t at = text.size();
    if (!closing.empty()) {
        at = text.rfind("\n" + closing);
        ASSERT_NE(at, std::string::npos) << text;
        ++at;
        text.insert(at, std::string(road.failing).substr(1));
    } else {
        if (!text.empty() && text.back() != '\n')
            text += "\n";
        text += road.failing;
    }
    WriteBytes(path, text);
}

// The 1-based line of the first line holding `what`; 0 when none does.
int LineOf(const std::string& path, const std::string& what)
{
    const std::vector<std::string> lines = SplitByteLines(ReadBytes(path));
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(what) != std::string::npos)
            return static_cast<int>(i) + 1;
    return 0;
}

std::string LineText(const std::string& path, int line)
{
    const std::vector<std::string> lines = SplitByteLines(ReadBytes(path));
    return line >= 1 && static_cast<size_t>(line) <= lines.size() ? lines[static_cast<size_t>(line) - 1]
                                                                  : std::string();
}

std::string Trimmed(std::string s)
{
    const char* blanks = " \t\r\n";
    s.erase(0, s.find_first_not_of(blanks));
    const size_t last = s.find_last_not_of(blanks);
    s.erase(last == std::string::npos ? 0 : last + 1);
    return s;
}

int CountExecutionRows()
{
    sqlite3* db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(ToUtf8(GetDatabaseFilePath()).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM TEST_EXECUTIONS", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

// Every link target of an HTML view's page, in page order.
void CollectLinks(const wxHtmlCell* cell, std::vector<wxString>& links)
{
    // Depth-first without recursion: the page of a long run is deep enough.
    std::vector<const wxHtmlCell*> stack;
    if (cell)
        stack.push_back(cell);
    while (!stack.empty()) {
        const wxHtmlCell* c = stack.back();
        stack.pop_back();
        if (c->GetNext())
            stack.push_back(c->GetNext());
        if (c->GetFirstChild())
            stack.push_back(c->GetFirstChild());
        if (const wxHtmlLinkInfo* link = c->GetLink())
            if (links.empty() || links.back() != link->GetHref())
                links.push_back(link->GetHref());
    }
}

// The console's rows as text: "[name:line] code" each.
std::vector<std::string> TraceRows(const wxString& pageSource)
{
    std::string text = ToUtf8(pageSource);
    // Pieces are font elements; a row ends with a line break.
    text = std::regex_replace(text, std::regex("<br\\s*/?>"), "\n");
    text = std::regex_replace(text, std::regex("<[^>]*>"), "");
    for (const auto& entity : std::vector<std::pair<std::string, std::string>>{
             {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}, {"&amp;", "&"}}) {
        for (size_t at = text.find(entity.first); at != std::string::npos; at = text.find(entity.first, at + 1))
            text.replace(at, entity.first.size(), entity.second);
    }
    std::vector<std::string> rows;
    for (const std::string& row : SplitByteLines(text))
        if (!row.empty() && row[0] == '[')
            rows.push_back(row);
    return rows;
}

// Follows the run's link to the failing line: the editor shows that line
// at the caret, marked as a failure.
void CheckFailureLink(MainFrame* frame, RunPanel* tab, const std::string& file, const Road& road)
{
    std::vector<wxString> links;
    // The user opens the run's output.
    auto* outputs = dynamic_cast<wxNotebook*>(tab->GetStyledView()->GetParent()->GetParent());
    ASSERT_TRUE(outputs && testsupport::ClickNotebookTab(outputs, 1));
    ASSERT_TRUE(PumpEventsUntil([&] { return tab->GetStyledView()->GetInternalRepresentation() != nullptr; }));
    CollectLinks(tab->GetStyledView()->GetInternalRepresentation(), links);
    ASSERT_FALSE(links.empty()) << ToUtf8(tab->GetStyledOutputText());
    wxString failing;
    for (const wxString& link : links)
        if (link.StartsWith("solvanta://") && link.Contains(road.file))
            failing = link;
    ASSERT_FALSE(failing.empty()) << ToUtf8(links.front());
    tab->GetStyledView()->FollowLink(failing);
    PumpEvents(50);
    ScriptEditor* shown = dynamic_cast<ScriptEditor*>(frame->GetCurrentEditor());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetFilePath(), FromUtf8(file));
    const int caret = shown->GetCurrentLine();
    EXPECT_NE(shown->GetLine(caret).Find("Another Title"), wxNOT_FOUND) << ToUtf8(failing);
    EXPECT_TRUE(shown->MarkerGet(caret) & (1 << ScriptEditor::MARKER_ERROR_LINE));
}

// The short names of the processes, as /proc gives them.
std::vector<std::string> NamesOf(const std::vector<ProcessEntry>& processes)
{
    std::vector<std::string> names;
    for (const ProcessEntry& process : processes)
    {
        std::ifstream in("/proc/" + std::to_string(process.pid) + "/comm");
        std::string name;
        std::getline(in, name);
        names.push_back(name);
    }
    return names;
}

bool AnyAlive(const std::vector<ProcessEntry>& processes)
{
    for (const ProcessEntry& process : processes)
        if (IsProcessAlive(process))
            return true;
    return false;
}

class MainRoad : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (MainFrame* frame = App().GetMainFrame()) {
            // A run still going would report to a window that is gone.
            if (RunPanel* run = frame->GetCurrentRun())
                run->KillExecution();
            frame->Destroy();
        }
        App().CloseTraceServer();
        PumpEvents(50);
    }

    // The configuration the run reads: headless Chromium, and a PATH with
    // the project's installed packages, the runners and Debian's tools.
    void WriteConfiguration(const std::string& projectDir)
    {
        AppConfig config;
        config.Load();
        config.browserHeadless = true;
        config.testExecutionPath = FromUtf8(projectDir + "/node_modules/.bin:" + ToolsBin() + ":/usr/bin:/bin");
        config.alwaysShowStartPage = false;
        config.Save();
    }

    // Starts the application object as the program does, with the project
    // file as its start file.
    MainFrame* Start(const std::string& projectFile)
    {
        // The program's own name comes first, as on a real command line.
        wxCmdLineParser parser("\"" + FromUtf8(projectFile) + "\"");
        App().OnInitCmdLine(parser);
        EXPECT_EQ(parser.Parse(false), 0);
        App().OnCmdLineParsed(parser);
        testing::internal::CaptureStdout();
        const bool started = App().OnInit();
        m_startOutput = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(started) << m_startOutput;
        MainFrame* frame = App().GetMainFrame();
        if (frame) {
            frame->Raise();
            PumpEvents(100);
        }
        return frame;
    }

    // Presses the keys on the editor and runs events until the tab the key
    // started has stopped executing.
    RunPanel* RunByKeys(MainFrame* frame, ScriptEditor* editor, int modifiers)
    {
        const size_t tabsBefore = frame->GetRunNotebook()->GetPageCount();
        editor->SetFocus();
        PumpEvents(50);
        wxUIActionSimulator keys;
        keys.Char(WXK_F9, modifiers);
        EXPECT_TRUE(PumpEventsUntil([&] { return frame->GetRunNotebook()->GetPageCount() > tabsBefore; }, 10000))
            << "no run started";
        RunPanel* tab = frame->GetCurrentRun();
        if (!tab)
            return nullptr;
        EXPECT_TRUE(PumpEventsUntil([&] { return !tab->IsExecuting(); }, 240000)) << "the run did not end";
        PumpEvents(300);
        return tab;
    }

    // The project with its failing test, packages and configuration, and
    // the application started with it; null when any of it failed, or when
    // its packages needed the network and there was none (m_offline says so).
    MainFrame* Prepare(const Road& road, std::string& file);
    void Check(const Road& road);

    TempDir m_home;
    TempDir m_projectDir;
    std::unique_ptr<LoopbackHttpServer> m_site;
    testsupport::EnvVarOverride m_xdg{"XDG_CONFIG_HOME", m_home.wpath()};
    testsupport::ModalBoxRecorder m_boxes;
    std::string m_offline;
    std::string m_startOutput;
};

MainFrame* MainRoad::Prepare(const Road& road, std::string& file)
{
    m_site = std::make_unique<LoopbackHttpServer>(testsupport::SampleSitePage);
    const std::string project = m_projectDir.path();
    wxString error;
    EXPECT_TRUE(CreateNewProject("Shop", m_projectDir.wfile("shop.tpr"), road.test, road.syntax,
                                 FromUtf8(m_site->url("/")), 1, false, false, &error))
        << ToUtf8(error);
    file = project + "/" + road.file;
    InsertFailingTest(file, road);
    if (road.packages) {
        const testsupport::NpmInstall npm = testsupport::InstallNpmPackages(project);
        if (!npm.unreachable.empty()) {
            m_offline = npm.SkipReason();
            return nullptr;
        }
        EXPECT_EQ(npm.exitCode, 0) << npm.output;
        if (npm.exitCode != 0)
            return nullptr;
    }
    WriteConfiguration(project);

    MainFrame* frame = Start(project + "/shop.tpr");
    EXPECT_NE(frame, nullptr);
    if (!frame)
        return nullptr;
    EXPECT_NE(frame->GetProject(), nullptr) << m_startOutput;
    return frame->GetProject() ? frame : nullptr;
}

void MainRoad::Check(const Road& road)
{
    std::string file;
    MainFrame* frame = Prepare(road, file);
    if (!frame && !m_offline.empty())
        GTEST_SKIP() << m_offline;
    ASSERT_NE(frame, nullptr);
    const std::string project = m_projectDir.path();
    ScriptEditor* editor = frame->OpenFileInEditor(FromUtf8(file), false);
    ASSERT_NE(editor, nullptr);

    // Shift+F9: the whole file.
    RunPanel* tab = RunByKeys(frame, editor, wxMOD_SHIFT);
    ASSERT_NE(tab, nullptr);
    TestExecution* run = tab->GetExecution();
    ASSERT_NE(run, nullptr);
    const std::string output = ToUtf8(tab->GetRawView()->GetValue());
    SCOPED_TRACE(output.substr(0, 4000));
    EXPECT_EQ(run->m_executionType, "test_file");
    EXPECT_EQ(tab->GetGauge()->GetValue(), 2);
    EXPECT_EQ(run->m_passed, 1);
    EXPECT_EQ(run->m_failed, 1);
    EXPECT_EQ(tab->GetProgress().GetCompleted(), 2);
    EXPECT_EQ(tab->GetSummaryList()->GetRows().Count(), 2u);
    EXPECT_EQ(CountExecutionRows(), 1);
    EXPECT_FALSE(frame->GetRunLock().IsBusy());

    // Console rows "[file:N] code", the code being line N of the file.
    frame->GetConsole()->FlushPage();
    const std::vector<std::string> rows = TraceRows(frame->GetConsole()->GetPageSource());
    if (road.traces) {
        EXPECT_FALSE(rows.empty()) << ToUtf8(frame->GetConsole()->GetPageSource());
        const std::regex row("\\[([^:\\]]+):(\\d+)\\] ?(.*)");
        for (const std::string& text : rows) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(text, m, row)) << text;
            const std::string traced = project + "/" + road.file;
            if (m[1].str() != wxFileName(FromUtf8(traced)).GetFullName().ToStdString())
                continue; // a helper's line
            EXPECT_EQ(m[3].str(), Trimmed(LineText(traced, std::stoi(m[2].str())))) << text;
        }
    } else {
        EXPECT_TRUE(rows.empty());
    }

    // The failure link opens the failing line, marked as a failure.
    // Playwright's "at <path>:<line>:<column>" lines are not linked yet.
    if (road.failureLink)
        CheckFailureLink(frame, tab, file, road);
    ScriptEditor* shown = frame->FindEditorByFilePath(FromUtf8(file));
    ASSERT_NE(shown, nullptr);
    frame->SelectEditorByFilePath(FromUtf8(file));

    // Ctrl+Shift+F9 with the caret on the failing test: that test alone.
    const int failingLine = LineOf(file, "Another Title");
    shown->GotoLine(failingLine - 1);
    RunPanel* caseTab = RunByKeys(frame, shown, wxMOD_CONTROL | wxMOD_SHIFT);
    ASSERT_NE(caseTab, nullptr);
    ASSERT_NE(caseTab, tab);
    EXPECT_EQ(caseTab->GetExecution()->m_executionType, "test_case");
    const wxString title = frame->GetRunNotebook()->GetPageText(0);
    const wxString name = wxString::FromUTF8(road.runName);
    EXPECT_EQ(title, name.length() <= 17 ? name + " " : name);
    EXPECT_EQ(caseTab->GetExecution()->m_failed, 1);
    EXPECT_EQ(caseTab->GetExecution()->m_tests, 1);
    EXPECT_EQ(caseTab->GetExecution()->m_passed, 0);
    EXPECT_EQ(CountExecutionRows(), 2);
    EXPECT_TRUE(m_boxes.boxes().empty());
}

} // namespace

TEST_F(MainRoad, RSpec) { Check(kRoads[0]); }
TEST_F(MainRoad, Cucumber) { Check(kRoads[1]); }
TEST_F(MainRoad, Pytest) { Check(kRoads[2]); }
TEST_F(MainRoad, Mocha) { Check(kRoads[3]); }
TEST_F(MainRoad, PlaywrightTest) { Check(kRoads[4]); }

// A local process holds every place of the trace server with idle
// connections, reopening each one the server closes, while a real RSpec run
// reports: every test start, pass and failure still reaches the run tab.
TEST_F(MainRoad, RSpecReportsWhileIdleConnectionsHoldTheServersPlaces)
{
    std::string file;
    MainFrame* frame = Prepare(kRoads[0], file);
    ASSERT_NE(frame, nullptr);
    ScriptEditor* editor = frame->OpenFileInEditor(FromUtf8(file), false);
    ASSERT_NE(editor, nullptr);

    const int port = App().GetTracePort();
    std::atomic<bool> stop{false};
    std::atomic<int> reopened{0};
    std::thread holder([&stop, &reopened, port] {
        std::vector<int> fds(kMaxTraceConnections, -1);
        while (!stop) {
            for (int& fd : fds) {
                char byte;
                pollfd p{fd, POLLIN, 0};
                if (fd >= 0 && poll(&p, 1, 0) > 0 && recv(fd, &byte, 1, MSG_DONTWAIT) <= 0) {
                    close(fd);
                    fd = -1;
                    ++reopened;
                }
                if (fd < 0)
                    fd = testsupport::ConnectTrace(port, 1);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        for (int fd : fds)
            if (fd >= 0)
                close(fd);
    });
    ASSERT_TRUE(PumpEventsUntil([] { return App().GetOpenTraceConnections() == kMaxTraceConnections; }, 10000));

    RunPanel* tab = RunByKeys(frame, editor, wxMOD_SHIFT);
    stop = true;
    holder.join();
    ASSERT_NE(tab, nullptr);
    TestExecution* run = tab->GetExecution();
    ASSERT_NE(run, nullptr);
    SCOPED_TRACE(ToUtf8(tab->GetRawView()->GetValue()).substr(0, 4000));
    EXPECT_EQ(run->m_tests, 2);
    EXPECT_EQ(run->m_passed, 1);
    EXPECT_EQ(run->m_failed, 1);
    EXPECT_EQ(tab->GetProgress().GetCompleted(), 2);
    EXPECT_EQ(tab->GetSummaryList()->GetRows().Count(), 2u);
    // The server kept closing idle connections while the run reported.
    EXPECT_GT(reopened.load(), 0);
}

// A pausepoint on a traced line holds the run until Pause/Continue; a second
// run while one is paused is refused; Stop ends a paused run and frees the
// lock.
TEST_F(MainRoad, RSpecPausepointsAndStop)
{
    std::string file;
    MainFrame* frame = Prepare(kRoads[0], file);
    ASSERT_NE(frame, nullptr);
    ScriptEditor* editor = frame->OpenFileInEditor(FromUtf8(file), false);
    ASSERT_NE(editor, nullptr);
    const int pauseLine = LineOf(file, "to be_displayed");
    ASSERT_GT(pauseLine, 0);
    editor->GotoLine(pauseLine - 1);
    editor->TogglePausepoint();

    auto runPaused = [&]() -> RunPanel* {
        const size_t tabs = frame->GetRunNotebook()->GetPageCount();
        editor->SetFocus();
        PumpEvents(50);
        wxUIActionSimulator keys;
        keys.Char(WXK_F9, wxMOD_SHIFT);
        EXPECT_TRUE(PumpEventsUntil([&] { return frame->GetRunNotebook()->GetPageCount() > tabs; }, 10000));
        RunPanel* tab = frame->GetCurrentRun();
        if (!tab)
            return nullptr;
        EXPECT_TRUE(PumpEventsUntil([&] { return wxFileName::FileExists(tab->GetPauseFilePath()); }, 120000))
            << "the run never paused";
        return tab;
    };

    RunPanel* tab = runPaused();
    ASSERT_NE(tab, nullptr);
    PumpEvents(1500);
    EXPECT_TRUE(tab->IsExecuting());
    EXPECT_EQ(tab->GetProgress().GetCompleted(), 0);

    // Shift+F9 while it is paused: the box, nothing starts.
    const size_t tabs = frame->GetRunNotebook()->GetPageCount();
    editor->SetFocus();
    wxUIActionSimulator keys;
    keys.Char(WXK_F9, wxMOD_SHIFT);
    EXPECT_TRUE(PumpEventsUntil([&] { return !m_boxes.boxes().empty(); }, 5000));
    ASSERT_EQ(m_boxes.boxes().size(), 1u);
    EXPECT_EQ(m_boxes.boxes()[0].message, "Only one test execution is allowed at a time.");
    EXPECT_EQ(frame->GetRunNotebook()->GetPageCount(), tabs);

    // Pause/Continue lets it run to its end.
    wxCommandEvent resume(wxEVT_MENU, 2203);
    frame->ProcessWindowEvent(resume);
    EXPECT_FALSE(wxFileName::FileExists(tab->GetPauseFilePath()));
    ASSERT_TRUE(PumpEventsUntil([&] { return !tab->IsExecuting(); }, 120000));
    PumpEvents(300);
    EXPECT_EQ(tab->GetExecution()->m_passed, 1);
    EXPECT_EQ(tab->GetExecution()->m_failed, 1);

    // The next run re-arms the pausepoint; Stop ends it where it waits.
    RunPanel* second = runPaused();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, tab);
    wxCommandEvent stop(wxEVT_MENU, 2206);
    frame->ProcessWindowEvent(stop);
    EXPECT_EQ(second->GetStatusLabel()->GetLabelText(), "Stopped");
    EXPECT_FALSE(frame->GetRunLock().IsBusy());
    EXPECT_TRUE(PumpEventsUntil([&] { return second->GetExecution()->m_process->HasEnded(); }, 20000));
    PumpEvents(200);
    // Once the killed runner has ended the tab shows the run's summary.
    EXPECT_TRUE(second->GetStatusLabel()->GetLabelText().StartsWith("Done: "))
        << ToUtf8(second->GetStatusLabel()->GetLabelText());
}

namespace {

// A project exactly as CreateNewProject makes it, run with the default
// configuration: a headed browser and the user's own PATH, where no
// JavaScript runner lies (the project's node_modules holds it).
struct FirstRun {
    const char* test;
    const char* syntax;
    const char* file;     // the generated test, relative to the project
    const char* inside;   // text of a line inside the generated test case
    const char* caseName; // the generated test case's name as the summary shows it
    bool packages;        // node_modules, as `npm install` leaves it
    // Run Test Case names the test at the caret.
    bool caseNamed;
};

const FirstRun kFirstRuns[] = {
    {"Selenium", "RSpec", "spec/new_spec.rb", "to be_displayed", "Case Name", false, true},
    {"Selenium", "Cucumber", "features/new.feature", "Then I see the page", "Open the site", false, true},
    {"Selenium", "Pytest", "tests/new_test.py", "is_displayed()", "case_name", false, true},
    {"Selenium", "Mocha", "spec/new_spec.js", "isDisplayed()", "Case Name", true, true},
    {"Playwright", "PlaywrightTest", "tests/new.spec.ts", "toBeVisible()", "Case Name", true, true},
};

class FirstRunFromTheWindow : public MainRoad {
protected:
    void Check(const FirstRun& road)
    {
        m_site = std::make_unique<LoopbackHttpServer>(testsupport::SampleSitePage);
        const std::string project = m_projectDir.path();
        wxString error;
        ASSERT_TRUE(CreateNewProject("Shop", m_projectDir.wfile("shop.tpr"), road.test, road.syntax,
                                     FromUtf8(m_site->url("/")), 1, false, false, &error))
            << ToUtf8(error);
        // The packages the generated package.json names, from the tools folder.
        if (road.packages) {
            ASSERT_EQ(symlink((SourceDir() + "/../tools/node_modules").c_str(), (project + "/node_modules").c_str()),
                      0);
        }
        MainFrame* frame = Start(project + "/shop.tpr");
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(frame->GetProject(), nullptr) << m_startOutput;
        ASSERT_FALSE(frame->GetConfig()->browserHeadless);

        const std::string file = project + "/" + road.file;
        ScriptEditor* editor = frame->OpenFileInEditor(FromUtf8(file), false);
        ASSERT_NE(editor, nullptr);
        auto passes = [&](RunPanel* tab, const char* kind) {
            ASSERT_NE(tab, nullptr);
            TestExecution* run = tab->GetExecution();
            SCOPED_TRACE(ToUtf8(tab->GetRawView()->GetValue()).substr(0, 4000));
            if (kind)
                EXPECT_EQ(run->m_executionType, kind);
            EXPECT_EQ(run->m_passed, 1);
            EXPECT_EQ(run->m_failed, 0);
            const SummaryRows& rows = tab->GetSummaryList()->GetRows();
            ASSERT_EQ(rows.Count(), 1u);
            EXPECT_NE(rows.Row(0).m_testCaseName.Find(road.caseName), wxNOT_FOUND)
                << ToUtf8(rows.Row(0).m_testCaseName);
            EXPECT_NE(rows.Row(0).m_result, 0);
        };

        passes(RunByKeys(frame, editor, wxMOD_SHIFT), "test_file");
        // The run showed the helpers it went through; back to the test's tab.
        frame->SelectEditorByFilePath(FromUtf8(file));
        const int line = LineOf(file, road.inside);
        ASSERT_GT(line, 1);
        editor->GotoLine(line - 1);
        passes(RunByKeys(frame, editor, wxMOD_CONTROL | wxMOD_SHIFT), road.caseNamed ? "test_case" : nullptr);
        EXPECT_EQ(frame->GetRunNotebook()->GetPageCount(), 2u);
        EXPECT_TRUE(m_boxes.boxes().empty());
    }
};

} // namespace

TEST_F(FirstRunFromTheWindow, RSpec) { Check(kFirstRuns[0]); }
TEST_F(FirstRunFromTheWindow, Cucumber) { Check(kFirstRuns[1]); }
TEST_F(FirstRunFromTheWindow, Pytest) { Check(kFirstRuns[2]); }
TEST_F(FirstRunFromTheWindow, Mocha) { Check(kFirstRuns[3]); }
TEST_F(FirstRunFromTheWindow, PlaywrightTest) { Check(kFirstRuns[4]); }
// A Selenium RSpec run in headless Chromium stopped by its key in the middle
// of its second test: within 5 s nothing of the run is left (runner, driver,
// browser and its helpers), and the row of the first test stays. Then the
// first test alone runs to its end and leaves nothing either.
TEST_F(MainRoad, StopAndTheEndOfARunLeaveNoProcessAndKeepTheRows)
{
    Road waiting = kRoads[0];
    waiting.failing = "\n  it \"waits to be stopped\" do\n    sleep 300\n  end\n";
    std::string file;
    MainFrame* frame = Prepare(waiting, file);
    ASSERT_NE(frame, nullptr);
    ScriptEditor* editor = frame->OpenFileInEditor(FromUtf8(file), false);
    ASSERT_NE(editor, nullptr);

    const size_t tabs = frame->GetRunNotebook()->GetPageCount();
    editor->SetFocus();
    PumpEvents(50);
    wxUIActionSimulator keys;
    keys.Char(WXK_F9, wxMOD_SHIFT);
    ASSERT_TRUE(PumpEventsUntil([&] { return frame->GetRunNotebook()->GetPageCount() > tabs; }, 10000));
    RunPanel* tab = frame->GetCurrentRun();
    ASSERT_NE(tab, nullptr);
    TestExecution* run = tab->GetExecution();
    ASSERT_NE(run, nullptr);
    const long runner = static_cast<long>(run->m_processId);
    // Read once the runner has started (before, the child still has our environment).
    std::string marker;
    ASSERT_TRUE(PumpEventsUntil([&] { return !(marker = RunMarkerOf(runner)).empty(); }, 10000));

    // The first test has passed and the second one waits, its browser open.
    ASSERT_TRUE(PumpEventsUntil([&] { return tab->GetSummaryList()->GetRows().Count() == 1; }, 120000))
        << ToUtf8(tab->GetRawView()->GetValue());
    ProcessEntry runnerEntry;
    ASSERT_TRUE(ReadProcessEntry(runner, runnerEntry));
    const std::vector<ProcessEntry> processes = FindRunProcesses({runnerEntry}, runner, marker);
    const std::vector<std::string> names = NamesOf(processes);
    EXPECT_NE(std::find(names.begin(), names.end(), "chromedriver"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "chromium"), names.end());

    editor->SetFocus();
    PumpEvents(50);
    keys.Char(WXK_F2, wxMOD_CONTROL);
    EXPECT_TRUE(PumpEventsUntil([&] { return !tab->IsExecuting(); }, 2000));
    EXPECT_TRUE(PumpEventsUntil([&] { return !AnyAlive(processes) && FindRunProcesses({}, 0, marker).empty(); }, 5000))
        << "left: " << NamesOf(FindRunProcesses(processes, 0, marker)).size();
    ASSERT_TRUE(PumpEventsUntil([&] { return run->m_process->HasEnded(); }, 10000));
    PumpEvents(300);
    // Once the killed runner has ended the tab shows the run's summary.
    EXPECT_TRUE(tab->GetStatusLabel()->GetLabelText().StartsWith("Done: "))
        << ToUtf8(tab->GetStatusLabel()->GetLabelText());
    EXPECT_EQ(tab->GetSummaryList()->GetRows().Count(), 1u);
    EXPECT_FALSE(frame->GetRunLock().IsBusy());

    // The first test alone runs to its end.
    editor->GotoLine(LineOf(file, "to be_displayed") - 1);
    const size_t before = frame->GetRunNotebook()->GetPageCount();
    editor->SetFocus();
    PumpEvents(50);
    keys.Char(WXK_F9, wxMOD_CONTROL | wxMOD_SHIFT);
    ASSERT_TRUE(PumpEventsUntil([&] { return frame->GetRunNotebook()->GetPageCount() > before; }, 10000));
    RunPanel* whole = frame->GetCurrentRun();
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(whole, tab);
    std::string wholeMarker;
    ASSERT_TRUE(PumpEventsUntil([&] {
        return !(wholeMarker = RunMarkerOf(static_cast<long>(whole->GetExecution()->m_processId))).empty();
    }, 10000));
    ASSERT_TRUE(PumpEventsUntil([&] { return !whole->IsExecuting(); }, 120000));
    EXPECT_EQ(whole->GetExecution()->m_passed, 1);
    EXPECT_TRUE(PumpEventsUntil([&] { return FindRunProcesses({}, 0, wholeMarker).empty(); }, 5000))
        << "left: " << NamesOf(FindRunProcesses({}, 0, wholeMarker)).size();
}
