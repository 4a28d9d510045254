#include "helpers/CodeFormatters.h"

#include "helpers/ChildProcess.h"
#include "helpers/FileKinds.h"
#include "helpers/Folders.h"
#include "helpers/IOUtils.h"
#include "helpers/JsonNesting.h"
#include "helpers/Utf8.h"
#include "models/MyXMLPrinter.h"

#include <cctype>
#include <nlohmann/json.hpp>
#include <tinyxml2.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/process.h>
#include <wx/stream.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

enum class ResultSource { RewrittenFile, StandardOutput };

struct ExternalFormatter {
    const char* logName;
    const char* tempPrefix;
    const char* tempExtension;
    const char* scriptFolder;
    const char* scriptName;
    const char* interpreter;
    bool setsIndentSize;
    bool passesIndentOption; // "-n -i <width>" before the file
    int successCode;
    ResultSource result;
};

const ExternalFormatter kRuby = {"Format Ruby ", "tmp-ruby", ".rb", "Ruby", "rufo",
                                 "ruby", true, false, 3, ResultSource::RewrittenFile};
const ExternalFormatter kPython = {"Format Python ", "tmp-python", ".py", "Python", "reindent.py",
                                   "python3", true, false, 0, ResultSource::RewrittenFile};
const ExternalFormatter kJavaScript = {"Format JavaScript ", "tmp-js", ".js", "JavaScript",
                                       "beautify-node.js", "node", false, true, 0,
                                       ResultSource::StandardOutput};
const ExternalFormatter kSql = {"Format SQL ", "tmp-sql", ".sql", "SQL", "reformat-niceql.rb",
                                "ruby", true, false, 0, ResultSource::StandardOutput};

struct RunResult {
    long exitCode = -1;
    wxArrayString output;
    wxArrayString errors;
};

wxArrayString ReadStreamLines(wxInputStream* stream)
{
    std::string bytes;
    if (stream) {
        char buf[65536];
        while (true) {
            stream->Read(buf, sizeof buf);
            const size_t n = stream->LastRead();
            if (n == 0)
                break;
            bytes.append(buf, n);
        }
    }
    wxArrayString lines;
    for (std::string& line : SplitByteLines(bytes)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.Add(FromUtf8(line));
    }
    return lines;
}

RunResult RunSynchronously(const std::vector<wxString>& argv, wxExecuteEnv& env)
{
    RunResult result;
    Utf8Argv args(argv);

    wxProcess process;
    process.Redirect();
    // wx reads both pipes while it waits, so a large output cannot block the child.
    result.exitCode = wxExecute(args.data(), wxEXEC_SYNC | wxEXEC_NOEVENTS, &process, &env);
    if (result.exitCode != -1) {
        result.output = ReadStreamLines(process.GetInputStream());
        result.errors = ReadStreamLines(process.GetErrorStream());
    }
    return result;
}

// Writes the text into a new file of the application tmp folder, named by
// the prefix, random characters and the extension. Empty path on failure.
wxString WriteTemporaryFile(const ExternalFormatter& f, const wxString& text)
{
    std::string name = ToUtf8(GetTempFolderPath()) + "/" + f.tempPrefix + "XXXXXX" + f.tempExtension;
    const int fd = mkstemps(name.data(), static_cast<int>(std::strlen(f.tempExtension)));
    if (fd < 0) {
        wxLogMessage("%s", wxString(f.logName) + "cannot create a temporary file: " +
                               FromUtf8(std::strerror(errno)));
        return wxString();
    }
    const std::string bytes = ToUtf8(text);
    const char* p = bytes.data();
    size_t left = bytes.size();
    bool ok = true;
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
    if (ok && ::fsync(fd) != 0)
        ok = false;
    if (::close(fd) != 0)
        ok = false;
    if (!ok) {
        wxLogMessage("%s", wxString(f.logName) + "cannot write " + FromUtf8(name));
        unlink(name.c_str());
        return wxString();
    }
    return FromUtf8(name);
}

void PrintToStandardOutput(const wxString& line)
{
    const std::string bytes = ToUtf8(line) + "\n";
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

// Repairs what the JavaScript beautifier is known to split wrongly.
wxString RepairJavaScript(wxString text)
{
    text.Replace(" = > ", " => ");
    text.Replace("async\nfunction", "async function");
    text.Replace("async\r\nfunction", "async function");
    return text;
}

wxString RunExternalFormatter(const ExternalFormatter& f, const wxString& text, wxExecuteEnv& env,
                              int indent)
{
    const wxString tempFile = WriteTemporaryFile(f, text);
    if (tempFile.empty())
        return wxString();

    const wxString script = GetResourcesFolder() + "/Bundles/" + f.scriptFolder + "/" + f.scriptName;
    const wxString width = wxString::Format("%d", indent);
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
    const wxString interpreter = FindProgramInPath(f.interpreter, env);
    if (!interpreter.empty()) {
        std::vector<wxString> resolved = argv;
        resolved[0] = interpreter;
        run = RunSynchronously(resolved, env);
    }
    // A missing interpreter is reported like a child that could not start (-1).
    PrintToStandardOutput(wxString(f.logName) + JoinShellArguments(argv) + " output : " +
                          wxString::Format("%ld", run.exitCode));

    wxString result;
    if (run.exitCode == f.successCode) {
        if (f.result == ResultSource::RewrittenFile)
            result = ReadFileContent(tempFile);
        else if (f.passesIndentOption)
            result = RepairJavaScript(JoinLines(run.output));
        else
            result = JoinLines(run.output);
    } else if (f.passesIndentOption && !run.errors.empty()) {
        wxLogMessage("%s", JoinLines(run.errors));
    }
    wxRemoveFile(tempFile);
    return result;
}

// The length of `value.dump(indent)`, found without building it: the compact
// text plus the line ends, indentation and blanks after colons that the
// pretty printer adds. The walk keeps its own stack.
size_t PrettyJsonSize(const nlohmann::json& value, int indent)
{
    size_t size = value.dump().size();
    if (indent < 0)
        return size;
    const size_t width = static_cast<size_t>(indent);
    std::vector<std::pair<const nlohmann::json*, size_t>> pending{{&value, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (!node->is_structured() || node->empty())
            continue;
        const size_t members = node->size();
        // Each member on its own indented line, then the closing line.
        size += members * (1 + width * (depth + 1)) + 1 + width * depth;
        if (node->is_object())
            size += members; // ": " instead of ":"
        for (const auto& child : *node)
            pending.emplace_back(&child, depth + 1);
    }
    return size;
}

// Indentation count for a feature line, and the level that follows it.
struct FeatureRule {
    const char* keyword;
    int indent;      // without a Rule above
    int nextLevel;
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

wxString ReformatRuby(const wxString& text, wxExecuteEnv& env, int indent)
{
    return RunExternalFormatter(kRuby, text, env, indent);
}

wxString ReformatPython(const wxString& text, wxExecuteEnv& env, int indent)
{
    return RunExternalFormatter(kPython, text, env, indent);
}

wxString ReformatJavaScript(const wxString& text, wxExecuteEnv& env, int indent)
{
    return RunExternalFormatter(kJavaScript, text, env, indent);
}

wxString ReformatSql(const wxString& text, wxExecuteEnv& env, int indent)
{
    return RunExternalFormatter(kSql, text, env, indent);
}

namespace {

// The XML library stops quietly at an end tag that stands at the top level
// and drops the rest of the text. Inside an element of a name the text does
// not contain, such a tag is a mismatch, so this parse fails where a
// partial one would succeed. An XML declaration may only lead the text, so
// it stays outside.
bool ParsesWhole(const std::string& bytes)
{
    size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (start < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[start])))
        ++start;
    if (bytes.compare(start, 5, "<?xml") == 0) {
        const size_t end = bytes.find("?>", start);
        if (end == std::string::npos)
            return false;
        start = end + 2;
    }
    std::string name = "wrap";
    while (bytes.find(name) != std::string::npos)
        name += 'x';
    const std::string wrapped = "<" + name + ">" + bytes.substr(start) + "</" + name + ">";
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    return doc.Parse(wrapped.data(), wrapped.size()) == tinyxml2::XML_SUCCESS;
}

} // namespace

wxString ReformatXml(const wxString& text, int indent)
{
    const std::string bytes = ToUtf8(text);
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS) {
        wxLogMessage("%s", "Format XML: " + FromUtf8(doc.ErrorStr() ? doc.ErrorStr() : ""));
        return text;
    }
    if (!ParsesWhole(bytes)) {
        wxLogMessage("%s", "Format XML: the text does not parse as a whole (a stray end tag?)");
        return text;
    }
    MyXMLPrinter printer(nullptr, false, 0);
    printer.SetIndent(indent);
    doc.Print(&printer);
    return FromUtf8(std::string(printer.CStr(), printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
}

wxString ReformatJson(const wxString& text, int indent)
{
    const std::string bytes = ToUtf8(text);
    if (JsonNestsDeeperThan(bytes, 1000)) {
        wxLogMessage("%s", "Format JSON: nesting deeper than 1000 levels");
        return wxString();
    }
    try {
        const nlohmann::json value = nlohmann::json::parse(bytes, nullptr, true, false);
        // Indentation grows with depth: a small deep document can print to
        // gigabytes. Such a result is refused, not built.
        const size_t limit = std::max<size_t>(16 * bytes.size(), size_t(64) << 20);
        const size_t size = PrettyJsonSize(value, indent);
        if (size > limit) {
            wxLogMessage("%s", "Format JSON: the result would take " + std::to_string(size) +
                                   " bytes, more than the limit of " + std::to_string(limit));
            return wxString();
        }
        return FromUtf8(value.dump(indent, ' ', false));
    } catch (const nlohmann::json::exception& e) {
        wxLogMessage("%s", "Format JSON: " + FromUtf8(e.what()));
        return wxString();
    }
}

wxString ReformatFeature(const wxString& text, int indent)
{
    // Every line feed ends a line: backslashes are step text and stay as
    // written, and a final line feed adds no extra line, so a second run
    // changes nothing.
    wxString result;
    if (text.empty())
        return result;
    wxArrayString items = wxSplit(text, '\n', '\0');
    if (text.EndsWith("\n"))
        items.RemoveAt(items.size() - 1);

    int level = 0;
    bool inRule = false;
    for (wxString item : items) {
        item.Trim(true).Trim(false);
        int count = level;
        for (const FeatureRule& rule : kFeatureRules) {
            if (!item.StartsWith(rule.keyword))
                continue;
            if (rule.setsRule)
                inRule = true;
            const int shift = (inRule && !rule.setsRule && rule.indent > 0) ? 1 : 0;
            count = rule.indent + shift;
            level = rule.nextLevel + shift;
            break;
        }
        result << wxString(' ', static_cast<size_t>(indent > 0 ? indent * count : 0)) << item << '\n';
    }
    return result;
}

wxString ReformatForPath(const wxString& path, const wxString& text, wxExecuteEnv& env, int indent)
{
    if (IsRubyFile(path))
        return ReformatRuby(text, env, indent);
    if (IsPythonFile(path))
        return ReformatPython(text, env, indent);
    if (IsJavaScriptFile(path) || IsTypeScriptFile(path))
        return ReformatJavaScript(text, env, indent);
    if (IsSqlFile(path))
        return ReformatSql(text, env, indent);
    if (IsXmlFile(path) || IsHtmlFile(path))
        return ReformatXml(text, indent);
    if (IsJsonFile(path))
        return ReformatJson(text, indent);
    if (IsFeatureFile(path))
        return ReformatFeature(text, indent);
    return wxString();
}
