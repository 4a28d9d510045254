// Where a JavaScript regular expression literal ends: the one walk the
// test finders, the formatter's repairs and the string scanner share.
#include "helpers/code/RegexLiteral.h"

#include <gtest/gtest.h>

#include <string>

TEST(RegexLiteral, EndsAtItsOwnSlashPastEscapesAndClasses)
{
    const struct {
        const char* text; // the literal opens at the first "/"
        size_t end;       // npos: the text's size
        bool closed;
    } rows[] = {
        {"/ab/g", 3, true},
        {"/a\\/b/.test(s)", 5, true},        // "\/" closes nothing
        {"/[/]/", 4, true},                  // nor does a "/" in a class
        {"/[\\]/]x/; y", 7, true},           // "\]" leaves the class open
        {"/[a]/b/", 4, true},                // the class closed, its "/" ends it
        {"/\\\\/ / 2", 3, true},             // an escaped backslash escapes nothing after it
        {"/ab", std::string::npos, false},   // unterminated at the text's end
        {"/a[/", std::string::npos, false},  // an open class to the end
        {"/a\\", std::string::npos, false},  // an escape with nothing after it
        {"/ab\n/c/", 3, false},              // a line break ends it unclosed
        {"/a\\\n/c", 4, true},               // an escaped one does not
        {"/a[\n]/", 3, false},               // even in a class
        {"//", 1, true},
    };
    for (const auto& row : rows) {
        const std::string text = row.text;
        SCOPED_TRACE(text);
        const size_t end = row.end == std::string::npos ? text.size() : row.end;
        const RegexLiteralScan bytes = ScanRegexLiteral(text, 0);
        EXPECT_EQ(bytes.end, end);
        EXPECT_EQ(bytes.closed, row.closed);
        // The same walk over code points, with text before the literal.
        const std::u32string points = U"x = é" + std::u32string(text.begin(), text.end());
        const RegexLiteralScan wide = ScanRegexLiteral(points, 5);
        EXPECT_EQ(wide.end, end + 5);
        EXPECT_EQ(wide.closed, row.closed);
    }
}
