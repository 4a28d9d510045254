// The generated function text, its call and the parameters found in the
// selected statements, without a window.
#include "helpers/text/Utf8.h"
#include "models/GeneratedFunction.h"

#include <gtest/gtest.h>

namespace {

using L = FunctionLanguage;

// Turns built text into UTF-8 bytes so that it compares with the plain string literals in the
// tables and a failed check prints it readably.
std::string Text(const wxString& s) { return ToUtf8(s); }

} // namespace

// The .feature row pins the fallback: a file in none of the four named languages yields Other,
// which the builders and the detection still accept as input.
TEST(GeneratedFunction, LanguageFollowsTheFileKind)
{
    const struct {
        const char* path;
        FunctionLanguage language;
    } rows[] = {
        {"/p/spec/a_spec.rb", L::Ruby},       {"/p/test/test_a.py", L::Python}, {"/p/test/a_test.js", L::JavaScript},
        {"/p/tests/a.spec.ts", L::TypeScript}, {"/p/features/a.feature", L::Other},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FunctionLanguageOf(row.path), row.language) << row.path;
}

// Each row is compared with the complete text, so indentation, line breaks and the lack of a
// newline after the last line are all part of what is checked. The name and the indent unit of two
// spaces stay fixed; the rows vary the rest.
TEST(GeneratedFunction, DefinitionByLanguageFormAndParameters)
{
    // The locator holds "username" and the typed text is "alice". With the parameter username for
    // "alice", the typed literal becomes the bare word while the quoted locator stays as it is.
    // The Python row reuses this line because the replacement works on text, whatever the
    // language.
    const std::vector<wxString> ruby = {"    driver.find_element(:id, \"username\").send_keys(\"alice\")"};
    // One line uses driver and the other page, so the member rows show which object gets the this.
    // prefix: driver in JavaScript, page in TypeScript. The other line must come out without it.
    const std::vector<wxString> script = {"  await driver.get(url);", "  await page.fill(\"#a\", \"x\");"};
    // The leading space in the name is deliberate: the expected signature and body both hold it
    // trimmed. The value includes its quotes, so the whole literal is replaced and no quotes are
    // left around the parameter.
    const std::vector<FunctionParameter> username = {{" username", "\"alice\""}};
    const struct {
        const char* what;
        FunctionLanguage language;
        std::vector<wxString> lines;
        std::vector<FunctionParameter> parameters;
        // Matters for the script languages here: true gives "async function" with driver or page
        // as a parameter, false gives a class member that reaches the object through this.
        bool standalone;
        // In the Ruby row that sets it, the receiver driver in the selected line becomes win.
        bool windowsAppium;
        // Ruby and Python bodies land two indent units deep, whatever the selection had: "
        // x = 1" and "y = 2" both come out with four spaces. Script lines and those of other files
        // keep their own indentation.
        const char* expected;
    } rows[] = {
        {"ruby with a parameter", L::Ruby, ruby, username, true, false,
         "  def login_as(username)\n    driver.find_element(:id, \"username\").send_keys(username)\n  end"},
        {"ruby without parameters has no parentheses", L::Ruby, ruby, {}, true, false,
         "  def login_as\n    driver.find_element(:id, \"username\").send_keys(\"alice\")\n  end"},
        {"windows appium", L::Ruby, ruby, {}, true, true,
         "  def login_as\n    win.find_element(:id, \"username\").send_keys(\"alice\")\n  end"},
        {"python without parameters", L::Python, {"        x = 1", "y = 2"}, {}, true, false,
         "  def login_as(self):\n    x = 1\n    y = 2"},
        {"python with parameters", L::Python, ruby, username, true, false,
         "  def login_as(self, username):\n    driver.find_element(:id, \"username\").send_keys(username)"},
        {"javascript standalone", L::JavaScript, script, {}, true, false,
         "async function login_as(driver) {\n  await driver.get(url);\n  await page.fill(\"#a\", \"x\");\n  }"},
        {"javascript member", L::JavaScript, script, {{"u", "url"}}, false, false,
         "async login_as(u) {\n  await this.driver.get(u);\n  await page.fill(\"#a\", \"x\");\n  }"},
        {"typescript standalone", L::TypeScript, script, {}, true, false,
         "async function login_as(page) {\n  await driver.get(url);\n  await page.fill(\"#a\", \"x\");\n  }"},
        {"typescript member", L::TypeScript, script, {}, false, false,
         "async login_as() {\n  await driver.get(url);\n  await this.page.fill(\"#a\", \"x\");\n  }"},
        {"other files keep their lines and get no end", L::Other, {"  Given x"}, {}, true, false,
         "  def login_as\n  Given x"},
        {"a value inside a locator is replaced too", L::Ruby, {"find(\"a\").send_keys(\"a\")"}, {{"v", "\"a\""}}, true,
         false, "  def login_as(v)\n    find(v).send_keys(v)\n  end"},
        {"an empty name replaces nothing but is listed", L::Ruby, ruby, {{"", "\"alice\""}}, true, false,
         "  def login_as()\n    driver.find_element(:id, \"username\").send_keys(\"alice\")\n  end"},
        {"an empty value replaces nothing", L::Python, {"a"}, {{"p", ""}}, true, false,
         "  def login_as(self, p):\n    a"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh input for each row keeps settings of one row from reaching the next.
        FunctionDefinitionInput input;
        input.language = row.language;
        input.indentUnit = "  ";
        input.name = "login_as";
        input.lines = row.lines;
        input.parameters = row.parameters;
        input.standalone = row.standalone;
        input.windowsAppium = row.windowsAppium;
        EXPECT_EQ(Text(BuildFunctionDefinition(input)), row.expected);
    }
}

TEST(GeneratedFunction, CallByLanguage)
{
    const struct {
        FunctionLanguage language;
        // Values are source text that already carries its quotes, so 'a' stays single-quoted in
        // the call. Without values, Ruby drops the parentheses, while Python keeps them.
        std::vector<wxString> values;
        const char* expected;
    } rows[] = {
        {L::Ruby, {}, "go"},
        {L::Ruby, {"\"alice\""}, "go(\"alice\")"},
        {L::Other, {}, "go"},
        {L::Python, {}, "self.go()"},
        {L::Python, {"'a'", "'b'"}, "self.go('a', 'b')"},
        {L::JavaScript, {}, "await helper.go(driver)"},
        {L::JavaScript, {"\"x\""}, "await helper.go(driver, \"x\")"},
        {L::TypeScript, {}, "await go(page)"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Text(BuildFunctionCall(row.language, "go", row.values)), row.expected);
}

TEST(GeneratedFunction, PythonDefinitionTakesTheTargetIndentation)
{
    // The body starts at four spaces, one line is nested two deeper, and an empty line sits in
    // between, so base indentation, relative depth and blank lines can be told apart.
    const wxString preview = "  def go(self):\n    a = 1\n    if a:\n      b = 2\n\n    c = 3";
    // The second argument indents the def line and the number is added to it for the body: 4 + 4
    // gives 8 for a = 1, and the nested line keeps its extra 2 and lands at 10. The empty line
    // gains no trailing spaces.
    EXPECT_EQ(Text(IndentPythonDefinition(preview, "    ", 4)),
              "    def go(self):\n        a = 1\n        if a:\n          b = 2\n\n        c = 3");
    EXPECT_EQ(Text(IndentPythonDefinition(preview, "", 2)), "def go(self):\n  a = 1\n  if a:\n    b = 2\n\n  c = 3");
}

// Driver and syntax together pick the rule, and the rules clean names differently: first-name
// becomes firstname in Python and Ruby but first_name in JavaScript. A Ruby statement that types
// text without showing a locator falls back to param_name.
TEST(GeneratedFunction, DetectionRulePerSet)
{
    const struct {
        const char* driver;
        const char* syntax;
        const char* statement;
        const char* name; // empty: nothing found
        // Kept as written in the statement, quotes included. The Playwright row with spaces inside
        // the parentheses loses the leading space but keeps the trailing one.
        const char* value;
    } rows[] = {
        // Python
        {"Selenium-WebDriver", "PyTest", R"(driver.find_element_by_id("userName").send_keys("bob"))", "user_name", R"("bob")"},
        {"Selenium-WebDriver", "PyTest", R"(driver.find_element_by_name('first-name').send_keys('Ann'))", "firstname", "'Ann'"},
        {"Selenium-WebDriver", "pytest", R"(driver.find_element(By.ID, "userName").send_keys("x"))", "user_name", R"("x")"},
        {"Selenium-WebDriver", "PyTest", R"(driver.find_element(By.ID, "go").click())", "", ""},
        // Ruby
        {"Selenium-WebDriver", "RSpec", R"(driver.find_element(:id, /userName/).send_keys("bob"))", "user_name", R"("bob")"},
        {"Selenium-WebDriver", "RSpec", R"(driver.find_element(:id, "first-name").send_keys("Ann"))", "firstname", R"("Ann")"},
        {"Selenium-WebDriver", "RSpec", R"(driver.find_element(:name, "user").send_keys "pw")", "user", R"("pw")"},
        {"Selenium-WebDriver", "RSpec",
         R"(Selenium::WebDriver::Support::Select.new(driver.find_element(:id, "card Type")).select_by(:text, "Visa"))",
         "cardtype", R"("Visa")"},
        {"Selenium-WebDriver", "RSpec", R"(elem.send_keys("secret"))", "param_name", R"("secret")"},
        {"Watir", "RSpec", R"(driver.find_element(:id, "userName").send_keys("w"))", "user_name", R"("w")"},
        {"Selenium-WebDriver", "RSpec", R"(driver.find_element(:id, "go").click)", "", ""},
        // JavaScript
        {"Selenium-WebDriver", "Mocha", R"(await driver.findElement(By.id("first-name")).sendKeys("Ann"))", "first_name", R"("Ann")"},
        {"Selenium-WebDriver", "Mocha", R"(driver.findElement(By.name('user Name')).sendKeys('u'))", "user_Name", "'u'"},
        {"Selenium-WebDriver", "Mocha", R"(driver.findElement(webdriver.By.id("a-b")).sendKeys("v"))", "a_b", R"("v")"},
        {"Selenium-WebDriver", "Mocha", R"(driver.findElement(webdriver.By.id('c')).sendKeys('v'))", "c", "'v'"},
        // Playwright
        {"Playwright", "PlaywrightTest", R"(await page.fill("#user-name", "bob"))", "user_name", R"("bob")"},
        {"Appium", "PlaywrightTest", R"(await page.locator("[name=first name]").fill( "Ann" ))", "namefirstname", R"("Ann" )"},
        // No rule set
        {"Selenium-WebDriver", "Cucumber", R"(driver.find_element(:id, "a").send_keys("b"))", "", ""},
        {"Appium", "RSpec", R"(driver.find_element(:id, "a").send_keys("b"))", "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.statement);
        const LocatorParameter found = MatchLocatorParameter(row.driver, row.syntax, row.statement);
        EXPECT_EQ(found.name, row.name);
        EXPECT_EQ(found.value, row.value);
    }
}

TEST(GeneratedFunction, DetectionByFileLanguage)
{
    // One more id than the five parameters that detection returns, so the last must be dropped.
    const char* const ids[] = {"one", "two", "three", "four", "five", "six"};
    std::vector<wxString> typing;
    for (size_t i = 0; i < 6; ++i)
        typing.push_back(wxString::Format(R"(driver.find_element(:id, "%s").send_keys("v%zu"))", ids[i], i));
    const std::vector<FunctionParameter> five = DetectFunctionParameters(L::Ruby, typing);
    // Stops the test on a wrong count, before the loop uses the result's size to index ids.
    ASSERT_EQ(five.size(), 5u);
    for (size_t i = 0; i < five.size(); ++i) {
        EXPECT_EQ(five[i].name, ids[i]);
        EXPECT_EQ(five[i].value, wxString::Format("\"v%zu\"", i));
    }

    const wxString js = R"(await driver.findElement(By.id("first-name")).sendKeys("Ann");)";
    const wxString rb = R"(driver.find_element(:id, "first-name").send_keys("Ann"))";
    // The statement starts with self., so the Python rule has to match inside a line and not just
    // at its start.
    const wxString py = R"(self.driver.find_element(By.ID, "userName").send_keys("Ann"))";
    // Other is expected to use the Ruby rule, hence firstname. The last two rows pair a language
    // with a statement of another one and must find nothing.
    const struct {
        FunctionLanguage language;
        wxString line;
        const char* name;
    } rows[] = {
        {L::JavaScript, js, "first_name"}, {L::Ruby, rb, "firstname"}, {L::Other, rb, "firstname"},
        {L::Python, py, "user_name"},      {L::Ruby, js, ""},          {L::TypeScript, rb, ""},
    };
    for (const auto& row : rows) {
        const std::vector<FunctionParameter> found = DetectFunctionParameters(row.language, {row.line});
        // An empty name marks a row that expects no parameter; going on here also keeps found[0]
        // from being read on an empty result.
        if (*row.name == '\0') {
            EXPECT_TRUE(found.empty()) << Text(row.line);
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << Text(row.line);
        EXPECT_EQ(Text(found[0].name), row.name);
        EXPECT_EQ(found[0].value, "\"Ann\"");
    }
}

// Apart from its length the statement has the shape of the Ruby rows above that do match, so the
// 10000-character id is what makes the result empty. Both entry points must return normally, and
// the list must not gain an entry with an empty name.
TEST(GeneratedFunction, OverlongStatementYieldsNothing)
{
    const std::string padding(10000, 'x');
    const std::string statement = "driver.find_element(:id, \"" + padding + "\").send_keys(\"v\")";
    EXPECT_TRUE(MatchLocatorParameter("Selenium-WebDriver", "RSpec", statement).name.empty());
    EXPECT_TRUE(DetectFunctionParameters(L::Ruby, {FromUtf8(statement)}).empty());
}
