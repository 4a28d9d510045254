/*
 * Checks the text side of searching: finding a name in one line, cutting text into words and
 * delimiters, and deciding by name and size which files are searched. Without a sigil a line gives
 * at most one hit; with one, each occurrence counts. The limits on line length and file size
 * belong together, since a file small enough to be searched may still be one huge line.
 */
#include "helpers/search/TextSearch.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Returns how many hits one line gives, and checks on the way that each carries the line number
// passed in, here 7, and the whole line rather than the matched part.
size_t Hits(const wxString& line, const wxString& word, bool ignoreCase = false, const std::string& sigil = "")
{
    std::vector<SearchHit> hits;
    FindWholeWordInLine(hits, line, 7, ignoreCase, word, sigil);
    for (const auto& h : hits) {
        EXPECT_EQ(h.line, 7);
        EXPECT_EQ(h.text, line);
    }
    return hits.size();
}

} // namespace

TEST(TextSearch, WholeWordWithoutSigil)
{
    // Apostrophes and hyphens belong to a word, so "don" is not found in "don't" nor "a" in "a-b".
    // A name with a dot is looked up as a plain substring instead.
    struct Case { const char* line; const char* word; bool ignoreCase; size_t hits; } cases[] = {
        {"user_name = 1", "user", false, 0},
        {"user_name = 1", "user_name", false, 1},
        {"don't stop", "don", false, 0},
        {"a-b", "a", false, 0},
        {"x = foo.bar", "foo.bar", false, 1},
        {"xfoo.bary", "foo.bar", false, 1},   // the substring rule checks no boundary
        {"a == b", "==", false, 0},           // no word characters: never a word
        {"Foo.Bar()", "foo.bar", true, 1},
        {"MyName = 1", "myname", true, 1},
        {"MyName = 1", "myname", false, 0},
        {"if valid? then", "valid", false, 1}, // Ruby's ? ends the word
        {"if valid? then", "valid?", false, 1},
        {"if invalid? then", "valid", false, 0},
        {"login login", "login", false, 1},   // one hit per line without a sigil
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hits(c.line, c.word, c.ignoreCase), c.hits) << c.line << " / " << c.word;
}

TEST(TextSearch, WholeWordWithSigil)
{
    // The sigil must stand in the line, so a bare "count" is no hit for "@count", and a sigil with
    // no name after it finds nothing.
    struct Case { const char* line; const char* word; const char* sigil; size_t hits; } cases[] = {
        {"@count = 0", "@count", "@", 1},
        {"count = 0", "@count", "@", 0},
        {"@@count += 1", "@@count", "@@", 1},
        {"a.method(b.method)", ".method", ".", 2},
        {"$var", "$var", "$", 1},
        {"@ x", "@", "@", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hits(c.line, c.word, false, c.sigil), c.hits) << c.line << " / " << c.word;
}

TEST(TextSearch, SplittersAndMatches)
{
    using V = std::vector<std::string>;
    // Delimiters become pieces of their own, and no empty piece appears between two adjacent ones.
    EXPECT_EQ(SplitKeepingDelimiters("a..b", "\\."), (V{"a", ".", ".", "b"}));
    EXPECT_EQ(SplitKeepingDelimiters("..", "\\."), (V{".", "."}));
    EXPECT_EQ(SplitKeepingDelimiters("abc", "\\d"), (V{"abc"}));
    EXPECT_EQ(SplitKeepingDelimiters("", "\\d"), V{});
    EXPECT_EQ(SplitKeepingDelimiters("@x = y", kWordPattern), (V{"@", "x", " = ", "y"}));
    // A single underscore inside a word joins it, as in "user_name". At either end it is dropped,
    // and a double one splits: "a__b" gives "a" and "b".
    EXPECT_EQ(SplitIntoWords("don't user_name data-id abc123 _x a__b x_"),
              (V{"don't", "user_name", "data-id", "abc123", "x", "a", "b", "x"}));
    EXPECT_EQ(FindRegexMatches("a1 b22 c333", "\\d+"), (V{"1", "22", "333"}));
    EXPECT_EQ(FindRegexMatches("abc", "("), V{}); // a broken pattern finds nothing
}

TEST(TextSearch, VeryLongLineDoesNotCrash)
{
    // 900 * 1024 + 7 is 921607 bytes, below the 1048576 a searched file may have, so such a line
    // can really turn up.
    std::string line(900 * 1024, 'a');
    line += " target";
    EXPECT_EQ(SplitIntoWords(line).size(), 2u);
    EXPECT_EQ(Hits(wxString::FromUTF8(line), "target"), 1u);
    // The pattern would match this line, so the empty result comes from the length alone.
    EXPECT_TRUE(FindRegexMatches(line, "a+").empty()); // not fed to std::regex
}

TEST(TextSearch, IsSmallTextFile)
{
    testsupport::TempDir dir;
    // The size limit is inclusive: 1048576 bytes pass and one more does not. Extensions are
    // compared without case, and names without an extension pass.
    struct Case { std::string name; size_t size; bool small; } cases[] = {
        {"report.PDF", 10, false},   {"archive.tar.gz", 10, false}, {"photo.jpeg", 10, true},
        {"logo.svg", 10, true},      {"Gemfile", 10, true},         {"exact.txt", 1048576, true},
        {"over.txt", 1048577, false}, {".gitignore", 5, true},
    };
    for (const auto& c : cases) {
        testsupport::WriteBytes(dir.file(c.name), std::string(c.size, 'x'));
        EXPECT_EQ(IsSmallTextFile(dir.wfile(c.name)), c.small) << c.name;
    }
    EXPECT_FALSE(IsSmallTextFile(""));
    EXPECT_FALSE(IsSmallTextFile(dir.wfile("missing.txt")));
}

TEST(TextSearch, BinaryExtensionsByNameAlone)
{
    // Only the last extension of the file name counts: "archive.tar.gz" is judged by "gz", and the
    // dot in the folder "images.zip" is ignored.
    struct Case { const char* path; bool binary; } cases[] = {
        {"/p/report.PDF", true}, {"/p/archive.tar.gz", true}, {"/p/a.docx", true}, {"x.7z", true},
        {"/p/photo.jpeg", false}, {"/p/Gemfile", false}, {"/p/.png", false}, {"/p/images.zip/logo", false},
        {"/p/name.", false}, {"/p/a.rb", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasBinaryFileExtension(c.path), c.binary) << c.path;
}
