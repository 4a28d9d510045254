// The verification run of TestExecutor: needs the process classes of the GUI
// library, so it lives apart from the command-line builders.
#include "executors/TestExecutor.h"

#include "executors/ui/VerificationProcess.h"
#include "helpers/MainFrameServices.h"
#include "helpers/Utf8.h"

#include <wx/utils.h>

void TestExecutor::ExecuteTestForVerification(MainFrameServices* owner, const std::string& filePath,
                                              const wxString& testCaseName, int line,
                                              const std::string& executionPath) const
{
    const wxString command =
        BuildTestCommand(owner ? owner->GetConfig() : nullptr, FromUtf8(filePath), testCaseName, line, wxString());

    wxExecuteEnv env;
    env.env["PATH"] = FromUtf8(executionPath);
    wxString home;
    if (wxGetEnv("HOME", &home))
        env.env["HOME"] = home;
    env.env["BROWSER"] = owner ? owner->GetSelectedBrowser() : wxString();

    // The command line quotes every value, so the shell gets it as one
    // argument and no path or name can change what it runs.
    VerificationProcess::Start(owner, {"/bin/sh", "-c", command}, &env);
}
