// The TODO LIST pane of the real main window: its refresh button shows the
// project's marked lines, and a link on the page opens its line.
#include "MainFrame.h"
#include "models/ProjectTemplates.h"
#include "support/FileFixtures.h"
#include "support/HtmlLinks.h"
#include "support/MainWindowFixture.h"
#include "support/UiDriver.h"
#include "views/editor/ScriptEditor.h"
#include "views/panes/TodoListWindow.h"
#include "views/controls/WrappedHtmlWindow.h"

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/html/htmlcell.h>
#include <wx/uiaction.h>

namespace {

using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;

TodoListWindow* TodoPane(MainFrame* frame)
{
    return dynamic_cast<TodoListWindow*>(frame->GetPaneManager().GetPane("todo_pane").window);
}

using testsupport::FindLink;

} // namespace

TEST(TodoPane, RefreshShowsMarkedLinesAndALinkOpensItsLine)
{
    testsupport::TempDir dir;
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    TodoListWindow* pane = TodoPane(frame);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetName(), "panel");
    EXPECT_EQ(pane->GetRefreshButton()->GetName(), "button");
    frame->ActivateNavPane("todo_pane");
    PumpEvents(100);

    // No project: the page stays as it was.
    const wxString untouched = "<p>earlier page</p>";
    pane->GetTodoView()->SetPage(untouched);
    // Read back through ToText rather than compared with the markup, so later comparisons are text
    // against text.
    const wxString before = pane->GetTodoView()->ToText();
    testsupport::ClickOn(pane->GetRefreshButton());
    EXPECT_EQ(pane->GetTodoView()->ToText(), before);

    const wxString tpr = dir.wfile("shop/shop.tpr");
    testsupport::MakeDirs(dir.file("shop"));
    ASSERT_TRUE(CreateNewProject("Shop", tpr, "Selenium", "RSpec", "http://localhost", 0, false, false));
    const wxString spec = testsupport::WriteFixture(
        dir, "shop/spec/todo_spec.rb",
        "describe 'cart' do\n  # FIXME totals are off\n  it 'adds' do\n    # TODO <check> the count\n  end\n"
        "  # NOTE runs against staging\nend\n");
    frame->OpenProject(tpr);
    ASSERT_NE(frame->GetProject(), nullptr);
    ASSERT_TRUE(PumpEventsUntil([&] { return !frame->GetCachingThread(); }, 10000));
    frame->ActivateNavPane("todo_pane");
    PumpEvents(100);

    testsupport::ClickOn(pane->GetRefreshButton());
    // The new page may come after the click returns, so the old text serves as the sign that
    // nothing has arrived yet.
    ASSERT_TRUE(PumpEventsUntil([&] { return pane->GetTodoView()->ToText() != before; }, 3000));
    const wxString text = pane->GetTodoView()->ToText();
    struct Case { const char* shown; } cases[] = {
        {"FIXME totals are off"}, {"TODO <check> the count"}, {"NOTE runs against staging"}, {"FIXME: 1"},
        {"TODO: 1"}, {"NOTE: 1"}, {"CHANGED: 0"},
    };
    // "<check>" must survive as text, though unescaped it would be read as a tag. The totals list
    // a marker with no lines too, as "CHANGED: 0".
    for (const Case& c : cases)
        EXPECT_TRUE(text.Contains(c.shown)) << c.shown << "\n" << text;

    // A real click on the TODO line's link opens the file at line 4.
    const wxHtmlCell* link = FindLink(pane->GetTodoView()->GetInternalRepresentation(), "solvanta://" + spec + ":4");
    ASSERT_NE(link, nullptr);
    WrappedHtmlWindow* view = pane->GetTodoView();
    const wxPoint inPage = link->GetAbsPos() + wxPoint(link->GetWidth() / 2, link->GetHeight() / 2);
    // The cell's position counts from the top of the page, so the scroll offset is taken off
    // before the point is turned into screen coordinates.
    const wxPoint onScreen = view->ClientToScreen(view->CalcScrolledPosition(inPage));
    wxUIActionSimulator hand;
    hand.MouseMove(onScreen);
    PumpEvents(100);
    hand.MouseDown();
    // Press and release are handled as separate events, as with a hand on the mouse.
    PumpEvents(50);
    hand.MouseUp();
    ASSERT_TRUE(PumpEventsUntil(
        [&] { return frame->GetCurrentEditor() && frame->GetCurrentEditor()->GetFilePath() == spec; }, 3000));
    EXPECT_EQ(frame->GetCurrentEditor()->GetCurrentLine(), 3);
}
