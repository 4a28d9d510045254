#include "executors/ExecutionProcess.h"

#include "executors/RunLock.h"
#include "executors/TestExecution.h"

#include <wx/time.h>

#include <exception>
#include <iostream>

ExecutionProcess::ExecutionProcess(TestExecution* execution) : m_execution(execution) {}

void ExecutionProcess::SetEndHandler(EndHandler handler)
{
    m_endHandler = std::move(handler);
    if (m_end.ended)
        CallEndHandler();
}

void ExecutionProcess::OnTerminate(int pid, int status)
{
    FinishDraining();
    std::cout << "=> ExecutionProcess::OnTerminate: " << pid << "|" << status << std::endl;
    if (m_execution) {
        m_execution->m_finishTime = wxGetUTCTimeMillis().GetValue();
        m_end = FinishTestRun(*m_execution, status, GetOutputBytes(), GetErrorBytes());
    } else {
        m_end.ended = true;
        m_end.exitStatus = status;
    }
    if (m_runLock)
        m_runLock->Release(m_execution);
    CallEndHandler();
}

void ExecutionProcess::CallEndHandler()
{
    if (!m_endHandler)
        return;
    // The toolkit's end notification must not be left by an exception.
    try {
        m_endHandler(*this);
    } catch (const std::exception& e) {
        std::cerr << "[ERROR] ending the run failed: " << e.what() << std::endl;
    }
}
