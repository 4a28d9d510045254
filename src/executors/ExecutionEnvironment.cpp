/*
 * Builds a child process's variables in layers: a copy of the inherited map is overwritten step by
 * step, so the order of the assignments decides which value wins. Moving a line across the loop
 * over the user's extras changes who has the last word. Base URL placeholders are resolved
 * separately, by plain text replacement.
 */
#include "executors/ExecutionEnvironment.h"

#include "helpers/files/FileKinds.h"
#include "helpers/text/Utf8.h"

#include <wx/filename.h>

namespace {

wxString Inherited(const wxEnvVariableHashMap& env, const char* name)
{
    const auto it = env.find(name);
    return it == env.end() ? wxString() : it->second;
}

wxString Flag(bool on)
{
    return on ? "true" : "false";
}

} // namespace

wxEnvVariableHashMap BuildExecutionEnvironment(const ExecutionEnvironmentInputs& in)
{
    wxEnvVariableHashMap env = in.inherited;
    env["PATH"] = in.testExecutionPath;
    env["Path"] = in.testExecutionPath;
    // Already in the copy when inherited; otherwise the child gets it set but empty, and APPDATA
    // likewise.
    env["HOME"] = Inherited(in.inherited, "HOME");
    env["APPDATA"] = Inherited(in.inherited, "APPDATA");
    env["BROWSER"] = in.browser;

    for (const EnvVarEntry& entry : in.extraVariables) {
        wxString name = FromUtf8(entry.name);
        name.Trim(true).Trim(false);
        if (name.empty())
            continue;
        wxString value = FromUtf8(entry.value);
        value.Trim(true).Trim(false);
        // Of two extras with the same name the later one stays; an empty value still sets the
        // variable.
        env[name] = value;
    }

    // The test side relies on these: the user's extras cannot change them.
    env["RUN_IN_SOLVANTA"] = "true";
    env["SOLVANTA_TRACE_EXECUTION"] = "true";
    env["SOLVANTA_HIGHLIGHT_WEB_CONTROL"] = Flag(in.highlightWebControl);
    env["SOLVANTA_OPERATION_DELAY"] = wxString::Format("%d", in.operationDelay);
    env["BROWSER_HEADLESS"] = Flag(in.browserHeadless);
    // Without a listening server a port (an inherited one included) would
    // send the reports to whoever holds it.
    if (in.traceSocketPort > 0)
        env["SOLVANTA_TRACE_PORT"] = wxString::Format("%d", in.traceSocketPort);
    else
        env.erase("SOLVANTA_TRACE_PORT");
    // Looks in the merged map, so an extra counts too: with 30 asked for, an existing 5 stays,
    // while an empty value becomes 30.
    if (in.traceReplySeconds > 0 && Inherited(env, kTraceReplyWaitVariable).empty())
        env[kTraceReplyWaitVariable] = wxString::Format("%d", in.traceReplySeconds);
    env["SOLVANTA_RUNTIME_DIR"] = in.runtimeFolder;
    env["SOLVANTA_DB_FILE"] = in.databaseFile;
    if (Inherited(in.inherited, "NODE_PATH").empty())
        env["NODE_PATH"] = "/usr/local/lib/node_modules";
    env["TEMP"] = "/tmp";
    env["TMP"] = "/tmp";
    if (!in.tempFolder.empty() && wxFileName::DirExists(in.tempFolder))
        env["TEMP"] = in.tempFolder;
    return env;
}

wxString ResolveBaseUrl(const wxString& baseUrl, const wxString& projectFolder, const wxString& appHomeFolder,
                        const wxString& developerFolder)
{
    wxString url = baseUrl;
    if (url.Contains("{{SOLVANTA_HOME}}")) {
        // Decided on the URL before replacement: "{{SOLVANTA_HOME}}/gui-tests/a" with developer
        // folder /dev gives "/dev/gui-tests/a", and a home path that itself holds "gui-tests/" has
        // no say.
        const wxString home = url.Contains("gui-tests/") ? developerFolder : appHomeFolder;
        url.Replace("{{SOLVANTA_HOME}}", home);
    } else if (url.Contains("{{PROJECT_ROOT}}")) {
        wxString root = NormalizeFilePath(projectFolder);
        root.Replace("\\", "/");
        url.Replace("{{PROJECT_ROOT}}", root);
    }
    return url;
}
