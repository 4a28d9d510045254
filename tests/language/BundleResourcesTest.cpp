// The bundles and snippet files that ship with the program load whole.
#include "helpers/files/FileKinds.h"
#include "language/Bundle.h"
#include "language/SnippetCache.h"
#include "settings/Theme.h"

#include <gtest/gtest.h>

#include <set>

TEST(ShippedBundles, EveryLanguageLoadsItsStylesKeywordsMarkersAndExpressions)
{
    // The min fields are lower limits, so a bundle may grow without a change here. The lexer, the
    // comment marks and the number of keyword sets must match exactly.
    struct Case {
        const char* name;
        int lexer;
        const char* line;
        const char* blockStart;
        const char* blockEnd;
        size_t minStyles, keywordSets, minIndent, minOutdent, minSnippets;
    } cases[] = {
        {"Cucumber", 22, "#", "", "", 10, 1, 1, 0, 3},
        {"HTML", 4, "", "<!--", "-->", 20, 2, 1, 1, 0},
        {"JSON", 120, "", "", "", 10, 2, 1, 1, 0},
        {"JavaScript", 3, "//", "/*", "*/", 15, 2, 1, 1, 5},
        {"Python", 2, "#", "\"\"\"", "\"\"\"", 15, 2, 2, 2, 5},
        {"RSpec", 22, "#", "=begin", "=end", 25, 1, 3, 2, 6},
        {"Ruby", 22, "#", "=begin", "=end", 25, 1, 3, 2, 5},
        {"SQL", 7, "--", "/*", "*/", 10, 2, 2, 2, 0},
        {"YAML", 48, "#", "", "", 8, 1, 1, 0, 0},
        {"XML", 5, "", "<!--", "-->", 12, 0, 1, 1, 0},
        {"Plain Text", 1000, "", "", "", 1, 0, 0, 0, 0},
        {"Diff", 16, "", "", "", 8, 0, 0, 0, 0},
    };
    std::set<wxString> names;
    for (const Case& c : cases)
        names.insert(c.name);
    // Walks the program's own list of languages, so a language added there without a row in the
    // table fails here instead of going untested.
    for (const wxString& language : GetLanguageNames())
        EXPECT_TRUE(names.count(language)) << language << " has no row";

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bundle* bundle = Bundle::GetBundle(c.name);
        EXPECT_EQ(bundle->GetName(), c.name);
        EXPECT_EQ(GetLexer(c.name), c.lexer);
        EXPECT_GE(bundle->GetStyles().size(), c.minStyles);
        EXPECT_EQ(bundle->GetKeywords().size(), c.keywordSets);
        // A bundle with 0 keyword sets, such as XML, skips this loop; the exact count above covers
        // it.
        for (const wxString& set : bundle->GetKeywords())
            EXPECT_FALSE(set.empty());
        EXPECT_EQ(bundle->GetLineComment(), c.line);
        EXPECT_EQ(bundle->GetBlockCommentStart(), c.blockStart);
        EXPECT_EQ(bundle->GetBlockCommentEnd(), c.blockEnd);
        EXPECT_GE(bundle->GetIndentRegexCount(), c.minIndent);
        EXPECT_GE(bundle->GetOutdentRegexCount(), c.minOutdent);
        EXPECT_GE(bundle->GetSnippets().size(), c.minSnippets);
        std::set<int> numbers;
        for (const BundleStyle& style : bundle->GetStyles()) {
            // A style number may occur once per bundle, as two entries would compete for the same
            // style. The set is new for each bundle, so different bundles can reuse numbers.
            EXPECT_TRUE(numbers.insert(style.number).second) << "style " << style.number << " twice";
            EXPECT_FALSE(style.name.empty()) << "style " << style.number;
        }
    }
}

// Style names double as the keys of the theme's scopes. Renaming a style in a bundle, or adding
// one, therefore needs the matching scope in all three themes.
TEST(ShippedBundles, EveryStyleNameHasItsScopeInEachBuiltInTheme)
{
    for (const char* themeName : {"Classic", "Ashgrove", "Railscasts"}) {
        const Theme* theme = GetTheme(themeName);
        // Stops at a theme that is missing or has no rules, since the lookups below go through
        // this pointer and would report each style in turn.
        ASSERT_NE(theme, nullptr) << themeName;
        ASSERT_FALSE(theme->GetRules().empty()) << themeName;
        for (const char* bundleName : {"Cucumber", "HTML", "JSON", "JavaScript", "Python", "RSpec", "Ruby", "SQL",
                                       "YAML", "XML", "Plain Text", "Diff"}) {
            for (const BundleStyle& style : Bundle::GetBundle(bundleName)->GetStyles()) {
                const auto scope = theme->GetScopeSettings(style.name.utf8_string());
                EXPECT_FALSE(scope.empty()) << themeName << " has no scope " << style.name << " (" << bundleName << ")";
                // A missing scope has already been reported, so the colour is looked up only in
                // one that exists; otherwise one gap would give two failures.
                if (!scope.empty()) {
                    EXPECT_TRUE(scope.count("foreground")) << themeName << " " << style.name;
                }
            }
        }
    }
}

TEST(ShippedSnippets, EveryFrameworkAndLanguageFileGivesSnippets)
{
    // An empty language stands for a file chosen by the first name alone. The prefix is one
    // snippet that must be among those loaded, which shows that the right kind of file was read
    // and not just enough entries.
    struct Case { const char* framework; const char* language; size_t minCount; const char* prefix; } cases[] = {
        {"SeleniumWebDriver", "Ruby", 5, "fe"},
        {"SeleniumWebDriver", "Python", 5, "fe"},
        {"SeleniumWebDriver", "JavaScript", 5, "fe"},
        {"Watir", "Ruby", 6, "gt"},
        {"Appium", "Ruby", 4, "caps"},
        {"Appium", "Python", 4, "fe"},
        {"Appium", "JavaScript", 4, "fe"},
        {"Playwright", "Python", 5, "gt"},
        {"Playwright", "JavaScript", 5, "test"},
        {"Ruby", "", 5, "def"},
        {"RSpec", "", 6, "desc"},
        {"Python", "", 5, "def"},
        {"JavaScript", "", 5, "fun"},
        {"Cucumber", "", 3, "sce"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.framework) + "/" + c.language);
        const std::vector<Snippet> snippets = LoadSnippets(c.framework, c.language);
        EXPECT_GE(snippets.size(), c.minCount);
        bool found = false;
        std::set<wxString> prefixes;
        for (const Snippet& snippet : snippets) {
            // Once true it stays true, so the wanted prefix may be anywhere in the file.
            found = found || snippet.GetPrefix() == c.prefix;
            // Prefixes must be unique within one file, but not across files: "def" is expected
            // from both Ruby and Python.
            EXPECT_TRUE(prefixes.insert(snippet.GetPrefix()).second) << "prefix " << snippet.GetPrefix() << " twice";
            // The editor expands a word of at least two characters ending in a letter.
            EXPECT_GE(snippet.GetPrefix().length(), 2u);
            const wxUniChar last = snippet.GetPrefix().Last();
            EXPECT_TRUE((last >= 'a' && last <= 'z') || (last >= 'A' && last <= 'Z')) << snippet.GetPrefix();
            EXPECT_FALSE(snippet.GetDescription().empty()) << snippet.GetPrefix();
            // Every stop form in a body is one the parser keeps as a stop.
            Snippet copy(snippet.GetSource());
            // Expanding works on a copy made from the source, because the loaded snippet is const
            // here. A "${" left in the text afterwards marks a stop that was not recognised and
            // would end up in the user's code.
            copy.Expand({}, nullptr, 0);
            EXPECT_EQ(copy.GetText().Find("${"), wxNOT_FOUND) << snippet.GetPrefix() << ": " << copy.GetText();
        }
        EXPECT_TRUE(found) << "no snippet " << c.prefix;
    }
}
