// Starting runs through ExecuteTest and ExecuteTestsInDir: what the runner
// receives (arguments, working folder, variables), what the record and the
// results database keep, and the failures that start nothing.
#include "executors/RunEnd.h"
#include "executors/RunStartProblems.h"
#include "executors/TestExecutor.h"
#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/process/ProcessTree.h"
#include "models/Project.h"
#include "executors/RunFixture.h"

#include <sqlite3.h>
#include <wx/filename.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>

using testsupport::ReadBytes;
using testsupport::StubRecord;

namespace {

// The text columns of one row. ReadRows turns NULL into an empty string, so the two look alike
// here.
struct Row {
    std::string type, framework, path, command;
};

// The TEST_EXECUTIONS rows, by id.
std::map<int64_t, Row> ReadRows()
{
    std::map<int64_t, Row> rows;
    sqlite3* db = nullptr;
    // Opened read-only, so reading never creates a database. If the file cannot be opened, the
    // result is an empty map.
    if (sqlite3_open_v2(GetDatabaseFilePath().utf8_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        // If the statement cannot be prepared, for instance because the table is missing, `s`
        // stays null and the loop below does not run.
        sqlite3_prepare_v2(db, "SELECT ID, EXECUTION_TYPE, SYNTAX_FRAMEWORK, FILE_PATH, COMMAND FROM TEST_EXECUTIONS",
                           -1, &s, nullptr);
        while (s && sqlite3_step(s) == SQLITE_ROW) {
            auto text = [&](int i) {
                // The text is fetched before its length, since fetching may convert the value and
                // the length must be that of the converted text. It is copied at once because
                // SQLite's pointer lasts only until the next step.
                const unsigned char* t = sqlite3_column_text(s, i);
                return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(s, i)) : std::string();
            };
            rows[sqlite3_column_int64(s, 0)] = {text(1), text(2), text(3), text(4)};
        }
        sqlite3_finalize(s);
    }
    // Also needed after a failed open, which can still hand out a handle. Closing a null handle
    // does nothing.
    sqlite3_close(db);
    return rows;
}

// Holds the process id of a started runner, followed by a line break. Tests delete it beforehand,
// so that finding it afterwards shows that a run was started.
std::string PidFile() { return ToUtf8(GetRuntimeTmpFolder()) + "/execution.pid"; }

// Adds nothing to RunFixture but a suite name of its own.
class TestExecutorRun : public testsupport::RunFixture {};

} // namespace

// Goes through five executors, three kinds of run and both headless settings, 30 runs in one
// database. A stub stands in for each runner and notes its arguments, folder and variables, which
// are then compared with the record of the run.
TEST_F(TestExecutorRun, EveryExecutorAndKindReachesItsRunnerIntact)
{
    enum Kind { WholeFile, OneCase, Folder };
    // The file names contain blanks, so a path that was split on its way to the runner would no
    // longer be found among the arguments.
    struct Runner {
        const TestExecutor* executor;
        const char* program;
        const char* projectFramework;
        const char* file;        // under the project's "tests" folder
        bool escapesFilters;     // Playwright reads filters as regular expressions
        bool parentForFolders;   // Cucumber and Playwright folder runs start one level up
    } cases[] = {
        {&RspecExecutor::Instance(), "rspec", "RSpec", "login spec_spec.rb", false, false},
        {&CucumberExecutor::Instance(), "cucumber", "Cucumber", "log in.feature", false, true},
        {&PytestExecutor::Instance(), "pytest", "Pytest", "test_log in.py", false, false},
        {&MochaExecutor::Instance(), "mocha", "Mocha", "log in.js", false, false},
        {&NpxPlaywrightExecutor::Instance(), "npx", "PlaywrightTest", "log in.spec.js", true, true},
    };
    // A file that would appear if a shell ever carried out the commands inside the test name. The
    // check after the loops expects it to be missing.
    const std::string marker = m_dir.file("X");
    // Quotes, command substitutions and a line break: one argument all the same.
    const wxString hostile = FromUtf8("it's \"quoted\" $(touch " + marker + ") `touch " + marker + "` \nline 2");
    const wxString tests = FromUtf8(ProjectDir() + "/tests");
    testsupport::MakeDirs(ToUtf8(tests));
    m_owner.browser = "firefox";
    m_owner.environment.name = "staging";
    m_owner.baseUrl = "http://127.0.0.1:9/app";

    // Row ids count up from 1 over all the runs, so a run that left no row, or two, would shift
    // every id after it.
    int64_t expectedRow = 1;
    for (const Runner& c : cases) {
        for (Kind kind : {WholeFile, OneCase, Folder}) {
            for (bool headless : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.program << " kind " << kind << " headless " << headless);
                ResetEnvironment();
                m_owner.config.browserHeadless = headless;
                ::Project project;
                project.syntaxFramework = c.projectFramework;
                project.testFramework = c.projectFramework;
                m_owner.project = &project;
                const wxString file = tests + "/" + c.file;
                const wxString name = kind == OneCase ? hostile : wxString();
                // -1 stands for no line, and the record is expected to keep it as given.
                const int line = kind == OneCase ? 7 : -1;

                // GoogleTest allows one capture of standard output at a time, so each pass has to
                // end its own before the next begins.
                testing::internal::CaptureStdout();
                TestExecution* run = Keep(kind == Folder ? c.executor->ExecuteTestsInDir(&m_owner, tests)
                                                    : c.executor->ExecuteTest(&m_owner, file, name, line));
                ASSERT_NE(run, nullptr);
                // The stub's notes are read only after the run has ended, when they are complete.
                ASSERT_TRUE(WaitForEnd(run));
                testing::internal::GetCapturedStdout();
                // `project` lives for this pass only, so the owner must let go of it before the
                // pass ends.
                m_owner.project = nullptr;
                const StubRecord seen = ReadStubRecord();

                // The arguments that ran are the ones the record shows.
                ArgumentVector ran{FromUtf8(c.program)};
                for (const std::string& a : seen.args)
                    ran.push_back(FromUtf8(a));
                // The record's command begins with the bare program name and is quoted as for a
                // shell, while the stub was started by its full path in Bin().
                EXPECT_EQ(run->m_command, JoinShellArguments(ran));
                EXPECT_EQ(seen.program, ToUtf8(Bin()) + "/" + c.program);
                // RSpec names the test case by its line on the path.
                const bool located = kind == OneCase && c.executor == &RspecExecutor::Instance();
                // pytest names it by its node id.
                const bool nodeId = kind == OneCase && c.executor == &PytestExecutor::Instance();
                const wxString target = kind == Folder ? tests : located ? file + ":7" : nodeId ? file + "::" + name : file;
                // No filter is looked for in a Playwright folder run. That start is judged by its
                // working folder, variables and record below.
                if (!(kind == Folder && c.escapesFilters)) {
                    const wxString filter = c.escapesFilters ? EscapeRegexText(target) : target;
                    EXPECT_NE(std::find(ran.begin(), ran.end(), filter), ran.end()) << run->m_command;
                }
                // Mocha and Playwright match the whole title by a pattern.
                if (kind == OneCase && (c.executor == &MochaExecutor::Instance() || c.escapesFilters)) {
                    // Escaping makes the $ and the brackets of the name stand for themselves. For
                    // Mocha, ^ and $ around it keep titles that merely contain the name from
                    // matching.
                    const wxString arrived = c.escapesFilters
                                                 ? NpxPlaywrightExecutor::PlaywrightTitlePattern(file, hostile)
                                                 : "^" + EscapeRegexText(hostile) + "$";
                    EXPECT_NE(std::find(ran.begin(), ran.end(), arrived), ran.end()) << run->m_command;
                }
                const bool headedOption = std::find(ran.begin(), ran.end(), "--headed") != ran.end();
                if (c.executor == &PytestExecutor::Instance() || c.executor == &NpxPlaywrightExecutor::Instance()) {
                    // Without headless both runners get --headed. With headless a Playwright run
                    // gets none, but a pytest folder run still does: !true || true is true.
                    EXPECT_EQ(headedOption, !headless || (kind == Folder && c.executor == &PytestExecutor::Instance()));
                }

                // Working folder, variables and record.
                const wxString expectedCwd = kind == Folder ? (c.parentForFolders ? FromUtf8(ProjectDir()) : tests)
                                                            : FromUtf8(ProjectDir());
                // For a file in tests the runner starts in the project folder, one level above. A
                // folder run starts in tests itself, or in the project folder for Cucumber and
                // Playwright.
                EXPECT_EQ(seen.cwd, ToUtf8(expectedCwd));
                const char* runningAs = kind == Folder ? "test_dir" : kind == OneCase ? "test_case" : "test_file";
                EXPECT_EQ(seen.env.at("SOLVANTA_RUNNING_AS"), runningAs);
                // Set for every runner, not just Playwright, and always to the result file named
                // in the record.
                EXPECT_EQ(seen.env.at("PLAYWRIGHT_JUNIT_OUTPUT_NAME"), ToUtf8(run->m_resultFile));
                EXPECT_EQ(seen.env.at("BASE_URL"), "http://127.0.0.1:9/app");
                EXPECT_EQ(seen.env.at("SOLVANTA_CUCUMBER_FORMATTER"),
                          ToUtf8(GetRuntimeFolder()) + "/solvanta_cucumber_formatter.rb");
                EXPECT_EQ(seen.env.at("SOLVANTA_RUNTIME_TMP_DIR"), ToUtf8(GetRuntimeTmpFolder()));
                EXPECT_EQ(seen.env.at("HOME"), m_dir.file("home"));
                EXPECT_EQ(run->m_executionType, runningAs);
                // A folder run records the project's framework name, such as "RSpec", while a file
                // or test case run records the program, "rspec".
                EXPECT_EQ(run->m_syntaxFramework, kind == Folder ? c.projectFramework : c.program);
                EXPECT_EQ(run->m_browser, "firefox");
                EXPECT_EQ(run->m_environment, "staging");
                // Output paths are relative to where the runner runs.
                EXPECT_EQ(run->m_workingFolder, expectedCwd);
                // Exactly one of the file path and the folder is filled, depending on the kind of
                // run.
                EXPECT_EQ(run->m_filePath, kind == Folder ? wxString() : file);
                EXPECT_EQ(run->m_folder, kind == Folder ? tests : wxString());
                EXPECT_EQ(run->m_line, line);
                EXPECT_GT(run->m_processId, 0);
                EXPECT_GT(run->m_startTime, 0);
                // A short run may start and finish at the same clock value, so equal times are
                // allowed.
                EXPECT_GE(run->m_finishTime, run->m_startTime);
                EXPECT_EQ(run->m_process->GetExitStatus(), 0);
                EXPECT_EQ(run->m_rowId, expectedRow++);
                if (kind == Folder && c.executor == &CucumberExecutor::Instance()) {
                    // A new private folder holds the run's reports.
                    EXPECT_TRUE(run->m_resultFile.EndsWith("/cucumber.log"));
                    // `st` is filled only if stat succeeds, hence the assertion. The mask drops
                    // the file type bits and leaves the permissions: all for the user, none for
                    // others.
                    struct stat st;
                    ASSERT_EQ(stat(wxFileName(run->m_resultFile).GetPath().utf8_str(), &st), 0);
                    EXPECT_EQ(st.st_mode & 0777, 0700u);
                }
            }
        }
    }
    // access() fails for a file that does not exist, which is the result wanted here.
    EXPECT_NE(access(marker.c_str(), F_OK), 0) << "a test name was run as a command";
    // Every run left its row, with the values of its record.
    EXPECT_EQ(ReadRows().size(), static_cast<size_t>(expectedRow - 1));
}

// Two ways for a start to fail: the runner cannot be found, or the folder to run in is missing.
// Both must return null and give a reason, and neither may leave a row or a pid file.
TEST_F(TestExecutorRun, MissingRunnerOrFolderStartsNothing)
{
    testing::internal::CaptureStdout();
    // Removed first, so that its absence at the end shows that no start wrote it.
    std::remove(PidFile().c_str());
    m_owner.testExecutionPath = m_dir.wfile("home"); // no runner there
    wxString why;
    testing::internal::CaptureStderr();
    EXPECT_EQ(RspecExecutor::Instance().ExecuteTest(&m_owner, FromUtf8(ProjectDir() + "/spec/a_spec.rb"), "", -1,
                                                    &why),
              nullptr);
    EXPECT_EQ(RunProblemSummary(why), "rspec not found in the test execution PATH");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Process launch error"), std::string::npos);

    // The search path is usable again from here on, so it is the missing folder that stops the
    // second start.
    ResetEnvironment();
    EXPECT_EQ(PytestExecutor::Instance().ExecuteTest(&m_owner, m_dir.wfile("gone/tests/test_a.py"), "", -1, &why),
              nullptr);
    EXPECT_TRUE(why.Contains("does not exist")) << why;
    testing::internal::GetCapturedStdout();

    EXPECT_TRUE(ReadRows().empty());
    EXPECT_NE(access(PidFile().c_str(), F_OK), 0);
}

// A runner the configured PATH lacks is taken from the project's
// node_modules/.bin: the one of the folder the run starts in, else of the
// folder above it, never from outside the project. Its folder joins the end
// of the run's PATH.
TEST_F(TestExecutorRun, RunnerFromTheProjectsPackagesWhenThePathHasNone)
{
    struct Case {
        const char* what;
        std::vector<std::string> packages; // folders holding node_modules/.bin/mocha, relative to the project
        // A file run starts one folder above the file's own. spec/sub/a_spec.js starts in spec, so
        // the project's packages are one step up. spec/sub/deep/a_spec.js starts in spec/sub,
        // which puts them two steps away and out of reach.
        const char* file;                  // relative to the project
        bool projectOpen;
        bool pathHasRunner;
        const char* ran; // whose mocha ran: a folder of `packages`, "PATH", or none
    };
    const Case cases[] = {
        {"the start folder's", {"."}, "spec/a_spec.js", true, false, "."},
        {"the folder above the start", {"."}, "spec/sub/a_spec.js", true, false, "."},
        {"the nearest first", {".", "spec"}, "spec/sub/a_spec.js", true, false, "spec"},
        {"two folders up is too far", {"."}, "spec/sub/deep/a_spec.js", true, false, nullptr},
        {"above the project is outside", {".."}, "spec/a_spec.js", true, false, nullptr},
        {"no project open", {"."}, "spec/a_spec.js", false, false, nullptr},
        {"the configured PATH comes first", {"."}, "spec/a_spec.js", true, true, "PATH"},
    };
    const std::string project = ProjectDir();
    // Each copy placed in a packages folder is the fixture's recording stub, so whichever mocha
    // runs leaves its notes.
    const std::string stub = ReadBytes(m_dir.file("bin/mocha"));
    // "." means the project folder itself, and ".." gives a folder next to the project, outside of
    // it.
    auto binOf = [&](const std::string& folder) {
        return (folder == "." ? project : project + "/" + folder) + "/node_modules/.bin";
    };
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Packages of an earlier case would be found by a later one, so both places are emptied:
        // the project, and the folder beside it that the ".." case fills.
        testsupport::RemoveTree(project);
        testsupport::RemoveTree(m_dir.file("node_modules"));
        testsupport::MakeDirs(project);
        for (const std::string& folder : c.packages) {
            const std::string bin = binOf(folder);
            testsupport::MakeDirs(bin);
            testsupport::WriteBytes(bin + "/mocha", stub);
            // Without the execute bit the copy could not be started as a runner.
            chmod((bin + "/mocha").c_str(), 0700);
        }
        const std::string file = project + "/" + c.file;
        testsupport::MakeDirs(file.substr(0, file.rfind('/')));
        // Removes the notes of the previous case, so that they cannot be taken for this one's.
        std::remove(m_dir.file("record.prog").c_str());
        // Brings back the fixture's search path, which the previous case has replaced. It has to
        // come before `configured` is read.
        ResetEnvironment();
        // The plain system folders take the place of the fixture's own, so its mocha is no longer
        // on the configured PATH.
        const wxString configured = c.pathHasRunner ? m_owner.testExecutionPath : wxString("/usr/bin:/bin");
        m_owner.testExecutionPath = configured;
        m_owner.projectFolder = c.projectOpen ? FromUtf8(project) : wxString();

        wxString why;
        TestExecution* run = Keep(MochaExecutor::Instance().ExecuteTest(&m_owner, FromUtf8(file), "", -1, &why));
        // Here the start must fail with the usual message, even if a mocha exists somewhere out of
        // reach.
        if (!c.ran) {
            EXPECT_EQ(run, nullptr);
            EXPECT_EQ(RunProblemSummary(why), "mocha not found in the test execution PATH");
            continue;
        }
        ASSERT_TRUE(WaitForEnd(run)) << ToUtf8(why);
        const StubRecord record = ReadStubRecord();
        if (std::string(c.ran) == "PATH") {
            EXPECT_EQ(record.program, m_dir.file("bin/mocha"));
            // A runner found on the configured PATH leaves that PATH as it was, with no packages
            // folder added.
            EXPECT_EQ(record.env.at("PATH"), ToUtf8(configured));
            continue;
        }
        const std::string bin = binOf(c.ran);
        EXPECT_EQ(record.program, bin + "/mocha");
        // The packages folder comes last, as in /usr/bin:/bin:<project>/spec/node_modules/.bin, so
        // programs of the configured PATH still win over those in the packages.
        EXPECT_EQ(record.env.at("PATH"), ToUtf8(configured) + ":" + bin);
    }
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
}

TEST_F(TestExecutorRun, WholeOutputOfALoudRunnerIsCaptured)
{
    // Writes 10 MiB of the letter o to standard output, then 1 MiB of e to standard error, neither
    // with a line end. With one letter per stream, a byte that strays into the other or gets lost
    // shows up below.
    WriteStub("pytest", "head -c 10485760 /dev/zero | tr '\\000' o\n"
                        "head -c 1048576 /dev/zero | tr '\\000' e >&2\n"
                        "exit 3\n");
    testing::internal::CaptureStdout();
    TestExecution* run = Keep(PytestExecutor::Instance().ExecuteTest(&m_owner, FromUtf8(ProjectDir() + "/t/test_a.py"),
                                                                "", -1));
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(WaitForEnd(run));
    testing::internal::GetCapturedStdout();
    // All of it is in the run's files; memory held only its last part, and
    // not even that once the end was handled.
    const RunEndResult& end = run->m_process->GetRunEnd();
    EXPECT_TRUE(run->m_process->GetOutputBytes().empty());
    EXPECT_TRUE(run->m_process->GetErrorBytes().empty());
    EXPECT_EQ(end.outputShown.wholeBytes, 10485760u);
    // Standard error fit in memory: the end keeps it whole as its lines,
    // the last one ended.
    EXPECT_EQ(end.errorsShown.wholeBytes, 1048576u + 1);
    const std::string out = ReadBytes(ToUtf8(end.outputShown.wholeFile));
    const std::string err = ReadBytes(ToUtf8(end.errorsShown.wholeFile));
    // Standard output is kept byte for byte, with no line end added, unlike the error text, which
    // grows from 1048576 to 1048577 bytes.
    EXPECT_EQ(out.size(), 10485760u);
    EXPECT_EQ(err, std::string(1048576u, 'e') + "\n");
    EXPECT_EQ(out.find_first_not_of('o'), std::string::npos);
    // The status is the stub's own 3, so the runner got to its last line and was not cut short by
    // the amount it wrote.
    EXPECT_EQ(run->m_process->GetExitStatus(), 3);
}

TEST_F(TestExecutorRun, ResultsRowsKeepEveryValueAsGiven)
{
    testing::internal::CaptureStdout();
    // Pasted into a statement, this name would close the quoted value and drop the table. The row
    // must give it back unchanged.
    const std::string hostileFile = ProjectDir() + "/spec/'; DROP TABLE TEST_EXECUTIONS; --_spec.rb";
    TestExecution* first = Keep(RspecExecutor::Instance().ExecuteTest(&m_owner, FromUtf8(hostileFile), "", -1));
    TestExecution* second = Keep(RspecExecutor::Instance().ExecuteTest(&m_owner, FromUtf8(hostileFile), "", -1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The ids are there before anything has waited for an end, so the row is written when the run
    // starts.
    EXPECT_EQ(first->m_rowId, 1);
    EXPECT_EQ(second->m_rowId, 2);
    // Two runs within one second still write to different result files.
    EXPECT_NE(first->m_resultFile, second->m_resultFile);

    TestExecution* folder = Keep(RspecExecutor::Instance().ExecuteTestsInDir(&m_owner, FromUtf8(ProjectDir())));
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->m_rowId, 3);

    // The scratch file of "run selected steps" gets no row, but its pid file.
    std::remove(PidFile().c_str());
    TestExecution* scratch =
        Keep(RspecExecutor::Instance().ExecuteTest(&m_owner, FromUtf8(ProjectDir() + "/spec/debugging_spec.rb"), "", -1));
    ASSERT_NE(scratch, nullptr);
    // 0 stands for a run without a row.
    EXPECT_EQ(scratch->m_rowId, 0);
    // The old pid file was removed just before, so this content can only come from the scratch
    // run.
    EXPECT_EQ(ReadBytes(PidFile()), std::to_string(scratch->m_processId) + "\n");
    for (TestExecution* run : {first, second, folder, scratch})
        ASSERT_TRUE(WaitForEnd(run));
    testing::internal::GetCapturedStdout();

    const std::map<int64_t, Row> rows = ReadRows();
    // Four runs were started, and the scratch run is the one without a row. The lookups by id
    // below rely on the other three.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows.at(1).path, hostileFile);
    EXPECT_EQ(rows.at(1).command, ToUtf8(first->m_command));
    EXPECT_EQ(rows.at(1).type, "test_file");
    EXPECT_EQ(rows.at(1).framework, "rspec");
    // A folder run has no file, so its path is stored empty.
    EXPECT_EQ(rows.at(3).path, "");
    EXPECT_EQ(rows.at(3).type, "test_dir");

    // A record that has its row updates the counters of that row.
    first->m_tests = 3;
    first->m_passed = 3;
    // The record already carries row id 1, so saving it again has to change that row and not add
    // another.
    ASSERT_TRUE(SaveTestExecutionToDatabase(*first));
    sqlite3* db = nullptr;
    // Uses a connection of its own, so it sees what was really stored in the database file.
    ASSERT_EQ(sqlite3_open(GetDatabaseFilePath().utf8_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT SUCCESSFUL, NUM_TESTS, NUM_PASS FROM TEST_EXECUTIONS WHERE ID = 1", -1, &s, nullptr);
    // The columns can be read only while the statement stands on a row, so anything else ends the
    // test here.
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s, 0), 1);
    EXPECT_EQ(sqlite3_column_int(s, 1), 3);
    EXPECT_EQ(sqlite3_column_int(s, 2), 3);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

// A results database that cannot be opened costs the run its row, but must not keep the runner
// from starting and ending as usual.
TEST_F(TestExecutorRun, UnopenableDatabaseLeavesTheRunGoing)
{
    const std::string db = ToUtf8(GetDatabaseFilePath());
    // The file has to go first, since a folder cannot be made under a name that is taken.
    std::remove(db.c_str());
    testsupport::MakeDirs(db); // a folder where the database should be
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    TestExecution* run = Keep(MochaExecutor::Instance().ExecuteTest(&m_owner, FromUtf8(ProjectDir() + "/t/a.js"), "", -1));
    ASSERT_NE(run, nullptr);
    // The run exists, but without a row its id stays 0.
    EXPECT_EQ(run->m_rowId, 0);
    EXPECT_TRUE(WaitForEnd(run));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Can't open database"), std::string::npos);
    testing::internal::GetCapturedStdout();
    testsupport::RemoveTree(db);
}

TEST_F(TestExecutorRun, FreshDatabaseHasBothTablesAndNoRows)
{
    sqlite3* db = nullptr;
    // sqlite3_open creates an empty database if there is none. The lists of columns would then be
    // empty and the comparisons below would fail.
    ASSERT_EQ(sqlite3_open(GetDatabaseFilePath().utf8_str(), &db), SQLITE_OK);
    auto columns = [&](const char* table) {
        std::vector<std::string> out;
        sqlite3_stmt* s = nullptr;
        // A table name cannot be a bound parameter, so it is put into the text. An unknown table
        // gives no rows and so an empty list.
        sqlite3_prepare_v2(db, (std::string("PRAGMA table_info(") + table + ")").c_str(), -1, &s, nullptr);
        // table_info returns one row per column of the table, with the name in field 1 and the
        // declared type in field 2. Together they read as in "ID INTEGER".
        while (s && sqlite3_step(s) == SQLITE_ROW)
            out.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))) + " " +
                          reinterpret_cast<const char*>(sqlite3_column_text(s, 2)));
        sqlite3_finalize(s);
        return out;
    };
    EXPECT_EQ(columns("TEST_EXECUTIONS"),
              (std::vector<std::string>{"ID INTEGER", "EXECUTION_TYPE CHAR(16)", "SYNTAX_FRAMEWORK CHAR(16)",
                                        "COMMAND TEXT", "FILE_PATH CHAR(256)", "SUCCESSFUL INT", "STDOUT TEXT",
                                        "STDERR TEXT", "NUM_TESTS INT", "NUM_PASS INT", "NUM_FAILED INT",
                                        "START_TIME TIMESTAMP", "FINISH_TIME TIMESTAMP", "DURATION REAL",
                                        "WEBDRIVER_SESSION_ID CHAR(64)", "WEBDRIVER_URL CHAR(64)"}));
    EXPECT_EQ(columns("TEST_CASES"),
              (std::vector<std::string>{"ID INTEGER", "FILE_PATH CHAR(256)", "TEST_CASE_NAME CHAR(256)",
                                        "SUCCESSFUL INT", "STDOUT TEXT", "STDERR TEXT", "START_TIME DATETIME",
                                        "FINISH_TIME DATETIME", "DURATION REAL"}));
    sqlite3_close(db);
    EXPECT_TRUE(ReadRows().empty());
}

TEST_F(TestExecutorRun, EndHandlerRunsOnceAlsoWhenSetAfterTheEnd)
{
    WriteStub("mocha", "echo done\nexit 2\n");
    testing::internal::CaptureStdout();
    TestExecution* run = Keep(MochaExecutor::Instance().ExecuteTest(&m_owner, FromUtf8(ProjectDir() + "/t/a.js"), "", -1));
    ASSERT_NE(run, nullptr);
    int calls = 0;
    // The handler runs while the output is still in memory. Once the end has been handled those
    // bytes are released, so a handler has to take what it needs during the call.
    run->m_process->SetEndHandler([&](ExecutionProcess& process) {
        ++calls;
        EXPECT_EQ(process.GetExecution(), run);
        EXPECT_EQ(process.GetOutputBytes(), "done\n");
    });
    ASSERT_TRUE(WaitForEnd(run));
    EXPECT_EQ(calls, 1);
    // The stub's status of 2 is kept as it is: a failing runner reaches its handler like any
    // other.
    EXPECT_EQ(run->m_process->GetExitStatus(), 2);
    // A handler set once the runner has ended (its tab came late) runs at once.
    int lateCalls = 0;
    run->m_process->SetEndHandler([&](ExecutionProcess&) { ++lateCalls; });
    // Nothing runs the event loop between setting the handler and this check, so the call must
    // come from within SetEndHandler.
    EXPECT_EQ(lateCalls, 1);
    testing::internal::GetCapturedStdout();
}

TEST_F(TestExecutorRun, ChromedriverIsKilledAfterTheLaunchOfARealTestOnly)
{
    const std::string killed = m_dir.file("killed");
    // This killall only adds its arguments to a file, each followed by a blank. Since it appends,
    // a second call would show as "chromedriver chromedriver ".
    WriteStub("killall", "printf '%s ' \"$@\" >> \"" + killed + "\"\n");
    wxString path;
    wxGetEnv("PATH", &path);
    // killall is found through the program's own PATH, as the desktop gives it.
    testsupport::EnvVarOverride ownPath("PATH", Bin() + ":" + path);
    m_owner.config.killChromedriverBeforeExecution = true;
    testing::internal::CaptureStdout();

    // The scratch run goes first, while the file does not exist yet, so a call made for it cannot
    // be confused with one for the real test.
    TestExecution* scratch =
        Keep(RspecExecutor::Instance().ExecuteTest(&m_owner, FromUtf8(ProjectDir() + "/spec/debugging_spec.rb"), "", -1));
    ASSERT_TRUE(WaitForEnd(scratch));
    // The condition is never true, so the loop runs for the full 300 ms and gives an unwanted
    // killall time to leave its mark.
    m_loop.RunUntil([] { return false; }, 300);
    EXPECT_NE(access(killed.c_str(), F_OK), 0);

    TestExecution* run =
        Keep(RspecExecutor::Instance().ExecuteTest(&m_owner, FromUtf8(ProjectDir() + "/spec/a_spec.rb"), "", -1));
    ASSERT_TRUE(WaitForEnd(run));
    // killall may finish later than the run itself, so the loop waits up to 10 seconds for exactly
    // one call with one argument.
    EXPECT_TRUE(m_loop.RunUntil([&] { return ReadBytes(killed) == "chromedriver "; }, 10000)) << ReadBytes(killed);
    testing::internal::GetCapturedStdout();
}

// A runner killed from outside ends as killed: its exit status is the
// signal's, and what it started (a driver still waiting) ends as Stop ends
// it, with no one pressing Stop.
TEST_F(TestExecutorRun, ARunnerKilledFromOutsideTakesItsProcessesWithIt)
{
    for (const int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(signal);
        // A file for each signal, so the second pass cannot pick up the driver id of the first.
        const std::string left = m_dir.file("left" + std::to_string(signal) + ".pid");
        // The id is written under another name and then moved into place, so the test never reads
        // half a number. exec replaces the shell with the last sleep, so the signal sent below
        // hits the very process whose id the run recorded.
        WriteStub("pytest", "sleep 300 &\necho $! > \"" + left + ".part\"\nmv \"" + left + ".part\" \"" + left +
                                "\"\nexec sleep 300\n");
        testing::internal::CaptureStdout();
        TestExecution* run = Keep(PytestExecutor::Instance().ExecuteTest(
            &m_owner, FromUtf8(ProjectDir() + "/t/test_a.py"), "", -1));
        ASSERT_NE(run, nullptr);
        // The signal must wait until the driver has been started and its id is known.
        ASSERT_TRUE(m_loop.RunUntil([&] { return !ReadBytes(left).empty(); }, 10000));
        const pid_t driver = static_cast<pid_t>(std::atol(ReadBytes(left).c_str()));
        ProcessEntry driverEntry;
        // Read while the driver is still running, so that the checks after the kill have an entry
        // to ask about.
        ASSERT_TRUE(ReadProcessEntry(driver, driverEntry));
        // A positive id reaches that one process and not its group, so the driver gets no signal
        // from the test.
        kill(static_cast<pid_t>(run->m_processId), signal);
        const bool ended = WaitForEnd(run, 10000);
        // The capture ends before the assertion, which would otherwise leave the test with
        // standard output still captured.
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ended);
        // A signal shows as its negative number: SIGKILL, 9, gives -9 and SIGTERM, 15, gives -15.
        // Statuses a runner returns itself, such as 2 or 3, stay positive.
        EXPECT_EQ(run->m_process->GetExitStatus(), -signal);
        EXPECT_NE(RunnerSignalNote(run->m_process->GetExitStatus()), "");
        // The driver may end a little after the run, so it gets up to 5 seconds.
        EXPECT_TRUE(m_loop.RunUntil([&] { return !IsProcessAlive(driverEntry); }, 5000)) << "the driver outlived its run";
        // If the expectation failed, the driver is ended here, so that it does not sleep on for
        // the rest of its 300 seconds.
        if (IsProcessAlive(driverEntry))
            kill(driver, SIGKILL);
    }
}
