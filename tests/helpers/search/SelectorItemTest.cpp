/*
 * Checks the data behind a selector list: rows with a value, a shown text and a kind, the icon
 * derived from them, filtering, and what a confirmed choice means. A value may be a path or a path
 * with a line number, and splitting the two underlies both the icon and the choice. Filtering
 * yields item indices with texts and icons in parallel, so a shown row can be traced back to its
 * item. Only the choice tests need files on disk, because there a typed line counts only if the
 * selected file exists.
 */
#include "helpers/search/SelectorItem.h"
#include "support/FileFixtures.h"

#include <gtest/gtest.h>

#include <climits>

TEST(SelectorItem, SplitsALineLocationAtTheLastColonBeforeDigits)
{
    // The path must not be empty and digits must run to the end, so ":12" and "a:12x" fail. Only
    // the last colon splits: "a:1:2" gives "a:1" and 2. Zero is accepted, and a number too large
    // for an int is capped at INT_MAX instead of wrapping.
    struct Case { const char* text; bool ok; const char* path; int line; } cases[] = {
        {"spec/login_spec.rb:12", true, "spec/login_spec.rb", 12},
        {"a:1:2", true, "a:1", 2},
        {"login:25", true, "login", 25},
        {"a:0", true, "a", 0},
        {"a:99999999999", true, "a", INT_MAX},
        {"a:12x", false, "", 0},
        {"a:", false, "", 0},
        {":12", false, "", 0},
        {"login", false, "", 0},
        {"", false, "", 0},
        {"a:1b:2", true, "a:1b", 2},
    };
    for (const auto& c : cases) {
        // Start values that no case expects show that a failed split leaves both outputs
        // untouched.
        wxString path = "unchanged";
        int line = -7;
        EXPECT_EQ(SplitLineLocation(c.text, &path, &line), c.ok) << c.text;
        EXPECT_EQ(path, c.ok ? wxString(c.path) : wxString("unchanged")) << c.text;
        EXPECT_EQ(line, c.ok ? c.line : -7) << c.text;
    }
}

TEST(SelectorItem, IconComesFromTheKindOrTheFileOfTheValue)
{
    // The kind "Function" decides the icon by itself. With "File" or no kind the path does, after
    // its line number is taken off, and an unknown extension gives an empty icon name.
    struct Case { const char* value; const char* kind; const char* icon; } cases[] = {
        {"lib/util.rb:4", "Function", "function.png"},
        {"spec/login_spec.rb:12", "", "source_test.png"},
        {"spec/login_spec.rb:12", "File", "source_test.png"},
        {"pages/login_page.rb", "", "source_page.png"},
        {"notes.txt", "", "source_text.png"},
        {"tool.unknownkind", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SelectorItemIcon({c.value, "row", c.kind}), c.icon) << c.value << " " << c.kind;
}

TEST(SelectorItem, StructureEntriesKeepOnlyTheFunctionKind)
{
    SelectorList list;
    // Structure entries are given as text, value, kind, while a SelectorItem starts with the
    // value. The kind is compared with case, so "function" in lower case becomes "File" like
    // "Scenario" does.
    list.SetStructureItems({{"login works", "spec/login_spec.rb:3", "Scenario"},
                            {"helper", "spec/login_spec.rb:9", "Function"},
                            {"other", "features/a.feature:2", "function"}});
    // Stops the test on a wrong count, since the loop below indexes three items.
    ASSERT_EQ(list.Items().size(), 3u);
    struct Expect { const char* value; const char* text; const char* kind; const char* icon; } expected[] = {
        {"spec/login_spec.rb:3", "login works", "File", "source_test.png"},
        {"spec/login_spec.rb:9", "helper", "Function", "function.png"},
        {"features/a.feature:2", "other", "File", "source_cucumber.png"},
    };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list.Items()[i].value, expected[i].value);
        EXPECT_EQ(list.Items()[i].text, expected[i].text);
        EXPECT_EQ(list.Items()[i].kind, expected[i].kind);
        // The list and the free function must agree, and the next check pins the actual name, so
        // both cannot be wrong in the same way.
        EXPECT_EQ(list.Icon(i), SelectorItemIcon(list.Items()[i]));
        EXPECT_EQ(list.Icon(i), expected[i].icon);
    }
}

TEST(SelectorItem, FilterKeepsContainingRowsInItemOrder)
{
    SelectorList list;
    // Values and texts are parallel arrays: entry i of both makes item i.
    list.SetItems(testsupport::LinesOf({"/p/book.rb", "/p/cart.rb:7", "/p/LOOK.py", "/p/x.rb"}),
                  testsupport::LinesOf({"Book", "Cart", "LOOK", "Ökonomie"}));
    // Rows are item indices. "konom" finds row 3 by its text, as the value "/p/x.rb" does not
    // contain it. An empty term keeps all rows, and a term is not trimmed: "Book " with its space
    // finds nothing.
    struct Case { const char* term; std::vector<int> rows; } cases[] = {
        {"", {0, 1, 2, 3}}, {"OK", {0, 2}}, {"ok", {0, 2}}, {"ART", {1}}, {"konom", {3}}, {"zz", {}}, {"Book ", {}},
        // Non-ASCII letters match in either case, whatever the locale.
        {"ökonomie", {3}}, {"ÖKONOMIE", {3}}, {"Ö", {3}},
    };
    for (const auto& c : cases) {
        const SelectorList::Rows rows = list.Filter(wxString::FromUTF8(c.term));
        EXPECT_EQ(rows.items, c.rows) << c.term;
        // Texts and icons must be as long as the expected rows before the loop indexes them.
        ASSERT_EQ(rows.texts.size(), c.rows.size());
        ASSERT_EQ(rows.icons.size(), c.rows.size());
        for (size_t r = 0; r < c.rows.size(); ++r) {
            EXPECT_EQ(rows.texts[r], list.Items()[c.rows[r]].text);
            EXPECT_EQ(rows.icons[r], list.Icon(c.rows[r]));
        }
    }
    EXPECT_EQ(list.Icon(1), "source_ruby.png"); // the path part of a location
}

TEST(SelectorItem, ChoiceTakesATypedLineOnlyForAnExistingFile)
{
    testsupport::TempDir dir;
    const wxString file = testsupport::WriteFixture(dir, "spec/login_spec.rb", "x\n");
    // Never created, so it differs from the fixture file in the one point that matters here:
    // whether it exists.
    const wxString missing = dir.wfile("spec/gone_spec.rb");
    // fromValue tells where the line came from: true for a line within the row's value, false for
    // one typed in the filter. A line in the value needs no existing file, as "a.rb:3" shows,
    // while a typed one does: "login:25" opens the fixture at 25, but "gone:25" yields no
    // location.
    struct Case {
        wxString filter, value;
        bool chosen;
        wxString item;
        bool hasLocation;
        wxString file;
        int line;
        bool fromValue;
    } cases[] = {
        {"", "", false, "", false, "", 0, false},                   // stays open
        {"zzz", "", true, "", false, "", 0, false},                 // nothing matched
        {"", "spec/login_spec.rb:12", true, "spec/login_spec.rb:12", true, "spec/login_spec.rb", 12, true},
        {"login:25", file, true, file, true, file, 25, false},
        {"login", file, true, file, false, "", 0, false},
        {"gone:25", missing, true, missing, false, "", 0, false},
        {"login:25", "a.rb:3", true, "a.rb:3", true, "a.rb", 3, true}, // a row's own line wins
        {"login:25", dir.wpath(), true, dir.wpath(), false, "", 0, false}, // a folder is no file
    };
    for (const auto& c : cases) {
        const SelectorChoice choice = ChooseSelectorValue(c.filter, c.value);
        // Names the filter and value in each failure message, since the checks below carry no text
        // of their own.
        SCOPED_TRACE((c.filter + " | " + c.value).ToStdString());
        EXPECT_EQ(choice.chosen, c.chosen);
        EXPECT_EQ(choice.item, c.item);
        EXPECT_EQ(choice.hasLocation, c.hasLocation);
        EXPECT_EQ(choice.file, c.file);
        EXPECT_EQ(choice.line, c.line);
        EXPECT_EQ(choice.fromValue, c.fromValue);
    }
}

TEST(SelectorItem, FileRowsShowNamesAndAFullPathForARepeatedName)
{
    // The first path with a given name shows the bare name and later ones show the full path, so
    // three x.rb give "x.rb", "/b/x.rb", "/c/x.rb". Names are compared with case: X.rb and x.rb do
    // not clash.
    struct Case { std::vector<const char*> paths, texts; } cases[] = {
        {{"/a/x.rb", "/b/x.rb", "/c/y.rb"}, {"x.rb", "/b/x.rb", "y.rb"}},
        {{"/a/x.rb", "/b/x.rb", "/c/x.rb"}, {"x.rb", "/b/x.rb", "/c/x.rb"}},
        {{"/a/X.rb", "/b/x.rb"}, {"X.rb", "x.rb"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        wxArrayString paths, texts;
        for (const char* p : c.paths)
            paths.Add(p);
        for (const char* t : c.texts)
            texts.Add(t);
        EXPECT_EQ(FileNamesOrPaths(paths), texts);
    }
}
