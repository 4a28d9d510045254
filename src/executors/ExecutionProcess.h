#pragma once
// The process of one test run: started by TestExecutor, it keeps the runner's
// output while the runner runs and, when the runner has ended, completes the
// run record (finish time, results, counters, failure lines), frees the run
// lock when this run holds it and hands the run to its end handler, the run
// tab's part. Its run record owns it: the process goes with the record,
// once the runner has ended.
#include "executors/RunEnd.h"
#include "helpers/process/CapturedProcess.h"

#include <functional>
#include <memory>
#include <vector>

class RunLock;
class TestExecution;

class ExecutionProcess : public CapturedProcess {
public:
    using EndHandler = std::function<void(ExecutionProcess&)>;

    explicit ExecutionProcess(TestExecution* execution);
    ~ExecutionProcess() override;

    TestExecution* GetExecution() const { return m_execution; }
    // The end has been handled: the record is complete, the end handler ran.
    bool HasEnded() const { return m_end.ended; }
    // The runner has ended (its pid may name another process by now); the
    // end may still be in the works for a long output.
    bool HasRunnerEnded() const { return m_runnerEnded; }
    int GetExitStatus() const { return m_end.exitStatus; }
    // What the end found, for the tab that shows it (also a tab linked late).
    const RunEndResult& GetRunEnd() const { return m_end; }
    RunEndResult& GetRunEnd() { return m_end; }

    // What to do once the runner has ended. Set after the runner already
    // ended (a runner can end before its tab exists), it runs at once.
    void SetEndHandler(EndHandler handler);
    // The files open in editors when the runner ends: each of their failure
    // locations is kept, however many others the runner printed first.
    using OpenFilesSource = std::function<std::vector<wxString>()>;
    void SetOpenFilesSource(OpenFilesSource source) { m_openFiles = std::move(source); }
    // The main window's run lock. The end of the run frees it when this run
    // holds it, whether a tab shows the run or not.
    void SetRunLock(RunLock* lock);

    // Called by the toolkit on the GUI thread once the runner has ended.
    void OnTerminate(int pid, int status) override;
    // Returns once no worker goes through a long output any more (the
    // program's exit: their ends are then never handled, their files are
    // noted for the next session's clean-up).
    static void WaitForEndWorkers();

    // Keeps the record of a run whose tab has gone until the runner ends,
    // then frees it (and so this process).
    void KeepRecordUntilEnded(std::unique_ptr<TestExecution> record);
    // The record is being freed: a process that has ended goes with it, a
    // running one frees itself when its runner ends (the toolkit still
    // reports that end to it).
    void ReleaseWithRecord();

protected:
    void OnSpoolFileMade(const wxString& path) override;

private:
    void CallEndHandler();
    // Frees the lock when this run holds it and calls the end handler.
    void EndHandled();

    TestExecution* m_execution;
    std::unique_ptr<TestExecution> m_keptRecord;
    bool m_freeWhenEnded = false;
    bool m_terminating = false; // inside the toolkit's end notification
    bool m_runnerEnded = false;
    std::unique_ptr<RunEndResult> m_pendingEnd; // while a worker goes through the output
    std::weak_ptr<RunLock*> m_runLock; // empty once the lock is gone
    RunEndResult m_end;
    EndHandler m_endHandler;
    OpenFilesSource m_openFiles;
};
