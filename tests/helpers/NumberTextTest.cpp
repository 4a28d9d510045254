/*
 * Checks with one table that a leading integer is read up to the first other character, giving 0
 * for none and clamping at the int limits.
 */
#include "helpers/NumberText.h"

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
