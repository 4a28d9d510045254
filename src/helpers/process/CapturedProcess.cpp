#include "helpers/process/CapturedProcess.h"

#include "helpers/process/ProcessStart.h"
#include "helpers/text/Utf8.h"

#include <wx/stream.h>

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr int kDrainMilliseconds = 20;
// Read per stream in one timer pass: 50 MB a second at most (more than a
// terminal shows; the runner waits on its pipe meanwhile), and a pass
// takes a few milliseconds, however fast the child writes.
constexpr size_t kDrainBudget = 1024 * 1024;
// Read once the child has ended: what its pipe still holds. More can only
// come from what it left running with the pipe (a process that keeps
// printing after its runner was killed); that is not waited for.
constexpr size_t kFinalBudget = 16 * 1024 * 1024;

// Appends up to `budget` bytes of what the stream has now, never waiting
// for more; true when it had more than that.
template <typename Keep>
bool ReadAvailable(wxInputStream* stream, size_t budget, Keep keep)
{
    if (!stream)
        return false;
    char buffer[65536];
    size_t read = 0;
    while (stream->CanRead()) {
        if (read >= budget)
            return true;
        stream->Read(buffer, sizeof buffer);
        const size_t count = stream->LastRead();
        if (count == 0)
            break;
        keep(buffer, count);
        read += count;
    }
    return false;
}

bool WriteAll(int fd, const char* bytes, size_t count)
{
    while (count > 0) {
        const ssize_t n = write(fd, bytes, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

void CloseFile(CapturedStream& stream)
{
    if (stream.fd < 0)
        return;
    if (close(stream.fd) != 0 && !stream.fileFailed) {
        stream.fileFailed = true;
        unlink(ToUtf8(stream.file).c_str());
        stream.file.clear();
    }
    stream.fd = -1;
}

} // namespace

CapturedProcess::CapturedProcess() : wxProcess(nullptr, wxID_ANY), m_drainTimer(this)
{
    Bind(wxEVT_TIMER, &CapturedProcess::OnDrainTimer, this);
}

CapturedProcess::~CapturedProcess()
{
    ForgetProcess(this);
    m_drainTimer.Stop();
    CloseFile(m_output);
    CloseFile(m_error);
}

void CapturedProcess::SpoolTo(const wxString& folder, size_t tailBytes)
{
    m_spoolFolder = folder;
    m_tailBytes = tailBytes > 0 ? tailBytes : 1;
}

long CapturedProcess::Launch(const std::vector<wxString>& argv, int flags, const wxExecuteEnv* env)
{
    Redirect();
    m_startError.clear();
    const long result = StartProcess(argv, flags, this, env, &m_startError);
    if (result > 0 && !m_terminated)
        m_drainTimer.Start(kDrainMilliseconds);
    return result;
}

void CapturedProcess::Keep(CapturedStream& stream, const char* bytes, size_t count)
{
    stream.total += count;
    if (stream.fd >= 0 && !WriteAll(stream.fd, bytes, count)) {
        // A file missing bytes would be taken for all of the output.
        CloseFile(stream);
        stream.fileFailed = true;
        unlink(ToUtf8(stream.file).c_str());
        stream.file.clear();
    }
    stream.tail.append(bytes, count);
    const bool spools = !m_spoolFolder.empty() && !stream.fileFailed;
    if (spools && stream.fd < 0 && stream.file.empty() && stream.tail.size() > m_tailBytes) {
        // Until now the tail held every byte: it starts the file.
        std::string path = ToUtf8(m_spoolFolder) + "/result-file-output-XXXXXX.log";
        stream.fd = mkstemps(path.data(), 4); // mode 0600
        if (stream.fd >= 0) {
            stream.file = FromUtf8(path);
            OnSpoolFileMade(stream.file);
            if (!WriteAll(stream.fd, stream.tail.data(), stream.tail.size())) {
                CloseFile(stream);
                stream.fileFailed = true;
                unlink(path.c_str());
                stream.file.clear();
            }
        } else {
            stream.fileFailed = true;
        }
    }
    // Dropped in steps of a tail's size, not at every read.
    if (stream.tail.size() > 2 * m_tailBytes && (stream.fd >= 0 || !spools))
        stream.tail.erase(0, stream.tail.size() - m_tailBytes);
}

bool CapturedProcess::Drain(size_t budget)
{
    const bool moreOutput = ReadAvailable(GetInputStream(), budget,
                                          [this](const char* b, size_t n) { Keep(m_output, b, n); });
    const bool moreErrors = ReadAvailable(GetErrorStream(), budget,
                                          [this](const char* b, size_t n) { Keep(m_error, b, n); });
    return moreOutput || moreErrors;
}

void CapturedProcess::OnDrainTimer(wxTimerEvent&)
{
    Drain(kDrainBudget);
}

void CapturedProcess::FinishDraining()
{
    m_terminated = true;
    m_drainTimer.Stop();
    Drain(kFinalBudget);
    CloseFile(m_output);
    CloseFile(m_error);
}

void CapturedProcess::ReleaseCapturedBytes()
{
    std::string().swap(m_output.tail);
    std::string().swap(m_error.tail);
}

void CapturedProcess::OnTerminate(int pid, int status)
{
    FinishDraining();
    OnEnded(pid, status);
}
