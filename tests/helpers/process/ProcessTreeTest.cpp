// Finding and ending the processes of a run: its process group, its tree,
// and what left both but carries the run's environment entry.
#include "helpers/process/ProcessTree.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using testsupport::MakeDirs;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

struct FakeProcess {
    pid_t pid;
    const char* name; // as /proc shows it, parentheses and blanks included
    char state;
    pid_t parent;
    pid_t group;
    unsigned long long startTicks;
    std::string environment; // entries separated by NUL
};

void WriteFakeProcess(const std::string& proc, const FakeProcess& p)
{
    const std::string folder = proc + "/" + std::to_string(p.pid);
    MakeDirs(folder);
    // The fields after the name: state, parent, group, session and 16 more
    // up to the start time, then the rest of a real line.
    std::string stat = std::to_string(p.pid) + " (" + p.name + ") " + p.state + " " + std::to_string(p.parent) +
                       " " + std::to_string(p.group) + " " + std::to_string(p.group);
    for (int field = 7; field <= 21; ++field)
        stat += " 0";
    stat += " " + std::to_string(p.startTicks) + " 12345 67 0\n";
    WriteBytes(folder + "/stat", stat);
    WriteBytes(folder + "/environ", p.environment);
}

std::vector<pid_t> Pids(const std::vector<ProcessEntry>& processes)
{
    std::vector<pid_t> pids;
    for (const ProcessEntry& process : processes)
        pids.push_back(process.pid);
    std::sort(pids.begin(), pids.end());
    return pids;
}

std::string Env(std::initializer_list<std::string> entries)
{
    std::string text;
    for (const std::string& entry : entries)
        text += entry + '\0';
    return text;
}

pid_t ReadPid(const std::string& path)
{
    const std::string text = ReadBytes(path);
    return text.empty() ? 0 : static_cast<pid_t>(std::atol(text.c_str()));
}

// Waits until every file holds a pid.
bool WaitForPids(const std::vector<std::string>& files)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::all_of(files.begin(), files.end(), [](const std::string& f) { return ReadPid(f) > 0; }))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool IsRunning(pid_t pid)
{
    ProcessEntry entry;
    return ReadProcessEntry(pid, entry) && IsProcessAlive(entry);
}

} // namespace

TEST(ProcessTree, FindsTheGroupTheTreeAndTheMarkedProcessesOfARun)
{
    TempDir dir;
    const std::string proc = dir.file("proc");
    const std::string marker = "SOLVANTA_RUN_ID=1-1";
    const FakeProcess processes[] = {
        {100, "rspec", 'S', 50, 100, 1000, Env({"PATH=/bin", marker})},
        {101, "ruby) (x", 'S', 100, 100, 1001, ""},                          // in the group
        {102, "chromedriver", 'S', 100, 102, 1002, ""},                       // left the group
        {103, "chrome_crashpad_handler", 'S', 1, 103, 1003, Env({marker})},   // left tree and group
        {104, "crash child", 'S', 103, 103, 1004, ""},                        // below a marked one
        {105, "outsider", 'S', 1, 105, 1005, Env({"SOLVANTA_RUN_ID=1-10"})}, // another run's marker
        {106, "ended", 'Z', 100, 100, 1006, Env({marker})},                  // a zombie is gone
        {107, "stranger", 'S', 1, 107, 1007, Env({"X=" + marker})},
    };
    for (const FakeProcess& p : processes)
        WriteFakeProcess(proc, p);
    MakeDirs(proc + "/self");
    WriteBytes(proc + "/uptime", "1.0 1.0\n");

    std::vector<ProcessEntry> all = ListProcesses(proc);
    ASSERT_EQ(all.size(), 8u);
    ProcessEntry parsed;
    ASSERT_TRUE(ReadProcessEntry(101, parsed, proc));
    EXPECT_EQ(parsed.parent, 100);
    EXPECT_EQ(parsed.group, 100);
    EXPECT_EQ(parsed.state, 'S');
    EXPECT_EQ(parsed.startTicks, 1001u);
    EXPECT_TRUE(HasEnvironmentEntry(103, marker, proc));
    EXPECT_FALSE(HasEnvironmentEntry(105, marker, proc)); // a longer value is another run
    EXPECT_FALSE(HasEnvironmentEntry(107, marker, proc));
    EXPECT_FALSE(HasEnvironmentEntry(999, marker, proc));

    ProcessEntry runner;
    ASSERT_TRUE(ReadProcessEntry(100, runner, proc));
    struct Case {
        const char* what;
        std::vector<ProcessEntry> known;
        pid_t group;
        std::string marker;
        std::vector<pid_t> found;
    } cases[] = {
        {"everything", {runner}, 100, marker, {100, 101, 102, 103, 104}},
        {"the tree and group alone", {runner}, 100, "", {100, 101, 102}},
        {"the marker alone", {}, 0, marker, {100, 101, 102, 103, 104}},
        {"a known pid given again", {ProcessEntry{105, 1, 105, 'S', 77}}, 0, "", {}},
        {"a known pid still the same", {ProcessEntry{105, 1, 105, 'S', 1005}}, 0, "", {105}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Pids(FindRunProcesses(c.known, c.group, c.marker, proc)), c.found);
    }
}

// A real run: the runner in its own group starts a child in the group, one
// that left the group, one that detached to the init process and ignores
// SIGTERM, and one that ends itself on SIGTERM. A process outside the run
// stays.
TEST(ProcessTree, EndsEveryProcessOfARunPolitelyFirstThenByForce)
{
    TempDir dir;
    const std::string marker = "SOLVANTA_RUN_ID=test-" + std::to_string(getpid());
    const std::string d = dir.path();
    const std::string script =
        "sleep 300 & echo $! > '" + d + "/in-group'\n"
        "setsid sh -c 'echo $$ > \"" + d + "/left-group\"; exec sleep 300' &\n"
        "(setsid sh -c 'trap \"\" TERM; echo $$ > \"" + d + "/detached\"; while :; do sleep 1; done' &)\n"
        "sh -c 'trap \"echo term > \\\"" + d + "/polite\\\"; exit 0\" TERM; echo $$ > \"" + d +
        "/polite-pid\"; while :; do sleep 0.1; done' &\n"
        // Stopped in a session of its own (a group orphaned by the
        // runner's end would have the system hang it up instead).
        "setsid sh -c 'trap \"echo term > \\\"" + d + "/stopped\\\"; exit 0\" TERM; echo $$ > \"" + d +
        "/stopped-pid\"; kill -STOP $$; while :; do sleep 0.1; done' &\n"
        "wait\n";
    const pid_t runner = fork();
    ASSERT_GE(runner, 0);
    if (runner == 0) {
        setpgid(0, 0);
        const std::string value = marker.substr(marker.find('=') + 1);
        setenv("SOLVANTA_RUN_ID", value.c_str(), 1);
        execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    setpgid(runner, runner);
    const pid_t outsider = fork();
    ASSERT_GE(outsider, 0);
    if (outsider == 0) {
        setpgid(0, 0);
        execl("/bin/sleep", "sleep", "300", static_cast<char*>(nullptr));
        _exit(127);
    }

    const std::vector<std::string> files = {d + "/in-group", d + "/left-group", d + "/detached", d + "/polite-pid",
                                            d + "/stopped-pid"};
    ASSERT_TRUE(WaitForPids(files));
    // The stopped one is stopped before the end starts.
    const std::string stoppedStat = "/proc/" + std::to_string(ReadPid(d + "/stopped-pid")) + "/stat";
    for (int i = 0; i < 250 && ReadBytes(stoppedStat).find(") T ") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_NE(ReadBytes(stoppedStat).find(") T "), std::string::npos) << ReadBytes(stoppedStat);
    std::vector<pid_t> started = {runner};
    for (const std::string& file : files)
        started.push_back(ReadPid(file));
    ProcessEntry runnerEntry;
    ASSERT_TRUE(ReadProcessEntry(runner, runnerEntry));
    const std::vector<pid_t> found = Pids(FindRunProcesses({runnerEntry}, runner, marker));
    for (pid_t pid : started)
        EXPECT_NE(std::find(found.begin(), found.end(), pid), found.end()) << pid;
    EXPECT_EQ(std::find(found.begin(), found.end(), outsider), found.end());

    const size_t forced = EndRunProcesses(runnerEntry, marker, std::chrono::milliseconds(1500));
    EXPECT_GE(forced, 1u); // the one that ignores SIGTERM
    int status = 0;
    waitpid(runner, &status, 0);
    for (pid_t pid : started)
        EXPECT_FALSE(IsRunning(pid)) << pid;
    EXPECT_EQ(ReadBytes(d + "/polite"), "term\n"); // asked before it was killed
    EXPECT_EQ(ReadBytes(d + "/stopped"), "term\n"); // a stopped one too
    EXPECT_TRUE(IsRunning(outsider));
    kill(outsider, SIGKILL);
    waitpid(outsider, &status, 0);
}

TEST(ProcessTree, EndingInTheBackgroundReturnsAtOnceAndCanBeWaitedFor)
{
    TempDir dir;
    const std::string ready = dir.file("ready");
    const std::string script = "trap '' TERM; echo $$ > '" + ready + "'; while :; do sleep 0.1; done";
    const pid_t runner = fork();
    ASSERT_GE(runner, 0);
    if (runner == 0) {
        setpgid(0, 0);
        execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    setpgid(runner, runner);
    ASSERT_TRUE(WaitForPids({ready}));
    ProcessEntry entry;
    ASSERT_TRUE(ReadProcessEntry(runner, entry));

    const auto start = std::chrono::steady_clock::now();
    EndRunProcessesInBackground(entry, std::string(), std::chrono::milliseconds(800));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    WaitForEndingRuns();
    EXPECT_FALSE(IsRunning(runner));
    int status = 0;
    EXPECT_EQ(waitpid(runner, &status, 0), runner);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
}
