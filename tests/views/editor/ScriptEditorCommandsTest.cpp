// The editing commands of a real editor over small texts.
#include "views/editor/EditorFixture.h"

#include "language/Bundle.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using testsupport::LoadedEditor;

// Runs single editing commands on small texts and compares the resulting text, and often the
// caret, with a table. LoadedEditor takes a file name and a text; a test then places the caret or
// a selection, with lines and columns counted from 0, and calls one command. Table rows usually
// get a fresh editor, so they do not affect each other. The outline test is different: it calls
// the same command twice on one editor, because the second call has to undo the first.
TEST(ScriptEditorCommands, JoinLines)
{
    struct Case {
        const char* text;
        int line, column;
        const char* joined;
    } cases[] = {
        {"a = 1\n  b = 2\n", 0, 2, "a = 1  b = 2\n"}, // the next line's indentation stays
        {"a\r\nb\r\nc", 1, 0, "a\r\nbc"},            // CR LF is one line break
        {"a\nb", 1, 1, "a\nb"},                      // the last line: nothing
        {"only", 0, 0, "only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LoadedEditor file("a.rb", c.text);
        file.Caret(c.line, c.column);
        file.editor->JoinLines();
        EXPECT_EQ(file.Text(), c.joined);
    }
}

// Without a selection the command works on the word around the caret, and the dot ends it: in
// loginPage.visit only loginPage changes. ToggleCase turns an all-lowercase word into capitals and
// a word with any capital into lowercase, so Click becomes click, not CLICK.
TEST(ScriptEditorCommands, ChangeUnderscoreAndChangeCases)
{
    struct Case {
        const char* text;
        int column;    // caret on line 0
        int selection; // characters selected from the caret, 0 for none
        bool underscore;
        const char* result;
    } cases[] = {
        {"loginPage.visit", 3, 0, true, "login_page.visit"},
        {"login_page.visit", 3, 0, true, "loginPage.visit"},
        {"login_page.visit", 0, 10, true, "login_page.visit"}, // a selection always goes to snake case
        {"loginPage.visit", 0, 9, true, "login_page.visit"},
        {"step2Go", 7, 0, true, "step2_go"},                  // caret at the word's end
        {"  ", 1, 0, true, "  "},                             // no word
        {"click(x)", 2, 0, false, "CLICK(x)"},
        {"Click(x)", 2, 0, false, "click(x)"},
        {"CLICK(x)", 2, 0, false, "click(x)"},
        {"go Click now", 3, 5, false, "go click now"},
        {"go click now", 3, 5, false, "go CLICK now"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LoadedEditor file("a.rb", c.text);
        file.Caret(0, c.column);
        if (c.selection)
            file.Select(0, c.column, 0, c.column + c.selection);
        c.underscore ? file.editor->ToggleUnderscore() : file.editor->ToggleCase();
        EXPECT_EQ(file.Text(), c.result);
        if (!c.selection) {
            // The caret keeps its column even when the word grows: step2Go with the caret at 7
            // becomes step2_go, 8 characters long, and the caret stays at 7 instead of moving to
            // the new end. The minimum covers a text that has become shorter than the column.
            EXPECT_EQ(file.editor->GetCurrentPos(), std::min(c.column, file.editor->GetLength()));
        }
    }
}

// The return value says whether the command dealt with the Tab. True does not imply a change, as
// the row with 30 blanks shows, but in the false rows text and caret stay as they were. A blank
// line that is already long enough keeps its blanks: with 6 of them under an indentation of 2,
// only the caret moves, to column 2.
TEST(ScriptEditorCommands, TabOnABlankLineTakesTheIndentationAbove)
{
    struct Case {
        const char* what;
        std::string text;
        int line, column;
        bool handled;
        std::string result;
        int caretColumn;
    } cases[] = {
        {"under 4 blanks", "    a\n\nb", 1, 0, true, "    a\n    \nb", 4},
        {"under 30 blanks: swallowed, nothing", std::string(30, ' ') + "a\n\n", 1, 0, true,
         std::string(30, ' ') + "a\n\n", 0},
        {"a blank line longer than the indentation: caret moves", "  a\n      \n", 1, 0, true, "  a\n      \n", 2},
        {"under an unindented line: handled, nothing", "a\n\n", 1, 0, true, "a\n\n", 0},
        {"the first line", "\n    a", 0, 0, false, "\n    a", 0},
        {"under a blank line", "    a\n  \n\n", 2, 0, false, "    a\n  \n\n", 0},
        {"a line with text", "    a\nb\n", 1, 0, false, "    a\nb\n", 0},
        {"caret not at the line start", "    a\n  \n", 1, 1, false, "    a\n  \n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadedEditor file("a.rb", c.text);
        file.Caret(c.line, c.column);
        EXPECT_EQ(file.editor->IndentBlankLineOnTab(), c.handled);
        EXPECT_EQ(file.Text(), c.result);
        // Positions count from the start of the document, so the line's own start is added to the
        // expected column.
        EXPECT_EQ(file.editor->GetCurrentPos(), file.editor->PositionFromLine(c.line) + c.caretColumn);
    }
}

TEST(ScriptEditorCommands, CaretMovesAndTheWordBeforeTheCaret)
{
    {
        LoadedEditor file("a.rb", "    login_page.visit\nx = 1\n\t\n");
        struct Case {
            int line;
            bool toEnd;
            int column;
        } cases[] = {{0, false, 4}, {0, true, 20}, {1, false, 0}, {1, true, 5}, {2, false, 1}, {2, true, 1}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.line);
            // Starts from a place that is none of the expected results, so a command that does
            // nothing cannot pass.
            file.Caret(1, 2);
            c.toEnd ? file.editor->GoToLineEnd(c.line) : file.editor->GoToLineTextStart(c.line);
            EXPECT_EQ(file.editor->GetCurrentPos(), file.editor->PositionFromLine(c.line) + c.column);
        }
    }
    // A leading @ or $ belongs to the word, a dot ends it, and a number is no word. When the word
    // is empty, its start is the caret itself: 5 for "a = 1". The last row shows that < comes back
    // as a word although an opening parenthesis does not.
    struct Case {
        const char* text; // the caret at its end
        const char* word;
        int start;
    } cases[] = {
        {"x = @user", "@user", 4}, {"puts $count", "$count", 5}, {"page.click", "click", 5},
        {"  sign_in", "sign_in", 2},    {"a = 1", "", 5},             {"foo(", "", 4},
        {"x <", "<", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LoadedEditor file("a.rb", c.text);
        file.editor->DocumentEnd();
        const int caret = file.editor->GetCurrentPos();
        const auto [word, start] = file.editor->GetWordBeforeCaret();
        EXPECT_EQ(word, c.word);
        EXPECT_EQ(start, c.start);
        // Asking for the word must not move the caret.
        EXPECT_EQ(file.editor->GetCurrentPos(), caret);
    }
}

// Fold levels from the Ruby lexer of a real RSpec file: the examples one
// level inside the outermost block fold, then unfold again.
TEST(ScriptEditorCommands, ToggleOutlineFoldsTheInnerBlocksAndBringsThemBack)
{
    LoadedEditor file("spec/login_spec.rb", "require 'spec_helper'\n"
                                            "describe 'Login' do\n"
                                            "  it 'signs in' do\n"
                                            "    visit '/'\n"
                                            "    expect(1).to eq(1)\n"
                                            "  end\n"
                                            "  it 'rejects' do\n"
                                            "    visit '/'\n"
                                            "  end\n"
                                            "end\n");
    ScriptEditor* editor = file.editor;
    // The fold levels below depend on the lexer, so the file name has to have picked the RSpec
    // bundle.
    ASSERT_EQ(editor->GetBundle()->GetName(), "RSpec");
    std::vector<int> headers = editor->GetSecondLevelFoldHeaders();
    // Sorted and freed of duplicates, so the test fixes which headers are found, not their order
    // or how often they are listed.
    std::sort(headers.begin(), headers.end());
    headers.erase(std::unique(headers.begin(), headers.end()), headers.end());
    EXPECT_EQ(headers, (std::vector<int>{2, 6}));

    testing::internal::CaptureStdout();
    editor->ToggleOutline();
    EXPECT_FALSE(editor->GetFoldExpanded(2));
    EXPECT_FALSE(editor->GetFoldExpanded(6));
    EXPECT_TRUE(editor->GetFoldExpanded(1));
    EXPECT_FALSE(editor->GetLineVisible(3));
    editor->ToggleOutline();
    const std::string printed = testing::internal::GetCapturedStdout();
    // One line is printed per call, which also shows that the first call folded and the second
    // unfolded.
    EXPECT_EQ(printed, "Colpased All\nExpand All\n");
    EXPECT_TRUE(editor->GetFoldExpanded(2));
    EXPECT_TRUE(editor->GetFoldExpanded(6));
    EXPECT_TRUE(editor->GetLineVisible(3));
}
