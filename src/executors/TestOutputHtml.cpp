/*
 * Turns a run's raw output into HTML for the Styled view, and its start and finish times into
 * seconds. FormatTestOutputAsHtml converts the output to UTF-8 once and walks it line by line,
 * dropping empty lines and the frames IsSystemFrame recognises. AppendLine takes the rest and asks
 * FindLocation for a path and line number to link. Matching works on the raw bytes; escaping comes
 * last, as text is appended to the HTML.
 */
#include "executors/TestOutputHtml.h"

#include "executors/ResultFiles.h"
#include "executors/TestExecution.h"
#include "helpers/formats/HtmlEscape.h"
#include "helpers/text/LineRegex.h"
#include "helpers/text/NumberText.h"
#include "helpers/text/Utf8.h"

#include <cstring>
#include <regex>
#include <string>

// A const pointer at namespace scope is local to its source file by default; the header's extern
// declaration makes this one visible elsewhere. FormatTestOutputAsHtml does not add this tag
// itself.
const char* const kStyledOutputBlockOpening =
    "<pre style='font-family: Consolas,Lucida Console,monospace; font-size: 7pt;'>";

namespace {

bool Holds(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

// Stack frames that only point into the browser driver or the system:
// chromedriver's macOS and Linux frames, .dylib and .so libraries.
bool IsSystemFrame(const std::string& line)
{
    if (!Holds(line, "#"))
        return false;
    static const std::regex chromedriver(R"(^\s*#\s+\d+\s+chromedriver)");
    static const std::regex dylib(R"(\s*#\s+\d+\s+[\w_]+\.dylib)");
    static const std::regex unknownFrame(R"(^\s*#\s*\d+\s+0x[0-9a-fA-F]+\s+<unknown>)");
    // "#3 0x7f12 /lib/libc.so.6+0x29d90" matches: ".so", the version ".6", then "+". What may
    // follow the name is limited, so "#3 list.sort" is kept.
    static const std::regex sharedLibrary(R"(^\s*#\s*\d+\s.*[\w-]\.so(\.\d+)*([\s+)]|$))");
    return (Holds(line, "chromedriver") && SearchLine(line, chromedriver)) ||
           (Holds(line, ".dylib") && SearchLine(line, dylib)) ||
           (Holds(line, "<unknown>") && SearchLine(line, unknownFrame)) ||
           (Holds(line, ".so") && SearchLine(line, sharedLibrary));
}

// The location a line prints, as the text shown in the line ("path:line");
// empty when the line holds none.
std::string FindLocation(const std::string& line)
{
    static const std::regex rubyFrame(R"(^\s*#\s+(.*_spec\.rb|.*_page\.rb|.*_helper\.rb):(\d+):?)");
    // The leading "./" stays outside the group, so "./features/login.feature:7" yields
    // "features/login.feature:7" and AppendLine leaves the "./" as plain text before the link.
    static const std::regex feature(R"(\.\/(features\/\w+\.feature):(\d+):?)");
    static const std::regex stepDefinition(R"(\.\/(features\/step_definitions\/\w+\.rb):(\d+):?)");
    static const std::regex python(R"((.*\.py):(\d+):?)");
    // An opening parenthesis in front ("at fn (/p/a.js:3:5)") is no part of
    // the path.
    static const std::regex javascript(R"(\s+\(?([^\s(]+\.js):(\d+):?)");

    std::smatch match;
    // The cheap text checks are passed in as `candidate`, so an expression runs only on lines that
    // could match it. `match` points into `line` and is read before the next search.
    const auto found = [&](bool candidate, const std::regex& re) { return candidate && SearchLine(line, re, match); };
    if (found(Holds(line, "#") && HoldsLocationEnding(line, {"_spec.rb", "_page.rb", "_helper.rb"}), rubyFrame) ||
        found(Holds(line, "./features/") && HoldsLocationEnding(line, {".feature"}), feature) ||
        found(Holds(line, "./features/step_definitions/") && HoldsLocationEnding(line, {".rb"}), stepDefinition)) {
        return match[1].str() + ":" + match[2].str();
    }
    if (found(!Holds(line, "site-packages") && HoldsLocationEnding(line, {".py"}), python)) {
        // The expression takes everything from the line's start; the path
        // starts after the blanks.
        std::string text = match[1].str();
        text.erase(0, text.find_first_not_of(" \t\f\v\r"));
        return text.empty() ? std::string() : text + ":" + match[2].str();
    }
    if (found(!Holds(line, "node_modules") && !Holds(line, "internal/process") && HoldsLocationEnding(line, {".js"}),
              javascript))
        return match[1].str() + ":" + match[2].str();
    return std::string();
}

void AppendLine(std::string& html, const std::string& line, const wxString& workingFolder)
{
    // Every location holds ":" and a digit; most lines do not.
    const bool candidate = line.size() <= kMaxRegexLineBytes && HoldsColonDigit(line.data(), line.data() + line.size());
    // A line longer than kMaxRegexLineBytes never reaches the expressions; it is written out as
    // plain escaped text.
    const std::string text = candidate ? FindLocation(line) : std::string();
    if (text.empty()) {
        AppendEscapedHtml(html, line.data(), line.data() + line.size());
        html += '\n';
        return;
    }
    const std::string target = ToUtf8(ResolveRunPath(workingFolder, FromUtf8(text)));
    std::string link = "<a href='solvanta://";
    AppendEscapedHtml(link, target.data(), target.data() + target.size());
    link += "'>";
    AppendEscapedHtml(link, text.data(), text.data() + text.size());
    link += "</a>";
    size_t plain = 0;
    // Links every occurrence of the location; `plain` is the first byte not yet written. The
    // search runs on the unescaped line because `text` is unescaped too: an "&" in a path would no
    // longer match once escaped.
    for (size_t at = line.find(text); at != std::string::npos; at = line.find(text, plain)) {
        AppendEscapedHtml(html, line.data() + plain, line.data() + at);
        html += link;
        plain = at + text.size();
    }
    AppendEscapedHtml(html, line.data() + plain, line.data() + line.size());
    html += '\n';
}

} // namespace

wxString FormatTestOutputAsHtml(const wxString& output, const wxString& workingFolder)
{
    const std::string text = ToUtf8(output);
    std::string html;
    html.reserve(text.size() + text.size() / 8);
    std::string line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        line.assign(text, start, end - start);
        // Move on before the `continue` below, or a skipped line would be read forever. For
        // "ab\ncd" the last line ends at 5 and `start` becomes 6, past the size, which ends the
        // loop.
        start = end + 1;
        if (line.empty() || (line.size() <= kMaxRegexLineBytes && IsSystemFrame(line)))
            continue;
        AppendLine(html, line, workingFolder);
    }
    return FromUtf8(html);
}

wxString FormatExecutionDuration(const TestExecution& execution)
{
    // 12345 ms become 12.345 s, shown with one decimal; a zero or negative difference counts as 0.
    const int64_t milliseconds = execution.m_finishTime - execution.m_startTime;
    const float seconds = milliseconds > 0 ? static_cast<float>(milliseconds) / 1000.0f : 0.0f;
    return FormatFixed(1, seconds);
}
