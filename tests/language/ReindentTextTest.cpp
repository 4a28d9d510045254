#include "language/Bundle.h"
#include "language/ReindentText.h"

#include <gtest/gtest.h>

TEST(ReindentText, OnlyTheIndentationOfNonBlankLinesChanges)
{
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReindentText(*Bundle::GetBundle(c.bundle), c.in), c.out);
    }
}
