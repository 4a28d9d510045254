// The start of a test run: result file, the run's variables, working folder,
// launch, results row and process-id file.
#include "executors/ExecutionProcess.h"
#include "executors/ResultFileCleanup.h"
#include "executors/ResultsDatabase.h"
#include "executors/RunProcesses.h"
#include "executors/RunStartProblems.h"
#include "executors/TestExecution.h"
#include "executors/TestExecutor.h"
#include "helpers/process/ChildProcess.h"
#include "helpers/files/FileKinds.h"
#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "settings/AppConfig.h"

#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/time.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <set>
#include <sys/stat.h>

namespace {

const char* const kCucumberFormatterScript = "solvanta_cucumber_formatter.rb";

// A run is a process-group leader so that Stop can end the runner's
// children too.
constexpr int kRunFlags = wxEXEC_ASYNC | wxEXEC_HIDE_CONSOLE | wxEXEC_NODISABLE | wxEXEC_MAKE_GROUP_LEADER;

// The path without its last component; "/" stays "/", a trailing separator
// is not a component.
wxString ParentFolder(const wxString& path)
{
    wxString p = path;
    while (p.length() > 1 && p.EndsWith("/"))
        p.RemoveLast();
    const int slash = p.Find('/', true);
    if (slash == wxNOT_FOUND)
        return wxString();
    return slash == 0 ? wxString("/") : p.Left(slash);
}

void Fail(wxString* failure, const wxString& reason)
{
    std::cerr << "Process launch error: " << RunProblemSummary(reason).utf8_str() << std::endl;
    if (failure)
        *failure = reason;
}

// Launches the run's arguments under a new ExecutionProcess of the record.
// The runner is looked up in the run's own PATH first, so a missing runner
// is reported by name instead of ending as an anonymous failed child. A
// runner the project installed with `npm install` is found there too: its
// node_modules/.bin then joins the end of this run's PATH.
bool Launch(MainFrameServices& owner, TestExecution& execution, const ArgumentVector& argv, wxExecuteEnv& env,
            wxString* failure)
{
    if (!wxFileName::DirExists(env.cwd)) {
        Fail(failure, MissingWorkingFolderMessage(env.cwd));
        return false;
    }
    if (FindProgramInPath(argv[0], env).empty()) {
        const wxString projectBin = FindProjectPackageBin(argv[0], env.cwd, owner.GetProjectFolder());
        if (projectBin.empty()) {
            Fail(failure, MissingRunnerMessage(argv[0]));
            return false;
        }
        const wxString path = GetChildPath(env);
        env.env["PATH"] = path.empty() ? projectBin : path + ":" + projectBin;
    }
    auto process = std::make_unique<ExecutionProcess>(&execution);
    execution.m_process = process.get();
    // The end frees the lock when this run holds it, with or without a tab.
    process->SetRunLock(&owner.GetRunLock());
    // Taken before the launch: a runner that ends at once can be reaped
    // inside it, and its end must not come before its start.
    const int64_t launched = wxGetUTCTimeMillis().GetValue();
    // Only the run's own processes carry its marker: the shared environment
    // goes to other children too.
    const std::string marker = NewRunMarkerValue();
    wxExecuteEnv runEnv = env;
    runEnv.env[kRunMarkerVariable] = wxString::FromUTF8(marker);
    const long pid = process->Launch(argv, kRunFlags, &runEnv);
    // The asynchronous launch reports failure as 0, not only as a negative value.
    if (pid <= 0) {
        execution.m_process = nullptr;
        std::cerr << "Process launch error" << pid << std::endl;
        if (failure)
            *failure = RunnerNotStartedMessage(argv[0]);
        return false;
    }
    NoteRunStarted(pid, marker);
    execution.m_processId = pid;
    execution.m_startTime = launched;
    process.release(); // lives with its record
    return true;
}

void SetRunVariables(wxExecuteEnv& env, const wxString& runningAs, const wxString& resultFile,
                     const wxString& baseUrl)
{
    env.env["PLAYWRIGHT_JUNIT_OUTPUT_NAME"] = resultFile;
    env.env["SOLVANTA_RUNNING_AS"] = runningAs;
    env.env["BASE_URL"] = baseUrl;
    // Folder runs too: a Cucumber folder run names the formatter's class.
    env.env["SOLVANTA_CUCUMBER_FORMATTER"] = GetRuntimeFolder() + "/" + kCucumberFormatterScript;
    // Where the test side looks for its pause file.
    env.env["SOLVANTA_RUNTIME_TMP_DIR"] = GetRuntimeTmpFolder();
}

} // namespace

wxString GetRunTimeStamp()
{
    return wxDateTime::Now().Format("%Y%m%d%H%M%S");
}

wxString MakeUniqueResultPath(const wxString& folder, const wxString& stem, const wxString& extension,
                              bool makeFolder)
{
    static std::mutex lock;
    static std::set<wxString> issued;
    const std::lock_guard<std::mutex> hold(lock);
    wxString path;
    for (int n = 1; n < 100000; ++n) {
        path = folder + "/" + stem + (n > 1 ? wxString::Format("-%d", n) : wxString()) + extension;
        if (issued.count(path))
            continue;
        const std::string bytes = ToUtf8(path);
        if (makeFolder) {
            if (mkdir(bytes.c_str(), 0700) != 0) {
                if (errno == EEXIST)
                    continue;
                // The runner then reports the missing folder; the run goes on.
                std::cerr << "Cannot create the result folder " << bytes << ": " << std::strerror(errno)
                          << std::endl;
            }
        } else {
            struct stat st;
            if (lstat(bytes.c_str(), &st) == 0)
                continue;
            // Another instance may have the name while its runner has not
            // written the file yet; the claim notes it for us.
            if (!ClaimResultPath(folder, path))
                continue;
            issued.insert(path);
            return path;
        }
        break;
    }
    issued.insert(path);
    // Noted, so that a start after a crash can remove it.
    NoteResultPath(folder, path);
    return path;
}

wxString GetTestFileRunFolder(const wxString& filePath)
{
    return ParentFolder(ParentFolder(filePath));
}

wxString TestExecutor::RunFolderFor(const wxString& filePath, const wxString&) const
{
    return GetTestFileRunFolder(filePath);
}

wxString NpxPlaywrightExecutor::RunFolderFor(const wxString& filePath, const wxString& projectDir) const
{
    static const char* const kConfigs[] = {"playwright.config.ts",  "playwright.config.js",  "playwright.config.mts",
                                           "playwright.config.mjs", "playwright.config.cts", "playwright.config.cjs"};
    wxString project = projectDir;
    while (project.length() > 1 && project.EndsWith("/"))
        project.RemoveLast();
    if (!project.empty()) {
        for (wxString folder = ParentFolder(filePath); folder == project || folder.StartsWith(project + "/");
             folder = ParentFolder(folder)) {
            for (const char* config : kConfigs)
                if (wxFileName::FileExists(folder + "/" + config))
                    return folder;
            if (folder == project)
                break;
        }
    }
    return TestExecutor::RunFolderFor(filePath, projectDir);
}

void KillChromeDriver()
{
    StartProcess({"killall", "chromedriver"}, wxEXEC_HIDE_CONSOLE, nullptr, nullptr);
}

TestExecution* TestExecutor::ExecuteTest(MainFrameServices* owner, const wxString& filePath,
                                         const TestCaseTarget& testCase, int line, wxString* failure) const
{
    AppConfig* config = owner->GetConfig();
    auto execution = std::make_unique<TestExecution>();
    execution->m_filePath = filePath;
    execution->m_fileName = wxFileName(filePath).GetName();
    execution->m_testCaseName = testCase.name;
    execution->m_line = line;
    execution->m_resultFile = MakeUniqueResultPath(GetTempFolderPath(), "result-file-" + GetRunTimeStamp(), ".log",
                                                   false);

    const ArgumentVector argv = BuildTestArguments(config, filePath, testCase, line, execution->m_resultFile);
    execution->m_command = JoinShellArguments(argv);
    execution->m_syntaxFramework = argv[0];
    execution->m_browser = owner->GetSelectedBrowser();
    execution->m_environment = owner->GetSelectedEnvironment().name;
    execution->m_executionType = (line >= 0 || !testCase.name.empty()) ? "test_case" : "test_file";

    wxExecuteEnv& env = owner->GetExecutionEnvironment();
    SetRunVariables(env, execution->m_executionType, execution->m_resultFile, owner->GetBaseUrl());
    env.env["PATH"] = owner->GetTestExecutionPath();
    Project* project = owner->GetProject();
    execution->m_workingFolder = RunFolderFor(filePath, project ? project->GetProjectDir() : wxString());
    env.cwd = execution->m_workingFolder;

    wxLogMessage("%s", "[CMD] " + execution->m_command);
    if (!Launch(*owner, *execution, argv, env, failure))
        return nullptr;

    const bool debugging = IsDebuggingTestFile(filePath);
    if (!debugging)
        SaveTestExecutionToDatabase(*execution);
    WriteStringToFile(GetRuntimeTmpFolder() + "/execution.pid", wxString::Format("%lld",
                                                                                  static_cast<long long>(execution->m_processId)));
    if (!debugging && config && config->killChromedriverBeforeExecution)
        KillChromeDriver();
    return execution.release();
}

TestExecution* TestExecutor::ExecuteTestsInDir(MainFrameServices* owner, const wxString& folder,
                                               wxString* failure) const
{
    AppConfig* config = owner->GetConfig();
    Project* project = owner->GetProject();
    const wxString framework = project ? project->syntaxFramework : wxString();
    auto execution = std::make_unique<TestExecution>();
    execution->m_folder = folder;

    wxExecuteEnv& env = owner->GetExecutionEnvironment();
    const wxString stem = "result-dir-" + GetRunTimeStamp();
    if (framework == "Cucumber") {
        // A new private folder for the JUnit reports of this run alone.
        execution->m_resultFile = MakeUniqueResultPath(GetTempFolderPath(), stem, "", true) + "/cucumber.log";
    } else {
        execution->m_resultFile = MakeUniqueResultPath(GetTempFolderPath(), stem, ".log", false);
    }

    for (const wxString& side : SideOutputsOfDirRun(execution->m_resultFile)) {
        NoteResultPath(GetTempFolderPath(), side);
        execution->m_sideResultPaths.push_back(side);
    }
    const ArgumentVector argv = BuildTestsInDirArguments(config, folder, execution->m_resultFile);
    execution->m_command = JoinShellArguments(argv);
    execution->m_browser = owner->GetSelectedBrowser();
    execution->m_environment = owner->GetSelectedEnvironment().name;
    execution->m_executionType = "test_dir";
    if (project)
        execution->m_syntaxFramework = framework;

    SetRunVariables(env, "test_dir", execution->m_resultFile, owner->GetBaseUrl());
    env.cwd = (framework == "Cucumber" || framework == "PlaywrightTest") ? ParentFolder(folder) : folder;

    const auto path = env.env.find("PATH");
    wxLogMessage("%s", "[DEBUG] Execute dir Env Path: " + (path != env.env.end() ? path->second : wxString()));
    if (!Launch(*owner, *execution, argv, env, failure))
        return nullptr;

    // Runners print paths relative to where they run: a Cucumber or
    // Playwright folder run starts in the folder's parent.
    execution->m_workingFolder = env.cwd;
    SaveTestExecutionToDatabase(*execution);
    return execution.release();
}
