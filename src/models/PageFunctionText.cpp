/*
 * Builds and recognises the lines of test and page-object code behind a page function, in Ruby,
 * Python and JavaScript. PageFrameworksOf lower-cases the framework names, and the builders
 * compare them with lower-case words, so a PageFrameworks has to be made there. The snake case of
 * the page class ties the parts together: PageNamesRefusal checks it, PageCreationLine binds it as
 * a variable and IsPageCreationLine looks for it, so these change together. Nothing here reads or
 * writes a file.
 */
#include "models/PageFunctionText.h"

#include "helpers/files/FileKinds.h"
#include "helpers/files/IOUtils.h"
#include "helpers/text/LineRegex.h"
#include "helpers/text/Utf8.h"
#include "models/IdentifierRules.h"

#include <wx/filefn.h>
#include <wx/translation.h>

#include <regex>

PageFrameworks PageFrameworksOf(const wxString& syntaxFramework, const wxString& testFramework)
{
    return {syntaxFramework.Lower(), testFramework.Lower()};
}

wxString PageNamesRefusal(const PageFrameworks& frameworks, const wxString& pageClass)
{
    // Whatever is neither Python nor JavaScript is checked by Ruby's rules, the same fallback the
    // builders below use.
    const FunctionLanguage language = frameworks.IsPython()       ? FunctionLanguage::Python
                                      : frameworks.IsJavaScript() ? FunctionLanguage::JavaScript
                                                                  : FunctionLanguage::Ruby;
    // The class goes first because its refusal speaks of the name the user typed; a refusal of the
    // derived variable needs the prefix below to explain where that name came from.
    wxString refusal = CodeNameRefusal(language, NameUse::Class, pageClass);
    if (!refusal.empty())
        return refusal;
    // The variable's name is also the page file's name, which Python imports
    // as a module ("from pages.<name> import"): one check serves both.
    const wxString variable = ToSnakeCase(pageClass);
    const wxString derived = wxString::Format(_("The page class '%s' would be held in the variable '%s': "),
                                              pageClass, variable);
    refusal = CodeNameRefusal(language, NameUse::Parameter, variable);
    if (!refusal.empty())
        return derived + refusal;
    // The creation line hands the test's own browser to the page.
    for (const char* taken : {"driver", "browser", "page", "self"})
        if (variable == taken)
            return derived + _("the test already uses that name for its browser.");
    return wxString();
}

wxString PageCreationLine(const PageFrameworks& frameworks, const wxString& pageClass)
{
    const wxString variable = ToSnakeCase(pageClass);
    // The syntax framework is tested before the test framework, so a pytest project gets
    // self.driver whatever drives its browser; Watir matters only once Python and JavaScript are
    // ruled out.
    if (frameworks.syntax == "pytest")
        return variable + " = " + pageClass + "(self.driver)";
    if (frameworks.syntax == "mocha")
        return "let " + variable + " = new " + pageClass + "(driver);";
    if (frameworks.syntax == "playwrighttest")
        return "let " + variable + " = new " + pageClass + "(page);";
    if (frameworks.test == "watir")
        return variable + " = " + pageClass + ".new(browser)";
    return variable + " = " + pageClass + ".new(driver)";
}

wxString PageFunctionCall(const PageFrameworks& frameworks, const wxString& variable, const wxString& functionName,
                          const std::vector<wxString>& values)
{
    // With the values a and b, Ruby gives "login_page.sign_in(a, b)"; without values it gives
    // "login_page.sign_in", and JavaScript "await login_page.sign_in();".
    wxString call = variable + "." + functionName;
    if (!values.empty())
        call += "(" + JoinStrings(values, ", ") + ")";
    else if (frameworks.IsJavaScript() || frameworks.IsPython())
        call += "()";
    if (frameworks.IsJavaScript())
        call = "await " + call + ";";
    return call;
}

wxString PageImportLine(const PageFrameworks& frameworks, const wxString& fileName, const wxString& pageClass)
{
    if (frameworks.IsPython())
        return "from pages." + fileName + " import " + pageClass;
    if (frameworks.IsJavaScript())
        return "var " + pageClass + " = require('../pages/" + fileName + ".js')";
    return wxString();
}

wxString PageFileExtension(const PageFrameworks& frameworks)
{
    if (frameworks.IsJavaScript())
        return ".js";
    if (frameworks.IsPython())
        return ".py";
    return ".rb";
}

wxString PageFunctionMarker(const PageFrameworks& frameworks)
{
    return frameworks.IsJavaScript() ? "// page functions here ..." : "# page functions here ...";
}

bool IsPageCreationLine(const wxString& line, const wxString& language, const wxString& testFramework,
                        const wxString& pageClass)
{
    // The line is compared from its first character, so it has to come without its indentation.
    // Ruby's test stops at ".new" and so accepts whatever argument follows.
    const wxString variable = ToSnakeCase(pageClass);
    if (language == "Ruby")
        return line.StartsWith(variable + " = " + pageClass + ".new");
    if (language == "Python")
        return line.StartsWith(variable + " = " + pageClass + "(self.driver)");
    const wxString argument = testFramework == "Playwright" ? "page" : "driver";
    return line.StartsWith(variable + " = new " + pageClass + "(" + argument + ")") ||
           line.StartsWith("let " + variable + " = new " + pageClass + "(" + argument + ");");
}

wxString WindowTitleFromLine(const wxString& line)
{
    const int open = line.Find('"');
    if (open == wxNOT_FOUND)
        return wxString();
    // The second search runs on the text after the first quote, so `close` counts from there: a
    // line ending in "Notepad without a closing quote still gives Notepad.
    const wxString rest = line.Mid(open + 1);
    const int close = rest.Find('"');
    return close == wxNOT_FOUND ? rest : rest.Left(close);
}

wxString BuildNewPageText(const NewPageInput& input)
{
    wxString text = input.pageTemplate;
    text.Replace("{{ PAGE_NAME }}", input.pageClass);
    const wxString marker = PageFunctionMarker(input.frameworks);
    // The marker stays in the text, ahead of the function, so a later function can be placed at
    // the same spot.
    if (text.Contains(marker))
        text.Replace(marker, marker + "\n" + input.functionText);
    else
        text += "\n\n" + input.functionText;
    // The title goes in only where the template holds this exact call with its remark; otherwise
    // the text stays as it is.
    if (input.frameworks.test == "appium" && (input.appType == "WinApp" || input.appType == "UWP") &&
        !input.windowTitle.empty())
        text.Replace("super(driver, \"\") # <= WIN TITLE", "super(driver, \"" + input.windowTitle + "\")");
    return text;
}

int FindTestClassLine(const wxArrayString& lines)
{
    // The last pattern is the class a new Pytest project's tests are written
    // in; without it those tests would never get their import.
    static const std::regex patterns[] = {
        std::regex(R"(^\s*class\s+(\w+)TestCase\(unittest\.TestCase.+\)\s*:\s*$)"),
        std::regex(R"(^\s*describe\s+.+\s+do\s*$)"),
        std::regex(R"(^\s*test\.describe\(.+\s*,\s*function\(\)\s*\{\s*$)"),
        std::regex(R"(^\s*class\s+Test\w*(\(.*\))?\s*:\s*$)"),
    };
    // The first matching line wins, whichever pattern it matches. The prefix test keeps other
    // lines away from the regular expressions; "class TestLogin:" passes it and matches the last
    // pattern.
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string line = ToUtf8(lines[i]);
        if (!LineStartsWithAny(line, {"class", "describe", "test.describe"}))
            continue;
        for (const std::regex& pattern : patterns)
            if (SearchLine(line, pattern))
                return static_cast<int>(i);
    }
    return -1;
}

wxString PythonMemberIndent(const wxArrayString& lines, const wxString& fallback)
{
    for (const wxString& line : lines) {
        size_t n = 0;
        while (n < line.length() && (line[n] == ' ' || line[n] == '\t'))
            ++n;
        // A "def" at column zero is a plain function and tells nothing about a class, hence n > 0.
        if (n > 0 && line.Mid(n).StartsWith("def "))
            return line.Left(n);
    }
    return fallback;
}

wxString RetargetPageFile(const wxString& pageFile, const wxString& projectFolder, const wxString& pagesFolder)
{
    const wxString sep(wxFILE_SEP_PATH);
    wxString base = projectFolder;
    // Trailing separators go so that base + sep holds exactly one, but a lone "/" stays. That
    // separator also keeps "/work/shop2" from counting as below "/work/shop".
    while (base.length() > 1 && base.EndsWith(sep))
        base.RemoveLast();
    if (base.empty() || !pageFile.StartsWith(base + sep))
        return pageFile;
    // Only the part below the project is changed, so a "pages" folder higher up survives: with
    // "pages_fr", "/work/shop/pages/login_page.rb" becomes "/work/shop/pages_fr/login_page.rb".
    wxString below = pageFile.Mid(base.length()); // starts with the separator
    below.Replace(sep + "pages" + sep, sep + pagesFolder + sep);
    return base + below;
}
