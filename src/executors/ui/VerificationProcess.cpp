#include "executors/ui/VerificationProcess.h"

#include "helpers/Utf8.h"

#include "helpers/MainFrameServices.h"

#include <wx/stream.h>
#include <wx/convauto.h>
#include <wx/strconv.h>
#include <wx/utils.h>

#include <iostream>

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

VerificationProcess::VerificationProcess(MainFrameServices* owner)
    : wxProcess(nullptr, wxID_ANY), m_owner(owner), m_drainTimer(this)
{
    Bind(wxEVT_TIMER, &VerificationProcess::OnDrainTimer, this);
}

long VerificationProcess::Start(MainFrameServices* owner, const std::vector<wxString>& argv,
                                const wxExecuteEnv* env)
{
    auto* process = new VerificationProcess(owner);
    process->Redirect();
    std::vector<const wxChar*> args;
    for (const wxString& a : argv)
        args.push_back(a.wc_str());
    args.push_back(nullptr);
    const long result = wxExecute(args.data(), wxEXEC_ASYNC, process, env);
    if (result <= 0) {
        std::cerr << "Process launch error " << result << std::endl;
        delete process; // the toolkit never calls it back after a failed start
        return result;
    }
    process->m_drainTimer.Start(kDrainMilliseconds);
    return result;
}

void VerificationProcess::Drain()
{
    ReadAvailable(GetInputStream(), m_output);
    ReadAvailable(GetErrorStream(), m_error);
}

void VerificationProcess::OnDrainTimer(wxTimerEvent&)
{
    Drain();
}

wxString VerificationProcess::CollectLines(const std::string& bytes)
{
    wxString text = FromUtf8(bytes);
    text.Replace("\r\n", "\n");
    if (!text.empty() && !text.EndsWith("\n"))
        text += "\n";
    return text;
}

void VerificationProcess::OnTerminate(int, int)
{
    m_drainTimer.Stop();
    Drain(); // what the child wrote before it ended
    const wxString output = CollectLines(m_output);
    // The error output is collected so the child never blocks on it, and
    // shown nowhere.
    if (m_owner)
        m_owner->PrintLine(output);
    delete this;
}
