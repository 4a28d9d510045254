/*
 * Asks a test runner for its version and judges from the text of the answer whether it is
 * installed. ProbeFrameworkVersion picks the command, runs it, cuts out the version and checks its
 * characters, blocking its caller meanwhile; StartFrameworkVersionProbe does the same on a worker.
 * When the command cannot start or times out, the empty output runs through the same steps and the
 * final check refuses it.
 */
#include "executors/FrameworkVersion.h"

#include "helpers/process/BackgroundCommand.h"
#include "helpers/files/IOUtils.h"
#include "helpers/process/TimedCommand.h"
#include "helpers/text/Utf8.h"

#include <wx/log.h>

#include <iostream>

wxString FrameworkVersionCommand(const wxString& syntaxFramework)
{
    if (syntaxFramework == "RSpec")
        return "rspec --version";
    if (syntaxFramework == "Cucumber")
        return "cucumber --version";
    if (syntaxFramework == "Mocha")
        return "mocha --version";
    if (syntaxFramework == "Pytest" || syntaxFramework == "PyTest")
        return "pytest --version";
    return wxString();
}

wxString ExtractFrameworkVersion(const wxString& syntaxFramework, const wxString& output)
{
    wxString version;
    if (syntaxFramework == "RSpec") {
        // "RSpec 3.13" on the first line: the number stands at position 6.
        if (output.length() > 6)
            version = output.Mid(6, 5);
    } else if (syntaxFramework == "Cucumber") {
        // "10.0.0\n" has 7 characters and gives "10.0.0"; an output of six characters or fewer
        // gives an empty version.
        if (output.length() > 6)
            version = output.Left(6);
    } else if (syntaxFramework == "Mocha") {
        version = output;
    } else if (syntaxFramework == "Pytest" || syntaxFramework == "PyTest") {
        version = output;
        version.Trim(true).Trim(false);
        version.Replace("pytest", "");
    }
    // Removes the line end a fixed-width cut can catch ("RSpec 3.13\n" was cut to "3.13\n") and
    // the space left of "pytest 7.4.0".
    version.Trim(true).Trim(false);
    return version;
}

bool IsVersionNumber(const std::string& text)
{
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\n' ||
                       text[end - 1] == '\r' || text[end - 1] == '\v' || text[end - 1] == '\f'))
        --end;
    // With allowed characters only, the search gives npos, which is never below `end`. Otherwise
    // the first other character must lie in the trailing blanks: "3.1 \n" passes with 3 >= 3, "v3"
    // fails with 0 >= 2.
    return text.find_first_not_of("-.0123456789") >= end;
}

bool IsDetectedVersion(const wxString& version)
{
    return version.length() >= 2 && IsVersionNumber(ToUtf8(version));
}

namespace {
constexpr long kVersionProbeTimeoutMs = 10000;
} // namespace

std::pair<bool, wxString> ProbeFrameworkVersion(const wxString& syntaxFramework, const wxExecuteEnv& env)
{
    const wxString command = FrameworkVersionCommand(syntaxFramework);
    if (command.empty())
        return {false, wxString()};
    // This copy is for the messages only; the shell gets `command` itself.
    wxString wrapped = command;
    QuoteShellCommand(wrapped);
    std::string output;
    const TimedCommandResult run = RunTimedCommand({"/bin/sh", "-c", command}, env, kVersionProbeTimeoutMs);
    if (!run.started || run.timedOut) {
        std::cout << "Failed to check framework " << ToUtf8(wrapped) << "\n";
        wxLogMessage("%s", "[INFO] Framework check " + wrapped + ": " +
                               (run.started ? "no answer within 10 seconds" : "cannot start /bin/sh"));
    } else {
        output = JoinCommandAnswer(run);
    }
    const wxString version = ExtractFrameworkVersion(syntaxFramework, FromUtf8(output));
    const bool detected = IsDetectedVersion(version);
    std::cout << "Project framework " << ToUtf8(syntaxFramework) << " => " << ToUtf8(version) << "\n";
    return {detected, version};
}

std::unique_ptr<BackgroundTask> StartFrameworkVersionProbe(const wxString& syntaxFramework, const wxExecuteEnv& env,
                                                           std::function<void(const std::pair<bool, wxString>&)> done)
{
    if (FrameworkVersionCommand(syntaxFramework).empty()) {
        // Runs before this function returns, so the caller holds no task yet when the answer
        // comes.
        done({false, wxString()});
        return nullptr;
    }
    // The worker gets copies, since the caller's arguments may be gone before it runs.
    return BackgroundTask::Start<std::pair<bool, wxString>>(
        [syntaxFramework, env] { return ProbeFrameworkVersion(syntaxFramework, env); }, std::move(done));
}
