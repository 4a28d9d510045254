#include "helpers/code/TestCaseFinders.h"

#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"
#include "support/Timing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

struct FinderCase {
    const char* text;
    const char* name;
    int offset;
};

void CheckFinder(const char* finder, const std::function<TestCaseLocation(const wxString&)>& find,
                 std::initializer_list<FinderCase> cases)
{
    for (const auto& c : cases) {
        const TestCaseLocation found = find(wxString::FromUTF8(c.text));
        EXPECT_EQ(found.name, c.name) << finder << ": " << c.text;
        EXPECT_EQ(found.offset, c.offset) << finder << ": " << c.text;
    }
}

} // namespace

TEST(TestCaseFinders, RSpec)
{
    CheckFinder("rspec", FindRSpecTestCase, {
        {"describe 'login' do\n  it \"logs in\", :smoke do", "logs in", 0},
        {"it 'a \"b\" c' do", "a \"b\" c", 0},                   // greedy: inner quotes kept
        {"  it \"x\" do\n    visit \"/\"\n    click", "x", 2},
        {"it \"x\" do\n\n  click\n", "x", 2},                   // final line feed adds no line
        {"it \"outer\" do\n  it \"inner\" do\n  end\n  step", "inner", 2},
        {"it 'tagged', js: true, retry: 2 do", "tagged", 0},
        {"it |piped| do", "piped", 0},                           // the quote set holds "|"
        {"\tit \"crlf\" do\r\n  click\r", "crlf", 1},            // CR trimmed with the blanks
        {"specify \"nope\" do\nclick", "", 2},                  // only `it` examples
        {"before do\n  visit '/'\nend", "", 3},                 // hooks are not examples
        {"", "", 0},
    });
}

TEST(TestCaseFinders, RSpecHeadersOverSeveralLines)
{
    // The caret on any line of an example whose header goes on below its
    // first line names that example, never the one before it.
    CheckFinder("rspec", FindRSpecTestCase, {
        {"it 'first' do\nend\nit 'second',", "second", 0},
        {"it 'first' do\nend\nit 'second',\n   :smoke do", "second", 1},
        {"it 'first' do\nend\nit 'second',\n   :smoke do\n  click", "second", 2},
        {"it \"second\", :smoke,\n   retry: 2 do\n  click\nend", "second", 3},
        {"it 'x', tag: 'smoke' do", "x", 0},                   // a proper string is the name
        {"it \"say \\\"hi\\\"\", :a do", "say \\\"hi\\\"", 0},
        {"it 'with params' do |example|\n  click", "with params", 1},
        {"it 'ends' do\nit 'no header' + x", "ends", 1},        // no comma, no do: not a header
    });
}

TEST(TestCaseFinders, Pytest)
{
    CheckFinder("pytest", FindPytestTestCase, {
        {"class TestLogin:\n    def test_x(self):\n        pass", "test_x", 1},
        {"def test_x():\n    pass", "", 2},                      // module-level tests not found
        {"    def test_a(self) :  ", "test_a", 0},
        {"def test_b(self, page):", "", 1},
        {"def setup_method(self):\n    pass", "", 2},
        {"class T:\n  def test_a(self):\n    pass\n  def test_b(self):\n    x = 1", "test_b", 1},
        {"def test_a(self):\n    def test_b(self):\n        x = 1", "", 3},  // nested in a function: not collected
    });
}

TEST(TestCaseFinders, Mocha)
{
    CheckFinder("mocha", FindMochaTestCase, {
        {"it(\"adds\", function() {", "\"adds\"", 0},            // quotes kept
        {"it(\"adds\", () => {", "", 1},                         // arrow callbacks not found
        {"it('waits', async function() {\n  await x();", "'waits'", 1},
        {"it('spaced', async function () {\n  await x();", "'spaced'", 1}, // as generated specs write it
        {"test.it('legacy', function () {", "'legacy'", 0},
        {"describe('s', function() {\n  beforeEach(function() {\n  });\n  it('a', function() {\n    go();\n  });",
         "'a'", 2},
        {"it ( `tpl`, function( ) {  ", "`tpl`", 0},
    });
}

TEST(TestCaseFinders, Playwright)
{
    CheckFinder("playwright", FindPlaywrightTestCase, {
        {"test('opens', async () => {", "opens", 0},
        {"test(\"opens\", async () => {\n  await page.goto('/');", "opens", 1},
        {"test('opens', async ({ page }) => {", "opens", 0},     // fixtures, as generated specs take them
        {"test(`tick`, async () => {", "tick", 0},               // the title's text
        {"test('mixed\", async () => {", "", 1},                // no string: no title to match
        {"test.beforeEach(async () => {\n});", "", 2},
        // Every body form the runner takes: a details object, typed fixtures,
        // a typed test info, a function expression, a sync arrow, a details
        // object and fixtures over several lines.
        {"test('t', { tag: '@smoke' }, async ({ page }) => {", "t", 0},
        {"test('t', async ({ page }: { page: Page }) => {\n  go();", "t", 1},
        {"test('t', async ({ page }, testInfo: TestInfo) => {", "t", 0},
        {"test('t', async function ({ page }) {", "t", 0},
        {"test('t', async function named({ page }) { // body", "t", 0},
        {"test('t', ({ page }) => {", "t", 0},
        {"test('t', () => {", "t", 0},
        {"test('t', async ({ page }): Promise<void> => {", "t", 0},
        {"test('t', {\n  tag: ['@a', '@b'],\n  annotation: { type: 'x', description: '}' },\n}, async ({\n  page,\n}) => {\n  go();",
         "t", 6},
        // Not a test body: a named function passed along, a one-line body, a generator.
        {"test('t', run);", "", 1},
        {"test('t', async () => { go(); });", "", 1},
        {"test('t', function* () {", "", 1},
        {"test('t', { tag: '@x' } async () => {", "", 1},
        // Other names of `test`: imported as, required as, assigned, and a
        // fixture's test made by `extend` (its base perhaps from another file).
        {"import { expect, test as it } from '@playwright/test';\nit('aliased', async () => {", "aliased", 0},
        {"const { test: it } = require('@playwright/test');\nit.only('required', async () => {", "required", 0},
        {"const it = test;\nit.skip('renamed', async () => {", "renamed", 0},
        {"import { test as base } from '@playwright/test';\nexport const myTest = base.extend<{ todo: string }>({\n"
         "  todo: async ({}, use) => use('x'),\n});\nmyTest('fixture', async ({ todo }) => {",
         "fixture", 0},
        {"import { myTest } from './fixtures';\nconst t2 = myTest.extend({});\nt2('extended', async () => {", "extended", 0},
        {"const it = other;\nit('not a test', async () => {", "", 2},
        {"const it = test;\niterate('no alias', async () => {", "", 2},
        {"import { it } from 'vitest';\nit('another runner', async () => {", "", 2},
    });
}

TEST(TestCaseFinders, PlaywrightNamesItsOwnTestOrNone)
{
    testing::internal::CaptureStdout(); // the finder echoes each line it visits
    const std::string first = "test('first', async () => {\n  await go();\n});\n";
    CheckFinder("playwright", FindPlaywrightTestCase, {
        {(first + "test.skip('skipped', async () => {").c_str(), "skipped", 0},
        {(first + "test.only(\"only\", async () => {\n  await go();").c_str(), "only", 1},
        {(first + "test.fixme('later', async () => {\n  if (x) {\n    y();\n  }\n  z();").c_str(), "later", 4},
        {(first + "test.fail('known', async () => {\n  go();\n});").c_str(), "known", 2},   // its closing line
        // Describe lines and hooks are no test, nor is a line after a test's end.
        {(first + "test.describe('group', () => {").c_str(), "", 4},
        {(first + "test.describe('group', () => {\n  const a = { b: 1 };").c_str(), "", 5},
        {("test.describe('g', () => {\n" + first + "\n  // after the test").c_str(), "", 6},
        {(first + "test.beforeEach(async () => {\n  await go();").c_str(), "", 5},
        {(first + "test('fixture', async ({ page }) => {\n  await page.goto('/');").c_str(), "fixture", 1},
        // Braces in strings and comments do not count; a skip call in a test is no header.
        {(first + "test('quoted', async () => {\n  log('}'); // }\n  test.skip(true, 'why');").c_str(), "quoted", 2},
    });
    testing::internal::GetCapturedStdout();
}

TEST(TestCaseFinders, Cucumber)
{
    CheckFinder("cucumber", FindCucumberScenario, {
        {"Feature: A\n  Scenario: Log in", " Log in", 1},
        {"Scenario: Log in\n  Given x", " Log in", 0},
        {"Scenario: Log in\n  Given x\n  When y", " Log in", -1},
        {"Scenario Outline: many\n  Given <x>", " many", 0},
        {"Feature: A\n  Background:\n    Given x", "", -2},
        {"", "", 1},
    });
}

TEST(TestCaseFinders, CucumberOutlinesAndTheirRows)
{
    // Offsets lead to the line the runner is given: the outline runs all its
    // rows, an Examples line its table, a row itself alone (offset 1).
    const std::string feature =
        "Feature: F\n"                      // 0
        "  Scenario: First\n"               // 1
        "    Given a\n"                     // 2
        "\n"                                // 3
        "  Scenario Outline: Many\n"        // 4
        "    Given <x>\n"                   // 5
        "    \"\"\"\n"                   // 6
        "    Scenario: in a doc string\n"   // 7
        "    \"\"\"\n"                   // 8
        "    Examples: one\n"               // 9
        "      | x |\n"                     // 10
        "      | 1 |\n"                     // 11
        "      | 2 |\n"                     // 12
        "\n"                                // 13
        "  @tagged\n"                       // 14
        "  Scenario Template: Other\n"      // 15
        "    Scenarios:\n"                  // 16
        "      | y |\n"                     // 17
        "      | 3 |\n"                     // 18
        "  Example: Last\n";                // 19
    struct Case { int caret; const char* name; int target; } cases[] = {
        {1, " First", 1},  {3, " First", 1},   {4, " Many", 4},   {5, " Many", 4},  {7, " Many", 4},
        {9, " Many", 9},   {10, " Many", 9},   {11, " Many", 11}, {12, " Many", 12}, {13, " Many", 9},
        {14, "", -1},      {15, " Other", 15}, {18, " Other", 18}, {19, " Last", 19},
    };
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = feature.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(feature.substr(start, end - start));
    for (const Case& c : cases) {
        std::string text;
        for (int i = 0; i <= c.caret; ++i)
            text += lines[static_cast<size_t>(i)] + "\n";
        const TestCaseLocation found = FindCucumberScenario(wxString::FromUTF8(text));
        EXPECT_EQ(found.name, c.name) << "caret on line " << c.caret;
        if (c.target >= 0)
            EXPECT_EQ(c.caret + found.offset, c.target + 1) << "caret on line " << c.caret;
    }
}

TEST(TestCaseFinders, DispatchByFileKind)
{
    struct Case { const char* path; bool playwrightProject; const char* text; const char* name; int offset; } cases[] = {
        {"/p/login_spec.rb", false, "it 'a' do", "a", 0},
        {"/p/login_test.py", false, "def test_a(self):", "test_a", 0},
        {"/p/login.test.js", false, "it('a', function() {", "'a'", 0},
        {"/p/login.spec.ts", false, "test('a', async () => {", "a", 0},
        {"/p/login.feature", false, "Scenario: a", " a", 1},
        {"/p/notes.txt", false, "it 'a' do", "", -1},
        {"/p/login.rb", false, "it 'a' do", "", -1},
        // A Playwright Test project's ".js" spec is read as Playwright reads
        // it: Mocha's finder names no `test(...)` and Playwright none of `it`.
        {"/p/login.spec.js", true, "test('a', async ({ page }) => {", "a", 0},
        {"/p/login.spec.js", false, "test('a', async ({ page }) => {", "", 0},
        {"/p/login.spec.js", true, "it('a', function() {", "", 0},
        {"/p/login_spec.rb", true, "it 'a' do", "a", 0},
    };
    for (const auto& c : cases) {
        const TestCaseLocation found = FindTestCaseName(c.path, c.text, c.playwrightProject);
        EXPECT_EQ(found.name, c.name) << c.path << " " << c.text;
        // A finder that names nothing leaves its offset meaningless; -1 marks "no finder".
        if (*c.name || c.offset < 0)
            EXPECT_EQ(found.offset, c.offset) << c.path << " " << c.text;
    }
}

TEST(TestCaseFinders, OverlongLinesAreSkipped)
{
    // A line past the regex limit counts as passed, and the scan goes on.
    const std::string longLine = "it '" + std::string(5000, 'x') + "' do";
    const wxString text = wxString::FromUTF8("it 'short' do\n" + longLine + "\n  click");
    const TestCaseLocation found = FindRSpecTestCase(text);
    EXPECT_EQ(found.name, "short");
    EXPECT_EQ(found.offset, 2);
}

TEST(TestCaseFinders, RSpecLinesFullOfQuotesCostTheirLength)
{
    // Lines of `it "` and many `",` under the length limit: the finder must
    // cost about what reading the lines costs, not their square.
    const wxString text = wxString::FromUTF8(testsupport::QuadraticBait("it \"", "\","));
    size_t sink = 0;
    const double reference = testsupport::BestSeconds(5, [&] {
        for (std::string& line : SplitByteLines(ToUtf8(text)))
            sink += std::count(TrimInPlace(line).begin(), line.end(), '"');
    });
    TestCaseLocation found;
    const double finder = testsupport::BestSeconds(5, [&] { found = FindRSpecTestCase(text); });
    EXPECT_EQ(found.name, "");
    EXPECT_EQ(found.offset, 20);
    EXPECT_GT(sink, 0u);
    EXPECT_LT(finder, 20 * reference) << "finder " << finder << " s, reading " << reference << " s";
}

TEST(TestCaseFinders, NonAsciiNamesSurvive)
{
    const TestCaseLocation found = FindRSpecTestCase(wxString::FromUTF8("it 'grüßt höflich' do"));
    EXPECT_EQ(found.name, "grüßt höflich");
}

TEST(TestCaseFinders, TrimInPlace)
{
    struct Case { std::string in; std::string out; } cases[] = {
        {"   ", ""},
        {"", ""},
        {" \t\v\f\r\n x y \r\n", "x y"},
        {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},  // bytes of 64 and above never go
        {"abc", "abc"},
    };
    for (auto& c : cases) {
        std::string s = c.in;
        std::string& same = TrimInPlace(s);
        EXPECT_EQ(&same, &s);
        EXPECT_EQ(s, c.out);
    }
}

TEST(TestCaseFinders, ParseTestCaseReference)
{
    struct Case { const char* payload; const char* path; const char* testCase; } cases[] = {
        {R"({"file_path":"/p/login_spec.rb","test_case":"logs in"})", "/p/login_spec.rb",
         "Selected Test Case might contain unicode"},
        {"no quotes at all", "", "Selected Test Case"},
        {R"("/p/a_spec.rb")", "/p/a_spec.rb", "Selected Test Case"},
        {R"("/p/a_spec.rb,named")", "/p/a_spec.rb", "named"},
        {"{\"file_path\":\"/p/\xC3\xA4_spec.rb\"}", "/p/\xC3\xA4_spec.rb", "Selected Test Case"},
    };
    for (const auto& c : cases) {
        const TestCaseReference ref = ParseTestCaseReference(wxString::FromUTF8(c.payload));
        EXPECT_EQ(ref.filePath, c.path) << c.payload;
        EXPECT_EQ(ref.testCase, c.testCase) << c.payload;
    }
}

namespace {

// A caret line of a fixture file and the test the runner lists as the one
// declared around it (rspec --dry-run at file:line, pytest --collect-only,
// mocha --dry-run, playwright test --list): its name as the finder gives
// it, the groups of its full title, and its declaration's 0-based line.
// An empty name: the line is in no test, and the finder must name none.
struct CaretCase {
    int caret;
    const char* name;
    std::vector<std::string> scope;
    int declaration;
};

void CheckCarets(const char* finder, const std::function<TestCaseLocation(const wxString&)>& find,
                 const std::string& file, std::initializer_list<CaretCase> cases)
{
    const std::vector<std::string> lines = SplitByteLines(file);
    for (const CaretCase& c : cases) {
        std::string text;
        for (int i = 0; i <= c.caret; ++i)
            text += lines[static_cast<size_t>(i)] + "\n";
        const TestCaseLocation found = find(wxString::FromUTF8(text));
        EXPECT_EQ(found.name, c.name) << finder << ": caret on line " << c.caret;
        EXPECT_EQ(found.scope, c.scope) << finder << ": caret on line " << c.caret;
        if (*c.name)
            EXPECT_EQ(c.caret - found.offset, c.declaration) << finder << ": caret on line " << c.caret;
        else
            EXPECT_EQ(found.offset, c.caret + 1) << finder << ": caret on line " << c.caret;
    }
}

} // namespace

TEST(TestCaseFinders, RSpecNamesTheExampleTheRunnerRunsAtTheLine)
{
    // rspec runs the declaration nearest above the line: past a hook that
    // is still the example above, past a group it is the group.
    const std::string file =
        "describe 'A' do\n"          // 0
        "  it 'a' do\n"              // 1
        "    expect(1).to eq 1\n"    // 2
        "  end\n"                    // 3
        "\n"                         // 4
        "  before do\n"              // 5
        "    x = 1\n"                // 6
        "  end\n"                    // 7
        "\n"                         // 8
        "  describe 'B' do\n"        // 9
        "    it 'b' do\n"            // 10
        "    end\n"                  // 11
        "  end\n"                    // 12
        "  context 'C' do\n"         // 13
        "    let(:y) { 2 }\n"        // 14
        "  end\n"                    // 15
        "  specify 'other form' do\n" // 16
        "  end\n"                    // 17
        "end\n";                     // 18
    CheckCarets("rspec", FindRSpecTestCase, file, {
        {0, "", {}, 0},  {1, "a", {}, 1},  {2, "a", {}, 1},  {3, "a", {}, 1},  {6, "a", {}, 1},
        {8, "a", {}, 1}, {9, "", {}, 0},   {11, "b", {}, 10}, {12, "b", {}, 10}, {14, "", {}, 0},
        {15, "", {}, 0}, {17, "", {}, 0},  {18, "", {}, 0},
    });
}

TEST(TestCaseFinders, PytestNamesTheMethodWhoseBodyHoldsTheCaret)
{
    const std::string file =
        "import pytest\n"                 // 0
        "\n"                              // 1
        "class TestLogin:\n"              // 2
        "    def test_a(self):\n"         // 3
        "        x = 1\n"                 // 4
        "\n"                              // 5
        "    def test_ab(self, page):\n"  // 6
        "        y = 2\n"                 // 7
        "\n"                              // 8
        "    def helper(self):\n"         // 9
        "        z = 3\n"                 // 10
        "\n"                              // 11
        "    def test_abc(self):\n"       // 12
        "        def inner():\n"          // 13
        "            pass\n"              // 14
        "        # a comment at the left\n" // 15
        "        w = 4\n"                 // 16
        "    value = 1\n"                 // 17
        "\n"                              // 18
        "class TestOuter:\n"              // 19
        "    class TestInner:\n"          // 20
        "        def test_deep(self):\n"  // 21
        "            pass\n";             // 22
    const std::vector<std::string> login{"TestLogin"};
    CheckCarets("pytest", FindPytestTestCase, file, {
        {0, "", {}, 0},          {2, "", {}, 0},              {3, "test_a", login, 3},   {4, "test_a", login, 3},
        {5, "test_a", login, 3}, {7, "", {}, 0},              {10, "", {}, 0},           {12, "test_abc", login, 12},
        {14, "", {}, 0},         {16, "test_abc", login, 12}, {17, "", {}, 0},           {19, "", {}, 0},
        {22, "test_deep", {"TestOuter", "TestInner"}, 21},
    });
}

TEST(TestCaseFinders, MochaNamesTheTestWhoseBodyHoldsTheCaret)
{
    const std::string file =
        "const assert = require('assert');\n"         // 0
        "describe('Login', function () {\n"           // 1
        "  beforeEach(function () {\n"                // 2
        "    setup();\n"                              // 3
        "  });\n"                                     // 4
        "\n"                                          // 5
        "  it('logs in', function () {\n"             // 6
        "    if (ok) {\n"                             // 7
        "      go();\n"                               // 8
        "    }\n"                                     // 9
        "  });\n"                                     // 10
        "\n"                                          // 11
        "  it('logs in twice', async function () {\n" // 12
        "    go();\n"                                 // 13
        "  });\n"                                     // 14
        "  it('arrow', () => {\n"                     // 15
        "    go();\n"                                 // 16
        "  });\n"                                     // 17
        "  afterEach(function () {\n"                 // 18
        "    teardown();\n"                           // 19
        "  });\n"                                     // 20
        "  describe(\"nested \\\"q\\\"\", () => {\n"  // 21
        "    it('it\\'s', function () {\n"            // 22
        "      go('}');\n"                            // 23
        "    });\n"                                   // 24
        "  });\n"                                     // 25
        "});\n"                                       // 26
        "it('top', function () {\n"                   // 27
        "  [1, 2].forEach(function (n) {\n"          // 28
        "    go(n);\n"                                // 29
        "  });\n"                                     // 30
        "});\n"                                       // 31
        "it(title, function () {\n"                  // 32
        "});\n";                                      // 33
    const std::vector<std::string> login{"Login"};
    CheckCarets("mocha", FindMochaTestCase, file, {
        {0, "", {}, 0},                     {1, "", {}, 0},
        {3, "", {}, 0},                     {5, "", {}, 0},
        {6, "'logs in'", login, 6},         {8, "'logs in'", login, 6},
        {9, "'logs in'", login, 6},         {10, "'logs in'", login, 6},
        {11, "", {}, 0},                    {13, "'logs in twice'", login, 12},
        {16, "", {}, 0},                    {19, "", {}, 0},
        {23, "'it\\'s'", {"Login", "nested \"q\""}, 22},
        {25, "", {}, 0},                    {26, "", {}, 0},
        {29, "'top'", {}, 27},              {31, "'top'", {}, 27},
        {33, "", {}, 0},
    });
}

// Formatters break a long title's fixtures over lines. From the
// declaration line to the body's last line the caret names that test, with
// fixtures renamed, defaulted or followed by the test info; the declaration
// is the line of the call.
TEST(TestCaseFinders, PlaywrightFixturesOverSeveralLines)
{
    testing::internal::CaptureStdout(); // the finder echoes each line it visits
    const std::string file =
        "import { test, expect } from '@playwright/test';\n"          // 0
        "\n"                                                          // 1
        "test(\"TC: user signs in with a long title #e2e\", async ({\n" // 2
        "  page,\n"                                                   // 3
        "}) => {\n"                                                   // 4
        "  await page.goto('/');\n"                                   // 5
        "});\n"                                                       // 6
        "test.describe('Group', () => {\n"                            // 7
        "  test('defaults', async ({\n"                               // 8
        "    page, // the page\n"                                     // 9
        "    baseURL = 'http://x/()',\n"                              // 10
        "    context: ctx,\n"                                         // 11
        "    options = { a: 1 },\n"                                   // 12
        "  }, testInfo) => {\n"                                       // 13
        "    if (testInfo) {\n"                                       // 14
        "      await page.goto(baseURL);\n"                           // 15
        "    }\n"                                                     // 16
        "  });\n"                                                     // 17
        "  test(\n"                                                   // 18
        "    'title alone',\n"                                        // 19
        "    async ({ page }) => {\n"                                 // 20
        "      await page.goto('/');\n"                               // 21
        "    },\n"                                                    // 22
        "  );\n"                                                      // 23
        "  test.beforeEach(async ({\n"                                // 24
        "    page,\n"                                                 // 25
        "  }) => {\n"                                                 // 26
        "    await page.goto('/');\n"                                 // 27
        "  });\n"                                                     // 28
        "});\n"                                                       // 29
        "test('one line', async ({ page }) => {\n"                    // 30
        "});\n";                                                      // 31
    const std::string tc = "TC: user signs in with a long title #e2e";
    const std::vector<std::string> group{"Group"};
    CheckCarets("playwright", FindPlaywrightTestCase, file, {
        {2, tc.c_str(), {}, 2},            {3, tc.c_str(), {}, 2},           {4, tc.c_str(), {}, 2},
        {5, tc.c_str(), {}, 2},            {6, tc.c_str(), {}, 2},           {7, "", {}, 0},
        {8, "defaults", group, 8},         {9, "defaults", group, 8},        {10, "defaults", group, 8},
        {11, "defaults", group, 8},        {12, "defaults", group, 8},       {13, "defaults", group, 8},
        {15, "defaults", group, 8},        {17, "defaults", group, 8},
        // Above the line where its callback's block opens, no test is named.
        {18, "", {}, 0},                   {19, "", {}, 0},
        {20, "title alone", group, 18},    {21, "title alone", group, 18},
        {22, "title alone", group, 18},    {23, "", {}, 0},
        {24, "", {}, 0},                   {25, "", {}, 0},                  {27, "", {}, 0}, // a hook
        {30, "one line", {}, 30},          {31, "one line", {}, 30},
    });
    testing::internal::GetCapturedStdout();
}

TEST(TestCaseFinders, PlaywrightNamesTheTestWhoseBodyHoldsTheCaret)
{
    testing::internal::CaptureStdout(); // the finder echoes each line it visits
    const std::string file =
        "const { test, expect } = require('@playwright/test');\n"         // 0
        "\n"                                                              // 1
        "test('logs in', async ({ page }) => {\n"                         // 2
        "  await page.goto('/');\n"                                       // 3
        "});\n"                                                           // 4
        "test('logs in twice', async ({ page, context }, testInfo) => {\n" // 5
        "  if (testInfo) {\n"                                             // 6
        "    await page.goto('/');\n"                                     // 7
        "  }\n"                                                           // 8
        "});\n"                                                           // 9
        "test.describe('Group', () => {\n"                                // 10
        "  test.beforeEach(async ({ page }) => {\n"                       // 11
        "    await page.goto('/');\n"                                     // 12
        "  });\n"                                                         // 13
        "  test.fail(`back quoted`, async () => {\n"                      // 14
        "    await test.step('inner', async () => {\n"                    // 15
        "      expect(1).toBe(2);\n"                                      // 16
        "    });\n"                                                       // 17
        "  });\n"                                                         // 18
        "  test.skip('it\\'s \"escaped\"', async ({ page }) => {\n"       // 19
        "  });\n"                                                         // 20
        "  test(`built ${1}`, async () => {\n"                            // 21
        "    go();\n"                                                     // 22
        "  });\n"                                                         // 23
        "});\n"                                                           // 24
        "test.fixme('fixed later', async () => {\n"                       // 25
        "});\n";                                                          // 26
    const std::vector<std::string> group{"Group"};
    CheckCarets("playwright", FindPlaywrightTestCase, file, {
        {0, "", {}, 0},               {2, "logs in", {}, 2},         {3, "logs in", {}, 2},
        {4, "logs in", {}, 2},        {6, "logs in twice", {}, 5},   {8, "logs in twice", {}, 5},
        {10, "", {}, 0},              {12, "", {}, 0},               {16, "back quoted", group, 14},
        {18, "back quoted", group, 14}, {20, "it's \"escaped\"", group, 19}, {22, "built 1", group, 21},
        {24, "", {}, 0},              {26, "fixed later", {}, 25},
    });
    testing::internal::GetCapturedStdout();
}

// A title of literals joined by `+`, or a template whose `${}` holds a
// literal, is named as the runner makes it (`playwright test --list`); a
// title that running code makes (a variable, a call) in the test or a group
// around it is named by its declaration's line instead, never the whole
// file. A Mocha title of that kind still names nothing.
TEST(TestCaseFinders, PlaywrightTitlesMadeOfLiteralsOrByTheirLine)
{
    testing::internal::CaptureStdout(); // the finder echoes each line it visits
    const struct {
        const char* text;
        const char* name;
        std::vector<std::string> scope;
        bool byLine;
        int offset;
    } rows[] = {
        {"test('a' + 'b', async () => {", "ab", {}, false, 0},
        {"test('con' + `cat ${'x'}` + \"ed\", async () => {\n  go();", "concat xed", {}, false, 1},
        {"test(`lit ${'y'} ${2} end`, async () => {", "lit y 2 end", {}, false, 0},
        {"test(`esc \\` ${\"}\"} \\${x}`, async () => {", "esc ` } ${x}", {}, false, 0},
        {"test('n' + 1 + 2, async () => {", "n12", {}, false, 0},
        {"test.describe('G' + '2', () => {\n  test(`in ${'g2'}`, async () => {", "in g2", {"G2"}, false, 0},
        // Made when the file runs: by the declaration's line.
        {"const user = 'bob';\ntest(`logs in as ${user}`, async () => {", "", {}, true, 0},
        {"test('x ' + user, async ({ page }) => {\n  go();", "", {}, true, 1},
        {"test(1 + 2 + 'x', async () => {", "", {}, true, 0},
        {"test(title(), async () => {\n  go();\n  go();", "", {}, true, 2},
        {"test(`${a}-${b.c('}')}`, { tag: '@x' }, async () => {", "", {}, true, 0},
        {"for (const who of ['ann', 'cy']) {\n  test(`loop ${who}`, async () => {\n    go();", "", {}, true, 1},
        {"test.describe(`group ${user}`, () => {\n  test('inner', async () => {\n    go();", "", {}, true, 1},
        {"test.describe(name, () => {\n  test('inner', async () => {", "", {}, true, 0},
        // Still no test: a hook in a group made at run time, a test inside a
        // test, a broken title, a call that is no test body.
        {"test.describe(name, () => {\n  test.beforeEach(async () => {", "", {}, false, 2},
        {"test(`open ${x, async () => {", "", {}, false, 1},
        {"test('a' +, async () => {", "", {}, false, 1},
        {"test(name, run);", "", {}, false, 1},
    };
    for (const auto& row : rows) {
        const TestCaseLocation found = FindPlaywrightTestCase(wxString::FromUTF8(row.text));
        EXPECT_EQ(found.name, row.name) << row.text;
        EXPECT_EQ(found.scope, row.scope) << row.text;
        EXPECT_EQ(found.byLine, row.byLine) << row.text;
        EXPECT_EQ(found.offset, row.offset) << row.text;
    }
    // Mocha runs by title alone: nothing to fall back on.
    const TestCaseLocation mocha = FindMochaTestCase("it('x ' + user, function () {");
    EXPECT_EQ(mocha.name, "");
    EXPECT_FALSE(mocha.byLine);
    testing::internal::GetCapturedStdout();
}

// Braces in a regular expression literal or a comment closed on its line
// are text: the test around them and its group stay open; a "/" after a
// value divides.
TEST(TestCaseFinders, PlaywrightBracesInRegexLiteralsAndCommentsCloseNothing)
{
    testing::internal::CaptureStdout(); // the finder echoes each line it visits
    const std::string file =
        "test.describe('Group', () => {\n"                       // 0
        "  test('regex', async () => {\n"                        // 1
        "    const closing = /\\}\\)/;\n"                        // 2
        "    expect(/[/}]/.test('}')).toBe(true);\n"             // 3
        "    if (ok) return /}/.test(s);\n"                      // 4
        "    go(); /* } */ go();\n"                              // 5
        "    const half = total / 2; const r = { a: 1 } / 2;\n" // 6
        "    go();\n"                                            // 7
        "  });\n"                                                // 8
        "  test('after', async () => {\n"                        // 9
        "    go();\n"                                            // 10
        "  });\n"                                                // 11
        "});\n";                                                 // 12
    const std::vector<std::string> group{"Group"};
    CheckCarets("playwright", FindPlaywrightTestCase, file, {
        {3, "regex", group, 1}, {4, "regex", group, 1}, {5, "regex", group, 1},
        {6, "regex", group, 1}, {7, "regex", group, 1}, {8, "regex", group, 1},
        {10, "after", group, 9}, {12, "", {}, 0},
    });
    testing::internal::GetCapturedStdout();
}
