// Underscore, case and comment conversions of the editor's commands.
#include "helpers/text/EditingText.h"

#include "helpers/text/Utf8.h"
#include "support/TestSupport.h"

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
        bool indentMarkers;
        const char* lines;
        const char* wrapped;
    } cases[] = {
        {"=begin", "=end", false, "a = 1\n  b = 2\n", "=begin\na = 1\n  b = 2\n=end\n"},
        // Lines without a final line end come back without one.
        {"=begin", "=end", false, "last line", "=begin\nlast line\n=end"},
        {"/*", "*/", false, "  x();\n", "/*\n  x();\n*/\n"},
        {"\"\"\"", "\"\"\"", false, "x = 1\n", "\"\"\"\nx = 1\n\"\"\"\n"},
        // The marker lines end as the lines do.
        {"<!--", "-->", false, "<a/>\r\n", "<!--\r\n<a/>\r\n-->\r\n"},
        // Python's markers stand where its first line that is not blank does.
        {"\"\"\"", "\"\"\"", true, "    a()\n        b()\n", "    \"\"\"\n    a()\n        b()\n    \"\"\"\n"},
        {"\"\"\"", "\"\"\"", true, "\n\t\tx = 1\n\ty = 2", "\t\t\"\"\"\n\n\t\tx = 1\n\ty = 2\n\t\t\"\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        wxString refusal = "stale";
        const wxString wrapped = ToggleBlockCommentText(c.lines, c.start, c.end, c.indentMarkers, &refusal);
        EXPECT_EQ(wrapped, c.wrapped);
        EXPECT_TRUE(refusal.empty());
        // Unwrapping the whole result gives back the same text.
        EXPECT_EQ(ToggleBlockCommentText(wrapped, c.start, c.end, c.indentMarkers), c.lines);
    }
    // The markers alone are no block, and a comment around them would end at
    // the first: they stay as they are (they used to be wrapped again, which
    // left an unclosed string).
    wxString refusal;
    EXPECT_EQ(ToggleBlockCommentText("\"\"\"\n", "\"\"\"", "\"\"\"", false, &refusal), "\"\"\"\n");
    EXPECT_FALSE(refusal.empty());
    // Trailing blanks after the end marker do not hide the block, and the
    // blank line after it stays (it used to be dropped).
    EXPECT_EQ(ToggleBlockCommentText("/*\nx\n*/  \n\n", "/*", "*/"), "x\n\n");
}

// Text that merely starts with B and ends with E is no block this command
// wrote: it is wrapped, or, when E inside it would end the comment early,
// left as it is with the reason.
TEST(EditingText, BlockCommentUnwrapsOnlyItsOwnForm)
{
    struct Case {
        const char* what;
        const char* start;
        const char* end;
        const char* lines;
        const char* result;   // the lines themselves when refused
        bool refused;
    } cases[] = {
        {"JavaScript comments at both ends", "/*", "*/", "/* header */\nfoo();\nbar(); /* trailing */\n",
         "/* header */\nfoo();\nbar(); /* trailing */\n", true},
        {"Python strings at both ends", "\"\"\"", "\"\"\"", "\"\"\"a\"\"\"\ny = 1\nz = \"\"\"b\"\"\"\n",
         "\"\"\"a\"\"\"\ny = 1\nz = \"\"\"b\"\"\"\n", true},
        {"XML comments at both ends", "<!--", "-->", "<!-- one -->\n<b/>\n<!-- two -->\n",
         "<!-- one -->\n<b/>\n<!-- two -->\n", true},
        {"XML text holding a double hyphen", "<!--", "-->", "<a>x--y</a>\n", "<a>x--y</a>\n", true},
        {"Ruby block comment inside the lines", "=begin", "=end", "=begin\nold\n=end\nputs 1\n",
         "=begin\nold\n=end\nputs 1\n", true},
        {"Ruby =end that does not start its line", "=begin", "=end", "x = 1 # =end\n",
         "=begin\nx = 1 # =end\n=end\n", false},
        {"the markers on the first and last lines, with code", "/*", "*/", "/* a\nb();\nc */\n",
         "/* a\nb();\nc */\n", true},
        // In a file Ruby reads, that "=begin" has its "=end" below the lines:
        // a new "=end" would close the comment early.
        {"a marker line followed by code", "=begin", "=end", "=begin\nx = 1\n", "=begin\nx = 1\n", true},
        {"a Python raw string with an escape a string rejects", "\"\"\"", "\"\"\"", "p = r'\\x4'\n", "p = r'\\x4'\n",
         true},
        {"Ruby markers around the same escape", "=begin", "=end", "p = '\\x4'\n", "=begin\np = '\\x4'\n=end\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wxString refusal;
        EXPECT_EQ(ToggleBlockCommentText(c.lines, c.start, c.end, false, &refusal), c.result);
        EXPECT_EQ(refusal.empty(), !c.refused) << refusal;
        if (c.refused)
            EXPECT_NE(refusal.Find("Nothing was changed"), wxNOT_FOUND) << refusal;
    }
}

// Python's block markers make the lines a string literal: lines holding an
// escape that such a string rejects are refused, and lines that Python
// accepts there are wrapped. Python itself judges each row.
TEST(EditingText, BlockCommentRefusesEscapesAPythonStringRejects)
{
    const struct {
        const char* line;
        bool acceptedButRefused; // a valid \N{name}: names cannot be checked here
    } cases[] = {
        {"p = r'\\N'", false},
        {"# \\N{ LATIN SMALL LETTER A} or \\N{NO SUCH NAME}", false},
        {"p = r'\\N{LATIN SMALL LETTER A}'", true},
        {"p = r'\\x4'", false},
        {"p = r'\\x4g'", false},
        {"p = r'\\u12'", false},
        {"p = r'\\U0011000'", false},
        {"p = r'\\U00110000'", false},
        {"p = r'\\\\\\N'", false},
        {"p = r'\\x41\\u00e9\\U0010FFFF'", false},
        {"p = r'\\d\\w \\777'  # escapes Python only warns about", false},
        {"p = '\\n\\t\\\\' + '\\\\N' + '\\\\x'", false},
        {"p = 1 + \\", false},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const wxString lines = wxString::FromUTF8(c.line) + "\n";
        // What a plain wrap would give, and Python's verdict on it.
        testsupport::WriteBytes(dir.file("wrapped.py"), "\"\"\"\n" + std::string(c.line) + "\n\"\"\"\n");
        int rc = -1;
        testsupport::RunCommand("python3 -m py_compile '" + dir.file("wrapped.py") + "' 2>/dev/null", &rc);
        const bool rejected = rc != 0;

        wxString refusal;
        const wxString result = ToggleBlockCommentText(lines, "\"\"\"", "\"\"\"", true, &refusal);
        const bool refused = !refusal.empty();
        EXPECT_EQ(refused, rejected || c.acceptedButRefused) << refusal;
        if (refused) {
            EXPECT_EQ(result, lines);
            EXPECT_NE(refusal.Find("Nothing was changed"), wxNOT_FOUND) << refusal;
        } else {
            EXPECT_EQ(result, "\"\"\"\n" + lines + "\"\"\"\n");
        }
    }
}

// Comment Block where the markers would not pair or would change what the
// file is: each refused with the reason, or the toggled file still compiles
// and a second toggle gives the bytes back. The language's own checker
// judges every file that is not refused.
TEST(EditingText, BlockCommentRefusesWhatWouldNotPairOrWouldChangeTheFile)
{
    const struct {
        const char* language; // "c", "ruby" or "python"
        const char* before;   // the file above the lines
        const char* lines;
        const char* after;    // the file below them
        const char* refusal;  // part of the reason; empty: toggled
    } cases[] = {
        // Two commented blocks with code between them.
        {"c", "", "/*\nvar a = 1;\n*/\nvar b = 2;\n/*\nvar c = 3;\n*/\n", "", "more than one block comment"},
        {"ruby", "", "=begin\na = 1\n=end\nb = 2\n=begin\nc = 3\n=end\n", "", "more than one block comment"},
        {"python", "", "\"\"\"\na = 1\n\"\"\"\nb = 2\n\"\"\"\nc = 3\n\"\"\"\n", "", "more than one"},
        // The first line of a comment that goes on after the lines.
        {"c", "", "/* first line of a note\n", "   still the note */\nvar a = 1;\n", "the start of a comment"},
        {"ruby", "", "=begin\n", "note\n=end\na = 1\n", "the start of a comment"},
        // Python lines inside brackets, or that open brackets others close.
        {"python", "x = foo(\n", "    1,\n    2,\n", ")\n", "inside brackets"},
        {"python", "names = [\n", "    'a'\n", "    'b']\n", "inside brackets"},
        {"python", "", "x = foo(\n    1,\n", "    2)\n", "brackets"},
        {"python", "x = 1 + \\\n", "    2\n", "", "backslash"},
        // A comment line indented deeper than the code.
        {"python", "def f():\n    a = 1\n", "        # note\n    b = 2\n", "    return a\n", ""},
        {"python", "def f():\n", "        # only a note\n", "    return 1\n", "comments already"},
        // The normal path, in the same table.
        {"python", "def f():\n    a = 1\n", "    b = (1,\n         2)\n", "    return a\n", ""},
        {"c", "", "var a = 1;\nvar b = 2;\n", "var c = 3;\n", ""},
        {"ruby", "", "a = 1\nb = 2\n", "c = 3\n", ""},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + ": " + c.lines);
        const std::string language = c.language;
        const wxString start = language == "c" ? "/*" : language == "ruby" ? "=begin" : "\"\"\"";
        const wxString end = language == "c" ? "*/" : language == "ruby" ? "=end" : "\"\"\"";
        const bool python = language == "python";
        const wxString lines = wxString::FromUTF8(c.lines);
        wxString refusal;
        const wxString result = ToggleBlockCommentText(lines, start, end, python, &refusal, wxString::FromUTF8(c.before));
        if (*c.refusal) {
            EXPECT_EQ(result, lines);
            EXPECT_NE(refusal.Find(c.refusal), wxNOT_FOUND) << refusal;
            EXPECT_NE(refusal.Find("Nothing was changed"), wxNOT_FOUND) << refusal;
            continue;
        }
        EXPECT_TRUE(refusal.empty()) << refusal;
        // The toggled file passes the language's checker; toggling back gives the bytes.
        const std::string file = std::string(c.before) + result.utf8_string() + c.after;
        const std::string name = language == "c" ? "x.js" : language == "ruby" ? "x.rb" : "x.py";
        const std::string check = language == "c" ? "node --check" : language == "ruby" ? "ruby -c" : "python3 -m py_compile";
        testsupport::WriteBytes(dir.file(name), file);
        int rc = -1;
        const std::string out = testsupport::RunCommand(check + " '" + dir.file(name) + "' 2>&1", &rc);
        EXPECT_EQ(rc, 0) << out << "\n" << file;
        EXPECT_EQ(ToggleBlockCommentText(result, start, end, python, nullptr, wxString::FromUTF8(c.before)), lines);
    }
}
