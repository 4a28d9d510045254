#include "executors/ui/VerificationProcess.h"

#include "helpers/text/Utf8.h"

#include "helpers/values/MainFrameServices.h"

#include <wx/convauto.h>
#include <wx/strconv.h>
#include <wx/utils.h>

#include <iostream>

VerificationProcess::VerificationProcess(MainFrameServices* owner) : m_owner(owner) {}

long VerificationProcess::Start(MainFrameServices* owner, const std::vector<wxString>& argv,
                                const wxExecuteEnv* env)
{
    // Nothing else stops it (Playwright's UI mode runs until closed): the
    // marker every start gives it lets the program's end end it.
    auto* process = new VerificationProcess(owner);
    const long result = process->Launch(argv, 0, env);
    if (result <= 0) {
        std::cerr << "Process launch error " << result << std::endl;
        // Where its output would have gone: the user sees why nothing ran.
        if (owner)
            owner->PrintLine(FromUtf8(process->GetStartError()) + "\n");
        delete process; // never called back after a failed start
    }
    return result;
}

wxString VerificationProcess::CollectLines(const std::string& bytes)
{
    wxString text = FromUtf8(bytes);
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
