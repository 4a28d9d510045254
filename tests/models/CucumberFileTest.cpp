/*
 * Checks that scenarios are collected from feature files and that step definitions are collected
 * from Ruby files and then matched against a step's text. The step tests write a fixture into a
 * temporary directory, parse it, and ask FindStep for a path and line. Pattern tables go through a
 * shared helper that puts each definition alone in its file, so an answer can be credited to that
 * one pattern. Later tests cover patterns that do not compile, very long lines and costly
 * matching, watching debug output and time used as well as the answers.
 */
#include <gtest/gtest.h>


#include "helpers/text/Utf8.h"
#include "models/CucumberFile.h"
#include "models/CucumberStepFile.h"
#include "support/DebugCapture.h"
#include "support/FileFixtures.h"
#include "support/TestSupport.h"

using testsupport::DebugCapture;
using testsupport::LinesOf;
using testsupport::CpuSecondsOf;
using testsupport::TempDir;
using testsupport::TimeBound;
using testsupport::WriteFixture;

namespace {

// A step file built the way the model factory builds one: construct, parse.
std::unique_ptr<CucumberStepFile> StepFile(const TempDir& dir, const std::string& text)
{
    // The relative path is fixed, so two calls with the same directory use the same file.
    // ExpectEachFoundAlone does this on purpose: each row is parsed and checked before the next
    // one is written.
    auto f = std::make_unique<CucumberStepFile>(nullptr, WriteFixture(dir, "features/step_definitions/steps.rb", text));
    // Needed before any look-up: the constructor alone leaves the step map empty, as
    // StepPatternsOfEachForm checks.
    f->Parse();
    return f;
}

// A step definition alone in its file, so no other pattern can answer, and
// a step it is looked up for.
struct DefinitionCase {
    const char* definition;
    const char* step;
    bool found;
};

// The definition's file: its block ends as it opens, so that Ruby reads it.
std::string DefinitionFile(const std::string& definition)
{
    // The last character picks the closer: a row ending in "{" gets "}" on the next line, one
    // ending in "do" gets "end". back() needs a non-empty definition. The definition itself stays
    // on the first line, which the line check in ExpectEachFoundAlone relies on.
    return definition + (definition.back() == '{' ? "\n}\n" : "\nend\n");
}

// Taking the table as an array reference lets N be deduced from it, so rows can be added without
// keeping a count. An ASSERT that fails in here ends this helper only; the calling test goes on
// after the call.
template <size_t N>
void ExpectEachFoundAlone(const DefinitionCase (&cases)[N])
{
    TempDir dir;
    for (const DefinitionCase& c : cases) {
        auto f = StepFile(dir, DefinitionFile(c.definition));
        // Without this check a row that expects no match would also pass when the parser had
        // missed the definition altogether.
        ASSERT_EQ(f->GetSteps().size(), 1u) << c.definition;
        const SourceLocation found = f->FindStep(FromUtf8(c.step));
        EXPECT_EQ(found.IsEmpty(), !c.found) << c.definition << " on: " << c.step;
        // The definition is the first line of its file and found.line counts from 1. A row without
        // a match has no line to compare.
        if (c.found)
            EXPECT_EQ(found.line, 1) << c.definition;
    }
}

} // namespace

TEST(CucumberFile, ScenarioLines)
{
    TempDir dir;
    const wxString path = WriteFixture(dir, "features/login.feature",
                                "Feature: Login\n"
                                "  Background:\n"
                                "    Given I am on the home page\n"
                                "  Scenario: Valid login\n"
                                "    When I log in\n"
                                "  Scenario Outline: Many logins\n"
                                "  Example: Not a scenario here\n"
                                "  # Scenario: commented\n"
                                "\n"
                                "      Scenario:Invalid login   \n"
                                "  Scenario: Valid login\n");
    // Unlike the step file, this one is asked for its scenarios straight after construction, with
    // no call to Parse here.
    CucumberFile f(path);
    const std::map<wxString, wxString> expected = {{" Valid login", path + ":11"},
                                                   {"Invalid login", path + ":10"}};
    EXPECT_EQ(f.GetScenarios(), expected);
    EXPECT_TRUE(f.m_functionIndex.empty());

    std::map<wxString, wxString> cases = {{"kept", "/x.feature:1"}, {"Invalid login", "/old.feature:2"}};
    f.AddScenariosTo(cases);
    EXPECT_EQ(cases, (std::map<wxString, wxString>{
                         {"kept", "/x.feature:1"}, {" Valid login", path + ":11"}, {"Invalid login", path + ":10"}}));
}

TEST(CucumberStepFile, StepPatternsOfEachForm)
{
    TempDir dir;
    auto f = StepFile(dir,
                      "module Steps\n"
                      "Given(\"I log in as {string}\") do |name|\n"
                      "When 'I wait {int} seconds' do |n|\n"
                      "Then(/^I see \"([^\"]*)\"$/) do |text|\n"
                      "  And /^the cart has (\\d+) items?$/ do |n|\n"
                      "But(/^nothing (.*)$/) do\n"
                      "When /^I press (.*)$/ do |button|\n"
                      "Given \"I log in as {string}\" do |name|\n"
                      "# Given /^commented$/ do\n"
                      "def helper(x)\n");
    const std::map<std::string, int> expected = {
        {"I log in as {string}", 7},       {"I wait {int} seconds", 2},
        {"^I see \"([^\"]*)\"$", 3},       {"^the cart has (\\d+) items?$", 4},
        {"^nothing (.*)$", 5},             {"^I press (.*)$", 6},
    };
    EXPECT_EQ(f->GetSteps(), expected);
    // The module line supplies the class name, and the def line goes to the function index under
    // its name together with the parameter list.
    EXPECT_EQ(f->m_className, "Steps");
    EXPECT_EQ(f->m_functionIndex.count("helper(x)"), 1u);

    // Not collected before Parse: the constructor leaves the map empty.
    CucumberStepFile unparsed(nullptr, f->m_path);
    // The file on disk is full of definitions here, so the empty answers come from the skipped
    // Parse and not from missing content.
    EXPECT_TRUE(unparsed.GetSteps().empty());
    EXPECT_TRUE(unparsed.FindStep("I press OK").IsEmpty());
}

TEST(CucumberStepFile, FindStep)
{
    TempDir dir;
    // Each definition takes one line and no line is added around them, so the expected numbers
    // below are simply the positions in this list.
    auto f = StepFile(dir,
                      "Given(\"I log in as {string}\") do |name|\n"
                      "When 'I wait {int} seconds' do |n|\n"
                      "When /^I press (.*)$/ do |button|\n"
                      "Then 'I have {int} cukes named {string}' do\n"
                      "Then /^A (.*)$/ do\n"
                      "Then /^B (.*)$/ do\n");
    struct Case {
        const char* step;
        int line; // 1-based, 0: not found
    };
    const Case cases[] = {
        {"I log in as \"bob\"", 1},
        {"I wait 5 seconds", 2},   // {int} alone is translated too
        {"I wait many seconds", 0},
        {"I press OK", 3},
        {"I have 3 cukes named \"x\"", 4},
        {"A B c", 5},              // both ^A and ^B are tried: ascending key order
        {"B c", 6},
        {"nothing defined", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        const SourceLocation found = f->FindStep(FromUtf8(c.step));
        // A miss is an empty location, so the path and line checks below are skipped for it.
        if (c.line == 0) {
            EXPECT_TRUE(found.IsEmpty()) << c.step;
            continue;
        }
        // A hit carries the path of the step file and the line; its text is left empty.
        EXPECT_EQ(found.path, f->m_path) << c.step;
        EXPECT_EQ(found.line, c.line) << c.step;
        EXPECT_EQ(found.text, "") << c.step;
    }
}

// Quoted definitions are Cucumber expressions and slashed ones are regular expressions, which is
// why "1+1" matches "1+1" in the first form but "11" in the second. Backslashes pass through two
// readers: "a \\\\(b)" in C++ is 'a \\(b)' in Ruby, whose string value is a \(b), an expression
// with an escaped parenthesis. The literal "\xc3\xa9" "12" is split because a hex escape would
// otherwise take the digits 1 and 2 into itself.
TEST(CucumberStepFile, ExpressionsMatchTheWholeStepAndTheirTextLiterally)
{
    // Each definition alone in its file, so no other pattern can answer.
    const DefinitionCase cases[] = {
        {"Given 'I log in' do", "I log in", true},
        {"Given 'I log in' do", "I log in twice", false},          // the whole step, not a part
        {"Given 'I log in' do", "now I log in", false},
        {"Given 'I log in as {string}' do", "I log in as \"bob\"", true},
        {"Given 'I log in as {string}' do", "I log in as 'bob'", true},
        {"Given 'I log in as {string}' do", "I log in as \"bob\" and \"al\"", false},
        {"Given 'I wait {int} seconds' do", "I wait -5 seconds", true},
        {"Given 'I wait {int} seconds' do", "I wait 5 seconds later", false},
        {"Given 'I wait {int} seconds' do", "I wait five seconds", false},
        {"Given 'I add 1+1' do", "I add 1+1", true},                // + is text
        {"Given 'I add 1+1' do", "I add 11", false},
        {"Given 'a.b' do", "axb", false},                           // . is text
        {"Given 'is it? yes*' do", "is it? yes*", true},
        {"Given 'costs $5 ^up' do", "costs $5 ^up", true},
        {"Given 'I see [x]' do", "I see [x]", true},
        {"Given \"I see \\\"Thank you\\\"\" do", "I see \"Thank you\"", true},
        {"Given 'I have {int} cucumber(s)' do", "I have 1 cucumber", true},
        {"Given 'I have {int} cucumber(s)' do", "I have 2 cucumbers", true},
        {"Given 'in my belly/stomach' do", "in my stomach", true},
        {"Given 'in my belly/stomach' do", "in my belly/stomach", false},
        {"Given 'a \\\\(b)' do", "a (b)", true},                    // escaped: no optional text
        {"Given 'I pick {word}' do", "I pick apple", true},
        {"Given 'I pick {word}' do", "I pick two apples", false},
        {"Given 'it weighs {float} kg' do", "it weighs 2.5 kg", true},
        {"Given 'it weighs {float} kg' do", "it weighs -.5e3 kg", true},
        {"Given 'it weighs {float} kg' do", "it weighs 1.2.3 kg", false},
        {"Given 'it weighs {float} kg' do", "it weighs e3 kg", false},
        {"Given 'I say {string}' do", "I say \"a \\\" b\"", true},       // an escaped quote inside
        {"Given 'I say {string}' do", "I say \"a\" b\"", false},
        {"Given 'I pick {} and {color}' do", "I pick 3 red apples and dark blue", true}, // any text
        {"Given 'I pick {} and {color}' do", "I pick apples or pears", false},
        {"Given 'I have {int} cucumber(s) in my belly/stomach/tummy' do", "I have 3 cucumbers in my tummy", true},
        {"Given 'I have {int} cucumber(s) in my belly/stomach/tummy' do", "I have 3 cucumbers in my", false},
        // A regular expression keeps its own anchors, or their absence.
        {"Given /I log in/ do", "now I log in twice", true},
        {"Given /^I log in$/ do", "I log in twice", false},
        {"Given /^I add 1+1$/ do", "I add 11", true},
        // Ruby's flags after the slash, and a block in braces.
        {"Given /^I log in$/i do", "i LOG IN", true},
        {"Given(/^I log in$/i) do |x|", "I LOG IN", true},
        {"Given /^I log in$/ do", "I LOG IN", false},
        {"Given /^I log in$/o do", "I log in", true},
        {"Given /^I log in$/o do", "I LOG IN", false},
        {"Given /^I (.) in$/m do", "I \n in", true},
        {"Given /^I (.) in$/ do", "I \n in", false},
        {"Given /^I \\s log \\s (in)$/x do", "I log in", true},
        {"Given /^I log in$/ { |x|", "I log in", true},
        {"Given(/^I log in$/i) { |x|", "I Log In", true},
        {"Given('I log in') { |x|", "I log in", true},
        {"Given \"I log in\" {", "I log in", true},
        // Ruby's own pattern forms, as Ruby reads them.
        {"Given /^I pay \\u00e9(\\d+)$/ do", "I pay \xc3\xa9" "12", true},
        {"Given /^I see [[:alpha:]]+$/ do", "I see \xc3\xa9t\xc3\xa9", true},
        {"Given /^I see \\w+$/ do", "I see \xc3\xa9t\xc3\xa9", false},
        {"Given /^I type [a-z&&[^aeiou]]+$/ do", "I type xyz", true},
        {"Given /^I type [a-z&&[^aeiou]]+$/ do", "I type xya", false},
    };
    // Rows that share a definition differ only in the step, so a matching and a failing step
    // together mark the edge of what the pattern accepts.
    ExpectEachFoundAlone(cases);
}

// Step definitions written with Ruby's "%r" literal, with any delimiter
// and flags: found, and matched, as Cucumber itself finds and matches them
// (each row is run through "cucumber --dry-run" as well).
TEST(CucumberStepFile, PercentRegexDefinitionsAreTheOnesCucumberFinds)
{
    const DefinitionCase cases[] = {
        {"When %r{^I press (.*)$} do |b|", "I press OK", true},
        {"When %r{^I press (.*)$} do |b|", "You press OK", false},
        {"Given(%r{^I log in as \"([^\"]*)\"$}i) do |n|", "I LOG IN as \"bob\"", true},
        {"Given(%r{^I log in as \"([^\"]*)\"$}) do |n|", "I LOG IN as \"bob\"", false},
        {"Then %r!^I see a/b (\\d+)$! do |n|", "I see a/b 12", true},
        {"Then %r!^I see a\\!b$! do", "I see a!b", true},
        {"And %r(^I nest (a(b)c)$) do |x, y|", "I nest abc", true},
        {"But %r<^I open <(\\w+)>$> do |x|", "I open <foo>", true},
        {"But %r<^I open <(\\w+)>$>x do |x|", "I open <foo>", false}, // blanks ignored
        {"When %r[^I list \\[(\\w+)\\]$] do |x|", "I list [x]", true},
        {"Then %r|^I pipe (.)$|m do |x|", "I pipe \n", true},
        {"Given %r{^I brace \\{(\\d+)\\}$} do |x|", "I brace {12}", true},
        {"Given %r{^I count a{2}$} do", "I count aa", true},
        {"Given %r{^I count a{2}$} do", "I count a{2}", false},
        {"When(%r{^I slash / here$}) {", "I slash / here", true},
        {"When %r{^I pick [{]x}$} do", "I pick {x}", true}, // the class's brace nests too
        {"When %r{^I pick [{]x}$} do", "I pick {x", false},
        {"When %r{^I ignore case}io do", "i IGNORE CASE", true},
        {"When %r{^I do it$} do", "I do it", true},
    };
    ExpectEachFoundAlone(cases);
    // Starting at -1 means that only a reported 0 counts as cucumber being installed. The table
    // has already been checked by this point, so the skip leaves out just the comparison with the
    // real program.
    int status = -1;
    testsupport::RunCommand("cucumber --version >/dev/null 2>&1", &status);
    if (status != 0)
        GTEST_SKIP() << "cucumber is not installed: the rows are not checked against it";
    for (const DefinitionCase& c : cases) {
        // A new project per row keeps the definitions of other rows out of cucumber's reach.
        const TempDir project;
        WriteFixture(project, "features/step_definitions/steps.rb", DefinitionFile(c.definition));
        std::string step = c.step;
        if (step.find('\n') != std::string::npos)
            continue; // a feature's step is one line
        // The step is written with "When" whatever keyword its definition uses, since Cucumber
        // does not take the keyword into account when matching.
        WriteFixture(project, "features/a.feature", "Feature: f\n  Scenario: s\n    When " + step + "\n");
        // The program runs from the project directory so that it finds the features folder there.
        // Error output is folded in, so a file that fails to load shows its reason in the
        // assertion message below.
        const std::string out = testsupport::RunCommand("cd '" + project.file("") +
                                                        "' && cucumber --dry-run --no-color --format progress 2>&1");
        // A dry run executes no step: a step with a matching definition is counted as skipped, one
        // without as undefined.
        const bool skipped = out.find("1 step (1 skipped)") != std::string::npos;
        const bool undefined = out.find("1 step (1 undefined)") != std::string::npos;
        // Neither summary means cucumber did not get as far as matching the step. Stopping here
        // keeps that from being read as "not found".
        ASSERT_TRUE(skipped || undefined) << c.definition << ": " << out;
        EXPECT_EQ(skipped, c.found) << "cucumber says otherwise: " << c.definition << " on: " << c.step;
    }
}

TEST(CucumberStepFile, BrokenPatternIsReportedAndSkipped)
{
    TempDir dir;
    // Created before the step file, so it is already listening when the file is parsed and during
    // both look-ups.
    DebugCapture capture;
    // "^A (broken$" sorts before "^I press" and does not compile.
    auto f = StepFile(dir, "When /^A (broken$/ do\nWhen /^I press (.*)$/ do\n");
    const SourceLocation first = f->FindStep("I press OK");
    EXPECT_EQ(first.line, 2);
    const SourceLocation second = f->FindStep("I press Cancel");
    EXPECT_EQ(second.line, 2);
    const auto reports = capture.starting("Caught in feature step regular expression |^A (broken$| ");
    EXPECT_EQ(reports.size(), 1u) << "compiled once per parse, not per lookup";
    // Two look-ups have been made by now and this message is expected twice, in contrast to the
    // single compile report above.
    EXPECT_EQ(capture.starting("key lines size : " + ToUtf8(f->m_path) + " | 2").size(), 2u);

    // A re-parse drops the compiled patterns with the old lines.
    wxArrayString lines;
    lines.Add("When /^I click (.*)$/ do");
    f->SetContent(lines);
    EXPECT_TRUE(f->FindStep("I press OK").IsEmpty());
    EXPECT_EQ(f->FindStep("I click OK").line, 1);
}

TEST(CucumberStepFile, HugeLinesAreSkipped)
{
    TempDir dir;
    const std::string huge(900 * 1024, 'x');
    auto f = StepFile(dir, "When /^" + huge + "$/ do\nWhen /^I press (.*)$/ do\n");
    EXPECT_EQ(f->GetSteps().size(), 1u);
    EXPECT_TRUE(f->FindStep(FromUtf8("I press " + huge)).IsEmpty());
    EXPECT_EQ(f->FindStep("I press OK").line, 2);

    // Scenario lines follow the same rule: of the two, only the short one is collected.
    CucumberFile feature(WriteFixture(dir, "features/min.feature", "Scenario: " + huge + "\nScenario: short\n"));
    EXPECT_EQ(feature.GetScenarios().size(), 1u);
}

// Six parameters that take any text, against a 201-byte step that does
// not match: a backtracking matcher tries every split (minutes); this one
// reads the step once.
TEST(CucumberStepFile, ExpressionsMatchWithoutBacktracking)
{
    TempDir dir;
    auto f = StepFile(dir, "Given '{} {} {} {} {} {}x' do\nend\n");
    // Letters and blanks alternate, giving 101 letters and 100 blanks. The pattern needs five
    // blanks and a final x, so there are very many ways to place the blanks, and each fails only
    // at the missing x.
    std::string nearMiss;
    for (int i = 0; i < 201; ++i)
        nearMiss += i % 2 ? ' ' : 'a';
    // The same start followed by 100000 blanks and a y: 100202 bytes, to show that the cost stays
    // low as the step grows.
    const std::string longMiss = nearMiss + std::string(100000, ' ') + "y";
    // The answers are checked inside the timed block, so one bound covers all five look-ups. "1 2
    // 3 4 5 6x" has exactly the five blanks required; "1 2 3 4 5x" has four and must miss.
    const double seconds = CpuSecondsOf([&] {
        EXPECT_TRUE(f->FindStep(FromUtf8(nearMiss)).IsEmpty());
        EXPECT_TRUE(f->FindStep(FromUtf8(longMiss)).IsEmpty());
        EXPECT_EQ(f->FindStep(FromUtf8(nearMiss + "x")).line, 1);
        EXPECT_EQ(f->FindStep("1 2 3 4 5 6x").line, 1);
        EXPECT_TRUE(f->FindStep("1 2 3 4 5x").IsEmpty());
    });
    EXPECT_LT(seconds, TimeBound(1.0));
}

// A step written as a regular expression with nested quantifiers, against
// twelve-word steps it does not match: a backtracking matcher without a
// budget takes hours (nine words took ten minutes). The look-up answers "no
// match" at once and says so once; the other patterns and matching steps
// still answer.
TEST(CucumberStepFile, RunawayPatternsAnswerNoMatchInBoundedTime)
{
    TempDir dir;
    DebugCapture capture;
    auto f = StepFile(dir,
                      "When /^I enter ((?:\\w+\\s*)+) as my name$/ do |name|\n"
                      "end\n"
                      "Then /^I type (\\w+) and \\1 again$/ do |word|\n"
                      "end\n");
    const std::string twelve = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu";
    struct Case {
        std::string step;
        int line; // 1-based, 0: not found
    };
    // The first three rows fail close to the end, after the group has accepted the words: a letter
    // short, a character too many, and a comma that neither \w nor \s takes. The fourth has the
    // same words with the right ending and must still be found.
    const Case cases[] = {
        {"I enter " + twelve + " as my nam", 0},
        {"I enter " + twelve + " as my name!", 0},
        {"I enter " + twelve + " , as my name", 0},
        {"I enter " + twelve + " as my name", 1},
        {"I enter Bob as my name", 1},
        // A back-reference: the same word twice, or no match.
        {"I type abc and abc again", 3},
        {"I type abc and abd again", 0},
    };
    const double seconds = CpuSecondsOf([&] {
        for (const Case& c : cases) {
            const SourceLocation found = f->FindStep(FromUtf8(c.step));
            EXPECT_EQ(found.IsEmpty(), c.line == 0) << c.step;
            if (c.line != 0)
                EXPECT_EQ(found.line, c.line) << c.step;
        }
    });
    EXPECT_LT(seconds, TimeBound(1.0));
    // Three rows miss on this pattern, yet one report is expected. The size is asserted because
    // reports[0] is read next.
    const auto reports = capture.starting("Caught in feature step regular expression |^I enter ((?:\\w+\\s*)+) as my name$| ");
    ASSERT_EQ(reports.size(), 1u) << "told once, not at every look-up";
    EXPECT_NE(reports[0].find("no match"), std::string::npos) << reports[0];
}
