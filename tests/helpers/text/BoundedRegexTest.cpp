#include <gtest/gtest.h>

#include "helpers/text/BoundedRegex.h"
#include "helpers/text/Utf8.h"
#include "support/TestSupport.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using testsupport::CpuSecondsOf;
using testsupport::TimeBound;

namespace {

using Outcome = BoundedRegex::Outcome;
using Spans = std::vector<std::pair<size_t, size_t>>;
constexpr size_t npos = std::string::npos;

// `count` words and a blank after each.
std::string Words(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "word" + std::to_string(i) + " ";
    return text;
}

} // namespace

TEST(BoundedRegex, MatchesAsPerlDoesAndGivesItsGroups)
{
    struct Case {
        const char* pattern;
        std::string subject;
        Outcome outcome;
        Spans groups; // on a match: the whole match, then each group
    };
    const Case cases[] = {
        {"^I press (.*)$", "I press OK", Outcome::Match, {{0, 10}, {8, 10}}},
        {"press", "now I press it", Outcome::Match, {{6, 11}}},
        {"^I press (.*)$", "You press OK", Outcome::NoMatch, {}},
        // A back-reference: the same word twice.
        {"^I type (\\w+) and \\1 again$", "I type abc and abc again", Outcome::Match, {{0, 24}, {7, 10}}},
        {"^I type (\\w+) and \\1 again$", "I type abc and abd again", Outcome::NoMatch, {}},
        // A group that took no part in the match is unset.
        {"^(a)|(b)$", "b", Outcome::Match, {{0, 1}, {npos, npos}, {0, 1}}},
        {"^I see \"([^\"]*)\"$", "I see \"Thank you\"", Outcome::Match, {{0, 17}, {7, 16}}},
        // Characters, not bytes: "." takes the whole of "é".
        {"^caf.$", "caf\xc3\xa9", Outcome::Match, {{0, 5}}},
        // A byte that is not UTF-8 never matches, and nothing fails.
        {"^caf.$", "caf\xe9", Outcome::NoMatch, {}},
        {"caf", "caf\xe9", Outcome::Match, {{0, 3}}},
        // Longer than the cap: not searched.
        {"x", std::string(BoundedRegex::kMaxSubjectBytes, 'a') + "x", Outcome::NoMatch, {}},
        {"x", std::string(BoundedRegex::kMaxSubjectBytes - 1, 'a') + "x", Outcome::Match,
         {{BoundedRegex::kMaxSubjectBytes - 1, BoundedRegex::kMaxSubjectBytes}}},
    };
    for (const Case& c : cases) {
        const BoundedRegex re(c.pattern);
        ASSERT_TRUE(re.IsValid()) << c.pattern << ": " << re.GetError();
        Spans groups{{99, 99}};
        EXPECT_EQ(re.Search(c.subject, &groups), c.outcome) << c.pattern << " on " << c.subject;
        EXPECT_EQ(groups, c.groups) << c.pattern << " on " << c.subject;
        EXPECT_EQ(re.Matches(c.subject), c.outcome == Outcome::Match) << c.pattern;
        EXPECT_FALSE(re.WasOverBudget()) << c.pattern;
    }
}

TEST(BoundedRegex, CaseIsIgnoredOnlyWhenAsked)
{
    EXPECT_TRUE(BoundedRegex("^i press ok$", true).Matches("I Press OK"));
    EXPECT_FALSE(BoundedRegex("^i press ok$").Matches("I Press OK"));
}

TEST(BoundedRegex, ABrokenPatternSaysWhyAndMatchesNothing)
{
    const BoundedRegex re("^A (broken$");
    EXPECT_FALSE(re.IsValid());
    EXPECT_NE(re.GetError().find("missing closing parenthesis"), std::string::npos) << re.GetError();
    EXPECT_NE(re.GetError().find("at offset 11"), std::string::npos) << re.GetError();
    EXPECT_EQ(re.Search("A (broken"), Outcome::NoMatch);
    EXPECT_EQ(re.GetPattern(), "^A (broken$");
    EXPECT_TRUE(BoundedRegex("^ok$").GetError().empty());
}

// Nested quantifiers against text they do not match: a backtracking matcher
// without a budget tries every split of the words (the first row took ten
// minutes with nine words). Each ends here within its budget, as "over
// budget", and is told once.
TEST(BoundedRegex, RunawayPatternsEndWithinTheirBudget)
{
    struct Case {
        const char* pattern;
        std::string subject;
    };
    const Case cases[] = {
        {"^I enter ((?:\\w+\\s*)+) as my name$", "I enter " + Words(12) + "as my nam"},
        {"((?:\\w+\\s*)+) as my name$", Words(40) + "as my name!"}, // unanchored: every start position
        {"^(a|aa)+$", std::string(60, 'a') + "b"},
        {"^(\\w+\\s?)*\\d$", Words(30) + "!"},
        {"(.*a){25}", std::string(200, 'a')},
    };
    for (const Case& c : cases) {
        const BoundedRegex re(c.pattern);
        ASSERT_TRUE(re.IsValid()) << c.pattern;
        Outcome outcome = Outcome::Match;
        const double seconds = CpuSecondsOf([&] { outcome = re.Search(c.subject); });
        EXPECT_EQ(outcome, Outcome::OverBudget) << c.pattern;
        EXPECT_LT(seconds, TimeBound(1.0)) << c.pattern;
        EXPECT_TRUE(re.WasOverBudget());
        EXPECT_TRUE(re.TakeFirstOverBudget()) << c.pattern;
        EXPECT_FALSE(re.Matches(c.subject));
        EXPECT_FALSE(re.TakeFirstOverBudget()) << "told once";
    }
}

// The budget is for the whole search: a pattern that spends a little at
// each of many start positions is stopped as surely as one that spends it
// all at the first.
TEST(BoundedRegex, TheBudgetCoversEveryStartPosition)
{
    // A few steps at each start position: well within 20,000 on 60 letters,
    // over it on 4,000 (though each position alone needs far fewer).
    const std::string pattern = "(?:\\w\\s?){1,4}\\d";
    const std::string few = std::string(60, 'a');
    const std::string many = std::string(4000, 'a');
    EXPECT_EQ(BoundedRegex(pattern, false, 20000).Search(few), Outcome::NoMatch);
    EXPECT_EQ(BoundedRegex(pattern, false, 20000).Search(many), Outcome::OverBudget);
    EXPECT_EQ(BoundedRegex(pattern).Search(many), Outcome::NoMatch);
    EXPECT_EQ(BoundedRegex(pattern, false, 20000).Search(few + "1"), Outcome::Match);
    // The budget is the work done, not a share per start: a match found at
    // the first start within it is a match, anchored or not.
    EXPECT_EQ(BoundedRegex("^(?:a|b)*c", false, 20000).Search(many + "c"), Outcome::Match);
    EXPECT_EQ(BoundedRegex("(?:a|b)*c", false, 20000).Search(many + "c"), Outcome::Match);
    EXPECT_EQ(BoundedRegex("(?:a|b)*c", false, 20000).Search(many + "dc"), Outcome::OverBudget);
    EXPECT_EQ(BoundedRegex("(?:a|b)*c").Search(many + "dc"), Outcome::OverBudget); // 8 million steps
}

// The budget bounds the work of the whole search, not the depth at one
// position: ordinary patterns with greedy groups match steps of any length
// up to the cap, as Ruby matches them.
TEST(BoundedRegex, GreedyGroupsMatchLongSteps)
{
    const std::string pattern = "I fill in \"(.*)\" with \"(.*)\"";
    for (const size_t length : {size_t(1227), size_t(4000), BoundedRegex::kMaxSubjectBytes}) {
        const std::string value(length - 25, 'v');
        const std::string step = "I fill in \"name\" with \"" + value + "\"";
        ASSERT_LE(step.size(), BoundedRegex::kMaxSubjectBytes);
        for (const std::string& p : std::vector<std::string>{pattern, "^" + pattern + "$",
                                                             "(?i)^i fill in \"([^\"]*)\" with \"(.*)\"$"}) {
            std::vector<std::pair<size_t, size_t>> groups;
            EXPECT_EQ(BoundedRegex(p).Search(step, &groups), Outcome::Match) << p << " on " << step.size();
            ASSERT_EQ(groups.size(), 3u);
            EXPECT_EQ(groups[2].second - groups[2].first, value.size());
        }
    }
}

// A step that costs a scan of the text (a look-ahead over the rest of it)
// makes the step count no measure of time: the clock ends the search.
TEST(BoundedRegex, EverySearchEndsWithinATimeBound)
{
    const struct {
        const char* pattern;
        std::string subject;
    } cases[] = {
        {"^(?:a|a)*(?=\\X*+#)", std::string(4020, 'a')},
        {"^(?:a|a)*(?=\\X*+#)", std::string(1020, 'a')},
        {"^(?:a|a)*(?=\\X*+#)(?=\\X*+%)(?=\\X*+&)(?=\\X*+!)", std::string(4020, 'a')},
        {"(?:a|a)*(?=[^#]*+#)", std::string(4000, 'a')},
    };
    for (const auto& c : cases) {
        const BoundedRegex re(c.pattern);
        ASSERT_TRUE(re.IsValid()) << c.pattern;
        Outcome outcome = Outcome::Match;
        const double seconds = CpuSecondsOf([&] { outcome = re.Search(c.subject); });
        EXPECT_EQ(outcome, Outcome::OverBudget) << c.pattern;
        EXPECT_LT(seconds, TimeBound(0.5)) << c.pattern;
        // Remembered: the same text answers at once.
        const double again = CpuSecondsOf([&] { outcome = re.Search(c.subject); });
        EXPECT_EQ(outcome, Outcome::OverBudget);
        EXPECT_LT(again, 0.002) << c.pattern;
    }
}

// A step with quotes everywhere still matches both greedy forms.
TEST(BoundedRegex, AStepFullOfQuotesStillMatches)
{
    std::string quoted = "I fill in \"a\" with \"";
    while (quoted.size() < 4000)
        quoted += "\" x ";
    quoted += "\"";
    EXPECT_TRUE(BoundedRegex("I fill in \"(.*)\" with \"(.*)\"").Matches(quoted));
    EXPECT_TRUE(BoundedRegex("^I fill in \"([^\"]*)\" with \"(.*)\"$").Matches(quoted));
}

// The unanchored greedy forms on 4,000-byte steps give the groups std::regex
// (and Ruby) give: the same start, the greedy group running to the last quote.
TEST(BoundedRegex, UnanchoredGreedyStepsGiveTheGroupsStdRegexGives)
{
    std::string quotes = "When I fill in \"a\" with \"";
    while (quotes.size() < 4000)
        quotes += "\" x ";
    quotes += "\" and more";
    const std::string plain = "Then I fill in \"name\" with \"" + std::string(3960, 'v') + "\" now";
    for (const std::string& pattern : {std::string("I fill in \"(.*)\" with \"(.*)\""),
                                       std::string("I fill in \"([^\"]*)\" with \"([^\"]*)\"")}) {
        for (const std::string& step : {quotes, plain}) {
            std::smatch expected;
            ASSERT_TRUE(std::regex_search(step, expected, std::regex(pattern))) << pattern;
            std::vector<std::pair<size_t, size_t>> groups;
            ASSERT_EQ(BoundedRegex(pattern).Search(step, &groups), Outcome::Match) << pattern << " on " << step.size();
            ASSERT_EQ(groups.size(), expected.size());
            for (size_t i = 0; i < groups.size(); ++i) {
                EXPECT_EQ(groups[i].first, size_t(expected.position(i))) << pattern << " group " << i;
                EXPECT_EQ(groups[i].second - groups[i].first, size_t(expected.length(i))) << pattern << " group " << i;
            }
        }
    }
}

// Many runaway patterns in one look-up share one budget; a later look-up
// of the same step skips the patterns known to run away on it, so a
// pattern that matches is reached.
TEST(BoundedRegex, ALookupThroughManyRunawayPatternsSharesOneBudget)
{
    std::vector<std::unique_ptr<BoundedRegex>> patterns;
    for (int i = 0; i < 200; ++i)
        patterns.push_back(std::make_unique<BoundedRegex>("^I enter ((?:\\w+\\s*)+) as my name" + std::to_string(i) + "$"));
    patterns.push_back(std::make_unique<BoundedRegex>("^I enter (.*) as my nam$"));
    const std::string step = "I enter " + Words(12) + "as my nam";
    auto lookUp = [&] {
        const BoundedRegex::LookupBudget budget;
        for (const auto& p : patterns)
            if (p->Matches(step))
                return true;
        return false;
    };
    bool found = false;
    for (int i = 0; i < 100 && !found; ++i) {
        // The bound is the look-up's own work: a loaded machine may take
        // longer by the clock on the wall.
        const double seconds = CpuSecondsOf([&] { found = lookUp(); });
        EXPECT_LT(seconds, TimeBound(0.6)) << "look-up " << i;
    }
    EXPECT_TRUE(found);
    // Once known, every later look-up is quick and finds it.
    const double seconds = CpuSecondsOf([&] { found = lookUp(); });
    EXPECT_TRUE(found);
    EXPECT_LT(seconds, TimeBound(0.05));
    // Outside a look-up, a pattern keeps its own whole budget.
    EXPECT_TRUE(BoundedRegex("^I enter (.*) as my nam$").Matches(step));
}

namespace {

std::string Hex(const std::string& bytes)
{
    static const char* const kDigits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes)
        out += std::string{kDigits[c >> 4], kDigits[c & 15]};
    return out;
}

} // namespace

// Ruby's own pattern forms mean in PCRE2 what they mean in Ruby, each
// row checked against Ruby itself.
TEST(BoundedRegex, RubyOnlyFormsAreTranslated)
{
    const struct {
        const char* ruby;
        const char* subject;
        bool matches;
    } cases[] = {
        {"^\\h+$", "ff00aa", true},
        {"^\\h+$", "ff00ag", false},
        {"^\\h+$", " \t", false},               // PCRE2's \h would take blanks
        {"^[\\h-]+$", "ab-12", true},
        {"^\\H+$", "xyz", true},
        {"^\\H+$", "x1z", false},
        {"^[\\H]+$", "xyz!", true},
        {"^[\\H]+$", "xaz", false},
        {"^a{,2}$", "aa", true},
        {"^a{,2}$", "", true},
        {"^a{,2}$", "aaa", false},
        {"^a{,2}$", "a{,2}", false},
        {"^\\\\h$", "\\h", true},                // an escaped backslash and a letter
        {"^[{,2}]+$", "{,2", true},              // in a class, a brace is a brace
        {"^a{2,}$", "aaa", true},
        {"(?m)a.b", "a\nb", true},               // Ruby's m: the dot takes a line end
        {"(?i-m:A.B)", "a\nb", false},
        {"^x\\d{1,3}\\h{2}$", "x12ff", true},
        {"\\h+", "ff00aa", true},
        {"^a{,3}$", "aaa", true},
        {"^a{,3}$", "aaaa", false},
        {"\\Aab\\z", "ab", true},
        {"\\Aab\\z", "ab\n", false},              // \z is the very end, unlike $
        {"\\Aab\\z", "xab", false},
        {"\\Aab\\Z", "ab\n", true},
        {"^(?<who>\\w+) says (?<what>.*)$", "Ann says hi", true},
        {"^(?<who>\\w+) says \\k<who>$", "Ann says Ann", true},
        {"^(?<who>\\w+) says \\k<who>$", "Ann says Bob", false},
        // ASCII \\d, \\w and \\s beside Unicode POSIX brackets, \\p{...} and \\b;
        // \\u escapes; nested classes and "&&" intersections; twice-given
        // group names; "^" and "$" at line ends.
        {"^I have (\\d+) cukes?$", "I have 3 cukes", true},
        {"^a++b$", "aab", true},
        {"^a++a$", "aaa", false},
        {"^(?>a+)a$", "aaa", false},
        {"(?i)ab", "AB", true},
        {"a(?i)b", "AB", false},
        {"^a{2,}$", "a", false},
        {"^\\p{Alpha}+$", "\xc3\xa9t\xc3\xa9", true},
        {"^[[:alpha:]]+$", "\xc3\xa9t\xc3\xa9", true},
        {"^[[:word:]]+$", "a_\xc3\xa9", true},
        {"^[[:digit:]]+$", "\xd9\xa1\xd9\xa2", true},
        {"^[[:upper:]]$", "\xc3\x89", true},
        {"^[[:space:]]$", "\xc2\xa0", true},
        {"^[^[:alpha:]]$", "\xc3\xa9", false},
        {"^\\w+$", "\xc3\xa9t\xc3\xa9", false},
        {"^\\d+$", "\xd9\xa1\xd9\xa2", false},
        {"^\\s$", "\xc2\xa0", false},
        {"^\\S$", "\xc2\xa0", true},
        {"^[\\W]$", "\xc3\xa9", true},
        {"^[^\\d]$", "\xd9\xa1", true},
        {"^\\b\xc3\xa9", "\xc3\xa9", true},
        {"\\b\xc3\xa9t\xc3\xa9\\b", "x \xc3\xa9t\xc3\xa9 y", true},
        {"^\\p{Alnum}+$", "\xc3\xa9" "1", true},
        {"^\\P{Alnum}+$", "!!", true},
        {"^\\p{^Digit}+$", "a", true},
        {"^[\\p{Digit}x]+$", "1x", true},
        {"^[^\\p{Word}]$", "!", true},
        {"^\\p{XDigit}+$", "fF", true},
        {"^\\p{Punct}$", "!", true},
        {"^caf\\u00e9 \\d+$", "caf\xc3\xa9 12", true},
        {"^\\u{63 61 74}$", "cat", true},
        {"^[\\u00e9x]+$", "\xc3\xa9x", true},
        {"^[a-z&&[^aeiou]]+$", "bcd", true},
        {"^[a-z&&[^aeiou]]+$", "bad", false},
        {"^[^a-z&&[^aeiou]]$", "a", true},
        {"^[^a-z&&[^aeiou]]$", "b", false},
        {"^[a-z&&b-y&&c]$", "c", true},
        {"^[a-z&&b-y&&c]$", "b", false},
        {"^[&&a]$", "a", false},
        {"^[\\d&&[^5]]+$", "125", false},
        {"^[\\w&&\\D]+$", "a1", false},
        {"^[a-c[x-z]]{2}$", "cx", true},
        {"^[a-c[x-z]]+$", "am", false},
        {"^[[:alpha:][0-9]]+$", "\xc3\xa9" "9", true},
        {"^[\\[\\]]+$", "[]", true},
        {"^(\\d+)&&(\\w+)$", "1&&a", true},
        {"^(?<a>x)(?<a>y)$", "xy", true},
        {"^b$", "a\nb", true},
        {"\\Aa$", "a\nb", true},
        {"^a\\z", "a\nb", false},
        // A quantifier after a complete one applies to both ("{n}+" and
        // "{n}?" nest too; "{n,m}?" is lazy, "*+" possessive).
        {"^x{1}{2}$", "xx", true},
        {"^x{1}{2}$", "x", false},
        {"^ab{1}{2}$", "abb", true},
        {"^ab{1}{2}$", "abab", false},
        {"^x{2}{3}$", "xxxxxx", true},
        {"^x{2}{3}$", "xx", false},
        {"^x{1}{2}{3}$", "xxxxxx", true},
        {"^[ab]{1}{3}$", "aba", true},
        {"^(?:ab)+{2}$", "abab", true},
        {"^(?:ab)+{2}$", "ab", false},
        {"^x+{2}$", "x", false},
        {"^x{2}+$", "xxxx", true},
        {"^x{2}+$", "xxx", false},
        {"^x{2,3}+$", "xxxxx", true},
        {"^x{2}?$", "", true},
        {"^x{2,3}?$", "xxx", true},
        {"^x{,2}{2}$", "xxxx", true},
        {"^x{,2}{2}$", "xxxxx", false},
        {"^x??{2}$", "xx", true},
        {"^x*+x$", "xx", false},
        {"^x++$", "xx", true},
        {"^x{a}$", "x{a}", true},
        // Case ignored with full folding: "ß" and "ss", ligatures and their
        // letters, in both directions, for a run of literal letters only.
        {"(?i)stra(ss|\xc3\x9f)e", "STRASSE", true},
        {"(?i)stra(ss|\xc3\x9f)e", "stra\xc3\x9f" "e", true},
        {"(?i)^stra\xc3\x9f" "e$", "STRASSE", true},
        {"(?i)^STRASSE$", "stra\xc3\x9f" "e", true},
        {"(?i)^\xc3\x9f$", "\xe1\xba\x9e", true},
        {"(?i)^\xc3\x9f$", "sS", true},
        {"(?i)^\xef\xac\x80$", "FF", true},
        {"(?i)^ff$", "\xef\xac\x80", true},
        {"(?i)^ffi$", "\xef\xac\x80i", true},
        {"(?i)^ffi$", "f\xef\xac\x81", true},
        {"(?i)^\xef\xac\x83$", "FFI", true},
        {"(?i)^sss$", "s\xc3\x9f", true},
        {"(?i)^st$", "\xef\xac\x86", true},
        {"(?i)^s(s)$", "\xc3\x9f", false},
        {"(?i)^ss?$", "\xc3\x9f", false},
        {"(?i)^ss+$", "\xc3\x9f", false},
        {"(?i)^s+$", "\xc3\x9f", false},
        {"^\xc3\x9f$", "ss", false},
        {"^ss$", "\xc3\x9f", false},
        {"^(?i:\xc3\x9f)x$", "SSx", true},
        {"^(?i:\xc3\x9f)x$", "SSX", false},
        {"(?i)^(?<first>s)(?<last>t)\\k<last>$", "sTt", true},
        {"(?i)^\\p{Alpha}ss$", "a\xc3\x9f", true},
        // A quantified "ß" is "ß" or "ss" each time; a fixed count of one
        // letter is a run of its own; a class holding "ß" or a ligature
        // matches its letters (a negated one does not).
        {"(?i)^\xc3\x9f{2}$", "ssss", true},
        {"(?i)^\xc3\x9f+$", "ss\xc3\x9f", true},
        {"(?i)^x\xc3\x9f?y$", "xSSy", true},
        {"(?i)^as{2}t$", "a\xc3\x9ft", true},
        {"(?i)^s{2,}$", "\xc3\x9fs", true},
        {"(?i)^s{1,2}$", "\xc3\x9f", false},
        {"(?i)^f{2}i$", "\xef\xac\x83", false},
        {"(?i)^s{2}{2}$", "\xc3\x9f\xc3\x9f", true},
        {"(?i)^[\xc3\x9fx]$", "SS", true},
        {"(?i)^[\xc3\x9f]{2}$", "ss\xc3\x9f", true},
        {"(?i)^[\xef\xac\x80]$", "ff", true},
        {"(?i)^[a-z]$", "\xc3\x9f", false},
        {"(?i)^[^\xc3\x9f]$", "\xc3\x9f", false},
        // A repeated anchor is the anchor.
        {"^*a", "ba", true},
        {"\\A{2}b", "b", true},
        // Options given alone hold for the rest of the group around, every
        // later alternative included, and not for the alternatives before.
        {"a(?i)b|c", "C", false},
        {"a(?i)b|c", "aC", true},
        {"a(?i)b|c", "aB", true},
        {"x|a(?i)b|c", "X", false},
        {"^(x(?i)y|z)w$", "xZw", true},
        {"^(x(?i)y|z)w$", "zW", false},
        {"^(?:a(?i)b|c)$", "C", false},
        {"(?i)a(?-i)b|c", "Ac", true},
        {"(?i)a(?-i)b|c", "AC", false},
        {"(?i)a(?-i)b|c", "C", false},
        {"^a(?i)b$|^c$", "C", false},
        {"a(?i)b{2}", "aBb", true},
        {"(?x)a b # c", "ab", true},
        {"(?x) a(?-x) b", "a b", true},
        // A group referred to by number in "\\k<...>", relative or not.
        {"^(a)\\k<1>$", "aa", true},
        {"^(a)(b)\\k<-1>$", "abb", true},
        {"^(a)(b)\\k<-2>$", "abb", false},
        {"^(a)\\k'1'$", "aa", true},
        // The absence operator: the longest text no part of which matches.
        {"^(?~abc)$", "xab", true},
        {"^(?~abc)$", "xabcx", false},
        {"\\A(?~ab)\\z", "a", true},
        {"x(?~)y", "xy", false},
        {"^/\\*(?~\\*/)\\*/$", "/* a */", true},
        {"^/\\*(?~\\*/)\\*/$", "/* a */ b */", false},
        {"^\"(?~\")\"$", "\"a\"b\"", false},
        {"^(?~x{2})$", "axa", true},
        {"^(?~x{2})$", "axxa", false},
        {"(?i)^(?~ABC)$", "xabc", false},
        {"^I see (?~ and ) and more$", "I see cats and more", true},
        // Characters written by number: bytes of UTF-8 as one character,
        // and with case ignored, their full folding, each alone or leading
        // the literal letters after them (not those before).
        {"^\\xc3\\x9f$", "\xc3\x9f", true},
        {"^\\303\\237$", "\xc3\x9f", true},
        {"^\\xc3\\xa9t\\xc3\\xa9$", "\xc3\xa9t\xc3\xa9", true},
        {"^[\\xc3\\xa9]$", "\xc3\xa9", true},
        {"(?i)^\\u00df$", "ss", true},
        {"(?i)^\\u0149$", "\xca\xbcN", true},
        {"(?i)^\\u{fb00}$", "FF", true},
        {"(?i)^\\xc3\\x9f$", "sS", true},
        {"(?i)^\\303\\237$", "SS", true},
        {"(?i)^\\u00DF$", "SS", true},
        {"(?i)^\\u1e9e$", "ss", true},
        {"(?i)^\\u00df{2}$", "s\xc3\x9fs", true},
        {"(?i)^\\u00df+$", "ss\xc3\x9f", true},
        {"(?i)^x\\u00df?y$", "XSSY", true},
        {"(?i)^[\\u00df]$", "ss", true},
        {"(?i)^[\\xc3\\x9f]$", "ss", true},
        {"(?i)^a\\u00dfb$", "ASSB", true},
        {"(?i)^\\u00dfs$", "s\xc3\x9f", true},
        {"(?i)^s\\u00df$", "\xc3\x9fs", false},
        {"(?i)^\\u00df\\u00df$", "s\xc3\x9fs", true},
        {"(?i)^\\u0073s$", "\xc3\x9f", false},
        {"(?i)^\\u{73 73}$", "\xc3\x9f", false},
        {"(?i)^\\x53\\x53$", "\xc3\x9f", false},
        {"(?i)^[^\\u00df]$", "s", true},
        {"^\\u00df$", "ss", false},
        // Character set options: "(?a)" makes POSIX brackets and "\\b"
        // ASCII (not "\\p{...}"); "(?u)" makes "\\w", "\\d" and "\\s"
        // Unicode ("\\h" stays ASCII); each holds to its group's end.
        {"^(?a)\\w$", "\xc3\xa9", false},
        {"^(?u)\\w$", "\xc3\xa9", true},
        {"(?a)[[:alpha:]]", "\xc3\xa9", false},
        {"(?a)^[[:^alpha:]]$", "\xc3\xa9", true},
        {"(?a)^[[:^alpha:]]$", "x", false},
        {"(?a)^[[:punct:]]$", "\xc2\xa1", false},
        {"(?a)^[[:word:]]+$", "a_1", true},
        {"(?a)\\p{Alpha}", "\xc3\xa9", true},
        {"(?a)\\b", "\xc3\xa9", false},
        {"(?a)x\\b", "x\xc3\xa9", true},
        {"x\\b", "x\xc3\xa9", false},
        {"(?a)^\\b{2}x", "x", true},
        {"(?u)\\d", "\xd9\xa3", true},
        {"(?u)^\\D$", "\xd9\xa3", false},
        {"(?u)\\s", "\xc2\xa0", true},
        {"(?u)^[\\s]$", "\xc2\xa0", true},
        {"(?u)\\w", "\xc2\xb2", true},
        {"(?u)^[\\w]+$", "\xc3\xa9\xc2\xb2", false},
        {"(?u)^\\W$", "\xc3\xa9", false},
        {"(?u)\\h", "\xd9\xa3", false},
        {"(?ai)^\\w$", "\xc3\x89", false},
        {"(?d)\\w", "\xc3\xa9", false},
        {"^(?u:\\w)\\w$", "\xc3\xa9\xc3\xa9", false},
        {"^(?u:\\w)\\w$", "\xc3\xa9" "a", true},
        {"^(?u)\\d+(?a)\\d$", "\xd9\xa3\xd9\xa3", false},
        {"^(?u)\\d+(?a)\\d$", "\xd9\xa3" "3", true},
        // Unicode blocks, under each spelling Ruby takes (case, blanks, "_"
        // and "-" do not count), negated, in a class and with case ignored
        // (a block then takes the other case of its letters, save those
        // from U+0080 to U+00FF); "No_Block" holds the later blocks.
        {"^\\p{In_Basic_Latin}+$", "abc", true},
        {"^\\p{InBasicLatin}+$", "a\xc3\xa9", false},
        {"^\\p{in basic-latin}$", "~", true},
        {"^\\P{In_Basic_Latin}$", "\xc3\xa9", true},
        {"^\\p{^In_Basic_Latin}$", "a", false},
        {"^[\\p{In_Greek_and_Coptic}a-z]+$", "\xce\xb1" "b\xcf\x89", true},
        {"^[\\p{In_Greek_and_Coptic}a-z]+$", "\xce\xb1" "B", false},
        {"^[^\\p{In_Cyrillic}]$", "\xd0\xb6", false},
        {"^\\p{In_Latin_1_Supplement}$", "\xc3\xbf", true},
        {"(?i)^\\p{In_Basic_Latin}$", "\xe2\x84\xaa", true},
        {"(?i)^\\p{In_Latin_Extended_A}$", "\xc3\xbf", false},
        {"^\\p{In_No_Block}$", "\xe0\xa1\xb0", true},
        // With case ignored, the case properties take letters of the other
        // case, save those from U+0080 to U+00FF; negated on their own, they
        // refuse both cases, and in a class, take both. "\\p{Upper}" holds
        // "ẞ", so it takes "ß" and "SS"; a POSIX bracket does not take "ss".
        {"(?i)^[[:lower:]]$", "A", true},
        {"(?i)^\\p{Lower}$", "A", true},
        {"(?i)^\\p{Upper}$", "a", true},
        {"(?i)^\\p{Lower}$", "\xc3\x80", false},
        {"(?i)^[[:lower:]]$", "\xc3\x89", false},
        {"(?i)^\\p{Lowercase}+$", "AbC", true},
        {"(?i)^\\p{Uppercase}$", "\xc3\xa9", false},
        {"(?i)^[[:upper:]]$", "\xc4\x81", true},
        {"(?i)^\\p{Upper}$", "\xe1\xbe\x80", false},
        {"(?i)^[[:^lower:]]$", "a", true},
        {"(?i)^\\P{Lower}$", "A", false},
        {"(?i)^[^[:lower:]]$", "\xc3\x80", true},
        {"(?i)^\\p{^Upper}$", "\xc3\x9f", true},
        {"(?i)^\\p{Upper}$", "\xc3\x9f", true},
        {"(?i)^\\p{Upper}$", "SS", true},
        {"(?i)^[[:upper:]]$", "ss", false},
        {"(?i)^[\\P{Upper}]$", "a", true},
        {"(?i:\\p{Lower})x", "Ax", true},
        {"(?i:\\p{Lower})x", "AX", false},
        {"^\\p{Lower}$", "A", false},
        {"(?i)^\\p{Lower}$", "\xe2\x84\xaa", true},
        {"(?i)^[[:lower:]0-9]+$", "A1b", true},
        // A back-reference or condition on a called group sees the call's
        // text when the call came last.
        {"^(a|b)\\g<1>\\1$", "aba", false},
        {"^(a|b)\\g<1>\\1$", "abb", true},
        {"(?i)^(a|b)\\g<1>\\1$", "aBB", true},
        {"^(?<x>a|b)-\\g<x>-\\k<x>$", "a-b-a", false},
        {"^(a|b)\\g<1>+\\1$", "abba", false},
        {"^(a|b)\\g<1>+\\1$", "abbb", true},
        {"^(a)(?:\\g<1>|(b))*\\1$", "aaba", true},
        {"^(?:\\g<1>x|y)(a)?(?(1)p|q)$", "axq", false},
        {"^(?:\\g<1>x|y)(a)?(?(1)p|q)$", "yp", false},
        {"^(\\()?\\w+(?(1)\\))$", "(ab)", true},
        {"^(\\()?\\w+(?(1)\\))$", "(ab", false},
        {"^(a)\\g<0>?$", "aa", false},
    };
    std::string input;
    for (const auto& c : cases) {
        const BoundedRegex re(TranslateRubyRegex(c.ruby));
        ASSERT_TRUE(re.IsValid()) << c.ruby << ": " << re.GetError();
        EXPECT_EQ(re.Matches(c.subject), c.matches) << c.ruby << " on " << c.subject << " as " << TranslateRubyRegex(c.ruby);
        input += Hex(c.ruby) + " " + Hex(c.subject) + "\n";
    }
    // The table's answers are Ruby's own.
    int status = -1;
    testsupport::RunCommand("ruby -v >/dev/null 2>&1", &status);
    if (status != 0)
        GTEST_SKIP() << "ruby is not installed: the table is not checked against it";
    const testsupport::TempDir dir;
    testsupport::WriteBytes(dir.file("cases"), input);
    const std::string answers = testsupport::RunCommand(
        "ruby -e 'STDIN.each_line { |l| p, s = l.split.map { |h| [h].pack(\"H*\").force_encoding(\"UTF-8\") }; "
        "print((Regexp.new(p) =~ s.to_s) ? 1 : 0) }' < " + dir.file("cases") + " 2>/dev/null");
    ASSERT_EQ(answers.size(), std::size(cases)) << answers;
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(answers[i] == '1', cases[i].matches) << "Ruby says otherwise: " << cases[i].ruby << " on " << cases[i].subject;
}

// Block names Ruby refuses (short names, names of later Unicode versions,
// names without "In", other punctuation) leave the pattern invalid, as
// Ruby does, rather than matching something else.
TEST(BoundedRegex, BlockNamesRubyRefusesStayInvalid)
{
    const char* const refused[] = {"^\\p{In_Greek}$", "^\\p{In_ASCII}$", "^\\p{In_Arabic_Extended_B}$",
                                   "^\\p{In.Basic.Latin}$", "^\\p{Basic_Latin}$", "^[\\P{In_Latin_1}a]$"};
    std::string input;
    for (const char* ruby : refused) {
        const BoundedRegex re(TranslateRubyRegex(ruby));
        EXPECT_FALSE(re.IsValid()) << ruby;
        EXPECT_FALSE(re.Matches("a")) << ruby;
        input += Hex(ruby) + "\n";
    }
    int status = -1;
    testsupport::RunCommand("ruby -v >/dev/null 2>&1", &status);
    if (status != 0)
        GTEST_SKIP() << "ruby is not installed: the names are not checked against it";
    const testsupport::TempDir dir;
    testsupport::WriteBytes(dir.file("names"), input);
    const std::string answers = testsupport::RunCommand(
        "ruby -e 'STDIN.each_line { |l| begin; Regexp.new([l.strip].pack(\"H*\").force_encoding(\"UTF-8\")); "
        "print 1; rescue RegexpError; print 0; end }' < " + dir.file("names") + " 2>/dev/null");
    EXPECT_EQ(answers, std::string(std::size(refused), '0')) << "Ruby takes one of them";
}

// With case ignored, the case properties and a block, each way Ruby writes
// them, take every code point Ruby takes and no other. Code points whose
// case Ruby's older Unicode gives otherwise even with case heeded are not
// counted.
TEST(BoundedRegex, CaselessPropertiesTakeTheCodePointsRubyTakes)
{
    int status = -1;
    testsupport::RunCommand("ruby -v >/dev/null 2>&1", &status);
    if (status != 0)
        GTEST_SKIP() << "ruby is not installed: it gives this test's answers";
    const std::vector<std::string> forms = {
        "\\p{Lowercase}", "\\p{Uppercase}", // with case heeded: where the Unicode versions differ
        "(?i)[[:lower:]]", "(?i)\\p{Upper}", "(?i)[[:^upper:]]", "(?i)\\P{Lower}", "(?i:[\\p{^Lowercase}0-9])",
        "(?i)[\\p{In_Greek_and_Coptic}a-z]"};
    std::string input;
    for (const auto& form : forms)
        input += Hex("\\A(?:" + form + ")\\z") + "\n";
    const testsupport::TempDir dir;
    testsupport::WriteBytes(dir.file("forms"), input);
    // One line per form: the code points it takes, in hex.
    const std::string listing = testsupport::RunCommand(
        "ruby -e 'cps = (0..0x10FFFF).reject { |c| (0xD800..0xDFFF).cover?(c) }; STDIN.each_line { |l| "
        "r = Regexp.new([l.strip].pack(\"H*\").force_encoding(\"UTF-8\")); "
        "puts cps.select { |c| r.match?([c].pack(\"U\")) }.map { |c| c.to_s(16) }.join(\" \") }' < " +
        dir.file("forms") + " 2>/dev/null");
    std::vector<std::vector<bool>> theirs;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        theirs.emplace_back(0x110000, false);
        std::istringstream codes(line);
        for (std::string hex; codes >> hex;)
            theirs.back()[std::stoul(hex, nullptr, 16)] = true;
    }
    ASSERT_EQ(theirs.size(), forms.size()) << listing.substr(0, 200);
    std::vector<std::vector<bool>> ours;
    for (const auto& form : forms) {
        const BoundedRegex re(TranslateRubyRegex("\\A(?:" + form + ")\\z"));
        ASSERT_TRUE(re.IsValid()) << form << ": " << re.GetError();
        ours.emplace_back(0x110000, false);
        std::string text;
        for (unsigned long c = 0; c < 0x110000; ++c) {
            if (c >= 0xd800 && c <= 0xdfff)
                continue;
            text.clear();
            AppendUtf8(text, c);
            ours.back()[c] = re.Matches(text);
        }
    }
    // ICU's Unicode against Ruby's, with case heeded.
    std::vector<bool> versionsDiffer(0x110000, false);
    for (UChar32 c = 0; c < 0x110000; ++c)
        versionsDiffer[c] = (u_hasBinaryProperty(c, UCHAR_LOWERCASE) != 0) != theirs[0][c] ||
                            (u_hasBinaryProperty(c, UCHAR_UPPERCASE) != 0) != theirs[1][c];
    EXPECT_LE(std::count(versionsDiffer.begin(), versionsDiffer.end(), true), 400);
    for (std::size_t f = 2; f < forms.size(); ++f) {
        std::string wrong;
        std::size_t taken = 0;
        for (std::size_t c = 0; c < 0x110000; ++c) {
            taken += theirs[f][c];
            if (ours[f][c] != theirs[f][c] && !versionsDiffer[c] && wrong.size() < 200)
                wrong += " " + std::to_string(c) + (theirs[f][c] ? "+" : "-");
        }
        EXPECT_EQ(wrong, "") << forms[f] << ": code points (decimal) Ruby takes (+) or refuses (-) otherwise";
        EXPECT_GT(taken, 0u) << forms[f];
    }
}

// The groups a match gives are Ruby's: where a pattern names a group, its
// plain groups do not capture, and the named ones are numbered in order.
TEST(BoundedRegex, GroupsAreTheOnesRubyGives)
{
    const struct {
        const char* ruby;
        const char* subject;
    } cases[] = {
        {"^(\\w+) (?<last>\\w+)$", "Ann Lee"},
        {"^(?<first>\\w+) (\\w+)$", "Ann Lee"},
        {"^(?<a>x)((y))(?<b>z)$", "xyz"},
        {"^(\\w+) said (\\w+)$", "Ann said hi"},
        {"^a(?i)(b)|(c)$", "aB"},
        {"^(?'who'\\w+): ((.*))$", "Ann: hi there"},
        {"^[(?<x>)]+ (\\w)$", "(?<> a"},
        // The absence operator takes the longest text it can.
        {"(?~abc)", "abcabc"},
        {"(?~abc)", "xxabyy"},
        {"(?~abc)c", "abc"},
        {"(?~a|bc)", "xxbcaz"},
        {"(?~\\d)", "ab1"},
        {"(?~[ab]c)", "xxbcz"},
        {"(?~^)", "ab"},
        {"(?~ab)+c", "aabc"},
        {"^\"((?~\"))\" and \"(.*)\"$", "\"a\" and \"b\""},
        // A group called as a subroutine holds what its latest call matched,
        // or its own text where that closed later; back-references and
        // conditions see the same text. Patterns without calls keep their
        // numbering.
        {"^(a|b)\\g<1>$", "ab"},
        {"^(a|b)c\\g<1>$", "acb"},
        {"^(?<x>a|b)-\\g<x>-\\k<x>$", "a-b-b"},
        {"^(?<n>\\w+)=\\g<n>;\\k<n>$", "x=yy;yy"},
        {"^(a|b|c)\\g<1>\\g<1>$", "abc"},
        {"^(\\w)(\\w)\\g<1>\\g<2>\\2\\1$", "abcddc"},
        {"^((a|b)c)\\g<2>$", "acb"},
        {"^(a|b)(?:\\g<1>)+$", "abab"},
        {"^(a|bb)(?:\\g<1>)*$", "abba"},
        {"^(\\d+)(?:,\\g<1>)*$", "1,22,333"},
        {"^(a|b)\\g<1>\\1$", "abb"},
        {"^(a|b)\\g<1>\\k<1>$", "abb"},
        {"^(a|b)\\g<1>\\1$", "aaa"},
        {"^(a|b)\\g<-1>$", "ab"},
        {"^\\g<+1>(a|b)$", "ab"},
        {"^(a)\\g<+1>(b|c)$", "acb"},
        {"^(a)(b\\g<-1>?c)$", "abbcc"},
        {"^(a|b)\\g'1'$", "ab"},
        {"^(a\\g<1>?b)$", "aaabbb"},
        {"^\\g<1>(a|b)$", "ba"},
        {"^(a*)\\g<1>$", "a"},
        {"^(a)?\\g<1>$", "a"},
        {"^(?:(a)|\\g<1>b)+$", "aab"},
        {"^(?:\\g<1>x|y)(a)?(?(1)p|q)$", "axp"},
        {"^(?:\\g<1>x|y)(a)?(?(1)p|q)$", "yq"},
        {"^(a|b)\\g<1>(?:(c)|\\g<2>)\\k<-1>$", "abcc"},
        {"^(a|b)\\g<1>(?=\\g<1>)", "aba"},
        {"^(a|b)\\g<1>(c)\\2$", "abcc"},
        {"^(a)\\g<1>{2}\\1$", "aaaa"},
        {"^(?:\\g<1>(a|b))+$", "abab"},
        {"^(?:(a)|b\\g<1>)+$", "aba"},
        {"(?i)^(a|b)\\g<1>\\1$", "aBB"},
        {"^(a)(?:\\g<1>|(b))*\\1$", "aaba"},
        {"^(x)(y)\\1\\2$", "xyxy"},
        {"^(?<p>x)(?<q>y)\\k<q>$", "xyy"},
    };
    std::string input;
    std::vector<std::string> ours;
    for (const auto& c : cases) {
        const BoundedRegex re(TranslateRubyRegex(c.ruby));
        ASSERT_TRUE(re.IsValid()) << c.ruby << ": " << re.GetError();
        Spans groups;
        ASSERT_EQ(re.Search(c.subject, &groups), Outcome::Match) << c.ruby;
        std::string spans;
        for (const auto& g : groups)
            spans += g.first == npos ? " -" : " " + std::to_string(g.first) + "," + std::to_string(g.second);
        ours.push_back(spans);
        input += Hex(c.ruby) + " " + Hex(c.subject) + "\n";
    }
    int status = -1;
    testsupport::RunCommand("ruby -v >/dev/null 2>&1", &status);
    if (status != 0)
        GTEST_SKIP() << "ruby is not installed: the groups are not checked against it";
    const testsupport::TempDir dir;
    testsupport::WriteBytes(dir.file("cases"), input);
    // Ruby's groups as byte offsets, one line per case.
    const std::string answers = testsupport::RunCommand(
        "ruby -e 'STDIN.each_line { |l| p, s = l.split.map { |h| [h].pack(\"H*\").force_encoding(\"UTF-8\") }; "
        "m = Regexp.new(p).match(s); puts (0...m.size).map { |i| m.begin(i) ? \" #{s[0, m.begin(i)].bytesize},"
        "#{s[0, m.end(i)].bytesize}\" : \" -\" }.join }' < " + dir.file("cases") + " 2>/dev/null");
    std::vector<std::string> theirs;
    std::string line;
    for (const char ch : answers) {
        if (ch == '\n') {
            theirs.push_back(line);
            line.clear();
        } else {
            line += ch;
        }
    }
    ASSERT_EQ(theirs.size(), std::size(cases)) << answers;
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ours[i], theirs[i]) << cases[i].ruby << " on " << cases[i].subject;
}

// Every character whose full case folding is several characters, in a
// pattern with case ignored and in a step, each way round, alone, in a
// run, in a class and with the folded letters in capitals: the cases and
// the answers are Ruby's own (its Unicode tables list the characters).
TEST(BoundedRegex, FullCaseFoldingMatchesAsRubyDoes)
{
    int status = -1;
    testsupport::RunCommand("ruby -v >/dev/null 2>&1", &status);
    if (status != 0)
        GTEST_SKIP() << "ruby is not installed: it makes this test's cases";
    // One line per case: pattern and step in hex, and Ruby's answer.
    const std::string listing = testsupport::RunCommand(
        "ruby -e '(0..0x10FFFF).each { |c| next if (0xD800..0xDFFF).cover?(c); s = [c].pack(\"U\"); "
        "f = s.downcase(:fold); next if f.size < 2; "
        "[[\"(?i)^#{s}$\", f.upcase], [\"(?i)^#{s}$\", f], [\"(?i)^#{f}$\", s], [\"(?i)^[#{s}x]$\", f], "
        "[\"(?i)^x#{f}y$\", \"X#{s}Y\"], [\"(?i)^#{f.upcase}$\", s], [\"^#{s}$\", f]].each { |p, t| "
        "puts [p.unpack1(\"H*\"), t.unpack1(\"H*\"), (Regexp.new(p) =~ t) ? 1 : 0].join(\" \") } }' 2>/dev/null");
    const auto unhex = [](const std::string& hex) {
        std::string bytes;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        return bytes;
    };
    std::istringstream lines(listing);
    int cases = 0;
    for (std::string pattern, step, answer; lines >> pattern >> step >> answer; ++cases) {
        const std::string ruby = unhex(pattern);
        const BoundedRegex re(TranslateRubyRegex(ruby));
        ASSERT_TRUE(re.IsValid()) << ruby << ": " << re.GetError();
        EXPECT_EQ(re.Matches(unhex(step)), answer == "1") << ruby << " on " << unhex(step);
    }
    EXPECT_GE(cases, 7 * 100) << listing;
}

// A long run of letters that fold together ("ss", "ff", "st") has a form
// for every way to split it: its translation stays quick (it runs on the
// first look-up after a step file is read, while the menu waits), and the
// run still matches as written.
TEST(BoundedRegex, LongCaselessRunsTranslateQuickly)
{
    for (const char* letters : {"s", "f", "st", "ffi"}) {
        std::string run;
        while (run.size() < 4000)
            run += letters;
        std::string translated;
        const double seconds = CpuSecondsOf([&] { translated = TranslateRubyRegex("(?i)^" + run + "$"); });
        EXPECT_LT(seconds, TimeBound(0.2)) << letters;
        std::string upper = run;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const BoundedRegex re(translated);
        ASSERT_TRUE(re.IsValid()) << letters << ": " << re.GetError();
        EXPECT_TRUE(re.Matches(upper)) << letters;
        EXPECT_FALSE(re.Matches(upper + "x")) << letters;
    }
    // A short run still takes every form.
    EXPECT_TRUE(BoundedRegex(TranslateRubyRegex("(?i)^sss$")).Matches("s\xc3\x9f"));
}

// Held: Ruby forms the translation does not read yet, each answered
// otherwise than Ruby answers (the right column is Ruby's).
// - An absence operator whose inside matches texts of varying lengths
//   ("(?~a+)") does not compile: only a fixed length is translated.
// - Ruby's Unicode is 13.0 and ICU's a later one: blocks that grew or
//   shrank since ("Ahom", "Tangut_Supplement") keep ICU's ranges, and
//   "\p{Lower}" with case ignored takes U+10FC, Lowercase since Unicode 14.
// - With case ignored, Ruby closes an intersection over case after taking
//   it ("[\p{Lower}&&A-Z]" takes nothing); each side is closed first here.
// - With case ignored, a ligature in the pattern is not split for a
//   ligature in the step ("ﬀi" does not match "ﬃ" in Ruby; "ßt" matches
//   "sﬆ"): the run's every form is taken.
// - A group inside a called group ("((a|b)c)\g<1>", and a recursive
//   "(a(x|y)\g<1>?b)") keeps the text it had before the call, where Ruby
//   gives it the text it took during the call: PCRE2 restores every group
//   a call sets, and only the called group's own text is kept, by the
//   hidden group around the call.
// - A call in a look-ahead before the group itself ("(?=\g<1>\g<1>)(a|b)")
//   is taken for the later one: which capture closed last is judged by where
//   it ends, and a look-ahead ends further on than what is matched after it.
TEST(BoundedRegex, DISABLED_RubyFormsNotYetTranslated)
{
    const struct {
        const char* ruby;
        const char* subject;
        bool matches;
    } cases[] = {
        {"^(?~a+)$", "bbab", false},
        {"^\\p{In_Ahom}$", "\xf0\x91\x9d\x80", false},
        {"^\\p{In_Tangut_Supplement}$", "\xf0\x98\xb6\x80", true},
        {"(?i)^\\p{Lower}$", "\xe1\x83\xbc", false},
        {"(?i)^[\\p{Lower}&&A-Z]$", "A", false},
        {"(?i)^\xef\xac\x80i$", "\xef\xac\x83", false},
        {"(?i)^\xef\xac\x80l$", "f\xef\xac\x82", false},
    };
    for (const auto& c : cases) {
        const BoundedRegex re(TranslateRubyRegex(c.ruby));
        EXPECT_TRUE(re.IsValid()) << c.ruby << ": " << re.GetError();
        EXPECT_EQ(re.Matches(c.subject), c.matches) << c.ruby << " on " << c.subject;
    }
    // Ruby's groups.
    const struct {
        const char* ruby;
        const char* subject;
        Spans groups;
    } groupCases[] = {
        {"^((a|b)c)\\g<1>$", "acbc", {{0, 4}, {2, 4}, {2, 3}}},
        {"^(a(x|y)\\g<1>?b)$", "axaybb", {{0, 6}, {0, 6}, {3, 4}}},
        {"^(?=\\g<1>\\g<1>)(a|b)", "ab", {{0, 1}, {0, 1}}},
    };
    for (const auto& c : groupCases) {
        Spans groups;
        ASSERT_EQ(BoundedRegex(TranslateRubyRegex(c.ruby)).Search(c.subject, &groups), Outcome::Match) << c.ruby;
        EXPECT_EQ(groups, c.groups) << c.ruby << " on " << c.subject;
    }
}
