#include "helpers/process/BackgroundCommand.h"

#include <wx/app.h>

#include <mutex>

struct BackgroundTask::State {
    std::atomic<bool> cancelled{false};
    bool finished = false; // GUI thread only
    std::function<void()> work;
    std::function<void()> done;
    std::atomic<bool> workerEnded{false};
};

namespace {
thread_local const std::atomic<bool>* t_cancelled = nullptr;

// The workers of tasks given up before they ended: the GUI thread never
// waits for them; each is joined once it has ended, and the rest before
// the program ends.
class LeftWorkers {
public:
    ~LeftWorkers() { JoinAll(); }

    void Add(std::shared_ptr<const std::atomic<bool>> ended, std::thread worker)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        JoinEnded();
        m_workers.push_back({std::move(ended), std::move(worker)});
    }

    void JoinAll()
    {
        std::vector<Entry> workers;
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            workers.swap(m_workers);
        }
        for (Entry& entry : workers)
            entry.worker.join();
    }

private:
    struct Entry {
        std::shared_ptr<const std::atomic<bool>> ended;
        std::thread worker;
    };

    void JoinEnded()
    {
        for (auto it = m_workers.begin(); it != m_workers.end();) {
            if (it->ended->load()) {
                it->worker.join(); // it has returned already
                it = m_workers.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::mutex m_lock;
    std::vector<Entry> m_workers;
};

LeftWorkers& TheLeftWorkers()
{
    static LeftWorkers workers;
    return workers;
}
} // namespace

void BackgroundTask::WaitForLeftWorkers()
{
    TheLeftWorkers().JoinAll();
}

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
        if (state->cancelled || !wxTheApp) {
            state->workerEnded = true;
            return;
        }
        // The answer is handled on the GUI thread, where the task's owner
        // lives: a task cancelled or destroyed by then is passed over.
        wxTheApp->CallAfter([state] {
            if (state->cancelled || state->finished)
                return;
            state->finished = true;
            const std::function<void()> done = std::move(state->done);
            done();
        });
        state->workerEnded = true;
    });
    return task;
}

BackgroundTask::~BackgroundTask()
{
    Cancel();
    // The child is killed on cancel, but the worker notices within a poll
    // and may tidy up after it: the caller (the GUI thread) does not wait
    // for that. A `done` that destroys its own task runs on the GUI thread,
    // never on the worker, so the worker is never its own joiner.
    if (m_worker.joinable()) {
        if (m_worker.get_id() == std::this_thread::get_id())
            m_worker.detach();
        else
            TheLeftWorkers().Add(std::shared_ptr<const std::atomic<bool>>(m_state, &m_state->workerEnded),
                                 std::move(m_worker));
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
