/*
 * Runs whole texts through ReindentText and compares the result with a table, then checks
 * separately that nothing but leading blanks and tabs has changed.
 */
#include "language/Bundle.h"
#include "language/ReindentText.h"

#include <gtest/gtest.h>

TEST(ReindentText, OnlyTheIndentationOfNonBlankLinesChanges)
{
    // The first line that is not blank sets the base: "  def a" stays at 2 and its body goes to 4.
    // A leading tab counts as 1, so "\tif a:" comes out at column 1 and its body at 3.
    struct Case {
        const char* what;
        const char* bundle;
        const char* in;
        const char* out;
    } cases[] = {
        {"blank lines and the final line end stay", "Ruby", "  def a\nx\n\ny\nend\n",
         "  def a\n    x\n\n    y\n  end\n"},
        {"a blank line's own blanks stay", "Ruby", "if a\n   \nb\nend", "if a\n   \n  b\nend"},
        {"the base is the first line that is not blank", "Ruby", "\n\n    describe 'x' do\nit 'y' do\nend\nend\n",
         "\n\n    describe 'x' do\n      it 'y' do\n      end\n    end\n"},
        {"trailing blanks are the user's", "Ruby", "def a  \nx\t\nend", "def a  \n  x\t\nend"},
        {"CRLF line ends stay", "Ruby", "def a\r\nx\r\n\r\nend\r\n", "def a\r\n  x\r\n\r\nend\r\n"},
        {"a tab counts as one column of the base", "Python", "\tif a:\n\t\t\tb()\n", " if a:\n   b()\n"},
        {"only blank lines", "Ruby", "\n  \n\n", "\n  \n\n"},
        {"empty", "Ruby", "", ""},
        // Only the blanks and tabs that start a line are its indentation.
        {"a form feed after the indentation stays", "Ruby", "def a\n\fx\nend\n", "def a\n  \fx\nend\n"},
        {"a vertical tab stays", "Ruby", "def a\n   \v x\nend\n", "def a\n  \v x\nend\n"},
        {"a lone carriage return stays", "Ruby", "def a\n\rx\n  \r\nend", "def a\n  \rx\n  \r\nend"},
        {"a form feed in Python", "Python", "if a:\n\f    b()\n", "if a:\n  \f    b()\n"},
    };
    // What is left of each line without its leading blanks and tabs.
    const auto withoutIndentation = [](const wxString& text) {
        wxString out;
        // The flag stays set while blanks are skipped and is cleared by any other character except
        // a line feed. A form feed clears it too, so the four blanks behind "\f" are kept as
        // content.
        bool lineStart = true;
        for (wxUniChar c : text) {
            if (lineStart && (c == ' ' || c == '\t'))
                continue;
            lineStart = c == '\n';
            out += c;
        }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString out = ReindentText(*Bundle::GetBundle(c.bundle), c.in);
        EXPECT_EQ(out, c.out);
        // Guards the table itself: an expected text that had lost a character would pass the
        // comparison above but fail here.
        EXPECT_EQ(withoutIndentation(out), withoutIndentation(c.in));
    }
}
