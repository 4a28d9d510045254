/*
 * Drives the tab of a test run inside a real wx frame, with a fake main window as owner, and reads
 * the widgets back to check what a user would see. The fixture links tab, run record and owner;
 * most tests then call the run's notifications by hand in the order a runner would, or send
 * toolbar commands through Click. Tests on late-filled output, real processes and deferred
 * deletion also pump the event loop, because their effects arrive through it. A tab keeps pointing
 * at its run record, so tests with a local record delete the tab before that record goes out of
 * scope.
 */
#include "executors/ExecutionProcess.h"
#include "executors/RunEnd.h"
#include "executors/TestExecution.h"
#include "executors/TestExecutor.h"
#include "executors/TestOutputHtml.h"
#include "helpers/files/Folders.h"
#include "helpers/text/Utf8.h"
#include "helpers/ui/ResourceBitmap.h"
#include "support/GuiTestSupport.h"
#include "support/StallMeter.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"
#include "views/panes/RunPanel.h"
#include "views/panes/StatsListCtrl.h"
#include "views/controls/WrappedHtmlWindow.h"

#include <gtest/gtest.h>
#include <wx/animate.h>
#include <wx/generic/animate.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/html/htmlcell.h>
#include <wx/notebook.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::FakeEditorMarks;
using testsupport::FakeMainFrame;
using testsupport::PumpEventsUntil;

namespace {

// Alive and not a zombie: a killed orphan may wait for a reaper a while.
bool IsRunning(long pid)
{
    // A process that has been reaped has no entry in /proc, so the read fails and it counts as not
    // running.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    // The command name stands in parentheses and may itself hold spaces or a ')', so the search
    // goes from the end. In "123 (a) b) S 1" the last ')' is followed by a space and then the
    // state letter, two places on.
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// Holds one tab with its record, ready for use. The frame and everything in it belong to the wx
// window tree, so the raw pointers here are not deleted one by one.
class RunPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "runs", wxDefaultPosition, wxSize(1000, 600));
        m_notebook = new wxNotebook(m_frame, wxID_ANY);
        m_frame->Show();
        m_tab = AddTab(&m_run);
    }
    void TearDown() override
    {
        // Destroy only queues a top-level window for deletion, and the idle pass carries it out.
        // Doing that here removes the tab while m_run and m_owner, which it refers to, still
        // exist.
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    // A tab as the main window opens it for a run.
    RunPanel* AddTab(TestExecution* run)
    {
        // Page 0 puts the newest tab first and selects it, so every tab added earlier moves one
        // place to the right.
        auto* tab = new RunPanel(m_notebook, "/p/spec/a_spec.rb", "test_file", &m_owner);
        m_notebook->InsertPage(0, tab, "run", true);
        tab->SetExecution(run);
        // These two links are set by hand, as the tab does not make them itself here. Deleting the
        // tab is expected to clear both again, which the last two tests check.
        run->m_runTab = tab;
        m_owner.currentRunTab = tab;
        return tab;
    }

    // Before the run record it shows goes.
    void DeleteTab(RunPanel* tab)
    {
        // The index is looked up from the pointer each time, because AddTab shifts the older
        // pages.
        m_notebook->DeletePage(static_cast<size_t>(m_notebook->FindPage(tab)));
    }

    // Sends the command of a toolbar button straight to the tab's event handler, which has
    // finished when this returns. It bypasses the enabled state of the tool, so a test can also
    // trigger a disabled one, as the menu might.
    static void Click(RunPanel* tab, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(tab->GetToolBar());
        tab->GetEventHandler()->ProcessEvent(event);
    }

    // Joins the four columns of a row as "file|case|result|duration", for example " a_spec.rb|
    // a|OK|N/A". The duration comes last so that a caller can split it off at the last '|'.
    static wxString RowText(StatsListCtrl* list, long row)
    {
        wxString text;
        for (int col = 0; col < 4; ++col)
            text << (col ? "|" : "") << list->GetItemText(row, col);
        return text;
    }

    FakeMainFrame m_owner;
    TestExecution m_run;
    // Owned by wx: the frame deletes the notebook, and the notebook its pages. A test that closes
    // m_tab leaves nothing for TearDown to do about it, since only the frame is touched there.
    wxFrame* m_frame = nullptr;
    wxNotebook* m_notebook = nullptr;
    RunPanel* m_tab = nullptr;
};

} // namespace

TEST_F(RunPanelTest, ImagesOfTheTabLoad)
{
    for (const char* name : {"rerun.png", "pause.png", "pause_disabled.png", "stop.png", "stop_disabled.png",
                             "16_prev_nav.png", "16_prev_nav_gray.png", "16_next_nav.png", "16_next_nav_gray.png",
                             "cancel.png", "chart_bar.png", "16_monitor.png", "16_warning.png", "red_cross.png",
                             "16_success.png"}) {
        // The load is asserted before the size is compared, since an invalid bitmap has no size to
        // ask for. The name is streamed so that a failure tells which image is at fault.
        const wxBitmap bitmap = LoadResourceBitmap(name);
        ASSERT_TRUE(bitmap.IsOk()) << name;
        EXPECT_EQ(bitmap.GetSize(), wxSize(16, 16)) << name;
    }
    for (const char* name : {"loading-gray.gif", "loading-red.gif"}) {
        // The animation object has to be of the kind the generic control plays, so it is made by
        // that control's class and not by the default constructor. More than one frame means there
        // is something to play.
        wxAnimation animation = wxGenericAnimationCtrl::CreateCompatibleAnimation();
        ASSERT_TRUE(animation.LoadFile(GetResourcePath(name), wxANIMATION_TYPE_GIF)) << name;
        EXPECT_GT(animation.GetFrameCount(), 1u) << name;
    }
}

TEST_F(RunPanelTest, NewTabStartsStillWithNavigationOff)
{
    EXPECT_EQ(m_tab->GetStatusLabel()->GetLabelText(), " Starting ...");
    wxToolBar* tools = m_tab->GetToolBar();
    // A new tab counts as executing before the run has reported its start, so Stop and Pause are
    // already on. Only the failure navigation waits for something to walk through.
    for (int id : {RunPanel::ID_RERUN, RunPanel::ID_PAUSE, RunPanel::ID_STOP, RunPanel::ID_CLOSE})
        EXPECT_TRUE(tools->GetToolEnabled(id)) << id;
    EXPECT_FALSE(tools->GetToolEnabled(RunPanel::ID_PREV_FAILURE));
    EXPECT_FALSE(tools->GetToolEnabled(RunPanel::ID_NEXT_FAILURE));
    EXPECT_TRUE(m_tab->IsExecuting());
    EXPECT_TRUE(m_tab->GetAnimationCtrl()->IsShown());
    EXPECT_FALSE(m_tab->GetAnimationCtrl()->IsPlaying());
    EXPECT_TRUE(m_tab->GetAnimationCtrl()->GetAnimation().IsOk());
    EXPECT_FALSE(m_tab->ShowsFailureAnimation());
    EXPECT_EQ(m_tab->GetGauge()->GetForegroundColour(), wxColour(53, 106, 160));
    EXPECT_EQ(m_tab->GetSummaryList()->GetColumnCount(), 4);

    // The start sets the waiting animation going and the end hides it. Both also write the owner's
    // status text, so the main window follows the run without asking the tab.
    m_tab->OnExecutionStarted();
    EXPECT_TRUE(m_tab->GetAnimationCtrl()->IsPlaying());
    EXPECT_EQ(m_owner.statusText, "Test execution in progress ...");
    m_tab->OnExecutionEnded();
    EXPECT_FALSE(m_tab->IsExecuting());
    EXPECT_FALSE(m_tab->GetAnimationCtrl()->IsShown());
    EXPECT_EQ(m_owner.statusText, "Test execution ended");
}

TEST_F(RunPanelTest, MessageSequencesShowLabelGaugeRowsAndCounters)
{
    // Steps: 'T' SetTestCount, 'C' SetCompletedCount, 'S' OnTestStarted,
    // 'P' IncrementProgressOk, 'F' IncrementProgressFailed, 'X' SetStatusText,
    // 'E' the run's end, 'Z' Stop.
    struct Step { char op; wxString text; int n; };
    // One row is a list of steps fed to a fresh tab and the state expected after the last of them,
    // so each row stands alone and their order does not matter.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        wxString label;
        // The value counts finished tests, not started ones: three announced, one passed, one
        // failed and one still running gives 2 of 3. A fourth pass against a range of 3 lifts the
        // range to 4. A tab that was given no count has a range of 1, and a negative count gives
        // 0.
        int range, value;
        bool red;
        std::vector<wxString> rows; // file|case|result; durations checked apart
        // The first counts starts, the other two count results, and they move independently: four
        // passes without a start give 0 tests and 4 passed.
        int tests, passed, failed;
    } cases[] = {
        {"three tests, the second fails",
         {{'T', "", 3}, {'S', "a", 0}, {'P', "a", 0}, {'S', "b", 0}, {'F', "b", 0}, {'S', "c", 0}},
         " Running 3 of 3         c", 3, 2, true, {" a_spec.rb| a|OK", " a_spec.rb| b|Failed"}, 3, 1, 1},
        {"a fourth pass raises the range",
         {{'T', "", 3}, {'P', "a", 0}, {'P', "b", 0}, {'P', "c", 0}, {'P', "d", 0}},
         " Starting ...", 4, 4, false,
         {" a_spec.rb| a|OK", " a_spec.rb| b|OK", " a_spec.rb| c|OK", " a_spec.rb| d|OK"}, 0, 4, 0},
        {"hostile START and a name with markup",
         {{'T', "", -5}, {'S', "<b>&x</b>", 0}},
         " Running 1 of 0         <b>&x</b>", 0, 0, false, {}, 1, 0, 0},
        {"end of run fills the gauge", {{'T', "", 7}, {'C', "", 7}}, " Starting ...", 7, 7, false, {}, 0, 0, 0},
        {"stopped keeps its label against Done",
         {{'Z', "", 0}, {'X', "Done", 0}}, "Stopped", 1, 0, false, {}, 0, 0, 0},
        {"stopped keeps its label against a stopped runner's last progress",
         {{'Z', "", 0}, {'X', " About to run 2 tests", 0}, {'X', "Finishing ...", 0}}, "Stopped", 1, 0, false, {}, 0,
         0, 0},
        {"a summary replaces Stopped and outlives Finishing",
         {{'Z', "", 0}, {'X', "Done: 1 test", 0}, {'X', "Finishing ...", 0}}, "Done: 1 test", 1, 0, false, {}, 0,
         0, 0},
        {"late results after the end keep list and counters in step",
         {{'T', "", 2}, {'E', "", 0}, {'F', "late", 0}, {'P', "later", 0}},
         " Starting ...", 2, 2, true, {" a_spec.rb| late|Failed", " a_spec.rb| later|OK"}, 0, 1, 1},
    };
    const bool dark = wxSystemSettings::GetAppearance().IsDark();
    // The shade of every other row depends on the system theme, so the expected colour is chosen
    // the same way.
    const wxColour shaded = dark ? wxColour(31, 31, 31) : wxColour(241, 241, 241);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The record lives for one turn of the loop and is declared before the tab, which
        // DeleteTab removes at the end of the turn.
        TestExecution run;
        RunPanel* tab = AddTab(&run);
        tab->OnExecutionStarted();
        for (const Step& s : c.steps) {
            switch (s.op) {
            case 'T': tab->SetTestCount(s.n); break;
            case 'C': tab->SetCompletedCount(s.n); break;
            case 'S': tab->OnTestStarted("/p/spec/a_spec.rb", s.text); break;
            case 'P': tab->IncrementProgressOk("/p/spec/a_spec.rb", s.text); break;
            case 'F': tab->IncrementProgressFailed("/p/spec/a_spec.rb", s.text); break;
            case 'X': tab->SetStatusText(s.text); break;
            case 'E': tab->OnExecutionEnded(); break;
            case 'Z': Click(tab, RunPanel::ID_STOP); break;
            }
        }
        // GetLabelText strips mnemonic marks, so the '&' in "<b>&x</b>" comes back when the tab
        // has escaped it for the control. The tags are expected as plain text, not as markup.
        EXPECT_EQ(tab->GetStatusLabel()->GetLabelText(), c.label);
        EXPECT_EQ(tab->GetGauge()->GetRange(), c.range);
        EXPECT_EQ(tab->GetGauge()->GetValue(), c.value);
        EXPECT_EQ(tab->GetGauge()->GetForegroundColour(),
                  c.red ? wxColour(214, 61, 56) : wxColour(53, 106, 160));
        StatsListCtrl* list = tab->GetSummaryList();
        // Asserted, not merely expected, because the loop below reads a row of the list for each
        // expected one.
        ASSERT_EQ(list->GetItemCount(), static_cast<int>(c.rows.size()));
        for (size_t i = 0; i < c.rows.size(); ++i) {
            const long row = static_cast<long>(i);
            const wxString text = RowText(list, row);
            EXPECT_EQ(text.BeforeLast('|'), c.rows[i]);
            const wxString duration = text.AfterLast('|');
            double seconds = -1;
            // Started rows show a short real duration; the others "N/A".
            if (duration != "N/A") {
                // ToCDouble reads a decimal point whatever the user's locale is. The bounds are
                // wide, since the steps run at once but the machine may be slow.
                EXPECT_TRUE(duration.ToCDouble(&seconds) && seconds >= 0 && seconds < 30) << duration;
            }
            const bool failed = c.rows[i].EndsWith("Failed");
            // Comparing two booleans checks both directions: a failed row has to be red and a
            // passed row must not be. The next line does the same for the shading, which falls on
            // rows 0, 2, 4 and so on.
            EXPECT_EQ(list->GetItemTextColour(row) == wxColour(255, 0, 0), failed) << i;
            EXPECT_EQ(list->GetItemBackgroundColour(row) == shaded, i % 2 == 0) << i;
        }
        EXPECT_EQ(run.m_tests, c.tests);
        EXPECT_EQ(run.m_passed, c.passed);
        EXPECT_EQ(run.m_failed, c.failed);
        DeleteTab(tab);
    }
}

TEST_F(RunPanelTest, StartedTestsShowMeasuredDurationsOthersNotAvailable)
{
    m_tab->SetTestCount(2);
    m_tab->OnTestStarted("/p/a_spec.rb", "timed");
    // The pause is longer than the 0.1 second lower bound, which leaves room for a coarse clock.
    // The upper bound would also catch a value given in milliseconds, as 150 is far above 10.
    wxMilliSleep(150);
    m_tab->IncrementProgressOk("/p/a_spec.rb", "timed");
    // No start was reported under this name, so there is no time to measure from and the column
    // says so instead of showing zero.
    m_tab->IncrementProgressOk("/p/a_spec.rb", "never started");
    StatsListCtrl* list = m_tab->GetSummaryList();
    double seconds = 0;
    ASSERT_TRUE(list->GetItemText(0, 3).ToCDouble(&seconds));
    EXPECT_GE(seconds, 0.1);
    EXPECT_LT(seconds, 10.0);
    EXPECT_EQ(list->GetItemText(1, 3), "N/A");
}

TEST_F(RunPanelTest, FailureAnimationFollowsTheFirstFailure)
{
    // The first result a failure: the red animation plays.
    m_tab->OnExecutionStarted();
    m_tab->IncrementProgressFailed("/p/a_spec.rb", "x");
    EXPECT_TRUE(m_tab->ShowsFailureAnimation());
    EXPECT_TRUE(m_tab->GetAnimationCtrl()->IsPlaying());

    // A failure after two passes: the red animation stands still.
    TestExecution run;
    // A second tab with its own record is needed, because the first one has already seen its first
    // failure.
    RunPanel* tab = AddTab(&run);
    tab->OnExecutionStarted();
    tab->IncrementProgressOk("/p/a_spec.rb", "a");
    tab->IncrementProgressOk("/p/a_spec.rb", "b");
    tab->IncrementProgressFailed("/p/a_spec.rb", "c");
    EXPECT_TRUE(tab->ShowsFailureAnimation());
    EXPECT_FALSE(tab->GetAnimationCtrl()->IsPlaying());
    EXPECT_EQ(tab->GetGauge()->GetForegroundColour(), wxColour(214, 61, 56));

    tab->SetResultIcon(2);
    EXPECT_EQ(tab->GetResultIconName(), "16_warning.png");
    // A run's end hides the control on a plain tab, so ending it before the next call lets the
    // check below cover the control being shown after the end.
    tab->OnExecutionEnded();
    tab->SetResultIcon(5); // unknown kind: keeps the icon, shows the control
    EXPECT_EQ(tab->GetResultIconName(), "16_warning.png");
    EXPECT_TRUE(tab->GetAnimationCtrl()->IsShown());
    EXPECT_FALSE(tab->GetAnimationCtrl()->IsPlaying());
    DeleteTab(tab);
}

TEST_F(RunPanelTest, OutputViewsAppendAndExport)
{
    // Empty output is accepted and changes nothing, and with no rows the export is an empty string
    // without a heading line.
    m_tab->AppendRawOutput("");
    m_tab->AppendStyledOutput("");
    EXPECT_EQ(m_tab->GetRawView()->GetValue(), "");
    EXPECT_EQ(m_tab->GetStyledOutputText(), "");
    EXPECT_EQ(m_tab->GetResultsAsCsv(), "");

    m_tab->AppendRawOutput("line one\n");
    m_tab->AppendRawOutput("line two\n");
    // GetRawView yields the full text although the Raw page was not opened. The tests on late
    // filling therefore fetch the text control by other means.
    EXPECT_EQ(m_tab->GetRawView()->GetValue(), "line one\nline two\n");

    // Marks repeat on purpose: each pass keeps its own.
    for (int i = 0; i < 3; ++i)
        m_tab->AppendStyledOutput("<font color='green'>v</font>");
    m_tab->AppendStyledOutput("<b>done</b>");
    // The markup is gone and nothing is put between the pieces: three marks and one word give
    // "vvvdone".
    EXPECT_EQ(m_tab->GetStyledOutputText(), "vvvdone");

    // Result 1 is listed as OK and 0 as Failed, and a negative duration means none was measured
    // and is shown as N/A.
    m_tab->AddTestResult("/p/spec/login_spec.rb", "signs \"in\", twice", 1, 1.5);
    m_tab->AddTestResult("/p/spec/login_spec.rb", "caf\xc3\xa9", 0, -1);
    // Text columns are quoted and inner quotes doubled, so "in" becomes ""in"" and the comma stays
    // inside its field. They keep the leading space the list shows, and of the path just the file
    // name remains; the duration is written bare.
    EXPECT_EQ(m_tab->GetResultsAsCsv(), wxString::FromUTF8("\" login_spec.rb\",\" signs \"\"in\"\", twice\",\"OK\",1.5\n"
                                                           "\" login_spec.rb\",\" caf\xc3\xa9\",\"Failed\",N/A\n"));
    // Clearing drops the rows but has to keep the four columns, or later results would have
    // nowhere to go.
    m_tab->ClearResults();
    EXPECT_EQ(m_tab->GetSummaryList()->GetItemCount(), 0);
    EXPECT_EQ(m_tab->GetSummaryList()->GetColumnCount(), 4);
    EXPECT_EQ(m_tab->GetResultsAsCsv(), "");
}

// The longest output the Raw view is given (both streams at their bound)
// fills it a piece at a time once it is opened: the window answers
// meanwhile, and in the end every character is there, those cut across a
// piece's edge and a line longer than a piece included.
TEST_F(RunPanelTest, ALongRawOutputFillsWithoutHoldingTheWindow)
{
    // The euro sign takes three bytes in UTF-8, so this line has 22000 characters but 66000 bytes
    // before its line end.
    const wxString longLine = wxString(L'\u20ac', 22000) + "\n"; // longer than a piece in bytes, cut within a character
    wxString text;
    size_t bytes = 0;
    // Fills with short lines until the 66000 bytes of the long line would bring the total up to
    // twice the bound. Bytes are counted on the UTF-8 form, as the accents and euro signs make it
    // longer than the character count.
    for (int line = 1; bytes + 3 * 22000 < 2 * kShownOutputBytes; ++line) {
        const wxString next =
            wxString::Format(wxString::FromUTF8("# ./spec/\xc3\xa9t\xc3\xa9%d_spec.rb:%d \xe2\x82\xac\n"), line, line);
        bytes += ToUtf8(next).size();
        text += next;
    }
    text += longLine;
    text += "last line";
    m_tab->AppendRawOutput(text);
    auto* views = dynamic_cast<wxNotebook*>(m_tab->GetStyledView()->GetParent());
    ASSERT_NE(views, nullptr);
    // Raw is the second page of the inner notebook. The control is taken from there because asking
    // GetRawView for it would give the filled text and hide whether filling had waited.
    auto* raw = dynamic_cast<wxTextCtrl*>(views->GetPage(1));
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->GetLastPosition(), 0) << "filled before it was seen";
    testsupport::PumpEvents(300); // the window laid out, its tabs where they show

    auto* outputs = dynamic_cast<wxNotebook*>(views->GetParent());
    ASSERT_NE(outputs, nullptr);
    // The meter starts before the clicks, so the time spent opening the page is measured too and
    // not just the filling after it.
    testsupport::StallMeter meter;
    // The outer page comes first, because the tabs of the inner notebook can be clicked once that
    // page shows.
    ASSERT_TRUE(testsupport::ClickNotebookTab(outputs, 1));
    ASSERT_TRUE(testsupport::ClickNotebookTab(views, 1));
    EXPECT_TRUE(m_tab->IsRawViewSelected());
    // The last position is compared with the length in characters, not bytes, and reaching it
    // means the last piece has arrived. The wait itself pumps events, which lets the filling go
    // on.
    ASSERT_TRUE(PumpEventsUntil([&] { return raw->GetLastPosition() >= static_cast<long>(text.length()); }, 20000));
    EXPECT_LT(meter.LongestMs(), testsupport::TimeBound(200.0));
    EXPECT_EQ(raw->GetValue(), text);
    EXPECT_EQ(m_tab->GetRawView()->GetValue(), text);
}

// A long output is laid out when the user opens Test Output, not when the
// run ends, and then whole, its links live; once open, more shows at once.
// A run of thousands of tests puts a mark per test on the Styled page while
// it is looked at: every mark shows, in its colour and order, the page
// wraps them to the view's width, and laying it out never holds the window.
TEST_F(RunPanelTest, ThousandsOfResultMarksShowWithoutHoldingTheWindow)
{
    // With 7 marks and a failure at every third, marks 3 and 6 fail. The alternating row changes
    // colour at each mark, the opposite extreme to the row in which all pass.
    struct Row {
        const char* what;
        int marks;
        int failEvery; // 0: none fails
    } rows[] = {
        {"a few", 7, 3},
        {"all passed", 8000, 0},
        {"a failure now and then", 8000, 97},
        {"passes and failures alternating", 3000, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TestExecution run;
        RunPanel* tab = AddTab(&run);
        testsupport::PumpEvents(50);
        // The styled view sits in the inner notebook, whose parent is the outer one with the Test
        // Output page.
        auto* outputs = dynamic_cast<wxNotebook*>(tab->GetStyledView()->GetParent()->GetParent());
        ASSERT_NE(outputs, nullptr);
        // The page is opened before the first mark, so all marks arrive while it is being looked
        // at and its layout work falls inside the measured time.
        ASSERT_TRUE(testsupport::ClickNotebookTab(outputs, 1));
        ASSERT_TRUE(tab->IsStyledViewSelected());
        wxString expected;
        testsupport::StallMeter meter;
        for (int n = 1; n <= row.marks; ++n) {
            const bool passed = row.failEvery == 0 || n % row.failEvery != 0;
            tab->AppendStyledMark(passed);
            expected += passed ? wxUniChar(0x2713) : wxUniChar(0x2717);
            // Events are let through after each hundred marks, as in a real run where results come
            // in between the window's own work.
            if (n % 100 == 0)
                testsupport::PumpEvents(1);
        }
        // Marks may still be held back at this point. The flush hands them to the page, and the
        // pumping after it gives the layout time to finish before the text is read.
        tab->FlushStyledOutput();
        testsupport::PumpEvents(300);
        EXPECT_LE(meter.LongestMs(), testsupport::TimeBound(200)) << "the marks held the window";
        wxString shown = tab->GetStyledView()->ToText();
        // Line breaks and spaces are not part of the marks, so they are removed and the comparison
        // is about the marks and their order alone.
        shown.Replace("\n", "");
        shown.Replace(" ", "");
        EXPECT_EQ(shown, expected);
        // Wrapped to the view: nothing reaches past its width.
        int width = 0, height = 0;
        tab->GetStyledView()->GetVirtualSize(&width, &height);
        // Thousands of marks on one line would be many times wider than the view; the 20 pixels
        // merely allow for small differences at the edge.
        EXPECT_LE(width, tab->GetStyledView()->GetClientSize().x + 20);
        DeleteTab(tab);
    }
}

TEST_F(RunPanelTest, TheStyledPageIsLaidOutWhenItIsOpened)
{
    wxString lines;
    for (int line = 1; line <= 1000; ++line)
        lines += wxString::Format("line %d\n", line);
    m_tab->AppendStyledOutput(kStyledOutputBlockOpening + lines +
                                  "<a href='solvanta:///p/spec/a_spec.rb:3'>spec/a_spec.rb:3</a>\n</pre>\n",
                              false);
    // Flushing first makes the empty page below meaningful: the text has been handed over, yet a
    // page that is not shown is left without a layout.
    m_tab->FlushStyledOutput();
    testsupport::PumpEvents(300);
    EXPECT_FALSE(m_tab->IsStyledViewSelected());
    EXPECT_EQ(m_tab->GetStyledView()->ToText(), "");

    auto* outputs = dynamic_cast<wxNotebook*>(m_tab->GetStyledView()->GetParent()->GetParent());
    ASSERT_NE(outputs, nullptr);
    ASSERT_TRUE(testsupport::ClickNotebookTab(outputs, 1));
    EXPECT_TRUE(m_tab->IsStyledViewSelected());
    // Opening the page starts the layout, but the text may appear after the click has returned, so
    // the test waits for it.
    ASSERT_TRUE(PumpEventsUntil([&] { return !m_tab->GetStyledView()->ToText().empty(); }, 10000));
    // The block's own line ends around it aside, every line as it was.
    EXPECT_EQ(m_tab->GetStyledView()->ToText().Trim(false).Trim(), lines + "spec/a_spec.rb:3");
    std::vector<wxString> links;
    // Walks the tree of cells, going along siblings in the loop and into children by recursion. It
    // is a std::function because the lambda has to call itself.
    std::function<void(const wxHtmlCell*)> walk = [&](const wxHtmlCell* cell) {
        for (; cell; cell = cell->GetNext()) {
            const wxHtmlLinkInfo* info = cell->GetLink();
            if (info && (links.empty() || links.back() != info->GetHref())) // one per word of the link
                links.push_back(info->GetHref());
            walk(cell->GetFirstChild());
        }
    };
    walk(m_tab->GetStyledView()->GetInternalRepresentation());
    ASSERT_EQ(links, std::vector<wxString>{"solvanta:///p/spec/a_spec.rb:3"});
    m_tab->GetStyledView()->FollowLink(links[0]);
    ASSERT_EQ(m_owner.opened.size(), 1u);
    EXPECT_EQ(m_owner.opened[0], std::make_pair(wxString("/p/spec/a_spec.rb"), 3));

    m_tab->AppendStyledOutput(kStyledOutputBlockOpening + wxString("after\n</pre>\n"), false);
    // With the page open, the flush alone is enough and no events are pumped before the check. The
    // two blocks are expected to be parted by one empty line.
    m_tab->FlushStyledOutput();
    EXPECT_TRUE(m_tab->GetStyledView()->ToText().Trim().EndsWith("spec/a_spec.rb:3\n\nafter"))
        << m_tab->GetStyledView()->ToText().Right(40);
}

// The raw output goes into its text view when the user opens the Raw page.
TEST_F(RunPanelTest, TheRawOutputFillsItsViewWhenItIsOpened)
{
    // Looked up by window name within the tab, which reaches the control itself without causing
    // the output to be filled in.
    auto* raw = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName("text", m_tab));
    ASSERT_NE(raw, nullptr);
    m_tab->AppendRawOutput("line one\n");
    m_tab->AppendRawOutput("line two\n");
    EXPECT_TRUE(raw->IsEmpty());
    testsupport::PumpEvents(300); // the window laid out, its tabs where they show
    auto* views = dynamic_cast<wxNotebook*>(raw->GetParent());
    // Opens Test Output in the outer notebook. That shows the inner one at its Styled page, which
    // must not fill the raw text yet.
    ASSERT_TRUE(views && testsupport::ClickNotebookTab(dynamic_cast<wxNotebook*>(views->GetParent()), 1));
    EXPECT_TRUE(raw->IsEmpty()); // Styled is the page shown
    ASSERT_TRUE(testsupport::ClickNotebookTab(views, 1));
    // A short output is complete when the click returns, so no waiting is needed here, unlike with
    // the long one above.
    EXPECT_EQ(raw->GetValue(), "line one\nline two\n");
    m_tab->AppendRawOutput("line three\n");
    EXPECT_EQ(raw->GetValue(), "line one\nline two\nline three\n");
}

TEST_F(RunPanelTest, FailureNavigationWalksTheErrorLines)
{
    // No failures: the tools stay off and do nothing.
    Click(m_tab, RunPanel::ID_NEXT_FAILURE);
    // With no error lines recorded, marking neither opens an editor nor turns the tools on.
    m_tab->MarkFailuresInEditors();
    EXPECT_TRUE(m_owner.opened.empty());
    EXPECT_FALSE(m_tab->GetToolBar()->GetToolEnabled(RunPanel::ID_NEXT_FAILURE));

    // The walk follows this order and not the file names, so a file can turn up again after
    // another one.
    m_run.m_errorLines = {{"/p/a_spec.rb", 3, ""}, {"/p/b_spec.rb", 8, ""}, {"/p/a_spec.rb", 12, ""}};
    m_tab->MarkFailuresInEditors();
    wxToolBar* tools = m_tab->GetToolBar();
    EXPECT_TRUE(tools->GetToolEnabled(RunPanel::ID_PREV_FAILURE));
    EXPECT_TRUE(tools->GetToolEnabled(RunPanel::ID_NEXT_FAILURE));

    // id, opened location, Prev enabled, Next enabled
    struct Step { int id; wxString path; int line; bool prev, next; } steps[] = {
        {RunPanel::ID_NEXT_FAILURE, "/p/a_spec.rb", 3, false, true},
        {RunPanel::ID_NEXT_FAILURE, "/p/b_spec.rb", 8, true, true},
        {RunPanel::ID_NEXT_FAILURE, "/p/a_spec.rb", 12, true, false},
        {RunPanel::ID_NEXT_FAILURE, "/p/a_spec.rb", 12, true, false}, // Run > Next error once more
        {RunPanel::ID_PREV_FAILURE, "/p/b_spec.rb", 8, true, true},
        {RunPanel::ID_PREV_FAILURE, "/p/a_spec.rb", 3, false, true},
        {RunPanel::ID_PREV_FAILURE, "/p/a_spec.rb", 3, false, true},
    };
    for (const Step& s : steps) {
        // Emptied before each click, so that a size of one proves this click opened exactly one
        // place, including at either end of the list.
        m_owner.opened.clear();
        Click(m_tab, s.id);
        ASSERT_EQ(m_owner.opened.size(), 1u);
        EXPECT_EQ(m_owner.opened[0], std::make_pair(s.path, s.line));
        EXPECT_EQ(tools->GetToolEnabled(RunPanel::ID_PREV_FAILURE), s.prev);
        EXPECT_EQ(tools->GetToolEnabled(RunPanel::ID_NEXT_FAILURE), s.next);
    }

    // Prev first also opens the first failure; with one failure both tools go off.
    for (int id : {RunPanel::ID_PREV_FAILURE, RunPanel::ID_NEXT_FAILURE}) {
        // A fresh record and tab for each tool, as the position must again be before the first
        // failure. With one failure, position 0 is both the first and the last.
        TestExecution run;
        RunPanel* tab = AddTab(&run);
        run.m_errorLines = {{"/p/only_spec.rb", 5, ""}};
        tab->MarkFailuresInEditors();
        m_owner.opened.clear();
        Click(tab, id);
        ASSERT_EQ(m_owner.opened.size(), 1u);
        EXPECT_EQ(m_owner.opened[0], std::make_pair(wxString("/p/only_spec.rb"), 5));
        EXPECT_FALSE(tab->GetToolBar()->GetToolEnabled(RunPanel::ID_PREV_FAILURE));
        EXPECT_FALSE(tab->GetToolBar()->GetToolEnabled(RunPanel::ID_NEXT_FAILURE));
        DeleteTab(tab);
    }
}

TEST_F(RunPanelTest, FailuresAreMarkedInOpenEditorsOnly)
{
    FakeEditorMarks a;
    // The owner knows an editor for this path alone, so the failure in closed_spec.rb finds none
    // and has to be passed over.
    m_owner.editors["/p/a_spec.rb"] = &a;
    a.MarkErrorLine(40); // left from an earlier run
    // Empties the log of calls but leaves the mark on 40, so the stale mark has to be removed by
    // the tab itself.
    a.calls.clear();
    m_run.m_errorLines = {{"/p/a_spec.rb", 3, ""}, {"/p/closed_spec.rb", 8, ""}, {"/p/a_spec.rb", 12, ""}};
    m_tab->MarkFailuresInEditors();
    // Both failures of the open file stay marked (0-based lines); its marks
    // are cleared once, however many failures it has.
    EXPECT_EQ(a.errorLines, (std::vector<int>{2, 11}));
    EXPECT_EQ(a.calls, (std::vector<wxString>{"clear errors", "clear execution", "mark 2", "mark 11"}));
    EXPECT_TRUE(m_owner.opened.empty()); // closed files stay closed
    // Marking does not move the navigation, so the first Next still goes to the first failure.
    EXPECT_EQ(m_tab->GetFailureIndex(), -1);
}

TEST_F(RunPanelTest, RerunAsksForTheRecordedFileOrLine)
{
    // The fake records a file run with line -1 and a folder run with -2.
    struct Case { const char* type; int line; wxString target; int expectedLine; } cases[] = {
        {"test_file", -1, "/p/spec/a_spec.rb", -1},
        {"test_file", 0, "/p/spec/a_spec.rb", -1},
        {"test_case", 14, "/p/spec/a_spec.rb", 14},
        {"test_dir", -1, "/p/spec/checkout", -2},
    };
    for (const auto& c : cases) {
        m_owner.runs.clear();
        m_run.m_executionType = c.type;
        // The recorded type decides which field holds the target: the folder for test_dir, the
        // file for the others. The unused field is emptied so that a mix-up shows.
        const bool folder = m_run.m_executionType == "test_dir";
        m_run.m_filePath = folder ? wxString() : c.target; // a folder run has no file
        m_run.m_folder = folder ? c.target : wxString();
        // For a whole file both -1 and 0 stand for no line and are asked for as -1, while a test
        // case passes its own line, here 14.
        m_run.m_line = c.line;
        Click(m_tab, RunPanel::ID_RERUN);
        ASSERT_EQ(m_owner.runs.size(), 1u);
        EXPECT_EQ(m_owner.runs[0], std::make_pair(c.target, c.expectedLine));
    }
    EXPECT_EQ(m_owner.currentRunTab, m_tab); // the main window opens the new tab
}

TEST_F(RunPanelTest, PauseTogglesThePauseFileUntilTheRunEnds)
{
    // The process object is never launched; an object without a seen end is enough for the tab to
    // treat the run as pausable.
    ExecutionProcess process(&m_run); // a run whose end has not been seen
    m_run.m_process = &process;
    m_run.m_processId = 424242;
    // The file is named after the process id, so 424242 gives "424242.pause" in the runtime
    // folder.
    const wxString pauseFile = GetRuntimeTmpFolder() + "/424242.pause";
    ASSERT_EQ(m_tab->GetPauseFilePath(), pauseFile);
    if (wxFileExists(pauseFile))
        wxRemoveFile(pauseFile); // left by an aborted earlier run

    Click(m_tab, RunPanel::ID_PAUSE);
    EXPECT_TRUE(wxFileExists(pauseFile));
    EXPECT_TRUE(m_tab->GetToolBar()->GetToolState(RunPanel::ID_PAUSE));
    Click(m_tab, RunPanel::ID_PAUSE);
    EXPECT_FALSE(wxFileExists(pauseFile));
    EXPECT_FALSE(m_tab->GetToolBar()->GetToolState(RunPanel::ID_PAUSE));

    // Paused when the run ends: the file goes with it.
    m_tab->TogglePause();
    ASSERT_TRUE(wxFileExists(pauseFile));
    m_tab->OnExecutionEnded();
    EXPECT_FALSE(wxFileExists(pauseFile));
    EXPECT_FALSE(m_tab->GetToolBar()->GetToolState(RunPanel::ID_PAUSE));
    // An ended run is never paused again: its id may come back for another.
    m_tab->TogglePause();
    EXPECT_FALSE(wxFileExists(pauseFile));
    EXPECT_FALSE(m_tab->GetToolBar()->GetToolState(RunPanel::ID_PAUSE));
    // The process is a local that goes before TearDown deletes the tab, so the record must not
    // keep pointing at it.
    m_run.m_process = nullptr;
}

TEST_F(RunPanelTest, StopOfAnEndedRunSignalsNoOneAndLeavesOtherLocks)
{
    // The run ended; its id now names an unrelated live process.
    ExecutionProcess ended(&m_run);
    ASSERT_GT(ended.Launch({"/bin/true"}, 0, nullptr), 0);
    // The end is noticed through the event loop, so without pumping the process would still look
    // like a running one.
    ASSERT_TRUE(PumpEventsUntil([&] { return ended.HasEnded(); }));
    // Started as a group leader, so that the cleanup can reach it by its group. The sleep ends by
    // itself after 30 seconds if the test stops early.
    const long stranger = wxExecute("/bin/sleep 30", wxEXEC_ASYNC | wxEXEC_MAKE_GROUP_LEADER);
    ASSERT_GT(stranger, 0);
    m_run.m_process = &ended;
    // Putting the stranger's id into the record imitates an id that the system has handed out
    // again after the run ended.
    m_run.m_processId = stranger;
    TestExecution other;
    ASSERT_TRUE(m_owner.runLock.TryTake(&other)); // a newer file run holds the lock

    testing::internal::CaptureStdout();
    Click(m_tab, RunPanel::ID_STOP);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("User want to terminate execution: "), std::string::npos);
    // A signal takes a moment to show its effect, so the check that the stranger lives waits a
    // little first.
    wxMilliSleep(100);
    EXPECT_TRUE(IsRunning(stranger));
    // Stop may release the lock for its own run, but here another run holds it, and that hold has
    // to survive.
    EXPECT_EQ(m_owner.runLock.GetHolder(), &other);
    EXPECT_EQ(m_tab->GetStatusLabel()->GetLabelText(), "Stopped");
    EXPECT_FALSE(m_tab->IsExecuting());
    // A negative id addresses the whole process group.
    kill(-stranger, SIGKILL);
    m_run.m_process = nullptr;
}

TEST_F(RunPanelTest, StopKillsTheRunnerAndWhatItStarted)
{
    testsupport::TempDir dir;
    testsupport::MakeDirs(dir.file("bin"));
    testsupport::MakeDirs(dir.file("project/spec"));
    testsupport::WriteBytes(dir.file("project/spec/a_spec.rb"), "it 'waits' do\nend\n");
    // The stub is named rspec and its folder comes first in the search path below, so the executor
    // starts it in place of a real runner. It records the ids of its two sleepers in files and
    // then waits, which keeps it alive until it is stopped.
    const std::string stub = dir.file("bin/rspec");
    // A child in the runner's group, and one that left both its group and
    // its tree, as a browser's crash handler does.
    testsupport::WriteBytes(stub, "#!/bin/sh\nsleep 300 &\necho $! > \"" + dir.file("child") + "\"\n"
                                  "(setsid sh -c 'echo $$ > \"" + dir.file("detached") + "\"; exec sleep 300' &)\n"
                                  "wait\n");
    chmod(stub.c_str(), 0700);
    m_owner.testExecutionPath = dir.wfile("bin") + ":/usr/bin:/bin";
    // The path is set both for the lookup of the runner and in the environment handed to it, as
    // the stub needs the system folders for its own commands.
    m_owner.env.env["PATH"] = m_owner.testExecutionPath;

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::unique_ptr<TestExecution> run(
        RspecExecutor::Instance().ExecuteTest(&m_owner, dir.wfile("project/spec/a_spec.rb"), "", -1));
    ASSERT_NE(run, nullptr);
    // No events are pumped between launch and this line, so nothing about the run is reported
    // before the record has its tab.
    RunPanel* tab = AddTab(run.get());
    tab->OnExecutionStarted();
    ASSERT_TRUE(m_owner.runLock.TryTake(run.get()));
    // The files appear in their own time, so both have to hold an id before they are read.
    ASSERT_TRUE(PumpEventsUntil([&] {
        return !testsupport::ReadBytes(dir.file("child")).empty() && !testsupport::ReadBytes(dir.file("detached")).empty();
    }));
    const long child = std::stol(testsupport::ReadBytes(dir.file("child")));
    const long detached = std::stol(testsupport::ReadBytes(dir.file("detached")));
    const long runner = static_cast<long>(run->m_processId);
    // All three are checked alive first; otherwise their absence after Stop would prove nothing.
    ASSERT_TRUE(IsRunning(runner));
    ASSERT_TRUE(IsRunning(child));
    ASSERT_TRUE(IsRunning(detached));

    Click(tab, RunPanel::ID_STOP);
    EXPECT_FALSE(m_owner.runLock.IsBusy()); // free at once
    EXPECT_EQ(tab->GetStatusLabel()->GetLabelText(), "Stopped");
    EXPECT_TRUE(PumpEventsUntil([&] { return !IsRunning(runner) && !IsRunning(child) && !IsRunning(detached); }));
    // Waited for separately, because the run learns of its runner's end through the event loop,
    // which can be later than the moment the process is gone.
    EXPECT_TRUE(PumpEventsUntil([&] { return run->m_process->HasEnded(); }));
    // Ends both captures and discards what was printed, so that later output reaches the console
    // again.
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    // Once the killed runner has ended the tab shows the run's summary.
    EXPECT_TRUE(tab->GetStatusLabel()->GetLabelText().StartsWith("No test cases found, check test output ("))
        << ToUtf8(tab->GetStatusLabel()->GetLabelText());
    // The end of the run turns off the tools that act on a live process.
    EXPECT_FALSE(tab->GetToolBar()->GetToolEnabled(RunPanel::ID_STOP));
    EXPECT_FALSE(tab->GetToolBar()->GetToolEnabled(RunPanel::ID_PAUSE));
    EXPECT_EQ(m_owner.statusText, "Test execution ended");
    // The tab is deleted while the record is still held by the unique_ptr, which frees it on
    // leaving the test.
    DeleteTab(tab);
}

TEST_F(RunPanelTest, CloseDeletesTheTabAfterItsHandlerAndUnlinksIt)
{
    // An unlaunched process lets the tab count as running, so TogglePause really creates the file
    // that Close must remove.
    ExecutionProcess process(&m_run);
    m_run.m_process = &process;
    m_run.m_processId = 424243;
    const wxString pauseFile = m_tab->GetPauseFilePath();
    m_tab->TogglePause();
    ASSERT_TRUE(wxFileExists(pauseFile));
    ASSERT_TRUE(m_owner.runLock.TryTake(&m_run));
    m_run.m_process = nullptr; // ended: nothing to signal under a made-up id

    Click(m_tab, RunPanel::ID_CLOSE);
    // The command comes from the tab's own toolbar, so the tab must outlive the handler. The lock
    // and the pause file are dealt with at once, but the page goes later, from the event loop.
    EXPECT_EQ(m_notebook->GetPageCount(), 1u); // still there inside the handler
    EXPECT_FALSE(m_owner.runLock.IsBusy());
    EXPECT_FALSE(wxFileExists(pauseFile));
    ASSERT_TRUE(PumpEventsUntil([&] { return m_notebook->GetPageCount() == 0; }));
    // The record outlives its tab here, so both pointers to the tab have to be cleared when it is
    // deleted.
    EXPECT_EQ(m_run.m_runTab, nullptr);
    EXPECT_EQ(m_owner.currentRunTab, nullptr);
    // The object is gone, and the fixture should not keep a stale pointer to it.
    m_tab = nullptr;
}

TEST_F(RunPanelTest, DeletingAnOlderTabKeepsTheCurrentRunTab)
{
    TestExecution newer;
    RunPanel* current = AddTab(&newer);
    ASSERT_EQ(m_owner.currentRunTab, current);
    // The older tab clears its link in its own record, but the owner's current tab is a different
    // one and must be left alone.
    m_notebook->DeletePage(static_cast<size_t>(m_notebook->FindPage(m_tab)));
    EXPECT_EQ(m_run.m_runTab, nullptr);
    EXPECT_EQ(m_owner.currentRunTab, current);
    EXPECT_EQ(newer.m_runTab, current);
    // Deleting the tab that the owner does point to clears that pointer, the counterpart of the
    // check above.
    DeleteTab(current);
    EXPECT_EQ(m_owner.currentRunTab, nullptr);
}
