/*
 * Checks the text helpers that split a written call into its arguments, turn those into a
 * parameter list with default values, trim white space and build camel case names.
 */
#include "helpers/code/CodeInsertion.h"

#include <gtest/gtest.h>

using V = std::vector<std::string>;

TEST(CodeInsertion, ParseCallArguments)
{
    // Only double quotes protect a comma; nested parentheses do not, so "h(1, 2)" falls into two
    // pieces.
    struct Case { std::string call; V args; } cases[] = {
        {"f()", {""}},
        {"f(\"a,b\", c)", {"\"a,b\"", " c"}},
        {"no parentheses", {""}},
        {"enter_user(\"bob, jr\", 42)", {"\"bob, jr\"", " 42"}},
        {"g(h(1, 2), 'x,y')", {"h(1", " 2)", " 'x", "y'"}},  // apostrophes do not quote
        {"f(a,)", {"a", ""}},
        {"f(a", {""}},  // no closing parenthesis
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseCallArguments(c.call), c.args) << c.call;
}

TEST(CodeInsertion, BuildParameterListAndTrim)
{
    // Parameters are numbered from 1, and the blank before 42 is trimmed.
    EXPECT_EQ(BuildParameterList(ParseCallArguments("enter_user(\"bob, jr\", 42)")), "(arg1=\"bob, jr\", arg2=42)");
    EXPECT_EQ(BuildParameterList({}), "()");
    EXPECT_EQ(TrimCopy(" \t\n x y \v\f\r"), "x y");
    EXPECT_EQ(TrimCopy("   "), "");
    EXPECT_EQ(ToCamelCaseStd("login_page"), "LoginPage");
}
