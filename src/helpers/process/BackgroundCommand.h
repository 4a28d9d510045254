#pragma once
// The one road for work that waits on another process when the window asks
// for it (dry runs, syntax checks, version probes, formatters, converters):
// the work runs on a worker thread, and its answer comes back on the GUI
// thread through the application's event queue. The GUI thread never
// waits: not for the child, not for the worker.
//
//   m_check = BackgroundTask::Start<SyntaxCheckResult>(
//       [=] { return CheckFileSyntax(path, text, false, folder, env); },   // worker
//       [this](const SyntaxCheckResult& r) { ShowResult(r); });           // GUI thread
//
// The work must take copies only (no window, no project model): it runs
// while the user goes on. Every command it starts through RunTimedCommand
// is killed, with what it started, when the task is cancelled. Cancel (or
// destroying the task, e.g. with the window that owns it) means `done`
// never runs. A task ends by itself on the command's own time limit.
#include "helpers/process/TimedCommand.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <wx/string.h>
#include <wx/utils.h>

class BackgroundTask {
public:
    // Runs `work` on a worker thread, then `done` on the GUI thread.
    static std::unique_ptr<BackgroundTask> Run(std::function<void()> work, std::function<void()> done);

    // The same, handing the work's answer to `done`.
    template <typename Result>
    static std::unique_ptr<BackgroundTask> Start(std::function<Result()> work,
                                                 std::function<void(const Result&)> done)
    {
        auto answer = std::make_shared<Result>();
        return Run([answer, work = std::move(work)] { *answer = work(); },
                   [answer, done = std::move(done)] { done(*answer); });
    }

    ~BackgroundTask(); // cancels without waiting: the worker (its child killed) ends by itself
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    // Kills the running command; `done` will not run.
    void Cancel();
    // True until `done` has run or the task was cancelled.
    bool IsRunning() const;

    // For work on the worker: true once its task was cancelled. Commands
    // started by RunTimedCommand read it themselves.
    static bool CurrentTaskCancelled();

    // Waits for the workers of tasks destroyed before they ended; for the
    // program's end, once the window is gone.
    static void WaitForLeftWorkers();

private:
    struct State;
    explicit BackgroundTask(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
    std::thread m_worker;
};

// One argument vector run off the GUI thread with a time limit (see
// RunTimedCommand for how the child is started): `done` gets what it printed
// and how it ended, on the GUI thread.
std::unique_ptr<BackgroundTask> StartBackgroundCommand(const std::vector<wxString>& argv, const wxExecuteEnv& env,
                                                       long timeoutMs,
                                                       std::function<void(const TimedCommandResult&)> done);
