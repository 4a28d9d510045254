// The version probe's command runner: output drained while the child runs,
// the child's environment and folder, and a time-out that kills everything
// the child started.
#include "helpers/process/ProcessStart.h"
#include "helpers/process/TimedCommand.h"
#include "helpers/process/TimedCommandCap.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

using testsupport::ReadBytes;
using testsupport::TempDir;

TEST(TimedCommand, CapturesBothStreamsEvenWhenTheyOverflowAPipe)
{
    wxExecuteEnv env;
    // 300 KB on standard output, more than a pipe holds, then a line on each.
    const TimedCommandResult run =
        RunTimedCommand({"/bin/sh", "-c", "head -c 300000 /dev/zero | tr '\\0' x; echo; echo out; echo err >&2; exit 3"},
                        env, 10000);
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.output.size(), 300000u + 1 + 4);
    EXPECT_EQ(run.output.substr(run.output.size() - 4), "out\n");
    EXPECT_EQ(run.errors, "err\n");
}

TEST(TimedCommand, RunsWithTheGivenEnvironmentAndFolderAndANonAsciiArgument)
{
    TempDir dir;
    wxExecuteEnv env;
    env.cwd = dir.wpath();
    env.env["PATH"] = "/usr/bin:/bin";
    env.env["PROBE"] = wxString::FromUTF8("caf\xc3\xa9");
    const TimedCommandResult run =
        RunTimedCommand({"sh", "-c", "pwd; printf '%s\\n' \"$PROBE\" \"$1\"", "sh", wxString::FromUTF8("\xc3\xbc")}, env,
                        10000);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.output, dir.path() + "\ncaf\xc3\xa9\n\xc3\xbc\n");
}

TEST(TimedCommand, TheChildGetsNoneOfTheCallersOtherDescriptors)
{
    // Opened without close-on-exec, as the toolkit opens its sockets.
    const int inherited = open("/dev/null", O_RDONLY);
    ASSERT_GE(inherited, 3);
    wxExecuteEnv env;
    const TimedCommandResult run = RunTimedCommand(
        {"/bin/sh", "-c", "for fd in 0 1 2 \"$1\"; do if [ -e /proc/$$/fd/$fd ]; then echo open; else echo closed; fi; done",
         "sh", wxString::Format("%d", inherited)},
        env, 10000);
    close(inherited);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.output, "open\nopen\nopen\nclosed\n");
}

TEST(TimedCommand, AProgramThatIsNotThereDoesNotStart)
{
    wxExecuteEnv env;
    env.env["PATH"] = "/nonexistent";
    EXPECT_FALSE(RunTimedCommand({"rspec", "--version"}, env, 1000).started);
    EXPECT_FALSE(RunTimedCommand({}, env, 1000).started);
}

TEST(TimedCommand, TimeOutKillsTheChildAndWhatItStarted)
{
    TempDir dir;
    wxExecuteEnv env;
    const std::string pidFile = dir.file("sleeper.pid");
    const auto start = std::chrono::steady_clock::now();
    // The shell starts a sleeper that keeps the output pipe open.
    const TimedCommandResult run = RunTimedCommand(
        {"/bin/sh", "-c", "echo started; sleep 30 & echo $! > '" + wxString::FromUTF8(pidFile) + "'; wait"}, env, 500);
    const auto spent = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(run.started);
    EXPECT_TRUE(run.timedOut);
    EXPECT_EQ(run.output, "started\n");
    EXPECT_LT(spent, std::chrono::seconds(5));
    const int sleeper = std::atoi(ReadBytes(pidFile).c_str());
    ASSERT_GT(sleeper, 0);
    // Killed with its group (it may linger as a zombie of init for a moment).
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
        gone = kill(sleeper, 0) != 0 ||
               ReadBytes("/proc/" + std::to_string(sleeper) + "/stat").find(") Z") != std::string::npos;
        if (!gone)
            usleep(10000);
    }
    EXPECT_TRUE(gone);
}

namespace {
// True once the process is gone (or a zombie of init, about to go).
bool GoneSoon(int pid)
{
    for (int i = 0; i < 300; ++i) {
        if (kill(pid, 0) != 0 || ReadBytes("/proc/" + std::to_string(pid) + "/stat").find(") Z") != std::string::npos)
            return true;
        usleep(10000);
    }
    return false;
}
} // namespace

// A tool that prints without end (a check whose loader loops, `yes` as a
// formatter): memory stays bounded, and the command ends long before its
// time limit instead of filling memory until then.
TEST(TimedCommand, AFloodOfOutputIsCutAtTheCapAndStopsTheCommand)
{
    wxExecuteEnv env;
    const auto start = std::chrono::steady_clock::now();
    const TimedCommandResult run = RunTimedCommand({"/bin/sh", "-c", "echo begins >&2; exec yes flood"}, env, 60000);
    const auto spent = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(PrintedPastTheCap(run));
    EXPECT_TRUE(run.timedOut);
    EXPECT_EQ(run.output.size(), kTimedCommandOutputCap);
    EXPECT_EQ(run.output.substr(0, 12), "flood\nflood\n");
    EXPECT_EQ(run.errors, "begins\n");
    EXPECT_LT(spent, std::chrono::seconds(static_cast<long>(testsupport::TimeBound(20.0))));
}

// What a tool leaves running when it ends is ended with it: a server it
// forgot (its output elsewhere), a child that holds the output pipe open,
// and a daemon that left the tool's group and session (setsid, a double
// fork), deaf to SIGTERM. The tool's own answer and exit status stand, and
// the wait is not the time limit's. Each row's leftover writes its own pid
// to $PIDFILE.
TEST(TimedCommand, WhatAnEndedCommandLeftRunningEndsWithIt)
{
    TempDir dir;
    const struct {
        const char* name;
        const char* leave; // how the sleeper is left behind
    } rows[] = {
        {"output elsewhere", "sleep 300 >/dev/null 2>&1 </dev/null & echo $! > \"$PIDFILE\";"},
        {"output held open", "sleep 300 & echo $! > \"$PIDFILE\";"},
        {"a setsid daemon", "setsid sleep 300 >/dev/null 2>&1 </dev/null & echo $! > \"$PIDFILE\";"},
        {"a setsid daemon holding the output", "setsid sleep 300 & echo $! > \"$PIDFILE\";"},
        {"a double fork into its own session, deaf to SIGTERM",
         "( setsid sh -c 'trap \"\" TERM; echo $$ > \"$PIDFILE\"; exec sleep 300' >/dev/null 2>&1 </dev/null & ); "
         "while [ ! -s \"$PIDFILE\" ]; do sleep 0.01; done;"},
        {"nothing left", "echo $$ > \"$PIDFILE\";"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string pidFile = dir.file(std::string("left-") + std::to_string(&row - rows) + ".pid");
        wxExecuteEnv env;
        wxGetEnvMap(&env.env);
        env.env["PIDFILE"] = wxString::FromUTF8(pidFile);
        const auto start = std::chrono::steady_clock::now();
        const TimedCommandResult run = RunTimedCommand(
            {"/bin/sh", "-c", wxString::FromUTF8(std::string(row.leave) + " echo answer; exit 4")}, env, 60000);
        const auto spent = std::chrono::steady_clock::now() - start;
        ASSERT_TRUE(run.started);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 4);
        EXPECT_EQ(run.output, "answer\n");
        EXPECT_LT(spent, std::chrono::seconds(static_cast<long>(testsupport::TimeBound(10.0))));
        const int sleeper = std::atoi(ReadBytes(pidFile).c_str());
        ASSERT_GT(sleeper, 0);
        EXPECT_TRUE(GoneSoon(sleeper));
        if (kill(sleeper, 0) == 0)
            kill(sleeper, SIGKILL);
    }
}

// Every child carries a marker of this session, each its own.
TEST(TimedCommand, EveryCommandCarriesAMarkerOfThisSessionOfItsOwn)
{
    wxExecuteEnv env;
    const TimedCommandResult first = RunTimedCommand({"/bin/sh", "-c", "printf %s \"$SOLVANTA_RUN_ID\""}, env, 10000);
    const TimedCommandResult second = RunTimedCommand({"/bin/sh", "-c", "printf %s \"$SOLVANTA_RUN_ID\""}, env, 10000);
    EXPECT_EQ(first.output.rfind(SessionRunMarkerValue(), 0), 0u) << first.output;
    EXPECT_EQ(second.output.rfind(SessionRunMarkerValue(), 0), 0u) << second.output;
    EXPECT_NE(first.output, second.output);
}
