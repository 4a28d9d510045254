#pragma once
// The rewrite check off the GUI thread, on the one background road
// (BackgroundTask): the texts are judged on a worker, each checker with its
// time limit and killed when the task is cancelled, and the verdict comes
// back on the GUI thread, where the command lands its change or says why
// not. A command whose result itself comes from another program (a
// formatter) works it out in the same task, just before the check: one
// background step, never a second wait.
#include "helpers/code/RewriteCheck.h"

#include <functional>
#include <memory>
#include <vector>

class BackgroundTask;

// Runs on the worker before the check and fills each file's `after` from
// its `before` (a file whose `after` stays equal to `before` is not
// changed). Returns what the status line says when the result is not
// checked because there is nothing to change (a formatter's refusal), or
// empty. It gets copies only: no window, no project model.
using RewriteProducer = std::function<wxString(std::vector<RewriteFile>& files)>;

struct RewriteJudgement {
    RewriteVerdict verdict;
    // The files as judged, with what the producer worked out.
    std::vector<RewriteFile> files;
    // Nothing to change: the producer left every text as it was.
    bool unchanged = false;
};

// The producer (when set), then JudgeRewrite, on a worker; `done` gets the
// judgement on the GUI thread unless the task is cancelled or destroyed
// first. Call it on the GUI thread.
std::unique_ptr<BackgroundTask> StartRewriteJudgement(const wxString& command, std::vector<RewriteFile> files,
                                                      const wxExecuteEnv& env, RewriteProducer produce,
                                                      std::function<void(const RewriteJudgement&)> done,
                                                      long timeoutMs = kRewriteCheckTimeoutMs);

// Keeps a task whose command has no window to own it (a dialog that closes
// at once) until it has answered; the tasks still running when the program
// ends are cancelled then.
void KeepRewriteTask(std::unique_ptr<BackgroundTask> task);

// Judgements started whose answer has not been handled yet, wherever their
// task is kept (any thread may ask).
int PendingRewriteJudgements();
