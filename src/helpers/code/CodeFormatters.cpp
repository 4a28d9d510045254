/*
 * Reformats source text by one of three routes, picked from the file's kind: an interpreter's
 * script run on a temporary file (Ruby, Python, JavaScript, TypeScript, SQL), a parse and new
 * layout inside the program (XML, HTML, JSON), or indentation by keyword (feature files).
 * ReformatProducer hands each file to ReformatForPath, which picks the route; the script kinds
 * share RunExternalFormatter, steered by one ExternalFormatter record each. A refusal comes back
 * as an empty string, or from XML and HTML as the text unchanged, so callers must read both as
 * "leave the text". The optional reason pointer carries the sentence for the user.
 */
#include "helpers/code/CodeFormatters.h"
#include "helpers/code/RegexLiteral.h"
#include "helpers/process/TimedCommand.h"

#include "helpers/process/ChildProcess.h"
#include "helpers/files/FileKinds.h"
#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/formats/JsonNesting.h"
#include "helpers/text/Utf8.h"
#include "helpers/formats/MarkupLayout.h"

#include <cctype>
#include <nlohmann/json.hpp>
#include <tinyxml2.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/process.h>
#include <wx/stream.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <set>
#include <strings.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Where the new text is found after a successful run: in the temporary file, which the script
// overwrites, or in what the script printed, with the temporary file only read as input.
enum class ResultSource { RewrittenFile, StandardOutput };

// All that differs between the external formatters; RunExternalFormatter has no other knowledge of
// the language it handles. The script path is built as scriptFolder/scriptName under the Bundles
// resource folder, and scriptFolder doubles as the language name in messages to the user.
struct ExternalFormatter {
    const char* logName;
    const char* tempPrefix;
    const char* tempExtension;
    const char* scriptFolder;
    const char* scriptName;
    const char* interpreter;
    // Hands the width over in the INDENT_SIZE environment variable; the records here set either
    // this or passesIndentOption, not both.
    bool setsIndentSize;
    bool passesIndentOption; // "-n -i <width>" before the file
    // The one exit code after which the result is read. Any other code yields an empty result,
    // even if the script wrote something.
    int successCode;
    ResultSource result;
};

// Here 3 is the code that says the file was rewritten, so testing for the usual 0 would throw away
// each changed text.
const ExternalFormatter kRuby = {"Format Ruby ", "tmp-ruby", ".rb", "Ruby", "rufo",
                                 "ruby", true, false, 3, ResultSource::RewrittenFile};
const ExternalFormatter kPython = {"Format Python ", "tmp-python", ".py", "Python", "reindent.py",
                                   "python3", true, false, 0, ResultSource::RewrittenFile};
const ExternalFormatter kJavaScript = {"Format JavaScript ", "tmp-js", ".js", "JavaScript",
                                       "beautify-node.js", "node", false, true, 0,
                                       ResultSource::StandardOutput};
// Runs under the same interpreter as kRuby, but its text comes from standard output and its
// success code is the usual 0.
const ExternalFormatter kSql = {"Format SQL ", "tmp-sql", ".sql", "SQL", "reformat-niceql.rb",
                                "ruby", true, false, 0, ResultSource::StandardOutput};

struct RunResult {
    // Stays -1 when no child ran to its end; none of the success codes is -1, so such a run can't
    // pass for a success.
    long exitCode = -1;
    wxArrayString output;
    wxArrayString errors;
};

// Decodes line by line, after the split, so the split works on raw bytes and each line becomes a
// wxString of its own.
wxArrayString ByteLines(const std::string& bytes)
{
    wxArrayString lines;
    for (std::string& line : SplitByteLines(bytes)) {
        // Drops one carriage return, so output with CR LF line ends gives the same lines as output
        // with LF: "a\r" becomes "a", while "a\r\r" keeps one.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.Add(FromUtf8(line));
    }
    return lines;
}

// A formatter gets a minute; one that hangs is killed with what it started.
constexpr long kFormatterTimeoutMs = 60000;

// Runs the child to its end and blocks the calling thread meanwhile. argv[0] is the program and
// each further element one argument.
RunResult RunSynchronously(const std::vector<wxString>& argv, wxExecuteEnv& env)
{
    RunResult result;
    // Both pipes are read while the child runs, so a large output cannot
    // block it; on a worker, cancelling the task kills it.
    const TimedCommandResult run = RunTimedCommand(argv, env, kFormatterTimeoutMs);
    // A timed-out child may have printed half a text; returning here drops that output and leaves
    // the exit code at -1, so it is never used as a result.
    if (!run.started || run.timedOut)
        return result;
    result.exitCode = run.exitCode;
    result.output = ByteLines(run.output);
    result.errors = ByteLines(run.errors);
    return result;
}

// Writes the text into a new file of the application tmp folder, named by
// the prefix, random characters and the extension. Empty path on failure.
wxString WriteTemporaryFile(const ExternalFormatter& f, const wxString& text)
{
    // mkstemps replaces the six X in place, so the name must be a modifiable string and the X must
    // stand directly before the extension, whose length is passed to it: 3 for ".rb".
    std::string name = ToUtf8(GetTempFolderPath()) + "/" + f.tempPrefix + "XXXXXX" + f.tempExtension;
    const int fd = mkstemps(name.data(), static_cast<int>(std::strlen(f.tempExtension)));
    if (fd < 0) {
        // Logged through "%s" because the text is data: a percent sign in it would otherwise be
        // taken for a format directive.
        wxLogMessage("%s", wxString(f.logName) + "cannot create a temporary file: " +
                               FromUtf8(std::strerror(errno)));
        return wxString();
    }
    const std::string bytes = ToUtf8(text);
    const char* p = bytes.data();
    size_t left = bytes.size();
    bool ok = true;
    // write may take fewer bytes than asked, so the loop moves on by what was taken: with 10 bytes
    // and a first write of 4, p moves by 4 and 6 are left. An interrupted call is repeated. An
    // empty text skips the loop and gives an empty file.
    while (left > 0) {
        const ssize_t w = ::write(fd, p, left);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        p += w;
        left -= static_cast<size_t>(w);
    }
    // A full disk or an I/O error may show up only here or at close, so both results count. close
    // runs after a failed write too, or the descriptor would leak.
    if (ok && ::fsync(fd) != 0)
        ok = false;
    if (::close(fd) != 0)
        ok = false;
    if (!ok) {
        wxLogMessage("%s", wxString(f.logName) + "cannot write " + FromUtf8(name));
        // No path is returned in this case, so the caller could not remove the partial file
        // itself.
        unlink(name.c_str());
        return wxString();
    }
    return FromUtf8(name);
}

// Writes the UTF-8 bytes as they are, with no conversion to the locale's encoding, and flushes so
// the line shows at once even when standard output is a pipe.
void PrintToStandardOutput(const wxString& line)
{
    const std::string bytes = ToUtf8(line) + "\n";
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

// Which characters of a JavaScript text are code: not inside a string, a
// template literal's text (its ${} code is code), a regular expression
// literal or a comment. A slash is a regular expression where an operand is
// expected: after an operator, an opening bracket, or a keyword.
std::vector<bool> JavaScriptCodeMask(const std::u32string& text)
{
    // All positions start as "not code", and only the last branch of the Code state marks one
    // true. Quotes, backticks, comment marks and the "${" and "}" of a template therefore count as
    // not code as well.
    std::vector<bool> code(text.size(), false);
    enum class In { Code, String, Template, LineComment, BlockComment };
    In state = In::Code;
    char32_t quote = 0;
    // For `${ {a: 1} }` the "${" pushes 0, the inner "{" makes it 1 and the inner "}" 0 again, so
    // the last "}" finds 0 and returns to the template text. A stack is needed because the code in
    // ${} may hold another template.
    std::vector<int> templateBraces; // per open ${: the braces opened inside it
    char32_t lastSignificant = 0;
    std::u32string lastWord;
    const auto isWordChar = [](char32_t c) {
        return c == '_' || c == '$' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               c >= 0x80;
    };
    // Tells a regular expression from a division by what came before the slash. In "a / b" the
    // last character is "a" and the last word no keyword, so it divides; in "return /x/" the word
    // is a keyword, so a literal starts. At the start of the text an operand is expected too.
    const auto operandExpected = [&] {
        static const std::u32string operators = U"(,=:[!&|?{};+-*%<>~^";
        if (lastSignificant == 0 || operators.find(lastSignificant) != std::u32string::npos)
            return true;
        static const char32_t* const keywords[] = {U"return", U"typeof", U"case", U"do", U"else", U"in",
                                                   U"instanceof", U"new", U"delete", U"void", U"throw", U"yield",
                                                   U"await"};
        for (const char32_t* keyword : keywords)
            if (lastWord == keyword)
                return true;
        return false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        const char32_t next = i + 1 < text.size() ? text[i + 1] : 0;
        switch (state) {
        case In::Code:
            if (c == '/' && next == '/') {
                state = In::LineComment;
                ++i;
            } else if (c == '/' && next == '*') {
                state = In::BlockComment;
                ++i;
            } else if (c == '"' || c == '\'') {
                state = In::String;
                quote = c;
            } else if (c == '`') {
                state = In::Template;
            } else if (c == '/' && operandExpected()) {
                // Passed whole, to its closing "/" or the line break that
                // ends it unclosed; it closes like an operand.
                i = ScanRegexLiteral(text, i).end;
                // The "x" stands for any operand, so a slash after the literal reads as a
                // division. The loop's own ++i then steps past the position the scan returned.
                lastSignificant = 'x';
            } else if (c == '}' && !templateBraces.empty() && templateBraces.back() == 0) {
                templateBraces.pop_back();
                state = In::Template;
            } else {
                code[i] = true;
                // Only braces inside a ${} are counted; outside a template the stack is empty and
                // braces don't matter.
                if (!templateBraces.empty()) {
                    if (c == '{')
                        ++templateBraces.back();
                    else if (c == '}')
                        --templateBraces.back();
                }
                if (isWordChar(c)) {
                    // A new word starts only where the character before is no word character.
                    // White space does not clear lastWord, so "return" is still known at the slash
                    // in "return  /x/".
                    if (i == 0 || !isWordChar(text[i - 1]))
                        lastWord.clear();
                    lastWord += c;
                    lastSignificant = c;
                } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
                    lastWord.clear();
                    lastSignificant = c;
                }
                // Skips the clearing of lastWord below, which is meant only for the branches that
                // entered a literal or comment.
                continue;
            }
            // A literal or comment closes like an operand.
            lastWord.clear();
            break;
        case In::String:
            // The character after a backslash is passed unseen, so \" does not close the string
            // and a backslash before a line feed carries it on. A bare line feed ends an unclosed
            // string, which keeps one stray quote from hiding the rest of the text.
            if (c == '\\')
                ++i;
            else if (c == quote || c == '\n')
                state = In::Code, lastSignificant = 'x';
            break;
        case In::Template:
            if (c == '\\') {
                ++i;
            } else if (c == '`') {
                state = In::Code;
                lastSignificant = 'x';
            } else if (c == '$' && next == '{') {
                ++i;
                templateBraces.push_back(0);
                state = In::Code;
                // The code in ${} starts where an operand is expected, so a slash right after it
                // opens a regular expression.
                lastSignificant = '{';
            }
            break;
        case In::LineComment:
            // lastSignificant keeps its value from before the comment, so a comment after "="
            // still leaves an operand expected.
            if (c == '\n')
                state = In::Code;
            break;
        case In::BlockComment:
            if (c == '*' && next == '/') {
                state = In::Code;
                ++i;
            }
            break;
        }
    }
    return code;
}

// Repairs what the JavaScript beautifier is known to split wrongly, in code
// only: the same characters inside a string, template or regular expression
// literal are the script's data and stay as they are.
wxString RepairJavaScript(const wxString& text)
{
    static const std::pair<std::u32string, std::u32string> repairs[] = {
        {U" = > ", U" => "}, {U"async\nfunction", U"async function"}, {U"async\r\nfunction", U"async function"}};
    // One element per character, so that an index into the text is also an index into the mask
    // built from it.
    std::u32string in;
    for (wxUniChar c : text)
        in.push_back(static_cast<char32_t>(c.GetValue()));
    const std::vector<bool> code = JavaScriptCodeMask(in);
    std::u32string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        bool repaired = false;
        for (const auto& [from, to] : repairs) {
            // Near the end compare sees a shorter piece and reports a difference, so the mask loop
            // below never runs past its last entry.
            if (in.compare(i, from.size(), from) != 0)
                continue;
            // The white space and line ends of the pattern must be code as well: x = > y becomes x
            // => y, but the same characters between quotes, or with any part in a comment, are
            // copied unchanged.
            bool allCode = true;
            for (size_t k = i; k < i + from.size(); ++k)
                allCode = allCode && code[k];
            if (!allCode)
                continue;
            out += to;
            // Goes on behind the replaced characters, so a repair's own output is not examined
            // again.
            i += from.size();
            repaired = true;
            break;
        }
        if (!repaired)
            out.push_back(in[i++]);
    }
    wxString result;
    for (char32_t c : out)
        result += wxUniChar(static_cast<wxUint32>(c));
    return result;
}

// Why an external formatter left the text: its interpreter is missing, or
// the first line it wrote on standard error (or output) when it refused.
wxString FormatterRefusal(const ExternalFormatter& f, bool missing, const RunResult& run)
{
    const wxString language = wxString(f.scriptFolder);
    if (missing)
        return wxString::Format(_("Not reformatted: %s is not installed, and the %s formatter needs it."),
                                f.interpreter, language);
    wxString first;
    // Standard error comes first, so a line from standard output is used only when the errors are
    // all blank. The first line that is not blank wins, without its trailing white space.
    for (const wxArrayString* lines : {&run.errors, &run.output})
        for (const wxString& line : *lines)
            if (first.empty() && !wxString(line).Trim().empty())
                first = wxString(line).Trim();
    // Keeps a formatter that prints a whole source line or a dump from filling the message.
    if (first.length() > 200)
        first = first.Left(200) + wxString::FromUTF8("\xe2\x80\xa6");
    if (first.empty())
        return wxString::Format(_("Not reformatted: the %s formatter failed (exit code %ld)."), language,
                                run.exitCode);
    return wxString::Format(_("Not reformatted: the %s formatter refused the text: %s"), language, first);
}

// Writes the text to a temporary file, runs the script on it and fetches the result by the
// record's rules. An empty return means "keep the text". reason may be null; when given, it is
// written only on failure, so the caller must pass it in empty. env is the caller's own and may be
// changed here.
wxString RunExternalFormatter(const ExternalFormatter& f, const wxString& text, wxExecuteEnv& env,
                              int indent, wxString* reason)
{
    const wxString tempFile = WriteTemporaryFile(f, text);
    if (tempFile.empty()) {
        if (reason)
            *reason = _("Not reformatted: the formatter's temporary file could not be written.");
        return wxString();
    }

    const wxString script = GetResourcesFolder() + "/Bundles/" + f.scriptFolder + "/" + f.scriptName;
    const wxString width = wxString::Format("%d", indent);
    // This stays in the caller's environment after the call; a caller that reuses env for other
    // children should pass a copy, as ReformatProducer does.
    if (f.setsIndentSize)
        env.env["INDENT_SIZE"] = width;

    std::vector<wxString> argv = {f.interpreter, script};
    if (f.passesIndentOption) {
        argv.push_back("-n");
        argv.push_back("-i");
        argv.push_back(width);
    }
    argv.push_back(tempFile);

    RunResult run;
    // Looked up in env, the environment the child gets, so a PATH set there decides which
    // interpreter runs.
    const wxString interpreter = FindProgramInPath(f.interpreter, env);
    if (!interpreter.empty()) {
        // The found path goes into a copy, so the line printed below shows the short command as
        // put together above.
        std::vector<wxString> resolved = argv;
        resolved[0] = interpreter;
        run = RunSynchronously(resolved, env);
    }
    // A missing interpreter is reported like a child that could not start (-1).
    PrintToStandardOutput(wxString(f.logName) + JoinShellArguments(argv) + " output : " +
                          wxString::Format("%ld", run.exitCode));

    wxString result;
    // rufo's "already formatted" (0) meets neither branch: the result is empty and reason stays
    // untouched, so the user gets no refusal. For the other records each code but the success code
    // reaches the second branch.
    if (run.exitCode == f.successCode) {
        if (f.result == ResultSource::RewrittenFile)
            result = ReadFileContent(tempFile);
        else if (f.passesIndentOption)
            result = RepairJavaScript(JoinLines(run.output));
        else
            result = JoinLines(run.output);
    } else if (run.exitCode != 0 || f.result != ResultSource::RewrittenFile) {
        // The formatter refused the text or could not run: the user is told
        // why instead of seeing nothing happen. (rufo's 0 only says the text
        // is formatted already.)
        if (f.passesIndentOption && !run.errors.empty())
            wxLogMessage("%s", JoinLines(run.errors));
        if (reason)
            *reason = FormatterRefusal(f, interpreter.empty(), run);
    }
    // Reached after success and failure alike, and only after the rewritten file has been read;
    // removing it earlier would lose the result.
    wxRemoveFile(tempFile);
    return result;
}

// Indentation count for a feature line, and the level that follows it.
struct FeatureRule {
    // Compared with the start of the trimmed line. The colon belongs to the keyword, so
    // "Examples:" does not match "Example:" and the order of the table has no influence.
    const char* keyword;
    // Counted in indentation steps, not in spaces.
    int indent;      // without a Rule above
    int nextLevel;
    // From this line on, later keyword lines and what follows them move one step to the right.
    bool setsRule;
};

const FeatureRule kFeatureRules[] = {
    {"Feature:", 0, 1, false},
    {"Rule:", 1, 2, true},
    {"Scenario:", 1, 2, false},
    {"Scenario Outline:", 1, 2, false},
    {"Example:", 1, 2, false},
    {"Background:", 1, 2, false},
    {"Examples:", 2, 3, false},
};

} // namespace

// The four language functions below pass no reason: a failure shows only as an empty result and in
// the log or on standard output. With setsIndentSize, env holds INDENT_SIZE afterwards.
wxString ReformatRuby(const wxString& text, wxExecuteEnv& env, int indent)
{
    return RunExternalFormatter(kRuby, text, env, indent, nullptr);
}

wxString ReformatPython(const wxString& text, wxExecuteEnv& env, int indent)
{
    return RunExternalFormatter(kPython, text, env, indent, nullptr);
}

// The width goes on the command line here, so env is not changed, and the printed text passes
// through RepairJavaScript before it is returned.
wxString ReformatJavaScript(const wxString& text, wxExecuteEnv& env, int indent)
{
    return RunExternalFormatter(kJavaScript, text, env, indent, nullptr);
}

wxString ReformatSql(const wxString& text, wxExecuteEnv& env, int indent)
{
    return RunExternalFormatter(kSql, text, env, indent, nullptr);
}

namespace {

// Logs the refusal and hands the user's reason back.
void Refuse(const char* format, const wxString& why, wxString* reason)
{
    // Despite its name, format is a title such as "Format JSON" put before the message, not a
    // format string.
    wxLogMessage("%s", wxString(format) + ": " + why);
    if (reason)
        *reason = _("Not reformatted: ") + why;
}

bool StartsWithAt(const std::string& bytes, size_t at, const char* text, bool anyCase = false)
{
    const size_t length = std::strlen(text);
    // Needed before either comparison: near the end of the bytes there may be fewer left than the
    // text is long.
    if (at + length > bytes.size())
        return false;
    return anyCase ? strncasecmp(bytes.c_str() + at, text, length) == 0 : bytes.compare(at, length, text) == 0;
}

// What the XML library would not print back as written: an entity other
// than the five predefined ones and character references (printed as
// "&amp;name;"), or a DOCTYPE with an internal subset (its "]>" printed as
// text). Comments, CDATA sections and processing instructions are skipped.
// Empty when there is none.
wxString UnprintableMarkup(const std::string& bytes)
{
    static const char* const predefined[] = {"amp", "lt", "gt", "quot", "apos"};
    size_t i = 0;
    while (i < bytes.size()) {
        const char* skipTo = nullptr;
        if (StartsWithAt(bytes, i, "<!--"))
            skipTo = "-->";
        else if (StartsWithAt(bytes, i, "<![CDATA["))
            skipTo = "]]>";
        else if (StartsWithAt(bytes, i, "<?"))
            skipTo = "?>";
        if (skipTo) {
            // The whole section is jumped over, so an "&" inside a comment or CDATA section is not
            // taken for an entity.
            const size_t end = bytes.find(skipTo, i + 2);
            if (end == std::string::npos)
                return wxString();
            i = end + std::strlen(skipTo);
            continue;
        }
        if (StartsWithAt(bytes, i, "<!DOCTYPE", true)) {
            char quote = 0;
            // Starts behind the 9 characters of "<!DOCTYPE". Quoted identifiers are passed over,
            // so a "[" or ">" inside them neither refuses the document nor ends the search.
            for (size_t j = i + 9; j < bytes.size(); ++j) {
                const char c = bytes[j];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '[') {
                    return _("the DOCTYPE has an internal subset, which the formatter cannot print back");
                } else if (c == '>') {
                    break;
                }
            }
        } else if (bytes[i] == '&') {
            // Reads a possible name up to ";" and gives up at white space, "&", "<" or 64
            // characters. "&nbsp;" gives the name "nbsp", which is refused; in "a & b" the scan
            // stops at the space, so no entity is seen.
            size_t end = i + 1;
            while (end < bytes.size() && end - i < 64 && bytes[end] != ';' && bytes[end] != '&' &&
                   bytes[end] != '<' && !std::isspace(static_cast<unsigned char>(bytes[end])))
                ++end;
            // A "#" after the ampersand marks a character reference, which passes whatever its
            // number.
            if (end < bytes.size() && bytes[end] == ';' && end > i + 1 && bytes[i + 1] != '#') {
                const std::string name = bytes.substr(i + 1, end - i - 1);
                bool known = false;
                for (const char* entity : predefined)
                    known = known || name == entity;
                if (!known)
                    return wxString::Format(_("the entity &%s; would not survive (only &amp; &lt; &gt; &quot; "
                                              "&apos; and character references do)"),
                                            FromUtf8(name));
            }
        }
        ++i;
    }
    return wxString();
}

} // namespace

namespace {

// XML and HTML: the library's parse gives the first error's line and
// message; the token scanner lays the document out keeping its bytes.
wxString ReformatMarkup(const char* format, const wxString& text, int indent, bool html, wxString* reason)
{
    const std::string bytes = ToUtf8(text);
    // The parsed document serves only as a check and is never printed; the layout below works on
    // the original bytes.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    // HTML goes through the same XML check, so a page with an unclosed <br> is refused. Each
    // refusal in this function returns the text as it came, so callers recognise it by comparing.
    if (doc.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS) {
        if (doc.ErrorID() == tinyxml2::XML_ELEMENT_DEPTH_EXCEEDED)
            Refuse(format,
                   wxString::Format(_("the elements nest deeper than the formatter reads (%d levels)"),
                                    TINYXML2_MAX_ELEMENT_DEPTH),
                   reason);
        else
            Refuse(format,
                   wxString::Format(_("the text is not well-formed XML (line %d: %s)"), doc.ErrorLineNum(),
                                    FromUtf8(doc.ErrorStr() ? doc.ErrorStr() : "")),
                   reason);
        return text;
    }
    const wxString unprintable = UnprintableMarkup(bytes);
    if (!unprintable.empty()) {
        Refuse(format, unprintable, reason);
        return text;
    }
    // Only widths of 2 and 3 are taken as given; any other, such as 8, is laid out with four
    // spaces.
    const char* unit = indent == 2 ? "  " : indent == 3 ? "   " : "    ";
    std::string why;
    const std::string laidOut = LayOutMarkup(bytes, unit, html, &why);
    // An empty layout is the refusal sign of LayOutMarkup, with its cause in why.
    if (laidOut.empty()) {
        Refuse(format, FromUtf8(why), reason);
        return text;
    }
    return FromUtf8(laidOut);
}

} // namespace

// Gives the text back unchanged on refusal, unlike ReformatJson, which returns an empty string.
wxString ReformatXml(const wxString& text, int indent, wxString* reason)
{
    return ReformatMarkup("Format XML", text, indent, false, reason);
}

wxString ReformatHtml(const wxString& text, int indent, wxString* reason)
{
    return ReformatMarkup("Format HTML", text, indent, true, reason);
}

namespace {

// The number tokens of a valid JSON text in order, as written.
std::vector<std::string> JsonNumberTexts(const std::string& bytes)
{
    std::vector<std::string> numbers;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // Strings are passed over with their escapes, so digits inside them are not collected:
        // {"a1": 1.50} gives only "1.50". A backslash skips the next byte, which keeps \" from
        // ending the string.
        if (c == '"') {
            for (++i; i < bytes.size() && bytes[i] != '"'; ++i)
                if (bytes[i] == '\\')
                    ++i;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            size_t end = i;
            // strchr also finds the terminating zero of its list, so a zero byte needs the extra
            // test to end the token.
            while (end < bytes.size() && std::strchr("0123456789+-.eE", bytes[end]) && bytes[end] != '\0')
                ++end;
            numbers.push_back(bytes.substr(i, end - i));
            // The loop's ++i then lands on the first byte behind the number. end is at least i +
            // 1, since the first character is itself in the list.
            i = end - 1;
        }
    }
    return numbers;
}

// A JSON document as the library reads it, kept in a flat list of nodes:
// strings as the library writes them, numbers as written, members sorted
// by key. An object that holds a key twice stops the reading.
class JsonTree : public nlohmann::json_sax<nlohmann::json> {
public:
    struct Member {
        std::string key;     // as read, for the order
        std::string written; // as printed, quoted
        // An index into the node list instead of a pointer, because the list may move in memory
        // while it grows.
        size_t node = 0;
    };
    // A scalar has its printed text and no members; an array or object has members and an empty
    // text. Array members leave key and written empty.
    struct Node {
        char kind = 0; // '[', '{', or 0 for a scalar
        std::string text;
        std::vector<Member> members;
    };

    // The numbers must come from the same bytes that are parsed, in text order, since they are
    // matched to the parser's events by position alone.
    explicit JsonTree(std::vector<std::string> numbers) : m_numbers(std::move(numbers)) {}

    bool null() override { return Add(0, "null"); }
    bool boolean(bool value) override { return Add(0, value ? "true" : "false"); }
    // The parsed value is ignored in all three number callbacks. Printing it would change the
    // spelling, 1.50 to 1.5 for example, and could lose digits of a long number.
    bool number_integer(number_integer_t) override { return AddNumber(); }
    bool number_unsigned(number_unsigned_t) override { return AddNumber(); }
    bool number_float(number_float_t, const string_t&) override { return AddNumber(); }
    bool string(string_t& value) override { return Add(0, nlohmann::json(value).dump(-1, ' ', false)); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return Add('{', std::string()); }
    bool key(string_t& key) override
    {
        // Each open object has its own set, so the same key may occur in a nested or neighbouring
        // object. Returning false makes the parser stop, and duplicate() then tells the caller
        // why.
        if (!m_keys.back().insert(key).second) {
            m_duplicate = key;
            return false;
        }
        // Held until the value's event arrives, where Add copies it into the member. A nested
        // object can therefore overwrite it without harm.
        m_key = key;
        return true;
    }
    bool end_object() override
    {
        std::vector<Member>& members = m_nodes[m_open.back()].members;
        // Sorted once the object is complete. Only the member entries move; the nodes they point
        // to keep their places, so the indexes stay valid.
        std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.key < b.key; });
        m_open.pop_back();
        m_keys.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return Add('[', std::string()); }
    bool end_array() override
    {
        m_open.pop_back();
        return true;
    }
    // Called by the parser for malformed text, and by ReformatJson for an exception thrown during
    // the parse, so both end in error().
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override
    {
        m_error = error.what();
        return false;
    }

    const std::vector<Node>& nodes() const { return m_nodes; }
    const std::string& duplicate() const { return m_duplicate; }
    const std::string& error() const { return m_error; }

    // The length of the printed text, found without building it.
    size_t PrintedSize(int indent) const
    {
        // A negative width means one line. It becomes 0 here so that the cast cannot turn it into
        // a huge number.
        const size_t width = indent < 0 ? 0 : static_cast<size_t>(indent);
        size_t size = 0;
        // Pairs of node index and depth. A list of its own replaces recursion, and the order of
        // visits doesn't matter for a sum.
        std::vector<std::pair<size_t, size_t>> pending{{0, 0}};
        while (!m_nodes.empty() && !pending.empty()) {
            const auto [index, depth] = pending.back();
            pending.pop_back();
            const Node& node = m_nodes[index];
            if (!node.kind) {
                size += node.text.size();
                continue;
            }
            const size_t members = node.members.size();
            // Two brackets and the commas between members. The key's line below adds ":" or ": ",
            // so one or two bytes.
            size += 2 + (members ? members - 1 : 0);
            for (const Member& member : node.members) {
                if (node.kind == '{')
                    size += member.written.size() + (indent < 0 ? 1 : 2);
                pending.emplace_back(member.node, depth + 1);
            }
            // One line feed and margin for each member, then those of the closing bracket. {"a":
            // 1} at width 2 makes 2 for the brackets, 5 for the key, 4 for line feeds and margin
            // and 1 for the number: 12 bytes, just what Print writes. A change to Print's layout
            // must be made here too.
            if (indent >= 0 && members)
                size += members * (1 + width * (depth + 1)) + 1 + width * depth;
        }
        return size;
    }

    // Printed as the library prints: "[]" and "{}" when empty, else one
    // member a line, or all on one line for a negative width.
    std::string Print(int indent) const
    {
        std::string out;
        if (m_nodes.empty())
            return out;
        const bool pretty = indent >= 0;
        const auto margin = [&](size_t depth) {
            if (pretty)
                out.append(depth * static_cast<size_t>(indent), ' ');
        };
        struct Open {
            size_t node;
            size_t next;
            size_t depth;
        };
        // The containers still being printed, innermost last; next is the member to print when
        // control returns to that container.
        std::vector<Open> open;
        // Writes scalars and empty containers completely; only a container with members gets its
        // opening bracket here and is left on the stack for the loop to finish.
        const auto begin = [&](size_t index, size_t depth) {
            const Node& node = m_nodes[index];
            if (!node.kind) {
                out += node.text;
            } else if (node.members.empty()) {
                out += node.kind;
                out += node.kind == '{' ? '}' : ']';
            } else {
                out += node.kind;
                if (pretty)
                    out += '\n';
                open.push_back({index, 0, depth});
            }
        };
        begin(0, 0);
        while (!open.empty()) {
            // A copy, because begin may push onto the stack and move its elements, which would
            // leave a reference dangling.
            const Open top = open.back();
            const Node& node = m_nodes[top.node];
            if (top.next < node.members.size()) {
                // Moved on before begin is called: afterwards the last element may be the child
                // instead of this container.
                ++open.back().next;
                if (top.next > 0)
                    out += pretty ? ",\n" : ",";
                margin(top.depth + 1);
                const Member& member = node.members[top.next];
                if (node.kind == '{')
                    out += member.written + (pretty ? ": " : ":");
                begin(member.node, top.depth + 1);
                continue;
            }
            if (pretty)
                out += '\n';
            margin(top.depth);
            out += node.kind == '{' ? '}' : ']';
            open.pop_back();
        }
        return out;
    }

private:
    bool AddNumber()
    {
        // The scanner and the parser must agree on each number; if the parser meets more than were
        // collected, the reading stops instead of going past the list.
        if (m_nextNumber >= m_numbers.size()) {
            m_error = "a number the scanner did not see";
            return false;
        }
        return Add(0, m_numbers[m_nextNumber++]);
    }
    bool Add(char kind, std::string text)
    {
        // The new node's index is its place at the end of the list, so the document's outermost
        // value always has index 0, where printing starts.
        const size_t index = m_nodes.size();
        Node node;
        node.kind = kind;
        node.text = std::move(text);
        m_nodes.push_back(std::move(node));
        if (!m_open.empty()) {
            // Fetched only after the push above, which may move the nodes and would invalidate an
            // earlier reference.
            Node& parent = m_nodes[m_open.back()];
            Member member;
            member.node = index;
            if (parent.kind == '{') {
                member.key = m_key;
                member.written = nlohmann::json(m_key).dump(-1, ' ', false);
            }
            parent.members.push_back(std::move(member));
        }
        if (kind) {
            // Opened after it was linked to its parent; the other way round, the container would
            // become its own member.
            m_open.push_back(index);
            if (kind == '{')
                m_keys.emplace_back();
        }
        return true;
    }

    std::vector<std::string> m_numbers;
    size_t m_nextNumber = 0;
    std::vector<Node> m_nodes;
    // Indexes of the containers not yet closed, innermost last; a new value belongs to the last of
    // them.
    std::vector<size_t> m_open;
    // The keys seen so far, one set per open object. Arrays add none, so this list can be shorter
    // than m_open.
    std::vector<std::set<std::string>> m_keys;
    std::string m_key;
    std::string m_duplicate;
    std::string m_error;
};

} // namespace

// Checks, reads, measures and only then prints. Any failure returns an empty string with the cause
// in reason. A success returns the whole document with sorted keys, and a negative indent puts it
// on one line.
wxString ReformatJson(const wxString& text, int indent, wxString* reason)
{
    const std::string bytes = ToUtf8(text);
    const std::string nul = JsonNulByteProblem(bytes);
    if (!nul.empty()) {
        Refuse("Format JSON", FromUtf8(nul), reason);
        return wxString();
    }
    // Tested on the bytes before the tree is built, so a text that is too deep costs no nodes.
    if (JsonNestsDeeperThan(bytes, 1000)) {
        Refuse("Format JSON", _("nesting deeper than 1000 levels"), reason);
        return wxString();
    }
    JsonTree tree(JsonNumberTexts(bytes));
    bool read = false;
    try {
        // The last two arguments demand that nothing follows the document and that comments count
        // as errors.
        read = nlohmann::json::sax_parse(bytes, &tree, nlohmann::json::input_format_t::json, true, false);
    } catch (const nlohmann::json::exception& e) {
        tree.parse_error(0, std::string(), e);
    }
    // Asked before the general failure: a duplicate also ends the parse with false, but leaves
    // error() empty, and would otherwise be reported as "not a JSON document".
    if (!tree.duplicate().empty()) {
        Refuse("Format JSON",
               wxString::Format(_("an object holds the key %s twice; reformatting would drop a value"),
                                FromUtf8(nlohmann::json(tree.duplicate()).dump(-1, ' ', false))),
               reason);
        return wxString();
    }
    if (!read || tree.nodes().empty()) {
        Refuse("Format JSON", FromUtf8(tree.error().empty() ? std::string("not a JSON document") : tree.error()),
               reason);
        return wxString();
    }
    // Indentation grows with depth: a small deep document can print to
    // gigabytes. Such a result is refused, not built.
    const size_t limit = std::max<size_t>(16 * bytes.size(), size_t(64) << 20);
    const size_t size = tree.PrintedSize(indent);
    if (size > limit) {
        Refuse("Format JSON",
               "the result would take " + std::to_string(size) + " bytes, more than the limit of " +
                   std::to_string(limit),
               reason);
        return wxString();
    }
    return FromUtf8(tree.Print(indent));
}

wxString ReformatFeature(const wxString& text, int indent)
{
    // Every line feed ends a line: backslashes are step text and stay as
    // written, and a final line feed adds no extra line, so a second run
    // changes nothing.
    wxString result;
    if (text.empty())
        return result;
    // The zero as third argument turns off wxSplit's escape character, which is the backslash by
    // default.
    wxArrayString items = wxSplit(text, '\n', '\0');
    if (text.EndsWith("\n"))
        items.RemoveAt(items.size() - 1);

    int level = 0;
    bool inRule = false;
    for (wxString item : items) {
        // The old indentation is dropped completely; the new one depends only on the keywords met
        // so far.
        item.Trim(true).Trim(false);
        int count = level;
        for (const FeatureRule& rule : kFeatureRules) {
            if (!item.StartsWith(rule.keyword))
                continue;
            if (rule.setsRule)
                inRule = true;
            // Inside a Rule, Scenario moves from 1 to 2 and its steps from 2 to 3, so at width 2
            // the steps get 6 spaces. Feature (0) and Rule itself are not shifted, so a second
            // Rule stands level with the first.
            const int shift = (inRule && !rule.setsRule && rule.indent > 0) ? 1 : 0;
            count = rule.indent + shift;
            level = rule.nextLevel + shift;
            break;
        }
        // A width of zero or less gives no indentation. Each line is ended with a line feed, so a
        // text without a final one gains it.
        result << wxString(' ', static_cast<size_t>(indent > 0 ? indent * count : 0)) << item << '\n';
    }
    return result;
}

// The first kind that matches the path decides. An empty result with an empty reason means an
// unknown kind or nothing to change; env may come back changed, as RunExternalFormatter describes.
wxString ReformatForPath(const wxString& path, const wxString& text, wxExecuteEnv& env, int indent,
                         wxString* reason)
{
    // The external formatters say why they left the text on this road.
    if (IsRubyFile(path))
        return RunExternalFormatter(kRuby, text, env, indent, reason);
    if (IsPythonFile(path))
        return RunExternalFormatter(kPython, text, env, indent, reason);
    if (IsJavaScriptFile(path) || IsTypeScriptFile(path))
        return RunExternalFormatter(kJavaScript, text, env, indent, reason);
    if (IsSqlFile(path))
        return RunExternalFormatter(kSql, text, env, indent, reason);
    if (IsHtmlFile(path))
        return ReformatHtml(text, indent, reason);
    if (IsXmlFile(path))
        return ReformatXml(text, indent, reason);
    if (IsJsonFile(path))
        return ReformatJson(text, indent, reason);
    if (IsFeatureFile(path))
        return ReformatFeature(text, indent);
    return wxString();
}

// Returns a function that fills in after for each file and gives back the first refusal, or an
// empty string. It holds copies of env and the settings, so it can run later, when the caller's
// variables are gone.
RewriteProducer ReformatProducer(const wxExecuteEnv& env, int indent, bool wholeFile)
{
    return [env, indent, wholeFile](std::vector<RewriteFile>& files) {
        wxString said;
        for (RewriteFile& file : files) {
            // A fresh copy per file, because a formatter may write INDENT_SIZE into it; the
            // captured one is const in the lambda and stays as it was.
            wxExecuteEnv own = env;
            // An editor's text is UTF-8 as it stands; a file may open with a byte-order mark.
            const wxString text = wholeFile ? DecodeFileBytes(file.before) : FromUtf8(file.before);
            wxString reason;
            wxString result = ReformatForPath(file.path, text, own, indent, &reason); // on a worker thread
            // Later reasons are dropped, but the remaining files are still formatted.
            if (said.empty())
                said = reason;
            // Set first, so that each skipped file has equal before and after.
            file.after = file.before;
            if (result.empty() || result == text)
                continue;
            // An editor's text is taken as the formatter gave it; only whole files get the
            // byte-order mark and line end treated below.
            if (!wholeFile) {
                file.after = ToUtf8(result);
                continue;
            }
            // Together with the line feed added below, this leaves exactly one at the end of the
            // file, however many the formatter wrote.
            while (result.EndsWith("\n"))
                result.RemoveLast();
            // Looked up in the original bytes, so a file that began with the mark still does after
            // the rewrite. For a file shorter than three bytes compare just reports a difference.
            const bool byteOrderMark = file.before.compare(0, 3, "\xEF\xBB\xBF") == 0;
            file.after = (byteOrderMark ? std::string("\xEF\xBB\xBF") : std::string()) + ToUtf8(result) + "\n";
        }
        return said;
    };
}
