// The one start road: what a child gets (signals, descriptors, group,
// folder), how its end is told, why a start fails, and that a start costs
// the same however much memory the program holds.
#include "helpers/process/CapturedProcess.h"
#include "helpers/process/ProcessStart.h"
#include "helpers/text/Utf8.h"

#include "support/ConsoleEventPump.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sstream>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::ReadBytes;
using testsupport::TempDir;

namespace {

class Captured : public CapturedProcess {
public:
    explicit Captured(int* ends = nullptr) : m_ends(ends) { Redirect(); }
    bool ended = false;
    int status = 0;

protected:
    void OnEnded(int, int s) override
    {
        ended = true;
        status = s;
        if (m_ends)
            ++*m_ends;
    }

private:
    int* m_ends;
};

// The hex mask of a "Name:" line of /proc/PID/status text.
unsigned long long StatusMask(const std::string& status, const std::string& name)
{
    const size_t at = status.find("\n" + name + ":");
    if (at == std::string::npos)
        return ~0ULL;
    return std::stoull(status.substr(at + name.size() + 2), nullptr, 16);
}

// A child's report of itself: its ignored and blocked signals, its open
// descriptors, its process group and session, its folder, a variable.
// The shell reads its own status with a builtin: a `cat` of it would catch
// the shell blocking every signal while it forks and waits for the cat.
const char* const kSelfReport =
    "while IFS= read -r line; do printf '%s\\n' \"$line\"; done < /proc/$$/status; echo; printf 'fds '; "
    "for fd in 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 $STRAY; do "
    "if [ -e /proc/$$/fd/$fd ]; then printf '%s ' $fd; fi; done; echo; "
    "echo \"ids $$ $(cut -d' ' -f5,6 /proc/$$/stat)\"; echo \"pwd $(pwd)\"; echo \"var $PROBE_VAR\"";

struct Report {
    std::string status;
    std::string fds;
    long pid = 0, group = 0, session = 0;
    std::string folder;
    std::string variable;
};

Report Parse(const std::string& out)
{
    Report report;
    report.status = "\n" + out;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("fds ", 0) == 0)
            report.fds = line.substr(4);
        else if (line.rfind("ids ", 0) == 0)
            std::istringstream(line.substr(4)) >> report.pid >> report.group >> report.session;
        else if (line.rfind("pwd ", 0) == 0)
            report.folder = line.substr(4);
        else if (line.rfind("var ", 0) == 0)
            report.variable = line.substr(4);
    }
    return report;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

// Whatever the caller's state (SIGHUP and SIGPIPE ignored, signals blocked
// on its thread, a descriptor without close-on-exec), a child starts as a
// forked and executed one would: only SIGPIPE's ignore (and that of the C
// library's own signals) is dropped, nothing is blocked, only 0-2 are open,
// and the group, folder and environment are the ones asked for.
TEST(ProcessStart, TheChildStartsAsAForkedAndExecutedOneWould)
{
    unsigned long long libcSignals = 0;
#if defined(__GLIBC__) && defined(__SIGRTMIN)
    for (int sig = __SIGRTMIN; sig < SIGRTMIN; ++sig)
        libcSignals |= 1ULL << (sig - 1);
#endif
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction hupBefore {};
    struct sigaction pipeBefore {};
    sigaction(SIGHUP, &ignore, &hupBefore);
    sigaction(SIGPIPE, &ignore, &pipeBefore);
    sigset_t blocked;
    sigset_t maskBefore;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &blocked, &maskBefore);
    const int stray = open("/dev/null", O_RDONLY); // no close-on-exec
    ASSERT_GE(stray, 3);
    const unsigned long long ourIgnored = StatusMask("\n" + ReadBytes("/proc/self/status"), "SigIgn");
    ASSERT_NE(ourIgnored & (1ULL << (SIGHUP - 1)), 0u);

    TempDir dir;
    const long ownPid = getpid();
    const long ownGroup = getpgrp();
    const long ownSession = getsid(0);
    enum Road { Captured0, CapturedLeader, Forked };
    const struct {
        const char* name;
        Road road;
    } rows[] = {{"StartProcess", Captured0}, {"StartProcess, own session", CapturedLeader}, {"ForkProcess", Forked}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        wxExecuteEnv env;
        wxGetEnvMap(&env.env);
        env.env["PROBE_VAR"] = "é value";
        env.env["STRAY"] = wxString::Format("%d", stray);
        env.cwd = dir.wpath();
        const std::vector<wxString> argv = {"/bin/sh", "-c", kSelfReport};
        std::string out;
        if (row.road == Forked) {
            const int outFd = open(dir.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            ChildStreams streams;
            streams.output = outFd;
            const pid_t pid = ForkProcess(argv, env, streams, nullptr);
            close(outFd);
            ASSERT_GT(pid, 0);
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            out = ReadBytes(dir.file("out"));
        } else {
            testsupport::ConsoleEventLoop loop;
            Captured process;
            ASSERT_GT(process.Launch(argv, row.road == CapturedLeader ? wxEXEC_MAKE_GROUP_LEADER : 0, &env), 0);
            ASSERT_TRUE(loop.RunUntil([&] { return process.ended; }, testsupport::ScaledMs(20000)));
            out = process.GetOutputBytes();
            EXPECT_EQ(process.GetErrorBytes(), "");
        }
        const Report child = Parse(out);
        // The C library's own signals start at their default whatever the
        // caller had: a caller started by glibc's posix_spawn (make, ctest)
        // has them ignored, and no program should inherit that.
        EXPECT_EQ(StatusMask(child.status, "SigIgn") & libcSignals, 0u) << out;
        EXPECT_EQ(StatusMask(child.status, "SigIgn"), ourIgnored & ~(1ULL << (SIGPIPE - 1)) & ~libcSignals) << out;
        EXPECT_EQ(StatusMask(child.status, "SigBlk"), 0u) << out;
        EXPECT_EQ(child.fds, "0 1 2 ") << out;
        EXPECT_EQ(child.folder, dir.path());
        EXPECT_EQ(child.variable, "é value");
        ASSERT_GT(child.pid, 0);
        switch (row.road) {
        case Captured0:
            EXPECT_EQ(child.group, ownGroup);
            EXPECT_EQ(child.session, ownSession);
            break;
        case CapturedLeader:
            EXPECT_EQ(child.group, child.pid);
            EXPECT_EQ(child.session, child.pid);
            break;
        case Forked:
            EXPECT_EQ(child.group, child.pid);
            EXPECT_EQ(child.session, ownSession);
            break;
        }
        EXPECT_NE(child.pid, ownPid);
    }
    close(stray);
    pthread_sigmask(SIG_SETMASK, &maskBefore, nullptr);
    sigaction(SIGHUP, &hupBefore, nullptr);
    sigaction(SIGPIPE, &pipeBefore, nullptr);
}

// The end is told as it happened: the exit status whole (200 and 255 are
// exits, not signals), minus the signal that ended the child; an object
// that went before its child ended is never called.
TEST(ProcessStart, EachEndIsToldAsItHappened)
{
    const struct {
        const char* script;
        int status;
    } rows[] = {
        {"exit 0", 0},        {"exit 3", 3},           {"exit 129", 129}, {"exit 200", 200},
        {"exit 255", 255},    {"kill -TERM $$", -SIGTERM}, {"kill -KILL $$", -SIGKILL},
        {"kill -SEGV $$", -SIGSEGV},
    };
    testsupport::ConsoleEventLoop loop;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.script);
        Captured process;
        ASSERT_GT(process.Launch({"/bin/sh", "-c", row.script}, 0, nullptr), 0);
        ASSERT_TRUE(loop.RunUntil([&] { return process.ended; }, testsupport::ScaledMs(20000)));
        EXPECT_EQ(process.status, row.status);
    }

    int gone = 0;
    int kept = 0;
    auto* early = new Captured(&gone);
    Captured stays(&kept);
    const long earlyPid = early->Launch({"/bin/sh", "-c", "sleep 0.3"}, 0, nullptr);
    ASSERT_GT(earlyPid, 0);
    ASSERT_GT(stays.Launch({"/bin/sh", "-c", "sleep 0.5"}, 0, nullptr), 0);
    delete early;
    ASSERT_TRUE(loop.RunUntil([&] { return stays.ended; }, testsupport::ScaledMs(20000)));
    // Reaped, not left a zombie.
    ASSERT_TRUE(loop.RunUntil([&] { return kill(earlyPid, 0) != 0; }, testsupport::ScaledMs(5000)));
    EXPECT_EQ(gone, 0);
    EXPECT_EQ(kept, 1);
}

// A start that cannot happen says why and starts nothing, on both roads;
// an executable text without "#!" runs under the shell, as a terminal runs it.
TEST(ProcessStart, WhatCannotStartSaysWhyAndStartsNothing)
{
    TempDir dir;
    testsupport::WriteBytes(dir.file("plain.txt"), "echo no\n");
    testsupport::WriteBytes(dir.file("no-shebang"), "echo ran \"$1\"\n");
    chmod(dir.file("no-shebang").c_str(), 0755);
    testsupport::MakeDirs(dir.file("sub"));
    const struct {
        const char* name;
        std::vector<wxString> argv;
        wxString folder;
        const char* why; // empty: it starts
        const char* output;
    } rows[] = {
        {"a program not in the PATH", {"no-such-program-xyz", "a"}, "", "no-such-program-xyz", ""},
        {"a path that is not there", {dir.wfile("missing"), "a"}, "", "missing", ""},
        {"a file that is not executable", {dir.wfile("plain.txt")}, "", "plain.txt", ""},
        {"a folder as the program", {dir.wfile("sub")}, "", "sub", ""},
        {"a working folder that is not there", {"/bin/echo", "x"}, dir.wfile("gone"), "gone", ""},
        {"no program", {}, "", "no program", ""},
        {"normal", {"/bin/echo", "hi"}, dir.wpath(), "", "hi\n"},
        {"text without #!", {dir.wfile("no-shebang"), "arg"}, "", "", "ran arg\n"},
    };
    testsupport::ConsoleEventLoop loop;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        wxExecuteEnv env;
        env.cwd = row.folder;
        Captured process;
        const long pid = process.Launch(row.argv, 0, &env);
        std::string why;
        const pid_t forked = ForkProcess(row.argv, env, ChildStreams{}, nullptr, &why);
        if (forked > 0) {
            int status = 0;
            waitpid(forked, &status, 0);
        }
        if (*row.why) {
            EXPECT_EQ(pid, 0);
            EXPECT_EQ(forked, -1);
            EXPECT_NE(process.GetStartError().find(row.why), std::string::npos) << process.GetStartError();
            EXPECT_NE(why.find(row.why), std::string::npos) << why;
            continue;
        }
        ASSERT_GT(pid, 0);
        EXPECT_GT(forked, 0);
        ASSERT_TRUE(loop.RunUntil([&] { return process.ended; }, testsupport::ScaledMs(20000)));
        EXPECT_EQ(process.status, 0);
        EXPECT_EQ(process.GetOutputBytes(), row.output);
    }
}

// Starting a child costs the same with a gigabyte of touched memory as
// without: the start copies none of this process's page tables (a fork
// does, on the calling thread, and the window stalls on it).
TEST(ProcessStart, AStartCostsTheSameHoweverMuchMemoryTheProgramHolds)
{
    using Clock = std::chrono::steady_clock;
    TempDir dir;
    const auto startCost = [&](bool forked) {
        std::vector<double> ms;
        for (int i = 0; i < 7; ++i) {
            const Clock::time_point before = Clock::now();
            pid_t pid = 0;
            if (forked)
                pid = ForkProcess({"/bin/true"}, wxExecuteEnv(), ChildStreams{}, nullptr);
            else
                pid = static_cast<pid_t>(StartProcess({"/bin/true"}, 0, nullptr, nullptr));
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
            EXPECT_GT(pid, 0);
            if (forked && pid > 0) {
                int status = 0;
                waitpid(pid, &status, 0);
            }
        }
        return Median(ms);
    };
    const double smallStart = startCost(false);
    const double smallFork = startCost(true);
    const size_t bytes = size_t(1) << 30;
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    std::memset(memory, 1, bytes);
    const double bigStart = startCost(false);
    const double bigFork = startCost(true);
    munmap(memory, bytes);
    // A fork of this much takes tens of milliseconds more; the bound leaves
    // room for a loaded machine.
    const double slack = 10 * testsupport::Slowdown();
    EXPECT_LT(bigStart, 2 * smallStart + slack) << smallStart << " ms before, " << bigStart << " ms with 1 GB";
    EXPECT_LT(bigFork, 2 * smallFork + slack) << smallFork << " ms before, " << bigFork << " ms with 1 GB";
}
