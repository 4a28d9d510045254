// Where string literals hold text, and which edits would change it.
#include "helpers/code/RewriteCheck.h"
#include "helpers/code/StringLiteralText.h"

#include <gtest/gtest.h>

namespace {

// The literals' texts, as the scanner finds them.
std::vector<std::string> Texts(const std::string& source)
{
    std::vector<std::string> texts;
    for (const auto& [first, end] : JavaScriptStringText(source))
        texts.push_back(source.substr(first, end - first));
    return texts;
}

} // namespace

TEST(StringLiteralText, JavaScriptLiteralsRegexesAndDivisions)
{
    const struct {
        const char* source;
        std::vector<std::string> texts;
    } rows[] = {
        {"const s = `\nSELECT ${a + `in`} x\n`;", {"\nSELECT ", "in", " x\n"}},
        {"a = b / c; d = 'q/r' / 2;", {"q/r"}},
        {"x = /'[/]'/g.test(\"y\");", {"y"}},
        {"return /`/.test(s) // `no\n/* 'no' */ 'yes'", {"yes"}},
        {"f(a) / 2 + \"s\\\"t\"", {"s\\\"t"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.source);
        EXPECT_EQ(Texts(row.source), row.texts);
    }
}

TEST(StringLiteralText, EditsThatChangeALiteralsText)
{
    // "x = `\nA\n`;\ny = 1\n": the template's text is bytes 5..8.
    const std::string before = "x = `\nA\n`;\ny = 1\n";
    StringTextScan scan;
    scan.read = true;
    scan.ranges = JavaScriptStringText(before);
    const struct {
        RewriteEdit edit;
        int line; // 0: the literal keeps its text
    } rows[] = {
        {{6, 7, "//A"}, 2},            // a comment mark on the template's line
        {{6, 6, "  "}, 2},             // indentation there
        {{11, 16, "//y = 1"}, 0},      // a code line below
        {{0, 17, "  x = `\nA\n`;\n  y = 1\n"}, 0}, // indentation of code lines only
        {{0, 17, "x = `\n  A\n`;\ny = 1\n"}, 2},   // the whole text, one template line indented
        {{0, 0, "/*\n"}, 0},           // markers around the whole text
        {{0, 11, "f(`\nA\n`);\n"}, 0}, // the literal moved whole into a call
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.edit.text);
        EXPECT_EQ(LineChangingStringText(before, {row.edit}, scan), row.line);
    }
}
