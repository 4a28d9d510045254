#pragma once
// A short command run to its end (or to a time-out) for what it prints: the
// version probes of the test runners. Both pipes are read while the child
// runs, so a child that prints a lot never blocks; a child that does not end
// in time is killed together with everything it started.
#include <string>
#include <vector>
#include <wx/string.h>
#include <wx/utils.h>

struct TimedCommandResult {
    bool started = false;  // false: the program could not be started
    bool timedOut = false; // killed after the time-out
    bool cancelled = false; // killed because its background task was cancelled
    int exitCode = -1;     // the exit status; -1 when killed by a signal
    std::string output;    // standard output, as the child wrote it
    std::string errors;    // standard error
};

// Runs the argument vector (argv[0] looked up in the child's PATH) with the
// environment and working folder of `env` (our own when its map or folder
// is empty), standard input empty, and waits at most `timeoutMs`. It blocks
// its thread: from the window, run it through BackgroundTask
// (helpers/process/BackgroundCommand.h), whose Cancel kills the child here.
TimedCommandResult RunTimedCommand(const std::vector<wxString>& argv, const wxExecuteEnv& env, long timeoutMs);

// The answer as version probes read it: each output line followed by a line
// end, one more line end, then each error line followed by a line end.
std::string JoinCommandAnswer(const TimedCommandResult& run);
