/*
 * Decides whether a command's rewrite of files may land. JudgeRewrite takes each changed file in
 * turn: it refuses edits that cut into string literal text, then checks the new text by the
 * language its path indicates, and looks at the old text only if the new one failed.
 * CheckTextAsLanguage passes the bytes to a child interpreter, to libxml2 or to the JSON check,
 * and each route answers with the same LanguageCheck. One deadline is shared by the files. A file
 * that could not be checked does not stop the rewrite but is named in the status.
 */
#include "helpers/code/RewriteCheck.h"

#include "helpers/process/ChildProcess.h"
#include "helpers/files/FileKinds.h"
#include "helpers/files/Folders.h"
#include "helpers/files/FreshPaths.h"
#include "helpers/files/IOUtils.h"
#include "helpers/formats/JsonNesting.h"
#include "helpers/code/StringLiteralText.h"
#include "helpers/process/TimedCommand.h"
#include "helpers/text/Utf8.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <mutex>

namespace {

using Outcome = LanguageCheck::Outcome;

// The line holds the error message for Failed and the reason for NotChecked and TimedOut.
// JudgeRewrite puts it into the status the user reads.
LanguageCheck Result(Outcome outcome, const wxString& checker, const wxString& line = wxString())
{
    LanguageCheck check;
    check.outcome = outcome;
    check.checker = checker;
    check.line = line;
    return check;
}

wxString FirstNonBlankLine(const std::string& bytes)
{
    for (const std::string& line : SplitByteLines(bytes)) {
        wxString text = DecodeUtf8(line);
        text.Trim(true).Trim(false);
        if (!text.empty())
            return text;
    }
    return wxString();
}

// Ruby says "<path>:3: syntax error, ..."; the copy's path means nothing to
// the user.
wxString WithoutPath(wxString line, const wxString& path)
{
    // The path with its colon goes first, so "<path>:3: syntax error" becomes "3: syntax error".
    // Removing the bare path first would leave a colon in front.
    line.Replace(path + ":", "");
    line.Replace(path, "");
    return line.Trim(false);
}

// Node names the place ("<path>:3"), shows the line and a caret, then the
// error ("SyntaxError: Unexpected token '}'").
wxString NodeErrorLine(const std::string& errors, const wxString& path)
{
    wxString where;
    for (const std::string& raw : SplitByteLines(errors)) {
        const wxString line = DecodeUtf8(raw);
        if (where.empty() && line.StartsWith(path + ":"))
            where = line.Mid(path.length() + 1);
        const wxString error = line.BeforeFirst(':');
        // An error name has no blanks before its colon, which passes over most quoted source
        // lines. With the place "3" found earlier, the result reads "3: SyntaxError: Unexpected
        // token '}'".
        if (!error.empty() && error.EndsWith("Error") && !error.Contains(" "))
            return where.empty() ? line : where + ": " + line;
    }
    return WithoutPath(FirstNonBlankLine(errors), path);
}

// Python reads the bytes as it reads a file (an encoding line counts) and
// compiles them without writing byte code anywhere.
const char* const kPythonCompile =
    "import sys\n"
    "try:\n"
    "    compile(open(sys.argv[1], 'rb').read(), 'text', 'exec', dont_inherit=True)\n"
    "except SyntaxError as e:\n"
    "    sys.stderr.write('%s: %s: %s\\n' % (e.lineno, type(e).__name__, e.msg))\n"
    "    sys.exit(1)\n"
    "except (ValueError, UnicodeDecodeError) as e:\n"
    "    sys.stderr.write('%s: %s\\n' % (type(e).__name__, e))\n"
    "    sys.exit(1)\n";

// NodeModule runs the same command as Node; only the copy's .mjs suffix differs, which makes Node
// parse the text as an ES module.
enum class Tool { Ruby, Python, Node, NodeModule };

// Runs the tool on a private copy of the text (removed afterwards).
LanguageCheck RunToolOnCopy(Tool tool, const std::string& bytes, const wxExecuteEnv& env, long timeoutMs)
{
    const char* suffix = tool == Tool::Ruby ? ".rb" : tool == Tool::Python ? ".py" : tool == Tool::Node ? ".js" : ".mjs";
    const wxString checker = tool == Tool::Ruby     ? "ruby -c"
                             : tool == Tool::Python ? "python3 compile()"
                                                    : "node --check";
    const wxString program = tool == Tool::Ruby ? "ruby" : tool == Tool::Python ? "python3" : "node";
    // Looked up before the copy is written, so a missing interpreter is reported by name and
    // leaves no file behind.
    if (FindProgramInPath(program, env).empty())
        return Result(Outcome::NotChecked, checker, program + " is not installed (not found in PATH)");
    const wxString copy = WriteScratchFile(GetTempFolderPath(), "rewrite-check-", suffix, bytes);
    if (copy.empty())
        return Result(Outcome::NotChecked, checker, "no copy of the text could be written in " + GetTempFolderPath());
    // With -I Python ignores the PYTHON variables in env and the user's own packages, so they do
    // not alter the check. After -c the copy's path arrives as sys.argv[1], where kPythonCompile
    // reads it.
    std::vector<wxString> argv;
    if (tool == Tool::Ruby)
        argv = {"ruby", "-c", copy};
    else if (tool == Tool::Python)
        argv = {"python3", "-I", "-c", kPythonCompile, copy};
    else
        argv = {"node", "--check", copy};
    const TimedCommandResult run = RunTimedCommand(argv, env, timeoutMs);
    // Removed before the result is looked at, so the returns for a failed start and a timeout
    // leave no copy either. The messages below need only the path's text, not the file.
    unlink(ToUtf8(copy).c_str());
    if (!run.started)
        return Result(Outcome::NotChecked, checker, program + " could not be started");
    if (run.timedOut)
        return Result(Outcome::TimedOut, checker,
                      wxString::Format("%s did not finish within %ld seconds", checker, timeoutMs / 1000));
    if (run.exitCode == 0)
        return Result(Outcome::Passed, checker);
    wxString line = tool == Tool::Node || tool == Tool::NodeModule ? NodeErrorLine(run.errors, copy)
                                                                    : WithoutPath(FirstNonBlankLine(run.errors), copy);
    // A failure must not come back without a message: standard error is tried first, then standard
    // output, then the bare exit status.
    if (line.empty())
        line = WithoutPath(FirstNonBlankLine(run.output), copy);
    if (line.empty())
        line = wxString::Format("exit status %d", run.exitCode);
    return Result(Outcome::Failed, checker, line);
}

LanguageCheck CheckJavaScript(const std::string& bytes, const wxExecuteEnv& env, long timeoutMs)
{
    LanguageCheck script = RunToolOnCopy(Tool::Node, bytes, env, timeoutMs);
    // Debian's Node reads a .js file as CommonJS only: a text that is a
    // valid ES module (import/export) passes as one.
    if (script.outcome == Outcome::Failed) {
        const LanguageCheck module = RunToolOnCopy(Tool::NodeModule, bytes, env, timeoutMs);
        if (module.outcome == Outcome::Passed)
            return module;
    }
    // When both readings fail, the error of the CommonJS reading is the one reported.
    return script;
}

// libxml2 keeps its error handler per thread: each check collects the first
// error of its own parse.
struct FirstError {
    // Empty until an error is recorded, so it also tells CollectFirstError whether a later error
    // should be dropped.
    wxString line;
    int ignoredCode = -1; // an error code that does not count (HTML: unknown tags)
};

// Called by libxml2 during the parse, with data being the FirstError registered in CheckMarkup.
// Warnings, the ignored code and everything after the first recorded error are dropped.
void CollectFirstError(void* data, xmlErrorPtr error)
{
    auto* first = static_cast<FirstError*>(data);
    if (!error || error->level < XML_ERR_ERROR || error->code == first->ignoredCode || !first->line.empty())
        return;
    // libxml2 ends its messages with a line feed, which Trim takes off so that the text fits into
    // a one-line status.
    wxString message = FromUtf8(error->message ? error->message : "error");
    message.Trim(true);
    first->line = wxString::Format("line %d: ", error->line) + message;
}

void InitLibxml()
{
    // libxml2's global set-up should be finished before several threads parse. call_once also
    // makes a second thread wait until the first has completed it.
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

LanguageCheck CheckMarkup(const std::string& bytes, bool html)
{
    const wxString checker = html ? "libxml2 HTML parser" : "libxml2 XML parser";
    // libxml2 takes the length as an int, so a larger size could not survive the cast below.
    if (bytes.size() > static_cast<size_t>(INT_MAX))
        return Result(Outcome::NotChecked, checker, "the text is too large to check");
    InitLibxml();
    FirstError first;
    // HTML5 elements are unknown to libxml2's HTML 4 parser; they are not errors.
    if (html)
        first.ignoredCode = XML_HTML_UNKNOWN_TAG;
    // The handler holds a pointer to a local variable. Each way out from here has to unregister
    // it, or a later libxml2 error on this thread would write to an object that no longer exists.
    xmlSetStructuredErrorFunc(&first, CollectFirstError);
    const int size = static_cast<int>(bytes.size());
    bool wellFormed = true;
    if (html) {
        // The HTML parser repairs broken markup and still returns a tree, so a document alone
        // proves little; the collected error decides.
        htmlDocPtr doc = htmlReadMemory(bytes.data(), size, nullptr, "UTF-8", HTML_PARSE_NONET | HTML_PARSE_NOWARNING);
        if (!doc)
            wellFormed = false;
        xmlFreeDoc(doc);
    } else {
        xmlParserCtxtPtr context = xmlNewParserCtxt();
        if (!context) {
            xmlSetStructuredErrorFunc(nullptr, nullptr);
            return Result(Outcome::NotChecked, checker, "libxml2 could not start a parse");
        }
        xmlDocPtr doc = xmlCtxtReadMemory(context, bytes.data(), size, nullptr, nullptr,
                                          XML_PARSE_NONET | XML_PARSE_NOWARNING);
        // Namespace errors have their own flag: an undeclared prefix as in <a:b/> leaves
        // wellFormed set and clears nsWellFormed. The flags must be read before the context is
        // freed.
        wellFormed = doc && context->wellFormed && context->nsWellFormed;
        xmlFreeDoc(doc);
        xmlFreeParserCtxt(context);
    }
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (first.line.empty() && wellFormed)
        return Result(Outcome::Passed, checker);
    return Result(Outcome::Failed, checker, first.line.empty() ? wxString("not a well-formed document") : first.line);
}

LanguageCheck CheckJson(const std::string& bytes)
{
    // The parser takes a NUL byte for the end of the input: the text after
    // it would go unread.
    const size_t nul = bytes.find('\0');
    // Offsets count from 0: "{}" followed by a NUL byte and more text fails at offset 2, although
    // the part before it is valid JSON.
    if (nul != std::string::npos)
        return Result(Outcome::Failed, "strict JSON parse",
                      wxString::Format("a NUL byte at offset %zu: JSON text cannot hold one", nul));
    const std::string error = JsonSyntaxError(bytes, true);
    if (error.empty())
        return Result(Outcome::Passed, "strict JSON parse");
    return Result(Outcome::Failed, "strict JSON parse", FromUtf8(error));
}

wxString FileName(const wxString& path)
{
    const wxString name = path.AfterLast('/');
    // A path that ends in a slash has no last part, so the whole path serves as the name.
    return name.empty() ? path : name;
}

size_t CommonPrefix(const std::string& a, const std::string& b)
{
    size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return n;
}

// The prefix must be the common prefix of both strings, or the subtractions wrap. Leaving it out
// keeps the two parts from overlapping: "aa" and "aaa" have prefix 2 and suffix 0, an insertion at
// 2.
size_t CommonSuffix(const std::string& a, const std::string& b, size_t prefix)
{
    size_t n = 0;
    while (n < a.size() - prefix && n < b.size() - prefix && a[a.size() - 1 - n] == b[b.size() - 1 - n])
        ++n;
    return n;
}

// Each piece keeps its line feed, so the lengths add up to the text's size and can be summed into
// offsets. "a\n" gives "a\n" and an empty piece; an empty text gives one empty piece.
std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines(1);
    for (char c : text) {
        lines.back() += c;
        if (c == '\n')
            lines.emplace_back();
    }
    return lines;
}

// Whether the bytes [first, end) of the text before, which the edit changes
// (an insertion when empty), cut into a literal's text. A change around a
// whole literal (a snippet wrapping the rest of a line) moves it intact.
bool TouchesStringText(const StringTextScan& scan, size_t first, size_t end)
{
    if (first == end)
        return scan.Inside(first);
    // Ranges exclude their end. For a literal at [10, 20), a change of [5, 12) touches it, [8, 25)
    // covers it whole and does not count, and [20, 22) lies beside it.
    return std::any_of(scan.ranges.begin(), scan.ranges.end(), [&](const auto& range) {
        const bool overlaps = range.first < end && first < range.second;
        const bool whole = first <= range.first && range.second <= end;
        return overlaps && !whole;
    });
}

// The first byte of `before` whose text an edit changes inside a literal, or npos.
size_t StringTextChangedBy(const RewriteEdit& edit, const std::string& before, const StringTextScan& scan)
{
    // Offsets past the end are clamped to the text's size, so substr cannot throw. An edit's start
    // must not exceed its end.
    const size_t start = std::min(edit.start, before.size());
    const std::string old = before.substr(start, std::min(edit.end, before.size()) - start);
    const std::vector<std::string> oldLines = LinesOf(old);
    const std::vector<std::string> newLines = LinesOf(edit.text);
    if (oldLines.size() == newLines.size()) {
        // Line for line (a comment mark, an indentation, a name): what
        // differs within each line.
        size_t lineStart = start;
        for (size_t i = 0; i < oldLines.size(); ++i) {
            const std::string& a = oldLines[i];
            const std::string& b = newLines[i];
            if (a != b) {
                // Commenting "foo\n" into "# foo\n" gives prefix 0 and suffix 4, so the changed
                // range is empty and counts as an insertion at the line's start.
                const size_t prefix = CommonPrefix(a, b);
                const size_t suffix = CommonSuffix(a, b, prefix);
                if (TouchesStringText(scan, lineStart + prefix, lineStart + a.size() - suffix))
                    return lineStart + prefix;
            }
            // Advances by the old line's length, because the scan's offsets refer to the text
            // before the edit.
            lineStart += a.size();
        }
        return std::string::npos;
    }
    // Lines added or taken away (markers around a block, a cut): where the
    // change begins and where it ends.
    const size_t prefix = CommonPrefix(old, edit.text);
    // Inserting a line turns "a\nb\n" into "a\nx\nb\n": prefix 2 and suffix 2 put both tested
    // points at offset 2 of the old text.
    const size_t suffix = CommonSuffix(old, edit.text, prefix);
    if (scan.Inside(start + prefix))
        return start + prefix;
    if (scan.Inside(start + old.size() - suffix))
        return start + old.size() - suffix;
    return std::string::npos;
}

} // namespace

int LineChangingStringText(const std::string& before, const std::vector<RewriteEdit>& edits,
                           const StringTextScan& scan)
{
    size_t first = std::string::npos;
    for (const RewriteEdit& edit : edits)
        first = std::min(first, StringTextChangedBy(edit, before, scan));
    if (first == std::string::npos)
        return 0;
    return 1 + static_cast<int>(std::count(before.begin(), before.begin() + static_cast<long>(first), '\n'));
}

// The first matching kind wins, so the order of the tests matters for a path that fits more than
// one.
LanguageCheck CheckTextAsLanguage(const wxString& path, const std::string& bytes, const wxExecuteEnv& env,
                                  long timeoutMs)
{
    if (IsRubyFile(path) || path.EndsWith(".rake"))
        return RunToolOnCopy(Tool::Ruby, bytes, env, timeoutMs);
    if (IsPythonFile(path))
        return RunToolOnCopy(Tool::Python, bytes, env, timeoutMs);
    if (IsJavaScriptFile(path))
        return CheckJavaScript(bytes, env, timeoutMs);
    if (IsTypeScriptFile(path))
        return Result(Outcome::NotChecked, "TypeScript", "no TypeScript checker is installed");
    if (IsJsonFile(path))
        return CheckJson(bytes);
    if (IsHtmlFile(path))
        return CheckMarkup(bytes, true);
    if (IsXmlFile(path))
        return CheckMarkup(bytes, false);
    // NoChecker lets the file through silently, while the NotChecked given for TypeScript is
    // mentioned in the status.
    return Result(Outcome::NoChecker, wxString());
}

RewriteVerdict JudgeRewrite(const wxString& command, const std::vector<RewriteFile>& files, const wxExecuteEnv& env,
                            long timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    // A steady clock keeps the limit unaffected by changes to the system time. Each step below is
    // given what is left, not the full timeout.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto left = [&] {
        const long ms =
            static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        return ms > 0 ? ms : 0L;
    };
    RewriteVerdict verdict;
    wxArrayString unchecked;
    for (const RewriteFile& file : files) {
        if (file.after == file.before)
            continue;
        const wxString name = FileName(file.path);
        // Lines of a heredoc, a triple-quoted string or a template literal
        // are text: commenting or indenting them would still parse and
        // change what the string holds.
        if (!file.edits.empty()) {
            const StringTextScan scan = ScanStringText(file.path, file.before, env, left());
            // The edits' offsets refer to the old text, so that is what gets scanned. If the scan
            // could not read it, line is 0 and only the language check decides.
            if (const int line = scan.read ? LineChangingStringText(file.before, file.edits, scan) : 0) {
                verdict.status = command + wxString::Format(" changed nothing: line %d of ", line) + name +
                                 " is text inside a string literal, which the command would change";
                return verdict;
            }
        }
        const LanguageCheck after = CheckTextAsLanguage(file.path, file.after, env, left());
        switch (after.outcome) {
        case Outcome::Passed:
        case Outcome::NoChecker:
            break;
        case Outcome::NotChecked:
            unchecked.Add(name + " (" + after.line + ")");
            break;
        case Outcome::TimedOut:
            verdict.status = command + " changed nothing: the check of " + name + " did not finish (" + after.line + ")";
            return verdict;
        case Outcome::Failed: {
            // The old text is checked only after a failure, which spares the usual case a second
            // run. If this check times out, nobody can tell whether the command broke the text, so
            // the rewrite is refused.
            const LanguageCheck before = CheckTextAsLanguage(file.path, file.before, env, left());
            if (before.outcome == Outcome::TimedOut) {
                verdict.status =
                    command + " changed nothing: the check of " + name + " did not finish (" + before.line + ")";
                return verdict;
            }
            // A text that did not pass before keeps the command's old behaviour.
            if (before.outcome == Outcome::Passed) {
                verdict.status = command + " changed nothing: the result would not pass " + after.checker + " (" +
                                 name + "): " + after.line;
                return verdict;
            }
            break;
        }
        }
    }
    // Refusals return early, so this is reached only when no file was refused.
    verdict.land = true;
    if (!unchecked.empty()) {
        // Here the status is a note beside a rewrite that lands, listing each unchecked file with
        // its reason in brackets.
        verdict.status = command + ": the result was not checked: " + unchecked[0];
        for (size_t i = 1; i < unchecked.size(); ++i)
            verdict.status += ", " + unchecked[i];
    }
    return verdict;
}
