/*
 * Builds the code dialog over a main frame and checks the line number style, the margins and the
 * Ruby colouring of its text view. Each round sets the font size in the frame's configuration
 * before it creates a new dialog.
 */
#include "MainFrame.h"
#include "support/MainWindowFixture.h"
#include "views/dialogs/CodeDialog.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/stc/stc.h>

TEST(CodeDialog, ShowsRubyCodeWithLineNumbersSizedFromTheConfiguration)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    // Line numbers are two smaller than the font: 13 gives 11 and 10 gives 8. Size 9 does not
    // follow this and gives 11.
    struct Case { int fontSize, lineNumberSize; } cases[] = {{13, 11}, {10, 8}, {9, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fontSize);
        frame->GetConfig()->fontSize = c.fontSize;
        CodeDialog dialog(frame, wxID_ANY, "Human Readable Format", wxDefaultPosition, wxSize(720, 576));
        EXPECT_EQ(dialog.GetName(), "dialog");
        wxStyledTextCtrl* view = dialog.GetCodeView();
        EXPECT_EQ(view->GetName(), "stcwindow");
        EXPECT_EQ(view->StyleGetSize(wxSTC_STYLE_LINENUMBER), c.lineNumberSize);
        EXPECT_TRUE(view->StyleGetUnderline(wxSTC_STYLE_LINENUMBER));
        EXPECT_EQ(view->StyleGetFaceName(wxSTC_STYLE_LINENUMBER), "Monospace");
        EXPECT_EQ(view->StyleGetForeground(wxSTC_STYLE_LINENUMBER), wxColour("#808080"));
        EXPECT_EQ(view->GetMarginWidth(1), 0);
        EXPECT_GT(view->GetMarginWidth(0), 0);
        EXPECT_EQ(view->GetWrapMode(), wxSTC_WRAP_WORD);
        auto* ok = dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OK));
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->GetName(), "button");

        const wxString code = "TestCase \"login\"\n  On page\n  Expect 'x' # note\n";
        dialog.SetCode(code);
        EXPECT_EQ(view->GetText(), code);
        EXPECT_EQ(view->GetLexer(), wxSTC_LEX_RUBY);
        // Scintilla normally styles text when it is painted, and this dialog is never shown. The
        // end -1 means the whole text.
        view->Colourise(0, -1);
        // The comment and the string are coloured as Ruby colours them.
        EXPECT_EQ(view->GetStyleAt(code.find('#')), wxSTC_RB_COMMENTLINE);
        // find returns the opening quote; one further is inside the string.
        EXPECT_EQ(view->GetStyleAt(code.find('\'') + 1), wxSTC_RB_CHARACTER);
        EXPECT_EQ(view->GetStyleAt(code.find("login")), wxSTC_RB_STRING);
        EXPECT_FALSE(view->GetReadOnly());
    }
}
