#include "helpers/code/SyntaxCheck.h"
#include "helpers/process/BackgroundCommand.h"
#include "helpers/process/ChildProcess.h"

#include "helpers/files/FileKinds.h"
#include "helpers/files/Folders.h"
#include "helpers/files/FreshPaths.h"
#include "helpers/files/IOUtils.h"
#include "helpers/formats/JsonNesting.h"
#include "helpers/formats/MarkupLayout.h"
#include "helpers/text/RegexEscape.h"
#include "helpers/process/TimedCommand.h"
#include "helpers/process/TimedCommandCap.h"
#include "helpers/text/Utf8.h"

#include <nlohmann/json.hpp>
#include <tinyxml2.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <vector>

namespace {

// The child's bytes as lines, without the empty piece after a final line end.
wxArrayString OutputLines(const std::string& bytes)
{
    wxArrayString lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.Add(DecodeUtf8(line));
        start = end + 1;
    }
    return lines;
}

// A private copy of the text: "<folder>/<stem>XXXXXX<suffix>", mode 0600.
// Empty when it cannot be made.
wxString WriteTemporaryCopy(const wxString& folder, const wxString& stem, const wxString& suffix,
                            const wxString& text)
{
    return WriteScratchFile(folder, stem, suffix, ToUtf8(text));
}

// "tmp.spec.ts" when no such entry exists (never a user's file), else a
// fresh "tmp-XXXXXX.spec.ts"; the runner's test pattern matches both.
wxString WritePlaywrightCopy(const wxString& folder, const wxString& text)
{
    return WriteScratchFilePreferring(folder, "tmp.spec.ts", "tmp-", ".spec.ts", ToUtf8(text));
}

void RemoveFile(const wxString& path)
{
    if (!path.empty())
        unlink(ToUtf8(path).c_str());
}

// py_compile leaves "__pycache__/<stem>.<tag>.pyc" beside the copy.
void RemoveByteCode(const wxString& copy)
{
    const wxString folder = JoinPath(copy.BeforeLast('/'), "__pycache__");
    const std::string stem = ToUtf8(copy.AfterLast('/').BeforeLast('.')) + ".";
    const std::string dir = ToUtf8(folder);
    DIR* listing = opendir(dir.c_str());
    if (!listing)
        return;
    while (dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.compare(0, stem.size(), stem) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".pyc")
            unlink((dir + "/" + name).c_str());
    }
    closedir(listing);
    rmdir(dir.c_str()); // only when nothing else is left in it
}

bool OnlyNoTestsFound(const std::string& output)
{
    bool noTests = false;
    for (const std::string& line : SplitByteLines(output)) {
        if (line.find("No tests found") != std::string::npos)
            noTests = true;
        else if (line.find("Error") != std::string::npos || line.find("error") != std::string::npos)
            return false;
    }
    return noTests;
}

SyntaxCheckResult ToolFailure(const wxString& line)
{
    SyntaxCheckResult result;
    result.performed = true;
    result.errorLines.Add(line);
    return result;
}

// Runs the tool; a tool that is missing or hangs is one clear error line.
SyntaxCheckResult RunCheckTool(const std::vector<wxString>& argv, const wxExecuteEnv& env, long timeoutMs,
                               const wxString& target, int* exitCode = nullptr, std::string* allOutput = nullptr)
{
    const TimedCommandResult run = RunTimedCommand(argv, env, timeoutMs);
    if (exitCode)
        *exitCode = run.exitCode;
    if (allOutput)
        *allOutput = run.output + run.errors;
    if (!run.started)
        return ToolFailure(argv[0] + " not found in the test execution PATH");
    if (PrintedPastTheCap(run))
        return ToolFailure(argv[0] + wxString::Format(" printed more than %zu MiB and was stopped",
                                                      kTimedCommandOutputCap >> 20));
    if (run.timedOut)
        return ToolFailure(argv[0] + wxString::Format(" did not finish within %ld seconds", timeoutMs / 1000));
    SyntaxCheckResult result = ParseSyntaxCheckOutput(run.exitCode, OutputLines(run.output), OutputLines(run.errors),
                                                      target);
    result.performed = true;
    return result;
}

// One tool over a private copy of the text, the copy removed afterwards.
SyntaxCheckResult CheckCopyWithTool(const wxString& stem, const wxString& extension, const wxString& text,
                                    std::vector<wxString> argv, const wxExecuteEnv& env, int* exitCode = nullptr)
{
    const wxString copy = WriteTemporaryCopy(GetTempFolderPath(), stem, extension, text);
    if (copy.empty())
        return ToolFailure("Could not write a copy of the text to check in " + GetTempFolderPath());
    argv.push_back(copy);
    SyntaxCheckResult result = RunCheckTool(argv, env, kSyntaxToolTimeoutMs, copy, exitCode);
    RemoveFile(copy);
    return result;
}


} // namespace

SyntaxCheckResult ParseSyntaxCheckOutput(int exitCode, const wxArrayString& outputLines,
                                         const wxArrayString& errorLines, const wxString& targetPath)
{
    SyntaxCheckResult result;
    result.ok = exitCode == 0;
    wxString path = targetPath;
    auto clean = [&path](wxString line) {
        if (!path.empty()) {
            line.Replace(path + ":", "");
            line.Replace(path, "");
            path.Replace("\\", "/");
            line.Replace(path + ":", "");
            line.Replace(path, "");
        }
        return line;
    };
    for (const wxString& line : outputLines)
        result.outputLines.Add(clean(line));
    for (const wxString& line : errorLines)
        result.errorLines.Add(clean(line));
    return result;
}

SyntaxCheckResult CheckRubySyntax(const wxString& text, const wxExecuteEnv& env)
{
    return CheckCopyWithTool("tmp-ruby", ".rb", text, {"ruby", "-c"}, env);
}

SyntaxCheckResult CheckPythonSyntax(const wxString& text, const wxExecuteEnv& env)
{
    const wxString copy = WriteTemporaryCopy(GetTempFolderPath(), "tmp-python", ".py", text);
    if (copy.empty())
        return ToolFailure("Could not write a copy of the text to check in " + GetTempFolderPath());
    SyntaxCheckResult result = RunCheckTool({"python3", "-m", "py_compile", copy}, env, kSyntaxToolTimeoutMs, copy);
    RemoveByteCode(copy);
    RemoveFile(copy);
    return result;
}

SyntaxCheckResult CheckJavaScriptSyntax(const wxString& text, const wxExecuteEnv& env)
{
    int exitCode = -1;
    SyntaxCheckResult result = CheckCopyWithTool("tmp-js", ".js", text, {"node", "--check"}, env, &exitCode);
    std::cout << "[JS Validate] ret code: node --check | " << exitCode << std::endl;
    // Node 18 (Debian 12's) checks a .js copy as CommonJS only, so `import`
    // and `export`, which Playwright and ES-module projects use in .js files,
    // fail there; newer Node detects modules itself. A text that is a valid
    // module passes as one; otherwise the script's own errors stand.
    if (result.performed && !result.ok && exitCode > 0) {
        int moduleExit = -1;
        SyntaxCheckResult asModule =
            CheckCopyWithTool("tmp-js", ".mjs", text, {"node", "--check"}, env, &moduleExit);
        if (asModule.ok)
            return asModule;
    }
    return result;
}

SyntaxCheckResult CheckPlaywrightSyntax(bool copyMode, const wxString& text, const wxString& projectFolder,
                                        const wxString& filePath, const wxExecuteEnv& env)
{
    // Without a project the runner has no folder to work in.
    if (projectFolder.empty() || filePath.empty())
        return SyntaxCheckResult();
    wxString target = filePath;
    if (copyMode) {
        target = WritePlaywrightCopy(filePath.BeforeLast('/'), text);
        if (target.empty())
            return ToolFailure("Could not write a copy of the text to check beside " + filePath);
    }
    // The listing loads the spec like a run, but reports nothing to us.
    wxExecuteEnv runEnv = WithoutTraceSettings(env);
    runEnv.cwd = projectFolder;
    // The runner's filters are regular expressions over absolute paths: the
    // whole escaped path selects the file alone ("ok.spec" would also pick
    // "book.spec.ts").
    const wxString filter = "^" + EscapeRegexText(target) + "$";
    int exitCode = -1;
    std::string allOutput;
    SyntaxCheckResult result = RunCheckTool({"npx", "--no", "playwright", "test", "--list", filter}, runEnv,
                                            kPlaywrightListTimeoutMs, target, &exitCode, &allOutput);
    std::cout << "[TS Validate] ret code: " << exitCode << std::endl;
    if (copyMode)
        RemoveFile(target);
    // A file the runner does not take as a test file, or one without tests,
    // has nothing it checks; a file that fails to load also ends in "No
    // tests found", after its error.
    if (result.performed && !result.ok && OnlyNoTestsFound(allOutput))
        return SyntaxCheckResult();
    return result;
}

SyntaxCheckResult CheckJsonSyntax(const wxString& text)
{
    SyntaxCheckResult result;
    result.performed = true;
    const std::string error = JsonSyntaxError(ToUtf8(text));
    result.ok = error.empty();
    if (!result.ok)
        result.errorLines.Add(FromUtf8(error));
    return result;
}

SyntaxCheckResult CheckXmlSyntax(const wxString& text)
{
    SyntaxCheckResult result;
    result.performed = true;
    const std::string bytes = ToUtf8(text);
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    document.Parse(bytes.data(), bytes.size());
    if (document.ErrorID() == tinyxml2::XML_ELEMENT_DEPTH_EXCEEDED) {
        // The parser stops at its depth limit: the text is neither accepted
        // nor found wrong. Not performed, and the line says why.
        result.performed = false;
        result.errorLines.Add(wxString::Format(
            "The XML nests deeper than %d levels, too deep to check; its syntax was not checked.",
            TINYXML2_MAX_ELEMENT_DEPTH));
        return result;
    }
    result.ok = !document.Error();
    if (!result.ok) {
        result.errorLines.Add(wxString::Format("XML error at line %d: ", document.ErrorLineNum()) +
                              FromUtf8(document.ErrorStr() ? document.ErrorStr() : ""));
        return result;
    }
    // The library lets through what XML refuses: a second root, an end tag
    // of nothing, undeclared entities, a bare "&", characters XML forbids.
    int line = 0;
    const std::string problem = XmlDocumentProblem(bytes, &line);
    result.ok = problem.empty();
    if (!result.ok)
        result.errorLines.Add(wxString::Format("XML error at line %d: ", line) + FromUtf8(problem));
    return result;
}

SyntaxCheckResult CheckFileSyntax(const wxString& path, const wxString& text, bool copyMode,
                                  const wxString& projectFolder, const wxExecuteEnv& env)
{
    if (IsRubyFile(path))
        return CheckRubySyntax(text, env);
    if (IsPythonFile(path))
        return CheckPythonSyntax(text, env);
    if (IsJavaScriptFile(path))
        return CheckJavaScriptSyntax(text, env);
    if (IsTypeScriptFile(path))
        return CheckPlaywrightSyntax(copyMode, text, projectFolder, path, env);
    if (IsJsonFile(path))
        return CheckJsonSyntax(text);
    if (IsXmlFile(path))
        return CheckXmlSyntax(text);
    return SyntaxCheckResult();
}

std::unique_ptr<BackgroundTask> StartFileSyntaxCheck(const wxString& path, const wxString& text, bool copyMode,
                                                     const wxString& projectFolder, const wxExecuteEnv& env,
                                                     std::function<void(const SyntaxCheckResult&)> done)
{
    return BackgroundTask::Start<SyntaxCheckResult>(
        [path, text, copyMode, projectFolder, env] { return CheckFileSyntax(path, text, copyMode, projectFolder, env); },
        std::move(done));
}
