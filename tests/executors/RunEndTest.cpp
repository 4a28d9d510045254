// The end of a run without a window: which runs read reports, the status
// line, the result icon, the output texts, and the process end itself with
// stub runners (finish time, the run lock, an end before the tab exists).
#include "executors/ExecutionProcess.h"
#include "executors/ResultFileCleanup.h"
#include "executors/RunEnd.h"
#include "executors/RunFixture.h"
#include "executors/ResultFiles.h"
#include "executors/RunLock.h"
#include "executors/TestExecution.h"
#include "executors/TestExecutor.h"
#include "helpers/files/Folders.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"

#include <wx/app.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/time.h>
#include <wx/weakref.h>

#include <cstdio>
#include <memory>
#include <set>
#include <unistd.h>
#include <utility>

using testsupport::MakeDirs;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

TEST(RunEnd, WhichRunsReadTheirReports)
{
    struct Row { const char* framework; const char* type; bool collect; const char* printed; } rows[] = {
        {"pytest", "test_case", true, ""},
        {"mocha", "test_file", true, ""},
        {"npx", "test_file", true, ""},
        {"PlaywrightTest", "test_dir", true, ""},
        {"Cucumber", "test_dir", true, ""},
        {"cucumber", "test_file", false, "Unsupported test syntax framework: cucumber\n"},
        {"Cucumber", "test_case", false, "Unsupported test syntax framework: cucumber\n"},
        {"rspec", "test_dir", false, ""},
        {"RSpec", "test_file", false, ""},
        {"Jest", "test_dir", false, "Unsupported test syntax framework: jest\n"},
    };
    for (const auto& row : rows) {
        TestExecution run;
        run.m_syntaxFramework = row.framework;
        run.m_executionType = row.type;
        testing::internal::CaptureStdout();
        EXPECT_EQ(ShouldCollectTestResults(run), row.collect) << row.framework << " " << row.type;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.printed);
    }
}

TEST(RunEnd, StatusTextFromTheCounters)
{
    struct Row { int tests, failed; int64_t ms; const char* environment; const char* text; } rows[] = {
        {3, 1, 12345, "staging", "Done: 3 in total (12.3 s), Failed: 1 [staging]"},
        {1, 0, 500, "", "Done: 1 test (0.5 s)"},
        {1, 1, 500, "", "Done: 1 test (0.5 s), Failed: 1"},
        {0, 0, 500, "", "No test cases found, check test output (0.5 s)"},
        {0, 2, 500, "Test", "No test cases found, check test output (0.5 s) [Test]"},
        {2, 0, 61234, "", "Done: 2 in total (61.2 s)"},
    };
    for (const auto& row : rows) {
        TestExecution run;
        run.m_tests = row.tests;
        run.m_failed = row.failed;
        run.m_startTime = 1000;
        run.m_finishTime = 1000 + row.ms;
        run.m_environment = row.environment;
        EXPECT_EQ(BuildRunStatusText(run), row.text);
    }
}

TEST(RunEnd, ResultIconIsFailureOnFailureLinesOrAnExitStatus)
{
    struct Row { bool noErrorLines; int status; int kind; } rows[] = {
        {true, 0, 0}, {true, 1, 1}, {false, 0, 1}, {false, 2, 1}, {true, -1, 1},
    };
    for (const auto& row : rows) {
        RunEndResult end;
        end.noErrorLines = row.noErrorLines;
        end.exitStatus = row.status;
        EXPECT_EQ(GetResultIconKind(end), row.kind) << row.noErrorLines << " " << row.status;
    }
}

TEST(RunEnd, OutputIsDecodedLineByLineAndNothingIsDropped)
{
    struct Row { std::string bytes; std::string text; } rows[] = {
        {"", ""},
        {"a\nb", "a\nb\n"},
        {"a\r\nb\r\n", "a\nb\n"},
        {"50%\r100%\n", "50%\n100%\n"},
        {"gr\xc3\xbc\xc3\x9f" "e \xe9t\xe9\n", "grüße \xc3\xa9t\xc3\xa9\n"},
        {std::string("nul\0byte", 8), std::string("nul\0byte\n", 9)},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ToUtf8(DecodeOutputLines(row.bytes)), row.text);
}

TEST(RunEnd, WithoutAReportTheRunnersOutputIsShownAndSearched)
{
    testsupport::TempDir dir;
    TestExecution run;
    run.m_syntaxFramework = "pytest";
    run.m_executionType = "test_file";
    run.m_workingFolder = "/w";
    run.m_resultFile = dir.wfile("missing.log");
    run.m_tests = 2;
    run.m_passed = 1;
    run.m_failed = 1;
    testing::internal::CaptureStdout();
    const RunEndResult end = FinishTestRun(run, 1, "tests/a_test.py:3: AssertionError\n", "warn\xff\n");
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(end.ended);
    EXPECT_TRUE(end.collected);
    EXPECT_EQ(end.output, "tests/a_test.py:3: AssertionError\n");
    EXPECT_EQ(ToUtf8(end.errors), "warn\xc3\xbf\n");
    EXPECT_FALSE(end.noErrorLines);
    ASSERT_NE(run.m_results, nullptr);
    EXPECT_TRUE(run.m_results->empty());
    EXPECT_EQ(run.m_tests, 2);
    EXPECT_EQ(run.m_failed, 1);

    // A pytest report without outputs shows nothing rather than the runner's text.
    WriteBytes(dir.file("r.log"), "<testsuite name='pytest' tests='1'><testcase name='a'/></testsuite>");
    run.m_resultFile = dir.wfile("r.log");
    testing::internal::CaptureStdout();
    EXPECT_EQ(FinishTestRun(run, 0, "runner text\n", "").output, "");
    testing::internal::GetCapturedStdout();
}

// The Styled view shows less than the Raw view: the last lines of what the
// Raw view shows, linked to a file that holds all of the output, the
// runner's own when the Raw view was cut too.
TEST(RunEnd, TheStyledViewShowsTheEndOfWhatTheRawViewShows)
{
    const struct {
        const char* name;
        std::string bytes;
        size_t rawLimit;
        size_t styledLimit;
        std::string styled;
        bool cut;
    } rows[] = {
        {"short: all of it", "a\nb\n", 100, 8, "a\nb\n", false},
        {"the Raw view shows all, the Styled view its end", "1111\n2222\n3333\n", 100, 10, "2222\n3333\n", true},
        {"both cut", "1111\n2222\n3333\n", 10, 5, "3333\n", true},
        {"non-ASCII counted in bytes", "\xc3\xa9\xc3\xa9\n\xc3\xa9\n", 100, 4, "\xc3\xa9\n", true},
        {"empty", "", 100, 8, "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ShownOutput raw = ShowOutput(row.bytes, row.rawLimit);
        RunEndResult end;
        end.outputShown = raw;
        end.outputStyled = StyledPartOf(GetTempFolderPath(), raw, row.styledLimit);
        const ShownOutput& styled = end.outputStyled;
        EXPECT_EQ(ToUtf8(styled.text), row.styled);
        EXPECT_EQ(styled.cut, row.cut);
        EXPECT_EQ(styled.wholeBytes, row.bytes.size());
        if (raw.cut) {
            EXPECT_EQ(styled.wholeFile, raw.wholeFile) << "one file for both views";
            EXPECT_FALSE(styled.madeFile);
        } else if (row.cut) {
            EXPECT_TRUE(styled.madeFile);
            EXPECT_EQ(ReadBytes(ToUtf8(styled.wholeFile)), row.bytes);
        } else {
            EXPECT_TRUE(styled.wholeFile.empty());
        }
        RemoveShownOutputFiles(end);
        EXPECT_FALSE(!raw.wholeFile.empty() && wxFileExists(raw.wholeFile));
        EXPECT_FALSE(!styled.wholeFile.empty() && wxFileExists(styled.wholeFile));
    }
}

// What the views show of an output: all of it up to the limit, else the
// lines that begin within its last `limit` bytes (one longer line cut where
// a character begins), with all of it in a file.
TEST(RunEnd, LongOutputShowsItsLastLinesAndKeepsAllOfItInAFile)
{
    const struct {
        std::string bytes;
        size_t limit;
        std::string shown;
        bool cut;
    } rows[] = {
        {"a\nb\n", 4, "a\nb\n", false},
        {"", 4, "", false},
        {"1111\n2222\n3333\n", 10, "2222\n3333\n", true},
        {"1111\n2222\n3333\n", 9, "3333\n", true},
        {"1111\n2222\n3333\n", 3, "33\n", true}, // no whole line fits: the end of the last
        {"aaaa\xc3\xa9" "bbbb", 5, "bbbb", true},
        {"aa\xff\nbb\xe9\n", 4, "bb\xc3\xa9\n", true}, // other bytes as Latin-1
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bytes + " within " + std::to_string(row.limit));
        const ShownOutput shown = ShowOutput(row.bytes, row.limit);
        EXPECT_EQ(ToUtf8(shown.text), row.shown);
        EXPECT_EQ(shown.cut, row.cut);
        EXPECT_EQ(shown.wholeBytes, row.bytes.size());
        EXPECT_EQ(shown.madeFile, row.cut);
        if (!row.cut) {
            EXPECT_TRUE(shown.wholeFile.empty());
            continue;
        }
        const std::string file = ToUtf8(shown.wholeFile);
        EXPECT_EQ(ReadBytes(file), row.bytes);
        EXPECT_EQ(FromUtf8(file.substr(0, file.rfind('/'))), GetTempFolderPath());
        RemoveShownOutputFile(shown);
        EXPECT_FALSE(wxFileExists(shown.wholeFile));
    }

    // A file the runner wrote holds it already: no copy is made.
    const ShownOutput given = ShowOutput("1111\n2222\n", 5, "/r/result-file-1.log");
    EXPECT_EQ(given.text, "2222\n");
    EXPECT_EQ(given.wholeFile, "/r/result-file-1.log");
    EXPECT_FALSE(given.madeFile);
}

// Ten mebibytes of runner output: the failure printed at its start is still
// found, the views get a bounded tail, and all of it is in the file.
TEST(RunEnd, LongRunnerOutputIsSearchedWholeAndShownBounded)
{
    TestExecution run;
    run.m_syntaxFramework = "rspec";
    run.m_executionType = "test_file";
    run.m_workingFolder = "/w";
    std::string bytes = "     # ./spec/a_spec.rb:3:in `block (2 levels)'\r\n";
    const std::string filler(99, 'x');
    while (bytes.size() < 10 * 1024 * 1024)
        bytes += filler + "\n";
    bytes += "1 example, 1 failure";
    testing::internal::CaptureStdout();
    const RunEndResult end = FinishTestRun(run, 1, bytes, "");
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(run.m_errorLines.size(), 1u);
    EXPECT_EQ(run.m_errorLines[0].m_filePath, "/w/spec/a_spec.rb");
    EXPECT_EQ(run.m_errorLines[0].m_line, 3);
    EXPECT_TRUE(end.outputShown.cut);
    EXPECT_LE(end.output.length(), kShownOutputBytes);
    EXPECT_GT(end.output.length(), kShownOutputBytes - 200);
    EXPECT_TRUE(end.output.EndsWith(filler + "\n1 example, 1 failure\n"));
    EXPECT_EQ(ReadBytes(ToUtf8(end.outputShown.wholeFile)), SplitOutputLines(bytes));
    EXPECT_FALSE(end.errorsShown.cut);
    RemoveShownOutputFiles(end);
}

namespace {

class ProcessEnd : public testsupport::RunFixture {
protected:
    TestExecution* Start(const TestExecutor& executor, const std::string& relative)
    {
        testing::internal::CaptureStdout();
        TestExecution* run = executor.ExecuteTest(&m_owner, FromUtf8(ProjectDir() + "/" + relative), "", -1);
        m_printed = testing::internal::GetCapturedStdout();
        return run;
    }
    std::string m_printed;
};

} // namespace

TEST_F(ProcessEnd, TheEndCompletesTheRecordAndFreesOnlyItsOwnLock)
{
    // The stubs wait until the test has put its lock in place: a runner that
    // ends at once is reaped inside its launch (slow under the sanitizers).
    const std::string go = ProjectDir() + "/go";
    const std::string waitForGo = "while [ ! -e '" + go + "' ]; do sleep 0.05; done\n";
    WriteStub("pytest", waitForGo + "for a in \"$@\"; do case \"$a\" in --junit-xml=*) f=\"${a#--junit-xml=}\";; esac; done\n"
                        "printf '%s' \"<testsuite name='pytest' tests='2' failures='1'><testcase name='a'/>"
                        "<testcase name='b'><failure>tests/login_test.py:8: AssertionError</failure></testcase>"
                        "</testsuite>\" > \"$f\"\n"
                        "echo not shown\nexit 1\n");
    RunLock lock;
    TestExecution* run = Keep(Start(PytestExecutor::Instance(), "tests/login_test.py"));
    ASSERT_NE(run, nullptr) << m_printed;
    ASSERT_TRUE(lock.TryTake(run));
    run->m_process->SetRunLock(&lock);
    const int64_t before = wxGetUTCTimeMillis().GetValue();
    testing::internal::CaptureStdout();
    WriteBytes(go, "");
    ASSERT_TRUE(WaitForEnd(run));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("=> ExecutionProcess::OnTerminate: " + std::to_string(run->m_processId) + "|1\n"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("\nError Lines count => 1\n\n"), std::string::npos) << printed;
    EXPECT_GE(run->m_finishTime, before);
    EXPECT_FALSE(lock.IsBusy());
    const RunEndResult& end = run->m_process->GetRunEnd();
    EXPECT_EQ(end.exitStatus, 1);
    EXPECT_EQ(end.output, "tests/login_test.py:8: AssertionError\n\n");
    EXPECT_EQ(run->m_tests, 2);
    EXPECT_EQ(run->m_passed, 1);
    ASSERT_EQ(run->m_errorLines.size(), 1u);
    EXPECT_EQ(run->m_errorLines[0].m_filePath, FromUtf8(ProjectDir() + "/tests/login_test.py"));

    // A folder run's end leaves a running file run's lock alone.
    std::remove(go.c_str());
    WriteStub("mocha", waitForGo + "exit 0\n");
    MakeDirs(ProjectDir() + "/test");
    testing::internal::CaptureStdout();
    TestExecution* folderRun =
        Keep(MochaExecutor::Instance().ExecuteTestsInDir(&m_owner, FromUtf8(ProjectDir() + "/test")));
    testing::internal::GetCapturedStdout();
    ASSERT_NE(folderRun, nullptr);
    const int holder = 0;
    ASSERT_TRUE(lock.TryTake(&holder));
    folderRun->m_process->SetRunLock(&lock);
    testing::internal::CaptureStdout();
    WriteBytes(go, "");
    ASSERT_TRUE(WaitForEnd(folderRun));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(lock.GetHolder(), &holder);
}

TEST_F(ProcessEnd, AnEndBeforeTheTabIsKeptForTheTab)
{
    WriteStub("rspec", "echo '# ./spec/a_spec.rb:3'\nexit 0\n");
    TestExecution* run = Keep(Start(RspecExecutor::Instance(), "spec/a_spec.rb"));
    ASSERT_NE(run, nullptr) << m_printed;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(WaitForEnd(run));
    testing::internal::GetCapturedStdout();
    // The tab comes late: its end handler still sees the whole end at once.
    RunEndResult seen;
    run->m_process->SetEndHandler([&](ExecutionProcess& process) { seen = process.GetRunEnd(); });
    EXPECT_TRUE(seen.ended);
    EXPECT_EQ(seen.exitStatus, 0);
    EXPECT_FALSE(seen.noErrorLines);
    EXPECT_EQ(GetResultIconKind(seen), 1);
    // The rspec report the formatter did not write: the runner's output is shown.
    EXPECT_EQ(seen.output, "# ./spec/a_spec.rb:3\n");
}

// A run's record goes once nothing shows it and its runner has ended; its
// process (and the output it holds) goes with it. The process is only ever
// freed by its record's destructor, so a weak handle to it tells both.
TEST_F(ProcessEnd, ARecordReleasedIsFreedWithItsProcessOnceTheRunnerHasEnded)
{
    // Two mebibytes: more than the views show, and gone through on a
    // worker thread at the end.
    WriteStub("rspec", "head -c 2097152 /dev/zero | tr '\\0' x\n"
                       "while [ ! -e \"$STUB_RECORD.go\" ]; do sleep 0.02; done\n");
    auto idle = [] { wxTheApp->ProcessIdle(); return false; };
    for (const bool endedFirst : {true, false}) {
        SCOPED_TRACE(endedFirst ? "released after the end" : "released while running");
        std::remove(m_dir.file("record.go").c_str());
        TestExecution* run = Start(RspecExecutor::Instance(), "spec/a_spec.rb");
        ASSERT_NE(run, nullptr) << m_printed;
        RunLock lock;
        ASSERT_TRUE(lock.TryTake(run));
        run->m_process->SetRunLock(&lock);
        const wxWeakRef<ExecutionProcess> process(run->m_process);
        testing::internal::CaptureStdout();
        wxString wholeOutput;
        if (endedFirst) {
            WriteBytes(m_dir.file("record.go"), "");
            ASSERT_TRUE(WaitForEnd(run));
            wholeOutput = run->m_process->GetRunEnd().outputShown.wholeFile;
            EXPECT_TRUE(wxFileExists(wholeOutput));
        }
        ReleaseRunRecord(std::unique_ptr<TestExecution>(run));
        m_loop.RunUntil(idle, 300);
        // A running one is kept whole, the lock with it, until its end.
        EXPECT_EQ(process.get() != nullptr, !endedFirst);
        if (process) {
            EXPECT_EQ(process->GetExecution(), run);
            EXPECT_EQ(lock.GetHolder(), run);
            WriteBytes(m_dir.file("record.go"), "");
        }
        EXPECT_TRUE(m_loop.RunUntil([&] { wxTheApp->ProcessIdle(); return !process; }, 30000));
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(lock.IsBusy());
        if (endedFirst)
            EXPECT_FALSE(wxFileExists(wholeOutput)); // it went with the run
        wxArrayString left;
        wxDir::GetAllFiles(GetTempFolderPath(), &left, "result-file-output-*", wxDIR_FILES);
        EXPECT_TRUE(left.empty()) << ToUtf8(left.empty() ? wxString() : left[0]);
    }
}

// The window that owns the run lock may close while a run's long output is
// still gone through: the end, handed back later, touches no lock that is
// gone, nor one made after it (which the allocator may place where the old
// one was).
TEST_F(ProcessEnd, AnEndHandledAfterItsLockIsGoneLeavesEveryLockAlone)
{
    WriteStub("rspec", "head -c 2097152 /dev/zero | tr '\\0' x\n"
                       "while [ ! -e \"$STUB_RECORD.go\" ]; do sleep 0.02; done\n");
    std::remove(m_dir.file("record.go").c_str());
    TestExecution* run = Start(RspecExecutor::Instance(), "spec/a_spec.rb");
    ASSERT_NE(run, nullptr) << m_printed;
    auto closed = std::make_unique<RunLock>();
    ASSERT_TRUE(closed->TryTake(run));
    run->m_process->SetRunLock(closed.get());
    const wxWeakRef<ExecutionProcess> process(run->m_process);
    testing::internal::CaptureStdout();
    ReleaseRunRecord(std::unique_ptr<TestExecution>(run));
    closed.reset();
    auto next = std::make_unique<RunLock>();
    ASSERT_TRUE(next->TryTake(run)); // the same holder, by chance
    WriteBytes(m_dir.file("record.go"), "");
    EXPECT_TRUE(m_loop.RunUntil([&] { wxTheApp->ProcessIdle(); return !process; }, 30000));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(next->IsBusy()) << "the end freed a lock it was never given";
}

// The program may end while a long output is still gone through: the end is
// then never handled on the GUI thread, and the file keeping the output
// whole must already be noted for the next session's clean-up.
TEST_F(ProcessEnd, AnEndNotHandledBeforeTheProgramEndsLeavesItsOutputFileToTheCleanUp)
{
    WriteStub("rspec", "head -c 4194304 /dev/zero | tr '\\0' x\n");
    TestExecution* run = Keep(Start(RspecExecutor::Instance(), "spec/a_spec.rb"));
    ASSERT_NE(run, nullptr) << m_printed;
    testing::internal::CaptureStdout();
    // Only until the runner has ended: the worker's end stays queued, as
    // when the program's loop has stopped.
    ASSERT_TRUE(m_loop.RunUntil([&] { return run->m_process->HasRunnerEnded(); }, 30000));
    ExecutionProcess::WaitForEndWorkers();
    EXPECT_FALSE(run->m_process->HasEnded());
    wxArrayString made;
    wxDir::GetAllFiles(GetTempFolderPath(), &made, "result-file-output-*", wxDIR_FILES);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(ReadBytes(ToUtf8(made[0])).size(), 4194304u); // the runner's bytes, kept as they came
    const std::string noted = ReadBytes(ToUtf8(ResultListPath(GetTempFolderPath(), getpid())));
    EXPECT_NE(noted.find(ToUtf8(made[0]) + "\n"), std::string::npos) << noted;
    // Handled after all, the end goes with its run as ever.
    EXPECT_TRUE(WaitForEnd(run));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(run->m_process->GetRunEnd().outputShown.wholeFile, made[0]);
}

// An output kept whole in its file (it outgrew what memory keeps) is
// searched a piece at a time: every failure location is found wherever it
// lies, also across the pieces' borders and after a line longer than a
// piece, and the views get the file's last lines.
TEST(RunEnd, OutputInAFileIsSearchedWholeAPieceAtATime)
{
    const std::string location = "     # ./spec/a_spec.rb:3:in `block'\r\n";
    const std::string filler(99, 'x');
    auto fill = [&](std::string& bytes, size_t upTo) {
        while (bytes.size() + filler.size() + 1 <= upTo)
            bytes += filler + "\n";
        bytes.append(upTo - bytes.size(), 'y');
    };
    struct Row {
        const char* name;
        std::string bytes;
        size_t found;
    };
    std::vector<Row> rows;
    {
        std::string b = location;
        fill(b, 10 * 1024 * 1024);
        rows.push_back({"at the start of ten mebibytes", b + "\nend\n", 1});
    }
    {
        std::string b;
        fill(b, 4 * 1024 * 1024 - 10); // the location straddles the first piece's end
        rows.push_back({"across a piece's border", b + "\n" + location + "tail\n", 1});
    }
    {
        std::string b(5 * 1024 * 1024, 'z'); // one line longer than a piece
        rows.push_back({"after a line longer than a piece", b + "\n" + location + location, 2});
    }
    {
        std::string b;
        for (int i = 0; i < 20000; ++i)
            b += location;
        rows.push_back({"more locations than are kept", b, kMaxErrorLines});
    }
    rows.push_back({"short, without a last line end", "# ./spec/a_spec.rb:3", 1});
    rows.push_back({"none", "1 example, 0 failures\n", 0});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::TempDir dir;
        const std::string path = dir.file("result-file-output-1.log");
        WriteBytes(path, row.bytes);
        TestExecution scratch;
        scratch.m_workingFolder = "/w";
        const ShownOutput shown = ShowOutputFile(FromUtf8(path), kShownOutputBytes, true, &scratch);
        ASSERT_EQ(scratch.m_errorLines.size(), row.found);
        for (const ErrorLine& line : scratch.m_errorLines) {
            EXPECT_EQ(line.m_filePath, "/w/spec/a_spec.rb");
            EXPECT_EQ(line.m_line, 3);
        }
        EXPECT_EQ(shown.wholeBytes, row.bytes.size());
        EXPECT_EQ(shown.cut, row.bytes.size() > kShownOutputBytes);
        EXPECT_EQ(shown.wholeFile, shown.cut ? FromUtf8(path) : wxString());
        EXPECT_FALSE(shown.madeFile); // the file is the run's, not the view's
        EXPECT_LE(shown.text.length(), kShownOutputBytes);
        const std::string lines = SplitOutputLines(row.bytes);
        EXPECT_EQ(ToUtf8(shown.text), lines.substr(lines.size() - ToUtf8(shown.text).size()));
    }
}

TEST(RunEnd, ARunnerEndedByASignalSaysSo)
{
    EXPECT_EQ(RunnerSignalNote(0), "");
    EXPECT_EQ(RunnerSignalNote(1), "");
    EXPECT_EQ(RunnerSignalNote(-9), ", the runner was ended by signal 9 (Killed)");
    EXPECT_EQ(RunnerSignalNote(-15), ", the runner was ended by signal 15 (Terminated)");
}

// A Cucumber folder run writes our formatter's report beside its result
// folder: noted with the run, it goes at the record's end (and, after a
// crash, at the next start), with the folder.
TEST_F(ProcessEnd, ACucumberFolderRunLeavesNothingInTheTmpFolder)
{
    // Writes every "--out" as cucumber does: a file, or a report in a folder.
    WriteStub("cucumber", "prev=\nfor a in \"$@\"; do\n  if [ \"$prev\" = --out ]; then\n"
                          "    if [ -d \"$a\" ]; then echo x > \"$a/TEST-login.xml\"; else echo x > \"$a\"; fi\n"
                          "  fi\n  prev=\"$a\"\ndone\nexit 0\n");
    Project project;
    project.syntaxFramework = "Cucumber";
    m_owner.project = &project;
    MakeDirs(ProjectDir() + "/features");
    const wxString tmp = GetTempFolderPath();
    const auto leftovers = [&] {
        std::vector<std::string> names;
        wxDir dir(tmp);
        wxString name;
        for (bool more = dir.GetFirst(&name, "result-dir-*"); more; more = dir.GetNext(&name))
            names.push_back(ToUtf8(name));
        return names;
    };
    ASSERT_TRUE(leftovers().empty());

    testing::internal::CaptureStdout();
    std::unique_ptr<TestExecution> run(
        CucumberExecutor::Instance().ExecuteTestsInDir(&m_owner, FromUtf8(ProjectDir() + "/features")));
    testing::internal::GetCapturedStdout();
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(run->m_sideResultPaths.size(), 1u);
    const wxString side = run->m_sideResultPaths[0];
    EXPECT_EQ(side, run->m_resultFile.BeforeLast('/') + "-x");
    EXPECT_NE(ReadBytes(ToUtf8(ResultListPath(tmp, getpid()))).find(ToUtf8(side)), std::string::npos);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(WaitForEnd(run.get()));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ReadBytes(ToUtf8(side)), "x\n");
    EXPECT_EQ(leftovers().size(), 2u);

    ReleaseRunRecord(std::move(run));
    wxTheApp->ProcessIdle();
    EXPECT_TRUE(leftovers().empty()) << leftovers().front();
    m_owner.project = nullptr;
}

// A run's end is handed from the worker to the record and the tab by moves;
// every field arrives, and the texts are handed over, not copied (the
// source is left empty), whichever of the two moves is used.
TEST(RunEnd, AnEndMovesWholeAndLeavesItsSourceEmpty)
{
    const auto filled = [] {
        RunEndResult end;
        end.ended = true;
        end.exitStatus = -9;
        end.collected = true;
        end.reportsRead = true;
        end.output = wxString('o', 600000);
        end.outputHtml = "<p>o</p>";
        end.errors = "e\n";
        end.noErrorLines = false;
        end.outputShown.text = wxString('o', 600000);
        end.outputShown.wholeBytes = 123456789;
        end.outputShown.cut = true;
        end.outputShown.wholeFile = "/tmp/whole.txt";
        end.outputShown.madeFile = true;
        end.errorsShown.text = "e\n";
        end.errorsShown.wholeBytes = 2;
        return end;
    };
    const auto same = [](const RunEndResult& a, const RunEndResult& b) {
        const auto shown = [](const ShownOutput& x, const ShownOutput& y) {
            return x.text == y.text && x.wholeBytes == y.wholeBytes && x.cut == y.cut &&
                   x.wholeFile == y.wholeFile && x.madeFile == y.madeFile;
        };
        return a.ended == b.ended && a.exitStatus == b.exitStatus && a.collected == b.collected &&
               a.reportsRead == b.reportsRead && a.output == b.output && a.outputHtml == b.outputHtml &&
               a.errors == b.errors && a.noErrorLines == b.noErrorLines && shown(a.outputShown, b.outputShown) &&
               shown(a.errorsShown, b.errorsShown);
    };
    const RunEndResult expected = filled();
    for (const bool assign : {false, true}) {
        SCOPED_TRACE(assign ? "move assignment" : "move construction");
        RunEndResult source = filled();
        const RunEndResult target = [&] {
            if (!assign)
                return RunEndResult(std::move(source));
            RunEndResult held;
            held.output = "what the target held";
            held = std::move(source);
            return held;
        }();
        EXPECT_TRUE(same(target, expected));
        EXPECT_TRUE(source.output.empty() && source.outputHtml.empty() && source.errors.empty());
        EXPECT_TRUE(source.outputShown.text.empty() && source.outputShown.wholeFile.empty());
    }
}

// The failure locations kept are bounded, but not at the cost of the open
// editors' marks: locations in the files open when the run ends are kept
// past the bound, each once, whether the output is in memory or in a file.
TEST(RunEnd, FailuresOfOpenFilesAreKeptPastTheBound)
{
    const auto closed = [](int count) {
        std::string text;
        for (int i = 1; i <= count; ++i)
            text += "# ./spec/closed" + std::to_string(i) + "_spec.rb:" + std::to_string(i) + "\n";
        return text;
    };
    const auto open = [](const std::string& file, int from, int to) {
        std::string text;
        for (int n = from; n <= to; ++n)
            text += "# ./spec/" + file + ":" + std::to_string(n) + "\n";
        return text;
    };
    using Location = std::pair<std::string, int>;
    struct Row {
        const char* name;
        std::string output;
        std::vector<wxString> openFiles;
        size_t total;                 // locations kept in all
        std::set<Location> ofOpen;    // those in /w/spec/a_spec.rb and b_spec.rb
    };
    const std::vector<wxString> both = {"/w/spec/a_spec.rb", "/w/spec/b_spec.rb"};
    const std::vector<Row> rows = {
        {"open files after twelve thousand others", closed(12000) + open("a_spec.rb", 17, 17) + open("b_spec.rb", 399, 399),
         both, kMaxErrorLines + 2, {{"a_spec.rb", 17}, {"b_spec.rb", 399}}},
        {"no file open: the bound alone", closed(12000) + open("a_spec.rb", 17, 17), {}, kMaxErrorLines, {}},
        {"an open file printed again and again is kept once",
         closed(12000) + open("a_spec.rb", 17, 17) + open("a_spec.rb", 17, 17) + open("a_spec.rb", 17, 17), both,
         kMaxErrorLines + 1, {{"a_spec.rb", 17}}},
        {"a file of the same name in another folder is not the open one",
         closed(12000) + "# ./other/a_spec.rb:5\n# ./spec/a_spec.rb:6\n", both, kMaxErrorLines + 1, {{"a_spec.rb", 6}}},
        {"within the bound every location counts; past it only new ones",
         open("a_spec.rb", 1, 3) + open("a_spec.rb", 1, 1) + closed(12000) + open("a_spec.rb", 1, 4), both,
         kMaxErrorLines + 1, {{"a_spec.rb", 1}, {"a_spec.rb", 2}, {"a_spec.rb", 3}, {"a_spec.rb", 4}}},
        {"the editor names the file another way",
         closed(12000) + open("b_spec.rb", 8, 8), {"/w/spec/../spec/./b_spec.rb"}, kMaxErrorLines + 1,
         {{"b_spec.rb", 8}}},
        {"the open files' own locations are bounded too", closed(12000) + open("a_spec.rb", 1, 25000), both,
         2 * kMaxErrorLines, {}},
        {"the normal path: few locations", open("a_spec.rb", 3, 4) + "# ./spec/closed_spec.rb:9\n", both, 3,
         {{"a_spec.rb", 3}, {"a_spec.rb", 4}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both roads: the output in memory, and in the run's own file.
        for (const bool inFile : {false, true}) {
            SCOPED_TRACE(inFile ? "in a file" : "in memory");
            TestExecution run;
            run.m_workingFolder = "/w";
            run.m_syntaxFramework = "rspec";
            testsupport::TempDir dir;
            CapturedStream output;
            output.total = row.output.size();
            if (inFile) {
                output.file = FromUtf8(dir.file("result-file-output-2.log"));
                WriteBytes(ToUtf8(output.file), row.output);
            } else {
                output.tail = row.output;
            }
            RunEndResult end;
            RunOutputWork work = StartRunEnd(run, 1, output, CapturedStream(), end);
            work.openFiles = row.openFiles;
            DoRunOutputWork(work);
            CompleteRunEnd(run, work, end);
            ASSERT_EQ(run.m_errorLines.size(), row.total);
            std::set<Location> ofOpen;
            size_t countOfOpen = 0;
            for (const ErrorLine& line : run.m_errorLines)
                for (const char* name : {"a_spec.rb", "b_spec.rb"})
                    if (line.m_filePath == wxString("/w/spec/") + name) {
                        ofOpen.emplace(name, line.m_line);
                        ++countOfOpen;
                    }
            if (!row.ofOpen.empty()) {
                EXPECT_EQ(ofOpen, row.ofOpen);
            } else {
                // The bounded row: as many of the open file as fit the second bound.
                EXPECT_EQ(countOfOpen, row.openFiles.empty() ? 0u : kMaxErrorLines);
            }
            RemoveShownOutputFiles(end);
        }
    }
}
