#include <gtest/gtest.h>

#include "helpers/process/BackgroundCommand.h"
#include "support/TestSupport.h"

#include <wx/app.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs what the GUI thread's queue holds (the answers) until `done` holds.
bool ServeUntil(const std::function<bool()>& done, double seconds)
{
    const auto start = Clock::now();
    while (!done()) {
        if (SecondsSince(start) > seconds)
            return false;
        wxTheApp->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The pid the shell wrote into `file`, 0 until it is there.
pid_t ReadPid(const std::string& file)
{
    std::ifstream in(file);
    long pid = 0;
    in >> pid;
    return static_cast<pid_t>(pid);
}

// Ended: no such process, or a zombie waiting for its parent.
bool IsGone(pid_t pid)
{
    if (kill(pid, 0) != 0)
        return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    for (int i = 0; i < 3 && stat >> field; ++i) {
    }
    return field == "Z";
}

} // namespace

// The caller is never held: starting returns at once, the answer comes on
// the GUI thread's queue, with what the command printed and its status.
TEST(BackgroundCommand, AnswersOnTheGuiThreadWithoutHoldingTheCaller)
{
    std::optional<TimedCommandResult> answer;
    const std::thread::id gui = std::this_thread::get_id();
    std::thread::id answeredOn;
    // The command outlasts the bound on starting it five times over, in a
    // slower build too.
    const int runsMs = testsupport::ScaledMs(500);
    const double runs = runsMs / 1000.0;
    const auto start = Clock::now();
    auto task = StartBackgroundCommand(
        {"/bin/sh", "-c", wxString::Format("sleep %d.%03d; echo out; echo err >&2; exit 3", runsMs / 1000, runsMs % 1000)},
        wxExecuteEnv(),
        testsupport::ScaledMs(10000), [&](const TimedCommandResult& run) {
            answer = run;
            answeredOn = std::this_thread::get_id();
        });
    EXPECT_LT(SecondsSince(start), testsupport::TimeBound(0.1));
    EXPECT_TRUE(task->IsRunning());
    ASSERT_TRUE(ServeUntil([&] { return answer.has_value(); }, testsupport::TimeBound(10.0)));
    EXPECT_GE(SecondsSince(start), runs);
    EXPECT_EQ(answeredOn, gui);
    EXPECT_TRUE(answer->started);
    EXPECT_FALSE(answer->timedOut);
    EXPECT_EQ(answer->exitCode, 3);
    EXPECT_EQ(answer->output, "out\n");
    EXPECT_EQ(answer->errors, "err\n");
    EXPECT_FALSE(task->IsRunning());
}

// A command past its time limit is killed with what it started, and says so.
TEST(BackgroundCommand, ATimeLimitKillsTheCommand)
{
    std::optional<TimedCommandResult> answer;
    auto task = StartBackgroundCommand({"/bin/sh", "-c", "sleep 30"}, wxExecuteEnv(), 300,
                                       [&](const TimedCommandResult& run) { answer = run; });
    ASSERT_TRUE(ServeUntil([&] { return answer.has_value(); }, testsupport::TimeBound(5.0)));
    EXPECT_TRUE(answer->timedOut);
    EXPECT_FALSE(answer->cancelled);
    EXPECT_EQ(answer->exitCode, -1);
}

// Cancel, or the owner going away, kills the command and what it started
// (a grandchild included) at once, and the answer never comes.
TEST(BackgroundCommand, CancelAndDestroyKillTheCommandAndNeverAnswer)
{
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "cancelled");
        testsupport::TempDir dir;
        const std::string pidFile = dir.file("pid");
        bool answered = false;
        auto task = StartBackgroundCommand({"/bin/sh", "-c", "sleep 60 & echo $! > \"$0\"; wait", wxString::FromUTF8(pidFile)},
                                           wxExecuteEnv(), 60000, [&](const TimedCommandResult&) { answered = true; });
        ASSERT_TRUE(ServeUntil([&] { return ReadPid(pidFile) > 0; }, testsupport::TimeBound(5.0)));
        const pid_t grandchild = ReadPid(pidFile);
        const auto start = Clock::now();
        if (destroy) {
            task.reset();
        } else {
            task->Cancel();
            EXPECT_FALSE(task->IsRunning());
        }
        EXPECT_TRUE(ServeUntil([&] { return IsGone(grandchild); }, testsupport::TimeBound(2.0)))
            << "the grandchild outlived the cancel";
        EXPECT_LT(SecondsSince(start), testsupport::TimeBound(1.0));
        task.reset();
        ServeUntil([] { return false; }, 0.2);
        EXPECT_FALSE(answered);
    }
}

// Giving a task up never waits for its worker, however long the work takes
// to notice (a child that tidies up, a step between two commands): the
// caller is the GUI thread. The worker still ends, and is joined once the
// program asks for the ones left.
TEST(BackgroundCommand, DestroyingATaskNeverWaitsForItsWorker)
{
    std::atomic<bool> ended{false};
    bool answered = false;
    auto task = BackgroundTask::Run(
        [&ended] {
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            ended = true;
        },
        [&answered] { answered = true; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto start = Clock::now();
    task.reset();
    EXPECT_LT(SecondsSince(start), 0.1) << "the caller waited for the worker";
    EXPECT_FALSE(ended);
    BackgroundTask::WaitForLeftWorkers();
    EXPECT_TRUE(ended);
    ServeUntil([] { return false; }, 0.2);
    EXPECT_FALSE(answered);
}

// Any work, with its own answer type; work that is no command runs too.
TEST(BackgroundCommand, RunsAnyWorkAndHandsItsAnswerOver)
{
    std::optional<int> answer;
    auto task = BackgroundTask::Start<int>([] { return BackgroundTask::CurrentTaskCancelled() ? -1 : 42; },
                                           [&](const int& value) { answer = value; });
    ASSERT_TRUE(ServeUntil([&] { return answer.has_value(); }, testsupport::TimeBound(5.0)));
    EXPECT_EQ(*answer, 42);
    EXPECT_FALSE(BackgroundTask::CurrentTaskCancelled()); // not on a task's thread
}
