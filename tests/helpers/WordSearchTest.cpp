#include "helpers/WordSearch.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::TempDir;

// Readable hits in failure messages.
static void PrintTo(const SearchHit& hit, std::ostream* os)
{
    *os << hit.line << ":" << hit.text.utf8_str().data();
}
using testsupport::WriteBytes;

namespace {

std::vector<wxString> ToVector(const wxArrayString& a)
{
    return std::vector<wxString>(a.begin(), a.end());
}

wxArrayString Lines(std::initializer_list<const char*> items)
{
    wxArrayString lines;
    for (const char* s : items)
        lines.Add(wxString::FromUTF8(s));
    return lines;
}

} // namespace

TEST(ReadFileLines, SplitsAtEveryLineEndAndAddsOneEmptyEntry)
{
    using V = std::vector<wxString>;
    struct Case { const char* name; std::string bytes; V lines; } cases[] = {
        {"abc.txt", "a\nb\nc\n", {"a", "b", "c", ""}},
        {"no_end.txt", "a\nb", {"a", "b", ""}},
        {"crlf.txt", "a\r\nb\r\n", {"a", "b", ""}},
        {"cr.txt", "a\rb", {"a", "b", ""}},
        {"blank_lines.txt", "a\n\n\nb\n\n", {"a", "", "", "b", "", ""}},
        {"empty.txt", "", {""}},
        {"only_end.txt", "\n", {"", ""}},
        {"bom.rb", "\xef\xbb\xbfputs 1\n", {"puts 1", ""}},
        {"utf8.rb", "# \xc3\xa9t\xc3\xa9\n", {wxString::FromUTF8("# \xc3\xa9t\xc3\xa9"), ""}},
        // Bytes that are not UTF-8 still come through, one character each.
        {"latin1.rb", "# \xe9t\xe9\n", {wxString(L"# \u00e9t\u00e9"), ""}},
        {"utf16.txt", std::string("\xff\xfe" "a\0\n\0b\0", 8), {"a", "b", ""}},
        // ASCII with and without NUL bytes: the decoder and the plain path
        // give the same kind of lines.
        {"nul.txt", std::string("a\0b\nc\n", 6), {wxString(L"a\0b", 3), "c", ""}},
        {"control.txt", "x\ty\x01z\r\n", {wxString(L"x\ty\x01z"), ""}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        WriteBytes(dir.file(c.name), c.bytes);
        EXPECT_EQ(ToVector(ReadFileLines(dir.wfile(c.name))), c.lines) << c.name;
    }
}

TEST(ReadFileLines, GivesNothingForFilesItMustNotRead)
{
    TempDir dir;
    WriteBytes(dir.file("photo.PNG"), "a\nb\n");
    WriteBytes(dir.file("big.txt"), std::string(1048577, 'x'));
    WriteBytes(dir.file("limit.txt"), std::string(1048576, 'x'));
    testsupport::MakeDirs(dir.file("folder.txt"));

    for (const char* name : {"photo.PNG", "big.txt", "missing.txt", "folder.txt"})
        EXPECT_TRUE(ReadFileLines(dir.wfile(name)).empty()) << name;
    EXPECT_TRUE(ReadFileLines(wxString()).empty());
    // The limit itself is still a small text file.
    EXPECT_EQ(ReadFileLines(dir.wfile("limit.txt")).size(), 2u);
}

TEST(FindWordInLines, Sigils)
{
    struct Case { const char* word; const char* sigil; } cases[] = {
        {"@@count", "@@"}, {"@count", "@"}, {"count", ""}, {".save", "."}, {"$stdout", "$"},
        {"", ""}, {"a@b", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetWordSigil(c.word), c.sigil) << c.word;
}

TEST(FindWordInLines, PlainAndWholeWordSearches)
{
    const wxArrayString lines = Lines({
        "name = user.name",      // 1
        "  Name",                // 2
        "@name = 1; names = 2",  // 3
        "@@name += 1",           // 4
        "",                      // 5
    });
    using Hits = std::vector<SearchHit>;
    struct Case { const char* word; bool ignoreCase; bool wholeWord; int offset; Hits hits; } cases[] = {
        // A line holding the word twice is one hit without the whole-word flag.
        {"name", false, false, 0, {{1, lines[0]}, {3, lines[2]}, {4, lines[3]}}},
        {"Name", false, false, 0, {{2, lines[1]}}},
        // Ignoring case finds it, and the hit keeps the line as written.
        {"NAME", true, false, 0, {{1, lines[0]}, {2, lines[1]}, {3, lines[2]}, {4, lines[3]}}},
        {"name", false, false, 10, {{11, lines[0]}, {13, lines[2]}, {14, lines[3]}}},
        // Whole words: "names" does not count, "@name" and "@@name" hold "name".
        {"name", false, true, 0, {{1, lines[0]}, {3, lines[2]}, {4, lines[3]}}},
        {"names", false, true, 0, {{3, lines[2]}}},
        // "@@name" ends in "@name", so that search finds both.
        {"@name", false, true, 0, {{3, lines[2]}, {4, lines[3]}}},
        {"@@name", false, true, 0, {{4, lines[3]}}},
        {".name", false, true, 0, {{1, lines[0]}}},
        {"nam", false, true, 0, {}},
        // An empty word is found in every line.
        {"", false, false, 0, {{1, lines[0]}, {2, lines[1]}, {3, lines[2]}, {4, lines[3]}, {5, lines[4]}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindWordInLines(lines, c.word, c.ignoreCase, c.wholeWord, c.offset), c.hits)
            << c.word << " ignoreCase=" << c.ignoreCase << " wholeWord=" << c.wholeWord;
}

// A minified one-line file is read and searched without trouble.
TEST(FindWordInLines, HugeSingleLine)
{
    TempDir dir;
    std::string bytes;
    while (bytes.size() < 900 * 1024)
        bytes += "var a=function(b){return b+1};";
    bytes += "needle();";
    WriteBytes(dir.file("bundle.min.js"), bytes);

    const wxArrayString lines = ReadFileLines(dir.wfile("bundle.min.js"));
    ASSERT_EQ(lines.size(), 2u);
    const auto hits = FindWordInLines(lines, "needle", false, true, 0);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].line, 1);
    EXPECT_TRUE(FindWordInLines(lines, "needl", false, true, 0).empty());
}
