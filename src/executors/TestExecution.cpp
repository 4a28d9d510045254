#include "executors/TestExecution.h"

#include "executors/ExecutionProcess.h"

TestExecution::TestExecution(ExecutionProcess* process, RunPanel* runTab)
    : m_process(process), m_runTab(runTab)
{
}

TestExecution::~TestExecution()
{
    if (m_process)
        m_process->ReleaseWithRecord();
}

void ReleaseRunRecord(std::unique_ptr<TestExecution> record)
{
    if (!record)
        return;
    record->m_runTab = nullptr;
    ExecutionProcess* process = record->m_process;
    if (process && !process->HasEnded())
        process->KeepRecordUntilEnded(std::move(record));
}
