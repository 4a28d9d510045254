// The git pane in a real main window: rows and check marks, the context
// menus by status, their commands, the commit button and Close Project,
// driven by real clicks and keys; results read back with the git command line.
#include "MainFrame.h"
#include "helpers/git/GitStatus.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "settings/AppConfig.h"
#include "support/FileFixtures.h"
#include "support/GitFixtures.h"
#include "support/GuiTestSupport.h"
#include "support/LogCapture.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"
#include "views/dialogs/ScmDiffDialog.h"
#include "views/panes/NavToolBar.h"
#include "views/panes/ProjectPanel.h"
#include "views/editor/ScriptEditor.h"
#include "views/panes/SourceControlPanel.h"
#include "executors/RunProcesses.h"
#include "helpers/git/GitTransfers.h"
#include "support/StallMeter.h"

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/evtloop.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <set>
#include <csignal>
#include <sstream>

using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;

namespace {

// Runs git in the folder and returns what it prints. Names come as plain bytes because quoting is
// switched off, and error output is dropped, so a failed command shows up as missing text. The
// folder is put between single quotes and must not contain one.
std::string GitOut(const std::string& dir, const std::string& args)
{
    return testsupport::RunCommand("cd '" + dir + "' && git -c core.quotepath=off " + args + " 2>/dev/null");
}

// Splits text into a set of lines, so that tests compare what is listed and not in which order.
// Blank lines are left out and equal lines count once.
std::set<std::string> Lines(const std::string& text)
{
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.insert(line);
    return lines;
}

// Turns a menu into a list of its labels that can be compared at once, with "-" for a separator.
// GetItemLabelText leaves out mnemonics and accelerators.
std::vector<wxString> Labels(const wxMenu& menu)
{
    std::vector<wxString> labels;
    for (const wxMenuItem* item : menu.GetMenuItems())
        labels.push_back(item->IsSeparator() ? wxString("-") : item->GetItemLabelText());
    return labels;
}

// A generated project whose files are committed; the repository is the
// project folder, or its parent with `repositoryAbove`.
class SourceControlPane : public ::testing::Test {
protected:
    // Writes a project, commits it and opens it, so that a test starts with a clean work tree. The
    // commit has to come before OpenProject, since the tests count what changes afterwards. An
    // ASSERT in here ends this helper and not the calling test.
    void OpenShop(bool repositoryAbove = false)
    {
        // Git runs in m_repo and file paths are built from m_shop. The two differ only when the
        // repository lies above the project, and InRepo then adds the folder between them.
        m_repo = repositoryAbove ? m_dir.path() : m_dir.file("shop");
        m_shop = m_dir.file("shop");
        const wxString tpr = m_dir.wfile("shop/shop.tpr");
        testsupport::MakeDirs(m_shop);
        wxString error;
        ASSERT_TRUE(CreateNewProject("Shop", tpr, "Selenium", "RSpec", "http://localhost/", 1, false, false, &error))
            << ToUtf8(error);
        testsupport::WriteFixture(m_dir, "shop/spec/login_spec.rb", "login\n");
        testsupport::WriteFixture(m_dir, "shop/spec/cart_spec.rb", "cart\n");
        testsupport::WriteFixture(m_dir, "shop/spec/gone_spec.rb", "gone\n");
        testsupport::WriteFixture(m_dir, "shop/spec/both_spec.rb", "both\n");
        Git("init -q -b master .");
        Git("config user.name Tester");
        Git("config user.email tester@example.com");
        Git("add -A");
        Git("commit -q -m base");
        // Files of an earlier session are not to be opened again, so the editors a test finds are
        // those it opened itself.
        frame()->GetConfig()->openRecentProjectFilesOnLoadingProject = false;
        frame()->SetSize(1400, 1000);
        frame()->OpenProject(tpr);
        ASSERT_NE(frame()->GetProject(), nullptr);
        ASSERT_NE(frame()->GetProject()->GetRepository(), nullptr);
        frame()->Raise();
        PumpEvents(100);
    }
    // The watcher hooks into the running loop, as on the program's first
    // loop start.
    void WatchProject()
    {
        // The loop is active for the length of this block only. A watcher needs an active event
        // loop to attach to, and a test body does not run inside one.
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        frame()->StartWatchingProject();
    }
    // A failed command is reported with its arguments, but the ASSERT returns from this helper
    // only and the test goes on.
    void Git(const std::string& args) { ASSERT_TRUE(testsupport::RunGit(m_repo, args)) << args; }
    // The path of a project file as the repository lists it.
    std::string InRepo(const std::string& name) const
    {
        return m_repo == m_shop ? name : "shop/" + name;
    }
    // One change of every kind the pane shows.
    void MakeChanges()
    {
        testsupport::WriteBytes(m_shop + "/spec/login_spec.rb", "login changed\n");  // M
        testsupport::WriteBytes(m_shop + "/spec/fresh_spec.rb", "new\n");              // ?
        testsupport::WriteBytes(m_shop + "/spec/added_spec.rb", "added\n");          // A
        Git("add " + InRepo("spec/added_spec.rb"));
        // The file is written, staged and written again. The index then differs from HEAD and the
        // work tree from the index, which gives the two letters. For added_spec.rb, without the
        // second write, it is a single A.
        testsupport::WriteBytes(m_shop + "/spec/staged_spec.rb", "staged\n");        // AM
        Git("add " + InRepo("spec/staged_spec.rb"));
        testsupport::WriteBytes(m_shop + "/spec/staged_spec.rb", "staged, changed\n");
        // The same three steps on a file that is already committed give M in both places.
        testsupport::WriteBytes(m_shop + "/spec/both_spec.rb", "both, staged\n");   // MM
        Git("add " + InRepo("spec/both_spec.rb"));
        testsupport::WriteBytes(m_shop + "/spec/both_spec.rb", "both, changed\n");
        std::remove((m_shop + "/spec/gone_spec.rb").c_str());                        // D
    }
    void ShowPane()
    {
        frame()->ActivateNavPane("source_control_pane");
        // The result is not checked here. A pane that failed to appear is left to the checks of
        // the calling test.
        PumpEventsUntil([&] { return frame()->IsPaneShown("source_control_pane"); }, 2000);
        PumpEvents(150);
        WaitForStatus();
    }
    // The status is read on a worker: wait until its rows are shown.
    void WaitForStatus()
    {
        ASSERT_TRUE(PumpEventsUntil([&] { return !pane()->IsReadingStatus(); }, 20000));
        PumpEvents(30);
    }
    void TearDown() override
    {
        // TearDown runs while the members still exist. The project is closed with the box
        // recorder, the window and the folder all in place. After that the recorder goes first,
        // then the window, then the folder.
        if (frame()->GetProject())
            frame()->CloseProject();
    }

    MainFrame* frame() const { return m_window.frame(); }
    SourceControlPanel* pane() const { return frame()->GetSourceControlPanel(); }
    CheckImageListBox* list() const { return pane()->GetFileList(); }
    // Finds a row by its label and gives -1 if there is none. Row numbers change when the list is
    // read again, so tests look a row up anew after a command.
    int Row(const wxString& label) const
    {
        for (size_t i = 0; i < list()->GetItemCount(); ++i)
            if (list()->GetItemLabel(i) == label)
                return static_cast<int>(i);
        return -1;
    }
    // Gives the screen centre of a row, allowing for scrolling. With row 10 at the top, row 12
    // starts two row heights below the list's upper edge. The row must be in view, since a row
    // above it would give a negative position.
    wxPoint RowPoint(int row) const
    {
        const int h = list()->GetRowHeight();
        const int first = static_cast<int>(list()->GetVisibleRowsBegin());
        return testsupport::ScreenCentre(list(), wxRect(0, (row - first) * h, list()->GetClientSize().x, h));
    }
    void Click(const wxPoint& at, int button = wxMOUSE_BTN_LEFT)
    {
        // The pointer is moved and events are run before the button is pressed, so the list has
        // handled the movement when the click arrives. The pump after the click lets the list act
        // on it.
        wxUIActionSimulator sim;
        sim.MouseMove(at);
        PumpEvents(60);
        sim.MouseClick(button);
        PumpEvents(150);
    }
    // Right-clicks at the point and records the menu that opens, then
    // picks its nth item by keys (0: closes it with Escape).
    std::vector<wxString> RightClick(const wxPoint& at, int nth = 0)
    {
        // Collected by the handler below. It stays empty if no popup opens, which is how a test
        // sees that an empty list has no menu.
        std::vector<wxString> shown;
        auto record = [&](wxMenuEvent& event) {
            if (event.GetMenu() && event.IsPopup())
                shown = Labels(*event.GetMenu());
            event.Skip();
        };
        // Both the recorder and the later key input must be in place before the click. An open
        // popup holds up the code that opened it until it is closed, so nothing placed after the
        // click could pick an item.
        frame()->Bind(wxEVT_MENU_OPEN, record);
        testsupport::MenuOpenWatcher opened;
        testsupport::LaterInput keys([&] { return opened.Opened(); }, 150, [nth] {
            wxUIActionSimulator sim;
            if (nth == 0) {
                sim.Char(WXK_ESCAPE);
                return;
            }
            // The number counts the items that can be picked, not the separators. In "Diff File,
            // Revert File, -, Open" three presses of Down reach Open.
            for (int i = 0; i < nth; ++i)
                sim.Char(WXK_DOWN);
            sim.Char(WXK_RETURN);
        });
        Click(at, wxMOUSE_BTN_RIGHT);
        // The wait ends after four seconds if the keys were not sent, so a menu that does not open
        // cannot hang the test.
        PumpEventsUntil([&] { return keys.Done(); }, 4000);
        PumpEvents(200);
        // The handler refers to local variables of this call and must be gone before they are.
        frame()->Unbind(wxEVT_MENU_OPEN, record);
        // A menu command may have started a new listing. Its rows are awaited here, so callers can
        // check the list straight away.
        WaitForStatus();
        return shown;
    }
    // The diff window a Diff File opened, once it shows.
    ScmDiffDialog* ShownDiff()
    {
        // The dialog is looked for by type among the top-level windows for up to three seconds.
        // The tests check the result for null and destroy the dialog themselves.
        ScmDiffDialog* diff = nullptr;
        PumpEventsUntil([&] {
            for (wxWindow* w : wxTopLevelWindows)
                if ((diff = dynamic_cast<ScmDiffDialog*>(w)) && w->IsShown())
                    return true;
            return false;
        }, 3000);
        return diff;
    }
    void TypeMessage(const wxString& text)
    {
        // Simulated keys go to whatever has the focus, so typing has to wait until the message box
        // has it. SelectAll makes the new text replace what is there, and the last wait lets the
        // typed keys arrive.
        pane()->GetMessageBox()->SetFocus();
        PumpEventsUntil([&] { return wxWindow::FindFocus() == pane()->GetMessageBox(); }, 2000);
        pane()->GetMessageBox()->SelectAll();
        wxUIActionSimulator sim;
        sim.Text(text.utf8_str());
        PumpEventsUntil([&] { return pane()->GetMessageBox()->GetValue() == text; }, 3000);
    }
    void ClickCommit()
    {
        // The commit runs on a worker and is followed by a listing, so the click is not complete
        // until the pane has stopped reading.
        testsupport::ClickOn(pane()->GetCommitButton());
        WaitForStatus();
    }

    testsupport::TempDir m_dir;
    testsupport::MainWindowFixture m_window;
    testsupport::ModalBoxRecorder m_boxes;
    std::string m_repo, m_shop;
};

} // namespace

TEST_F(SourceControlPane, FirstShowListsEveryChangeCheckedWithItsIcon)
{
    OpenShop();
    MakeChanges();
    // Opening the project does not list the changes in the pane yet. The reading is left pending
    // until the pane is shown, and the check below sees it done.
    ASSERT_TRUE(pane()->IsStatusPending());
    ShowPane();
    EXPECT_FALSE(pane()->IsStatusPending());
    // The test repository has no remote, and the pane shows neither of the two transfer buttons
    // for it.
    EXPECT_FALSE(pane()->GetPullButton()->IsShown());
    EXPECT_FALSE(pane()->GetPushButton()->IsShown());

    std::set<std::string> dump = Lines(ToUtf8(pane()->DumpStatusItems()));
    // A dumped row is the check mark, the status letters and the path, separated by commas. The
    // first listing of a project ticks its rows.
    EXPECT_EQ(dump, (std::set<std::string>{"true,M,spec/login_spec.rb", "true,?,spec/fresh_spec.rb",
                                           "true,A,spec/added_spec.rb", "true,AM,spec/staged_spec.rb",
                                           "true,MM,spec/both_spec.rb", "true,D,spec/gone_spec.rb"}));
    const std::map<wxString, wxString> icons = {{"M", "git_modified.png"}, {"A", "git_add.png"},
                                                {"D", "git_deleted.png"},  {"?", "git_unknown.png"},
                                                {"AM", "git_unknown.png"}, {"MM", "git_unknown.png"}};
    // The lookup with at throws for a status that is not in the table, so an unexpected letter
    // cannot pass unnoticed. The two-letter states share the icon of an unknown file.
    for (size_t i = 0; i < list()->GetItemCount(); ++i)
        EXPECT_EQ(list()->GetItem(i).icon, icons.at(list()->GetItem(i).value)) << list()->GetItemLabel(i);
    // No change made above leads to these two states, so their icons are asked for directly.
    for (const auto& [status, icon] : std::map<wxString, wxString>{{"!", "git_conflicts.png"}, {"L", "git_lost.png"}})
        EXPECT_EQ(SourceControlPanel::GetGitStatusIcon(status), icon);

    // Each click toggles the row; two clicks restore it.
    const int row = Row("spec/fresh_spec.rb");
    ASSERT_GE(row, 0);
    Click(RowPoint(row));
    EXPECT_FALSE(list()->GetItem(row).checked);
    // A left click changes the mark without selecting the row. Rows are selected by the context
    // menu only, as its test shows.
    EXPECT_EQ(list()->GetSelection(), wxNOT_FOUND);
    Click(RowPoint(row));
    EXPECT_TRUE(list()->GetItem(row).checked);
    EXPECT_EQ(list()->GetSelection(), wxNOT_FOUND);
}

// Opening a project, Tools > Refresh Project, the tree's refresh button and
// showing the pane list the status on workers: the window's thread never
// reads it, and the tree and the rows still show every change.
TEST_F(SourceControlPane, NoWayOfListingReadsTheStatusOnTheWindowThread)
{
    // The counter is made before the project is opened, so it also sees the reading that opening
    // starts. The check at the end then covers the whole test.
    testsupport::StatusReadThreads reads;
    // The repository lies one folder above the project here, so the paths in the pane start with
    // "shop/".
    OpenShop(true);
    WaitForStatus();
    EXPECT_GE(reads.Reads(), 1);
    MakeChanges();
    ProjectPanel* tree = frame()->GetProjectPanel();
    ASSERT_NE(tree, nullptr);
    const wxString login = FromUtf8(m_shop + "/spec/login_spec.rb");
    wxCommandEvent refreshProject(wxEVT_MENU, 3010);
    frame()->ProcessWindowEvent(refreshProject);
    WaitForStatus();
    ASSERT_TRUE(PumpEventsUntil([&] { return !tree->IsColouring(); }));
    // This is the colour of a modified file in the tree. The wait above is needed because the
    // colours are filled in after the refresh has returned.
    EXPECT_EQ(tree->GetTree()->GetItemTextColour(tree->GetNode(login)), wxColour(0x03, 0x09, 0xEE));
    testsupport::WriteBytes(m_shop + "/spec/cart_spec.rb", "cart changed\n");
    wxCommandEvent refreshTree;
    tree->OnRefresh(refreshTree);
    ASSERT_TRUE(PumpEventsUntil([&] { return !tree->IsColouring(); }));
    EXPECT_EQ(tree->GetTree()->GetItemTextColour(tree->GetNode(FromUtf8(m_shop + "/spec/cart_spec.rb"))),
              wxColour(0x03, 0x09, 0xEE));
    ShowPane();
    EXPECT_EQ(Lines(ToUtf8(pane()->DumpStatusItems())).count("true,M,shop/spec/cart_spec.rb"), 1u);
    // The count above shows that the status was read, so zero here means it was read elsewhere and
    // not that nothing happened.
    EXPECT_EQ(reads.OnWindowThread(), 0);
}

TEST_F(SourceControlPane, TheContextMenuFollowsTheRowsStatus)
{
    OpenShop();
    MakeChanges();
    ShowPane();
    // Deleted files and those with two status letters get nothing but Open. The separator stays in
    // front of it although no command comes before.
    const std::vector<wxString> tail = {"-", "Open"};
    const struct {
        const char* label;
        std::vector<wxString> items;
    } cases[] = {
        {"spec/fresh_spec.rb", {"Add File", "-", "Open"}},
        {"spec/login_spec.rb", {"Diff File", "Revert File", "-", "Open"}},
        {"spec/added_spec.rb", {"Undo Add", "-", "Open"}},
        {"spec/both_spec.rb", tail},
        {"spec/staged_spec.rb", tail},
        {"spec/gone_spec.rb", tail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const int row = Row(c.label);
        ASSERT_GE(row, 0);
        // RightClick is called without an item, so it records the menu and closes it with Escape.
        // None of the commands runs, and the rows stay the same for the next case.
        EXPECT_EQ(RightClick(RowPoint(row)), c.items);
        EXPECT_EQ(pane()->GetContextRow(), row);
        // Unlike a left click, the right click selects its row, which shows the user what the menu
        // belongs to.
        EXPECT_EQ(list()->GetSelection(), row);
    }
    // The menu stays on its row: a click on that row does not toggle it.
    const int kept = Row("spec/gone_spec.rb");
    Click(RowPoint(kept));
    EXPECT_TRUE(list()->GetItem(kept).checked);

    // Below the last row: the last row's menu.
    const int last = static_cast<int>(list()->GetItemCount()) - 1;
    // The point is the middle of the space where one more row would be. With six rows it lies 6.5
    // row heights down.
    const wxPoint below = list()->ClientToScreen(
        wxPoint(list()->GetClientSize().x / 2, list()->GetRowHeight() * (last + 1) + list()->GetRowHeight() / 2));
    // That empty space must fit into the visible list, otherwise the click would land outside it.
    ASSERT_LT(list()->GetRowHeight() * (last + 2), list()->GetClientSize().y);
    RightClick(below);
    EXPECT_EQ(pane()->GetContextRow(), last);
}

TEST_F(SourceControlPane, RightPressAfterScrollingNamesTheRowUnderThePointer)
{
    OpenShop();
    // Two-digit numbers keep the names in order when sorted as text, so row 12 is f12_spec.rb and
    // a wrong row is easy to tell. The 90 rows make the list long enough to scroll.
    for (int i = 0; i < 90; ++i)
        testsupport::WriteBytes(m_shop + wxString::Format("/spec/f%02d_spec.rb", i).ToStdString(), "x\n");
    ShowPane();
    ASSERT_EQ(list()->GetItemCount(), 90u);
    list()->ScrollToRow(10);
    PumpEvents(100);
    // The scroll position has to be exact, since RowPoint works from it: row 12 is now the third
    // visible row. Code that ignored scrolling would name row 2.
    ASSERT_EQ(list()->GetVisibleRowsBegin(), 10u);
    EXPECT_EQ(RightClick(RowPoint(12)), (std::vector<wxString>{"Add File", "-", "Open"}));
    EXPECT_EQ(pane()->GetContextRow(), 12);
    EXPECT_EQ(list()->GetItemLabel(12), "spec/f12_spec.rb");

    // An empty list shows no menu.
    pane()->Clear();
    PumpEvents(50);
    EXPECT_TRUE(RightClick(RowPoint(0)).empty());
}

TEST_F(SourceControlPane, MenuCommandsChangeTheRepositoryAndTheList)
{
    OpenShop();
    // The name is also a git pattern that matches 1.rb. A command that handed it to git
    // unprotected would act on both files, which is what the checks below look for.
    testsupport::WriteBytes(m_shop + "/[12].rb", "new\n");
    testsupport::WriteBytes(m_shop + "/1.rb", "one\n");
    Git("add 1.rb");
    Git("commit -q -m one");
    testsupport::WriteBytes(m_shop + "/1.rb", "uno\n");
    testsupport::WriteBytes(m_shop + "/spec/added_spec.rb", "added\n");
    Git("add spec/added_spec.rb");
    ShowPane();

    RightClick(RowPoint(Row("[12].rb")), 1); // Add File
    // The modified 1.rb must not be staged, though the added name matches it as a pattern.
    EXPECT_EQ(Lines(GitOut(m_repo, "diff --cached --name-only")),
              (std::set<std::string>{"[12].rb", "spec/added_spec.rb"}));
    EXPECT_EQ(pane()->GetStatusLabel()->GetLabel(), "1 file added");
    EXPECT_GE(Row("[12].rb"), 0);
    EXPECT_EQ(list()->GetItem(Row("[12].rb")).value, "A");
    // The selection made by the right click is gone once the command has finished and the list has
    // been read again.
    EXPECT_EQ(list()->GetSelection(), wxNOT_FOUND);

    RightClick(RowPoint(Row("spec/added_spec.rb")), 1); // Undo Add
    // Undo Add takes only its own file out of the index. The one staged just before stays in.
    EXPECT_EQ(Lines(GitOut(m_repo, "diff --cached --name-only")), std::set<std::string>{"[12].rb"});
    EXPECT_EQ(pane()->GetStatusLabel()->GetLabel(), "1 file un-added");
    EXPECT_EQ(list()->GetItem(Row("spec/added_spec.rb")).value, "?");

    // Diff File opens the patch in a window of its own, not modal.
    const wxString expected = FromUtf8(GitOut(m_repo, "diff --no-color -- 1.rb"));
    // For a modified row the first item is Diff File. The expected patch was read from git before
    // the click and is compared as a whole.
    RightClick(RowPoint(Row("1.rb")), 1);
    ScmDiffDialog* diff = ShownDiff();
    ASSERT_NE(diff, nullptr);
    EXPECT_FALSE(diff->IsModal());
    EXPECT_EQ(diff->GetCaptionLine()->GetLabel(), "1.rb");
    EXPECT_EQ(diff->GetDiffView()->GetText(), expected);
    diff->Destroy();
    PumpEvents(50);

    RightClick(RowPoint(Row("1.rb")), 2); // Revert File
    EXPECT_EQ(testsupport::ReadBytes(m_shop + "/1.rb"), "one\n");
    EXPECT_EQ(pane()->GetStatusLabel()->GetLabel(), "1 file reverted");
    EXPECT_EQ(Row("1.rb"), -1);
    // Reverting 1.rb must leave the file whose name matches it as a pattern as it was.
    EXPECT_EQ(testsupport::ReadBytes(m_shop + "/[12].rb"), "new\n");
}

TEST_F(SourceControlPane, OpenFindsTheFileWhereverTheRepositoryStarts)
{
    for (bool above : {false, true}) {
        SCOPED_TRACE(above ? "repository above the project" : "repository at the project");
        if (frame()->GetProject())
            frame()->CloseProject();
        // In the first pass the repository lies inside the shop folder and in the second beside
        // it. Removing both places keeps one pass from finding the other's repository.
        testsupport::RemoveTree(m_dir.file("shop"));
        testsupport::RemoveTree(m_dir.file(".git"));
        OpenShop(above);
        testsupport::WriteBytes(m_shop + "/spec/login_spec.rb", "login changed\n");
        frame()->GetSourceControlPanel()->RefreshStatus();
        WaitForStatus();
        // The list names files as the repository does. The label is "spec/login_spec.rb" in the
        // first pass and "shop/spec/login_spec.rb" in the second.
        const int row = Row(FromUtf8(InRepo("spec/login_spec.rb")));
        ASSERT_GE(row, 0);
        ShowPane();
        RightClick(RowPoint(row), 3); // Diff, Revert, Open
        ScriptEditor* editor = frame()->GetCurrentEditor();
        ASSERT_NE(editor, nullptr);
        // Both labels must lead to the same file, so Open has to start from the repository's
        // folder and not from the project's.
        EXPECT_EQ(editor->GetFilePath(), FromUtf8(m_shop + "/spec/login_spec.rb"));
        EXPECT_EQ(testsupport::ReadBytes(m_shop + "/spec/login_spec.rb"), "login changed\n");
    }
}

TEST_F(SourceControlPane, CommitTakesTheCheckedRows)
{
    OpenShop();
    testsupport::WriteBytes(m_shop + "/spec/login_spec.rb", "login changed\n");
    testsupport::WriteBytes(m_shop + "/spec/cart_spec.rb", "cart changed\n");
    testsupport::WriteBytes(m_shop + "/spec/fresh_spec.rb", "new\n");
    ShowPane();
    ASSERT_EQ(list()->GetItemCount(), 3u);
    // The current commit is kept to show that a refused commit has not moved HEAD.
    const std::string base = GitOut(m_repo, "rev-parse HEAD");

    // No message: a warning, and the repository is not touched.
    ClickCommit();
    ASSERT_EQ(m_boxes.boxes().size(), 1u);
    EXPECT_EQ(m_boxes.boxes()[0].message, "Commit message cannot be empty!");
    EXPECT_EQ(m_boxes.boxes()[0].caption, "Warning");
    EXPECT_EQ(GitOut(m_repo, "rev-parse HEAD"), base);
    EXPECT_TRUE(pane()->GetCommitButton()->IsEnabled());

    // One of three rows.
    Click(RowPoint(Row("spec/login_spec.rb")));
    // Two of the three rows are now unticked, which leaves cart_spec.rb as the only one to commit.
    Click(RowPoint(Row("spec/fresh_spec.rb")));
    // The literal is split after the byte BC because the f that follows is a hexadecimal digit. In
    // one piece the escape would take it in as well.
    const wxString message = wxString::FromUTF8("Pr\xC3\xBC" "fung \xE2\x9C\x93");
    // The simulator types ASCII only: the message arrives as a paste would.
    pane()->GetMessageBox()->SetValue(message);
    ClickCommit();
    EXPECT_EQ(m_boxes.boxes().size(), 1u);
    // The empty format drops the commit's header, so git prints the file names alone.
    EXPECT_EQ(Lines(GitOut(m_repo, "show --name-only --format= HEAD")), std::set<std::string>{"spec/cart_spec.rb"});
    EXPECT_EQ(GitOut(m_repo, "log -1 --format=%s"), ToUtf8(message) + "\n");
    EXPECT_EQ(pane()->GetStatusLabel()->GetLabel(), "1 files Commited OK");
    // A successful commit empties the message box. A failed one keeps the text, as another test
    // checks.
    EXPECT_EQ(pane()->GetMessageBox()->GetValue(), "");
    EXPECT_EQ(list()->GetItemCount(), 2u);

    // Every row, a deletion among them: it arrives unticked, as every row
    // new to the list, and the user ticks it.
    std::remove((m_shop + "/spec/gone_spec.rb").c_str());
    pane()->RefreshStatus();
    WaitForStatus();
    // The committed row is gone and the deletion is new, so two old rows and one new one make
    // three.
    ASSERT_EQ(list()->GetItemCount(), 3u);
    EXPECT_FALSE(list()->GetItem(Row("spec/gone_spec.rb")).checked);
    for (size_t i = 0; i < list()->GetItemCount(); ++i)
        if (!list()->GetItem(i).checked)
            Click(RowPoint(static_cast<int>(i)));
    TypeMessage("all");
    ClickCommit();
    EXPECT_EQ(GitOut(m_repo, "status --porcelain -uall"), "");
    EXPECT_EQ(pane()->GetStatusLabel()->GetLabel(), "3 files Commited OK");
    EXPECT_TRUE(list()->IsEmpty());
}

TEST_F(SourceControlPane, ARowStagedFromOutsideButUncheckedStaysOutOfTheCommit)
{
    OpenShop();
    testsupport::WriteBytes(m_shop + "/spec/login_spec.rb", "login changed\n");
    testsupport::WriteBytes(m_shop + "/spec/cart_spec.rb", "cart changed\n");
    Git("add spec/cart_spec.rb");
    ShowPane();
    // A staged change and an unstaged one look the same in the list. The mark alone tells what
    // will be committed.
    ASSERT_EQ(Lines(ToUtf8(pane()->DumpStatusItems())),
              (std::set<std::string>{"true,M,spec/login_spec.rb", "true,M,spec/cart_spec.rb"}));

    Click(RowPoint(Row("spec/cart_spec.rb")));
    ASSERT_FALSE(list()->GetItem(Row("spec/cart_spec.rb")).checked);
    TypeMessage("login only");
    ClickCommit();
    EXPECT_TRUE(m_boxes.boxes().empty());
    EXPECT_EQ(Lines(GitOut(m_repo, "show --name-only --format= HEAD")), std::set<std::string>{"spec/login_spec.rb"});
    // HEAD still has the first content of the unticked file, although its change had been staged
    // before the commit.
    EXPECT_EQ(GitOut(m_repo, "show HEAD:spec/cart_spec.rb"), "cart\n");
    // The M stands in the first column, which is git's column for the index. The file stays staged
    // just as the terminal had left it.
    EXPECT_EQ(Lines(GitOut(m_repo, "status --porcelain")), std::set<std::string>{"M  spec/cart_spec.rb"});
    ASSERT_EQ(list()->GetItemCount(), 1u);
    EXPECT_EQ(list()->GetItemLabel(0), "spec/cart_spec.rb");
}

TEST_F(SourceControlPane, AFailedCommitShowsWhyAndKeepsTheMessage)
{
    OpenShop();
    testsupport::WriteBytes(m_shop + "/spec/login_spec.rb", "login changed\n");
    ShowPane();
    // Git takes this file as a sign that another process is writing the index and refuses to
    // change it. It is made after the listing, so only the commit runs into it.
    testsupport::WriteBytes(m_repo + "/.git/index.lock", "");
    const std::string base = GitOut(m_repo, "rev-parse HEAD");
    TypeMessage("blocked");
    ClickCommit();
    // The lock is removed before the checks, so that nothing after the commit is held up by it.
    std::remove((m_repo + "/.git/index.lock").c_str());
    ASSERT_EQ(m_boxes.boxes().size(), 1u);
    EXPECT_TRUE(m_boxes.boxes()[0].message.StartsWith("Commit failed with error: ")) << m_boxes.boxes()[0].message;
    EXPECT_TRUE(m_boxes.boxes()[0].message.EndsWith(", please try commit from command line"));
    EXPECT_EQ(m_boxes.boxes()[0].caption, "Warning");
    EXPECT_EQ(GitOut(m_repo, "rev-parse HEAD"), base);
    // The message stays, so the user can try again without typing it a second time.
    EXPECT_EQ(pane()->GetMessageBox()->GetValue(), "blocked");
    EXPECT_EQ(list()->GetItemCount(), 1u);
}

TEST_F(SourceControlPane, CloseProjectEmptiesThePane)
{
    OpenShop();
    testsupport::WriteBytes(m_shop + "/spec/login_spec.rb", "login changed\n");
    ShowPane();
    TypeMessage("left over");
    ASSERT_EQ(list()->GetItemCount(), 1u);
    frame()->CloseProject();
    EXPECT_TRUE(list()->IsEmpty());
    // A message written for one project must not turn up in the next one's commit.
    EXPECT_EQ(pane()->GetMessageBox()->GetValue(), "");

    ShowPane();
    // A message is typed so that the warning about an empty message does not come first. What is
    // left to complain about is the missing selection.
    TypeMessage("nothing");
    ClickCommit();
    ASSERT_EQ(m_boxes.boxes().size(), 1u);
    EXPECT_EQ(m_boxes.boxes()[0].message, "No files selected for commit");
    EXPECT_EQ(m_boxes.boxes()[0].caption, "Information");
    // Refresh without a project keeps the list as it is.
    testsupport::ClickOn(pane()->GetRefreshButton());
    EXPECT_TRUE(list()->IsEmpty());
    EXPECT_TRUE(pane()->GetStatusLabel()->GetLabel().StartsWith("Status: "));
}

TEST_F(SourceControlPane, CommandsThatDoNotComeFromItsMenuAreLoggedAndIgnored)
{
    OpenShop();
    testsupport::WriteBytes(m_shop + "/spec/login_spec.rb", "login changed\n");
    ShowPane();
    RightClick(RowPoint(Row("spec/login_spec.rb"))); // the context row, menu dismissed
    // The dismissed menu leaves its row behind as the context row. A handler that took the
    // commands below seriously would have a file to act on.
    ASSERT_EQ(pane()->GetContextRow(), Row("spec/login_spec.rb"));

    testsupport::LogCapture log;
    wxCommandEvent notFromMenu(wxEVT_MENU, 8813);
    // The event names the pane as its source where the handler expects a menu, so it is refused
    // for where it comes from.
    notFromMenu.SetEventObject(pane());
    pane()->ProcessWindowEvent(notFromMenu);
    wxMenu menu;
    wxCommandEvent unknown(wxEVT_MENU, 8812);
    // This event does come from a menu, but its id is none of the pane's commands. It passes the
    // first check and is refused by the second, hence the two different log lines.
    unknown.SetEventObject(&menu);
    pane()->ProcessWindowEvent(unknown);

    EXPECT_EQ(testsupport::ReadBytes(m_shop + "/spec/login_spec.rb"), "login changed\n");
    EXPECT_NE(log.Text().Find("SourceControl:OnContextMenuSelected: Invalid event object"), wxNOT_FOUND);
    EXPECT_NE(log.Text().Find("SourceControl:OnContextMenuSelected: Invalid command"), wxNOT_FOUND);
    EXPECT_EQ(list()->GetItemCount(), 1u);
}

TEST_F(SourceControlPane, CommitTakesTheShownRowsAloneAndAnotherProjectIsListedWhenShown)
{
    OpenShop();
    // The later rows are to arrive by themselves, so the watcher has to run before they are
    // written.
    WatchProject();
    testsupport::WriteBytes(m_shop + "/spec/login_spec.rb", "login changed\n");
    ShowPane();
    ASSERT_EQ(Lines(ToUtf8(pane()->DumpStatusItems())), std::set<std::string>{"true,M,spec/login_spec.rb"});

    // Written by another program while the pane is shown: the file-change
    // pass lists them, unchecked, and the commit leaves them alone.
    testsupport::WriteBytes(m_shop + "/spec/b_spec.rb", "b\n");
    testsupport::WriteBytes(m_shop + "/.env", "PASSWORD=hunter2\n");
    EXPECT_TRUE(PumpEventsUntil([&] { return list()->GetItemCount() == 3; }, 8000));
    WaitForStatus();
    EXPECT_EQ(Lines(ToUtf8(pane()->DumpStatusItems())),
              (std::set<std::string>{"true,M,spec/login_spec.rb", "false,?,spec/b_spec.rb", "false,?,.env"}));
    TypeMessage("login only");
    ClickCommit();
    EXPECT_TRUE(m_boxes.boxes().empty());
    EXPECT_EQ(Lines(GitOut(m_repo, "show --name-only --format= HEAD")), std::set<std::string>{"spec/login_spec.rb"});
    // Both files are still untracked after the commit, so being listed without a tick kept them
    // out of it.
    EXPECT_EQ(Lines(GitOut(m_repo, "status --porcelain")), (std::set<std::string>{"?? .env", "?? spec/b_spec.rb"}));
    EXPECT_EQ(pane()->GetStatusLabel()->GetLabel(), "1 files Commited OK");

    // Another project with a change: its row is there when the pane's tool
    // shows the pane, without Refresh.
    const std::string other = m_dir.file("other");
    testsupport::MakeDirs(other);
    wxString error;
    const wxString tpr = m_dir.wfile("other/other.tpr");
    ASSERT_TRUE(CreateNewProject("Other", tpr, "Selenium", "RSpec", "http://localhost/", 1, false, false, &error))
        << ToUtf8(error);
    ASSERT_TRUE(testsupport::RunGit(other, "init -q -b master ."));
    ASSERT_TRUE(testsupport::RunGit(other, "add -A"));
    ASSERT_TRUE(testsupport::RunGit(other, "commit -q -m base"));
    // One more line feed makes the project file differ from its commit and gives the second
    // project exactly one row.
    testsupport::WriteBytes(other + "/other.tpr", testsupport::ReadBytes(other + "/other.tpr") + "\n");
    frame()->OpenProject(tpr);
    ASSERT_EQ(frame()->GetProject()->GetProjectDir(), FromUtf8(other));
    // The pane has to be hidden here, or the click on its tool below would prove nothing.
    ASSERT_FALSE(frame()->IsPaneShown("source_control_pane"));
    // The bar does not tell where its tools sit: click down it until the
    // pane shows.
    NavToolBar* bar = frame()->GetNavToolBar();
    // The clicks start 4 pixels down and go on in steps of 8. The loop stops as soon as the pane
    // shows, since a further click could switch to another tool.
    for (int y = 4; y < bar->GetClientSize().y && !frame()->IsPaneShown("source_control_pane"); y += 8) {
        wxUIActionSimulator mouse;
        mouse.MouseMove(bar->ClientToScreen(wxPoint(bar->GetClientSize().x / 2, y)));
        PumpEvents(30);
        mouse.MouseClick();
        PumpEventsUntil([&] { return frame()->IsPaneShown("source_control_pane"); }, 150);
    }
    ASSERT_TRUE(frame()->IsPaneShown("source_control_pane"));
    WaitForStatus();
    // The row is ticked although files added to the earlier list were not. Another project starts
    // afresh, and its first listing ticks its rows.
    EXPECT_EQ(Lines(ToUtf8(pane()->DumpStatusItems())), std::set<std::string>{"true,M,other.tpr"});
}

TEST_F(SourceControlPane, RowsOfHostileNamesActOnExactlyTheirOwnPath)
{
    OpenShop();
    testsupport::TempDir outside;
    const std::string out = outside.file("out");
    ASSERT_TRUE(testsupport::AddHostileChanges(m_shop, out));
    testsupport::WriteBytes(m_shop + "/-fresh .rb", "fresh\n");
    ShowPane();

    // One row per path git lists, each told apart from the others.
    const std::map<std::string, std::string> oracle = testsupport::PorcelainStatus(m_repo);
    // Git's own listing decides how many rows there must be and under which labels. Labels are
    // also checked to be unique, since two paths shown alike could not be told apart.
    ASSERT_EQ(list()->GetItemCount(), oracle.size());
    std::set<wxString> labels;
    for (size_t i = 0; i < list()->GetItemCount(); ++i)
        EXPECT_TRUE(labels.insert(list()->GetItemLabel(i)).second) << list()->GetItemLabel(i);
    for (const auto& [path, letters] : oracle)
        EXPECT_EQ(labels.count(GitPathLabel(path)), 1u) << path;

    // Checks that of the prepared files only the named one has changed, and that the file outside
    // the repository has its old content. An empty name matches none of them, so each must then
    // still hold its own "new" text.
    auto expectOnly = [&](const std::string& changed, const std::string& bytes) {
        for (const std::string& name : testsupport::HostileNames())
            EXPECT_EQ(testsupport::ReadBytes(m_shop + "/" + name), name == changed ? bytes : "new " + name + "\n")
                << name;
        EXPECT_EQ(testsupport::ReadBytes(out + "/secret.txt"), "outside secret\n");
    };
    // The names end in a space, hold bytes that are not valid UTF-8, or begin with a dash that a
    // command line could take for an option. The diff of a file comes before its revert, because a
    // reverted file has no row left.
    const struct {
        std::string path;
        int item; // of the row's menu
        const char* action;
    } cases[] = {
        {"notes.rb ", 2, "revert"},
        {"\xE9t\xE9.rb", 1, "diff"},
        {"\xE9t\xE9.rb", 2, "revert"},
        {"-fresh .rb", 1, "add"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action + (" " + c.path));
        const int row = Row(GitPathLabel(c.path));
        ASSERT_GE(row, 0);
        // The patch is read before the click, while the change is still there. The literal prefix
        // makes git take the name as it is and not as a pattern.
        const std::string expectedDiff =
            testsupport::RunCommand("cd '" + m_repo + "' && git diff --no-color -- ':(literal)" + c.path + "'");
        RightClick(RowPoint(row), c.item);
        if (std::string(c.action) == "revert") {
            // The committed content starts with "old", so this text shows that the revert reached
            // the right file and no other.
            expectOnly(c.path, "old " + c.path + "\n");
            EXPECT_EQ(pane()->GetStatusLabel()->GetLabel(), "1 file reverted");
            EXPECT_EQ(Row(GitPathLabel(c.path)), -1);
            // The change is made again, since expectOnly would otherwise miss it in the cases that
            // follow.
            testsupport::WriteBytes(m_shop + "/" + c.path, "new " + c.path + "\n");
            // The pane follows the work tree: the row comes back by itself.
            EXPECT_TRUE(PumpEventsUntil([&] { return Row(GitPathLabel(c.path)) >= 0; }, 8000));
            WaitForStatus();
        } else if (std::string(c.action) == "add") {
            EXPECT_EQ(testsupport::StagedPaths(m_repo), std::vector<std::string>{c.path});
            EXPECT_EQ(pane()->GetStatusLabel()->GetLabel(), "1 file added");
            expectOnly("", "");
        } else {
            ScmDiffDialog* diff = ShownDiff();
            ASSERT_NE(diff, nullptr);
            EXPECT_EQ(diff->GetCaptionLine()->GetLabel(), GitPathLabel(c.path));
            // Both sides go through the same decoding, because the patch contains bytes that are
            // not valid UTF-8 and cannot be shown unchanged.
            EXPECT_EQ(ToUtf8(diff->GetDiffView()->GetText()), ToUtf8(DecodeUtf8(expectedDiff)));
            diff->Destroy();
            PumpEvents(50);
        }
    }
}

TEST_F(SourceControlPane, ASaveInTheEditorIsListedWithoutRefresh)
{
    OpenShop();
    WatchProject();
    ShowPane();
    // The list is empty after its first reading. Whatever comes later counts as new, which is why
    // the saved file arrives unticked.
    ASSERT_TRUE(list()->IsEmpty());
    ScriptEditor* editor = frame()->OpenFileAtLine(FromUtf8(m_shop + "/spec/login_spec.rb"), 1);
    ASSERT_NE(editor, nullptr);
    editor->AppendText("# saved\n");
    wxCommandEvent save(wxEVT_MENU, wxID_SAVE);
    frame()->GetEventHandler()->ProcessEvent(save);
    // The save is checked on disk first, so that a missing row below points to the listing and not
    // to the save.
    ASSERT_EQ(testsupport::ReadBytes(m_shop + "/spec/login_spec.rb"), "login\n# saved\n");
    EXPECT_TRUE(PumpEventsUntil([&] { return list()->GetItemCount() == 1; }, 8000));
    WaitForStatus();
    EXPECT_EQ(Lines(ToUtf8(pane()->DumpStatusItems())), std::set<std::string>{"false,M,spec/login_spec.rb"});
}

TEST_F(SourceControlPane, AListingThatArrivesAfterTheProjectClosedIsDropped)
{
    OpenShop();
    ShowPane();
    testsupport::WriteBytes(m_shop + "/spec/login_spec.rb", "login changed\n");
    pane()->RefreshStatus();
    // No events run between the start of the reading and the closing of the project, so the result
    // cannot have been handled yet.
    ASSERT_TRUE(pane()->IsReadingStatus());
    frame()->CloseProject(); // before the worker's result is handled
    // The wait gives the late result its chance to arrive. Checking at once would pass even if the
    // rows were filled in a moment later.
    WaitForStatus();
    EXPECT_TRUE(list()->IsEmpty());
    EXPECT_EQ(pane()->DumpStatusItems(), "");
}

TEST_F(SourceControlPane, TheUsersTicksSurviveEveryListing)
{
    OpenShop();
    testsupport::WriteBytes(m_shop + "/spec/login_spec.rb", "login changed\n");
    testsupport::WriteBytes(m_shop + "/spec/cart_spec.rb", "cart changed\n");
    testsupport::WriteBytes(m_shop + "/.env", "PASSWORD=hunter2\n");
    ShowPane();
    ASSERT_EQ(Lines(ToUtf8(pane()->DumpStatusItems())),
              (std::set<std::string>{"true,M,spec/login_spec.rb", "true,M,spec/cart_spec.rb", "true,?,.env"}));
    Click(RowPoint(Row(".env")));
    // This set is what each of the ways below must leave behind: two rows ticked and one not.
    const std::set<std::string> unticked = {"true,M,spec/login_spec.rb", "true,M,spec/cart_spec.rb", "false,?,.env"};
    ASSERT_EQ(Lines(ToUtf8(pane()->DumpStatusItems())), unticked);

    // Each entry makes the pane list again in its own way and waits for the result, so the same
    // comparison can follow them all.
    const struct {
        const char* listing;
        std::function<void()> run;
    } listings[] = {
        {"switching panes", [&] {
             frame()->ActivateNavPane("project_pane");
             PumpEvents(100);
             ShowPane();
         }},
        {"Refresh", [&] {
             testsupport::ClickOn(pane()->GetRefreshButton());
             WaitForStatus();
         }},
        {"Tools > Refresh Project", [&] {
             wxCommandEvent refresh(wxEVT_MENU, 3010); // Tools > Refresh Project
             frame()->GetEventHandler()->ProcessEvent(refresh);
             WaitForStatus();
         }},
        {"the display toggle", [&] {
             wxCommandEvent toggle(wxEVT_MENU, 2418); // the display toggle of the pane
             frame()->GetEventHandler()->ProcessEvent(toggle);
             WaitForStatus();
             // The toggle may have hidden the pane. It is shown again, because the next steps
             // click on its rows.
             if (!frame()->IsPaneShown("source_control_pane"))
                 ShowPane();
         }},
    };
    for (const auto& listing : listings) {
        SCOPED_TRACE(listing.listing);
        listing.run();
        EXPECT_EQ(Lines(ToUtf8(pane()->DumpStatusItems())), unticked);
    }

    // Revert of another row lists again: the marks stay.
    RightClick(RowPoint(Row("spec/cart_spec.rb")), 2);
    ASSERT_EQ(pane()->GetStatusLabel()->GetLabel(), "1 file reverted");
    // The reverted row has gone, and the other two keep the marks they had, the unticked one
    // included.
    EXPECT_EQ(Lines(ToUtf8(pane()->DumpStatusItems())),
              (std::set<std::string>{"true,M,spec/login_spec.rb", "false,?,.env"}));

    TypeMessage("login");
    ClickCommit();
    EXPECT_TRUE(m_boxes.boxes().empty());
    EXPECT_EQ(Lines(GitOut(m_repo, "show --name-only --format= HEAD")), std::set<std::string>{"spec/login_spec.rb"});
    EXPECT_EQ(Lines(GitOut(m_repo, "status --porcelain")), std::set<std::string>{"?? .env"});
    // The leftover keeps its mark; a later edit arrives unticked.
    EXPECT_EQ(Lines(ToUtf8(pane()->DumpStatusItems())), std::set<std::string>{"false,?,.env"});
    testsupport::WriteBytes(m_shop + "/spec/cart_spec.rb", "cart again\n");
    EXPECT_TRUE(PumpEventsUntil([&] { return list()->GetItemCount() == 2; }, 8000));
    WaitForStatus();
    // The reverted file was ticked earlier, but it had left the list since. A mark lasts as long
    // as its row and is not remembered for the path.
    EXPECT_EQ(Lines(ToUtf8(pane()->DumpStatusItems())),
              (std::set<std::string>{"false,M,spec/cart_spec.rb", "false,?,.env"}));
    TypeMessage("nothing ticked");
    ClickCommit();
    ASSERT_EQ(m_boxes.boxes().size(), 1u);
    EXPECT_EQ(m_boxes.boxes()[0].message, "No files selected for commit");
    // HEAD is still the commit made before, so the refused attempt committed nothing.
    EXPECT_EQ(Lines(GitOut(m_repo, "show --name-only --format= HEAD")), std::set<std::string>{"spec/login_spec.rb"});
}

TEST_F(SourceControlPane, AFileWrittenIntoAListedFolderStaysOutOfTheCommit)
{
    OpenShop();
    testsupport::MakeDirs(m_shop + "/config");
    testsupport::WriteBytes(m_shop + "/config/app.yml", "app\n");
    ShowPane();
    // A new folder is listed file by file. With a row for the folder as a whole, ticking it would
    // also take in what is written there later.
    ASSERT_EQ(Lines(ToUtf8(pane()->DumpStatusItems())), std::set<std::string>{"true,?,config/app.yml"});
    // The file is written after the listing and the commit follows without a refresh, so the
    // commit has to work from the ticked paths and not from the folder's content at that moment.
    testsupport::WriteBytes(m_shop + "/config/.env", "PASSWORD=hunter2\n");
    TypeMessage("config");
    ClickCommit();
    EXPECT_TRUE(m_boxes.boxes().empty());
    EXPECT_EQ(Lines(GitOut(m_repo, "show --name-only --format= HEAD")), std::set<std::string>{"config/app.yml"});
    // The option -uall makes git name the file itself. By default git names an untracked folder
    // and not the files in it.
    EXPECT_EQ(Lines(GitOut(m_repo, "status --porcelain -uall")), std::set<std::string>{"?? config/.env"});
    EXPECT_TRUE(PumpEventsUntil([&] { return Row("config/.env") >= 0; }, 8000));
    WaitForStatus();
    EXPECT_EQ(Lines(ToUtf8(pane()->DumpStatusItems())), std::set<std::string>{"false,?,config/.env"});
}

TEST_F(SourceControlPane, AConflictedMergeIsShownAndItsCommitRefused)
{
    OpenShop();
    // Both branches change the same line of the same file, which git cannot merge by itself.
    Git("checkout -q -b theirs");
    testsupport::WriteBytes(m_shop + "/spec/cart_spec.rb", "theirs\n");
    Git("commit -q -am theirs");
    Git("checkout -q master");
    testsupport::WriteBytes(m_shop + "/spec/cart_spec.rb", "ours\n");
    Git("commit -q -am ours");
    // The result is not checked, because git reports a conflict as a failure. That the merge is
    // under way is shown by MERGE_HEAD below.
    testsupport::RunGit(m_repo, "merge -q theirs");
    ASSERT_TRUE(wxFileExists(FromUtf8(m_repo + "/.git/MERGE_HEAD")));
    ShowPane();
    ASSERT_EQ(Lines(ToUtf8(pane()->DumpStatusItems())), std::set<std::string>{"true,!,spec/cart_spec.rb"});
    EXPECT_EQ(list()->GetItem(Row("spec/cart_spec.rb")).icon, "git_conflicts.png");

    // Besides the commit, the whole index is kept. In a conflict it holds several versions of the
    // file, and a refused commit must not lose them.
    const std::string head = GitOut(m_repo, "rev-parse HEAD"), index = GitOut(m_repo, "ls-files -s");
    TypeMessage("merge");
    ClickCommit();
    ASSERT_EQ(m_boxes.boxes().size(), 1u);
    EXPECT_NE(m_boxes.boxes()[0].message.Find("unmerged files: spec/cart_spec.rb"), wxNOT_FOUND)
        << m_boxes.boxes()[0].message;
    EXPECT_EQ(GitOut(m_repo, "rev-parse HEAD"), head);
    EXPECT_EQ(GitOut(m_repo, "ls-files -s"), index);
    EXPECT_TRUE(wxFileExists(FromUtf8(m_repo + "/.git/MERGE_HEAD")));

    // Resolved in a terminal: the row follows, and the commit ends the merge.
    testsupport::WriteBytes(m_shop + "/spec/cart_spec.rb", "resolved\n");
    Git("add spec/cart_spec.rb");
    EXPECT_TRUE(PumpEventsUntil([&] { return Row("spec/cart_spec.rb") >= 0 && list()->GetItem(Row("spec/cart_spec.rb")).value == "M"; }, 8000));
    WaitForStatus();
    // The status went from a conflict to a modification, but the row stayed in the list and so did
    // its tick.
    EXPECT_EQ(Lines(ToUtf8(pane()->DumpStatusItems())), std::set<std::string>{"true,M,spec/cart_spec.rb"});
    // No message is typed here: the refused commit has left "merge" in the box.
    ClickCommit();
    EXPECT_EQ(m_boxes.boxes().size(), 1u);
    // A second parent that equals the other branch shows that this is a real merge commit and not
    // an ordinary one with the resolved text.
    EXPECT_EQ(GitOut(m_repo, "rev-parse HEAD^2"), GitOut(m_repo, "rev-parse theirs"));
    EXPECT_FALSE(wxFileExists(FromUtf8(m_repo + "/.git/MERGE_HEAD")));
    EXPECT_EQ(GitOut(m_repo, "status --porcelain"), "");
}

TEST_F(SourceControlPane, ATerminalCommitTakesTheRowAwayWithoutRefresh)
{
    OpenShop();
    testsupport::WriteBytes(m_shop + "/spec/login_spec.rb", "login changed\n");
    ShowPane();
    ASSERT_EQ(Lines(ToUtf8(pane()->DumpStatusItems())), std::set<std::string>{"true,M,spec/login_spec.rb"});
    Git("commit -q -am terminal");
    // The watcher is not started by hand here, and Refresh is not pressed. The row still has to go
    // within three seconds of the terminal's commit.
    EXPECT_TRUE(PumpEventsUntil([&] { return list()->IsEmpty(); }, 3000));
    WaitForStatus();

    // A later edit is listed again, unticked.
    testsupport::WriteBytes(m_shop + "/spec/cart_spec.rb", "cart changed\n");
    EXPECT_TRUE(PumpEventsUntil([&] { return list()->GetItemCount() == 1; }, 3000));
    WaitForStatus();
    EXPECT_EQ(Lines(ToUtf8(pane()->DumpStatusItems())), std::set<std::string>{"false,M,spec/cart_spec.rb"});
}

TEST_F(SourceControlPane, OpenBelowALinkedFolderIsRefusedWithTheReasonRevertGives)
{
    OpenShop();
    testsupport::TempDir outside;
    const std::string out = outside.file("out");
    ASSERT_TRUE(testsupport::AddHostileChanges(m_shop, out));
    ShowPane();
    const int row = Row("linkdir/secret.txt");
    ASSERT_GE(row, 0);
    // The number of editors is kept, since a refused Open must not leave a new one behind.
    const size_t editors = frame()->GetEditors().size();
    RightClick(RowPoint(row), 1); // Open
    EXPECT_EQ(pane()->GetStatusLabel()->GetLabel(), "linkdir/secret.txt is beyond the symbolic link linkdir");
    EXPECT_EQ(frame()->GetEditors().size(), editors);
    // The file behind the link lies outside the repository and must be as it was.
    EXPECT_EQ(testsupport::ReadBytes(out + "/secret.txt"), "outside secret\n");
}

// Push to a remote that takes the connection and then says nothing: the
// window goes on while the transfer waits on the pane's worker, the pane says
// it is pushing, and then why the push failed.
TEST_F(SourceControlPane, APushToASilentRemoteKeepsTheWindowAnsweringAndSaysWhy)
{
    // The close-on-exec flag keeps the git process started for the push from inheriting this
    // socket, so the test alone decides when it closes.
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t size = sizeof address;
    // The port was left at 0, which lets the system choose a free one. The address is read back to
    // learn which port to put into the remote's URL.
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    ASSERT_EQ(listen(listener, 8), 0); // the kernel takes the connections; nobody answers
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/r.git";
    OpenShop();
    ShowPane();
    Git("remote add origin '" + url + "'");
    // The limits are shortened so that the push gives up within the test's own wait of 15 seconds.
    // They outlast the pane, so the last line of the test sets longer ones again.
    SetGitTransferLimits(std::chrono::milliseconds(5000), std::chrono::milliseconds(1500));

    wxBitmapButton* push = pane()->GetPushButton();
    testsupport::StallMeter stalls;
    // The event is sent to the button directly. The remote was added after the pane had been
    // shown, so the test does not depend on where the button sits or whether it is drawn.
    wxCommandEvent click(wxEVT_BUTTON, push->GetId());
    click.SetEventObject(push);
    push->GetEventHandler()->ProcessEvent(click);
    // No events have run since the click, so the text must have been set by the handler itself
    // before it returned.
    EXPECT_EQ(pane()->GetStatusLabel()->GetLabel(), "Pushing...");
    EXPECT_TRUE(
        PumpEventsUntil([&] { return pane()->GetStatusLabel()->GetLabel().Contains("sent nothing"); }, 15000))
        << ToUtf8(pane()->GetStatusLabel()->GetLabel());
    // The meter has watched the window since just before the click. A transfer on the window's own
    // thread would show up here as a pause as long as the wait for the remote.
    EXPECT_LT(stalls.LongestMs(), testsupport::TimeBound(200.0)) << "the window stalled";
    close(listener);
    SetGitTransferLimits(std::chrono::milliseconds(30000), std::chrono::milliseconds(60000));
}

// Marks through the pane's own Add and Undo Add and through terminal
// commands the watcher reports: a row keeps its mark while it is listed,
// and a row that goes (stashed) and comes back arrives unticked, as a new
// one. The commit holds exactly the rows left ticked.
TEST_F(SourceControlPane, MarksFollowRowsThroughAddUndoAddAndTerminalCommands)
{
    OpenShop();
    testsupport::WriteBytes(m_shop + "/spec/login_spec.rb", "login changed\n");
    testsupport::WriteBytes(m_shop + "/spec/cart_spec.rb", "cart changed\n");
    testsupport::WriteBytes(m_shop + "/.env", "PASSWORD=hunter2\n");
    testsupport::WriteBytes(m_shop + "/-new [a].rb", "new\n");
    ShowPane();
    Click(RowPoint(Row(".env")));
    Click(RowPoint(Row("spec/cart_spec.rb")));
    // Reads the rows anew on each call, since the checks below compare the list after each step.
    auto dump = [&] { return Lines(ToUtf8(pane()->DumpStatusItems())); };
    ASSERT_EQ(dump(), (std::set<std::string>{"true,M,spec/login_spec.rb", "false,M,spec/cart_spec.rb",
                                             "false,?,.env", "true,?,-new [a].rb"}));

    RightClick(RowPoint(Row("-new [a].rb")), 1); // Add File
    ASSERT_EQ(pane()->GetStatusLabel()->GetLabel(), "1 file added");
    // The status letter changes from ? to A while the tick stays, so the mark belongs to the path
    // and not to the state it is in.
    EXPECT_EQ(dump(), (std::set<std::string>{"true,M,spec/login_spec.rb", "false,M,spec/cart_spec.rb",
                                             "false,?,.env", "true,A,-new [a].rb"}));
    RightClick(RowPoint(Row("-new [a].rb")), 1); // Undo Add
    ASSERT_EQ(pane()->GetStatusLabel()->GetLabel(), "1 file un-added");
    EXPECT_EQ(dump(), (std::set<std::string>{"true,M,spec/login_spec.rb", "false,M,spec/cart_spec.rb",
                                             "false,?,.env", "true,?,-new [a].rb"}));

    // A terminal stash takes the tracked rows away; its pop brings them back
    // as new rows, unticked.
    Git("stash -q");
    // A plain stash takes changes to tracked files only, so the two untracked files remain listed.
    EXPECT_TRUE(PumpEventsUntil([&] { return list()->GetItemCount() == 2; }, 8000));
    WaitForStatus();
    Git("stash pop -q");
    EXPECT_TRUE(PumpEventsUntil([&] { return list()->GetItemCount() == 4; }, 8000));
    WaitForStatus();
    // login_spec.rb was ticked before the stash and is not now, because it left the list in
    // between. The new file stayed listed throughout and is still ticked.
    const std::set<std::string> back = {"false,M,spec/login_spec.rb", "false,M,spec/cart_spec.rb", "false,?,.env",
                                        "true,?,-new [a].rb"};
    EXPECT_EQ(dump(), back);
    // Staged and unstaged in a terminal: the row keeps its mark.
    Git("add .env");
    // The number of rows does not change here, so the wait looks at the status letter. The row is
    // checked for -1 first, since it may be missing for a moment while the list is filled.
    EXPECT_TRUE(PumpEventsUntil([&] { return Row(".env") >= 0 && list()->GetItem(Row(".env")).value == "A"; }, 8000));
    WaitForStatus();
    EXPECT_EQ(list()->GetItem(Row(".env")).checked, false);
    Git("reset -q");
    EXPECT_TRUE(PumpEventsUntil([&] { return Row(".env") >= 0 && list()->GetItem(Row(".env")).value == "?"; }, 8000));
    WaitForStatus();
    EXPECT_EQ(dump(), back);

    TypeMessage("the new file alone");
    ClickCommit();
    EXPECT_TRUE(m_boxes.boxes().empty());
    EXPECT_EQ(Lines(GitOut(m_repo, "show --name-only --format= HEAD")), std::set<std::string>{"-new [a].rb"});
    // The M in the second column means changed but not staged. The commit has neither taken these
    // files nor put them into the index.
    EXPECT_EQ(Lines(GitOut(m_repo, "status --porcelain -uall")),
              (std::set<std::string>{" M spec/login_spec.rb", " M spec/cart_spec.rb", "?? .env"}));
}

// A status git cannot read (a corrupt index) is said with git's reason,
// and a commit then changes nothing.
TEST_F(SourceControlPane, AStatusThatCannotBeReadSaysWhy)
{
    OpenShop();
    testsupport::WriteBytes(m_shop + "/spec/login_spec.rb", "login changed\n");
    ShowPane();
    ASSERT_EQ(list()->GetItemCount(), 1u);
    const std::string head = GitOut(m_repo, "rev-parse HEAD");
    // The index is spoilt after a good listing, so the failure is met by the refresh and the
    // commit and not while the project opens.
    testsupport::WriteBytes(m_repo + "/.git/index", "not an index");
    testsupport::ClickOn(pane()->GetRefreshButton());
    WaitForStatus();
    EXPECT_TRUE(pane()->GetStatusLabel()->GetLabel().StartsWith("The git status cannot be read: "))
        << pane()->GetStatusLabel()->GetLabel();
    // Git's own words are to be part of the message. Looking for the word in lower case allows for
    // differences in how the message spells it.
    EXPECT_NE(pane()->GetStatusLabel()->GetLabel().Lower().Find("index"), wxNOT_FOUND)
        << pane()->GetStatusLabel()->GetLabel();
    TypeMessage("corrupt");
    ClickCommit();
    ASSERT_EQ(m_boxes.boxes().size(), 1u);
    EXPECT_TRUE(m_boxes.boxes()[0].message.StartsWith("Commit failed with error: ")) << m_boxes.boxes()[0].message;
    EXPECT_EQ(GitOut(m_repo, "rev-parse HEAD"), head);
    // The commit must not repair or replace the broken index on its own.
    EXPECT_EQ(testsupport::ReadBytes(m_repo + "/.git/index"), "not an index");
}

// A sparse checkout's absent files are no rows and never committed as
// deleted; a submodule never initialised stays in the commit; a failing
// pre-commit runs as under git and refuses the commit with what it printed,
// and once it passes the same rows commit.
TEST_F(SourceControlPane, WhatGitLeavesAloneStaysOutAndAFailingHookRefusesWithItsOutput)
{
    OpenShop();
    testsupport::TempDir outside;
    const std::string source = outside.file("sub");
    testsupport::MakeDirs(source);
    // A submodule needs a commit to point to. An empty one is enough, since its content plays no
    // part here.
    ASSERT_TRUE(testsupport::RunGit(source, "init -q -b master .") &&
                testsupport::RunGit(source, "-c user.name=T -c user.email=t@e commit -q --allow-empty -m s"));
    // Git refuses by default to clone a submodule from a local path, so this is allowed for the
    // one command.
    Git("-c protocol.file.allow=always submodule add -q '" + source + "' lib/sub");
    testsupport::WriteFixture(m_dir, "shop/docs/guide.md", "guide\n");
    Git("add -A");
    Git("commit -q -m docs");
    // This empties the submodule's folder but keeps its entry in the index, which is the state of
    // a fresh clone that has not fetched its submodules.
    Git("submodule -q deinit -f lib/sub");
    // The patterns leave out docs, so git removes guide.md from the work tree while it stays in
    // the index. A plain look at the disk would take it for deleted.
    Git("sparse-checkout set --no-cone /spec/ /*.tpr /.gitmodules /lib/");
    ASSERT_FALSE(wxFileExists(FromUtf8(m_shop + "/docs/guide.md")));
    testsupport::WriteBytes(m_shop + "/spec/login_spec.rb", "login changed\n");
    testsupport::WriteBytes(m_repo + "/.git/hooks/pre-commit", "#!/bin/sh\necho spec/login_spec.rb: 2 offenses\nexit 1\n");
    chmod((m_repo + "/.git/hooks/pre-commit").c_str(), 0755);
    ShowPane();
    ASSERT_EQ(Lines(ToUtf8(pane()->DumpStatusItems())), std::set<std::string>{"true,M,spec/login_spec.rb"});
    // Git itself sees one change only. The pane's single row above has to agree with that.
    ASSERT_EQ(Lines(GitOut(m_repo, "status --porcelain")), std::set<std::string>{" M spec/login_spec.rb"});

    const std::string head = GitOut(m_repo, "rev-parse HEAD");
    TypeMessage("login");
    ClickCommit();
    ASSERT_EQ(m_boxes.boxes().size(), 1u);
    EXPECT_NE(m_boxes.boxes()[0].message.Find("pre-commit hook"), wxNOT_FOUND) << m_boxes.boxes()[0].message;
    EXPECT_NE(m_boxes.boxes()[0].message.Find("spec/login_spec.rb: 2 offenses"), wxNOT_FOUND)
        << m_boxes.boxes()[0].message;
    EXPECT_EQ(GitOut(m_repo, "rev-parse HEAD"), head);
    // The message is still there, so the second attempt further down can press the button without
    // typing.
    EXPECT_EQ(pane()->GetMessageBox()->GetValue(), "login");

    // The second hook succeeds and leaves a trace that it ran. Git starts hooks at the top of the
    // work tree, so the file lands one folder above the repository and does not appear as a change
    // in it.
    testsupport::WriteBytes(m_repo + "/.git/hooks/pre-commit", "#!/bin/sh\necho checked > ../hook-ran\n");
    ClickCommit();
    EXPECT_EQ(m_boxes.boxes().size(), 1u);
    EXPECT_EQ(Lines(GitOut(m_repo, "show --name-only --format= HEAD")), std::set<std::string>{"spec/login_spec.rb"});
    // The absent file and the submodule are both still in the new commit, which shows that neither
    // was taken for a deletion.
    EXPECT_EQ(GitOut(m_repo, "ls-tree -r --name-only HEAD docs lib"), "docs/guide.md\nlib/sub\n");
    EXPECT_EQ(GitOut(m_repo, "status --porcelain"), "");
    EXPECT_EQ(testsupport::ReadBytes(m_dir.file("hook-ran")), "checked\n");
}

// A pre-commit that hangs runs on the pane's worker: the window keeps
// answering while it waits, and closing the project ends the hook with
// everything it started; nothing is committed.
TEST_F(SourceControlPane, AHangingHookKeepsTheWindowAnsweringAndEndsWithTheProject)
{
    OpenShop();
    testsupport::WriteBytes(m_shop + "/spec/login_spec.rb", "login changed\n");
    const std::string pids = m_dir.file("hook-pids");
    // The hook starts a background process and notes its own process number and that of the child.
    // It writes them to another name and then renames the file, so the test cannot read a
    // half-written one. The final wait keeps the hook running as long as the child sleeps.
    testsupport::WriteBytes(m_repo + "/.git/hooks/pre-commit",
                            "#!/bin/sh\nsleep 600 &\necho $$ $! > '" + pids + ".new'\nmv '" + pids + ".new' '" + pids +
                                "'\nwait\n");
    chmod((m_repo + "/.git/hooks/pre-commit").c_str(), 0755);
    ShowPane();
    ASSERT_EQ(list()->GetItemCount(), 1u);
    const std::string head = GitOut(m_repo, "rev-parse HEAD");
    TypeMessage("waits");

    testsupport::StallMeter stalls;
    // The event is sent directly instead of through ClickCommit, which would wait for the worker
    // and so for the hook.
    wxBitmapButton* commit = pane()->GetCommitButton();
    wxCommandEvent click(wxEVT_BUTTON, commit->GetId());
    click.SetEventObject(commit);
    commit->GetEventHandler()->ProcessEvent(click);
    ASSERT_TRUE(PumpEventsUntil([&] { return wxFileExists(FromUtf8(pids)); }, 10000));
    // The condition is never met, so this runs events for a full second while the hook hangs,
    // which gives the meter something to measure.
    PumpEventsUntil([] { return false; }, 1000); // the hook waits; the window goes on
    EXPECT_LT(stalls.LongestMs(), testsupport::TimeBound(200.0)) << "the window stalled";
    std::istringstream read(testsupport::ReadBytes(pids));
    pid_t hook = 0, child = 0;
    read >> hook >> child;
    ASSERT_GT(hook, 0);
    ASSERT_GT(child, 0);
    // Signal 0 is not delivered. The call only tells whether the process exists, and 0 means that
    // it does.
    EXPECT_EQ(kill(hook, 0), 0);
    EXPECT_EQ(kill(child, 0), 0);
    EXPECT_TRUE(m_boxes.boxes().empty());

    frame()->CloseProject();
    // Both the hook and its child have to be gone. A process that has ended but has not been
    // collected by its parent still answers signal 0, so this also shows that they were cleaned
    // up.
    EXPECT_TRUE(PumpEventsUntil([&] { return kill(hook, 0) != 0 && kill(child, 0) != 0; }, 10000))
        << "the hook outlived the project";
    EXPECT_TRUE(PumpEventsUntil([&] { return !pane()->IsReadingStatus(); }, 10000));
    EXPECT_EQ(GitOut(m_repo, "rev-parse HEAD"), head);
    EXPECT_EQ(GitOut(m_repo, "status --porcelain -uno"), " M spec/login_spec.rb\n"); // the index untouched
    EXPECT_TRUE(m_boxes.boxes().empty()); // the outcome reports to no one
}

// A project opened from a `git worktree` (its `.git` a file naming the
// repository elsewhere) lists, re-reads after a terminal command and
// commits on its own branch, as git does there.
TEST_F(SourceControlPane, AProjectInAWorkTreeOfItsOwnListsAndCommitsThere)
{
    OpenShop();
    // The shop project only provides the repository. It is closed before the same files are opened
    // from another folder.
    frame()->CloseProject();
    const std::string tree = m_dir.file("tree");
    Git("worktree add -q -b side '" + tree + "'");
    // The helpers take their paths from these two members. From here on Git, InRepo and the file
    // writes mean the new work tree and no longer the first folder.
    m_repo = m_shop = tree;
    testsupport::WriteBytes(tree + "/spec/login_spec.rb", "login in the tree\n");
    testsupport::WriteBytes(tree + "/spec/cart_spec.rb", "cart in the tree\n");
    frame()->OpenProject(FromUtf8(tree + "/shop.tpr"));
    ASSERT_NE(frame()->GetProject(), nullptr);
    ASSERT_NE(frame()->GetProject()->GetRepository(), nullptr);
    WatchProject();
    ShowPane();
    ASSERT_EQ(Lines(ToUtf8(pane()->DumpStatusItems())),
              (std::set<std::string>{"true,M,spec/login_spec.rb", "true,M,spec/cart_spec.rb"}));
    // A terminal commit in the work tree takes its row away.
    Git("commit -q -m cart -- spec/cart_spec.rb");
    // One of the two rows must go without a refresh. The index of such a work tree lies in the
    // main repository and not beside the files, so the change has to be noticed there.
    EXPECT_TRUE(PumpEventsUntil([&] { return list()->GetItemCount() == 1; }, 8000));
    WaitForStatus();
    TypeMessage("login");
    ClickCommit();
    EXPECT_TRUE(m_boxes.boxes().empty());
    EXPECT_EQ(GitOut(tree, "show --name-only --format= HEAD"), "spec/login_spec.rb\n");
    // The commit must land on the branch of this work tree, not on master, which is checked out in
    // the first folder.
    EXPECT_EQ(GitOut(tree, "rev-parse --abbrev-ref HEAD"), "side\n");
    EXPECT_EQ(GitOut(tree, "status --porcelain -- spec"), "");
    // The first folder shares the repository but must show no change: its branch has not moved and
    // its files have their old content.
    EXPECT_EQ(GitOut(m_dir.file("shop"), "status --porcelain -- spec"), "");
    EXPECT_EQ(testsupport::ReadBytes(m_dir.file("shop") + "/spec/login_spec.rb"), "login\n");
}

// What closing the window runs ends a hook that hangs, and what it left in
// the background, with nothing committed.
TEST_F(SourceControlPane, AHangingHookDoesNotOutliveTheWindow)
{
    OpenShop();
    testsupport::WriteBytes(m_shop + "/spec/login_spec.rb", "login changed\n");
    const std::string pids = m_dir.file("hook-pids");
    const std::string hook = m_repo + "/.git/hooks/pre-commit";
    // This hook ends in a sleep of its own and not in a wait, so at the time of the check both the
    // shell's foreground command and the background process are running.
    testsupport::WriteBytes(hook, "#!/bin/sh\nsleep 600 &\necho $$ $! > '" + pids + ".new'\nmv '" + pids + ".new' '" +
                                      pids + "'\nsleep 30\n");
    chmod(hook.c_str(), 0755);
    ShowPane();
    ASSERT_EQ(list()->GetItemCount(), 1u);
    const std::string head = GitOut(m_repo, "rev-parse HEAD");
    TypeMessage("waits");
    // ClickCommit is not used, because its wait would last until the hook had finished.
    testsupport::ClickOn(pane()->GetCommitButton());
    ASSERT_TRUE(PumpEventsUntil([&] { return wxFileExists(FromUtf8(pids)); }, 10000));
    std::istringstream read(testsupport::ReadBytes(pids));
    pid_t shell = 0, child = 0;
    read >> shell >> child;
    ASSERT_GT(shell, 0);
    ASSERT_GT(child, 0);
    EXPECT_EQ(kill(shell, 0), 0) << "the hook should still be running";
    // The call is made directly, since a window that really closed would take the pane away before
    // the checks below could read it.
    EndAllRuns(); // what closing the window runs
    EXPECT_TRUE(PumpEventsUntil([&] { return kill(shell, 0) != 0 && kill(child, 0) != 0; }, 10000))
        << "the hook outlived the window";
    // Ending the hook must also let the pane's worker finish. A worker still waiting for it would
    // keep the pane reading.
    EXPECT_TRUE(PumpEventsUntil([&] { return !pane()->IsReadingStatus(); }, 10000));
    EXPECT_EQ(GitOut(m_repo, "rev-parse HEAD"), head);
}
