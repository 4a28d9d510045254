/*
 * Judges a rewrite on a worker thread and hands the answer to the GUI thread. A started task runs
 * the producer, compares each text with its original, and calls JudgeRewrite only if something
 * differs. A shared mark keeps the pending count raised for as long as the answer's callback
 * exists. Tasks without an owner wait in one list, which the module empties at shutdown.
 */
#include "helpers/code/RewriteCheckWorker.h"

#include "helpers/process/BackgroundCommand.h"

#include <wx/module.h>

#include <algorithm>
#include <atomic>
#include <list>

namespace {

std::atomic<int> g_pending{0};

// Counts one judgement from its start until its answer has been handled or
// its task is gone without one.
struct PendingMark {
    PendingMark() { ++g_pending; }
    ~PendingMark() { --g_pending; }
    // A copy would lower the count a second time without having raised it.
    PendingMark(const PendingMark&) = delete;
    PendingMark& operator=(const PendingMark&) = delete;
};

// GUI thread only.
std::list<std::unique_ptr<BackgroundTask>>& KeptTasks()
{
    // Emptied by the module's OnExit, so no kept task waits for static destruction to be
    // cancelled.
    static std::list<std::unique_ptr<BackgroundTask>> kept;
    return kept;
}

class RewriteTaskModule : public wxModule {
public:
    bool OnInit() override { return true; }
    // Cancelling kills the checkers still running; each worker then ends.
    void OnExit() override { KeptTasks().clear(); }

private:
    wxDECLARE_DYNAMIC_CLASS(RewriteTaskModule);
};
wxIMPLEMENT_DYNAMIC_CLASS(RewriteTaskModule, wxModule);

} // namespace

std::unique_ptr<BackgroundTask> StartRewriteJudgement(const wxString& command, std::vector<RewriteFile> files,
                                                      const wxExecuteEnv& env, RewriteProducer produce,
                                                      std::function<void(const RewriteJudgement&)> done,
                                                      long timeoutMs)
{
    // Raised before the task starts, so the judgement already counts when this function returns.
    // The mark cannot be copied; sharing it keeps the callback that holds it copyable.
    auto mark = std::make_shared<PendingMark>();
    return BackgroundTask::Start<RewriteJudgement>(
        [command, files = std::move(files), env, produce = std::move(produce), timeoutMs]() mutable {
            RewriteJudgement judgement;
            wxString said;
            if (produce)
                said = produce(files);
            // An empty list of files also counts as unchanged, so no checker runs for it.
            judgement.unchanged = std::all_of(files.begin(), files.end(),
                                              [](const RewriteFile& file) { return file.after == file.before; });
            if (judgement.unchanged) {
                judgement.verdict.status = said;
            } else {
                judgement.verdict = JudgeRewrite(command, files, env, timeoutMs);
                // The verdict's own status comes first; the producer's words fill in only when the
                // judge had nothing to say.
                if (judgement.verdict.status.empty())
                    judgement.verdict.status = said;
            }
            judgement.files = std::move(files);
            return judgement;
        },
        [mark, done = std::move(done)](const RewriteJudgement& judgement) {
            if (done)
                done(judgement);
        });
}

void KeepRewriteTask(std::unique_ptr<BackgroundTask> task)
{
    auto& kept = KeptTasks();
    // Tasks that have answered (or were cancelled) go as new ones come.
    kept.remove_if([](const std::unique_ptr<BackgroundTask>& old) { return !old || !old->IsRunning(); });
    if (task)
        kept.push_back(std::move(task));
}

int PendingRewriteJudgements()
{
    return g_pending.load();
}
