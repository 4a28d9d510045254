#include "executors/ExecutionProcess.h"

#include "executors/TestExecution.h"

#include <wx/time.h>

#include <iostream>

ExecutionProcess::ExecutionProcess(TestExecution* execution) : m_execution(execution) {}

void ExecutionProcess::SetEndHandler(EndHandler handler)
{
    m_endHandler = std::move(handler);
    if (m_ended && m_endHandler)
        m_endHandler(*this);
}

void ExecutionProcess::OnEnded(int pid, int status)
{
    std::cout << "=> ExecutionProcess::OnTerminate: " << pid << "|" << status << std::endl;
    m_ended = true;
    m_exitStatus = status;
    if (m_execution)
        m_execution->m_finishTime = wxGetUTCTimeMillis().GetValue();
    if (m_endHandler)
        m_endHandler(*this);
}
