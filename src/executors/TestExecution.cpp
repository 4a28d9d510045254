#include "executors/TestExecution.h"

TestExecution::TestExecution(ExecutionProcess* process, RunPanel* runTab)
    : m_process(process), m_runTab(runTab)
{
}
