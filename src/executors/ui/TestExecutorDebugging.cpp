// The debugging run: selected steps run as a small generated test file in
// the browser that is already open.
#include "executors/TestExecutor.h"

#include "executors/DebuggingTestText.h"
#include "helpers/process/BackgroundCommand.h"
#include "helpers/files/IOUtils.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/ui/MessageBoxes.h"
#include "models/Project.h"
#include "settings/AppConfig.h"

#include <wx/intl.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace {

void WarnNotRun(MainFrameServices* owner, const wxString& reason)
{
    ShowWarningMessage(dynamic_cast<wxWindow*>(owner), "The selected steps were not run: " + reason, _("Warning"));
}

// The steps' test, once made: written beside the test file, shown, run.
void WriteAndRunDebuggingTest(MainFrameServices* owner, const Project* project, const DebuggingTestText& made)
{
    if (owner->GetProject() != project)
        return; // another project since: that run is no longer asked for
    if (!made.error.empty()) {
        WarnNotRun(owner, "the debugging test could not be generated (" + made.error + ").");
        return;
    }
    if (made.path.empty())
        return;

    // The run reads the file, so the file holds the new steps before it
    // starts, whether or not the pre-run checks save editors.
    wxString why;
    if (!IsRegularFile(made.path)) {
        if (!owner->CreateFileAndOpen(made.path, made.text, &why)) {
            WarnNotRun(owner, why);
            return;
        }
        wxMilliSleep(100);
    } else if (!owner->ReplaceFileText(made.path, made.text, &why)) {
        if (!why.empty())
            WarnNotRun(owner, why);
        return;
    }
    owner->OpenFileAtLine(made.path, 10);
    if (made.runnable)
        owner->RunTestFile(made.path);
}

} // namespace

std::unique_ptr<BackgroundTask> TestExecutor::ExecuteDebuggingTest(MainFrameServices* owner, const wxString& filePath,
                                                                   const wxString&, const wxString& steps) const
{
    Project* project = owner ? owner->GetProject() : nullptr;
    if (!project)
        return nullptr;
    const AppConfig* config = owner->GetConfig();
    return StartDebuggingTestText(
        *project, filePath, steps, owner->GetExecutionEnvironment(),
        config ? config->environmentVariables : std::vector<EnvVarEntry>(),
        [owner, project](const DebuggingTestText& made) { WriteAndRunDebuggingTest(owner, project, made); });
}
