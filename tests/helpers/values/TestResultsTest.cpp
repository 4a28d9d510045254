/*
 * Checks the value types that hold a test run and the two functions that sum it up. Cases are
 * added to a suite by copy and in order; a list of suites is then reduced to one passed-or-not
 * answer and to one joined output text. Most tables build their suites with a small helper, so a
 * row needs to give just the flag and output of each case.
 */
#include <gtest/gtest.h>

#include "helpers/values/TestResults.h"

namespace {

// Numbers the cases from 1. The error and failure counts stay 0 even when a case fails, so
// AllPassed has to go by the flags of the cases.
TestSuiteResult Suite(std::initializer_list<std::pair<bool, const char*>> cases)
{
    TestSuiteResult suite(static_cast<int32_t>(cases.size()), 0, 0, 1.0);
    int i = 0;
    for (const auto& [passed, output] : cases)
        suite.AddTestCase(TestCaseResult("spec/a_spec.rb", wxString::Format("case %d", ++i), passed, output, 0.5));
    return suite;
}

} // namespace

TEST(TestResults, ConstructorsKeepTheirArguments)
{
    const TestCaseResult c("spec/login_spec.rb", "signs in", false, "expected true", 2.5);
    EXPECT_EQ(c.m_file, "spec/login_spec.rb");
    EXPECT_EQ(c.m_name, "signs in");
    EXPECT_FALSE(c.m_passed);
    EXPECT_EQ(c.m_output, "expected true");
    EXPECT_DOUBLE_EQ(c.m_seconds, 2.5);

    const TestSuiteResult s(5, 1, 2, 3.25);
    EXPECT_EQ(s.m_tests, 5);
    EXPECT_EQ(s.m_errors, 1);
    EXPECT_EQ(s.m_failures, 2);
    EXPECT_DOUBLE_EQ(s.m_time, 3.25);
    // The timestamp is no constructor argument and stays invalid until it is set.
    EXPECT_FALSE(s.m_timestamp.IsValid());
    EXPECT_TRUE(s.m_testCases.empty());
}

TEST(TestResults, AddTestCaseKeepsOrderAndCopies)
{
    TestSuiteResult suite(2, 0, 0, 0.0);
    TestCaseResult c("a.py", "first", true, "", 0.1);
    suite.AddTestCase(c);
    c.m_name = "second";
    suite.AddTestCase(c);
    // Changing the object after it was added must not reach the suite, which holds copies.
    c.m_name = "changed later";
    ASSERT_EQ(suite.m_testCases.size(), 2u);
    EXPECT_EQ(suite.m_testCases[0].m_name, "first");
    EXPECT_EQ(suite.m_testCases[1].m_name, "second");
}

TEST(TestResults, AllPassed)
{
    struct Case {
        const char* what;
        std::vector<TestSuiteResult> suites;
        bool expected;
    };
    // Having nothing to fail counts as passed, both for no suites and for a suite without cases.
    const std::vector<Case> cases = {
        {"no suites", {}, true},
        {"one suite without test cases", {Suite({})}, true},
        {"all passed", {Suite({{true, ""}, {true, "x"}}), Suite({{true, ""}})}, true},
        {"one failure in the last suite", {Suite({{true, ""}}), Suite({{true, ""}, {false, ""}})}, false},
        {"one failure in the first suite", {Suite({{false, ""}}), Suite({})}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AllTestsPassed(c.suites), c.expected) << c.what;

    EXPECT_TRUE(Suite({}).AllPassed());
    EXPECT_FALSE(Suite({{true, ""}, {false, ""}}).AllPassed());
}

TEST(TestResults, JoinTestOutputs)
{
    struct Case {
        const char* what;
        std::vector<TestSuiteResult> suites;
        wxString expected;
    };
    // Each non-empty output gets a line end, and each suite that wrote something gets one more:
    // "A\nB\n" plus "\n", then "C\n" plus "\n".
    const std::vector<Case> cases = {
        {"empty line between suites and at the end",
         {Suite({{true, "A"}, {true, ""}, {false, "B"}}), Suite({{true, "C"}})},
         "A\nB\n\nC\n\n"},
        {"suite without output adds nothing", {Suite({{true, "A"}}), Suite({{true, ""}}), Suite({{true, "C"}})},
         "A\n\nC\n\n"},
        {"no output at all", {Suite({{true, ""}}), Suite({})}, ""},
        {"no suites", {}, ""},
        {"multi-line output kept as it is", {Suite({{false, "line 1\nline 2"}})}, "line 1\nline 2\n\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoinTestOutputs(c.suites), c.expected) << c.what;
}
