// Underscore, case and comment conversions of the editor's commands.
#include "helpers/EditingText.h"

#include "helpers/Utf8.h"

#include <gtest/gtest.h>

TEST(EditingText, UnderscoreAndCaseConversions)
{
    struct Case {
        const char* word;
        const char* underscore;
        const char* cases;
    } cases[] = {
        {"loginPage", "login_page", "loginpage"},
        {"login_page", "loginPage", "LOGIN_PAGE"},
        {"a_b_c", "aBC", "A_B_C"},
        {"click", "click", "CLICK"},
        {"Click", "click", "click"},
        {"CLICK", "c_l_i_c_k", "click"},
        {"LoginPage", "login_page", "loginpage"},
        // Digits stay: a conversion never loses text.
        {"step2Login", "step2_login", "step2login"},
        {"step2_login", "step2Login", "STEP2_LOGIN"},
        {"trailing_", "trailing", "TRAILING_"},
        {"_private", "_private", "_PRIVATE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(ToggleUnderscoreWord(c.word), c.underscore);
        EXPECT_EQ(ToggleCaseWord(c.word), c.cases);
    }
    EXPECT_EQ(SnakeToCamelCase(""), "");
    EXPECT_EQ(SnakeToCamelCase(FromUtf8("caf\xc3\xa9_\xc3\xa9t\xc3\xa9")), FromUtf8("caf\xc3\xa9\xc3\xa9t\xc3\xa9"));
    // A selection always goes to snake case; blanks and calls survive.
    EXPECT_EQ(ToSnakeCaseInText("login_page"), "login_page");
    EXPECT_EQ(ToSnakeCaseInText("loginPage.clickSignIn(userName)"), "login_page.click_sign_in(user_name)");
}

TEST(EditingText, LineCommentTogglesPerMarker)
{
    struct Case {
        const char* marker;
        const char* line;
        const char* toggled;
    } cases[] = {
        {"#", "    puts x", "    #puts x"},
        {"#", "    # puts x", "     puts x"}, // the blank after the marker stays
        {"#", "puts x", "#puts x"},
        {"#", "#puts x", "puts x"},
        {"#", "\tputs x", "#\tputs x"}, // tab-indented: first column
        {"#", "#\tputs x", "\tputs x"},
        {"#", "\t# puts x", "\t puts x"},
        {"//", "  await page.click()", "  //await page.click()"},
        {"//", "  //await page.click()", "  await page.click()"},
        {"--", "SELECT 1", "--SELECT 1"},
        {"#", "   ", "   "}, // blank lines stay
        {"#", "", ""},
        {"", "puts x", "puts x"}, // no marker: nothing
        {"#", "puts '#'", "#puts '#'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.marker) + " on [" + c.line + "]");
        EXPECT_EQ(ToggleLineCommentText(c.line, c.marker), c.toggled);
    }
}

TEST(EditingText, BlockCommentWrapsAndUnwrapsWholeLines)
{
    struct Case {
        const char* start;
        const char* end;
        const char* lines;
        const char* wrapped;
    } cases[] = {
        {"=begin", "=end", "a = 1\n  b = 2\n", "=begin\na = 1\n  b = 2\n=end\n"},
        {"=begin", "=end", "last line", "=begin\nlast line\n=end\n"},
        {"/*", "*/", "  x();\n", "/*\n  x();\n*/\n"},
        {"\"\"\"", "\"\"\"", "x = 1\n", "\"\"\"\nx = 1\n\"\"\"\n"},
        {"<!--", "-->", "<a/>\r\n", "<!--\n<a/>\r\n-->\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        const wxString wrapped = ToggleBlockCommentText(c.lines, c.start, c.end);
        EXPECT_EQ(wrapped, c.wrapped);
        // Unwrapping the whole result gives the lines back, each with its end.
        wxString back = c.lines;
        if (!back.EndsWith("\n"))
            back += "\n";
        EXPECT_EQ(ToggleBlockCommentText(wrapped, c.start, c.end), back);
    }
    // The markers alone are no block: they are wrapped again.
    EXPECT_EQ(ToggleBlockCommentText("\"\"\"\n", "\"\"\"", "\"\"\""), "\"\"\"\n\"\"\"\n\"\"\"\n");
    // Trailing blanks after the end marker do not hide the block.
    EXPECT_EQ(ToggleBlockCommentText("/*\nx\n*/  \n\n", "/*", "*/"), "x\n");
}
