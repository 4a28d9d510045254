/*
 * Checks the debugging test that a project generates from a source file's path and a block of
 * selected steps: where it is put, which template it uses and how the steps are prepared for the
 * language. A small helper sets the framework on a new project and returns the path and text. The
 * first three tests compare these with expected values, and the last writes the result to disk and
 * runs the language's own syntax checker on it.
 */
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::MakeDirs;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// The pair holds the path of the debugging test first and its text second; both are empty when the
// source file gets none. Each call uses a new Project with only the framework set, so no row
// influences another.
std::pair<wxString, wxString> Generate(const wxString& testFramework, const wxString& path, const wxString& steps)
{
    Project project;
    project.testFramework = testFramework;
    return project.GenerateDebuggingTest(path, steps);
}

} // namespace

TEST(GenerateDebuggingTest, PathAndTemplateByKindOfTestFile)
{
    // The new file lands in the directory of the source file. The framework name is compared with
    // its case: "Appium" selects the iOS template, "appium" falls back to the plain RSpec one.
    // Only the Python row overrides the prepared steps, because there they are indented and end in
    // a line break.
    struct Case {
        const char* framework;
        const char* source;
        const char* debugging;  // empty: no debugging test
        const char* templ;
        const char* prepared = "x = 1"; // the steps as the template receives them
    } cases[] = {
        {"Selenium", "/p/spec/login_spec.rb", "/p/spec/debugging_spec.rb", "debugging_rspec.inja"},
        {"Appium", "/p/spec/login_spec.rb", "/p/spec/debugging_spec.rb", "debugging_appium_ios_rspec.inja"},
        {"appium", "/p/spec/login_spec.rb", "/p/spec/debugging_spec.rb", "debugging_rspec.inja"},
        {"Selenium", "/p/features/step_definitions/login_steps.rb",
         "/p/features/step_definitions/debugging_step_spec.rb", "debugging_step_rspec.inja"},
        {"Selenium", "/p/tests/login_test.py", "/p/tests/debugging_test.py", "debugging_pytest.inja", "    x = 1\n"},
        {"Selenium", "/p/spec/login_spec.js", "/p/spec/debugging_spec.js", "debugging_mocha.inja"},
        {"Selenium", "/p/test_helper.js", "/p/debugging_spec.js", "debugging_mocha.inja"},
        {"Playwright", "/p/tests/login.spec.ts", "", ""},
        {"Selenium", "/p/features/login.feature", "", ""},
        {"Selenium", "/p/pages/login_page.rb", "", ""},
    };
    for (const Case& c : cases) {
        const auto [path, text] = Generate(c.framework, c.source, "x = 1");
        EXPECT_EQ(path, c.debugging) << c.source;
        // An empty template name marks a source without a debugging test.
        if (*c.templ) {
            // The framework's own template, with the steps in place.
            const wxString expected = RenderTemplateFile(c.templ, nlohmann::json{{"TEST_STEPS", c.prepared}});
            // The expected text comes from the same renderer, so this compares the choice of
            // template and the prepared steps. The next check makes sure the steps really appear,
            // which two equally wrong renderings would not reveal.
            EXPECT_EQ(text, expected) << c.source;
            EXPECT_TRUE(text.Contains("x = 1")) << c.source;
        } else {
            EXPECT_EQ(text, "") << c.source;
        }
    }
}

TEST(GenerateDebuggingTest, PythonStepsGetFourBlanksAndSelfDriver)
{
    // Each line is stripped and indented by four blanks, and "cls.driver" becomes "self.driver"
    // also inside the call on line three. The empty second line vanishes, while the last line,
    // made of blanks, remains as four blanks.
    const wxString steps = "        cls.driver.find_element(By.ID, \"user\").send_keys(\"{{ x }}\")\n"
                           "\n"
                           "\t  self.page = LoginPage(cls.driver)   \n"
                           "      \n";
    const auto [path, text] = Generate("Selenium", "/p/tests/login_test.py", steps);
    const wxString expected = "    self.driver.find_element(By.ID, \"user\").send_keys(\"{{ x }}\")\n"
                              "    self.page = LoginPage(self.driver)\n"
                              "    \n";
    // Values are inserted as they stand: braces in the steps are not template syntax.
    EXPECT_TRUE(text.Contains("\n" + expected)) << text;
}

TEST(GenerateDebuggingTest, JavaScriptStepsLoseOnlyLeadingBlanks)
{
    // Leading white space is removed once from the whole selection, not from each line: "\n   "
    // before the first await goes, but the six blanks of the second line and the two at the end
    // stay.
    const auto [path, text] =
        Generate("Selenium", "/p/spec/login_spec.js", "\n   await driver.get('a');\n      await driver.quit();  ");
    EXPECT_TRUE(text.Contains("\nawait driver.get('a');\n      await driver.quit();  \n")) << text;
}

// The generated tests compile in their language with real steps in them.
TEST(GenerateDebuggingTest, GeneratedTestsAreValidCode)
{
    TempDir dir;
    // The checkers only parse the file, so no browser, device or driver is needed. They have to be
    // installed, though: a missing one fails its row, since nothing here skips it.
    struct Case {
        const char* framework;
        const char* source;
        const char* steps;
        const char* checker;
    } cases[] = {
        {"Selenium", "spec/login_spec.rb",
         "    driver.find_element(:id, \"user\").send_keys(\"tester01\")\n    expect(page_text).to include(\"Hi\")",
         "ruby -c"},
        {"Appium", "spec/login_spec.rb", "    driver.find_element(:accessibility_id, \"Sign in\").click", "ruby -c"},
        {"Selenium", "features/step_definitions/login_steps.rb",
         "  visit(\"/login\")\n  fill_in(\"user\", with: \"bob\") if true", "ruby -c"},
        {"Selenium", "tests/login_test.py",
         "        cls.driver.find_element(By.ID, \"user\").send_keys(\"tester01\")\n\n"
         "        self.driver.find_element(By.ID, \"go\").click()\n",
         "python3 -m py_compile"},
        // A blank selection still compiles.
        {"Selenium", "tests/blank_test.py", "", "python3 -m py_compile"},
        {"Selenium", "tests/blanks_test.py", "   \n\n\t\n", "python3 -m py_compile"},
        {"Selenium", "spec/login_spec.js",
         "    await driver.findElement(By.id('user')).sendKeys('tester01');\n    await driver.sleep(10);",
         "node --check"},
    };
    for (const Case& c : cases) {
        // Only the path is made up; the source file itself is not written before the test is
        // generated.
        const wxString source = dir.wfile(c.source);
        const auto [path, text] = Generate(c.framework, source, c.steps);
        // An empty path would leave nothing to write or check below.
        ASSERT_FALSE(path.empty()) << c.source;
        const std::string file = ToUtf8(path);
        // The parent folder has to exist before the file is written. Rows with the same folder and
        // language share one debugging path, so each file is checked before the next row writes
        // there.
        MakeDirs(file.substr(0, file.rfind('/')));
        WriteBytes(file, ToUtf8(text));
        // Starting at -1 means that only a reported 0 passes.
        int rc = -1;
        const std::string out = RunCommand(std::string(c.checker) + " '" + file + "' 2>&1", &rc);
        EXPECT_EQ(rc, 0) << c.source << "\n" << out << "\n" << ToUtf8(text);
    }
}
