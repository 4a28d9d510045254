#include "helpers/search/WordSearch.h"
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

// The disk search scans bytes and decodes only the lines that hold the word;
// it must give exactly the hits of the line search over ReadFileLines.
TEST(FindWordInFileOnDisk, AgreesWithTheLineSearch)
{
    const std::string filler(13, 'z'); // moves words across 16-byte steps
    struct File { const char* name; std::string bytes; } files[] = {
        {"plain.rb", "user = 1\nuser_name = 2\n  @user.save\nUSER\n"},
        {"crlf.rb", "a\r\nuser\r\n\r\nx user\r\n"},
        {"cr.rb", "a\ruser\r\ruser"},
        {"mixed.rb", "a\r\n\rb\n\r\nuser\n"},
        {"bom.rb", "\xEF\xBB\xBFuser first\nsecond user\n"},
        {"utf8.rb", "# \xC3\xA9t\xC3\xA9 user\nUser \xE2\x82\xAC\n"},
        {"latin1.rb", "# \xE9t\xE9 user\n"},
        {"nul.txt", std::string("us\0er\nuser\0\n", 12)},
        {"utf16.txt", std::string("\xFF\xFE" "u\0s\0e\0r\0\n\0", 12)},
        // U+0130 and U+212A lower-case to "i" and "k".
        {"dotted.rb", "L\xC4\xB0NK = 1\nlink\nLIN\xE2\x84\xAA\n"},
        // Other characters fold to ASCII: the sharp s, the "fi" ligature; an
        // accent written as a combining mark makes another letter.
        {"folds.rb", "Stra\xC3\x9F" "e\nSTRASSE\n\xEF\xAC\x81le\nfile\ncafe\xCC\x81\ncafe\n"},
        {"edges.rb", "user" + filler + "user\n" + filler + filler + "user\n\n\nuser"},
        {"tabs.rb", "\tuser\t\n \t user \n"},
        {"empty.rb", ""},
        {"only_ends.rb", "\n\r\n\r"},
    };
    const char* words[] = {"user", "User", "USER", "@user", "user_name", "link", "er", "x user", "\xC3\xA9t\xC3\xA9",
                           "strasse", "file", "cafe", "caf\xC3\xA9"};
    testsupport::TempDir dir;
    for (const auto& f : files) {
        WriteBytes(dir.file(f.name), f.bytes);
        const wxArrayString lines = ReadFileLines(dir.wfile(f.name));
        for (const char* w : words) {
            const wxString word = wxString::FromUTF8(w);
            for (int flags = 0; flags < 4; ++flags) {
                const bool ignoreCase = flags & 1, wholeWord = flags & 2;
                EXPECT_EQ(FindWordInFileOnDisk(dir.wfile(f.name), word, ignoreCase, wholeWord),
                          FindWordInLines(lines, word, ignoreCase, wholeWord, 0))
                    << f.name << " / " << w << " ignoreCase=" << ignoreCase << " wholeWord=" << wholeWord;
            }
        }
    }
    // Spot checks that the agreement is about real hits.
    using Hits = std::vector<SearchHit>;
    EXPECT_EQ(FindWordInFileOnDisk(dir.wfile("crlf.rb"), "user", false, false),
              (Hits{{2, "user"}, {4, "x user"}}));
    EXPECT_EQ(FindWordInFileOnDisk(dir.wfile("mixed.rb"), "user", false, false), (Hits{{5, "user"}}));
    EXPECT_EQ(FindWordInFileOnDisk(dir.wfile("bom.rb"), "user", false, false),
              (Hits{{1, "user first"}, {2, "second user"}}));
    const wxArrayString folds = ReadFileLines(dir.wfile("folds.rb"));
    EXPECT_EQ(FindWordInFileOnDisk(dir.wfile("folds.rb"), "strasse", true, false), (Hits{{1, folds[0]}, {2, folds[1]}}));
    EXPECT_EQ(FindWordInFileOnDisk(dir.wfile("folds.rb"), "FILE", true, false), (Hits{{3, folds[2]}, {4, folds[3]}}));
    EXPECT_EQ(FindWordInFileOnDisk(dir.wfile("folds.rb"), "cafe", false, false), (Hits{{6, folds[5]}}));
    EXPECT_EQ(FindWordInFileOnDisk(dir.wfile("folds.rb"), wxString::FromUTF8("CAF\xC3\x89"), true, false),
              (Hits{{5, folds[4]}}));
}

TEST(FindWordInFileOnDisk, FilesThatAreNotReadGiveNothing)
{
    testsupport::TempDir dir;
    WriteBytes(dir.file("photo.PNG"), "user\n");
    WriteBytes(dir.file("big.txt"), "user\n" + std::string(1048576, 'x'));
    testsupport::MakeDirs(dir.file("folder.rb"));
    for (const char* name : {"photo.PNG", "big.txt", "folder.rb", "missing.rb"})
        EXPECT_TRUE(FindWordInFileOnDisk(dir.wfile(name), "user", false, false).empty()) << name;
}

TEST(SearchWordInFile, TakesTheFirstSourceOfLines)
{
    testsupport::TempDir dir;
    WriteBytes(dir.file("a.rb"), "disk word\n");
    const wxArrayString editor = Lines({"x", "editor word"});
    const wxArrayString model = Lines({"model word", ""});
    using Hits = std::vector<SearchHit>;
    const wxString path = dir.wfile("a.rb");
    EXPECT_EQ(SearchWordInFile("word", path, &editor, &model, false, false, false), (Hits{{2, "editor word"}}));
    EXPECT_EQ(SearchWordInFile("word", path, nullptr, &model, false, false, false), (Hits{{1, "model word"}}));
    EXPECT_EQ(SearchWordInFile("word", path, nullptr, nullptr, false, false, false), (Hits{{1, "disk word"}}));
    EXPECT_EQ(SearchWordInFile("WORD", path, nullptr, nullptr, true, false, true), (Hits{{1, "disk word"}}));
    // A path that exists nowhere, an empty word and the regular-expression
    // option find nothing.
    EXPECT_TRUE(SearchWordInFile("word", dir.wfile("nowhere.rb"), nullptr, nullptr, false, false, false).empty());
    EXPECT_TRUE(SearchWordInFile("", path, &editor, nullptr, false, false, false).empty());
    EXPECT_TRUE(SearchWordInFile("word", path, &editor, &model, false, true, false).empty());
}
