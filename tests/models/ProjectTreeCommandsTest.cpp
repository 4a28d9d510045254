/*
 * Checks the functions that build a project tree's folder and file menus, judge an entry name and
 * carry a path over from one folder to another. They are called directly with plain strings, so no
 * window or open project is needed. Menus are flattened to one line of text, which lets a single
 * comparison cover ids, labels and their order. The tests share only constant strings and can run
 * in any order.
 */
#include "models/ProjectTreeCommands.h"

#include <gtest/gtest.h>

namespace {

// "id:label" pieces joined by " | ", the menu as the user reads it.
std::string Describe(const std::vector<TreeMenuItem>& items)
{
    std::string text;
    for (const TreeMenuItem& item : items) {
        if (!text.empty())
            text += " | ";
        text += std::to_string(item.id) + ":" + item.label.utf8_string();
    }
    return text;
}

// The two tails differ only in the label of 2611: Cucumber changes the text but keeps the command
// id. Ids are written as numbers, so renumbering an item fails these tests even if its label stays
// the same.
const std::string kFolderTail = "2615:New Folder | 2611:New Test Script File | 2613:New Page | 2614:New File | "
                                "2616:Delete Folder";
const std::string kCucumberTail = "2615:New Folder | 2611:New Feature File | 2613:New Page | 2614:New File | "
                                  "2616:Delete Folder";

} // namespace

// The framework picks the tail, while the run entry depends on framework, developer flag and label
// together: Cucumber has it for features but not for step_definitions, and a tests folder under
// Pytest without the flag goes without it.
TEST(ProjectTreeCommands, FolderMenuByFrameworkDeveloperModeAndLabel)
{
    struct Case {
        const char* framework;
        bool developer;
        const char* label;
        std::string menu;
    } cases[] = {
        {"RSpec", false, "lib", "2621:Run All in lib | " + kFolderTail},
        {"rspec", false, "spec", "2621:Run All in spec | " + kFolderTail},
        {"Cucumber", false, "features", "2621:Run All in features | " + kCucumberTail},
        {"Cucumber", false, "step_definitions", kCucumberTail},
        {"Cucumber", true, "support", "2621:Run All in support | " + kCucumberTail},
        {"PlaywrightTest", false, "tests", "2621:Run All in tests | " + kFolderTail},
        {"PlaywrightTest", false, "spec", "2621:Run All in spec | " + kFolderTail},
        {"PlaywrightTest", false, "pages", kFolderTail},
        {"Pytest", false, "tests", kFolderTail},
        {"PyTest", true, "tests", "2621:Run All in tests | " + kFolderTail},
        {"Mocha", false, "spec", kFolderTail},
        {"", false, "spec", kFolderTail}, // no project open
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(FolderMenuItems(c.framework, c.developer, c.label)), c.menu)
            << c.framework << " developer=" << c.developer << " " << c.label;
}

TEST(ProjectTreeCommands, FileMenuOffersRunOnlyForTestFiles)
{
    const std::string rest = "2624:Reformat | 2625:Rename | 2626:Delete";
    struct Case {
        const char* label;
        bool run;
    } cases[] = {
        {"login_spec.rb", true}, {"login.feature", true}, {"login_test.py", true},
        {"login.spec.ts", true},  {"login_page.rb", false}, {"README.md", false},
        {"p", false}, // the root of an empty project gets the file menu
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(FileMenuItems(c.label)), (c.run ? "2627:Run | " : "") + rest) << c.label;
    for (const TreeMenuItem& item : FileMenuItems("login_spec.rb"))
        EXPECT_STRNE(item.image, "");
}

TEST(ProjectTreeCommands, EntryNames)
{
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {
        {"reports", true}, {"my reports", true}, {".hidden", true}, {"...", true}, {"", false},
        {"a/b", false},    {"/", false},         {".", false},       {"..", false},
    };
    for (const Case& c : cases) {
        // An empty message means the name is accepted; otherwise the text gives the reason for
        // refusing it.
        const wxString why = CheckEntryName(wxString::FromUTF8(c.name));
        EXPECT_EQ(why.empty(), c.ok) << c.name << ": " << why;
    }
    EXPECT_EQ(CheckEntryName("a/b"), "The name \"a/b\" cannot contain \"/\".");
    EXPECT_EQ(CheckEntryName(".."), "\"..\" cannot be used as a name.");
}

TEST(ProjectTreeCommands, RebasePath)
{
    EXPECT_EQ(RebasePath("/p/lib", "/p/lib", "/p/support"), "/p/support");
    EXPECT_EQ(RebasePath("/p/lib/x/a.rb", "/p/lib", "/p/support"), "/p/support/x/a.rb");
    // "/p/library" starts with the characters of "/p/lib" but is not below it, so a plain prefix
    // test would produce "/p/supportrary/a.rb". An empty result means the path lies outside the
    // folder.
    EXPECT_EQ(RebasePath("/p/library/a.rb", "/p/lib", "/p/support"), "");
    EXPECT_EQ(RebasePath("/p/a.rb", "/p/lib", "/p/support"), "");
}
