/*
 * Covers the script library from its XML file to the filtered rows. The loader turns entries into
 * ScriptLibraryEntry objects, whose script text has its written line breaks made real, and the
 * filter returns indices into that list. Some tests use small files written to a temporary folder
 * or entries built in place. Others read the shipped library and its pictures from the folder
 * named by SOLVANTA_RESOURCES_DIR, which must be set before they run.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sys/stat.h>

#include "helpers/values/ScriptLibraryEntry.h"
#include "helpers/text/Utf8.h"
#include "support/TestSupport.h"

using testsupport::TempDir;

TEST(ScriptLibrary, ConstructorTurnsBackslashNIntoLineBreaks)
{
    // In these literals "\\n" is two characters, a backslash and an n. That pair alone becomes a
    // line break, so "\\t" and a single backslash at the end come through unchanged.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"click\\nwait", "click\nwait"},
        {"a\\nb\\nc", "a\nb\nc"},
        {"tab\\tstays", "tab\\tstays"},
        {"ends with \\", "ends with \\"},
        {"\\\\n", "\\\n"}, // pairs are taken left to right
        {"", ""},
    };
    for (const auto& [script, expected] : cases) {
        const ScriptLibraryEntry e("RSpec", "Ruby", "name", FromUtf8(script), "ab", "icon.png");
        EXPECT_EQ(ToUtf8(e.m_script), expected) << script;
    }
    const ScriptLibraryEntry e("Cat", "Lang", "Name", "s", "Abbrev", "Icon");
    EXPECT_EQ(e.m_category, "Cat");
    EXPECT_EQ(e.m_language, "Lang");
    EXPECT_EQ(e.m_name, "Name");
    EXPECT_EQ(e.m_abbreviation, "Abbrev");
    EXPECT_EQ(e.m_icon, "Icon");
}

TEST(ScriptLibrary, LoadsCategoriesAndEntriesInDocumentOrder)
{
    TempDir tmp;
    const std::string path = tmp.file("library.xml");
    // In a raw string the \n inside a script attribute stays a backslash and an n, just as a
    // library file on disk holds it; the line break appears when the entry is built.
    testsupport::WriteBytes(path, R"(<?xml version="1.0" encoding="UTF-8"?>
<AnyRoot>
  <Note name="ignored"/>
  <Category name="RSpec" language="Ruby">
    <Entry name="Open" script="visit('/')\n  sleep 1" abbrev="op" icon="source_ruby.png"/>
    <Other name="ignored"/>
    <Entry name="Quote &amp; &lt;tag&gt; &quot;q&quot;" script="a\tb"/>
  </Category>
  <Wrapper><Category name="Hidden"><Entry name="nested too deep"/></Category></Wrapper>
  <Category name="Pytest">
    <Entry name="Überprüfen" script="assert 'ä' in text"/>
  </Category>
  <Category name="Empty" language="Python"/>
</AnyRoot>
)");
    // Starts with old text to show that a successful load clears the error.
    wxString error = "stale";
    const auto entries = LoadScriptLibrary(FromUtf8(path), &error);
    EXPECT_TRUE(error.empty()) << error;
    // The root may have any name, but a category counts directly below it and an entry directly
    // below its category. Note, Other and the wrapped category therefore add nothing, and neither
    // does the category without entries: 2 from RSpec and 1 from Pytest make 3.
    ASSERT_EQ(entries.size(), 3u);

    EXPECT_EQ(entries[0].m_category, "RSpec");
    EXPECT_EQ(entries[0].m_language, "Ruby");
    EXPECT_EQ(entries[0].m_name, "Open");
    EXPECT_EQ(entries[0].m_script, "visit('/')\n  sleep 1");
    EXPECT_EQ(entries[0].m_abbreviation, "op");
    EXPECT_EQ(entries[0].m_icon, "source_ruby.png");

    EXPECT_EQ(entries[1].m_name, "Quote & <tag> \"q\"");
    EXPECT_EQ(entries[1].m_script, "a\\tb");
    EXPECT_EQ(entries[1].m_abbreviation, "");
    EXPECT_EQ(entries[1].m_icon, "");

    EXPECT_EQ(entries[2].m_category, "Pytest");
    // A missing attribute gives an empty string and is no error.
    EXPECT_EQ(entries[2].m_language, "");
    EXPECT_EQ(ToUtf8(entries[2].m_name), "Überprüfen");
    EXPECT_EQ(ToUtf8(entries[2].m_script), "assert 'ä' in text");
}

TEST(ScriptLibrary, UnreadableFilesGiveAnErrorAndNoEntries)
{
    TempDir tmp;
    struct Case {
        const char* what;
        const char* content; // nullptr: the file does not exist
    };
    const Case cases[] = {
        {"malformed", "<Library><Category name=\"RSpec\"><Entry name=\"x\"></Category></Library>"},
        {"unquoted attribute", "<Library><Category name=RSpec/></Library>"},
        {"empty", ""},
        {"not xml", "just some text"},
        {"missing", nullptr},
    };
    for (const Case& c : cases) {
        const std::string path = tmp.file(std::string(c.what) + ".xml");
        // The "missing" case writes nothing, so its path leads to no file, while "empty" does
        // create one of zero bytes.
        if (c.content)
            testsupport::WriteBytes(path, c.content);
        wxString error;
        const auto entries = LoadScriptLibrary(FromUtf8(path), &error);
        EXPECT_TRUE(entries.empty()) << c.what;
        // The message has to carry the path, whether the file is absent or cannot be parsed.
        EXPECT_TRUE(error.Contains(FromUtf8(path))) << c.what << ": " << error;
        // Without an error slot the reader must still be safe.
        EXPECT_TRUE(LoadScriptLibrary(FromUtf8(path)).empty()) << c.what;
    }
}

TEST(ScriptLibrary, ShippedLibraryHasSnippetsForEveryFramework)
{
    const std::string resources = std::getenv("SOLVANTA_RESOURCES_DIR");
    wxString error;
    const auto entries = LoadScriptLibrary(FromUtf8(resources + "/library.xml"), &error);
    ASSERT_TRUE(error.empty()) << error;

    std::map<std::string, int> perCategory;
    std::set<std::string> abbreviations;
    for (const ScriptLibraryEntry& e : entries) {
        const std::string category = ToUtf8(e.m_category);
        ++perCategory[category];
        SCOPED_TRACE(category + " / " + ToUtf8(e.m_name));
        EXPECT_FALSE(e.m_name.empty());
        EXPECT_FALSE(e.m_script.empty());
        // A backslash and n still in the script would be inserted as those two characters instead
        // of a line break.
        EXPECT_FALSE(e.m_script.Contains("\\n"));
        EXPECT_FALSE(e.m_abbreviation.empty());
        // The key joins category and abbreviation, so two categories may share an abbreviation but
        // one may not repeat it; insert reports false for a key it already holds.
        EXPECT_TRUE(abbreviations.insert(category + ":" + ToUtf8(e.m_abbreviation)).second)
            << "abbreviation used twice in the category";
        struct stat st;
        // Icons are given relative to the resources folder, and stat returns 0 when the file is
        // there.
        EXPECT_EQ(stat((resources + "/" + ToUtf8(e.m_icon)).c_str(), &st), 0) << "icon " << ToUtf8(e.m_icon);
    }
    // The framework names the script-library pane filters by, plus the two
    // frameworks it lists under "All" only.
    for (const char* framework : {"Selenium-Ruby", "Selenium-JS", "Selenium-Python", "RSpec", "Pytest", "Mocha",
                                  "Watir", "Appium-Ruby", "Cucumber", "Playwright Test"})
        EXPECT_GE(perCategory[framework], 5) << framework;
}

TEST(ScriptLibrary, FilterByFrameworkAndCaseSensitiveName)
{
    const std::vector<ScriptLibraryEntry> entries = {
        {"Selenium-Ruby", "Ruby", "Login page", "a", "l", "i"},
        {"selenium-ruby", "Ruby", "Lower-case category", "b", "c", "i"},
        {"RSpec", "Ruby", "Open the login form", "c", "o", "i"},
        {"Selenium-Ruby", "Ruby", "Click a button", "d", "k", "i"},
        {"", "", "", "", "", ""}, // an entry whose attributes were all missing
    };
    struct Case {
        const char* framework;
        const char* search;
        std::vector<size_t> rows;
    };
    // The framework must match the category exactly, case included, while "All" takes each entry,
    // even the blank one. The search is one case-sensitive piece of the name, blanks included: "k
    // a b" is found inside "Click a button", but "e b" is in no name. An empty search keeps all
    // rows of the framework.
    const Case cases[] = {
        {"Selenium-Ruby", "", {0, 3}},
        {"All", "", {0, 1, 2, 3, 4}},
        {"Selenium-Ruby", "Login", {0}},
        {"Selenium-Ruby", "login", {}},
        {"All", "login", {2}},
        {"All", "page", {0}},
        {"RSpec", "", {2}},
        {"Watir", "", {}},
        {"selenium-ruby", "", {1}},
        {"", "", {4}},
        {"All", "e b", {}},
        {"All", "k a b", {3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilterScriptLibrary(entries, c.framework, c.search), c.rows)
            << c.framework << " / " << c.search;
}

TEST(ScriptLibrary, ShippedLibraryListsLoginPageOnlyForTheCapitalisedSearch)
{
    const std::string resources = std::getenv("SOLVANTA_RESOURCES_DIR");
    const auto entries = LoadScriptLibrary(FromUtf8(resources + "/library.xml"));
    const std::vector<size_t> found = FilterScriptLibrary(entries, "Selenium-Ruby", "Login");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(entries[found[0]].m_name, "Login page");
    // Lower-case "login" may find other shipped entries, so the rows are checked for the one name
    // that must be absent, not counted.
    for (size_t row : FilterScriptLibrary(entries, "All", "login"))
        EXPECT_NE(entries[row].m_name, "Login page");
    // Every framework of the pane's choice has its picture.
    for (const char* framework : {"all", "selenium-ruby", "selenium-js", "selenium-python", "rspec", "pytest", "mocha",
                                  "watir", "appium-ruby"}) {
        struct stat st;
        EXPECT_EQ(stat((resources + "/script-" + framework + ".png").c_str(), &st), 0) << framework;
    }
}
