#pragma once
// The process of one test run: started by TestExecutor, it keeps the runner's
// output while the runner runs and, when the runner has ended, notes the
// finish time and exit status in the run and hands the run to its end
// handler. It lives as long as its run record.
#include "helpers/CapturedProcess.h"

#include <functional>

class TestExecution;

class ExecutionProcess : public CapturedProcess {
public:
    using EndHandler = std::function<void(ExecutionProcess&)>;

    explicit ExecutionProcess(TestExecution* execution);

    TestExecution* GetExecution() const { return m_execution; }
    bool HasEnded() const { return m_ended; }
    int GetExitStatus() const { return m_exitStatus; }

    // What to do once the runner has ended. Set after the runner already
    // ended (a runner can end before its tab exists), it runs at once.
    void SetEndHandler(EndHandler handler);

protected:
    void OnEnded(int pid, int status) override;

private:
    TestExecution* m_execution;
    bool m_ended = false;
    int m_exitStatus = 0;
    EndHandler m_endHandler;
};
