// Starting runs in the real main window with stub runners that run until the
// test lets them end: one run at a time, folder runs beside it, the checks
// before a run, and what a test-case run hands the runner.
#include "MainFrame.h"
#include "executors/ExecutionProcess.h"
#include "executors/RunLock.h"
#include "executors/TestExecution.h"
#include "helpers/Utf8.h"
#include "models/ProjectTemplates.h"
#include "settings/AppConfig.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/TestSupport.h"
#include "views/RunPanel.h"
#include "views/ScriptEditor.h"

#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include <sys/stat.h>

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
        for (const char* runner : {"rspec", "cucumber", "pytest", "mocha", "npx"}) {
            const std::string stub = m_dir.file(std::string("bin/") + runner);
            WriteBytes(stub, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + m_dir.file("args") + "'\n"
                             "while [ ! -e '" + m_dir.file("release") + "' ]; do sleep 0.02; done\n");
            chmod(stub.c_str(), 0700);
        }
        m_window = std::make_unique<testsupport::MainWindowFixture>([this] {
            AppConfig config;
            config.Load();
            config.testExecutionPath = FromUtf8(m_dir.file("bin") + ":/usr/bin:/bin");
            config.Save();
        });
        frame()->OpenProject(FromUtf8(m_project + "/shop.tpr"));
        ASSERT_NE(frame()->GetProject(), nullptr);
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

    // Its tab closed, the run still goes on and keeps the lock: two runs
    // would mix their messages.
    frame()->GetRunNotebook()->DeletePage(0);
    PumpEvents(20);
    EXPECT_EQ(frame()->GetCurrentRun(), nullptr);
    frame()->RunTestFile(spec);
    EXPECT_EQ(m_boxes.boxes().size(), 3u);
    EXPECT_EQ(RunTabs(), 0u);

    // Once it has ended the next run starts.
    Release();
    ASSERT_TRUE(PumpEventsUntil([this] { return !frame()->GetRunLock().IsBusy(); }, 10000));
    Hold();
    frame()->RunTestFile(spec);
    EXPECT_EQ(RunTabs(), 1u);
    EXPECT_EQ(m_boxes.boxes().size(), 3u);
    Release();
    ASSERT_TRUE(PumpEventsUntil([this] { return Ended(frame()->GetCurrentRun()); }, 10000));
    EXPECT_FALSE(frame()->GetRunLock().IsBusy());
}

// Close All frees what the closed tabs showed: the record of a run that has
// ended goes at once with its process and output, a running one when its
// runner ends. A process is only ever freed by its record's destructor, so
// a weak handle to it tells both.
TEST_F(RunCommands, ClosedRunTabsFreeTheirRecordsOnceTheirRunsHaveEnded)
{
    Open("Selenium", "RSpec");
    const wxString spec = FromUtf8(m_project + "/spec/new_spec.rb");
    frame()->RunTestFile(spec);
    RunPanel* endedTab = frame()->GetCurrentRun();
    ASSERT_NE(endedTab, nullptr);
    const wxWeakRef<ExecutionProcess> ended(endedTab->GetExecution()->m_process);
    Release();
    ASSERT_TRUE(PumpEventsUntil([&] { return Ended(endedTab); }, 10000));
    Hold();
    frame()->RunTestFile(spec);
    ASSERT_EQ(RunTabs(), 2u);
    RunPanel* runningTab = frame()->GetCurrentRun();
    ASSERT_NE(runningTab, endedTab);
    const wxWeakRef<ExecutionProcess> running(runningTab->GetExecution()->m_process);
    Arguments();

    wxCommandEvent closeAll(wxEVT_MENU, 2602);
    frame()->ProcessWindowEvent(closeAll);
    EXPECT_EQ(RunTabs(), 0u);
    EXPECT_TRUE(PumpEventsUntil([&] { return !ended; }, 5000));
    PumpEvents(100);
    ASSERT_TRUE(running);
    EXPECT_FALSE(running->HasEnded());
    EXPECT_TRUE(frame()->GetRunLock().IsBusy());

    Release();
    EXPECT_TRUE(PumpEventsUntil([&] { return !running; }, 10000));
    EXPECT_FALSE(frame()->GetRunLock().IsBusy());
}

TEST_F(RunCommands, FolderRunGoesBesideAFileRunAndLeavesItsLock)
{
    Open("Selenium", "RSpec");
    frame()->RunTestFile(FromUtf8(m_project + "/spec/new_spec.rb"));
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

TEST_F(RunCommands, RunsThatCannotStartBlockNothing)
{
    Open("Selenium", "RSpec");
    WriteBytes(m_project + "/lib_helper.rb", "def helper; end\n");
    std::string out = Captured([&] { frame()->RunTestFile(FromUtf8(m_project + "/lib_helper.rb")); });
    EXPECT_NE(out.find("ERROR: not supported yet: rb\n"), std::string::npos) << out;
    out = Captured([&] { frame()->RunTestFile(""); });
    EXPECT_FALSE(frame()->GetRunLock().IsBusy());
    EXPECT_EQ(RunTabs(), 0u);

    // No runner on the PATH: one line, no tab, the lock free.
    std::remove(m_dir.file("bin/rspec").c_str());
    frame()->GetConfig()->testExecutionPath = FromUtf8(m_dir.file("bin"));
    out = Captured([&] { frame()->RunTestFile(FromUtf8(m_project + "/spec/new_spec.rb")); });
    EXPECT_NE(out.find("Failed to create process to run test file " + m_project + "/spec/new_spec.rb\n"),
              std::string::npos)
        << out;
    out = Captured([&] { frame()->RunTestAtLine(FromUtf8(m_project + "/spec/new_spec.rb"), 15); });
    EXPECT_NE(out.find("Failed to create process to run test case "), std::string::npos) << out;
    EXPECT_EQ(RunTabs(), 0u);
    EXPECT_FALSE(frame()->GetRunLock().IsBusy());
    EXPECT_TRUE(m_boxes.boxes().empty());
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
    const std::string out = Captured([&] { frame()->RunTestAtLine(FromUtf8(feature), 1); });
    EXPECT_NE(out.find("{RunTestAtLine} Not test case parsed\n"), std::string::npos) << out;
    tab = frame()->GetCurrentRun();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(frame()->GetRunNotebook()->GetPageText(0), "buy ");
    EXPECT_EQ(tab->GetExecution()->m_line, -1);
    EXPECT_EQ(Arguments().find("--lines"), std::string::npos) << Arguments();
}
