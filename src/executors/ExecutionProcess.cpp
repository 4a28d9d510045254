#include "executors/ExecutionProcess.h"

#include "executors/ResultFileCleanup.h"
#include "executors/RunLock.h"
#include "executors/RunProcesses.h"
#include "helpers/files/Folders.h"
#include "executors/TestExecution.h"

#include <wx/app.h>
#include <wx/time.h>

#include <condition_variable>
#include <exception>
#include <iostream>
#include <mutex>
#include <thread>

namespace {

// Not from inside a call of the toolkit into the object (its end
// notification): it goes once that call has returned.
void FreeLater(wxObject* object)
{
    if (wxTheApp)
        wxTheApp->ScheduleForDestruction(object);
    else
        delete object;
}

// Outputs up to this size (output and standard error together) are gone
// through at once, on the GUI thread: a few milliseconds, whatever they
// hold. A longer one full of failure lines takes the patterns and the
// links hundreds of milliseconds (400 KiB of them took 200 ms).
constexpr size_t kWorkOnTheGuiThread = 64 * 1024;

// The workers going through long outputs. The program waits for them
// before it ends: a worker left running would post its end to a process and
// an application being torn down.
struct EndWorkers {
    std::mutex lock;
    std::condition_variable done;
    size_t running = 0;
};

EndWorkers& Workers()
{
    static EndWorkers* workers = new EndWorkers; // never freed: a worker may outlive the statics
    return *workers;
}

// The record went while the work ran: the file it made has nothing to show it.
void CompleteRunEndWithoutRecord(RunOutputWork& work, RunEndResult& end)
{
    TestExecution scratch;
    CompleteRunEnd(scratch, work, end);
}

} // namespace

ExecutionProcess::ExecutionProcess(TestExecution* execution) : m_execution(execution)
{
    // A long output is kept whole in the tmp folder, beside the result
    // files, and only its last part in memory.
    SpoolTo(GetTempFolderPath());
}

ExecutionProcess::~ExecutionProcess()
{
    // A long output was kept whole in a file for the run's tab; both go now.
    RemoveShownOutputFiles(m_end);
    for (const CapturedStream* stream : {&GetOutput(), &GetErrors()})
        if (!stream->file.empty())
            RemoveRunResults(GetTempFolderPath(), stream->file);
}

void ExecutionProcess::OnSpoolFileMade(const wxString& path)
{
    // Should the program end before the run's record is freed, the next
    // session removes it.
    NoteResultPath(GetTempFolderPath(), path);
}

void ExecutionProcess::SetEndHandler(EndHandler handler)
{
    m_endHandler = std::move(handler);
    if (m_end.ended)
        CallEndHandler();
}

void ExecutionProcess::OnTerminate(int pid, int status)
{
    m_terminating = true;
    m_runnerEnded = true;
    FinishDraining();
    std::cout << "=> ExecutionProcess::OnTerminate: " << pid << "|" << status << std::endl;
    // A runner a signal ended (killed from outside, or by the system) left
    // its drivers and browsers: they end as Stop ends them.
    NoteRunEnded(pid, status);
    if (!m_execution) {
        m_end.ended = true;
        m_end.exitStatus = status;
        EndHandled();
        return;
    }
    m_execution->m_finishTime = wxGetUTCTimeMillis().GetValue();
    RunEndResult end;
    auto work = std::make_shared<RunOutputWork>(
        StartRunEnd(*m_execution, status, GetOutput(), GetErrors(), end));
    if (m_openFiles)
        work->openFiles = m_openFiles();
    if (work->Size() <= kWorkOnTheGuiThread || !wxTheApp) {
        DoRunOutputWork(*work);
        CompleteRunEnd(*m_execution, *work, end);
        m_end = std::move(end);
        EndHandled();
        return;
    }
    // A long output is gone through on a worker thread: the window keeps
    // answering. This process stays until the end is handled, whatever
    // happens to its record meanwhile (see ReleaseWithRecord).
    m_pendingEnd = std::make_unique<RunEndResult>(std::move(end));
    {
        const std::lock_guard<std::mutex> hold(Workers().lock);
        ++Workers().running;
    }
    std::thread([this, work] {
        DoRunOutputWork(*work);
        CallAfter([this, work] {
            RunEndResult end = std::move(*m_pendingEnd);
            m_pendingEnd.reset();
            if (m_execution)
                CompleteRunEnd(*m_execution, *work, end);
            else
                CompleteRunEndWithoutRecord(*work, end);
            m_end = std::move(end);
            EndHandled();
        });
        const std::lock_guard<std::mutex> hold(Workers().lock);
        --Workers().running;
        Workers().done.notify_all();
    }).detach();
}

void ExecutionProcess::WaitForEndWorkers()
{
    std::unique_lock<std::mutex> hold(Workers().lock);
    Workers().done.wait(hold, [] { return Workers().running == 0; });
}

void ExecutionProcess::SetRunLock(RunLock* lock)
{
    m_runLock = lock ? lock->Watch() : std::weak_ptr<RunLock*>();
}

void ExecutionProcess::EndHandled()
{
    if (const std::shared_ptr<RunLock*> lock = m_runLock.lock(); lock && m_execution)
        (*lock)->Release(m_execution);
    CallEndHandler();
    // What the end needed of the output is in the end's result and the
    // run's files: the drained bytes go, however long the tab stays.
    ReleaseCapturedBytes();
    // Nothing shows this run any more: its record goes, and this process
    // with it.
    if (m_keptRecord)
        m_keptRecord.reset();
    else if (m_freeWhenEnded)
        FreeLater(this);
}

void ExecutionProcess::KeepRecordUntilEnded(std::unique_ptr<TestExecution> record)
{
    m_keptRecord = std::move(record);
}

void ExecutionProcess::ReleaseWithRecord()
{
    // Nothing is left to show the end in (a handler running now holds its
    // own copy).
    m_execution = nullptr;
    m_endHandler = nullptr;
    if (!m_end.ended)
        m_freeWhenEnded = true;
    else if (m_terminating)
        FreeLater(this);
    else
        delete this; // the runner's output goes now, not at the next idle time
}

void ExecutionProcess::CallEndHandler()
{
    if (!m_endHandler)
        return;
    // A copy: the handler may free the record, and the record this process.
    const EndHandler handler = m_endHandler;
    // The toolkit's end notification must not be left by an exception.
    try {
        handler(*this);
    } catch (const std::exception& e) {
        std::cerr << "[ERROR] ending the run failed: " << e.what() << std::endl;
    }
}
