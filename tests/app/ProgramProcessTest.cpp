// The built program started as a child process on the test display.
#include "executors/TraceWire.h"
#include "helpers/app/CrashLog.h"
#include "helpers/text/Utf8.h"
#include "models/ProjectTemplates.h"
#include "models/Workspace.h"
#include "settings/AppConfig.h"
#include "support/EnvVarOverride.h"
#include "support/LoopbackPorts.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <signal.h>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// SOLVANTA_BUILD_DIR decides when set. Otherwise the path is built from the running test's own:
// /b/tests/unit gives /b/tests/../bin/solvanta.
std::string ProgramPath()
{
    if (const char* build = std::getenv("SOLVANTA_BUILD_DIR"))
        return std::string(build) + "/bin/solvanta";
    char self[PATH_MAX] = {};
    // readlink adds no terminator and returns -1 on failure, so the string is built from the
    // returned length, or left empty.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir(self, n > 0 ? size_t(n) : 0);
    dir = dir.substr(0, dir.rfind('/'));
    return dir + "/../bin/solvanta";
}

// Makes one shell word of the text. A single quote cannot stand inside single quotes, so it closes
// them, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
std::string Quote(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct Result {
    int exitCode = -1;
    std::string out, err;
};

// Runs the program in `dir` with `args` until it exits by itself.
Result RunToExit(const testsupport::TempDir& dir, const std::string& args)
{
    Result r;
    // The timeout command takes seconds, so an unscaled 60000 ms becomes 60. A program that hangs
    // ends with its status 124, also non-zero, which is why the callers check the printed text as
    // well as the exit code.
    const std::string limit = std::to_string(testsupport::ScaledMs(60000) / 1000);
    testsupport::RunCommand("cd " + Quote(dir.path()) + " && XDG_CONFIG_HOME=" + Quote(dir.file("cfg")) + " timeout " +
                                limit + " " + Quote(ProgramPath()) + " " + args + " >out 2>err",
                            &r.exitCode);
    r.out = testsupport::ReadBytes(dir.file("out"));
    r.err = testsupport::ReadBytes(dir.file("err"));
    return r;
}

bool AnySolvantaWindow()
{
    // The quotes are part of what xwininfo prints around a title, so a longer title that merely
    // contains the name does not match.
    return testsupport::RunCommand("xwininfo -root -tree 2>&1").find("\"Solvanta\"") != std::string::npos;
}

} // namespace

TEST(ProgramProcess, UnknownSwitchPrintsUsageAndOpensNoWindow)
{
    testsupport::TempDir dir;
    const Result r = RunToExit(dir, "-x");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("Usage:"), std::string::npos) << r.err;
    // Start-up prints this version line, so its absence shows that the program stopped at the
    // command line.
    EXPECT_EQ(r.out.find("wxWidgets: "), std::string::npos) << r.out;
    EXPECT_FALSE(AnySolvantaWindow());
}

TEST(ProgramProcess, BrokenLayoutUnderRcEndsStartUpNamingTheFile)
{
    testsupport::TempDir dir;
    // The broken file goes into a dot folder, so the test also requires that the search for
    // layouts enters hidden folders.
    testsupport::MakeDirs(dir.file("rc/.hidden"));
    testsupport::WriteBytes(dir.file("rc/good.xrc"),
                            "<?xml version=\"1.0\"?>\n<resource xmlns=\"http://www.wxwidgets.org/wxxrc\" "
                            "version=\"2.5.3.0\"></resource>\n");
    testsupport::WriteBytes(dir.file("rc/.hidden/bad.xrc"), "<resource><object class=\"wxPanel\"");
    const Result r = RunToExit(dir, "");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find(dir.file("rc/.hidden/bad.xrc")), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Log file: "), std::string::npos) << "no window was built: " << r.out;
    EXPECT_FALSE(AnySolvantaWindow());

    // The same folder without the broken file starts.
    unlink(dir.file("rc/.hidden/bad.xrc").c_str());
    testsupport::WriteBytes(dir.file("cfg/.keep"), "");
    int rc = -1;
    // Starts the program in the background and polls up to 600 times, 0.05 s apart, for the
    // configuration line. The semicolon after cd matters: with && the whole list would go to the
    // background, and the foreground shell would stay in its old folder. The last grep sets rc, so
    // being killed does not count as a failure.
    testsupport::RunCommand("cd " + Quote(dir.path()) + "; XDG_CONFIG_HOME=" + Quote(dir.file("cfg")) + " " +
                                Quote(ProgramPath()) + " >out 2>err & pid=$!; "
                                "for i in $(seq 600); do grep -q 'Open Solvanta Config' out && break; sleep 0.05; done; "
                                "kill $pid; wait $pid; grep -q 'Open Solvanta Config' out",
                            &rc);
    EXPECT_EQ(rc, 0) << testsupport::ReadBytes(dir.file("out")) << testsupport::ReadBytes(dir.file("err"));
}

TEST(ProgramProcess, PercentSignsInPathsAreTextNotFormats)
{
    testsupport::TempDir dir;
    // Used as a format string, %s and %n would read or write through arguments that do not exist;
    // the output and the log must show them unchanged.
    const std::string config = dir.file("%s%n");
    const std::string start = dir.file("%s%n.tpr");
    int rc = -1;
    // Same polling as in the layout test, with 0.2 s more for the program to run on before it is
    // killed.
    testsupport::RunCommand("cd " + Quote(dir.path()) + "; XDG_CONFIG_HOME=" + Quote(config) + " " +
                                Quote(ProgramPath()) + " " + Quote(start) + " >out 2>err & pid=$!; "
                                "for i in $(seq 600); do grep -q 'Open Solvanta Config' out && break; sleep 0.05; done; "
                                "sleep 0.2; kill $pid; wait $pid; grep -q 'Open Solvanta Config' out",
                            &rc);
    const std::string out = testsupport::ReadBytes(dir.file("out"));
    ASSERT_EQ(rc, 0) << out << testsupport::ReadBytes(dir.file("err"));
    EXPECT_NE(out.find("\nStart file: " + start + "\n"), std::string::npos) << out;
    const std::string configFile = config + "/Brenmoor.Solvanta/solvanta-config.xml";
    EXPECT_NE(out.find("Open Solvanta Config: " + configFile + "\n"), std::string::npos) << out;
    // The path is worked out in this process, although the child has another XDG_CONFIG_HOME; the
    // log's place must not depend on that variable.
    const std::string log = testsupport::ReadBytes(GetLogFilePath().ToStdString());
    EXPECT_NE(log.find("[INFO] Loading Solvanta configuration from " + configFile + "\n"), std::string::npos) << log;
}

// The program's own trace range, tried by the program itself: the first
// port, the next one for each port another program holds, never one
// outside the range, and when all are held it goes on without one. The
// first port is held here (or by another program already), so at least one
// is skipped; whatever else this machine holds, the program must agree.
TEST(ProgramProcess, ListensOnTheFirstFreePortOfItsOwnRange)
{
    testsupport::PortHolder first(kFirstTracePort);
    ASSERT_FALSE(testsupport::CanBindPort(kFirstTracePort));
    testsupport::TempDir dir;
    testsupport::MakeDirs(dir.file("run"));
    int rc = -1;
    // Unlike the scripts above, this one leaves the program running, because its port is probed
    // afterwards; the pid file is how the test finds it. The private runtime folder keeps the port
    // file apart from that of another instance.
    testsupport::RunCommand("cd " + Quote(dir.path()) + "; XDG_CONFIG_HOME=" + Quote(dir.file("cfg")) +
                                " XDG_RUNTIME_DIR=" + Quote(dir.file("run")) + " " + Quote(ProgramPath()) +
                                " >out 2>err & echo $! >pid; "
                                "for i in $(seq 1200); do grep -q 'Open Solvanta Config' out && break; sleep 0.05; "
                                "done; grep -q 'Open Solvanta Config' out",
                            &rc);
    const pid_t pid = std::atoi(testsupport::ReadBytes(dir.file("pid")).c_str());
    // A missing or empty pid file gives 0, and kill with 0 would signal the test's own process
    // group.
    ASSERT_GT(pid, 0);
    const std::string out = testsupport::ReadBytes(dir.file("out"));
    std::vector<int> refused;
    int started = 0;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const std::string refusal = "[Warn] Cannot bind listening socket: ";
        const std::string start = "Socket started on port ";
        if (line.rfind(refusal, 0) == 0)
            refused.push_back(std::atoi(line.c_str() + refusal.size()));
        else if (line.rfind(start, 0) == 0)
            started = std::atoi(line.c_str() + start.size());
    }
    // Looked at while the program still listens.
    const bool portTaken = started > 0 && !testsupport::CanBindPort(started);
    const std::string portFile = testsupport::ReadBytes(dir.file("run/solvanta/solvanta.port"));
    // Ended before the remaining checks, since a failing ASSERT returns at once and would leave
    // the program running.
    kill(pid, SIGTERM);
    // Signal 0 sends nothing and just tells whether the process exists. The program is the shell's
    // child, not the test's, so it cannot be waited for here; unscaled, this polls 400 times for
    // 20 s in all.
    for (int i = 0; i < testsupport::ScaledMs(20000) / 50 && kill(pid, 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_NE(kill(pid, 0), 0) << "the program did not end on SIGTERM";
    ASSERT_EQ(rc, 0) << out << testsupport::ReadBytes(dir.file("err"));

    ASSERT_FALSE(refused.empty()) << out;
    // Refusals must follow one another from the first port without a gap: the third one is the
    // first port plus 2.
    for (size_t i = 0; i < refused.size(); ++i)
        EXPECT_EQ(refused[i], kFirstTracePort + static_cast<int>(i)) << out;
    if (started == 0) {
        // Every port was held: all of them were tried, and no more.
        EXPECT_EQ(refused.size(), size_t(kLastTracePort - kFirstTracePort + 1)) << out;
        EXPECT_EQ(out.find("Socket started"), std::string::npos) << out;
        return;
    }
    // After two refusals the program must listen on the first port plus 2, so no port was passed
    // over silently.
    EXPECT_EQ(started, kFirstTracePort + static_cast<int>(refused.size())) << out;
    EXPECT_LE(started, kLastTracePort);
    EXPECT_TRUE(portTaken) << started;
    // The port file holds the digits alone, without a line break.
    EXPECT_EQ(portFile, std::to_string(started));
}
