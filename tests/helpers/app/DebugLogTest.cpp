/*
 * Checks that debug lines reach the sink currently set, and that lines from many threads arrive
 * whole. The sink is shared by the whole program: SetModelDebugSink replaces it and returns the
 * one before, and null selects standard output. Tests must therefore set the sink they rely on,
 * and flush before reading the output.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "helpers/app/DebugLog.h"

TEST(DebugLog, CapturedSinkReceivesEachLineAndRestoresThePreviousOne)
{
    std::vector<std::string> outer;
    std::vector<std::string> inner;
    ModelDebugSink original = SetModelDebugSink([&](const std::string& l) { outer.push_back(l); });
    ModelDebugPrint("first");

    ModelDebugSink previous = SetModelDebugSink([&](const std::string& l) { inner.push_back(l); });
    ModelDebugPrint("second");
    ModelDebugPrint("");
    SetModelDebugSink(previous);
    ModelDebugPrint("third");
    // The sinks capture local vectors by reference, so the original must be back before the test
    // returns.
    SetModelDebugSink(original);

    EXPECT_EQ(outer, (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(inner, (std::vector<std::string>{"second", ""}));
}

TEST(DebugLog, DefaultSinkWritesToStandardOutput)
{
    SetModelDebugSink(nullptr);
    testing::internal::CaptureStdout();
    ModelDebugPrint("parse: a.rb");
    // Must come before the captured text is fetched, or a line still held back would be missed.
    FlushModelDebug();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "parse: a.rb\n");
}

// Report lines and model lines written from many threads at once into a
// stream that is not thread-safe on its own (as when the caller redirects
// standard output into a string) arrive whole, none lost.
TEST(DebugLog, ReportAndModelLinesFromManyThreadsShareOneLock)
{
    SetModelDebugSink(nullptr);
    std::ostringstream captured;
    std::streambuf* saved = std::cout.rdbuf(captured.rdbuf());
    constexpr int kThreads = 8;
    constexpr int kLines = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                const std::string text = std::to_string(t) + ":" + std::to_string(i) + ":" + std::string(40, 'x');
                // Alternates the two printers within each thread, so that they compete for the
                // stream: 8 threads with 400 lines give 1600 of each kind.
                if (i % 2)
                    PrintReportLine("report " + text);
                else
                    ModelDebugPrint("model " + text);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    FlushModelDebug();
    // Puts the buffer back before "captured" is destroyed, and before the ASSERT checks below,
    // which can leave the test early.
    std::cout.rdbuf(saved);

    std::map<std::string, int> counts;
    std::istringstream lines(captured.str());
    for (std::string line; std::getline(lines, line);) {
        const size_t blank = line.find(' ');
        ASSERT_NE(blank, std::string::npos) << line;
        const std::string text = line.substr(blank + 1);
        // The text after the last colon must be exactly 40 characters, so a cut or mixed line
        // shows up here.
        ASSERT_EQ(text.size() - text.rfind(':') - 1, 40u) << line;
        ++counts[line.substr(0, blank)];
    }
    EXPECT_EQ(counts["report"], kThreads * kLines / 2);
    EXPECT_EQ(counts["model"], kThreads * kLines / 2);
}
