#pragma once
// The environment of every child process that runs test code or project
// tools, and the base URL runs are pointed at. Plain functions: the main
// window gathers the inputs and keeps the result.
#include "helpers/app/BuildSlowdown.h"
#include "settings/AppConfig.h"

#include <wx/string.h>
#include <wx/utils.h>

#include <vector>

// How long the test side waits for the IDE to take each trace message, in
// seconds; the runtime helpers wait 10 s when it is unset.
constexpr const char* kTraceReplyWaitVariable = "SOLVANTA_TRACE_REPLY_SECONDS";
// The wait this build asks for, 0 for the helpers' own. A slower build
// handles each message that many times slower, and a run must not lose its
// reports to that.
constexpr int kBuildTraceReplySeconds = kBuildSlowdown > 1 ? 10 * kBuildSlowdown : 0;

struct ExecutionEnvironmentInputs {
    wxEnvVariableHashMap inherited; // the IDE's own process environment
    wxString testExecutionPath;     // becomes PATH (and Path)
    wxString browser;
    std::vector<EnvVarEntry> extraVariables; // the user's, in list order
    bool highlightWebControl = false;
    int operationDelay = 0;
    bool browserHeadless = false;
    int traceSocketPort = 0; // 0: no trace server listens
    wxString runtimeFolder;
    wxString databaseFile;
    wxString tempFolder; // the IDE's TEMP when the window was built; may be empty
    // Set as kTraceReplyWaitVariable unless the IDE's own environment or the
    // extras set it; 0 leaves it to them.
    int traceReplySeconds = kBuildTraceReplySeconds;
};

// The variables in the order the later ones win: inherited, PATH, HOME,
// APPDATA, BROWSER, the extras (trimmed; an empty name skipped), then the
// IDE's own run settings and places, which extras cannot replace; the reply
// wait only where neither the IDE's environment nor the extras set one.
wxEnvVariableHashMap BuildExecutionEnvironment(const ExecutionEnvironmentInputs& inputs);

// The base URL with its placeholders filled in. "{{SOLVANTA_HOME}}" wins
// over "{{PROJECT_ROOT}}" (only the first kind is replaced when both are
// there); the IDE's own GUI tests ("gui-tests/") use the developer folder
// in place of the application home. The project folder is made absolute
// with forward slashes.
wxString ResolveBaseUrl(const wxString& baseUrl, const wxString& projectFolder, const wxString& appHomeFolder,
                        const wxString& developerFolder);
