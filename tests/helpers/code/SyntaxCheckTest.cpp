// Syntax checks by file kind with the real tools (Debian's ruby, python3 and
// node; Playwright Test from tools/node_modules) and the JSON and XML
// libraries: outcome, the first error line without the copy's path, and no
// copy left behind.
#include "helpers/code/SyntaxCheck.h"

#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"
#include "support/EnvVarOverride.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/dir.h>

#include <chrono>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::MakeDirs;
using testsupport::ReadBytes;
using testsupport::SourceDir;
using testsupport::TempDir;
using testsupport::WriteBytes;
using testsupport::RunCommand;

namespace {

wxExecuteEnv DebianTools()
{
    wxExecuteEnv env;
    env.env["PATH"] = "/usr/bin:/bin";
    env.env["HOME"] = wxGetHomeDir();
    // npm reads its settings from variables with the npm_config_ prefix; this one turns off its
    // update notice, which could otherwise end up among the lines a check returns.
    env.env["npm_config_update_notifier"] = "false";
    return env;
}

// Every file below the folder, so a check that leaves a copy or byte code
// behind shows up.
wxArrayString FilesBelow(const wxString& folder)
{
    wxArrayString files;
    // A folder that does not exist counts as empty, so a snapshot can be taken before the first
    // check has created it. wxDIR_DIRS makes the search go down into subfolders, and wxDIR_HIDDEN
    // takes in dot files.
    if (wxDir::Exists(folder))
        wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    // Directories are read in no fixed order, and the callers compare two lists element by
    // element.
    files.Sort();
    return files;
}

} // namespace

TEST(SyntaxCheck, ToolsAndParsersByFileKind)
{
    struct Case {
        const char* path;
        std::string text;
        bool performed;
        // Says something just where performed is true: kinds without a checker, such as .md and
        // .sql, have both flags false and no error lines.
        bool ok;
        // The copy's path is already gone here. Python's line therefore starts with an empty name,
        // File "", and Ruby's with the bare line number, "3: syntax error".
        const char* firstErrorStart; // the first error line starts with this
    };
    // Some rows are limits more than mistakes: [1e1000] follows the JSON grammar but does not fit
    // a double, and 100000 opening brackets must end in a parse error, not in an exhausted stack.
    const std::vector<Case> cases = {
        {"/p/spec/a_spec.rb", "def f\n  1\nend\n", true, true, ""},
        {"/p/spec/a_spec.rb", "def f\n  1\n\n", true, false, "3: syntax error"},
        {"/p/Rakefile", "task :x do\n", true, false, "1: syntax error"},
        {"/p/lib/tasks/x.rake", "task :x do\nend\n", true, true, ""},
        {"/p/test_a.py", "def f():\n    return 1\n", true, true, ""},
        {"/p/test_a.py", "x = 1\ndef f(:\n", true, false, "  File \"\", line 2"},
        {"/p/a.js", "const a = 1;\nfunction f() { return a; }\n", true, true, ""},
        {"/p/a.js", "const a = 1;\nfunction f( {\n", true, false, "3"},
        {"/p/a.json", "", true, false, "[json.exception.parse_error.101] parse error at line 1, column 1"},
        {"/p/a.json", "{}", true, true, ""},
        {"/p/a.json", "{\"a\": [1, 2,]}", true, false, "[json.exception.parse_error.101] parse error at line 1"},
        {"/p/a.json", "[1e1000]", true, false, "[json.exception.out_of_range.406] number overflow"},
        {"/p/a.json", std::string(100000, '['), true, false, "[json.exception.parse_error.101]"},
        {"/p/a.xml", "<a><b/></a>", true, true, ""},
        {"/p/a.xml", "<a>\n<b></a>", true, false, "XML error at line 2: "},
        {"/p/a.xml", "", true, false, "XML error at line 0: "},
        {"/p/README.md", "# not checked (", false, false, ""},
        {"/p/q.sql", "SELEC", false, false, ""},
    };
    const wxString tmp = GetTempFolderPath();
    // Taken before the loop and compared after it, so files that were already in the temp folder
    // do not count against the checks.
    const wxArrayString before = FilesBelow(tmp);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " <<" + c.text.substr(0, 40) + ">>");
        const SyntaxCheckResult result = CheckFileSyntax(c.path, FromUtf8(c.text), true, "", DebianTools());
        EXPECT_EQ(result.performed, c.performed);
        EXPECT_EQ(result.ok, c.ok);
        // No error lines may come with a pass or with a kind that is not checked; the remaining
        // assertions need a first line to look at.
        if (c.ok || !c.performed) {
            EXPECT_TRUE(result.errorLines.empty()) << ToUtf8(wxJoin(result.errorLines, '\n'));
            continue;
        }
        ASSERT_FALSE(result.errorLines.empty());
        // rfind with position 0 can match at the very start alone, which makes this a prefix test.
        EXPECT_EQ(ToUtf8(result.errorLines[0]).rfind(c.firstErrorStart, 0), 0u)
            << ToUtf8(wxJoin(result.errorLines, '\n'));
        for (const wxString& line : result.errorLines)
            EXPECT_EQ(line.Find(tmp), wxNOT_FOUND) << ToUtf8(line);
    }
    EXPECT_EQ(FilesBelow(tmp), before) << "a check left a copy behind";
}

TEST(SyntaxCheck, CopiesWhoseFolderNameIsHostileStillCheckAndRunNothing)
{
    TempDir dir;
    // Blanks, both kinds of quotes and a command substitution: if this name reached a shell
    // unquoted, the command would be split or would create a file called pwned.
    const std::string home = dir.file("we ird 'q' \"d\" $(touch pwned)");
    MakeDirs(home);
    testsupport::EnvVarOverride config("XDG_CONFIG_HOME", FromUtf8(home));
    for (const char* path : {"/p/a.rb", "/p/a.py", "/p/a.js"}) {
        SCOPED_TRACE(path);
        // A lone "(" is a syntax error in all three languages. An error is wanted here, because
        // that is when the tools print the path, and the folder's name must not show in the lines.
        const SyntaxCheckResult result = CheckFileSyntax(path, "(\n", false, "", DebianTools());
        EXPECT_TRUE(result.performed);
        EXPECT_FALSE(result.ok);
        ASSERT_FALSE(result.errorLines.empty());
        for (const wxString& line : result.errorLines)
            EXPECT_EQ(line.Find("we ird"), wxNOT_FOUND) << ToUtf8(line);
    }
    // A stray touch would write to the working directory of its shell, so the file is looked for
    // both in the temporary folder and where the test runs.
    EXPECT_NE(access(dir.file("pwned").c_str(), F_OK), 0);
    EXPECT_NE(access("pwned", F_OK), 0);
}

TEST(SyntaxCheck, AMissingToolIsOneClearLine)
{
    wxExecuteEnv env;
    // A folder that does not exist keeps the real tools out of reach, even on a machine where they
    // are installed.
    env.env["PATH"] = "/nonexistent";
    const struct {
        const char* path;
        const char* line;
    } cases[] = {
        {"/p/a.rb", "ruby not found in the test execution PATH"},
        {"/p/a.py", "python3 not found in the test execution PATH"},
        {"/p/a.js", "node not found in the test execution PATH"},
        {"/p/a.spec.ts", "npx not found in the test execution PATH"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The project folder matters for the .spec.ts row: with an empty one the Playwright check
        // is not performed at all and would never come to look for npx.
        const SyntaxCheckResult result = CheckFileSyntax(c.path, "x\n", false, "/p", env);
        // A missing tool counts as a performed check that failed, unlike a file kind without a
        // checker, which is not performed. The user gets to see the reason this way.
        EXPECT_TRUE(result.performed);
        EXPECT_FALSE(result.ok);
        ASSERT_EQ(result.errorLines.size(), 1u);
        EXPECT_EQ(result.errorLines[0], c.line);
    }
}

// Debian 12's Node 18 checks a .js file as CommonJS only; newer Node detects
// module syntax, so that detection is turned off where it exists to check the
// same thing here.
TEST(SyntaxCheck, JavaScriptModulesPassWithoutModuleDetection)
{
    wxExecuteEnv env = DebianTools();
    wxExecuteEnv probe = env;
    probe.env["NODE_OPTIONS"] = "--no-experimental-detect-module";
    wxArrayString out, err;
    // Node exits with an error when NODE_OPTIONS holds an option it does not know, so an exit code
    // of 0 shows that this one exists. If it does not, the environment stays as it was.
    if (wxExecute("node -e 0", out, err, wxEXEC_SYNC, &probe) == 0)
        env = probe;
    // Both module and CommonJS texts have to pass, and the same broken function has to fail with
    // and without an import above it: an import line must not be enough to get a text through.
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"import { test } from '@playwright/test';\ntest('a', async () => {});\n", true},
        {"export const a = 1;\n", true},
        {"const a = require('x');\nmodule.exports = a;\n", true},
        {"import { test } from 'x';\nfunction f( {\n", false},
        {"const a = 1;\nfunction f( {\n", false},
    };
    const wxString tmp = GetTempFolderPath();
    const wxArrayString before = FilesBelow(tmp);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const SyntaxCheckResult result = CheckJavaScriptSyntax(c.text, env);
        EXPECT_TRUE(result.performed);
        EXPECT_EQ(result.ok, c.ok) << ToUtf8(wxJoin(result.errorLines, '\n'));
        if (!c.ok)
            EXPECT_FALSE(result.errorLines.empty());
    }
    EXPECT_EQ(FilesBelow(tmp), before) << "a check left a copy behind";
}

TEST(SyntaxCheck, AToolThatHangsIsKilledAfterTheTimeOut)
{
    TempDir dir;
    const std::string node = dir.file("node");
    // Without exec the sleep runs as a child of the shell and inherits its output, so the check
    // has to return even if that child outlives the shell.
    WriteBytes(node, "#!/bin/sh\nsleep 300\n");
    chmod(node.c_str(), 0755);
    wxExecuteEnv env;
    // The first folder wins, so the fake node hides the real one; the other two are needed for the
    // script to find sleep.
    env.env["PATH"] = dir.wpath() + ":/usr/bin:/bin";
    const auto start = std::chrono::steady_clock::now();
    const SyntaxCheckResult result = CheckJavaScriptSyntax("1;\n", env);
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    // The cast cuts off fractions, which is why a second is allowed below the limit. With the 20
    // seconds named in the message, 19 to 29 pass, far from the 300 the script would sleep.
    EXPECT_GE(seconds, kSyntaxToolTimeoutMs / 1000 - 1);
    EXPECT_LT(seconds, kSyntaxToolTimeoutMs / 1000 + 10);
    EXPECT_TRUE(result.performed);
    EXPECT_FALSE(result.ok);
    ASSERT_EQ(result.errorLines.size(), 1u);
    EXPECT_EQ(result.errorLines[0], "node did not finish within 20 seconds");
}

TEST(SyntaxCheck, OutputLinesLoseTheTargetPathInBothSpellings)
{
    // A path followed by a colon goes together with the colon: "/t/tmp-ruby1.rb:3: syntax error"
    // becomes "3: syntax error". In mid-line the blanks on both sides stay, giving "in  here". A
    // line that was empty or becomes empty is kept, so the line count does not change.
    const struct {
        const char* target;
        std::vector<const char*> out, err;
        std::vector<const char*> cleanOut, cleanErr;
    } cases[] = {
        {"/t/tmp-ruby1.rb", {"Syntax OK"}, {}, {"Syntax OK"}, {}},
        {"/t/tmp-ruby1.rb",
         {},
         {"/t/tmp-ruby1.rb:3: syntax error", "in /t/tmp-ruby1.rb here", ""},
         {},
         {"3: syntax error", "in  here", ""}},
        // After the first line only the forward-slash form is removed.
        {"C:\\t\\a.ts", {"C:/t/a.ts:4:1 x", "C:\\t\\a.ts:5 y"}, {"C:/t/a.ts"}, {"4:1 x", "C:\\t\\a.ts:5 y"}, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        wxArrayString out, err, cleanOut, cleanErr;
        for (const char* s : c.out)
            out.Add(s);
        for (const char* s : c.err)
            err.Add(s);
        for (const char* s : c.cleanOut)
            cleanOut.Add(s);
        for (const char* s : c.cleanErr)
            cleanErr.Add(s);
        const SyntaxCheckResult zero = ParseSyntaxCheckOutput(0, out, err, c.target);
        // The exit code alone decides: text on standard error does not turn a 0 into a failure.
        EXPECT_TRUE(zero.ok);
        EXPECT_EQ(zero.outputLines, cleanOut);
        EXPECT_EQ(zero.errorLines, cleanErr);
        EXPECT_FALSE(ParseSyntaxCheckOutput(1, out, err, c.target).ok);
        // wxExecute returns -1 when a command could not be started, and that must not count as a
        // pass.
        EXPECT_FALSE(ParseSyntaxCheckOutput(-1, out, err, c.target).ok);
    }
}

// A small Playwright Test project whose node_modules is the tools' one.
class PlaywrightSyntax : public ::testing::Test {
protected:
    // A failed assertion in here keeps the test body from running, so a machine without the
    // installed package reports that one message and not a string of odd failures.
    void SetUp() override
    {
        const std::string tools = SourceDir() + "/../tools/node_modules";
        ASSERT_EQ(access((tools + "/@playwright/test/package.json").c_str(), R_OK), 0)
            << "run scripts/install-deps to install @playwright/test into tools/";
        // The project folder has a hostile name too, because its path is part of what the check
        // hands to npx.
        m_project = m_dir.file("we ird 'q' $(touch pwned)");
        MakeDirs(m_project + "/tests");
        // A link is enough for Node to find @playwright/test from inside the project, and it
        // spares a separate install for every test.
        ASSERT_EQ(symlink(tools.c_str(), (m_project + "/node_modules").c_str()), 0);
        WriteBytes(m_project + "/playwright.config.ts",
                   "import { defineConfig } from '@playwright/test';\n"
                   "export default defineConfig({ testDir: './tests' });\n");
        WriteBytes(m_project + "/tests/ok.spec.ts", kGood);
        // A broken neighbour stays in the folder on purpose: were the whole folder loaded, the
        // check of ok.spec.ts would fail as well.
        WriteBytes(m_project + "/tests/book.spec.ts", kBroken);
    }
    SyntaxCheckResult Check(bool copyMode, const std::string& relative, const std::string& text)
    {
        // Keeps what is written to standard output during the check out of the test's own output.
        // GoogleTest allows one capture at a time, so nothing may return between this and the
        // matching call below.
        testing::internal::CaptureStdout();
        SyntaxCheckResult result = CheckPlaywrightSyntax(copyMode, FromUtf8(text), FromUtf8(m_project),
                                                         FromUtf8(m_project + "/" + relative), DebianTools());
        testing::internal::GetCapturedStdout();
        return result;
    }

    static constexpr const char* kGood = "import { test } from '@playwright/test';\n"
                                         "test('opens', async () => {});\n";
    static constexpr const char* kBroken = "import { test } from '@playwright/test';\n"
                                           "test('opens', async () => {\n";
    // GoogleTest builds a new fixture object for each test, so files that one test adds to the
    // project are not there in the next.
    TempDir m_dir;
    std::string m_project;
};

TEST_F(PlaywrightSyntax, ChecksTheFileAloneSavedOrThroughACopy)
{
    const struct {
        bool copyMode;
        const char* file;
        const char* text; // what the editor holds
        bool ok;
    } cases[] = {
        {false, "tests/ok.spec.ts", kGood, true},      // its broken neighbour book.spec.ts is not examined
        {false, "tests/book.spec.ts", kBroken, false}, // the saved file
        {false, "tests/ok.spec.ts", kBroken, true},    // unsaved edits are not seen without a copy
        {true, "tests/ok.spec.ts", kBroken, false},    // they are with one
        {true, "tests/book.spec.ts", kGood, true},
    };
    // The files on disk stay the same through the loop; what varies is the text passed in and
    // whether it goes through a copy.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.copyMode ? " copy" : " saved"));
        const SyntaxCheckResult result = Check(c.copyMode, c.file, c.text);
        EXPECT_TRUE(result.performed) << ToUtf8(wxJoin(result.errorLines, '\n'));
        EXPECT_EQ(result.ok, c.ok) << ToUtf8(wxJoin(result.outputLines, '\n'))
                                   << ToUtf8(wxJoin(result.errorLines, '\n'));
        // The copy is written beside the original under this name, so it has to be gone after each
        // row, whether the check passed or failed.
        EXPECT_NE(access((m_project + "/tests/tmp.spec.ts").c_str(), F_OK), 0) << "copy left behind";
    }
    EXPECT_NE(access((m_project + "/pwned").c_str(), F_OK), 0);
    EXPECT_NE(access(m_dir.file("pwned").c_str(), F_OK), 0);
}

TEST_F(PlaywrightSyntax, AUsersTmpSpecIsNeverOverwritten)
{
    const std::string users = m_project + "/tests/tmp.spec.ts";
    // The user's file takes the very name a copy would get, so the check has to find another way
    // and still leave this file alone.
    WriteBytes(users, kGood);
    const wxArrayString before = FilesBelow(FromUtf8(m_project + "/tests"));
    const SyntaxCheckResult result = Check(true, "tests/ok.spec.ts", kBroken);
    EXPECT_TRUE(result.performed);
    // The user's file holds a valid test, so a failure here shows that the broken text was
    // examined and not the file that was already there.
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(ReadBytes(users), kGood);
    // Comparing the whole folder also catches a copy left under some other name.
    EXPECT_EQ(FilesBelow(FromUtf8(m_project + "/tests")), before);
}

TEST_F(PlaywrightSyntax, NoTestsOrNoProjectIsNoCheck)
{
    // At this point the file is not on disk yet; the next check finds it there, but without a test
    // in it. Neither counts as a syntax error, so performed stays false for both.
    const SyntaxCheckResult none = Check(false, "tests/empty.spec.ts", "");
    WriteBytes(m_project + "/tests/empty.spec.ts", "export const x = 1;\n");
    const SyntaxCheckResult noTests = Check(false, "tests/empty.spec.ts", "export const x = 1;\n");
    EXPECT_FALSE(noTests.performed) << ToUtf8(wxJoin(noTests.errorLines, '\n'));
    EXPECT_FALSE(none.performed);

    // The text is broken and copy mode is on, yet without a project folder nothing may be run, and
    // no copy may be written beside the file either.
    const SyntaxCheckResult noProject =
        CheckPlaywrightSyntax(true, kBroken, "", FromUtf8(m_project + "/tests/ok.spec.ts"), DebianTools());
    EXPECT_FALSE(noProject.performed);
    EXPECT_NE(access((m_project + "/tests/tmp.spec.ts").c_str(), F_OK), 0);
}

TEST(SyntaxCheck, XmlTooDeepForTheParserIsNotCalledAnError)
{
    TempDir dir;
    // The depths lie close around 100 and far beyond it, so both a file just within a parser's
    // reach and one clearly past it are tried.
    for (int depth : {99, 100, 101, 150, 2000}) {
        SCOPED_TRACE(depth);
        std::string text = "<?xml version=\"1.0\"?>\n";
        for (int i = 0; i < depth; ++i)
            text += "<e n=\"" + std::to_string(i) + "\">";
        for (int i = 0; i < depth; ++i)
            text += "</e>";
        text += "\n";
        const std::string path = dir.file("deep.xml");
        WriteBytes(path, text);
        int rc = -1;
        // The --huge option lifts xmllint's own limits, so its exit code of 0 confirms that the
        // generated text is well-formed at each depth, however the check under test answers.
        RunCommand("xmllint --noout --huge " + ToUtf8(QuoteShellArgument(FromUtf8(path))) + " 2>&1", &rc);
        ASSERT_EQ(rc, 0) << "xmllint accepts the file";

        const SyntaxCheckResult result = CheckFileSyntax(FromUtf8(path), FromUtf8(text), true, "", DebianTools());
        // Either answer is accepted, so the test does not fix the depth at which the parser gives
        // up. What it rules out is an error reported for a valid file: the check passes it or says
        // in one line that it went too deep.
        if (result.performed) {
            EXPECT_TRUE(result.ok) << ToUtf8(wxJoin(result.errorLines, '\n'));
        } else {
            ASSERT_EQ(result.errorLines.size(), 1u);
            EXPECT_TRUE(result.errorLines[0].Contains("too deep to check")) << ToUtf8(result.errorLines[0]);
        }
    }
    // An error before the parser's limit is still an error.
    const SyntaxCheckResult broken = CheckXmlSyntax("<a>\n<b></a>" + wxString('<') + "e>");
    // Here </a> meets the open <b> at a depth of two, so the check has to count as performed and
    // failed, and not hide behind the depth message.
    EXPECT_TRUE(broken.performed);
    EXPECT_FALSE(broken.ok);
}
