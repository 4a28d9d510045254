/*
 * Checks how a Project turns the files of a folder into models and keeps its lookups in step with
 * the disk. Most cases write small files to a temporary folder, let AnalyseProjectFiles list them
 * and CacheProjectFiles build models from that list, then read the indexes of tests, page classes,
 * helpers and steps. Later cases change files after the load, through a core refresh or
 * FollowFileOnDisk, and compare the result with indexes rebuilt from scratch or with a second
 * Project opened on the same folder. The order matters: the files and projectDir come before the
 * scan, and the scan before the caching.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <typeindex>
#include <unistd.h>

#include "helpers/text/Utf8.h"
#include "models/CoreRefreshBatch.h"
#include "models/CucumberFile.h"
#include "models/CucumberStepFile.h"
#include "models/JavaScriptHelperFile.h"
#include "models/JavaScriptPageFile.h"
#include "models/JsonFile.h"
#include "models/MochaFile.h"
#include "models/Project.h"
#include "models/PytestFile.h"
#include "models/PythonHelperFile.h"
#include "models/PythonPageFile.h"
#include "models/RSpecFile.h"
#include "models/RubyHelperFile.h"
#include "models/RubyModelFile.h"
#include "models/RubyPageFile.h"
#include "models/XmlFile.h"
#include "support/FileFixtures.h"

using namespace testsupport;

namespace {

// A small project of every kind the factory tells apart.
struct CacheFixture {
    // Declared before project, so it is destroyed after it: members go in reverse order, and the
    // folder object outlives the project that refers to its paths.
    TempDir dir;
    Project project;

    CacheFixture()
    {
        project.projectDir = dir.wpath();
        Write("pages/login_page.rb", "class LoginPage < AbstractPage\n  def sign_in(user)\n  end\nend\n");
        Write("lib/db_helper.rb", "def reset_db(name)\nend\n");
        Write("models/user.rb", "class User\nend\n");
        Write("features/step_definitions/login_steps.rb",
              "Given(/^I sign in as (\\w+)$/) do |who|\nend\n\nWhen(\"I log out\") do\nend\n");
        Write("spec/login_spec.rb", "describe 'login' do\n  it 'signs in' do\n  end\nend\n");
        Write("features/login.feature", "Feature: Login\n\n  Scenario: Good password\n    Given I sign in as admin\n");
        Write("test/login_test.js", "describe('x', function() {\n  it('logs in', async function() {\n  });\n});\n");
        Write("pages/search_page.js", "class SearchPage extends AbstractPage {\n  async find(q) {\n  }\n};\n");
        Write("test_helper.js", "async function waitFor(ms) {\n}\n// END: user functions\n");
        Write("tests/login_test.py", "class TestLogin:\n    def test_good_password(self):\n        pass\n");
        Write("pages/cart_page.py", "class CartPage(AbstractPage):\n    def add(self, item):\n        pass\n");
        Write("test_helper.py", "def make_user(name):\n    pass\n");
        Write("Rakefile", "task :default\n");
        Write("a.xml", "<a/>\n");
        Write("readme.md", "# read me\n");
        // Only lists the files; no models exist until a test calls CacheProjectFiles. The fifteen
        // files written above are the fifteen models that FullCachingFillsEveryIndex counts, so a
        // file added here changes that number.
        project.AnalyseProjectFiles();
    }
    // Returns the full path of the written file, so a test can pass the result straight to
    // CacheProjectFile. Calling it again with the same name stands for saving that file with new
    // text.
    wxString Write(const std::string& name, const std::string& text) { return WriteFixture(dir, name, text); }
    wxString Path(const std::string& name) const { return dir.wfile(name); }
};

// Copies the index into a plain std::map, so it can be compared in one step with a map written out
// in the test.
std::map<wxString, wxString> TestsOf(const Project& p) { return p.testCases; }

} // namespace

// Runs each path through CacheProjectFile twice, once in full mode and once in core-only mode, and
// checks the exact class of the resulting model. Core-only mode is expected to make models for
// page and helper files and nothing for the other kinds.
TEST(ProjectCache, FactoryPicksTheModelClassByPathAndMode)
{
    TempDir dir;
    MakeDirs(dir.file("models"));
    struct Case {
        const char* path;
        std::type_index full;    // model with the core-only flag false
        std::type_index core;    // and with it true
    };
    // Stands for "no model is made". No object can have type void, so it can't collide with a real
    // model class.
    const std::type_index none = typeid(void);
    // The rows with two possible answers show which rule wins. A name with both helper and page in
    // it, search_helper_page.rb, is a page file. login_page.spec.js is a test file in full mode,
    // but in core-only mode, where test files are left out, it falls back to a page file.
    const Case cases[] = {
        {"pages/login_page.rb", typeid(RubyPageFile), typeid(RubyPageFile)},
        {"pages/search_helper_page.rb", typeid(RubyPageFile), typeid(RubyPageFile)},
        {"lib/db_helper.rb", typeid(RubyHelperFile), typeid(RubyHelperFile)},
        {"models/user.rb", typeid(RubyModelFile), none},
        {"app/models/user.rb", typeid(RubyFile), none}, // no such folder
        {"features/step_definitions/login_steps.rb", typeid(CucumberStepFile), none},
        {"spec/login_spec.rb", typeid(RSpecFile), none},
        {"Rakefile", typeid(RubyFile), none},
        {"features/login.feature", typeid(CucumberFile), none},
        {"test/login_test.js", typeid(MochaFile), none},
        {"pages/login_page.spec.js", typeid(MochaFile), typeid(JavaScriptPageFile)},
        {"pages/login_page.js", typeid(JavaScriptPageFile), typeid(JavaScriptPageFile)},
        {"test_helper.js", typeid(JavaScriptHelperFile), typeid(JavaScriptHelperFile)},
        {"x.js", typeid(JavaScriptFile), none},
        {"tests/login_test.py", typeid(PytestFile), none},
        {"pages/login_page.py", typeid(PythonPageFile), typeid(PythonPageFile)},
        {"test_helper.py", typeid(PythonHelperFile), typeid(PythonHelperFile)},
        {"x.py", typeid(PythonFile), none},
        {"a.xml", typeid(XmlFile), none},
        {"a.json", typeid(JsonFile), none},
        {"readme.md", typeid(ProjectFile), none},
        {"logo.png", none, none},
    };
    for (const Case& c : cases) {
        // This one path is never written, so neither the file nor its folder exists. Full mode
        // must still make a model for it, but a plain RubyFile instead of a RubyModelFile.
        if (std::string(c.path) != "app/models/user.rb")
            WriteFixture(dir, c.path, "\n");
        for (bool coreOnly : {false, true}) {
            SCOPED_TRACE(std::string(c.path) + (coreOnly ? " core" : " full"));
            // A new project for each path and mode, so the list sizes below count this one call
            // and nothing left from an earlier one.
            Project project;
            project.CacheProjectFile(dir.wfile(c.path), coreOnly);
            const std::type_index expected = coreOnly ? c.core : c.full;
            if (expected == none) {
                EXPECT_TRUE(project.projectFiles.empty());
                continue;
            }
            // Stops the test here if the size is wrong, because the next line reads element 0.
            ASSERT_EQ(project.projectFiles.size(), 1u);
            ProjectFile* model = project.projectFiles[0];
            // typeid on the dereferenced pointer gives the class the object was created as. A
            // dynamic_cast would also accept a class derived from the expected one, so it could
            // not tell the general model from its specialised kinds.
            EXPECT_EQ(std::type_index(typeid(*model)), expected);
            // Helper models must be entered in helperFiles as well as projectFiles, in both modes;
            // the other kinds must stay out of it.
            const bool helper = expected == typeid(RubyHelperFile) || expected == typeid(JavaScriptHelperFile) ||
                                expected == typeid(PythonHelperFile);
            EXPECT_EQ(project.helperFiles.size(), helper ? 1u : 0u);
        }
    }
}

TEST(ProjectCache, FullCachingFillsEveryIndex)
{
    CacheFixture f;
    f.project.CacheProjectFiles();

    EXPECT_EQ(f.project.projectFiles.size(), 15u);
    // Values are the path and the 1-based line of the declaration: 'signs in' is on the second
    // line of its spec, the scenario on the third line of the feature. The keys keep what each
    // parser leaves: the Ruby spec name has no quotes, the scenario name keeps its leading space
    // and the JavaScript name keeps its quotes.
    EXPECT_EQ(TestsOf(f.project), (std::map<wxString, wxString>{
                                      {"signs in", f.Path("spec/login_spec.rb") + ":2"},
                                      {" Good password", f.Path("features/login.feature") + ":3"},
                                      {"'logs in'", f.Path("test/login_test.js") + ":2"},
                                      {"test_good_password", f.Path("tests/login_test.py") + ":2"},
                                  }));
    // Gathered in the map's own order and compared unsorted, so the expected list must be in order
    // of class name. Cutting the path down to the file name keeps the temporary folder out of the
    // comparison.
    std::vector<wxString> pages;
    for (const auto& entry : f.project.pageClasses)
        pages.push_back(entry.first + "@" + entry.second.path.AfterLast('/'));
    EXPECT_EQ(pages, (std::vector<wxString>{"CartPage@cart_page.py", "LoginPage@login_page.rb",
                                            "SearchPage@search_page.js"}));
    std::vector<std::string> helpers;
    for (const AutoCompleteItem& item : f.project.helperFunctions)
        helpers.push_back(item.name);
    // Sorted first because this test checks which helpers are found, not the order in which the
    // files contributed them.
    std::sort(helpers.begin(), helpers.end());
    EXPECT_EQ(helpers, (std::vector<std::string>{"make_user", "reset_db", "waitFor"}));
    EXPECT_EQ(f.project.helperFiles.size(), 3u);
    ASSERT_EQ(f.project.modelClasses.count("User"), 1u);
    // Compares pointers: the lookup by class must return the same model object that the lookup by
    // path does, not another model of the same file.
    EXPECT_EQ(f.project.FindModelFile("User"), f.project.FindProjectFile(f.Path("models/user.rb")));
    // The models were built apart and now belong to this project.
    for (const ProjectFile* model : f.project.projectFiles)
        EXPECT_TRUE(model->m_project == nullptr || model->m_project == &f.project) << model->m_path;
    // The lookup returns the base type, so the cast also proves that the step file got its own
    // model class. The steps are then read from that model.
    auto* steps = dynamic_cast<CucumberStepFile*>(f.project.FindProjectFile(f.Path("features/step_definitions/login_steps.rb")));
    ASSERT_NE(steps, nullptr);
    EXPECT_EQ(steps->GetSteps().size(), 2u);

    // A second caching replaces the models instead of adding to them.
    f.project.CacheProjectFiles();
    EXPECT_EQ(f.project.projectFiles.size(), 15u);
    EXPECT_EQ(f.project.helperFunctions.size(), 3u);
}

// Guards the two orders a split of the work could upset: models must stand in the order of
// scannedFiles, and a test name declared in several files must end up with the last of them.
TEST(ProjectCache, LargeProjectKeepsFileOrderForNamesRegisteredTwice)
{
    // Enough files for the caching to split its work; every spec declares
    // the same test, so the last scanned file must own it, as in one pass.
    TempDir dir;
    Project project;
    for (int i = 0; i < 400; ++i)
        project.scannedFiles.Add(WriteFixture(dir, "spec/s" + std::to_string(i) + "_spec.rb",
                                              "it 'shared' do\nend\nit 'own " + std::to_string(i) + "' do\nend\n"));
    project.CacheProjectFiles();
    // The loop below indexes projectFiles up to 399, so a wrong size has to end the test before
    // it.
    ASSERT_EQ(project.projectFiles.size(), 400u);
    for (size_t i = 0; i < 400; ++i)
        ASSERT_EQ(project.projectFiles[i]->m_path, project.scannedFiles[i]);
    // One entry for 'shared' plus 400 for the names of their own. This is checked before the next
    // line, where operator[] would add the name if it were absent and so change the count.
    EXPECT_EQ(project.testCases.size(), 401u);
    EXPECT_EQ(project.testCases["shared"], project.scannedFiles.Last() + ":1");
}

// Saves one page under a new class name and runs the core refresh. The page and helper indexes
// must be rebuilt without doubling, while tests and the page classes of the other languages stay
// listed.
TEST(ProjectCache, RefreshAfterSavingAPageKeepsTestsAndOtherLanguages)
{
    CacheFixture f;
    f.project.CacheProjectFiles();
    const auto testsBefore = f.project.testCases;
    const size_t modelsBefore = f.project.projectFiles.size();
    // Builds the completion list before the change. Without this call the later check would see a
    // list built for the first time and could not show that the refresh had dropped the old one.
    const std::vector<AutoCompleteItem> groupsBefore = f.project.GetPageClassGroups();
    ASSERT_EQ(groupsBefore.size(), 3u);

    // Overwrites the file on disk only; the project still holds the model with LoginPage until the
    // refresh on the next line.
    f.Write("pages/login_page.rb", "class SignInPage < AbstractPage\nend\n");
    f.project.CacheCoreProjectFiles();

    EXPECT_EQ(f.project.testCases, testsBefore);
    EXPECT_EQ(f.project.projectFiles.size(), modelsBefore); // replaced, not doubled
    // The old class name has to go as well as the new one arrive: a refresh that only added
    // entries would leave LoginPage pointing at a file that no longer declares it.
    EXPECT_EQ(f.project.pageClasses.count("LoginPage"), 0u);
    EXPECT_EQ(f.project.pageClasses.count("SignInPage"), 1u);
    EXPECT_EQ(f.project.pageClasses.count("CartPage"), 1u);
    EXPECT_EQ(f.project.pageClasses.count("SearchPage"), 1u);
    EXPECT_EQ(f.project.helperFunctions.size(), 3u);
    EXPECT_EQ(f.project.helperFiles.size(), 3u);
    std::vector<std::string> groups;
    for (const AutoCompleteItem& item : f.project.GetPageClassGroups())
        groups.push_back(item.name);
    EXPECT_EQ(groups, (std::vector<std::string>{"CartPage", "SearchPage", "SignInPage"}));
    // The lookups see the new models, not the deleted ones.
    ProjectFile* page = f.project.FindProjectFile(f.Path("pages/login_page.rb"));
    ASSERT_NE(page, nullptr);
    EXPECT_NE(dynamic_cast<RubyPageFile*>(page), nullptr);
    // Reads the text held by the model, which proves that the file was read again and not merely
    // indexed again.
    EXPECT_EQ(page->m_lines[0], "class SignInPage < AbstractPage");
}

// Clearing empties the models and the indexes made from them, but leaves modelClasses and
// pageClassItems filled. Code that reads those two after a clear sees the values from before it.
TEST(ProjectCache, ClearKeepsModelClassesAndCompletionList)
{
    CacheFixture f;
    f.project.CacheProjectFiles();
    // Called for its side effect: it fills pageClassItems, whose three entries are expected to
    // outlive the clear.
    f.project.GetPageClassGroups();
    f.project.ClearProjectFiles();
    EXPECT_TRUE(f.project.projectFiles.empty());
    EXPECT_TRUE(f.project.testCases.empty());
    EXPECT_TRUE(f.project.pageClasses.empty());
    EXPECT_TRUE(f.project.helperFunctions.empty());
    EXPECT_TRUE(f.project.helperFiles.empty());
    EXPECT_EQ(f.project.modelClasses.count("User"), 1u);
    EXPECT_EQ(f.project.pageClassItems.size(), 3u);
    // The path index must be emptied together with the models, or this lookup would return a
    // pointer to a deleted one.
    EXPECT_EQ(f.project.FindProjectFile(f.Path("readme.md")), nullptr);
}

TEST(ProjectCache, Lookups)
{
    CacheFixture f;
    f.project.CacheProjectFiles();
    Project& p = f.project;

    EXPECT_NE(p.FindProjectFile(f.Path("readme.md")), nullptr);
    // Paths are compared with their case: README.md doesn't find readme.md.
    EXPECT_EQ(p.FindProjectFile(f.Path("README.md")), nullptr);
    EXPECT_EQ(p.FindProjectFile(f.Path("missing.md")), nullptr);
    // A file cached later is found through the updated index.
    const wxString later = f.Write("notes.txt", "x\n");
    // The file is on disk already but has no model, so the lookup finds nothing. It answers from
    // the cached models and doesn't read the disk by itself.
    EXPECT_EQ(p.FindProjectFile(later), nullptr);
    p.CacheProjectFile(later, false);
    ASSERT_NE(p.FindProjectFile(later), nullptr);
    EXPECT_EQ(p.FindProjectFile(later)->m_path, later);

    // The first model declaring a class wins.
    p.CacheProjectFile(f.Write("lib/account_a.rb", "module Account\nend\n"), false);
    // Both files declare Account and account_a.rb was cached first, so it holds the name. The
    // second file still counts: it takes the name over once the first gives it up, as the re-parse
    // below shows.
    p.CacheProjectFile(f.Write("lib/account_b.rb", "module Account\nend\n"), false);
    ASSERT_EQ(p.GetClassFileMap().count("Account"), 1u);
    EXPECT_EQ(p.GetClassFileMap().at("Account")->m_path, f.Path("lib/account_a.rb"));
    // A re-parse through the project that renames the class shows in the map.
    p.ReparseProjectFile(*p.FindProjectFile(f.Path("lib/account_a.rb")), LinesOf({"module Ledger", "end", ""}));
    // account_a.rb now declares Ledger, so Account must pass to account_b.rb instead of vanishing
    // or staying with a file that no longer declares it.
    EXPECT_EQ(p.GetClassFileMap().at("Account")->m_path, f.Path("lib/account_b.rb"));
    EXPECT_EQ(p.GetClassFileMap().count("Ledger"), 1u);

    // The completion list is built once, until a refresh empties it.
    const size_t groups = p.GetPageClassGroups().size();
    // Put straight into the index, past the caching. The unchanged count on the next line shows
    // that the list comes from the earlier build and not from pageClasses as it is now.
    p.pageClasses["LatePage"] = SourceLocation("/p/late_page.rb", 1);
    EXPECT_EQ(p.GetPageClassGroups().size(), groups);

    ASSERT_NE(p.FindHelperFunction("reset_db"), nullptr);
    // The owner is held as UTF-8 text while the project's paths are wxString, so the path is
    // converted before the comparison.
    EXPECT_EQ(p.FindHelperFunction("reset_db")->owner, ToUtf8(f.Path("lib/db_helper.rb")));
    EXPECT_EQ(p.FindHelperFunction("nothing"), nullptr);
    EXPECT_EQ(p.FindModelFile("Nobody"), nullptr);
    EXPECT_TRUE(p.HasModelsFolder());
}

// Looks up steps from feature lines as a user would have them under the cursor. Blanks around the
// line and a tab after the keyword must not matter, while the keyword's case does.
TEST(ProjectCache, FindStepDefinition)
{
    CacheFixture f;
    f.project.CacheProjectFiles();
    const wxString steps = f.Path("features/step_definitions/login_steps.rb");
    struct Case {
        const char* line;
        bool found;
        int expectedLine;
    };
    const Case cases[] = {
        {"    Given I sign in as admin   ", true, 1},
        {"\tAnd\tI sign in as bob", true, 1},
        {"When I log out", true, 4},
        {"Andy I log out", true, 4}, // a plain prefix test, as written
        {"given I log out", false, -1},
        {"Scenario: Login", false, -1},
        {"Then nothing matches this", false, -1},
        {"Given", false, -1},
        {"", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const SourceLocation where = f.project.FindStepDefinition(c.line);
        EXPECT_EQ(where.path, c.found ? steps : wxString());
        // The line number is compared only for a hit. The -1 in the other rows fills the column
        // and is not an expectation.
        if (c.found)
            EXPECT_EQ(where.line, c.expectedLine);
    }
}

// The class name is made from the variable's name: shopping_cart is split at the underscore and
// each part capitalised, giving ShoppingCart. The project is empty, so no class of that name has
// to exist. An empty object name or an empty language gives an empty result.
TEST(ProjectCache, DetermineModelClassByObjectInContext)
{
    Project p;
    EXPECT_EQ(p.DetermineModelClassByObjectInContext("shopping_cart", "Python"), "ShoppingCart");
    EXPECT_EQ(p.DetermineModelClassByObjectInContext("order_item", "Ruby"), "OrderItem");
    EXPECT_EQ(p.DetermineModelClassByObjectInContext("", "Ruby"), "");
    EXPECT_EQ(p.DetermineModelClassByObjectInContext("cart", ""), "");
}

// A file followed on disk: its tests come and go, and a name another file
// still holds stays listed with that file's place.
TEST(ProjectCache, FollowingAFileOnDiskKeepsTestsOtherFilesHold)
{
    TempDir dir;
    Project project;
    project.projectDir = dir.wpath();
    // Uses find instead of operator[], which would add the name being asked about and spoil later
    // checks. A name that isn't listed gives an empty string.
    const auto at = [&](const char* name) {
        const auto it = project.testCases.find(name);
        return it == project.testCases.end() ? std::string() : ToUtf8(it->second);
    };
    MakeDirs(dir.file("spec"));
    WriteBytes(dir.file("spec/a_spec.rb"), "describe 'a' do\n  it 'works' do\n  end\nend\n");
    project.FollowFileOnDisk(dir.wfile("spec/a_spec.rb"));
    EXPECT_EQ(at("works"), dir.file("spec/a_spec.rb") + ":2");
    WriteBytes(dir.file("spec/b_spec.rb"), "describe 'b' do\n  it 'works' do\n  end\nend\n");
    project.FollowFileOnDisk(dir.wfile("spec/b_spec.rb"));
    // Both files declare 'works' now. Which of them gives the location is left open here; the name
    // just has to stay listed.
    EXPECT_FALSE(at("works").empty());

    // b renamed its test: a's "works" is listed again.
    WriteBytes(dir.file("spec/b_spec.rb"), "describe 'b' do\n  it 'other' do\n  end\nend\n");
    // The index has one location per name, so when b drops 'works' the project must find another
    // file that still holds it. Simply deleting the name would lose a's test.
    project.FollowFileOnDisk(dir.wfile("spec/b_spec.rb"));
    EXPECT_EQ(at("other"), dir.file("spec/b_spec.rb") + ":2");
    EXPECT_EQ(at("works"), dir.file("spec/a_spec.rb") + ":2");

    // b holds "works" again and is then removed: a's stays.
    WriteBytes(dir.file("spec/b_spec.rb"), "describe 'b' do\n  it 'works' do\n  end\nend\n");
    project.FollowFileOnDisk(dir.wfile("spec/b_spec.rb"));
    ASSERT_EQ(std::remove(dir.file("spec/b_spec.rb").c_str()), 0);
    // A removal is reported by the same call as a change: the project finds the file gone and
    // drops its model, its tests and its place in the list.
    project.FollowFileOnDisk(dir.wfile("spec/b_spec.rb"));
    EXPECT_EQ(at("works"), dir.file("spec/a_spec.rb") + ":2");
    EXPECT_EQ(at("other"), "");
    EXPECT_EQ(project.FindProjectFile(dir.wfile("spec/b_spec.rb")), nullptr);

    // Go to File lists what the disk holds: a file removed leaves the list,
    // whether or not it had a model.
    WriteBytes(dir.file("notes.txt"), "n\n");
    project.FollowFileOnDisk(dir.wfile("notes.txt"));
    const auto listed = [&](const char* name) { return project.scannedFiles.Index(dir.wfile(name)) != wxNOT_FOUND; };
    EXPECT_TRUE(listed("notes.txt"));
    EXPECT_TRUE(listed("spec/a_spec.rb"));
    EXPECT_FALSE(listed("spec/b_spec.rb"));
    ASSERT_EQ(std::remove(dir.file("notes.txt").c_str()), 0);
    project.FollowFileOnDisk(dir.wfile("notes.txt"));
    EXPECT_FALSE(listed("notes.txt"));
    // Only a_spec.rb is left: b_spec.rb and notes.txt were both added by following and both taken
    // out again.
    EXPECT_EQ(project.scannedFiles.size(), 1u);
}

// Files written, rewritten and removed from outside, one by one as the
// watcher reports them: after each, the lookups answer as the indexes
// rebuilt from scratch do, and never find them out of step (which would
// rebuild them). Classes named twice and step files are in the mix, so the
// first-model-wins order is tested too.
TEST(ProjectCache, LookupsFollowEachOutsideChangeAsARebuildWould)
{
    TempDir dir;
    Project project;
    project.projectDir = dir.wpath();
    MakeDirs(dir.file("lib"));
    MakeDirs(dir.file("features/step_definitions"));
    MakeDirs(dir.file("spec"));
    // Four library files share three module names and two step files share three steps, so names
    // held twice come up often.
    const std::vector<std::string> paths = {
        "lib/a.rb", "lib/b.rb", "lib/c.rb", "lib/d.rb", "features/step_definitions/s1_steps.rb",
        "features/step_definitions/s2_steps.rb", "spec/x_spec.rb", "spec/y_spec.rb", "notes.txt"};
    const char* modules[] = {"Shared", "Other", "Third"};
    // The step and spec suffixes are tested before the plain .rb, which would match them too. With
    // pick 5, a library file declares module Third (5 % 3 = 2) with a method f5, and a spec
    // declares 't2'.
    const auto body = [&](const std::string& path, unsigned pick) {
        if (path.find("_steps.rb") != std::string::npos)
            return "Given(\"step " + std::to_string(pick % 3) + "\") do\nend\n";
        if (path.find("_spec.rb") != std::string::npos)
            return "describe 'd' do\n  it 't" + std::to_string(pick % 3) + "' do\n  end\nend\n";
        if (path.find(".rb") != std::string::npos)
            return "module " + std::string(modules[pick % 3]) + "\n  def f" + std::to_string(pick) + "\n  end\nend\n";
        return std::string("text\n");
    };
    // What the lookups answer, by path, class and step.
    const auto answers = [&] {
        std::vector<std::string> seen;
        for (const std::string& path : paths) {
            const ProjectFile* model = project.FindProjectFile(dir.wfile(path));
            seen.push_back(path + " -> " + (model ? ToUtf8(model->m_path) : std::string("none")));
        }
        for (const auto& [name, model] : project.GetClassFileMap())
            seen.push_back("class " + ToUtf8(name) + " -> " + ToUtf8(model->m_path));
        for (int step = 0; step < 3; ++step)
            seen.push_back("step " + std::to_string(step) + " -> " +
                           ToUtf8(project.FindStepDefinition("Given step " + std::to_string(step)).path));
        return seen;
    };
    // A fixed seed makes the same sequence of changes on each run, so a failure can be repeated.
    // The arithmetic is unsigned and simply wraps on overflow.
    unsigned seed = 7;
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        // Drops the low bits, which repeat in short cycles in this kind of generator, and would
        // make the remainders taken below follow a pattern.
        return (seed >> 8) & 0xffff;
    };
    for (int change = 0; change < 400; ++change) {
        const std::string& path = paths[next() % paths.size()];
        const unsigned pick = next();
        // About one change in four is a removal. The result of remove is ignored because the file
        // may not exist at that moment; following a path that was already absent is one of the
        // cases wanted.
        if (pick % 4 == 0)
            std::remove(dir.file(path).c_str());
        else
            WriteBytes(dir.file(path), body(path, pick));
        project.FollowFileOnDisk(dir.wfile(path));
        SCOPED_TRACE("change " + std::to_string(change) + " of " + path);
        // Taken before any lookup. A lookup that finds the indexes out of step rebuilds them and
        // raises the revision, so an equal number afterwards proves that the follow-up alone had
        // them right.
        const unsigned long revision = project.GetCacheRevision();
        const std::vector<std::string> followed = answers();
        EXPECT_EQ(project.GetCacheRevision(), revision) << "a lookup found the indexes out of step";
        // The answers were saved before this rebuild, so the comparison sets the followed state
        // against the rebuilt one. Done the other way round it would compare the rebuilt indexes
        // with themselves.
        project.ReindexProjectFiles();
        EXPECT_EQ(answers(), followed);
        // One wrong step tends to spoil those after it, so the first failing change is the useful
        // one.
        if (HasFailure())
            break;
    }
}

// A checkout reaches the project as one batch of outside changes: files
// deleted, rewritten, deleted and made again, page files among them. After
// each batch the project answers as a fresh open of the same disk: Go to
// File's list, which files have models, the test names and which file holds
// each, the page classes; and its indexes need no rebuild.
TEST(ProjectCache, ABatchOfOutsideChangesEndsAsAFreshOpen)
{
    struct Case {
        const char* name;
        int batch; // changes followed in one batch; 0 for none
    };
    const std::vector<Case> cases = {{"file by file", 0}, {"in batches of one", 1}, {"in batches of seven", 7},
                                     {"in one batch", 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        MakeDirs(dir.file("spec"));
        MakeDirs(dir.file("pages"));
        std::vector<std::string> paths;
        for (int n = 0; n < 12; ++n)
            paths.push_back("spec/s" + std::to_string(n) + "_spec.rb");
        for (int n = 0; n < 4; ++n)
            paths.push_back("pages/p" + std::to_string(n) + "_page.rb");
        paths.push_back("notes.txt");
        const auto body = [](const std::string& path, unsigned pick) {
            if (path.find("_spec.rb") != std::string::npos)
                // Few names, so several files hold each.
                return "describe 'd' do\n  it 't" + std::to_string(pick % 5) + "' do\n  end\n  it 'u" +
                       std::to_string(pick % 3) + "' do\n  end\nend\n";
            if (path.find("_page.rb") != std::string::npos)
                return "class Page" + std::to_string(pick % 6) + " < AbstractPage\n  def go\n  end\nend\n";
            return std::string("text\n");
        };
        // The index serves as the pick for the starting text, so s7_spec.rb begins with 't2' and
        // 'u1' (7 % 5 and 7 % 3).
        for (size_t i = 0; i < paths.size(); ++i)
            WriteBytes(dir.file(paths[i]), body(paths[i], static_cast<unsigned>(i)));
        Project project;
        project.projectDir = dir.wpath();
        project.AnalyseProjectFiles();
        project.CacheProjectFiles();

        // What the project answers, named by file so a fresh open compares.
        const auto answers = [&](Project& p) {
            std::vector<std::string> seen;
            // A set puts the files in one order for both projects; a followed file may stand
            // elsewhere in the list than a fresh scan would put it.
            std::set<wxString> listed(p.scannedFiles.begin(), p.scannedFiles.end());
            for (const wxString& file : listed)
                seen.push_back("listed " + ToUtf8(file.AfterLast('/')));
            for (const std::string& path : paths)
                seen.push_back(path + (p.FindProjectFile(dir.wfile(path)) ? " modelled" : " none"));
            for (const auto& [name, at] : p.testCases) {
                // Which of the holders gives the location is the list's
                // order; it must be one that holds the name now.
                const wxString file = at.BeforeLast(':');
                // The cast of a null pointer is null too, so a location in a file without a model
                // is reported as held by no file instead of crashing the test.
                const auto* tests = dynamic_cast<const TestFile*>(p.FindProjectFile(file));
                seen.push_back("test " + ToUtf8(name) +
                               (tests && tests->m_testMap.count(name) ? " held" : " held by no file"));
            }
            for (const auto& [name, page] : p.pageClasses)
                seen.push_back("page " + ToUtf8(name));
            return seen;
        };
        unsigned seed = 11;
        const auto next = [&] {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) & 0xffff;
        };
        int change = 0;
        while (change < 300 && !HasFailure()) {
            {
                // The batch lives only in this inner block, so it has ended before the answers are
                // compared. With a batch size of 0 the pointer stays null and each change is
                // followed by itself.
                std::unique_ptr<CoreRefreshBatch> batch;
                if (c.batch > 0)
                    batch = std::make_unique<CoreRefreshBatch>(&project);
                // At least one change is made per round, even without a batch. The second limit
                // cuts the last round short: batches of seven make 42 full rounds and one of six,
                // and a size of 1000 takes all 300 at once.
                for (int n = 0; n < std::max(c.batch, 1) && change < 300; ++n, ++change) {
                    const std::string& path = paths[next() % paths.size()];
                    const unsigned pick = next();
                    // Three kinds of change, each ending in a follow-up. Pick 7 gives the middle
                    // one (7 % 3 = 1): the file is deleted and followed, then written again with
                    // 't2' and 'u1' and followed once more, so both reports can fall into one
                    // batch.
                    if (pick % 3 == 0) {
                        std::remove(dir.file(path).c_str());
                    } else if (pick % 3 == 1) {
                        std::remove(dir.file(path).c_str());
                        project.FollowFileOnDisk(dir.wfile(path));
                        WriteBytes(dir.file(path), body(path, pick));
                    } else {
                        WriteBytes(dir.file(path), body(path, pick));
                    }
                    project.FollowFileOnDisk(dir.wfile(path));
                }
            }
            SCOPED_TRACE("after change " + std::to_string(change));
            // The reference: a project that has followed nothing and simply reads the folder as it
            // is now.
            Project fresh;
            fresh.projectDir = dir.wpath();
            fresh.AnalyseProjectFiles();
            fresh.CacheProjectFiles();
            const unsigned long revision = project.GetCacheRevision();
            EXPECT_EQ(answers(project), answers(fresh));
            EXPECT_EQ(project.GetCacheRevision(), revision) << "a lookup found the indexes out of step";
        }
    }
}

// A model set read from the list before files went (the caching worker's)
// is taken in after they went: during a batch that found them gone, or
// after the load took them out of the list. Either way the project ends as
// a fresh open of the folder reads it.
TEST(ProjectCache, AModelSetReadBeforeFilesWentEndsAsAFreshOpen)
{
    for (const bool inBatch : {true, false}) {
        SCOPED_TRACE(inBatch ? "taken in during the batch" : "taken in after the list lost them");
        TempDir dir;
        MakeDirs(dir.file("spec"));
        MakeDirs(dir.file("pages"));
        for (int n = 0; n < 10; ++n)
            WriteBytes(dir.file("spec/s" + std::to_string(n) + "_spec.rb"),
                       "describe 'd' do\n  it 't" + std::to_string(n) + "' do\n  end\nend\n");
        WriteBytes(dir.file("pages/gone_page.rb"), "class GonePage < AbstractPage\n  def go\n  end\nend\n");
        Project project;
        project.projectDir = dir.wpath();
        project.AnalyseProjectFiles();
        project.CacheProjectFiles();
        // Read while all the files still exist, so the set holds models for the three files
        // deleted next. Installing it later must not bring them back.
        const std::unique_ptr<Project> staged = Project::BuildModelSet(project.scannedFiles);
        const std::vector<std::string> gone = {"spec/s1_spec.rb", "spec/s7_spec.rb", "pages/gone_page.rb"};
        for (const std::string& file : gone)
            ASSERT_EQ(std::remove(dir.file(file).c_str()), 0);
        if (inBatch) {
            // The batch stays open across both the follow-ups and the install, and ends with this
            // block, before anything is compared.
            CoreRefreshBatch batch(&project);
            for (const std::string& file : gone)
                project.FollowFileOnDisk(dir.wfile(file));
            project.InstallModelSet(*staged);
        } else {
            for (const std::string& file : gone)
                project.scannedFiles.Remove(dir.wfile(file));
            project.InstallModelSet(*staged);
            // Has to come after the install, because the staged set still carries models for the
            // files just taken out of the list.
            project.ForgetModelsNotListed();
        }
        Project fresh;
        fresh.projectDir = dir.wpath();
        fresh.AnalyseProjectFiles();
        fresh.CacheProjectFiles();
        // Test locations are compared in full here: each name is declared in just one spec, so
        // there is no choice of holder to leave out.
        const auto answers = [](Project& p) {
            std::set<wxString> seen;
            for (const wxString& file : p.scannedFiles)
                seen.insert("listed " + file);
            for (const ProjectFile* model : p.GetProjectFiles())
                seen.insert("modelled " + model->m_path);
            for (const auto& [name, at] : p.testCases)
                seen.insert("test " + name + " at " + at);
            for (const auto& entry : p.pageClasses)
                seen.insert("page " + entry.first);
            return seen;
        };
        const std::set<wxString> live = answers(project), want = answers(fresh);
        // Checked by itself, since the comparison below would also pass if both projects wrongly
        // listed the class.
        EXPECT_EQ(live.count("page GonePage"), 0u);
        std::string differ;
        for (const wxString& line : live)
            if (!want.count(line))
                differ += "only live: " + ToUtf8(line) + "\n";
        for (const wxString& line : want)
            if (!live.count(line))
                differ += "only fresh: " + ToUtf8(line) + "\n";
        EXPECT_TRUE(live == want) << differ;
    }
}

// The files a folder's follow-up makes models for are the ones a scan of
// the project lists there: never those below node_modules or a hidden
// folder, however deep, nor hidden files; links are followed, as the scan
// follows them.
TEST(ProjectCache, FilesToFollowAreThoseTheScanLists)
{
    TempDir dir;
    Project project;
    project.projectDir = dir.wpath();
    for (const char* file : {"spec/a_spec.rb", "spec/deep/b_spec.rb", "node_modules/pkg/lib/index.js",
                             "spec/node_modules/x/y.js", ".cache/z.rb", "spec/.hidden/h.rb", "spec/.env", "outside/o.rb"}) {
        const std::string path = dir.file(file);
        // Creates the parent folders by cutting the path at its last slash.
        MakeDirs(path.substr(0, path.rfind('/')));
        WriteBytes(path, "# f\n");
    }
    // One link to a file and one to a folder outside spec. The second is how outside/o.rb can
    // appear, under the link's path, though only spec is asked about.
    ASSERT_EQ(symlink(dir.file("spec/a_spec.rb").c_str(), dir.file("spec/link_spec.rb").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("outside").c_str(), dir.file("spec/linked").c_str()), 0);
    std::vector<std::string> listed;
    for (const wxString& file : project.FilesToFollowAt(dir.wfile("spec")))
        listed.push_back(ToUtf8(file).substr(dir.path().size() + 1));
    EXPECT_EQ(listed, (std::vector<std::string>{"spec/a_spec.rb", "spec/deep/b_spec.rb", "spec/link_spec.rb",
                                                "spec/linked/o.rb"}));
    // The rule holds for the folder asked about too, not just for those found below it.
    EXPECT_TRUE(project.FilesToFollowAt(dir.wfile("node_modules")).empty());
    // Files that have a model already are not listed again.
    project.FollowFileOnDisk(dir.wfile("spec/a_spec.rb"));
    // Following a_spec.rb gave it a model, which leaves three of the four files listed above.
    EXPECT_EQ(project.FilesToFollowAt(dir.wfile("spec")).size(), 3u);
}
