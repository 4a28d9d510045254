/*
 * Checks that debug sinks can be nested and put back, and that lines go to standard output when no
 * sink is set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/DebugLog.h"

TEST(DebugLog, CapturedSinkReceivesEachLineAndRestoresThePreviousOne)
{
    std::vector<std::string> outer;
    std::vector<std::string> inner;
    ModelDebugSink original = SetModelDebugSink([&](const std::string& l) { outer.push_back(l); });
    ModelDebugPrint("first");

    // Setting a sink returns the one it replaces, so handing the results back in reverse order
    // unwinds the nesting.
    ModelDebugSink previous = SetModelDebugSink([&](const std::string& l) { inner.push_back(l); });
    ModelDebugPrint("second");
    ModelDebugPrint("");
    SetModelDebugSink(previous);
    ModelDebugPrint("third");
    SetModelDebugSink(original);

    EXPECT_EQ(outer, (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(inner, (std::vector<std::string>{"second", ""}));
}

TEST(DebugLog, DefaultSinkWritesToStandardOutput)
{
    SetModelDebugSink(nullptr);
    testing::internal::CaptureStdout();
    ModelDebugPrint("parse: a.rb");
    // Flushing before the capture is read makes buffered text count.
    FlushModelDebug();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "parse: a.rb\n");
}
