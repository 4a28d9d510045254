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
#include <pthread.h>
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
    return RunTimedCommand(argv, env, timeoutMs, TimedCommandInput());
}

namespace {

// Blocks SIGPIPE on this thread while a child's input is written: a child
// that ends without reading it must not end the program. A pending one is
// taken away before the mask is put back.
class PipeSignalBlock {
public:
    explicit PipeSignalBlock(bool active) : m_active(active)
    {
        if (!m_active)
            return;
        sigset_t pipeOnly;
        sigemptyset(&pipeOnly);
        sigaddset(&pipeOnly, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeOnly, &m_previous);
    }
    ~PipeSignalBlock()
    {
        if (!m_active)
            return;
        sigset_t pipeOnly;
        sigemptyset(&pipeOnly);
        sigaddset(&pipeOnly, SIGPIPE);
        const timespec now{0, 0};
        while (sigtimedwait(&pipeOnly, nullptr, &now) == SIGPIPE) {
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    PipeSignalBlock(const PipeSignalBlock&) = delete;
    PipeSignalBlock& operator=(const PipeSignalBlock&) = delete;

private:
    bool m_active;
    sigset_t m_previous;
};

} // namespace

TimedCommandResult RunTimedCommand(const std::vector<wxString>& argv, const wxExecuteEnv& env, long timeoutMs,
                                   const TimedCommandInput& extra)
{
    TimedCommandResult result;
    if (argv.empty())
        return result;
    const PipeSignalBlock noPipeSignal(extra.withInput);

    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    if (pipe2(out, O_CLOEXEC) != 0)
        return result;
    if (pipe2(err, O_CLOEXEC) != 0) {
        CloseFd(out[0]);
        CloseFd(out[1]);
        return result;
    }
    int in[2] = {-1, -1};
    if (extra.withInput) {
        if (pipe2(in, O_CLOEXEC) != 0) {
            for (int* fd : {&out[0], &out[1], &err[0], &err[1]})
                CloseFd(*fd);
            return result;
        }
        fcntl(in[1], F_SETFL, fcntl(in[1], F_GETFL) | O_NONBLOCK);
    } else {
        in[0] = open("/dev/null", O_RDONLY | O_CLOEXEC);
    }
    std::string marker;
    const pid_t pid =
        ForkProcess(argv, env, ChildStreams{in[0], out[1], extra.errorsWithOutput ? out[1] : err[1]}, &marker);
    CloseFd(out[1]);
    CloseFd(err[1]);
    CloseFd(in[0]);
    size_t written = 0;
    if (extra.withInput && extra.input.empty())
        CloseFd(in[1]);
    if (pid < 0) {
        CloseFd(out[0]);
        CloseFd(err[0]);
        CloseFd(in[1]);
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
        if (BackgroundTask::CurrentTaskCancelled() || (extra.cancel && extra.cancel->load())) {
            result.timedOut = result.cancelled = true;
            break;
        }
        pollfd polled[3];
        int count = 0;
        int which[3];
        for (int i = 0; i < 2; ++i) {
            if (fds[i] >= 0) {
                polled[count] = {fds[i], POLLIN, 0};
                which[count++] = i;
            }
        }
        if (in[1] >= 0) {
            polled[count] = {in[1], POLLOUT, 0};
            which[count++] = 2;
        }
        // With both pipes closed, look for the child's end now and then.
        const int ready = count ? poll(polled, count, static_cast<int>(std::min(left, 50L))) : 0;
        if (count == 0)
            usleep(2000);
        if (ready < 0 && errno != EINTR)
            break;
        for (int k = 0; ready > 0 && k < count; ++k) {
            if (!(polled[k].revents & (POLLIN | POLLOUT | POLLHUP | POLLERR)))
                continue;
            const int i = which[k];
            if (i == 2) {
                // The input, as much as the pipe takes now; a child that
                // closed it or ended reads no more of it.
                const ssize_t n = write(in[1], extra.input.data() + written, extra.input.size() - written);
                if (n > 0)
                    written += static_cast<size_t>(n);
                if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == extra.input.size() ||
                    (polled[k].revents & (POLLERR | POLLHUP)))
                    CloseFd(in[1]);
                continue;
            }
            const ssize_t n = read(fds[i], buffer, sizeof buffer);
            if (n > 0 && extra.outputTail > 0) {
                // Only the tail stays: the front goes once twice the tail is held.
                sinks[i]->append(buffer, static_cast<size_t>(n));
                if (sinks[i]->size() > 2 * extra.outputTail) {
                    const size_t cut = sinks[i]->size() - extra.outputTail;
                    sinks[i]->erase(0, cut);
                    if (i == 0)
                        result.outputDropped += cut;
                }
            } else if (n > 0) {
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
    const bool leaveStarted = extra.leaveStartedRunning && reaped && !result.timedOut;
    if (!leaveStarted)
        kill(-pid, SIGKILL);
    CloseFd(fds[0]);
    CloseFd(fds[1]);
    CloseFd(in[1]);
    for (int i = 0; extra.outputTail > 0 && i < 2; ++i)
        if (sinks[i]->size() > extra.outputTail) {
            const size_t cut = sinks[i]->size() - extra.outputTail;
            sinks[i]->erase(0, cut);
            if (i == 0)
                result.outputDropped += cut;
        }
    if (!reaped) {
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // And what left the group (a daemon that called setsid, a double fork):
    // it carries the command's marker.
    if (!leaveStarted)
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
