#pragma once
// Room helpers/code: the user's code by its language: syntax and rewrite checks, formatters, insertion, test cases.
// The one check every command that rewrites a user's code goes through
// before its result replaces text in an editor or on disk: the text is read
// as a file of its language by that language's own checker (ruby -c,
// Python's compile(), node --check, libxml2's XML and HTML parsers, a strict
// JSON parse). Nothing here touches a window: the checks run on a worker.
#include "helpers/app/BuildSlowdown.h"

#include <string>
#include <vector>
#include <wx/string.h>
#include <wx/utils.h>

struct LanguageCheck {
    enum class Outcome {
        Passed,     // the checker accepted the text
        Failed,     // it refused it: `line` is its first error line
        NotChecked, // the checker is not installed: `line` says which
        TimedOut,   // the checker did not finish in time
        NoChecker,  // a kind no checker reads (feature files, SQL, plain text)
    };
    Outcome outcome = Outcome::NoChecker;
    wxString checker; // "ruby -c", "node --check", "libxml2 (XML)", ...
    wxString line;
};

// How long the checks of one rewrite may take together: the checkers, and
// the string scans and parsers that run in this process, which a slower
// build runs slower.
constexpr long kRewriteCheckTimeoutMs = 20000L * kBuildSlowdown;

// Reads `bytes` (the whole text, NUL bytes included) as a file of the kind
// `path` names. `env` gives the checkers' PATH.
LanguageCheck CheckTextAsLanguage(const wxString& path, const std::string& bytes, const wxExecuteEnv& env,
                                  long timeoutMs = kRewriteCheckTimeoutMs);

// One replacement a command makes in a text: bytes [start, end) by `text`.
struct RewriteEdit {
    size_t start = 0;
    size_t end = 0;
    std::string text;
};

// One file a rewrite changes: its bytes now and the bytes it would get.
struct RewriteFile {
    wxString path;
    std::string before;
    std::string after;
    // The replacements that make `after`, when the command names them: text
    // inside a string literal that they would change refuses the rewrite.
    std::vector<RewriteEdit> edits;
};

struct StringTextScan;

// The 1-based line of `before` where an edit changes text inside a string
// literal (a heredoc's or triple-quoted string's line, a template literal),
// or 0. Within lines an edit keeps, only what differs counts: a name
// renamed inside an interpolation is code.
int LineChangingStringText(const std::string& before, const std::vector<RewriteEdit>& edits,
                           const StringTextScan& scan);

struct RewriteVerdict {
    bool land = false; // the change may replace the text
    // For the status line: why nothing changed, or that the result was not
    // checked; empty when the result passed (or the input did not pass either).
    wxString status;
};

// The rule every rewriting command follows: a result its checker accepts
// lands; a result it refuses lands only when the text before did not pass
// either (the command keeps its old behaviour there); a check that does not
// finish lands nothing; an edit that changes text inside a string literal
// (LineChangingStringText) lands nothing; a missing checker lets the change land and says the
// result was not checked. `command` names the command in the status line.
RewriteVerdict JudgeRewrite(const wxString& command, const std::vector<RewriteFile>& files, const wxExecuteEnv& env,
                            long timeoutMs = kRewriteCheckTimeoutMs);
