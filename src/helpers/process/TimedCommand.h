#pragma once
// A short command run to its end (or to a time-out) for what it prints: the
// version probes of the test runners. Both pipes are read while the child
// runs, so a child that prints a lot never blocks; a child that does not end
// in time is killed together with everything it started.
#include <atomic>
#include <cstdint>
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
    uint64_t outputDropped = 0; // bytes of output left out before the kept tail (TimedCommandInput::outputTail)
};

// What a command is given beyond its arguments, and how its output is kept.
struct TimedCommandInput {
    bool withInput = false;  // standard input is a pipe fed with `input`, then closed (else /dev/null)
    std::string input;
    bool errorsWithOutput = false; // standard error goes into `output`, in the order written
    // Non-zero: only the last bytes of each stream are kept and the command
    // runs on whatever it prints (a hook's log), never stopped at the cap.
    size_t outputTail = 0;
    // Set: the command is killed as on its background task's Cancel (a
    // worker of its own that is told to give up).
    const std::atomic<bool>* cancel = nullptr;
    // Set: once the command ends by itself, what it started and left running
    // is not ended with it (it still carries the session's marker, so the
    // program's exit ends it). A time-out or a cancel still ends it all.
    bool leaveStartedRunning = false;
};

// Runs the argument vector (argv[0] looked up in the child's PATH) with the
// environment and working folder of `env` (our own when its map or folder
// is empty), standard input empty, and waits at most `timeoutMs`. It blocks
// its thread: from the window, run it through BackgroundTask
// (helpers/process/BackgroundCommand.h), whose Cancel kills the child here.
TimedCommandResult RunTimedCommand(const std::vector<wxString>& argv, const wxExecuteEnv& env, long timeoutMs);
// The same with standard input, joined streams, kept tails or a cancel flag.
TimedCommandResult RunTimedCommand(const std::vector<wxString>& argv, const wxExecuteEnv& env, long timeoutMs,
                                   const TimedCommandInput& extra);

// The answer as version probes read it: each output line followed by a line
// end, one more line end, then each error line followed by a line end.
std::string JoinCommandAnswer(const TimedCommandResult& run);
