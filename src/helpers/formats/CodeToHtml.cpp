/*
 * Turns source text into HTML by writing it to a temporary file, running a Ruby script on that
 * file and decoding its output line by line. A failed write, a failed start or a timeout gives an
 * empty string.
 */
#include "helpers/formats/CodeToHtml.h"

#include "helpers/process/BackgroundCommand.h"
#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/process/TimedCommand.h"
#include "helpers/text/Utf8.h"

#include <wx/filename.h>

namespace {
constexpr long kConverterTimeoutMs = 20000;
} // namespace

wxString ConvertCodeToHtml(const wxString& filePath, const wxString& text, const wxExecuteEnv& env)
{
    const wxString script = JoinPath(JoinPath(JoinPath(GetResourcesFolder(), "Bundles"), "Ruby"), "code2html.rb");
    // The extension is kept in lower case, so "Main.CPP" gives "code-print.cpp".
    const wxString temp = JoinPath(GetTempFolderPath(), "code-print." + wxFileName(filePath).GetExt().Lower());
    if (!WriteStringToFile(temp, text))
        return wxString();
    const TimedCommandResult run = RunTimedCommand({"ruby", script, temp}, env, kConverterTimeoutMs);
    if (!run.started || run.timedOut)
        return wxString();
    wxString html;
    for (const std::string& line : SplitByteLines(run.output))
        html << DecodeUtf8(line) << '\n';
    return html;
}

std::unique_ptr<BackgroundTask> StartCodeToHtml(const wxString& filePath, const wxString& text,
                                                const wxExecuteEnv& env, std::function<void(const wxString&)> done)
{
    // The arguments are captured by value because the task can outlive the caller's references.
    return BackgroundTask::Start<wxString>([filePath, text, env] { return ConvertCodeToHtml(filePath, text, env); },
                                           std::move(done));
}
