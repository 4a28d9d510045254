/*
 * Checks the text pieces used when a function is moved into a page class: the line that creates
 * the page, the call, the import, the new page file and the places to insert at. PageFrameworksOf
 * joins a syntax framework and a test framework, and the result steers most of the wording. The
 * syntax decides language matters such as parentheses, `await` and file extension; the test
 * framework decides which browser variable is passed. The functions work on strings and line
 * arrays, so no files are needed here.
 */
#include "models/PageFunctionText.h"

#include <gtest/gtest.h>

// LoginPage gives the variable login_page in every row. Ruby drops the parentheses when there are
// no parameters, while Python and JavaScript keep them. Both JavaScript rows share the import and
// the `await`, and differ in passing `driver` or `page`. The empty import for RSpec means that no
// line has to be added.
TEST(PageFunctionText, CreationCallAndImportPerFramework)
{
    struct Case {
        const char* syntax;
        const char* test;
        const char* creation;
        const char* call;          // no parameters
        const char* callWithArgs;  // "\"a\"", "b"
        const char* import;
        const char* extension;
    } cases[] = {
        {"RSpec", "Selenium", "login_page = LoginPage.new(driver)", "login_page.sign_in",
         "login_page.sign_in(\"a\", b)", "", ".rb"},
        {"RSpec", "Watir", "login_page = LoginPage.new(browser)", "login_page.sign_in", "login_page.sign_in(\"a\", b)",
         "", ".rb"},
        {"Pytest", "Selenium", "login_page = LoginPage(self.driver)", "login_page.sign_in()",
         "login_page.sign_in(\"a\", b)", "from pages.login_page import LoginPage", ".py"},
        {"Mocha", "Selenium", "let login_page = new LoginPage(driver);", "await login_page.sign_in();",
         "await login_page.sign_in(\"a\", b);", "var LoginPage = require('../pages/login_page.js')", ".js"},
        {"PlaywrightTest", "Playwright", "let login_page = new LoginPage(page);", "await login_page.sign_in();",
         "await login_page.sign_in(\"a\", b);", "var LoginPage = require('../pages/login_page.js')", ".js"},
    };
    for (const Case& c : cases) {
        const PageFrameworks frameworks = PageFrameworksOf(c.syntax, c.test);
        EXPECT_EQ(PageCreationLine(frameworks, "LoginPage"), c.creation) << c.syntax;
        EXPECT_EQ(PageFunctionCall(frameworks, "login_page", "sign_in", {}), c.call) << c.syntax;
        // Parameters are put in as written: the first carries its own quotes and stays a string,
        // the second stays a bare name.
        EXPECT_EQ(PageFunctionCall(frameworks, "login_page", "sign_in", {"\"a\"", "b"}), c.callWithArgs) << c.syntax;
        EXPECT_EQ(PageImportLine(frameworks, "login_page", "LoginPage"), c.import) << c.syntax;
        EXPECT_EQ(PageFileExtension(frameworks), c.extension) << c.syntax;
    }
}

// A line counts when it creates the wanted class with the browser variable of the given test
// framework. `let` may be missing in JavaScript. LogoutPage does not pass for LoginPage, and
// `driver` does not pass under Playwright, where the variable is `page`.
TEST(PageFunctionText, CreationLinesAboveTheCaretNameTheirPage)
{
    struct Case {
        const char* line;
        const char* language;
        const char* test;
        bool matches;
    } cases[] = {
        {"login_page = LoginPage.new(driver)", "Ruby", "Selenium", true},
        {"login_page = LoginPage.new(browser)", "Ruby", "Watir", true},
        {"login_page = LogoutPage.new(driver)", "Ruby", "Selenium", false},
        {"login_page = LoginPage(self.driver)", "Python", "Selenium", true},
        {"let login_page = new LoginPage(driver);", "JavaScript", "Selenium", true},
        {"login_page = new LoginPage(driver)", "JavaScript", "Selenium", true},
        {"let login_page = new LoginPage(page);", "JavaScript", "Playwright", true},
        {"let login_page = new LoginPage(driver);", "JavaScript", "Playwright", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPageCreationLine(c.line, c.language, c.test, "LoginPage"), c.matches) << c.line;
}

// One input is reused and changed step by step, so a field not set again keeps its value from the
// step before. That holds for the page class, which stays NewsPage throughout.
TEST(PageFunctionText, NewPageTakesTheFunctionAtItsMarker)
{
    NewPageInput input;
    input.pageClass = "NewsPage";
    input.functionText = "  def read\n    x\n  end";
    input.frameworks = PageFrameworksOf("RSpec", "Selenium");
    // The function goes on the line right after the marker, and the marker stays for the next one.
    // The blank line that followed the marker ends up between the function and the final `end`.
    input.pageTemplate = "class {{ PAGE_NAME }} < AbstractPage\n  # page functions here ...\n\nend\n";
    EXPECT_EQ(BuildNewPageText(input),
              "class NewsPage < AbstractPage\n  # page functions here ...\n  def read\n    x\n  end\n\nend\n");
    // No marker: after two line feeds.
    input.pageTemplate = "class {{ PAGE_NAME }}\nend";
    EXPECT_EQ(BuildNewPageText(input), "class NewsPage\nend\n\n  def read\n    x\n  end");
    // JavaScript marker.
    input.frameworks = PageFrameworksOf("Mocha", "Selenium");
    input.functionText = "  async read() {\n  }";
    input.pageTemplate = "class {{ PAGE_NAME }} {\n  // page functions here ...\n};\n";
    EXPECT_EQ(BuildNewPageText(input), "class NewsPage {\n  // page functions here ...\n  async read() {\n  }\n};\n");
    // A Windows application's page names its window.
    input.frameworks = PageFrameworksOf("RSpec", "Appium");
    input.appType = "WinApp";
    input.windowTitle = "Calculator";
    input.functionText = "  def add\n  end";
    // The empty string is filled with the window title and the note behind it disappears, while
    // the marker on the next line works as before. So one template can need both changes.
    input.pageTemplate = "    super(driver, \"\") # <= WIN TITLE\n# page functions here ...\n";
    EXPECT_EQ(BuildNewPageText(input), "    super(driver, \"Calculator\")\n# page functions here ...\n  def add\n  end\n");
    // Takes the text after the first double quote up to the next one. Without a closing quote the
    // rest of the line is used, as with "Calc", and a line with no quotes gives an empty title.
    EXPECT_EQ(WindowTitleFromLine("find(:name, \"Calculator\").click"), "Calculator");
    EXPECT_EQ(WindowTitleFromLine("open \"Calc"), "Calc");
    EXPECT_EQ(WindowTitleFromLine("no quotes"), "");
}

// The index counts from 0 and -1 means that no test class or describe line was found. The Python
// rows differ in their base class, and a plain `def` at the top level is not taken for a test
// class.
TEST(PageFunctionText, TestClassLineAndMemberIndent)
{
    struct Case {
        std::vector<const char*> lines;
        int expected;
    } cases[] = {
        {{"import unittest", "", "class LoginTestCase(unittest.TestCase, Mixin):"}, 2},
        {{"describe \"Login\" do"}, 0},
        {{"x", "test.describe('Login', function() {"}, 1},
        // The test classes new Pytest projects are written in.
        {{"import os", "", "", "class TestShop(TestHelper):"}, 3},
        {{"def helper():", "    pass"}, -1},
    };
    for (const Case& c : cases) {
        wxArrayString lines;
        for (const char* line : c.lines)
            lines.Add(line);
        EXPECT_EQ(FindTestClassLine(lines), c.expected);
    }
    // The indent already used in the page wins over the one passed in: its member sits two blanks
    // in, so the result is two blanks and not four. An empty page has nothing to go by and gets
    // the fallback.
    wxArrayString page;
    page.Add("class A(B):");
    page.Add("");
    page.Add("  def __init__(self):");
    EXPECT_EQ(PythonMemberIndent(page, "    "), "  ");
    EXPECT_EQ(PythonMemberIndent(wxArrayString(), "    "), "    ");
}

// The folder name must match as a whole, so mypages stays as it is, while a pages folder deeper
// down, as in /p/sub/pages, is swapped. A file outside the project comes back unchanged even with
// two such folders in its path, and an empty path stays empty.
TEST(PageFunctionText, PagesFolderIsSwappedOnlyBelowTheProject)
{
    struct Case {
        const char* file;
        const char* expected;
    } cases[] = {
        {"/p/pages/login_page.rb", "/p/pages_v2/login_page.rb"},
        {"/pages/p/pages/x.rb", "/pages/p/pages/x.rb"},  // not below /p
        {"/p/sub/pages/login_page.rb", "/p/sub/pages_v2/login_page.rb"},
        {"/p/mypages/login_page.rb", "/p/mypages/login_page.rb"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RetargetPageFile(c.file, "/p", "pages_v2"), c.expected) << c.file;
}

// The class name is checked together with the variable made from it. If becomes `if`, which is
// reserved, and Driver becomes `driver`, which would hide the browser the page is created with;
// under Watir and Playwright that clash comes from Browser and Page. None is refused for the class
// name itself, since `none` would be a valid variable. In Ruby a class must start with a capital
// letter, so loginPage is refused too.
TEST(PageFunctionText, EveryNameAPageClassGivesTheTestIsChecked)
{
    const PageFrameworks rspec = PageFrameworksOf("RSpec", "Selenium");
    const PageFrameworks watir = PageFrameworksOf("RSpec", "Watir");
    const PageFrameworks pytest = PageFrameworksOf("Pytest", "Selenium");
    const PageFrameworks mocha = PageFrameworksOf("Mocha", "Selenium");
    const PageFrameworks playwright = PageFrameworksOf("PlaywrightTest", "Playwright");
    const struct {
        PageFrameworks frameworks;
        const char* pageClass;
        const char* refusal; // part of the reason; empty: accepted
    } cases[] = {
        {rspec, "If", "variable 'if'"},
        {rspec, "End", "variable 'end'"},
        {rspec, "LoginPage", ""},
        {rspec, "LoginPage2", ""},
        {rspec, "Driver", "browser"},
        {watir, "Browser", "browser"},
        {rspec, "loginPage", "Ruby class"},
        {pytest, "If", "variable 'if'"},
        {pytest, "None", "Python keyword"},
        {pytest, "Self", "browser"},
        {pytest, "LoginPage", ""},
        {mocha, "New", "variable 'new'"},
        {mocha, "Class", "variable 'class'"},
        {mocha, "Await", "variable 'await'"},
        {mocha, "LoginPage", ""},
        {playwright, "Page", "browser"},
    };
    for (const auto& c : cases) {
        // Names the framework as well, since classes such as LoginPage and If appear in several
        // rows.
        SCOPED_TRACE(std::string(c.frameworks.syntax.utf8_string()) + " " + c.pageClass);
        const wxString refusal = PageNamesRefusal(c.frameworks, c.pageClass);
        // An empty text in the table stands for an accepted name, and then the returned reason
        // must be empty too. Otherwise a part of the reason is enough, which leaves the full
        // wording free to change.
        if (!*c.refusal)
            EXPECT_TRUE(refusal.empty()) << refusal;
        else
            EXPECT_TRUE(refusal.Contains(c.refusal)) << refusal;
    }
    // A class with a digit has a file of its own, not the digitless one's.
    EXPECT_NE(PageCreationLine(rspec, "LoginPage2"), PageCreationLine(rspec, "LoginPage"));
    // The digit stays attached to the word before it, giving login_page2 and not login_page_2.
    EXPECT_EQ(PageCreationLine(rspec, "LoginPage2"), "login_page2 = LoginPage2.new(driver)");
}
