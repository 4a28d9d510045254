#pragma once
// The record of one test run: what was started, where, and what came of it.
// The start of a run fills it, the run tab counts into it, the end of the
// process completes it; everyone reads and writes its fields directly.
#include "helpers/values/TestResults.h"

#include <cstdint>
#include <memory>
#include <vector>
#include <wx/string.h>

class ExecutionProcess;
class RunPanel;

// One failure location found in a run's output.
struct ErrorLine {
    wxString m_filePath; // absolute where the output's path could be resolved
    int32_t m_line = 0;  // 1-based, as printed
    wxString m_text;     // left empty
};

class TestExecution {
public:
    TestExecution() = default;
    TestExecution(ExecutionProcess* process, RunPanel* runTab);
    // Frees the run's process and its output with it (a running one once
    // its runner ends).
    ~TestExecution();
    TestExecution(const TestExecution&) = delete;
    TestExecution& operator=(const TestExecution&) = delete;

    wxString GetFilePath() const { return m_filePath; }

    // Parsed result files, one entry per suite; null until collected.
    std::unique_ptr<std::vector<TestSuiteResult>> m_results;
    int64_t m_rowId = 0;                    // results-database row; 0 when none
    ExecutionProcess* m_process = nullptr;  // watches the runner; freed with the record
    int64_t m_processId = 0;
    RunPanel* m_runTab = nullptr;           // the tab showing the run, if any
    wxString m_executionType;               // "test_case", "test_file" or "test_dir"
    wxString m_syntaxFramework = "rspec";   // runner program, or the project's framework
    wxString m_environment;                 // selected target environment's name
    wxString m_browser;
    wxString m_folder;                      // folder runs
    wxString m_fileName;                    // file runs: name without folder and extension
    wxString m_filePath;                    // file runs: as the caller gave it
    wxString m_testCaseName;                // empty for a whole file
    int32_t m_line = -1;
    wxString m_workingFolder;               // where output paths are resolved
    wxString m_command;                     // the argument vector as shell text
    wxString m_resultFile;
    std::vector<wxString> m_sideResultPaths; // what the runner writes beside it
    int32_t m_tests = 0;
    int32_t m_passed = 0;
    int32_t m_failed = 0;
    int64_t m_startTime = 0;                // ms since the epoch, at the launch
    int64_t m_finishTime = 0;               // ms since the epoch, when the end was handled
    std::vector<ErrorLine> m_errorLines;
};

// Frees a run's record (its process and the runner's output with it) once
// nothing shows it: at once when the runner has ended or never started, else
// when it ends. The record's link to a tab is cleared first.
void ReleaseRunRecord(std::unique_ptr<TestExecution> record);
