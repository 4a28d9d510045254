// The formatters that work inside the program: XML, JSON and feature files.
#include "helpers/code/CodeFormatters.h"
#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <string>

using testsupport::LogCapture;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {


// Builds valid JSON made of nested empty arrays, so that a test can hit a depth limit exactly: a
// depth of 2 gives "[[]]".
std::string Nested(int depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

} // namespace

// ---------------------------------------------------------------- XML

TEST(ReformatXml, IndentsByTheChosenWidth)
{
    // White space between elements may go, while the escaped ampersand, the comment and the
    // non-ASCII text have to survive.
    const wxString messy =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<suite name=\"login\">  <case id=\"1\"><step>open &amp; check</step>\n"
        "<step/></case>\n<!-- note --><case id=\"2\">Grüße</case></suite>";
    // One "~" per level in the expected layout.
    const wxString layout =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<suite name=\"login\">\n"
        "~<case id=\"1\">\n"
        "~~<step>open &amp; check</step>\n"
        "~~<step/>\n"
        "~</case>\n"
        "~<!-- note -->\n"
        "~<case id=\"2\">Grüße</case>\n"
        "</suite>\n";
    // The unit is the number of blanks a level really gets. Widths 2, 3 and 4 are used as given; 1
    // and 6 both fall back to 4.
    struct Case { int width; int unit; } cases[] = {{2, 2}, {3, 3}, {4, 4}, {1, 4}, {6, 4}};
    for (const auto& c : cases) {
        wxString expected = layout;
        // With a unit of 3, the line "~~<step/>" becomes six blanks and the element.
        expected.Replace("~", wxString(' ', c.unit));
        const wxString once = ReformatXml(messy, c.width);
        EXPECT_EQ(once, expected) << "width " << c.width;
        // Formatting has to be stable: the output fed back in with the same width must come out
        // identical, or repeated use would keep changing the document.
        EXPECT_EQ(ReformatXml(once, c.width), once) << "second run, width " << c.width;
    }
}

// Lets an independent parser judge the output. The input mixes text with inline elements and holds
// a CDATA section whose "<raw>" must not turn into markup.
TEST(ReformatXml, OutputIsWellFormedForXmllint)
{
    TempDir dir;
    const wxString messy =
        "<!DOCTYPE html><html><head><title>A &lt; B</title></head>"
        "<body><p class='x'>text <b>bold</b> tail</p><br/><![CDATA[ <raw> ]]></body></html>";
    for (int width : {1, 2, 3, 4, 6}) {
        const wxString out = ReformatXml(messy, width);
        // A refused document comes back unchanged. Without this check xmllint could accept the
        // untouched input and the test would prove nothing about the printer.
        ASSERT_NE(out, messy);
        const std::string path = dir.file("out.xml");
        WriteBytes(path, ToUtf8(out));
        int rc = -1;
        // The path is quoted for the shell, and the error stream is merged in so that a failure
        // shows what xmllint objected to.
        const std::string diagnostics =
            RunCommand("xmllint --noout " + ToUtf8(QuoteShellArgument(FromUtf8(path))) + " 2>&1", &rc);
        EXPECT_EQ(rc, 0) << "width " << width << ": " << diagnostics << "\n" << out;
    }
}

// For XML a failure returns the input itself, so a caller that applies the result loses nothing.
// ReformatJson differs: it gives empty text.
TEST(ReformatXml, MalformedInputComesBackUnchanged)
{
    LogCapture log;
    // The case with the unclosed comment ends in a line end, a tab and blanks. These must come
    // back too, so the comparison covers the exact text and not a trimmed copy.
    const wxString cases[] = {
        "<a><b></a>",
        "<a>",
        "not xml at all",
        "<a x=\"1\" x=\"2\"/>",
        "<a><!-- never closed </a>\n\t  ",
        "<a>x</a>\n</b>\n<c/>",             // a stray end tag would cut the rest
        "<?xml version=\"1.0\"?>\n<a/></a>",
    };
    for (const wxString& text : cases)
        EXPECT_EQ(ReformatXml(text, 2), text) << text;
    // Read after the loop, this shows that the failures were logged, but not which of the cases
    // wrote the line.
    EXPECT_TRUE(log.Text().Contains("Format XML"));
}

// Separates documents that must be refused, because printing would alter them, from documents that
// look risky but can be printed faithfully. For a refusal both the unchanged text and the reason
// are checked.
TEST(ReformatXml, NeverChangesWhatTheDocumentSays)
{
    TempDir dir;
    // Returns empty text for a well-formed document and the diagnostics otherwise. If xmllint
    // fails without printing anything, "failed" stands in, so an empty result cannot hide a
    // failure.
    const auto xmllint = [&](const std::string& text) {
        const std::string path = dir.file("check.xml");
        WriteBytes(path, text);
        int rc = -1;
        const std::string out = RunCommand("xmllint --noout " + ToUtf8(QuoteShellArgument(FromUtf8(path))) + " 2>&1", &rc);
        return rc == 0 ? std::string() : out.empty() ? std::string("failed") : out;
    };
    // Text the printer would write differently is left as it is, with the
    // reason; the rest is reformatted and still well-formed.
    const struct {
        const char* text;
        const char* reason; // part of the reason, or "" when it is reformatted
    } cases[] = {
        {"<html><body><p>a&nbsp;b &euro;</p></body></html>", "&nbsp;"},
        {"<p title=\"&copy; 2024\"><b>x</b></p>", "&copy;"},
        {"<!DOCTYPE note [\n<!ENTITY who \"me\">\n]>\n<note><to>&who;</to></note>", "internal subset"},
        {"<!DOCTYPE note [ <!ELEMENT note (#PCDATA)> ]><note>x</note>", "internal subset"},
        // References in values are kept as written, so they read back.
        {"<a t=\"one&#10;two\"><b/></a>", ""},
        {"<a t=\"one&#9;two\"><b/></a>", ""},
        {"<a><b>x&#13;</b></a>", ""},
        // Character references, the predefined entities, entity-like text in
        // comments and CDATA, and a DOCTYPE without a subset are kept.
        {"<a><b>&#160;&#x20AC; &lt;&amp;&gt;&quot;&apos;</b><c>x</c></a>", ""},
        {"<a><!-- &nbsp; [ --><b><![CDATA[&copy; ]]></b></a>", ""},
        {"<!DOCTYPE html SYSTEM \"about:legacy-compat\"><html><body><p>x</p></body></html>", ""},
    };
    for (const auto& c : cases) {
        const wxString input = FromUtf8(c.text);
        wxString reason;
        const wxString out = ReformatXml(input, 2, &reason);
        // An empty reason in the table marks a document that is to be reformatted, so its first
        // character is the terminating zero and the else branch runs.
        if (*c.reason) {
            EXPECT_EQ(out, input) << c.text;
            EXPECT_TRUE(reason.StartsWith("Not reformatted: ")) << ToUtf8(reason);
            EXPECT_TRUE(reason.Contains(FromUtf8(c.reason))) << c.text << ": " << ToUtf8(reason);
        } else {
            // The inputs of this branch are all on one line with nested elements, so a real
            // reformatting has to change them. An unchanged text would mean a refusal.
            EXPECT_NE(out, input) << c.text;
            EXPECT_TRUE(reason.empty()) << ToUtf8(reason);
            EXPECT_EQ(xmllint(ToUtf8(out)), "") << c.text << "\n" << ToUtf8(out);
            EXPECT_EQ(ReformatXml(out, 2), out) << "second run: " << c.text;
        }
    }
}

// Two kinds of refusal must be told apart by their reason: a document that is well-formed but too
// deep, and one that is broken.
TEST(ReformatXml, TooDeepANestingIsReportedAsSuch)
{
    // The 150 opening tags are matched by 150 closing tags, so depth is the one thing that can be
    // objected to.
    std::string deep;
    for (int i = 0; i < 150; ++i)
        deep += "<e>";
    for (int i = 0; i < 150; ++i)
        deep += "</e>";
    wxString reason;
    EXPECT_EQ(ReformatXml(FromUtf8(deep), 2, &reason), FromUtf8(deep));
    EXPECT_TRUE(reason.Contains("nest deeper")) << ToUtf8(reason);
    // Emptied so that the next check cannot be satisfied by text left from the first call.
    reason.clear();
    EXPECT_EQ(ReformatXml("<a><b></a>", 2, &reason), "<a><b></a>");
    EXPECT_TRUE(reason.Contains("not well-formed XML (line 1")) << ToUtf8(reason);
}

// ---------------------------------------------------------------- JSON

TEST(ReformatJson, SortsKeysAndIndentsByWidth)
{
    struct Case { wxString input; int width; wxString expected; } cases[] = {
        {"{\"b\":1,\"a\":2}", 2, "{\n  \"a\": 2,\n  \"b\": 1\n}"},
        {"{\"outer\":{\"inner\":[1,{\"k\":null}]}}", 4,
         "{\n    \"outer\": {\n        \"inner\": [\n            1,\n            {\n"
         "                \"k\": null\n            }\n        ]\n    }\n}"},
        {"  [ ]  ", 2, "[]"},
        {"{\"name\":\"Grüße \\u00e9\"}", 1, "{\n \"name\": \"Grüße é\"\n}"},
        {"\"just a string\"", 2, "\"just a string\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReformatJson(c.input, c.width), c.expected) << c.input;
}

// The parser is strict: comments, a trailing comma, single quotes, NaN, unclosed brackets and an
// empty document are all rejected, and rejection is signalled by empty text.
TEST(ReformatJson, InvalidInputGivesEmptyText)
{
    LogCapture log;
    const wxString cases[] = {
        "{\"a\": 1 // comment\n}",
        "{\"a\": /* comment */ 1}",
        "{\"a\": 1,}",
        "{'a': 1}",
        "",
        "[1, 2",
        "NaN",
    };
    for (const wxString& text : cases)
        EXPECT_EQ(ReformatJson(text, 2), "") << text;
    EXPECT_TRUE(log.Text().Contains("Format JSON"));
}

// Pins the depth limit from both sides: 1000 nested arrays are printed, 1001 are refused. The
// 200,000 levels show that input far beyond the limit is turned down in the same orderly way.
TEST(ReformatJson, DeepNestingIsRefusedNotACrash)
{
    LogCapture log;
    EXPECT_FALSE(ReformatJson(FromUtf8(Nested(1000)), 0).empty());
    EXPECT_EQ(ReformatJson(FromUtf8(Nested(1001)), 2), "");
    EXPECT_EQ(ReformatJson(FromUtf8(Nested(200000)), 2), "");
    // Brackets inside strings do not count.
    EXPECT_EQ(ReformatJson(FromUtf8("[\"" + std::string(5000, '[') + "\\\"\"]"), 2),
              FromUtf8("[\n  \"" + std::string(5000, '[') + "\\\"\"\n]"));
}

TEST(ReformatJson, ResultsBeyondTheBoundAreRefused)
{
    // 24 KB: 999 levels, then 12,000 members each indented by 999 levels of
    // six blanks, about 72 MB printed.
    std::string deepAndWide = std::string(999, '[');
    // The first member goes without a comma, giving "0,0,0" and so on inside the innermost array.
    for (int i = 0; i < 12000; ++i)
        deepAndWide += i ? ",0" : "0";
    deepAndWide += std::string(999, ']');
    LogCapture log;
    EXPECT_EQ(ReformatJson(FromUtf8(deepAndWide), 6), "");
    EXPECT_TRUE(log.Text().Contains("Format JSON: the result would take")) << log.Text();
    // The same document printed compactly, or with a small width, fits.
    const wxString narrow = ReformatJson(FromUtf8(deepAndWide), 0);
    // At width 0 a line end precedes each of the 998 inner arrays, the 12,000 numbers and the 999
    // closing brackets: 13,997 in all. Added to the 25,997 characters of input, that makes 39,994.
    EXPECT_EQ(narrow.length(), deepAndWide.size() + 2 * 998 + 12000 + 1); // a line end per member and per closing
    // At width 1 each number is preceded by 999 blanks, about 12 MB in total, which is still
    // within the bound. It is the printed size that counts, not the size of the input.
    EXPECT_FALSE(ReformatJson(FromUtf8(deepAndWide), 1).empty());
}

// Uses Python's own printer as the reference for layout, key order and escapes. Keys sort by code
// point, so "Aa" and "B" come before "a" and "dup".
TEST(ReformatJson, AgreesWithPythonJsonTool)
{
    TempDir dir;
    // json.tool turns numbers into Python values and prints those, so the corpus keeps to numbers
    // that print back as they were written, such as 1.0 and -0.0. Other spellings need the text
    // comparison of the next test.
    const std::string corpus[] = {
        "{\"b\": 1, \"a\": [true, false, null], \"c\": {\"z\": \"x\", \"y\": []}}",
        "[1, -2.5, 0.1, 1.0, -0.0, 12345678901234]",
        "{\"ünïcode\": \"日本語\", \"emoji\": \"\\ud83d\\ude00\", \"esc\": \"tab\\tquote\\\"slash/\"}",
        "{\"ctrl\": \"\\u0001\\u001f\", \"nested\": [[[{}]], {\"k\": [{}, []]}]}",
        "{\"dup\": 2, \"Aa\": 0, \"a\": 0, \"B\": 0}",
        "\"plain\"",
        "42",
    };
    int index = 0;
    for (const std::string& json : corpus) {
        const std::string path = dir.file("case" + std::to_string(index++) + ".json");
        WriteBytes(path, json);
        for (int width : {2, 4}) {
            int rc = -1;
            std::string expected =
                RunCommand("/usr/bin/python3 -m json.tool --sort-keys --indent " + std::to_string(width) +
                               " --no-ensure-ascii " + ToUtf8(QuoteShellArgument(FromUtf8(path))),
                           &rc);
            ASSERT_EQ(rc, 0) << json;
            // json.tool ends its output with a line end and ReformatJson does not, so one is taken
            // off before comparing.
            if (!expected.empty() && expected.back() == '\n')
                expected.pop_back();
            EXPECT_EQ(ToUtf8(ReformatJson(FromUtf8(json), width)), expected) << json << " width " << width;
        }
    }
}

// Checks that formatting changes layout and key order but no value, including how a number is
// spelled.
TEST(ReformatJson, KeepsEveryValueAndNumberTextAsWritten)
{
    TempDir dir;
    // Python reads both texts keeping each number's text and refusing a
    // repeated key; the two readings must be equal.
    const std::string compare = dir.file("compare.py");
    // Numbers are read as pairs of a tag and their text, so 1E+2 and 100.0 count as different, and
    // a number cannot equal a string of the same text. Dictionaries compare without regard to
    // order, so sorted keys do not matter. A repeated key trips the assertion and gives a non-zero
    // exit code.
    WriteBytes(compare,
               "import json, sys\n"
               "def pairs(items):\n"
               "    keys = [k for k, _ in items]\n"
               "    assert len(keys) == len(set(keys)), keys\n"
               "    return dict(items)\n"
               "def read(path):\n"
               "    with open(path, encoding='utf-8') as f:\n"
               "        return json.load(f, object_pairs_hook=pairs, parse_int=lambda t: ('n', t),\n"
               "                         parse_float=lambda t: ('n', t), parse_constant=lambda t: ('n', t))\n"
               "a, b = read(sys.argv[1]), read(sys.argv[2])\n"
               "sys.exit(0 if a == b else 1)\n");
    // These numbers would not survive a trip through machine types: 18446744073709551616 is 2^64,
    // one more than an unsigned 64-bit integer holds, and 9007199254740993 is 2^53 + 1, which a
    // double cannot represent.
    const char* const cases[] = {
        "[12345678901234567890123, -98765432109876543210, 18446744073709551616]",
        "{\"big\": 9007199254740993.0, \"tiny\": 1e-7, \"e\": 1E+2, \"z\": -0, \"f\": 0.10}",
        "{\"b\": {\"y\": [3e2, 2.50]}, \"a\": \"\\u00e9\\t\\\"\", \"c\": [true, false, null, {}]}",
        "-0.0",
    };
    int index = 0;
    for (const char* json : cases) {
        wxString reason;
        const wxString out = ReformatJson(FromUtf8(json), 2, &reason);
        ASSERT_FALSE(out.empty()) << json << ": " << ToUtf8(reason);
        const std::string in = dir.file("in" + std::to_string(index) + ".json");
        // The index moves on only here, after the input file has used it, so both files of a case
        // carry the same number.
        const std::string printed = dir.file("out" + std::to_string(index++) + ".json");
        WriteBytes(in, json);
        WriteBytes(printed, ToUtf8(out));
        int rc = -1;
        const std::string diagnostics =
            RunCommand("/usr/bin/python3 " + compare + " " + in + " " + printed + " 2>&1", &rc);
        EXPECT_EQ(rc, 0) << json << "\n" << ToUtf8(out) << "\n" << diagnostics;
        EXPECT_EQ(ReformatJson(out, 2), out) << "second run: " << json;
    }
    // This layout has no blank after the commas either, and the spelling 1.0E-0 stays.
    EXPECT_EQ(ReformatJson("[1e300, 9007199254740993, 1.0E-0]", -1), "[1e300,9007199254740993,1.0E-0]")
        << "a negative width prints on one line";
}

// A repeated key is refused instead of one value silently winning, and the reason names the key.
TEST(ReformatJson, ARepeatedKeyIsRefusedWithTheKey)
{
    LogCapture log;
    const char* const cases[] = {
        "{\"dup\": 1, \"dup\": 2}",
        "[{\"ok\": 1}, {\"a\": {\"dup\": 1, \"x\": 0, \"dup\": [1]}}]",
        "{\"d\\u0075p\": 1, \"dup\": 2}",
    };
    for (const char* json : cases) {
        wxString reason;
        EXPECT_EQ(ReformatJson(FromUtf8(json), 2, &reason), "") << json;
        EXPECT_TRUE(reason.Contains("the key \"dup\" twice")) << json << ": " << ToUtf8(reason);
    }
    // The same key in two objects is no repetition.
    EXPECT_EQ(ReformatJson("[{\"k\":1},{\"k\":2}]", 0), "[\n{\n\"k\": 1\n},\n{\n\"k\": 2\n}\n]");
}

// ---------------------------------------------------------------- features

TEST(ReformatFeature, IndentsByKeyword)
{
    // A heading line puts the lines after it one level deeper than itself. At width 2 a Feature
    // has no indentation, its Scenario has 2 blanks and the steps 4; under a Rule, Scenario and
    // steps each move one level further. At width 3, Examples stands with the steps at 6 blanks
    // and its rows at 9. The output ends with a line end even if the input lacks one, except that
    // empty input stays empty.
    struct Case { wxString input; int width; wxString expected; } cases[] = {
        {"Feature: Login\nScenario: ok\nGiven a user", 2,
         "Feature: Login\n  Scenario: ok\n    Given a user\n"},
        {"Feature: Login\nRule: accounts\nScenario: ok\nGiven a user", 2,
         "Feature: Login\n  Rule: accounts\n    Scenario: ok\n      Given a user\n"},
        {"   Feature: F\n\tBackground:\n Given x\nScenario Outline: o\nWhen <a>\nExamples:\n| a |\n| 1 |", 3,
         "Feature: F\n   Background:\n      Given x\n   Scenario Outline: o\n      When <a>\n"
         "      Examples:\n         | a |\n         | 1 |\n"},
        // Tags and comments take the level of the line before them.
        {"Feature: F\nScenario: one\nThen done\n@smoke\n# note\nExample: two\nThen done", 2,
         "Feature: F\n  Scenario: one\n    Then done\n    @smoke\n    # note\n  Example: two\n    Then done\n"},
        // The rule flag stays set across a later Feature line; Examples go deeper.
        {"Rule: r\nFeature: again\nScenario: s\nExamples:\n|x|", 1,
         " Rule: r\nFeature: again\n  Scenario: s\n   Examples:\n    |x|\n"},
        // Keywords are case-sensitive.
        {"Feature: F\nscenario: lower\nGiven x", 2, "Feature: F\n  scenario: lower\n  Given x\n"},
        {"", 2, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReformatFeature(c.input, c.width), c.expected) << c.input;
}

// The inputs vary what could make a second run differ: Windows line ends, runs of empty lines,
// empty lines at the end and backslashes before a line end.
TEST(ReformatFeature, SecondRunChangesNothing)
{
    const wxString inputs[] = {
        "Feature: F\nScenario: s\nGiven a\n",
        "Feature: F\r\n  Scenario: s\r\n Given a\r\n\r\n",
        "Feature: F\n\n\nScenario: s\n    Given a\n\n",
        "Feature: F\nScenario: s\nGiven the path \"C:\\\\temp\\\\\" \\\nAnd x \\\\\n",
    };
    for (const wxString& text : inputs) {
        const wxString once = ReformatFeature(text, 2);
        EXPECT_EQ(ReformatFeature(once, 2), once) << text;
        // The text must end in exactly one line end, with neither an empty line nor a line holding
        // just one level of blanks before it.
        EXPECT_TRUE(once.EndsWith("\n") && !once.EndsWith("\n  \n") && !once.EndsWith("\n\n"))
            << "no line of bare indentation is added at the end: " << once;
    }
}

TEST(ReformatFeature, BackslashesStayAsWritten)
{
    // After C++ unescaping the path holds double backslashes, and the last line a backslash
    // followed by the letter n. Neither may be interpreted. A backslash at the end of a line does
    // not join it to the next, which gets its own indentation.
    const wxString text = "Feature: F\nScenario: s\nGiven the file \"C:\\\\dir\\\\x.txt\" \\\nAnd a \\n in text";
    EXPECT_EQ(ReformatFeature(text, 2),
              "Feature: F\n  Scenario: s\n    Given the file \"C:\\\\dir\\\\x.txt\" \\\n    And a \\n in text\n");
}
