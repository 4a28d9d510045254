// Recent Files, Go to Line and Reveal in Project in the real main window,
// with real keys in the real dialogs.
#include "MainFrame.h"
#include "models/ProjectTemplates.h"
#include "support/FileFixtures.h"
#include "support/MainWindowFixture.h"
#include "support/UiDriver.h"
#include "views/dialogs/GotoLineDialog.h"
#include "views/controls/ImageListBox.h"
#include "views/editor/MyStatusBar.h"
#include "views/panes/ProjectPanel.h"
#include "views/dialogs/RecentFilesDialog.h"
#include "views/editor/ScriptEditor.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>
#include <wx/crt.h>

#include <functional>

namespace {

using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;
using testsupport::TempDir;

// The event is processed on the spot, not queued. When the command shows a modal dialog, Send
// returns only after that dialog has closed, so input for the dialog must be arranged beforehand.
void Send(MainFrame* frame, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    frame->GetEventHandler()->ProcessEvent(event);
}

// Sends the command, which shows a modal dialog; once the dialog's `box`
// has the focus, the pointer goes over it (without a window manager keys go
// to the window under the pointer) and `input` runs. A dialog still open
// afterwards is cancelled. False when no dialog with such a box came up.
bool RunDialogCommand(MainFrame* frame, int id, const std::function<wxWindow*(wxDialog*)>& box,
                      const std::function<void()>& input)
{
    testsupport::ModalWatcher watcher;
    bool ran = false;
    // Set up before Send, because Send blocks inside the dialog's modal loop and this input has to
    // run from within that loop.
    testsupport::LaterInput later(
        [&] {
            wxDialog* dialog = watcher.Current();
            // `box` gives null for a dialog of another kind, so nothing is typed into a dialog the
            // caller did not mean.
            return dialog && box(dialog) && wxWindow::FindFocus() == box(dialog);
        },
        100,
        [&] {
            wxDialog* dialog = watcher.Current();
            wxUIActionSimulator hand;
            hand.MouseMove(box(dialog)->GetScreenRect().GetPosition() + wxPoint(5, 5));
            PumpEvents(50);
            input();
            ran = true;
            // The input may have closed the dialog itself with Return or Escape. It gets a moment
            // to go, and only one that is still modal is cancelled.
            PumpEventsUntil([&] { return !watcher.Current(); }, 1000);
            if (wxDialog* open = watcher.Current(); open && open->IsModal())
                open->EndModal(wxID_CANCEL);
        });
    // Covers the case where the awaited box never gets the focus: the input never runs, and Send
    // would block for good. Ending the dialog from the timer lets Send return with `ran` still
    // false, which fails the caller's ASSERT_TRUE.
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (wxDialog* open = watcher.Current(); open && open->IsModal())
            open->EndModal(wxID_ABORT);
    });
    watchdog.StartOnce(testsupport::ScaledMs(20000));
    Send(frame, id);
    // True says only that the input ran, not that it closed the dialog. Callers check the outcome
    // in the window themselves.
    return ran;
}

// Null for any other dialog, which keeps RunDialogCommand waiting until its watchdog fires.
wxWindow* SelectorBox(wxDialog* dialog)
{
    auto* selector = dynamic_cast<NarrowingSelectorDialog*>(dialog);
    return selector ? selector->GetFilterBox() : nullptr;
}

wxWindow* LineBox(wxDialog* dialog)
{
    auto* goTo = dynamic_cast<GotoLineDialog*>(dialog);
    return goTo ? goTo->GetLineBox() : nullptr;
}

void Keys(const char* text, int finalKey = WXK_NONE)
{
    wxUIActionSimulator hand;
    hand.Text(text);
    // Lets the dialog take in the typed text before the final key acts on it.
    PumpEvents(100);
    if (finalKey != WXK_NONE)
        hand.Char(finalKey);
}

// A new RSpec project with a few spec files, open in the window.
struct ProjectWindow {
    // Checks here are EXPECT and not ASSERT, since a fatal assertion returns from its function and
    // cannot be used in a constructor.
    ProjectWindow()
    {
        const wxString tpr = dir.wfile("shop/shop.tpr");
        testsupport::MakeDirs(dir.file("shop"));
        wxString error;
        EXPECT_TRUE(CreateNewProject("Shop", tpr, "Selenium", "RSpec", "http://localhost", 0, false, false, &error));
        std::string body;
        for (int i = 1; i <= 30; ++i)
            body += "puts " + std::to_string(i) + " # line " + std::to_string(i) + "\n";
        login = testsupport::WriteFixture(dir, "shop/spec/login_spec.rb", body);
        cart = testsupport::WriteFixture(dir, "shop/spec/cart_spec.rb", body);
        // The spec files are written before this, so they are already on disk when the project is
        // loaded.
        frame()->OpenProject(tpr);
        EXPECT_NE(frame()->GetProject(), nullptr);
    }
    MainFrame* frame() const { return window.frame(); }

    // Declared before the window, so it is destroyed after it: the files outlast the window that
    // has them open.
    TempDir dir;
    testsupport::MainWindowFixture window;
    wxString login, cart;
};

} // namespace

TEST(NavigateCommands, RecentFilesLeavesOutTheCurrentFileAndNamesTwinsByPath)
{
    TempDir dir;
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    const wxString a = testsupport::WriteFixture(dir, "a/x.rb", "a\n");
    const wxString b = testsupport::WriteFixture(dir, "b/x.rb", "b\n");
    const wxString c = testsupport::WriteFixture(dir, "c/y.rb", "c\n");
    // Opened in the order c, b, a, which leaves a as the most recent of the three. Selecting c
    // afterwards makes it the current file, so the list holds a and then b.
    for (const wxString& path : {c, b, a})
        ASSERT_NE(frame->OpenFileAtLine(path, 1), nullptr);
    ASSERT_NE(frame->SelectEditorByFilePath(c), nullptr);
    ASSERT_EQ(frame->GetCurrentEditor()->GetFilePath(), c);

    RecentFilesDialog dialog(frame);
    EXPECT_EQ(dialog.GetTitle(), "Recent Files");
    ASSERT_EQ(dialog.GetList()->GetItemCount(), 2u);
    // The first x.rb keeps its bare name, and the second one is shown by its full path to tell
    // them apart. The value is the full path for both.
    EXPECT_EQ(dialog.GetItems()[0].text, "x.rb");
    EXPECT_EQ(dialog.GetItems()[0].value, a);
    EXPECT_EQ(dialog.GetItems()[1].text, b);
    EXPECT_EQ(dialog.GetItems()[1].value, b);
}

TEST(NavigateCommands, RecentFilesOpensTheChosenFile)
{
    ProjectWindow p;
    MainFrame* frame = p.frame();
    ASSERT_NE(frame->OpenFileAtLine(p.login, 1), nullptr);
    ASSERT_NE(frame->OpenFileAtLine(p.cart, 1), nullptr);
    // Closed so that choosing it has a visible effect: the editor count goes from 1 back to 2.
    ASSERT_TRUE(frame->CloseEditor(frame->FindEditorByFilePath(p.login)));
    ASSERT_EQ(frame->GetEditors().size(), 1u);

    // Escape: nothing opens.
    ASSERT_TRUE(RunDialogCommand(frame, 2074, SelectorBox, [] { Keys("login", WXK_ESCAPE); }));
    EXPECT_EQ(frame->GetEditors().size(), 1u);
    EXPECT_EQ(frame->GetCurrentEditor()->GetFilePath(), p.cart);

    // A typed line goes with the chosen plain path.
    ASSERT_TRUE(RunDialogCommand(frame, 2074, SelectorBox, [] { Keys("login:12", WXK_RETURN); }));
    ASSERT_TRUE(PumpEventsUntil([&] { return frame->GetEditors().size() == 2u; }, 3000));
    ScriptEditor* editor = frame->GetCurrentEditor();
    EXPECT_EQ(editor->GetFilePath(), p.login);
    EXPECT_EQ(editor->GetCurrentLine(), 11);
}

TEST(NavigateCommands, GotoLineMovesTheCaretAndShowsTheLine)
{
    ProjectWindow p;
    MainFrame* frame = p.frame();
    ScriptEditor* editor = frame->OpenFileAtLine(p.login, 1);
    ASSERT_NE(editor, nullptr);
    wxStaticText* status = frame->GetMyStatusBar()->GetLineColumnText();
    // Caret position less the start of its line, so 0-based. Positions count bytes, which equal
    // characters in this ASCII text.
    const auto column = [&] { return editor->GetCurrentPos() - editor->PositionFromLine(editor->GetCurrentLine()); };
    // The status bar gets the typed numbers; once the caret has moved, it
    // shows the caret's own place (1-based), as for every caret move.
    struct Case {
        const char* typed;
        int key;
        int line, column; // 0-based caret after the command
        const char* shown;  // the status bar's numbers; empty: as it was
    } cases[] = {
        {"12,5x", WXK_RETURN, 11, 4, "12 5"},         // the letter is refused
        {"7", WXK_NUMPAD_ENTER, 6, 0, "7 1"},
        {"0", WXK_RETURN, 6, 0, "0 0"},                // nothing moves
        {"40", WXK_ESCAPE, 6, 0, ""},                  // nothing handed over
        {"3,999", WXK_RETURN, 2, 15, "3 16"},          // the column stops at the line's end
        {"99999999999", WXK_RETURN, 30, 0, "31 1"},    // past the end: the last line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        editor->SetFocus();
        // Taken before the command, for the cancelled case, where the label must be the same
        // afterwards.
        const wxString before = status->GetLabel();
        ASSERT_TRUE(RunDialogCommand(frame, 2071, LineBox, [&] { Keys(c.typed, c.key); }));
        PumpEvents(50);
        EXPECT_EQ(editor->GetCurrentLine(), c.line);
        EXPECT_EQ(column(), c.column);
        if (*c.shown) {
            int line = -1, col = -1;
            // Both numbers must be read from the label. Otherwise the test stops here instead of
            // comparing the -1 placeholders.
            ASSERT_EQ(wxSscanf(status->GetLabel(), "Line: %d  Col: %d", &line, &col), 2) << status->GetLabel();
            EXPECT_EQ(wxString::Format("%d %d", line, col), c.shown);
        } else {
            EXPECT_EQ(status->GetLabel(), before);
        }
    }
}

TEST(NavigateCommands, GotoLineDialogTakesDigitsAndCommasOnly)
{
    testsupport::MainWindowFixture window;
    GotoLineDialog dialog(window.frame());
    EXPECT_EQ(dialog.GetTitle(), "Go to Line");
    ASSERT_NE(dialog.GetLineBox(), nullptr);
    ASSERT_NE(dialog.GetOkButton(), nullptr);
    EXPECT_EQ(dialog.GetLineBox()->GetId(), XRCID("ID_TEXTCTRL_LINE"));
    EXPECT_EQ(dialog.GetOkButton()->GetId(), wxID_OK);

    // Must exist before ShowModal, which returns only once the click on OK at the end of this
    // input has ended the loop.
    testsupport::LaterInput later(
        [&] { return dialog.IsModal() && wxWindow::FindFocus() == dialog.GetLineBox(); }, 100, [&] {
            wxUIActionSimulator hand;
            hand.MouseMove(dialog.GetLineBox()->GetScreenRect().GetPosition() + wxPoint(5, 5));
            PumpEvents(50);
            // The letters and the space are refused, leaving "12,34". Left puts the caret between
            // 3 and 4, and Backspace removes the 3, giving "12,4". This also shows that editing
            // keys get through the filter.
            Keys("1a2,b3 4");
            hand.Char(WXK_LEFT);
            hand.Char(WXK_BACK); // removes the 3
            PumpEvents(100);
            testsupport::ClickOn(dialog.GetOkButton());
        });
    // The input above waits for this box to have the focus.
    dialog.GetLineBox()->SetFocus();
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(dialog.GetLineText(), "12,4");
}

TEST(NavigateCommands, RevealInProjectFocusesTheFileNode)
{
    ProjectWindow p;
    MainFrame* frame = p.frame();
    Send(frame, 2073); // no editor: nothing happens
    ASSERT_NE(frame->OpenFileAtLine(p.login, 1), nullptr);
    wxTreeCtrl* tree = frame->GetProjectPanel()->GetTree();
    const wxTreeItemId node = frame->GetProjectPanel()->GetNode(p.login);
    ASSERT_TRUE(node.IsOk());
    // Opening the file may already have focused its node. Moving the focus to the root first means
    // that the check after the command can pass only if the command moved it.
    tree->SetFocusedItem(tree->GetRootItem());
    ASSERT_NE(tree->GetFocusedItem(), node);
    Send(frame, 2073);
    EXPECT_EQ(tree->GetFocusedItem(), node);
    // Besides taking the focus, the revealed node is marked with a yellow background.
    EXPECT_EQ(tree->GetItemBackgroundColour(node), wxColour(255, 255, 136));
}
