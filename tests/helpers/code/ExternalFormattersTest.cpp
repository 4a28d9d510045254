// The formatters that run the bundled scripts under the real ruby, python3
// and node interpreters.
#include "helpers/code/CodeFormatters.h"
#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/log.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <unistd.h>

using testsupport::MakeDirs;
using testsupport::ReadBytes;
using testsupport::LogCapture;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

using Formatter = wxString (*)(const wxString&, wxExecuteEnv&, int);

// The environment the main window would hand over: ours, with Debian's
// interpreters first on PATH.
wxExecuteEnv MakeEnv()
{
    // The map is a copy of the process environment, so changes made to it reach only the commands
    // that are run with it. The two system folders go in front of the old PATH, which leaves
    // interpreters installed elsewhere reachable.
    wxExecuteEnv env;
    wxGetEnvMap(&env.env);
    env.env["PATH"] = "/usr/bin:/bin:" + env.env["PATH"];
    return env;
}


// Points the resources folder elsewhere for one test.
class ResourcesOverride {
public:
    explicit ResourcesOverride(const std::string& folder)
    {
        const char* old = std::getenv("SOLVANTA_RESOURCES_DIR");
        // The value is copied before setenv runs, because the pointer from getenv may no longer be
        // valid afterwards. A null pointer is replaced first, since a std::string cannot be built
        // from one.
        m_old = old ? old : "";
        setenv("SOLVANTA_RESOURCES_DIR", folder.c_str(), 1);
    }
    ~ResourcesOverride() { setenv("SOLVANTA_RESOURCES_DIR", m_old.c_str(), 1); }

private:
    std::string m_old;
};

// Runs a checker on the text written to a file of the given name.
int CheckWith(const std::string& command, const std::string& fileName, const wxString& text,
              std::string* diagnostics)
{
    // Returns the checker's exit code and puts its merged output into diagnostics. The caller
    // picks the file name because its extension can matter to the checker.
    TempDir dir;
    const std::string path = dir.file(fileName);
    WriteBytes(path, ToUtf8(text));
    int rc = -1;
    *diagnostics = RunCommand(command + " " + ToUtf8(QuoteShellArgument(FromUtf8(path))) + " 2>&1", &rc);
    return rc;
}

// Formatter temporary files left in the application tmp folder.
int LeftoverTempFiles()
{
    wxArrayString files;
    // Without wxDIR_DIRS the search stays in the folder itself and does not descend.
    wxDir::GetAllFiles(GetTempFolderPath(), &files, "tmp-*", wxDIR_FILES);
    return static_cast<int>(files.size());
}

// Indentation is wrong in both directions here. The squiggly heredoc is the delicate part: its
// text and its closing TEXT line must keep their columns while the code around them moves.
const char* kMessyRuby =
    "module Shop\n"
    "class Cart\n"
    "def total(items)\n"
    "    items.sum do |item|\n"
    "item.price *\n"
    "item.quantity\n"
    "      end\n"
    "  end\n"
    "def label\n"
    "text = <<~TEXT\n"
    "      keep   me\n"
    "    TEXT\n"
    "case text\n"
    "    when \"\" then nil\n"
    "else\n"
    "text.strip\n"
    "end\n"
    "end\n"
    "end\n"
    "end\n";

// The class body starts at three blanks, so each kind of line has to move differently: statements
// to their level, continuation lines along with their statement, and the inside of the docstring
// not at all.
const char* kMessyPython =
    "import os\n"
    "class Cart:\n"
    "   \"\"\"Cart.\n"
    "      keeps   its text\n"
    "   \"\"\"\n"
    "   def total(self, items,\n"
    "             tax):\n"
    "        # sum them\n"
    "        value = sum(i.price\n"
    "                    for i in items)\n"
    "        if value:\n"
    "              return value * tax\n"
    "        return 0\n";

// Several semicolons are missing on purpose: the layout may change, but no semicolon may be added.
const char* kMessyJavaScript =
    "const total=(items)=>{let sum=0;for(const i of items){sum+=i.price}return sum}\n"
    "async function load(){await fetch('x');}\n";

const char* kMessySql =
    "select id, name from users where active = 1 and name like 'a%' order by name;\n";

} // namespace

// Compares whole outputs for the four script-based formatters, with two different widths for each.
// In the Python case the "def" line moves from 3 to 4 blanks, so its continuation line "tax):"
// moves from 13 to 14 and stays aligned.
TEST(ExternalFormatters, MessyInputGivesTheExpectedText)
{
    struct Case { const char* name; Formatter format; const char* input; int width; const char* expected; } cases[] = {
        {"ruby", ReformatRuby, kMessyRuby, 2,
         "module Shop\n"
         "  class Cart\n"
         "    def total(items)\n"
         "      items.sum do |item|\n"
         "        item.price *\n"
         "          item.quantity\n"
         "      end\n"
         "    end\n"
         "    def label\n"
         "      text = <<~TEXT\n"
         "      keep   me\n"
         "    TEXT\n"
         "      case text\n"
         "      when \"\" then nil\n"
         "      else\n"
         "        text.strip\n"
         "      end\n"
         "    end\n"
         "  end\n"
         "end\n"},
        {"ruby", ReformatRuby, "class A\ndef b\nc\nend\nend\n", 4,
         "class A\n    def b\n        c\n    end\nend\n"},
        {"python", ReformatPython, kMessyPython, 4,
         "import os\n"
         "class Cart:\n"
         "    \"\"\"Cart.\n"
         "      keeps   its text\n"
         "   \"\"\"\n"
         "    def total(self, items,\n"
         "              tax):\n"
         "        # sum them\n"
         "        value = sum(i.price\n"
         "                    for i in items)\n"
         "        if value:\n"
         "            return value * tax\n"
         "        return 0\n"},
        {"python", ReformatPython, "def f():\n    if x:\n        return 1\n", 2,
         "def f():\n  if x:\n    return 1\n"},
        {"javascript", ReformatJavaScript, kMessyJavaScript, 2,
         "const total = (items) => {\n"
         "  let sum = 0;\n"
         "  for (const i of items) {\n"
         "    sum += i.price\n"
         "  }\n"
         "  return sum\n"
         "}\n"
         "async function load() {\n"
         "  await fetch('x');\n"
         "}\n"},
        {"javascript", ReformatJavaScript, "function f(){if(a){b()}}", 4,
         "function f() {\n    if (a) {\n        b()\n    }\n}\n"},
        {"sql", ReformatSql, kMessySql, 2,
         "SELECT id, name\n"
         "FROM users\n"
         "WHERE active = 1\n"
         "  AND name LIKE 'a%'\n"
         "ORDER BY name;\n"},
        {"sql", ReformatSql, "select a from t where b in (select b from s where c=1 or d=2)", 4,
         "SELECT a\n"
         "FROM t\n"
         "WHERE b IN (\n"
         "    SELECT b\n"
         "    FROM s\n"
         "    WHERE c = 1\n"
         "        OR d = 2\n"
         ")\n"},
    };
    for (const auto& c : cases) {
        // A fresh environment for each case, because some formatters write INDENT_SIZE into the
        // one they are given.
        wxExecuteEnv env = MakeEnv();
        EXPECT_EQ(c.format(FromUtf8(c.input), env, c.width), FromUtf8(c.expected))
            << c.name << " width " << c.width;
    }
    // Checked once after the whole table, so a temporary file left by any of the runs shows up
    // here.
    EXPECT_EQ(LeftoverTempFiles(), 0);
}

// Ruby is handled apart from the table, since its formatter answers an already formatted text with
// empty text and not with the text itself.
TEST(ExternalFormatters, SecondRunChangesNothing)
{
    struct Case { const char* name; Formatter format; const char* input; } cases[] = {
        {"python", ReformatPython, kMessyPython},
        {"javascript", ReformatJavaScript, kMessyJavaScript},
        {"sql", ReformatSql, kMessySql},
    };
    for (int width : {2, 4}) {
        for (const auto& c : cases) {
            wxExecuteEnv env = MakeEnv();
            const wxString once = c.format(FromUtf8(c.input), env, width);
            // An empty first result has to stop the test: formatting nothing might give nothing
            // again, and the comparison would pass without proving anything.
            ASSERT_FALSE(once.empty()) << c.name;
            EXPECT_EQ(c.format(once, env, width), once) << c.name << " width " << width;
        }
        // rufo reports an already formatted file with exit code 0, which
        // leaves nothing to apply.
        wxExecuteEnv env = MakeEnv();
        const wxString once = ReformatRuby(kMessyRuby, env, width);
        ASSERT_FALSE(once.empty());
        // Here empty text means that there is nothing to change, not that formatting failed.
        EXPECT_EQ(ReformatRuby(once, env, width), "") << "ruby width " << width;
    }
}

TEST(ExternalFormatters, OutputStillCompiles)
{
    // The check commands parse or compile the file without running it, so the undefined names in
    // the samples do no harm.
    struct Case { const char* name; Formatter format; const char* input; const char* check; const char* file; } cases[] = {
        {"ruby", ReformatRuby, kMessyRuby, "ruby -c", "x.rb"},
        {"python", ReformatPython, kMessyPython, "/usr/bin/python3 -m py_compile", "x.py"},
        {"javascript", ReformatJavaScript, kMessyJavaScript, "node --check", "x.js"},
    };
    for (int width : {2, 4}) {
        for (const auto& c : cases) {
            wxExecuteEnv env = MakeEnv();
            const wxString out = c.format(FromUtf8(c.input), env, width);
            // An empty file would pass these syntax checks, so it is ruled out first.
            ASSERT_FALSE(out.empty()) << c.name;
            std::string diagnostics;
            EXPECT_EQ(CheckWith(c.check, c.file, out, &diagnostics), 0)
                << c.name << " width " << width << ": " << diagnostics << "\n" << out;
        }
    }
}

TEST(ExternalFormatters, SetIndentSizeInTheSharedEnvironment)
{
    struct Case { const char* name; Formatter format; const char* input; bool sets; } cases[] = {
        {"ruby", ReformatRuby, "x = 1\n", true},
        {"python", ReformatPython, "x = 1\n", true},
        {"sql", ReformatSql, "select 1", true},
        {"javascript", ReformatJavaScript, "x", false},
    };
    for (const auto& c : cases) {
        wxExecuteEnv env = MakeEnv();
        // The 9 is a marker that differs from the width of 3 passed below. Whether it is still
        // there after the call shows if the formatter wrote to the caller's environment. The
        // JavaScript formatter leaves it alone and hands its width over as the "-i" option.
        env.env["INDENT_SIZE"] = "9";
        c.format(c.input, env, 3);
        EXPECT_EQ(env.env["INDENT_SIZE"], c.sets ? "3" : "9") << c.name;
    }
}

TEST(ExternalFormatters, InvalidSourceGivesEmptyText)
{
    // The broken inputs include an unclosed parameter list, a Python line whose 4 blanks match no
    // open block after one of 8, and an SQL string and comment that never end.
    struct Case { const char* name; Formatter format; const char* input; } cases[] = {
        {"ruby", ReformatRuby, "def broken(\n  x\n"},
        {"ruby not utf-8", ReformatRuby, "x = \"\xff\xfe\"\n"},
        {"python", ReformatPython, "def f(:\n    x = (\n"},
        {"python indentation", ReformatPython, "if x:\n        a\n    b\n"},
        {"sql", ReformatSql, "select 'unterminated from t"},
        {"sql comment", ReformatSql, "select 1 /* never closed"},
    };
    for (const auto& c : cases) {
        wxExecuteEnv env = MakeEnv();
        EXPECT_EQ(c.format(wxString::From8BitData(c.input), env, 2), "") << c.name;
    }
    // Failed runs must clean up their temporary files as well.
    EXPECT_EQ(LeftoverTempFiles(), 0);
}

TEST(ExternalFormatters, MissingInterpreterFailsQuickly)
{
    const Formatter formatters[] = {ReformatRuby, ReformatPython, ReformatJavaScript, ReformatSql};
    for (Formatter format : formatters) {
        wxExecuteEnv env = MakeEnv();
        // PATH is replaced, not extended, so that none of the interpreters can be found.
        env.env["PATH"] = "/nonexistent-solvanta-bin";
        // GoogleTest allows one capture of standard output at a time, so each capture is closed by
        // GetCapturedStdout before the next round begins.
        testing::internal::CaptureStdout();
        const wxString result = format("x = 1\n", env, 2);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, "");
        // An exit code of -1 in the log line marks a command that could not be started, as opposed
        // to a script that ran and failed.
        EXPECT_NE(printed.find(" output : -1\n"), std::string::npos) << printed;
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(printed.rfind("Format ", 0), 0u) << printed;
    }
    EXPECT_EQ(LeftoverTempFiles(), 0);
}

TEST(ExternalFormatters, LogLineNamesTheFormatterAndExitCode)
{
    // The two Ruby cases differ in one line: the first is already formatted and gives exit code 0,
    // the second needs the line "x" indented and gives 3. The unterminated SQL string gives 1. For
    // JavaScript the options are checked in place of the exit code.
    struct Case { Formatter format; const char* input; std::string start; std::string end; } cases[] = {
        {ReformatRuby, "class A\nend\n", "Format Ruby ruby ", " output : 0\n"},
        {ReformatRuby, "class A\nx\nend\n", "Format Ruby ruby ", " output : 3\n"},
        {ReformatPython, "x = 1\n", "Format Python python3 ", " output : 0\n"},
        {ReformatJavaScript, "x", "Format JavaScript node ", " -n -i 2 "},
        {ReformatSql, "select 1 'x", "Format SQL ruby ", " output : 1\n"},
    };
    for (const auto& c : cases) {
        wxExecuteEnv env = MakeEnv();
        testing::internal::CaptureStdout();
        c.format(c.input, env, 2);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed.rfind(c.start, 0), 0u) << printed;
        // The second fragment is searched for anywhere in the output, because the command's file
        // paths stand between it and the start.
        EXPECT_NE(printed.find(c.end), std::string::npos) << printed;
    }
}

TEST(ExternalFormatters, ResourcePathWithBlanksAndQuotes)
{
    // The script path is one argument: blanks and quotes in it do not split it.
    TempDir dir;
    // The folder name holds a blank, a single quote and a double quote, so quoting that copes with
    // just one kind of quote would still break.
    const std::string resources = dir.file("my res 'dir\"");
    MakeDirs(resources);
    // The real folder has to be looked up before the override is installed; afterwards the lookup
    // would lead to the new folder, which is still empty.
    const std::string bundles = GetResourcePath("Bundles").utf8_string();
    // The link makes the real scripts reachable through the awkward path without copying them.
    ASSERT_EQ(symlink(bundles.c_str(), (resources + "/Bundles").c_str()), 0);
    ResourcesOverride override(resources);
    wxExecuteEnv env = MakeEnv();
    EXPECT_EQ(ReformatRuby("if a\nb\nend\n", env, 2), "if a\n  b\nend\n");
    EXPECT_EQ(ReformatJavaScript("if(a){b()}", env, 2), "if (a) {\n  b()\n}\n");
}

TEST(ExternalFormatters, JavaScriptOutputIsRepaired)
{
    // A stand-in beautifier that prints what the repairs exist for.
    TempDir dir;
    // The folder and file names must match those the JavaScript formatter looks up under the
    // resources folder, or the replacement script would not be the one that runs.
    MakeDirs(dir.file("Bundles/JavaScript"));
    // Two layers of escaping meet here: "\\n" reaches the script as an escape inside its string,
    // while the plain "\n" ends the line of the script file.
    WriteBytes(dir.file("Bundles/JavaScript/beautify-node.js"),
               "process.stdout.write('const f = (a) = > a;\\nasync\\nfunction g() {}\\n"
               "async\\r\\nfunction h() {}\\n');\n");
    ResourcesOverride override(dir.path());
    wxExecuteEnv env = MakeEnv();
    // The script ignores its input, so the result comes from the repairs alone: "= >" is joined to
    // "=>", and "async" is pulled onto the line of its function after either kind of line end.
    EXPECT_EQ(ReformatJavaScript("ignored", env, 2),
              "const f = (a) => a;\nasync function g() {}\nasync function h() {}\n");
}

TEST(ExternalFormatters, JavaScriptFailureLogsTheErrorLines)
{
    TempDir dir;
    MakeDirs(dir.file("Bundles/JavaScript"));
    // The script writes part of a result before it fails, which makes it possible to see that
    // output is judged by the exit code.
    WriteBytes(dir.file("Bundles/JavaScript/beautify-node.js"),
               "process.stdout.write('partial');\n"
               "process.stderr.write('first problem\\nsecond problem\\n');\n"
               "process.exit(2);\n");
    ResourcesOverride override(dir.path());
    LogCapture log;
    wxExecuteEnv env = MakeEnv();
    // The word "partial" was printed, but exit code 2 makes it worthless, so nothing is returned.
    EXPECT_EQ(ReformatJavaScript("x", env, 2), "");
    // Both lines of the error stream have to reach the log, not just the first.
    EXPECT_TRUE(log.Text().Contains("first problem\nsecond problem\n")) << log.Text();
}

TEST(ExternalFormatters, RubyResultOnlyOnExitCodeThree)
{
    // A stand-in rufo that rewrites the file but exits with the given code.
    TempDir dir;
    MakeDirs(dir.file("Bundles/Ruby"));
    // The script takes its exit code from RUFO_EXIT, which also shows that the caller's
    // environment is passed on to the child process.
    WriteBytes(dir.file("Bundles/Ruby/rufo"),
               "File.write(ARGV[0], \"rewritten\\n\"); exit Integer(ENV['RUFO_EXIT'])\n");
    ResourcesOverride override(dir.path());
    // The file is rewritten in all three cases, yet only exit code 3 says that there is a change
    // to apply. With 0 or 1 the rewritten text must be ignored.
    struct Case { const char* code; wxString expected; } cases[] = {
        {"3", "rewritten\n"},
        {"0", ""},
        {"1", ""},
    };
    for (const auto& c : cases) {
        wxExecuteEnv env = MakeEnv();
        env.env["RUFO_EXIT"] = c.code;
        EXPECT_EQ(ReformatRuby("x\n", env, 2), c.expected) << "exit " << c.code;
    }
}

TEST(ExternalFormatters, LargeOutputDoesNotBlock)
{
    // Far more than a pipe holds: the output is drained while node runs.
    std::string source;
    // Each round adds a complete function on one line, numbered so that the first and the last can
    // be recognised in the output.
    for (int i = 0; i < 4000; ++i)
        source += "function f" + std::to_string(i) + "(a){if(a){return a+" + std::to_string(i) + "}}\n";
    wxExecuteEnv env = MakeEnv();
    const auto start = std::chrono::steady_clock::now();
    const wxString out = ReformatJavaScript(FromUtf8(source), env, 2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    // The shortest function prints as 51 characters over five lines, so 4000 of them make at least
    // 204,000. A result below the bound has lost text.
    EXPECT_GT(out.size(), 200000u);
    // The first and last functions are compared in full, so a cut at either end is noticed.
    EXPECT_TRUE(out.StartsWith("function f0(a) {\n  if (a) {\n    return a + 0\n  }\n}\n"));
    EXPECT_TRUE(out.EndsWith("function f3999(a) {\n  if (a) {\n    return a + 3999\n  }\n}\n"));
}

// In the Python tab case the statement stands at a tab, 8 columns, and its continuation at 12. The
// statement moves to 4 and the continuation to 8, keeping the distance of 4. In Ruby, "x.end" and
// ":if" contain keywords but must not close or open a block.
TEST(ExternalFormatters, TrickyFormsAndLiterals)
{
    // Modifiers, endless methods, "while ... do", strings and =begin blocks in
    // Ruby; tabs, backslash continuations and comments in Python; quoted text
    // and comments in SQL.
    struct Case { const char* name; Formatter format; const char* input; const char* expected; } cases[] = {
        {"ruby modifiers", ReformatRuby,
         "def a\nreturn if x\ny = 1 unless z\nwhile b do\nc\nend\nend\n",
         "def a\n  return if x\n  y = 1 unless z\n  while b do\n    c\n  end\nend\n"},
        {"ruby endless def and keyword names", ReformatRuby,
         "class A\ndef ==(o) = true\ndef b\nx.end\n:if\nend\nend\n",
         "class A\n  def ==(o) = true\n  def b\n    x.end\n    :if\n  end\nend\n"},
        {"ruby literals", ReformatRuby,
         "def a\ns = \"one\n   two\"\nt = %w[\n   x\n]\nend\n=begin\n   doc\n=end\n",
         "def a\n  s = \"one\n   two\"\n  t = %w[\n   x\n]\nend\n=begin\n   doc\n=end\n"},
        {"ruby rescue and brackets", ReformatRuby,
         "def a\nfoo(1,\n2)\nrescue => e\nlog(e)\nensure\nh = {\nk: [1,\n2],\n}\nend\n",
         "def a\n  foo(1,\n    2)\nrescue => e\n  log(e)\nensure\n  h = {\n    k: [1,\n      2],\n  }\nend\n"},
        {"python tabs and continuation", ReformatPython,
         "def f():\n\tx = 1 + \\\n\t    2\n\t# done\n\treturn x\n",
         "def f():\n    x = 1 + \\\n        2\n    # done\n    return x\n"},
        {"python comment before first statement", ReformatPython,
         "if a:\n  # why\n  b()\n# end\n",
         "if a:\n    # why\n    b()\n# end\n"},
        {"sql literals", ReformatSql,
         "select 'from x where', \"Order\" from t -- where here\nwhere a = 'it''s'",
         "SELECT 'from x where', \"Order\"\nFROM t -- where here\nWHERE a = 'it''s'\n"},
    };
    for (const auto& c : cases) {
        wxExecuteEnv env = MakeEnv();
        // The expected Python texts are written with four blanks per level, the others with two.
        const int width = c.format == ReformatPython ? 4 : 2;
        EXPECT_EQ(c.format(FromUtf8(c.input), env, width), FromUtf8(c.expected)) << c.name;
    }
}

// The file's kind picks the formatter; TypeScript goes through the
// JavaScript one, and a kind without a formatter gives nothing to apply.
TEST(ExternalFormatters, FormatterChosenByPath)
{
    // The text to format is passed in, and the path serves to choose the formatter. The JSON case
    // goes through the built-in formatter, which sorts the keys and adds no line end at the end.
    struct Case {
        const char* path;
        const char* input;
        const char* expected;
    } cases[] = {
        {"/p/spec/login_spec.rb", "def a\nb\nend\n", "def a\n  b\nend\n"},
        {"/p/tests/login.spec.ts", "function f(){return 1}", "function f() {\n  return 1\n}\n"},
        {"/p/tests/login.js", "function f(){return 1}", "function f() {\n  return 1\n}\n"},
        {"/p/data.json", "{\"b\":1,\"a\":[2]}", "{\n  \"a\": [\n    2\n  ],\n  \"b\": 1\n}"},
        {"/p/README.md", "#  title", ""},
        {"/p/notes", "anything", ""},
    };
    for (const auto& c : cases) {
        wxExecuteEnv env = MakeEnv();
        EXPECT_EQ(ReformatForPath(c.path, c.input, env, 2), FromUtf8(c.expected)) << c.path;
    }
}

// Covers the other side of the repairs: the same character sequences must be left alone inside
// strings, regular expressions, comments and template text.
TEST(ExternalFormatters, JavaScriptRepairsLeaveLiteralsAlone)
{
    // A stand-in beautifier that hands its input back: only the repairs act.
    TempDir dir;
    MakeDirs(dir.file("Bundles/JavaScript"));
    // The last command line argument is taken as the file to read, so this relies on the formatter
    // putting the input path at the end of the command.
    WriteBytes(dir.file("Bundles/JavaScript/beautify-node.js"),
               "process.stdout.write(require('fs').readFileSync(process.argv[process.argv.length - 1], 'utf8'));\n");
    ResourcesOverride override(dir.path());
    // A template literal needs both treatments: its text keeps "= >", while the code inside
    // "${...}" is repaired. The regular expression case also has a division, as a slash mistaken
    // for the start of a pattern would shield the arrow after it.
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {"var s = \"a = > b\";\nvar f = (x) = > x;\n", "var s = \"a = > b\";\nvar f = (x) => x;\n"},
        {"var s = 'a = > b' + (1, (y) = > y);\n", "var s = 'a = > b' + (1, (y) => y);\n"},
        {"var t = `a = > b ${[1].map((z) = > z)} c = > d`;\n", "var t = `a = > b ${[1].map((z) => z)} c = > d`;\n"},
        {"var r = / = > /;\nvar q = 4 / 2, g = (w) = > w;\n", "var r = / = > /;\nvar q = 4 / 2, g = (w) => w;\n"},
        {"var s = \"async\\\nfunction\";\nasync\nfunction h() {}\n",
         "var s = \"async\\\nfunction\";\nasync function h() {}\n"},
        {"// a = > b\n/* c = > d */\nvar e = (x) = > x;\n", "// a = > b\n/* c = > d */\nvar e = (x) => x;\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        wxExecuteEnv env = MakeEnv();
        wxString reason;
        const wxString out = ReformatForPath("/p/x.js", FromUtf8(c.input), env, 2, &reason);
        EXPECT_EQ(ToUtf8(out), c.expected) << ToUtf8(reason);
        std::string diagnostics;
        // The repaired text is also parsed by node, since a wrongly joined token could leave code
        // that no longer compiles.
        EXPECT_EQ(CheckWith("node --check", "x.js", out, &diagnostics), 0) << diagnostics;
    }
}

// Empty text alone does not tell a refusal from a text that needs no change. The reason does, so
// its wording is checked for each formatter and for a missing interpreter.
TEST(ExternalFormatters, ARefusalSaysWhyOnTheReformatRoad)
{
    const struct {
        const char* path;
        const char* input;
        const char* says;
    } cases[] = {
        {"/p/x.rb", "def broken(\n  x\n", "Ruby formatter"},
        {"/p/x.py", "def f(:\n    x = (\n", "Python formatter"},
        {"/p/x.py", "if x:\n        a\n    b\n", "Python formatter"},
        {"/p/x.sql", "select 'unterminated from t", "SQL formatter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        wxExecuteEnv env = MakeEnv();
        wxString reason;
        EXPECT_EQ(ReformatForPath(c.path, c.input, env, 2, &reason), "");
        EXPECT_TRUE(reason.StartsWith("Not reformatted: ")) << ToUtf8(reason);
        EXPECT_TRUE(reason.Contains(c.says)) << ToUtf8(reason);
    }
    // A missing interpreter is named.
    wxExecuteEnv env = MakeEnv();
    // Removes the interpreter from reach, so the source text "x", valid in itself, is not the
    // cause of the refusal.
    env.env["PATH"] = "/nonexistent-solvanta-bin";
    wxString reason;
    EXPECT_EQ(ReformatForPath("/p/x.js", "x", env, 2, &reason), "");
    EXPECT_TRUE(reason.Contains("node is not installed")) << ToUtf8(reason);
    // An already formatted Ruby text is no refusal.
    wxExecuteEnv ruby = MakeEnv();
    // The message about node is cleared so that the final check sees only what the Ruby call
    // writes.
    reason.clear();
    // The result is empty here just as for a refusal, so the empty reason checked next is what
    // tells the caller that nothing went wrong.
    EXPECT_EQ(ReformatForPath("/p/x.rb", "class A\nend\n", ruby, 2, &reason), "");
    EXPECT_TRUE(reason.empty()) << ToUtf8(reason);
}
