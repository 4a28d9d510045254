/*
 * Opens the diff window directly with a caption and a diff text, then reads back its editor
 * control to check text, colours, wrapping and closing. The dialogs are created with new and end
 * through Destroy, which only queues them; the ProcessIdle call that follows carries out the
 * deletion, so no window is left for the next test. Text that fits in one slice is there at once,
 * while a longer one needs the event loop to run before it is complete.
 */
#include "support/GuiTestSupport.h"
#include "views/dialogs/ScmDiffDialog.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>

namespace {

const char* kDiff =
    "diff --git a/spec/login_spec.rb b/spec/login_spec.rb\n"
    "--- a/spec/login_spec.rb\n"
    "+++ b/spec/login_spec.rb\n"
    "@@ -1,2 +1,2 @@\n"
    "-  old line\n"
    "+  new line\n"
    "   same line\n";

// Looks at the first character only, which is enough because the diff lexer gives a whole line one
// style according to how it begins.
int StyleOfLine(wxStyledTextCtrl* view, int line)
{
    return view->GetStyleAt(view->PositionFromLine(line));
}

// Hands the key straight to the window's handlers, so it needs no keyboard focus and has been
// dealt with when the call returns.
void PressKey(wxWindow* target, int key)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = key;
    event.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(event);
}

} // namespace

TEST(ScmDiffDialog, ShowsTheDiffColouredAndReadOnly)
{
    auto* dialog = new ScmDiffDialog(nullptr, "/p/spec/R&D_spec.rb", kDiff);
    dialog->CentreOnScreen();
    dialog->Show();
    wxStyledTextCtrl* view = dialog->GetDiffView();
    EXPECT_EQ(dialog->GetTitle(), "Diff");
    EXPECT_EQ(dialog->GetName(), "dialog");
    EXPECT_EQ(dialog->GetSize(), wxSize(960, 560));
    EXPECT_EQ(dialog->GetCaptionLine()->GetLabelText(), "/p/spec/R&D_spec.rb"); // "&" shown as it is
    EXPECT_EQ(view->GetName(), "stcwindow");
    EXPECT_EQ(view->GetText(), kDiff);
    EXPECT_TRUE(view->GetReadOnly());
    EXPECT_EQ(view->GetWrapMode(), wxSTC_WRAP_WORD);
    EXPECT_EQ(view->GetLexer(), wxSTC_LEX_DIFF);

    // Coloured at once, with the Classic theme's colours.
    EXPECT_EQ(StyleOfLine(view, 0), wxSTC_DIFF_COMMAND);
    EXPECT_EQ(StyleOfLine(view, 3), wxSTC_DIFF_POSITION);
    EXPECT_EQ(StyleOfLine(view, 4), wxSTC_DIFF_DELETED);
    EXPECT_EQ(StyleOfLine(view, 5), wxSTC_DIFF_ADDED);
    EXPECT_EQ(view->StyleGetForeground(wxSTC_DIFF_ADDED), wxColour("#116611"));
    EXPECT_EQ(view->StyleGetBackground(wxSTC_DIFF_DELETED), wxColour("#FFE6E6"));
    EXPECT_EQ(view->StyleGetBackground(wxSTC_STYLE_DEFAULT), wxColour("#FFFFFF"));

    // Both calls try to change the text; a read-only view ignores them, so the diff must read the
    // same afterwards.
    view->AddText("typed");
    view->DeleteBack();
    EXPECT_EQ(view->GetText(), kDiff);
    dialog->Destroy();
    wxTheApp->ProcessIdle();
}

TEST(ScmDiffDialog, EmptyDiffStaysEmptyAndLongLinesWrap)
{
    auto* dialog = new ScmDiffDialog(nullptr, "caption", "");
    dialog->Show();
    wxStyledTextCtrl* view = dialog->GetDiffView();
    // An empty diff must leave the view read-only as well, so this text must not appear.
    view->AddText("typed");
    EXPECT_EQ(view->GetText(), "");
    // Opened for writing just to put in one line of 2001 characters (1 + 400 * 5), far wider than
    // the window.
    view->SetReadOnly(false);
    wxString line = "+";
    for (int i = 0; i < 400; ++i)
        line += " word";
    view->SetText(line + "\n");
    view->SetReadOnly(true);
    dialog->Layout();
    view->Refresh();
    view->Update();
    // The editor works out wrapping when it paints or idles, not when the text is set, so the test
    // waits for the line to take more than one row.
    testsupport::PumpEventsUntil([&] { return view->WrapCount(0) > 1; }, 2000);
    EXPECT_GT(view->WrapCount(0), 1);
    dialog->Destroy();
    wxTheApp->ProcessIdle();
}

TEST(ScmDiffDialog, EscapeClosesWithOrWithoutSelection)
{
    // The git pane's window stays open beneath (the toolkit never hides the
    // last shown window when destroying it).
    auto* pane = new wxFrame(nullptr, wxID_ANY, "pane");
    pane->Show();
    for (bool select : {false, true}) {
        auto* dialog = new ScmDiffDialog(pane, "caption", kDiff);
        dialog->Show();
        if (select)
            dialog->GetDiffView()->SetSelection(0, 10);
        // An ordinary key must leave the dialog alone; only then does the Escape below prove
        // anything.
        PressKey(dialog->GetDiffView(), 'A');
        EXPECT_TRUE(dialog->IsShown());
        EXPECT_FALSE(wxPendingDelete.Member(dialog));
        PressKey(dialog->GetDiffView(), WXK_ESCAPE);
        EXPECT_TRUE(wxPendingDelete.Member(dialog)) << "selection " << select;
        EXPECT_FALSE(dialog->IsShown());
        wxTheApp->ProcessIdle();
        // Compares the address without touching the object, which has been deleted by now.
        EXPECT_EQ(wxTopLevelWindows.Find(dialog), nullptr);
    }
    pane->Destroy();
    wxTheApp->ProcessIdle();
}

// A long diff goes in a slice at a time, so the window answers meanwhile;
// in the end the view holds all of it, coloured.
TEST(ScmDiffDialog, ALongDiffArrivesInSlicesAndEndsWhole)
{
    wxString diff = "diff --git a/big.txt b/big.txt\n@@ -1,2000 +1,2000 @@\n";
    // Grows the text to at least five slices, so one pass cannot finish it.
    for (int i = 0; diff.length() < 5 * ScmDiffDialog::kSlice; ++i)
        diff << (i % 2 ? "+" : "-") << "line " << i << " of a longer diff\n";
    auto* dialog = new ScmDiffDialog(nullptr, "big.txt", diff);
    dialog->Show();
    wxStyledTextCtrl* view = dialog->GetDiffView();
    // No events have run since Show, so at most the first slice is in.
    EXPECT_FALSE(dialog->IsComplete());
    EXPECT_LE(static_cast<size_t>(view->GetLength()), ScmDiffDialog::kSlice);
    EXPECT_TRUE(view->GetText().EndsWith("\n")); // slices end at a line end
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return dialog->IsComplete(); }, 10000));
    EXPECT_EQ(view->GetText(), diff);
    EXPECT_TRUE(view->GetReadOnly());
    EXPECT_FALSE(view->CanUndo());
    // The text ends with a line break, so the last line is empty and the last one with text comes
    // just before it.
    const int last = view->GetLineCount() - 2;
    EXPECT_EQ(StyleOfLine(view, last), view->GetLine(last).StartsWith("+") ? wxSTC_DIFF_ADDED : wxSTC_DIFF_DELETED);
    dialog->Destroy();
    wxTheApp->ProcessIdle();
}
