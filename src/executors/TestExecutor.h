#pragma once
// The executors of the five test frameworks. Each builds its runner's
// argument vector for a test file, a test case or a folder; the base starts
// the run: result file, the run's variables in the shared child-process
// environment, working folder, launch under an ExecutionProcess, results
// row. Every executor is one shared, stateless object for the whole program.
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <wx/string.h>

#include "helpers/text/RegexEscape.h"

class AppConfig;
class BackgroundTask;
class MainFrameServices;
class Project;
class TestExecution;

using ArgumentVector = std::vector<wxString>;

// The test case a run selects: its name as the finder gives it (empty: the
// whole file) and the groups around it, outermost first (pytest classes,
// describe titles), from which the runner's filter selects that test alone.
struct TestCaseTarget {
    TestCaseTarget() = default;
    TestCaseTarget(const wxString& testName) : name(testName) {}
    TestCaseTarget(const char* testName) : name(testName) {}
    TestCaseTarget(const wchar_t* testName) : name(testName) {}
    TestCaseTarget(const wxString& testName, std::vector<wxString> groups)
        : name(testName), scope(std::move(groups)) {}

    wxString name;
    std::vector<wxString> scope;
};

class TestExecutor {
public:
    virtual ~TestExecutor() = default;

    // Arguments for a test file, or for the test case named or at the
    // 1-based line. An empty result file asks for no report file. Each value
    // is one argument, never split or quoted. Prints the executor's log line.
    virtual ArgumentVector BuildTestArguments(const AppConfig* config, const wxString& filePath,
                                              const TestCaseTarget& testCase, int line,
                                              const wxString& resultFile) const = 0;
    // The folder a run of the test file starts in; `projectDir` may be empty.
    virtual wxString RunFolderFor(const wxString& filePath, const wxString& projectDir) const;

    // Arguments for every test below a folder.
    virtual ArgumentVector BuildTestsInDirArguments(const AppConfig* config, const wxString& folder,
                                                    const wxString& resultFile) const = 0;
    // What a folder run writes beside its result file in the tmp folder;
    // noted with the run, so that its end and a later start remove them.
    virtual std::vector<wxString> SideOutputsOfDirRun(const wxString& resultFile) const
    {
        (void)resultFile;
        return {};
    }

    // The same as displayable command lines (POSIX quoting where needed).
    wxString BuildTestCommand(const AppConfig* config, const wxString& filePath, const TestCaseTarget& testCase,
                              int line, const wxString& resultFile) const;
    wxString BuildTestsInDirCommand(const AppConfig* config, const wxString& folder,
                                    const wxString& resultFile) const;

    // Starts the test file, or one test case of it when the line is 0 or
    // more or the name is not empty. Returns the new run record (owned by
    // the caller; its process runs on), or null when the run could not start;
    // *failure (when given) then says why in one line.
    TestExecution* ExecuteTest(MainFrameServices* owner, const wxString& filePath, const TestCaseTarget& testCase,
                               int line, wxString* failure = nullptr) const;
    // Starts every test below the folder, as ExecuteTest does.
    TestExecution* ExecuteTestsInDir(MainFrameServices* owner, const wxString& folder,
                                     wxString* failure = nullptr) const;

    // Runs the selected steps in the browser that a run left open: the
    // project's debugging test of the steps goes beside the file (its open
    // editor takes the text and is saved), is shown at line 10 and runs as a
    // test file. The editor's text is not used. Defined with the windows
    // that warn when the test cannot be made or written. The test's
    // formatter runs on a worker: the owner keeps the task, and the rest
    // happens when it answers, unless the task is gone by then.
    std::unique_ptr<BackgroundTask> ExecuteDebuggingTest(MainFrameServices* owner, const wxString& filePath,
                                                         const wxString& editorText, const wxString& steps) const;

    // Runs the file (or the test case) and prints its output when it ends.
    // Defined with the windows that show the verification output.
    void ExecuteTestForVerification(MainFrameServices* owner, const std::string& filePath,
                                    const wxString& testCaseName, int line,
                                    const std::string& executionPath) const;

protected:
    TestExecutor() = default;
    TestExecutor(const TestExecutor&) = delete;
    TestExecutor& operator=(const TestExecutor&) = delete;
};

// The five shared executors.
class RspecExecutor : public TestExecutor {
public:
    static const RspecExecutor& Instance();
    ArgumentVector BuildTestArguments(const AppConfig*, const wxString&, const TestCaseTarget&, int,
                                      const wxString&) const override;
    ArgumentVector BuildTestsInDirArguments(const AppConfig*, const wxString&, const wxString&) const override;
};

class CucumberExecutor : public TestExecutor {
public:
    static const CucumberExecutor& Instance();
    ArgumentVector BuildTestArguments(const AppConfig*, const wxString&, const TestCaseTarget&, int,
                                      const wxString&) const override;
    ArgumentVector BuildTestsInDirArguments(const AppConfig*, const wxString&, const wxString&) const override;
    // The report of our own formatter, beside the run's folder.
    std::vector<wxString> SideOutputsOfDirRun(const wxString& resultFile) const override;
};

class PytestExecutor : public TestExecutor {
public:
    static const PytestExecutor& Instance();
    ArgumentVector BuildTestArguments(const AppConfig*, const wxString&, const TestCaseTarget&, int,
                                      const wxString&) const override;
    ArgumentVector BuildTestsInDirArguments(const AppConfig*, const wxString&, const wxString&) const override;
};

class MochaExecutor : public TestExecutor {
public:
    static const MochaExecutor& Instance();
    ArgumentVector BuildTestArguments(const AppConfig*, const wxString&, const TestCaseTarget&, int,
                                      const wxString&) const override;
    ArgumentVector BuildTestsInDirArguments(const AppConfig*, const wxString&, const wxString&) const override;
};

class NpxPlaywrightExecutor : public TestExecutor {
public:
    static const NpxPlaywrightExecutor& Instance();
    ArgumentVector BuildTestArguments(const AppConfig*, const wxString&, const TestCaseTarget&, int,
                                      const wxString&) const override;
    ArgumentVector BuildTestsInDirArguments(const AppConfig*, const wxString&, const wxString&) const override;
    // The nearest folder at or above the spec, inside the project, that
    // holds a playwright.config.*: Playwright reads its configuration from
    // the folder it starts in. Without one, the base's folder.
    wxString RunFolderFor(const wxString& filePath, const wxString& projectDir) const override;

    // The "-g" pattern that selects the test case alone; empty for none.
    static wxString PlaywrightTitlePattern(const wxString& filePath, const TestCaseTarget& testCase);

    // The arguments of Playwright's interactive UI mode for a test file.
    static ArgumentVector BuildUiModeArguments(const wxString& filePath);
    // Opens the file in Playwright's UI mode in the project folder, with only
    // PATH (the given execution path) and HOME set. Takes no run lock, opens
    // no run tab. Defined with the verification process that watches it.
    void ExecuteInUIMode(MainFrameServices* owner, const wxString& filePath,
                         const std::string& executionPath) const;
};

// "YYYYMMDDHHMMSS" of the local time now: every part after the year with two
// digits, so different times never give the same stamp.
wxString GetRunTimeStamp();

// A result path in `folder` that no earlier run of this program was given
// and that does not exist: stem, then "-2", "-3" ... when taken, then the
// extension. With makeFolder the path is created as a new folder (mode
// 0700), so two programs cannot both get it either.
wxString MakeUniqueResultPath(const wxString& folder, const wxString& stem, const wxString& extension,
                              bool makeFolder);


// The folder a run of the test file runs in: the folder above the file's
// folder (/p/spec/a_spec.rb gives /p).
wxString GetTestFileRunFolder(const wxString& filePath);

// Starts "killall chromedriver" and returns at once.
void KillChromeDriver();

// The shared executor for a test file by its extension: "rb" (an RSpec
// "_spec.rb" path only), "feature", "py", "js", "ts". Null for any other,
// after printing "ERROR: not supported yet: " and the extension. A "js" file
// of a Playwright Test project (`playwrightProject`) is Playwright's, not
// Mocha's: Mocha would not know its `test(...)` calls.
const TestExecutor* GetExecutorForFile(const wxString& path, bool playwrightProject = false);

// The shared executor of the project's runner; not owned by the caller.
const TestExecutor& ExecutorForProject(const Project& project);
