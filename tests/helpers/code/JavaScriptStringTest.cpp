/*
 * Pins how JavaScript string literals are read, in two ways: a whole expression must be one
 * literal with a fixed value, while a read from an offset takes one literal and reports where it
 * stopped. Raw C++ literals carry the JavaScript escapes, so their backslashes reach the reader.
 */
#include "helpers/code/JavaScriptString.h"

#include <gtest/gtest.h>

TEST(JavaScriptString, PlainLiteralsGiveTheirValue)
{
    struct Case { const char* written; bool plain; const char* text; } cases[] = {
        {"'logs in'", true, "logs in"},
        {"  \"logs in\"  ", true, "logs in"},
        {"`back quoted`", true, "back quoted"},
        {R"('it\'s')", true, "it's"},
        {R"("say \"hi\"")", true, "say \"hi\""},
        {R"('a\\b')", true, "a\\b"},
        {R"('tab\there')", true, "tab\there"},
        {R"('\x41\u0042\u{1F600}')", true, "AB\xF0\x9F\x98\x80"},
        {R"('\q')", true, "q"},                 // an escape without meaning is the character
        {"`cost $5`", true, "cost $5"},         // a dollar without a brace is text
        {"`built ${n}`", false, ""},            // substitutions have no fixed value
        {"'a' + b", false, ""},
        {"'unterminated", false, ""},
        {R"('bad \u12')", false, ""},
        {"title", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        // A refused expression must leave the caller's string alone; starting from an empty string
        // would hide a reader that clears it.
        std::string text = "untouched";
        EXPECT_EQ(JavaScriptStringText(c.written, text), c.plain) << c.written;
        EXPECT_EQ(text, c.plain ? c.text : "untouched") << c.written;
    }
}

TEST(JavaScriptString, ReadingStopsAfterTheClosingQuote)
{
    std::string text;
    size_t end = 0;
    const std::string line = "it('a \\'b\\'', function () {";
    // Offset 3 is the quote after "it(", and end lands one past the closing quote.
    ASSERT_TRUE(ReadJavaScriptString(line, 3, text, end));
    EXPECT_EQ(text, "a 'b'");
    EXPECT_EQ(line.substr(end), ", function () {");
    EXPECT_FALSE(ReadJavaScriptString(line, 0, text, end)); // no quote there
}
