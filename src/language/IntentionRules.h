#pragma once
// What the light-bulb pop-up offers for a line of a test or page file and
// the code its choices write. Texts are UTF-8 bytes; nothing here needs a
// window.
#include "language/Intention.h"

#include <functional>
#include <string>
#include <vector>

// The offers of one caret line (without its line end): "expect_page Name"
// offers the class when `isKnownPageClass` does not know it; "x_page.m",
// optionally followed by a parenthesised argument list, offers the function
// m of XPage. Lines longer than the searches read offer nothing.
std::vector<Intention> DetectLineIntentions(const std::string& line,
                                            const std::function<bool(const std::string&)>& isKnownPageClass);

// The pop-up's row for an offer.
std::string IntentionRowText(const Intention& intention);

// What a row asks for, read back from its text.
struct IntentionChoice {
    enum class Kind { None, CreateClass, CreatePageFunction };
    Kind kind = Kind::None;
    std::string className;    // as the row names it
    std::string functionName; // empty for a class
};
IntentionChoice ParseIntentionRow(const std::string& row);

// "login_page = LoginPage.new(browser)" for Watir, ".new(driver)" otherwise.
std::string PageCreationLine(const std::string& className, const std::string& testFramework);
// ".py" for pytest, ".js" for mocha, ".rb" for anything else (any case).
std::string PageFileExtension(const std::string& syntaxFramework);
// The parameter list of a generated function from the call's argument text:
// empty for none, "(name=value)" for one (the name from the function's
// "enter_", "select_", "choose_" or "check_" prefix, else "arg"), numbered
// "argN" for more.
std::string StubParameterList(const std::string& functionName, const std::string& argumentText);
// A Ruby method with a "to be implemented" body, indented for a class.
std::string PageFunctionStub(const std::string& functionName, const std::string& parameterList);
