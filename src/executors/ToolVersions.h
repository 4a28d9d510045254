#pragma once
// Which test runners and browser drivers the test processes would find, and
// their versions, for the settings dialog's "Detect" button.
#include <string>
#include <vector>
#include <wx/string.h>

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
