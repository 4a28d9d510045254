/*
 * Runs the file, text and shell helpers against a real file system, mostly as tables pairing an
 * input with the exact bytes or strings expected. Tests that touch the disk build their tree in a
 * TempDir of their own and check it mainly through raw bytes and lstat, so that an error in a
 * reading helper can't hide one in a writing helper. Some tests change a file-size limit, a signal
 * handler or folder permissions, and these go back to their old values straight after the calls
 * that need them.
 */
#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <clocale>
#include <functional>
#include <vector>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::MakeDirs;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;
using namespace std::string_literals;

// The line feed is added without a look at how the text ends: "a\n" becomes "a\n\n", and empty
// text still gives a file of one byte.
TEST(IOUtils, WriteStringToFileAddsExactlyOneLineFeed)
{
    TempDir dir;
    struct Case { wxString text; std::string bytes; } cases[] = {
        {"", "\n"},
        {"a", "a\n"},
        {"a\n", "a\n\n"},
        {"line1\nline2", "line1\nline2\n"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file("out.txt");
        WriteBytes(path, std::string(5000, 'x')); // a longer old file is fully replaced
        ASSERT_TRUE(WriteStringToFile(FromUtf8(path), c.text));
        EXPECT_EQ(ReadBytes(path), c.bytes) << c.text;
    }
}

// Unlike WriteStringToFile, nothing is added: empty text leaves an empty file, and a final line
// feed is not doubled.
TEST(IOUtils, WriteTextToFileWritesTextUnchanged)
{
    TempDir dir;
    const std::string path = dir.file("plain.txt");
    ASSERT_TRUE(WriteTextToFile(FromUtf8(path), ""));
    EXPECT_EQ(ReadBytes(path), "");
    ASSERT_TRUE(WriteTextToFile(FromUtf8(path), "12345\n"));
    EXPECT_EQ(ReadBytes(path), "12345\n");
}

// Mode 0500 forbids new entries in the folder, yet the file itself can still be opened for writing
// by its owner. Both calls can therefore fail only if the writer needs a new entry in the folder
// instead of overwriting the old file in place.
TEST(IOUtils, FailedWriteKeepsOldFileAndReportsIt)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";
    TempDir dir;
    const std::string folder = dir.file("ro");
    testsupport::MakeDirs(folder);
    const std::string path = folder + "/keep.txt";
    WriteBytes(path, "old contents");
    // The file must exist before this, since nothing can be created in the folder afterwards.
    chmod(folder.c_str(), 0500);
    EXPECT_FALSE(WriteStringToFile(FromUtf8(path), "new"));
    EXPECT_FALSE(WriteTextToFile(FromUtf8(path), "new"));
    // Without write permission on the folder, nothing in it could be deleted once the test is
    // over.
    chmod(folder.c_str(), 0700);
    EXPECT_EQ(ReadBytes(path), "old contents");
}

TEST(IOUtils, WriteThatRunsOutOfSpaceKeepsOldFile)
{
    // A file-size limit makes the write fail even for root, like a full disk.
    TempDir dir;
    const std::string path = dir.file("page.rb");
    WriteBytes(path, "class LoginPage\nend\n");
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    // Passing the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with EFBIG instead and the helper gets to report it.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit drops. The hard limit stays, so a process that isn't root can raise the
    // soft one again below. The 8192 characters don't fit in 1024 bytes, while the old 20 bytes
    // do.
    small.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    // The results are checked only after the limit is lifted, because it holds for every file the
    // process writes, including test output sent to a file.
    const bool ok1 = WriteStringToFile(FromUtf8(path), wxString('x', 8192));
    const bool ok2 = WriteTextToFile(FromUtf8(path), wxString('y', 8192));
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok1);
    EXPECT_FALSE(ok2);
    EXPECT_EQ(ReadBytes(path), "class LoginPage\nend\n");
    // Just page.rb may be left. Hidden entries are listed too, or a temporary file whose name
    // starts with a dot would go uncounted.
    int leftovers = 0;
    wxDir d(dir.wpath());
    wxString f;
    for (bool more = d.GetFirst(&f, "", wxDIR_FILES | wxDIR_HIDDEN); more; more = d.GetNext(&f))
        ++leftovers;
    EXPECT_EQ(leftovers, 1) << "temporary files must be removed";
}

// Missing parent folders are not created: the call returns false, fills the error text and leaves
// nothing at the path.
TEST(IOUtils, FailedWriteIntoMissingFolderIsReported)
{
    TempDir dir;
    wxString error;
    EXPECT_FALSE(WriteFileAtomically(dir.wfile("missing/x.txt"), "x", 0666, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(wxFileName::FileExists(dir.wfile("missing/x.txt")));
}

// A file swapped in by rename brings its own mode, so the old one has to be carried over. A file
// created with 0666 has no execute bits under any umask, so 0751 shows whether the mode was lost.
TEST(IOUtils, AtomicWriteKeepsModeOfExistingFile)
{
    TempDir dir;
    const std::string path = dir.file("script.sh");
    WriteBytes(path, "old");
    chmod(path.c_str(), 0751);
    ASSERT_TRUE(WriteFileAtomically(FromUtf8(path), "new"));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // st_mode also holds the file type; the mask leaves the permission, set-id and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    EXPECT_EQ(ReadBytes(path), "new");
}

// Renaming onto a link would put a regular file in the link's place, so the path has to be
// resolved before the write. The new bytes then land in real/file.rb and both links stay links.
TEST(IOUtils, AtomicWriteThroughLinksWritesTheTargetAndKeepsTheLinks)
{
    TempDir dir;
    testsupport::MakeDirs(dir.file("real"));
    WriteBytes(dir.file("real/file.rb"), "old");
    // A relative link, and a link to that link from another folder.
    ASSERT_EQ(symlink("real/file.rb", dir.file("link.rb").c_str()), 0);
    testsupport::MakeDirs(dir.file("other"));
    // The text of link.rb, "real/file.rb", counts from the folder that holds link.rb. Reached
    // through this second link, it must not be looked up under other/.
    ASSERT_EQ(symlink(dir.file("link.rb").c_str(), dir.file("other/second.rb").c_str()), 0);
    struct Case { const char* written; const char* bytes; } cases[] = {
        {"link.rb", "first"}, {"other/second.rb", "second"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteStringToFile(dir.wfile(c.written), c.bytes)) << c.written;
        struct stat st;
        // lstat examines the link itself; stat would follow it and report a regular file.
        ASSERT_EQ(lstat(dir.file(c.written).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.written;
        EXPECT_EQ(ReadBytes(dir.file("real/file.rb")), std::string(c.bytes) + "\n") << c.written;
    }
    // A loop of links is an error, not a new file.
    ASSERT_EQ(symlink("loop-b", dir.file("loop-a").c_str()), 0);
    // The two links name each other, so following them never arrives at a file and the system
    // gives up with ELOOP.
    ASSERT_EQ(symlink("loop-a", dir.file("loop-b").c_str()), 0);
    wxString error;
    EXPECT_FALSE(WriteFileAtomically(dir.wfile("loop-a"), "x", 0666, &error));
    EXPECT_FALSE(error.empty());
}

// A path that is no link comes back as given, whether or not the file exists. A link to an
// existing file gives the final file, and a link whose target is missing gives its own path, not
// the missing one.
TEST(IOUtils, WriteTargetOfFollowsLinkChainsToTheFinalFile)
{
    TempDir dir;
    WriteBytes(dir.file("real.rb"), "x");
    ASSERT_EQ(symlink(dir.file("real.rb").c_str(), dir.file("one.rb").c_str()), 0);
    ASSERT_EQ(symlink("one.rb", dir.file("two.rb").c_str()), 0); // relative, through another link
    ASSERT_EQ(symlink(dir.file("gone.rb").c_str(), dir.file("dangling.rb").c_str()), 0);
    struct Case { std::string path; std::string target; } cases[] = {
        {dir.file("real.rb"), dir.file("real.rb")},
        {dir.file("one.rb"), dir.file("real.rb")},
        {dir.file("two.rb"), dir.file("real.rb")},
        {dir.file("new.rb"), dir.file("new.rb")},
        {dir.file("dangling.rb"), dir.file("dangling.rb")},
    };
    // Given a null buffer, realpath allocates the result with malloc, hence the copy and the
    // std::free.
    char* real = realpath(dir.path().c_str(), nullptr); // the temporary folder may itself sit behind a link
    const std::string realDir(real);
    std::free(real);
    for (const Case& c : cases) {
        std::string expected = c.target;
        // Only a followed link yields a resolved path. If the fixture is /tmp/t and that is a link
        // to /data/t, one.rb gives /data/t/real.rb while new.rb stays /tmp/t/new.rb.
        if (c.path != c.target)
            expected = realDir + c.target.substr(dir.path().size());
        EXPECT_EQ(ToUtf8(WriteTargetOf(FromUtf8(c.path))), expected) << c.path;
    }
}

// The C locale has no form for these characters, so a conversion that follows the locale would
// lose them. Both the file name and the text have to go through UTF-8 whatever the locale says.
TEST(IOUtils, NonAsciiNameAndTextSurviveUnderCLocale)
{
    const char* oldLang = std::getenv("LANG");
    // setenv may invalidate the pointer from getenv, so the value is copied first. After that
    // oldLang only tells whether the variable was set.
    std::string saved = oldLang ? oldLang : "";
    setenv("LANG", "C", 1);
    // LC_ALL outranks LANG and the single categories, so this also covers a run where LC_CTYPE is
    // set.
    setenv("LC_ALL", "C", 1);
    std::setlocale(LC_ALL, "C");

    TempDir dir;
    const wxString name = wxString::FromUTF8("r\xC3\xA9sum\xC3\xA9_\xE6\x97\xA5\xE6\x9C\xAC.txt");
    const wxString path = dir.wpath() + "/" + name;
    const wxString text = wxString::FromUTF8("caf\xC3\xA9 \xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC");
    ASSERT_TRUE(WriteStringToFile(path, text));
    // The raw bytes are compared before the reader is used, since the same mistake in writer and
    // reader would cancel out.
    EXPECT_EQ(ReadBytes(ToUtf8(path)), ToUtf8(text) + "\n");
    EXPECT_EQ(ReadFileContent(path), text + "\n");

    unsetenv("LC_ALL");
    if (oldLang) setenv("LANG", saved.c_str(), 1); else unsetenv("LANG");
}

// A byte-order mark decides the encoding; bytes without one are read as UTF-8 if they are valid,
// and otherwise as one character per byte. A missing file or a folder gives an empty string, so a
// caller can't tell these from an empty file.
TEST(IOUtils, ReadFileContentDetectsEncodingAndMissingFiles)
{
    TempDir dir;
    // The UTF-16 case passes its length because a string built from the bare literal would end at
    // the first zero byte. FF FE 68 00 69 00 is six bytes and reads as "hi".
    struct Case { std::string bytes; wxString text; } cases[] = {
        {"\xEF\xBB\xBFhello", "hello"},                        // UTF-8 byte-order mark skipped
        {std::string("\xFF\xFEh\0i\0", 6), "hi"},             // UTF-16 LE with mark
        {"plain \xC3\xA9", wxString::FromUTF8("plain \xC3\xA9")},
        {"latin \xE9", wxString(L"latin \u00E9")},             // not UTF-8: single-byte fallback
    };
    for (const auto& c : cases) {
        WriteBytes(dir.file("in.txt"), c.bytes);
        EXPECT_EQ(ReadFileContent(dir.wfile("in.txt")), c.text);
    }
    EXPECT_EQ(ReadFileContent(dir.wfile("nope.txt")), "");
    EXPECT_EQ(ReadFileContent(dir.wpath()), ""); // a folder is no file
}

// Only a regular file is read, links followed: a pipe with no writer would
// block the caller for ever and a device such as /dev/zero never ends.
TEST(IOUtils, ReadFileBytesReadsOnlyRegularFiles)
{
    TempDir dir;
    WriteBytes(dir.file("plain.rb"), "puts 1\n");
    ASSERT_EQ(symlink("plain.rb", dir.file("to_plain.rb").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.file("pipe.rb").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", dir.file("zero.rb").c_str()), 0);
    ASSERT_EQ(symlink("pipe.rb", dir.file("to_pipe.rb").c_str()), 0);
    MakeDirs(dir.file("folder.rb"));
    struct Case { const char* name; bool read; std::string bytes; } cases[] = {
        {"plain.rb", true, "puts 1\n"},
        {"to_plain.rb", true, "puts 1\n"},
        {"pipe.rb", false, ""},
        {"to_pipe.rb", false, ""},
        {"zero.rb", false, ""},
        {"folder.rb", false, ""},
        {"missing.rb", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled in advance to show that a refused read empties the caller's string and doesn't
        // leave old contents in it.
        std::string bytes = "stale";
        EXPECT_EQ(ReadFileBytes(dir.wfile(c.name), bytes), c.read);
        EXPECT_EQ(bytes, c.bytes);
    }
    // The pipe is still there for a real writer: nothing was consumed.
    struct stat st;
    // stat does not open the pipe, so unlike a read it can't block while there is no writer.
    ASSERT_EQ(stat(dir.file("pipe.rb").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Behind a UTF-16 or UTF-32 mark, what is whole decodes and the rest is
// U+FFFD, never dropped with the whole text.
TEST(IOUtils, DecodeFileBytesAfterAWideByteOrderMark)
{
    // Mark and payload are separate literals because a hex escape swallows every hex digit after
    // it: "\xFEa" would be one escape. The s suffix keeps the zero bytes. In the pair case, 3D D8
    // 00 DE holds the units D83D and DE00, and 0x10000 + (0x3D << 10) + 0x200 is U+1F600.
    struct Case { std::string bytes; std::wstring text; bool whole; } cases[] = {
        {"\xFF\xFE" "a\0b"s, L"a\uFFFD", false},                       // the odd last byte
        {"\xFF\xFE" "a\0b\0"s, L"ab", true},
        {"\xFE\xFF" "\0a\0"s, L"a\uFFFD", false},                     // big-endian
        {"\xFF\xFE" "\x3D\xD8\x00\xDE"s, L"\U0001F600", true},        // a surrogate pair
        {"\xFF\xFE" "\x3D\xD8"s, L"\uFFFD", false},                   // a high half at the end
        {"\xFF\xFE" "\x3D\xD8" "a\0"s, L"\uFFFDa", false},            // a high half alone
        {"\xFF\xFE" "\x00\xDE" "a\0"s, L"\uFFFDa", false},            // a low half alone
        {"\xFF\xFE\0\0" "a\0\0\0"s, L"a", true},                     // UTF-32 little-endian
        {"\xFF\xFE\0\0" "\0\0\x11\0" "a\0\0\0"s, L"\uFFFDa", false},  // past U+10FFFF
        {"\xFF\xFE\0\0" "\0\xD8\0\0"s, L"\uFFFD", false},            // a surrogate value
        {"\0\0\xFE\xFF" "\0\x01\xF6\x00" "\0\0"s, L"\U0001F600\uFFFD", false}, // big-endian, cut
        {"plain \xC3\xA9", L"plain \u00E9", true},
        {"latin \xE9", L"latin \u00E9", false},                          // not UTF-8
    };
    // The UTF-32 little-endian mark FF FE 00 00 begins with the UTF-16 mark FF FE, so the longer
    // one has to be recognised first. The flag is also false for the Latin-1 fallback, where no
    // character was replaced.
    for (const Case& c : cases) {
        // PrintToString writes unprintable bytes, zeros included, as escapes, so the trace
        // identifies the case.
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        // Starts as the opposite of the expected value, so a decoder that leaves the flag alone
        // fails each case.
        bool whole = !c.whole;
        EXPECT_EQ(DecodeFileBytes(c.bytes, &whole), wxString(c.text));
        EXPECT_EQ(whole, c.whole);
    }
}

// Empty lines vanish, but trailing white space is cut only after the split. The line of three
// spaces therefore survives as an empty string between "a" and "b", and the carriage return of
// "a\r\n" goes with the trim.
TEST(IOUtils, SplitLines)
{
    struct Case { wxString text; std::vector<wxString> lines; } cases[] = {
        {"a\n\nb\n\nc", {"a", "b", "c"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\n", {"a"}},
        {"\n\na  \t\n   \nb", {"a", "", "b"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
}

// Keeps what SplitLines drops: empty lines and carriage returns. A line feed ends a line instead
// of separating two, so "a\nb\n" gives two lines, "\n" one empty line and empty input none.
TEST(IOUtils, SplitByteLines)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitByteLines("a\nb\n"), (V{"a", "b"}));
    EXPECT_EQ(SplitByteLines("a\n\nb"), (V{"a", "", "b"}));
    EXPECT_EQ(SplitByteLines("a\r\nb"), (V{"a\r", "b"}));
    EXPECT_EQ(SplitByteLines(""), V{});
    EXPECT_EQ(SplitByteLines("\n"), (V{""}));
}

// JoinStrings puts the separator between items, while JoinLines puts a line feed after each one,
// the last included.
TEST(IOUtils, JoinStringsAndLines)
{
    EXPECT_EQ(JoinStrings({"a", "b", "c"}, ", "), "a, b, c");
    EXPECT_EQ(JoinStrings({}, ", "), "");
    wxArrayString arr;
    EXPECT_EQ(JoinLines(arr), "");
    arr.Add("a"); arr.Add("b"); arr.Add("c");
    EXPECT_EQ(JoinLines(arr), "a\nb\nc\n");
}

// An empty piece is kept at the start and in the middle but dropped at the end: ".7" gives "" and
// "7", "7.0." just "7" and "0". Empty text gives one empty piece, where SplitByteLines gives none.
TEST(IOUtils, SplitByRegex)
{
    struct Case { std::string text; std::vector<std::string> pieces; } cases[] = {
        {"7.0.10", {"7", "0", "10"}},
        {"7.0.", {"7", "0"}},
        {".7", {"", "7"}},
        {"7..0", {"7", "", "0"}},
        {"", {""}},
        {"nodots", {"nodots"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitByRegex(c.text, "\\."), c.pieces) << c.text;
}

// A capital after a letter, digit or underscore gets an underscore in front, so XMLParser splits
// letter by letter and a_B ends up with two. The space and the # are dropped and earn the next
// capital no underscore: "my Page" gives mypage.
TEST(IOUtils, ToSnakeCase)
{
    struct Case { wxString in, out; } cases[] = {
        {"LoginPage", "login_page"}, {"XMLParser", "x_m_l_parser"}, {"my Page", "mypage"},
        {"user_id2", "user_id2"}, {"LoginPage2", "login_page2"}, {"Page2Login", "page2_login"}, {"a_B", "a__b"}, {"", ""}, {"already_snake", "already_snake"},
        {"#Hash", "hash"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToSnakeCase(c.in), c.out) << c.in;
}

// An underscore is dropped and the character after it raised. In a__b that character is the second
// underscore, which has no capital and stays, giving A_b. A digit stays as it is too, so user_2fa
// gives User2fa.
TEST(IOUtils, ToCamelCase)
{
    struct Case { wxString in, out; } cases[] = {
        {"", ""}, {"order_item", "OrderItem"}, {"shopping_cart_page", "ShoppingCartPage"},
        {"login", "Login"}, {"user_2fa", "User2fa"}, {"a__b", "A_b"}, {"page_", "Page"},
        {"_foo", "Foo"}, {"Already", "Already"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToCamelCase(c.in), c.out) << c.in;
}

// Two shells read this command, so it needs two layers of quotes: QuoteShellArgument makes the
// payload one word for the inner shell, and QuoteShellCommand makes the whole printf command one
// word for the outer. With a layer missing, touch could run and create the marker.
TEST(IOUtils, QuotedCommandReachesShellLiterally)
{
    // Quotes, command substitution and backticks must arrive as plain text.
    TempDir dir;
    const wxString marker = dir.wfile("pwned");
    const wxString payload = "it's $(touch " + marker + ") `touch " + marker + "` \"q\"";
    // The payload is an argument to '%s', not the format itself, where printf would interpret
    // percent signs and backslashes.
    wxString command = "printf '%s' " + QuoteShellArgument(payload);
    QuoteShellCommand(command);
    EXPECT_TRUE(command.StartsWith("/bin/sh -c '"));
    int rc = -1;
    const std::string out = testsupport::RunCommand(ToUtf8(command), &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(out, ToUtf8(payload));
    EXPECT_FALSE(wxFileName::FileExists(marker));
}

// Nothing can be escaped inside single quotes, so a quote is written by closing them, adding \'
// and opening them again. An empty argument becomes '' because it would otherwise disappear from
// the command line.
TEST(IOUtils, JoinShellArgumentsQuotesOnlyWhatNeedsIt)
{
    EXPECT_EQ(JoinShellArguments({"rspec", "spec/login_spec.rb:12"}), "rspec spec/login_spec.rb:12");
    EXPECT_EQ(JoinShellArguments({"rspec", "-e", "user's login"}), "rspec -e 'user'\\''s login'");
    EXPECT_EQ(JoinShellArguments({"a", ""}), "a ''");
}

TEST(Utf8, EveryByteIsKeptAndEveryTextEncodes)
{
    // Invalid bytes become the characters of the same number, one for each byte. F4 90 80 80 would
    // decode to 0x110000, one past the last code point; C0 AF is a two-byte form of the slash, and
    // ED A0 80 would be the surrogate D800.
    struct Case { std::string bytes; std::wstring text; bool valid; } cases[] = {
        {"plain", L"plain", true},
        {"caf\xC3\xA9", L"caf\u00E9", true},
        {"\xF0\x9F\x98\x80", L"\U0001F600", true},
        {"\xF4\x8F\xBF\xBF", L"\U0010FFFF", true},
        {"\xF4\x90\x80\x80", L"\u00F4\u0090\u0080\u0080", false}, // beyond U+10FFFF
        {"a\xF4\xBF\xBF\xBF", L"a\u00F4\u00BF\u00BF\u00BF", false},
        {"caf\xE9", L"caf\u00E9", false},                       // Latin-1
        {"\xC0\xAF", L"\u00C0\u00AF", false},                   // overlong
        {"\xED\xA0\x80", L"\u00ED\u00A0\u0080", false},         // surrogate
        {"\xE2\x82", L"\u00E2\u0082", false},                   // cut off
        {"\x80x", L"\u0080x", false},                           // stray continuation
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid);
        const wxString text = FromUtf8(c.bytes);
        EXPECT_EQ(text, wxString(c.text));
        EXPECT_FALSE(ToUtf8(text).empty());
        // Only valid input comes back byte for byte. After the fallback E9 is the character
        // U+00E9, which encodes as C3 A9.
        if (c.valid)
            EXPECT_EQ(ToUtf8(text), c.bytes);
        // Files decode the same way, with or without a UTF-8 byte-order mark.
        EXPECT_EQ(DecodeFileBytes(c.bytes), text);
        // The mark doesn't force UTF-8: the invalid cases still fall back to one character per
        // byte, with the mark itself removed.
        EXPECT_EQ(DecodeFileBytes("\xEF\xBB\xBF" + c.bytes), text);
    }
    // A character with no UTF-8 form still encodes, as U+FFFD.
    wxString odd = "a";
    odd += wxUniChar(0x110000);
    EXPECT_EQ(ToUtf8(odd), "a\xEF\xBF\xBD");
}

namespace {

// lstat counts a dangling link as present, so a link that a removal left behind is noticed.
bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

} // namespace

// Each case builds its own tree under a fresh folder, removes one path and
// checks the result, what the log says and what is left on disk.
TEST(IOUtils, RemoveDirectoryTable)
{
    struct Case {
        const char* name;
        std::function<std::string(const TempDir&)> build; // returns the path to remove
        bool removed;
        const char* logged;                   // a piece of the log, or "" for a silent removal
        std::vector<std::string> survivors;   // relative to the fixture folder
        std::vector<std::string> gone;
    };
    // The first two cases return paths outside the fixture, so RemoveDirectory has to refuse them
    // before it deletes anything. Whoever changes that check should know that this test passes it
    // the real "/".
    const std::vector<Case> cases = {
        {"root", [](const TempDir&) { return std::string("/"); }, false,
         "possible root directory.                       This is disabled by default.  If you really need to "
         "delete \"/\" please alter the RemoveDirectory() definition.",
         {}, {}},
        {"three characters", [](const TempDir&) { return std::string("/ab"); }, false,
         "delete \"/ab\" please alter", {}, {}},
        {"missing", [](const TempDir& d) { return d.file("nothing"); }, false,
         "/nothing does not exist.  Could not remove directory.", {}, {}},
        {"a file, not a folder",
         [](const TempDir& d) {
             // A plain file gets the same answer as a missing folder, and it stays on disk.
             WriteBytes(d.file("plain.txt"), "x");
             return d.file("plain.txt");
         },
         false, "does not exist", {"plain.txt"}, {}},
        {"nested with hidden entries",
         [](const TempDir& d) {
             // Entries starting with a dot must be listed as well; one left behind would keep its
             // folder from being empty, and the removal would fail.
             MakeDirs(d.file("p/spec/.cache/deep/er"));
             WriteBytes(d.file("p/.rspec"), "x");
             WriteBytes(d.file("p/spec/login_spec.rb"), "x");
             WriteBytes(d.file("p/spec/.cache/deep/er/.x"), "x");
             MakeDirs(d.file("p/empty"));
             MakeDirs(d.file("keep"));
             // The trailing slash is part of the case: "p/" must work like "p".
             return d.file("p/");
         },
         true, "", {"keep"}, {"p"}},
        {"links inside point out of the folder",
         [](const TempDir& d) {
             MakeDirs(d.file("outside/sub"));
             WriteBytes(d.file("outside/precious.txt"), "keep me");
             WriteBytes(d.file("outside/sub/also.txt"), "keep me");
             MakeDirs(d.file("p/spec"));
             // Each link has to be unlinked as an entry of its own; descending into to_folder
             // would delete outside/sub. ASSERT_EQ returns without a value, so it would not
             // compile in a lambda that returns a string.
             EXPECT_EQ(symlink(d.file("outside").c_str(), d.file("p/spec/to_folder").c_str()), 0);
             EXPECT_EQ(symlink(d.file("outside/precious.txt").c_str(), d.file("p/to_file").c_str()), 0);
             EXPECT_EQ(symlink(d.file("vanished").c_str(), d.file("p/dangling").c_str()), 0);
             return d.file("p");
         },
         true, "", {"outside/precious.txt", "outside/sub/also.txt"}, {"p"}},
        {"the folder path is itself a link",
         [](const TempDir& d) {
             MakeDirs(d.file("real"));
             WriteBytes(d.file("real/precious.txt"), "keep me");
             // Only the link goes, the folder behind it stays, and the call still counts as a
             // success.
             EXPECT_EQ(symlink(d.file("real").c_str(), d.file("alias").c_str()), 0);
             return d.file("alias");
         },
         true, "", {"real/precious.txt"}, {"alias"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = c.build(dir);
        wxArrayString problems;
        bool removed;
        wxString log;
        {
            testsupport::LogCapture capture;
            removed = RemoveDirectory(FromUtf8(path), &problems);
            // Copied out here because the checks below run after the capture has ended.
            log = capture.Text();
        }
        EXPECT_EQ(removed, c.removed);
        if (*c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << log;
            // Fatal because the next line reads problems[0], which an empty array doesn't have.
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_TRUE(problems[0].Contains(c.logged));
        } else {
            EXPECT_TRUE(log.empty()) << log;
            EXPECT_TRUE(problems.empty());
        }
        for (const std::string& kept : c.survivors)
            EXPECT_TRUE(Exists(dir.file(kept))) << kept;
        for (const std::string& lost : c.gone)
            EXPECT_FALSE(Exists(dir.file(lost))) << lost;
    }
}

namespace {
// Makes nothing inside the folder removable, or lets it be again. Root
// ignores permissions, so it gets the immutable flag instead.
bool LockFolder(const std::string& folder, bool locked)
{
    // Deleting an entry takes write permission on its folder, not on the file. Mode 0500 withholds
    // that but still lets the folder be listed and entered.
    if (geteuid() != 0)
        return chmod(folder.c_str(), locked ? 0500 : 0700) == 0;
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    // FS_IOC_SETFLAGS replaces the whole set, so the current flags are read first and one bit is
    // changed. If that read failed, the short circuit below keeps the made-up zero from being
    // written.
    flags = locked ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return ok;
}
} // namespace

// One stuck entry must not stop the walk. stuck.txt keeps p/locked from being empty, which in turn
// keeps p, so one failure is reported at three levels while the siblings still go.
TEST(IOUtils, RemoveDirectoryGoesOnPastWhatItCannotRemove)
{
    TempDir dir;
    MakeDirs(dir.file("p/locked"));
    MakeDirs(dir.file("p/free"));
    WriteBytes(dir.file("p/locked/stuck.txt"), "x");
    WriteBytes(dir.file("p/free/gone.txt"), "x");
    WriteBytes(dir.file("p/z.txt"), "x");
    if (!LockFolder(dir.file("p/locked"), true))
        GTEST_SKIP() << "this file system cannot lock a folder for root";
    wxArrayString problems;
    testsupport::LogCapture capture;
    EXPECT_FALSE(RemoveDirectory(dir.wfile("p"), &problems));
    // Unlocked before the other checks, since not even root can delete from an immutable folder.
    // EXPECT_TRUE lets those checks run if this fails.
    EXPECT_TRUE(LockFolder(dir.file("p/locked"), false));
    EXPECT_TRUE(capture.Text().Contains("Could not remove file \"" + dir.wfile("p/locked/stuck.txt") + "\""))
        << capture.Text();
    EXPECT_TRUE(capture.Text().Contains("Could not remove directory " + dir.wfile("p/")));
    EXPECT_EQ(problems.size(), 3u); // the file, its folder and the top folder
    EXPECT_TRUE(Exists(dir.file("p/locked/stuck.txt")));
    EXPECT_FALSE(Exists(dir.file("p/free")));
    EXPECT_FALSE(Exists(dir.file("p/z.txt")));
}

// A plain rename silently replaces an existing file. Here a taken target makes the call fail and
// leaves both sides as they were, even when the contents are equal.
TEST(IOUtils, RenameWithoutReplacingNeverOverwrites)
{
    TempDir dir;
    MakeDirs(dir.file("spec/sub"));
    WriteBytes(dir.file("spec/a_spec.rb"), "A");
    WriteBytes(dir.file("spec/b_spec.rb"), "B");
    wxString error;
    // An existing file, an existing folder, and a file identical to the source.
    WriteBytes(dir.file("spec/sub/a_spec.rb"), "A");
    for (const char* target : {"spec/b_spec.rb", "spec/sub", "spec/sub/a_spec.rb"}) {
        EXPECT_FALSE(RenameWithoutReplacing(dir.wfile("spec/a_spec.rb"), dir.wfile(target), &error)) << target;
        // The message holds only the last part of the path, such as "b_spec.rb", or "sub" for the
        // folder.
        EXPECT_EQ(error, "A file or folder named " + wxFileName(dir.wfile(target)).GetFullName() + " already exists.");
    }
    EXPECT_EQ(ReadBytes(dir.file("spec/a_spec.rb")), "A");
    EXPECT_EQ(ReadBytes(dir.file("spec/b_spec.rb")), "B");

    EXPECT_TRUE(RenameWithoutReplacing(dir.wfile("spec/a_spec.rb"), dir.wfile("spec/c_spec.rb"), &error));
    EXPECT_EQ(ReadBytes(dir.file("spec/c_spec.rb")), "A");
    EXPECT_FALSE(Exists(dir.file("spec/a_spec.rb")));
    // A folder moves with what is in it.
    EXPECT_TRUE(RenameWithoutReplacing(dir.wfile("spec/sub"), dir.wfile("moved"), &error));
    EXPECT_EQ(ReadBytes(dir.file("moved/a_spec.rb")), "A");
    // A missing source names the path.
    EXPECT_FALSE(RenameWithoutReplacing(dir.wfile("spec/none"), dir.wfile("spec/x"), &error));
    EXPECT_TRUE(error.StartsWith(dir.wfile("spec/none") + ": ")) << error;
}

// The name itself is removed, never what it points to. A folder is refused, and a file that is
// already gone counts as a failure, not as done.
TEST(IOUtils, RemoveFileOrLinkKeepsTheLinkTarget)
{
    TempDir dir;
    WriteBytes(dir.file("target.txt"), "keep");
    ASSERT_EQ(symlink(dir.file("target.txt").c_str(), dir.file("link.txt").c_str()), 0);
    MakeDirs(dir.file("folder"));
    wxString error;
    EXPECT_TRUE(RemoveFileOrLink(dir.wfile("link.txt"), &error));
    EXPECT_EQ(ReadBytes(dir.file("target.txt")), "keep");
    EXPECT_FALSE(RemoveFileOrLink(dir.wfile("folder"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(RemoveFileOrLink(dir.wfile("gone.txt"), &error));
    EXPECT_TRUE(Exists(dir.file("folder")));
    EXPECT_EQ(JoinPath("/p/spec", "a_spec.rb"), "/p/spec/a_spec.rb");
}
