// The check every rewrite passes through, with the real checkers: Debian's
// ruby, python3 and node, libxml2 and the JSON parser; a PATH without a
// checker, and a checker that hangs.
#include "helpers/code/RewriteCheck.h"

#include "helpers/files/Folders.h"
#include "helpers/text/Utf8.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/dir.h>

#include <chrono>
#include <sys/stat.h>

using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

using Outcome = LanguageCheck::Outcome;

// The path decides which tools a check can find: the default reaches the system's, an empty folder
// hides them, and a folder put in front replaces one of them. HOME is carried over by hand because
// wxExecute gives a child just the variables of a non-empty map.
wxExecuteEnv DebianTools(const wxString& path = "/usr/bin:/bin")
{
    wxExecuteEnv env;
    env.env["PATH"] = path;
    env.env["HOME"] = wxGetHomeDir();
    return env;
}

// Turns an outcome into a word, so that a failed comparison prints "timed out" against "passed"
// and not two bare numbers.
const char* Name(Outcome outcome)
{
    // There is no default branch, so a compiler that warns about switches can point at an outcome
    // added later; the return below serves values outside the list.
    switch (outcome) {
    case Outcome::Passed:
        return "passed";
    case Outcome::Failed:
        return "failed";
    case Outcome::NotChecked:
        return "not checked";
    case Outcome::TimedOut:
        return "timed out";
    case Outcome::NoChecker:
        return "no checker";
    }
    return "?";
}

} // namespace

TEST(RewriteCheck, EachLanguageByItsOwnChecker)
{
    using namespace std::string_literals;
    const struct {
        const char* path;
        // A std::string built from s-suffixed literals keeps the text behind a NUL byte. With a
        // char pointer, "x = 1\0\n" would shrink to "x = 1", which is valid Python, and the row
        // would test nothing.
        std::string text;
        Outcome outcome;
        const char* lineHolds; // the first error line holds this
    } cases[] = {
        {"/p/a_spec.rb", "def f\n  1\nend\n", Outcome::Passed, ""},
        {"/p/a_spec.rb", "def f\n  1\n", Outcome::Failed, "syntax error"},
        {"/p/a_spec.rb", "x = 1\r\ny = <<~SQL\r\n  SELECT 1\r\nSQL\r\n", Outcome::Passed, ""},
        {"/p/lib/x.rake", "task :x do\n", Outcome::Failed, "1: syntax error"},
        {"/p/test_a.py", "def f():\n\treturn 'é'\n", Outcome::Passed, ""},
        {"/p/test_a.py", "def f():\n    x = (1,\n\"\"\"\n    2)\n\"\"\"\n", Outcome::Failed, "SyntaxError"},
        {"/p/test_a.py", "if True:\n    a = 1\n      b = 2\n", Outcome::Failed, "3: IndentationError"},
        {"/p/test_a.py", "x = 1\0\n"s, Outcome::Failed, "null bytes"},
        {"/p/test_a.py", "x = 1", Outcome::Passed, ""},
        {"/p/a.js", "const a = 1;\nfunction f() { return a; }\n", Outcome::Passed, ""},
        {"/p/a.js", "import x from './x.js';\nexport default x;\n", Outcome::Passed, ""},
        {"/p/a.js", "function f() {\n  return 1;\n", Outcome::Failed, "SyntaxError"},
        {"/p/a.ts", "let a: number = 1;\n", Outcome::NotChecked, "TypeScript"},
        {"/p/a.json", "{\"a\": [1, 2]}\n", Outcome::Passed, ""},
        {"/p/a.json", "{\"a\": 1}\0{\"b\": 2}\n"s, Outcome::Failed, "NUL byte"},
        {"/p/a.json", "{\"a\": 1} {\"b\": 2}", Outcome::Failed, "parse error"},
        {"/p/a.xml", "<a>\n  <b/>\n</a>\n", Outcome::Passed, ""},
        {"/p/a.xml", "<a></a></a><<<garbage", Outcome::Failed, "line 1"},
        {"/p/a.xml", "<a/><b/>", Outcome::Failed, "line 1"},
        {"/p/a.xml", "<a>&nbsp;</a>", Outcome::Failed, "nbsp"},
        {"/p/a.xml", "<a>\n<!-- x -- y -->\n</a>", Outcome::Failed, "line 2"},
        {"/p/a.xml", "<a b=\"&#\"/>", Outcome::Failed, "line 1"},
        {"/p/a.xml", "<a>\0</a>"s, Outcome::Failed, "line 1"},
        {"/p/a.html", "<!DOCTYPE html>\n<html><body><section><p>Fish &amp; Chips</p></section></body></html>\n",
         Outcome::Passed, ""},
        {"/p/a.html", "<html><body><p>ok</p></body></html>", Outcome::Passed, ""},
        {"/p/a.html", "<html><body><p a=\"1\" a=\"2\">x</p></body></html>", Outcome::Failed, "line 1"},
        {"/p/a.feature", "Feature: x\n  Scenario: (\n", Outcome::NoChecker, ""},
        {"/p/a.sql", "SELEC", Outcome::NoChecker, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + ": " + c.text);
        // The paths need not exist: the name picks the checker, and the text passed along is what
        // gets checked.
        const LanguageCheck check = CheckTextAsLanguage(c.path, c.text, DebianTools());
        EXPECT_STREQ(Name(check.outcome), Name(c.outcome)) << check.line;
        // An empty lineHolds is found at position 0 of whatever line there is, so rows without an
        // expected message put no demand on it.
        EXPECT_NE(check.line.Find(c.lineHolds), wxNOT_FOUND) << check.line;
        // The copy's path means nothing to the user.
        EXPECT_EQ(check.line.Find("rewrite-check-"), wxNOT_FOUND) << check.line;
    }
}

// A PATH without the tool: not checked, and the line names the tool. The
// copies the tools read are gone afterwards.
TEST(RewriteCheck, MissingToolIsNotCheckedAndNoCopyStays)
{
    TempDir empty;
    for (const char* path : {"/p/a.rb", "/p/a.py", "/p/a.js"}) {
        SCOPED_TRACE(path);
        // "x = 1" is valid in Ruby, Python and JavaScript alike, so the absent tool is the one
        // thing that can keep this from passing.
        const LanguageCheck check = CheckTextAsLanguage(path, "x = 1\n", DebianTools(empty.wpath()));
        EXPECT_EQ(check.outcome, Outcome::NotChecked);
        EXPECT_NE(check.line.Find("not installed"), wxNOT_FOUND) << check.line;
    }
    wxArrayString left;
    // The search takes in the whole temp folder, so a copy left there by an earlier case counts as
    // well. Without wxDIR_DIRS it does not go down into subfolders.
    wxDir::GetAllFiles(GetTempFolderPath(), &left, "rewrite-check-*", wxDIR_FILES);
    // The message is evaluated on failure alone, so left[0] is not reached while the list is
    // empty.
    EXPECT_TRUE(left.empty()) << left[0];
}

// A checker that does not end is killed at the time limit.
TEST(RewriteCheck, HangingCheckerTimesOut)
{
    TempDir bin;
    const std::string ruby = bin.file("ruby");
    // With exec the sleep takes the shell's place, so the process that gets killed is the one that
    // sleeps.
    WriteBytes(ruby, "#!/bin/sh\nexec sleep 30\n");
    chmod(ruby.c_str(), 0755);
    const auto start = std::chrono::steady_clock::now();
    // The folder with the fake ruby comes first on the path and hides the real one, while /usr/bin
    // and /bin stay so that the script finds sleep. The limit is 500 ms.
    const LanguageCheck check = CheckTextAsLanguage("/p/a.rb", "x = 1\n", DebianTools(bin.wpath() + ":/usr/bin:/bin"), 500);
    EXPECT_EQ(check.outcome, Outcome::TimedOut);
    // Ten seconds leaves a slow machine ample room above the 500 ms limit and is still well short
    // of the 30 seconds the script would sleep, so passing means the wait was cut off.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// The rule every rewriting command follows.
TEST(RewriteCheck, VerdictLandsOnlyWhatStillPasses)
{
    TempDir empty;
    // A change is refused when the old text passes and the new one does not. If the old text
    // failed too, the change lands silently; if the tool is missing, it lands with a status line
    // that says so.
    const struct {
        const char* path;
        const char* before;
        const char* after;
        // Rows for JSON and XML leave this empty because libraries check those, not tools found on
        // the path.
        wxString pathVariable;
        bool land;
        const char* statusHolds; // "" for an empty status line
    } cases[] = {
        {"/p/a.rb", "x = 1\n", "x = 2\n", "/usr/bin:/bin", true, ""},
        {"/p/a.rb", "x = 1\n", "x = (\n", "/usr/bin:/bin", false,
         "Reformat changed nothing: the result would not pass ruby -c (a.rb): "},
        // The input did not pass either: the command does what it did before.
        {"/p/a.rb", "x = (\n", "x = ((\n", "/usr/bin:/bin", true, ""},
        {"/p/a.py", "x = 1\n", "x = 1\n  y = 2\n", "/usr/bin:/bin", false, "IndentationError"},
        {"/p/a.rb", "x = 1\n", "x = (\n", empty.wpath(), true, "Reformat: the result was not checked: a.rb (ruby is not installed"},
        {"/p/a.json", "{}", "{", "", false, "strict JSON parse (a.json)"},
        {"/p/a.xml", "<a/>", "<a>", "", false, "libxml2 XML parser (a.xml): line 1"},
        {"/p/a.feature", "Feature: a\n", "Feature\n", "", true, ""},
        // Nothing changed: nothing to check.
        {"/p/a.rb", "x = (\n", "x = (\n", empty.wpath(), true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + ": " + c.after);
        // In the last row the texts are equal and the path has no ruby, yet the status must stay
        // empty: an attempted check would have reported the missing tool.
        const RewriteVerdict verdict =
            JudgeRewrite("Reformat", {{c.path, c.before, c.after}}, DebianTools(c.pathVariable));
        EXPECT_EQ(verdict.land, c.land) << verdict.status;
        if (*c.statusHolds)
            EXPECT_NE(verdict.status.Find(c.statusHolds), wxNOT_FOUND) << verdict.status;
        else
            EXPECT_TRUE(verdict.status.empty()) << verdict.status;
    }
}

// A change over several files lands in none when one of them would break.
TEST(RewriteCheck, VerdictOverSeveralFilesRefusesForOne)
{
    // The first file stays valid Ruby. The second loses the closing "T" of its heredoc, so it
    // alone would break. The status has to name b.rb, which shows that judging does not stop at
    // the first file.
    const RewriteVerdict verdict = JudgeRewrite(
        "Rename", {{"/p/a.rb", "a = 1\n", "b = 1\n"}, {"/p/b.rb", "x = <<~T\n  a\nT\n", "x = <<~T\n  b\n"}},
        DebianTools());
    EXPECT_FALSE(verdict.land);
    EXPECT_NE(verdict.status.Find("Rename changed nothing: the result would not pass ruby -c (b.rb)"), wxNOT_FOUND)
        << verdict.status;
}
