#include "helpers/BackgroundCommand.h"

#include <wx/app.h>

struct BackgroundTask::State {
    std::atomic<bool> cancelled{false};
    bool finished = false; // GUI thread only
    std::function<void()> work;
    std::function<void()> done;
};

namespace {
thread_local const std::atomic<bool>* t_cancelled = nullptr;
} // namespace

bool BackgroundTask::CurrentTaskCancelled()
{
    return t_cancelled && t_cancelled->load();
}

BackgroundTask::BackgroundTask(std::shared_ptr<State> state) : m_state(std::move(state)) {}

std::unique_ptr<BackgroundTask> BackgroundTask::Run(std::function<void()> work, std::function<void()> done)
{
    auto state = std::make_shared<State>();
    state->work = std::move(work);
    state->done = std::move(done);
    std::unique_ptr<BackgroundTask> task(new BackgroundTask(state));
    task->m_worker = std::thread([state] {
        t_cancelled = &state->cancelled;
        state->work();
        t_cancelled = nullptr;
        if (state->cancelled || !wxTheApp)
            return;
        // The answer is handled on the GUI thread, where the task's owner
        // lives: a task cancelled or destroyed by then is passed over.
        wxTheApp->CallAfter([state] {
            if (state->cancelled || state->finished)
                return;
            state->finished = true;
            const std::function<void()> done = std::move(state->done);
            done();
        });
    });
    return task;
}

BackgroundTask::~BackgroundTask()
{
    Cancel();
    // The child is killed at once on cancel, so the worker ends promptly;
    // a `done` that destroys its own task finds the worker already ending.
    if (m_worker.joinable()) {
        if (m_worker.get_id() == std::this_thread::get_id())
            m_worker.detach();
        else
            m_worker.join();
    }
}

void BackgroundTask::Cancel()
{
    m_state->cancelled = true;
}

bool BackgroundTask::IsRunning() const
{
    return !m_state->cancelled && !m_state->finished;
}

std::unique_ptr<BackgroundTask> StartBackgroundCommand(const std::vector<wxString>& argv, const wxExecuteEnv& env,
                                                       long timeoutMs,
                                                       std::function<void(const TimedCommandResult&)> done)
{
    return BackgroundTask::Start<TimedCommandResult>(
        [argv, env, timeoutMs] { return RunTimedCommand(argv, env, timeoutMs); }, std::move(done));
}
