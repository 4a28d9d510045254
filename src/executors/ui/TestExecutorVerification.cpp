// The verification run of TestExecutor and Playwright's UI mode: runs whose
// output is only printed when they end, watched by a VerificationProcess.
#include "executors/TestExecutor.h"

#include "executors/ui/VerificationProcess.h"
#include "helpers/files/IOUtils.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"

#include <wx/filename.h>
#include <wx/utils.h>

#include <iostream>

namespace {

// PATH as given and the program's own HOME.
wxExecuteEnv PathAndHome(const std::string& executionPath)
{
    // The map starts empty, so only the variables set here and by the caller are in it; nothing
    // else of the program's environment is copied.
    wxExecuteEnv env;
    env.env["PATH"] = FromUtf8(executionPath);
    wxString home;
    // With HOME unset, wxGetEnv leaves the string empty, and HOME is then passed as an empty
    // value, not left out.
    wxGetEnv("HOME", &home);
    env.env["HOME"] = home;
    return env;
}

} // namespace

void TestExecutor::ExecuteTestForVerification(MainFrameServices* owner, const std::string& filePath,
                                              const wxString& testCaseName, int line,
                                              const std::string& executionPath) const
{
    const wxString path = FromUtf8(filePath);
    const ArgumentVector argv =
        BuildTestArguments(owner ? owner->GetConfig() : nullptr, path, testCaseName, line, wxString());
    // The joined text is only for the log; the process gets the argument vector itself.
    std::cout << JoinShellArguments(argv).utf8_str() << std::endl;

    wxExecuteEnv env = PathAndHome(executionPath);
    // Without an owner BROWSER is still set, but empty.
    env.env["BROWSER"] = owner ? owner->GetSelectedBrowser() : wxString();
    env.cwd = GetTestFileRunFolder(path);
    VerificationProcess::Start(owner, argv, &env);
}

void NpxPlaywrightExecutor::ExecuteInUIMode(MainFrameServices* owner, const wxString& filePath,
                                            const std::string& executionPath) const
{
    const ArgumentVector argv = BuildUiModeArguments(filePath);
    // GetName drops the folder and the last extension: "/p/login.spec.ts" prints as "login.spec".
    std::cout << "Running file: " << wxFileName(filePath).GetName().utf8_str() << "| " << std::endl;

    wxExecuteEnv env = PathAndHome(executionPath);
    Project* project = owner ? owner->GetProject() : nullptr;
    // Unlike the verification run, the folder comes from the project, not the test file; without a
    // project cwd stays empty.
    if (project)
        env.cwd = project->GetProjectDir();
    VerificationProcess::Start(owner, argv, &env);
}
