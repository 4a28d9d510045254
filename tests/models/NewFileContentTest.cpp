/*
 * Checks the three steps that lead to a new file: where it goes and how its name ends, which base
 * name is kept from the name field, and what text it starts with. The text comes from the
 * project's own template if that is long enough, otherwise from a default in the templates folder
 * or a fixed text. Names put into a template are derived from the file name, so the suffix chosen
 * in the first step matters to the last. Templates that cannot be rendered raise TemplateError.
 */
#include "models/NewFileContent.h"

#include "helpers/files/Folders.h"
#include "helpers/formats/TemplateRenderer.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

// A given folder replaces the default one but leaves the suffix alone, so a page class made in
// /w/spec/admin still ends in _page.rb. A test for a framework without a rule of its own goes to
// the project folder with no suffix, and an unknown kind is treated like Blank.
TEST(NewFileContent, FolderAndSuffixByKindAndFramework)
{
    const struct {
        const char* kind;
        const char* framework;
        const char* given;
        const char* folder;
        const char* suffix;
    } rows[] = {
        {"Test", "RSpec", "", "/w/spec", "_spec.rb"},
        {"Test", "Pytest", "", "/w/tests", "_test.py"},
        {"Test", "PyTest", "", "/w/tests", "_test.py"},
        {"Test", "Mocha", "", "/w/spec", "_test.js"},
        {"Test", "PlaywrightTest", "", "/w", ""},
        {"Test", "Cucumber", "", "/w", ""},
        {"Page Class", "RSpec", "", "/w/pages", "_page.rb"},
        {"Page Class", "Cucumber", "", "/w/pages", "_page.rb"},
        {"Page Class", "pytest", "", "/w/pages", "_page.py"},
        {"Page Class", "Mocha", "", "/w/pages", "_page.js"},
        {"Page Class", "PlaywrightTest", "", "/w/pages", ""},
        {"Cucumber Feature", "RSpec", "", "/w/features", ".feature"},
        {"Blank", "RSpec", "", "/w", ".txt"},
        {"", "Mocha", "", "/w", ".txt"},
        {"Something", "Mocha", "", "/w", ".txt"},
        {"Test", "RSpec", "/w/spec/admin", "/w/spec/admin", "_spec.rb"},
        {"Page Class", "RSpec", "/w/spec/admin", "/w/spec/admin", "_page.rb"},
        {"Cucumber Feature", "Cucumber", "/w/spec/admin", "/w/spec/admin", ".feature"},
    };
    for (const auto& row : rows) {
        const NewFileTarget target = GetNewFileTarget(row.kind, row.framework, "/w", row.given);
        EXPECT_EQ(target.folder, row.folder) << row.kind << " / " << row.framework;
        EXPECT_EQ(target.suffix, row.suffix) << row.kind << " / " << row.framework;
    }
}

// The rows fit one rule: keep what stands before the first underscore, or before the dot if there
// is no underscore. So "user_profile_spec.rb" gives "user" and "a.b_c" gives "a.b". With neither
// mark, or with nothing before it, the name falls back to "new".
TEST(NewFileContent, BaseNameKeptFromTheNameField)
{
    const struct {
        const char* field;
        const char* base;
    } rows[] = {{"new_spec.rb", "new"},     {"user_profile_spec.rb", "user"}, {"login", "new"},
                {"login.feature", "login"}, {"", "new"},                       {"_spec.rb", "new"},
                {"a.b_c", "a.b"}};
    for (const auto& row : rows)
        EXPECT_EQ(GetNewFileBaseName(row.field), row.base) << row.field;
}

TEST(NewFileContent, TestTextFromTheProjectTemplates)
{
    const std::string templates = ToUtf8(GetResourcesFolder() + "/templates");
    const std::string defaultTemplate = ReadBytes(templates + "/selenium_rspec_spec.inja");
    // Makes sure the shipped template still has the placeholder; otherwise the suite name expected
    // below could not come from rendering.
    ASSERT_NE(defaultTemplate.find("{{ TEST_SUITE }}"), std::string::npos);

    Project rspec;
    rspec.syntaxFramework = "RSpec";
    // The ending _spec.rb is dropped and the rest turned into camel case: user_profile becomes
    // UserProfile.
    const std::string text = BuildNewFileContent(rspec, "Test", "user_profile_spec.rb", templates);
    EXPECT_NE(text.find("describe \"UserProfile\" do"), std::string::npos) << text;
    EXPECT_NE(text.find("it \"Test Case Name\" do"), std::string::npos) << text;

    // Shorter templates are left-over placeholders; eleven characters count.
    rspec.specTemplate = "0123456789";
    // Ten characters are too few, so the result is the same text as with no template set.
    EXPECT_EQ(BuildNewFileContent(rspec, "Test", "user_profile_spec.rb", templates), text);
    rspec.specTemplate = "Hello world";
    ASSERT_EQ(rspec.specTemplate.length(), 11u);
    EXPECT_EQ(BuildNewFileContent(rspec, "Test", "cart_spec.rb", templates), "Hello world");
    rspec.specTemplate = "# {{ TEST_SUITE }}";
    EXPECT_EQ(BuildNewFileContent(rspec, "Test", "cart_spec.rb", templates), "# Cart");

    Project pytest;
    pytest.syntaxFramework = "Pytest";
    // The upper-case and mixed-case placeholders live side by side. For shop_cart_spec.py the
    // suite is ShopCart and TEST_CASE is shop_cart, while `test_case` is the fixed case_one. The
    // _spec ending is removed from a Python name as well as _test.
    pytest.specTemplate = "{{ TEST_SUITE }}|{{ TEST_CASE }}|{{ TestSuite }}|{{ test_case }}";
    EXPECT_EQ(BuildNewFileContent(pytest, "Test", "login_test.py", templates), "Login|login|Login|case_one");
    EXPECT_EQ(BuildNewFileContent(pytest, "Test", "shop_cart_spec.py", templates),
              "ShopCart|shop_cart|ShopCart|case_one");
}

TEST(NewFileContent, PageFeatureBlankAndBrokenTemplates)
{
    TempDir dir;
    const wxString templates = dir.wpath(); // no default template there
    Project project;
    project.syntaxFramework = "RSpec";
    // No page template is set yet, so the fixed placeholder text comes back.
    EXPECT_EQ(BuildNewFileContent(project, "Page Class", "login_page.rb", templates), "TODO pages ");
    project.pageTemplate = "class {{ PAGE_NAME }} < AbstractPage\nend";
    EXPECT_EQ(BuildNewFileContent(project, "Page Class", "login_page.rb", templates),
              "class LoginPage < AbstractPage\nend");
    EXPECT_EQ(BuildNewFileContent(project, "Cucumber Feature", "x.feature", templates),
              "Feature: FEATURE\n\n  Scenario: SCENARIO\n    When STEP_1\n    Then STEP_2");
    EXPECT_EQ(BuildNewFileContent(project, "Blank", "notes.txt", templates), "");
    // No default template on disk: an empty test file, no failure.
    EXPECT_EQ(BuildNewFileContent(project, "Test", "a_spec.rb", templates), "");

    // A template the renderer refuses is reported, not half filled in.
    project.specTemplate = "{{ TEST_SUITE }} / {{ TEST_CASE }} {% if %}";
    EXPECT_THROW(BuildNewFileContent(project, "Test", "a_spec.rb", templates), TemplateError);
    // Here the tags are well formed and the expression itself cannot be worked out; it has to end
    // in the same exception.
    project.pageTemplate = "class {{ PAGE_NAME }}\n{{ 1 % 0 }}";
    EXPECT_THROW(BuildNewFileContent(project, "Page Class", "login_page.rb", templates), TemplateError);
}
