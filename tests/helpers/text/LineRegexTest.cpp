/*
 * Checks two cheap line tests, LineStartsWithAny and StartsWithWordThen, first against tables of
 * fixed answers and then against real std::regex patterns. The tables pin exact answers, refusals
 * included. The pattern tests look one way only: a line the pattern accepts must pass the cheap
 * test, while a cheap test that lets more through is no failure there. LineStartsWithAny is run on
 * the byte string and on its FromUtf8 form, so both must give the same answer.
 */
#include "helpers/text/LineRegex.h"
#include "helpers/text/Utf8.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

TEST(LineStartsWithAny, KeywordAfterBlanks)
{
    struct Case {
        std::string line;
        // One matching keyword is enough, and it needs no word end behind it: "afterEach(" passes
        // on "after", and "test.it(" passes on "test." although "it" does not fit.
        std::initializer_list<const char*> keywords;
        bool expected;
    } cases[] = {
        {"def foo", {"def"}, true},
        {"  \t def foo", {"def"}, true},
        {"\v\f\r\ndef", {"def"}, true},
        {"# def foo", {"def"}, false},
        {"de", {"def"}, false},
        {"", {"def"}, false},
        {"   ", {"def"}, false},
        {"x def", {"def"}, false},
        {"test.it(", {"it", "test."}, true},
        {"afterEach(", {"before", "after"}, true},
        {"Before", {"before"}, false},
        // Non-ASCII characters are passed over like blanks, so the pattern
        // itself decides about them.
        {"\xc2\xa0" "def foo", {"def"}, true},
        {"\xe3\x80\x80" "Scenario: x", {"Scenario:"}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LineStartsWithAny(c.line, c.keywords), c.expected) << c.line;
        EXPECT_EQ(LineStartsWithAny(FromUtf8(c.line), c.keywords), c.expected) << c.line;
    }
}

TEST(StartsWithWordThen, WordRunDirectlyFollowedByTheCharacter)
{
    struct Case {
        // The word and the character must touch: "login (user)" fails on the blank and "a.b(" on
        // the dot. Bytes outside ASCII do not end the word.
        std::string line;
        char next;
        bool expected;
    } cases[] = {
        {"login(user) {", '(', true},
        {"  _x9(", '(', true},
        {"name: function(a)", ':', true},
        {"(a)", '(', false},
        {"login (user)", '(', false},
        {"a.b(", '(', false},
        {"login", '(', false},
        {"", '(', false},
        {"\xc3\xa9t\xc3\xa9(", '(', true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartsWithWordThen(c.line, c.next), c.expected) << c.line;
}

// The cheap tests stand in front of the models' patterns: whatever a pattern
// accepts, its test must let through.
TEST(LineStartsWithAny, NeverTurnsAwayALineThePatternAccepts)
{
    struct Guarded {
        std::regex pattern;
        // Every way the pattern can begin needs a keyword here that is a prefix of it; "before"
        // and "after" also cover beforeEach and afterEach.
        std::initializer_list<const char*> keywords;
    };
    const Guarded guarded[] = {
        {std::regex(R"(^\s*def\s+(.+)\s*$)"), {"def"}},
        {std::regex(R"(^\s*it\s*\(\s*(.*),\s*async\s+function\(\s*\)\s*\{\s*$)"), {"it"}},
        {std::regex(R"(^\s*(before|after|beforeEach|afterEach)\s*\()"), {"before", "after"}},
        {std::regex(R"(^\s*test\.it\()"), {"test."}},
        {std::regex(R"(^\s*Scenario:(.*)\s*$)"), {"Scenario:"}},
        {std::regex(R"re(^\s*(When|Given|And|Then|But)\s*\(?"(.*)"\s*\)?\s*do)re"),
         {"When", "Given", "And", "Then", "But"}},
    };
    const std::vector<std::string> starts = {"", " ", "\t", "  \t", "\v", "\f", "\r", "\xc2\xa0", "x", "#"};
    const std::vector<std::string> bodies = {
        "def foo(a)", "it('t', async function() {", "before(async function() {", "afterEach (", "test.it('a'",
        "Scenario: one", "Given(\"x\") do", "But 'y' do", "Then \"z\" do", "defx", "it", "Scenario :"};
    // Guards against a test that passes because nothing matched. The seven blank starts and the
    // eight bodies that fit a pattern give 56 accepted pairs.
    int accepted = 0;
    for (const Guarded& g : guarded)
        for (const std::string& start : starts)
            for (const std::string& body : bodies) {
                const std::string line = start + body;
                if (!std::regex_search(line, g.pattern))
                    continue;
                ++accepted;
                EXPECT_TRUE(LineStartsWithAny(line, g.keywords)) << line;
                EXPECT_TRUE(LineStartsWithAny(FromUtf8(line), g.keywords)) << line;
            }
    // The table really exercises the patterns.
    EXPECT_GT(accepted, 40);
}

TEST(StartsWithWordThen, NeverTurnsAwayALineThePatternAccepts)
{
    const std::regex method(R"(^\s*(\w+)\((.*)\)\s*\{\s*$)");
    const std::regex property(R"(^\s*(\w+):\s*function\((.*)\))");
    const std::vector<std::string> lines = {
        "login(a) {", "  login(a) {", "\tx_1() {", "name: function(a)", "  n2:function()", "async go() {",
        "if (a) {", "name : function()", "\xc3\xa9(a) {", "9lives() {"};
    int accepted = 0;
    for (const std::string& line : lines) {
        if (std::regex_search(line, method)) {
            ++accepted;
            EXPECT_TRUE(StartsWithWordThen(line, '(')) << line;
        }
        if (std::regex_search(line, property)) {
            ++accepted;
            EXPECT_TRUE(StartsWithWordThen(line, ':')) << line;
        }
    }
    // Four lines fit the method pattern, "9lives() {" among them since \w takes digits, and two
    // fit the property pattern. That makes exactly six, so losing one of them fails here.
    EXPECT_GE(accepted, 6);
}
