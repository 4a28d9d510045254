#pragma once
// Which test runners and browser drivers the test processes would find, and
// their versions, for the settings dialog's "Detect" button.
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <wx/string.h>

class BackgroundTask;
class wxExecuteEnv;

struct ToolProbe {
    const char* tool;         // program name, also the "which" argument
    const char* versionLabel; // layout id of the version label
    const char* pathField;    // layout id of the path field
};

// rspec, cucumber, mocha, pytest, chromedriver, geckodriver, msedgedriver.
const std::vector<ToolProbe>& GetToolProbes();

// The label text for the tool's answer to "<tool> --version"; a tool that
// gave no answer (could not start, timed out) passes null. `log` receives
// the lines written to standard output for it.
wxString ToolVersionLabel(const std::string& tool, const std::string* answer, std::vector<std::string>* log);

// Runs the argument vector in `env` (killed after 10 seconds) and returns
// its answer laid out as JoinCommandAnswer does; false when the program did
// not start or did not finish in time.
bool RunProbe(const std::vector<wxString>& argv, const wxExecuteEnv& env, std::string* answer);

// What "Detect" shows for one tool: its version label and where it lies.
struct ToolAnswer {
    std::string tool;
    wxString versionLabel;
    wxString path; // "which" output, trailing blanks cut; empty when not found
    std::vector<std::string> log;
};

// Every tool of GetToolProbes, probed one after the other in `env` (blocks
// its thread for up to 10 seconds a probe).
std::vector<ToolAnswer> ProbeTools(const wxExecuteEnv& env);

// The same on a worker: `done` gets the answers on the GUI thread, unless
// the task is cancelled or destroyed first.
std::unique_ptr<BackgroundTask> StartToolProbes(const wxExecuteEnv& env,
                                                std::function<void(const std::vector<ToolAnswer>&)> done);
