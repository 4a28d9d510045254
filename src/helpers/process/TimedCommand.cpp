#include "helpers/process/TimedCommand.h"

#include "helpers/process/BackgroundCommand.h"
#include "helpers/process/ProcessStart.h"
#include "helpers/process/ProcessTree.h"
#include "helpers/process/TimedCommandCap.h"
#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace {

using SteadyClock = std::chrono::steady_clock;

// How long output held open by what an ended command left running is still read.
constexpr std::chrono::milliseconds kLeftOutputGrace(1000);

long RemainingMs(SteadyClock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left > 0 ? static_cast<long>(left) : 0;
}

void CloseFd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

} // namespace

TimedCommandResult RunTimedCommand(const std::vector<wxString>& argv, const wxExecuteEnv& env, long timeoutMs)
{
    TimedCommandResult result;
    if (argv.empty())
        return result;

    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    if (pipe2(out, O_CLOEXEC) != 0)
        return result;
    if (pipe2(err, O_CLOEXEC) != 0) {
        CloseFd(out[0]);
        CloseFd(out[1]);
        return result;
    }
    int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    std::string marker;
    const pid_t pid = ForkProcess(argv, env, ChildStreams{devNull, out[1], err[1]}, &marker);
    CloseFd(out[1]);
    CloseFd(err[1]);
    CloseFd(devNull);
    if (pid < 0) {
        CloseFd(out[0]);
        CloseFd(err[0]);
        return result;
    }
    result.started = true;

    const SteadyClock::time_point deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    int fds[2] = {out[0], err[0]};
    std::string* sinks[2] = {&result.output, &result.errors};
    int status = 0;
    bool reaped = false;
    SteadyClock::time_point reapedAt;
    char buffer[65536];
    bool flooded = false;
    while (!flooded) {
        if (!reaped) {
            const pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                reaped = true;
                reapedAt = SteadyClock::now();
            }
        }
        if (fds[0] < 0 && fds[1] < 0 && reaped)
            break;
        // The command has ended but something it started holds its output
        // open: what was written has been read by now, and the rest of the
        // group is ended below rather than waited for.
        if (reaped && SteadyClock::now() - reapedAt > kLeftOutputGrace)
            break;
        const long left = RemainingMs(deadline);
        if (left == 0) {
            result.timedOut = true;
            break;
        }
        if (BackgroundTask::CurrentTaskCancelled()) {
            result.timedOut = result.cancelled = true;
            break;
        }
        pollfd polled[2];
        int count = 0;
        int which[2];
        for (int i = 0; i < 2; ++i) {
            if (fds[i] >= 0) {
                polled[count] = {fds[i], POLLIN, 0};
                which[count++] = i;
            }
        }
        // With both pipes closed, look for the child's end now and then.
        const int ready = count ? poll(polled, count, static_cast<int>(std::min(left, 50L))) : 0;
        if (count == 0)
            usleep(2000);
        if (ready < 0 && errno != EINTR)
            break;
        for (int k = 0; ready > 0 && k < count; ++k) {
            if (!(polled[k].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const int i = which[k];
            const ssize_t n = read(fds[i], buffer, sizeof buffer);
            if (n > 0) {
                const size_t room = kTimedCommandOutputCap - sinks[i]->size();
                sinks[i]->append(buffer, std::min(room, static_cast<size_t>(n)));
                if (static_cast<size_t>(n) > room)
                    flooded = result.timedOut = true;
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN))
                CloseFd(fds[i]);
        }
    }

    if (result.timedOut)
        kill(pid, SIGKILL);
    // Whatever is left in its group goes too: a tool run for its answer
    // leaves nothing behind. While one member lives the group's number
    // cannot be handed to another process.
    kill(-pid, SIGKILL);
    CloseFd(fds[0]);
    CloseFd(fds[1]);
    if (!reaped) {
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // And what left the group (a daemon that called setsid, a double fork):
    // it carries the command's marker.
    EndRunProcesses(ProcessEntry{}, marker, std::chrono::milliseconds(0));
    if (result.timedOut)
        result.exitCode = -1;
    else
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string JoinCommandAnswer(const TimedCommandResult& run)
{
    std::string result;
    for (const std::string& line : SplitByteLines(run.output))
        result += line + "\n";
    result += "\n";
    for (const std::string& line : SplitByteLines(run.errors))
        result += line + "\n";
    return result;
}
