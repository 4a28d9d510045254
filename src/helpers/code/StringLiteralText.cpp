/*
 * Finds the byte ranges that hold text inside string literals, so that a rewrite can tell text
 * from code. JavaScript is scanned in this process in one forward pass. Ruby and Python text goes
 * to a scratch file, which the language's own interpreter reads with a small script that prints
 * offset pairs. The scan is marked as read only when its reader succeeded, which keeps "no strings
 * found" apart from "could not look".
 */
#include "helpers/code/StringLiteralText.h"
#include "helpers/code/RegexLiteral.h"

#include "helpers/process/ChildProcess.h"
#include "helpers/files/FileKinds.h"
#include "helpers/files/Folders.h"
#include "helpers/files/FreshPaths.h"
#include "helpers/files/IOUtils.h"
#include "helpers/process/TimedCommand.h"
#include "helpers/text/Utf8.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// Each literal's text as "first end" byte offsets, one a line. A heredoc
// line's indentation that <<~ strips is its text too.
const char* const kRubyScan =
    "require 'ripper'\n"
    "src = File.binread(ARGV[0]).force_encoding('UTF-8')\n"
    "starts = [0]\n"
    "src.each_line { |l| starts << starts.last + l.bytesize }\n"
    "Ripper.lex(src).each do |(line, col), type, tok, _|\n"
    "  next unless type == :on_tstring_content\n"
    "  s = starts[line - 1] + col\n"
    "  s = starts[line - 1] if col > 0 && src.byteslice(starts[line - 1], col) =~ /\\A[ \\t]*\\z/\n"
    "  puts \"#{s} #{starts[line - 1] + col + tok.bytesize}\"\n"
    "end\n";

// Python's tokens count columns in characters; the offsets go out in bytes.
// A string token's text lies between its first and last character.
const char* const kPythonScan =
    "import io, re, sys, tokenize\n"
    "src = open(sys.argv[1], 'rb').read()\n"
    "lines = re.findall(rb'[^\\n]*\\n|[^\\n]+$', src)\n"
    "starts = [0]\n"
    "for l in lines: starts.append(starts[-1] + len(l))\n"
    "def at(row, col):\n"
    "    line = lines[row - 1] if row - 1 < len(lines) else b''\n"
    "    return starts[row - 1] + len(line.decode('utf-8', 'surrogateescape')[:col].encode('utf-8', 'surrogateescape'))\n"
    "middle = getattr(tokenize, 'FSTRING_MIDDLE', -1)\n"
    "for t in tokenize.tokenize(io.BytesIO(src).readline):\n"
    "    if t.type == tokenize.STRING:\n"
    "        print(at(*t.start) + 1, at(*t.end) - 1)\n"
    "    elif t.type == middle:\n"
    "        print(at(*t.start), at(*t.end))\n";

// Bytes of 0x80 and above count as word bytes, so a name with UTF-8 letters stays one word.
bool WordByte(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || (static_cast<unsigned char>(c) & 0x80);
}

} // namespace

// Ranges are half-open: [5, 8) holds 5, 6 and 7 but not 8, and an empty range holds nothing.
bool StringTextScan::Inside(size_t position) const
{
    return std::any_of(ranges.begin(), ranges.end(),
                       [position](const auto& range) { return range.first <= position && position < range.second; });
}

// Walks the text once, keeping enough of the last token to tell a division from a regex. A
// template yields one range for each stretch of text around its substitutions: `a${b}c` gives [1,
// 2) and [6, 7), while b is read as code.
std::vector<std::pair<size_t, size_t>> JavaScriptStringText(const std::string& s)
{
    std::vector<std::pair<size_t, size_t>> ranges;
    std::vector<int> substitutions; // braces open in each ${ } being read
    const size_t n = s.size();
    size_t i = 0;
    char lastMark = 0;    // the last punctuation read
    bool afterValue = false; // the last token was a name, number, literal or closing bracket
    std::string lastWord;
    // A slash after a value divides; elsewhere it starts a regex.
    const auto regexHere = [&] {
        // These read as words but an expression follows them, so the slash in "return /x/" starts
        // a regex while the one in "a / b" divides.
        static const char* const kOperators[] = {"return", "typeof", "instanceof", "in",    "of",   "new",  "delete",
                                                 "void",   "throw",  "case",       "do",    "else", "yield", "await"};
        if (afterValue)
            return std::find(std::begin(kOperators), std::end(kOperators), lastWord) != std::end(kOperators);
        return lastMark != ')' && lastMark != ']';
    };
    // Reads template text from `from` up to the closing backtick or the next "${" and returns
    // where scanning goes on. It serves both the opening backtick and the "}" that ends a
    // substitution.
    const auto templateText = [&](size_t from) {
        size_t at = from;
        while (at < n) {
            if (s[at] == '\\') {
                // Skipping the escaped byte keeps \` from ending the template and \${ from opening
                // a substitution.
                at += 2;
            } else if (s[at] == '`') {
                ranges.emplace_back(from, at);
                afterValue = true;
                lastWord.clear();
                return at + 1;
            } else if (s[at] == '$' && at + 1 < n && s[at + 1] == '{') {
                ranges.emplace_back(from, at);
                // Nested templates push their own count, so each "}" is matched against the
                // innermost substitution.
                substitutions.push_back(0);
                afterValue = false;
                lastMark = '{';
                return at + 2;
            } else {
                ++at;
            }
        }
        // A template that is never closed holds text up to the end of the file.
        ranges.emplace_back(from, n);
        return n;
    };
    while (i < n) {
        const char c = s[i];
        // Comments are tried before regexes and strings: "//" is never an empty regex, and a quote
        // inside a comment must not open a string.
        if (c == '/' && i + 1 < n && s[i + 1] == '/') {
            const size_t end = s.find('\n', i);
            i = end == std::string::npos ? n : end;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            const size_t end = s.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
        } else if (c == '\'' || c == '"') {
            // A line break ends the literal as well, so an unclosed quote spoils one line at most.
            // A backslash skips the byte after it, which lets an escaped quote or line break stay
            // inside.
            size_t at = i + 1;
            while (at < n && s[at] != c && s[at] != '\n')
                at += s[at] == '\\' ? 2 : 1;
            // A backslash as the very last byte steps one past the end; the range must not.
            at = std::min(at, n);
            ranges.emplace_back(i + 1, at);
            i = at + 1;
            afterValue = true;
            lastWord.clear();
        } else if (c == '`') {
            i = templateText(i + 1);
        } else if (c == '}' && !substitutions.empty() && substitutions.back() == 0) {
            substitutions.pop_back();
            i = templateText(i + 1);
        } else if (c == '/' && regexHere()) {
            // Past its closing "/" (or the line break that ends it) and its flags.
            i = ScanRegexLiteral(s, i).end + 1;
            while (i < n && WordByte(s[i]))
                ++i;
            // A regex is a value, so a slash right after it divides. Its body gets no range.
            afterValue = true;
            lastWord.clear();
        } else if (WordByte(c)) {
            const size_t start = i;
            while (i < n && WordByte(s[i]))
                ++i;
            lastWord = s.substr(start, i - start);
            afterValue = true;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else {
            // Braces are counted only inside a substitution. In ${{a:1}.a} the inner "{" raises
            // the count to 1 and its "}" brings it back to 0, so the last "}" is the one that
            // resumes the template.
            if (!substitutions.empty() && c == '{')
                ++substitutions.back();
            else if (!substitutions.empty() && c == '}')
                --substitutions.back();
            lastMark = c;
            afterValue = c == ')' || c == ']' || c == '}';
            lastWord.clear();
            ++i;
        }
    }
    return ranges;
}

// The time limit applies to the interpreter's run; the JavaScript scan does not use it.
StringTextScan ScanStringText(const wxString& path, const std::string& bytes, const wxExecuteEnv& env,
                              long timeoutMs)
{
    StringTextScan scan;
    if (IsJavaScriptFile(path)) {
        scan.read = true;
        scan.ranges = JavaScriptStringText(bytes);
        return scan;
    }
    const bool ruby = IsRubyFile(path) || path.EndsWith(".rake");
    if (!ruby && !IsPythonFile(path))
        return scan;
    // When the interpreter is not on the PATH of `env`, the scan returns unread.
    const wxString program = ruby ? "ruby" : "python3";
    if (FindProgramInPath(program, env).empty())
        return scan;
    const wxString copy = WriteScratchFile(GetTempFolderPath(), "rewrite-strings-", ruby ? ".rb" : ".py", bytes);
    if (copy.empty())
        return scan;
    // Python's -I ignores the user's PYTHON variables and site folder, and keeps modules in the
    // working folder from shadowing the ones the script imports.
    const std::vector<wxString> argv = ruby ? std::vector<wxString>{"ruby", "-e", kRubyScan, copy}
                                            : std::vector<wxString>{"python3", "-I", "-c", kPythonScan, copy};
    const TimedCommandResult run = RunTimedCommand(argv, env, timeoutMs);
    // Removed before the result is examined, so the failure returns below leave no copy behind.
    unlink(ToUtf8(copy).c_str());
    if (!run.started || run.timedOut || run.exitCode != 0)
        return scan;
    std::istringstream lines(run.output);
    unsigned long long first = 0, end = 0;
    // Empty literals are dropped here: '' at offset 10 prints "11 11".
    while (lines >> first >> end)
        if (first < end)
            scan.ranges.emplace_back(static_cast<size_t>(first), static_cast<size_t>(end));
    scan.read = true;
    return scan;
}
