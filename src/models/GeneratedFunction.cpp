/*
 * Turns selected test statements into the text of a function and of the call that replaces them,
 * working on strings and regular expressions rather than on a parsed program.
 * DetectFunctionParameters picks a framework pair from the language, and the matching rule set
 * takes a name from the locator and a value from the typed argument. Rows of that form are what
 * BuildFunctionDefinition takes: it puts the names in the signature and swaps the values for them
 * in the body, while BuildFunctionCall passes values as arguments. IndentPythonDefinition works on
 * a finished definition. The compiled patterns are the one thing kept between calls.
 */
#include "models/GeneratedFunction.h"

#include "helpers/files/FileKinds.h"
#include "helpers/files/IOUtils.h"
#include "helpers/text/LineRegex.h"
#include "helpers/text/Utf8.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <regex>

// The tests run in order and the first match decides. A path that matches none is Other, which
// later gets a call without prefix and is scanned with the Ruby rules.
FunctionLanguage FunctionLanguageOf(const wxString& path)
{
    if (IsPythonFile(path))
        return FunctionLanguage::Python;
    if (IsJavaScriptFile(path))
        return FunctionLanguage::JavaScript;
    if (IsTypeScriptFile(path))
        return FunctionLanguage::TypeScript;
    if (IsRubyFile(path))
        return FunctionLanguage::Ruby;
    return FunctionLanguage::Other;
}

namespace {

bool IsScript(FunctionLanguage language)
{
    return language == FunctionLanguage::JavaScript || language == FunctionLanguage::TypeScript;
}

// Takes a copy because Trim edits the string in place; the argument false selects the left end.
wxString WithoutLeadingBlanks(wxString text)
{
    return text.Trim(false);
}

wxString LeadingBlanks(const wxString& line)
{
    // A tab counts as one character, just like a blank, so the lengths compared later are in
    // characters and not in columns.
    size_t n = 0;
    while (n < line.length() && (line[n] == ' ' || line[n] == '\t'))
        ++n;
    return line.Left(n);
}

} // namespace

wxString BuildFunctionDefinition(const FunctionDefinitionInput& input)
{
    const FunctionLanguage language = input.language;
    const wxString& unit = input.indentUnit;
    const bool script = IsScript(language);

    wxString head;
    // A class member is written "async name(...)", as method syntax has no function keyword.
    if (script)
        head = (input.standalone ? "async function " : "async ") + input.name;
    else
        head = unit + "def " + input.name;

    std::vector<wxString> body;
    for (const wxString& line : input.lines) {
        if (language == FunctionLanguage::Python || language == FunctionLanguage::Ruby)
            body.push_back(unit + unit + WithoutLeadingBlanks(line));
        else
            body.push_back(line);
    }

    // The implicit first parameter of each language, then the rows.
    std::vector<wxString> names;
    if (language == FunctionLanguage::Python)
        names.push_back("self");
    else if (language == FunctionLanguage::JavaScript && input.standalone)
        names.push_back("driver");
    else if (language == FunctionLanguage::TypeScript && input.standalone)
        names.push_back("page");
    for (const FunctionParameter& parameter : input.parameters)
        names.push_back(WithoutLeadingBlanks(parameter.name));
    // Ruby without parameters keeps a bare "def name". Python has at least self to list, and
    // script syntax needs the brackets even when they are empty.
    if (!input.parameters.empty() || language == FunctionLanguage::Python || script)
        head += "(" + JoinStrings(names, ", ") + ")";

    // A class member reaches its browser through the object, so "driver.get(url)" becomes
    // "this.driver.get(url)". This happens before the values are replaced, so the values are
    // searched for in the rewritten lines.
    if (!input.standalone) {
        for (wxString& line : body) {
            if (language == FunctionLanguage::JavaScript)
                line.Replace("driver.", "this.driver.");
            else if (language == FunctionLanguage::TypeScript)
                line.Replace("page.", "this.page.");
        }
    }
    if (language == FunctionLanguage::Python)
        head += ":";

    wxString bodyText = JoinStrings(body, "\n");
    // Every occurrence of a value is replaced, row by row, each row working on the result of the
    // one before. A detected string value carries its quotes: with name user and value "bob" in
    // quotes, send_keys("bob") becomes send_keys(user), a variable and not a string. The head is
    // joined later, so the signature is not touched.
    for (const FunctionParameter& parameter : input.parameters) {
        const wxString name = WithoutLeadingBlanks(parameter.name);
        // A row without a value still stands in the signature but leaves the body as it is, since
        // there is no text to look for.
        if (!bodyText.empty() && !name.empty() && !parameter.value.empty())
            bodyText.Replace(parameter.value, name);
    }

    wxString text = head;
    if (script)
        text += " {";
    text += "\n" + bodyText;
    if (language == FunctionLanguage::Ruby)
        text += "\n" + unit + "end";
    else if (script)
        text += "\n" + unit + "}";

    // Done on the finished text, after the parameter values were matched against the statements as
    // they were selected.
    if (language == FunctionLanguage::Ruby && input.windowsAppium)
        text.Replace("driver.find_element", "win.find_element");
    return text;
}

// For the name login and the one value "bob", Python gives self.login("bob"), JavaScript await
// helper.login(driver, "bob"), TypeScript await login(page, "bob") and Ruby login("bob"). Without
// values Ruby gives the bare name, while Python still gets its empty brackets.
wxString BuildFunctionCall(FunctionLanguage language, const wxString& name, const std::vector<wxString>& values)
{
    std::vector<wxString> arguments;
    if (language == FunctionLanguage::JavaScript)
        arguments.push_back("driver");
    else if (language == FunctionLanguage::TypeScript)
        arguments.push_back("page");
    arguments.insert(arguments.end(), values.begin(), values.end());

    wxString call = name;
    if (!arguments.empty() || language == FunctionLanguage::Python)
        call += "(" + JoinStrings(arguments, ", ") + ")";
    switch (language) {
    case FunctionLanguage::Python:
        return "self." + call;
    case FunctionLanguage::JavaScript:
        return "await helper." + call;
    case FunctionLanguage::TypeScript:
        // The definition goes into the same file, so it is called by name.
        return "await " + call;
    default:
        return call;
    }
}

wxString IndentPythonDefinition(const wxString& definition, const wxString& indent, int step)
{
    // The '\0' switches off wxSplit's default escape character, the backslash. Otherwise a Python
    // line continuation, a backslash right before the newline, would keep two lines from being
    // split.
    wxArrayString lines = wxSplit(definition, '\n', '\0');
    // Stays npos when no later line has text. The subtraction below is then not reached, because
    // it passes over the same blank lines.
    size_t least = wxString::npos;
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].Strip(wxString::both).empty())
            continue;
        least = std::min(least, LeadingBlanks(lines[i]).length());
    }
    wxString out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += "\n";
        const wxString trimmed = WithoutLeadingBlanks(lines[i]);
        if (i == 0) {
            out += indent + trimmed;
        } else if (!lines[i].Strip(wxString::both).empty()) {
            // Cannot go below zero, as least is the minimum over these very lines. With an indent
            // of 4 blanks, step 2 and later lines at 4 and 6 blanks, least is 4 and the lines land
            // at 4+2+0=6 and 4+2+2=8. A negative step counts as 0.
            const size_t extra = LeadingBlanks(lines[i]).length() - least;
            out += indent + wxString(' ', static_cast<size_t>(std::max(step, 0)) + extra) + trimmed;
        }
    }
    return out;
}

namespace {

// The first rule that matches, its groups 1 and 2; `report` prints what
// matched on standard output.
bool MatchFirst(const std::vector<std::regex>& rules, const std::string& statement, bool report,
                std::string& group1, std::string& group2)
{
    for (const std::regex& rule : rules) {
        std::smatch match;
        // size() counts the whole match as well as the groups, so two groups make 3. A rule with
        // fewer is passed over because it has no group 2 to hand back.
        if (!SearchLine(statement, rule, match) || match.size() < 3)
            continue;
        if (report) {
            std::cout << "Match size = " << match.size() << "\n"
                      << "Whole match : " << match.str(0) << "\n"
                      << "Group 1 : " << match.str(1) << "\n"
                      << "Group 2 : " << match.str(2) << std::endl;
        }
        group1 = match.str(1);
        group2 = match.str(2);
        return true;
    }
    return false;
}

// Each caller keeps the result in a function-local static, so its patterns are compiled once, on
// its first call. A malformed pattern would throw std::regex_error there, not at program start.
std::vector<std::regex> Compile(std::initializer_list<const char*> patterns)
{
    std::vector<std::regex> rules;
    for (const char* pattern : patterns)
        rules.emplace_back(pattern, std::regex::ECMAScript);
    return rules;
}

// Works byte by byte, which keeps multi-byte UTF-8 characters whole as long as both arguments are
// ASCII, as they are for the callers here.
std::string ReplaceChars(std::string text, const std::string& from, char to)
{
    for (char& c : text)
        if (from.find(c) != std::string::npos)
            c = to;
    return text;
}

} // namespace

std::string ToParameterName(const std::string& matched)
{
    return ToUtf8(ToSnakeCase(FromUtf8(matched)));
}

LocatorParameter MatchPythonLocatorParameter(const std::string& statement)
{
    // The first two rules want the same quote around locator and value, and keep the quotes in the
    // value. The third takes whatever stands in the brackets, so send_keys(Keys.ENTER) yields the
    // value Keys.ENTER.
    static const std::vector<std::regex> rules = Compile({
        R"(\s*\.?find_element_by_\w+\(\s*\"(.+)\"\s*\)\.send_keys\((\".*\")\))",
        R"(\s*\.?find_element_by_\w+\(\s*'(.+)'\s*\)\.send_keys\(('.*')\))",
        R"(\s*\.?find_element\(By\.\w+\s*,\s*['"](.+)['"]\s*\)\.send_keys\((.*)\))",
    });
    std::string name, value;
    if (!MatchFirst(rules, statement, true, name, value))
        return {};
    return {ToParameterName(name), value};
}

LocatorParameter MatchRubyLocatorParameter(const std::string& statement)
{
    // Order matters, since the first match wins: a /regex/ locator, a quoted one, the call without
    // brackets, then a choice from a Select list, whose locator may hold just word characters and
    // white space.
    static const std::vector<std::regex> rules = Compile({
        R"(\s*\.?find_element\s*\(:\w+\s*,\s*\/(.+)\/\s*\)\.send_keys\((\".*\")\))",
        R"(\s*\.?find_element\s*\(:\w+\s*,\s*\"(.+)\"\)\.send_keys\((\".*\")\))",
        R"(\s*\.?find_element\s*\(:\w+\s*,\s*\"(.+)\"\)\.send_keys\s+(\".*\"))",
        R"(\s*Selenium::WebDriver::Support::Select\.new\(\s*[@\$]?\w+\.find_element\(:\w+,\s*['"]([\w_\s]+)['"]\)\)\.select_by\(:\w+,\s*(['"].+['"])\s*\)\s*)",
    });
    // Kept apart from the rules above because it has a single group, and MatchFirst passes over
    // any rule with fewer than two.
    static const std::regex fallback(R"(\s*elem.send_keys\((\".*\")\))", std::regex::ECMAScript);
    std::string name, value;
    if (MatchFirst(rules, statement, true, name, value))
        return {ToParameterName(name), value};
    std::smatch match;
    // A value typed into an element found earlier: its name is left to the
    // user (or to the function name, see the extract dialog).
    if (SearchLine(statement, fallback, match) && match.size() == 2)
        return {"param_name", match.str(1)};
    return {};
}

LocatorParameter MatchJavaScriptLocatorParameter(const std::string& statement)
{
    static const std::vector<std::regex> rules = Compile({
        R"(\s*\.findElement\(\s*By\.\w+\(\"(.+)\"\s*\)\)\.sendKeys\((\".*\")\))",
        R"(\s*\.findElement\(\s*By\.\w+\('(.+)'\s*\)\)\.sendKeys\(('.*')\))",
        R"(\s*\.findElement\(\s*webdriver\.By\.\w+\(\"(.+)\"\s*\)\)\.sendKeys\((\".*\")\))",
        R"(\s*\.findElement\(\s*webdriver\.By\.\w+\('(.+)'\s*\)\)\.sendKeys\(('.*')\))",
    });
    std::string name, value;
    if (!MatchFirst(rules, statement, true, name, value))
        return {};
    // Unlike the Python and Ruby names, this one keeps its letter case: "user-Name" becomes
    // user_Name.
    return {ReplaceChars(name, " -\t", '_'), value};
}

LocatorParameter MatchPlaywrightLocatorParameter(const std::string& statement)
{
    static const std::vector<std::regex> rules = Compile({
        R"(\.fill\(\"(.*)\",\s*(\".*\")\))",
        R"(locator\(\"(.+)\"\)\.fill\(\s*(\".+\"\s*)\))",
    });
    std::string name, value;
    if (!MatchFirst(rules, statement, false, name, value))
        return {};
    // Selector punctuation and blanks are dropped before hyphens and tabs become underscores:
    // "#user-name" gives user_name and "[name=email]" gives nameemail. A selector of nothing but
    // dropped characters leaves an empty name, which means no parameter.
    std::string kept;
    for (char c : name)
        if (c != '#' && c != '[' && c != ' ' && c != '=' && c != ']')
            kept += c;
    return {ReplaceChars(kept, "-\t", '_'), value};
}

LocatorParameter MatchLocatorParameter(const std::string& driverFramework, const std::string& syntaxFramework,
                                       const std::string& statement)
{
    std::string syntax = syntaxFramework;
    for (char& c : syntax)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A driver name containing "Selenium" is settled inside this branch: with an unlisted syntax
    // it finds nothing, and the Playwright test below is not reached. The syntax is compared
    // without regard to case here, but exactly in that later test.
    if (driverFramework.find("Selenium") != std::string::npos) {
        if (syntax == "pytest")
            return MatchPythonLocatorParameter(statement);
        if (syntax == "rspec")
            return MatchRubyLocatorParameter(statement);
        if (syntax == "mocha")
            return MatchJavaScriptLocatorParameter(statement);
        return {};
    }
    if (driverFramework.find("Watir") != std::string::npos)
        return MatchRubyLocatorParameter(statement);
    if (driverFramework == "Playwright" || syntaxFramework == "PlaywrightTest")
        return MatchPlaywrightLocatorParameter(statement);
    return {};
}

std::vector<FunctionParameter> DetectFunctionParameters(FunctionLanguage language,
                                                        const std::vector<wxString>& lines)
{
    std::string driver = "Selenium-WebDriver";
    std::string syntax = "RSpec";
    if (language == FunctionLanguage::Python) {
        syntax = "PyTest";
    } else if (language == FunctionLanguage::JavaScript) {
        syntax = "Mocha";
    } else if (language == FunctionLanguage::TypeScript) {
        driver = "Playwright";
        syntax = "PlaywrightTest";
    }
    std::vector<FunctionParameter> found;
    // The limit is on statements looked at, not on parameters found, so a line without a match
    // uses up one of the five. Equal names are not merged: two statements with the same locator
    // give two rows.
    for (size_t i = 0; i < lines.size() && i < 5; ++i) {
        const LocatorParameter parameter = MatchLocatorParameter(driver, syntax, ToUtf8(lines[i]));
        if (parameter.name.empty())
            continue;
        found.push_back({FromUtf8(ReplaceChars(parameter.name, " -\t", '_')), FromUtf8(parameter.value)});
    }
    return found;
}
