/*
 * Checks the HTML that MarkdownConverter returns, mostly by comparing whole strings. The table
 * tests hand their rows to RunCases, which converts each text through Html, so a changed space or
 * line end fails a row as surely as a wrong tag. The later tests check properties instead: tags
 * stay well formed when links are nested in image texts, long lines lose only their link
 * conversion, and large bracket-heavy input finishes within a bound. Each call of Html builds its
 * own converter, so rows do not depend on their order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "helpers/formats/MarkdownConverter.h"
#include "support/TestSupport.h"

using testsupport::CpuSecondsOf;
using testsupport::TimeBound;

namespace {

std::string Html(const std::string& markdown)
{
    return MarkdownConverter(markdown).ToHtml();
}

struct Case {
    const char* what;
    std::string markdown;
    std::string html;
};

void RunCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        // The trace adds the row's name to a failure message. EXPECT_EQ does not leave the loop,
        // so one run reports all failing rows.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Html(c.markdown), c.html);
    }
}

TEST(MarkdownConverterTest, BlockConstructs)
{
    // The expected strings pin down uneven behaviour, so do not tidy them. A quote is closed at
    // the end of the text, but a list still open there gets no closing tag. Only the item that
    // opens an ordered list loses the space after its number: "1. a\n2. b" gives "a" and then "
    // b". The output ends with a line end even when the text has none.
    RunCases({
        {"empty text", "", "<p></p>\n"},
        {"header", "# Title", "<h1> Title</h1>\n"},
        {"header without space", "#Tight", "<h1>Tight</h1>\n"},
        {"closing hashes", "## Title ##", "<h2> Title </h2>\n"},
        {"seven hashes give level 5", "####### Seven", "<h5> Seven</h5>\n"},
        {"header in a quote", ">## Q", "<blockquote><h2> Q</h2>\n</blockquote>\n"},
        {"rule", "***", "<hr>\n"},
        {"dashes are no rule", "---", "---\n"},
        {"list left open", "- a\n- b", "<ul><li>a</li>\n<li>b</li>\n"},
        {"empty line closes the list", "- a\n- b\n\nc", "<ul><li>a</li>\n<li>b</li>\n</ul>\nc\n"},
        {"ordered item keeps its space unless it opens", "1. a\n2. b", "<ol><li>a</li>\n<li> b</li>\n"},
        {"nested list closed by a shallower item", "1. a\n    - b\n2. c",
         "<ol><li>a</li>\n    <ul><li>b</li>\n</ul><li> c</li>\n"},
        {"two nested lists closed by one empty line", "- a\n    1. b\n\n",
         "<ul><li>a</li>\n    <ol><li>b</li>\n</ol></ul>\n"},
        {"quote", "> one\n> two\n\nafter", "<blockquote> one\n two\n</blockquote>\nafter\n"},
        {"quote to the end of the text", "> a\n> b\n> c", "<blockquote> a\n b\n c\n</blockquote>\n"},
        {"nested quote", "> a\n>> b\n> c\n\nx",
         "<blockquote> a\n<blockquote> b\n</blockquote> c\n</blockquote>\nx\n"},
        {"line break", "a  \nb", "a  <br>\nb\n"},
        {"carriage return blocks the line break", "a  \r\nb\r", "a  \r\nb\r\n"},
    });
}

TEST(MarkdownConverterTest, CodeAndInlineConstructs)
{
    // Some rows show the order in which steps act on each other. In "end\\\n\\*x" the escaped
    // asterisk comes back at the first backslash left in the text, the one that ends line one, and
    // a bare backslash remains before the x. Code spans give no protection either, so asterisks
    // between backticks still become emphasis.
    RunCases({
        {"fenced block is skipped by line breaks", "```\nline  \n```\nline  ",
         "<pre><code>\nline  \n</code></pre>\nline  <br>\n"},
        {"other steps convert inside a fence", "```ruby\n# Head\n* item\n***\n*em*\n`tick`\n```",
         "<pre><code>\n<h1> Head</h1>\n<ul><li>item</li>\n<hr>\n<em>em</em>\n`tick`\n</code></pre>\n"},
        {"unclosed fence stays text", "```js\nx `y` z", "```js\nx <code>y</code> z\n"},
        {"code span at the line start", "`a` b", "<code>a</code> b\n"},
        {"backtick run shrinks to one", "a ```b``` c", "a <code>b</code> c\n"},
        {"lone backtick removed", "a ` b", "a  b\n"},
        {"odd last backtick removed", "`a` `b", "<code>a</code> b\n"},
        {"code is not protected", "`*a*`", "<code><em>a</em></code>\n"},
        {"strong", "**word**", "<strong>word</strong>\n"},
        {"bold at the line end", "x **bold**", "x <strong>bold</strong>\n"},
        {"lone asterisk closed at the end", "a * b", "a <em> b</em>\n"},
        {"image with title", "![alt](http://x.org/a.png \"T\")",
         "<img src=\"http://x.org/a.png\" title=\"T\" alt=\"alt\" />\n"},
        {"image", "see ![pic](https://x.org/p.png) now", "see <img src=\"https://x.org/p.png\" alt=\"pic\" /> now\n"},
        {"link with ampersand", "[site](https://example.com/p?q=1&r=2)",
         "<a href=\"https://example.com/p?q=1&amp;r=2\">site</a>\n"},
        {"link with title", "[s](ftp://a.b/f \"Tt\")", "<a href=\"ftp://a.b/f\" title=\"Tt\">s</a>\n"},
        {"relative link stays", "[s](docs/x.md)", "[s](docs/x.md)\n"},
        {"escaped asterisks", "\\*not em\\*", "*not em*\n"},
        {"escaped backslash", "a\\\\b", "a\\b\n"},
        {"trailing backslash takes the next escape", "end\\\n\\*x", "end*\n\\x\n"},
        {"final line end changes nothing", "# T\n", "<h1> T</h1>\n"},
    });
}

TEST(MarkdownConverterTest, OutsideTextCannotInjectMarkup)
{
    // Only the opening angle bracket is replaced, which is enough to keep a tag from starting; a
    // closing one stays as it is. Inside attribute values a double quote becomes &quot;, so a
    // title that runs on to the last quote of the link stays one value.
    RunCases({
        {"tags and ampersands", "<script>alert(1)</script> & co", "&lt;script>alert(1)&lt;/script> &amp; co\n"},
        {"escaped tag", "\\<b>", "&lt;b>\n"},
        {"tag in code", "`<img src=x onerror=y>`", "<code>&lt;img src=x onerror=y></code>\n"},
        {"quotes in a title", "[x](http://a.b \"t\" onclick=\"evil()\")",
         "<a href=\"http://a.b\" title=\"t&quot; onclick=&quot;evil()\">x</a>\n"},
        {"escaped quotes in an alternative text", "![a\\\" onerror=\\\"x](http://a.b/i.png)",
         "<img src=\"http://a.b/i.png\" alt=\"a&quot; onerror=&quot;x\" />\n"},
        {"unclosed fence with a script", "```\n<script>", "```\n&lt;script>\n"},
    });
}

TEST(MarkdownConverterTest, AttributesNeverReceiveConvertedMarkup)
{
    // Square brackets in an alternative text are expected as &#91; and &#93;, which leaves no
    // "[x](" there for a link pattern to match. Emphasis and code marks vanish from it instead of
    // turning into tags.
    RunCases({
        {"link inside an image's text", "![[x](http://a.b)](http://c.d)",
         "<img src=\"http://a.b\" alt=\"&#91;x&#93;(http://a.b)\" />\n"},
        {"emphasis and code inside an image's text", "![*big* `cat`](http://c.d/i.png)",
         "<img src=\"http://c.d/i.png\" alt=\"big cat\" />\n"},
    });
    // Whatever the text, every tag the converter makes keeps its attributes
    // closed: no markup and no stray quote between its angle brackets.
    const char* const hostile[] = {
        "![[x](http://a.b \"t\")](http://c.d)",
        "![a [b](http://a.b) ![c](http://e.f) d](http://c.d \"[e](http://g.h)\")",
        "[![badge](http://ci/b.svg)](http://ci)",
        "![\\[y\\](http://a.b)](http://c.d)",
        "![**x** [l](http://a.b \"q\\\"\")](http://c.d)",
    };
    // Scans from each opening angle bracket to the next closing one. New texts for this list must
    // not contain a plain '>', because the converter leaves it unescaped and it would end the
    // slice in the middle of an attribute.
    for (const char* text : hostile) {
        const std::string html = Html(text);
        for (size_t tag = html.find('<'); tag != std::string::npos; tag = html.find('<', tag + 1)) {
            const size_t end = html.find('>', tag);
            // A tag without an end stops the test here, since the slice below needs a real end
            // position.
            ASSERT_NE(end, std::string::npos) << text;
            const std::string inside = html.substr(tag + 1, end - tag - 1);
            EXPECT_EQ(inside.find('<'), std::string::npos) << text << " gave " << html;
            // Complete attributes contribute two quotes each, so one stray quote makes the count
            // odd: title="t" counts 2, title="t"" counts 3.
            EXPECT_EQ(std::count(inside.begin(), inside.end(), '"') % 2, 0) << text << " gave " << html;
        }
    }
}

TEST(MarkdownConverterTest, LongLinesSkipOnlyTheLinkPatterns)
{
    const std::string link = "[a](http://x.org/p)";
    std::string longLine = "**b** ";
    // Each round adds 20 characters to the first 6, so the loop stops after 205 rounds at 4106,
    // just past 4096.
    while (longLine.size() <= 4096)
        longLine += link + " ";
    // The same link follows on a short line of its own. Its conversion shows that the limit
    // applies to a line and not to the whole text.
    const std::string html = Html(longLine + "\n" + link);
    const size_t firstEnd = html.find('\n');
    ASSERT_NE(firstEnd, std::string::npos);
    const std::string first = html.substr(0, firstEnd);
    // rfind with position 0 can match only at the start, so this is a prefix test. The bold text
    // is converted while the link beside it stays as written.
    EXPECT_EQ(first.rfind("<strong>b</strong> [a](http://x.org/p) ", 0), 0u);
    EXPECT_EQ(first.find("<a href"), std::string::npos);
    EXPECT_EQ(html.substr(firstEnd + 1), "<a href=\"http://x.org/p\">a</a>\n");
}

TEST(MarkdownConverterTest, MegabyteOfHostileTextConvertsQuickly)
{
    const std::string block =
        "# h\n> q `c` **s** *e*\n![i](http://a.b/i.png \"t\")\n[l](http://a.b)\n"
        "- item\n    1. sub\n```\n<script>x</script>\n\\*\\\\\\\n\n";
    std::string text;
    while (text.size() < (1u << 20))
        text += block;
    // Brackets and quotes that make a backtracking matcher take seconds a line.
    std::string brackets;
    // The piece has 16 characters, so 250 of them give exactly 4000. That stays below the 4096
    // that the long-line test exceeds; a longer line could skip the link patterns and no longer
    // put them under load.
    while (brackets.size() < 4000)
        brackets += "[a](http://x.y \"";
    for (int i = 0; i < 50; ++i)
        text += brackets + "\n";
    // Ends the text with a fence that never closes and a single line of over a megabyte, with many
    // opening brackets and a long run of asterisks.
    text += "```unclosed\n" + std::string(1u << 20, '[') + "(http://" + std::string(5000, '*');

    const MarkdownConverter converter(text);
    std::string html;
    // Only the conversion is timed; building the text and the converter happens before.
    EXPECT_LT(CpuSecondsOf([&] { html = converter.ToHtml(); }), TimeBound(10));
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_NE(html.find("\n<img src=\"http://a.b/i.png\" title=\"t\" alt=\"i\" />\n<a href=\"http://a.b\">l</a>\n"),
              std::string::npos);
    // A second call on the same converter must give the same result, so a conversion may not use
    // up or alter what the converter holds.
    EXPECT_EQ(converter.ToHtml(), html);
}

} // namespace
