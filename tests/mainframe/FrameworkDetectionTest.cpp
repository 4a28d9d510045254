// The runner check on project load, with the real runners from Debian and
// npm, a PATH without them, and a runner that never answers.
#include "MainFrame.h"

#include "helpers/files/Folders.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/StderrCapture.h"

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>

#include <chrono>

using testsupport::MainWindowFixture;
using testsupport::ModalBoxRecorder;
using testsupport::StdoutCapture;
using testsupport::TempDir;

namespace {

std::string NpmBin()
{
    return testsupport::SourceDir() + "/../tools/node_modules/.bin";
}

// Each test sets the runner path with UsePath, then probes through Detect or the frame itself. The
// capture is declared after the window, so it starts once the window is built and ends before the
// window is destroyed.
class FrameworkDetection : public ::testing::Test {
protected:
    // Replaces the whole PATH in the frame's execution environment only. The test process keeps
    // its own, which matters for commands the test runs itself.
    void UsePath(const std::string& path) { frame()->GetExecutionEnvironment().env["PATH"] = FromUtf8(path); }
    MainFrame* frame() { return m_window.frame(); }
    std::pair<bool, wxString> Detect(const wxString& syntax)
    {
        Project project;
        project.syntaxFramework = syntax;
        // The answer comes back on the GUI thread; the window answers meanwhile.
        std::optional<std::pair<bool, wxString>> answer;
        frame()->DetectFrameworkVersion(&project, [&](const std::pair<bool, wxString>& a) { answer = a; });
        // The limit must stay above the ten seconds after which a silent runner is killed, or that
        // case would end here without an answer.
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return answer.has_value(); }, 30000));
        // No answer reads as false with an empty version, just like a failed detection; the
        // expectation above tells the two apart.
        return answer.value_or(std::pair<bool, wxString>{});
    }

    MainWindowFixture m_window;
    StdoutCapture m_out;
};

} // namespace

TEST_F(FrameworkDetection, RealRunnersAreDetectedWithTheVersionTheyPrint)
{
    UsePath(NpmBin() + ":/usr/bin:/bin");
    const struct {
        const char* syntax;
        // These run outside the frame's environment, so the Mocha command has to put the npm
        // folder on PATH itself. For Pytest, 2>&1 also catches a version printed to stderr.
        std::string command;
    } runners[] = {
        {"RSpec", "rspec --version"},
        {"Cucumber", "cucumber --version"},
        {"Pytest", "pytest --version 2>&1"},
        {"Mocha", "PATH=" + NpmBin() + ":$PATH mocha --version"},
    };
    for (const auto& runner : runners) {
        const auto [detected, version] = Detect(runner.syntax);
        EXPECT_TRUE(detected) << runner.syntax;
        // Rules out an empty version, which the search below would find at position 0 of whatever
        // was printed.
        EXPECT_GE(version.length(), 2u) << runner.syntax;
        // The number the runner itself prints on its first line.
        const std::string printed = testsupport::RunCommand(runner.command);
        // Without a newline, find returns npos and substr keeps the whole output.
        const std::string firstLine = printed.substr(0, printed.find('\n'));
        EXPECT_NE(firstLine.find(ToUtf8(version)), std::string::npos) << runner.syntax << ": " << printed;
        EXPECT_NE(m_out.text().find("Project framework " + std::string(runner.syntax) + " => " + ToUtf8(version) + "\n"),
                  std::string::npos);
    }
    // The probe leaves the shared environment in the application home.
    EXPECT_EQ(frame()->GetExecutionEnvironment().cwd, GetAppHomeFolder());
}

TEST_F(FrameworkDetection, MissingRunnerOrUnknownFrameworkWarnsOnce)
{
    TempDir empty;
    // With one empty folder as the whole PATH, even an installed runner can't be found.
    UsePath(empty.path());
    const struct {
        const char* syntax;
    } cases[] = {{"RSpec"}, {"Cucumber"}, {"Pytest"}, {"Mocha"}, {"rspec"}, {"Playwright"}};
    for (const auto& c : cases) {
        EXPECT_FALSE(Detect(c.syntax).first) << c.syntax;
        // Created after Detect has finished, so it counts only the box raised by
        // VerifyProjectFramework.
        ModalBoxRecorder boxes;
        Project project;
        project.syntaxFramework = c.syntax;
        frame()->VerifyProjectFramework(&project);
        testsupport::PumpEventsUntil([&] { return !boxes.boxes().empty(); }, 30000);
        ASSERT_EQ(boxes.boxes().size(), 1u) << c.syntax;
        EXPECT_EQ(boxes.boxes()[0].caption, "Project Framework not detected");
        EXPECT_TRUE(boxes.boxes()[0].message.StartsWith("'" + wxString(c.syntax) + "' not detected. If it is installed"))
            << boxes.boxes()[0].message;
        EXPECT_TRUE(boxes.boxes()[0].style & wxICON_WARNING);
    }
    // A framework without a version command runs nothing.
    EXPECT_EQ(m_out.text().find("Project framework rspec"), std::string::npos);
}

TEST_F(FrameworkDetection, ARunnerThatNeverAnswersIsKilledAfterTenSeconds)
{
    TempDir bin;
    // Named like the real runner and put first on PATH, so the shell picks this script.
    const std::string fake = bin.file("rspec");
    testsupport::WriteBytes(fake, "#!/bin/sh\nsleep 60\n");
    // Without the execute bit the script couldn't run, and the probe would fail early instead of
    // hanging.
    chmod(fake.c_str(), 0755);
    // The system folders stay on PATH because the script itself needs sleep.
    UsePath(bin.path() + ":/usr/bin:/bin");

    const auto start = std::chrono::steady_clock::now();
    const auto [detected, version] = Detect("RSpec");
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    EXPECT_FALSE(detected);
    EXPECT_TRUE(version.empty());
    // duration_cast drops the fraction, so 9.9 seconds counts as 9; the upper bound leaves room
    // for a slow machine yet stays far below the script's 60.
    EXPECT_GE(seconds.count(), 9);
    EXPECT_LE(seconds.count(), 15);
    EXPECT_NE(m_out.text().find("Failed to check framework /bin/sh -c 'rspec --version'\n"), std::string::npos);
    EXPECT_EQ(frame()->GetExecutionEnvironment().cwd, GetAppHomeFolder());
}

TEST_F(FrameworkDetection, LoadingAProjectChecksTheRunnerOnlyWhenConfigured)
{
    TempDir dir;
    testsupport::WriteBytes(dir.file("p.tpr"), "not a project file");
    TempDir empty;
    UsePath(empty.path());
    for (bool verify : {false, true}) {
        // Set before LoadProject, since the load is what starts the check.
        frame()->GetConfig()->verifyFrameworkOnLoadProject = verify;
        ModalBoxRecorder boxes;
        auto* project = new Project(dir.wfile("p.tpr"));
        project->syntaxFramework = "RSpec";
        frame()->LoadProject(project);
        // The probe answers on a worker: its box comes after the load.
        if (verify)
            testsupport::PumpEventsUntil([&] { return !boxes.boxes().empty(); }, 30000);
        else
            testsupport::PumpEvents(300);
        // The runner can't be found in either pass, so the box count shows whether the check ran:
        // 0 when off, 1 when on.
        EXPECT_EQ(boxes.boxes().size(), verify ? 1u : 0u);
        // Closes the first pass's project so that the second load starts without one.
        frame()->CloseProject();
    }
}
