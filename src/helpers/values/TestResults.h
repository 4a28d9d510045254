#pragma once
// What a run keeps of a JUnit-style result file: one TestSuiteResult per
// suite with its TestCaseResults, plus the two questions the end of a run
// asks of them.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>
#include <wx/datetime.h>
#include <wx/string.h>

class TestCaseResult {
public:
    TestCaseResult(const wxString& file, const wxString& name, bool passed, const wxString& output,
                   double seconds);

    bool m_passed;      // neither a failure nor an error
    wxString m_output;  // captured output with failure and error texts appended
    wxString m_file;
    wxString m_name;
    double m_seconds;
};

class TestSuiteResult {
public:
    TestSuiteResult(int32_t tests, int32_t errors, int32_t failures, double time,
                    const wxDateTime& timestamp = wxInvalidDateTime);

    void AddTestCase(const TestCaseResult& testCase);
    // True when every test case passed, and for a suite without test cases.
    bool AllPassed() const;

    int32_t m_tests;
    int32_t m_errors;
    int32_t m_failures;
    double m_time;
    wxDateTime m_timestamp; // invalid unless the producer knows the start time
    std::vector<TestCaseResult> m_testCases;
};

bool AllTestsPassed(const std::vector<TestSuiteResult>& suites);

// The non-empty outputs, one per line, with an empty line after each suite
// that had any output; empty when no test case wrote anything.
wxString JoinTestOutputs(const std::vector<TestSuiteResult>& suites);

// The same text made case by case as UTF-8, so that a long report's outputs
// need not be kept in its cases first.
class TestOutputJoiner {
public:
    void AddCase(const std::string& output);
    // A case whose output is these texts one after the other, joined here
    // without a copy of their whole: a failure's text may be megabytes.
    void AddCase(std::initializer_list<const std::string*> parts);
    void EndSuite();
    std::string& Text() { return m_text; }
    // Back to the text as it was at `size` bytes, between suites: what a
    // report that turned out broken had added is taken back.
    void Rewind(size_t size);

private:
    std::string m_text;
    bool m_suiteHadOutput = false;
};
