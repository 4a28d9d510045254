/*
 * Covers the way from a chosen pair of test and syntax frameworks to a project on disk: rendering
 * template text, choosing the templates, writing the project file and laying out the skeleton.
 * Where the shipped templates do not fit a case, ScopedResources redirects the resources folder
 * through an environment variable and the test writes its own. Tests of refused projects list the
 * folder before and after, because a refusal must leave it unchanged. Several tests run ruby, node
 * or python3 on the generated files, so those programs have to be installed.
 */
#include "models/ProjectTemplates.h"

#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/formats/TemplateRenderer.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include <unistd.h>

using testsupport::MakeDirs;
using testsupport::ReadBytes;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// Points the resources folder at a temporary one whose templates the test
// writes, for the cases the shipped templates cannot show.
class ScopedResources {
public:
    ScopedResources()
    {
        // The value is copied into m_old before setenv runs, since the pointer from getenv may
        // become invalid when the environment changes. The environment belongs to the whole
        // process, so an object of this class must exist before any template is looked up.
        const char* old = std::getenv("SOLVANTA_RESOURCES_DIR");
        m_had = old != nullptr;
        if (m_had)
            m_old = old;
        setenv("SOLVANTA_RESOURCES_DIR", m_dir.path().c_str(), 1);
        MakeDirs(m_dir.file("templates"));
    }
    ~ScopedResources()
    {
        // A variable that was not set is removed again rather than set to empty, because the two
        // states differ for whoever reads it. That is why m_had is kept apart from the text.
        if (m_had)
            setenv("SOLVANTA_RESOURCES_DIR", m_old.c_str(), 1);
        else
            unsetenv("SOLVANTA_RESOURCES_DIR");
    }
    void Write(const std::string& name, const std::string& text) { WriteBytes(m_dir.file("templates/" + name), text); }

private:
    TempDir m_dir;
    bool m_had = false;
    std::string m_old;
};

// Collects the toolkit's log so a test can tell whether anything was logged.
class LogCapture {
public:
    // m_buffer is declared before m_old, so it is already constructed when it becomes the log
    // target. This class is distinct from testsupport::LogCapture, which has no using line above
    // and is written with its namespace.
    LogCapture() : m_old(wxLog::SetActiveTarget(&m_buffer)) {}
    // The old target is put back before the members are destroyed, so the toolkit never holds a
    // pointer to a dead buffer.
    ~LogCapture() { wxLog::SetActiveTarget(m_old); }
    wxString Text() { return m_buffer.GetBuffer(); }

private:
    wxLogBuffer m_buffer;
    wxLog* m_old;
};

// Every file below `dir`, relative to it, sorted.
std::set<std::string> FilesBelow(const std::string& dir)
{
    wxArrayString files;
    // wxDIR_DIRS makes the walk enter subfolders and wxDIR_HIDDEN brings in files such as
    // ".rspec". Only files are returned, so an empty folder does not show and has to be checked
    // separately.
    wxDir::GetAllFiles(wxString::FromUTF8(dir), &files, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    std::set<std::string> out;
    for (const wxString& f : files)
        out.insert(ToUtf8(f).substr(dir.size() + 1));
    return out;
}

// Every entry below the folder with its kind (f, d or l), one a line.
std::string EntriesBelow(const std::string& dir)
{
    // A symbolic link is listed as "l" and not as what it points to. Only names and kinds are
    // compared, so a test that cares about contents has to read the file as well. Sorting makes
    // two listings comparable.
    return RunCommand("cd '" + dir + "' && find . -mindepth 1 -printf '%p %y\\n' | sort");
}

int CheckSyntax(const std::string& command, const std::string& path)
{
    // Starts as a failure, so that an exit code which was never set cannot pass for success.
    int rc = -1;
    RunCommand(command + " '" + path + "' 2>&1", &rc);
    return rc;
}

std::string TemplateText(const std::string& name)
{
    // The text as stored in the resources folder, with its placeholders still in it.
    return ToUtf8(ReadFileContent(GetTemplatePath(wxString::FromUTF8(name))));
}

} // namespace

TEST(RenderTemplateText, TrimsTheTemplateButNotTheResult)
{
    const nlohmann::json data = NewProjectTemplateData("https://shop.example.com");
    EXPECT_EQ(RenderTemplateText("  Hello {{ TEST_CASE }}\n\n", data), "Hello Case Name");
    // What the values bring stays: the result itself is not trimmed.
    EXPECT_EQ(RenderTemplateText("{{ v }}", nlohmann::json{{"v", " x\n"}}), " x\n");
    // Text and values are UTF-8 whatever the locale.
    EXPECT_EQ(RenderTemplateText(wxString::FromUTF8("\t\xC3\xBC {{ v }}\v\f"),
                                 nlohmann::json{{"v", "\xE2\x82\xAC"}}),
              wxString::FromUTF8("\xC3\xBC \xE2\x82\xAC"));
}

TEST(RenderTemplateText, ErrorsReachTheCallerWithLineAndColumn)
{
    const nlohmann::json data = NewProjectTemplateData("x");
    try {
        RenderTemplateText("\n\nline one\n  {{ BASE_URI }}", data);
        // Reached only if nothing was thrown. The catch below would not take this for the expected
        // error.
        FAIL() << "a missing variable must throw";
    } catch (const TemplateError& e) {
        // Leading line feeds are trimmed before rendering.
        EXPECT_EQ(e.line(), 2);
        EXPECT_EQ(e.column(), 3);
        // The message has to name the variable, so that the author of a template can find it.
        EXPECT_NE(std::string(e.what()).find("BASE_URI"), std::string::npos);
    }
    // An "if" without its end is an error even though the variable in it exists.
    EXPECT_THROW(RenderTemplateText("{% if TEST_CASE %}open", data), TemplateError);
}

TEST(NewProjectTemplateData, HoldsTheMembersAndLiteralSafeUrlForms)
{
    // Holds a single quote, a double quote, a backslash and a line feed, the characters on which
    // the escaped forms below differ.
    const wxString url = wxString::FromUTF8("https://x.example/a'b\"c\\d\ne");
    const nlohmann::json data = NewProjectTemplateData(url);
    EXPECT_EQ(data["BASE_URL"], ToUtf8(url));
    EXPECT_EQ(data["APP_ID"], ToUtf8(url));
    EXPECT_EQ(data["SOLVANTA_RUNTIME_DIR"], ToUtf8(GetRuntimeFolder()));
    EXPECT_EQ(data["TEST_SUITE"], "Test Suite");
    EXPECT_EQ(data["TEST_CASE"], "Case Name");
    EXPECT_EQ(data["TestSuite"], "TestSuite");
    EXPECT_EQ(data["test_case"], "case_name");
    // The form for double-quoted literals: the double quote, the backslash and the line feed are
    // escaped, and the single quote stays as it is.
    EXPECT_EQ(data["BASE_URL_JSON"], "https://x.example/a'b\\\"c\\\\d\\ne");
    EXPECT_EQ(data["APP_ID_JSON"], data["BASE_URL_JSON"]);
    // The form for Ruby's single-quoted literals: only the single quote and the backslash are
    // escaped. The line feed stays a real one, because Ruby would read \n as two characters there.
    EXPECT_EQ(data["BASE_URL_RUBY"], "https://x.example/a\\'b\"c\\\\d\ne");
    EXPECT_EQ(data["APP_ID_RUBY"], data["BASE_URL_RUBY"]);
}

// The escaped forms, put inside a literal of their language, give back the
// exact value: the generated code cannot be broken out of.
TEST(NewProjectTemplateData, EscapedUrlRoundTripsThroughEachLanguage)
{
    TempDir dir;
    // Combines what could end a literal or start an expression in the three languages: both
    // quotes, backticks, #{}, ${}, a backslash and a line feed.
    const std::string hostile = "https://x.example/?q=' + `id` + \"; system('id') #{1}\\\n${2}";
    const nlohmann::json data = NewProjectTemplateData(wxString::FromUTF8(hostile));
    // The programs write without adding a line feed of their own, so their output can be compared
    // with the value byte for byte. Python and JavaScript share the JSON form, both inside double
    // quotes.
    struct Case {
        const char* file;
        const char* source;
        const char* run;
    } cases[] = {
        {"u.rb", "print('{{ BASE_URL_RUBY }}')", "ruby"},
        {"u.py", "import sys; sys.stdout.write(\"{{ BASE_URL_JSON }}\")", "python3"},
        {"u.js", "process.stdout.write(\"{{ BASE_URL_JSON }}\")", "node"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(c.file);
        WriteBytes(path, ToUtf8(RenderTemplateText(c.source, data)));
        int rc = -1;
        const std::string out = RunCommand(std::string(c.run) + " '" + path + "'", &rc);
        EXPECT_EQ(rc, 0) << c.file;
        EXPECT_EQ(out, hostile) << c.file;
    }
}

TEST(RenderTemplateFile, RendersShippedFileAndMissingFileIsEmpty)
{
    EXPECT_EQ(GetTemplatesDir(), GetResourcesFolder() + "/templates");
    EXPECT_EQ(GetTemplatePath("a.inja"), GetResourcesFolder() + "/templates/a.inja");

    const wxString feature = RenderTemplateFile("cucumber_feature.inja", NewProjectTemplateData("u"));
    EXPECT_TRUE(feature.StartsWith("Feature: Test Suite\n"));
    EXPECT_TRUE(feature.Contains("Scenario: Case Name"));

    LogCapture log;
    // A missing template is not an exception, unlike a faulty one: the result is empty and the log
    // names the file.
    EXPECT_EQ(RenderTemplateFile("no_such_template.inja", NewProjectTemplateData("u")), "");
    EXPECT_TRUE(log.Text().Contains("no_such_template.inja"));
}

TEST(ChooseNewProjectTemplates, ByFrameworkComparedExactly)
{
    const std::string features = "features/tmp_syntax_check.feature";
    struct Case {
        const char* test;
        const char* syntax;
        bool load;
        const char* spec;
        const char* page;
        std::string exclude;
    } cases[] = {
        {"Selenium", "RSpec", false, "selenium_rspec_macos_spec.inja", "selenium_rspec_page.inja", features},
        {"Selenium", "RSpec", true, "selenium_rspec_load_spec.inja", "selenium_rspec_page.inja", features},
        {"Watir", "RSpec", true, "watir_rspec_macos_spec.inja", "watir_rspec_macos_page.inja", features},
        {"Appium", "RSpec", false, "appium_rspec_ios_spec.inja", "appium_rspec_ios_page.inja", features},
        {"API", "RSpec", false, "api_rspec_api_spec.inja", "api_rspec_macos_page.inja", features},
        {"Kiwi", "RSpec", false, "kiwi_rspec_macos_spec.inja", "kiwi_rspec_macos_page.inja", features},
        {"Watir", "Cucumber", false, "cucumber_feature.inja", "watir_rspec_page.inja", features},
        {"Selenium", "Mocha", false, "selenium_mocha_spec.inja", "selenium_mocha_page.inja", "port_number.txt"},
        {"Playwright", "Mocha", false, "playwright_mocha_spec.inja", "playwright_mocha_page.inja", "port_number.txt"},
        {"Selenium", "Pytest", false, "selenium_pytest_test.inja", "selenium_pytest_page.inja", ""},
        {"Playwright", "PyTest", false, "playwright_pytest_test.inja", "playwright_pytest_page.inja", ""},
        {"playwright", "Pytest", false, "selenium_pytest_test.inja", "selenium_pytest_page.inja", ""},
        {"Playwright", "PlaywrightTest", false, "playwright_test_spec.inja", "playwright_test_page.inja",
         "tests/tmp.spec.js"},
        {"Selenium", "pytest", false, "", "", ""},
        {"Selenium", "rspec", false, "", "", ""},
    };
    for (const Case& c : cases) {
        // The load flag matters for Selenium with RSpec but not in the Watir row. Names are
        // compared with their case: "Pytest" and "PyTest" are both known, while "pytest" gives no
        // templates at all. "playwright" in lower case is not taken for Playwright and gets the
        // Selenium pair.
        const NewProjectTemplates t = ChooseNewProjectTemplates(c.test, c.syntax, c.load);
        const std::string label = std::string(c.test) + "/" + c.syntax;
        EXPECT_EQ(t.specTemplate, c.spec) << label;
        EXPECT_EQ(t.pageTemplate, c.page) << label;
        EXPECT_EQ(ToUtf8(t.excludeFilesText), c.exclude) << label;
    }
}

TEST(ChooseNewProjectTemplates, EveryChosenTemplateIsShipped)
{
    // Five test frameworks, six syntax frameworks and two flag values make 60 choices, with two
    // template names each. "Kiwi" is left out because its names lead to files that are not there,
    // which the next test relies on.
    for (const char* test : {"Selenium", "Watir", "Appium", "Playwright", "API"}) {
        for (const char* syntax : {"RSpec", "Cucumber", "Mocha", "Pytest", "PyTest", "PlaywrightTest"}) {
            for (bool load : {false, true}) {
                const NewProjectTemplates t = ChooseNewProjectTemplates(test, syntax, load);
                for (const wxString& name : {t.specTemplate, t.pageTemplate}) {
                    EXPECT_FALSE(name.empty()) << test << "/" << syntax;
                    EXPECT_TRUE(wxFileName::FileExists(GetTemplatePath(name))) << test << "/" << syntax << ": " << name;
                }
            }
        }
    }
}

TEST(CreateNewProject, MissingTemplateFileIsLogged)
{
    TempDir dir;
    testsupport::LogCapture log;
    // The project is still created. The two missing templates only show in the log.
    ASSERT_TRUE(CreateNewProject("Kiwi", dir.wfile("k.tpr"), "Kiwi", "RSpec", "https://k", 0, false, false));
    EXPECT_NE(log.Text().Find("kiwi_rspec_macos_spec.inja"), wxNOT_FOUND) << log.Text();
    EXPECT_NE(log.Text().Find("kiwi_rspec_macos_page.inja"), wxNOT_FOUND) << log.Text();
}

TEST(NewProjectAppType, OnlyAppiumWithAnIosPackageIsIos)
{
    // The type depends on an exact "Appium" and on the ending of the path, ".ipa" or ".app.zip",
    // both compared with their case. So "Shop.IPA" and a plain ".app" stay "WebApp".
    struct Case {
        const char* test;
        const char* app;
        const char* type;
    } cases[] = {
        {"Appium", "/apps/Shop.ipa", "iOS"},
        {"Appium", "/apps/Shop.app.zip", "iOS"},
        {"Appium", "/apps/Shop.app", "WebApp"},
        {"Appium", "com.example.shop", "WebApp"},
        {"Appium", "/apps/Shop.IPA", "WebApp"},
        {"appium", "/apps/Shop.ipa", "WebApp"},
        {"Watir", "/apps/Shop.ipa", "WebApp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NewProjectAppType(c.test, c.app), c.type) << c.test << " " << c.app;
}

TEST(CreateNewProject, WritesTheProjectFileOnlyWithoutSkeleton)
{
    TempDir dir;
    const wxString path = dir.wfile("shop.tpr");
    wxString error;
    ASSERT_TRUE(CreateNewProject("Shop", path, "Watir", "Cucumber", "https://shop.example.com", 0, false, false,
                                 &error))
        << error;
    EXPECT_EQ(FilesBelow(dir.path()), std::set<std::string>{"shop.tpr"});

    const std::string xml = ReadBytes(dir.file("shop.tpr"));
    // The folder for pages is not written to the file. The value "pages" checked further down is
    // therefore what Project supplies on loading when the entry is absent.
    EXPECT_EQ(xml.find("pages_dir"), std::string::npos);

    // Reads the file back through Project, so writing and loading are checked against each other.
    Project project(path);
    EXPECT_EQ(project.name, "Shop");
    EXPECT_EQ(project.testFramework, "Watir");
    EXPECT_EQ(project.syntaxFramework, "Cucumber");
    EXPECT_EQ(project.appType, "WebApp");
    EXPECT_EQ(project.defaultBrowser, "Chrome");
    EXPECT_EQ(project.excludeFilesText, "features/tmp_syntax_check.feature");
    ASSERT_EQ(project.environments.size(), 1u);
    EXPECT_EQ(project.environments[0].name, "Test");
    EXPECT_EQ(project.environments[0].baseUrl, "https://shop.example.com");
    EXPECT_FALSE(project.environments[0].isDefault);
    EXPECT_EQ(project.environments[0].pagesDir, "pages");
    // The project stores the template with its placeholders, not a rendered text, so that it can
    // be filled in later for each new file.
    EXPECT_EQ(ToUtf8(project.specTemplate), TemplateText("cucumber_feature.inja"));
    EXPECT_EQ(ToUtf8(project.pageTemplate), TemplateText("watir_rspec_page.inja"));
    EXPECT_FALSE(project.specTemplate.empty());
}

TEST(CreateNewProject, AppiumIosAndUnknownFramework)
{
    TempDir dir;
    ASSERT_TRUE(CreateNewProject("Mobile", dir.wfile("m.tpr"), "Appium", "RSpec", "/apps/Shop.ipa", 0, true, false));
    Project appium(dir.wfile("m.tpr"));
    EXPECT_EQ(appium.appType, "iOS");
    EXPECT_EQ(ToUtf8(appium.specTemplate), TemplateText("appium_rspec_ios_spec.inja"));
    // Loading turns the exclusion text into a list of full paths below the project file's folder.
    ASSERT_EQ(appium.excludeFiles.size(), 1u);
    EXPECT_EQ(appium.excludeFiles[0], dir.wfile("features/tmp_syntax_check.feature"));

    // An unknown syntax framework does not stop the project from being created. Its name is kept
    // as typed, and the templates and exclusions stay empty.
    ASSERT_TRUE(CreateNewProject("Odd", dir.wfile("o.tpr"), "Selenium", "pytest", "u", 0, false, false));
    Project odd(dir.wfile("o.tpr"));
    EXPECT_EQ(odd.syntaxFramework, "pytest");
    EXPECT_TRUE(odd.specTemplate.empty());
    EXPECT_TRUE(odd.pageTemplate.empty());
    EXPECT_TRUE(odd.excludeFilesText.empty());
}

TEST(CreateNewProject, ReportsAProjectFileThatCannotBeWritten)
{
    TempDir dir;
    wxString error;
    // The folder "missing" does not exist, and creating the project must not make it, even with
    // the skeleton asked for.
    EXPECT_FALSE(CreateNewProject("X", dir.wfile("missing/x.tpr"), "Selenium", "RSpec", "u", 1, false, false, &error));
    EXPECT_FALSE(error.empty());
    // No skeleton for a project that does not exist.
    EXPECT_FALSE(wxFileName::DirExists(dir.wfile("missing")));
}

// The whole skeleton is rendered before anything is written: a template
// error leaves no project file, no folder and no half of a skeleton.
TEST(CreateNewProject, TemplateErrorReachesCallerBeforeAnythingIsWritten)
{
    ScopedResources res;
    // This template is valid and the next one uses an unknown variable. If files were written as
    // soon as each was rendered, the spec could be left behind.
    res.Write("selenium_rspec_spec.inja", "describe \"{{ TEST_SUITE }}\" do\nend");
    res.Write("selenium_rspec_abstract_page.inja", "class AbstractPage\n  {{ NO_SUCH_MEMBER }}\nend");
    TempDir dir;
    EXPECT_THROW(CreateNewProject("P", dir.wfile("p.tpr"), "Selenium", "RSpec", "u", 1, false, false), TemplateError);
    // An empty listing also rules out empty folders, which a list of files alone would not show.
    EXPECT_EQ(EntriesBelow(dir.path()), "");
}

// A skeleton file that is already there, hidden or not, a link too, is never
// replaced: the project is refused naming it and nothing is written.
TEST(CreateNewProject, RefusesWhenASkeletonFileIsAlreadyThere)
{
    const struct {
        const char* test;
        const char* syntax;
        const char* taken; // made first, holding "mine"; "@" first: a dangling link
    } cases[] = {
        {"Selenium", "Mocha", ".mocharc.js"},
        {"Selenium", "RSpec", ".rspec"},
        {"Playwright", "Pytest", "conftest.py"},
        {"Selenium", "Cucumber", "@features/support/env.rb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.taken);
        TempDir dir;
        MakeDirs(dir.file(".git/refs"));
        // A folder that already holds a repository is realistic, and its entries must survive a
        // refusal as well.
        WriteBytes(dir.file(".git/HEAD"), "ref: refs/heads/main\n");
        const bool link = c.taken[0] == '@';
        // Adding 1 to the pointer skips the "@" marker: "@features/support/env.rb" becomes
        // "features/support/env.rb".
        const std::string taken = dir.file(c.taken + (link ? 1 : 0));
        MakeDirs(taken.substr(0, taken.rfind('/')));
        // The target is never created. A check that follows links would see nothing at this path,
        // so the link itself has to be noticed.
        if (link)
            ASSERT_EQ(symlink(dir.file("nowhere").c_str(), taken.c_str()), 0);
        else
            WriteBytes(taken, "mine\n");
        const std::string before = EntriesBelow(dir.path());

        wxString error;
        EXPECT_FALSE(CreateNewProject("Shop", dir.wfile("shop.tpr"), c.test, c.syntax, "http://localhost/", 1, false,
                                      false, &error));
        // The message quotes the full path of the entry in the way, so the user can tell which
        // file to move.
        EXPECT_NE(error.Find("'" + FromUtf8(taken) + "'"), wxNOT_FOUND) << ToUtf8(error);
        EXPECT_EQ(EntriesBelow(dir.path()), before);
        // The listing compares only names and kinds, so the content is checked here. A dangling
        // link has no content to read.
        if (!link) {
            EXPECT_EQ(ReadBytes(taken), "mine\n");
        }
    }
}

// An entry where a skeleton folder goes is found before anything is
// written, and the project file is not written either.
TEST(CreateNewProject, AFileWhereAFolderGoesIsRefusedBeforeAnythingIsWritten)
{
    TempDir dir;
    // RSpec needs a folder called "spec", and a plain file now occupies that name.
    WriteBytes(dir.file("spec"), "a file where the spec folder goes\n");
    const std::string before = EntriesBelow(dir.path());
    wxString error;
    EXPECT_FALSE(
        CreateNewProject("Shop", dir.wfile("shop.tpr"), "Selenium", "RSpec", "http://localhost/", 1, false, false, &error));
    EXPECT_NE(error.Find("'" + dir.wfile("spec") + "'"), wxNOT_FOUND) << ToUtf8(error);
    EXPECT_NE(error.Find("is not a folder"), wxNOT_FOUND) << ToUtf8(error);
    EXPECT_EQ(EntriesBelow(dir.path()), before);

    // ScaffoldNewProject alone answers the same way.
    EXPECT_FALSE(ScaffoldNewProject(dir.wpath(), "Selenium", "RSpec", "u", false, false, &error));
    // Compared again because ScaffoldNewProject was called directly this time, so its own check
    // has to come before its first write.
    EXPECT_EQ(EntriesBelow(dir.path()), before);
}

// A skeleton folder that is a symbolic link (into another project, or even
// elsewhere in this one) is refused naming it: nothing is written through
// it, nor anywhere else. A project folder reached through a link is the
// user's choice and works as any other.
TEST(CreateNewProject, ASkeletonFolderThatIsALinkIsRefused)
{
    // The first row has no link among the skeleton folders and shows that the linked project
    // folder alone is no obstacle. The last row points inside the same project and is refused all
    // the same.
    const struct {
        const char* test;
        const char* syntax;
        const char* link;   // in the new project's folder, empty: none
        const char* target; // relative to the temporary folder
        bool created;
    } rows[] = {
        {"Selenium", "RSpec", "", "", true},
        {"Selenium", "RSpec", "spec", "other/spec", false},
        {"Selenium", "RSpec", "pages", "other/pages", false},
        {"Selenium", "Cucumber", "features", "other/features", false},
        {"Playwright", "Pytest", "tests", "other/tests", false},
        {"Selenium", "Mocha", "spec", "shop/lib", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.syntax) + " " + row.link);
        TempDir dir;
        // "shop/lib" also creates "shop" itself, which the link "chosen" needs as its target.
        for (const char* folder : {"other/spec", "other/pages", "other/features", "other/tests", "shop/lib"})
            MakeDirs(dir.file(folder));
        WriteBytes(dir.file("other/other.tpr"), "<project><name>other</name></project>\n");
        // The project folder is chosen through a link of its own.
        ASSERT_EQ(symlink(dir.file("shop").c_str(), dir.file("chosen").c_str()), 0);
        if (*row.link)
            ASSERT_EQ(symlink(dir.file(row.target).c_str(), dir.file(std::string("shop/") + row.link).c_str()), 0);
        const std::string before = EntriesBelow(dir.path());

        wxString error;
        const bool made = CreateNewProject("Shop", dir.wfile("chosen/shop.tpr"), row.test, row.syntax,
                                           "http://localhost/", 1, false, false, &error);
        EXPECT_EQ(made, row.created) << ToUtf8(error);
        // The listing is written out in full: the four folders must stay empty and the other
        // project's file must stay the only one.
        EXPECT_EQ(EntriesBelow(dir.file("other")), "./features d\n./other.tpr f\n./pages d\n./spec d\n./tests d\n");
        if (row.created) {
            // Written through "chosen", the files have to appear in the real folder "shop".
            EXPECT_TRUE(wxFileExists(dir.wfile("shop/spec/new_spec.rb")));
            EXPECT_TRUE(wxFileExists(dir.wfile("shop/shop.tpr")));
            continue;
        }
        // The path is named through "chosen", as it was passed in, and not with that link
        // resolved.
        EXPECT_NE(error.Find("'" + dir.wfile("chosen/") + row.link + "' is a symbolic link"), wxNOT_FOUND)
            << ToUtf8(error);
        EXPECT_EQ(EntriesBelow(dir.path()), before);
    }
}

TEST(ScaffoldNewProject, RSpecSeleniumCommonFilesAndValidRuby)
{
    TempDir dir;
    // Contains quotes, a backslash directly before a line feed, and a Ruby interpolation that
    // would exit with code 3 if it were evaluated.
    const wxString hostileUrl = wxString::FromUTF8("https://shop.example.com/?a='1'\\\n#{exit 3}");
    {
        // The inner block ends the capture before the checks below, so that it covers only the
        // creation.
        LogCapture log;
        ASSERT_TRUE(CreateNewProject("Shop", dir.wfile("shop.tpr"), "Selenium", "RSpec", hostileUrl, 1, true, true));
        EXPECT_EQ(log.Text(), "");
    }
    const std::set<std::string> expected = {
        "shop.tpr", "kelvorant.rake", "kelvorant_rspec_formatter.rb", "brenmoor_utils.rb", "Rakefile", ".rspec",
        "spec/spec_helper.rb", "spec/new_spec.rb", "load_test_helper.rb", "test_helper.rb",
        "pages/abstract_page.rb"};
    // The whole set is compared, so an additional file fails the test as well as a missing one.
    EXPECT_EQ(FilesBelow(dir.path()), expected);
    // These folders hold no files and therefore do not appear in the set above.
    for (const char* folder : {"features", "features/step_definitions", "features/support"})
        EXPECT_TRUE(wxFileName::DirExists(dir.wfile(folder))) << folder;
    // The Rakefile is copied as it stands, without being rendered.
    EXPECT_EQ(ReadBytes(dir.file("Rakefile")), TemplateText("Rakefile"));

    // With the load-testing helper the new spec is the load spec.
    EXPECT_EQ(ReadBytes(dir.file("spec/new_spec.rb")),
              ToUtf8(RenderTemplateFile("selenium_rspec_load_spec.inja", NewProjectTemplateData(hostileUrl))) + "\n");
    const std::string helper = ReadBytes(dir.file("test_helper.rb"));
    // In the file each single quote is written as \' and the backslash is doubled. The line feed
    // and "#{exit 3}" are unchanged, because neither is special in a single-quoted literal.
    EXPECT_NE(helper.find("'https://shop.example.com/?a=\\'1\\'\\\\\n#{exit 3}'"), std::string::npos);
    // "ruby -c" only parses a file and does not run it, so the helpers' own requirements need not
    // be installed.
    for (const char* file : {"test_helper.rb", "spec/new_spec.rb", "pages/abstract_page.rb", "load_test_helper.rb",
                             "kelvorant.rake", "kelvorant_rspec_formatter.rb", "brenmoor_utils.rb", "Rakefile",
                             "spec/spec_helper.rb"})
        EXPECT_EQ(CheckSyntax("ruby -c", dir.file(file)), 0) << file;
}

TEST(ScaffoldNewProject, ExistingFoldersAreKeptWithoutLogEntries)
{
    TempDir dir;
    MakeDirs(dir.file("pages"));
    MakeDirs(dir.file("spec"));
    WriteBytes(dir.file("pages/login_page.rb"), "class LoginPage\nend\n");
    LogCapture log;
    ScaffoldNewProject(dir.wpath(), "Selenium", "RSpec", "u", false, false);
    // Folders that were there before are an expected case and must not lead to a message in the
    // log.
    EXPECT_EQ(log.Text(), "");
    // Files already in a kept folder stay untouched, and the new spec is placed beside them.
    EXPECT_EQ(ReadBytes(dir.file("pages/login_page.rb")), "class LoginPage\nend\n");
    EXPECT_TRUE(wxFileName::FileExists(dir.wfile("spec/new_spec.rb")));
    EXPECT_FALSE(wxFileName::FileExists(dir.wfile("load_test_helper.rb")));
}

TEST(ScaffoldNewProject, DispatchesByFrameworkAndWritesValidFirstTests)
{
    struct Case {
        const char* test;
        const char* syntax;
        const char* app;
        const char* file;     // the first test the framework's scaffold writes
        const char* checker;  // syntax check, empty for none
        const char* notThere; // a file of another framework
    } cases[] = {
        {"Watir", "RSpec", "u", "spec/new_spec.rb", "ruby -c", "package.json"},
        {"Appium", "RSpec", "/a/Shop.ipa", "spec/new_spec.rb", "ruby -c", "tests"},
        {"Appium", "RSpec", "/a/Shop.app", "spec/new_spec.rb", "ruby -c", "features"},
        {"API", "RSpec", "u", "spec/spec_helper.rb", "ruby -c", "spec/new_spec.rb"},
        {"Selenium", "Cucumber", "u", "features/new.feature", "", "spec"},
        {"Selenium", "Mocha", "u", "spec/new_spec.js", "node --check", "tests"},
        {"Playwright", "Mocha", "u", "spec/new_spec.js", "node --check", "features"},
        {"Selenium", "Pytest", "u", "tests/new_test.py", "python3 -m py_compile", "spec"},
        {"Playwright", "PyTest", "u", "tests/new_test.py", "python3 -m py_compile", "spec"},
        {"Playwright", "PlaywrightTest", "u", "tests/new.spec.ts", "", "spec"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string label = std::string(c.test) + "/" + c.syntax + " " + c.app;
        ScaffoldNewProject(dir.wpath(), c.test, c.syntax, c.app, false, false);
        EXPECT_TRUE(wxFileName::FileExists(dir.wfile("kelvorant.rake"))) << label;
        EXPECT_TRUE(wxFileName::DirExists(dir.wfile("pages"))) << label;
        // Stops the test here if the file is missing, since the checks after it read its content.
        ASSERT_TRUE(wxFileName::FileExists(dir.wfile(c.file))) << label;
        // The column holds files as well as folders, such as "package.json" and "tests", so both
        // kinds are looked for.
        EXPECT_FALSE(wxFileExists(dir.wfile(c.notThere)) || wxDirExists(dir.wfile(c.notThere))) << label;
        const std::string text = ReadBytes(dir.file(c.file));
        // A remaining "{{" would mean that a template was copied without being rendered.
        EXPECT_EQ(text.find("{{"), std::string::npos) << label;
        if (*c.checker) {
            EXPECT_EQ(CheckSyntax(c.checker, dir.file(c.file)), 0) << label;
        }
    }
}

TEST(ScaffoldNewProject, UnknownSyntaxFrameworkWritesOnlyTheCommonStart)
{
    TempDir dir;
    testing::internal::CaptureStdout();
    ScaffoldNewProject(dir.wpath(), "Selenium", "pytest", "u", true, true);
    // The whole output is compared, so this must be the only line printed.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Framework not supported: pytest\n");
    // Both flags are on, yet their files are not written: an unknown framework ends the scaffold
    // after the common part.
    EXPECT_EQ(FilesBelow(dir.path()), (std::set<std::string>{"kelvorant.rake"}));
    EXPECT_TRUE(wxFileName::DirExists(dir.wfile("pages")));
}

TEST(TestHelperRule, ShortRenderingFallsBackToTheUnrenderedTemplate)
{
    ScopedResources res;
    res.Write("helper.inja", "url = '{{ BASE_URL }}' {{ OTHER }}");
    const std::string warning = "[WARN] failed to generate inja template, use alternative ...\n";
    // The limit lies between 10 and 11 characters: "0123456789" counts as a failed rendering,
    // while "0123456789A" is kept as it is. The fallback fills in only BASE_URL in the raw
    // template, which is why "{{ OTHER }}" remains.
    struct Case {
        const char* rendered;
        const char* written;
        bool warns;
    } cases[] = {
        {"0123456789", "url = 'it\\'s' {{ OTHER }}", true},
        {"", "url = 'it\\'s' {{ OTHER }}", true},
        {"0123456789A", "0123456789A", false},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        // The URL is passed in already escaped, as the fallback puts it between the template's
        // single quotes unchanged.
        const wxString out = ApplyTestHelperRule(c.rendered, "helper.inja", EscapeForRubySingleQuotedLiteral("it's"));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.warns ? warning : "") << c.rendered;
        EXPECT_EQ(out, c.written) << c.rendered;
    }
}

TEST(TestHelperRule, MissingHelperTemplateLeavesAWarningAndALineFeed)
{
    ScopedResources res;
    // Only the spec and the abstract page are provided, so every other template, the test helper's
    // included, is missing.
    res.Write("selenium_rspec_spec.inja", "describe \"x\" do\nend");
    res.Write("selenium_rspec_abstract_page.inja", "class AbstractPage\nend");
    TempDir dir;
    testing::internal::CaptureStdout();
    ScaffoldNewProject(dir.wpath(), "Selenium", "RSpec", "u", false, false);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(
                  "[WARN] failed to generate inja template, use alternative ...\n"),
              std::string::npos);
    // The missing template renders to an empty text, which is short enough for the fallback. The
    // fallback reads the same missing file and gets nothing either, so only the line feed added on
    // writing remains.
    EXPECT_EQ(ReadBytes(dir.file("test_helper.rb")), "\n");
    // The other files are still written after the helper's warning.
    EXPECT_EQ(ReadBytes(dir.file("spec/new_spec.rb")), "describe \"x\" do\nend\n");
}

TEST(ProjectTemplates, RenderPageTemplateFillsTheClassName)
{
    Project project;
    // Only the form with one blank on either side is filled in, at both places where it occurs.
    // "{{PAGE_NAME}}" without blanks is left as it is.
    project.SetPageTemplate("class {{ PAGE_NAME }} < AbstractPage\n# {{PAGE_NAME}}\nend {{ PAGE_NAME }}");
    // The file name loses ".rb" or ".py", and its parts between underscores are capitalised and
    // joined. ".rb" is removed wherever it stands: "my.rbx_page" becomes "myx_page" and then
    // "MyxPage". The empty part before a leading underscore adds nothing.
    struct Case {
        const char* page;
        const char* klass;
    } cases[] = {
        {"login_page.rb", "LoginPage"},
        {"login_page", "LoginPage"},
        {"shopping_cart_page.py", "ShoppingCartPage"},
        {"my.rbx_page", "MyxPage"},
        {"_home_page.rb", "HomePage"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(project.RenderPageTemplate(c.page),
                  wxString("class ") + c.klass + " < AbstractPage\n# {{PAGE_NAME}}\nend " + c.klass)
            << c.page;
}

TEST(ProjectTemplates, SetTemplateNormalisesOnlyCrLfAndOnlyItsOwnTemplate)
{
    Project project;
    project.SetSpecTemplate("spec\r\nbody\r\n");
    // Has a normal line end, a lone carriage return and a doubled one. Each \r\n becomes \n in a
    // single pass, so "\r\r\n" turns into "\r\n" and is not shortened again.
    project.SetPageTemplate("a\r\nb\rc\r\r\n");
    EXPECT_EQ(project.specTemplate, "spec\nbody\n");
    EXPECT_EQ(project.pageTemplate, "a\nb\rc\r\n");
    project.SetPageTemplate("page");
    EXPECT_EQ(project.specTemplate, "spec\nbody\n");
}
