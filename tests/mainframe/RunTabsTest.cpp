// Run tabs in the real main window: titles, icons, the context menu and closing.
#include "executors/TestExecution.h"
#include "support/MainWindowFixture.h"
#include "views/panes/RunPanel.h"

#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

namespace {

// gtest builds a new fixture object for each test, and with it a new MainWindowFixture. Within one
// test the tabs pile up unless the test closes them, so the loops below count on the newest run
// being page 0.
class RunTabs : public ::testing::Test {
protected:
    MainFrame* frame() const { return m_window.frame(); }
    wxNotebook* notebook() const { return frame()->GetRunNotebook(); }

    // The event is handled before ProcessWindowEvent returns, so callers can check the notebook at
    // once. The return value is dropped: an id that nothing handles shows up only in the checks
    // that follow.
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        frame()->ProcessWindowEvent(event);
    }

    // The images come in page order, so the newest run's is the first.
    std::vector<int> Images() const
    {
        std::vector<int> images;
        for (size_t i = 0; i < notebook()->GetPageCount(); ++i)
            images.push_back(notebook()->GetPageImage(i));
        return images;
    }

    testsupport::MainWindowFixture m_window;
};

std::vector<wxString> Labels(const wxMenu& menu)
{
    // Id and text go into one string, so a single comparison covers ids, labels and order.
    // GetItemLabelText leaves out mnemonics and accelerators.
    std::vector<wxString> labels;
    for (const wxMenuItem* item : menu.GetMenuItems())
        labels.push_back(wxString::Format("%d %s", item->GetId(), item->GetItemLabelText()));
    return labels;
}

} // namespace

TEST_F(RunTabs, TitlesArePaddedToEighteenCharacters)
{
    // The first two rows sit on either side of the limit: 17 characters gain one space, 18 gain
    // none. The 23-character folder name is not cut. A path gives its last part as the title, and
    // a file also loses its extension.
    const struct {
        const char* target;
        const char* kind;
        const char* title;
    } cases[] = {
        {"seventeen chars!!", "test_case", "seventeen chars!! "},
        {"eighteen chars!!!!", "test_case", "eighteen chars!!!!"},
        {"/p/spec/login_spec.rb", "test_file", "login_spec "},
        {"/p/features/search.feature", "test_file", "search "},
        {"/p/spec/models", "test_dir", "models "},
        {"/p/spec/a_very_long_folder_name", "test_dir", "a_very_long_folder_name"},
        {"nightly", "test_suite", "nightly "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        RunPanel* tab = frame()->AddRunTab(c.target, c.kind);
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(notebook()->GetPage(0), tab); // the newest run comes first
        EXPECT_EQ(notebook()->GetSelection(), 0);
        EXPECT_EQ(notebook()->GetPageText(0), c.title);
        EXPECT_EQ(tab->GetTargetText(), c.target);
        EXPECT_EQ(tab->GetExecutionType(), c.kind);
    }
}

TEST_F(RunTabs, IconsFollowTheKindAndTurnGreyWhenNotSelected)
{
    // Kind alone does not pick the icon: both test_file rows differ, because one target is a .rb
    // and the other a .feature. In each row the grey image is the selected one plus 1.
    const struct {
        const char* target;
        const char* kind;
        int selected; // the image while its tab is the selected one
        int grey;
    } cases[] = {
        {"logs in", "test_case", 0, 1},
        {"/p/spec/login_spec.rb", "test_file", 8, 9},
        {"/p/features/search.feature", "test_file", 6, 7},
        {"/p/spec", "test_dir", 2, 3},
        {"nightly", "test_suite", 4, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // The tabs stay open from row to row, so five remain after the loop, in the reverse order
        // of the table.
        frame()->AddRunTab(c.target, c.kind);
        EXPECT_EQ(notebook()->GetPageImage(0), c.selected);
    }
    // The newest is selected; every other tab grey.
    EXPECT_EQ(Images(), (std::vector<int>{4, 3, 7, 9, 1}));
    // Page 0 loses the selection and goes from 4 to 5, while page 2, the feature file, goes from 7
    // to 6. The others keep their grey image.
    notebook()->SetSelection(2);
    EXPECT_EQ(Images(), (std::vector<int>{5, 3, 6, 9, 1}));
    notebook()->SetSelection(4);
    EXPECT_EQ(Images(), (std::vector<int>{5, 3, 7, 9, 0}));
}

TEST_F(RunTabs, ContextMenuDependsOnExecutionAndTabCount)
{
    // Closing this tab or all of them is offered only while the tab is not executing, and "Close
    // others" only when there is a second tab. An executing tab on its own therefore gets an empty
    // menu.
    const struct {
        bool executing;
        int tabs;
        std::vector<wxString> items;
    } cases[] = {
        {false, 1, {"2601 Close this", "2602 Close All"}},
        {false, 2, {"2601 Close this", "2603 Close others", "2602 Close All"}},
        {true, 1, {}},
        {true, 2, {"2603 Close others"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "executing " << c.executing << ", " << c.tabs << " tabs");
        // Close All clears the tabs of the row before, since the menu depends on the exact number
        // of tabs.
        wxCommandEvent closeAll(wxEVT_MENU, 2602);
        frame()->ProcessWindowEvent(closeAll);
        ASSERT_EQ(notebook()->GetPageCount(), 0u);
        RunPanel* tab = nullptr;
        for (int i = 0; i < c.tabs; ++i)
            tab = frame()->AddRunTab(wxString::Format("run %d", i), "test_case");
        // This call alone sets what IsExecuting reports, so no process has to run.
        tab->EnableStopTool(c.executing);
        ASSERT_EQ(tab->IsExecuting(), c.executing);
        std::unique_ptr<wxMenu> menu(CreateRunTabMenu(tab));
        EXPECT_EQ(Labels(*menu), c.items);
        for (const wxMenuItem* item : menu->GetMenuItems())
            EXPECT_TRUE(item->GetHelp().empty());
    }
}

TEST_F(RunTabs, RightClickShowsTheMenuOnlyWhenItHasItems)
{
    // What a right click shows is recorded as it opens, then the menu is
    // closed by a key press, as a user would.
    std::vector<std::vector<wxString>> shown;
    frame()->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        // IsPopup keeps menus opened from the menu bar out of the record.
        if (event.GetMenu() && event.IsPopup())
            shown.push_back(Labels(*event.GetMenu()));
        event.Skip();
    });
    // A popup menu holds its caller until it is dismissed, so the key that closes it has to come
    // from a timer that fires while the menu is open.
    wxTimer escape;
    escape.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
        wxUIActionSimulator sim;
        sim.Char(WXK_ESCAPE);
    });
    auto rightClick = [&] {
        escape.Start(300, wxTIMER_ONE_SHOT);
        wxMouseEvent up(wxEVT_RIGHT_UP);
        up.SetEventObject(notebook());
        notebook()->ProcessWindowEvent(up);
        // If no menu opened, the timer is still pending, and its Escape would otherwise reach a
        // later step.
        escape.Stop();
        testsupport::PumpEvents(50);
    };

    RunPanel* first = frame()->AddRunTab("first", "test_case");
    first->EnableStopTool(true);
    rightClick(); // executing, the only tab: nothing to offer
    EXPECT_TRUE(shown.empty());

    RunPanel* second = frame()->AddRunTab("second", "test_case");
    // The first tab is still marked as executing, so the full menu shows that the selected tab's
    // state decides.
    second->EnableStopTool(false);
    rightClick();
    // One entry in total: the first right click added none.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (std::vector<wxString>{"2601 Close this", "2603 Close others", "2602 Close All"}));
}

TEST_F(RunTabs, CloseOthersOnTheThirdOfFiveLeavesOnlyIt)
{
    for (int i = 0; i < 5; ++i)
        frame()->AddRunTab(wxString::Format("run %d", i), "test_case");
    // The newest comes first, so page 2 of run 4 to run 0 is run 2, with two tabs on each side.
    // The pointer is kept because its index changes to 0 as the others close.
    auto* third = static_cast<RunPanel*>(notebook()->GetPage(2));
    notebook()->SetSelection(2);
    Command(2603);
    ASSERT_EQ(notebook()->GetPageCount(), 1u);
    EXPECT_EQ(notebook()->GetPage(0), third);
    EXPECT_EQ(notebook()->GetSelection(), 0);
}

TEST_F(RunTabs, ClosingTheCurrentRunForgetsItAndDetachesItsRecord)
{
    RunPanel* older = frame()->AddRunTab("older", "test_case");
    RunPanel* tab = frame()->AddRunTab("/p/spec/login_spec.rb", "test_file");
    // No run is started: the record and the tab are linked by hand in both directions, and the tab
    // is made the current run, so that closing has all three links to undo.
    TestExecution execution;
    execution.m_filePath = "/p/spec/login_spec.rb";
    tab->SetExecution(&execution);
    execution.m_runTab = tab;
    frame()->SetCurrentRunTab(tab);

    Command(2205); // Close Run: the selected tab, the newest
    EXPECT_EQ(frame()->GetCurrentRun(), nullptr);
    EXPECT_EQ(execution.m_runTab, nullptr); // the run's end cannot reach the deleted tab
    ASSERT_EQ(notebook()->GetPageCount(), 1u);
    EXPECT_EQ(notebook()->GetPage(0), older);

    // Rerun acts on the current run, and there is none now.
    Command(2204);
    EXPECT_EQ(notebook()->GetPageCount(), 1u);
    EXPECT_EQ(frame()->GetCurrentRun(), nullptr);

    // Without a current run Close Run does nothing.
    Command(2205);
    EXPECT_EQ(notebook()->GetPageCount(), 1u);

    // The remaining tab becomes the current run, so that Close All has one to forget.
    frame()->SetCurrentRunTab(older);
    Command(2602); // Close All
    EXPECT_EQ(notebook()->GetPageCount(), 0u);
    EXPECT_EQ(frame()->GetCurrentRun(), nullptr);
}
