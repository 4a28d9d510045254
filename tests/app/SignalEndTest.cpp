// The program ended by a signal (a logout, a closed terminal, kill) ends
// its runs first and exits cleanly: a child of this test binary runs the
// application as wxEntry does (start-up, a run, the event loop, the exit
// and the toolkit's clean-up); the test sends the signal, looks in /proc for
// anything of the run and checks how the child ended. The built program is
// checked as well.
#include "MainFrame.h"
#include "SolvantaApp.h"
#include "executors/ExecutionProcess.h"
#include "executors/TestExecution.h"
#include "executors/TestExecutor.h"
#include "helpers/process/BackgroundCommand.h"
#include "helpers/process/ProcessTree.h"
#include "helpers/text/Utf8.h"
#include "models/ProjectTemplates.h"
#include "settings/AppConfig.h"
#include "support/ChildTestRun.h"
#include "support/EnvVarOverride.h"
#include "support/ProgramAsWxEntry.h"
#include "support/GuiTestSupport.h"
#include "support/RunMarker.h"
#include "support/TestSupport.h"
#include "helpers/ui/AskForText.h"
#include "helpers/ui/MessageBoxes.h"
#include "views/dialogs/AboutSolvantaDialog.h"
#include "views/dialogs/EnvVarDialog.h"
#include "views/dialogs/SettingsDialog.h"
#include "views/dialogs/TipDialog.h"
#include "views/panes/RunPanel.h"

#include <gtest/gtest.h>
#include <wx/cmdline.h>
#include <wx/init.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/html/htmprint.h>
#include <wx/msgdlg.h>
#include <wx/richmsgdlg.h>
#include <wx/timer.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::PumpEventsUntil;

namespace {

const char* const kFolderVariable = "SOLVANTA_SIGNAL_TEST_DIR";
const char* const kBoxVariable = "SOLVANTA_SIGNAL_TEST_BOX";
const char* const kModeVariable = "SOLVANTA_SIGNAL_TEST_MODE";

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

// What the caller of a box got, as the child prints it: "the box was
// answered with Cancel"; a caller that cannot tell Cancel from another
// answer (a Yes/No question's No) prints no answer.
void SayAnswered(int code)
{
    const std::string answer = code == wxID_CANCEL ? "Cancel"
                               : code == wxID_OK   ? "OK"
                               : code == wxID_YES  ? "Yes"
                               : code == wxID_NO   ? "No"
                                                   : std::to_string(code);
    std::printf("the box was answered with %s\n", answer.c_str());
}

void SayAnswered()
{
    std::printf("the box was answered\n");
}

// The kinds of box the window can show, each opened as the program opens
// it, over `parent`. A box that holds another opens it once its own loop
// runs.
void OpenBox(const std::string& kind, wxWindow* parent, const std::string& dir)
{
    if (kind == "own") {
        wxDialog own(parent, wxID_ANY, "Box");
        SayAnswered(own.ShowModal());
    } else if (kind == "native" || kind == "chain") {
        // "chain": a caller that asks again once answered, as a refused
        // save asks where to; the end has begun by the second question.
        for (int asked = 0; asked < (kind == "chain" ? 3 : 1); ++asked) {
            wxMessageDialog native(parent, "Waiting", "Box", wxOK | wxCANCEL);
            SayAnswered(native.ShowModal());
        }
    } else if (kind == "message") {
        // The toolkit's function: a native box with an OK button only.
        const int answer = wxMessageBox("Waiting", "Box", wxOK | wxICON_WARNING, parent);
        SayAnswered(answer == wxCANCEL ? wxID_CANCEL : wxID_OK);
    } else if (kind == "warning") {
        ShowWarningMessage(parent, "Waiting", "Box");
        SayAnswered();
    } else if (kind == "question") {
        if (AskYesNoDefaultNo(parent, "Waiting?", "Box"))
            SayAnswered(wxID_YES);
        else
            SayAnswered();
    } else if (kind == "rich") {
        wxRichMessageDialog rich(parent, "Waiting", "Box", wxYES_NO | wxCANCEL);
        rich.ShowCheckBox("Never ask again");
        SayAnswered(rich.ShowModal());
    } else if (kind == "text") {
        SayAnswered(AskForText(parent, "kept", "Box", "A name").empty() ? wxID_CANCEL : wxID_OK);
    } else if (kind == "folder") {
        wxDirDialog chooser(parent, "Box", dir);
        SayAnswered(chooser.ShowModal());
    } else if (kind == "chooser" || kind == "save") {
        // The toolkit's file chooser, which no one answers.
        wxFileDialog chooser(parent, "Box", dir, "shop.tpr", "*",
                             kind == "save" ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN);
        SayAnswered(chooser.ShowModal());
    } else if (kind == "tips") {
        TipDialog tips(parent);
        tips.SetTitle("Box");
        SayAnswered(tips.ShowModal());
    } else if (kind == "print") {
        // The toolkit's print dialog, which GTK runs in a loop of its own.
        wxHtmlEasyPrinting printing("Box", parent);
        if (printing.PrintText("<p>Waiting</p>"))
            SayAnswered(wxID_OK);
        else
            SayAnswered();
    } else if (kind == "preview") {
        // Print Preview: a window over the main one that holds it disabled,
        // with no loop of its own; it goes with the window.
        wxHtmlEasyPrinting("Box", parent).PreviewText("<p>Waiting</p>");
    } else if (kind == "about") {
        // Not modal: nothing to answer, and it goes with the window.
        auto* about = new AboutSolvantaDialog(parent);
        about->SetTitle("Box");
        about->Show();
    } else {
        // A box over a box: the settings, with a box of `inner` over them.
        auto* main = dynamic_cast<MainFrame*>(parent);
        ASSERT_NE(main, nullptr);
        SettingsDialog settings(main);
        settings.SetTitle(kind == "settings" ? "Box" : "Settings");
        const std::string inner = kind.substr(kind.find(' ') + 1);
        if (inner != "settings")
            settings.CallAfter([&settings, inner, dir] {
                if (inner == "env") {
                    // As its Add button opens it.
                    auto* env = new EnvVarDialog(&settings, [](int, const wxString&, const wxString&) {});
                    env->ShowWindowModal();
                    SayAnswered(env->GetReturnCode());
                } else {
                    OpenBox(inner, &settings, dir);
                }
            });
        SayAnswered(settings.ShowModal());
    }
}

// How many modal boxes a kind holds open at once, and how many answers its
// callers print once the end has cancelled them.
struct BoxShape {
    int open = 1;
    int answers = 1;
};

BoxShape ShapeOf(const std::string& kind)
{
    if (kind == "about" || kind == "preview")
        return {0, 0};
    if (kind == "chain")
        return {1, 3};
    if (kind.rfind("settings ", 0) == 0)
        return {2, 2};
    return {};
}

// The title of the (innermost) box a kind opens.
std::string TitleOf(const std::string& kind)
{
    if (kind == "print")
        return "Print"; // GTK's own
    if (kind == "preview")
        return "Box Preview";
    if (kind == "settings env")
        return "Edit Environment Variable";
    return "Box";
}

// Whether a window titled `title` is on the screen now.
bool WindowShown(const std::string& title)
{
    return testsupport::RunCommand("xwininfo -root -tree 2>&1").find("\"" + title + "\"") != std::string::npos;
}

} // namespace

// Run only as the child of the test below (it sets the folder and asks for
// disabled tests): the program as wxEntry runs it, start-up with a project
// named on the command line, a run (or Playwright's UI mode, or nothing),
// the event loop until something ends it, then the toolkit's exit and
// clean-up; the process then ends with the loop's exit code, as the
// program does.
TEST(SignalEnd, DISABLED_ChildRunsATestUntilEnded)
{
    const char* folder = std::getenv(kFolderVariable);
    ASSERT_NE(folder, nullptr);
    const std::string dir = folder;
    const std::string mode = std::getenv(kModeVariable) ? std::getenv(kModeVariable) : "run";
    testsupport::EnvVarOverride xdg("XDG_CONFIG_HOME", FromUtf8(dir + "/cfg"));
    testsupport::MakeDirs(dir + "/bin");
    // Each stub says which marker its processes carry.
    const std::string sayMarker = "printf 'SOLVANTA_RUN_ID=%s' \"$SOLVANTA_RUN_ID\" > '" + dir + "/marker.part'\n";
    // "deaf": a runner deaf to SIGTERM, with a child of its own and a
    // daemon in a session of its own, both deaf too: the end takes the
    // whole grace before the kill.
    const std::string body = mode == "left"   ? "(setsid sleep 300 &)\n"
                             : mode == "deaf" ? "trap '' TERM\n(setsid sh -c \"trap '' TERM; exec sleep 300\" "
                                                ">/dev/null 2>&1 </dev/null &)\nsh -c \"trap '' TERM; exec sleep 300\" &\n"
                                                "while :; do sleep 1; done\n"
                                              : "exec sleep 300\n";
    for (const char* name : {"rspec", "npx"}) {
        const std::string stub = dir + "/bin/" + name;
        testsupport::WriteBytes(stub, "#!/bin/sh\n" + sayMarker + body);
        chmod(stub.c_str(), 0700);
    }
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
    MainFrame* frame = testsupport::StartProgramAsWxEntry(project);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->GetProject(), nullptr);

    std::string marker = "none";
    if (mode != "idle") {
        const std::string file = dir + "/shop/spec/new_spec.rb";
        // A helper program on the window's road (a checker, a formatter)
        // that left a daemon deaf to SIGTERM in a session of its own, and
        // goes on itself; the daemon says its marker.
        const std::string daemon = dir + "/bin/daemon";
        testsupport::WriteBytes(daemon, "#!/bin/sh\ntrap '' TERM\n" + sayMarker + "exec sleep 300\n");
        chmod(daemon.c_str(), 0700);
        const std::string helper =
            "( setsid '" + daemon + "' >/dev/null 2>&1 </dev/null & ); trap '' TERM; exec sleep 300";
        static std::unique_ptr<BackgroundTask> helperTask; // goes on until the program ends
        if (mode == "ui")
            NpxPlaywrightExecutor::Instance().ExecuteInUIMode(frame, FromUtf8(file), ToUtf8(frame->GetTestExecutionPath()));
        else if (mode == "helper")
            helperTask = StartBackgroundCommand({"/bin/sh", "-c", FromUtf8(helper)}, wxExecuteEnv(), 600000,
                                                [](const TimedCommandResult&) {});
        else
            frame->RunTestFile(FromUtf8(file));
        ASSERT_TRUE(PumpEventsUntil([&] { return !testsupport::ReadBytes(dir + "/marker.part").empty(); }, 10000));
        marker = testsupport::ReadBytes(dir + "/marker.part");
        ASSERT_TRUE(PumpEventsUntil([&] { return !FindRunProcesses({}, 0, marker).empty(); }, 10000));
        // The runner has ended; what it left goes on.
        if (mode == "left")
            ASSERT_TRUE(PumpEventsUntil([&] { return frame->GetCurrentRun()->GetExecution()->m_process->HasEnded(); },
                                        10000));
    }
    // Written whole, then renamed: the test never reads half a marker.
    testsupport::WriteBytes(dir + "/marker.ready", marker);
    ASSERT_EQ(std::rename((dir + "/marker.ready").c_str(), (dir + "/marker").c_str()), 0);

    // Asked for: a box is open over the window when the signal comes, and
    // no one answers it. The test is told once the box's own loop runs and
    // its window is on the screen (the innermost, for a box over a box).
    const std::string box = std::getenv(kBoxVariable) ? std::getenv(kBoxVariable) : "";
    wxTimer up;
    up.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (CountOpenModalBoxes() < ShapeOf(box).open)
            return;
        if (!WindowShown(TitleOf(box)))
            return;
        up.Stop();
        testsupport::WriteBytes(dir + "/box", "open");
    });
    if (!box.empty())
        wxTheApp->CallAfter([&] {
            up.Start(50);
            OpenBox(box, frame, dir);
        });
    // What wxEntry does once start-up is done.
    testsupport::RunProgramLoopAndExit([] {
        std::printf("the event loop has ended\n");
        // The window went while the loop ran, not in the toolkit's clean-up.
        std::printf(App().GetMainFrame() ? "the window was left to the clean-up\n" : "the window went in the loop\n");
    });
}

TEST(SignalEnd, EndsEveryRunAndExitsCleanly)
{
    const struct {
        int signal;
        const char* mode; // idle, a run going, a run that left a process, Playwright's UI mode, a helper program
        const char* box;  // a box open when it comes, no one answering it (OpenBox's kinds)
        int again = 0;    // a second signal, while the first one's end waits for the runs or the box
    } cases[] = {{SIGTERM, "run", ""},  {SIGINT, "run", ""},   {SIGHUP, "run", ""},     {SIGTERM, "idle", ""},
                 {SIGINT, "idle", ""},  {SIGHUP, "idle", ""},  {SIGTERM, "left", ""},   {SIGINT, "left", ""},
                 {SIGHUP, "ui", ""},    {SIGTERM, "ui", ""},   {SIGTERM, "run", "own"}, {SIGTERM, "run", "native"},
                 {SIGTERM, "helper", ""}, {SIGINT, "helper", ""}, {SIGHUP, "helper", ""},
                 {SIGTERM, "deaf", ""},   {SIGTERM, "deaf", "", SIGINT}, {SIGHUP, "deaf", "", SIGTERM},
                 {SIGINT, "deaf", "", SIGINT}, {SIGTERM, "idle", "", SIGTERM},
                 {SIGTERM, "idle", "chooser"}, {SIGHUP, "run", "chooser"},
                 // Each kind of box the window shows, the toolkit's native ones too.
                 {SIGINT, "idle", "native"}, {SIGHUP, "idle", "native", SIGINT}, {SIGTERM, "deaf", "native"},
                 {SIGTERM, "idle", "message"}, {SIGINT, "run", "warning"}, {SIGHUP, "idle", "question"},
                 {SIGTERM, "idle", "rich"}, {SIGINT, "idle", "text"}, {SIGHUP, "idle", "folder"},
                 {SIGTERM, "idle", "save"}, {SIGINT, "idle", "tips"}, {SIGHUP, "idle", "print"},
                 {SIGTERM, "run", "print"}, {SIGINT, "idle", "preview"}, {SIGTERM, "idle", "about"},
                 {SIGINT, "idle", "settings"},
                 {SIGTERM, "run", "settings native"}, {SIGHUP, "idle", "settings env"},
                 {SIGINT, "idle", "settings chooser"},
                 // A caller that asks again once answered: the end has begun.
                 {SIGTERM, "idle", "chain"}, {SIGHUP, "run", "chain"}};
    for (const auto& c : cases) {
        const int signal = c.signal;
        SCOPED_TRACE(std::string(strsignal(signal)) + " " + c.mode + " " + c.box);
        testsupport::TempDir dir;
        const std::string out = dir.file("out");
        std::vector<std::pair<std::string, std::string>> environment = {
            {kFolderVariable, dir.path()}, {kModeVariable, c.mode}, {"GTEST_ALSO_RUN_DISABLED_TESTS", "1"}};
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
        const bool idle = marker == "none";
        if (!idle)
            EXPECT_FALSE(FindRunProcesses({}, 0, marker).empty());

        kill(child, signal);
        if (c.again) {
            PumpEventsUntil([] { return false; }, 300);
            kill(child, c.again);
        }
        if (!idle)
            EXPECT_TRUE(PumpEventsUntil([&] { return FindRunProcesses({}, 0, marker).empty(); }, 5000))
                << FindRunProcesses({}, 0, marker).size() << " processes of the run left";
        const testsupport::ChildTestRun ended = testsupport::WaitForTestsInChild(child, out, 20);
        if (!idle)
            KillWhatIsLeft(marker);
        EXPECT_FALSE(ended.timedOut);
        // A clean end: 0 or 128 + the signal, never a crash.
        EXPECT_TRUE(ended.exitCode == 0 || ended.exitCode == 128 + signal || (c.again && ended.exitCode == 128 + c.again))
            << "exit " << ended.exitCode << "\n" << ended.output;
        EXPECT_EQ(ended.output.find("Failure"), std::string::npos) << ended.output;
        EXPECT_NE(ended.output.find("Ending on signal " + std::to_string(signal) + "\n"), std::string::npos)
            << ended.output;
        EXPECT_NE(ended.output.find("the window went in the loop\n"), std::string::npos) << ended.output;
        if (*c.box) {
            // Every box the kind opened returned to its caller, with Cancel
            // where the caller can tell, and before the window went.
            const std::string answered = "the box was answered";
            int answers = 0;
            size_t last = 0;
            for (size_t at = ended.output.find(answered); at != std::string::npos;
                 at = ended.output.find(answered, at + 1)) {
                ++answers;
                last = at;
                const std::string rest = ended.output.substr(at + answered.size(), 14);
                EXPECT_TRUE(rest.rfind("\n", 0) == 0 || rest.rfind(" with Cancel\n", 0) == 0)
                    << ended.output.substr(at, 40);
            }
            EXPECT_EQ(answers, ShapeOf(c.box).answers) << ended.output;
            EXPECT_LT(last, ended.output.find("the event loop has ended\n")) << ended.output;
        }
    }
}

// The built program itself, idle: each signal ends it with 0 or 128 + the
// signal, never a crash; a hang-up or an interrupt it was started to ignore
// (nohup, a background job of a script) leaves it going, and a SIGTERM then
// ends it. A box start-up opened before the event loop runs (the warning
// that the file named is no project, the tips) is open when the signal
// comes, and no one answers it.
TEST(SignalEnd, TheBuiltProgramExitsCleanlyOnEachSignal)
{
    const char* build = std::getenv("SOLVANTA_BUILD_DIR");
    if (!build)
        GTEST_SKIP() << "SOLVANTA_BUILD_DIR is not set";
    const std::string program = std::string(build) + "/bin/solvanta";
    ASSERT_EQ(access(program.c_str(), X_OK), 0) << program;
    const struct {
        int signal;
        bool ignoredAtStart;
        const char* box = ""; // "no project", "tips": the title of the box open when the signal comes
    } cases[] = {{SIGTERM, false}, {SIGINT, false},         {SIGHUP, false},
                 {SIGHUP, true},   {SIGINT, true},          {SIGTERM, false, "no project"},
                 {SIGINT, false, "no project"},             {SIGHUP, false, "no project"},
                 {SIGTERM, false, "tips"},                  {SIGHUP, false, "tips"}};
    for (const auto& c : cases) {
        int signal = c.signal;
        const std::string box = c.box;
        SCOPED_TRACE(std::string(strsignal(signal)) + (c.ignoredAtStart ? ", ignored at start" : "") + " " + box);
        testsupport::TempDir dir;
        {
            testsupport::EnvVarOverride xdg("XDG_CONFIG_HOME", FromUtf8(dir.file("cfg")));
            std::unique_ptr<AppConfig> config(AppConfig::CreateDefault());
            config->showTipAtStartup = box == "tips";
            config->checkUpdatesAtStartup = false;
            ASSERT_TRUE(config->Save());
        }
        std::string startFile;
        if (box == "no project") {
            startFile = dir.file("notes.tpr");
            testsupport::WriteBytes(startFile, "these are notes, not a project");
        }
        const std::string title = box == "no project" ? "Open Project"
                                  : box == "tips"     ? "Test Automation & Continuous Testing Tips"
                                                      : "";
        const std::string out = dir.file("out");
        const std::string command = "cd '" + dir.path() + "' && XDG_CONFIG_HOME='" + dir.file("cfg") + "' exec '" +
                                    program + "' " + (startFile.empty() ? "" : "'" + startFile + "'") + " > '" +
                                    out + "' 2>&1";
        const pid_t child = fork();
        if (child == 0) {
            // As a terminal starts it, or nohup.
            for (int s : {SIGINT, SIGHUP, SIGTERM})
                std::signal(s, SIG_DFL);
            if (c.ignoredAtStart)
                std::signal(signal, SIG_IGN);
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(child, 0);
        // Its handlers are set before it says which file it started with,
        // and before start-up's boxes.
        const bool started = PumpEventsUntil(
            [&] {
                return testsupport::ReadBytes(out).find("Start file:") != std::string::npos &&
                       (title.empty() || WindowShown(title));
            },
            60000);
        // A moment for the event loop, or the box's, to begin.
        PumpEventsUntil([] { return false; }, 500);
        kill(child, signal);
        int status = 0;
        bool reaped = false;
        if (c.ignoredAtStart) {
            EXPECT_FALSE(PumpEventsUntil([&] { return reaped = waitpid(child, &status, WNOHANG) == child; }, 1500))
                << "ended on a signal it was started to ignore\n" << testsupport::ReadBytes(out);
            signal = SIGTERM;
            if (!reaped)
                kill(child, signal);
        }
        const bool ended = PumpEventsUntil([&] { return reaped || (reaped = waitpid(child, &status, WNOHANG) == child); },
                                           20000);
        if (!ended) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        EXPECT_TRUE(started) << testsupport::ReadBytes(out);
        EXPECT_TRUE(ended);
        EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << testsupport::ReadBytes(out);
        if (WIFEXITED(status))
            EXPECT_TRUE(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 128 + signal)
                << WEXITSTATUS(status) << "\n" << testsupport::ReadBytes(out);
    }
}
