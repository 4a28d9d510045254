#include "executors/TestExecution.h"

#include "executors/ExecutionProcess.h"
#include "executors/ResultFileCleanup.h"
#include "helpers/files/Folders.h"

TestExecution::TestExecution(ExecutionProcess* process, RunPanel* runTab)
    : m_process(process), m_runTab(runTab)
{
}

TestExecution::~TestExecution()
{
    if (m_process)
        m_process->ReleaseWithRecord();
    // The run's result file (or folder) is read by now; one per run would
    // pile up in the tmp folder.
    if (!m_resultFile.empty())
        RemoveRunResults(GetTempFolderPath(), m_resultFile);
    for (const wxString& side : m_sideResultPaths)
        RemoveRunResults(GetTempFolderPath(), side);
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
