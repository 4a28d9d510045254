/*
 * Makes a debugging run's text in two stages. The calling thread renders the template and turns an
 * exception into the result's error; a background task then formats the text and fills in the
 * window title. The task works on its own copies and does not read the project. A result with an
 * error or an empty path goes through the task untouched.
 */
#include "executors/DebuggingTestText.h"

#include "helpers/process/BackgroundCommand.h"
#include "helpers/code/CodeFormatters.h"
#include "helpers/files/FileKinds.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"

#include <wx/log.h>

#include <exception>

namespace {

const char* const kWindowTitle = "%WIN_TITLE%";

// A formatter's answer replaces the text only when it has one.
wxString Reformatted(const wxString& path, const wxString& text, wxExecuteEnv& env)
{
    try {
        wxString formatted;
        if (IsRubyFile(path))
            formatted = ReformatRuby(text, env, 2);
        else if (IsPythonFile(path))
            formatted = ReformatPython(text, env, 2);
        // Still empty when no formatter applied, so files other than Ruby and Python come back as
        // they were.
        return formatted.empty() ? text : formatted;
    } catch (const std::exception& e) {
        wxLogMessage("%s", wxString("[WARN] debugging test not reformatted: ") + e.what());
        return text;
    }
}

} // namespace

bool FillWindowTitle(wxString& text, const std::vector<EnvVarEntry>& variables)
{
    if (text.Find(kWindowTitle) == wxNOT_FOUND)
        return false;
    for (const EnvVarEntry& entry : variables) {
        wxString name = FromUtf8(entry.name);
        // Case counts, outer blanks do not: " WIN_TITLE " matches, "win_title" does not.
        if (name.Trim(true).Trim(false) != "WIN_TITLE")
            continue;
        wxString value = FromUtf8(entry.value);
        // An empty value counts as found: the placeholders vanish and the result is true.
        text.Replace(kWindowTitle, value.Trim(true).Trim(false));
        return true;
    }
    return false;
}

std::unique_ptr<BackgroundTask> StartDebuggingTestText(const Project& project, const wxString& testFilePath,
                                                       const wxString& steps, const wxExecuteEnv& env,
                                                       const std::vector<EnvVarEntry>& variables,
                                                       std::function<void(const DebuggingTestText&)> done)
{
    DebuggingTestText made;
    try {
        const auto [path, text] = project.GenerateDebuggingTest(testFilePath, steps);
        made.path = path;
        made.text = text;
    } catch (const std::exception& e) {
        made.error = FromUtf8(e.what());
        // An exception may carry an empty message, yet a non-empty error is what marks the
        // failure.
        if (made.error.empty())
            made.error = "the debugging template could not be rendered";
        made.path.clear();
    }
    // The formatter is another program: it runs on the worker with copies.
    const bool appium = project.appType == "Appium";
    return BackgroundTask::Start<DebuggingTestText>(
        [made, own = wxExecuteEnv(env), appium, variables]() mutable {
            if (!made.error.empty() || made.path.empty())
                return made;
            made.text = Reformatted(made.path, made.text, own);
            // Filled in after formatting, so the formatter does not see the title. Other project
            // types skip the call and keep any placeholder.
            made.runnable = !appium || FillWindowTitle(made.text, variables);
            return made;
        },
        std::move(done));
}
