// The built program started as a child process on the test display.
#include "helpers/CrashLog.h"
#include "helpers/Utf8.h"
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
    testsupport::RunCommand("cd " + Quote(dir.path()) + " && XDG_CONFIG_HOME=" + Quote(dir.file("cfg")) +
                                " timeout 60 " + Quote(ProgramPath()) + " " + args + " >out 2>err",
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

// The built program with a modified tab, ended by SIGTERM (a logout, a
// closed terminal): the typed text is in a file of its own in the user data
// folder, and the next start opens it beside the file and says where it is,
// once. The typing is a real user's, through the X server.
TEST(ProgramProcess, SigtermKeepsTheTypedTextAndTheNextStartOffersIt)
{
    if (testsupport::RunCommand("command -v xdotool").empty())
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    testsupport::TempDir dir;
    const std::string cfg = dir.file("cfg");
    const std::string spec = dir.file("shop/spec/login_spec.rb");
    {
        testsupport::EnvVarOverride xdg("XDG_CONFIG_HOME", FromUtf8(cfg));
        testsupport::MakeDirs(dir.file("shop/spec"));
        ASSERT_TRUE(CreateNewProject("Shop", FromUtf8(dir.file("shop/shop.tpr")), "Selenium", "RSpec",
                                     "http://localhost", 0, false, false));
        testsupport::WriteBytes(spec, "describe 'login' do\nend\n");
        Workspace workspace(FromUtf8(dir.file("shop/shop.tws")));
        wxArrayString opened;
        opened.Add(FromUtf8(spec));
        workspace.SetOpenedFiles(opened);
        ASSERT_TRUE(workspace.Save());
        std::unique_ptr<AppConfig> config(AppConfig::CreateDefault());
        config->showTipAtStartup = false;
        config->checkUpdatesAtStartup = false;
        config->openRecentProjectFilesOnLoadingProject = true;
        ASSERT_TRUE(config->Save());
    }
    // Starts the program with the project; its pid goes into `pidFile` once
    // its main window is up.
    const auto start = [&](const std::string& name) {
        testsupport::RunCommand("cd " + Quote(dir.path()) + "; XDG_CONFIG_HOME=" + Quote(cfg) + " " +
                                Quote(ProgramPath()) + " shop/shop.tpr >" + name + ".out 2>" + name +
                                ".err & pid=$!; "
                                "for i in $(seq 400); do xdotool search --onlyvisible --pid $pid --name Solvanta "
                                ">/dev/null 2>&1 && break; sleep 0.05; done; sleep 1; echo $pid >" + name + ".pid");
        return std::stoi("0" + testsupport::ReadBytes(dir.file(name + ".pid")));
    };
    const auto endedBy = [&](int pid, int signal) {
        kill(pid, signal);
        for (int i = 0; i < 400 && kill(pid, 0) == 0; ++i)
            usleep(50000);
        return kill(pid, 0) != 0;
    };

    const int first = start("first");
    ASSERT_GT(first, 0);
    // Into the editor, where the session's file is open: a click, then keys.
    int rc = -1;
    testsupport::RunCommand("w=$(xdotool search --onlyvisible --pid " + std::to_string(first) +
                                " --name Solvanta | head -1); eval $(xdotool getwindowgeometry --shell $w); "
                                "xdotool windowfocus $w; sleep 0.3; "
                                "xdotool mousemove --window $w $((WIDTH*6/10)) $((HEIGHT*4/10)) click 1; sleep 0.5; "
                                "xdotool type --delay 40 'typed by a user'",
                            &rc);
    ASSERT_EQ(rc, 0);
    usleep(500000);
    ASSERT_TRUE(endedBy(first, SIGTERM)) << testsupport::ReadBytes(dir.file("first.out"));
    const std::string out = testsupport::ReadBytes(dir.file("first.out"));

    const std::string recovery = cfg + "/Brenmoor.Solvanta/recovery";
    const std::string kept = testsupport::RunCommand("ls " + Quote(recovery) + " | grep -v '[.]source$'");
    ASSERT_FALSE(kept.empty()) << out;
    const std::string copy = recovery + "/" + kept.substr(0, kept.find('\n'));
    EXPECT_EQ(copy.substr(copy.size() - 3), ".rb");
    EXPECT_NE(testsupport::ReadBytes(copy).find("typed by a user"), std::string::npos) << testsupport::ReadBytes(copy);
    EXPECT_NE(out.find("[INFO] Unsaved text of " + spec + " kept in " + copy + "\n"), std::string::npos) << out;
    EXPECT_EQ(testsupport::ReadBytes(spec), "describe 'login' do\nend\n"); // the file itself is not touched

    // The next start opens it beside the file and says where it is.
    const int second = start("second");
    ASSERT_GT(second, 0);
    std::string boxes;
    for (int i = 0; i < 100 && boxes.empty(); ++i, usleep(50000))
        boxes = testsupport::RunCommand("xdotool search --onlyvisible --name 'Unsaved Text Kept'");
    EXPECT_FALSE(boxes.empty());
    const std::string offered = testsupport::ReadBytes(dir.file("second.out"));
    EXPECT_NE(offered.find("[INFO] Offered the kept text of " + spec + ": " + copy + "\n"), std::string::npos)
        << offered;
    testsupport::RunCommand("w=$(xdotool search --onlyvisible --name 'Unsaved Text Kept' | head -1); "
                            "xdotool windowfocus $w; sleep 0.2; xdotool key --window $w Return");
    ASSERT_TRUE(endedBy(second, SIGTERM));
    // Offered once: the kept text stays, but is not offered again.
    EXPECT_EQ(testsupport::ReadBytes(copy).find("typed by a user") != std::string::npos, true);
    EXPECT_NE(access((copy + ".source").c_str(), F_OK), 0);
}
