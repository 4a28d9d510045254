#pragma once
// Finding the test case that encloses a line of a test file: each finder
// looks upward from the last line of the text for the test its runner
// would run at that line: RSpec's nearest declaration, the pytest method or
// the Mocha or Playwright test whose body holds the line. A line in no such
// test (a hook, a group outside its tests, a form the finder does not know,
// a Mocha title that is no plain string) names none; a Playwright title of
// literals joined by `+` or in a template's `${}` is read as the runner
// makes it, and one made by running code is run by its line. All functions are stateless.
#include <string>
#include <vector>
#include <wx/string.h>

struct TestCaseLocation {
    // Empty when no test was found. Mocha: the title as written, quotes
    // included; Playwright: the title's text.
    std::string name;
    // RSpec, pytest, Mocha, Playwright: lines between the declaration and the
    // last line (0: on it). Cucumber: added to the 0-based last line number it
    // gives the 1-based line to hand the runner: the Scenario or Scenario
    // Outline line, an outline's Examples line, or (offset 1) the caret's own
    // Examples row, which the runner runs alone. -1 with no name: no finder.
    int offset = 0;
    // pytest, Mocha, Playwright: the groups around the test, outermost
    // first, as the runner names them (pytest classes; describe titles with
    // quotes and escapes resolved). With the name they select the test alone.
    std::vector<std::string> scope;
    // Playwright: the test at the line has a title (or a group around it
    // has one) that only running the file makes, such as a template
    // literal's `${user}`; with no name, `offset` gives its declaration
    // line, by which the runner runs it (and whatever else that line
    // declares, as a loop's tests).
    bool byLine = false;
};

struct TestCaseReference {
    std::string filePath;
    std::string testCase;
};

// Picks the finder from the path's file kind; the file is not read. A caret
// the finder cannot place in one test gives an empty name: never a
// neighbouring test. A ".js" test of a Playwright Test project
// (`playwrightProject`) is read as Playwright reads it, not as Mocha.
TestCaseLocation FindTestCaseName(const wxString& filePath, const wxString& text, bool playwrightProject = false);

TestCaseLocation FindRSpecTestCase(const wxString& text);
TestCaseLocation FindPytestTestCase(const wxString& text);
TestCaseLocation FindMochaTestCase(const wxString& text);
TestCaseLocation FindPlaywrightTestCase(const wxString& text);
TestCaseLocation FindCucumberScenario(const wxString& text);

// Removes blanks (bytes 9-13 and 32) from both ends; returns the same string.
std::string& TrimInPlace(std::string& s);

// Fallback reader of a trace message payload that is not valid JSON.
TestCaseReference ParseTestCaseReference(const wxString& payload);
