// The View commands in the real main window: the editor switches change the
// current editor only, zoom and folding need its focus, and the toolbar and
// status bar come and go with the window laid out again.
#include "MainFrame.h"
#include "support/FileFixtures.h"
#include "support/MainWindowFixture.h"
#include "helpers/files/Folders.h"
#include "helpers/text/Utf8.h"
#include "views/editor/MyStatusBar.h"
#include "views/editor/ScriptEditor.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <functional>

namespace {

using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;

void Send(MainFrame* frame, int id, bool checked = false)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetInt(checked ? 1 : 0);
    frame->GetEventHandler()->ProcessEvent(event);
}

struct TwoEditors {
    TwoEditors()
    {
        first = frame()->OpenFileAtLine(testsupport::WriteFixture(dir, "a.rb", "def a\n  x = 1\nend\n"), 1);
        current = frame()->OpenFileAtLine(testsupport::WriteFixture(dir, "b.rb", "# b\ndescribe 'b' do\n  it 'y' do\n    y = 2\n  end\nend\n"), 1);
    }
    MainFrame* frame() const { return window.frame(); }
    bool FocusCurrent()
    {
        current->SetFocus();
        return PumpEventsUntil([&] { return wxWindow::FindFocus() == current; }, 2000);
    }

    testsupport::TempDir dir;
    testsupport::MainWindowFixture window;
    ScriptEditor* first = nullptr;
    ScriptEditor* current = nullptr;
};

} // namespace

TEST(ViewCommands, CheckItemsChangeOnlyTheCurrentEditor)
{
    TwoEditors t;
    ASSERT_NE(t.first, nullptr);
    ASSERT_NE(t.current, nullptr);
    ASSERT_EQ(t.frame()->GetCurrentEditor(), t.current);
    const AppConfig before = *t.frame()->GetConfig();
    const std::string configFile = testsupport::ReadBytes(ToUtf8(GetConfigFilePath()));

    // Each check item, what it shows in an editor, and that value when the
    // item is checked and unchecked.
    struct Case {
        int id;
        const char* what;
        std::function<int(ScriptEditor*)> state;
        int on, off;
    } cases[] = {
        {2049, "Wrap Lines", [](ScriptEditor* e) { return e->GetWrapMode(); }, wxSTC_WRAP_WORD, wxSTC_WRAP_NONE},
        {2513, "Show White Space", [](ScriptEditor* e) { return e->GetViewWhiteSpace(); }, wxSTC_WS_VISIBLEALWAYS,
         wxSTC_WS_INVISIBLE},
        {2514, "Show Line Endings", [](ScriptEditor* e) { return int(e->GetViewEOL()); }, 1, 0},
        {2515, "Show Indentation Guides", [](ScriptEditor* e) { return e->GetIndentationGuides(); }, wxSTC_IV_REAL,
         wxSTC_IV_NONE},
        {2516, "Show Line Numbers",
         [](ScriptEditor* e) { return int(e->GetMarginWidth(ScriptEditor::MARGIN_LINE_NUMBERS) > 8); }, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int firstBefore = c.state(t.first);
        for (bool checked : {true, false, true}) {
            Send(t.frame(), c.id, checked);
            EXPECT_EQ(c.state(t.current), checked ? c.on : c.off);
            EXPECT_EQ(c.state(t.first), firstBefore);
        }
    }
    // Nothing was written: the next file opened takes the configuration.
    EXPECT_EQ(testsupport::ReadBytes(ToUtf8(GetConfigFilePath())), configFile);
    ScriptEditor* next = t.frame()->OpenFileAtLine(testsupport::WriteFixture(t.dir, "c.rb", "c\n"), 1);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetWrapMode(), before.wrapLines ? wxSTC_WRAP_WORD : wxSTC_WRAP_NONE);
    EXPECT_EQ(next->GetViewWhiteSpace(), wxSTC_WS_INVISIBLE);
    EXPECT_FALSE(next->GetViewEOL());
    EXPECT_EQ(next->GetIndentationGuides(), before.showIndentationGuides ? wxSTC_IV_REAL : wxSTC_IV_NONE);
    EXPECT_EQ(next->GetMarginWidth(ScriptEditor::MARGIN_LINE_NUMBERS) > 8, before.showLineNumbers);
}

TEST(ViewCommands, TheShortcutKeyTogglesWhiteSpaceInTheEditor)
{
    TwoEditors t;
    ASSERT_TRUE(t.FocusCurrent());
    wxUIActionSimulator hand;
    // Without a window manager keys go to the window under the pointer.
    hand.MouseMove(t.current->GetScreenRect().GetPosition() + wxPoint(40, 10));
    PumpEvents(50);
    hand.Char('8', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_TRUE(PumpEventsUntil([&] { return t.current->GetViewWhiteSpace() == wxSTC_WS_VISIBLEALWAYS; }, 2000));
    EXPECT_EQ(t.first->GetViewWhiteSpace(), wxSTC_WS_INVISIBLE);
    hand.Char('8', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_TRUE(PumpEventsUntil([&] { return t.current->GetViewWhiteSpace() == wxSTC_WS_INVISIBLE; }, 2000));
}

TEST(ViewCommands, ZoomAndFoldingActOnTheFocusedEditor)
{
    TwoEditors t;
    // Without the focus in the editor nothing happens.
    t.frame()->GetEditorNotebook()->SetFocus();
    PumpEvents(50);
    if (wxWindow::FindFocus() != t.current) {
        Send(t.frame(), 2522);
        EXPECT_EQ(t.current->GetZoom(), 0);
    }
    ASSERT_TRUE(t.FocusCurrent());
    Send(t.frame(), 2522);
    Send(t.frame(), 2522);
    EXPECT_EQ(t.current->GetZoom(), 2);
    Send(t.frame(), 2523);
    EXPECT_EQ(t.current->GetZoom(), 1);
    EXPECT_EQ(t.first->GetZoom(), 0);

    t.current->Colourise(0, -1);
    ASSERT_TRUE(t.current->GetFoldLevel(1) & wxSTC_FOLDLEVELHEADERFLAG);
    ASSERT_FALSE(t.current->GetFoldLevel(3) & wxSTC_FOLDLEVELHEADERFLAG);
    // On a line that is no fold header nothing changes.
    t.current->GotoLine(3);
    Send(t.frame(), 2524);
    EXPECT_TRUE(t.current->GetFoldExpanded(1));
    EXPECT_TRUE(t.current->GetFoldExpanded(2));
    EXPECT_TRUE(t.current->GetLineVisible(3));
    // On the header its fold closes, and opens again.
    t.current->GotoLine(1);
    Send(t.frame(), 2524);
    EXPECT_FALSE(t.current->GetFoldExpanded(1));
    EXPECT_FALSE(t.current->GetLineVisible(2));
    Send(t.frame(), 2524);
    EXPECT_TRUE(t.current->GetFoldExpanded(1));

    // Toggle Outline folds the blocks inside the outer one, then opens them.
    Send(t.frame(), 2525);
    EXPECT_TRUE(t.current->GetFoldExpanded(1));
    EXPECT_FALSE(t.current->GetFoldExpanded(2));
    EXPECT_FALSE(t.current->GetLineVisible(3));
    Send(t.frame(), 2525);
    EXPECT_TRUE(t.current->GetFoldExpanded(2));
    EXPECT_TRUE(t.first->GetFoldExpanded(0));
}

TEST(ViewCommands, ToolbarAndStatusBarHideAndShow)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    struct Case { int id; wxWindow* bar; } cases[] = {
        {2511, frame->GetMainToolBar()}, {2512, frame->GetMyStatusBar()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_NE(c.bar, nullptr);
        ASSERT_TRUE(c.bar->IsShown());
        const int height = frame->GetClientSize().y;
        Send(frame, c.id, false);
        EXPECT_FALSE(c.bar->IsShown());
        // The room of the bar goes to the panes.
        EXPECT_TRUE(PumpEventsUntil([&] { return frame->GetClientSize().y > height; }, 2000));
        Send(frame, c.id, true);
        EXPECT_TRUE(c.bar->IsShown());
        EXPECT_TRUE(PumpEventsUntil([&] { return frame->GetClientSize().y == height; }, 2000));
    }
}
