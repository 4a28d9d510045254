#pragma once
// Finding the test case that encloses a line of a test file: each finder
// looks upward from the last line of the text for its framework's nearest
// test declaration. All functions are stateless.
#include <string>
#include <wx/string.h>

struct TestCaseLocation {
    std::string name;  // empty when no declaration was found
    // RSpec, pytest, Mocha, Playwright: lines between the declaration and the
    // last line (0: on it). Cucumber: added to the 0-based last line number it
    // gives the 1-based line to hand the runner: the Scenario or Scenario
    // Outline line, an outline's Examples line, or (offset 1) the caret's own
    // Examples row, which the runner runs alone. -1 with no name: no finder.
    int offset = 0;
};

struct TestCaseReference {
    std::string filePath;
    std::string testCase;
};

// Picks the finder from the path's file kind; the file is not read. A caret
// the finder cannot place in one test gives an empty name: never a
// neighbouring test.
TestCaseLocation FindTestCaseName(const wxString& filePath, const wxString& text);

TestCaseLocation FindRSpecTestCase(const wxString& text);
TestCaseLocation FindPytestTestCase(const wxString& text);
TestCaseLocation FindMochaTestCase(const wxString& text);
TestCaseLocation FindPlaywrightTestCase(const wxString& text);
TestCaseLocation FindCucumberScenario(const wxString& text);

// Removes blanks (bytes 9-13 and 32) from both ends; returns the same string.
std::string& TrimInPlace(std::string& s);

// Fallback reader of a trace message payload that is not valid JSON.
TestCaseReference ParseTestCaseReference(const wxString& payload);
