// Runs whose reports, result messages and traced output are huge or oddly
// shaped, in the real main window: the window is never held from the start
// of the run to well after its end, the program grows by less than 100 MB,
// and nothing is lost (the counters, the Summary rows, the failure marks,
// the exported results).
#include "MainFrame.h"
#include "SolvantaApp.h"
#include "executors/ExecutionProcess.h"
#include "executors/RunEnd.h"
#include "executors/RunLock.h"
#include "executors/RunMessages.h"
#include "executors/TestExecution.h"
#include "helpers/app/AppInfo.h"
#include "helpers/files/Folders.h"
#include "helpers/text/Utf8.h"
#include "models/ProjectTemplates.h"
#include "settings/AppConfig.h"
#include "support/EnvVarOverride.h"
#include "support/GuiTestSupport.h"
#include "support/ModalBoxRecorder.h"
#include "support/ResidentMemory.h"
#include "support/StallMeter.h"
#include "support/StubRunnerFixture.h"
#include "support/StderrCapture.h"
#include "support/TestSupport.h"
#include "support/TraceClient.h"
#include "support/UiDriver.h"
#include "views/controls/WrappedHtmlWindow.h"
#include "views/editor/ScriptEditor.h"
#include "views/panes/RunPanel.h"
#include "views/panes/StatsListCtrl.h"
#include "views/panes/TraceHtmlWindow.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <iostream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using testsupport::MakeDirs;
using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;
using testsupport::TempDir;
using testsupport::WriteBytes;
using testsupport::Ended;
using testsupport::OutputPagesOf;
using testsupport::TrimmedHeldBytes;
using testsupport::ViewsOf;

namespace {

// Signed 64-bit, so the differences taken below can go negative when less memory is held after a
// step than before it.
constexpr long long kMiB = 1024 * 1024;
// Each test compares this with the most memory held minus the amount held just before the run, and
// the growth must stay strictly below it.
constexpr long long kGrowth = 100 * kMiB;
// No counter or row count can be negative, so -1 cannot be mistaken for an expected value.
constexpr int kNotChecked = -1;

std::set<int> MarkedLines(ScriptEditor* editor)
{
    std::set<int> lines;
    // MarkerGet returns one bit for each marker on the line, so the mask picks out the failure
    // mark whatever other markers the line carries.
    for (int line = 0; line < editor->GetLineCount(); ++line)
        if (editor->MarkerGet(line) & (1 << ScriptEditor::MARKER_ERROR_LINE))
            lines.insert(line + 1);
    return lines;
}

// Matches do not overlap, because the search goes on after the end of the last match. `what` must
// not be empty: the search would then find the same place for ever.
size_t Occurrences(const wxString& text, const wxString& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != wxString::npos; at = text.find(what, at + what.length()))
        ++count;
    return count;
}

// What the test does once the runner has ended and its report is being read.
enum class During { Nothing, CloseTheTab, ExitTheProgram, SecondRunEndsWithIt };

// One run of a stub runner and what must be true after it. The strings are plain pointers to
// literals, so a row can stay in the static table for the whole program without owning anything.
struct ReportRow {
    const char* id;
    const char* syntax;    // the project's framework
    const char* runner;    // the stub's name
    const char* target;    // the file run, or with `folderRun` the folder, relative to the project
    bool folderRun;
    const char* body;      // shell text: $P the project, $R the report asked for, $D its folder
    // This one field decides for both counters: with kNotChecked here, neither `failed` nor the
    // status label is looked at.
    int tests;             // the counters once the run has ended (kNotChecked: not checked)
    int failed;
    // With kNotChecked here the last row's name, its result and the number of failed rows are not
    // looked at either.
    long rows;             // the Summary rows (kNotChecked: not checked)
    const char* lastCase;  // the last row's test case begins so
    // Used as a yes or no: 0 when the last case failed. It can be 1 in a run with a failure, as in
    // the thirty-megabyte message row, where test_2 fails and test_3 comes last.
    int lastPassed;
    // An empty string opens no editor and leaves `marks` unchecked. It must not be null, since its
    // first character is read.
    const char* markedFile; // opened in an editor before the run: its failure marks
    std::set<int> marks;
    During during;
};

// Each case: "<testcase classname='a_test' name='test_N' time='0.001'/>"; the
// last one fails at tests/a_test.py:7.
const char* const kHundredThousandPytestCases = R"(awk -v R="$R" -v P="$P" 'BEGIN{
  printf "<?xml version=\"1.0\"?>\n<testsuites><testsuite name=\"pytest\" tests=\"100000\" failures=\"1\">\n" > R;
  for(i=1;i<100000;i++) printf "<testcase classname=\"a_test\" name=\"test_%d\" time=\"0.001\"/>\n", i > R;
  printf "<testcase classname=\"a_test\" name=\"test_100000\"><failure message=\"x\">%s/tests/a_test.py:7: AssertionError</failure></testcase>\n", P > R;
  print "</testsuite></testsuites>" > R; close(R)}'
echo 'pytest printed little'
)";

// The same cases, each with a few hundred bytes of captured output: 40 MB,
// read for a second or more.
const char* const kHundredThousandCasesWithOutputs = R"(awk -v R="$R" 'BEGIN{ s="";
  for(i=0;i<8;i++) s = s "captured output of the case, a line of it\n";
  printf "<?xml version=\"1.0\"?>\n<testsuites><testsuite name=\"pytest\" tests=\"100000\" failures=\"0\">\n" > R;
  for(i=1;i<=100000;i++) printf "<testcase classname=\"a_test\" name=\"test_%d\"><system-out>%s</system-out></testcase>\n", i, s > R;
  print "</testsuite></testsuites>" > R; close(R)}'
)";

// The test parameters are pointers into this vector. It is a function-local static that is built
// on the first call and not changed afterwards, so those pointers stay valid for every test.
const std::vector<ReportRow>& ReportRows()
{
    static const std::vector<ReportRow> rows = {
        {"PytestReportOfAHundredThousandTinyCases", "Pytest", "pytest", "tests/a_test.py", false,
         kHundredThousandPytestCases, 100000, 1, 100000, "test_100000", 0, "tests/a_test.py", {7},
         During::Nothing},
        {"MochaReportOfTwentyThousandSuites", "Mocha", "mocha", "test", true,
         R"(awk -v R="$R" -v P="$P" 'BEGIN{
  printf "<?xml version=\"1.0\"?>\n<testsuites name=\"Mocha Tests\" tests=\"20000\">\n" > R;
  for(i=1;i<=20000;i++){
    printf "<testsuite name=\"suite %d\" tests=\"1\" failures=\"%d\"><testcase name=\"case %d\" classname=\"suite %d\" time=\"0.002\">", i, i==20000, i, i > R;
    if(i==20000) printf "<failure message=\"boom\">Error: boom\n    at Context.&lt;anonymous&gt; (%s/test/a_spec.js:9:5)\n</failure>", P > R;
    printf "</testcase></testsuite>\n" > R }
  print "</testsuites>" > R; close(R)}'
)",
         20000, 1, 20000, "case 20000", 0, "test/a_spec.js", {9}, During::Nothing},
        {"CucumberFolderRunOfTwoThousandReportFiles", "Cucumber", "cucumber", "features", true,
         R"(awk -v D="$D" 'BEGIN{
  for(f=0;f<2000;f++){ F=sprintf("%s/TEST-features-f%04d.xml", D, f);
    printf "<?xml version=\"1.0\"?>\n<testsuite name=\"f%04d\" tests=\"5\" failures=\"%d\">\n", f, f==1999 > F;
    for(c=1;c<=5;c++){ printf "<testcase classname=\"f%04d\" name=\"scenario %d of %d\" time=\"0.1\">", f, c, f > F;
      if(f==1999 && c==5) printf "<failure message=\"x\">failed</failure>" > F;
      printf "</testcase>\n" > F }
    print "</testsuite>" > F; close(F) } }'
printf 'Feature: many\n  Scenario: the last\n      ./features/a.feature:4:in the last step\n' > "$R"
echo '10000 scenarios'
)",
         10000, 1, 10000, "scenario 5 of 1999", 0, "features/a.feature", {4}, During::Nothing},
        {"PytestReportWhoseTestNamesAreAMegabyteEach", "Pytest", "pytest", "tests/a_test.py", false,
         R"(awk -v R="$R" 'BEGIN{ s="n"; while(length(s) < 1048576) s = s s;
  printf "<?xml version=\"1.0\"?>\n<testsuite name=\"pytest\" tests=\"30\" failures=\"1\">\n" > R;
  for(i=1;i<=30;i++){ printf "<testcase classname=\"a_test\" name=\"test_long_%d_%s\" time=\"0.1\">", i, s > R;
    if(i==30) printf "<failure message=\"x\">failed</failure>" > R;
    printf "</testcase>\n" > R }
  print "</testsuite>" > R; close(R)}'
)",
         30, 1, 30, "test_long_30_nnnn", 0, "", {}, During::Nothing},
        {"PytestFailureMessageOfThirtyMegabytes", "Pytest", "pytest", "tests/a_test.py", false,
         R"(awk -v R="$R" -v P="$P" 'BEGIN{
  printf "<?xml version=\"1.0\"?>\n<testsuite name=\"pytest\" tests=\"3\" failures=\"1\">\n<testcase classname=\"a_test\" name=\"test_1\"/>\n" > R;
  printf "<testcase classname=\"a_test\" name=\"test_2\"><failure message=\"x\">" > R;
  for(i=1;i<=1000000;i++) printf "assertion detail %07d\n", i > R;
  printf "%s/tests/a_test.py:12: AssertionError</failure></testcase>\n<testcase classname=\"a_test\" name=\"test_3\"/>\n</testsuite>\n", P > R;
  close(R)}'
)",
         3, 1, 3, "test_3", 1, "tests/a_test.py", {12}, During::Nothing},
        {"PytestReportWithTwoThousandDeeplyNestedBlocks", "Pytest", "pytest", "tests/a_test.py", false,
         R"(awk -v R="$R" 'BEGIN{ o=""; c=""; for(d=0;d<90;d++){ o=o "<x>"; c=c "</x>" }
  printf "<?xml version=\"1.0\"?>\n<testsuite name=\"pytest\" tests=\"2000\" failures=\"0\">\n" > R;
  for(i=1;i<=2000;i++) printf "<testcase classname=\"a_test\" name=\"test_%d\"><properties>%s%s</properties></testcase>\n", i, o, c > R;
  print "</testsuite>" > R; close(R)}'
)",
         2000, 0, 2000, "test_2000", 1, "", {}, During::Nothing},
        {"PytestReportNestedAHundredThousandDeep", "Pytest", "pytest", "tests/a_test.py", false,
         R"(awk -v R="$R" 'BEGIN{
  printf "<?xml version=\"1.0\"?>\n<testsuite name=\"pytest\" tests=\"1\"><testcase classname=\"a_test\" name=\"test_1\"/>" > R;
  for(d=0;d<100000;d++) printf "<x>" > R; for(d=0;d<100000;d++) printf "</x>" > R;
  print "</testsuite>" > R; close(R)}'
echo 'a report too deep to read'
)",
         kNotChecked, kNotChecked, kNotChecked, "", 1, "", {}, During::Nothing},
        {"ExitWhileAHundredThousandCasesAreRead", "Pytest", "pytest", "tests/a_test.py", false,
         kHundredThousandCasesWithOutputs, kNotChecked, kNotChecked, kNotChecked, "", 1, "", {}, During::ExitTheProgram},
        {"PytestReportOfFiftyMegabytesOfElementsThatAreNoCases", "Pytest", "pytest", "tests/a_test.py", false,
         R"(awk -v R="$R" 'BEGIN{
  printf "<?xml version=\"1.0\"?>\n<testsuite name=\"pytest\" tests=\"3\" failures=\"0\">\n<properties>\n" > R;
  for(i=1;i<=1400000;i++) printf "<property name=\"k%d\" value=\"v\"/>\n", i > R;
  printf "</properties>\n<testcase classname=\"a_test\" name=\"test_1\"/><testcase classname=\"a_test\" name=\"test_2\"/>" > R;
  printf "<testcase classname=\"a_test\" name=\"test_3\"/>\n</testsuite>\n" > R; close(R)}'
)",
         3, 0, 3, "test_3", 1, "", {}, During::Nothing},
        {"TabClosedWhileAHundredThousandCasesAreRead", "Pytest", "pytest", "tests/a_test.py", false,
         kHundredThousandCasesWithOutputs, kNotChecked, kNotChecked, kNotChecked, "", 1, "", {}, During::CloseTheTab},
        {"TwoRunsEndingAtOnceWithAHundredThousandCasesEach", "Pytest", "pytest", "tests/a_test.py", false,
         R"(touch "$P/../started.$$"; while [ ! -e "$P/../release" ]; do sleep 0.01; done
)" "awk -v R=\"$R\" -v P=\"$P\" 'BEGIN{\n"
         R"(  printf "<?xml version=\"1.0\"?>\n<testsuites><testsuite name=\"pytest\" tests=\"100000\" failures=\"1\">\n" > R;
  for(i=1;i<100000;i++) printf "<testcase classname=\"a_test\" name=\"test_%d\" time=\"0.001\"/>\n", i > R;
  printf "<testcase classname=\"a_test\" name=\"test_100000\"><failure message=\"x\">%s/tests/a_test.py:7: AssertionError</failure></testcase>\n", P > R;
  print "</testsuite></testsuites>" > R; close(R)}'
)",
         100000, 1, 100000, "test_100000", 0, "tests/a_test.py", {7}, During::SecondRunEndsWithIt},
    };
    return rows;
}

// Adds to the stub runner fixture what the tests here share: waiting while memory is sampled, a
// trace server, and a stub that stays alive until it is released.
class HostileRunStall : public testsupport::StubRunnerFixture {
protected:
    // The first argument lists the files that the rows and tests run or open. The second is shell
    // text that gives the stub bodies their $R and $D, with $D derived from $R, so the two lines
    // must stay in this order.
    HostileRunStall()
        : StubRunnerFixture({"spec/a_spec.rb", "tests/a_test.py", "test/a_spec.js", "features/a.feature"},
                            // Every run is told its report in PLAYWRIGHT_JUNIT_OUTPUT_NAME, whatever its runner.
                            "R=\"$PLAYWRIGHT_JUNIT_OUTPUT_NAME\"\nD=$(dirname \"$R\")")
    {
    }
    // Pumps until `done`, noting the most memory held.
    bool PumpNoting(const std::function<bool()>& done, long long& most, int ms = 180000)
    {
        // Memory is sampled each time the condition is polled, before `done` is asked, so the last
        // poll counts too. `most` is only ever raised, which lets a test pass the same variable
        // through several waits and get the peak of them all.
        return PumpEventsUntil([&] {
            most = std::max(most, testsupport::HeldBytes());
            return done();
        }, ms);
    }
    // Starts the trace server the runners' messages come to; its port.
    int StartTraces()
    {
        auto& app = *static_cast<SolvantaApp*>(wxApp::GetInstance());
        // The app is given the window before the server listens, so that it is already set when
        // the first message comes in.
        app.SetMainFrame(frame());
        // Keeps whatever the server prints on starting out of the test's output. The capture must
        // be ended by GetCapturedStdout before another can begin; the text itself is dropped.
        testing::internal::CaptureStdout();
        const bool listening = app.StartTraceServer();
        testing::internal::GetCapturedStdout();
        m_tracing = listening;
        // A port of -1 makes the callers' check for a port above 0 fail at once, before any
        // message is sent.
        return listening ? app.GetTracePort() : -1;
    }
    void StopTraces()
    {
        // Without a listening server there is nothing to undo, and a second call does nothing.
        if (!m_tracing)
            return;
        auto& app = *static_cast<SolvantaApp*>(wxApp::GetInstance());
        // The reverse of the start: the server is closed first, and only then is the app's pointer
        // to the window cleared.
        app.CloseTraceServer();
        app.SetMainFrame(nullptr);
        m_tracing = false;
    }
    // Sends the messages from four threads while the window pumps, noting
    // the most memory held; false when not all were sent within the time.
    bool SendAll(int port, const std::function<std::string(int)>& message, int count, long long& most)
    {
        // Raised by four threads and read by the pumping one, hence atomic. The senders hold it
        // and `message` by reference, so they must all have ended before this method returns.
        std::atomic<int> sent{0};
        std::vector<std::future<void>> senders;
        // `s` is captured by value because the loop changes it while the earlier threads are
        // already running.
        for (int s = 0; s < 4; ++s)
            senders.push_back(std::async(std::launch::async, [&, s] {
                // The threads share the numbers out in steps of 4: thread 2 sends 2, 6, 10 and so
                // on, and with a count of 1 only thread 0 sends. Messages of different threads can
                // arrive in any order, so tests may rely on how many there are but not on their
                // sequence.
                for (int n = s; n < count; n += 4) {
                    testsupport::SendTrace(port, message(n));
                    // Counts messages sent, not messages shown. That is why the callers pump a
                    // while longer before they look at the window.
                    ++sent;
                }
            }));
        const bool all = PumpNoting([&] { return sent.load() == count; }, most, 300000);
        // Waits even when the time ran out, since the threads still use this method's locals.
        for (auto& sender : senders)
            sender.wait();
        return all;
    }
    // A run of the stub that waits for the test to release it.
    RunPanel* StartWaitingRun()
    {
        RunPanel* tab = Run("spec/a_spec.rb");
        // The stub creates `started` as its first act, so from here on the runner is known to be
        // alive. Null is returned when no tab came or the file did not appear within ten seconds.
        if (!tab || !PumpEventsUntil([&] { return wxFileExists(m_dir.wfile("started")); }, 10000))
            return nullptr;
        return tab;
    }

    void RunReport(const ReportRow& row);

    // True from a successful StartTraces until StopTraces.
    bool m_tracing = false;
};

// The parameter is a pointer, so gtest copies an address and not a row with its set of marks.
class HostileRunStallReports : public HostileRunStall, public ::testing::WithParamInterface<const ReportRow*> {};

// `rows` must outlive the tests, because the result points into it. The static table of ReportRows
// does; a temporary vector would leave the pointers dangling.
std::vector<const ReportRow*> Pointers(const std::vector<ReportRow>& rows)
{
    std::vector<const ReportRow*> pointers;
    // The loop variable has to be a reference: with a copy, every pointer would be to the loop's
    // own variable.
    for (const ReportRow& row : rows)
        pointers.push_back(&row);
    return pointers;
}

// Looks for the release file every 20 ms, so the test decides when the run ends. The line it
// prints last is what the marks test looks for on the Styled page.
const char* const kWaitingRunner =
    "touch \"$P/../started\"; while [ ! -e \"$P/../release\" ]; do sleep 0.02; done\necho 'traced run over'\n";

} // namespace

// Runs one row. A plain row goes through to the counters, Summary rows and marks; the rows that
// close the tab or exit the program have checks of their own and return early, because what the
// later checks look at is gone by then.
void HostileRunStall::RunReport(const ReportRow& row)
{
    SCOPED_TRACE(row.id);
    Open(row.syntax, row.runner, row.body);
    ScriptEditor* editor = nullptr;
    if (row.markedFile[0]) {
        // Opened before the memory baseline is taken, so the editor's own cost is not counted as
        // growth of the run.
        editor = frame()->OpenFileInEditor(FromUtf8(m_project + "/" + row.markedFile), false);
        ASSERT_NE(editor, nullptr);
    }
    PumpEvents(200);
    const long long before = TrimmedHeldBytes();
    long long most = before;

    // Made before Run, so the time taken to start the run is measured as well.
    testsupport::StallMeter meter;
    RunPanel* tab = Run(row.target, row.folderRun);
    ASSERT_NE(tab, nullptr);
    std::vector<RunPanel*> tabs{tab};
    if (row.during == During::SecondRunEndsWithIt) {
        // A folder run beside the file run; both stubs wait, then write their reports at once.
        RunPanel* second = Run("tests", true);
        ASSERT_NE(second, nullptr);
        // The second run must have a tab of its own, or the loop over `tabs` would check one run
        // twice.
        ASSERT_NE(second, tab);
        tabs.push_back(second);
        // Each stub puts its shell's process number in the name of its file, so two files mean
        // that two stubs are waiting. Only then is the release written, so neither can finish
        // ahead of the other's start.
        ASSERT_TRUE(PumpEventsUntil([&] {
            wxArrayString started;
            wxDir::GetAllFiles(m_dir.wpath(), &started, "started.*", wxDIR_FILES);
            return started.size() == 2;
        }, 10000));
        WriteBytes(m_dir.file("release"), "");
    }
    if (row.during == During::CloseTheTab || row.during == During::ExitTheProgram) {
        TestExecution* run = tab->GetExecution();
        // The process pointer is tested first because it may not be set yet. The wait is for the
        // runner and not for Ended, since the report can still be being read at this point, which
        // is the moment these rows are after.
        ASSERT_TRUE(PumpNoting([&] { return run->m_process && run->m_process->HasRunnerEnded(); }, most));
        // Only printed and not checked: whether the reading is still going on depends on the speed
        // of the machine.
        std::cerr << row.id << ": the report was " << (Ended(tab) ? "read" : "being read") << " when the test acted"
                  << std::endl;
        if (row.during == During::CloseTheTab) {
            // A weak reference becomes null when the panel is destroyed, so the check below shows
            // that the tab is really gone and not merely hidden or kept by its run.
            const wxWeakRef<RunPanel> closing(tab);
            frame()->GetRunNotebook()->DeletePage(static_cast<size_t>(frame()->GetRunNotebook()->FindPage(tab)));
            ASSERT_TRUE(PumpNoting([&] { return !frame()->GetRunLock().IsBusy(); }, most));
            PumpEvents(500);
            EXPECT_FALSE(closing);
            // Read before the next run starts, so that run adds nothing to the figure.
            const long held = meter.LongestMs();
            std::cerr << row.id << ": grew by " << (most - before) / kMiB << " MB, held at most " << held << " ms"
                      << std::endl;
            EXPECT_LE(held, testsupport::TimeBound(200)) << "the window was held";
            EXPECT_LT(most - before, kGrowth);
            // The window takes the next run, and counts it right.
            WriteStub(row.runner, R"(printf '<testsuite name="pytest" tests="2" failures="1"><testcase name="t1"/><testcase name="t2"><failure>x</failure></testcase></testsuite>' > "$R"
)");
            // Runs in the same window with a new stub whose report has two cases, one of them
            // failed. Anything left over from the closed run's hundred thousand cases would show
            // in these three numbers.
            RunPanel* next = Run(row.target);
            ASSERT_NE(next, nullptr);
            ASSERT_TRUE(PumpEventsUntil([&] { return Ended(next); }, 30000));
            EXPECT_EQ(next->GetExecution()->m_tests, 2);
            EXPECT_EQ(next->GetExecution()->m_failed, 1);
            EXPECT_EQ(next->GetSummaryList()->GetRows().Count(), 2u);
        } else {
            wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
            frame()->ProcessWindowEvent(exit);
            // frame() becomes null once the window is destroyed, so nothing after this wait may
            // use the frame.
            const bool gone = PumpNoting([&] { return !frame(); }, most, 10000);
            const long held = meter.LongestMs();
            std::cerr << row.id << ": grew by " << (most - before) / kMiB << " MB, held at most " << held
                      << " ms, the window " << (gone ? "went" : "stayed") << std::endl;
            EXPECT_TRUE(gone) << "the window stayed after Exit";
            EXPECT_LE(held, testsupport::TimeBound(200)) << "the window was held while it went";
            EXPECT_LT(most - before, kGrowth);
        }
        // The closed tab or the whole window no longer exists here, and the checks below would use
        // both.
        return;
    }
    // A tab that has ended is not enough: the run lock must be free too, and with two runs both
    // tabs must have ended.
    ASSERT_TRUE(PumpNoting([&] {
        return std::all_of(tabs.begin(), tabs.end(), Ended) && !frame()->GetRunLock().IsBusy();
    }, most));
    // The condition is never true, so this pumps for the full half second while sampling memory;
    // the false it returns means nothing. The other waits of this form work the same way.
    PumpNoting([] { return false; }, most, 500); // the Summary list draws its rows
    // Read before the checks below, which walk up to 100,000 rows on this same thread and would
    // otherwise count as a stall.
    const long held = meter.LongestMs();
    std::cerr << row.id << ": grew by " << (most - before) / kMiB << " MB, held at most " << held << " ms"
              << std::endl;
    EXPECT_LE(held, testsupport::TimeBound(200)) << "the window was held from the start to the Summary";
    EXPECT_LT(most - before, kGrowth) << "grew by " << (most - before) / kMiB << " MB";

    // With two runs the same expectations hold for each tab: 100,000 tests and one failure in
    // both, not the sum shared between them.
    for (RunPanel* each : tabs) {
        const TestExecution& run = *each->GetExecution();
        const SummaryRows& rows = each->GetSummaryList()->GetRows();
        if (row.tests != kNotChecked) {
            EXPECT_EQ(run.m_tests, row.tests);
            EXPECT_EQ(run.m_failed, row.failed);
            EXPECT_TRUE(each->GetStatusLabel()->GetLabelText().StartsWith("Done"))
                << ToUtf8(each->GetStatusLabel()->GetLabelText());
        }
        if (row.rows != kNotChecked) {
            // An assertion that stops the method, because the last row is fetched next and Count()
            // - 1 would wrap round on an empty list.
            ASSERT_EQ(rows.Count(), static_cast<size_t>(row.rows));
            // The stored rows and the list control keep separate counts, and both must match.
            EXPECT_EQ(each->GetSummaryList()->GetItemCount(), row.rows);
            const SummaryRow& last = rows.Row(rows.Count() - 1);
            // Only the beginning is compared, and the failure text is cut to 80 characters,
            // because a name can be over a megabyte long.
            EXPECT_TRUE(last.m_testCaseName.StartsWith(FromUtf8(row.lastCase))) << ToUtf8(last.m_testCaseName.Left(80));
            EXPECT_EQ(last.m_result != 0, row.lastPassed != 0);
            // Counted from the rows themselves, independently of the run's own counter, so a
            // failure that was counted but shown as passed is noticed.
            long failedRows = 0;
            for (size_t i = 0; i < rows.Count(); ++i)
                failedRows += rows.Row(i).m_result == 0 ? 1 : 0;
            EXPECT_EQ(failedRows, row.failed);
        }
    }
    if (editor) {
        EXPECT_EQ(MarkedLines(editor), row.marks) << "the failures were not located";
    }
    // Showing the tab's Summary once more, then its output, holds nothing.
    {
        // A meter of its own, so these page changes are judged apart from the run.
        testsupport::StallMeter looking;
        OutputPagesOf(tab)->SetSelection(1);
        PumpEvents(200);
        OutputPagesOf(tab)->SetSelection(0);
        PumpEvents(200);
        std::cerr << row.id << ": showing the pages held at most " << looking.LongestMs() << " ms" << std::endl;
        EXPECT_LE(looking.LongestMs(), testsupport::TimeBound(200)) << "showing the tab's pages held the window";
    }
    // Destroys the panels, so `tab` and the pointers in `tabs` must not be used from here on.
    frame()->GetRunNotebook()->DeleteAllPages();
    PumpEvents(300);
    // Measured the same way as the baseline, so what remains is memory still held after the run's
    // tabs are gone.
    const long long left = TrimmedHeldBytes() - before;
    std::cerr << row.id << ": closing the tabs left " << left / kMiB << " MB" << std::endl;
    EXPECT_LT(left, 30 * kMiB) << "closing the tabs left " << left / kMiB << " MB";
}

TEST_P(HostileRunStallReports, AHugeOrOddReportHoldsNoWindowAndLosesNothing)
{
    RunReport(*GetParam());
}

// The row's id becomes part of the test's name, so ids must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, HostileRunStallReports, ::testing::ValuesIn(Pointers(ReportRows())),
                         [](const ::testing::TestParamInfo<const ReportRow*>& info) { return info.param->id; });

// 20,000 results reported while the run goes, every seventh failed, with the
// Summary page shown; then the list is clicked, scrolled by keys and a row
// activated, and the results exported. None of it holds the window, and the
// list, the counters and the export all hold the 20,000.
TEST_F(HostileRunStall, TwentyThousandResultMessagesThenTheSummaryUsedAndExported)
{
    Open("RSpec", "rspec", kWaitingRunner);
    const int port = StartTraces();
    ASSERT_GT(port, 0);
    PumpEvents(200);
    const long long before = TrimmedHeldBytes();
    long long most = before;
    testsupport::StallMeter meter;
    RunPanel* tab = StartWaitingRun();
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(OutputPagesOf(tab)->GetSelection(), 0) << "the Summary is the page shown";
    constexpr int kResults = 20000;
    const std::string spec = m_project + "/spec/a_spec.rb";
    // Failures are the numbers 6, 13, 20 up to 19998, which is 2857 of them, equal to 20000 / 7 in
    // whole numbers; the other 17143 pass. The path goes into the JSON as it is, so it must hold
    // no quotes or backslashes.
    ASSERT_TRUE(SendAll(port, [&](int n) {
        return std::string(n % 7 == 6 ? "TESTFAIL" : "TESTPASS") + R"(|{"file_path":")" + spec +
               R"(","test_case":"case )" + std::to_string(n) + "\"}";
    }, kResults, most));
    PumpNoting([] { return false; }, most, 500);
    // Reads the longest hold so far; the meter runs on until the end of the test.
    const long whileReported = meter.LongestMs();
    StatsListCtrl* list = tab->GetSummaryList();
    EXPECT_EQ(list->GetItemCount(), kResults);
    EXPECT_EQ(tab->GetProgress().GetCompleted(), kResults);

    // Clicked, then scrolled to the top, a page down and back to the end.
    testsupport::StallMeter using_;
    // The keys that follow go to the window with the focus, so the list is clicked first.
    testsupport::StallMeter::AsTestInput([&] { testsupport::ClickOn(list); });
    // Only the last two keys decide the selection: End goes to row 19999 and Up to 19998. The ones
    // before them make the list scroll and draw in different places.
    for (int key : {WXK_HOME, WXK_PAGEDOWN, WXK_PAGEDOWN, WXK_DOWN, WXK_END, WXK_UP}) {
        testsupport::StallMeter::AsTestInput([&] {
            wxUIActionSimulator keys;
            keys.Char(key);
        });
        // Lets the window handle each key before the next one is sent.
        PumpEvents(60);
    }
    const long selected = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    EXPECT_EQ(selected, kResults - 2) << "End then Up selects the row before the last";
    // Enter on it opens its test's file.
    testsupport::StallMeter::AsTestInput([&] {
        wxUIActionSimulator keys;
        keys.Char(WXK_RETURN);
    });
    // Every message names the same file, so it does not matter which case ended up in the selected
    // row.
    EXPECT_TRUE(PumpEventsUntil([&] { return frame()->FindEditorByFilePath(FromUtf8(spec)) != nullptr; }, 5000))
        << "activating a row opened nothing";
    // Save Current Run Results.
    wxCommandEvent save(wxEVT_MENU, 2988);
    frame()->ProcessWindowEvent(save);
    PumpNoting([] { return false; }, most, 300);
    const long whileUsed = using_.LongestMs();
    const std::string csv = testsupport::ReadBytes(ToUtf8(GetTempFolderPath()) + "/current_run_results.csv");
    // The quotes are part of the search, so only whole fields count and not the same letters
    // inside other text. Expected are 17143 passed and 2857 failed.
    EXPECT_EQ(Occurrences(FromUtf8(csv), "\"OK\""), static_cast<size_t>(kResults - kResults / 7));
    EXPECT_EQ(Occurrences(FromUtf8(csv), "\"Failed\""), static_cast<size_t>(kResults / 7));
    // Case 19999 is the highest number sent, though not necessarily the last row, since four
    // threads send. The space before the name is part of the exported field.
    EXPECT_NE(csv.find("\" case 19999\""), std::string::npos) << csv.substr(0, 200);

    // Released only now, so the clicking, scrolling and exporting all happened while the run was
    // still going.
    WriteBytes(m_dir.file("release"), "");
    ASSERT_TRUE(PumpNoting([&] { return Ended(tab) && !frame()->GetRunLock().IsBusy(); }, most, 20000));
    PumpEvents(300);
    // Taken before StopTraces, so closing the server is not measured.
    const long held = meter.LongestMs();
    StopTraces();
    std::cerr << "twenty thousand results: grew by " << (most - before) / kMiB << " MB, held at most " << held
              << " ms (" << whileReported << " ms while reported, " << whileUsed << " ms while used)" << std::endl;
    EXPECT_LE(held, testsupport::TimeBound(200)) << "the window was held";
    EXPECT_LT(most - before, kGrowth);
    EXPECT_EQ(list->GetItemCount(), kResults) << "the run's end lost rows";
}

// Result marks by the thousand, passed and failed by turns, with the Styled
// view shown, then the run's end: every mark is on the page and none of it
// holds the window.
TEST_F(HostileRunStall, ThreeThousandAlternatingMarksWithTheStyledViewShownThenTheEnd)
{
    Open("RSpec", "rspec", kWaitingRunner);
    const int port = StartTraces();
    ASSERT_GT(port, 0);
    PumpEvents(200);
    const long long before = TrimmedHeldBytes();
    long long most = before;
    testsupport::StallMeter meter;
    RunPanel* tab = StartWaitingRun();
    ASSERT_NE(tab, nullptr);
    // The Output page and then its first view are selected before any message is sent, so the
    // marks arrive while the Styled view is on screen; the assertion below makes sure of it.
    OutputPagesOf(tab)->SetSelection(1);
    ViewsOf(tab)->SetSelection(0);
    PumpEvents(100);
    ASSERT_TRUE(tab->GetStyledView()->IsShownOnScreen());
    constexpr int kMarks = 3000;
    const std::string spec = m_project + "/spec/a_spec.rb";
    // Odd numbers fail and even ones pass, which gives 1500 of each. The senders run side by side,
    // so the alternation on the page is only approximate.
    ASSERT_TRUE(SendAll(port, [&](int n) {
        return std::string(n % 2 ? "TESTFAIL" : "TESTPASS") + R"(|{"file_path":")" + spec + R"(","test_case":"case )" +
               std::to_string(n) + "\"}";
    }, kMarks, most));
    PumpNoting([] { return false; }, most, 500);
    WriteBytes(m_dir.file("release"), "");
    ASSERT_TRUE(PumpNoting([&] { return Ended(tab) && !frame()->GetRunLock().IsBusy(); }, most, 20000));
    PumpNoting([] { return false; }, most, 500);
    const long held = meter.LongestMs();
    StopTraces();
    std::cerr << "alternating marks: grew by " << (most - before) / kMiB << " MB, held at most " << held << " ms"
              << std::endl;
    EXPECT_LE(held, testsupport::TimeBound(200)) << "the window was held";
    EXPECT_LT(most - before, kGrowth);
    const wxString page = tab->GetStyledOutputText();
    // The two strings are the UTF-8 bytes of a check mark and a cross, one for each result.
    // Counting them on the page shows that no mark was dropped or merged with its neighbour.
    EXPECT_EQ(Occurrences(page, wxString::FromUTF8("\xE2\x9C\x93")), static_cast<size_t>(kMarks / 2));
    EXPECT_EQ(Occurrences(page, wxString::FromUTF8("\xE2\x9C\x97")), static_cast<size_t>(kMarks / 2));
    EXPECT_NE(page.Find("traced run over"), wxNOT_FOUND);
    EXPECT_EQ(tab->GetSummaryList()->GetItemCount(), kMarks);
}

// Traced output that is laid out word by word, with the console shown:
// messages of the largest size made of short words or of faces, and
// thousands of lines of short words. The console keeps a bounded page of
// the newest lines and never holds the window.
TEST_F(HostileRunStall, TracedOutputOfShortWordsWithTheConsoleShown)
{
    const struct {
        const char* name;
        std::string word;   // repeated to fill a message
        // The upper limit for the whole message, including the "OUTPUT|" prefix and the number
        // before the words.
        size_t bytes;       // each message's size
        int messages;
    } rows[] = {
        {"a mebibyte of one-letter words", "a ", 1024 * 1024, 1},
        {"a mebibyte of faces", "\xF0\x9F\x98\x80", 1024 * 1024, 1},
        {"a hundred mebibyte messages of one-letter words", "a ", 1024 * 1024, 100},
        {"two thousand lines of short words", "ok ", 1200, 2000},
    };
    Open("RSpec", "rspec", kWaitingRunner);
    const int port = StartTraces();
    ASSERT_GT(port, 0);
    TraceHtmlWindow* console = frame()->GetConsole();
    if (!console->IsShownOnScreen()) {
        wxCommandEvent show(wxEVT_MENU, 2417); // View > Console
        frame()->ProcessWindowEvent(show);
        PumpEvents(200);
    }
    ASSERT_TRUE(console->IsShownOnScreen()) << "the console is shown";
    // The faces' fallback font is loaded before anything is measured: the
    // toolkit's first load of it is its own stall, not the console's.
    console->AppendTrace("OUTPUT", wxString::FromUTF8("\xF0\x9F\x98\x80 warm"));
    // Both flushes push the line out to the page now, so the font is loaded here and not in the
    // middle of the first measured row.
    console->FlushLine();
    console->FlushPage();
    PumpEvents(300);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The line count at the end of each row assumes an empty console here, with no lines kept
        // or left out from the row before.
        console->Clear();
        PumpEvents(100);
        const long long before = TrimmedHeldBytes();
        long long most = before;
        // Sixteen bytes are kept back for "OUTPUT|", the number and a space, which take at most 12
        // for number 1999. Only whole words are added, so a four-byte face is never cut in two.
        // For the 1200-byte row this gives 1182 bytes of "ok ".
        std::string fill;
        // The whole message within the cap of one connection.
        while (fill.size() + row.word.size() + 16 <= row.bytes)
            fill += row.word;
        testsupport::StallMeter meter;
        // The four threads read `fill` through a reference, so it must not change while they send.
        ASSERT_TRUE(SendAll(port, [&](int n) { return "OUTPUT|" + std::to_string(n) + " " + fill; }, row.messages,
                            most));
        // One more after all of them: the newest line.
        ASSERT_TRUE(SendAll(port, [](int) { return std::string("OUTPUT|the newest words"); }, 1, most));
        // Gives the console time to work through messages that were sent but are not on the page
        // yet.
        PumpNoting([] { return false; }, most, 1500);
        const long held = meter.LongestMs();
        std::cerr << row.name << ": grew by " << (most - before) / kMiB << " MB, held at most " << held << " ms"
                  << std::endl;
        EXPECT_LE(held, testsupport::TimeBound(200)) << "the console held the window";
        EXPECT_LT(most - before, kGrowth);
        // The newest message is on the page, cut to the cap.
        const wxString source = console->GetPageSource();
        EXPECT_NE(source.Find("the newest words"), wxNOT_FOUND);
        // However many messages came, the console may keep no more lines than this.
        EXPECT_LE(console->GetLines().LineCount(), PageLineQueue::kMaxLines);
        // Lines dropped to stay under the cap are counted by LeftOut, so kept and dropped together
        // must equal what was sent: 100 large messages and the closing one make 101.
        const size_t lines = console->GetLines().LineCount() + console->GetLines().LeftOut();
        EXPECT_EQ(lines, static_cast<size_t>(row.messages) + 1) << "a line was lost";
    }
    StopTraces();
}
