#pragma once
// The text pieces the editor hands to runs and look-ups: the page object
// that selected steps use (so a debugging run can create it first) and the
// issue keys at the start of a test case's name. Plain functions over text.
#include <vector>
#include <wx/string.h>

// The page variable that the steps call first: "login_page" for a script
// that starts (after blanks and blank lines) with "login_page.enter(...)",
// or for a script of one line that is a try_for block calling it. Empty
// when neither form is there.
wxString FindStepsPageVariable(const wxString& script);

// The script with the page's creation line ("  login_page =
// LoginPage.new(driver)" and a line feed; ".new(browser)" for Watir)
// put in front, unless the steps create it already or use no page.
wxString AddPageCreationLine(const wxString& script, const wxString& testFramework);

// The issue keys of a test case named "[PRJ-1, PRJ-2] can log in": the
// bracketed list at the start of the name, split at commas and trimmed. An
// empty item between commas is an empty key; one after the last comma is
// none. Names longer than 4,096 bytes carry none.
std::vector<wxString> ParseIssueKeys(const wxString& testCaseName);
