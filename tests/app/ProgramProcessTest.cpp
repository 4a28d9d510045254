// The built program started as a child process on the test display.
#include "helpers/app/CrashLog.h"
#include "helpers/text/Utf8.h"
#include "models/ProjectTemplates.h"
#include "models/Workspace.h"
#include "settings/AppConfig.h"
#include "support/EnvVarOverride.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

std::string ProgramPath()
{
    if (const char* build = std::getenv("SOLVANTA_BUILD_DIR"))
        return std::string(build) + "/bin/solvanta";
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir(self, n > 0 ? size_t(n) : 0);
    dir = dir.substr(0, dir.rfind('/'));
    return dir + "/../bin/solvanta";
}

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
    return testsupport::RunCommand("xwininfo -root -tree 2>&1").find("\"Solvanta\"") != std::string::npos;
}

} // namespace

TEST(ProgramProcess, UnknownSwitchPrintsUsageAndOpensNoWindow)
{
    testsupport::TempDir dir;
    const Result r = RunToExit(dir, "-x");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("Usage:"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("wxWidgets: "), std::string::npos) << r.out;
    EXPECT_FALSE(AnySolvantaWindow());
}

TEST(ProgramProcess, BrokenLayoutUnderRcEndsStartUpNamingTheFile)
{
    testsupport::TempDir dir;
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
    const std::string config = dir.file("%s%n");
    const std::string start = dir.file("%s%n.tpr");
    int rc = -1;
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
    const std::string log = testsupport::ReadBytes(GetLogFilePath().ToStdString());
    EXPECT_NE(log.find("[INFO] Loading Solvanta configuration from " + configFile + "\n"), std::string::npos) << log;
}
