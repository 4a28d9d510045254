/*
 * Finds out which version of each test tool answers and where the tool lies. ProbeTools runs
 * "--version" for each entry of GetToolProbes and then "which" for each, both through RunProbe
 * with its time limit. ToolVersionLabel turns a version answer, or its absence, into label text
 * and log lines. StartToolProbes does the same work on a background task, so the caller need not
 * wait.
 */
#include "executors/ToolVersions.h"
#include "helpers/process/BackgroundCommand.h"
#include "helpers/text/Utf8.h"

#include "executors/FrameworkVersion.h"
#include "helpers/process/TimedCommand.h"

#include <wx/utils.h>

namespace {

constexpr long kProbeTimeoutMs = 10000;

// The version sits at a fixed offset of each tool's answer.
struct Cut {
    const char* tool;
    size_t minimum; // answers this long or shorter show `tooShort`
    size_t offset;
    size_t length;  // npos: to the end
    const char* tooShort;
    const char* failed;
};

// For "geckodriver 0.34.0 (abc)" the cut starts at 12, just after the name and blank, and takes 6
// characters: "0.34.0". A row with an offset above 0 needs `tooShort` and a `minimum` no lower
// than the offset, since substr throws when the offset lies past the end.
const Cut kCuts[] = {
    {"rspec", 6, 6, 5, "?", " ? "},
    {"cucumber", 0, 0, 6, nullptr, " ? "},
    {"mocha", 0, 0, std::string::npos, nullptr, " ? "},
    {"chromedriver", 13, 13, 11, "?", "?"},
    {"geckodriver", 12, 12, 6, "?", "?"},
    {"msedgedriver", 13, 13, 11, "?", "?"},
};

wxString Label(const std::string& bytes)
{
    return wxString::FromUTF8(bytes.data(), bytes.size());
}

wxString PytestLabel(const std::string& answer)
{
    std::string text = std::string(wxString::FromUTF8(answer.data(), answer.size()).Strip(wxString::both).utf8_str());
    if (text.find("pytest") == std::string::npos)
        return " ? ";
    // "pytest 7.4.0" becomes " 7.4.0" and then "7.4.0". If only blanks remain, the search returns
    // npos, which std::min cuts to the size, giving an empty label.
    for (size_t at; (at = text.find("pytest")) != std::string::npos;)
        text.erase(at, 6);
    return Label(text.substr(std::min(text.find_first_not_of(" \t\r\n"), text.size())));
}

} // namespace

const std::vector<ToolProbe>& GetToolProbes()
{
    // Built once, on the first call. C++ guards this initialisation, so the GUI thread and a
    // worker may both ask for the list.
    static const std::vector<ToolProbe> probes = {
        {"rspec", "ID_STATIC_RSPEC_VERSION", "ID_TEXT_RSPEC_COMMAND"},
        {"cucumber", "ID_STATIC_CUCUMBER_VERSION", "ID_TEXT_CUCUMBER_COMMAND"},
        {"mocha", "ID_STATIC_MOCHA_VERSION", "ID_TEXT_MOCHA_JS_COMMAND"},
        {"pytest", "ID_STATIC_PYTEST_VERSION", "ID_TEXT_PYTEST_COMMAND"},
        {"chromedriver", "ID_STATIC_CHROME_DRIVER_VERSION", "ID_TEXT_CHROME_DRIVER_COMMAND"},
        {"geckodriver", "ID_STATIC_GECKO_DRIVER_VERSION", "ID_TEXT_GECKO_DRIVER_COMMAND"},
        {"msedgedriver", "ID_STATIC_EDGE_DRIVER_VERSION", "ID_TEXT_EDGE_DRIVER_COMMAND"},
    };
    return probes;
}

wxString ToolVersionLabel(const std::string& tool, const std::string* answer, std::vector<std::string>* log)
{
    if (tool == "pytest") {
        if (!answer)
            return " ? ";
        if (log)
            log->push_back(*answer);
        return PytestLabel(*answer);
    }
    for (const Cut& cut : kCuts) {
        if (tool != cut.tool)
            continue;
        if (!answer)
            return cut.failed;
        if (log && (tool == "cucumber" || tool == "mocha")) {
            log->push_back(*answer);
            log->push_back(*answer);
        } else if (log && tool != "rspec") {
            log->push_back(*answer);
        }
        if (cut.tooShort && answer->size() <= cut.minimum)
            return cut.tooShort;
        const std::string version = answer->substr(cut.offset, cut.length);
        // rspec logs the cut text rather than the answer, so an answer too short to cut logs
        // nothing. The bars make blanks at either end visible.
        if (log && tool == "rspec") {
            log->push_back(version);
            log->push_back("|" + version + "|");
        }
        // An error message cut at the same offset is no version number and shows the failure label
        // instead.
        return IsVersionNumber(version) ? Label(version) : wxString(cut.failed);
    }
    // Reached by a tool without a row in kCuts, so a new entry in GetToolProbes needs a row there
    // or its own branch, as pytest has.
    return "?";
}

bool RunProbe(const std::vector<wxString>& argv, const wxExecuteEnv& env, std::string* answer)
{
    const TimedCommandResult run = RunTimedCommand(argv, env, kProbeTimeoutMs);
    // Only a failed start or a timeout counts as no answer, and `answer` is then left unchanged.
    // Judging what was printed is up to ToolVersionLabel.
    if (!run.started || run.timedOut)
        return false;
    *answer = JoinCommandAnswer(run);
    return true;
}

std::vector<ToolAnswer> ProbeTools(const wxExecuteEnv& env)
{
    std::vector<ToolAnswer> answers;
    for (const ToolProbe& probe : GetToolProbes()) {
        ToolAnswer answer;
        answer.tool = probe.tool;
        std::string printed;
        const bool answered = RunProbe({probe.tool, "--version"}, env, &printed);
        answer.versionLabel = ToolVersionLabel(probe.tool, answered ? &printed : nullptr, &answer.log);
        answers.push_back(std::move(answer));
    }
    // With seven tools and two probes each, the worst case is 14 timeouts, about 140 seconds.
    for (ToolAnswer& answer : answers) {
        std::string printed;
        if (RunProbe({"which", FromUtf8(answer.tool)}, env, &printed))
            answer.path = FromUtf8(printed).Strip(wxString::trailing);
    }
    return answers;
}

std::unique_ptr<BackgroundTask> StartToolProbes(const wxExecuteEnv& env,
                                                std::function<void(const std::vector<ToolAnswer>&)> done)
{
    // The task captures its own copy of `env`, as the caller's may be gone while the probes still
    // run.
    return BackgroundTask::Start<std::vector<ToolAnswer>>([env] { return ProbeTools(env); }, std::move(done));
}
