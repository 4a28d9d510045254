// Reformatting must not change what a document or script means: markup
// is checked by xmllint and by the DOM headless Chromium builds, JSON by a
// strict parse, scripts by their own checkers.
#include "helpers/code/CodeFormatters.h"
#include "helpers/files/IOUtils.h"
#include "helpers/code/SyntaxCheck.h"
#include "helpers/text/Utf8.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/utils.h>

#include <regex>
#include <string>

using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// Paths go into shell command lines here, so they are quoted as one argument; the quoting works on
// wxString, hence the way there and back through UTF-8.
std::string Quote(const std::string& text)
{
    return ToUtf8(QuoteShellArgument(FromUtf8(text)));
}

// The DOM headless Chromium builds from the file, with each run of blanks
// between tags read as one blank (a browser renders them alike).
std::string DomOf(const TempDir& dir, const std::string& name, const std::string& html)
{
    // The name also names the browser profile, so the input and output pages load from separate
    // profiles and share no browser state.
    const std::string path = dir.file(name);
    WriteBytes(path, html);
    const std::string profile = dir.file(name + ".profile");
    // Standard error is dropped because Chromium logs there, and a log line in the dump would make
    // two equal pages differ.
    const std::string dump = RunCommand(
        "chromium --headless --no-sandbox --disable-gpu --disable-background-networking --no-first-run "
        "--user-data-dir=" + Quote(profile) + " --dump-dom " + Quote("file://" + path) + " 2>/dev/null");
    // The pattern needs at least one blank: ">\n  <" becomes "> <", but "><" stays as it is. A
    // formatter that puts a blank between two tags that had none therefore still shows up as a
    // difference.
    return std::regex_replace(dump, std::regex(R"(>\s+<)"), "> <");
}

// An empty result means well-formed. When xmllint fails without printing, the word "failed" stands
// in, so that a failure cannot look like a pass.
std::string Xmllint(const TempDir& dir, const std::string& text)
{
    const std::string path = dir.file("check.xml");
    WriteBytes(path, text);
    int rc = -1;
    const std::string out = RunCommand("xmllint --noout " + Quote(path) + " 2>&1", &rc);
    return rc == 0 ? std::string() : out.empty() ? std::string("failed") : out;
}

} // namespace

TEST(ReformatMarkup, HtmlComesOutAsTheBrowserReadItIn)
{
    TempDir dir;
    const struct {
        const char* text;
        const char* kept;   // bytes the output holds
        const char* reason; // part of the reason when the text is left
    } cases[] = {
        // Empty non-void elements keep their end tags.
        {"<html><head><script src=\"app.js\"></script></head><body><div id=\"app\"></div>"
         "<textarea name=\"t\"></textarea><p>x</p></body></html>",
         "<script src=\"app.js\"></script>", ""},
        {"<html>\n<body>\n<ul><li>a</li><li>b</li></ul>\n<div><span>a</span><span>b</span></div>\n"
         "<pre>  one\n    two</pre>\n<br/>\n<svg><path d=\"M0 0\"/></svg>\n</body>\n</html>",
         "<span>a</span><span>b</span>", ""},
        {"<html><body>\r\n<div>\r\n<p>a</p>\r\n</div>\r\n</body></html>", "\r\n", ""},
        // Written self-closing, a non-void element is an open tag to a browser.
        {"<html><body><div id=\"app\"/><p>x</p></body></html>", "", "<div/> is not empty in HTML"},
        {"<html><head><script src=\"app.js\"/></head><body><p>x</p></body></html>", "", "<script/>"},
        {"<html><body><textarea/><p>x</p></body></html>", "", "<textarea/>"},
        // A bare "&" after an entity: an XML reader refuses it.
        {"<html><body><p>Fish &amp; Chips & Peas</p></body></html>", "", "bare '&'"},
        {"<html><body><a href=\"page?a=1&amp;b=2&c=3\">x</a></body></html>", "", "bare '&'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const wxString input = FromUtf8(c.text);
        wxString reason;
        const wxString out = ReformatHtml(input, 2, &reason);
        // A row with a reason is a refusal: the input has to come back unchanged together with the
        // reason, and there is no new text to compare in the browser.
        if (*c.reason) {
            EXPECT_EQ(out, input);
            EXPECT_TRUE(reason.Contains(FromUtf8(c.reason))) << ToUtf8(reason);
            continue;
        }
        EXPECT_TRUE(reason.empty()) << ToUtf8(reason);
        EXPECT_NE(ToUtf8(out).find(c.kept), std::string::npos) << ToUtf8(out);
        EXPECT_EQ(Xmllint(dir, ToUtf8(out)), "");
        // The page is loaded as written, before any formatting, to have something to compare with.
        // The assertion after it matters: if Chromium did not start, both dumps would be empty and
        // would compare equal.
        const std::string before = DomOf(dir, "in.html", c.text);
        ASSERT_NE(before.find("<body"), std::string::npos) << "Chromium gave no DOM: " << before;
        EXPECT_EQ(DomOf(dir, "out.html", ToUtf8(out)), before) << ToUtf8(out);
        // Formatting its own output must change nothing, otherwise a file would drift a little
        // further with every run.
        EXPECT_EQ(ReformatHtml(out, 2), out) << "second run";
    }
    // The file's kind picks the HTML rule.
    wxExecuteEnv env;
    wxString reason;
    // This text is well-formed XML, so the plain XML rule would have no ground to refuse it; the
    // refusal shows that the .html ending led to the HTML rule.
    const wxString selfClosing = "<html><body><div id=\"app\"/></body></html>";
    EXPECT_EQ(ReformatForPath("/p/index.html", selfClosing, env, 2, &reason), selfClosing);
    EXPECT_TRUE(reason.Contains("not empty in HTML")) << ToUtf8(reason);
}

TEST(ReformatMarkup, XmlKeepsValuesReferencesAndPreservedTextByteForByte)
{
    TempDir dir;
    const struct {
        // A std::string and not a char pointer, because one row ends in a NUL byte: the tags take
        // 11 bytes and the given length of 12 takes the NUL in.
        std::string text;
        std::string kept;   // bytes the output holds
        std::string reason; // part of the reason when the text is left
    } cases[] = {
        {"<r><sep> </sep><tab>\t</tab><e></e></r>", "<sep> </sep>", ""},
        {"<r><sep> </sep><tab>\t</tab><e></e></r>", "<tab>\t</tab>", ""},
        {"<r><sep> </sep>\n<x/></r>", "<sep> </sep>", ""},
        {"<r><a xml:space=\"preserve\">  <b>x</b>\n    <c/>  </a><d><e/></d></r>",
         "<a xml:space=\"preserve\">  <b>x</b>\n    <c/>  </a>", ""},
        {"<r><pre>  a\n      <b>b</b>\n</pre><textarea>\n  x\n</textarea></r>", "<pre>  a\n      <b>b</b>\n</pre>", ""},
        {"<r><pre>  a\n      <b>b</b>\n</pre><textarea>\n  x\n</textarea></r>", "<textarea>\n  x\n</textarea>", ""},
        // A line feed followed by a carriage return is two line breaks.
        {"<r><a>x\n\ry</a><b/></r>", "<a>x\n\ry</a>", ""},
        {"<r><a t=\"one&#10;two\"><b/></a></r>", "t=\"one&#10;two\"", ""},
        {"<r><a>&#x1F600;&#160;</a><b/></r>", "&#x1F600;&#160;", ""},
        // Variants: CRLF lines, non-ASCII, tabs, no final line end,
        // comments and CDATA holding "&" and "<", namespaces.
        {"<r>\r\n<a t=\"Gr\xc3\xbc\xc3\x9f" "e\">\xc3\xbc</a>\r\n<b/>\r\n</r>\r\n",
         "\r\n  <a t=\"Gr\xc3\xbc\xc3\x9f" "e\">\xc3\xbc</a>\r\n", ""},
        {"<r>\t<a>x</a>\t<b/></r>", "\n  <a>x</a>\n  <b/>\n</r>\n", ""},
        {"<r><!-- a & b < c --><b><![CDATA[ & < ]]></b></r>", "<![CDATA[ & < ]]>", ""},
        {"<x:a xmlns:x=\"urn:x\"><x:b t=\"x>y\"/></x:a>", "<x:b t=\"x>y\"/>", ""},
        {"<r><pre><pre> a </pre>\n</pre></r>", "<pre><pre> a </pre>\n</pre>", ""},
        // Left as they are, with the reason.
        {"<a b='1' b='2'/>", "", "line 1"},
        {"<r><b>&unknown;</b></r>", "", "&unknown;"},
        {"<p>Fish &amp; Chips & Peas</p>", "", "bare '&'"},
        {"<a href=\"page?a=1&amp;b=2&c=3\"/>", "", "bare '&'"},
        {"<a>&#0;</a>", "", "&#0;"},
        {"<a>&#x110000;</a>", "", "beyond Unicode"},
        {"<a>&#99999999999999999999;</a>", "", "beyond Unicode"},
        {"<a>&#xD800;</a>", "", "does not allow"},
        {"<a b=\"&#\"/>", "", "'&#'"},
        {"\f<a><b/></a>", "", "form feed"},
        {"<a><b/></a>\f", "", "form feed"},
        {std::string("<a><b/></a>\0", 12), "", "NUL"},
        {"<a/><b/>", "", "second root"},
        {"<a></a></a><<<garbage", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const wxString input = FromUtf8(c.text);
        wxString reason;
        const wxString out = ReformatXml(input, 2, &reason);
        // Here an empty "kept" marks a refusal, not a filled reason as in the HTML table, since
        // the last row expects a refusal without fixing its wording. Its empty reason is contained
        // in whatever text comes back, so the prefix check is what holds for that row.
        if (c.kept.empty()) {
            EXPECT_EQ(out, input);
            EXPECT_TRUE(reason.StartsWith("Not reformatted: ")) << ToUtf8(reason);
            EXPECT_TRUE(reason.Contains(FromUtf8(c.reason))) << ToUtf8(reason);
            continue;
        }
        EXPECT_TRUE(reason.empty()) << ToUtf8(reason);
        // Looking for the bytes as written catches what a parse and rewrite could lose: "&#10;" in
        // an attribute turned into a line break would still be well-formed XML, yet it would no
        // longer be found.
        EXPECT_NE(ToUtf8(out).find(c.kept), std::string::npos) << ToUtf8(out);
        EXPECT_EQ(Xmllint(dir, ToUtf8(out)), "") << ToUtf8(out);
        EXPECT_EQ(ReformatXml(out, 2), out) << "second run";
    }
}

TEST(ReformatJson, ANulByteLeavesTheTextWithTheReason)
{
    // The length is given because a plain literal would stop at the NUL after 17 bytes, which
    // leaves a complete JSON object and nothing to refuse.
    const std::string bytes("{\"name\": \"value\"}\0{\"more\": [1, 2, 3], \"x\": 1}", 46);
    ASSERT_EQ(bytes.size(), 46u);
    wxExecuteEnv env;
    for (const char* path : {"/p/data.json", "/p/config.json"}) {
        wxString reason;
        const wxString out = ReformatForPath(path, FromUtf8(bytes), env, 2, &reason);
        // For JSON a refusal gives an empty text, unlike HTML and XML, which hand the input back.
        // A caller has to look at this before it puts the result in place of the old text.
        EXPECT_TRUE(out.empty()) << ToUtf8(out);
        EXPECT_TRUE(reason.Contains("NUL")) << ToUtf8(reason);
    }
    // The syntax check is asked separately, so that it does not accept a text the formatter
    // refuses.
    const SyntaxCheckResult checked = CheckJsonSyntax(FromUtf8(bytes));
    EXPECT_FALSE(checked.ok);
    ASSERT_FALSE(checked.errorLines.empty());
    EXPECT_TRUE(checked.errorLines[0].Contains("NUL"));
}

TEST(ValidateSyntax, XmlTheLibraryLetsThroughIsAnErrorWithItsLine)
{
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"<a></a></a><<<garbage", "line 1: the end tag </a> closes no open element"},
        {"<a/><b/>", "line 1: a second root element <b>"},
        {"<a>&nbsp;</a>", "line 1: the entity &nbsp; is not declared"},
        {"<a>\n<b>Fish & Chips</b></a>", "line 2: a bare '&'"},
        {"<a>\n\n&#0;</a>", "line 3: the character reference &#0;"},
        {"<a/>\ntext", "line 2:"},
        {"<a>\f</a>", "line 1: the text holds U+000C"},
        {"<a/>", ""},
        {"<!DOCTYPE a SYSTEM \"a.dtd\"><a>&nbsp;</a>", ""},
        {"<?xml version=\"1.0\"?>\n<!-- c -->\n<a x=\"&amp;&#x20AC;\"><![CDATA[ & < ]]></a>\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const SyntaxCheckResult result = CheckFileSyntax("/p/x.xml", c.text, false, wxString(), wxExecuteEnv());
        EXPECT_TRUE(result.performed);
        EXPECT_EQ(result.ok, !*c.says);
        if (*c.says) {
            ASSERT_FALSE(result.errorLines.empty());
            // The first error line has to carry the finding, because that is the one looked at;
            // later lines are left open.
            EXPECT_TRUE(result.errorLines[0].Contains(c.says)) << ToUtf8(result.errorLines[0]);
        }
    }
}
