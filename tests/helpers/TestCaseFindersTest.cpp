/*
 * Runs the test-case finders on short texts and compares the name and offset they return. A text
 * stands for a file's content down to some line, and the match nearest its end wins. For RSpec,
 * pytest, Mocha and Playwright the offset is the number of lines below the match, or the number of
 * all lines when nothing matches; Cucumber counts differently. The framework tests share
 * CheckFinder, while later tests cover the choice of finder by path and the trimming and payload
 * helpers.
 */
#include "helpers/TestCaseFinders.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// An empty name means that no test case is found; the offset is checked even then.
struct FinderCase {
    const char* text;
    const char* name;
    int offset;
};

// Takes the finder as a function so that one loop serves all the frameworks; the string "finder"
// only labels failure messages.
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
    // Blank lines count towards the offset but a final line feed does not: below the "it" in "it
    // \"x\" do\n\n  click\n" lie an empty line and "click", hence 2. Without a match the whole
    // text is counted, so the three lines of the "before" block give 3.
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

TEST(TestCaseFinders, Pytest)
{
    // A match needs "self" as the only parameter: "def test_b(self, page):" is passed over, and
    // its single line gives offset 1.
    CheckFinder("pytest", FindPytestTestCase, {
        {"class TestLogin:\n    def test_x(self):\n        pass", "test_x", 1},
        {"def test_x():\n    pass", "", 2},                      // module-level tests not found
        {"    def test_a(self) :  ", "test_a", 0},
        {"def test_b(self, page):", "", 1},
        {"def setup_method(self):\n    pass", "", 2},
        {"def test_a(self):\n    pass\n  def test_b(self):\n    x = 1", "test_b", 1},
    });
}

TEST(TestCaseFinders, Mocha)
{
    // The name keeps its quotes, unlike in RSpec, so code that uses it must expect them. In the
    // "describe" case the two lines after "it" give offset 2; the "beforeEach" above it plays no
    // part.
    CheckFinder("mocha", FindMochaTestCase, {
        {"it(\"adds\", function() {", "\"adds\"", 0},            // quotes kept
        {"it(\"adds\", () => {", "", 1},                         // arrow callbacks not found
        {"it('waits', async function() {\n  await x();", "'waits'", 1},
        {"test.it('legacy', function () {", "'legacy'", 0},
        {"describe('s', function() {\n  beforeEach(function() {\n  });\n  it('a', function() {\n    go();\n  });",
         "'a'", 2},
        {"it ( `tpl`, function( ) {  ", "`tpl`", 0},
    });
}

TEST(TestCaseFinders, Playwright)
{
    // Quotes are removed only when both ends are the same single or double quote. A callback with
    // parameters, such as "({ page })", does not match.
    CheckFinder("playwright", FindPlaywrightTestCase, {
        {"test('opens', async () => {", "opens", 0},
        {"test(\"opens\", async () => {\n  await page.goto('/');", "opens", 1},
        {"test('opens', async ({ page }) => {", "", 1},
        {"test(`tick`, async () => {", "`tick`", 0},             // back quotes stay
        {"test('mixed\", async () => {", "'mixed\"", 0},        // unlike ends are kept
        {"test.beforeEach(async () => {\n});", "", 2},
    });
}

TEST(TestCaseFinders, Cucumber)
{
    // The offset is 1 minus the lines below the scenario: none gives 1, one gives 0, two give -1.
    // Without a match all lines are subtracted, so three lines give -2 and an empty text 1. The
    // name is everything after the colon, leading blank included.
    CheckFinder("cucumber", FindCucumberScenario, {
        {"Feature: A\n  Scenario: Log in", " Log in", 1},
        {"Scenario: Log in\n  Given x", " Log in", 0},
        {"Scenario: Log in\n  Given x\n  When y", " Log in", -1},
        {"Scenario Outline: many\n  Given <x>", "", -1},          // outlines not found
        {"Feature: A\n  Background:\n    Given x", "", -2},
        {"", "", 1},
    });
}

TEST(TestCaseFinders, DispatchByFileKind)
{
    // The path alone picks the finder, and a plain "login.rb" is not taken for a spec. Unknown
    // kinds give an empty name and -1, but -1 by itself proves nothing, since Cucumber can return
    // it too.
    struct Case { const char* path; const char* text; const char* name; int offset; } cases[] = {
        {"/p/login_spec.rb", "it 'a' do", "a", 0},
        {"/p/login_test.py", "def test_a(self):", "test_a", 0},
        {"/p/login.test.js", "it('a', function() {", "'a'", 0},
        {"/p/login.spec.ts", "test('a', async () => {", "a", 0},
        {"/p/login.feature", "Scenario: a", " a", 1},
        {"/p/notes.txt", "it 'a' do", "", -1},
        {"/p/login.rb", "it 'a' do", "", -1},
    };
    for (const auto& c : cases) {
        const TestCaseLocation found = FindTestCaseName(c.path, c.text);
        EXPECT_EQ(found.name, c.name) << c.path;
        EXPECT_EQ(found.offset, c.offset) << c.path;
    }
}

TEST(TestCaseFinders, OverlongLinesAreSkipped)
{
    // A line past the regex limit counts as passed, and the scan goes on.
    const std::string longLine = "it '" + std::string(5000, 'x') + "' do";
    // The long line has the form of an example and lies nearer the end than "short", so it would
    // win if it were matched. It still counts as a line: together with "click" it makes the offset
    // 2.
    const wxString text = wxString::FromUTF8("it 'short' do\n" + longLine + "\n  click");
    const TestCaseLocation found = FindRSpecTestCase(text);
    EXPECT_EQ(found.name, "short");
    EXPECT_EQ(found.offset, 2);
}

TEST(TestCaseFinders, NonAsciiNamesSurvive)
{
    const TestCaseLocation found = FindRSpecTestCase(wxString::FromUTF8("it 'grüßt höflich' do"));
    EXPECT_EQ(found.name, "grüßt höflich");
}

TEST(TestCaseFinders, TrimInPlace)
{
    // C2 A0 is the no-break space in UTF-8; cutting off one of its two bytes would leave invalid
    // text.
    struct Case { std::string in; std::string out; } cases[] = {
        {"   ", ""},
        {"", ""},
        {" \t\v\f\r\n x y \r\n", "x y"},
        {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},  // bytes of 64 and above never go
        {"abc", "abc"},
    };
    for (auto& c : cases) {
        // Trimming changes its argument, so it works on a copy and the table entry keeps its
        // input.
        std::string s = c.in;
        std::string& same = TrimInPlace(s);
        // The returned reference must be the argument itself, which lets callers chain the call
        // without a copy.
        EXPECT_EQ(&same, &s);
        EXPECT_EQ(s, c.out);
    }
}

TEST(TestCaseFinders, ParseTestCaseReference)
{
    // The first quoted path is taken, and a comma inside the quotes splits off the name:
    // "/p/a_spec.rb,named" gives "named". Without a name a fixed label is returned, and the JSON
    // form with "test_case" gives a label of its own instead of "logs in". Without quotes the path
    // is empty.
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
