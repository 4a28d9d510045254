#include "helpers/code/TestCaseFinders.h"

#include "helpers/files/FileKinds.h"
#include "helpers/files/IOUtils.h"
#include "helpers/code/JavaScriptString.h"
#include "helpers/code/QuotedHeader.h"
#include "helpers/code/RegexLiteral.h"
#include "helpers/text/Utf8.h"

#include <wx/tokenzr.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iostream>
#include <limits>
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

// A line that opens an example group or an example of any form: a
// declaring word, an argument list and a final "do".
bool IsRSpecDeclaration(const std::string& line)
{
    static const char* const kWords[] = {
        "describe", "context",  "feature",  "example_group", "shared_examples", "shared_examples_for",
        "shared_context", "xdescribe", "fdescribe", "xcontext", "fcontext", "it", "specify", "example",
        "scenario", "its", "xit", "fit", "focus", "xspecify", "fspecify", "xexample", "fexample", "xscenario"};
    const size_t start = line.compare(0, 6, "RSpec.") == 0 ? 6 : 0;
    for (const char* word : kWords) {
        const size_t end = start + std::strlen(word);
        if (line.compare(start, end - start, word) == 0 && end < line.size() &&
            (quotedheader::IsBlank(line[end]) || line[end] == '('))
            return quotedheader::FinalDo(line, true) != std::string::npos;
    }
    return false;
}

struct BraceCount {
    int closings = 0; // "}" before any "{" they could close on the line
    int openings = 0; // "{" still open at the end of the line
    size_t codeEnd = std::string::npos; // where a trailing comment starts
};

// Whether the "/" at line[at] starts a regular expression literal: it
// stands where a value is expected (at the line's start, after an operator,
// an opening bracket or a keyword such as `return`), not after a value,
// where it divides, and the literal closes on the line.
bool StartsRegexLiteral(const std::string& line, size_t at)
{
    size_t before = at;
    while (before > 0 && quotedheader::IsBlank(line[before - 1]))
        --before;
    bool valueExpected = before == 0 || std::strchr("(,=:[!&|?{};+-*%<>~^", line[before - 1]) != nullptr;
    if (!valueExpected) {
        size_t word = before;
        while (word > 0 && (std::isalnum(static_cast<unsigned char>(line[word - 1])) || line[word - 1] == '_' ||
                            line[word - 1] == '$'))
            --word;
        const std::string keyword = line.substr(word, before - word);
        for (const char* k : {"return", "typeof", "case", "in", "of", "void", "yield", "await", "delete", "throw"})
            valueExpected = valueExpected || keyword == k;
    }
    return valueExpected && ScanRegexLiteral(line, at).closed;
}

// Braces (or other pairs: "(" and ")") of a JavaScript line, outside
// strings, regular expression literals and comments.
BraceCount CountBraces(const std::string& line, char opening = '{', char closing = '}')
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
            count.codeEnd = i;
            break;
        } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '*') {
            // A comment closed on the line is passed; one left open ends
            // the line's code.
            const size_t close = line.find("*/", i + 2);
            if (close == std::string::npos) {
                count.codeEnd = i;
                break;
            }
            i = close + 1;
        } else if (c == '/' && StartsRegexLiteral(line, i)) {
            // Braces and quotes in a regular expression literal are its
            // text: /\}/ closes no block.
            i = ScanRegexLiteral(line, i).end;
        } else if (c == opening) {
            ++count.openings;
        } else if (c == closing) {
            if (count.openings > 0)
                --count.openings;
            else
                ++count.closings;
        }
    }
    return count;
}

// --- Python ---------------------------------------------------------------

// Columns of a line's indentation (a tab goes to the next multiple of 8, as
// Python counts it); -1 for a line that is blank or only a comment.
int PythonIndent(const std::string& line)
{
    int column = 0;
    for (char c : line) {
        if (c == ' ')
            ++column;
        else if (c == '\t')
            column = (column / 8 + 1) * 8;
        else if (c == '\f' || c == '\r')
            continue;
        else
            return c == '#' ? -1 : column;
    }
    return -1;
}

bool StartsWithWord(const std::string& line, const char* word)
{
    const size_t n = std::strlen(word);
    return line.compare(0, n, word) == 0 && line.size() > n && (line[n] == ' ' || line[n] == '\t');
}

// --- JavaScript -------------------------------------------------------------

struct OpenBlock {
    std::string line; // trimmed
    int offset;       // lines above the last line
};

// The lines that open the blocks still open at the last line, innermost
// first. The caret on a block's closing line is still in that block.
std::vector<OpenBlock> OpenJavaScriptBlocks(const std::vector<std::string>& lines, bool echo)
{
    std::vector<OpenBlock> open;
    // Closing braces met below, not yet matched by an opening one: a block
    // opened on a line above them ended before the caret.
    int unmatchedClosings = 0;
    const int last = static_cast<int>(lines.size()) - 1;
    for (int i = last; i >= 0; --i) {
        const std::string& line = lines[static_cast<size_t>(i)];
        if (echo)
            std::cout << "Line  " << last - i << " => |" << line << "|" << std::endl;
        const BraceCount braces = CountBraces(line);
        const int closings = i == last ? 0 : braces.closings;
        const int stillOpen = std::max(0, braces.openings - unmatchedClosings);
        unmatchedClosings = std::max(0, unmatchedClosings - braces.openings) + closings;
        if (stillOpen > 0)
            open.push_back({line, last - i});
    }
    return open;
}

// When the line calls one of `callees` (`it`, `test.describe.only` ...):
// the index of its first argument; npos otherwise.
size_t CallArgument(const std::string& line, std::initializer_list<const char*> callees)
{
    for (const char* callee : callees) {
        const size_t n = std::strlen(callee);
        if (line.compare(0, n, callee) != 0)
            continue;
        const size_t paren = quotedheader::SkipBlanks(line, n);
        if (paren < line.size() && line[paren] == '(')
            return quotedheader::SkipBlanks(line, paren + 1);
    }
    return std::string::npos;
}

enum class BlockKind { Other, Test, Group, Stop };

struct Block {
    BlockKind kind = BlockKind::Other;
    std::string written; // the title as written, quotes included
    std::string title;   // its value; a group without a title has none
    bool titled = false;
    bool byLine = false; // the title is made when the file runs
};

// A call whose first argument is a plain string literal followed by a
// tail that `accepts(line, end)` takes: the block `kind` with that title;
// else Stop.
template <typename Accepts>
Block TitledCallWith(const std::string& line, size_t argument, BlockKind kind, Accepts accepts)
{
    Block block;
    size_t end = 0;
    if (line.size() <= kMaxRegexLine && ReadJavaScriptString(line, argument, block.title, end) &&
        accepts(line, end)) {
        block.kind = kind;
        block.written = line.substr(argument, end - argument);
        block.titled = true;
    } else {
        block.kind = BlockKind::Stop;
    }
    return block;
}

Block TitledCall(const std::string& line, size_t argument, BlockKind kind, const std::regex& tail)
{
    return TitledCallWith(line, argument, kind, [&tail](const std::string& text, size_t end) {
        return std::regex_search(text.begin() + static_cast<std::ptrdiff_t>(end), text.end(), tail);
    });
}

// A describe block: titled by a plain literal, or without a title.
Block GroupCall(const std::string& line, size_t argument)
{
    static const std::regex titleThenMore(R"re(^\s*,)re");
    if (argument < line.size() && line[argument] != '\'' && line[argument] != '"' && line[argument] != '`') {
        Block untitled;
        untitled.kind = line.compare(argument, 1, ")") == 0 || line.compare(argument, 5, "async") == 0 ||
                                line.compare(argument, 8, "function") == 0 || line.compare(argument, 1, "(") == 0
                            ? BlockKind::Group
                            : BlockKind::Stop;
        return untitled;
    }
    return TitledCall(line, argument, BlockKind::Group, titleThenMore);
}

// The test whose block holds the caret: the innermost block that is a
// test, a group or a hook decides (blocks of other calls inside the test
// are passed); the groups around the test give its scope. A hook, a test of
// a form the finder does not know, or a title that is not a plain literal
// give none.
template <typename Classify>
TestCaseLocation FindInBlocks(const std::vector<std::string>& lines, bool echo, bool nameAsWritten,
                              Classify classify)
{
    TestCaseLocation none;
    none.offset = static_cast<int>(lines.size());
    const std::vector<OpenBlock> blocks = OpenJavaScriptBlocks(lines, echo);
    TestCaseLocation found;
    size_t k = 0;
    for (; k < blocks.size(); ++k) {
        const Block block = classify(blocks[k].line);
        if (block.kind == BlockKind::Other)
            continue;
        if (block.kind != BlockKind::Test)
            return none;
        found.name = nameAsWritten ? block.written : block.title;
        found.offset = blocks[k].offset;
        found.byLine = block.byLine;
        break;
    }
    if (k == blocks.size())
        return none;
    for (++k; k < blocks.size(); ++k) {
        const Block block = classify(blocks[k].line);
        if (block.kind == BlockKind::Other)
            continue;
        if (block.kind != BlockKind::Group)
            return none; // a test inside a test or a hook is no test the runner lists
        if (block.titled)
            found.scope.insert(found.scope.begin(), block.title);
        found.byLine = found.byLine || block.byLine;
    }
    if (found.byLine) {
        found.name.clear();
        found.scope.clear();
    }
    return found;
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
    // RSpec runs the declaration nearest above the line: an example found
    // first is the test; a group (or an example of another form) found
    // first runs instead, so no example is named.
    return ScanUpwardFor(text, 0, 1, [](int, const std::string& line, std::string& name) {
        if (MatchRSpecExample(line, name))
            return Verdict::Found;
        return IsRSpecDeclaration(line) ? Verdict::None : Verdict::Pass;
    });
}

TestCaseLocation FindPytestTestCase(const wxString& text)
{
    static const std::regex method(R"re(^\s*def\s+(test_\w+)\(self\)\s*:\s*$)re");
    static const std::regex classLine(R"re(^class\s+(\w+)\s*[:(])re");
    const std::vector<std::string> lines = SplitByteLines(ToUtf8(text));
    TestCaseLocation none;
    none.offset = static_cast<int>(lines.size());
    TestCaseLocation found;
    // Only a line indented less than every line below it, up to the caret,
    // can hold the caret in its block: a def at the same depth as the caret
    // line, or deeper, ended before it.
    int limit = std::numeric_limits<int>::max();
    bool inTest = false;
    const int last = static_cast<int>(lines.size()) - 1;
    for (int i = last; i >= 0; --i) {
        const std::string& raw = lines[static_cast<size_t>(i)];
        const int indent = PythonIndent(raw);
        if (indent < 0 || indent >= limit)
            continue;
        limit = indent;
        if (raw.size() > kMaxRegexLine)
            continue;
        std::string line = raw;
        TrimInPlace(line);
        std::smatch m;
        if (!inTest) {
            if (std::regex_search(line, m, method)) {
                found.name = m[1].str();
                found.offset = last - i;
                inTest = true;
            } else if (StartsWithWord(line, "def") || StartsWithWord(line, "async") || StartsWithWord(line, "class")) {
                return none; // in another function, or in a class outside its tests
            }
        } else if (std::regex_search(line, m, classLine)) {
            found.scope.insert(found.scope.begin(), m[1].str());
        } else if (StartsWithWord(line, "def") || StartsWithWord(line, "async")) {
            return none; // a method of a class inside a function: no test pytest collects
        }
    }
    return inTest ? found : none;
}

TestCaseLocation FindMochaTestCase(const wxString& text)
{
    // "function ()" as the generated specs write it, and "function()".
    static const std::regex legacyTail(R"re(^\s*,\s*function\s*\(\s*\)\s*\{$)re");
    static const std::regex itTail(R"re(^\s*,\s*(?:async\s+)?function\s*\(\s*\)\s*\{$)re");
    return FindInBlocks(SplitTrimmedLines(text), false, true, [](const std::string& line) {
        size_t at = CallArgument(line, {"test.it"});
        if (at != std::string::npos)
            return TitledCall(line, at, BlockKind::Test, legacyTail);
        at = CallArgument(line, {"it"});
        if (at != std::string::npos)
            return TitledCall(line, at, BlockKind::Test, itTail);
        at = CallArgument(line, {"describe", "context", "suite", "describe.only", "context.only", "suite.only",
                                 "describe.skip", "context.skip", "suite.skip", "xdescribe", "xcontext",
                                 "test.describe"});
        if (at != std::string::npos)
            return GroupCall(line, at);
        Block other;
        // Hooks, and tests of forms not found (arrow callbacks, it.only ...).
        if (CallArgument(line, {"before", "after", "beforeEach", "afterEach", "it.only", "it.skip", "xit",
                                "specify", "specify.only", "specify.skip", "xspecify", "test", "test.only",
                                "test.skip", "setup", "teardown", "suiteSetup", "suiteTeardown", "test.before",
                                "test.after", "test.beforeEach", "test.afterEach"}) != std::string::npos)
            other.kind = BlockKind::Stop;
        return other;
    });
}

namespace {

// Playwright's calls that open a block: tests, groups and hooks.
const std::initializer_list<const char*> kPlaywrightTests = {"test", "test.only", "test.skip", "test.fixme",
                                                             "test.fail"};
const std::initializer_list<const char*> kPlaywrightGroups = {
    "test.describe",          "test.describe.only",     "test.describe.skip",         "test.describe.fixme",
    "test.describe.serial",   "test.describe.serial.only", "test.describe.parallel", "test.describe.parallel.only"};
const std::initializer_list<const char*> kPlaywrightHooks = {"test.beforeEach", "test.afterEach", "test.beforeAll",
                                                             "test.afterAll"};

bool IsPlaywrightCall(const std::string& line)
{
    for (const auto& callees : {kPlaywrightTests, kPlaywrightGroups, kPlaywrightHooks})
        if (CallArgument(line, callees) != std::string::npos)
            return true;
    return false;
}

// A call whose arguments go on below its first line (formatters break a
// long title's fixtures as `test("t", async ({` / `page,` / `}) => {`) is
// read as one line, kept on its first line; the lines it took stay, empty,
// so that every line keeps its number. A header cut off by the end of the
// text (the caret on one of its lines) is joined up to there.
std::vector<std::string> JoinPlaywrightHeaders(std::vector<std::string> lines)
{
    constexpr size_t kMaxHeaderLines = 40;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].size() > kMaxRegexLine || !IsPlaywrightCall(lines[i]))
            continue;
        auto codeOf = [](const std::string& line, int* depth) {
            const BraceCount parens = CountBraces(line, '(', ')');
            *depth += parens.openings - parens.closings;
            return line.substr(0, parens.codeEnd);
        };
        int depth = 0;
        std::string header = codeOf(lines[i], &depth);
        TrimInPlace(header);
        // Whole once the call is closed, or once only its own parenthesis is
        // open and its callback's block begins (a brace after a comma opens
        // a details object instead).
        auto goesOn = [&] {
            if (depth > 1)
                return true;
            if (depth < 1)
                return false;
            if (header.empty() || header.back() != '{')
                return true;
            const size_t before = header.find_last_not_of(" \t", header.size() - 2);
            return before != std::string::npos && header[before] == ',';
        };
        size_t j = i;
        while (goesOn() && j + 1 < lines.size() && j + 1 - i < kMaxHeaderLines && header.size() <= kMaxRegexLine) {
            ++j;
            std::string code = codeOf(lines[j], &depth);
            TrimInPlace(code);
            header += " " + code;
            lines[j].clear();
        }
        if (j > i)
            lines[i] = TrimInPlace(header);
        i = j;
    }
    return lines;
}

enum class TailFit { No, Whole, Cut };

// Reads what follows a Playwright test's title, the way the runner takes
// it: an optional details object (`{ tag: '@smoke' }`), then the body as an
// arrow or a function expression, async or not, with any parameter list
// (fixtures, typed fixtures, the test info), up to the body's opening
// brace at the end of the line. Cut: the text ends inside such a tail (the
// caret on a header still being written).
TailFit ReadPlaywrightTestTail(const std::string& line, size_t at)
{
    const size_t n = line.size();
    auto skip = [&] { at = quotedheader::SkipBlanks(line, at); return at >= n; };
    auto word = [&](const char* w) {
        const size_t len = std::strlen(w);
        if (line.compare(at, len, w) != 0)
            return false;
        const size_t after = at + len;
        if (after < n && (std::isalnum(static_cast<unsigned char>(line[after])) || line[after] == '_' ||
                          line[after] == '$'))
            return false;
        at = after;
        return true;
    };
    // From an opening bracket to just past its match, strings skipped; false
    // when the line ends first.
    auto balanced = [&] {
        int depth = 0;
        while (at < n) {
            const char c = line[at];
            if (c == '\'' || c == '"' || c == '`') {
                std::string value;
                size_t end = 0;
                if (!ReadJavaScriptString(line, at, value, end))
                    return false;
                at = end;
                continue;
            }
            ++at;
            if (c == '(' || c == '{' || c == '[')
                ++depth;
            else if ((c == ')' || c == '}' || c == ']') && --depth == 0)
                return true;
        }
        return false;
    };
    // The body's brace ends the header; a line comment may follow it.
    auto bodyBrace = [&] {
        if (line[at] != '{')
            return TailFit::No;
        ++at;
        if (skip() || line.compare(at, 2, "//") == 0)
            return TailFit::Whole;
        return TailFit::No;
    };

    if (skip())
        return TailFit::Cut;
    if (line[at] != ',')
        return TailFit::No;
    ++at;
    if (skip())
        return TailFit::Cut;
    if (line[at] == '{') { // the details object
        if (!balanced())
            return TailFit::Cut;
        if (skip())
            return TailFit::Cut;
        if (line[at] != ',')
            return TailFit::No;
        ++at;
        if (skip())
            return TailFit::Cut;
    }
    if (word("async") && skip())
        return TailFit::Cut;
    if (word("function")) {
        if (skip())
            return TailFit::Cut;
        if (line[at] == '*')
            return TailFit::No; // a generator is no test body
        while (at < n && (std::isalnum(static_cast<unsigned char>(line[at])) || line[at] == '_' || line[at] == '$'))
            ++at;
        if (skip())
            return TailFit::Cut;
        if (line[at] != '(')
            return TailFit::No;
        if (!balanced() || skip())
            return TailFit::Cut;
        return bodyBrace();
    }
    if (line[at] != '(')
        return TailFit::No;
    if (!balanced() || skip())
        return TailFit::Cut;
    if (line[at] == ':') { // a return type, up to the arrow
        const size_t arrow = line.find("=>", at);
        if (arrow == std::string::npos)
            return TailFit::Cut;
        at = arrow;
    }
    if (line.compare(at, 2, "=>") != 0)
        return line.compare(at, std::string::npos, "=") == 0 ? TailFit::Cut : TailFit::No;
    at += 2;
    if (skip())
        return TailFit::Cut;
    return bodyBrace();
}

// Past the JavaScript expression at `at` up to a `,` or `)` (or `+` when
// `atPlus`) outside brackets and strings; npos when the line ends first.
size_t SkipExpression(const std::string& line, size_t at, bool atPlus)
{
    int depth = 0;
    while (at < line.size()) {
        const char c = line[at];
        if (c == '\'' || c == '"' || c == '`') {
            // A string, a template's substitutions included.
            const char quote = c;
            for (++at; at < line.size() && line[at] != quote; ++at) {
                if (line[at] == '\\') {
                    ++at;
                } else if (quote == '`' && line.compare(at, 2, "${") == 0) {
                    at = SkipExpression(line, at + 2, false);
                    if (at == std::string::npos || line[at] != '}')
                        return std::string::npos;
                }
            }
            if (at >= line.size())
                return std::string::npos;
            ++at;
            continue;
        }
        if (depth == 0 && (c == ',' || c == ')' || c == '}' || (atPlus && c == '+')))
            return at;
        if (c == '(' || c == '[' || c == '{')
            ++depth;
        else if (c == ')' || c == ']' || c == '}')
            --depth;
        ++at;
    }
    return std::string::npos;
}

// The text a `${}` substitution of literals gives: a plain string or a
// whole number without a sign or leading zero. False for anything else.
bool LiteralSubstitution(std::string expression, std::string& text)
{
    TrimInPlace(expression);
    if (JavaScriptStringText(expression, text))
        return true;
    const bool whole = !expression.empty() && expression.size() < 16 &&
                       std::all_of(expression.begin(), expression.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                       (expression == "0" || expression[0] != '0');
    if (whole)
        text = expression;
    return whole;
}

// Reads a Playwright title at `at` as the runner makes it: string literals
// and templates joined by `+`, a template's `${}` holding a literal. True
// with `end` after the title; `known` is false when running code makes the
// title (a variable, a call), which only the file's run can tell.
bool ReadPlaywrightTitle(const std::string& line, size_t at, std::string& title, size_t& end, bool& known)
{
    title.clear();
    known = true;
    bool sawString = false; // numbers before any string add up instead
    for (;;) {
        at = quotedheader::SkipBlanks(line, at);
        if (at >= line.size())
            return false;
        std::string part;
        size_t after = 0;
        if (ReadJavaScriptString(line, at, part, after)) {
            title += part;
            sawString = true;
        } else if (line[at] == '`') {
            sawString = true;
            // A template with substitutions: its pieces in turn.
            size_t i = at + 1;
            size_t piece = i;
            for (; i < line.size() && line[i] != '`'; ++i) {
                if (line[i] == '\\') {
                    ++i;
                    continue;
                }
                if (line.compare(i, 2, "${") != 0)
                    continue;
                std::string text;
                size_t pieceEnd = 0;
                if (!ReadJavaScriptString("`" + line.substr(piece, i - piece) + "`", 0, text, pieceEnd))
                    return false;
                title += text;
                const size_t close = SkipExpression(line, i + 2, false);
                if (close == std::string::npos || line[close] != '}')
                    return false;
                std::string value;
                if (LiteralSubstitution(line.substr(i + 2, close - i - 2), value))
                    title += value;
                else
                    known = false;
                i = close;
                piece = close + 1;
            }
            if (i >= line.size())
                return false;
            std::string text;
            size_t pieceEnd = 0;
            if (!ReadJavaScriptString("`" + line.substr(piece, i - piece) + "`", 0, text, pieceEnd))
                return false;
            title += text;
            after = i + 1;
        } else {
            after = SkipExpression(line, at, true);
            if (after == std::string::npos || after == at)
                return false;
            if (!LiteralSubstitution(line.substr(at, after - at), part) || !sawString)
                known = false;
            sawString = true;
            title += part;
        }
        const size_t next = quotedheader::SkipBlanks(line, after);
        if (next < line.size() && line[next] == '+') {
            at = next + 1;
            continue;
        }
        end = after;
        return true;
    }
}

// A Playwright test or group call's title and what follows it (`accepts`).
template <typename Accepts>
Block PlaywrightTitledCall(const std::string& line, size_t argument, BlockKind kind, Accepts accepts)
{
    Block block;
    block.kind = BlockKind::Stop;
    size_t end = 0;
    bool known = true;
    if (line.size() <= kMaxRegexLine && ReadPlaywrightTitle(line, argument, block.title, end, known) &&
        accepts(line, end)) {
        block.kind = kind;
        block.written = line.substr(argument, end - argument);
        block.titled = true;
        block.byLine = !known;
    }
    return block;
}

} // namespace

namespace {

// The other names `test` goes by in the file: `import { test as it }`,
// `const { test: it } = require(...)`, `const it = test` and a fixture's
// test `const myTest = base.extend(...)`. Their calls are the runner's too.
std::vector<std::string> PlaywrightTestAliases(const std::vector<std::string>& lines)
{
    static const std::regex imported(R"re(^import\s*\{([^}]*)\}\s*from\s*['"]@playwright/test['"])re");
    static const std::regex required(R"re(^(?:const|let|var)\s*\{([^}]*)\}\s*=\s*require\s*\(\s*['"]@playwright/test['"])re");
    static const std::regex renamed(R"re(\btest\s*(?:as|:)\s*([A-Za-z_$][\w$]*))re");
    static const std::regex assigned(
        R"re(^(?:export\s+)?(?:const|let|var)\s+([A-Za-z_$][\w$]*)\s*=\s*([A-Za-z_$][\w$]*)\s*(;|$|\.extend\b))re");
    std::vector<std::string> aliases;
    const auto isTest = [&](const std::string& name) {
        return name == "test" || std::find(aliases.begin(), aliases.end(), name) != aliases.end();
    };
    for (const std::string& line : lines) {
        if (line.size() > kMaxRegexLine || (line.rfind("import", 0) != 0 && line.find('=') == std::string::npos))
            continue;
        std::smatch m;
        if (std::regex_search(line, m, imported) || std::regex_search(line, m, required)) {
            const std::string names = m[1].str();
            for (std::sregex_iterator it(names.begin(), names.end(), renamed), end; it != end; ++it)
                if (!isTest((*it)[1].str()))
                    aliases.push_back((*it)[1].str());
        } else if (std::regex_search(line, m, assigned) && !isTest(m[1].str())) {
            // A rename of a test, or any `.extend` (the base may come from
            // another file of fixtures).
            const bool extended = m[3].str() != ";" && m[3].length() > 0;
            if (extended || isTest(m[2].str()))
                aliases.push_back(m[1].str());
        }
    }
    return aliases;
}

// The lines with each alias's calls written as `test`'s.
std::vector<std::string> CallsOfAliasesAsTest(std::vector<std::string> lines)
{
    const std::vector<std::string> aliases = PlaywrightTestAliases(lines);
    for (std::string& line : lines)
        for (const std::string& alias : aliases)
            if (line.compare(0, alias.size(), alias) == 0 && line.size() > alias.size() &&
                (line[alias.size()] == '(' || line[alias.size()] == '.' || line[alias.size()] == ' ')) {
                line.replace(0, alias.size(), "test");
                break;
            }
    return lines;
}

} // namespace

TestCaseLocation FindPlaywrightTestCase(const wxString& text)
{
    return FindInBlocks(JoinPlaywrightHeaders(CallsOfAliasesAsTest(SplitTrimmedLines(text))), true, false, [](const std::string& line) {
        size_t at = CallArgument(line, kPlaywrightTests);
        if (at != std::string::npos)
            return PlaywrightTitledCall(line, at, BlockKind::Test, [](const std::string& header, size_t end) {
                return ReadPlaywrightTestTail(header, end) != TailFit::No;
            });
        at = CallArgument(line, kPlaywrightGroups);
        if (at != std::string::npos) {
            const Block untitled = GroupCall(line, at);
            if (untitled.kind == BlockKind::Group)
                return untitled;
            return PlaywrightTitledCall(line, at, BlockKind::Group, [](const std::string& header, size_t end) {
                const size_t comma = quotedheader::SkipBlanks(header, end);
                return comma < header.size() && header[comma] == ',';
            });
        }
        Block other;
        if (CallArgument(line, kPlaywrightHooks) != std::string::npos)
            other.kind = BlockKind::Stop;
        return other;
    });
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

TestCaseLocation FindTestCaseName(const wxString& filePath, const wxString& text, bool playwrightProject)
{
    if (IsRSpecFile(filePath))
        return FindRSpecTestCase(text);
    if (IsPythonTestFile(filePath))
        return FindPytestTestCase(text);
    if (IsJavaScriptTestFile(filePath))
        return playwrightProject ? FindPlaywrightTestCase(text) : FindMochaTestCase(text);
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
