#include "executors/TestExecutor.h"

#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/code/JavaScriptString.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "settings/AppConfig.h"

#include <wx/filename.h>
#include <wx/utils.h>

#include <cctype>
#include <iostream>

// The runner argument vectors. Every value is one argument of its own, so a
// path or a test name can never change what the runner is asked to do.

namespace {

const char* const kRspecFormatterScript = "solvanta_rspec_formatter.rb";
const char* const kRspecFormatterClass = "SolvantaRSpecFormatter";
const char* const kCucumberFormatterClass = "SolvantaCucumberFormatter";
const char* const kRunDebuggingSpecs = "**/debugging_spec.rb";

void PrintLog(const wxString& prefix, const ArgumentVector& argv)
{
    std::cout << (prefix + JoinShellArguments(argv)).utf8_str() << std::endl;
}

void PrintLine(const char* line)
{
    std::cout << line << std::endl;
}

wxString Located(const wxString& file, int line)
{
    return line > 0 ? wxString::Format("%s:%d", file, line) : file;
}

// The headed option is left out when the configuration asks for headless runs.
void AddHeaded(ArgumentVector& argv, const AppConfig* config)
{
    if (!(config && config->browserHeadless))
        argv.push_back("--headed");
}

// The file (or filter) to run, then the option that picks one test by name
// when a name is given; prints the log line.
ArgumentVector Finish(ArgumentVector argv, const wxString& target, const char* option, const wxString& name)
{
    argv.push_back(target);
    if (!name.empty())
        argv.insert(argv.end(), {option, name});
    PrintLog("[INFO] execute test command: ", argv);
    return argv;
}

// RSpec's report: the IDE's formatter writing to the result file.
void AddRspecReport(ArgumentVector& argv, const wxString& resultFile)
{
    argv.insert(argv.end(), {"--require", GetRuntimeFolder() + "/" + kRspecFormatterScript, "--format",
                             kRspecFormatterClass, "--out", resultFile});
}

void AddMochaReport(ArgumentVector& argv, const wxString& resultFile)
{
    argv.insert(argv.end(), {"--reporter", "mocha-junit-reporter", "--reporter-options", "mochaFile=" + resultFile});
}

// The folder that holds the result file, without a trailing separator.
wxString ResultFolderOf(const wxString& resultFile)
{
    const int slash = resultFile.Find('/', true);
    return slash == wxNOT_FOUND ? wxString() : resultFile.Left(slash);
}

// The name of the last path component, less its last extension.
wxString NameWithoutExtension(const wxString& path)
{
    return wxFileName(path).GetName();
}

} // namespace

wxString TestExecutor::BuildTestCommand(const AppConfig* config, const wxString& filePath,
                                        const TestCaseTarget& testCase, int line, const wxString& resultFile) const
{
    return JoinShellArguments(BuildTestArguments(config, filePath, testCase, line, resultFile));
}

wxString TestExecutor::BuildTestsInDirCommand(const AppConfig* config, const wxString& folder,
                                              const wxString& resultFile) const
{
    return JoinShellArguments(BuildTestsInDirArguments(config, folder, resultFile));
}

const RspecExecutor& RspecExecutor::Instance()
{
    static const RspecExecutor instance;
    return instance;
}

ArgumentVector RspecExecutor::BuildTestArguments(const AppConfig*, const wxString& file, const TestCaseTarget&,
                                                 int line, const wxString& resultFile) const
{
    ArgumentVector argv{"rspec"};
    if (resultFile.empty()) {
        PrintLine("[INFO]  no test exeuction passed");
    } else {
        AddRspecReport(argv, resultFile);
    }
    argv.push_back(Located(file, line));
    PrintLog("[INFO] execute test command: ", argv);
    return argv;
}

ArgumentVector RspecExecutor::BuildTestsInDirArguments(const AppConfig*, const wxString& folder,
                                                       const wxString& resultFile) const
{
    ArgumentVector argv{"rspec"};
    if (resultFile.empty()) {
        PrintLine("[INFO] no test exeuction passed");
    } else {
        AddRspecReport(argv, resultFile);
    }
    // The scratch file of "run selected steps" never runs with a folder.
    argv.insert(argv.end(), {folder, "--exclude-pattern", kRunDebuggingSpecs});
    PrintLog("full command => ", argv);
    return argv;
}

const CucumberExecutor& CucumberExecutor::Instance()
{
    static const CucumberExecutor instance;
    return instance;
}

ArgumentVector CucumberExecutor::BuildTestArguments(const AppConfig*, const wxString& file,
                                                    const TestCaseTarget&, int line, const wxString& resultFile) const
{
    wxString version;
    wxGetEnv("CUCUMBER_VERSION", &version);
    const bool lineInPath = version == "3";
    ArgumentVector argv{"cucumber"};
    if (resultFile.empty()) {
        argv.push_back(lineInPath ? Located(file, line) : file);
    } else if (lineInPath || line < 1) {
        argv.insert(argv.end(), {"--format", kCucumberFormatterClass, "--out", ResultFolderOf(resultFile),
                                 "--format", "pretty", "--out", resultFile, Located(file, line)});
    } else {
        argv.insert(argv.end(), {"--format", kCucumberFormatterClass, "--out", ResultFolderOf(resultFile),
                                 "--format", "pretty", "--out", resultFile, file, "--lines",
                                 wxString::Format("%d", line)});
    }
    PrintLog("[INFO] execute Cucumber test command: ", argv);
    return argv;
}

ArgumentVector CucumberExecutor::BuildTestsInDirArguments(const AppConfig*, const wxString& folder,
                                                          const wxString& resultFile) const
{
    ArgumentVector argv{"cucumber"};
    const wxString runFolder = ResultFolderOf(resultFile);
    if (resultFile.empty()) {
        PrintLine("[INFO] no test exeuction passed");
    } else if (runFolder.empty()) {
        argv.insert(argv.end(), {"--format", kCucumberFormatterClass});
    } else {
        // The JUnit reports go into the run folder itself, the readable
        // report into the result file inside it.
        argv.insert(argv.end(), {"--format", kCucumberFormatterClass, "--out", SideOutputsOfDirRun(resultFile)[0], "--format",
                                 "junit", "--out", runFolder, "--format", "pretty", "--out", resultFile});
    }
    argv.push_back(folder);
    PrintLog("full command => ", argv);
    return argv;
}

std::vector<wxString> CucumberExecutor::SideOutputsOfDirRun(const wxString& resultFile) const
{
    const wxString runFolder = ResultFolderOf(resultFile);
    if (runFolder.empty())
        return {};
    return {runFolder + "-x"};
}

const PytestExecutor& PytestExecutor::Instance()
{
    static const PytestExecutor instance;
    return instance;
}

// A test case runs by its node id, "file::Class::test": "-k test_a" would
// also run test_ab and test_abc.
ArgumentVector PytestExecutor::BuildTestArguments(const AppConfig* config, const wxString& file,
                                                  const TestCaseTarget& testCase, int, const wxString& resultFile) const
{
    ArgumentVector argv{"pytest"};
    AddHeaded(argv, config);
    if (!resultFile.empty())
        argv.push_back("--junit-xml=" + resultFile);
    wxString target = file;
    if (!testCase.name.empty()) {
        for (const wxString& group : testCase.scope)
            target += "::" + group;
        target += "::" + testCase.name;
    }
    return Finish(argv, target, "", wxString());
}

ArgumentVector PytestExecutor::BuildTestsInDirArguments(const AppConfig*, const wxString& folder,
                                                        const wxString& resultFile) const
{
    // Folder runs are always headed: the configuration is not consulted.
    ArgumentVector argv{"pytest", "--headed"};
    if (resultFile.empty())
        PrintLine("[INFO] no test exeuction passed");
    else
        argv.insert(argv.end(), {"--junit-xml", resultFile});
    argv.push_back(folder);
    PrintLog("full command => ", argv);
    return argv;
}

const MochaExecutor& MochaExecutor::Instance()
{
    static const MochaExecutor instance;
    return instance;
}

// Mocha matches "--grep" against a test's full title, its describe titles
// and its own joined by blanks: anchored at both ends, "logs in" does not
// also run "logs in twice".
ArgumentVector MochaExecutor::BuildTestArguments(const AppConfig*, const wxString& file,
                                                 const TestCaseTarget& testCase, int, const wxString& resultFile) const
{
    ArgumentVector argv{"mocha"};
    if (!resultFile.empty())
        AddMochaReport(argv, resultFile);
    wxString pattern;
    if (!testCase.name.empty()) {
        // The finder keeps a title as written, quotes and escapes included.
        std::string title;
        const wxString text = JavaScriptStringText(ToUtf8(testCase.name), title) ? FromUtf8(title) : testCase.name;
        wxString full;
        for (const wxString& group : testCase.scope)
            full += group + " ";
        pattern = "^" + EscapeRegexText(full + text) + "$";
    }
    return Finish(argv, file, "--grep", pattern);
}

ArgumentVector MochaExecutor::BuildTestsInDirArguments(const AppConfig*, const wxString& folder,
                                                       const wxString& resultFile) const
{
    ArgumentVector argv{"mocha"};
    if (resultFile.empty())
        PrintLine("[INFO] no test result file passed");
    else
        AddMochaReport(argv, resultFile);
    argv.push_back(folder);
    PrintLog("full command => ", argv);
    return argv;
}

const NpxPlaywrightExecutor& NpxPlaywrightExecutor::Instance()
{
    static const NpxPlaywrightExecutor instance;
    return instance;
}

// npx always gets "--no": it never downloads a package the project lacks.
// Playwright reads its file filters and "-g" as regular expressions, so
// every path and title goes in escaped: "adds (2) items" or a folder named
// "proj (copy)" would otherwise match nothing.
ArgumentVector NpxPlaywrightExecutor::BuildTestArguments(const AppConfig* config, const wxString& file,
                                                         const TestCaseTarget& testCase, int line,
                                                         const wxString& resultFile) const
{
    ArgumentVector argv{"npx", "--no", "playwright", "test"};
    AddHeaded(argv, config);
    if (!resultFile.empty()) {
        // The report goes where PLAYWRIGHT_JUNIT_OUTPUT_NAME points; without a
        // test name the result path stands as one more (matchless) filter.
        argv.push_back("--reporter=junit");
        if (testCase.name.empty())
            argv.push_back(EscapeRegexText(resultFile));
    }
    // A test without a name to give (its title is made when the file runs)
    // is given by its declaration's line: "FILE:LINE" runs what that line
    // declares.
    const wxString target = testCase.name.empty() && line > 0
                                ? EscapeRegexText(file) + wxString::Format(":%d", line)
                                : EscapeRegexText(file);
    return Finish(argv, target, "-g", PlaywrightTitlePattern(file, testCase));
}

namespace {

// True when the file declares a test of this title whose details object
// (the argument after the title) names tags: `test('t', { tag: '@x' }, ...`.
bool DeclaresOptionTags(const wxString& file, const wxString& title)
{
    std::string text;
    if (title.empty() || !ReadFileBytes(file, text))
        return false;
    const std::string name = ToUtf8(title);
    for (const char quote : {'\'', '"', '`'}) {
        const std::string written = std::string(1, quote) + name + quote;
        for (size_t at = text.find(written); at != std::string::npos; at = text.find(written, at + 1)) {
            size_t i = at + written.size();
            while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
                ++i;
            if (i >= text.size() || text[i] != ',')
                continue;
            ++i;
            while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
                ++i;
            if (i >= text.size() || text[i] != '{')
                continue;
            const size_t close = text.find('}', i);
            const std::string details = text.substr(i, close == std::string::npos ? 400 : close - i);
            if (details.find("tag") != std::string::npos)
                return true;
        }
    }
    return false;
}

} // namespace

wxString NpxPlaywrightExecutor::PlaywrightTitlePattern(const wxString& file, const TestCaseTarget& testCase)
{
    if (testCase.name.empty())
        return wxString();
    // Playwright matches "-g" against the project's name, the file's path
    // below the test folder, the describe titles and the test's title, all
    // joined by blanks; the tags given as options (`{ tag: '@smoke' }`) of
    // the file, each describe and the test follow their titles (tags
    // written in a title stay in it). The pattern is anchored from the
    // file's name to the end; between slashes it is matched with case, as
    // the title is written.
    static const wxString tags = "( @\\S+)*";
    std::vector<wxString> parts{wxFileName(file).GetFullName()};
    parts.insert(parts.end(), testCase.scope.begin(), testCase.scope.end());
    wxString pattern = "/(^|[ \\/])";
    for (const wxString& part : parts)
        pattern += EscapeRegexText(part) + tags + " ";
    // The test's own option tags follow its title only when its declaration
    // gives some: otherwise a neighbour titled "<title> @tag" would run too.
    pattern += EscapeRegexText(testCase.name);
    if (DeclaresOptionTags(file, testCase.name))
        pattern += tags;
    return pattern + "$/";
}

ArgumentVector NpxPlaywrightExecutor::BuildTestsInDirArguments(const AppConfig* config, const wxString& folder,
                                                               const wxString& resultFile) const
{
    ArgumentVector argv{"npx", "--no", "playwright", "test"};
    if (resultFile.empty()) {
        PrintLine("[INFO] no test exeuction passed");
        argv.insert(argv.end(), {"--headed", EscapeRegexText(folder)});
    } else {
        AddHeaded(argv, config);
        argv.push_back(EscapeRegexText(resultFile));
        // The run starts in the folder's parent and filters by the folder's
        // name fenced by separators: "e2e" alone would also pick
        // tests/other/e2e_like.spec.js. The separators are escaped too, since
        // Playwright takes "/e2e/" for a regular-expression literal of e2e.
        const wxString name = NameWithoutExtension(folder);
        if (!name.empty())
            argv.push_back("\\/" + EscapeRegexText(name) + "\\/");
        argv.push_back("--reporter=junit");
        std::cout << "full cmd " << JoinShellArguments(argv).utf8_str() << "|" << folder.utf8_str() << "|"
                  << std::endl;
    }
    PrintLog("full command => ", argv);
    return argv;
}

ArgumentVector NpxPlaywrightExecutor::BuildUiModeArguments(const wxString& filePath)
{
    return {"npx", "--no", "playwright", "test", NameWithoutExtension(filePath), "--ui"};
}

const TestExecutor* GetExecutorForFile(const wxString& path, bool playwrightProject)
{
    const wxString extension = wxFileName(path).GetExt().Lower();
    if (extension == "rb" && path.Contains("_spec.rb"))
        return &RspecExecutor::Instance();
    if (extension == "feature")
        return &CucumberExecutor::Instance();
    if (extension == "py")
        return &PytestExecutor::Instance();
    if (extension == "js" && !playwrightProject)
        return &MochaExecutor::Instance();
    if (extension == "js" || extension == "ts")
        return &NpxPlaywrightExecutor::Instance();
    std::cout << "ERROR: not supported yet: " << extension.utf8_str() << std::endl;
    return nullptr;
}

const TestExecutor& ExecutorForProject(const Project& project)
{
    switch (project.GetTestRunner()) {
    case Project::TestRunner::Cucumber:
        return CucumberExecutor::Instance();
    case Project::TestRunner::Pytest:
        return PytestExecutor::Instance();
    case Project::TestRunner::Mocha:
        return MochaExecutor::Instance();
    case Project::TestRunner::PlaywrightTest:
        return NpxPlaywrightExecutor::Instance();
    case Project::TestRunner::Rspec:
        break;
    }
    return RspecExecutor::Instance();
}
