// The trace connection's wire format: splitting a message, the types the
// server answers, the framed reply, the per-message byte cap and the port
// file.
#include "executors/TracePortFile.h"
#include "executors/TraceWire.h"
#include "helpers/files/Folders.h"
#include "helpers/text/Utf8.h"
#include "support/EnvVarOverride.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <sys/stat.h>

#include <memory>
#include <vector>

namespace {

// Compares text by character code, so a zero character or a wrongly decoded byte shows up as a
// number in a failure.
std::vector<wxUint32> Chars(const wxString& text)
{
    std::vector<wxUint32> chars;
    for (wxUniChar c : text)
        chars.push_back(c.GetValue());
    return chars;
}

// Lowest byte first, whatever the machine's own byte order: 0x1F600 becomes 00 F6 01 00.
std::string Unit(wxUint32 value)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return bytes;
}

const std::string kHead("\xAD\xDE\xED\xFE", 4);
// The length is given because the text holds zero bytes; without it the string would end after the
// first four.
const std::string kTail("\xED\xFE\xAD\xDE\0\0\0\0", 8);

} // namespace

// White space is dropped only at the very start of a message. "  CHECK_BREAKPOINT |p|q" keeps the
// blank before the bar in its type and gives the payload "p|q", since later bars belong to the
// payload. A message without a bar is all type.
TEST(TraceWire, SplitsTypeAndPayloadAtTheFirstBar)
{
    struct Case {
        std::string bytes;
        const char* type;              // UTF-8
        std::vector<wxUint32> payload; // characters
    } cases[] = {
        {"TRACE|a.rb:12:click", "TRACE", Chars("a.rb:12:click")},
        {"  CHECK_BREAKPOINT |p|q", "CHECK_BREAKPOINT ", Chars("p|q")},
        {"A|b|c", "A", Chars("b|c")},
        {"NOBAR", "NOBAR", {}},
        {"\n\tOUTPUT| both ends \n", "OUTPUT", Chars(" both ends \n")},
        {"PID|", "PID", {}},
        {"|only payload", "", Chars("only payload")},
        {"TRACE|/p/gr\xC3\xB6\xC3\x9F" "e_spec.rb:3:x", "TRACE", Chars(wxString::FromUTF8("/p/größe_spec.rb:3:x"))},
        // Not UTF-8: each byte is its Latin-1 character, never a negative code.
        {"TRACE|\xC3(\xFF\x80", "TRACE", {0xC3, '(', 0xFF, 0x80}},
        {"\xE9T|x", "\xC3\xA9T", {'x'}},
        {std::string("OUTPUT|a\0b", 10), "OUTPUT", {'a', 0, 'b'}},
    };
    for (const Case& c : cases) {
        TraceWireMessage message;
        ASSERT_TRUE(ParseTraceMessage(c.bytes, message)) << testing::PrintToString(c.bytes);
        EXPECT_EQ(message.type, wxString::FromUTF8(c.type)) << testing::PrintToString(c.bytes);
        EXPECT_EQ(Chars(message.payload), c.payload) << testing::PrintToString(c.bytes);
    }
}

TEST(TraceWire, NothingButWhiteSpaceIsNoMessage)
{
    for (const std::string bytes : {std::string(), std::string(" "), std::string(" \t\r\n "), std::string("\v\f")}) {
        // The message starts out filled so that the test can see a refused parse leave the type as
        // it was.
        TraceWireMessage message{"kept", "kept"};
        EXPECT_FALSE(ParseTraceMessage(bytes, message)) << testing::PrintToString(bytes);
        EXPECT_EQ(message.type, "kept");
    }
    // One bar is enough to make a message, even with an empty type: the leading blank is skipped
    // and the one after the bar is payload.
    TraceWireMessage bar;
    EXPECT_TRUE(ParseTraceMessage(" | ", bar));
    EXPECT_EQ(bar.type, "");
    EXPECT_EQ(bar.payload, " ");
}

// White space around the type is ignored, which matters because parsing keeps a blank before the
// bar. Case and the whole word still count, so "debug" and "DEBUGX" get no answer.
TEST(TraceWire, ServerAnswersDebugAndCheckBreakpointOnly)
{
    struct Case {
        const char* type;
        bool echoed;
    } cases[] = {
        {"DEBUG", true},        {"CHECK_BREAKPOINT", true}, {"CHECK_BREAKPOINT ", true},
        {"\tDEBUG\n", true},    {"debug", false},           {"DEBUGX", false},
        {"DE BUG", false},      {"", false},                {"TRACE", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsEchoedTraceType(c.type), c.echoed) << c.type;
}

TEST(TraceWire, ReplyFramesEachCharacterAsALittleEndianUnit)
{
    // The two frames the protocol spells out byte by byte.
    EXPECT_EQ(FrameTraceReply("x"), std::string("\xAD\xDE\xED\xFE\x08\0\0\0x\0\0\0\0\0\0\0\xED\xFE\xAD\xDE\0\0\0\0", 24));
    // The count is in bytes and includes the terminating zero unit: three characters and the zero
    // make 4 * 4 = 16, hex 10. With head, count and tail the frame is 4 + 4 + 16 + 8 = 32 bytes.
    EXPECT_EQ(FrameTraceReply("abc"),
              std::string("\xAD\xDE\xED\xFE\x10\0\0\0a\0\0\0b\0\0\0c\0\0\0\0\0\0\0\xED\xFE\xAD\xDE\0\0\0\0", 32));

    // Units carry character codes, not UTF-8 bytes: the two bytes C3 A9 are one character and so
    // one unit, E9.
    struct Case {
        wxString payload;
        std::vector<wxUint32> units; // before the terminating zero unit
    } cases[] = {
        {"", {}},
        {wxString(wxUniChar(0xC3)), {0xC3}},   // a lone byte C3 on the wire
        {wxString::FromUTF8("\xC3\xA9"), {0xE9}},
        {wxString::FromUTF8("\xF0\x9F\x98\x80"), {0x1F600}},
        {"p|q", {'p', '|', 'q'}},
        {wxString("a\0b", 3), {'a'}}, // echoed up to its first zero character
    };
    for (const Case& c : cases) {
        // An empty payload still counts 4 bytes, for its zero unit.
        std::string expected = kHead + Unit(static_cast<wxUint32>(4 * (c.units.size() + 1)));
        for (wxUint32 u : c.units)
            expected += Unit(u);
        expected += Unit(0) + kTail;
        EXPECT_EQ(FrameTraceReply(c.payload), expected) << c.payload.utf8_string();
    }
}

TEST(TraceWire, BufferKeepsOneMebibyteAndDropsTheRest)
{
    // Six bytes and three blocks of 307200 make 921606, still below the cap; a fourth block would
    // reach 1228806 and has to be cut.
    const std::string block(300 * 1024, 'x');
    TraceMessageBuffer buffer;
    EXPECT_TRUE(buffer.Append("TRACE|", 6));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(buffer.Append(block.data(), block.size()));
    EXPECT_FALSE(buffer.Full());
    // False means that some bytes were dropped, not that none were kept: the buffer is filled up
    // to the cap first.
    EXPECT_FALSE(buffer.Append(block.data(), block.size()));
    EXPECT_TRUE(buffer.Full());
    EXPECT_EQ(buffer.Bytes().size(), kTraceMessageByteCap);
    EXPECT_EQ(buffer.Bytes().substr(0, 6), "TRACE|");
    EXPECT_FALSE(buffer.Append("y", 1));
    EXPECT_EQ(buffer.Bytes().size(), kTraceMessageByteCap);
    EXPECT_EQ(buffer.Bytes().back(), 'x');

    TraceMessageBuffer exact;
    // One byte short of the cap, so the two-byte append that follows must be split: "b" is kept
    // and "c" is lost.
    const std::string whole(kTraceMessageByteCap - 1, 'a');
    EXPECT_TRUE(exact.Append(whole.data(), whole.size()));
    EXPECT_FALSE(exact.Append("bc", 2));
    EXPECT_EQ(exact.Bytes(), whole + "b");
}

// XDG_RUNTIME_DIR counts only when it is an absolute path to an existing folder. An empty,
// relative or missing one, or one naming a plain file, leads to the user data folder below
// XDG_CONFIG_HOME.
TEST(TracePortFile, LivesInTheUsersRuntimeFolderNeverInTheInstallation)
{
    testsupport::TempDir dir;
    // This folder exists so that a port file could be written there; otherwise the later check
    // that none appeared would prove little.
    testsupport::MakeDirs(dir.file("resources/runtime"));
    testsupport::MakeDirs(dir.file("session"));
    testsupport::WriteBytes(dir.file("not-a-folder"), "");
    testsupport::EnvVarOverride resources("SOLVANTA_RESOURCES_DIR", dir.wfile("resources"));
    testsupport::EnvVarOverride config("XDG_CONFIG_HOME", dir.wfile("config"));
    // Nothing here creates the config folder, so the first case that falls back to it also needs
    // the missing folders made.
    const std::string userData = dir.file("config/Brenmoor.Solvanta/solvanta.port");
    const struct {
        const char* runtime; // XDG_RUNTIME_DIR, relative to the fixture unless it starts with "r"
        std::string expected;
    } cases[] = {
        {"session", dir.file("session/solvanta/solvanta.port")},
        {"", userData},
        {"relative/path", userData},
        {"missing", userData},
        {"not-a-folder", userData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.runtime);
        const std::string given(c.runtime);
        // Empty and relative values go in unchanged; the others become absolute paths inside the
        // fixture.
        const std::string runtime = given.empty() || given[0] == 'r' ? given : dir.file(given);
        testsupport::EnvVarOverride session("XDG_RUNTIME_DIR", FromUtf8(runtime));
        EXPECT_EQ(ToUtf8(GetPortFilePath()), c.expected);

        // Googletest allows one capture of standard output at a time, so each must be fetched
        // before the next begins.
        testing::internal::CaptureStdout();
        EXPECT_TRUE(WritePortFile(7537));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Writing the solvnata.port file: " + c.expected + "\n\n");
        // The file holds the bare digits, with no line end.
        EXPECT_EQ(testsupport::ReadBytes(c.expected), "7537");
        struct stat st {};
        ASSERT_EQ(stat(c.expected.c_str(), &st), 0);
        // The mask drops the file type bits; what is left must allow the owner alone to read and
        // write.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // Cutting the path at its last slash gives the folder, which must be closed to other users
        // as well.
        ASSERT_EQ(stat(c.expected.substr(0, c.expected.rfind('/')).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_FALSE(wxFileName::FileExists(dir.wfile("resources/runtime/solvanta.port")));

        // Replaced whole, never appended to.
        testsupport::WriteBytes(c.expected, "65535\n");
        testing::internal::CaptureStdout();
        EXPECT_TRUE(WritePortFile(7535));
        testing::internal::GetCapturedStdout();
        // The planted "65535\n" is longer than the new number, so leftovers of an overwrite
        // without truncation would show here.
        EXPECT_EQ(testsupport::ReadBytes(c.expected), "7535");

        RemovePortFile();
        EXPECT_FALSE(wxFileName::FileExists(FromUtf8(c.expected)));
        // Capturing starts after the first removal, so only the second call, which finds no file,
        // is judged.
        testsupport::LogCapture log;
        RemovePortFile(); // nothing to remove: no complaint
        EXPECT_EQ(log.Text(), "");
    }
}

TEST(TracePortFile, AFailedWriteIsLoggedAndLeavesNoFile)
{
    testsupport::TempDir home;
    // The user data folder is a file here: nothing can be written below it.
    testsupport::MakeDirs(home.file("config"));
    testsupport::WriteBytes(home.file("config/Brenmoor.Solvanta"), "");
    testsupport::EnvVarOverride config("XDG_CONFIG_HOME", home.wfile("config"));
    // An empty runtime folder sends the write to the user data folder, the one that is blocked
    // here.
    testsupport::EnvVarOverride session("XDG_RUNTIME_DIR", "");
    testsupport::LogCapture log;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(WritePortFile(7535));
    testing::internal::GetCapturedStdout();
    EXPECT_NE(log.Text().Find("Cannot write the port file"), wxNOT_FOUND) << log.Text();
    // The file standing in the folder's place must not receive the port either.
    EXPECT_EQ(testsupport::ReadBytes(home.file("config/Brenmoor.Solvanta")), "");
}
