/*
 * Checks what is decided from a file's path alone or with a look at the disk: its kind, its icon,
 * its line comment prefix, and its relative and normalised forms. One table carries most of the
 * weight. Each row gives a path, the predicates that must hold and the kind, and the fixture turns
 * the row's path into a real one before the predicates run. A second test compares the names used
 * in the table with the list of predicates, so the two must be changed together. The icon tests
 * start from the kind strings instead and end at the PNG files on disk.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <unistd.h>
#include <wx/filefn.h>

#include "helpers/files/FileKinds.h"
#include "helpers/text/Utf8.h"
#include "support/TestSupport.h"

using testsupport::TempDir;

namespace {

using Predicate = bool (*)(const wxString&);

// Pairs each predicate with the name the table uses for it, so a failure can print the name and
// the table can hold plain strings. The list is a function-local static: it is built on the first
// call and lives until the program ends, which is why a reference can be returned. A new predicate
// needs an entry here and at least one row that expects it to hold.
const std::vector<std::pair<std::string, Predicate>>& AllPredicates()
{
    static const std::vector<std::pair<std::string, Predicate>> predicates = {
        {"Ruby", IsRubyFile},
        {"Python", IsPythonFile},
        {"JavaScript", IsJavaScriptFile},
        {"TypeScript", IsTypeScriptFile},
        {"Sql", IsSqlFile},
        {"Xml", IsXmlFile},
        {"Html", IsHtmlFile},
        {"Json", IsJsonFile},
        {"Feature", IsFeatureFile},
        {"RSpec", IsRSpecFile},
        {"Rake", IsRakeFile},
        {"RubyHelper", IsRubyHelperFile},
        {"RubyPage", IsRubyPageFile},
        {"JavaScriptPage", IsJavaScriptPageFile},
        {"PythonPage", IsPythonPageFile},
        {"Page", IsPageFile},
        {"PythonTest", IsPythonTestFile},
        {"JavaScriptTest", IsJavaScriptTestFile},
        {"TypeScriptTest", IsTypeScriptTestFile},
        {"Test", IsTestFile},
        {"DebuggingSpec", IsDebuggingSpecFile},
        {"DebuggingTest", IsDebuggingTestFile},
        {"RubyModel", IsRubyModelFile},
        {"StepDefinition", IsStepDefinitionFile},
        {"JavaScriptHelper", IsJavaScriptHelperFile},
        {"PythonHelper", IsPythonHelperFile},
    };
    return predicates;
}

// One row of the table. Leaving a predicate out of trueFor is a claim too: "/p/login_page.py" with
// Python, PythonPage and Page also says that PythonTest, Html and the rest return false. The kind
// is stated separately because it does not follow from the predicates: "/p/config.ru" satisfies
// none of them and still has the kind ".rb".
struct KindCase {
    std::string path;                // "{tmp}" stands for a real temporary folder
    std::set<std::string> trueFor;   // the predicates that hold; all others must not
    std::string kind;
};

// {tmp}/models and {tmp}/old_models exist; /nowhere/models does not.
const std::vector<KindCase> kCases = {
    {"", {}, "."},
    {"/p/login.rb", {"Ruby"}, ".rb"},
    {"/p/LOGIN.RB", {"Ruby"}, ".rb"},
    {"/p/Spec.RB", {"Ruby"}, ".rb"},
    {"/p/login_spec.RB", {"Ruby", "RSpec", "Test"}, ".test"},
    {"/p/login_Spec.rb", {"Ruby"}, ".rb"},
    {"/p/tool.rbw", {"Ruby"}, ".rbw"},
    {"/p/deploy.rake", {"Ruby", "Rake"}, ".rake"},
    {"/p/Rakefile", {"Ruby", "Rake"}, ".rb"},
    {"/p/rakefile", {}, "."},
    {"/p/Rakefile.rb", {"Ruby", "Rake"}, ".rb"},
    {"/p/config.ru", {}, ".rb"},
    {"/p/Gemfile", {}, ".rb"},
    {"/p/Gemfile.lock", {}, ".rb"},
    {"/p/Capfile", {}, ".rb"},
    {"/p/login_page.rb", {"Ruby", "RubyPage", "Page"}, ".page"},
    {"/p/main_window.rb", {"Ruby", "RubyPage", "Page"}, ".page"},
    {"/p/confirm_dialog.rb", {"Ruby", "RubyPage", "Page"}, ".page"},
    {"/p/side_panel.rb", {"Ruby", "RubyPage", "Page"}, ".page"},
    {"/p/login_helper.rb", {"Ruby", "RubyHelper"}, ".helper"},
    {"/p/login_helper.rake", {"Ruby", "Rake"}, ".rake"},
    {"/p/debugging_spec.rb", {"Ruby", "RSpec", "Test", "DebuggingSpec", "DebuggingTest"}, ".debugging"},
    {"/p/DEBUGGING_SPEC.RB", {"Ruby", "DebuggingSpec", "DebuggingTest"}, ".rb"},
    {"{tmp}/models/user_helper.rb", {"Ruby", "RubyHelper", "RubyModel"}, ".rb"},
    {"{tmp}/models/user_spec.rb", {"Ruby", "RSpec", "Test", "RubyModel"}, ".test"},
    {"{tmp}/models/account_page.rb", {"Ruby", "RubyPage", "Page", "RubyModel"}, ".page"},
    {"{tmp}/models/notes.txt", {}, ".txt"},
    {"{tmp}/old_models/user_helper.rb", {"Ruby", "RubyHelper"}, ".helper"},
    {"/nowhere/models/user_helper.rb", {"Ruby", "RubyHelper"}, ".helper"},
    {"/p/features/step_definitions/login_steps.rb", {"Ruby", "StepDefinition"}, ".rb"},
    {"C:\\p\\features\\step_definitions\\login_steps.RB", {"Ruby", "StepDefinition"}, ".rb"},
    {"/p/Features/step_definitions/login_steps.rb", {"Ruby"}, ".rb"},
    {"/p/features/step_definitions/world.js", {"JavaScript"}, ".js"},
    {"/p/features/login.feature", {"Feature", "Test"}, ".feature"},
    {"/p/LOGIN.FEATURE", {"Feature", "Test"}, ".feature"},
    {"/p/login_test.py", {"Python", "PythonTest", "Test"}, ".test"},
    {"/p/login_spec.py3", {"Python", "PythonTest", "Test"}, ".py3"},
    {"/p/test_login.py", {"Python"}, ".py"},
    {"/p/login_page.py", {"Python", "PythonPage", "Page"}, ".page"},
    {"/p/api_helper.py", {"Python", "PythonHelper"}, ".helper"},
    {"/p/api_helpers.py", {"Python"}, ".py"},
    {"/p/debugging_test.py", {"Python", "PythonTest", "Test", "DebuggingTest"}, ".debugging"},
    {"/p/login.spec.js", {"JavaScript", "JavaScriptTest", "Test"}, ".test"},
    {"/p/login.test.js", {"JavaScript", "JavaScriptTest", "Test"}, ".test"},
    {"/p/login_test.js", {"JavaScript", "JavaScriptTest", "Test"}, ".test"},
    {"/p/home_page.js", {"JavaScript", "JavaScriptPage", "Page"}, ".page"},
    {"/p/api_helper.js", {"JavaScript", "JavaScriptHelper"}, ".helper"},
    {"/p/api_helper_v2.js", {"JavaScript"}, ".js"},
    {"/p/debugging_spec.js", {"JavaScript", "JavaScriptTest", "Test", "DebuggingTest"}, ".debugging"},
    {"/p/login.spec.ts", {"TypeScript", "TypeScriptTest", "Test"}, ".test"},
    {"/p/login.test.ts", {"TypeScript", "TypeScriptTest", "Test"}, ".test"},
    {"/p/debugging_spec.ts", {"TypeScript", "TypeScriptTest", "Test"}, ".test"},
    {"/p/home_page.ts", {"TypeScript"}, ".ts"},
    {"/p/query.SQL", {"Sql"}, ".sql"},
    {"/p/pom.xml", {"Xml"}, ".xml"},
    {"/p/package.json", {"Json"}, ".json"},
    {"/p/index.html", {"Html"}, ".html"},
    {"/p/index.HTM", {"Html"}, ".htm"},
    {"/p/page.XHTML", {"Html"}, ".html"},
    {"/p/page.rhtml", {}, ".html"},
    {"/p/.classpath", {}, ".xml"},
    {"/p/.project", {}, ".xml"},
    {"/p/web.config", {}, ".xml"},
    {"/p/demo.tpr", {}, ".xml"},
    {"/p/demo.tws", {}, ".xml"},
    {"/p/demo.tmproj", {}, ".xml"},
    {"/p/toc.ncx", {}, ".xml"},
    {"/p/views/index.html.erb", {}, ".html"},
    {"/p/notes.erb", {}, "."},
    {"/p/views/login_spec.rb.erb", {}, ".test"},
    {"/p/README", {}, "."},
    {"/p/notes.txt", {}, ".txt"},
    {"/p/Notes.MD", {}, ".md"},
    {"/p/Übersicht_spec.rb", {"Ruby", "RSpec", "Test"}, ".test"},
};

// Supplies the real folders that the "{tmp}" rows need. Whether a Ruby file counts as a model
// depends on the disk as well as the name: the same "models/user_helper.rb" is a RubyModel below
// the temporary folder but not below /nowhere. GoogleTest builds a new fixture object for each
// test, so no folder is shared between tests.
class FileKindsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::MakeDirs(m_tmp.file("models"));
        // This folder exists so that its row fails to be a model because of the folder's name, not
        // because the folder is missing.
        testsupport::MakeDirs(m_tmp.file("old_models"));
    }

    // Replaces the marker at the start of a path; elsewhere in the text it would stay. With a
    // temporary folder /tmp/t1, "{tmp}/models/notes.txt" becomes "/tmp/t1/models/notes.txt". The
    // empty path passes through unchanged, since comparing from position 0 of an empty string is
    // allowed and simply finds no match.
    wxString Resolve(const std::string& path) const
    {
        std::string p = path;
        const std::string marker = "{tmp}";
        if (p.compare(0, marker.size(), marker) == 0)
            p.replace(0, marker.size(), m_tmp.path());
        // The conversion comes last and goes through UTF-8, so that a row such as
        // "Übersicht_spec.rb" reaches the predicates with its first letter intact.
        return FromUtf8(p);
    }

    TempDir m_tmp;
};

} // namespace

TEST_F(FileKindsTest, PredicatesAndKindFollowTheTable)
{
    for (const KindCase& c : kCases) {
        const wxString path = Resolve(c.path);
        // Adds the unresolved path to each failure message below, so the row can be found in the
        // table even when the temporary folder has a different name on each run.
        SCOPED_TRACE(c.path);
        // A set's count is 0 or 1, so the comparison gives the expected truth value. For
        // "/p/login_spec.RB" it is true for Ruby, RSpec and Test, and false for the other names.
        for (const auto& [name, predicate] : AllPredicates())
            EXPECT_EQ(predicate(path), c.trueFor.count(name) == 1) << "predicate " << name;
        // Several predicates may hold for one path, but there is one kind, so these rows also fix
        // which rule wins. "/p/login_helper.rake" is ".rake" and not ".helper", and
        // "/p/debugging_test.py" is ".debugging" and not ".test".
        EXPECT_EQ(ToUtf8(GetFileKind(path)), c.kind);
    }
}

TEST_F(FileKindsTest, TableNamesOnlyKnownPredicatesAndCoversEachOne)
{
    // Guards the table itself: a typo in a predicate name would silently pass.
    std::set<std::string> known, used;
    for (const auto& p : AllPredicates())
        known.insert(p.first);
    for (const KindCase& c : kCases)
        used.insert(c.trueFor.begin(), c.trueFor.end());
    // Equality checks both directions. A name in the table but not in the list is a misspelling,
    // and a name in the list but not in the table is a predicate that no row expects to hold, so
    // one that always returned false would go unnoticed.
    EXPECT_EQ(used, known);
}

TEST(FileIconMap, KindsMapToTheirIcons)
{
    const auto icons = GetFileIconMap();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {".test", "source_test.png"},       {".debugging", "source_selected.png"},
        {"", "source_text.png"},            {".log", "source_text.png"},
        {".tpr", "source_xml.png"},         {".rpr", "source_xml.png"},
        {".html", "source_html.png"},       {".htm", "source_html.png"},
        {".css", "source_css.png"},         {".rake", "source_ruby.png"},
        {".xlsx", "document_excel.png"},    {".cpp", "source_c.png"},
        {".ccc", "source_cpp.png"},         {".yml", "source_yaml.png"},
        {".jpeg", "source_image.png"},      {".feature", "source_cucumber.png"},
    };
    for (const auto& [kind, icon] : cases) {
        // Must be an ASSERT: it leaves the test when the key is missing, before at() on the next
        // line would throw.
        ASSERT_EQ(icons.count(kind), 1u) << kind;
        EXPECT_EQ(icons.at(kind), icon) << kind;
    }
    // These fall back to the text icon in the callers.
    for (const char* missing : {".ts", ".rbw", ".md", "."})
        EXPECT_EQ(icons.count(missing), 0u) << missing;
    // Compares the characters, as EXPECT_EQ on a C string would compare pointers.
    EXPECT_STREQ(kFallbackFileIcon, "source_text.png");
}

// Reads the header of each icon that the map or the fallback can name, so an icon added to the map
// without its file fails here.
TEST(FileIconMap, EveryIconIsAShippedSixteenPixelPng)
{
    const char* dir = std::getenv("SOLVANTA_RESOURCES_DIR");
    ASSERT_NE(dir, nullptr);
    // A set, because many kinds share an icon: ".tpr" and ".rpr" both give source_xml.png, which
    // is then read once.
    std::set<std::string> names{kFallbackFileIcon};
    for (const auto& entry : GetFileIconMap())
        names.insert(entry.second);
    for (const std::string& name : names) {
        const std::string bytes = testsupport::ReadBytes(std::string(dir) + "/" + name);
        // The checks below reach byte 24: 8 bytes of signature, 4 of chunk length, 4 of chunk
        // type, then 4 each for width and height. Stopping here on a shorter file keeps substr
        // from throwing when its start lies past the end.
        ASSERT_GE(bytes.size(), 24u) << name << " is missing or truncated";
        EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << name;
        EXPECT_EQ(bytes.substr(12, 4), "IHDR") << name;
        // Width and height, big-endian, right after the chunk type.
        EXPECT_EQ(bytes.substr(16, 8), std::string("\0\0\0\x10\0\0\0\x10", 8)) << name;
    }
}

TEST(FileKinds, LineCommentPrefix)
{
    // The prefix follows the language, not just the extension: Rakefile has none and still gets
    // "#". An empty result is the answer for files with no prefix, among them TypeScript, although
    // JavaScript gets "//".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/p/a.rb", "#"},   {"/p/Rakefile", "#"}, {"/p/a.py", "#"},      {"/p/a.js", "//"},
        {"/p/a.ts", ""},    {"/p/a.feature", ""}, {"/p/a.sql", ""},      {"", ""},
    };
    for (const auto& [path, prefix] : cases)
        EXPECT_EQ(ToUtf8(GetLineCommentPrefix(FromUtf8(path))), prefix) << path;
}

TEST(FileKinds, RelativePathRemovesEveryFolderPrefix)
{
    struct Case {
        const char* folder;
        const char* path;
        const char* expected;
    };
    // The rows describe plain text removal of the folder followed by "/". For "/a" the text "/a/"
    // is cut from "/a/b/c.rb" and leaves "b/c.rb". For "/a/" the text sought would be "/a//",
    // which does not occur, so the path comes back whole.
    const Case cases[] = {
        {"/a", "/a/b/c.rb", "b/c.rb"},
        {"/x", "/a/b/c.rb", "/a/b/c.rb"},
        {"/a/", "/a/b/c.rb", "/a/b/c.rb"},      // the separator would be doubled
        {"/p", "/p/a.rb;/p/b.rb", "a.rb;b.rb"}, // every occurrence, not only the first
        {"/ä", "/ä/ö.rb", "ö.rb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToUtf8(GetRelativePath(FromUtf8(c.folder), FromUtf8(c.path))), c.expected) << c.path;
}

TEST(FileKinds, NormalizeFilePath)
{
    const std::string home = std::getenv("HOME");
    // Relative inputs are completed with the working folder, so the expected values are built from
    // it at run time.
    const std::string cwd = ToUtf8(wxGetCwd());
    // Dots are resolved, and a leading "~" becomes the home folder, but "$HOME" inside a path
    // stays as text, as it may be part of a real name. Letter case is kept, and so is a final
    // slash: "/a/b/../" gives "/a/", while "/p/proj/.." gives "/p".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/a/../b/c", "/b/c"},
        {"/a/./b/c.rb", "/a/b/c.rb"},
        {"/p/proj/..", "/p"}, // a final "." or ".." is a folder as well
        {"/p/proj/.", "/p/proj"},
        {"/p/..", "/"},
        {"/..", "/"},
        {"sub/..", cwd},
        {"/a/b/../", "/a/"},
        {"/A/B/File.RB", "/A/B/File.RB"},
        {"/p/$HOME/x", "/p/$HOME/x"},
        {"~/x.rb", home + "/x.rb"},
        {"sub/../x.rb", cwd + "/x.rb"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(ToUtf8(NormalizeFilePath(FromUtf8(path))), expected) << path;
}

// The dot is removed but the link's name stays: the result is link/a.rb, not real/a.rb. The file
// a.rb is not created, so the path need not exist to be normalised.
TEST(FileKinds, NormalizeFilePathKeepsSymbolicLinks)
{
    TempDir tmp;
    testsupport::MakeDirs(tmp.file("real"));
    ASSERT_EQ(symlink(tmp.file("real").c_str(), tmp.file("link").c_str()), 0);
    EXPECT_EQ(ToUtf8(NormalizeFilePath(tmp.wfile("link/./a.rb"))), tmp.file("link/a.rb"));
}
