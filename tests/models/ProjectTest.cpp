/*
 * Checks how Project reads its XML project file, writes it back and works out values such as
 * folders, exclude lists, the helper file and the test executor. Constructing a Project on a path
 * already loads the file, so the file tests write bytes into a TempDir first, construct, then
 * inspect the fields, GetLoadError() or the bytes left by Save(). A second Project on the same
 * path shows what really reached the disk. Passwords go to a separate SecretStore file whose path
 * does not come from the TempDir, so the tests that save or corrupt it share that state.
 */
#include "models/Project.h"

#include "executors/TestExecutor.h"
#include "helpers/files/SecretStore.h"
#include "helpers/text/Utf8.h"
#include "models/ProjectTemplates.h"
#include "models/Workspace.h"
#include "support/TestSupport.h"

#include <git2.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/filename.h>
#include <cstdio>

using testsupport::MakeDirs;
using testsupport::ReadBytes;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// Element order, indentation and escaping here must match what Project writes, byte for byte,
// because RoundTripKeepsEverySetting compares the saved file with this text. The content covers
// escaped characters, a non-ASCII name, templates with line breaks and an entry without pages_dir.
// The password stays empty because a saved file never carries one.
const char* const kFullProject =
    "<project>\n"
    "    <name>Shop &amp; Co</name>\n"
    "    <app_type>MobileApp</app_type>\n"
    "    <default_browser>Firefox</default_browser>\n"
    "    <test_framework>Playwright</test_framework>\n"
    "    <syntax_framework>Mocha</syntax_framework>\n"
    "    <environments>\n"
    "        <entry name=\"Test\" default=\"true\">\n"
    "            <base_url>https://test.example.com/?a=1&amp;b=2</base_url>\n"
    "        </entry>\n"
    "        <entry name=\"Live \xC3\xBC\" default=\"false\">\n"
    "            <base_url>https://example.com</base_url>\n"
    "            <pages_dir>web_pages</pages_dir>\n"
    "        </entry>\n"
    "    </environments>\n"
    "    <exclude_dirs>tmp;logs</exclude_dirs>\n"
    "    <exclude_files>*.log;notes/a?.txt</exclude_files>\n"
    "    <spec_template>describe \"&lt;name&gt;\" do\n"
    "  it 'works' do\n"
    "  end\n"
    "end</spec_template>\n"
    "    <page_template>class {{ name }}Page\n"
    "end</page_template>\n"
    "    <integration>\n"
    "        <jira url=\"https://jira.example.com\" username=\"tester\" password=\"\"/>\n"
    "    </integration>\n"
    "</project>\n";

// The settings a project file carries, for whole-record comparison.
struct Settings {
    // A setting added here also has to go into operator== and SettingsOf, or a lost or altered
    // value would go unnoticed. The lists built from the exclude texts are left out, since the
    // texts determine them.
    wxString name, appType, testFramework, syntaxFramework, defaultBrowser, excludeDirsText,
        excludeFilesText, specTemplate, pageTemplate, jiraUrl, jiraUsername, jiraPassword;
    std::vector<ProjectEnvironment> environments;
    bool operator==(const Settings& o) const
    {
        return name == o.name && appType == o.appType && testFramework == o.testFramework &&
               syntaxFramework == o.syntaxFramework && defaultBrowser == o.defaultBrowser &&
               excludeDirsText == o.excludeDirsText && excludeFilesText == o.excludeFilesText &&
               specTemplate == o.specTemplate && pageTemplate == o.pageTemplate && jiraUrl == o.jiraUrl &&
               jiraUsername == o.jiraUsername && jiraPassword == o.jiraPassword &&
               environments == o.environments;
    }
};

// The values are matched to the members of Settings by position. Nearly all are wxString, so two
// swapped entries would still compile; keep the order of the declaration.
Settings SettingsOf(const Project& p)
{
    return {p.name, p.appType, p.testFramework, p.syntaxFramework, p.defaultBrowser, p.excludeDirsText,
            p.excludeFilesText, p.specTemplate, p.pageTemplate, p.jiraUrl, p.jiraUsername, p.jiraPassword,
            p.environments};
}

// The name is a parameter because it has no fixed default: it comes from the file's name element
// or, when that gives nothing, from the file name without its extension.
void ExpectDefaults(const Project& p, const wxString& name)
{
    EXPECT_EQ(p.name, name);
    EXPECT_EQ(p.appType, "WebApp");
    EXPECT_EQ(p.testFramework, "Selenium");
    EXPECT_EQ(p.syntaxFramework, "RSpec");
    EXPECT_EQ(p.defaultBrowser, "Chrome");
    EXPECT_TRUE(p.environments.empty());
    EXPECT_TRUE(p.excludeDirs.empty());
    EXPECT_TRUE(p.excludeFiles.empty());
}

// Gives an empty string both for a null repository and for one without a working directory, so "no
// repository" can be compared like any other expected value. libgit2 ends the directory with a
// slash, which the expected paths must include.
wxString WorkdirOf(git_repository* repo)
{
    const char* dir = repo ? git_repository_workdir(repo) : nullptr;
    return dir ? wxString::FromUTF8(dir) : wxString();
}

void GitInit(const std::string& dir)
{
    // Starting at -1 makes the check below fail if the command never sets an exit code.
    int code = -1;
    // The identity is passed with -c so the commit works on a machine where git has no user
    // configured. The directory stands in single quotes, so it must not contain one itself.
    RunCommand("git init -q -b main '" + dir + "' && cd '" + dir +
                   "' && git -c user.name=t -c user.email=t@example.com commit -q --allow-empty -m init",
               &code);
    // A fatal assertion in a helper returns only from the helper; the calling test is marked as
    // failed but keeps running.
    ASSERT_EQ(code, 0);
}

} // namespace

TEST(Project, MinimalFileGivesDefaults)
{
    TempDir dir;
    MakeDirs(dir.file("a"));
    WriteBytes(dir.file("a/shop.tpr"), "<project><name>Shop</name></project>");
    Project p(dir.wfile("a/shop.tpr"));
    ExpectDefaults(p, "Shop");
    EXPECT_EQ(p.projectDir, dir.wfile("a"));
    EXPECT_EQ(p.GetProjectDir(), dir.wfile("a"));
    // Fatal, because the next line dereferences the pointer.
    ASSERT_NE(p.GetWorkspace(), nullptr);
    EXPECT_EQ(p.GetWorkspace()->GetPath(), dir.wfile("a/shop.tws"));
    EXPECT_TRUE(p.GetLoadError().empty());
}

TEST(Project, ReadableVariants)
{
    // The entry count depends on position more than on element name. Reading starts at the first
    // "entry" and then takes the siblings after it whatever they are called, so entry, other,
    // entry gives 3, while other, entry gives 1. An empty name element falls back to "shop", but a
    // name that holds a child element reads as an empty string.
    struct Case { const char* what; const char* xml; const char* name; size_t environments; } cases[] = {
        {"empty name keeps the file name", "<project><name/></project>", "shop", 0},
        {"any root name", "<settings><name>Shop</name></settings>", "Shop", 0},
        {"declaration and comments", "<?xml version=\"1.0\"?><!-- c --><project><name>S</name></project>", "S", 0},
        {"name holding an element", "<project><name><b>x</b></name></project>", "", 0},
        {"entries and any following sibling",
         "<project><name>S</name><environments><entry name=\"a\"/><other name=\"b\"/><entry name=\"c\"/>"
         "</environments></project>", "S", 3},
        {"siblings before the first entry are skipped",
         "<project><name>S</name><environments><other/><entry name=\"a\"/></environments></project>", "S", 1},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteBytes(dir.file("shop.tpr"), c.xml);
        Project p(dir.wfile("shop.tpr"));
        EXPECT_TRUE(p.GetLoadError().empty()) << c.what;
        EXPECT_EQ(p.name, wxString::FromUTF8(c.name)) << c.what;
        EXPECT_EQ(p.environments.size(), c.environments) << c.what;
        EXPECT_EQ(p.appType, "WebApp") << c.what;
    }
}

TEST(Project, MalformedFilesKeepValuesAndSayWhy)
{
    // The binary case passes an explicit length because its first byte is zero, which would
    // otherwise end the string at once. The last case has a valid app_type and an entry but no
    // name, and still must end in plain defaults: a file is applied as a whole or not at all.
    struct Case { const char* what; std::string bytes; const char* reason; } cases[] = {
        {"not XML", "name = shop", "not well-formed"},
        {"empty file", "", "not well-formed"},
        {"unclosed element", "<project><name>Shop</name>", "not well-formed"},
        {"binary bytes", std::string("\x00\xff\xfe<project>", 11), "not well-formed"},
        {"no element", "<!-- only a comment -->", "no XML element"},
        {"no name element", "<project><app_type>X</app_type><environments><entry name=\"e\"/></environments></project>",
         "no \"name\""},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.file("shop.tpr");
        WriteBytes(path, c.bytes);
        Project fresh(dir.wfile("shop.tpr"));
        ExpectDefaults(fresh, "shop");
        // The message is searched for a fragment only, so its wording may change around the listed
        // reason.
        EXPECT_NE(fresh.GetLoadError().Find(c.reason), wxNOT_FOUND) << c.what << ": " << fresh.GetLoadError();
        EXPECT_NE(fresh.GetWorkspace(), nullptr) << c.what;

        // A read that fails changes nothing that was read before.
        WriteBytes(path, kFullProject);
        // This object loads a good file first and the bad bytes replace it afterwards, so the
        // reload has real values it could damage. With defaults on both sides a partial overwrite
        // could go unseen.
        Project p(dir.wfile("shop.tpr"));
        const Settings before = SettingsOf(p);
        WriteBytes(path, c.bytes);
        wxString error;
        EXPECT_FALSE(p.LoadProjectFile(&error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(SettingsOf(p) == before) << c.what;
    }
}

TEST(Project, SavingOverAnUnreadableFileKeepsACopy)
{
    TempDir dir;
    const std::string broken = "<project><name>Shop</name><environments>";
    WriteBytes(dir.file("shop.tpr"), broken);
    Project p(dir.wfile("shop.tpr"));
    ASSERT_FALSE(p.GetLoadError().empty());
    // Not unasked: the file stays as it is until the user agrees.
    EXPECT_FALSE(p.Save());
    EXPECT_EQ(ReadBytes(dir.file("shop.tpr")), broken);
    ASSERT_TRUE(p.SaveProjectFile(ProjectSaveMode::ReplaceUnreadable).Ok());
    EXPECT_EQ(ReadBytes(dir.file("shop.tpr.bak")), broken);
    Project reread(dir.wfile("shop.tpr"));
    EXPECT_TRUE(reread.GetLoadError().empty());
}

TEST(Project, RoundTripKeepsEverySetting)
{
    TempDir dir;
    WriteBytes(dir.file("shop.tpr"), kFullProject);
    Project first(dir.wfile("shop.tpr"));
    ASSERT_TRUE(first.GetLoadError().empty()) << first.GetLoadError();
    EXPECT_EQ(first.name, "Shop & Co");
    // Line breaks and leading spaces inside the element are part of the template and must survive
    // unchanged; only the entities are decoded.
    EXPECT_EQ(first.specTemplate, "describe \"<name>\" do\n  it 'works' do\n  end\nend");
    ASSERT_EQ(first.environments.size(), 2u);
    EXPECT_TRUE(first.environments[0].isDefault);
    // The first entry has no pages_dir element, so "pages" comes from the default and not from the
    // file. Saving must not write it out, or the byte comparison below would fail.
    EXPECT_EQ(first.environments[0].pagesDir, "pages");
    // Decoded explicitly as UTF-8, since a plain narrow literal would be converted using the
    // current locale.
    EXPECT_EQ(first.environments[1].name, wxString::FromUTF8("Live \xC3\xBC"));
    EXPECT_EQ(first.environments[1].pagesDir, "web_pages");
    EXPECT_EQ(first.excludeFiles.size(), 2u);

    ASSERT_TRUE(first.Save());
    // The writer's layout is the fixture's, so the file comes back unchanged.
    EXPECT_EQ(ReadBytes(dir.file("shop.tpr")), kFullProject);
    Project second(dir.wfile("shop.tpr"));
    EXPECT_TRUE(SettingsOf(second) == SettingsOf(first));
}

// Pins how odd attributes are read: "TRUE" does not count as true because the match is
// case-sensitive, and the id "x" is not a number and becomes 0. An absent pages_dir gives the
// default, while an empty one stays empty in the field.
TEST(Project, EnvironmentAttributes)
{
    TempDir dir;
    WriteBytes(dir.file("shop.tpr"),
               "<project><name>S</name><environments>"
               "<entry name=\"a\" default=\"TRUE\" id=\"x\"><base_url>u</base_url></entry>"
               "<entry name=\"b\" default=\"true\" id=\"7\"><pages_dir/></entry>"
               "<entry><pages_dir>pages</pages_dir></entry>"
               "</environments></project>");
    Project p(dir.wfile("shop.tpr"));
    ASSERT_EQ(p.environments.size(), 3u);
    EXPECT_FALSE(p.environments[0].isDefault);
    EXPECT_EQ(p.environments[0].id, 0);
    EXPECT_EQ(p.environments[0].baseUrl, "u");
    EXPECT_TRUE(p.environments[1].isDefault);
    EXPECT_EQ(p.environments[1].id, 7);
    EXPECT_EQ(p.environments[1].baseUrl, "");
    EXPECT_EQ(p.environments[1].pagesDir, "");
    // The field stays empty so that it can be written back as it was; the fallback to the default
    // folder happens only when the path is asked for.
    EXPECT_EQ(p.GetPagesDir(p.environments[1]), dir.wfile("pages"));
    EXPECT_EQ(p.environments[2].name, "");

    // An edit of another setting leaves the entries' bytes as they are.
    const std::string read = ReadBytes(dir.file("shop.tpr"));
    p.defaultBrowser = "Firefox";
    ASSERT_TRUE(p.Save());
    // The expected text is the original plus one inserted element. This also shows that settings
    // missing from the file and still at their defaults, such as app_type, are not added by a
    // save.
    std::string expected = read;
    expected.insert(expected.find("<environments>"), "<default_browser>Firefox</default_browser>");
    EXPECT_EQ(ReadBytes(dir.file("shop.tpr")), expected);
    // A new entry carries no id, and no folder when it is the default one.
    ProjectEnvironment added;
    added.name = "c";
    added.baseUrl = "w";
    p.environments.push_back(added);
    ASSERT_TRUE(p.Save());
    const std::string saved = ReadBytes(dir.file("shop.tpr"));
    // Only the new entry is inserted, so the older entries keep their original attributes,
    // including the unparsable id "x" that was read as 0.
    expected.insert(expected.find("</environments>"),
                    "<entry name=\"c\" default=\"false\"><base_url>w</base_url></entry>");
    EXPECT_EQ(saved, expected);
    Project again(dir.wfile("shop.tpr"));
    ASSERT_EQ(again.environments.size(), 4u);
    EXPECT_EQ(again.environments[1].id, 7);
    EXPECT_EQ(again.environments[3].id, 0);
    EXPECT_EQ(again.environments[3].pagesDir, "pages");
}

// Covers a project saved before any file exists. The elements are written even when empty, and the
// templates use a start and end tag pair where environments is self-closing, so the search strings
// are exact.
TEST(Project, EmptySettingsAreWrittenAsEmptyElements)
{
    TempDir dir;
    Project p(dir.wfile("new.tpr"));  // no file yet: a project being created
    EXPECT_EQ(p.GetWorkspace(), nullptr);
    EXPECT_EQ(p.GetRepository(), nullptr);
    ASSERT_TRUE(p.Save());
    const std::string saved = ReadBytes(dir.file("new.tpr"));
    for (const char* element : {"<spec_template></spec_template>", "<environments/>",
                                "<jira url=\"\" username=\"\" password=\"\"/>", "<name>new</name>"})
        EXPECT_NE(saved.find(element), std::string::npos) << element << " in\n" << saved;
    Project again(dir.wfile("new.tpr"));
    EXPECT_TRUE(again.GetLoadError().empty());
    EXPECT_EQ(again.specTemplate, "");
    EXPECT_EQ(again.name, "new");
}

TEST(Project, ExcludeLists)
{
    // Empty pieces are dropped, so ";tmp;;logs" gives two paths. The one-character text "a" gives
    // none, yet the one-character piece "c" in "a/b;c" is kept.
    struct Case { const char* text; std::vector<const char*> expected; } cases[] = {
        {";tmp;;logs", {"/p/tmp", "/p/logs"}},
        {"a", {}},
        {"", {}},
        {" b", {"/p/ b"}},             // pieces are not trimmed
        {"a/b;c", {"/p/a/b", "/p/c"}},
    };
    for (const auto& c : cases) {
        Project p;
        p.projectDir = "/p";
        // Both lists are built from projectDir and these texts, so all three must be set before
        // the update calls. The same text serves both because the two lists follow the same
        // splitting rules.
        p.excludeDirsText = c.text;
        p.excludeFilesText = c.text;
        p.UpdateExcludeDirs();
        p.UpdateExcludeFiles();
        wxArrayString expected;
        for (const char* e : c.expected)
            expected.Add(e);
        EXPECT_EQ(p.excludeDirs, expected) << c.text;
        EXPECT_EQ(p.excludeFiles, expected) << c.text;
    }
}

TEST(Project, ExcludeListsOfANewProjectUseItsFolder)
{
    // Before the file exists the folder is not set: the file's folder serves.
    Project p("/nowhere/shop/shop.tpr");
    p.excludeDirsText = "tmp";
    p.UpdateExcludeDirs();
    ASSERT_EQ(p.excludeDirs.size(), 1u);
    EXPECT_EQ(p.excludeDirs[0], "/nowhere/shop/tmp");
}

TEST(Project, PagesDir)
{
    Project p;
    p.projectDir = "/p";
    ProjectEnvironment env;
    EXPECT_EQ(p.GetPagesDir(env), "/p/pages");
    // A new environment starts with the default folder name, so the empty value has to be set by
    // hand to reach the fallback.
    env.pagesDir = "";
    EXPECT_EQ(p.GetPagesDir(env), "/p/pages");
    env.pagesDir = "web/pages";
    EXPECT_EQ(p.GetPagesDir(env), "/p/web/pages");
}

TEST(Project, DefaultHelperFile)
{
    // A lone helper is taken wherever it lies, as with lib/a_helper.js. Among several, the one
    // named test_helper is preferred even when listed second. With none, a conventional path is
    // built for the framework, whether or not that file exists. "rspec" shows that lower case is
    // accepted here, unlike "pytest" in the executor test.
    struct Case { const char* framework; std::vector<const char*> helpers; const char* expected; } cases[] = {
        {"Mocha", {"/p/lib/a_helper.js"}, "/p/lib/a_helper.js"},
        {"Mocha", {"/p/x_helper.js", "/p/test_helper.js"}, "/p/test_helper.js"},
        {"Mocha", {}, "/p/test_helper.js"},
        {"RSpec", {}, "/p/test_helper.rb"},
        {"rspec", {"/p/test_helper.rb"}, "/p/test_helper.rb"},
        {"PyTest", {}, "/p/test/test_helper.py"},
        {"Cucumber", {}, "/p/features/support/step_helper.rb"},
        {"Jest", {"/p/x_helper.js"}, ""},   // unknown framework: nothing to change
    };
    for (const auto& c : cases) {
        Project p("/p/shop.tpr");
        p.syntaxFramework = c.framework;
        for (const char* h : c.helpers)
            p.helperFiles.Add(h);
        EXPECT_EQ(p.DefaultHelperFile(), c.expected) << c.framework;
    }
}

// Executors are shared instances, so comparing addresses is enough to tell which was chosen.
// "PlaywrightTest" in either field selects the npx executor, whereas "Playwright" as test
// framework does not override Cucumber. "PyTest" and "Pytest" are both recognised, but lower-case
// "pytest" falls through to the RSpec executor.
TEST(Project, TestExecutor)
{
    struct Case { const char* syntax; const char* test; const TestExecutor* expected; } cases[] = {
        {"Cucumber", "Playwright", &CucumberExecutor::Instance()},
        {"PyTest", "Selenium", &PytestExecutor::Instance()},
        {"Pytest", "Selenium", &PytestExecutor::Instance()},
        {"pytest", "Selenium", &RspecExecutor::Instance()},
        {"Mocha", "Selenium", &MochaExecutor::Instance()},
        {"PlaywrightTest", "Playwright", &NpxPlaywrightExecutor::Instance()},
        {"RSpec", "PlaywrightTest", &NpxPlaywrightExecutor::Instance()},
        {"RSpec", "Selenium", &RspecExecutor::Instance()},
    };
    for (const auto& c : cases) {
        Project p;
        p.syntaxFramework = c.syntax;
        p.testFramework = c.test;
        EXPECT_EQ(&ExecutorForProject(p), c.expected) << c.syntax << " / " << c.test;
        // IsPlaywrightTestProject() and the executor choice must agree for each pair, so the
        // expected flag is derived from the expected executor.
        EXPECT_EQ(p.IsPlaywrightTestProject(), c.expected == &NpxPlaywrightExecutor::Instance())
            << c.syntax << " / " << c.test;
    }
}

TEST(Project, PasswordStaysOutOfTheProjectFile)
{
    TempDir dir;
    const wxString path = dir.wfile("shop.tpr");
    {
        // The block ends this object's life before the file is read again, so the password found
        // later can only come from what was stored. It contains a double quote to check that the
        // store escapes and restores it.
        Project p(path);
        p.jiraUrl = "https://jira.example.com";
        p.jiraUsername = "tester";
        p.jiraPassword = "s3cr\"et";
        ASSERT_TRUE(p.Save());
    }
    const std::string saved = ReadBytes(dir.file("shop.tpr"));
    // Searches only for the part before the quote, so the check holds however a quote would have
    // been escaped in XML.
    EXPECT_EQ(saved.find("s3cr"), std::string::npos);
    EXPECT_NE(saved.find("password=\"\""), std::string::npos);

    Project reopened(path);
    EXPECT_EQ(reopened.jiraPassword, "s3cr\"et");

    struct stat st {};
    const SecretStore store;
    ASSERT_EQ(stat(store.GetPath().utf8_str(), &st), 0);
    // The mask keeps the permission bits alone; 0600 means the owner can read and write the store
    // and nobody else can do either.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // An entry is looked up by project path, tracker URL and user name together, which is why
    // changing the URL below finds no password.
    EXPECT_EQ(store.Get(path, "https://jira.example.com", "tester"), "s3cr\"et");

    // Pointing the file at another tracker must not hand it the secret.
    std::string moved = saved;
    // 16 is the length of "jira.example.com", so exactly the host name is swapped and the rest of
    // the file stays intact.
    moved.replace(moved.find("jira.example.com"), 16, "evil.example.org");
    WriteBytes(dir.file("shop.tpr"), moved);
    Project elsewhere(path);
    EXPECT_EQ(elsewhere.jiraPassword, "");

    // Clearing the password removes it from the store.
    reopened.jiraPassword.clear();
    ASSERT_TRUE(reopened.Save());
    Project cleared(path);
    EXPECT_EQ(cleared.jiraPassword, "");
}

// A password found in the project file itself is still accepted on load. The next save moves it to
// the store and blanks the attribute, so the final reload proves that it now comes from the store.
TEST(Project, PasswordInAnOlderFileMovesToTheStore)
{
    TempDir dir;
    WriteBytes(dir.file("shop.tpr"),
               "<project><name>S</name><integration>"
               "<jira url=\"https://j\" username=\"u\" password=\"old-secret\"/>"
               "</integration></project>");
    Project p(dir.wfile("shop.tpr"));
    EXPECT_EQ(p.jiraPassword, "old-secret");
    ASSERT_TRUE(p.Save());
    EXPECT_EQ(ReadBytes(dir.file("shop.tpr")).find("old-secret"), std::string::npos);
    Project again(dir.wfile("shop.tpr"));
    EXPECT_EQ(again.jiraPassword, "old-secret");
}

TEST(Project, SaveFailureIsReported)
{
    TempDir dir;
    // The folder "missing" is never created; Save() must report that and not create it silently.
    Project p(dir.wfile("missing/shop.tpr"));
    wxString error;
    EXPECT_FALSE(p.Save(&error));
    EXPECT_FALSE(error.empty());
}

TEST(Project, RepositoryAtTheFolderOrItsParent)
{
    TempDir dir;
    // Three separate trees: a repository at the project folder itself, one at its parent, and one
    // with no repository at either level.
    const std::string inRepo = dir.file("repo"), nested = dir.file("outer/sub"), none = dir.file("plain/sub");
    MakeDirs(inRepo);
    MakeDirs(nested);
    MakeDirs(none);
    GitInit(inRepo);
    GitInit(dir.file("outer"));
    // Two levels below a repository is too far: only the parent is tried.
    MakeDirs(dir.file("outer/sub/deeper"));

    struct Case { std::string folder; std::string workdir; } cases[] = {
        {inRepo, inRepo + "/"},
        {nested, dir.file("outer") + "/"},
        {none, ""},
        {dir.file("outer/sub/deeper"), ""},
    };
    for (const auto& c : cases) {
        WriteBytes(c.folder + "/shop.tpr", "<project><name>S</name></project>");
        Project p(wxString::FromUTF8(c.folder + "/shop.tpr"));
        EXPECT_EQ(WorkdirOf(p.GetRepository()), wxString::FromUTF8(c.workdir)) << c.folder;
    }
}

TEST(Project, UnreadableSecretStoreOnlyMattersToAPassword)
{
    TempDir dir;
    const std::string storePath = ToUtf8(SecretStore().GetPath());
    const std::string broken = "{ not the store";
    // Replaces the store shared with the password tests by text that cannot be parsed. Use only
    // non-fatal checks from here on, since a fatal one would skip the removal at the end.
    WriteBytes(storePath, broken);

    Project plain(dir.wfile("plain.tpr"));
    // A tracker URL without a password gives nothing to store, so the damaged store must not block
    // this save or the project creation below.
    plain.jiraUrl = "https://j";
    wxString error;
    EXPECT_TRUE(plain.Save(&error)) << error;
    MakeDirs(dir.file("shop"));
    EXPECT_TRUE(CreateNewProject("Shop", dir.wfile("shop/shop.tpr"), "Selenium", "RSpec", "https://s", 1, false,
                                 false, &error))
        << error;
    // The generated helper shows that creation ran on to its template files and did not stop once
    // the project file was written.
    EXPECT_TRUE(wxFileName::FileExists(dir.wfile("shop/spec/spec_helper.rb")));

    Project secret(dir.wfile("secret.tpr"));
    secret.jiraPassword = "pw";
    EXPECT_FALSE(secret.Save(&error));
    EXPECT_NE(error.Find("not valid"), wxNOT_FOUND) << error;
    // The failed save must leave the damaged store as it was, because overwriting it would lose
    // whatever other entries it still held.
    EXPECT_EQ(ReadBytes(storePath), broken);
    // Without this removal, later tests that save a password would meet the damaged store and
    // fail.
    std::remove(storePath.c_str());
}
