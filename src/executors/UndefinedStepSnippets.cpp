#include "executors/UndefinedStepSnippets.h"
#include "helpers/process/BackgroundCommand.h"

#include "helpers/process/ChildProcess.h"
#include "helpers/files/FreshPaths.h"
#include "helpers/files/IOUtils.h"
#include "helpers/process/TimedCommand.h"
#include "helpers/process/TimedCommandCap.h"
#include "helpers/text/Utf8.h"

#include <wx/log.h>

namespace {

constexpr long kDryRunTimeoutMs = 60000;
// The name a Cucumber project's excluded files hide; taken only when free.
const char* const kScratchName = "tmp_syntax_check.feature";

bool StartsWith(const std::string& s, const std::string& prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::string& s, const std::string& suffix)
{
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool IsMarkerLine(const std::string& line)
{
    return StartsWith(line, "You can implement step definitions") ||
           EndsWith(line, "undefined steps with these snippets:");
}

std::vector<std::string> OutputLines(const std::string& output)
{
    std::vector<std::string> lines = SplitByteLines(output);
    for (std::string& line : lines)
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
    return lines;
}

void SetFailure(wxString* failure, const wxString& reason, const std::string& errors)
{
    if (!failure)
        return;
    *failure = reason;
    wxString details = FromUtf8(errors);
    details.Trim(true).Trim(false);
    if (!details.empty())
        *failure += "\n" + details;
}

} // namespace

wxString ExtractUndefinedStepSnippets(const std::vector<std::string>& outputLines)
{
    wxString snippets;
    bool collecting = false;
    for (const std::string& line : outputLines) {
        if (collecting)
            snippets += FromUtf8(line) + "\n";
        else if (IsMarkerLine(line))
            collecting = true;
    }
    return snippets;
}

wxString DryRunWorkingFolder(const wxString& folder, const wxString& inherited)
{
    if (!folder.EndsWith("features") && !folder.EndsWith("features/"))
        return inherited;
    // "/p/features/" names the same folder as "/p/features": its parent is /p.
    wxString named = folder;
    while (named.length() > 1 && named.EndsWith("/"))
        named.RemoveLast();
    const int slash = named.Find('/', true);
    if (slash == wxNOT_FOUND)
        return inherited;
    return slash == 0 ? wxString("/") : named.Left(slash);
}

wxString GetUndefinedStepSnippets(const wxString& folder, const wxString& featureText, const wxExecuteEnv& env,
                                  wxString* failure)
{
    if (failure)
        failure->clear();

    // The shared environment stays as it is: a dry-run flag left there
    // would turn every later run into a dry run.
    // A dry run loads the support files like a run, but reports nothing to us.
    wxExecuteEnv dryRun = WithoutTraceSettings(env);
    dryRun.cwd = DryRunWorkingFolder(folder, env.cwd);
    dryRun.env["CUCUMBER_DRY_RUN"] = "true";

    // A file of the user's (or a link) under the scratch name is never
    // written through nor removed: the copy is always one this run made.
    wxString why;
    const wxString scratch = WriteScratchFilePreferring(folder, kScratchName, "tmp_syntax_check-", ".feature",
                                                        ToUtf8(featureText) + "\n", &why);
    if (scratch.empty()) {
        SetFailure(failure, "The feature text could not be written for cucumber: " + why, std::string());
        return wxString();
    }
    const TimedCommandResult run = RunTimedCommand({"cucumber", "-d", scratch}, dryRun, kDryRunTimeoutMs);
    // Left behind, its scenarios would join every later run of the folder.
    RemoveFileOrLink(scratch);

    if (!run.started) {
        SetFailure(failure, "cucumber could not be started; is it on the test execution PATH (" +
                                GetChildPath(dryRun) + ")?",
                   std::string());
        return wxString();
    }
    if (PrintedPastTheCap(run)) {
        SetFailure(failure, wxString::Format("cucumber printed more than %zu MiB and was stopped.",
                                             kTimedCommandOutputCap >> 20),
                   std::string());
        return wxString();
    }
    if (run.timedOut) {
        SetFailure(failure, "cucumber did not end within 60 seconds and was stopped.", run.errors);
        return wxString();
    }
    const std::vector<std::string> lines = OutputLines(run.output);
    bool marked = false;
    for (const std::string& line : lines)
        marked = marked || IsMarkerLine(line);
    if (run.exitCode != 0 && !marked) {
        SetFailure(failure, wxString::Format("cucumber ended with exit code %d.", run.exitCode), run.errors);
        return wxString();
    }
    return ExtractUndefinedStepSnippets(lines);
}

std::unique_ptr<BackgroundTask> StartUndefinedStepSnippets(const wxString& folder, const wxString& featureText,
                                                           const wxExecuteEnv& env,
                                                           std::function<void(const UndefinedStepSnippets&)> done)
{
    return BackgroundTask::Start<UndefinedStepSnippets>(
        [folder, featureText, env] {
            UndefinedStepSnippets answer;
            answer.snippets = GetUndefinedStepSnippets(folder, featureText, env, &answer.failure);
            return answer;
        },
        std::move(done));
}
