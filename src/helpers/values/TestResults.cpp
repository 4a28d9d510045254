/*
 * Holds test results and answers whether they passed and what they printed. The pass checks read
 * the flag of each case, not the suite's counts. Outputs go through TestOutputJoiner, which needs
 * AddCase for the cases of a suite and then one EndSuite; a flag shared by these calls decides
 * whether the suite gets an empty line.
 */
#include "helpers/values/TestResults.h"

#include <algorithm>

TestCaseResult::TestCaseResult(const wxString& file, const wxString& name, bool passed,
                               const wxString& output, double seconds)
    : m_passed(passed), m_output(output), m_file(file), m_name(name), m_seconds(seconds)
{
}

TestSuiteResult::TestSuiteResult(int32_t tests, int32_t errors, int32_t failures, double time,
                                 const wxDateTime& timestamp)
    : m_tests(tests), m_errors(errors), m_failures(failures), m_time(time), m_timestamp(timestamp)
{
}

void TestSuiteResult::AddTestCase(const TestCaseResult& testCase) { m_testCases.push_back(testCase); }

bool TestSuiteResult::AllPassed() const
{
    return std::all_of(m_testCases.begin(), m_testCases.end(),
                       [](const TestCaseResult& c) { return c.m_passed; });
}

bool AllTestsPassed(const std::vector<TestSuiteResult>& suites)
{
    return std::all_of(suites.begin(), suites.end(),
                       [](const TestSuiteResult& s) { return s.AllPassed(); });
}

wxString JoinTestOutputs(const std::vector<TestSuiteResult>& suites)
{
    TestOutputJoiner joined;
    for (const TestSuiteResult& suite : suites) {
        for (const TestCaseResult& c : suite.m_testCases)
            joined.AddCase(c.m_output.utf8_string());
        joined.EndSuite();
    }
    return wxString::FromUTF8(joined.Text());
}

void TestOutputJoiner::AddCase(const std::string& output)
{
    if (output.empty())
        return;
    m_text += output;
    m_text += '\n';
    m_suiteHadOutput = true;
}

void TestOutputJoiner::AddCase(std::initializer_list<const std::string*> parts)
{
    size_t size = 0;
    for (const std::string* part : parts)
        size += part->size();
    if (size == 0)
        return;
    // The sizes were summed first so that all-empty parts add no line; the extra byte is for the
    // line feed.
    m_text.reserve(m_text.size() + size + 1);
    for (const std::string* part : parts)
        m_text += *part;
    m_text += '\n';
    m_suiteHadOutput = true;
}

void TestOutputJoiner::EndSuite()
{
    // Outputs "a" and "b" in one suite give "a\nb\n\n", while a silent suite adds nothing.
    if (m_suiteHadOutput)
        m_text += '\n';
    m_suiteHadOutput = false;
}

void TestOutputJoiner::Rewind(size_t size)
{
    // Only shrinks: resize with a larger size would pad the text with null bytes.
    if (size < m_text.size())
        m_text.resize(size);
    m_suiteHadOutput = false;
}
