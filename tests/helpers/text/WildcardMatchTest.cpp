#include "helpers/text/WildcardMatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

// The matching rules written out as a direct recursion: obviously right,
// exponential in the number of stars. Only fed small inputs.
bool ReferenceMatch(const std::string& t, const std::string& p)
{
    if (p.empty())
        return t.empty();
    for (size_t i = 0; i < p.size(); ++i) {
        const char c = p[i];
        if (c == '?') {
            if (i >= t.size())
                return false;
        } else if (c == '*') {
            if (i + 1 == p.size())
                return true;
            if (i >= t.size())
                return false;
            const size_t rest = t.size() - i;
            for (size_t j = 0; j < rest; ++j)
                if (ReferenceMatch(t.substr(i + j), p.substr(i + 1)))
                    return true;
            return false;
        } else if (i >= t.size() || t[i] != c) {
            return false;
        }
    }
    return p.size() == t.size();
}

// Every string of length 0..maxLen over the given alphabet.
std::vector<std::string> AllStrings(const std::string& alphabet, size_t maxLen)
{
    std::vector<std::string> out{""};
    size_t from = 0;
    for (size_t len = 1; len <= maxLen; ++len) {
        const size_t to = out.size();
        for (size_t k = from; k < to; ++k)
            for (char c : alphabet)
                out.push_back(out[k] + c);
        from = to;
    }
    return out;
}

} // namespace

TEST(WildcardMatch, CornerCases)
{
    struct Case { const char* text; const char* pattern; bool match; } cases[] = {
        {"/p/x.log", "/p/*.l?g", true},
        {"/p/x.log", "/p/*.txt", false},
        {"/p/x", "/p/x*", true},
        {"/p/x", "/p/x*y", false},
        {"", "", true},
        {"a", "", false},
        {"", "*", true},
        {"", "**", false},         // a star before another needs text left
        {"", "?", false},
        {"a", "a*", true},          // a final star may take nothing
        {"a", "a**", false},
        {"ab", "a**", true},
        {"ab", "a*?*", true},
        {"abc", "a*c", true},
        {"ac", "a*c", true},        // a middle star may take nothing
        {"abcbc", "a*bc", true},    // the last "bc" must be the one that ends the text
        {"abcbd", "a*bc", false},
        {"/p/sub/b_old.rb", "*_old.rb", true}, // "*" also crosses "/"
        {"/p/sub/b_old.rbx", "*_old.rb", false},
        {"A.LOG", "*.log", false},  // byte for byte, case-sensitive
        {"a?c", "a?c", true},
        {"\xc3\xa9t\xc3\xa9", "??t??", true},  // "?" is one byte, not one character
        {"\xc3\xa9t\xc3\xa9", "?t?", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WildcardMatch(c.text, c.pattern), c.match) << c.text << " ~ " << c.pattern;
        EXPECT_EQ(ReferenceMatch(c.text, c.pattern), c.match) << "reference: " << c.text << " ~ " << c.pattern;
    }
}

// Every pattern over {a, b, ?, *} up to six bytes against every text over
// {a, b} up to six bytes: the fast matcher agrees with the plain rules.
TEST(WildcardMatch, AgreesWithTheRulesOnAllSmallInputs)
{
    const auto texts = AllStrings("ab", 6);
    const auto patterns = AllStrings("ab?*", 6);
    size_t matches = 0;
    for (const auto& p : patterns)
        for (const auto& t : texts) {
            const bool expected = ReferenceMatch(t, p);
            ASSERT_EQ(WildcardMatch(t, p), expected) << "text '" << t << "' pattern '" << p << "'";
            matches += expected;
        }
    EXPECT_GT(matches, 0u);
}

// Patterns with 1 to 8 stars on realistic paths, checked against the rules.
TEST(WildcardMatch, OneToEightStars)
{
    const std::vector<std::string> texts = {
        "/p/spec/a_old.rb", "/p/a/b/c/d/e/f/g/h.rb", "/p/x", "", "/p/abcabcabc_old.rb", "/p/lib/",
    };
    for (int stars = 1; stars <= 8; ++stars) {
        std::string spread = "/p/";
        std::string run = "/p/";
        for (int s = 0; s < stars; ++s) {
            spread += s == 0 ? "*" : "/*";
            run += "*";
        }
        const std::vector<std::string> patterns = {spread, spread + ".rb", run, run + "_old.rb",
                                                   run + "?", "*" + run.substr(1)};
        for (const auto& p : patterns)
            for (const auto& t : texts)
                EXPECT_EQ(WildcardMatch(t, p), ReferenceMatch(t, p)) << t << " ~ " << p;
    }
    EXPECT_TRUE(WildcardMatch("/p/a/b/c/d/e/f/g/h.rb", "/p/*/*/*/*/*/*/*/*.rb"));
    EXPECT_FALSE(WildcardMatch("/p/a/b/c/d/e/f/h.rb", "/p/*/*/*/*/*/*/*/*.rb"));
}

// A text and pattern that make the plain recursion try about
// 10^(stars) splits; the matcher must still answer at once.
TEST(WildcardMatch, ManyStarsOnALongTextStayFast)
{
    const std::string text(20000, 'a');
    const std::string pattern = "*a*a*a*a*a*a*a*a*a*a*a*a*b";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(WildcardMatch(text, pattern));
    EXPECT_TRUE(WildcardMatch(text + "b", pattern));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 2000);
}
