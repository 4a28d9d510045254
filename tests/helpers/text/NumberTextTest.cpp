/*
 * Checks the number helpers against tables of exact answers: text that holds no number reads as 0,
 * and values out of range stop at INT_MAX or INT_MIN.
 */
#include "helpers/text/NumberText.h"

#include <gtest/gtest.h>

#include <climits>

TEST(NumberText, ReadsTheLeadingInteger)
{
    struct Case { const char* text; int value; } cases[] = {
        {"12", 12}, {"  7 rest", 7}, {"+5", 5}, {"-3x", -3}, {"12abc", 12}, {"abc", 0}, {"", 0},
        {"- 4", 0}, {"\t\n 9", 9}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseLeadingInteger(c.text), c.value) << c.text;
}

TEST(NumberText, FormatsFixedDecimals)
{
    // Exact ties go to the even digit: 2.5 gives "2" and -1.25 gives "-1.2". 0.05f is stored
    // slightly above 0.05, so it rounds up. Negative decimals count as 0.
    struct Case { int decimals; float value; const char* text; } cases[] = {
        {2, 7.25f, "7.25"}, {1, 0.0f, "0.0"}, {1, 12.345f, "12.3"}, {1, 0.05f, "0.1"}, {1, 0.049f, "0.0"},
        {0, 2.5f, "2"}, {3, 1.0f, "1.000"}, {1, -1.25f, "-1.2"}, {-2, 3.7f, "4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFixed(c.decimals, c.value), c.text) << c.value << " with " << c.decimals;
}

TEST(NumberText, ReadsLineAndColumn)
{
    // A missing part reads as 0, and whatever follows the column is ignored.
    struct Case { const char* text; int line, column; } cases[] = {
        {"12,5", 12, 5}, {"12", 12, 0}, {"0", 0, 0}, {"3,999", 3, 999}, {"99999999999", INT_MAX, 0},
        {"12,5x", 12, 5}, {",7", 0, 7}, {"4,", 4, 0}, {"x", 0, 0}, {"", 0, 0}, {"1,2,3", 1, 2},
    };
    for (const auto& c : cases) {
        const LineColumn at = ParseLineColumn(c.text);
        EXPECT_EQ(at.line, c.line) << c.text;
        EXPECT_EQ(at.column, c.column) << c.text;
    }
}
