/*
 * Expands snippet bodies into text with tab stops, walks those stops, and loads snippet entries
 * from JSON files through a cache. Building a Snippet parses its entry, but text, chunks and stops
 * appear only after Expand, which takes the variables, an optional editor that supplies the indent
 * string, and the start column. The navigator then steps through the stops, and text set on a stop
 * shows up in the snippet's text and offsets. The loading test writes a resources folder of its
 * own and reads the messages back from captured output.
 */
#include "language/Snippet.h"
#include "language/SnippetCache.h"
#include "language/SnippetEditor.h"
#include "support/DebugCapture.h"
#include "support/EnvVarOverride.h"
#include "support/StderrCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Supplies a fixed indent string, so that expansion can be tested without a real editor.
class FakeEditor : public SnippetEditor {
public:
    explicit FakeEditor(const wxString& unit) : m_unit(unit) {}
    wxString GetIndentString() const override { return m_unit; }

private:
    wxString m_unit;
};

// Wraps a body in a minimal entry. Letting the JSON library write it takes care of quotes, line
// feeds and backslashes, and the body may be an array as well as a string. The dump is UTF-8 and
// is decoded as such.
Snippet FromBody(const nlohmann::json& body)
{
    return Snippet(wxString::FromUTF8(nlohmann::json{{"prefix", "pre"}, {"body", body}}.dump()));
}

// The numbers of the stops in visiting order.
std::vector<int> VisitOrder(const Snippet& snippet)
{
    std::vector<int> numbers;
    for (const TabStop* stop : snippet.GetStopOrder())
        numbers.push_back(stop->GetIndex());
    return numbers;
}

} // namespace

TEST(Snippet, ExpansionTable)
{
    const FakeEditor editor("    ");
    // A tab becomes the editor's indent string when it starts a later line or when the body has a
    // single line. In "x\ty\n\tz" at column 2 the first tab stays, and "z" gets 2 blanks for the
    // column and 4 for its tab.
    struct Case {
        const char* what;
        nlohmann::json body;
        // Added as blanks in front of the lines after the first. A line that follows an escaped
        // line feed gets none: in "a\\\nb\nc" only "c" is moved.
        int column;
        // Keys include their dollar sign. A dollar inside a value is shown as a backquote, so "$5"
        // comes out as "`5" and is not taken for a stop.
        std::map<wxString, wxString> variables;
        const char* text;        // what the user sees
        std::vector<int> order;  // stops in visiting order
        // Counts places in the text, not stops: "$1 and $1" is one stop shown in two chunks.
        size_t stopChunks;
    } cases[] = {
        {"array body at column 4", nlohmann::json::array({"a", "b"}), 4, {}, "a\n    b", {}, 0},
        {"tab in one line", "x\ty", 0, {}, "x    y", {}, 0},
        {"tabs in two lines", "x\ty\n\tz", 2, {}, "x\ty\n      z", {}, 0},
        {"default text", "${1:name}", 0, {}, "name", {1}, 1},
        {"brace form without default", "a${2}b", 0, {}, "ab", {2}, 1},
        {"plain stop", "a $1 b", 0, {}, "a  b", {1}, 1},
        {"order 1 2 0", "$2 ${0:end} ${1:first}", 0, {}, " end first", {1, 2, 0}, 3},
        {"repeated stop", "$1 and $1", 0, {}, " and ", {1}, 2},
        {"hyphen in default stays literal", "${1:first-name}", 0, {}, "${1:first-name}", {}, 0},
        {"dots, bars, blanks in default", "${1:a.b|c d}", 0, {}, "a.b|c d", {1}, 1},
        {"variable value with a dollar", "go $TM_CURRENT_LINE_TEXT", 0, {{"$TM_CURRENT_LINE_TEXT", "$5"}},
         "go `5", {}, 0},
        {"no $TM_ leaves the map unread", "price $TM", 0, {{"$TM", "x"}}, "price $TM", {}, 0},
        {"trailing white space stripped", "a$1 \t\n\n", 0, {}, "a", {1}, 1},
        {"escaped line feed joins", "a\\\nb\nc", 2, {}, "a\nb\n  c", {}, 0},
        {"number beyond 32 bits stays literal", "x $99999999999 y", 0, {}, "x $99999999999 y", {}, 0},
        {"line break in a default stays literal", "${1:a\nb} $2", 0, {}, "${1:a\nb} ", {2}, 1},
        {"bare dollar", "cost $ 5", 0, {}, "cost $ 5", {}, 0},
        {"UTF-8 text around a stop", "é ${1:ca} ü", 0, {}, "é ca ü", {1}, 1},
        {"non-ASCII default stays literal", "${1:ça}", 0, {}, "${1:ça}", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Snippet snippet = FromBody(c.body);
        // Building the snippet must not expand it.
        EXPECT_TRUE(snippet.GetExpandedText().empty());
        snippet.Expand(c.variables, &editor, c.column);
        EXPECT_EQ(snippet.GetText(), wxString::FromUTF8(c.text));
        // Stops are visited by rising number with 0 at the end, wherever they stand: "$2 ${0:end}
        // ${1:first}" gives 1, 2, 0.
        EXPECT_EQ(VisitOrder(snippet), c.order);
        size_t stopChunks = 0;
        for (const SnippetChunk& chunk : snippet.GetChunks())
            stopChunks += chunk.tabStop ? 1 : 0;
        EXPECT_EQ(stopChunks, c.stopChunks);
    }
}

TEST(Snippet, StopsCarryNumberDefaultAndSource)
{
    Snippet snippet = FromBody("${1:name} ${2} $3 ${1/a/b/}");
    // A null editor is accepted for a body without tabs.
    snippet.Expand({}, nullptr, 0);
    const auto& stops = snippet.GetStopsByNumber();
    // The body has four forms that look like stops, but the last one is not counted.
    ASSERT_EQ(stops.size(), 3u);
    EXPECT_TRUE(stops.at(1)->HasDefault());
    EXPECT_EQ(stops.at(1)->GetText(), "name");
    EXPECT_EQ(stops.at(1)->GetSource(), "${1:name}");
    EXPECT_FALSE(stops.at(2)->HasDefault());
    EXPECT_EQ(stops.at(2)->GetText(), "");
    EXPECT_EQ(stops.at(3)->GetSource(), "$3");
    EXPECT_EQ(snippet.GetChunks().back().text, " ${1/a/b/}"); // the transformer form is text here

    const TabStopWithTransformer transformer("${4/(\\w+)/$1/g}");
    EXPECT_EQ(transformer.GetIndex(), 4);
    // A source that does not fit the form of its class leaves the number at -1.
    EXPECT_EQ(TabStopWithTransformer("${4}").GetIndex(), -1);
    // The whole source has to fit, so this is not read as stop 12 with something behind it.
    EXPECT_EQ(TabStopBasic("$12x").GetIndex(), -1);
    // This source has the right form but its number does not fit an int, so the constructor
    // throws. Expansion of a whole body leaves the same text literal instead.
    EXPECT_THROW(TabStopBasic("$99999999999"), std::out_of_range);
}

// The stop forms are found whatever the length of their line, and of a
// default text.
TEST(Snippet, StopsOnLinesOfAnyLength)
{
    // The filler ends up on the same line as the stops, first as the value of a variable and then
    // as a default text.
    for (size_t length : {size_t(10), size_t(4097), size_t(20000)}) {
        SCOPED_TRACE(length);
        const std::string rest(length, 'x');
        Snippet retry = FromBody("try_for(${1:10}) { $TM_CURRENT_LINE_TEXT }$0");
        retry.Expand({{"$TM_CURRENT_LINE_TEXT", wxString::FromUTF8(rest)}}, nullptr, 0);
        // Compared as a flag: the texts are too long to print.
        const std::string text = retry.GetText().utf8_string();
        EXPECT_TRUE(text == "try_for(10) { " + rest + " }") << text.substr(0, 24);
        EXPECT_EQ(VisitOrder(retry), (std::vector<int>{1, 0}));

        const std::string word(length, 'a');
        Snippet longDefault = FromBody("${1:" + word + "} $2");
        longDefault.Expand({}, nullptr, 0);
        const std::string shown = longDefault.GetText().utf8_string();
        // The blank before $2 is kept: it is not at the end of the body, although the empty stop
        // leaves it at the end of the text.
        EXPECT_TRUE(shown == word + " ") << shown.substr(0, 24);
        EXPECT_EQ(VisitOrder(longDefault), (std::vector<int>{1, 2}));
    }
}

TEST(Snippet, StopSourcesTable)
{
    // Each source is offered to all three classes, and at most one may accept it. A default runs
    // to the last brace, so "${2:a}b}" yields "a}b", and an empty default is still a default. A
    // transformer needs a pattern and its third slash but may have an empty replacement; line
    // breaks are refused.
    struct Case {
        const char* source;
        int basic, withDefault, transformer; // the number each kind reads, -1 for none
        const char* defaultText;
    } cases[] = {
        {"$1", 1, -1, -1, ""},
        {"${7}", 7, -1, -1, ""},
        {"${}", -1, -1, -1, ""},
        {"$", -1, -1, -1, ""},
        {"${1:name}", -1, 1, -1, "name"},
        {"${2:a}b}", -1, 2, -1, "a}b"},
        {"${2:}", -1, 2, -1, ""},
        {"${1:a\nb}", -1, -1, -1, ""},
        {"${3/(\\w+)/x/g}", -1, -1, 3, ""},
        {"${3/a//}", -1, -1, 3, ""},
        {"${3//x/}", -1, -1, -1, ""},
        {"${3/a/x}", -1, -1, -1, ""},
        {"${3/a/x/g\n}", -1, -1, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(TabStopBasic(c.source).GetIndex(), c.basic);
        const TabStopWithDefault withDefault(c.source);
        EXPECT_EQ(withDefault.GetIndex(), c.withDefault);
        EXPECT_EQ(withDefault.GetText(), c.defaultText);
        EXPECT_EQ(TabStopWithTransformer(c.source).GetIndex(), c.transformer);
    }
}

TEST(Snippet, NavigatorWalksStopsAndOffsetsCountTypedText)
{
    Snippet snippet = FromBody("ab ${2:cd} ${0} ${1:efg}!");
    snippet.Expand({}, nullptr, 0);
    ASSERT_EQ(snippet.GetText(), "ab cd  efg!");
    TabStopNavigator* nav = snippet.GetNavigator();
    EXPECT_EQ(snippet.GetNavigator(), nav);
    // Before the first step there is no current stop and the offset is 0. IsAtEnd is already true
    // here although HasNext is too, so the two are not opposites.
    EXPECT_EQ(nav->Current(), nullptr);
    EXPECT_EQ(nav->OffsetOfCurrent(), 0);
    EXPECT_TRUE(nav->IsAtEnd());

    ASSERT_TRUE(nav->HasNext());
    TabStop* first = nav->Next();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetIndex(), 1);
    EXPECT_EQ(nav->OffsetOfCurrent(), 7); // "ab " + "cd" + " " + "" + " "
    // The change is made through the pointer from Next and must be visible in the snippet's text
    // at once.
    first->SetText("typed text");
    EXPECT_EQ(snippet.GetText(), "ab cd  typed text!");

    EXPECT_EQ(nav->Next()->GetIndex(), 2);
    // Only what stands before the stop counts, here "ab ". The longer text typed into stop 1 lies
    // behind it and changes nothing.
    EXPECT_EQ(nav->OffsetOfCurrent(), 3);
    EXPECT_FALSE(nav->IsAtEnd());
    EXPECT_TRUE(nav->IsCurrent(snippet.GetStopsByNumber().at(2)));

    EXPECT_EQ(nav->Next()->GetIndex(), 0);
    EXPECT_TRUE(nav->IsAtEnd());
    // "ab ", "cd" and one blank: 3 + 2 + 1.
    EXPECT_EQ(nav->OffsetOfCurrent(), 6);
    // On the last stop there is still a next step, and it finds nothing.
    EXPECT_TRUE(nav->HasNext());
    // This call steps off the last stop. From there HasNext is false, further calls stay put, and
    // Previous leads back to stop 0 first.
    EXPECT_EQ(nav->Next(), nullptr);
    EXPECT_FALSE(nav->HasNext());
    EXPECT_EQ(nav->Next(), nullptr);
    EXPECT_EQ(nav->Current(), nullptr);
    EXPECT_EQ(nav->Previous()->GetIndex(), 0);
    EXPECT_EQ(nav->Previous()->GetIndex(), 2);

    // A new expansion drops the navigator and starts over.
    snippet.Expand({}, nullptr, 0);
    EXPECT_EQ(snippet.GetNavigator()->Current(), nullptr);
    // The typed text is gone, since the new expansion starts from the body.
    EXPECT_EQ(snippet.GetText(), "ab cd  efg!");

    // A snippet without stops still hands out a navigator, so callers need no null check for this
    // case.
    Snippet plain = FromBody("no stops");
    plain.Expand({}, nullptr, 0);
    EXPECT_FALSE(plain.GetNavigator()->HasNext());
    EXPECT_TRUE(plain.GetNavigator()->IsAtEnd());
    EXPECT_EQ(plain.GetNavigator()->Next(), nullptr);
}

TEST(Snippet, CopiesOwnTheirStops)
{
    Snippet original = FromBody("${1:one} $2");
    original.Expand({}, nullptr, 0);
    // The original is moved to its first stop before the copy is made, so that the copy has a
    // position to take over.
    original.GetNavigator()->Next();
    Snippet copy = original;
    EXPECT_EQ(copy.GetNavigator()->Current()->GetIndex(), 1);
    // Editing the copy must leave the original alone; shared stop objects would change both texts.
    copy.GetNavigator()->Current()->SetText("changed");
    EXPECT_EQ(copy.GetText(), "changed ");
    EXPECT_EQ(original.GetText(), "one ");
    EXPECT_NE(copy.GetStopOrder()[0], original.GetStopOrder()[0]);

    // Adding a second element may relocate the first, so the position and the typed text have to
    // survive both the move and the growth of the vector.
    std::vector<Snippet> moved;
    moved.push_back(std::move(copy));
    moved.emplace_back(FromBody("x"));
    EXPECT_EQ(moved[0].GetNavigator()->OffsetOfCurrent(), 0);
    EXPECT_EQ(moved[0].GetNavigator()->Next()->GetIndex(), 2);
    // The text typed before the move still counts: "changed" is 7 characters and the blank makes
    // 8.
    EXPECT_EQ(moved[0].GetNavigator()->OffsetOfCurrent(), 8);
}

TEST(Snippet, EntryMembersAndTheirErrors)
{
    const Snippet full(R"({"prefix":"ab","body":"b","description":"d","scope":"s","after_expand":"auto_complete_page_new;"})");
    EXPECT_EQ(full.GetPrefix(), "ab");
    EXPECT_EQ(full.GetDescription(), "d");
    EXPECT_EQ(full.GetScope(), "s");
    EXPECT_EQ(full.GetAfterExpand(), "auto_complete_page_new;");
    EXPECT_EQ(full.GetSource(), R"({"prefix":"ab","body":"b","description":"d","scope":"s","after_expand":"auto_complete_page_new;"})");
    // The body is the lenient member: a missing one or a number reads as empty. The other members
    // must be strings when present, and the prefix is required.
    EXPECT_EQ(Snippet(R"({"prefix":"ab","body":7})").GetBody(), "");
    EXPECT_EQ(Snippet(R"({"prefix":"ab"})").GetBody(), "");
    // Every array line gets a line feed, the last one included; expansion strips it again.
    EXPECT_EQ(Snippet(R"({"prefix":"ab","body":["x","y"]})").GetBody(), "x\ny\n");

    // Covers a missing or mistyped member, a non-string array line, an entry that is not an
    // object, and cut-off JSON. One exception base type covers them all, so callers can catch that
    // alone.
    for (const char* bad : {R"({"body":"x"})", R"({"prefix":3})", R"({"prefix":"a","description":1})",
                            R"({"prefix":"a","body":["x",2]})", R"({"prefix":"a","scope":null})", R"(["a"])",
                            R"({"prefix":)"})
        EXPECT_THROW(Snippet{bad}, nlohmann::json::exception) << bad;

    const Snippet direct("pf", "x ${1:y}", "", "", "");
    EXPECT_TRUE(direct.GetChunks().empty()); // nothing expanded yet
}

TEST(SnippetCache, KeysJoinFrameworkAndLanguage)
{
    EXPECT_EQ(SnippetCache::Key("Watir", "Ruby"), "Watir-Ruby");
    // Without a language the key has no hyphen, so it is separate from the keys of the same
    // framework with a language.
    EXPECT_EQ(SnippetCache::Key("Watir", ""), "Watir");
    // Placed in the cache directly, so the lookup below needs no file.
    SnippetCache::Entries()["CacheProbe-Ruby"] = {Snippet("pp", "x", "", "", "")};
    EXPECT_EQ(GetCachedSnippets("CacheProbe", "Ruby").size(), 1u);
    EXPECT_TRUE(GetCachedSnippets("CacheProbe", "").empty());
    EXPECT_TRUE(SnippetCache::Entries().count("CacheProbe")); // the lookup leaves an empty entry
}

// Each folder below stands for one kind of file, and the folder name is also the framework asked
// for, with Ruby as language where there is a subfolder.
TEST(LoadSnippets, FilesAreReadOnceAndBadEntriesAreSkipped)
{
    testsupport::TempDir dir;
    const auto add = [&](const std::string& folder, const std::string& json) {
        testsupport::MakeDirs(dir.file("Bundles/" + folder));
        testsupport::WriteBytes(dir.file("Bundles/" + folder + "/snippets.json"), json);
    };
    // The members are written out of order to show that the result is sorted by name. "c" lacks
    // its prefix and "d" has a number as description; both are left out while the other two load.
    add("Mixed/Ruby", R"({"b": {"prefix": "second", "body": "2"}, "a": {"prefix": "first", "body": "1"},
                          "c": {"body": "no prefix"}, "d": {"prefix": "pd", "description": 5}})");
    // List entries have no names, so messages give their index: the bad second entry is reported
    // as "1".
    add("List", R"([{"prefix": "one", "body": "1"}, {"prefix": 2}, {"prefix": "three"}])");
    add("Tiny", R"([{"prefix":"xy"}])"); // 18 bytes: not read
    add("Broken", R"({"a": {"prefix": "x", "body": )");
    add("Scalar", R"("just a string, no entries")");
    // The JSON is well formed but nested 200 arrays deep, and is refused with the same kind of
    // message as broken text.
    add("Deep", R"({"a": {"prefix": "deep", "body": )" + std::string(200, '[') + std::string(200, ']') + "}}");
    testsupport::EnvVarOverride resources("SOLVANTA_RESOURCES_DIR", dir.wpath());
    testsupport::DebugCapture lines;
    testsupport::StderrCapture errors;

    const std::vector<Snippet> mixed = LoadSnippets("Mixed", "Ruby");
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_EQ(mixed[0].GetPrefix(), "first"); // members in name order
    EXPECT_EQ(mixed[1].GetPrefix(), "second");
    EXPECT_NE(errors.text().find("\"c\""), std::string::npos) << errors.text();
    EXPECT_NE(errors.text().find("\"d\""), std::string::npos) << errors.text();
    EXPECT_NE(errors.text().find("Mixed/Ruby/snippets.json"), std::string::npos) << errors.text();
    EXPECT_EQ(lines.starting("Bundle[Mixed-Ruby] parse snippets OK: 2").size(), 1u);

    // Read once: the second request is answered from the cache.
    testsupport::WriteBytes(dir.file("Bundles/Mixed/Ruby/snippets.json"), "[]");
    EXPECT_EQ(LoadSnippets("Mixed", "Ruby").size(), 2u);
    // The count covers both requests for Mixed, so the rewritten file was never opened for
    // parsing.
    EXPECT_EQ(lines.starting("Parsing Bundle snippets ").size(), 1u);

    // With an empty language the file is read from the framework's own folder.
    const std::vector<Snippet> list = LoadSnippets("List", "");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].GetPrefix(), "three");
    EXPECT_NE(errors.text().find("\"1\""), std::string::npos) << errors.text();

    // Too short, broken, without entries, too deep or absent: all give an empty list and none
    // throws.
    for (const char* empty : {"Tiny", "Broken", "Scalar", "Deep", "Absent"})
        EXPECT_TRUE(LoadSnippets(empty, "").empty()) << empty;
    EXPECT_EQ(lines.starting("\n\nBundle[Broken] Parse Error: ").size(), 1u);
    EXPECT_EQ(lines.starting("\n\nBundle[Deep] Parse Error: ").size(), 1u);

    // An empty result counts as not loaded: a file added later is read.
    add("Absent", R"([{"prefix": "late", "body": "x"}])");
    EXPECT_EQ(LoadSnippets("Absent", "").size(), 1u);
}
