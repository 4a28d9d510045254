#pragma once
// Runs tests of this very binary in a child process whose environment
// differs: for what a process settles once, at its start (the GTK theme,
// GStreamer's plugin registry). The child's output is kept for the report.
#include "support/TestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace testsupport {

struct ChildTestRun {
    int exitCode = -1; // -1: did not start, killed or ended by a signal
    bool timedOut = false;
    std::string output; // standard output and error, interleaved
    // True when gtest in the child ran `count` tests and every one passed
    // (a skipped test is not a pass).
    bool AllPassed(int count) const
    {
        return exitCode == 0 && output.find("[  PASSED  ] " + std::to_string(count) + " test") != std::string::npos &&
               output.find("[  SKIPPED ]") == std::string::npos;
    }
};

// Starts the tests `filter` selects with `overrides` set (an empty value
// sets the variable to ""), the rest of this process's environment
// inherited; their standard output and error go to `outPath`. Returns the
// child's pid, or -1 when it did not start.
inline pid_t StartTestsInChild(const std::string& filter,
                               const std::vector<std::pair<std::string, std::string>>& overrides,
                               const std::string& outPath)
{
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return -1;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // A sharded run's shard variables would make the child run only its
        // shard of `filter`, often nothing: the child runs all it selects.
        bool replaced = entry.rfind("GTEST_SHARD_", 0) == 0 || entry.rfind("GTEST_TOTAL_SHARDS=", 0) == 0;
        for (const auto& o : overrides)
            replaced = replaced || entry.compare(0, o.first.size() + 1, o.first + "=") == 0;
        if (!replaced)
            env.push_back(entry);
    }
    for (const auto& o : overrides)
        env.push_back(o.first + "=" + o.second);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string filterArg = "--gtest_filter=" + filter;
    char* argv[] = {self, filterArg.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Started as a terminal starts a program: a test run as a background
    // job of a script would hand its ignored interrupts on.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGINT, SIGHUP, SIGTERM, SIGQUIT})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, self, &actions, &attributes, argv, envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// Waits for the child StartTestsInChild started, killing it after
// `timeoutSeconds` (scaled with the build, see TimeBound); its output is
// read from `outPath`.
inline ChildTestRun WaitForTestsInChild(pid_t pid, const std::string& outPath, int timeoutSeconds = 120)
{
    ChildTestRun run;
    if (pid <= 0)
        return run;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long>(TimeBound(timeoutSeconds) * 1000));
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            run.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!run.timedOut && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    run.output = ReadBytes(outPath);
    return run;
}

// Runs the tests `filter` selects in a child (see StartTestsInChild) to
// their end.
inline ChildTestRun RunTestsInChild(const std::string& filter,
                                    const std::vector<std::pair<std::string, std::string>>& overrides,
                                    int timeoutSeconds = 120)
{
    TempDir dir;
    const std::string outPath = dir.file("out");
    return WaitForTestsInChild(StartTestsInChild(filter, overrides, outPath), outPath, timeoutSeconds);
}

} // namespace testsupport
