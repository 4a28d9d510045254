/*
 * Checks replacing of search hits and writing of line arrays against real files, with a fresh
 * temporary directory for each test. Raw bytes are written, the call under test gets a path, the
 * directory and its input, and the raw bytes are read back, so a change to a line end or an
 * encoding shows up. A hit pairs a line number with the text that line had when found, and a line
 * is rewritten only while the two still agree. Replacing returns the number of occurrences
 * changed, or -1 with an error text when the file is refused.
 */
#include "helpers/search/SearchReplace.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// Line numbers count from 1. The text is decoded as UTF-8, so the byte escapes in the tables
// compare equal to a line read from the file.
std::vector<SearchHit> Hits(std::initializer_list<std::pair<int, const char*>> items)
{
    std::vector<SearchHit> hits;
    for (const auto& [line, text] : items)
        hits.emplace_back(line, wxString::FromUTF8(text));
    return hits;
}

} // namespace

TEST(ReplaceHitsOnDisk, RewritesOnlyTheHitLinesThatStillMatch)
{
    struct Case {
        const char* name;
        std::string before;
        std::vector<SearchHit> hits;
        bool ignoreCase;
        int replaced; // occurrences replaced, as the status line reports them
        // LF, CR LF and a lone CR each end one line. In mixed.rb that makes the lines a, foo, c,
        // foo, so the hits are on 2 and 4 and each line keeps its own ending.
        std::string after;
    } cases[] = {
        {"call.rb", "x = 1\nfoo(foo)\n", Hits({{2, "foo(foo)"}}), false, 2, "x = 1\nbar(bar)\n"},
        {"three.rb", "x = 'foo foo foo'\n", Hits({{1, "x = 'foo foo foo'"}}), false, 3, "x = 'bar bar bar'\n"},
        // Only the replaced text changes: line ends, a byte-order mark and
        // a missing last line end stay as the file had them.
        {"crlf.rb", "foo\r\nb\r\n", Hits({{1, "foo"}}), false, 1, "bar\r\nb\r\n"},
        {"no_end.rb", "a\nfoo", Hits({{2, "foo"}}), false, 1, "a\nbar"},
        {"bom.rb", "\xEF\xBB\xBF" "foo\n", Hits({{1, "foo"}}), false, 1, "\xEF\xBB\xBF" "bar\n"},
        {"lone_cr.rb", "a\rfoo\rb", Hits({{2, "foo"}}), false, 1, "a\rbar\rb"},
        {"mixed.rb", "a\r\nfoo\nc\rfoo\r\n", Hits({{2, "foo"}, {4, "foo"}}), false, 2, "a\r\nbar\nc\rbar\r\n"},
        {"non_ascii.rb", "# caf\xC3\xA9 foo \xE2\x9C\x93\n", Hits({{1, "# caf\xC3\xA9 foo \xE2\x9C\x93"}}), false, 1,
         "# caf\xC3\xA9 bar \xE2\x9C\x93\n"},
        // Found ignoring case: replaced as found.
        {"case.rb", "Foo = FOO\r\n", Hits({{1, "Foo = FOO"}}), true, 2, "bar = bar\r\n"},
        // Found with case: the other spelling stays.
        {"case_kept.rb", "Foo = foo\n", Hits({{1, "Foo = foo"}}), false, 1, "Foo = bar\n"},
        // The file changed since the search: its changed line is kept and
        // not counted.
        {"changed.rb", "foo changed\nfoo\n", Hits({{1, "foo"}, {2, "foo"}}), false, 1, "foo changed\nbar\n"},
        // A hit past the end of a file that shrank replaces nothing.
        {"shrank.rb", "foo\n", Hits({{1, "foo"}, {7, "foo"}}), false, 1, "bar\n"},
        {"unchanged.rb", "a\n", Hits({}), false, 0, "a\n"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        WriteBytes(dir.file(c.name), c.before);
        wxString error;
        // The first match option means "match case", the reverse of the table's ignoreCase, hence
        // the negation.
        EXPECT_EQ(ReplaceHitsOnDisk(dir.wfile(c.name), dir.wpath(), c.hits, "foo", "bar", &error, MatchOptions{!c.ignoreCase, false}),
                  c.replaced)
            << c.name;
        EXPECT_EQ(ReadBytes(dir.file(c.name)), c.after) << c.name;
        // Replacing nothing is no failure: unchanged.rb returns 0 and must leave the error empty,
        // unlike a refused file, which returns -1.
        EXPECT_TRUE(error.empty()) << c.name << ": " << error;
    }
}

TEST(ReplaceHitsOnDisk, TwoReplacesAddNoTrailingLines)
{
    TempDir dir;
    WriteBytes(dir.file("a.rb"), "foo\nfoo\n");
    EXPECT_EQ(ReplaceHitsOnDisk(dir.wfile("a.rb"), dir.wpath(), Hits({{1, "foo"}}), "foo", "bar"), 1);
    EXPECT_EQ(ReplaceHitsOnDisk(dir.wfile("a.rb"), dir.wpath(), Hits({{2, "foo"}}), "foo", "bar"), 1);
    EXPECT_EQ(ReadBytes(dir.file("a.rb")), "bar\nbar\n");
}

TEST(ReplaceHitsOnDisk, FilesNotReadWholeAreNeverWritten)
{
    TempDir dir;
    const std::string big = "foo\n" + std::string(1048577, 'x');
    const std::string latin1 = "foo \xE9t\xE9\n";
    // The explicit length of 5 keeps the zero byte and the line end; without it the string would
    // stop after "foo".
    const std::string nul = std::string("foo\0\n", 5);
    WriteBytes(dir.file("big.rb"), big);
    WriteBytes(dir.file("latin1.rb"), latin1);
    WriteBytes(dir.file("nul.rb"), nul);
    // The content is plain matching text, so only the file name can lead to the refusal.
    WriteBytes(dir.file("photo.png"), "foo\n");
    // gone.rb is never created; its empty bytes mark that there is no content to compare
    // afterwards.
    struct Case { const char* name; std::string bytes; } cases[] = {
        {"big.rb", big}, {"latin1.rb", latin1}, {"nul.rb", nul}, {"photo.png", "foo\n"}, {"gone.rb", ""},
    };
    for (const auto& c : cases) {
        wxString error;
        EXPECT_EQ(ReplaceHitsOnDisk(dir.wfile(c.name), dir.wpath(), Hits({{1, "foo"}}), "foo", "bar", &error), -1) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        if (!c.bytes.empty()) {
            EXPECT_EQ(ReadBytes(dir.file(c.name)), c.bytes) << c.name;
        }
    }
    // Shows that the refused replace did not create gone.rb and left no other visible file behind.
    EXPECT_EQ(testsupport::RunCommand("ls '" + dir.path() + "'"), "big.rb\nlatin1.rb\nnul.rb\nphoto.png\n");
}

TEST(WriteLinesToFile, WritesUtf8LinesAndFailsWithoutHarm)
{
    TempDir dir;
    wxArrayString lines;
    lines.Add(wxString::FromUTF8("caf\xC3\xA9"));
    lines.Add("");
    lines.Add("end");
    const auto at = [&](const char* name, OnDisk onDisk) {
        return InProjectWrite(dir.wfile(name), std::string(), dir.wpath(), onDisk);
    };
    EXPECT_TRUE(WriteLinesToFile(at("new.rb", OnDisk::Absent), lines));
    EXPECT_EQ(ReadBytes(dir.file("new.rb")), "caf\xC3\xA9\n\nend\n");
    // No lines give a file of zero bytes, not one holding a single line end.
    EXPECT_TRUE(WriteLinesToFile(at("new.rb", OnDisk::Replace), wxArrayString()));
    EXPECT_EQ(ReadBytes(dir.file("new.rb")), "");
    // A file written since it was read is left as it is.
    const DiskStamp empty = DiskStamp::Of(dir.wfile("new.rb"), "");
    WriteBytes(dir.file("new.rb"), "theirs\n");
    UserFileWrite stamped = at("new.rb", OnDisk::AsStamped);
    stamped.stamp = empty;
    wxString changed;
    EXPECT_FALSE(WriteLinesToFile(stamped, lines, &changed));
    EXPECT_TRUE(changed.Contains("changed on disk")) << changed;
    EXPECT_EQ(ReadBytes(dir.file("new.rb")), "theirs\n");

    // A path under a plain file fails for every user, root included.
    WriteBytes(dir.file("plain"), "keep\n");
    wxString error;
    EXPECT_FALSE(WriteLinesToFile(at("plain/x.rb", OnDisk::Absent), lines, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadBytes(dir.file("plain")), "keep\n");
    // The -A option also lists names starting with a dot, so a leftover hidden file from a failed
    // write would show up too.
    EXPECT_EQ(testsupport::RunCommand("ls -A '" + dir.path() + "'"), "new.rb\nplain\n");
}
