// Which pausepoint a traced line fires, and how the lines follow markers.
#include "helpers/values/PausepointList.h"

#include <gtest/gtest.h>

#include <map>

namespace {

std::vector<int> LinesOf(const PausepointList& list)
{
    std::vector<int> lines;
    for (const Pausepoint& p : list.Entries())
        lines.push_back(p.line);
    return lines;
}

} // namespace

TEST(PausepointList, AddKeepsTheLinesSortedAndRemoveTakesOne)
{
    PausepointList list;
    list.Add(20, -1);
    list.Add(3, -1);
    list.Add(12, -1);
    EXPECT_EQ(LinesOf(list), (std::vector<int>{3, 12, 20}));
    EXPECT_TRUE(list.Entries()[1].enabled);
    ASSERT_EQ(list.IndexOfLine(12), 1);
    list.RemoveAt(list.IndexOfLine(12));
    EXPECT_EQ(LinesOf(list), (std::vector<int>{3, 20}));
    EXPECT_EQ(list.IndexOfLine(12), -1);
    list.RemoveAt(7); // out of range: nothing
    EXPECT_EQ(list.Entries().size(), 2u);
}

// The traced line is 1-based and compared with the stored 0-based line as it
// is: a pausepoint fires when the line above it, or any later line, runs.
TEST(PausepointList, ATracedLineFiresTheFirstArmedPausepointAtOrAboveIt)
{
    struct Case {
        const char* what;
        std::vector<int> lines;
        std::vector<int> traced;
        std::vector<int> fired; // line fired per traced line, -1 for none
    } cases[] = {
        {"the line above it", {10}, {10}, {10}},
        {"two lines above: not yet", {10}, {9}, {-1}},
        {"a later line, not fired before", {10}, {30}, {10}},
        {"once per run", {10}, {10, 11, 30}, {10, -1, -1}},
        {"one per traced line, in order", {4, 8}, {20, 21, 22}, {4, 8, -1}},
        {"none", {}, {5}, {-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PausepointList list;
        for (int line : c.lines)
            list.Add(line, -1);
        for (size_t i = 0; i < c.traced.size(); ++i) {
            const int index = list.Fire(c.traced[i]);
            EXPECT_EQ(index < 0 ? -1 : list.Entries()[static_cast<size_t>(index)].line, c.fired[i]) << i;
        }
    }
}

TEST(PausepointList, EnableAllRearmsFiredPausepoints)
{
    PausepointList list;
    list.Add(4, -1);
    list.Add(8, -1);
    EXPECT_EQ(list.Fire(20), 0);
    EXPECT_EQ(list.Fire(20), 1);
    EXPECT_EQ(list.Fire(20), -1);
    list.EnableAll();
    EXPECT_EQ(list.Fire(5), 0);
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
}

// Lines come from the markers: moved by edits, gone with their marker, and
// one per line when deleted lines brought two together.
TEST(PausepointList, RefreshTakesTheLinesOfTheMarkers)
{
    PausepointList list;
    list.Add(3, 100);
    list.Add(12, 101);
    list.Add(20, 102);
    list.Add(25, 103);
    list.Fire(20); // disables the first
    std::map<int, int> markers = {{100, 6}, {101, 2}, {102, 2}};
    const std::vector<int> dropped = list.Refresh([&](int handle) {
        const auto it = markers.find(handle);
        return it == markers.end() ? -1 : it->second;
    });
    EXPECT_EQ(LinesOf(list), (std::vector<int>{2, 6}));
    EXPECT_EQ(dropped, (std::vector<int>{102}));
    EXPECT_EQ(list.Entries()[0].handle, 101);
    EXPECT_FALSE(list.Entries()[1].enabled); // the moved entry keeps its state
}
