/*
 * Turns a source line into offers, an offer into the pop-up's row text, and a chosen row back into
 * a kind and names. ParseIntentionRow reads the wording IntentionRowText writes, so the two must
 * change together. The remaining functions write code for a choice: StubParameterList makes
 * parameters out of the call's arguments, and PageFunctionStub places them behind the function
 * name. Nothing is kept between calls except the compiled regexes.
 */
#include "language/IntentionRules.h"

#include "helpers/code/CodeInsertion.h"
#include "helpers/files/IOUtils.h"
#include "helpers/text/LineRegex.h"
#include "helpers/text/Utf8.h"

#include <regex>

namespace {

const char* const kCreateClass = "create_class";
const char* const kCreatePageFunction = "create_page_function";

} // namespace

std::vector<Intention> DetectLineIntentions(const std::string& line,
                                            const std::function<bool(const std::string&)>& isKnownPageClass)
{
    static const std::regex expectPage(R"(^\s*expect_page\s+(\w+)\s*$)");
    static const std::regex pageCall(R"(^\s*(\w+)_page\.(\w+)(\(.*\))?\s*$)");
    std::vector<Intention> intentions;
    std::smatch m;
    if (LineStartsWithAny(line, {"expect_page"}) && SearchLine(line, expectPage, m)) {
        if (!isKnownPageClass(m.str(1)))
            intentions.emplace_back(kCreateClass, m.str(1));
        // A class that is already known ends here with an empty list; the line is not tried as a
        // page call.
        return intentions;
    }
    if (line.find("_page.") != std::string::npos && SearchLine(line, pageCall, m)) {
        // login_page.enter_name("Bob") gives LoginPage, enter_name and ("Bob"). Without
        // parentheses the third group takes no part in the match and its text is empty.
        const std::string className = ToCamelCaseStd(m.str(1)) + "Page";
        intentions.emplace_back(kCreatePageFunction, className, m.str(2), m.str(3));
    }
    return intentions;
}

std::string IntentionRowText(const Intention& intention)
{
    if (intention.kind == kCreateClass)
        return "Create page class '" + intention.className + "'";
    return "Create function '" + intention.functionName + "' in page class '" + intention.className + "'";
}

IntentionChoice ParseIntentionRow(const std::string& row)
{
    // The quoted names must be plain word characters; a row that fits neither pattern leaves the
    // kind at None.
    static const std::regex classRow(R"(Create\spage\sclass\s'(\w+)')");
    static const std::regex functionRow(R"(Create function '(\w+)' in page class '(\w+)')");
    IntentionChoice choice;
    std::smatch m;
    if (SearchLine(row, classRow, m)) {
        choice.kind = IntentionChoice::Kind::CreateClass;
        choice.className = m.str(1);
    } else if (SearchLine(row, functionRow, m)) {
        choice.kind = IntentionChoice::Kind::CreatePageFunction;
        choice.functionName = m.str(1);
        choice.className = m.str(2);
    }
    return choice;
}

std::string PageCreationLine(const std::string& className, const std::string& testFramework)
{
    const std::string variable = ToUtf8(ToSnakeCase(FromUtf8(className)));
    // Only the exact spelling "Watir" selects the browser variable, whereas PageFileExtension
    // ignores case.
    return variable + " = " + className + (testFramework == "Watir" ? ".new(browser)" : ".new(driver)");
}

std::string PageFileExtension(const std::string& syntaxFramework)
{
    const wxString lower = FromUtf8(syntaxFramework).Lower();
    if (lower == "pytest")
        return ".py";
    if (lower == "mocha")
        return ".js";
    return ".rb";
}

std::string StubParameterList(const std::string& functionName, const std::string& argumentText)
{
    if (argumentText.empty())
        return std::string();
    const std::vector<std::string> arguments = ParseCallArguments(argumentText);
    if (arguments.size() >= 2)
        return BuildParameterList(arguments);
    // "()" and "( )" pass nothing.
    if (arguments.empty() || TrimCopy(arguments[0]).empty())
        return std::string();
    // With one argument, what follows a listed prefix names the parameter: enter_user_name("Bob")
    // gives (user_name="Bob"), while login("Bob") gives (arg="Bob").
    std::string name = "arg";
    for (const char* prefix : {"enter_", "select_", "choose_", "check_"}) {
        if (functionName.rfind(prefix, 0) == 0) {
            name = ToUtf8(ToSnakeCase(FromUtf8(functionName.substr(functionName.find('_') + 1))));
            break;
        }
    }
    return "(" + name + "=" + arguments[0] + ")";
}

std::string PageFunctionStub(const std::string& functionName, const std::string& parameterList)
{
    return "  def " + functionName + parameterList + "\n    # to be implemented\n  end\n";
}
