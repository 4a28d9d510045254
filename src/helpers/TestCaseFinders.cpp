#include "helpers/TestCaseFinders.h"

#include "helpers/FileKinds.h"
#include "helpers/IOUtils.h"
#include "helpers/Utf8.h"

#include <wx/tokenzr.h>

#include <iostream>
#include <regex>
#include <vector>

namespace {

// std::regex recurses per character: longer lines are never matched.
constexpr size_t kMaxRegexLine = 4096;

std::vector<std::string> SplitTrimmedLines(const wxString& text)
{
    std::vector<std::string> lines = SplitByteLines(ToUtf8(text));
    for (std::string& line : lines)
        TrimInPlace(line);
    return lines;
}

// One upward scan. `patterns` are tried in order on each line; `step` is
// added to the offset for every line passed without a match. `visit` sees
// each line before its patterns are tried.
template <typename Visit>
TestCaseLocation ScanUpward(const wxString& text, const std::vector<const std::regex*>& patterns,
                            int startOffset, int step, Visit visit)
{
    TestCaseLocation result;
    result.offset = startOffset;
    const std::vector<std::string> lines = SplitTrimmedLines(text);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        visit(result.offset, *it);
        if (it->size() <= kMaxRegexLine) {
            for (const std::regex* re : patterns) {
                std::smatch m;
                if (std::regex_search(*it, m, *re)) {
                    result.name = m[1].matched ? m[1].str() : std::string();
                    return result;
                }
            }
        }
        result.offset += step;
    }
    return result;
}

TestCaseLocation ScanUpward(const wxString& text, const std::vector<const std::regex*>& patterns,
                            int startOffset, int step)
{
    return ScanUpward(text, patterns, startOffset, step, [](int, const std::string&) {});
}

} // namespace

std::string& TrimInPlace(std::string& s)
{
    static const char* const kBlanks = " \t\n\v\f\r";
    s.erase(s.find_last_not_of(kBlanks) + 1);
    s.erase(0, s.find_first_not_of(kBlanks));
    return s;
}

TestCaseLocation FindRSpecTestCase(const wxString& text)
{
    static const std::regex withMetadata(R"re(^\s*it\s+['|"](.*)['|"]\s*,(.*)\s+do\s*$)re");
    static const std::regex plain(R"re(^\s*it\s+['|"](.*)['|"]\s+do\s*$)re");
    return ScanUpward(text, {&withMetadata, &plain}, 0, 1);
}

TestCaseLocation FindPytestTestCase(const wxString& text)
{
    static const std::regex method(R"re(^\s*def\s+(test_\w+)\(self\)\s*:\s*$)re");
    return ScanUpward(text, {&method}, 0, 1);
}

TestCaseLocation FindMochaTestCase(const wxString& text)
{
    static const std::regex testIt(R"re(^\s*test\.it\((.*),\s*function\s*\(\s*\)\s*\{\s*$)re");
    static const std::regex asyncIt(R"re(^\s*it\s*\(\s*(.*),\s*async\s+function\(\s*\)\s*\{\s*$)re");
    static const std::regex plainIt(R"re(^\s*it\s*\(\s*(.*),\s*function\(\s*\)\s*\{\s*$)re");
    return ScanUpward(text, {&testIt, &asyncIt, &plainIt}, 0, 1);
}

TestCaseLocation FindPlaywrightTestCase(const wxString& text)
{
    static const std::regex test(R"re(^\s*test\(\s*(.*),\s*async\s*\(\s*\)\s*=>\s*\{\s*$)re");
    TestCaseLocation result = ScanUpward(text, {&test}, 0, 1, [](int offset, const std::string& line) {
        std::cout << "Line  " << offset << " => |" << line << "|" << std::endl;
    });
    std::string& name = result.name;
    if (name.size() >= 2 && name.front() == name.back() && (name.front() == '"' || name.front() == '\''))
        name = name.substr(1, name.size() - 2);
    return result;
}

TestCaseLocation FindCucumberScenario(const wxString& text)
{
    static const std::regex scenario(R"re(^\s*Scenario:(.*)\s*$)re");
    return ScanUpward(text, {&scenario}, 1, -1);
}

TestCaseLocation FindTestCaseName(const wxString& filePath, const wxString& text)
{
    if (IsRSpecFile(filePath))
        return FindRSpecTestCase(text);
    if (IsPythonTestFile(filePath))
        return FindPytestTestCase(text);
    if (IsJavaScriptTestFile(filePath))
        return FindMochaTestCase(text);
    if (IsTypeScriptTestFile(filePath))
        return FindPlaywrightTestCase(text);
    if (IsFeatureFile(filePath))
        return FindCucumberScenario(text);
    TestCaseLocation none;
    none.offset = -1;
    return none;
}

TestCaseReference ParseTestCaseReference(const wxString& payload)
{
    wxString rest = payload;
    rest.Replace("\"file_path\":", "");
    rest.Replace("\"test_case\":", "");

    const int first = rest.Find('"');
    rest = first == wxNOT_FOUND ? wxString() : rest.Mid(first + 1);
    const int last = rest.Find('"', true);
    rest = last == wxNOT_FOUND ? wxString() : rest.Left(last);

    wxStringTokenizer tokens(rest, "\",");
    TestCaseReference ref;
    ref.filePath = ToUtf8(tokens.GetNextToken());
    if (!tokens.HasMoreTokens()) {
        ref.testCase = "Selected Test Case";
    } else {
        const wxString next = tokens.GetNextToken();
        ref.testCase = next.empty() ? std::string("Selected Test Case might contain unicode") : ToUtf8(next);
    }
    return ref;
}
