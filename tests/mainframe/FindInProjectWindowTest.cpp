// Find in Project, Replace in Project and the FIND IN PROJECT tool in a real
// main window: keys and clicks reach the find pane, seeded by the editor's
// selection, and do nothing without a project.
#include "MainFrame.h"
#include "models/Project.h"
#include "models/ProjectFile.h"
#include "models/ProjectTemplates.h"
#include "settings/AppConfig.h"
#include "helpers/text/Utf8.h"
#include "helpers/ui/ResourceBitmap.h"
#include "support/BitmapPixels.h"
#include "support/FileFixtures.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/TestSupport.h"
#include "views/panes/FindInProjectPanel.h"
#include "views/panes/FindResultsWindow.h"
#include "views/panes/NavToolBar.h"
#include "views/editor/ScriptEditor.h"

#include <gtest/gtest.h>
#include <wx/srchctrl.h>
#include <wx/bmpbuttn.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

using testsupport::BitmapPixels;
using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;

namespace {

// Id under which the bar knows the find tool. The tests compare it with GetActiveNavToolId(),
// which gives -1 when no tool is active, and use it to fetch the tool's bitmap.
constexpr int kFindTool = 3043;

// A generated RSpec project with one spec open in an editor.
class FindInProjectWindow : public ::testing::Test {
protected:
    // Called by each test that needs a project, not by SetUp, so that a test can fill m_fixtures
    // first and one test can run with no project at all. A failed ASSERT in here leaves this
    // function only; the calling test goes on.
    void OpenShop()
    {
        const wxString tpr = m_dir.wfile("shop/shop.tpr");
        testsupport::MakeDirs(m_dir.file("shop"));
        wxString error;
        ASSERT_TRUE(CreateNewProject("Shop", tpr, "Selenium", "RSpec", "http://localhost/", 1, false, false, &error))
            << ToUtf8(error);
        testsupport::WriteFixture(m_dir, "shop/spec/login_spec.rb", "describe 'login' do\n  it 'logs in' do\n  end\nend\n");
        // The extra files are written before OpenProject below, so they are already on disk when
        // the project loads.
        for (const auto& [name, text] : m_fixtures)
            testsupport::WriteFixture(m_dir, "shop/" + name, text);
        // Keeps the set of open tabs fixed: the login spec opened below is the only editor a test
        // starts with.
        frame()->GetConfig()->openRecentProjectFilesOnLoadingProject = false;
        frame()->SetSize(1400, 1000);
        frame()->OpenProject(tpr);
        ASSERT_NE(frame()->GetProject(), nullptr);
        m_editor = frame()->OpenFileAtLine(m_dir.wfile("shop/spec/login_spec.rb"), 1);
        ASSERT_NE(m_editor, nullptr);
        // Simulated keys and clicks go to whatever window is in front, so the frame has to be
        // there before a test sends input.
        frame()->Raise();
        PumpEvents(100);
    }
    void TearDown() override
    {
        // A test may never have opened a project, or may have closed it itself, so there is not
        // always one to close.
        if (frame()->GetProject())
            frame()->CloseProject();
    }
    MainFrame* frame() const { return m_window.frame(); }
    FindInProjectPanel* pane() const { return frame()->GetFindPanel(); }

    // Ctrl+Shift+<key> from the focused editor, Shift held as a hand holds it.
    void PressCtrlShift(ScriptEditor* editor, int key)
    {
        // A null editor stands for a window with no file open; the frame itself then takes the
        // focus.
        if (editor) {
            editor->SetFocus();
            // Simulated keys land in the focused window, and focus may arrive only after some
            // events, so the wait comes before the keys.
            PumpEventsUntil([&] { return wxWindow::FindFocus() == editor; }, 2000);
        } else {
            frame()->SetFocus();
        }
        PumpEvents(30);
        wxUIActionSimulator keys;
        // Shift is pressed as a key of its own and Char adds only Control, so the program sees
        // both held. The KeyUp is needed too: a Shift left down would alter all later input.
        keys.KeyDown(WXK_SHIFT);
        keys.Char(key, wxMOD_CONTROL);
        keys.KeyUp(WXK_SHIFT);
    }

    // A real click on the navigation bar at height y of its client area.
    void ClickNavBar(int y)
    {
        NavToolBar* bar = frame()->GetNavToolBar();
        wxUIActionSimulator mouse;
        // The simulator works in screen coordinates, hence the conversion from the bar's client
        // area. Half the width keeps the click off the bar's edges.
        mouse.MouseMove(bar->ClientToScreen(wxPoint(bar->GetClientSize().x / 2, y)));
        // Lets the bar handle the mouse movement before the button goes down.
        PumpEvents(30);
        mouse.MouseClick();
    }
    // The toolkit does not tell where a tool sits on this bar; the other
    // tools are disabled, so clicking down the bar finds the find tool by
    // its effect. Returns the height that worked, -1 when none did.
    int ClickFindToolFirstTime()
    {
        // Tries heights 4, 12, 20 and so on, so a tool taller than 8 pixels cannot fall between
        // two clicks. The find pane must be hidden on entry, or the first height would be returned
        // whatever it hit.
        for (int y = 4; y < frame()->GetNavToolBar()->GetClientSize().y; y += 8) {
            ClickNavBar(y);
            // The wait has to outlast the program's reaction to a click; a pane that showed up
            // later would be credited to the next height down.
            if (PumpEventsUntil([&] { return frame()->IsPaneShown("find_pane"); }, 150))
                return y;
        }
        return -1;
    }

    // Extra project files as pairs of path below the project folder and content. They have an
    // effect only when set before OpenShop().
    std::vector<std::pair<std::string, std::string>> m_fixtures;
    // Declared before the window, so it is destroyed after it: the folder object outlives the
    // frame that has files from it open.
    testsupport::TempDir m_dir;
    testsupport::MainWindowFixture m_window;
    testsupport::ModalBoxRecorder m_boxes;
    // The login spec's editor, null until OpenShop() has run. The frame's notebook holds it; the
    // fixture never deletes it.
    ScriptEditor* m_editor = nullptr;
};

} // namespace

// Runs three key presses in one window, each starting from a hidden pane and old text in both
// boxes, so whatever a case finds there must come from its own key press.
TEST_F(FindInProjectWindow, KeysSeedTheFindPaneWithTheSelection)
{
    OpenShop();
    const struct {
        const char* what;
        int key;
        // Offsets into the login spec. In "describe 'login' do" the word login covers 10 to 15;
        // the line with its newline is 20 characters, so 0 to 25 also takes the five characters "
        // it " of the second line. Equal offsets mean an empty selection.
        int from, to; // selection in the editor
        const char* seed;
        bool replace;
    } cases[] = {
        {"find, one word", 'f', 10, 15, "login", false},
        {"replace, two lines", 'r', 0, 25, "describe 'login' do\n  it ", true},
        {"find, no selection", 'f', 3, 3, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Hidden again for each case, otherwise the pane left open by the previous one would
        // satisfy the wait below before the key had any effect.
        frame()->ShowPane("find_pane", false);
        // Text that must be gone afterwards. In the case without a selection the expected seed is
        // empty, so the old search text is cleared and not kept.
        pane()->GetSearchBox()->ChangeValue("stale");
        pane()->GetReplaceBox()->ChangeValue("old");
        m_editor->SetSelection(c.from, c.to);
        PressCtrlShift(m_editor, c.key);
        ASSERT_TRUE(PumpEventsUntil([&] { return frame()->IsPaneShown("find_pane"); }, 3000));
        EXPECT_EQ(frame()->GetActiveNavToolId(), kFindTool);
        EXPECT_FALSE(frame()->IsPaneShown("project_pane"));
        EXPECT_EQ(pane()->GetSearchText(), c.seed);
        EXPECT_EQ(pane()->IsReplaceMode(), c.replace);
        EXPECT_EQ(pane()->GetReplaceBox()->IsShown(), c.replace);
        // Replace starts with an empty replacement; Find leaves it alone.
        EXPECT_EQ(pane()->GetReplaceText(), c.replace ? "" : "old");
        // Opening the pane only fills the boxes; no search runs until the user starts one, so the
        // tree has no items.
        EXPECT_EQ(pane()->GetResultsWindow()->GetTree()->GetCount(), 0u);
    }
}

// Leaves out OpenShop() on purpose: the frame has no project. Both ways to the command are tried,
// the menu event and the keys, and neither may show the pane, touch the search text or switch the
// mode.
TEST_F(FindInProjectWindow, WithoutAProjectTheCommandsDoNothing)
{
    for (int key : {'f', 'r'}) {
        // The key is an int, so a failure shows the character code: 102 for f, 114 for r.
        SCOPED_TRACE(key);
        pane()->GetSearchBox()->ChangeValue("kept");
        wxCommandEvent command(wxEVT_MENU, key == 'f' ? 2043 : 2044);
        frame()->GetEventHandler()->ProcessEvent(command); // the menu item itself
        PressCtrlShift(nullptr, key);
        // Nothing is expected to happen, so there is no condition to wait for; a fixed pause gives
        // a late reaction time to show.
        PumpEvents(200);
        EXPECT_FALSE(frame()->IsPaneShown("find_pane"));
        EXPECT_EQ(pane()->GetSearchText(), "kept");
        EXPECT_FALSE(pane()->IsReplaceMode());
    }
}

TEST_F(FindInProjectWindow, TheToolShowsThePaneAndASecondClickHidesIt)
{
    OpenShop();
    ASSERT_TRUE(frame()->IsPaneShown("project_pane"));
    NavToolBar* bar = frame()->GetNavToolBar();
    // Taken before the first click as the reference for both later comparisons: the bitmap must
    // differ from it while the tool is active and match it again afterwards.
    const wxImage inactive = bar->FindById(kFindTool)->GetNormalBitmap().ConvertToImage();

    const int y = ClickFindToolFirstTime();
    ASSERT_GE(y, 0);
    EXPECT_FALSE(frame()->IsPaneShown("project_pane"));
    EXPECT_EQ(frame()->GetActiveNavToolId(), kFindTool);
    const wxImage active = bar->FindById(kFindTool)->GetNormalBitmap().ConvertToImage();
    // Compares raw pixels, three bytes each for red, green and blue. The length is passed
    // explicitly because pixel data may contain zero bytes, which would end a C string early.
    // wxImage keeps alpha separately, so a difference in transparency alone would not count.
    EXPECT_NE(std::string(reinterpret_cast<const char*>(active.GetData()), active.GetWidth() * active.GetHeight() * 3),
              std::string(reinterpret_cast<const char*>(inactive.GetData()), inactive.GetWidth() * inactive.GetHeight() * 3));

    // The height found by the first click is used again, so the second click hits the same tool.
    ClickNavBar(y);
    ASSERT_TRUE(PumpEventsUntil([&] { return !frame()->IsPaneShown("find_pane"); }, 3000));
    EXPECT_EQ(frame()->GetActiveNavToolId(), -1);
    const wxImage after = bar->FindById(kFindTool)->GetNormalBitmap().ConvertToImage();
    ASSERT_EQ(after.GetSize(), inactive.GetSize());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.GetData()), after.GetWidth() * after.GetHeight() * 3),
              std::string(reinterpret_cast<const char*>(inactive.GetData()), inactive.GetWidth() * inactive.GetHeight() * 3));
}

// Drives one table of searches through three triggers: Enter in the search box, a click on
// Refresh, and a change of the case choice. For each it checks the summary, the listed files and
// the lines below them.
TEST_F(FindInProjectWindow, SearchesRunByEnterRefreshAndTheCaseChoice)
{
    m_fixtures = {{"lib/case.rb", "WidgetAlpha.new\n"},
                  {"lib/dots.rb", "axb\n"},
                  {"lib/triple.rb", "none\nkraz kraz kraz\n"},
                  {"lib/open.rb", "savedonly\n"}};
    // A spec past the small-file limit, cached like any other: never searched.
    std::string big;
    // Whole lines are added until the text reaches 2,097,152 bytes, so the file ends up less than
    // one line above that size.
    while (big.size() < 2 * 1024 * 1024)
        big += "  it 'hugeword finds nothing here' do end\n";
    m_fixtures.emplace_back("spec/big_spec.rb", big);
    OpenShop();
    // Without this wait, "hugeword" could be missing from the results merely because the spec had
    // not been loaded yet, and the last case would pass for the wrong reason.
    ASSERT_TRUE(PumpEventsUntil(
        [&] {
            // The list may hold null entries, so each one is checked before its path is read.
            for (ProjectFile* model : frame()->GetProject()->GetProjectFiles())
                if (model && model->m_path == m_dir.wfile("shop/spec/big_spec.rb"))
                    return true;
            return false;
        },
        10000))
        << "the 2 MB spec is cached";
    ScriptEditor* open = frame()->OpenFileAtLine(m_dir.wfile("shop/lib/open.rb"), 1);
    ASSERT_NE(open, nullptr);
    open->SetText("unsavedword\n"); // the unsaved text is what is searched

    enum Trigger { Enter, Refresh, CaseChange };
    // The first two rows belong together: "widgetalpha" is found when case is ignored, then the
    // same text finds nothing once the choice changes to matching case. The empty text is a valid
    // search with no matches.
    const struct {
        const char* text;
        int caseIndex; // 0 "Matching Case ", 1 "Ignoring Case "
        Trigger trigger;
        const char* summary;
        std::vector<std::string> files; // relative, in path order
        std::vector<int> hitLines;      // of every file, in order
    } cases[] = {
        {"widgetalpha", 1, Enter, "Found 1 occurrences in 1 files", {"lib/case.rb"}, {1}},
        {"widgetalpha", 0, CaseChange, "No matches found.", {}, {}},
        {"WidgetAlpha", 0, Refresh, "Found 1 occurrences in 1 files", {"lib/case.rb"}, {1}},
        {"a.b", 1, Enter, "No matches found.", {}, {}},
        {"kraz", 0, Refresh, "Found 3 occurrences in 1 files", {"lib/triple.rb"}, {2}},
        {"unsavedword", 0, Enter, "Found 1 occurrences in 1 files", {"lib/open.rb"}, {1}},
        {"savedonly", 1, Refresh, "No matches found.", {}, {}},
        {"", 1, Enter, "No matches found.", {}, {}},
        {"hugeword", 1, Refresh, "No matches found.", {}, {}},
    };
    FindInProjectPanel* find = pane();
    // The pane has to be on screen, because the Enter and Refresh cases use real focus and real
    // mouse positions.
    frame()->ActivateNavPane("find_pane");
    PumpEvents(50);
    FindResultsWindow* results = find->GetResultsWindow();
    wxTreeCtrl* tree = results->GetTree();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        results->ClearTree();
        // A marker no search produces. The last three cases all end in "No matches found.", so
        // without it the wait below could not tell a new summary from the previous one.
        results->GetSummaryLabel()->SetLabel("stale");
        find->GetSearchBox()->ChangeValue(c.text);
        if (c.trigger == CaseChange) {
            find->GetCaseChoice()->SetSelection(c.caseIndex);
            // SetSelection does not send an event in wxWidgets, so the one a user's choice would
            // cause is built by hand. For the same reason the other branch can set the choice
            // without starting a search of its own.
            wxCommandEvent changed(wxEVT_CHOICE, find->GetCaseChoice()->GetId());
            changed.SetEventObject(find->GetCaseChoice());
            changed.SetInt(c.caseIndex);
            find->GetCaseChoice()->GetEventHandler()->ProcessEvent(changed);
        } else {
            find->GetCaseChoice()->SetSelection(c.caseIndex);
            wxUIActionSimulator sim;
            if (c.trigger == Enter) {
                find->GetSearchBox()->SetFocus();
                PumpEvents(30);
                sim.Char(WXK_RETURN);
            } else {
                wxBitmapButton* refresh = find->GetRefreshButton();
                // The centre of the button in screen coordinates, which is what the simulator
                // expects.
                sim.MouseMove(refresh->GetScreenPosition() + wxPoint(refresh->GetSize().x / 2, refresh->GetSize().y / 2));
                PumpEvents(30);
                sim.MouseClick();
            }
        }
        ASSERT_TRUE(PumpEventsUntil([&] { return results->GetSummaryLabel()->GetLabel() != "stale"; }, 3000));
        EXPECT_EQ(results->GetSummaryLabel()->GetLabel(), c.summary);
        EXPECT_TRUE(results->IsShown());
        // With nothing listed there is nothing to fold, so the button is enabled exactly when the
        // case expects files.
        EXPECT_EQ(find->GetExpandButton()->IsEnabled(), !c.files.empty());
        EXPECT_TRUE(find->AreResultsExpanded());
        std::vector<std::string> files;
        std::vector<wxString> hitTexts;
        wxTreeItemIdValue fileCookie;
        const wxTreeItemId root = tree->GetRootItem();
        // After a search without matches the tree may have no root, and asking an invalid item for
        // children is an error in wxWidgets; an invalid id ends the loop at once. The inner loop
        // needs its own cookie, since sharing one would lose the place among the files.
        for (auto file = root.IsOk() ? tree->GetFirstChild(root, fileCookie) : wxTreeItemId(); file.IsOk();
             file = tree->GetNextChild(root, fileCookie)) {
            files.push_back(ToUtf8(tree->GetItemText(file)));
            wxTreeItemIdValue hitCookie;
            for (auto hit = tree->GetFirstChild(file, hitCookie); hit.IsOk(); hit = tree->GetNextChild(file, hitCookie))
                hitTexts.push_back(tree->GetItemText(hit));
        }
        EXPECT_EQ(files, c.files);
        // One node per matching line, however often the text occurs in it.
        ASSERT_EQ(hitTexts.size(), c.hitLines.size());
        // The sizes were asserted equal above, so the index is valid in both lists. The check is
        // only that the node's text contains the line number, such as 2 for lib/triple.rb.
        for (size_t i = 0; i < hitTexts.size(); ++i)
            EXPECT_TRUE(hitTexts[i].Contains(std::to_string(c.hitLines[i]))) << hitTexts[i];
    }
}

TEST_F(FindInProjectWindow, EscapeInTheSearchBoxShowsTheProjectPane)
{
    OpenShop();
    wxCommandEvent command(wxEVT_MENU, 2043);
    frame()->GetEventHandler()->ProcessEvent(command);
    // Checked without pumping events: the menu command shows the pane before ProcessEvent returns.
    ASSERT_TRUE(frame()->IsPaneShown("find_pane"));
    // The key goes to the focused window, so the search box needs the focus for its Escape
    // handling to be what is tested.
    pane()->GetSearchBox()->SetFocus();
    PumpEvents(30);
    wxUIActionSimulator sim;
    sim.Char(WXK_ESCAPE);
    ASSERT_TRUE(PumpEventsUntil([&] { return frame()->IsPaneShown("project_pane"); }, 3000));
    EXPECT_FALSE(frame()->IsPaneShown("find_pane"));
    // The tool that is active while the project pane shows; leaving the find pane moves the mark
    // on the bar along with the pane.
    EXPECT_EQ(frame()->GetActiveNavToolId(), 3041);
}

TEST_F(FindInProjectWindow, ModeButtonAndClearKeepTheMode)
{
    OpenShop();
    FindInProjectPanel* find = pane();
    // Puts the pane into replace mode with a search text, so that Clear() has both texts to empty
    // and a mode it must leave alone.
    find->StartReplace("login");
    find->GetReplaceBox()->ChangeValue("signin");
    find->Clear();
    EXPECT_TRUE(find->IsReplaceMode());
    EXPECT_EQ(find->GetSearchText(), "");
    EXPECT_EQ(find->GetReplaceText(), "");
    EXPECT_FALSE(find->GetResultsWindow()->IsShown());

    // The order matters: the pane is still in replace mode here, so the first click leads to
    // search mode and the second back. The tooltip names the mode the next click would bring, not
    // the current one.
    const struct {
        bool replace;
        const char* tooltip;
    } flips[] = {{false, "Click to switch to replace mode"}, {true, "Click to switch to search mode"}};
    for (const auto& flip : flips) {
        SCOPED_TRACE(flip.tooltip);
        // The event goes straight to the button, so this test does not need the pane on screen.
        // IsShown() below likewise asks for the box's own flag and not for real visibility.
        wxCommandEvent click(wxEVT_BUTTON, find->GetModeButton()->GetId());
        click.SetEventObject(find->GetModeButton());
        find->GetModeButton()->GetEventHandler()->ProcessEvent(click);
        EXPECT_EQ(find->IsReplaceMode(), flip.replace);
        EXPECT_EQ(find->GetReplaceBox()->IsShown(), flip.replace);
        EXPECT_EQ(find->GetModeButton()->GetToolTipText(), flip.tooltip);
    }
}

TEST_F(FindInProjectWindow, EnterInTheReplacementBoxSearchesAndChangesNoFile)
{
    m_fixtures = {{"lib/foo.rb", "foo = 1\nfoo += 2\n"}};
    OpenShop();
    // The bytes on disk before the search, compared again at the end of it to prove that Enter in
    // the replacement box did not replace anything.
    const std::string before = testsupport::ReadBytes(m_dir.file("shop/lib/foo.rb"));
    wxCommandEvent command(wxEVT_MENU, 2044);
    frame()->GetEventHandler()->ProcessEvent(command);
    FindInProjectPanel* find = pane();
    find->GetSearchBox()->ChangeValue("foo");
    find->GetReplaceBox()->ChangeValue("bar");
    find->GetReplaceBox()->SetFocus();
    PumpEvents(30);
    wxUIActionSimulator sim;
    sim.Char(WXK_RETURN);
    FindResultsWindow* results = find->GetResultsWindow();
    ASSERT_TRUE(PumpEventsUntil([&] { return results->GetSummaryLabel()->GetLabel().StartsWith("Found"); }, 3000));
    EXPECT_EQ(results->GetSummaryLabel()->GetLabel(), "Found 2 occurrences in 1 files");
    EXPECT_TRUE(results->IsReplaceMode());
    // The search hands the replacement text on to the results window, though nothing is replaced
    // yet.
    EXPECT_EQ(results->GetReplaceText(), "bar");
    // Gives a write that came late the time to reach the disk before the file is compared.
    PumpEvents(100);
    EXPECT_EQ(testsupport::ReadBytes(m_dir.file("shop/lib/foo.rb")), before);

    // The expand/collapse button folds every node, and unfolds them again.
    wxTreeCtrl* tree = results->GetTree();
    // Results start unfolded, so the first click folds them. As with the mode button, the tooltip
    // describes what the next click will do.
    const struct {
        bool expanded;
        const char* tooltip;
    } toggles[] = {{false, "Expand all results"}, {true, "Collapse all results"}};
    for (const auto& t : toggles) {
        SCOPED_TRACE(t.tooltip);
        ASSERT_TRUE(find->GetExpandButton()->IsEnabled());
        wxCommandEvent click(wxEVT_BUTTON, find->GetExpandButton()->GetId());
        click.SetEventObject(find->GetExpandButton());
        find->GetExpandButton()->GetEventHandler()->ProcessEvent(click);
        EXPECT_EQ(find->AreResultsExpanded(), t.expanded);
        EXPECT_EQ(find->GetExpandButton()->GetToolTipText(), t.tooltip);
        wxTreeItemIdValue cookie;
        const wxTreeItemId root = tree->GetRootItem();
        for (auto node = tree->GetFirstChild(root, cookie); node.IsOk(); node = tree->GetNextChild(root, cookie))
            EXPECT_EQ(tree->IsExpanded(node), t.expanded);
    }
}

namespace {

// Clicks the middle of a button with the real mouse, so the button must be visible and not
// covered. It returns without waiting for the effect; callers wait for a condition of their own.
void ClickButton(wxWindow* button)
{
    wxUIActionSimulator sim;
    sim.MouseMove(button->GetScreenPosition() + wxPoint(button->GetSize().x / 2, button->GetSize().y / 2));
    PumpEvents(30);
    sim.MouseClick();
}

// Every node below the root, expanded or not.
std::vector<bool> ExpandedNodes(wxTreeCtrl* tree)
{
    // One entry per direct child of the root, which are the file nodes, in tree order; the hits
    // below them are not visited. An empty tree gives an empty vector, so comparing with a vector
    // of fixed size also checks the number of files.
    std::vector<bool> expanded;
    wxTreeItemIdValue cookie;
    const wxTreeItemId root = tree->GetRootItem();
    for (auto node = root.IsOk() ? tree->GetFirstChild(root, cookie) : wxTreeItemId(); node.IsOk();
         node = tree->GetNextChild(root, cookie))
        expanded.push_back(tree->IsExpanded(node));
    return expanded;
}

} // namespace

TEST_F(FindInProjectWindow, TheToggleKeepsItsStateAcrossSearches)
{
    // "zorp" occurs in both files, while "zorp +" occurs only in the first line of lib/two.rb, so
    // the second search must list one file instead of two.
    m_fixtures = {{"lib/one.rb", "zorp = 1\n"}, {"lib/two.rb", "zorp += 2\nzorp\n"}};
    OpenShop();
    FindInProjectPanel* find = pane();
    frame()->ActivateNavPane("find_pane");
    find->GetSearchBox()->ChangeValue("zorp");
    ClickButton(find->GetRefreshButton());
    FindResultsWindow* results = find->GetResultsWindow();
    ASSERT_TRUE(PumpEventsUntil([&] { return find->GetExpandButton()->IsEnabled(); }, 3000));
    const std::string collapseAll = BitmapPixels(LoadResourceBitmap("collapse-all.png"));
    const std::string expandAll = BitmapPixels(LoadResourceBitmap("expand-all.png"));
    // If the two pictures were equal, the bitmap checks below could not tell the two states apart.
    ASSERT_NE(collapseAll, expandAll);
    EXPECT_EQ(BitmapPixels(find->GetExpandButton()->GetBitmap()), collapseAll);

    // Folded by a real click: picture, tooltip and every file node follow.
    ClickButton(find->GetExpandButton());
    ASSERT_TRUE(PumpEventsUntil([&] { return !find->AreResultsExpanded(); }, 3000));
    EXPECT_EQ(BitmapPixels(find->GetExpandButton()->GetBitmap()), expandAll);
    EXPECT_EQ(find->GetExpandButton()->GetToolTipText(), "Expand all results");
    EXPECT_EQ(ExpandedNodes(results->GetTree()), std::vector<bool>(2, false));

    // A new search leaves the toggle as it was: its next click unfolds.
    find->GetSearchBox()->ChangeValue("zorp +");
    ClickButton(find->GetRefreshButton());
    // Waits for the full text: the first search's summary, with 3 occurrences in 2 files, also
    // starts with "Found", so the prefix would not show that the new search is done.
    ASSERT_TRUE(PumpEventsUntil([&] { return results->GetSummaryLabel()->GetLabel() == "Found 1 occurrences in 1 files"; },
                                3000));
    EXPECT_FALSE(find->AreResultsExpanded());
    EXPECT_EQ(BitmapPixels(find->GetExpandButton()->GetBitmap()), expandAll);
    EXPECT_EQ(find->GetExpandButton()->GetToolTipText(), "Expand all results");
    ClickButton(find->GetExpandButton());
    ASSERT_TRUE(PumpEventsUntil([&] { return find->AreResultsExpanded(); }, 3000));
    EXPECT_EQ(BitmapPixels(find->GetExpandButton()->GetBitmap()), collapseAll);
    EXPECT_EQ(find->GetExpandButton()->GetToolTipText(), "Collapse all results");
    EXPECT_EQ(ExpandedNodes(results->GetTree()), std::vector<bool>(1, true));
}

// Follows Replace All through its two routes, a file that is only on disk and a file open in an
// editor, then checks that closing the project leaves the button with nothing to act on.
TEST_F(FindInProjectWindow, ReplaceAllReachesTheClosedFileAndTheOpenEditorAndNothingAfterClose)
{
    m_fixtures = {{"lib/closed.rb", "foo = 1\nkeep\nfoo.foo\n"}, {"lib/open.rb", "x = foo\n"}};
    OpenShop();
    ScriptEditor* open = frame()->OpenFileAtLine(m_dir.wfile("shop/lib/open.rb"), 1);
    ASSERT_NE(open, nullptr);
    const std::string closedPath = m_dir.file("shop/lib/closed.rb");
    const std::string openPath = m_dir.file("shop/lib/open.rb");
    // Both files are compared with these bytes after the search, and the open one again after the
    // replacement, because its change must stay in the editor.
    const std::string closedBefore = testsupport::ReadBytes(closedPath);
    const std::string openBefore = testsupport::ReadBytes(openPath);

    PressCtrlShift(open, 'r');
    ASSERT_TRUE(PumpEventsUntil([&] { return frame()->IsPaneShown("find_pane"); }, 3000));
    FindInProjectPanel* find = pane();
    ASSERT_TRUE(find->IsReplaceMode());
    find->GetSearchBox()->ChangeValue("foo");
    find->GetReplaceBox()->ChangeValue("bar");
    find->GetSearchBox()->SetFocus();
    PumpEvents(30);
    wxUIActionSimulator sim;
    sim.Char(WXK_RETURN);
    FindResultsWindow* results = find->GetResultsWindow();
    // All three conditions are needed before the click: a button still hidden or disabled would
    // swallow it, and the summary shows that the search has finished.
    ASSERT_TRUE(PumpEventsUntil([&] { return results->GetReplaceAllButton()->IsShown() &&
                                             results->GetReplaceAllButton()->IsEnabled() &&
                                             results->GetSummaryLabel()->GetLabel().StartsWith("Found"); },
                                3000));
    // The pane itself changes nothing.
    EXPECT_EQ(testsupport::ReadBytes(closedPath), closedBefore);
    EXPECT_EQ(testsupport::ReadBytes(openPath), openBefore);
    EXPECT_EQ(open->GetText(), "x = foo\n");

    ClickButton(results->GetReplaceAllButton());
    ASSERT_TRUE(PumpEventsUntil([&] { return open->GetText() == "x = bar\n"; }, 3000)) << open->GetText();
    // The closed file on disk, every occurrence of its listed lines; the
    // open file in its editor, unsaved, its disk copy as it was.
    EXPECT_EQ(testsupport::ReadBytes(closedPath), "bar = 1\nkeep\nbar.bar\n");
    EXPECT_EQ(testsupport::ReadBytes(openPath), openBefore);
    EXPECT_TRUE(open->IsModified());
    // A single undo brings the old text back, so the replacement is one step in the editor's
    // history.
    open->Undo();
    EXPECT_EQ(open->GetText(), "x = foo\n");
    // Marks the editor's text as saved, so it does not count as modified when the project is
    // closed further down.
    open->SetSavePoint();

    // Listed again, then the project closes: nothing is left to replace.
    find->GetSearchBox()->ChangeValue("bar");
    find->GetReplaceBox()->ChangeValue("baz");
    ClickButton(find->GetRefreshButton());
    ASSERT_TRUE(PumpEventsUntil([&] { return results->GetSummaryLabel()->GetLabel().StartsWith("Found"); }, 3000));
    // Taken after the first replacement, so any change from here on could only come from the click
    // made after the project is closed.
    const std::string closedAfter = testsupport::ReadBytes(closedPath);
    frame()->CloseProject();
    PumpEvents(50);
    EXPECT_TRUE(results->GetResults().empty());
    EXPECT_FALSE(results->GetReplaceAllButton()->IsEnabled() && results->GetReplaceAllButton()->IsShownOnScreen());
    // A mouse click cannot reach a hidden or disabled button, so the event is sent to its handler
    // directly: even then the file must stay as it is.
    wxCommandEvent click(wxEVT_BUTTON, results->GetReplaceAllButton()->GetId());
    click.SetEventObject(results->GetReplaceAllButton());
    results->GetReplaceAllButton()->GetEventHandler()->ProcessEvent(click);
    PumpEvents(50);
    EXPECT_EQ(testsupport::ReadBytes(closedPath), closedAfter);
}

// Find in Project ignoring case finds accented and other non-ASCII letters
// in any case, an opened hit marks what the search found by its case
// choice, and Replace All replaces exactly what was found (case folded too)
// with the replacement in the box when it is clicked.
TEST_F(FindInProjectWindow, IgnoringCaseFindsAndReplacesAnyScriptWithTheTypedReplacement)
{
    // "Ecole" without the accent is in both files as a counterexample: ignoring case must not mean
    // ignoring accents, so it is neither counted nor replaced.
    m_fixtures = {{"lib/again.rb", "ÉCOLE école Ecole\n"}, {"lib/school.rb", "École = 1\nkeep\nécole.run(ÉCOLE)\nEcole\n"}};
    OpenShop();
    wxCommandEvent command(wxEVT_MENU, 2044);
    frame()->GetEventHandler()->ProcessEvent(command);
    FindInProjectPanel* find = pane();
    ASSERT_TRUE(find->IsReplaceMode());
    FindResultsWindow* results = find->GetResultsWindow();
    // The literal is UTF-8; FromUTF8 decodes it as such whatever the current locale is.
    find->GetSearchBox()->ChangeValue(wxString::FromUTF8("école"));
    // Runs one search with case choice 0 (matching) or 1 (ignoring) and returns its summary. The
    // label is emptied first so that the wait sees the new result. A timeout is not reported here;
    // callers comparing the returned text would notice it.
    const auto search = [&](int caseChoice) {
        find->GetCaseChoice()->SetSelection(caseChoice);
        results->GetSummaryLabel()->SetLabel(wxString());
        ClickButton(find->GetRefreshButton());
        PumpEventsUntil([&] { return results->GetSummaryLabel()->GetLabel().StartsWith("Found"); }, 3000);
        return results->GetSummaryLabel()->GetLabel();
    };
    // Matching case finds it as typed; ignoring case in any case. The
    // count is of occurrences, two on a line counting two.
    EXPECT_EQ(search(0), "Found 2 occurrences in 2 files");
    // lib/again.rb gives ÉCOLE and école, lib/school.rb gives École, école and ÉCOLE, five in all.
    // Matching case leaves one école in each file, hence the two above.
    EXPECT_EQ(search(1), "Found 5 occurrences in 2 files");

    // An opened hit marks what the search finds, by its case choice.
    search(0);
    wxTreeCtrl* tree = results->GetTree();
    wxTreeItemIdValue cookie;
    const wxTreeItemId file = tree->GetFirstChild(tree->GetRootItem(), cookie);
    ASSERT_TRUE(file.IsOk());
    EXPECT_EQ(tree->GetItemText(file), "lib/again.rb");
    wxTreeItemIdValue hitCookie;
    const wxTreeItemId hit = tree->GetFirstChild(file, hitCookie);
    ASSERT_TRUE(hit.IsOk());
    // Stands in for a double click or Enter on the hit, which opens its file and makes it the
    // current editor.
    wxTreeEvent activate(wxEVT_TREE_ITEM_ACTIVATED, tree, hit);
    tree->GetEventHandler()->ProcessEvent(activate);
    auto* editor = dynamic_cast<ScriptEditor*>(frame()->GetCurrentEditor());
    ASSERT_NE(editor, nullptr);
    // Collects the marked texts by walking from one indicator boundary to the next. Positions are
    // UTF-8 bytes, É taking two: with both words marked, the runs are 0 to 6 (ÉCOLE), 6 to 7 (the
    // unmarked space) and 7 to 13 (école).
    const auto marked = [&] {
        std::vector<std::string> texts;
        for (int at = 0; at < editor->GetLength();) {
            const int end = editor->IndicatorEnd(ScriptEditor::INDICATOR_OCCURRENCE, at);
            if (editor->IndicatorValueAt(ScriptEditor::INDICATOR_OCCURRENCE, at))
                texts.push_back(ToUtf8(editor->GetTextRange(at, end)));
            // A boundary that does not lie beyond the current position would keep the loop in
            // place for ever, so the walk stops there.
            if (end <= at)
                break;
            at = end;
        }
        return texts;
    };
    EXPECT_EQ(marked(), std::vector<std::string>{"école"});
    search(1);
    ASSERT_TRUE(tree->GetFirstChild(tree->GetRootItem(), cookie).IsOk());
    // The items are fetched anew, because file and hit belong to the previous search's list and
    // may no longer exist.
    const wxTreeItemId again = tree->GetFirstChild(tree->GetFirstChild(tree->GetRootItem(), cookie), hitCookie);
    wxTreeEvent activateAgain(wxEVT_TREE_ITEM_ACTIVATED, tree, again);
    tree->GetEventHandler()->ProcessEvent(activateAgain);
    EXPECT_EQ(marked(), (std::vector<std::string>{"ÉCOLE", "école"}));

    // The replacement typed after the search is the one used.
    find->GetReplaceBox()->SetFocus();
    PumpEventsUntil([&] { return wxWindow::FindFocus() == find->GetReplaceBox(); }, 2000);
    wxUIActionSimulator keys;
    // Typed only now, after the last search, when the box was still empty: a replacement
    // remembered from that search would delete the words instead.
    keys.Text("school");
    ASSERT_TRUE(PumpEventsUntil([&] { return find->GetReplaceText() == "school"; }, 3000));
    const std::string path = m_dir.file("shop/lib/school.rb");
    ClickButton(results->GetReplaceAllButton());
    // rfind with position 0 tests whether the file starts with "school". Asking for "keep" from
    // the second line as well avoids accepting a file of which only the beginning has been
    // written.
    ASSERT_TRUE(PumpEventsUntil([&] { return testsupport::ReadBytes(path).find("keep") != std::string::npos &&
                                             testsupport::ReadBytes(path).rfind("school", 0) == 0; },
                                3000))
        << testsupport::ReadBytes(path);
    // All three spellings with the accent become the typed text exactly, without taking over their
    // capitals, and the plain "Ecole" stays.
    EXPECT_EQ(testsupport::ReadBytes(path), "school = 1\nkeep\nschool.run(school)\nEcole\n");
    // The open file changes in its editor.
    EXPECT_EQ(ToUtf8(editor->GetText()), "school school Ecole\n");
}
