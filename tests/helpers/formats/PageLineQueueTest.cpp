/*
 * Feeds lines to PageLineQueue and checks the page that TakePage joins from them. A line equal to
 * the one before it is dropped, and the oldest lines give way once a bound on lines, bytes or
 * words is passed; a note made by the caller's function then leads the page. Clear forgets the
 * lines, the left-out count and the last render time. Times are passed in as plain numbers, so no
 * test has to wait.
 */
#include "helpers/formats/PageLineQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

wxString Note(size_t leftOut)
{
    return wxString::Format("<%zu left out>", leftOut);
}

} // namespace

TEST(PageLineQueue, ALineEqualToThePreviousOneIsDropped)
{
    struct Case {
        std::vector<const char*> lines; // "" stands for Clear
        const char* page;
    } cases[] = {
        {{"a", "a"}, "a"},
        {{"a", "b", "a"}, "aba"},
        {{"a", "b", "b", "b", "c"}, "abc"},
        // After a clear the line shows again.
        {{"a", "", "a"}, "a"},
        {{"a", "b", "", "b", "b"}, "b"},
    };
    for (const auto& c : cases) {
        PageLineQueue queue(Note);
        for (const char* line : c.lines) {
            if (*line)
                queue.Add(line);
            else
                queue.Clear();
        }
        EXPECT_EQ(queue.TakePage(), c.page) << c.page;
    }
}

TEST(PageLineQueue, KeepsTheNewestLinesBehindANote)
{
    PageLineQueue queue(Note, 3);
    for (const char* line : {"1", "2", "3"})
        queue.Add(line);
    EXPECT_EQ(queue.TakePage(), "123");
    EXPECT_EQ(queue.LeftOut(), 0u);

    // TakePage does not empty the queue: 3 is still kept when 4 and 5 arrive, so five lines
    // against a bound of three leave 1 and 2 out, and the page shows 3 again behind the note.
    for (const char* line : {"4", "5"})
        queue.Add(line);
    EXPECT_EQ(queue.LineCount(), 3u);
    EXPECT_EQ(queue.LeftOut(), 2u);
    EXPECT_EQ(queue.TakePage(), "<2 left out>345");

    queue.Clear();
    queue.Add("6");
    EXPECT_EQ(queue.TakePage(), "6");
}

TEST(PageLineQueue, TheDefaultPageHoldsTwoThousandLines)
{
    PageLineQueue queue(Note);
    for (int i = 0; i < 3000; ++i)
        queue.Add(wxString::Format("[%d]", i));
    const wxString page = queue.TakePage();
    EXPECT_TRUE(page.StartsWith("<1000 left out>[1000][1001]")) << page.Left(40);
    EXPECT_TRUE(page.EndsWith("[2999]"));
    // The brackets keep this exact: [1999] is on the page and contains 999, but not with an
    // opening bracket right before it.
    EXPECT_FALSE(page.Contains("[999]"));
}

TEST(PageLineQueue, TracksWhetherLinesWaitToBeShown)
{
    PageLineQueue queue(Note);
    EXPECT_FALSE(queue.HasUnshownLines());
    EXPECT_TRUE(queue.Add("a"));
    EXPECT_TRUE(queue.HasUnshownLines());
    // Taking the page marks its lines as shown but keeps them, so the repeat below is still
    // compared with the line already on the page.
    queue.TakePage();
    EXPECT_FALSE(queue.HasUnshownLines());
    // A dropped repeat brings nothing new.
    EXPECT_FALSE(queue.Add("a"));
    EXPECT_FALSE(queue.HasUnshownLines());
    EXPECT_TRUE(queue.Add("b"));
    queue.Clear();
    EXPECT_FALSE(queue.HasUnshownLines());
    EXPECT_EQ(queue.TakePage(), "");
}

TEST(PageLineQueue, RendersAtMostEveryIntervalAndNeverSoonerThanTenLayouts)
{
    // The wait is the larger of 200 ms and ten times the last layout, less the time since that
    // layout ended, and not below 0. For 0 to 100 at 600 that is 1000 - 500 = 500; for 1000 to
    // 1010 ten times the layout is just 100, so 200 counts.
    struct Case {
        long long start, end; // of the last re-set
        long long now;
        long wait;
    } cases[] = {
        {1000, 1010, 1010, 200}, // a quick layout: the 200 ms interval
        {1000, 1010, 1110, 100},
        {1000, 1010, 1210, 0},
        {1000, 1010, 5000, 0},
        {0, 100, 100, 1000}, // a 100 ms layout: ten times that
        {0, 100, 600, 500},
        {0, 100, 1100, 0},
        {0, 0, 0, 200},
    };
    for (const auto& c : cases) {
        PageLineQueue queue(Note);
        EXPECT_EQ(queue.MillisUntilRender(c.now), 0) << "nothing shown yet";
        queue.RenderDone(c.start, c.end);
        EXPECT_EQ(queue.MillisUntilRender(c.now), c.wait) << c.start << ".." << c.end << " at " << c.now;
        queue.Clear();
        EXPECT_EQ(queue.MillisUntilRender(c.now), 0) << "a cleared page shows its first line at once";
    }
}

// The queue keeps its lines in a compact form: every character comes back
// as it was added, and one added by moving leaves its source empty.
TEST(PageLineQueue, EveryCharacterComesBackAsItWasAdded)
{
    const wxString rows[] = {
        wxString::FromUTF8("gr\xc3\xb6\xc3\x9f" "e \xe2\x9c\x93 \xf0\x9f\x98\x80"),
        wxString(L"\u00ff\u00e9 Latin-1 from stray bytes"),
        wxString(L"a\u0000b", 3), // a NUL inside a line
        wxString(L"\u2400 \ufffd"),
        wxString(),
    };
    for (const bool moved : {false, true}) {
        PageLineQueue queue(Note, 3);
        wxString expected;
        for (const wxString& row : rows) {
            // The sum is a new string, so moving from it leaves rows intact for the expected text
            // below.
            wxString line = row + "\n";
            if (moved) {
                queue.Add(std::move(line));
                EXPECT_TRUE(line.empty());
            } else {
                queue.Add(line);
            }
        }
        // The bound is three lines and there are five rows, so the first two are left out and the
        // page starts with the third.
        for (size_t i = 2; i < std::size(rows); ++i)
            expected += rows[i] + "\n";
        EXPECT_EQ(queue.TakePage(), Note(2) + expected);
    }
}

TEST(PageLineQueue, KeepsNoMoreBytesThanItsBoundButAlwaysTheNewestLine)
{
    struct Case {
        const char* what;
        std::vector<size_t> lines; // each line's length; its text is its index's letter
        size_t maxBytes;
        std::string page;          // the letters of the kept lines
        size_t leftOut;
    } cases[] = {
        {"within the bound", {3, 3, 3}, 9, "abc", 0},
        {"the oldest go first", {3, 3, 3, 3}, 9, "bcd", 1},
        {"a long line pushes out all before it", {3, 3, 20}, 9, "c", 2},
        {"a line longer than the bound stays alone", {20}, 9, "a", 0},
        {"short lines after a long one push it out", {20, 3, 3}, 9, "bc", 1},
    };
    for (const auto& c : cases) {
        PageLineQueue queue(nullptr, 100, c.maxBytes);
        for (size_t n = 0; n < c.lines.size(); ++n)
            queue.Add(wxString(static_cast<char>('a' + n), c.lines[n]));
        std::string letters;
        // Runs of one letter shrink to a single letter, so aaabbbccc reads as abc. With a null
        // note function the page holds nothing but the lines.
        for (const char ch : std::string(queue.TakePage().utf8_str()))
            if (letters.empty() || letters.back() != ch)
                letters += ch;
        EXPECT_EQ(letters, c.page) << c.what;
        EXPECT_EQ(queue.LeftOut(), c.leftOut) << c.what;
    }
}

TEST(PageLineQueue, TheDefaultPageHoldsAtMostHalfAMebibyteOfLongLines)
{
    PageLineQueue queue(Note);
    // The number in front makes each line differ from the one before; equal lines would be dropped
    // as repeats and the bound would not be reached.
    for (int n = 0; n < 2000; ++n)
        queue.Add(wxString::Format("%d ", n) + wxString('x', 8192));
    EXPECT_LE(queue.LineCount() * 8192, PageLineQueue::kMaxBytes);
    // A line is 8192 characters plus a number and a blank, at most 8197, so dividing by 8300 gives
    // a count the queue must reach; fewer lines would mean that it drops more than the bound asks
    // for.
    EXPECT_GE(queue.LineCount(), PageLineQueue::kMaxBytes / 8300);
    EXPECT_LE(queue.TakePage().length(), PageLineQueue::kMaxBytes + 100);
}

TEST(PageLineQueue, CountsTheWordsOfTheTextOutsideTags)
{
    // Tags count as nothing, not as a gap: in the joined row two words in neighbouring tags make
    // one, and the word after the blank makes two. An entity is ordinary word text.
    const struct {
        const char* line;
        size_t words;
    } cases[] = {
        {"", 0},
        {"one", 1},
        {"  a b\tc\n d  ", 4},
        {"<font face='Monospace' size='2'>two words</font>\n<br/>\n", 2},
        {"<b>joined</b><i>across</i> tags", 2},
        {"&#10003;&#10007; &#10003;", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PageLineQueue::CountWords(c.line), c.words) << c.line;
}

TEST(PageLineQueue, KeepsNoMoreWordsThanItsBoundButAlwaysTheNewestLine)
{
    PageLineQueue queue(Note);
    std::string words;
    for (int n = 0; n < 4000; ++n)
        words += "a ";
    for (int n = 0; n < 100; ++n)
        queue.Add(wxString::Format("%d ", n) + words);
    EXPECT_LE(queue.WordCount(), PageLineQueue::kMaxWords);
    // Each line has its number and 4000 single letters, 4001 words, so the bound holds as many
    // whole lines as the division gives, rounded down.
    EXPECT_EQ(queue.LineCount(), PageLineQueue::kMaxWords / 4001);
    EXPECT_EQ(queue.LineCount() + queue.LeftOut(), 100u);
    EXPECT_TRUE(queue.TakePage().EndsWith(wxString("99 ") + words));

    PageLineQueue alone(Note);
    std::string many;
    for (size_t n = 0; n < 2 * PageLineQueue::kMaxWords; ++n)
        many += "w ";
    alone.Add("before");
    alone.Add(many);
    EXPECT_EQ(alone.LineCount(), 1u) << "the newest line stays, however many words it has";
    EXPECT_EQ(alone.WordCount(), 2 * PageLineQueue::kMaxWords);
}
