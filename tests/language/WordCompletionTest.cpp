/*
 * Checks the word-completion functions on plain strings, with no editor involved. The first test
 * runs CollectListWords over sample texts, compares the words as sorted lists and then tests the
 * returned order on its own. The others pin the order of WordListLess, the word taken before the
 * caret, the Ruby variables found in a text and the candidates for a typed start. The tests share
 * no state.
 */
#include "language/WordCompletion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Listed(const std::string& text, const std::string& typed)
{
    std::vector<std::string> out;
    for (std::string_view w : CollectListWords(text, typed))
        out.emplace_back(w);
    return out;
}

} // namespace

TEST(WordCompletion, ListedWordsTable)
{
    // typed is left out of the list: "use" in the second row drops use but keeps usage and user.
    // "zzz" occurs in none of the texts, so it drops nothing.
    const struct {
        const char* name;
        std::string text;
        const char* typed;
        std::vector<std::string> expected;
    } cases[] = {
        {"separators cut words, other punctuation stays inside",
         "user.name(login_id)=\"x\" a-b x+1y @inst $glob ok!fine [list]{hash}\\path/dir:sym;semi?q,comma'quote'",
         "zzz",
         {"a-b", "comma", "dir", "fine", "hash", "list", "login_id", "name", "path", "quote", "semi", "sym", "user",
          "x+1y"}},
        {"typed word, do, end, expect and short words are left out",
         "describe do\n  expect(user).to eq(usr)\nend\nus use usage\n", "use",
         {"describe", "usage", "user", "usr"}},
        {"case-insensitive order, a word before its longer forms",
         "Zeta alpha Alphabet ALPHA beta\tBetamax gamma\r\nGAMMA", "zzz",
         {"alpha", "ALPHA", "Alphabet", "beta", "Betamax", "gamma", "GAMMA", "Zeta"}},
        {"each word once; non-ASCII and digit starts left out",
         "caf\xC3\xA9 caf\xC3\xA9 \xC3\xA9t\xC3\xA9 3rd x3y", "zzz", {"caf\xC3\xA9", "x3y"}},
        {"nothing left", "do end expect ab", "abc", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got = Listed(c.text, c.typed);
        // Equal words differing in case keep no defined order among themselves.
        std::vector<std::string> want = c.expected;
        // Breaks the ties of WordListLess by byte order, so got and want line up: alpha and ALPHA
        // are equal to WordListLess, and here ALPHA comes first in both.
        const auto lowerLess = [](const std::string& a, const std::string& b) {
            return WordListLess(a, b) || (!WordListLess(b, a) && a < b);
        };
        std::sort(got.begin(), got.end(), lowerLess);
        std::sort(want.begin(), want.end(), lowerLess);
        EXPECT_EQ(got, want) << c.name;
        const std::vector<std::string_view> views = CollectListWords(c.text, c.typed);
        // Uses the list as returned, since the sorts above would hide a wrong order.
        EXPECT_TRUE(std::is_sorted(views.begin(), views.end(), WordListLess)) << c.name;
    }
}

TEST(WordCompletion, OrderAndJoin)
{
    EXPECT_TRUE(WordListLess("user", "username"));
    EXPECT_FALSE(WordListLess("username", "user"));
    EXPECT_TRUE(WordListLess("user_id", "username")); // "_" sorts below letters once lower-cased
    EXPECT_TRUE(WordListLess("Apple", "banana"));
    EXPECT_FALSE(WordListLess("Abc", "abc"));
    EXPECT_FALSE(WordListLess("abc", "Abc"));
    EXPECT_EQ(JoinWords({"one", "two", "three"}), "one two three");
    EXPECT_EQ(JoinWords({}), "");
}

TEST(WordCompletion, CycleWordBeforeCaretTable)
{
    // The last two rows fix the length limit: 4094 blanks plus "us" make 4096 bytes and still give
    // the word, one blank more gives nothing.
    const struct {
        std::string lineToCaret;
        const char* expected;
    } cases[] = {
        {"  us", "us"},
        {"  @us", "@us"},
        {"a@@b", "@b"},
        {"x = $gl", "gl"},
        {"user_na", "na"},
        {"call(", ""},
        {"", ""},
        {"caf\xC3\xA9", ""},
        {"abc1", "abc1"},
        {std::string(4094, ' ') + "us", "us"},
        {std::string(4095, ' ') + "us", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CycleWordBeforeCaret(c.lineToCaret), c.expected) << c.lineToCaret.substr(0, 20);
}

TEST(WordCompletion, RubyVariablesLineByLine)
{
    // @hidden stands behind 5000 letters on its line and is not expected, while @host on the next
    // line is. Repeats are kept, so @user is there twice.
    const std::string text = "@user = 1\n$count += @user\nitems.each { |item| p item }\n" + std::string(5000, 'x') +
                             " @hidden\nname@host\n";
    EXPECT_EQ(FindRubyVariables(text),
              (std::vector<std::string>{"@user", "$count", "@user", "|item", "@host"}));
    EXPECT_TRUE(FindRubyVariables("plain words only\n").empty());
}

TEST(WordCompletion, CycleCandidatesKeepOrder)
{
    // The typed word itself and Users are dropped: a candidate has to be longer than what was
    // typed and match its case.
    const std::vector<std::string> words{"username", "us", "user", "Users", "@user", "usage"};
    EXPECT_EQ(CycleCandidates(words, "us"), (std::vector<std::string>{"username", "user", "usage"}));
    EXPECT_EQ(CycleCandidates(words, "@u"), (std::vector<std::string>{"@user"}));
    EXPECT_TRUE(CycleCandidates(words, "zz").empty());
}
