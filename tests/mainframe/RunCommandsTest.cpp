// Starting runs in the real main window with stub runners that run until the
// test lets them end: one run at a time, folder runs beside it, the checks
// before a run, and what a test-case run hands the runner.
#include "MainFrame.h"
#include "executors/ExecutionProcess.h"
#include "executors/RunEnd.h"
#include "executors/RunLock.h"
#include "executors/TestExecution.h"
#include "helpers/process/ProcessTree.h"
#include "helpers/text/Utf8.h"
#include "models/ProjectTemplates.h"
#include "settings/AppConfig.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/ResidentMemory.h"
#include "support/RunMarker.h"
#include "support/StallMeter.h"
#include "support/TestSupport.h"
#include "views/panes/RunPanel.h"
#include "views/editor/ScriptEditor.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

using testsupport::MakeDirs;
using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

const char* const kOneAtATime = "Only one test execution is allowed at a time.";

class RunCommands : public ::testing::Test {
protected:
    // A project of the framework; its runner is a stub that records its
    // arguments and runs until the file "release" exists.
    void Open(const char* test, const char* syntax)
    {
        MakeDirs(m_dir.file("bin"));
        m_project = m_dir.file("shop");
        MakeDirs(m_project);
        ASSERT_TRUE(CreateNewProject("Shop", FromUtf8(m_project + "/shop.tpr"), test, syntax, "http://127.0.0.1:9/", 1,
                                     false, false));
        for (const char* runner : {"rspec", "cucumber", "pytest", "mocha", "npx"})
            WriteStub(m_dir.file(std::string("bin/") + runner));
        m_window = std::make_unique<testsupport::MainWindowFixture>([this] {
            AppConfig config;
            config.Load();
            config.testExecutionPath = FromUtf8(m_dir.file("bin") + ":/usr/bin:/bin");
            config.Save();
        });
        frame()->OpenProject(FromUtf8(m_project + "/shop.tpr"));
        ASSERT_NE(frame()->GetProject(), nullptr);
    }

    void WriteStub(const std::string& stub)
    {
        WriteStub(stub, "while [ ! -e '" + m_dir.file("release") + "' ]; do sleep 0.02; done\n");
    }
    // A stub that records its arguments, then runs the shell text `body`.
    void WriteStub(const std::string& stub, const std::string& body)
    {
        WriteBytes(stub, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + m_dir.file("args") + "'\n" + body);
        chmod(stub.c_str(), 0700);
    }

    void TearDown() override
    {
        Release();
        if (m_window) {
            // Let the stubs end before the window goes.
            PumpEventsUntil([this] { return !frame()->GetRunLock().IsBusy(); }, 3000);
            PumpEvents(100);
        }
        m_window.reset();
    }

    MainFrame* frame() const { return m_window->frame(); }
    size_t RunTabs() const { return frame()->GetRunNotebook()->GetPageCount(); }
    void Release() { WriteBytes(m_dir.file("release"), ""); }
    void Hold() { std::remove(m_dir.file("release").c_str()); }
    bool Ended(RunPanel* tab) const
    {
        return tab && tab->GetExecution() && tab->GetExecution()->m_process &&
               tab->GetExecution()->m_process->HasEnded();
    }
    // Waits until the stub has written its arguments: it runs.
    std::string Arguments()
    {
        PumpEventsUntil([this] { return wxFileExists(FromUtf8(m_dir.file("args"))); }, 5000);
        return ReadBytes(m_dir.file("args"));
    }
    // Presses F9 with the modifiers in the file's editor, as the user does,
    // and waits until a box or a run tab came of it, and a run that started
    // shows itself going (on the turn after its tab).
    void PressF9(const std::string& file, int modifiers)
    {
        ScriptEditor* editor = frame()->OpenFileInEditor(FromUtf8(file), false);
        ASSERT_NE(editor, nullptr);
        editor->SetFocus();
        PumpEvents(50);
        const size_t boxes = m_boxes.boxes().size();
        const size_t tabs = RunTabs();
        wxUIActionSimulator keys;
        keys.Char(WXK_F9, modifiers);
        PumpEventsUntil([&] { return m_boxes.boxes().size() > boxes || RunTabs() > tabs; }, 5000);
        if (RunTabs() > tabs)
            PumpEventsUntil([&] {
                RunPanel* tab = frame()->GetCurrentRun();
                return !tab || tab->IsExecuting() || Ended(tab);
            }, 5000);
    }
    // The one warning box shown since `before` boxes: its first line is the
    // problem, the status bar says it too, and no run started.
    void ExpectNotStarted(size_t before, size_t tabs, const wxString& problem, const char* remedy)
    {
        ASSERT_EQ(m_boxes.boxes().size(), before + 1);
        const auto& box = m_boxes.boxes().back();
        EXPECT_EQ(box.message.BeforeFirst('\n'), problem) << ToUtf8(box.message);
        EXPECT_NE(box.message.Find(remedy), wxNOT_FOUND) << ToUtf8(box.message);
        EXPECT_EQ(box.caption, "Warning");
        EXPECT_TRUE(box.style & wxICON_WARNING);
        EXPECT_EQ(frame()->GetStatusBar()->GetStatusText(0), problem);
        EXPECT_EQ(RunTabs(), tabs);
        EXPECT_FALSE(frame()->GetRunLock().IsBusy());
    }
    std::string Captured(const std::function<void()>& action)
    {
        testing::internal::CaptureStdout();
        action();
        return testing::internal::GetCapturedStdout();
    }

    TempDir m_dir;
    std::string m_project;
    testsupport::ModalBoxRecorder m_boxes;
    std::unique_ptr<testsupport::MainWindowFixture> m_window;
};

} // namespace

TEST_F(RunCommands, OneFileRunAtATimeEvenWhenItsTabWasClosed)
{
    Open("Selenium", "RSpec");
    const wxString spec = FromUtf8(m_project + "/spec/new_spec.rb");
    frame()->RunTestFile(spec);
    // The syntax check before the run answers from a worker.
    PumpEventsUntil([&] { return RunTabs() == 1u; }, 10000);
    ASSERT_EQ(RunTabs(), 1u);
    RunPanel* first = frame()->GetCurrentRun();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsExecuting());
    EXPECT_TRUE(frame()->GetRunLock().IsBusy());
    EXPECT_EQ(Arguments().find(ToUtf8(spec)) != std::string::npos, true);

    // A second file run and a test-case run: the box, nothing starts.
    frame()->RunTestFile(spec);
    frame()->RunTestAtLine(spec, 15);
    ASSERT_EQ(m_boxes.boxes().size(), 2u);
    for (const auto& box : m_boxes.boxes()) {
        EXPECT_EQ(box.message, kOneAtATime);
        EXPECT_EQ(box.caption, "Information");
        EXPECT_TRUE(box.style & wxICON_INFORMATION);
    }
    EXPECT_EQ(RunTabs(), 1u);

    // Its tab deleted, however that happens, the run ends with it: nothing
    // could stop it any more, and the next run starts.
    frame()->GetRunNotebook()->DeletePage(0);
    PumpEvents(20);
    EXPECT_EQ(frame()->GetCurrentRun(), nullptr);
    EXPECT_FALSE(frame()->GetRunLock().IsBusy());
    frame()->RunTestFile(spec);
    PumpEventsUntil([&] { return RunTabs() == 1u; }, 10000);
    EXPECT_EQ(RunTabs(), 1u);
    EXPECT_EQ(m_boxes.boxes().size(), 2u);
    Release();
    ASSERT_TRUE(PumpEventsUntil([this] { return Ended(frame()->GetCurrentRun()); }, 10000));
    EXPECT_FALSE(frame()->GetRunLock().IsBusy());
}

// Close All frees what the closed tabs showed: the record of a run that has
// ended goes at once with its process and output; a running run is ended,
// its lock freed at once and its record once the killed runner has ended.
// A process is only ever freed by its record's destructor, so a weak handle
// to it tells both.
TEST_F(RunCommands, ClosedRunTabsFreeTheirRecordsOnceTheirRunsHaveEnded)
{
    Open("Selenium", "RSpec");
    const wxString spec = FromUtf8(m_project + "/spec/new_spec.rb");
    frame()->RunTestFile(spec);
    PumpEventsUntil([&] { return RunTabs() == 1u; }, 10000);
    RunPanel* endedTab = frame()->GetCurrentRun();
    ASSERT_NE(endedTab, nullptr);
    const wxWeakRef<ExecutionProcess> ended(endedTab->GetExecution()->m_process);
    Release();
    ASSERT_TRUE(PumpEventsUntil([&] { return Ended(endedTab); }, 10000));
    Hold();
    frame()->RunTestFile(spec);
    PumpEventsUntil([&] { return RunTabs() == 2u; }, 10000);
    ASSERT_EQ(RunTabs(), 2u);
    RunPanel* runningTab = frame()->GetCurrentRun();
    ASSERT_NE(runningTab, endedTab);
    const wxWeakRef<ExecutionProcess> running(runningTab->GetExecution()->m_process);
    Arguments();

    wxCommandEvent closeAll(wxEVT_MENU, 2602);
    frame()->ProcessWindowEvent(closeAll);
    EXPECT_EQ(RunTabs(), 0u);
    EXPECT_FALSE(frame()->GetRunLock().IsBusy());
    EXPECT_TRUE(PumpEventsUntil([&] { return !ended; }, 5000));
    EXPECT_TRUE(PumpEventsUntil([&] { return !running; }, 10000));
    EXPECT_FALSE(frame()->GetRunLock().IsBusy());
}

// However a running run's tab is closed (Run > Close Run by its key, the tab
// menu's "Close All" or "Close others" chosen on an older tab), the run ends
// with everything it started, its lock is free, and the next run starts.
TEST_F(RunCommands, ClosingARunningTabEndsItsWholeRunAndTheNextOneStarts)
{
    Open("Selenium", "RSpec");
    // The runner waits in a child of its own: a tree to end, not one process.
    WriteStub(m_dir.file("bin/rspec"), "sleep 300\n");
    const std::string spec = m_project + "/spec/new_spec.rb";
    auto press = [&](int key, int modifiers) {
        ScriptEditor* editor = frame()->OpenFileInEditor(FromUtf8(spec), false);
        ASSERT_NE(editor, nullptr);
        editor->SetFocus();
        PumpEvents(50);
        wxUIActionSimulator keys;
        keys.Char(key, modifiers);
        PumpEvents(50);
    };
    // Closes through the tab menu's command with an older, ended tab selected,
    // where the menu offers it.
    auto fromTabMenu = [&](int id) {
        RunPanel* older = frame()->AddRunTab("older", "test_case");
        older->EnableStopTool(false);
        std::unique_ptr<wxMenu> menu(CreateRunTabMenu(older));
        ASSERT_NE(menu->FindItem(id), nullptr);
        wxCommandEvent close(wxEVT_MENU, id);
        frame()->ProcessWindowEvent(close);
    };
    const struct {
        const char* how;
        std::function<void()> close;
        size_t tabsLeft;
    } cases[] = {
        {"Close Run by Ctrl+F4", [&] { press(WXK_F4, wxMOD_CONTROL); }, 0},
        {"Close All from the tab menu", [&] { fromTabMenu(2602); }, 0},
        {"Close others from the tab menu", [&] { fromTabMenu(2603); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Captured([&] { frame()->GetRunNotebook()->DeleteAllPages(); });
        ASSERT_FALSE(frame()->GetRunLock().IsBusy());
        press(WXK_F9, wxMOD_SHIFT);
        PumpEventsUntil([&] { return frame()->GetCurrentRun() != nullptr; }, 10000);
        RunPanel* tab = frame()->GetCurrentRun();
        ASSERT_NE(tab, nullptr);
        ASSERT_TRUE(tab->IsExecuting());
        const long runner = static_cast<long>(tab->GetExecution()->m_processId);
        std::string marker;
        ASSERT_TRUE(PumpEventsUntil([&] { return !(marker = testsupport::RunMarkerOf(runner)).empty(); }, 5000));
        ASSERT_TRUE(PumpEventsUntil([&] { return FindRunProcesses({}, 0, marker).size() >= 2; }, 5000));

        c.close();
        EXPECT_EQ(RunTabs(), c.tabsLeft);
        EXPECT_EQ(frame()->GetCurrentRun(), nullptr);
        EXPECT_FALSE(frame()->GetRunLock().IsBusy());

        press(WXK_F9, wxMOD_SHIFT);
        PumpEventsUntil([&] { return RunTabs() == c.tabsLeft + 1; }, 10000);
        ASSERT_EQ(RunTabs(), c.tabsLeft + 1);
        RunPanel* next = frame()->GetCurrentRun();
        ASSERT_NE(next, nullptr);
        EXPECT_TRUE(next->IsExecuting());
        EXPECT_TRUE(m_boxes.boxes().empty()) << ToUtf8(m_boxes.boxes().front().message);
        EXPECT_TRUE(PumpEventsUntil([&] { return FindRunProcesses({}, 0, marker).empty(); }, 5000))
            << FindRunProcesses({}, 0, marker).size() << " left";

        // Stop ends the second run the same way.
        const long nextRunner = static_cast<long>(next->GetExecution()->m_processId);
        std::string nextMarker;
        ASSERT_TRUE(PumpEventsUntil([&] { return !(nextMarker = testsupport::RunMarkerOf(nextRunner)).empty(); }, 5000));
        press(WXK_F2, wxMOD_CONTROL);
        EXPECT_FALSE(next->IsExecuting());
        EXPECT_TRUE(PumpEventsUntil([&] { return FindRunProcesses({}, 0, nextMarker).empty(); }, 5000));
        ASSERT_TRUE(PumpEventsUntil([&] { return Ended(next); }, 5000));
    }
}

// A stopped run says "Stopped" while its runner is being ended (this one
// ignores the polite request), then shows the run's summary.
TEST_F(RunCommands, StoppedRunShowsItsSummaryOnceTheRunnerHasEnded)
{
    Open("Selenium", "RSpec");
    const std::string asked = m_dir.file("asked"); // the runner got the polite request
    WriteStub(m_dir.file("bin/rspec"), "trap \"touch '" + asked + "'\" TERM\nwhile [ ! -e '" + m_dir.file("release") +
                                           "' ]; do sleep 0.02; done\n");
    Hold();
    PressF9(m_project + "/spec/new_spec.rb", wxMOD_SHIFT);
    RunPanel* tab = frame()->GetCurrentRun();
    ASSERT_NE(tab, nullptr);
    Arguments();
    std::string marker;
    ASSERT_TRUE(PumpEventsUntil(
        [&] { return !(marker = testsupport::RunMarkerOf(tab->GetExecution()->m_processId)).empty(); }, 5000));
    wxCommandEvent stop(wxEVT_MENU, 2206);
    frame()->ProcessWindowEvent(stop);
    EXPECT_FALSE(tab->IsExecuting());
    EXPECT_FALSE(frame()->GetRunLock().IsBusy());
    ASSERT_TRUE(PumpEventsUntil([&] { return wxFileExists(FromUtf8(asked)); }, 5000));
    PumpEvents(200);
    // Read in this order, a tab that ended while its runner still lives
    // is the fault whatever the timing: a process that is gone does not
    // come back. The runner outlives the pump unless the window took
    // longer than the grace before the kill (a slower build under load).
    const bool ended = Ended(tab);
    const wxString label = tab->GetStatusLabel()->GetLabelText();
    const bool lives = !FindRunProcesses({}, 0, marker).empty();
    EXPECT_FALSE(ended && lives);
    if (testsupport::Slowdown() == 1.0)
        ASSERT_TRUE(lives) << "the runner was ended before its grace";
    if (lives)
        EXPECT_EQ(label, "Stopped");

    ASSERT_TRUE(PumpEventsUntil([&] { return Ended(tab); }, 10000));
    PumpEvents(50);
    EXPECT_TRUE(tab->GetStatusLabel()->GetLabelText().StartsWith("No test cases found, check test output ("))
        << ToUtf8(tab->GetStatusLabel()->GetLabelText());
    EXPECT_FALSE(tab->IsExecuting());
}

TEST_F(RunCommands, FolderRunGoesBesideAFileRunAndLeavesItsLock)
{
    Open("Selenium", "RSpec");
    frame()->RunTestFile(FromUtf8(m_project + "/spec/new_spec.rb"));
    PumpEventsUntil([&] { return frame()->GetCurrentRun() != nullptr; }, 10000);
    RunPanel* fileRun = frame()->GetCurrentRun();
    ASSERT_NE(fileRun, nullptr);

    // The trailing "/" is dropped: the run gets its tab.
    const std::string out = Captured([&] { frame()->RunAllSpecsInFolder(FromUtf8(m_project + "/spec/")); });
    EXPECT_NE(out.find("Run all specs in " + m_project + "/spec/\n"), std::string::npos) << out;
    ASSERT_EQ(RunTabs(), 2u);
    RunPanel* folderRun = frame()->GetCurrentRun();
    ASSERT_NE(folderRun, fileRun);
    EXPECT_EQ(folderRun->GetExecution()->m_executionType, "test_dir");
    EXPECT_EQ(frame()->GetRunNotebook()->GetPageText(0), "spec ");
    EXPECT_TRUE(m_boxes.boxes().empty());

    // A folder that does not exist: nothing at all.
    frame()->RunAllSpecsInFolder(FromUtf8(m_project + "/none"));
    frame()->RunAllSpecsInFolder("");
    EXPECT_EQ(RunTabs(), 2u);

    // Both stubs end; only the file run held the lock.
    Release();
    ASSERT_TRUE(PumpEventsUntil([&] { return Ended(fileRun) && Ended(folderRun); }, 10000));
    EXPECT_FALSE(frame()->GetRunLock().IsBusy());
}

TEST_F(RunCommands, RerunOfAFolderRunRunsTheFolderAgain)
{
    Open("Selenium", "RSpec");
    const wxString folder = FromUtf8(m_project + "/spec");
    Captured([&] { frame()->RunAllSpecsInFolder(folder); });
    RunPanel* first = frame()->GetCurrentRun();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(Arguments().find(m_project + "/spec"), std::string::npos);
    Release();
    ASSERT_TRUE(PumpEventsUntil([&] { return Ended(first); }, 10000));
    Hold();
    std::remove(m_dir.file("args").c_str());

    // Run > Rerun by its key, Ctrl+F5, on the folder run's tab.
    frame()->Raise();
    frame()->GetRunNotebook()->SetFocus();
    PumpEvents(100);
    wxUIActionSimulator keys;
    keys.Char(WXK_F5, wxMOD_CONTROL);
    ASSERT_TRUE(PumpEventsUntil([&] { return RunTabs() == 2u; }, 5000));
    RunPanel* again = frame()->GetCurrentRun();
    ASSERT_NE(again, first);
    EXPECT_EQ(again->GetExecution()->m_executionType, "test_dir");
    EXPECT_EQ(again->GetExecution()->m_folder, folder);
    EXPECT_NE(Arguments().find(m_project + "/spec"), std::string::npos);
    EXPECT_TRUE(m_boxes.boxes().empty());
}

TEST_F(RunCommands, RunsThatCannotStartBlockNothing)
{
    Open("Selenium", "RSpec");
    WriteBytes(m_project + "/lib_helper.rb", "def helper; end\n");
    std::string out = Captured([&] { frame()->RunTestFile(FromUtf8(m_project + "/lib_helper.rb")); });
    EXPECT_NE(out.find("ERROR: not supported yet: rb\n"), std::string::npos) << out;
    out = Captured([&] { frame()->RunTestFile(""); });
    EXPECT_FALSE(frame()->GetRunLock().IsBusy());
    EXPECT_EQ(RunTabs(), 0u);

    // No runner on the PATH: one line, no tab, the lock free. (Without ruby
    // the check before a run would stop it first.)
    std::remove(m_dir.file("bin/rspec").c_str());
    frame()->GetConfig()->testExecutionPath = FromUtf8(m_dir.file("bin"));
    frame()->GetConfig()->validateSyntaxBeforeExecution = false;
    out = Captured([&] { frame()->RunTestFile(FromUtf8(m_project + "/spec/new_spec.rb")); });
    EXPECT_NE(out.find("Failed to create process to run test file " + m_project + "/spec/new_spec.rb\n"),
              std::string::npos)
        << out;
    out = Captured([&] { frame()->RunTestAtLine(FromUtf8(m_project + "/spec/new_spec.rb"), 15); });
    EXPECT_NE(out.find("Failed to create process to run test case "), std::string::npos) << out;
    EXPECT_EQ(RunTabs(), 0u);
    EXPECT_FALSE(frame()->GetRunLock().IsBusy());
    // Each run that could not start said why; the empty path names nothing.
    ASSERT_EQ(m_boxes.boxes().size(), 3u);
    EXPECT_EQ(m_boxes.boxes()[0].message.BeforeFirst('\n'), "lib_helper.rb is not a test file of this RSpec project");
    for (size_t i : {1, 2})
        EXPECT_EQ(m_boxes.boxes()[i].message.BeforeFirst('\n'), "rspec not found in the test execution PATH");
}

TEST_F(RunCommands, RunsThatCannotStartSayWhy)
{
    Open("Selenium", "Pytest");
    const std::string pytestNamed = m_project + "/tests/test_login.py";
    WriteBytes(pytestNamed, "def test_login():\n    assert True\n");
    MakeDirs(m_project + "/tests/sub");
    const std::string nested = m_project + "/tests/sub/login_test.py";
    WriteBytes(nested, "def test_login():\n    assert True\n");

    struct Case {
        const char* what;
        const std::string& file;
        int modifiers;
        std::function<void()> prepare;
        wxString problem;
        const char* remedy;
    };
    const Case cases[] = {
        {"Run Test File on pytest's own naming", pytestNamed, wxMOD_SHIFT, [] {},
         "test_login.py is not a test file of this Pytest project", "login_test.py"},
        {"Run Test Case on it", pytestNamed, wxMOD_CONTROL | wxMOD_SHIFT,
         [&] { frame()->OpenFileInEditor(FromUtf8(pytestNamed), false)->GotoLine(1); },
         "test_login.py is not a test file of this Pytest project", "rename the file"},
        {"no runner in the test execution PATH", nested, wxMOD_SHIFT,
         [&] {
             std::remove(m_dir.file("bin/pytest").c_str());
             frame()->GetConfig()->testExecutionPath = FromUtf8(m_dir.file("bin"));
             // Without python3 on that PATH the syntax check would stop the run first.
             frame()->GetConfig()->validateSyntaxBeforeExecution = false;
         },
         "pytest not found in the test execution PATH",
         "add the folder that holds it to the test execution PATH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t boxes = m_boxes.boxes().size();
        c.prepare();
        PressF9(c.file, c.modifiers);
        ExpectNotStarted(boxes, 0, c.problem, c.remedy);
    }

    // A folder run without its runner says so too, and opens no tab.
    const size_t before = m_boxes.boxes().size();
    frame()->RunAllSpecsInFolder(FromUtf8(m_project + "/tests"));
    ExpectNotStarted(before, 0, "pytest not found in the test execution PATH", "test execution PATH");

    // The working folder of a rerun is gone: the tab of the earlier run stays
    // alone and the status bar no longer says that run ended.
    WriteStub(m_dir.file("bin/pytest"));
    frame()->GetConfig()->testExecutionPath = FromUtf8(m_dir.file("bin") + ":/usr/bin:/bin");
    Release();
    PressF9(nested, wxMOD_SHIFT);
    ASSERT_EQ(RunTabs(), 1u);
    RunPanel* tab = frame()->GetCurrentRun();
    ASSERT_TRUE(PumpEventsUntil([&] { return Ended(tab) && !tab->IsExecuting(); }, 10000));
    EXPECT_EQ(frame()->GetStatusBar()->GetStatusText(0), "Test execution ended");
    testsupport::RemoveTree(m_project + "/tests");
    const size_t boxes = m_boxes.boxes().size();
    wxCommandEvent rerun(wxEVT_MENU, 2204);
    frame()->ProcessWindowEvent(rerun);
    ExpectNotStarted(boxes, 1, "The working folder " + FromUtf8(m_project) + "/tests does not exist",
                     "moved or deleted");
}

TEST_F(RunCommands, MochaComesFromTheProjectsPackagesWhenThePathHasNone)
{
    Open("Selenium", "Mocha");
    std::remove(m_dir.file("bin/mocha").c_str());
    MakeDirs(m_project + "/node_modules/.bin");
    const std::string spec = m_project + "/spec/new_spec.js";
    PressF9(spec, wxMOD_SHIFT);
    ExpectNotStarted(0, 0, "mocha not found in the test execution PATH", "npm install");

    WriteStub(m_project + "/node_modules/.bin/mocha");
    PressF9(spec, wxMOD_SHIFT);
    ASSERT_EQ(RunTabs(), 1u);
    EXPECT_NE(Arguments().find(spec), std::string::npos) << Arguments();
    EXPECT_EQ(m_boxes.boxes().size(), 1u);
}

TEST_F(RunCommands, JavaScriptProjectWithoutPackagesIsWarnedAbout)
{
    Open("Selenium", "Mocha");
    frame()->RunTestFile(FromUtf8(m_project + "/spec/new_spec.js"));
    ASSERT_EQ(m_boxes.boxes().size(), 1u);
    const auto& box = m_boxes.boxes()[0];
    EXPECT_EQ(box.message, "To run tests in this Mocha project, need to run `npm install` from command line at the "
                           "project directory: '" + FromUtf8(m_project) + "' first.");
    EXPECT_EQ(box.caption, "Warning");
    EXPECT_TRUE(box.style & wxICON_WARNING);
    EXPECT_EQ(RunTabs(), 0u);
    EXPECT_FALSE(frame()->GetRunLock().IsBusy());

    // With the folder the run starts.
    MakeDirs(m_project + "/node_modules");
    frame()->RunTestFile(FromUtf8(m_project + "/spec/new_spec.js"));
    PumpEventsUntil([&] { return RunTabs() == 1u; }, 10000);
    EXPECT_EQ(RunTabs(), 1u);
    EXPECT_EQ(m_boxes.boxes().size(), 1u);
}

TEST_F(RunCommands, TestCaseRunsHandTheRunnerTheTestAtTheLine)
{
    Open("Selenium", "Cucumber");
    const std::string feature = m_project + "/features/buy.feature";
    WriteBytes(feature, "Feature: Buy\n"
                        "\n"
                        "  Scenario: Pay by card\n"
                        "    Given I open the site\n"
                        "    Then I see the page\n"
                        "    Then I see the text \"Paid\"\n");
    // The file is not open in an editor: its text is read from disk.
    frame()->RunTestAtLine(FromUtf8(feature), 6);
    PumpEventsUntil([&] { return frame()->GetCurrentRun() != nullptr; }, 10000);
    RunPanel* tab = frame()->GetCurrentRun();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->GetExecution()->m_executionType, "test_case");
    EXPECT_EQ(tab->GetExecution()->m_line, 3);
    EXPECT_NE(Arguments().find(feature + "\n--lines\n3\n"), std::string::npos) << Arguments();
    EXPECT_EQ(tab->GetProgress().GetTotal(), 1);
    Release();
    ASSERT_TRUE(PumpEventsUntil([&] { return Ended(tab); }, 10000));
    Hold();
    std::remove(m_dir.file("args").c_str());

    // No scenario at the line: the whole file, as a file run.
    const size_t tabsBefore = RunTabs();
    const std::string out = Captured([&] {
        frame()->RunTestAtLine(FromUtf8(feature), 1);
        PumpEventsUntil([&] { return RunTabs() > tabsBefore; }, 10000);
    });
    EXPECT_NE(out.find("{RunTestAtLine} Not test case parsed\n"), std::string::npos) << out;
    tab = frame()->GetCurrentRun();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(frame()->GetRunNotebook()->GetPageText(0), "buy ");
    EXPECT_EQ(tab->GetExecution()->m_line, -1);
    EXPECT_EQ(Arguments().find("--lines"), std::string::npos) << Arguments();
}

// Run Test Case on a Playwright test whose title the file's run makes (a
// loop's `${user}`) hands the runner the test's line, which runs that line's
// tests, not the whole file; a title of literals joined by `+` goes by name.
TEST_F(RunCommands, APlaywrightTitleMadeByTheRunGoesByItsLine)
{
    Open("Playwright", "PlaywrightTest");
    MakeDirs(m_project + "/node_modules");
    // The syntax check's listing answers at once; the run records its arguments.
    const std::string npx = m_dir.file("bin/npx");
    WriteBytes(npx, "#!/bin/sh\ncase \" $* \" in *' --list '*) exit 0;; esac\n"
                    "printf '%s\\n' \"$@\" > '" + m_dir.file("args") + "'\n"
                    "while [ ! -e '" + m_dir.file("release") + "' ]; do sleep 0.02; done\n");
    chmod(npx.c_str(), 0700);
    const std::string spec = m_project + "/tests/users.spec.ts";
    WriteBytes(spec, "import { test } from '@playwright/test';\n"            // 1
                     "for (const user of ['ann', 'bob']) {\n"                // 2
                     "  test(`logs in as ${user}`, async ({ page }) => {\n"  // 3
                     "    await page.goto('/');\n"                           // 4
                     "  });\n"                                               // 5
                     "}\n"                                                   // 6
                     "test('a' + 'b', async () => {\n"                       // 7
                     "  go();\n"                                             // 8
                     "});\n");                                               // 9
    const struct {
        int caret;
        const char* tab;
        int line;
        const char* target; // the file argument's end
        bool named;
    } rows[] = {
        {4, "users.spec.ts:3 ", 3, "users\\.spec\\.ts:3\n", false},
        {8, "ab ", 8, "users\\.spec\\.ts\n", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.caret);
        Hold();
        std::remove(m_dir.file("args").c_str());
        const size_t tabsBefore = RunTabs();
        frame()->RunTestAtLine(FromUtf8(spec), row.caret);
        ASSERT_TRUE(PumpEventsUntil([&] { return RunTabs() > tabsBefore; }, 10000));
        RunPanel* tab = frame()->GetCurrentRun();
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(frame()->GetRunNotebook()->GetPageText(0), row.tab);
        EXPECT_EQ(tab->GetExecution()->m_line, row.line);
        const std::string args = Arguments();
        EXPECT_NE(args.find(row.target), std::string::npos) << args;
        EXPECT_EQ(args.find("\n-g\n") != std::string::npos, row.named) << args;
        Release();
        ASSERT_TRUE(PumpEventsUntil([&] { return Ended(tab); }, 10000));
    }
}

// A runner that prints without end: the window keeps answering, the
// program grows by a bounded amount however long it prints, and Stop shows
// the summary at once.
TEST_F(RunCommands, ARunnerThatFloodsItsOutputNeitherGrowsNorHoldsTheWindow)
{
    Open("Selenium", "RSpec");
    struct Row {
        const char* name;
        const char* body;
    } rows[] = {
        {"yes", "exec yes 'a line that a runner prints again and again'\n"},
        {"a shell loop with failures", "i=0; while :; do i=$((i+1)); echo \"# ./spec/new_spec.rb:$i\"; done\n"},
        {"errors only", "exec yes 'an error line that a runner prints again and again' >&2\n"},
        {"a child of a waiting runner", "yes 'a line that a child of the runner prints' &\nwait\n"},
        // Stop continues a stopped runner so that it takes its polite end.
        {"a stopped runner with a printing child", "yes 'a line that a child prints' &\nkill -STOP $$\nwait\n"},
        {"no line ends", "yes 'words without a line end ' | tr -d '\\n'\n"},
        {"NULs and bytes that are no UTF-8", "exec cat /dev/urandom\n"},
        {"one line of 200 MiB, then waiting", "head -c 209715200 /dev/zero | tr '\\0' x; sleep 300\n"},
        {"carriage returns only", "yes 'progress 42 per cent' | tr '\\n' '\\r'\n"},
        {"NULs only", "exec cat /dev/zero\n"},
        {"both streams at once", "yes 'an output line' &\nexec yes 'an error line' >&2\n"},
        {"one line of 200 MiB on standard error, then waiting",
         "head -c 209715200 /dev/zero | tr '\\0' x >&2; sleep 300\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteStub(m_dir.file("bin/rspec"), row.body);
        PumpEvents(50);
        malloc_trim(0);
        const long long before = testsupport::HeldBytes();
        long long most = before;
        PressF9(m_project + "/spec/new_spec.rb", wxMOD_SHIFT);
        RunPanel* tab = frame()->GetCurrentRun();
        ASSERT_NE(tab, nullptr);
        ASSERT_TRUE(PumpEventsUntil([&] { return !testsupport::RunMarkerOf(tab->GetExecution()->m_process->GetPid()).empty(); }, 5000));
        const std::string marker = testsupport::RunMarkerOf(tab->GetExecution()->m_process->GetPid());
        testsupport::StallMeter meter;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            PumpEvents(100);
            most = std::max(most, testsupport::HeldBytes());
        }
        const long long flooding = meter.LongestMs();
        wxCommandEvent stop(wxEVT_MENU, 2206);
        frame()->ProcessWindowEvent(stop);
        const auto stopped = std::chrono::steady_clock::now();
        ASSERT_TRUE(PumpEventsUntil([&] { return Ended(tab); }, 10000));
        PumpEventsUntil([&] { return tab->GetStatusLabel()->GetLabelText() != "Stopped"; }, 2000);
        const auto shown = std::chrono::steady_clock::now() - stopped;
        most = std::max(most, testsupport::HeldBytes());
        EXPECT_TRUE(tab->GetStatusLabel()->GetLabelText().StartsWith("No test cases found, check test output ("))
            << ToUtf8(tab->GetStatusLabel()->GetLabelText());
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(shown).count(), testsupport::TimeBound(2000.0));
        EXPECT_LT(flooding, testsupport::TimeBound(200.0)) << "the window was held while the runner printed";
        EXPECT_LT(meter.LongestMs(), testsupport::TimeBound(200.0)) << "the window was held at the end";
        EXPECT_LT(most - before, 100LL * 1024 * 1024) << "grew by " << (most - before) / (1024 * 1024) << " MB";
        // All of it is in the run's file, which the tab names.
        const RunEndResult& end = tab->GetExecution()->m_process->GetRunEnd();
        const ShownOutput& flooded = std::string(row.body).find(">&2") != std::string::npos ? end.errorsShown : end.outputShown;
        EXPECT_TRUE(flooded.cut);
        EXPECT_GT(flooded.wholeBytes, 10u * 1024 * 1024);
        EXPECT_TRUE(wxFileExists(flooded.wholeFile));
        EXPECT_TRUE(tab->GetExecution()->m_process->GetOutputBytes().empty());
        EXPECT_TRUE(tab->GetExecution()->m_process->GetErrorBytes().empty());
        // Nothing of the run is left.
        EXPECT_TRUE(PumpEventsUntil([&] { return FindMarkedProcesses(marker).empty(); }, 3000)) << marker;
    }
}

// Stop shows the summary within two seconds however long the runner
// flooded before: the end's search for failure lines through the run's
// file (hundreds of MiB by then) passes the lines that cannot name one.
TEST_F(RunCommands, StopShowsTheSummarySoonAfterALongFlood)
{
    Open("Selenium", "RSpec");
    const struct {
        const char* name;
        const char* body;
        int seconds;
    } rows[] = {
        {"the shortest lines for twenty seconds", "exec yes\n", 20},
        {"lines with a colon and a digit for ten seconds", "exec yes 'at 10:42:07 step 3: still going'\n", 10},
        {"long lines for fifteen seconds", "exec yes 'a line that a runner prints again and again and again'\n", 15},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WriteStub(m_dir.file("bin/rspec"), row.body);
        PumpEvents(50);
        PressF9(m_project + "/spec/new_spec.rb", wxMOD_SHIFT);
        RunPanel* tab = frame()->GetCurrentRun();
        ASSERT_NE(tab, nullptr);
        PumpEventsUntil([] { return false; }, row.seconds * 1000);
        wxCommandEvent stop(wxEVT_MENU, 2206);
        frame()->ProcessWindowEvent(stop);
        const auto stopped = std::chrono::steady_clock::now();
        ASSERT_TRUE(PumpEventsUntil([&] { return Ended(tab); }, 60000));
        PumpEventsUntil([&] { return tab->GetStatusLabel()->GetLabelText() != "Stopped"; }, 60000);
        const long shown = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - stopped).count());
        const RunEndResult& end = tab->GetExecution()->m_process->GetRunEnd();
        std::cout << row.name << ": " << end.outputShown.wholeBytes / (1024 * 1024) << " MiB, the summary after "
                  << shown << " ms" << std::endl;
        EXPECT_TRUE(tab->GetStatusLabel()->GetLabelText().StartsWith("No test cases found, check test output ("));
        EXPECT_LT(shown, testsupport::TimeBound(2000.0));
    }
}

// Three runs of 100 MiB of output each: the memory they took is given back
// once each has ended, while their tabs stay.
TEST_F(RunCommands, LongRunsGiveTheirMemoryBackWhileTheirTabsStay)
{
    Open("Selenium", "RSpec");
    WriteStub(m_dir.file("bin/rspec"),
              "{ echo '# ./spec/new_spec.rb:3'; yes 'a line of output that a runner prints again and again'; } "
              "| head -c 104857600\n");
    PumpEvents(50);
    malloc_trim(0);
    const long long before = testsupport::HeldBytes();
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        PressF9(m_project + "/spec/new_spec.rb", wxMOD_SHIFT);
        RunPanel* tab = frame()->GetCurrentRun();
        ASSERT_NE(tab, nullptr);
        // From the start on (opening the editor and the tab is not the run's).
        testsupport::StallMeter meter;
        ASSERT_TRUE(PumpEventsUntil([&] { return Ended(tab); }, 60000));
        EXPECT_LT(meter.LongestMs(), testsupport::TimeBound(200.0));
        const RunEndResult& end = tab->GetExecution()->m_process->GetRunEnd();
        EXPECT_EQ(end.outputShown.wholeBytes, 104857600u);
        EXPECT_FALSE(tab->GetExecution()->m_errorLines.empty());
    }
    PumpEvents(1500); // the allocator gives back what the ends freed
    malloc_trim(0);
    EXPECT_EQ(RunTabs(), 3u);
    EXPECT_LT(testsupport::HeldBytes() - before, 100LL * 1024 * 1024)
        << "grew by " << (testsupport::HeldBytes() - before) / (1024 * 1024) << " MB";
}

// From the key to the run going the window never stalls: the run is
// launched and its tab (built ahead while the window was idle) shown in the
// key's turn, its running state and the panes' layout on the next, none of
// them holding the event loop past 200 ms, for the first run (the run pane
// shown for it), a run beside an ended tab, a run checked first and a
// test-case run. Building the next run's tab ahead, while the run goes,
// holds the window no longer, and takes neither the focus nor the keys:
// Run Test Case still finds the editor focused and runs the test at the
// caret.
TEST_F(RunCommands, StartingARunNeverStallsTheWindow)
{
    Open("Selenium", "RSpec");
    const std::string file = m_project + "/spec/new_spec.rb";
    WriteBytes(file, "require 'spec_helper'\n"
                     "describe 'Shop' do\n"
                     "  it 'opens' do\n"
                     "    expect(1).to eq(1)\n"
                     "  end\n"
                     "end\n");
    const struct {
        const char* name;
        int modifiers;
        bool check;
        const char* kind;
    } rows[] = {
        {"the first run of the window", wxMOD_SHIFT, false, "test_file"},
        {"a run beside an ended tab", wxMOD_SHIFT, false, "test_file"},
        {"a run checked first", wxMOD_SHIFT, true, "test_file"},
        {"a test-case run", wxMOD_CONTROL | wxMOD_SHIFT, true, "test_case"},
        {"an unchecked test-case run", wxMOD_CONTROL | wxMOD_SHIFT, false, "test_case"},
    };
    ScriptEditor* editor = frame()->OpenFileInEditor(FromUtf8(file), false);
    ASSERT_NE(editor, nullptr);
    frame()->ShowPane("run_pane", false);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Hold();
        frame()->GetConfig()->validateSyntaxBeforeExecution = row.check;
        editor->GotoLine(2);
        editor->SetFocus();
        {
            // The window idle, as before a key the user presses; the next
            // run's tab is built meanwhile.
            testsupport::StallMeter idle;
            PumpEvents(2500);
            EXPECT_LT(idle.LongestMs(), testsupport::TimeBound(200.0)) << "building a tab ahead held the window";
        }
        const size_t tabs = RunTabs();
        testsupport::StallMeter stalls;
        wxUIActionSimulator keys;
        testsupport::StallMeter::AsTestInput([&] { keys.Char(WXK_F9, row.modifiers); });
        ASSERT_TRUE(PumpEventsUntil([&] { return RunTabs() > tabs; }, 10000)) << "no run started";
        RunPanel* tab = frame()->GetCurrentRun();
        ASSERT_NE(tab, nullptr);
        // The running state and the panes' layout come on the next turn.
        ASSERT_TRUE(PumpEventsUntil([&] { return frame()->IsPaneShown("run_pane") && tab->IsExecuting(); }, 5000));
        PumpEvents(100);
        EXPECT_LT(stalls.LongestMs(), testsupport::TimeBound(200.0));
        std::cout << row.name << ": longest stall " << stalls.LongestMs() << " ms" << std::endl;
        EXPECT_TRUE(tab->IsShown());
        EXPECT_TRUE(tab->IsEnabled());
        EXPECT_EQ(tab->GetExecutionType(), row.kind);
        if (std::string(row.kind) == "test_file")
            EXPECT_EQ(tab->GetTargetText(), FromUtf8(file));
        else
            EXPECT_NE(tab->GetTargetText().Find("opens"), wxNOT_FOUND) << tab->GetTargetText();
        EXPECT_EQ(frame()->GetStatusBar()->GetStatusText(0), "Test execution in progress ...");
        Release();
        ASSERT_TRUE(PumpEventsUntil([&] { return Ended(tab); }, 10000));
    }
}

// Two runs flood at once (a file run and a folder run beside it), and each
// is closed with Close Run while it floods: the memory stays bounded, the
// closed run's processes go while the other run goes on, and nothing of
// either run is left.
TEST_F(RunCommands, TwoFloodingRunsClosedWhileTheyFloodLeaveNothing)
{
    Open("Selenium", "RSpec");
    WriteStub(m_dir.file("bin/rspec"), "yes 'a line that a runner prints' &\nexec yes 'an error line' >&2\n");
    PumpEvents(50);
    malloc_trim(0);
    const long long before = testsupport::HeldBytes();
    long long most = before;
    PressF9(m_project + "/spec/new_spec.rb", wxMOD_SHIFT);
    RunPanel* fileRun = frame()->GetCurrentRun();
    ASSERT_NE(fileRun, nullptr);
    frame()->RunAllSpecsInFolder(FromUtf8(m_project + "/spec"));
    RunPanel* folderRun = frame()->GetCurrentRun();
    ASSERT_NE(folderRun, fileRun);
    std::vector<std::string> markers;
    for (RunPanel* tab : {fileRun, folderRun}) {
        // Its runner's id, once the run has started it (a run starts in
        // short turns of the window).
        std::string marker;
        ASSERT_TRUE(PumpEventsUntil(
            [&] {
                const auto* process = tab->GetExecution()->m_process;
                return process && !(marker = testsupport::RunMarkerOf(process->GetPid())).empty();
            },
            5000));
        markers.push_back(marker);
    }
    ASSERT_NE(markers[0], markers[1]);
    const auto flood = [&](int seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until) {
            PumpEvents(100);
            most = std::max(most, testsupport::HeldBytes());
        }
    };
    flood(6);
    // Close Run on each tab in turn, selected as a click selects it, the
    // other still flooding.
    RunPanel* tabs[] = {fileRun, folderRun};
    for (size_t closing = 0; closing < 2; ++closing) {
        SCOPED_TRACE(closing);
        const int page = frame()->GetRunNotebook()->FindPage(tabs[closing]);
        ASSERT_NE(page, wxNOT_FOUND);
        frame()->GetRunNotebook()->SetSelection(static_cast<size_t>(page));
        PumpEvents(50);
        const size_t count = RunTabs();
        wxCommandEvent close(wxEVT_MENU, 2205);
        frame()->ProcessWindowEvent(close);
        EXPECT_EQ(RunTabs(), count - 1);
        EXPECT_TRUE(PumpEventsUntil([&] { return FindMarkedProcesses(markers[closing]).empty(); }, 4000))
            << markers[closing];
        if (closing == 0)
            EXPECT_FALSE(FindMarkedProcesses(markers[1]).empty()) << "the other run goes on";
        flood(2);
    }
    // (The window's stalls are bounded by the one-run flood test: two runs
    // flooding at full speed load more processors than a shared machine has.)
    EXPECT_LT(most - before, 100LL * 1024 * 1024) << "grew by " << (most - before) / (1024 * 1024) << " MB";
    EXPECT_FALSE(frame()->GetRunLock().IsBusy());
    for (const std::string& marker : markers)
        EXPECT_TRUE(FindMarkedProcesses(marker).empty()) << marker;
}
