// The program ended by a signal (a logout, a closed terminal, kill) ends its
// runs first: a child of this test binary starts the application as the
// program does, runs a test whose runner waits in a child of its own, and
// enters the event loop; the test sends the signal and looks in /proc for
// anything of the run.
#include "MainFrame.h"
#include "SolvantaApp.h"
#include "executors/TestExecution.h"
#include "helpers/ProcessTree.h"
#include "helpers/Utf8.h"
#include "models/ProjectTemplates.h"
#include "settings/AppConfig.h"
#include "support/ChildTestRun.h"
#include "support/EnvVarOverride.h"
#include "support/GuiTestSupport.h"
#include "support/RunMarker.h"
#include "support/TestSupport.h"
#include "views/panes/RunPanel.h"

#include <gtest/gtest.h>
#include <wx/cmdline.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

using testsupport::PumpEventsUntil;

namespace {

const char* const kFolderVariable = "SOLVANTA_SIGNAL_TEST_DIR";
const char* const kBoxVariable = "SOLVANTA_SIGNAL_TEST_BOX";

SolvantaApp& App()
{
    return *static_cast<SolvantaApp*>(wxApp::GetInstance());
}

// Everything of the run, killed: a failing check must not leave a runner
// waiting for five minutes.
void KillWhatIsLeft(const std::string& marker)
{
    for (const ProcessEntry& process : FindRunProcesses({}, 0, marker))
        kill(process.pid, SIGKILL);
}

} // namespace

// Run only as the child of the test below (it sets the folder and asks for
// disabled tests): the application's start with a project named on the
// command line, a file run, then the event loop until something ends it.
TEST(SignalEnd, DISABLED_ChildRunsATestUntilEnded)
{
    const char* folder = std::getenv(kFolderVariable);
    ASSERT_NE(folder, nullptr);
    const std::string dir = folder;
    testsupport::EnvVarOverride xdg("XDG_CONFIG_HOME", FromUtf8(dir + "/cfg"));
    testsupport::MakeDirs(dir + "/bin");
    const std::string stub = dir + "/bin/rspec";
    testsupport::WriteBytes(stub, "#!/bin/sh\nsleep 300\n");
    chmod(stub.c_str(), 0700);
    testsupport::MakeDirs(dir + "/shop");
    const wxString project = FromUtf8(dir + "/shop/shop.tpr");
    ASSERT_TRUE(CreateNewProject("Shop", project, "Selenium", "RSpec", "http://127.0.0.1:9/", 1, false, false));
    {
        std::unique_ptr<AppConfig> config(AppConfig::CreateDefault());
        config->showTipAtStartup = false;
        config->checkUpdatesAtStartup = false;
        config->validateSyntaxBeforeExecution = false;
        config->testExecutionPath = FromUtf8(dir + "/bin:/usr/bin:/bin");
        ASSERT_TRUE(config->Save());
    }
    std::wstring program = L"solvanta";
    std::wstring start = project.ToStdWstring();
    wxChar* args[] = {program.data(), start.data(), nullptr};
    wxCmdLineParser parser(2, args);
    App().OnInitCmdLine(parser);
    ASSERT_EQ(parser.Parse(false), 0);
    App().OnCmdLineParsed(parser);
    ASSERT_TRUE(App().OnInit());
    MainFrame* frame = App().GetMainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->GetProject(), nullptr);

    frame->RunTestFile(FromUtf8(dir + "/shop/spec/new_spec.rb"));
    ASSERT_NE(frame->GetCurrentRun(), nullptr);
    const long runner = static_cast<long>(frame->GetCurrentRun()->GetExecution()->m_processId);
    std::string marker;
    ASSERT_TRUE(PumpEventsUntil([&] { return !(marker = testsupport::RunMarkerOf(runner)).empty(); }, 10000));
    // Written whole, then renamed: the test never reads half a marker.
    testsupport::WriteBytes(dir + "/marker.part", marker);
    ASSERT_EQ(std::rename((dir + "/marker.part").c_str(), (dir + "/marker").c_str()), 0);

    // Asked for: a modal box is open over the window when the signal comes.
    // Ours is cancelled; the toolkit's native one is answered by a key
    // three seconds after it opened, and the window waits for it.
    const std::string box = std::getenv(kBoxVariable) ? std::getenv(kBoxVariable) : "";
    int answer = wxID_NONE;
    wxTimer escape;
    escape.Bind(wxEVT_TIMER, [](wxTimerEvent&) { wxUIActionSimulator().Char(WXK_ESCAPE); });
    if (!box.empty())
        wxTheApp->CallAfter([&] {
            testsupport::WriteBytes(dir + "/box", "open");
            if (box == "native") {
                wxMessageDialog native(frame, "Waiting", "Box", wxOK | wxCANCEL);
                escape.StartOnce(3000);
                answer = native.ShowModal();
            } else {
                wxDialog own(frame, wxID_ANY, "Box");
                answer = own.ShowModal();
            }
            std::printf("the box was answered\n");
        });
    wxTheApp->MainLoop();
    std::printf("the event loop has ended\n");
    if (!box.empty())
        EXPECT_EQ(answer, wxID_CANCEL);
    // The window was closed, not left for the toolkit's clean-up.
    wxTheApp->ProcessIdle();
    EXPECT_EQ(App().GetMainFrame(), nullptr);
}

TEST(SignalEnd, EndsEveryRunBeforeTheProgramEnds)
{
    const struct {
        int signal;
        const char* box; // a modal box open when it comes: ours, or a native one
    } cases[] = {{SIGTERM, ""}, {SIGINT, ""}, {SIGHUP, ""}, {SIGTERM, "own"}, {SIGTERM, "native"}};
    for (const auto& c : cases) {
        const int signal = c.signal;
        SCOPED_TRACE(std::string(strsignal(signal)) + " " + c.box);
        testsupport::TempDir dir;
        const std::string out = dir.file("out");
        std::vector<std::pair<std::string, std::string>> environment = {
            {kFolderVariable, dir.path()}, {"GTEST_ALSO_RUN_DISABLED_TESTS", "1"}};
        if (*c.box)
            environment.emplace_back(kBoxVariable, c.box);
        const pid_t child =
            testsupport::StartTestsInChild("SignalEnd.DISABLED_ChildRunsATestUntilEnded", environment, out);
        ASSERT_GT(child, 0);
        std::string marker;
        const bool running = PumpEventsUntil(
            [&] {
                marker = testsupport::ReadBytes(dir.file("marker"));
                return !marker.empty() && (!*c.box || !testsupport::ReadBytes(dir.file("box")).empty());
            },
            60000);
        if (!running) {
            kill(child, SIGKILL);
            FAIL() << testsupport::WaitForTestsInChild(child, out, 10).output;
        }
        EXPECT_FALSE(FindRunProcesses({}, 0, marker).empty());

        kill(child, signal);
        EXPECT_TRUE(PumpEventsUntil([&] { return FindRunProcesses({}, 0, marker).empty(); }, 5000))
            << FindRunProcesses({}, 0, marker).size() << " processes of the run left";
        const testsupport::ChildTestRun ended = testsupport::WaitForTestsInChild(child, out, 20);
        KillWhatIsLeft(marker);
        EXPECT_FALSE(ended.timedOut);
        EXPECT_TRUE(ended.AllPassed(1)) << "exit " << ended.exitCode << "\n" << ended.output;
        EXPECT_NE(ended.output.find("Ending on signal " + std::to_string(signal) + "\n"), std::string::npos)
            << ended.output;
        EXPECT_NE(ended.output.find("the event loop has ended\n"), std::string::npos) << ended.output;
        if (*c.box) // the window went only after the box
            EXPECT_LT(ended.output.find("the box was answered\n"), ended.output.find("the event loop has ended\n"))
                << ended.output;
    }
}
