#include "helpers/CapturedProcess.h"

#include "helpers/ChildProcess.h"

#include <wx/stream.h>

namespace {

constexpr int kDrainMilliseconds = 20;

// Appends what the stream has now, never waiting for more.
void ReadAvailable(wxInputStream* stream, std::string& into)
{
    if (!stream)
        return;
    char buffer[65536];
    while (stream->CanRead()) {
        stream->Read(buffer, sizeof buffer);
        const size_t count = stream->LastRead();
        if (count == 0)
            break;
        into.append(buffer, count);
    }
}

} // namespace

CapturedProcess::CapturedProcess() : wxProcess(nullptr, wxID_ANY), m_drainTimer(this)
{
    Bind(wxEVT_TIMER, &CapturedProcess::OnDrainTimer, this);
}

CapturedProcess::~CapturedProcess()
{
    m_drainTimer.Stop();
}

long CapturedProcess::Launch(const std::vector<wxString>& argv, int flags, const wxExecuteEnv* env)
{
    Redirect();
    // The child's own PATH decides, not ours: look the program up in it.
    std::vector<wxString> resolved = argv;
    if (!resolved.empty()) {
        const wxString program = FindProgramInPath(resolved[0], env ? *env : wxExecuteEnv());
        if (!program.empty())
            resolved[0] = program;
    }
    Utf8Argv args(resolved);
    const long result = wxExecute(args.data(), flags | wxEXEC_ASYNC, this, env);
    // A child that ends at once can be reported inside wxExecute already.
    if (result > 0 && !m_terminated)
        m_drainTimer.Start(kDrainMilliseconds);
    return result;
}

void CapturedProcess::Drain()
{
    ReadAvailable(GetInputStream(), m_output);
    ReadAvailable(GetErrorStream(), m_error);
}

void CapturedProcess::OnDrainTimer(wxTimerEvent&)
{
    Drain();
}

void CapturedProcess::FinishDraining()
{
    m_terminated = true;
    m_drainTimer.Stop();
    Drain();
}

void CapturedProcess::OnTerminate(int pid, int status)
{
    FinishDraining();
    OnEnded(pid, status);
}
