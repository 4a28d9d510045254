// What the window started never outlives what ended it: a runner killed
// from outside (its tab says by which signal, and what it left ends as Stop
// ends it), File > Exit during a run, after a run that left a daemon, and
// while a slow program the window waits for (the check before a run, the
// framework's version) still goes; such a program never holds the window.
// Stub runners start the leftovers; /proc says what is left.
#include "MainFrame.h"
#include "executors/ExecutionProcess.h"
#include "executors/RunEnd.h"
#include "executors/ResultFiles.h"
#include "executors/RunLock.h"
#include "executors/TestExecution.h"
#include "executors/TestExecutor.h"
#include "helpers/app/AppInfo.h"
#include "helpers/files/Folders.h"
#include "helpers/process/ProcessStart.h"
#include "helpers/process/ProcessTree.h"
#include "helpers/text/Utf8.h"
#include "models/ProjectTemplates.h"
#include "settings/AppConfig.h"
#include "support/EnvVarOverride.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/ResidentMemory.h"
#include "support/RunMarker.h"
#include "support/StallMeter.h"
#include "support/StderrCapture.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"
#include "views/controls/WrappedHtmlWindow.h"
#include "views/editor/ScriptEditor.h"
#include "views/panes/RunPanel.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/filefn.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include <malloc.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

using testsupport::MakeDirs;
using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

std::string SessionMarker()
{
    return std::string(kRunMarkerVariable) + "=" + SessionRunMarkerValue();
}

// A failing check must not leave processes for five minutes, nor for the
// next case to find.
void KillWhatIsLeft(const std::string& marker)
{
    for (const ProcessEntry& process : FindMarkedProcesses(marker))
        kill(process.pid, SIGKILL);
    PumpEventsUntil([&] { return FindMarkedProcesses(marker).empty(); }, 3000);
}

void WriteProgram(const std::string& path, const std::string& body)
{
    WriteBytes(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0700);
}

// Leftovers a runner may start: each holds the run's pipes unless said.
const char* const kBackground = "sleep 300 &\n";
const char* const kOwnSession = "setsid sleep 300 &\n";
const char* const kDeafToTerm = "sh -c \"trap '' TERM; exec sleep 300\" &\n";
const char* const kStopped = "sleep 300 & kill -STOP $!\n";
const char* const kPrinting = "yes 'a line a leftover prints' &\n";
const char* const kDeafDaemon = "(setsid sh -c \"trap '' TERM; exec sleep 300\" >/dev/null 2>&1 </dev/null &)\n";

bool Ended(RunPanel* tab)
{
    return tab && tab->GetExecution() && tab->GetExecution()->m_process &&
           tab->GetExecution()->m_process->HasEnded() && tab->GetExecution()->m_process->GetRunEnd().ended;
}

class HostileProcessEnd : public ::testing::Test {
protected:
    void Project(const char* test, const char* syntax)
    {
        MakeDirs(m_dir.file("bin"));
        m_project = m_dir.file("shop");
        MakeDirs(m_project);
        ASSERT_TRUE(CreateNewProject("Shop", FromUtf8(m_project + "/shop.tpr"), test, syntax, "http://127.0.0.1:9/", 1,
                                     false, false));
    }
    void Configure(bool check, bool verify)
    {
        AppConfig config;
        config.Load();
        config.testExecutionPath = FromUtf8(m_dir.file("bin") + ":/usr/bin:/bin");
        config.openRecentProjectFilesOnLoadingProject = false;
        config.verifyFrameworkOnLoadProject = verify;
        config.validateSyntaxBeforeExecution = check;
        config.confirmOnExit = false;
        config.checkUpdatesAtStartup = false;
        config.showTipAtStartup = false;
        config.Save();
    }
    // A file the stub touches once it has started what it starts.
    std::string Said(const char* what) const { return m_dir.file(what); }

    TempDir m_dir;
    std::string m_project;
    testsupport::ModalBoxRecorder m_boxes;
    testsupport::StdoutCapture m_out;
};

} // namespace

// kill -9 (or another signal) from outside on a runner that left processes
// behind: the tab says the runner was ended by that signal, not that it
// finished, and what it left goes as Stop ends it, within Stop's grace.
TEST_F(HostileProcessEnd, ARunnerKilledFromOutsideSaysSoAndLeavesNothing)
{
    const struct {
        const char* name;
        std::string leftovers;
        int signal;
        // A folder run is started in the very turn the killed runner has
        // been reaped, before the window has handled its end.
        bool runBesideAtOnce = false;
    } rows[] = {
        {"a child in the background", kBackground, SIGKILL},
        {"a child in a session of its own", kOwnSession, SIGKILL},
        {"a child deaf to SIGTERM", kDeafToTerm, SIGKILL},
        {"a stopped child", kStopped, SIGKILL},
        {"a child that keeps printing to the run's pipe", kPrinting, SIGKILL},
        {"a daemon deaf to SIGTERM, detached", kDeafDaemon, SIGKILL},
        {"all of them", std::string(kBackground) + kOwnSession + kDeafToTerm + kDeafDaemon, SIGKILL},
        {"the runner ended by SIGTERM", std::string(kBackground) + kDeafToTerm, SIGTERM},
        {"the runner ended by SIGABRT", std::string(kOwnSession) + kPrinting, SIGABRT},
        {"a run started beside before the end was handled", std::string(kBackground) + kDeafDaemon, SIGKILL, true},
    };
    Project("Selenium", "RSpec");
    testsupport::MainWindowFixture window([this] { Configure(false, false); });
    MainFrame* frame = window.frame();
    frame->OpenProject(FromUtf8(m_project + "/shop.tpr"));
    ASSERT_NE(frame->GetProject(), nullptr);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::remove(Said("started").c_str());
        // Waits in `wait`, so that its end is the signal's.
        WriteProgram(m_dir.file("bin/rspec"), "echo 'runner going'\n" + row.leftovers + "touch '" + Said("started") +
                                                  "'\nwhile :; do sleep 1; done\n");
        frame->RunTestFile(FromUtf8(m_project + "/spec/new_spec.rb"));
        ASSERT_TRUE(PumpEventsUntil([&] { return wxFileExists(FromUtf8(Said("started"))); }, 10000));
        RunPanel* tab = frame->GetCurrentRun();
        ASSERT_NE(tab, nullptr);
        const long runner = tab->GetExecution()->m_process->GetPid();
        const std::string marker = testsupport::RunMarkerOf(runner);
        ASSERT_FALSE(marker.empty());
        PumpEvents(200);
        ASSERT_GE(FindRunProcesses({}, 0, marker).size(), 2u);

        testsupport::StallMeter meter;
        ASSERT_EQ(kill(static_cast<pid_t>(runner), row.signal), 0);
        RunPanel* beside = nullptr;
        if (row.runBesideAtOnce) {
            // Reaped off the window's thread: gone from /proc, its end
            // waiting in the window's queue.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (wxDirExists(wxString::Format("/proc/%ld", runner)) && std::chrono::steady_clock::now() < until)
                wxMilliSleep(5);
            std::remove(Said("started").c_str());
            frame->RunAllSpecsInFolder(FromUtf8(m_project + "/spec"));
            beside = frame->GetCurrentRun();
        }
        const bool ended = PumpEventsUntil([&] { return Ended(tab); }, 10000);
        const bool nothingLeft = PumpEventsUntil([&] { return FindRunProcesses({}, 0, marker).empty(); }, 8000);
        const size_t left = FindRunProcesses({}, 0, marker).size();
        KillWhatIsLeft(marker);
        if (beside && beside != tab) {
            PumpEventsUntil([&] { return wxFileExists(FromUtf8(Said("started"))); }, 10000);
            beside->KillExecution();
            PumpEventsUntil([&] { return Ended(beside); }, 10000);
        }
        ASSERT_TRUE(ended) << "the tab never saw its runner end";
        EXPECT_TRUE(nothingLeft) << left << " processes of the run left";
        const wxString summary = tab->GetStatusLabel()->GetLabelText();
        EXPECT_NE(summary.Find(wxString::Format("the runner was ended by signal %d", row.signal)), wxNOT_FOUND)
            << ToUtf8(summary);
        EXPECT_FALSE(summary.StartsWith("Done")) << ToUtf8(summary);
        EXPECT_FALSE(tab->WasStopped());
        EXPECT_FALSE(frame->GetRunLock().IsBusy());
        EXPECT_LE(meter.LongestMs(), testsupport::TimeBound(200)) << "the window was held at the end";
    }
}

// File > Exit whatever goes: a run with leftovers of every kind, a run that
// ended and left a daemon deaf to SIGTERM, a check before a run that waits
// for ever, the framework's version asked of a runner that never answers.
// The slow program never holds the window while it goes; at the exit the
// window goes and so does every process of the session.
TEST_F(HostileProcessEnd, ExitEndsEverythingTheWindowStarted)
{
    enum class Start { Run, RunThatEnds, CheckedRun, OpenOnly, UiMode, FeatureSteps };
    const struct {
        const char* name;
        const char* test;
        const char* syntax;
        const char* file;    // the file run, in the project
        const char* program; // the stub in bin/ and its text; it touches "going"
        std::string body;
        Start start;
    } rows[] = {
        {"a run with leftovers of every kind", "Selenium", "RSpec", "spec/new_spec.rb", "rspec",
         std::string(kBackground) + kOwnSession + kDeafToTerm + kStopped + kDeafDaemon +
             "touch \"$D/going\"\nwhile :; do sleep 1; done\n",
         Start::Run},
        {"a run that ended leaving a daemon", "Selenium", "RSpec", "spec/new_spec.rb", "rspec",
         std::string(kDeafDaemon) + "touch \"$D/going\"\n", Start::RunThatEnds},
        {"a flooding run", "Selenium", "RSpec", "spec/new_spec.rb", "rspec",
         std::string(kPrinting) + "touch \"$D/going\"\nexec yes 'an error line' >&2\n", Start::Run},
        {"the Playwright check before a run that never ends", "Playwright", "PlaywrightTest", "tests/new.spec.ts",
         "npx", "case \"$*\" in *--list*) touch \"$D/going\"; sleep 300;; esac\n", Start::CheckedRun},
        {"the Ruby check before a run that never ends", "Selenium", "RSpec", "spec/new_spec.rb", "ruby",
         "touch \"$D/going\"; sleep 300\n", Start::CheckedRun},
        {"the framework's version that never comes", "Selenium", "RSpec", "spec/new_spec.rb", "rspec",
         "case \"$*\" in *--version*|*-v*) touch \"$D/going\"; " + std::string(kDeafToTerm) + "sleep 300;; esac\n",
         Start::OpenOnly},
        {"Playwright's UI mode with a server it left", "Playwright", "PlaywrightTest", "tests/new.spec.ts", "npx",
         "case \"$*\" in *--ui*) " + std::string(kDeafDaemon) + "touch \"$D/going\"; exec sleep 300;; esac\n",
         Start::UiMode},
        {"the dry run of Create Feature Steps that never ends", "Selenium", "Cucumber", "features/shop.feature",
         "cucumber", "case \"$*\" in *-d*) touch \"$D/going\"; " + std::string(kOwnSession) + "sleep 300;; esac\n",
         Start::FeatureSteps},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        TempDir home;
        testsupport::EnvVarOverride xdg("XDG_CONFIG_HOME", home.wpath());
        GetUserDataFolder();
        MakeDirs(dir.file("bin"));
        const std::string project = dir.file("shop");
        MakeDirs(project);
        ASSERT_TRUE(CreateNewProject("Shop", FromUtf8(project + "/shop.tpr"), row.test, row.syntax,
                                     "http://127.0.0.1:9/", 1, false, false));
        MakeDirs(project + "/node_modules"); // a JavaScript project's packages, as npm leaves them
        for (const char* runner : {"rspec", "npx"})
            WriteProgram(dir.file(std::string("bin/") + runner), "while :; do sleep 1; done\n");
        WriteProgram(dir.file(std::string("bin/") + row.program), "D='" + dir.path() + "'\n" + row.body);
        {
            AppConfig config;
            config.Load();
            config.testExecutionPath = FromUtf8(dir.file("bin") + ":/usr/bin:/bin");
            config.openRecentProjectFilesOnLoadingProject = false;
            config.verifyFrameworkOnLoadProject = row.start == Start::OpenOnly;
            config.validateSyntaxBeforeExecution = row.start == Start::CheckedRun;
            config.confirmOnExit = false;
            config.checkUpdatesAtStartup = false;
            config.showTipAtStartup = false;
            ASSERT_TRUE(config.Save());
        }
        wxWeakRef<MainFrame> frame(new MainFrame(GetAppName()));
        frame->Show();
        PumpEvents(50);
        frame->OpenProject(FromUtf8(project + "/shop.tpr"));
        ASSERT_NE(frame->GetProject(), nullptr);
        if (row.start == Start::FeatureSteps) {
            WriteBytes(project + "/" + row.file, "Feature: shop\n  Scenario: buying\n    Given a step nobody wrote\n");
            ScriptEditor* editor = frame->OpenFileInEditor(FromUtf8(project + "/" + row.file), false);
            ASSERT_NE(editor, nullptr);
            editor->GotoLine(2);
            editor->CreateFeatureSteps();
        } else if (row.start == Start::UiMode)
            NpxPlaywrightExecutor::Instance().ExecuteInUIMode(frame, FromUtf8(project + "/" + row.file),
                                                              ToUtf8(frame->GetTestExecutionPath()));
        else if (row.start != Start::OpenOnly)
            frame->RunTestFile(FromUtf8(project + "/" + row.file));
        const bool going = PumpEventsUntil([&] { return wxFileExists(dir.wfile("going")); }, 15000);
        if (row.start == Start::RunThatEnds)
            PumpEventsUntil([&] { return !frame->GetRunLock().IsBusy(); }, 10000);
        // From the moment the program goes: the window answers meanwhile.
        long held = 0;
        {
            testsupport::StallMeter meter;
            PumpEvents(3000);
            held = meter.LongestMs();
        }
        const size_t before = FindMarkedProcesses(SessionMarker()).size();

        wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
        frame->ProcessWindowEvent(exit);
        const bool gone = PumpEventsUntil([&] { return !frame; }, 10000);
        const bool nothingLeft = PumpEventsUntil([] { return FindMarkedProcesses(SessionMarker()).empty(); }, 3000);
        std::vector<std::string> left;
        for (const ProcessEntry& process : FindMarkedProcesses(SessionMarker()))
            left.push_back(std::to_string(process.pid) + " " +
                           ReadBytes("/proc/" + std::to_string(process.pid) + "/cmdline"));
        KillWhatIsLeft(SessionMarker());
        if (frame)
            frame->Destroy();
        PumpEvents(50);
        ASSERT_TRUE(going) << "the stub never started";
        EXPECT_GT(before, 0u);
        EXPECT_TRUE(gone) << "the window stayed";
        EXPECT_TRUE(nothingLeft) << left.size() << " processes of the session left, first: "
                                 << (left.empty() ? "" : left[0]);
        EXPECT_LE(held, testsupport::TimeBound(200)) << "the window was held while the program went";
    }
}

// Many runs flooding side by side in their tabs: the program's memory
// stays bounded while they print and once Close All has ended them, and
// nothing of any of them is left.
TEST_F(HostileProcessEnd, ManyFloodingTabsStayBoundedAndLeaveNothing)
{
    Project("Selenium", "RSpec");
    MakeDirs(m_project + "/spec/a");
    MakeDirs(m_project + "/spec/b");
    MakeDirs(m_project + "/spec/c");
    WriteProgram(m_dir.file("bin/rspec"), "yes 'an output line of a run among many' &\n"
                                          "printf '%0100000d' 0 | tr 0 x >&2 &\n"
                                          "exec yes 'progress 42 per cent' | tr '\\n' '\\r'\n");
    testsupport::MainWindowFixture window([this] { Configure(false, false); });
    MainFrame* frame = window.frame();
    frame->OpenProject(FromUtf8(m_project + "/shop.tpr"));
    ASSERT_NE(frame->GetProject(), nullptr);
    PumpEvents(100);
    malloc_trim(0);
    const long long before = testsupport::HeldBytes();
    long long most = before;
    frame->RunTestFile(FromUtf8(m_project + "/spec/new_spec.rb"));
    for (const char* folder : {"spec", "spec/a", "spec/b", "spec/c"}) {
        frame->RunAllSpecsInFolder(FromUtf8(m_project + "/" + folder));
        PumpEvents(100);
    }
    PumpEvents(500);
    ASSERT_GE(frame->GetRunNotebook()->GetPageCount(), 5u);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        PumpEvents(100);
        most = std::max(most, testsupport::HeldBytes());
    }
    const size_t going = FindMarkedProcesses(SessionMarker()).size();
    frame->GetRunNotebook()->DeleteAllPages();
    const bool nothingLeft = PumpEventsUntil([] { return FindMarkedProcesses(SessionMarker()).empty(); }, 8000);
    KillWhatIsLeft(SessionMarker());
    PumpEventsUntil([&] { return !frame->GetRunLock().IsBusy(); }, 5000);
    // The closed runs' ends finish on workers: their memory comes back
    // once they have, within a few seconds.
    PumpEventsUntil([&] {
        malloc_trim(0);
        return testsupport::HeldBytes() - before < 60LL * 1024 * 1024;
    }, 5000);
    EXPECT_GE(going, 10u);
    EXPECT_TRUE(nothingLeft);
    EXPECT_LT(most - before, 100LL * 1024 * 1024) << "grew by " << (most - before) / (1024 * 1024) << " MB";
    EXPECT_LT(testsupport::HeldBytes() - before, 60LL * 1024 * 1024)
        << "kept " << (testsupport::HeldBytes() - before) / (1024 * 1024) << " MB";
}

// Stop while the check before a run waits on a checker that never answers:
// the checker ends with what it started, the run it waited for never
// starts, and the next run may start at once; Stop also ends the check
// when an earlier run's ended tab is in front.
TEST_F(HostileProcessEnd, StopEndsTheCheckBeforeARunAndTheRunNeverStarts)
{
    const struct {
        const char* name;
        const char* test;
        const char* syntax;
        const char* file;
        const char* checker;
        std::string body;
        bool earlierTab;
    } rows[] = {
        {"Playwright's listing", "Playwright", "PlaywrightTest", "tests/new.spec.ts", "npx",
         "case \"$*\" in *--list*) touch \"$D/going\"; " + std::string(kOwnSession) + "sleep 300;; *) echo ran > \"$D/ran\";; esac\n",
         false},
        {"Ruby's check", "Selenium", "RSpec", "spec/new_spec.rb", "ruby",
         "touch \"$D/going\"; " + std::string(kDeafToTerm) + "sleep 300\n", false},
        {"Ruby's check, an ended run's tab in front", "Selenium", "RSpec", "spec/new_spec.rb", "ruby",
         "touch \"$D/going\"; sleep 300\n", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        MakeDirs(dir.file("bin"));
        const std::string project = dir.file("shop");
        MakeDirs(project + "/node_modules");
        ASSERT_TRUE(CreateNewProject("Shop", FromUtf8(project + "/shop.tpr"), row.test, row.syntax,
                                     "http://127.0.0.1:9/", 1, false, false));
        WriteProgram(dir.file("bin/rspec"), "echo ran > '" + dir.file("ran") + "'\n");
        WriteProgram(dir.file(std::string("bin/") + row.checker), "D='" + dir.path() + "'\n" + row.body);
        testsupport::MainWindowFixture window([&] {
            AppConfig config;
            config.Load();
            config.testExecutionPath = FromUtf8(dir.file("bin") + ":/usr/bin:/bin");
            config.openRecentProjectFilesOnLoadingProject = false;
            config.verifyFrameworkOnLoadProject = false;
            config.validateSyntaxBeforeExecution = !row.earlierTab;
            config.Save();
        });
        MainFrame* frame = window.frame();
        frame->OpenProject(FromUtf8(project + "/shop.tpr"));
        ASSERT_NE(frame->GetProject(), nullptr);
        const std::string file = project + "/" + row.file;
        if (row.earlierTab) {
            frame->RunTestFile(FromUtf8(file));
            ASSERT_TRUE(PumpEventsUntil([&] { return Ended(frame->GetCurrentRun()); }, 10000));
            std::remove(dir.file("ran").c_str());
            frame->GetConfig()->validateSyntaxBeforeExecution = true;
        }
        const size_t tabs = frame->GetRunNotebook()->GetPageCount();
        frame->RunTestFile(FromUtf8(file));
        ASSERT_TRUE(PumpEventsUntil([&] { return wxFileExists(dir.wfile("going")); }, 15000));
        PumpEvents(300);
        ASSERT_FALSE(FindMarkedProcesses(SessionMarker()).empty());

        wxCommandEvent stop(wxEVT_MENU, 2206);
        frame->ProcessWindowEvent(stop);
        const bool checkerGone =
            PumpEventsUntil([] { return FindMarkedProcesses(SessionMarker()).empty(); }, 3000);
        const bool free = !frame->GetRunLock().IsBusy();
        KillWhatIsLeft(SessionMarker());
        PumpEvents(1000);
        EXPECT_TRUE(checkerGone) << "the checker goes on after Stop";
        EXPECT_TRUE(free) << "the next run must wait for a check that was stopped";
        EXPECT_EQ(frame->GetRunNotebook()->GetPageCount(), tabs) << "the stopped run started";
        EXPECT_FALSE(wxFileExists(dir.wfile("ran"))) << "the stopped run started";
        // The next run starts at once.
        frame->GetConfig()->validateSyntaxBeforeExecution = false;
        const size_t boxes = m_boxes.boxes().size();
        frame->RunTestFile(FromUtf8(file));
        EXPECT_TRUE(PumpEventsUntil([&] { return frame->GetRunNotebook()->GetPageCount() > tabs; }, 5000));
        EXPECT_EQ(m_boxes.boxes().size(), boxes);
        PumpEventsUntil([&] { return !frame->GetRunLock().IsBusy(); }, 10000);
        KillWhatIsLeft(SessionMarker());
    }
}

// Ended tabs keep what they show, not what their runs printed: ten tabs of
// runs that each printed 15 MB (failure lines by the hundred thousand, long
// lines, carriage returns) stay open, each looked at in its Styled view, and
// the program holds less than 100 MB more than before the first. Showing a
// Styled view lays out a bounded page: the window is not held.
TEST_F(HostileProcessEnd, TenLookedAtTabsOfFloodsStayBounded)
{
    Project("Selenium", "RSpec");
    WriteProgram(m_dir.file("bin/rspec"),
                 "awk 'BEGIN{for(i=1;i<=250000;i++){printf \"# ./spec/new_spec.rb:%d\\n\", i%40+1;"
                 " printf \"# ./spec/other%d_spec.rb:%d\\n\", i, i; if(i%1000==0) printf \"%0500d\\r\", i}}'\n"
                 "awk 'BEGIN{for(i=1;i<=200000;i++) printf \"an error line %d\\n\", i}' >&2\n"
                 "echo '3 examples, 3 failures'; exit 1\n");
    testsupport::MainWindowFixture window([this] { Configure(false, false); });
    MainFrame* frame = window.frame();
    frame->OpenProject(FromUtf8(m_project + "/shop.tpr"));
    ASSERT_NE(frame->GetProject(), nullptr);
    ASSERT_NE(frame->OpenFileInEditor(FromUtf8(m_project + "/spec/new_spec.rb"), false), nullptr);
    PumpEvents(200);
    malloc_trim(0);
    const long long before = testsupport::HeldBytes();
    std::vector<RunPanel*> ended;
    for (int run = 0; run < 10; ++run) {
        SCOPED_TRACE(run);
        const size_t tabs = frame->GetRunNotebook()->GetPageCount();
        frame->RunTestFile(FromUtf8(m_project + "/spec/new_spec.rb"));
        ASSERT_TRUE(PumpEventsUntil([&] { return frame->GetRunNotebook()->GetPageCount() > tabs; }, 10000));
        RunPanel* tab = frame->GetCurrentRun();
        ASSERT_TRUE(PumpEventsUntil([&] { return Ended(tab) && !frame->GetRunLock().IsBusy(); }, 60000));
        EXPECT_GT(tab->GetExecution()->m_process->GetRunEnd().outputShown.wholeBytes, 10u * 1024 * 1024);
        // Its failures are all found, up to the bound.
        EXPECT_GE(tab->GetExecution()->m_errorLines.size(), kMaxErrorLines);
        ended.push_back(tab);
    }
    PumpEvents(1500);
    malloc_trim(0);
    const long long grew = testsupport::HeldBytes() - before;
    std::cout << "ten ended tabs hold " << grew / (1024 * 1024) << " MB" << std::endl;
    EXPECT_EQ(frame->GetRunNotebook()->GetPageCount(), 10u);
    EXPECT_LT(grew, 50LL * 1024 * 1024) << "grew by " << grew / (1024 * 1024) << " MB";

    // Each looked at in its Styled view: the end of the output and of
    // standard error, each after the note that links all of it.
    long longestShow = 0;
    for (RunPanel* tab : ended) {
        frame->GetRunNotebook()->SetSelection(static_cast<size_t>(frame->GetRunNotebook()->FindPage(tab)));
        PumpEvents(100);
        const RunEndResult& end = tab->GetExecution()->m_process->GetRunEnd();
        auto* outputs = dynamic_cast<wxNotebook*>(tab->GetStyledView()->GetParent()->GetParent());
        ASSERT_NE(outputs, nullptr);
        {
            testsupport::StallMeter meter;
            ASSERT_TRUE(testsupport::ClickNotebookTab(outputs, 1));
            ASSERT_TRUE(PumpEventsUntil([&] { return !tab->GetStyledView()->ToText().empty(); }, 10000));
            PumpEvents(100);
            longestShow = std::max(longestShow, meter.LongestMs());
        }
        const wxString styled = tab->GetStyledView()->ToText();
        EXPECT_NE(styled.Find("an error line 200000"), wxNOT_FOUND);
        EXPECT_NE(styled.Find("other250000_spec.rb:250000"), wxNOT_FOUND);
        EXPECT_NE(styled.Find(end.outputShown.wholeFile), wxNOT_FOUND);
        EXPECT_NE(styled.Find(end.errorsShown.wholeFile), wxNOT_FOUND);
    }
    PumpEvents(1500);
    malloc_trim(0);
    const long long looked = testsupport::HeldBytes() - before;
    std::cout << "and looked at, " << looked / (1024 * 1024) << " MB" << std::endl;
    EXPECT_LT(looked, 100LL * 1024 * 1024) << "grew by " << looked / (1024 * 1024) << " MB";
    EXPECT_LT(longestShow, testsupport::TimeBound(400.0)) << "showing the Styled view held the window";
}
