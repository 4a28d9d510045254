// What the editor hands to runs and look-ups, on real editors: the script
// of the selected steps (with a page's creation line for RSpec), the issue
// keys of the test case at the caret, and Show Issue.
#include "models/Project.h"
#include "views/editor/EditorFixture.h"

#include <gtest/gtest.h>

using testsupport::LoadedEditor;

namespace {

const std::string kSixLines = "line one\nline two\n    three here\n  four\n  five\n      foo\nseven\n";

} // namespace

TEST(EditorRunTargets, SelectedScriptsForRun)
{
    const struct {
        const char* name;      // the file, which picks the bundle
        std::string text;
        const char* framework; // the open project's; null: no project
        int fromLine, fromColumn, toLine, toColumn;
        std::string script;
    } cases[] = {
        // From the middle of line 3 to the very start of line 6.
        {"a_spec.rb", kSixLines, "Selenium", 2, 5, 5, 0, "    three here\n  four\n  five"},
        // Ending in the blanks of line 6: left out; after "foo": taken.
        {"a_spec.rb", kSixLines, "Selenium", 2, 5, 5, 3, "    three here\n  four\n  five"},
        {"a_spec.rb", kSixLines, "Selenium", 2, 5, 5, 9, "    three here\n  four\n  five\n      foo"},
        // Five positions in: taken whatever it holds.
        {"a_spec.rb", kSixLines, "Selenium", 2, 5, 5, 5, "    three here\n  four\n  five\n      foo"},
        // Four positions into a line of text: its text counts.
        {"a_spec.rb", kSixLines, "Selenium", 0, 0, 1, 4, "line one\nline two"},
        // No selection: the caret line after its text, or more than four
        // positions in; at a line's start only the line end before it.
        {"a_spec.rb", kSixLines, "Selenium", 1, 3, 1, 3, "line two"},
        {"a_spec.rb", kSixLines, "Selenium", 5, 5, 5, 5, "      foo"},
        {"a_spec.rb", kSixLines, "Selenium", 1, 0, 1, 0, "\n"},
        {"a_spec.rb", kSixLines, "Selenium", 0, 0, 0, 0, ""},
        {"a_spec.rb", "a\r\nb\r\n", "Selenium", 1, 0, 1, 0, "\r\n"},
        // RSpec steps that start with a page call get its creation line.
        {"a_spec.rb", "  login_page.enter_user('bob')\n", "Selenium", 0, 0, 1, 0,
         "  login_page = LoginPage.new(driver)\n  login_page.enter_user('bob')"},
        {"a_spec.rb", "  login_page.enter_user('bob')\n", "Watir", 0, 0, 1, 0,
         "  login_page = LoginPage.new(browser)\n  login_page.enter_user('bob')"},
        {"a_spec.rb", "  login_page.enter_user('bob')\n", nullptr, 0, 0, 1, 0,
         "  login_page = LoginPage.new(driver)\n  login_page.enter_user('bob')"},
        // Blank lines before the first call are passed over.
        {"a_spec.rb", "\n\n  shopping_cart_page.empty\n", "Selenium", 0, 0, 3, 0,
         "  shopping_cart_page = ShoppingCartPage.new(driver)\n\n\n  shopping_cart_page.empty"},
        {"a_spec.rb", "  login_page = LoginPage.new(driver)\n  login_page.submit\n", "Selenium", 0, 0, 2, 0,
         "  login_page = LoginPage.new(driver)\n  login_page.submit"},
        // The page call must come first.
        {"a_spec.rb", "  visit('/login')\n  login_page.submit\n", "Selenium", 0, 0, 2, 0,
         "  visit('/login')\n  login_page.submit"},
        {"a_spec.rb", "  try_for(3) { login_page.submit }\n", "Selenium", 0, 0, 1, 0,
         "  login_page = LoginPage.new(driver)\n  try_for(3) { login_page.submit }"},
        {"a_spec.rb", "  try_for(3) {\n login_page.submit }\n", "Selenium", 0, 0, 2, 0,
         "  try_for(3) {\n login_page.submit }"},
        // Other bundles never get one.
        {"a_test.py", "    login_page.submit()\n", "Selenium", 0, 0, 1, 0, "    login_page.submit()"},
        {"a_spec.js", "  login_page.submit();\n", "Selenium", 0, 0, 1, 0, "  login_page.submit();"},
        {"features/step_definitions/a_steps.rb", "  login_page.submit\n", "Selenium", 0, 0, 1, 0,
         "  login_page.submit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.text + " " + std::to_string(c.toLine) + ":" +
                     std::to_string(c.toColumn));
        LoadedEditor loaded(c.name, c.text);
        Project project;
        if (c.framework) {
            project.testFramework = c.framework;
            loaded.window->project = &project;
        }
        loaded.Select(c.fromLine, c.fromColumn, c.toLine, c.toColumn);
        EXPECT_EQ(ToUtf8(loaded.editor->GetSelectedScriptsForRun()), c.script);
        loaded.window->project = nullptr;
    }
}

TEST(EditorRunTargets, IssueKeysOfTheTestCaseAtTheCaret)
{
    const struct {
        const char* name;
        std::string text;
        int caretLine;
        std::vector<std::string> keys;
    } cases[] = {
        {"a_spec.rb", "describe \"Shop\" do\n  it \"[PRJ-12, PRJ-40] user can log in\" do\n    visit\n  end\nend\n", 2,
         {"PRJ-12", "PRJ-40"}},
        {"a_spec.rb", "describe \"Shop\" do\n  it \"[A-1,, B-2 ] can pay\" do\n    pay\n  end\nend\n", 2,
         {"A-1", "", "B-2"}},
        {"a_spec.rb", "describe \"Shop\" do\n  it \"[A-1,] can pay\" do\n    pay\n  end\nend\n", 2, {"A-1"}},
        {"a_spec.rb", "describe \"Shop\" do\n  it \"can pay [A-1]\" do\n    pay\n  end\nend\n", 2, {}},
        {"a_spec.rb", "describe \"Shop\" do\n  it \"[A-1] pays [ok]\" do\n    pay\n  end\nend\n", 2,
         {"A-1] pays [ok"}},
        {"a_spec.rb", "describe \"Shop\" do\n  it \"[] pays\" do\n    pay\n  end\nend\n", 2, {}},
        // Outside every test case: none.
        {"a_spec.rb", "describe \"[X-1] Shop\" do\n  before do\n  end\nend\n", 1, {}},
        {"a_test.py", "class TestShop:\n    def test_pay(self):\n        pass\n", 2, {}},
        {"a_spec.js", "describe('Shop', function() {\n  it('[JS-7] pays', async function() {\n    pay();\n  });\n});\n",
         2, {"JS-7"}},
        {"a.feature", "Feature: Shop\n  Scenario: [F-1, F-2] pay\n    Given I pay\n", 2, {"F-1", "F-2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.text);
        LoadedEditor loaded(c.name, c.text);
        loaded.Caret(c.caretLine, 0);
        std::vector<std::string> keys;
        for (const wxString& key : loaded.editor->GetIssueKeys())
            keys.push_back(ToUtf8(key));
        EXPECT_EQ(keys, c.keys);
    }
}

// Show Issue hands the key at the index, or the first one, with the
// project's tracker address to the main window and shows the requirement
// pane; without a project or keys it asks for nothing.
TEST(EditorRunTargets, ShowIssue)
{
    const std::string text = "describe \"Shop\" do\n  it \"[PRJ-12, PRJ-40] can pay\" do\n    pay\n  end\nend\n";
    const struct {
        int index;
        const char* key;
    } cases[] = {{0, "PRJ-12"}, {1, "PRJ-40"}, {2, "PRJ-12"}};
    for (const auto& c : cases) {
        LoadedEditor loaded("a_spec.rb", text);
        Project project;
        project.jiraUrl = "https://tracker.example.test/";
        loaded.window->project = &project;
        loaded.Caret(2, 4);
        testing::internal::CaptureStdout();
        loaded.editor->ShowIssue(c.index);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Get JIRA story: " + std::to_string(c.index) + "\n");
        ASSERT_EQ(loaded.window->requirementStories.size(), 1u);
        EXPECT_EQ(loaded.window->requirementStories[0].first, "https://tracker.example.test/");
        EXPECT_EQ(loaded.window->requirementStories[0].second, c.key);
        EXPECT_EQ(loaded.window->activatedPanes, std::vector<wxString>{"requirement_pane"});
        loaded.window->project = nullptr;
    }

    LoadedEditor noProject("a_spec.rb", text);
    noProject.Caret(2, 4);
    noProject.editor->ShowIssue(0);
    EXPECT_TRUE(noProject.window->requirementStories.empty());

    LoadedEditor noKeys("a_spec.rb", "describe \"Shop\" do\n  it \"can pay\" do\n    pay\n  end\nend\n");
    Project project;
    noKeys.window->project = &project;
    noKeys.Caret(2, 4);
    testing::internal::CaptureStdout();
    noKeys.editor->ShowIssue(0);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(noKeys.window->requirementStories.empty());
    EXPECT_TRUE(noKeys.window->activatedPanes.empty());
    noKeys.window->project = nullptr;
}
