#include "executors/ui/VerificationProcess.h"

#include "helpers/MainFrameServices.h"

#include <wx/convauto.h>
#include <wx/strconv.h>

#include <iostream>

VerificationProcess::VerificationProcess(MainFrameServices* owner) : m_owner(owner) {}

long VerificationProcess::Start(MainFrameServices* owner, const std::vector<wxString>& argv,
                                const wxExecuteEnv* env)
{
    auto* process = new VerificationProcess(owner);
    const long result = process->Launch(argv, 0, env);
    if (result <= 0) {
        std::cerr << "Process launch error " << result << std::endl;
        delete process; // the toolkit never calls it back after a failed start
    }
    return result;
}

wxString VerificationProcess::CollectLines(const std::string& bytes)
{
    wxString text = wxString(bytes.data(), wxConvAuto(), bytes.size());
    if (text.empty() && !bytes.empty())
        text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    text.Replace("\r\n", "\n");
    if (!text.empty() && !text.EndsWith("\n"))
        text += "\n";
    return text;
}

void VerificationProcess::OnEnded(int, int)
{
    const wxString output = CollectLines(GetOutputBytes());
    // The error output is collected so the child never blocks on it, and
    // shown nowhere.
    if (m_owner)
        m_owner->PrintLine(output);
    delete this;
}
