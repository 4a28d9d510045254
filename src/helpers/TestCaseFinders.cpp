#include "helpers/TestCaseFinders.h"

#include "helpers/FileKinds.h"
#include "helpers/IOUtils.h"
#include "helpers/QuotedHeader.h"
#include "helpers/Utf8.h"

#include <wx/tokenzr.h>

#include <algorithm>
#include <cstring>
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

enum class Verdict { Pass, Found, None };

// One upward scan: `match(offset, line, name)` is asked on each line from the
// last one up: Found ends the scan with `name`, None ends it without a test
// (the caret lies in a block that is no test), Pass moves the offset by
// `step` and goes on. Lines past the regex limit are passed unseen.
template <typename Match>
TestCaseLocation ScanUpwardFor(const wxString& text, int startOffset, int step, Match match)
{
    TestCaseLocation result;
    result.offset = startOffset;
    const std::vector<std::string> lines = SplitTrimmedLines(text);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const Verdict verdict = it->size() <= kMaxRegexLine ? match(result.offset, *it, result.name) : Verdict::Pass;
        if (verdict == Verdict::Found)
            return result;
        if (verdict == Verdict::None) {
            // As if no declaration were found.
            result.name.clear();
            result.offset = startOffset + step * static_cast<int>(lines.size());
            return result;
        }
        result.offset += step;
    }
    return result;
}

// The patterns are tried in order; the first capture group is the name.
TestCaseLocation ScanUpward(const wxString& text, const std::vector<const std::regex*>& patterns,
                            int startOffset, int step)
{
    return ScanUpwardFor(text, startOffset, step, [&](int, const std::string& line, std::string& name) {
        for (const std::regex* re : patterns) {
            std::smatch m;
            if (std::regex_search(line, m, *re)) {
                name = m[1].matched ? m[1].str() : std::string();
                return Verdict::Found;
            }
        }
        return Verdict::Pass;
    });
}

// An RSpec example's first line: `it`, blanks and a quoted description,
// followed by `, metadata do`, by ` do` (either may end in block
// parameters), or by a comma that ends the line because the header goes on
// below. The description is the greedy one of the older patterns, unless
// the quotes form a proper Ruby string, whose content is then the name:
// `it 'x', tag: 'smoke' do` is the example "x".
bool MatchRSpecExample(const std::string& line, std::string& name)
{
    using namespace quotedheader;
    const size_t open = ArgumentStart(line, "it");
    if (open == std::string::npos)
        return false;
    const size_t finalDo = FinalDo(line, true);
    const bool hasDo = finalDo != std::string::npos && finalDo > 0 && IsBlank(line[finalDo - 1]);
    auto commaThenDo = [&](size_t from) {
        const size_t comma = SkipBlanks(line, from);
        return hasDo && comma < line.size() && line[comma] == ',' && comma + 1 < finalDo;
    };
    auto blanksThenDo = [&](size_t from) { return BlanksThenDo(line, from, finalDo); };
    auto commaGoesOn = [&](size_t from) {
        const size_t comma = SkipBlanks(line, from);
        return comma < line.size() && line[comma] == ',' && line.back() == ',';
    };
    auto anyTail = [&](size_t from) { return commaThenDo(from) || blanksThenDo(from) || commaGoesOn(from); };

    if (line[open] != '|') {
        // A proper string: the first unescaped quote of the same kind.
        size_t close = open + 1;
        while (close < line.size() && line[close] != line[open])
            close += line[close] == '\\' ? 2 : 1;
        if (close < line.size() && anyTail(close + 1)) {
            name = line.substr(open + 1, close - open - 1);
            return true;
        }
    }
    return GreedyName(line, open, commaThenDo, name) || GreedyName(line, open, blanksThenDo, name) ||
           GreedyName(line, open, commaGoesOn, name);
}

struct BraceCount {
    int closings = 0; // "}" before any "{" they could close on the line
    int openings = 0; // "{" still open at the end of the line
};

// Braces of a JavaScript line, outside strings and a trailing comment.
BraceCount CountBraces(const std::string& line)
{
    BraceCount count;
    char quote = 0;
    size_t quoteStart = 0;
    BraceCount atQuote;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote != 0) {
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
            // A quote left open at the line's end was no string: count on
            // after it as if it were any character.
            if (quote != 0 && i + 1 >= line.size() && quote != '`') {
                quote = 0;
                count = atQuote;
                i = quoteStart;
            }
        } else if (c == '\'' || c == '"' || c == '`') {
            quote = c;
            quoteStart = i;
            atQuote = count;
        } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
            break;
        } else if (c == '{') {
            ++count.openings;
        } else if (c == '}') {
            if (count.openings > 0)
                --count.openings;
            else
                ++count.closings;
        }
    }
    return count;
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
    return ScanUpwardFor(text, 0, 1, [](int, const std::string& line, std::string& name) {
        return MatchRSpecExample(line, name) ? Verdict::Found : Verdict::Pass;
    });
}

TestCaseLocation FindPytestTestCase(const wxString& text)
{
    static const std::regex method(R"re(^\s*def\s+(test_\w+)\(self\)\s*:\s*$)re");
    return ScanUpward(text, {&method}, 0, 1);
}

TestCaseLocation FindMochaTestCase(const wxString& text)
{
    static const std::regex testIt(R"re(^\s*test\.it\((.*),\s*function\s*\(\s*\)\s*\{\s*$)re");
    // "function ()" as the generated specs write it, and "function()".
    static const std::regex asyncIt(R"re(^\s*it\s*\(\s*(.*),\s*async\s+function\s*\(\s*\)\s*\{\s*$)re");
    static const std::regex plainIt(R"re(^\s*it\s*\(\s*(.*),\s*function\s*\(\s*\)\s*\{\s*$)re");
    return ScanUpward(text, {&testIt, &asyncIt, &plainIt}, 0, 1);
}

TestCaseLocation FindPlaywrightTestCase(const wxString& text)
{
    static const std::regex test(R"re(^\s*test(?:\.only|\.skip|\.fixme|\.fail)?\(\s*(.*),\s*async\s*\(\s*\)\s*=>\s*\{\s*$)re");
    // Blocks that hold tests or run around them: the caret in one of them,
    // outside any test, is in no test.
    static const char* const groups[] = {"test.describe", "test.beforeEach", "test.afterEach", "test.beforeAll",
                                         "test.afterAll"};
    // Closing braces met below, not yet matched by an opening one: a block
    // opened on a line above them ended before the caret.
    int unmatchedClosings = 0;
    bool caretLine = true;
    TestCaseLocation result = ScanUpwardFor(text, 0, 1, [&](int offset, const std::string& line, std::string& name) {
        std::cout << "Line  " << offset << " => |" << line << "|" << std::endl;
        const BraceCount braces = CountBraces(line);
        // The caret on a block's closing line is still in that block.
        const int closings = caretLine ? 0 : braces.closings;
        caretLine = false;
        const int stillOpen = std::max(0, braces.openings - unmatchedClosings);
        unmatchedClosings = std::max(0, unmatchedClosings - braces.openings) + closings;
        if (stillOpen == 0)
            return Verdict::Pass;
        std::smatch m;
        if (std::regex_search(line, m, test)) {
            name = m[1].str();
            return Verdict::Found;
        }
        for (const char* group : groups)
            if (line.compare(0, std::strlen(group), group) == 0)
                return Verdict::None;
        return Verdict::Pass; // a block inside a test, or around the tests
    });
    std::string& name = result.name;
    if (name.size() >= 2 && name.front() == name.back() && (name.front() == '"' || name.front() == '\''))
        name = name.substr(1, name.size() - 2);
    return result;
}

TestCaseLocation FindCucumberScenario(const wxString& text)
{
    // Read from the top, so that doc strings, outlines and their examples
    // tables are known when the caret's line is reached.
    const std::vector<std::string> lines = SplitTrimmedLines(text);
    TestCaseLocation result;
    result.offset = 1 - static_cast<int>(lines.size());
    if (lines.empty())
        return result;
    const int last = static_cast<int>(lines.size()) - 1;
    std::string name;          // of the scenario or outline the line lies in
    int line = -1;             // 0-based line of its keyword, -1: in none
    bool outline = false;
    int examples = -1;         // the outline's current Examples line
    bool headerRowSeen = false;
    std::string docString;     // the open doc string's delimiter
    bool caretOnRow = false;
    auto after = [](const std::string& l, const char* keyword) { return l.substr(std::strlen(keyword)); };
    auto startsWith = [](const std::string& l, const char* keyword) {
        return l.compare(0, std::strlen(keyword), keyword) == 0;
    };
    for (int i = 0; i <= last; ++i) {
        const std::string& l = lines[static_cast<size_t>(i)];
        caretOnRow = false;
        if (!docString.empty()) {
            if (startsWith(l, docString.c_str()))
                docString.clear();
        } else if (startsWith(l, "\"\"\"") || startsWith(l, "```")) {
            docString = l.substr(0, 3);
        } else if (startsWith(l, "Scenario:") || startsWith(l, "Example:")) {
            name = after(l, startsWith(l, "Example:") ? "Example:" : "Scenario:");
            line = i;
            outline = false;
        } else if (startsWith(l, "Scenario Outline:") || startsWith(l, "Scenario Template:")) {
            name = after(l, startsWith(l, "Scenario Outline:") ? "Scenario Outline:" : "Scenario Template:");
            line = i;
            outline = true;
            examples = -1;
        } else if (startsWith(l, "Feature:") || startsWith(l, "Rule:") || startsWith(l, "Background:")) {
            line = -1;
        } else if (outline && line >= 0 && (startsWith(l, "Examples:") || startsWith(l, "Scenarios:"))) {
            examples = i;
            headerRowSeen = false;
        } else if (outline && examples >= 0 && startsWith(l, "|")) {
            // The first row names the columns; each later one is a test.
            caretOnRow = headerRowSeen;
            headerRowSeen = true;
        }
    }
    // A tag line belongs to the scenario below the caret, which is not read.
    if (line < 0 || startsWith(lines.back(), "@"))
        return result;
    result.name = name;
    // The runner, given a row's line, runs that row; given an Examples line,
    // that table's rows; given the outline's line, every row.
    const int target = caretOnRow ? last : (outline && examples >= 0 ? examples : line);
    result.offset = target + 1 - last;
    return result;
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
