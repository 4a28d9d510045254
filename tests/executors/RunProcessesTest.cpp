// The runs that are going, as the program's exit ends them: every process
// of each noted run, also one that detached from the runner, and nothing of
// a run that has ended.
#include "executors/RunProcesses.h"
#include "helpers/process/ProcessTree.h"
#include "helpers/process/TimedCommand.h"
#include "helpers/text/Utf8.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <thread>

using testsupport::ReadBytes;
using testsupport::TempDir;

namespace {

// A runner leading its own group, as a run is launched, with the marker in
// its environment; it starts a process that detaches to the init process.
pid_t StartRun(const std::string& markerValue, const std::string& detachedFile)
{
    const std::string script = "(setsid sh -c 'echo $$ > \"" + detachedFile + "\"; exec sleep 300' &)\nexec sleep 300\n";
    const pid_t runner = fork();
    if (runner == 0) {
        setpgid(0, 0);
        setenv(kRunMarkerVariable, markerValue.c_str(), 1);
        execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    setpgid(runner, runner);
    return runner;
}

pid_t WaitForPid(const std::string& file)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string text = ReadBytes(file);
        if (!text.empty())
            return static_cast<pid_t>(std::atol(text.c_str()));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

bool IsRunning(pid_t pid)
{
    ProcessEntry entry;
    return ReadProcessEntry(pid, entry) && IsProcessAlive(entry);
}

// Ends every run the way the exit does, then checks each row's leftover:
// gone where the row says it ends, still running otherwise (then killed).
template <typename Rows>
void EndAllRunsAndCheckEachLeftover(const std::vector<pid_t>& left, const Rows& rows)
{
    EndAllRuns();
    for (size_t i = 0; i < left.size(); ++i) {
        EXPECT_EQ(IsRunning(left[i]), !rows[i].ends) << rows[i].name;
        kill(left[i], SIGKILL);
    }
}
} // namespace

TEST(RunProcesses, ExitEndsEveryProcessOfEveryRunThatIsGoing)
{
    TempDir dir;
    const std::string first = NewRunMarkerValue();
    const std::string second = NewRunMarkerValue();
    EXPECT_NE(first, second);
    const pid_t runA = StartRun(first, dir.file("a"));
    const pid_t runB = StartRun(second, dir.file("b"));
    ASSERT_GT(runA, 0);
    ASSERT_GT(runB, 0);
    const pid_t detachedA = WaitForPid(dir.file("a"));
    const pid_t detachedB = WaitForPid(dir.file("b"));
    ASSERT_GT(detachedA, 0);
    ASSERT_GT(detachedB, 0);
    NoteRunStarted(runA, first);
    NoteRunStarted(runB, second);

    EndAllRuns();
    int status = 0;
    waitpid(runA, &status, 0);
    waitpid(runB, &status, 0);
    for (pid_t pid : {runA, runB, detachedA, detachedB})
        EXPECT_FALSE(IsRunning(pid)) << pid;
}

// The end of a run handed over late, once a later run's runner has taken
// its pid, ends nothing of that later run; the end of a run whose runner is
// gone ends what it left when a signal ended it, and only then.
TEST(RunProcesses, ARunsEndEndsOnlyWhatThatRunLeft)
{
    TempDir dir;
    const struct {
        const char* name;
        bool runnerGone; // the noted runner has ended (else a live runner has the pid)
        int status;
        bool leftoverEnds;
    } rows[] = {
        {"a later runner with the pid, an end by a signal", false, -9, false},
        {"a later runner with the pid, an end by itself", false, 0, false},
        {"the runner gone, ended by a signal", true, -9, true},
        {"the runner gone, ended by itself", true, 1, false},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string marker = NewRunMarkerValue();
        const std::string file = dir.file("left" + std::to_string(n++));
        const pid_t runner = StartRun(marker, file);
        ASSERT_GT(runner, 0);
        const pid_t left = WaitForPid(file);
        ASSERT_GT(left, 0);
        NoteRunStarted(runner, marker);
        if (row.runnerGone) {
            kill(runner, SIGKILL);
            int status = 0;
            waitpid(runner, &status, 0);
        }
        NoteRunEnded(runner, row.status);
        // A wrong end is a SIGTERM, which sleep takes at once.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(row.leftoverEnds ? 5 : 1);
        while (IsRunning(left) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(IsRunning(left), !row.leftoverEnds);
        if (!row.runnerGone) {
            EXPECT_TRUE(IsRunning(runner)) << "the later run was ended";
            kill(runner, SIGKILL);
            int status = 0;
            waitpid(runner, &status, 0);
        }
        kill(left, SIGKILL);
    }
    EndAllRuns();
}

// The program's exit also ends what runs that have ended left behind, and
// any other process started with this session's marker (Playwright's UI
// mode), but never a process of another session.
TEST(RunProcesses, ExitEndsWhatEndedRunsLeftButNothingOfAnotherSession)
{
    TempDir dir;
    struct Row {
        const char* name;
        std::string marker;
        bool noted;
        bool ends;
    } rows[] = {
        {"left by a runner that ended", NewRunMarkerValue(), true, true},
        {"a marked process never noted", NewRunMarkerValue(), false, true},
        {"another session's", "1-2-3", false, false},
        {"a session whose marker begins like ours", SessionRunMarkerValue().substr(0, SessionRunMarkerValue().size() - 1) + "9-1",
         false, false},
    };
    std::vector<pid_t> left;
    int n = 0;
    for (const Row& row : rows) {
        const std::string file = dir.file("left" + std::to_string(n++));
        // The runner starts a detached process and ends at once.
        const pid_t runner = fork();
        if (runner == 0) {
            setpgid(0, 0);
            setenv(kRunMarkerVariable, row.marker.c_str(), 1);
            const std::string script = "(setsid sh -c 'echo $$ > \"" + file + "\"; exec sleep 300' &)\n";
            execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (row.noted)
            NoteRunStarted(runner, row.marker);
        int status = 0;
        waitpid(runner, &status, 0);
        left.push_back(WaitForPid(file));
        ASSERT_GT(left.back(), 0) << row.name;
    }
    EndAllRunsAndCheckEachLeftover(left, rows);
}

// Whatever road a process was started by (a helper program started without
// waiting, one whose output is read, a checker run to its end), it carries
// this session's marker: the program's exit ends what it left running, a
// daemon that double-forked into a session of its own and ignores SIGTERM
// included. A document handed to the desktop is the user's and stays.
TEST(RunProcesses, ExitEndsWhatEveryStartedProgramLeftWhateverRoadStartedIt)
{
    TempDir dir;
    // Leaves a daemon deaf to SIGTERM in a session of its own, which writes
    // its pid to the file named by its first argument, then keeps going or ends.
    const std::string leave =
        "( setsid sh -c 'trap \"\" TERM; echo $$ > \"$1\"; exec sleep 300' sh \"$1\" >/dev/null 2>&1 </dev/null & ); ";
    const struct {
        const char* name;
        std::function<void(const std::string& file)> start;
        bool ends;
    } rows[] = {
        {"a helper started without waiting, ended",
         [&](const std::string& file) {
             StartProcess({"/bin/sh", "-c", FromUtf8(leave), "sh", FromUtf8(file)}, 0, nullptr, nullptr);
         },
         true},
        {"a helper started without waiting, still going and deaf to SIGTERM",
         [&](const std::string& file) {
             StartProcess({"/bin/sh", "-c", FromUtf8(leave + "trap '' TERM; exec sleep 300"), "sh", FromUtf8(file)}, 0,
                          nullptr, nullptr);
         },
         true},
        {"a helper run to its end on a worker, whose daemon escaped",
         [&](const std::string& file) {
             // The worker's own end ends it too; the exit would otherwise.
             std::thread([leave, file] {
                 RunTimedCommand({"/bin/sh", "-c", FromUtf8(leave + "sleep 300"), "sh", FromUtf8(file)}, wxExecuteEnv(),
                                 60000);
             }).detach();
         },
         true},
        {"a document handed to the desktop",
         [&](const std::string& file) {
             OpenWithDesktop({"/bin/sh", "-c", FromUtf8(leave), "sh", FromUtf8(file)});
         },
         false},
    };
    std::vector<pid_t> left;
    int n = 0;
    for (const auto& row : rows) {
        const std::string file = dir.file("daemon" + std::to_string(n++));
        row.start(file);
        left.push_back(WaitForPid(file));
        ASSERT_GT(left.back(), 0) << row.name;
    }
    EndAllRunsAndCheckEachLeftover(left, rows);
}
