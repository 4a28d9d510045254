// The editor's small text commands on real editors: sorting lines, going to
// the last closing line, renaming a test case after a requirement, the
// closing partner, inserting a function into an open page, Select Scope on a
// long block, and the HTML rendering for print read back from printed pages.
#include "helpers/files/Folders.h"
#include "helpers/text/TextMatch.h"
#include "models/CodeInsertionIntoFiles.h"
#include "views/editor/EditorFixture.h"

#include <gtest/gtest.h>

#include "helpers/formats/CodeToHtml.h"
#include <wx/dcsvg.h>
#include <wx/html/htmprint.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <regex>

using testsupport::LoadedEditor;
using testsupport::ReadBytes;

// Runs the editor's text commands on real editors filled with small scripts and compares the
// resulting text, caret, selection or output with literal values. Table-driven tests build a new
// editor per row, except the go-to-line test, which shares one and puts its caret back first.
// Several commands run with standard output captured, and the rename test compares that capture
// too. The print test takes the longest path: source becomes HTML, a wxHtmlPrintout draws it into
// one SVG file per page, and PrintedLines, Unescaped and WithoutBlanks turn the drawings back into
// lines that can be compared with the source.
TEST(EditorTextCommands, SortSelectedLines)
{
    // The order is by bytes, not by alphabet: "B" (0x42) comes before "a" (0x61), and the accented
    // letter, whose first byte is 0xC3, comes after "z" (0x7A). A selection that starts or ends
    // inside a line still moves whole lines.
    const struct {
        const char* name;
        std::string text;
        int fromLine, fromColumn, toLine, toColumn;
        std::string result;
    } cases[] = {
        {"a.rb", "b\nB\na\n", 0, 0, 2, 1, "B\na\nb\n"},
        // The selection ends at a line's start: that line is sorted too.
        {"a.rb", "z\ny\nx\nw\n", 0, 1, 2, 0, "x\ny\nz\nw\n"},
        // The last line without a line end gets one.
        {"a.rb", "keep\nb\na", 1, 0, 2, 1, "keep\na\nb\n"},
        {"a.rb", "c\r\nb\r\na\r\n", 0, 0, 2, 1, "a\r\nb\r\nc\r\n"},
        {"a.rb", "\xc3\xa9\nz\ne\n", 0, 0, 2, 1, "e\nz\n\xc3\xa9\n"},
        // Without a selection nothing changes.
        {"a.rb", "b\na\n", 0, 1, 0, 1, "b\na\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LoadedEditor loaded(c.name, c.text);
        loaded.Select(c.fromLine, c.fromColumn, c.toLine, c.toColumn);
        testing::internal::CaptureStdout();
        loaded.editor->SortSelectedLines();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(loaded.Text(), c.result);
    }
}

TEST(EditorTextCommands, GotoLastLineMatching)
{
    LoadedEditor loaded("login_page.rb", "class LoginPage\n  def a\n  end\nend  \n\n");
    const struct {
        const char* text;
        int caretLine;
    } cases[] = {{"end", 3}, {"  end", 2}, {"def a", 0}, {"", 0}, {"missing", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        loaded.Caret(0, 3);
        testing::internal::CaptureStdout();
        loaded.editor->GotoLastLineMatching(c.text);
        testing::internal::GetCapturedStdout();
        const int caret = loaded.editor->GetCurrentPos();
        EXPECT_EQ(loaded.editor->LineFromPosition(caret), c.caretLine);
        // A hit puts the caret at the very start of the line. Rows without a hit check the line
        // alone.
        if (c.caretLine > 0)
            EXPECT_EQ(caret, loaded.editor->PositionFromLine(c.caretLine));
    }
}

TEST(EditorTextCommands, RenameTestCaseFromRequirementKeepsRemoteTextInsideTheString)
{
    const struct {
        const char* name;
        std::string text;
        int caretLine;
        const char* requirement;
        std::string result;
        const char* printed;
    } cases[] = {
        {"cart_spec.rb", "describe 'Cart' do\n  it \"[REQ-7] old title\" do\n    x\n  end\nend\n", 2, "Adds items",
         "describe 'Cart' do\n  it \"[REQ-7] Adds items\" do\n    x\n  end\nend\n", "Line[1] [REQ-7] old title\n"},
        {"cart_spec.rb", "describe 'Cart' do\n  it \"old\" do\n    x\n  end\nend\n", 2,
         "says \"hi\" #{`rm -rf x`} \\ now\nand more",
         "describe 'Cart' do\n  it \"old] says \\\"hi\\\" \\#{`rm -rf x`} \\\\ now and more\" do\n    x\n  end\nend\n",
         "Line[1] old\n"},
        {"cart_spec.rb", "describe 'Cart' do\n  it 'old' do\n    x\n  end\nend\n", 2, "it's",
         "describe 'Cart' do\n  it 'old] it\\'s' do\n    x\n  end\nend\n", "Line[1] old\n"},
        // Outside every test case: only the warning.
        {"cart_spec.rb", "x = 1\n", 0, "Adds", "x = 1\n", "[WARN] not found  at line \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requirement);
        LoadedEditor loaded(c.name, c.text);
        loaded.Caret(c.caretLine, 0);
        testing::internal::CaptureStdout();
        loaded.editor->RenameTestCaseFromRequirement(wxString::FromUTF8(c.requirement));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(loaded.Text(), c.result);
    }
}

TEST(EditorTextCommands, ClosingPartnerAndIndicators)
{
    // The caret stands between the two characters, at column 2 of "f()", and the one after it goes
    // only when it closes the one before. "[" with ")" stays, and so does "xx": being equal is
    // enough for quotes, not for letters.
    const struct {
        char typed, next;
        std::string result;
    } cases[] = {{'(', ')', "f("}, {'"', '"', "f\""}, {'[', ')', "f[)"}, {'x', 'x', "fxx"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        LoadedEditor loaded("a.rb", "f" + std::string(1, c.typed) + std::string(1, c.next));
        loaded.Caret(0, 2);
        loaded.editor->DeleteClosingPartner(c.typed, c.next);
        EXPECT_EQ(loaded.Text(), c.result);
    }

    LoadedEditor loaded("a.rb", "total total\n");
    loaded.editor->HighlightOccurrences("total", MatchOptions());
    // The second "total" starts at position 6, after five letters and a blank. The mark has to be
    // there first, or the zero after clearing would prove nothing.
    ASSERT_NE(loaded.editor->IndicatorValueAt(ScriptEditor::INDICATOR_OCCURRENCE, 6), 0);
    loaded.editor->ClearIndicatorOverText();
    EXPECT_EQ(loaded.editor->IndicatorValueAt(ScriptEditor::INDICATOR_OCCURRENCE, 6), 0);
    loaded.editor->SetIndicatorCurrent(ScriptEditor::INDICATOR_REFERENCE);
    // The second argument is a length: positions 0 to 4 are filled, so position 2 lies inside the
    // range.
    loaded.editor->IndicatorFillRange(0, 5);
    loaded.editor->HideStyleAndClearIndicator();
    EXPECT_EQ(loaded.editor->IndicatorValueAt(ScriptEditor::INDICATOR_REFERENCE, 2), 0);
    // The indicator's number is used as a style number here: the same call clears the indicator
    // and hides the style with that number.
    EXPECT_FALSE(loaded.editor->StyleGetVisible(ScriptEditor::INDICATOR_REFERENCE));
}

TEST(EditorTextCommands, InsertFunctionIntoAnOpenPageLandsBeforeItsLastEnd)
{
    LoadedEditor loaded("pages/login_page.rb", "class LoginPage\n  def a\n  end\nend\n");
    // Loading the text must not count as a step, so that the single Undo below takes back the
    // insertion and nothing else. Emptying the buffer also marks the text as unmodified, which
    // makes IsModified a result of the insertion.
    loaded.editor->EmptyUndoBuffer();
    testing::internal::CaptureStdout();
    InsertFunctionIntoEditor(*loaded.editor, "page", "  def b\n  end", "b");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(loaded.Text(), "class LoginPage\n  def a\n  end\n  def b\n  end\nend\n");
    EXPECT_TRUE(loaded.editor->IsModified());
    loaded.editor->Undo();
    EXPECT_EQ(loaded.Text(), "class LoginPage\n  def a\n  end\nend\n");
}

TEST(EditorTextCommands, SelectScopeOfABlockLongerThanTheScreen)
{
    std::string body;
    for (int i = 0; i < 300; ++i)
        body += "    step " + std::to_string(i) + "\n";
    const std::string text = "describe 'x' do\n  it 'long' do\n" + body + "  end\n  it 'next' do\n  end\nend\n";
    LoadedEditor loaded("long_spec.rb", text);
    loaded.Caret(2, 4);
    loaded.editor->SelectScope();
    EXPECT_EQ(loaded.editor->LineFromPosition(loaded.editor->GetSelectionStart()), 2);
    EXPECT_EQ(loaded.editor->LineFromPosition(loaded.editor->GetSelectionEnd()), 301);
    EXPECT_EQ(loaded.editor->GetSelectedText(), wxString::FromUTF8(body.substr(0, body.size() - 1)));
}

namespace {

// The text of every line the printed pages show: wxSVGFileDC writes each
// drawn word as a <text> element; words of one line share their y.
std::vector<std::string> PrintedLines(const wxString& html, const std::string& folder)
{
    // At 96 pixels per inch this is 6.25 by 8.33 inches, about 159 by 212 mm. The pixel and
    // millimetre sizes set below describe the same page, so change them together.
    const int width = 600, height = 800;
    wxHtmlPrintout printout("code");
    printout.SetHtmlText(html);
    std::vector<std::string> lines;
    std::map<int, std::map<double, std::string>> rows;
    // A starting value that lets the loop run once; page 1 replaces it with the real count.
    int pages = 1;
    for (int page = 1; page <= pages; ++page) {
        const std::string file = folder + "/page" + std::to_string(page) + ".svg";
        {
            // The enclosing block ends the life of this DC before the file is read, because the
            // SVG is complete only once the DC is destroyed.
            wxSVGFileDC dc(wxString::FromUTF8(file), width, height);
            printout.SetDC(&dc);
            printout.SetPPIScreen(96, 96);
            printout.SetPPIPrinter(96, 96);
            printout.SetPageSizePixels(width, height);
            printout.SetPageSizeMM(159, 212);
            printout.SetPaperRectPixels(wxRect(0, 0, width, height));
            if (page == 1) {
                // Preparing splits the text into pages, which needs the DC and the page sizes set
                // above. The page count can be asked for only after that.
                printout.OnPreparePrinting();
                int minPage = 0, maxPage = 0, from = 0, to = 0;
                printout.GetPageInfo(&minPage, &maxPage, &from, &to);
                pages = maxPage;
            }
            printout.OnPrintPage(page);
        }
        const std::string svg = ReadBytes(file);
        const std::regex textElement("<text([^>]*)>([^<]*)</text>");
        // The blank in front keeps the pattern from matching the tail of a longer attribute name,
        // such as "dx".
        const std::regex xAttribute(" x=\"(-?[0-9.]+)\"");
        const std::regex yAttribute(" y=\"(-?[0-9.]+)\"");
        for (auto it = std::sregex_iterator(svg.begin(), svg.end(), textElement); it != std::sregex_iterator(); ++it) {
            const std::string attributes = (*it)[1];
            std::smatch x, y;
            if (!std::regex_search(attributes, x, xAttribute) || !std::regex_search(attributes, y, yAttribute))
                continue;
            // One key holds page and height, so the map sorts by page and then from top to bottom:
            // y 37.5 on page 2 gives 200037. Dropping the fraction keeps the words of one line
            // together, and dividing by 100000 gives the page back.
            const int row = page * 100000 + static_cast<int>(std::stod(y[1]));
            // The inner map sorts by x, so words join from left to right whatever order they were
            // drawn in.
            rows[row][std::stod(x[1])] += (*it)[2];
        }
    }
    // A line cut by a page break is drawn on both pages (a printer clips
    // it); the fixture has no two equal lines in a row.
    int lastPage = 0;
    for (const auto& [row, words] : rows) {
        std::string line;
        for (const auto& [x, word] : words)
            line += word;
        // A repeated line is dropped only at the top of a page. On page 1 the list is still empty,
        // and calling back() on it would be undefined, so that is tested first.
        const bool firstOfPage = row / 100000 != lastPage;
        lastPage = row / 100000;
        if (!(firstOfPage && !lines.empty() && lines.back() == line))
            lines.push_back(line);
    }
    return lines;
}

// Removes spaces and tabs alone. Layout may change their number or leave them out between drawn
// words, so both sides are compared without them.
std::string WithoutBlanks(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; }), text.end());
    return text;
}

std::string Unescaped(std::string text)
{
    // The ampersand comes last: "&amp;lt;" must become "&lt;", and decoding it first would turn
    // that into "<".
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities) {
        // The search goes on behind the character just put in, so a decoded "&" is not read again
        // as the start of another entity.
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
            text.replace(at, strlen(from), to);
    }
    return text;
}

} // namespace

TEST(EditorTextCommands, PrintRenderingKeepsEveryLineAsText)
{
    std::string source = "# caf\xc3\xa9 & <b>bold</b>\n"
                         "html = \"<script>alert('x')</script>\"\n"
                         "\tif a && b then puts 'it''s' end\n";
    // Numbered lines all differ, so a lost, doubled or swapped line shows up. With the three above
    // they make 123, which would fit one page of 800 pixels only at less than 7 pixels a line.
    for (int i = 0; i < 120; ++i)
        source += "step_" + std::to_string(i) + " = \"x\" # line " + std::to_string(i) + "\n";
    LoadedEditor loaded("report.RB", source);
    const wxString html = ConvertCodeToHtml(loaded.editor->GetFilePath(), loaded.editor->GetText(), wxExecuteEnv());
    ASSERT_FALSE(html.empty()) << "ruby and code2html.rb must run";
    EXPECT_EQ(html.Find("<script>"), wxNOT_FOUND);
    EXPECT_EQ(html.Find("<b>bold"), wxNOT_FOUND);
    EXPECT_NE(html.Find("&lt;script&gt;"), wxNOT_FOUND);
    // The converter's input file ends in a lower-case ".rb" although the script is "report.RB",
    // and it holds one line end more than the source.
    EXPECT_EQ(ReadBytes(ToUtf8(GetTempFolderPath() + "/code-print.rb")), source + "\n");

    const std::vector<std::string> printed = PrintedLines(html, loaded.dir.path());
    std::vector<std::string> expected;
    // The zero as escape character switches escaping off, so a backslash before a line end could
    // not join two lines.
    for (const wxString& line : wxSplit(wxString::FromUTF8(source), '\n', '\0'))
        if (!line.empty())
            expected.push_back(WithoutBlanks(ToUtf8(line)));
    std::vector<std::string> got;
    for (const std::string& line : printed)
        if (!WithoutBlanks(line).empty())
            got.push_back(WithoutBlanks(Unescaped(line)));
    // Stops here on a different count, since the loop indexes both lists with the same number.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], expected[i]) << "line " << i;
}
