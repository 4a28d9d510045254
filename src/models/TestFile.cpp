/*
 * Holds the hook lines and tests that a parse found and hands them out, the tests either merged
 * into the caller's map or as a fresh map of line numbers.
 */
#include "models/TestFile.h"

#include "helpers/text/NumberText.h"

TestFile::~TestFile() = default;

int TestFile::GetBeforeAllLine() const { return m_beforeAllLine; }
int TestFile::GetBeforeEachLine() const { return m_beforeEachLine; }
int TestFile::GetAfterEachLine() const { return m_afterEachLine; }
int TestFile::GetAfterAllLine() const { return m_afterAllLine; }
int TestFile::GetExtraHookLine() const { return m_extraHookLine; }

void TestFile::GetTestCases(std::map<wxString, wxString>& testCases) const
{
    for (const auto& entry : m_testMap)
        testCases[entry.first] = entry.second;
}

std::map<wxString, int> TestFile::GetTestCaseLines() const
{
    std::map<wxString, int> lines;
    // Cutting at the last colon keeps "/a:b/x_spec.rb:12" at 12 although the path has a colon too.
    for (const auto& entry : m_testMap)
        lines[entry.first] = ParseLeadingInteger(entry.second.AfterLast(':'));
    return lines;
}

void TestFile::ResetTestState()
{
    m_testMap.clear();
    // Zero is a valid line index, so -1 marks a missing hook.
    m_extraHookLine = -1;
    m_beforeAllLine = -1;
    m_beforeEachLine = -1;
    m_afterEachLine = -1;
    m_afterAllLine = -1;
}
