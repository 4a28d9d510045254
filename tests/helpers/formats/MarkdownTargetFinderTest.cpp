/*
 * Compares MarkdownTargetFinder with the regular expressions whose matches it has to reproduce.
 * RegexSpans and FinderSpans reduce both sides to lists of start and end offsets, which are
 * compared on random lines for images and for links. A second test fixes the offsets of a few
 * chosen lines by hand, so it does not depend on std::regex.
 */
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

#include "helpers/formats/MarkdownTargetFinder.h"

namespace {

using Spans = std::vector<std::pair<size_t, size_t>>;

const char* const kTail =
    "\\]\\((https?|ftp|file)://[-A-Za-z0-9+&@#/%?=~_|!:,.;]+[-A-Za-z0-9+&@#/%=~_|](((\\s+)\".*\")?)\\)";

Spans RegexSpans(const std::string& line, const std::regex& re)
{
    Spans spans;
    // The spans are half-open: the second number is the offset just after the match.
    for (std::sregex_iterator it(line.begin(), line.end(), re), end; it != end; ++it)
        spans.push_back({static_cast<size_t>(it->position(0)), static_cast<size_t>(it->position(0) + it->length(0))});
    return spans;
}

Spans FinderSpans(const std::string& line, bool image)
{
    Spans spans;
    const MarkdownTargetFinder finder(line);
    // Each search resumes at the end of the previous match, as the regex iterator does, so both
    // lists hold matches that do not overlap.
    for (auto m = finder.Find(0, image); m.first != std::string::npos; m = finder.Find(m.second, image))
        spans.push_back(m);
    return spans;
}

// Lines made of the pieces that matter to the expressions, so that matches,
// near misses and overlapping candidates are all frequent.
std::string RandomLine(std::mt19937& rng)
{
    static const std::vector<std::string> pieces = {
        "[", "]", "(", ")", "![", "](", "\")", "\"", " ", "\t", "\r", "a", "b.c", ".", "?", ";", "!", "/",
        "http://", "https://", "ftp://", "file://", "htt", "://", "x", "-", "&amp;", "<em>",
        "[t](http://h.io/p", "![i](https://x.y", "](ftp://a/b", " \"ti\"", ")", ")", "\")",
        "[a](http://h.io/q)", "![b](file://c/d \"e\")", "[c](ftp://g.h \"i\" j\")",
    };
    // A length of 0 is possible, so empty lines are tested too.
    std::uniform_int_distribution<size_t> length(0, 14);
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    std::string line;
    for (size_t i = length(rng); i > 0; --i)
        line += pieces[pick(rng)];
    return line;
}

TEST(MarkdownTargetFinderTest, AgreesWithTheRegularExpressions)
{
    const std::regex image(std::string("!\\[.*") + kTail);
    const std::regex link(std::string("\\[.*") + kTail);
    // The fixed seed repeats the same lines on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 rng(20240607);
    size_t lines = 0;
    size_t withMatch = 0;
    for (; lines < 30000; ++lines) {
        const std::string line = RandomLine(rng);
        const Spans images = RegexSpans(line, image);
        const Spans links = RegexSpans(line, link);
        withMatch += images.empty() && links.empty() ? 0 : 1;
        ASSERT_EQ(FinderSpans(line, true), images) << "image in: " << line;
        ASSERT_EQ(FinderSpans(line, false), links) << "link in: " << line;
    }
    // The generator must really exercise matches, not only misses.
    EXPECT_GT(withMatch, lines / 4);
}

TEST(MarkdownTargetFinderTest, ChoosesLikeTheRegularExpression)
{
    struct Case {
        const char* line;
        bool image;
        size_t start;
        size_t end;
    };
    // In the first row each link takes 15 characters and the space one, hence the end at 31. In
    // the image row the greedy text likewise runs over the link that follows, up to 35.
    const Case cases[] = {
        {"[a](http://x.y) [b](http://z.w)", false, 0, 31},     // greedy text: one match
        {"x [a](http://x.y \"t\" z\")", false, 2, 24},           // title to the last quote
        {"[a](http://x.y \"t\" z\"\r\")", false, std::string::npos, 0}, // "." stops at \r
        {"[a](http://x.y.)", false, std::string::npos, std::string::npos},
        {"![i](file://p/q \"t\") [l](ftp://h/f)", true, 0, 35},
        {"[a](https://h/i) ![b](mailto:x)", true, std::string::npos, std::string::npos},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto m = MarkdownTargetFinder(c.line).Find(0, c.image);
        EXPECT_EQ(m.first, c.start);
        // Without a match the end is not compared, so its value in such rows has no effect.
        if (c.start != std::string::npos)
            EXPECT_EQ(m.second, c.end);
    }
}

} // namespace
