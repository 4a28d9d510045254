#include "executors/RunProcesses.h"

#include "helpers/process/ProcessTree.h"

#include <unistd.h>

#include <map>
#include <mutex>

namespace {

// Long enough for a browser to close its windows and a runner to write
// what it has; short enough that Stop feels immediate.
constexpr std::chrono::milliseconds kGrace(2000);

struct Run {
    ProcessEntry runner;
    std::string marker; // "NAME=value"
};

std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

std::map<long, Run>& Runs()
{
    static std::map<long, Run> runs;
    return runs;
}

void ForgetEndedRuns()
{
    for (auto run = Runs().begin(); run != Runs().end();)
        run = IsProcessAlive(run->second.runner) ? std::next(run) : Runs().erase(run);
}

} // namespace

void NoteRunStarted(long pid, const std::string& markerValue)
{
    if (pid <= 0)
        return;
    const std::lock_guard<std::mutex> hold(Lock());
    // A runner that has ended stays noted until its end is handled: it is
    // reaped off the window's thread, and a run started before the window
    // takes its end must not make it forget what that runner left.
    ProcessEntry runner;
    if (ReadProcessEntry(static_cast<pid_t>(pid), runner))
        Runs()[pid] = Run{runner, std::string(kRunMarkerVariable) + "=" + markerValue};
}

void EndRunProcessesOf(long pid)
{
    if (pid <= 0)
        return; // 0 and -1 would name our own group or every process
    Run run;
    {
        const std::lock_guard<std::mutex> hold(Lock());
        const auto noted = Runs().find(pid);
        if (noted != Runs().end()) {
            run = noted->second;
            Runs().erase(noted);
        } else if (!ReadProcessEntry(static_cast<pid_t>(pid), run.runner)) {
            return;
        }
    }
    EndRunProcessesInBackground(run.runner, run.marker, kGrace);
}

void NoteRunEnded(long pid, int status)
{
    Run run;
    {
        const std::lock_guard<std::mutex> hold(Lock());
        const auto noted = Runs().find(pid);
        if (noted == Runs().end())
            return; // Stop ended it already, or it was never a run: its pid may name another process now
        if (IsProcessAlive(noted->second.runner))
            return; // a later run's runner took the pid before this end came: that run is not this one
        run = noted->second;
        Runs().erase(noted);
    }
    if (status < 0)
        EndRunProcessesInBackground(run.runner, run.marker, kGrace);
}

void EndAllRuns()
{
    std::map<long, Run> runs;
    {
        const std::lock_guard<std::mutex> hold(Lock());
        ForgetEndedRuns();
        runs.swap(Runs());
    }
    for (const auto& [pid, run] : runs)
        EndRunProcessesInBackground(run.runner, run.marker, kGrace);
    // Also what runs that ended left behind (a driver a test never quit),
    // and every other process started with this session's marker.
    EndMarkedProcessesInBackground(std::string(kRunMarkerVariable) + "=" + SessionRunMarkerValue(), kGrace);
    WaitForEndingRuns();
}
