/*
 * Checks how raw file bytes become editor text and when that text may be saved again. One table
 * pins the offset of the first malformed UTF-8 sequence; the other decodes whole files and, for
 * the writable ones, encodes the result and expects the original bytes back. Files that can't be
 * written back still yield text to show, along with a problem that says why.
 */
#include "helpers/files/EditorFileText.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

TEST(EditorFileText, FindsTheFirstByteOutsideWellFormedUtf8)
{
    // npos stands for well-formed input, because 0 is a real answer: a bad first byte. A bad
    // sequence is reported at its lead byte, so "ok" followed by a cut-off character gives 2, not
    // the end at 4.
    const size_t none = std::string::npos;
    struct Case { std::string bytes; size_t bad; } cases[] = {
        {"", none},
        {"plain ascii\n", none},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", none}, // 2-, 3- and 4-byte forms
        {"caf\xE9\n", 3},                                   // Latin-1 e acute
        {"a\x80", 1},                                       // stray continuation byte
        {"\xC0\xAF", 0},                                    // overlong slash
        {"\xE0\x80\xAF", 0},                                // overlong, three bytes
        {"\xED\xA0\x80", 0},                                // surrogate half
        {"\xF4\x90\x80\x80", 0},                            // past U+10FFFF
        {"ok\xE2\x82", 2},                                  // cut off at the end
        {"\xE2\x28\xA1", 0},                                // bad continuation
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindInvalidUtf8(c.bytes.data(), c.bytes.size()), c.bad) << c.bytes;
}

TEST(EditorFileText, DecodesForTheEditorAndTellsWhatMayBeWrittenBack)
{
    // Rows holding a NUL need the s suffix, or the string would end at the first one. Literals are
    // split after \xFE because a hex escape would otherwise swallow the following "a". Bytes that
    // aren't UTF-8 are shown one character each, so E9 becomes C3 A9.
    struct Case {
        std::string file;
        std::string text;
        bool bom;
        bool writable;
        const char* problemMentions;
    } cases[] = {
        {"a\nb\n", "a\nb\n", false, true, ""},
        {"a\r\nb\r\n", "a\r\nb\r\n", false, true, ""},
        {"\xEF\xBB\xBFputs 'caf\xC3\xA9'\n", "puts 'caf\xC3\xA9'\n", true, true, ""},
        {"\xEF\xBB\xBF", "", true, true, ""},
        {"caf\xE9\n", "caf\xC3\xA9\n", false, false, "byte 3"},
        {"\xEF\xBB\xBF\xFF", "\xC3\xBF", true, false, "byte 3"},
        {"ab\0cd\n"s, "ab\0cd\n"s, false, false, "NUL byte at byte 2"},
        {"\xFF\0"s, "\xC3\xBF\0"s, false, false, "not UTF-8"},
        {"\xEF\xBB", "\xC3\xAF\xC2\xBB", false, false, "byte 0"}, // half a mark is no mark
        // UTF-16 and UTF-32 show as text and are never written back.
        {"\xFF\xFE" "a\0b\0"s, "ab", false, false, "UTF-16 or UTF-32 text; only UTF-8 is saved"},
        {"\xFF\xFE" "a\0b"s, "a\xEF\xBF\xBD", false, false, "not whole characters"},
        {"\0\0\xFE\xFF" "\0\x11\0\0"s, "\xEF\xBF\xBD", false, false, "not whole characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const EditorFileText decoded = DecodeEditorFile(c.file);
        EXPECT_EQ(decoded.text, c.text);
        EXPECT_EQ(decoded.byteOrderMark, c.bom);
        EXPECT_EQ(decoded.writable, c.writable);
        // A problem is given exactly when writing back is refused. Its byte positions count from
        // the start of the file, mark included: FF right after the three-byte mark is byte 3.
        EXPECT_EQ(decoded.problem.empty(), c.writable);
        EXPECT_TRUE(decoded.problem.Contains(c.problemMentions)) << decoded.problem;
        if (c.writable) { // what loads unchanged saves unchanged
            // The mark isn't part of the text, so the flag has to bring it back: a file of the
            // mark alone decodes to empty text and must still encode to three bytes.
            EXPECT_EQ(EncodeEditorFile(decoded.text.data(), decoded.text.size(), decoded.byteOrderMark), c.file);
        }
    }
}
