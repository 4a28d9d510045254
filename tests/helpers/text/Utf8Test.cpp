/*
 * Checks that DecodeUtf8 accepts any bytes: valid sequences become characters, and each byte
 * outside one becomes the character of the same number. Only well-formed text is sure to survive
 * the way back through ToUtf8, since a lone \xE9 and the pair \xC3\xA9 decode to the same
 * character.
 */
#include "helpers/text/Utf8.h"

#include <gtest/gtest.h>

#include <vector>

TEST(DecodeUtf8, DecodesUtf8AndKeepsEveryOtherByteAsLatin1)
{
    struct Case {
        std::string bytes;
        std::vector<wxUint32> chars;
    } cases[] = {
        {"ab", {'a', 'b'}},
        {"", {}},
        {std::string("a\0b", 3), {'a', 0, 'b'}},
        {"\xC3\x83", {0xC3}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"caf\xE9!", {'c', 'a', 'f', 0xE9, '!'}},       // Latin-1 text
        {"\xC3", {0xC3}},                               // cut short at the end
        {"\xE2\x82" "a", {0xE2, 0x82, 'a'}},            // cut short before ASCII
        {"\xC0\x80", {0xC0, 0x80}},                     // overlong NUL
        {"\xE0\x80\xAF", {0xE0, 0x80, 0xAF}},           // overlong slash
        {"\xED\xA0\x80", {0xED, 0xA0, 0x80}},           // a surrogate
        {"\xF4\x90\x80\x80", {0xF4, 0x90, 0x80, 0x80}}, // above U+10FFFF
        {"\xFF\xFE", {0xFF, 0xFE}},
        {"\x80\xC3\x83", {0x80, 0xC3}},                 // a stray continuation byte
    };
    for (const auto& c : cases) {
        const wxString text = DecodeUtf8(c.bytes);
        std::vector<wxUint32> chars;
        for (wxUniChar ch : text)
            chars.push_back(ch.GetValue());
        // PrintToString escapes bytes that cannot be printed, so a failing row stays readable.
        EXPECT_EQ(chars, c.chars) << testing::PrintToString(c.bytes);
    }
}

TEST(DecodeUtf8, WellFormedTextRoundTrips)
{
    // Holds characters of one, two, three and four bytes.
    const std::string bytes = "Grüße, 東京 😀 \x7F";
    EXPECT_EQ(ToUtf8(DecodeUtf8(bytes)), bytes);
}
