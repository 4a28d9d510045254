// The end of a run in the real main window, whatever the runner printed:
// stub runners print floods, failure lines by the thousand, NULs, markup and
// lines without end, and the window is never held from the key to the
// summary; the summary, the editors' failure marks and the output views say
// what happened.
#include "MainFrame.h"
#include "executors/ExecutionProcess.h"
#include "executors/RunEnd.h"
#include "executors/RunLock.h"
#include "executors/TestExecution.h"
#include "helpers/text/Utf8.h"
#include "models/ProjectTemplates.h"
#include "settings/AppConfig.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/ResidentMemory.h"
#include "support/StallMeter.h"
#include "support/StderrCapture.h"
#include "support/TestSupport.h"
#include "views/editor/ScriptEditor.h"
#include "views/panes/RunPanel.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <malloc.h>
#include <sys/stat.h>

#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

using testsupport::MakeDirs;
using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

constexpr int kEditorLines = 400; // lines of each spec file open in an editor
// Lies outside the 0 and 1 of Row::cut, so RunRow can tell "do not compare" from a real
// expectation.
constexpr int kEither = -1;       // as much as the flood printed before Stop: cut or not

// What the test does while the run goes.
enum class During { Nothing, StopInFlood, CloseTabAtEnd, SecondRunEndsWithIt };

// Rows are filled by position, so a new field belongs at the end or has to be added to each row in
// the same place. The table writes true and false for cut, which become 1 and 0.
struct Row {
    const char* id;
    const char* body;         // the stub runner's shell text; $P is the project folder
    During during;
    const char* summaryStart; // the tab's summary line begins so
    const char* lastLine;     // the Raw view's output ends with this line ("" for no check)
    int cut;                  // 1: the views show the end only, with the note naming the whole file; 0: all of it
    std::set<int> marksA;     // 1-based lines marked in spec/a_spec.rb's editor
    std::set<int> marksB;     // the same in spec/b_spec.rb's editor
};

// Both ends are included when the step lands on them: Lines(2, 50, 2) gives 2, 4, ... 50, which is
// 25 lines. A from above to gives an empty set; step has to be positive, or the loop would not
// advance towards its end.
std::set<int> Lines(int from, int to, int step = 1)
{
    std::set<int> lines;
    for (int n = from; n <= to; n += step)
        lines.insert(n);
    return lines;
}

// The expected marks follow from the arithmetic in each stub. In the first row i%300+1 runs
// through 1 to 300 for a_spec.rb, while b_spec.rb is printed for odd i only, so i%50+1 takes just
// the even values 2 to 50. In the third, i/100 at each hundredth i up to 40000 gives 1 to 400. The
// row that prints its failure lines on standard error expects no marks, although those lines name
// a_spec.rb. Changing a loop bound or a modulus means working out the sets again.
const std::vector<Row>& Rows()
{
    // Built on the first call, so the suite's instantiation can ask for the size and the names
    // without depending on the order in which globals are initialised.
    static const std::vector<Row> rows = {
        {"ThousandsOfFailureLinesForOpenAndClosedFiles",
         "awk 'BEGIN{for(i=1;i<=6000;i++){printf \"# ./spec/a_spec.rb:%d\\n\", i%300+1;"
         " printf \"# ./spec/closed%d_spec.rb:%d\\n\", i, i; if(i%2) printf \"# ./spec/b_spec.rb:%d\\n\", i%50+1}}'\n"
         "echo '3 examples, 3 failures'; exit 1\n",
         During::Nothing, "No test cases found", "3 examples, 3 failures", true, Lines(1, 300),
         Lines(2, 50, 2)},
        {"FailuresOfOpenFilesAfterTwelveThousandOfClosedOnes",
         "awk 'BEGIN{for(i=1;i<=12000;i++) printf \"# ./spec/closed%d_spec.rb:%d\\n\", i, i}'\n"
         "echo '# ./spec/a_spec.rb:17'; echo '# ./spec/b_spec.rb:399'; exit 1\n",
         During::Nothing, "No test cases found", "# ./spec/b_spec.rb:399", true, {17}, {399}},
        {"FailuresOfOpenFilesAmidFortyThousandOthersInTheRunsFile",
         "awk 'BEGIN{for(i=1;i<=40000;i++){printf \"# ./spec/closed%d_spec.rb:%d\\n\", i, i;"
         " if(i%100==0) printf \"# ./spec/a_spec.rb:%d\\n\", i/100}}'\n"
         "echo '2 examples, 2 failures'; exit 1\n",
         During::Nothing, "No test cases found", "2 examples, 2 failures", true, Lines(1, 400), {}},
        {"FailureLinesOnStandardError",
         "awk 'BEGIN{for(i=1;i<=3000;i++) printf \"# ./spec/a_spec.rb:%d\\n\", i%100+1}' >&2\n"
         "echo 'printed last'; exit 1\n",
         During::Nothing, "No test cases found", "printed last", false, {}, {}},
        {"LongLinesWithoutEnd",
         "head -c 6000000 /dev/zero | tr '\\0' x; echo; head -c 3000000 /dev/zero | tr '\\0' y; echo\n"
         "echo '# ./spec/a_spec.rb:5'; printf 'no line end at the very end'\n",
         During::Nothing, "No test cases found", "no line end at the very end", true, {5}, {}},
        {"SixHundredKilobytesOfShortLines",
         "awk 'BEGIN{for(i=1;i<=100000;i++) printf \"ok %d\\n\", i}'; echo '# ./spec/b_spec.rb:7'; echo 'the last'\n",
         During::Nothing, "No test cases found", "the last", true, {}, {7}},
        {"TwentyMegabytes",
         "awk 'BEGIN{for(i=1;i<=700000;i++) printf \"line %d of a flood of output\\n\", i}'\n"
         "echo '# ./spec/a_spec.rb:400'; echo 'flood over'\n",
         During::Nothing, "No test cases found", "flood over", true, {400}, {}},
        {"OutputWithNuls",
         "awk 'BEGIN{for(i=1;i<=20000;i++) printf \"nul%c here %d\\n\", 0, i}'; echo '# ./spec/a_spec.rb:9';"
         " echo 'after the nuls'\n",
         During::Nothing, "No test cases found", "after the nuls", true, {9}, {}},
        {"OutputThatLooksLikeMarkup",
         "for i in 1 2 3; do echo \"<a href='solvanta://$P/spec/a_spec.rb:$i'>link $i</a></pre><pre>\"; done\n"
         "echo '</pre></body></html><script>x</script>'; echo '# ./spec/a_spec.rb:3'; echo '<b>not bold</b>'\n",
         During::Nothing, "No test cases found", "<b>not bold</b>", false, {3}, {}},
        {"KilledBySignal",
         "echo '# ./spec/a_spec.rb:3'; echo 'about to die'; kill -9 $$\n",
         During::Nothing, "No test cases found", "about to die", false, {3}, {}},
        {"BytesThatAreNoText",
         "awk 'BEGIN{for(i=1;i<=5000;i++) printf \"bad \\377\\376 bytes %d\\n\", i}'; echo '# ./spec/b_spec.rb:11';"
         " echo 'text again'\n",
         During::Nothing, "No test cases found", "text again", false, {}, {11}},
        {"CarriageReturnsWithoutLineEnds",
         "awk 'BEGIN{for(i=1;i<=50000;i++) printf \"progress %d\\r\", i}'; echo; echo '# ./spec/a_spec.rb:12';"
         " echo 'all done'\n",
         During::Nothing, "No test cases found", "all done", true, {12}, {}},
        {"StoppedDuringTheFlood",
         "echo '# ./spec/a_spec.rb:2'; touch \"$P/../flooding\"; while :; do echo 'flood flood flood flood'; done\n",
         During::StopInFlood, "No test cases found", "", kEither, {2}, {}},
        {"TabClosedWhileItsEndIsWorkedOut",
         "awk 'BEGIN{for(i=1;i<=700000;i++) printf \"# ./spec/a_spec.rb:%d\\n\", i%400+1}'\n",
         During::CloseTabAtEnd, "", "", true, {}, {}},
        {"TwoRunsEndingAtOnce",
         "touch \"$P/../started.$$\"; while [ ! -e \"$P/../release\" ]; do sleep 0.01; done\n"
         "awk 'BEGIN{for(i=1;i<=300000;i++) printf \"# ./spec/a_spec.rb:%d\\n\", i%200+1}'; echo 'both done'\n",
         During::SecondRunEndsWithIt, "No test cases found", "both done", true, Lines(1, 200), {}},
    };
    return rows;
}

// The parameter is an index into Rows(), not the row itself. Each test gets a project folder, a
// stub runner and a main window of its own, so neither marks nor tabs carry over from one row to
// the next.
class HostileRunEnd : public ::testing::TestWithParam<size_t> {
protected:
    void SetUp() override
    {
        MakeDirs(m_dir.file("bin"));
        m_project = m_dir.file("shop");
        MakeDirs(m_project + "/spec");
        // A failed assertion here leaves SetUp before the window exists, and gtest still calls
        // TearDown, which is why that method checks m_window first.
        ASSERT_TRUE(CreateNewProject("Shop", FromUtf8(m_project + "/shop.tpr"), "Selenium", "RSpec",
                                     "http://127.0.0.1:9/", 1, false, false));
        std::string spec = "describe 'x' do\n";
        for (int n = 2; n < kEditorLines; ++n)
            spec += "  # line " + std::to_string(n) + "\n";
        spec += "end\n";
        WriteBytes(m_project + "/spec/a_spec.rb", spec);
        WriteBytes(m_project + "/spec/b_spec.rb", spec);
        m_window = std::make_unique<testsupport::MainWindowFixture>([this] {
            AppConfig config;
            config.Load();
            // The stub folder comes first so that "rspec" is found there; the system folders have
            // to follow because the stubs call awk, head, tr, touch and sleep.
            config.testExecutionPath = FromUtf8(m_dir.file("bin") + ":/usr/bin:/bin");
            config.openRecentProjectFilesOnLoadingProject = false;
            config.verifyFrameworkOnLoadProject = false;
            config.Save();
        });
        frame()->OpenProject(FromUtf8(m_project + "/shop.tpr"));
        ASSERT_NE(frame()->GetProject(), nullptr);
    }
    void TearDown() override
    {
        // The stubs of the two-run row loop until this file exists. Writing it here lets them go
        // on even if an assertion ended the test before RunRow released them.
        WriteBytes(m_dir.file("release"), "");
        if (m_window) {
            // Counts down with the decrement inside the test, so the unsigned index stops
            // correctly at zero, also for a notebook without pages.
            for (size_t n = frame()->GetRunNotebook()->GetPageCount(); n-- > 0;)
                if (auto* tab = dynamic_cast<RunPanel*>(frame()->GetRunNotebook()->GetPage(n)))
                    if (tab->IsExecuting())
                        tab->KillExecution();
            // Killing a run only begins its end. The events are pumped until the run lock is free,
            // for at most five seconds, so that the window is not destroyed in the middle of that
            // work.
            PumpEventsUntil([this] { return !frame()->GetRunLock().IsBusy(); }, 5000);
            PumpEvents(100);
        }
        m_window.reset();
    }

    // Replaces bin/rspec whole, so a test may call it again between runs, as the closed-tab row
    // does. P is set in single quotes ahead of the body, which keeps a project path with spaces in
    // one piece; a path containing a single quote would break the script.
    void WriteStub(const std::string& body)
    {
        const std::string stub = m_dir.file("bin/rspec");
        WriteBytes(stub, "#!/bin/sh\nP='" + m_project + "'\n" + body);
        chmod(stub.c_str(), 0700);
    }

    MainFrame* frame() const { return m_window->frame(); }
    // Two stages have to be over: the process itself has ended, and the result worked out from its
    // output is ready. The closed-tab row waits for the first stage alone, to act in the gap
    // between them. A null tab, execution or process counts as not ended, so this can be polled
    // from the moment the key is pressed.
    static bool Ended(RunPanel* tab)
    {
        return tab && tab->GetExecution() && tab->GetExecution()->m_process &&
               tab->GetExecution()->m_process->HasEnded() && tab->GetExecution()->m_process->GetRunEnd().ended;
    }
    // Shift+F9 in the editor, as the user runs the file; the key's own time
    // is the test's, not the window's.
    RunPanel* RunFileOf(ScriptEditor* editor)
    {
        // Counted before the key, since a new page is the sign that the run has started. If none
        // appears within five seconds the method returns null, which callers assert on.
        const size_t tabs = frame()->GetRunNotebook()->GetPageCount();
        frame()->GetEditorNotebook()->SetSelection(frame()->GetEditorNotebook()->GetPageIndex(editor));
        editor->SetFocus();
        PumpEvents(50);
        testsupport::StallMeter::AsTestInput([] {
            wxUIActionSimulator keys;
            keys.Char(WXK_F9, wxMOD_SHIFT);
        });
        if (!PumpEventsUntil([&] { return frame()->GetRunNotebook()->GetPageCount() > tabs; }, 5000))
            return nullptr;
        return frame()->GetCurrentRun();
    }
    // The editor counts lines from 0 and the rows from 1, hence the + 1. MarkerGet gives a bit
    // mask, so other markers on the same line do not disturb the test.
    static std::set<int> MarkedLines(ScriptEditor* editor)
    {
        std::set<int> lines;
        for (int line = 0; line < editor->GetLineCount(); ++line)
            if (editor->MarkerGet(line) & (1 << ScriptEditor::MARKER_ERROR_LINE))
                lines.insert(line + 1);
        return lines;
    }

    void RunRow(const Row& row);

    // Members are destroyed in reverse order, so the window, declared last, goes before the
    // recorders and before the folder that holds its project. TearDown resets it earlier in any
    // case.
    TempDir m_dir;
    std::string m_project;
    testsupport::ModalBoxRecorder m_boxes;
    testsupport::StdoutCapture m_out;
    std::unique_ptr<testsupport::MainWindowFixture> m_window;
};

} // namespace

// Runs one row from stub to closed tabs. The ASSERT macros return from this function only, which
// is enough because the test body does nothing after it.
void HostileRunEnd::RunRow(const Row& row)
{
    SCOPED_TRACE(row.id);
    WriteStub(row.body);
    ScriptEditor* b = frame()->OpenFileInEditor(FromUtf8(m_project + "/spec/b_spec.rb"), false);
    ScriptEditor* a = frame()->OpenFileInEditor(FromUtf8(m_project + "/spec/a_spec.rb"), false);
    ASSERT_TRUE(a && b);
    PumpEvents(200);
    // Hands freed heap back to the system before the baseline is taken. The same call precedes the
    // last measurement, so the two figures are comparable.
    malloc_trim(0);
    const long long heldBefore = testsupport::HeldBytes();

    // Started before the key is sent, so that starting the run is measured as well as its flood
    // and its end.
    testsupport::StallMeter meter;
    RunPanel* tab = RunFileOf(a);
    ASSERT_NE(tab, nullptr);
    RunPanel* second = nullptr;
    if (row.during == During::SecondRunEndsWithIt) {
        // A folder run beside the file run; both stubs wait, then end at once.
        frame()->RunAllSpecsInFolder(FromUtf8(m_project + "/spec"));
        ASSERT_TRUE(PumpEventsUntil([&] { return frame()->GetRunNotebook()->GetPageCount() == 2; }, 5000));
        second = frame()->GetCurrentRun();
        ASSERT_NE(second, tab);
        // Each stub names its file after its own process number ($$), so two files mean that both
        // shells are at their wait loop. The array is local to the predicate because GetAllFiles
        // appends; kept between polls, it would count one file twice.
        ASSERT_TRUE(PumpEventsUntil([&] {
            wxArrayString started;
            wxDir::GetAllFiles(m_dir.wpath(), &started, "started.*", wxDIR_FILES);
            return started.size() == 2;
        }, 10000));
        WriteBytes(m_dir.file("release"), "");
    }
    if (row.during == During::StopInFlood) {
        ASSERT_TRUE(PumpEventsUntil([&] { return wxFileExists(m_dir.wfile("flooding")); }, 10000));
        // The stub touches its file just before the endless loop, so a further second and a half
        // lets a flood build up. How much that is depends on the machine, hence kEither in the
        // row.
        PumpEvents(1500);
        wxCommandEvent stop(wxEVT_MENU, 2206);
        frame()->ProcessWindowEvent(stop);
    }
    if (row.during == During::CloseTabAtEnd) {
        TestExecution* run = tab->GetExecution();
        // Waits for HasEnded rather than Ended: the tab has to go while the result of 700,000
        // failure lines may still be in the making. The run pointer comes from the tab and is not
        // used once the page is deleted.
        ASSERT_TRUE(PumpEventsUntil([&] { return run->m_process && run->m_process->HasEnded(); }, 60000));
        // A weak reference turns null when the panel is destroyed, so it can be tested after the
        // deletion, where the plain pointer could not.
        const wxWeakRef<RunPanel> closing(tab);
        frame()->GetRunNotebook()->DeletePage(static_cast<size_t>(frame()->GetRunNotebook()->FindPage(tab)));
        // The end goes on without its tab; the window takes the next run.
        ASSERT_TRUE(PumpEventsUntil([&] { return !frame()->GetRunLock().IsBusy(); }, 60000));
        PumpEvents(500);
        EXPECT_FALSE(closing);
        EXPECT_LE(meter.LongestMs(), testsupport::TimeBound(200)) << "the window was held";
        WriteStub("echo '# ./spec/b_spec.rb:4'; echo next\n");
        RunPanel* next = RunFileOf(b);
        ASSERT_NE(next, nullptr);
        ASSERT_TRUE(PumpEventsUntil([&] { return Ended(next); }, 30000));
        EXPECT_EQ(MarkedLines(b), std::set<int>{4});
        // The checks below read the tab, which no longer exists in this row.
        return;
    }
    ASSERT_TRUE(PumpEventsUntil([&] { return Ended(tab) && (!second || Ended(second)); }, 120000));
    // Read before the checks, so that their own work on the window's thread is not counted against
    // the run.
    const long held = meter.LongestMs();
    std::cerr << row.id << ": the window was held at most " << held << " ms" << std::endl;
    EXPECT_LE(held, testsupport::TimeBound(200)) << "the window was held from the key to the summary";

    const wxString summary = tab->GetStatusLabel()->GetLabelText();
    EXPECT_TRUE(summary.StartsWith(row.summaryStart)) << ToUtf8(summary);
    // A runner ended by a signal says so; one that ended by itself does not.
    const bool killed = std::string(row.id) == "KilledBySignal";
    // Compares in both directions: the signal has to be named in the killed row and must be absent
    // in the others, the stopped run included.
    EXPECT_EQ(summary.Contains("the runner was ended by signal 9"), killed) << ToUtf8(summary);
    if (row.during == During::StopInFlood) {
        EXPECT_TRUE(tab->WasStopped());
        EXPECT_FALSE(frame()->GetRunLock().IsBusy());
    }
    // The sets are compared whole, so a mark too many fails just as a missing one does.
    EXPECT_EQ(MarkedLines(a), row.marksA);
    EXPECT_EQ(MarkedLines(b), row.marksB);

    // The views: the output's end, after the note that names the whole file.
    const RunEndResult& end = tab->GetExecution()->m_process->GetRunEnd();
    const wxString raw = tab->GetRawView()->GetValue();
    if (row.cut != kEither) {
        EXPECT_EQ(end.outputShown.cut, row.cut == 1) << end.outputShown.wholeBytes;
    }
    // An empty lastLine, as in the stopped row, has the terminating zero as its first character
    // and skips these checks.
    if (row.lastLine[0]) {
        // The Raw view shows the output's end, then standard error's.
        wxString last = raw;
        // Drops the line end that echo leaves, which would otherwise make EndsWith fail.
        last.Trim(true);
        // With anything on standard error, that text follows the output in the Raw view, so the
        // last line is then only searched for, not expected at the very end.
        if (end.errorsShown.wholeBytes == 0) {
            EXPECT_TRUE(last.EndsWith(FromUtf8(row.lastLine))) << ToUtf8(last.Right(200));
        }
        EXPECT_NE(raw.Find(FromUtf8(row.lastLine)), wxNOT_FOUND) << ToUtf8(raw.Right(200));
        EXPECT_NE(tab->GetStyledOutputText().Find(FromUtf8(row.lastLine)), wxNOT_FOUND);
    }
    if (end.outputShown.cut) {
        ASSERT_FALSE(end.outputShown.wholeFile.empty());
        EXPECT_NE(raw.Find(end.outputShown.wholeFile), wxNOT_FOUND);
        EXPECT_NE(tab->GetStyledOutputText().Find(end.outputShown.wholeFile), wxNOT_FOUND);
        wxStructStat st;
        ASSERT_EQ(wxStat(end.outputShown.wholeFile, &st), 0);
        // Equal sizes show that the file named in the note holds as many bytes as the runner
        // printed, not just the part on view.
        EXPECT_EQ(static_cast<size_t>(st.st_size), end.outputShown.wholeBytes);
    }
    // Both runs used the same stub, so the second tab must show the same start of the summary and
    // the same last line.
    if (second) {
        EXPECT_TRUE(second->GetStatusLabel()->GetLabelText().StartsWith(row.summaryStart));
        EXPECT_NE(second->GetRawView()->GetValue().Find(FromUtf8(row.lastLine)), wxNOT_FOUND);
    }

    // Closing the tabs gives their memory back.
    frame()->GetRunNotebook()->DeleteAllPages();
    PumpEvents(300);
    malloc_trim(0);
    // An allowance of 60 MiB over the baseline rather than equality, since some memory can stay
    // with the process after its tabs are gone.
    EXPECT_LT(testsupport::HeldBytes(), heldBefore + 60LL * 1024 * 1024)
        << "before " << heldBefore / 1024 << " KiB";
}

TEST_P(HostileRunEnd, TheEndNeverHoldsTheWindowAndSaysWhatHappened)
{
    RunRow(Rows()[GetParam()]);
}

// The row's id becomes the test's name, so gtest requires it to be unique and made of letters,
// digits and underscores. The range follows the table's size, so a new row is run without a change
// here.
INSTANTIATE_TEST_SUITE_P(Rows, HostileRunEnd, ::testing::Range<size_t>(0, Rows().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return Rows()[info.param].id; });
