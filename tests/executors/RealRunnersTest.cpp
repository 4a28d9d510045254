// One real run per framework, started through ExecuteTest in a small project
// and followed to the runner's end: the report the runner leaves names
// exactly the targeted test. Debian's rspec, cucumber and pytest; mocha and
// Playwright Test from tools/node_modules (scripts/install-deps). No browser.
#include "executors/TestExecutor.h"
#include "executors/RunFixture.h"
#include "helpers/files/IOUtils.h"
#include "helpers/code/TestCaseFinders.h"
#include "models/ProjectTemplates.h"
#include "settings/AppConfig.h"

#include <cstdio>
#include <cstring>
#include <regex>

using testsupport::ReadBytes;
using testsupport::SourceDir;
using testsupport::WriteBytes;

namespace {

// The ".." stays in the result and is resolved by the system on use, so the path is good for PATH,
// for access and as a symlink target, but not for comparing with a normalized path.
std::string ToolsDir() { return SourceDir() + "/../tools/node_modules"; }

// Fixture for running installed programs in place of canned ones. A test sets the path, writes its
// project files and calls RunToEnd, which returns the report and leaves the runner's own output in
// m_lastOutput for the failure messages.
class RealRunners : public testsupport::RunFixture {
protected:
    // Sets the same search path in the run's settings and in its environment record, so that the
    // two can't disagree. The values are overwritten, not appended to, which makes repeated calls
    // in a loop harmless.
    void UseRealPath(const std::string& extra = "")
    {
        // The extra folder goes first, so that its programs win over others of the same name:
        // "/t/.bin" gives "/t/.bin:/usr/bin:/bin".
        const wxString path = FromUtf8(extra.empty() ? "/usr/bin:/bin" : extra + ":/usr/bin:/bin");
        m_owner.testExecutionPath = path;
        m_owner.env.env["PATH"] = path;
        // npm reads npm_config_ variables as options; this one keeps it from looking for a newer
        // npm and mixing a notice into the output.
        m_owner.env.env["npm_config_update_notifier"] = "false";
        m_owner.env.env.erase("STUB_RECORD");
    }
    // Makes the parent folders first. A slash is always found, since the path is joined with one;
    // for a file at the top, such as playwright.config.js, the parent is the project folder
    // itself.
    void Write(const std::string& relative, const std::string& text)
    {
        const std::string path = ProjectDir() + "/" + relative;
        testsupport::MakeDirs(path.substr(0, path.rfind('/')));
        WriteBytes(path, text);
    }
    // Starts the test case and waits for the runner's end; the report's text.
    std::string RunToEnd(const TestExecutor& executor, const std::string& relative, const TestCaseTarget& name,
                         int line, int* status = nullptr)
    {
        // Keeps what is printed while the run is followed out of the test log. GoogleTest allows
        // one stdout capture at a time, so it must be closed again before the early return below,
        // or the next capture would abort the program.
        testing::internal::CaptureStdout();
        TestExecution* run = Keep(executor.ExecuteTest(&m_owner, FromUtf8(ProjectDir() + "/" + relative), name, line));
        const bool ended = WaitForEnd(run, 120000);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(ended);
        // Without an end there is no exit status to read, so status and m_lastOutput keep their
        // earlier values. Tests that pass a status therefore start it at a value that their own
        // check rejects: -1 where 0 is expected, and 0 where a failure is expected. The check
        // above is an EXPECT because ASSERT can't be used in a function that returns a value.
        if (!ended)
            return std::string();
        if (status)
            *status = run->m_process->GetExitStatus();
        // Errors are joined to the output because a runner that fails on starting may leave no
        // report, and this text is then the one hint at the cause.
        m_lastOutput = ToUtf8(run->m_process->GetRunEnd().output + run->m_process->GetRunEnd().errors);
        return ReadBytes(ToUtf8(run->m_resultFile));
    }

    // Holds the text of the last run that ended, and is replaced by the next RunToEnd that gets
    // that far.
    std::string m_lastOutput;
};

} // namespace

TEST_F(RealRunners, RspecRunsTheExampleAtTheLine)
{
    UseRealPath();
    Write("spec/cart_spec.rb", "RSpec.describe 'Cart' do\n"
                               "  it 'adds an item' do\n    expect(1).to eq(1)\n  end\n\n"
                               "  it 'removes an item' do\n    expect(0).to eq(1)\n  end\nend\n");
    const std::string report = RunToEnd(RspecExecutor::Instance(), "spec/cart_spec.rb", "removes an item", 6);
    EXPECT_NE(report.find("removes an item (FAILED - 1)"), std::string::npos) << report << m_lastOutput;
    // The neighbour must be missing from the report altogether. Finding the targeted example alone
    // would also hold if the whole file had been run.
    EXPECT_EQ(report.find("adds an item"), std::string::npos) << report;
    // The failure dump locates the failing line.
    EXPECT_NE(report.find("# ./spec/cart_spec.rb:7"), std::string::npos) << report;
}

TEST_F(RealRunners, CucumberRunsTheScenarioAtTheLine)
{
    UseRealPath();
    // Acts on the environment of the test process itself, whereas UseRealPath changes only the
    // record of the run.
    wxUnsetEnv("CUCUMBER_VERSION");
    Write("features/cart.feature", "Feature: Cart\n\n"
                                   "  Scenario: Adds an item\n    Given an empty cart\n    When I add an item\n"
                                   "    Then the cart has 1 item\n\n"
                                   "  Scenario: Removes an item\n    Given an empty cart\n    Then the cart has 0 items\n");
    // The steps share @n within a scenario, and a wrong count raises, which would turn the exit
    // status nonzero. The last pattern takes both "1 item" and "0 items".
    Write("features/step_definitions/cart_steps.rb",
          "Given(/^an empty cart$/) { @n = 0 }\nWhen(/^I add an item$/) { @n += 1 }\n"
          "Then(/^the cart has (\\d+) items?$/) { |n| raise \"got #{@n}\" unless @n == n.to_i }\n");
    // As generated projects do: the formatter named by the run is required.
    Write("features/support/env.rb", "formatter = ENV['SOLVANTA_CUCUMBER_FORMATTER'].to_s\n"
                                     "require formatter unless formatter.empty?\n");
    int status = -1;
    const std::string report =
        RunToEnd(CucumberExecutor::Instance(), "features/cart.feature", "Removes an item", 8, &status);
    EXPECT_EQ(status, 0) << m_lastOutput;
    EXPECT_NE(report.find("Scenario: Removes an item"), std::string::npos) << report << m_lastOutput;
    EXPECT_EQ(report.find("Adds an item"), std::string::npos) << report;
    // The summary counts what was really run: had the line been ignored, it would speak of two
    // scenarios.
    EXPECT_NE(report.find("1 scenario (1 passed)"), std::string::npos) << report;
}

TEST_F(RealRunners, PytestRunsTheSelectedFunction)
{
    UseRealPath();
    m_owner.config.browserHeadless = true; // no browser plug-in defines --headed here
    Write("tests/test_cart.py", "def test_adds():\n    assert True\n\n\ndef test_removes():\n    assert True\n");
    int status = -1;
    const std::string report = RunToEnd(PytestExecutor::Instance(), "tests/test_cart.py", "test_removes", 5, &status);
    EXPECT_EQ(status, 0) << m_lastOutput;
    EXPECT_NE(report.find("name=\"test_removes\""), std::string::npos) << report << m_lastOutput;
    EXPECT_EQ(report.find("test_adds"), std::string::npos) << report;
}

// The generated Selenium pytest project takes the --headed option that
// headed runs pass, and its helper shows the browser then, whatever
// BROWSER_HEADLESS says; without the option BROWSER_HEADLESS decides.
TEST_F(RealRunners, GeneratedPytestProjectTakesHeaded)
{
    // Has to be in place before CreateNewProject, which is given no template folder in its
    // arguments. symlink makes no parent folders and fails if the name is taken, so "resources"
    // must exist by now and "templates" must not.
    ASSERT_EQ(symlink((SourceDir() + "/../resources/templates").c_str(), m_dir.file("resources/templates").c_str()), 0);
    ASSERT_TRUE(CreateNewProject("Shop", FromUtf8(ProjectDir() + "/shop.tpr"), "Selenium", "Pytest",
                                 "http://127.0.0.1:9/", 1, false, false));
    // The test puts the parent of its own folder on the import path, since test_helper lies in the
    // project's top folder. The file name ends in _test.py, one of the two patterns that pytest
    // collects by default.
    Write("tests/mode_test.py", "import os\n"
                                "import sys\n"
                                "sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), '..'))\n"
                                "import test_helper  # noqa: E402\n\n\n"
                                "def test_mode():\n"
                                "    assert test_helper.is_headless() == (os.environ['EXPECT_HEADLESS'] == 'true')\n");
    struct Case {
        // Chooses whether the run is headed or headless, independently of the variable in the next
        // field.
        bool configHeadless; // false: the run passes --headed
        const char* browserHeadless;
        const char* expectHeadless;
    };
    // The first two rows are headed runs and expect a visible browser for both values of the
    // variable. The last two pass no option, so the expected answer follows the variable.
    for (const Case& c : {Case{false, "true", "false"}, Case{false, "false", "false"}, Case{true, "true", "true"},
                          Case{true, "false", "false"}}) {
        SCOPED_TRACE(std::string(c.configHeadless ? "headless" : "headed") + " run, BROWSER_HEADLESS=" +
                     c.browserHeadless);
        UseRealPath();
        m_owner.config.browserHeadless = c.configHeadless;
        // Written straight into the record, so that it can contradict the run's own setting, as
        // the first and the last row do. UseRealPath leaves it alone.
        m_owner.env.env["BROWSER_HEADLESS"] = c.browserHeadless;
        m_owner.env.env["EXPECT_HEADLESS"] = c.expectHeadless;
        int status = -1;
        // An empty name with line -1 singles out no test case; the file holds just test_mode,
        // whose name is then looked for in the report.
        const std::string report = RunToEnd(PytestExecutor::Instance(), "tests/mode_test.py", "", -1, &status);
        EXPECT_EQ(status, 0) << report << m_lastOutput;
        EXPECT_NE(report.find("name=\"test_mode\""), std::string::npos) << report << m_lastOutput;
    }
}

// Sends a title full of shell syntax through the whole way from executor to runner. It must arrive
// as plain text: the one test is selected, the report repeats its title, and no command inside it
// is carried out.
TEST_F(RealRunners, MochaRunsTheTitleHoldingShellText)
{
    ASSERT_EQ(access((ToolsDir() + "/mocha-junit-reporter/package.json").c_str(), R_OK), 0)
        << "run scripts/install-deps to install mocha and mocha-junit-reporter into tools/";
    UseRealPath(ToolsDir() + "/.bin");
    // This file doesn't exist at first, and either command in the title would create it.
    const std::string marker = m_dir.file("X");
    // Holds both forms of command substitution, $(...) and backticks. A shell carries these out
    // even within double quotes, so merely wrapping the title in double quotes would not do.
    const std::string title = "says \"hi\" $(touch " + marker + ") `touch " + marker + "`";
    std::string quotedTitle;
    // Escapes the title for the single-quoted JavaScript literal below: it's becomes it\'s, and a
    // backslash is doubled. The title handed to the executor stays unescaped, since it must equal
    // the value that the literal has when the script runs.
    for (char ch : title) {
        if (ch == '\\' || ch == '\'')
            quotedTitle += '\\';
        quotedTitle += ch;
    }
    Write("test/cart_test.js", "const assert = require('assert');\n"
                               "describe('Cart', function () {\n"
                               "  it('" + quotedTitle + "', function () { assert.ok(true); });\n"
                               "  it('says bye', function () { assert.ok(true); });\n"
                               "});\n");
    int status = -1;
    const std::string report =
        RunToEnd(MochaExecutor::Instance(), "test/cart_test.js", TestCaseTarget(FromUtf8(title), {"Cart"}), 3, &status);
    EXPECT_EQ(status, 0) << m_lastOutput;
    size_t cases = 0;
    // Counts the test elements of the report. The search goes on one character past each hit, as
    // starting at the hit itself would find it forever.
    for (size_t at = report.find("<testcase "); at != std::string::npos; at = report.find("<testcase ", at + 1))
        ++cases;
    EXPECT_EQ(cases, 1u) << report << m_lastOutput;
    // The report is XML, so the double quotes of the title appear as &quot; there.
    EXPECT_NE(report.find("says &quot;hi&quot; $(touch"), std::string::npos) << report;
    EXPECT_EQ(report.find("says bye"), std::string::npos) << report;
    // access must fail here: if the marker exists, one of the two substitutions was carried out on
    // the way.
    EXPECT_NE(access(marker.c_str(), F_OK), 0) << "the title was run as a command";
}

// The two titles differ only in the parentheses. Read as a regular expression, "adds (2) items"
// matches the neighbour "adds 2 items" and not the test meant, so an unescaped title would select
// precisely the wrong one.
TEST_F(RealRunners, PlaywrightRunsTheTitleAsText)
{
    ASSERT_EQ(access((ToolsDir() + "/@playwright/test/package.json").c_str(), R_OK), 0)
        << "run scripts/install-deps to install @playwright/test into tools/";
    UseRealPath();
    m_owner.config.browserHeadless = true;
    // The spec requires @playwright/test: the project's node_modules is the tools' one.
    ASSERT_EQ(symlink(ToolsDir().c_str(), (ProjectDir() + "/node_modules").c_str()), 0);
    // Neither test asks for a page, and Playwright starts a browser only for a fixture that needs
    // one, so no browser has to be installed.
    Write("tests/cart.spec.js", "const { test, expect } = require('@playwright/test');\n"
                                "test('adds (2) items', async () => { expect(2).toBe(2); });\n"
                                "test('adds 2 items', async () => { expect(2).toBe(2); });\n");
    int status = -1;
    const std::string report =
        RunToEnd(NpxPlaywrightExecutor::Instance(), "tests/cart.spec.js", "adds (2) items", 2, &status);
    EXPECT_EQ(status, 0) << m_lastOutput;
    EXPECT_NE(report.find("name=\"adds (2) items\""), std::string::npos) << report << m_lastOutput;
    EXPECT_EQ(report.find("adds 2 items"), std::string::npos) << report;
}

// What matters, whatever npm's version says: the run fails, nothing is
// fetched into npm's cache and no node_modules appears in the project.
TEST_F(RealRunners, NpxNeverDownloadsAMissingPlaywright)
{
    // No extra folder is put on the path and no node_modules is linked into the project, unlike in
    // the test above, so npx finds no Playwright there.
    UseRealPath();
    const std::string cache = m_dir.file("npm-cache");
    // A cache folder of the test's own keeps packages fetched earlier on this machine from being
    // used, and makes anything fetched now easy to find.
    m_owner.env.env["npm_config_cache"] = FromUtf8(cache);
    Write("tests/a.spec.js", "// no Playwright installed here\n");
    // Starts at 0, so that a run which never ended fails the check below instead of passing by its
    // initial value.
    int status = 0;
    RunToEnd(NpxPlaywrightExecutor::Instance(), "tests/a.spec.js", "", -1, &status);
    EXPECT_NE(status, 0) << m_lastOutput;
    // npx installs what it fetches below "_npx" in the cache.
    EXPECT_EQ(testsupport::RunCommand("find " + ToUtf8(QuoteShellArgument(FromUtf8(cache))) +
                                      " -path '*/_npx/*' -name package.json 2>/dev/null"),
              "")
        << m_lastOutput;
    EXPECT_NE(access((ProjectDir() + "/node_modules").c_str(), F_OK), 0);
}

namespace {

// A caret line and the one test the runner lists for the filter built from
// what the finder found there (its full title as the runner writes it).
struct ListedCase {
    // Counted from 0, like the numbers in the comments beside the sample texts; the runners count
    // from 1.
    int caret;
    const char* listed;
    // The default lets a row for a single test be written with two values.
    const char* alsoListed = nullptr; // a second test of the same line (a loop's)
};

std::string TextThrough(const std::string& file, int caret)
{
    std::string text;
    const std::vector<std::string> lines = SplitByteLines(file);
    for (int i = 0; i <= caret; ++i)
        text += lines[static_cast<size_t>(i)] + "\n";
    return text;
}

} // namespace

// The finder's test at each caret, handed to the runner as a test-case run
// hands it, is the one test the runner then lists: never a neighbour whose
// name contains or extends it, never nothing.
TEST_F(RealRunners, RunnersListTheTestAtTheCaretAlone)
{
    ASSERT_EQ(access((ToolsDir() + "/@playwright/test/package.json").c_str(), R_OK), 0)
        << "run scripts/install-deps to install mocha and @playwright/test into tools/";
    // Node looks for a package in the node_modules of the spec's folder and then of those above
    // it, so one link at the top of the project serves all the specs below.
    ASSERT_EQ(symlink(ToolsDir().c_str(), (ProjectDir() + "/node_modules").c_str()), 0);
    // The numbers beside the lines are the caret positions used in the table further down, so
    // adding a line means renumbering both. test_a is the beginning of test_ab and occurs again in
    // a nested class, so neither a name prefix nor a bare name singles it out.
    const std::string pytest = "class TestNames:\n"               // 0
                               "    def test_a(self):\n"          // 1
                               "        pass\n"                   // 2
                               "\n"                               // 3
                               "    def test_ab(self):\n"         // 4
                               "        pass\n"                   // 5
                               "\n"                               // 6
                               "class TestMore:\n"                // 7
                               "    class TestInner:\n"           // 8
                               "        def test_a(self):\n"      // 9
                               "            pass\n";              // 10
    // "logs in" begins another title and returns inside a nested group. The forEach callback in
    // the second test must not pass for a test of its own: a caret on its last line still belongs
    // to "logs in twice". The last title mixes an apostrophe, escaped quotes and brackets.
    const std::string mocha = "describe('Login', function () {\n"          // 0
                              "  it('logs in', function () {\n"            // 1
                              "  });\n"                                    // 2
                              "  it('logs in twice', function () {\n"      // 3
                              "    [1].forEach(function () {\n"            // 4
                              "    });\n"                                  // 5
                              "  });\n"                                    // 6
                              "  describe('as (admin)', function () {\n"   // 7
                              "    it('logs in', function () {\n"          // 8
                              "    });\n"                                  // 9
                              "  });\n"                                    // 10
                              "});\n"                                      // 11
                              "it(\"it's \\\"quoted\\\" [1]\", function () {\n" // 12
                              "});\n";                                     // 13
    // "logs in" is found here at the top level, inside a longer title, within a group, with a tag
    // and in other letter case, so the filter has to match the full title exactly. The rest varies
    // the form of the declaration: fixtures over several lines, details objects, type annotations,
    // nested groups and skipped tests.
    const std::string playwright = "import { test, Page, TestInfo } from '@playwright/test';\n"  // 0
                                   "test('logs in', async ({}, testInfo) => {\n"                  // 1
                                   "});\n"                                                        // 2
                                   "test('really logs in', async () => {\n"                       // 3
                                   "});\n"                                                        // 4
                                   "test.describe('Group', () => {\n"                             // 5
                                   "  test('logs in', async ({}) => {\n"                          // 6
                                   "  });\n"                                                      // 7
                                   "  test(`logs in @smoke`, async () => {\n"                      // 8
                                   "  });\n"                                                      // 9
                                   "  test('Logs In', async () => {\n"                            // 10
                                   "  });\n"                                                      // 11
                                   "  test('it\\'s (2)', async () => {\n"                         // 12
                                   "  });\n"                                                      // 13
                                   "});\n"                                                        // 14
                                   "test(\"TC: signs in with a long title #e2e\", async ({\n"      // 15
                                   "  page,\n"                                                    // 16
                                   "}) => {\n"                                                    // 17
                                   "  await page.title();\n"                                      // 18
                                   "});\n"                                                        // 19
                                   "test('renamed', async ({\n"                                   // 20
                                   "  page: p,\n"                                                 // 21
                                   "}, testInfo) => {\n"                                          // 22
                                   "});\n"                                                        // 23
                                   "test('details', { tag: '@smoke' }, async ({ page }) => {\n"   // 24
                                   "});\n"                                                        // 25
                                   "test('typed', async ({ page }: { page: Page }) => {\n"        // 26
                                   "});\n"                                                        // 27
                                   "test('info', async ({ page }, testInfo: TestInfo) => {\n"     // 28
                                   "});\n"                                                        // 29
                                   "test('function', async function ({ page }) {\n"               // 30
                                   "});\n"                                                        // 31
                                   "test('sync', ({ page }) => {\n"                               // 32
                                   "});\n"                                                        // 33
                                   "test('details over lines', {\n"                               // 34
                                   "  tag: ['@a', '@b'],\n"                                       // 35
                                   "}, async ({\n"                                                // 36
                                   "  page,\n"                                                    // 37
                                   "}) => {\n"                                                    // 38
                                   "  await page.title();\n"                                      // 39
                                   "});\n"                                                        // 40
                                   "test.describe('Outer', () => {\n"                             // 41
                                   "  test.describe(`Inner \"two\"`, () => {\n"                   // 42
                                   "    test.skip('skipped one', async ({ page }) => {\n"         // 43
                                   "    });\n"                                                    // 44
                                   "    test(`say \"hi\" to Bob`, async () => {\n"                 // 45
                                   "    });\n"                                                    // 46
                                   "  });\n"                                                      // 47
                                   "});\n";                                                       // 48
    // Other names of `test`: an import alias, a fixture's test made by
    // `extend` under the name `test`, and a plain rename.
    const std::string aliased = "import { test as base, expect } from '@playwright/test';\n" // 0
                                "const test = base.extend<{ todo: string }>({\n"             // 1
                                "  todo: async ({}, use) => { await use('x'); },\n"          // 2
                                "});\n"                                                      // 3
                                "const it = test;\n"                                         // 4
                                "it('via alias', async ({ page }) => {\n"                    // 5
                                "});\n"                                                      // 6
                                "test.describe.parallel('Par', () => {\n"                    // 7
                                "  it('in parallel', async ({ todo }) => {\n"                // 8
                                "    await test.step('a step', async () => {\n"              // 9
                                "      expect(todo).toBe('x');\n"                            // 10
                                "    });\n"                                                  // 11
                                "  });\n"                                                    // 12
                                "});\n"                                                      // 13
                                "base('by base', async () => {\n"                            // 14
                                "});\n";                                                     // 15
    // Mixes titles that are made of literals alone with titles that depend on a variable or a
    // loop. 'n' + 1 + 2 is joined from the left as text and gives "n12", not "n3". In the "esc"
    // title the brace inside ${"}"} does not end the expression, while \${x} is no expression at
    // all and stays as written.
    const std::string titles = "import { test } from '@playwright/test';\n"          // 0
                               "const user = 'bob';\n"                                // 1
                               "test(`logs in as ${user}`, async () => {\n"           // 2
                               "});\n"                                                // 3
                               "test('a' + 'b', async () => {\n"                      // 4
                               "});\n"                                                // 5
                               "test('con' + `cat ${'x'}` + \"ed\", async () => {\n" // 6
                               "});\n"                                                // 7
                               "test(`lit ${'y'} ${2} end`, async () => {\n"          // 8
                               "});\n"                                                // 9
                               "for (const who of ['ann', 'cy']) {\n"                 // 10
                               "  test(`loop ${who}`, async () => {\n"                // 11
                               "  });\n"                                              // 12
                               "}\n"                                                  // 13
                               "test.describe(`group ${user}`, () => {\n"             // 14
                               "  test('inner', async () => {\n"                      // 15
                               "  });\n"                                              // 16
                               "});\n"                                                // 17
                               "test('x ' + user, async () => {\n"                    // 18
                               "});\n"                                                // 19
                               "test('a b', async () => {\n"                          // 20
                               "});\n"                                                // 21
                               "test.describe('G' + '2', () => {\n"                   // 22
                               "  test(`in ${'g2'}`, async () => {\n"                 // 23
                               "  });\n"                                              // 24
                               "});\n"                                                // 25
                               "test(`esc \\` ${\"}\"} \\${x}`, async () => {\n"     // 26
                               "});\n"                                                // 27
                               "test('n' + 1 + 2, async () => {\n"                    // 28
                               "});\n";                                               // 29
    struct Framework {
        // One of the shared instances; the loop below compares this address to choose the listing
        // option and the way to read the output.
        const TestExecutor* executor;
        const char* relative;
        // Refers to one of the strings above without copying it, so those must outlive the table.
        const std::string& text;
        std::vector<ListedCase> cases;
    } frameworks[] = {
        {&PytestExecutor::Instance(), "tests/names_test.py", pytest,
         {{2, "TestNames::test_a"}, {5, "TestNames::test_ab"}, {10, "TestMore::TestInner::test_a"}}},
        {&MochaExecutor::Instance(), "test/login_test.js", mocha,
         {{2, "Login logs in"}, {5, "Login logs in twice"}, {9, "Login as (admin) logs in"},
          {13, "it's \"quoted\" [1]"}}},
        {&NpxPlaywrightExecutor::Instance(), "tests/e2e/login.spec.ts", playwright,
         {{1, "logs in"}, {4, "really logs in"}, {7, "Group › logs in"}, {9, "Group › logs in @smoke"},
          {11, "Group › Logs In"}, {13, "Group › it's (2)"},
          // Fixtures over several lines: the declaration, fixture and body lines.
          {15, "TC: signs in with a long title #e2e"}, {16, "TC: signs in with a long title #e2e"},
          {18, "TC: signs in with a long title #e2e"}, {20, "renamed"}, {21, "renamed"}, {23, "renamed"},
          // A details object, typed fixtures and test info, a function body, a sync arrow.
          {24, "details"}, {26, "typed"}, {29, "info"}, {30, "function"}, {32, "sync"},
          {34, "details over lines"}, {35, "details over lines"}, {37, "details over lines"},
          {39, "details over lines"},
          // Nested groups, a skipped test, names in template literals and quotes.
          {43, "Outer › Inner \"two\" › skipped one"}, {45, "Outer › Inner \"two\" › say \"hi\" to Bob"}}},
        {&NpxPlaywrightExecutor::Instance(), "tests/e2e/aliased.spec.ts", aliased,
         {{5, "via alias"}, {6, "via alias"}, {8, "Par › in parallel"}, {10, "Par › in parallel"}, {14, "by base"}}},
        // Titles of literals joined by `+` or in `${}`; titles made by the
        // file's run, given by their line (a loop's tests both run).
        {&NpxPlaywrightExecutor::Instance(), "tests/e2e/titles.spec.ts", titles,
         {{3, "logs in as bob"}, {5, "ab"}, {7, "concat xed"}, {9, "lit y 2 end"}, {12, "loop ann", "loop cy"},
          {16, "group bob › inner"}, {19, "x bob"}, {21, "a b"}, {24, "G2 › in g2"},
          {27, "esc ` } ${x}"}, {29, "n12"}}},
    };
    // Playwright starts where its configuration is, above the spec's folder.
    Write("playwright.config.js", "module.exports = { testDir: './tests' };\n");
    // Goes into a shell command of its own below. This test does not start ExecuteTest, so the
    // search path of the fixture's run record plays no part in it.
    const std::string path = ToolsDir() + "/.bin:/usr/bin:/bin";
    for (const Framework& f : frameworks) {
        const std::string file = ProjectDir() + "/" + f.relative;
        Write(f.relative, f.text);
        for (const ListedCase& c : f.cases) {
            SCOPED_TRACE(std::string(f.relative) + ", caret on line " + std::to_string(c.caret));
            testing::internal::CaptureStdout(); // the Playwright finder echoes the lines it visits
            const TestCaseLocation found = FindTestCaseName(FromUtf8(file), FromUtf8(TextThrough(f.text, c.caret)));
            testing::internal::GetCapturedStdout();
            // Either a name or the mark for going by line is needed; with neither, the filter
            // would select nothing in particular. For the loop test with the caret at 12 and its
            // declaration at 11, an offset of 1 gives 12 + 1 - 1 = 12, the declaration's line
            // counted from 1.
            ASSERT_TRUE(!found.name.empty() || found.byLine);
            // As Run Test Case hands it: a test without a name goes by its
            // declaration's line.
            const int line = found.name.empty() ? c.caret + 1 - found.offset : c.caret + 1;
            TestCaseTarget target(FromUtf8(found.name));
            // The groups keep the order in which the finder gives them, and the expected listings
            // name the outermost first, as in "Outer › Inner "two" › skipped one".
            for (const std::string& group : found.scope)
                target.scope.push_back(FromUtf8(group));
            // Headless, because a headed run passes pytest the --headed option, which no plug-in
            // defines here.
            AppConfig headless;
            headless.browserHeadless = true;
            const std::string report = m_dir.file("listing.xml");
            // All carets share one report file. Without the removal, a runner that wrote nothing
            // would be judged by the listing of the caret before it.
            std::remove(report.c_str());
            testing::internal::CaptureStdout();
            // Only Mocha is given a report path, as its listing is read from that file; the other
            // two are read from their printed output, so they get an empty path.
            ArgumentVector argv = f.executor->BuildTestArguments(&headless, FromUtf8(file), target, line,
                                                                 f.executor == &MochaExecutor::Instance()
                                                                     ? FromUtf8(report)
                                                                     : wxString());
            testing::internal::GetCapturedStdout();
            // The options turn the run into a mere listing: the filter is applied as in a real
            // run, but no test body is carried out. That is why empty tests and tests asking for a
            // page will do.
            if (f.executor == &PytestExecutor::Instance())
                argv.insert(argv.end(), {"--collect-only", "-q"});
            else if (f.executor == &MochaExecutor::Instance())
                argv.push_back("--dry-run");
            else
                argv.push_back("--list");
            // The folder counts for the listing too, since relative paths in the arguments and
            // Playwright's search for its configuration start from it.
            const wxString folder = f.executor->RunFolderFor(FromUtf8(file), FromUtf8(ProjectDir()));
            int status = -1;
            // The "&&" keeps the runner from starting in the wrong folder when cd fails. The PATH
            // assignment holds for this one command, and errors are joined to the output so that a
            // failed check can show them.
            const std::string output = testsupport::RunCommand(
                "cd " + ToUtf8(QuoteShellArgument(folder)) + " && PATH=" + path + " " + ToUtf8(JoinShellArguments(argv)) +
                    " 2>&1",
                &status);
            std::vector<std::string> listed;
            if (f.executor == &PytestExecutor::Instance()) {
                // pytest prints a test as "tests/names_test.py::TestNames::test_a". Cutting after
                // the first "::" drops the file and leaves "TestNames::test_a"; lines without the
                // mark, such as the summary, are passed over.
                for (const std::string& line : SplitByteLines(output))
                    if (line.find("::") != std::string::npos)
                        listed.push_back(line.substr(line.find("::") + 2));
            } else if (f.executor == &MochaExecutor::Instance()) {
                const std::string xml = ReadBytes(report);
                // Expects name to be the first attribute. Stopping at the next double quote is
                // right because quotes within a title are written as entities. Being static, the
                // pattern is compiled once for all carets.
                static const std::regex testcase("<testcase name=\"([^\"]*)\"");
                for (auto it = std::sregex_iterator(xml.begin(), xml.end(), testcase); it != std::sregex_iterator(); ++it) {
                    // Turns the entities for quotes and apostrophes back into characters, which is
                    // enough for the titles in the table; a title with "&" or "<" would need
                    // further ones. The loops end because no replacement contains the text being
                    // searched for.
                    std::string name = (*it)[1].str();
                    for (size_t at; (at = name.find("&quot;")) != std::string::npos;)
                        name.replace(at, 6, "\"");
                    // Takes both spellings of the apostrophe, so the check does not depend on
                    // which one the reporter writes.
                    for (const char* apostrophe : {"&#39;", "&apos;"})
                        for (size_t at; (at = name.find(apostrophe)) != std::string::npos;)
                            name.replace(at, std::strlen(apostrophe), "'");
                    listed.push_back(name);
                }
            } else {
                // "  e2e/login.spec.js:2:1 › logs in"
                for (const std::string& line : SplitByteLines(output)) {
                    // The first mark ends the location and later ones separate groups: "
                    // e2e/login.spec.ts:7:3 › Group › logs in" gives "Group › logs in". The arrow
                    // takes several bytes in UTF-8, so its length comes from strlen and not from
                    // counting characters. The file suffix rules out other lines that hold the
                    // mark.
                    const size_t mark = line.find(" › ");
                    if (mark != std::string::npos && line.find(".spec.ts:") != std::string::npos)
                        listed.push_back(line.substr(mark + std::strlen(" › ")));
                }
            }
            EXPECT_EQ(status, 0) << output;
            // Whole lists are compared, so an extra test, a missing one or another order fails
            // alike. For the loop's line both titles are expected, "loop ann" before "loop cy".
            std::vector<std::string> expected{c.listed};
            if (c.alsoListed)
                expected.push_back(c.alsoListed);
            EXPECT_EQ(listed, expected) << output << ToUtf8(JoinShellArguments(argv));
        }
    }
}
