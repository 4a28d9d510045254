#pragma once
// Syntax checks of an editor's text by file kind: Ruby, Python and Node check
// a private copy, Playwright Test lists the file's tests, JSON and XML go
// through their libraries. Nothing here touches a window, so the checks run
// on any thread with the copies of what they need.
#include <functional>
#include <memory>

#include <wx/arrstr.h>
#include <wx/string.h>
#include <wx/utils.h>

class BackgroundTask;

struct SyntaxCheckResult {
    bool performed = false;    // a check exists for the kind and ran
    bool ok = false;           // the tool or parser accepted the text
    wxArrayString outputLines; // the tool's standard output, cleaned
    wxArrayString errorLines;  // its standard error, cleaned; a parser's message
};

// How long a checking tool may run before it is killed.
constexpr long kSyntaxToolTimeoutMs = 20000;
constexpr long kPlaywrightListTimeoutMs = 60000;

// The check the path's kind asks for, on `text`; performed false for kinds
// without one. `projectFolder` is where Playwright Test runs (empty: no
// project, so no TypeScript check); `copyMode` checks the unsaved text of a
// TypeScript file through a copy beside it instead of the saved file.
SyntaxCheckResult CheckFileSyntax(const wxString& path, const wxString& text, bool copyMode,
                                  const wxString& projectFolder, const wxExecuteEnv& env);

// The same check off the GUI thread (see BackgroundTask): `done` gets the
// result on the GUI thread unless the task is cancelled or destroyed first.
std::unique_ptr<BackgroundTask> StartFileSyntaxCheck(const wxString& path, const wxString& text, bool copyMode,
                                                     const wxString& projectFolder, const wxExecuteEnv& env,
                                                     std::function<void(const SyntaxCheckResult&)> done);

SyntaxCheckResult CheckRubySyntax(const wxString& text, const wxExecuteEnv& env);
SyntaxCheckResult CheckPythonSyntax(const wxString& text, const wxExecuteEnv& env);
SyntaxCheckResult CheckJavaScriptSyntax(const wxString& text, const wxExecuteEnv& env);
// `filePath` is the absolute path of the file under check; the runner works
// in `projectFolder` on a copy of `env`. Performed false without a project
// and when the runner finds no test in the file.
SyntaxCheckResult CheckPlaywrightSyntax(bool copyMode, const wxString& text, const wxString& projectFolder,
                                        const wxString& filePath, const wxExecuteEnv& env);
SyntaxCheckResult CheckJsonSyntax(const wxString& text);
SyntaxCheckResult CheckXmlSyntax(const wxString& text);

// ok for exit code 0; every line loses the target path (with its ":") so a
// message reads "3: syntax error ..." whatever copy was checked.
SyntaxCheckResult ParseSyntaxCheckOutput(int exitCode, const wxArrayString& outputLines,
                                         const wxArrayString& errorLines, const wxString& targetPath);
