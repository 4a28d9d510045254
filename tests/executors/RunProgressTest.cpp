/*
 * Checks the counting, timing and text behind the display of a run's progress. Scripted
 * announcements, starts and finishes go through RunProgress and, in the counter checks, on to an
 * attached TestExecution that counts along. Times are passed in as milliseconds, so durations can
 * be checked exactly and without waiting. Padding, the label rules and the clock are checked on
 * their own.
 */
#include "executors/RunProgress.h"
#include "executors/TestExecution.h"

#include <gtest/gtest.h>

#include <vector>

TEST(RunProgress, PadRightFillsBytesUpToTheWidth)
{
    struct Case { std::string text; int width; std::string padded; } cases[] = {
        {"abc", 6, "abc   "},
        {"abcdef", 6, "abcdef"},
        {"abcdefg", 6, "abcdefg"}, // longer stays whole
        {"", 3, "   "},
        {"x", 0, "x"},
        {"x", -4, "x"},
        {"\xc3\xa9", 4, "\xc3\xa9  "}, // counted in bytes, not characters
    };
    for (const auto& c : cases)
        EXPECT_EQ(PadRight(c.text, c.width), c.padded) << c.text << " " << c.width;
}

TEST(RunProgress, MessageSequencesMoveCountersRangeAndRecord)
{
    // Each step: 'T' SetTestCount(n), 'S' start, 'P' pass, 'F' failure,
    // 'C' SetCompletedCount(n). The run record counts along.
    struct Step { char op; int n; };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        // The range is the gauge's upper end and can differ from the total. It starts at 1, and a
        // completed count sets it anew: after 'T' 5 and 'C' 2 it is 2, and the pass lifts
        // completed and range to 3 while the total stays 5.
        int total, completed, range;
        // The record counts a test when it starts, not when it ends, so the row with four passes
        // and no 'S' expects 0 tests but 4 passed.
        int tests, passed, failed;
        bool failure;
    } cases[] = {
        {"nothing yet", {}, 0, 0, 1, 0, 0, 0, false},
        {"three announced, one passes", {{'T', 3}, {'S', 0}, {'P', 0}}, 3, 1, 3, 1, 1, 0, false},
        {"a fourth pass raises the total", {{'T', 3}, {'P', 0}, {'P', 0}, {'P', 0}, {'P', 0}}, 4, 4, 4, 0, 4, 0,
         false},
        {"file run before START counts up from 0", {{'S', 0}, {'F', 0}}, 1, 1, 1, 1, 0, 1, true},
        {"hostile negative START", {{'T', -7}}, 0, 0, 0, 0, 0, 0, false},
        {"negative completed count", {{'T', 2}, {'C', -1}}, 2, 0, 0, 0, 0, 0, false},
        {"end of run fills the gauge", {{'T', 1}, {'P', 0}, {'T', 5}, {'C', 5}}, 5, 5, 5, 0, 1, 0, false},
        {"completed above total raises it", {{'T', 2}, {'C', 6}}, 6, 6, 6, 0, 0, 0, false},
        // A pass after a smaller completed count never leaves the bar's value
        // beyond its range.
        {"pass after completed below total", {{'T', 5}, {'C', 2}, {'P', 0}}, 5, 3, 3, 0, 1, 0, false},
    };
    for (const auto& c : cases) {
        TestExecution run;
        RunProgress progress;
        progress.SetExecution(&run);
        for (const Step& s : c.steps) {
            switch (s.op) {
            case 'T': progress.SetTestCount(s.n); break;
            case 'C': progress.SetCompletedCount(s.n); break;
            case 'S': progress.TestStarted("a_spec.rb", "works", 100000); break;
            case 'P': progress.TestFinished("a_spec.rb", "works", true, 101000); break;
            case 'F': progress.TestFinished("a_spec.rb", "works", false, 101000); break;
            }
        }
        SCOPED_TRACE(c.name);
        EXPECT_EQ(progress.GetTotal(), c.total);
        EXPECT_EQ(progress.GetCompleted(), c.completed);
        EXPECT_EQ(progress.GetRange(), c.range);
        // This must hold in each row, also where the range is 0.
        EXPECT_LE(progress.GetValue(), progress.GetRange());
        EXPECT_EQ(run.m_tests, c.tests);
        EXPECT_EQ(run.m_passed, c.passed);
        EXPECT_EQ(run.m_failed, c.failed);
        EXPECT_EQ(progress.HasFailure(), c.failure);
    }
}

TEST(RunProgress, StartLineIsPaddedPrefixAndName)
{
    RunProgress progress;
    progress.SetTestCount(3);
    // The prefix fills 24 characters: " Running 1 of 3" has 15 and gets 9 blanks. The number shown
    // is the completed count plus one.
    EXPECT_EQ(progress.TestStarted("a_spec.rb", "signs in", 50000), " Running 1 of 3         signs in");
    progress.TestFinished("a_spec.rb", "signs in", true, 51000);
    // Names are text: nothing in them is interpreted.
    EXPECT_EQ(progress.TestStarted("a_spec.rb", "<b>&amp; 100%", 52000), " Running 2 of 3         <b>&amp; 100%");
    progress.SetTestCount(123456);
    // Still test 2, because the start before it was never finished and a start alone does not move
    // the number. The prefix now has 20 characters and gets 4 blanks.
    EXPECT_EQ(progress.TestStarted("a_spec.rb", "x", 53000), " Running 2 of 123456    x");
    progress.SetCompletedCount(99999);
    // A new total leaves the completed count at 99999, so the next start shows 100000 and the
    // prefix grows to 29 characters.
    progress.SetTestCount(1234567890);
    // A prefix longer than the field stays whole.
    EXPECT_EQ(progress.TestStarted("a_spec.rb", "y", 54000), " Running 100000 of 1234567890y");
}

TEST(RunProgress, DurationRunsFromTheFirstStartOfTheSameTest)
{
    RunProgress progress;
    progress.SetTestCount(4);
    progress.TestStarted("/p/a_spec.rb", "repeats", 10000);
    progress.TestStarted("/p/a_spec.rb", "repeats", 14000); // a repeated example
    // The second start does not replace the first: 16500 - 10000 gives 6.5 seconds, where the
    // later start would give 2.5.
    EXPECT_FLOAT_EQ(progress.TestFinished("/p/a_spec.rb", "repeats", true, 16500), 6.5f);
    // Finishing does not forget the start, so a second finish is again measured from 10000.
    EXPECT_FLOAT_EQ(progress.TestFinished("/p/a_spec.rb", "repeats", false, 17000), 7.0f);
    // The key is file and name joined: another file's test has no start.
    EXPECT_LT(progress.TestFinished("/p/b_spec.rb", "repeats", true, 17000), 0.0f);
    // A negative duration tells the caller that no start is known, which 0 could not, being a
    // possible duration.
    EXPECT_LT(progress.TestFinished("/p/a_spec.rb", "never started", true, 17000), 0.0f);
    EXPECT_EQ(progress.StartTimeCount(), 1u); // looking up adds nothing
}

// Two labels hold their place: "Stopped" against exactly "Done", and a summary beginning with
// "Done:" against "Finishing ...". In the other rows the next label replaces the current one, also
// where only the case differs or another word precedes the colon.
TEST(RunProgress, LabelKeepRules)
{
    struct Case { const char* current; const char* next; bool keeps; } cases[] = {
        {"Stopped", "Done", true},
        {"Stopped", "Done: 3 tests, 1 failed", false},
        {"Stopped", "done", false},
        {"Done: 3 tests", "Finishing ...", true},
        {"Done: 3 tests", "Running 1 of 3", false},
        {"Done", "Finishing ...", false}, // no colon: not a summary
        {"Running 1 of 3", "Finishing ...", false},
        {"Running 1 of 3", "Done", false},
        {"Fertig: 3", "Finishing ...", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunProgress::KeepsLabel(c.current, c.next), c.keeps) << c.current << " <- " << c.next;
}

TEST(RunProgress, ClockReadsMillisecondsSinceTheEpoch)
{
    // Any date after 2020 proves the unit and the epoch.
    EXPECT_GT(RunProgress::ReadClock(), 1577836800000LL);
}
