// Start-up time: from exec to the first idle event of the event loop, for the
// program's own application object (no project, a fresh configuration) and
// for a bare frame application, each run 5 times as a child on one display.
//
// Last line: startup ratio: R (median of the program over median of the bare frame)
#include "SolvantaApp.h"
#include "support/ResourceMirror.h"

#include <wx/app.h>
#include <wx/frame.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kRuns = 5;

long long NowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Writes the time of the first idle event to the report descriptor and quits.
void ReportFirstIdle(wxApp* app)
{
    app->Bind(wxEVT_IDLE, [app](wxIdleEvent& event) {
        static bool reported = false;
        event.Skip();
        if (reported)
            return;
        reported = true;
        if (const char* fd = std::getenv("STARTUP_BENCH_FD"))
            dprintf(std::atoi(fd), "%lld\n", NowMicros());
        for (wxWindow* w : wxTopLevelWindows)
            w->Close(true);
        app->ExitMainLoop();
    });
}

class TimedSolvantaApp : public SolvantaApp {
public:
    bool OnInit() override
    {
        if (!SolvantaApp::OnInit())
            return false;
        ReportFirstIdle(this);
        return true;
    }
};

class BareFrameApp : public wxApp {
public:
    bool OnInit() override
    {
        (new wxFrame(nullptr, wxID_ANY, "bare"))->Show();
        ReportFirstIdle(this);
        return true;
    }
};

int RunChild(wxApp* app, const char* program)
{
    wxApp::SetInstance(app);
    int argc = 1;
    char* argv[] = {const_cast<char*>(program), nullptr};
    return wxEntry(argc, argv);
}

// One child run; the microseconds from just before exec to its first idle,
// or -1 when it failed.
long long TimeOneStart(const std::string& self, const char* mode)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    setenv("STARTUP_BENCH_FD", std::to_string(fds[1]).c_str(), 1);
    const int devnull = open("/dev/null", O_WRONLY);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, devnull, 1);
    posix_spawn_file_actions_adddup2(&actions, devnull, 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(mode), nullptr};
    pid_t pid = 0;
    const long long start = NowMicros();
    const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    close(devnull);
    long long reported = -1;
    if (rc == 0) {
        char buf[64] = {};
        ssize_t n = read(fds[0], buf, sizeof buf - 1);
        if (n > 0)
            reported = std::atoll(buf);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    close(fds[0]);
    return reported < 0 ? -1 : reported - start;
}

double Median(std::vector<long long> values)
{
    std::sort(values.begin(), values.end());
    return double(values[values.size() / 2]);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--solvanta")
        return RunChild(new TimedSolvantaApp, argv[0]);
    if (argc > 1 && std::string(argv[1]) == "--bare")
        return RunChild(new BareFrameApp, argv[0]);

    char self[PATH_MAX] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return 1;
    // A fresh configuration and logs outside the source tree.
    const std::string home = testsupport::PrepareBenchHome("startup", self);
    if (home.empty())
        return 1;

    std::vector<long long> program, bare;
    for (int i = 0; i < kRuns; ++i) {
        const long long p = TimeOneStart(self, "--solvanta");
        const long long b = TimeOneStart(self, "--bare");
        if (p < 0 || b < 0) {
            std::printf("startup: a child run failed\n");
            return 1;
        }
        program.push_back(p);
        bare.push_back(b);
        std::printf("run %d: solvanta %.1f ms, bare frame %.1f ms\n", i + 1, p / 1000.0, b / 1000.0);
    }
    std::system(("rm -rf '" + home + "'").c_str());
    const double ratio = Median(program) / Median(bare);
    std::printf("median: solvanta %.1f ms, bare frame %.1f ms\n", Median(program) / 1000.0, Median(bare) / 1000.0);
    std::printf("startup ratio: %.2f\n", ratio);
    return 0;
}
