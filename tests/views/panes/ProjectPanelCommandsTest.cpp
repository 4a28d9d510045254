// The project tree's commands driven by real input: clicks, right-click
// menus picked by keys, label edits typed into the tree, stepped drags and
// real message boxes and text-entry dialogs. The main window is a fake that
// records what the tree asks of it.
#include "views/panes/ProjectPanel.h"

#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "models/ProjectTreeCommands.h"
#include "support/GuiTestSupport.h"
#include "support/ModalBoxRecorder.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::DragMouse;
using testsupport::FakeMainFrame;
using testsupport::LaterInput;
using testsupport::MakeDirs;
using testsupport::ModalBoxRecorder;
using testsupport::ModalWatcher;
using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;
using testsupport::ReadBytes;
using testsupport::ScreenCentre;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// The folders "Run All in" was asked for (the fake records them as runs at line -2).
std::vector<wxString> FolderRuns(const FakeMainFrame& fake)
{
    std::vector<wxString> folders;
    for (const auto& [path, line] : fake.runs)
        if (line == -2)
            folders.push_back(path);
    return folders;
}

// File runs only.
std::vector<wxString> FileRuns(const FakeMainFrame& fake)
{
    std::vector<wxString> files;
    for (const auto& [path, line] : fake.runs)
        if (line == -1)
            files.push_back(path);
    return files;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// A small RSpec project in a temporary folder, shown in a real tree.
struct TreeFixture {
    TreeFixture()
    {
        root = dir.path() + "/shop";
        MakeDirs(root);
        wxString error;
        EXPECT_TRUE(CreateNewProject("shop", FromUtf8(root + "/shop.tpr"), "Selenium", "RSpec", "http://localhost",
                                     0, false, false, &error))
            << error;
        MakeDirs(root + "/spec");
        MakeDirs(root + "/docs");
        MakeDirs(root + "/empty");
        WriteBytes(root + "/spec/login_spec.rb", "describe 'login' do\nend\n");
        WriteBytes(root + "/spec/other_spec.rb", "describe 'login' do\nend\n");
        WriteBytes(root + "/docs/README.md", "# shop\n");
        frame = new wxFrame(nullptr, wxID_ANY, "tree", wxPoint(20, 20), wxSize(420, 700));
        panel = new ProjectPanel(frame, &fake, 4000);
        frame->Show();
        Reload();
    }
    ~TreeFixture()
    {
        frame->Destroy();
        PumpEvents(20);
    }
    void Reload()
    {
        project = std::make_unique<Project>(FromUtf8(root + "/shop.tpr"));
        fake.project = project.get();
        fake.projectFolder = project->GetProjectDir();
        panel->LoadProjectTree(project.get());
        panel->GetTree()->ExpandAll();
        frame->Raise();
        PumpEvents(150);
    }
    wxString Path(const std::string& relative) const { return FromUtf8(root + "/" + relative); }
    wxTreeItemId Node(const std::string& relative) const { return panel->GetNode(Path(relative)); }
    wxTreeCtrl* Tree() const { return panel->GetTree(); }
    wxPoint NodePoint(const wxTreeItemId& node) const
    {
        wxRect rect;
        EXPECT_TRUE(Tree()->GetBoundingRect(node, rect, true));
        return ScreenCentre(Tree(), rect);
    }
    void Click(const wxTreeItemId& node, int button = wxMOUSE_BTN_LEFT)
    {
        wxUIActionSimulator sim;
        sim.MouseMove(NodePoint(node));
        PumpEvents(60);
        sim.MouseClick(button);
        PumpEvents(150);
    }
    // Right-clicks the node and picks the menu's nth item (1-based) by keys.
    // The keys go once the menu is open, however long it takes to come (a
    // slow run, valgrind): keys sent before it would be lost and leave the
    // menu waiting for ever.
    void PickFromMenu(const wxTreeItemId& node, int nth)
    {
        testsupport::MenuOpenWatcher menu;
        LaterInput keys([&menu] { return menu.Opened(); }, 300, [nth] {
            wxUIActionSimulator sim;
            for (int i = 0; i < nth; ++i)
                sim.Char(WXK_DOWN);
            sim.Char(WXK_RETURN);
        });
        Click(node, wxMOUSE_BTN_RIGHT);
        EXPECT_TRUE(PumpEventsUntil([&] { return keys.Done(); }, 60000)) << "no menu came up";
        PumpEvents(200);
    }
    // The context menu's command `id` picked for the node, as the menu sends it.
    void MenuCommand(const wxTreeItemId& node, int id)
    {
        panel->SetMenuNode(node);
        wxMenu menu;
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(&menu);
        if (id == kTreeDeleteId)
            panel->OnFileContextMenuSelected(event);
        else
            panel->OnDirContextMenuSelected(event);
        PumpEvents(100);
    }
    // Edits the node's label in place: the whole label is replaced by the
    // typed text, then Enter.
    void TypeLabel(const wxTreeItemId& node, const wxString& text)
    {
        ASSERT_TRUE(testsupport::TypeTreeLabel(Tree(), node, text));
    }
    void ExpectWatchedAgain(size_t before)
    {
        ASSERT_GT(fake.watchedFolders.size(), before);
        EXPECT_EQ(fake.watchedFolders.back(), fake.projectFolder);
    }

    TempDir dir;
    std::string root;
    FakeMainFrame fake;
    std::unique_ptr<Project> project;
    wxFrame* frame;
    ProjectPanel* panel;
};

} // namespace

TEST(ProjectPanelCommands, ClicksOpenFilesAndSetTheRunTools)
{
    TreeFixture f;
    struct Case {
        const char* node;
        bool alreadyOpen;
        std::vector<bool> runTools;
        bool opened;   // OpenFileInEditor asked
        bool selected; // SelectEditorByFilePath asked
    } cases[] = {
        {"spec/login_spec.rb", false, {true}, true, false},
        {"docs/README.md", false, {false}, true, false},
        {"empty", false, {false}, false, false},
        {"spec", false, {}, false, false}, // a folder with children only expands or collapses
        {"spec/other_spec.rb", true, {true}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        f.fake.runTools.clear();
        f.fake.openedInEditor.clear();
        f.fake.selected.clear();
        f.fake.openFiles.clear();
        if (c.alreadyOpen)
            f.fake.openFiles.push_back(f.Path(c.node));
        f.Tree()->UnselectAll();
        f.Click(f.Node(c.node));
        EXPECT_EQ(f.fake.runTools, c.runTools);
        EXPECT_EQ(f.fake.openedInEditor.size(), c.opened ? 1u : 0u);
        EXPECT_EQ(f.fake.selected.size(), c.selected ? 1u : 0u);
        if (c.opened)
            EXPECT_EQ(f.fake.openedInEditor[0], f.Path(c.node));
    }
}

TEST(ProjectPanelCommands, RightClickMenusReachTheirHandlers)
{
    TreeFixture f;
    // Folder menu of an RSpec project: "Run All in spec" comes first.
    f.PickFromMenu(f.Node("spec"), 1);
    ASSERT_EQ(FolderRuns(f.fake).size(), 1u);
    EXPECT_EQ(FolderRuns(f.fake)[0], f.Path("spec"));
    // File menu of a test file: Run, Reformat, Rename, Delete.
    f.PickFromMenu(f.Node("spec/login_spec.rb"), 1);
    ASSERT_EQ(FileRuns(f.fake).size(), 1u);
    EXPECT_EQ(FileRuns(f.fake)[0], f.Path("spec/login_spec.rb"));
    f.PickFromMenu(f.Node("spec/login_spec.rb"), 2);
    ASSERT_EQ(f.fake.reformatted.size(), 1u);
    EXPECT_EQ(f.fake.reformatted[0], f.Path("spec/login_spec.rb"));
    // A file that is no test: Reformat comes first. The empty folder gets
    // the folder menu.
    f.PickFromMenu(f.Node("docs/README.md"), 1);
    ASSERT_EQ(f.fake.reformatted.size(), 2u);
    EXPECT_EQ(f.fake.reformatted[1], f.Path("docs/README.md"));
    EXPECT_FALSE(f.panel->GetMenuNode().IsOk()); // the file menu forgets its node
    f.PickFromMenu(f.Node("empty"), 1);
    ASSERT_EQ(FolderRuns(f.fake).size(), 2u);
    EXPECT_EQ(FolderRuns(f.fake)[1], f.Path("empty"));

    // The menus the tree builds are the ones the rules give, images included.
    for (const char* node : {"spec", "docs/README.md"}) {
        const wxTreeItemId item = f.Node(node);
        const bool folder = std::string(node) == "spec";
        std::unique_ptr<wxMenu> menu(folder ? f.panel->BuildFolderMenu(item) : f.panel->BuildFileMenu(item));
        const auto expected = folder ? FolderMenuItems("RSpec", false, "spec") : FileMenuItems("README.md");
        ASSERT_EQ(menu->GetMenuItemCount(), expected.size()) << node;
        for (size_t i = 0; i < expected.size(); ++i) {
            const wxMenuItem* item = menu->FindItemByPosition(i);
            EXPECT_EQ(item->GetId(), expected[i].id);
            EXPECT_EQ(item->GetItemLabelText(), expected[i].label);
            EXPECT_TRUE(item->GetBitmap().IsOk()) << expected[i].image;
        }
    }
}

TEST(ProjectPanelCommands, MenuEventsThatAreNotOursPassOn)
{
    TreeFixture f;
    f.panel->SetMenuNode(f.Node("spec"));
    // Not from a menu: passed on untouched.
    wxCommandEvent fromButton(wxEVT_MENU, kTreeRunAllInId);
    fromButton.SetEventObject(f.panel);
    EXPECT_FALSE(f.panel->GetEventHandler()->ProcessEvent(fromButton));
    // From a menu, but an id the tree does not know.
    wxMenu menu;
    wxCommandEvent unknown(wxEVT_MENU, 9999);
    unknown.SetEventObject(&menu);
    EXPECT_FALSE(f.panel->GetEventHandler()->ProcessEvent(unknown));
    EXPECT_TRUE(FolderRuns(f.fake).empty());
    // A folder command from a menu is handled.
    wxCommandEvent runAll(wxEVT_MENU, kTreeRunAllInId);
    runAll.SetEventObject(&menu);
    EXPECT_TRUE(f.panel->GetEventHandler()->ProcessEvent(runAll));
    EXPECT_EQ(FolderRuns(f.fake).size(), 1u);
}

TEST(ProjectPanelCommands, RenameInPlace)
{
    TreeFixture f;
    // A plain rename: disk, both maps, the label and the open editor follow.
    size_t watched = f.fake.watchedFolders.size();
    f.TypeLabel(f.Node("spec/login_spec.rb"), "signin_spec.rb");
    EXPECT_TRUE(Exists(f.root + "/spec/signin_spec.rb"));
    EXPECT_FALSE(Exists(f.root + "/spec/login_spec.rb"));
    ASSERT_TRUE(f.Node("spec/signin_spec.rb").IsOk());
    EXPECT_FALSE(f.Node("spec/login_spec.rb").IsOk());
    EXPECT_EQ(f.Tree()->GetItemText(f.Node("spec/signin_spec.rb")), "signin_spec.rb");
    ASSERT_EQ(f.fake.retargeted.size(), 1u);
    EXPECT_EQ(f.fake.retargeted[0].first, f.Path("spec/login_spec.rb"));
    EXPECT_EQ(f.fake.retargeted[0].second, f.Path("spec/signin_spec.rb"));
    f.ExpectWatchedAgain(watched);

    // Refusals: nothing changes on disk or in the tree, and a warning says why.
    struct Refusal {
        const char* typed;
        const char* warning;
    } refusals[] = {
        {"other_spec.rb", "A file or folder named other_spec.rb already exists."},
        {"a/b", "cannot contain \"/\""},
        {"..", "cannot be used as a name"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.typed);
        ModalBoxRecorder boxes;
        f.TypeLabel(f.Node("spec/signin_spec.rb"), r.typed);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_TRUE(boxes.boxes()[0].message.Contains(r.warning)) << boxes.boxes()[0].message;
        EXPECT_EQ(f.Tree()->GetItemText(f.Node("spec/signin_spec.rb")), "signin_spec.rb");
        EXPECT_EQ(ReadBytes(f.root + "/spec/signin_spec.rb"), "describe 'login' do\nend\n");
        EXPECT_EQ(ReadBytes(f.root + "/spec/other_spec.rb"), "describe 'login' do\nend\n");
    }
    EXPECT_EQ(f.fake.retargeted.size(), 1u);

    // The root's label cannot be edited: it would move the open project.
    f.Tree()->EditLabel(f.Tree()->GetRootItem());
    PumpEvents(100);
    EXPECT_EQ(f.Tree()->GetEditControl(), nullptr);

    // A folder takes every recorded path below it along.
    f.TypeLabel(f.Node("spec"), "specs");
    EXPECT_TRUE(Exists(f.root + "/specs/signin_spec.rb"));
    EXPECT_TRUE(f.Node("specs/signin_spec.rb").IsOk());
    EXPECT_TRUE(f.Node("specs/other_spec.rb").IsOk());
    EXPECT_FALSE(f.Node("spec/other_spec.rb").IsOk());
    ASSERT_EQ(f.fake.retargeted.size(), 2u);
    EXPECT_EQ(f.fake.retargeted[1].first, f.Path("spec"));
    EXPECT_EQ(f.fake.retargeted[1].second, f.Path("specs"));
}

TEST(ProjectPanelCommands, SteppedDragAndDropMovesFiles)
{
    TreeFixture f;
    WriteBytes(f.root + "/docs/other_spec.rb", "a different file\n");
    f.Reload();
    auto drag = [&](const char* from, const char* onto, int steps) {
        DragMouse(f.NodePoint(f.Node(from)), f.NodePoint(f.Node(onto)), steps);
    };
    // One jump starts no drag.
    drag("spec/login_spec.rb", "docs", 1);
    EXPECT_TRUE(Exists(f.root + "/spec/login_spec.rb"));

    // Into a folder, the file open: its editor follows the move, as with
    // Rename, and nothing is closed.
    f.fake.openFiles.push_back(f.Path("spec/login_spec.rb"));
    size_t watched = f.fake.watchedFolders.size();
    drag("spec/login_spec.rb", "docs", 8);
    EXPECT_TRUE(Exists(f.root + "/docs/login_spec.rb"));
    EXPECT_FALSE(Exists(f.root + "/spec/login_spec.rb"));
    EXPECT_TRUE(f.Node("docs/login_spec.rb").IsOk());
    EXPECT_FALSE(f.Node("spec/login_spec.rb").IsOk());
    EXPECT_TRUE(f.fake.closeRequests.empty());
    ASSERT_EQ(f.fake.retargeted.size(), 1u);
    EXPECT_EQ(f.fake.retargeted[0].first, f.Path("spec/login_spec.rb"));
    EXPECT_EQ(f.fake.retargeted[0].second, f.Path("docs/login_spec.rb"));
    f.ExpectWatchedAgain(watched);

    // Onto a file: into that file's folder.
    drag("docs/README.md", "spec/other_spec.rb", 8);
    EXPECT_TRUE(Exists(f.root + "/spec/README.md"));
    EXPECT_TRUE(f.Node("spec/README.md").IsOk());

    // Onto its own folder: nothing changes.
    drag("spec/README.md", "spec", 8);
    EXPECT_TRUE(Exists(f.root + "/spec/README.md"));
    EXPECT_TRUE(f.Node("spec/README.md").IsOk());

    // A clash: a warning, both files as they were, the editor left open.
    f.fake.openFiles.push_back(f.Path("spec/other_spec.rb"));
    {
        ModalBoxRecorder boxes;
        drag("spec/other_spec.rb", "docs", 8);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].message, "A file or folder named other_spec.rb already exists.");
    }
    EXPECT_EQ(ReadBytes(f.root + "/spec/other_spec.rb"), "describe 'login' do\nend\n");
    EXPECT_EQ(ReadBytes(f.root + "/docs/other_spec.rb"), "a different file\n");
    EXPECT_TRUE(f.fake.IsFileOpen(f.Path("spec/other_spec.rb")));

    // An open editor that would refuse to close is never asked: it moves
    // along with its file.
    f.fake.refuseClose.push_back(f.Path("spec/other_spec.rb"));
    drag("spec/other_spec.rb", "empty", 8);
    EXPECT_TRUE(Exists(f.root + "/empty/other_spec.rb"));
    EXPECT_TRUE(f.Node("empty/other_spec.rb").IsOk());
    EXPECT_TRUE(f.fake.closeRequests.empty());
    ASSERT_FALSE(f.fake.retargeted.empty());
    EXPECT_EQ(f.fake.retargeted.back().second, f.Path("empty/other_spec.rb"));
}

TEST(ProjectPanelCommands, DeleteAsksThroughARealMessageBox)
{
    TreeFixture f;
    MakeDirs(f.dir.path() + "/outside");
    WriteBytes(f.dir.path() + "/outside/precious.txt", "keep");
    MakeDirs(f.root + "/reports/run1");
    WriteBytes(f.root + "/reports/run1/out.txt", "x");
    ASSERT_EQ(symlink((f.dir.path() + "/outside").c_str(), (f.root + "/reports/to_outside").c_str()), 0);
    const std::string oddName = f.root + "/docs/bad\xff name.txt"; // not valid UTF-8
    WriteBytes(oddName, "x");
    f.Reload();

    ModalWatcher watcher;
    auto answer = [&](const wxTreeItemId& node, int command, bool yes) {
        LaterInput keys(300, [yes] {
            wxUIActionSimulator sim;
            if (yes)
                sim.Char('y', wxMOD_ALT);
            else
                sim.Char(WXK_RETURN);
        }, &watcher);
        f.MenuCommand(node, command);
        EXPECT_TRUE(keys.Done());
    };

    // Enter takes the default answer, No: nothing is deleted.
    answer(f.Node("spec/login_spec.rb"), kTreeDeleteId, false);
    EXPECT_EQ(watcher.LastMessage(), "Delete login_spec.rb?");
    EXPECT_TRUE(Exists(f.root + "/spec/login_spec.rb"));
    EXPECT_TRUE(f.Node("spec/login_spec.rb").IsOk());

    // Yes deletes the file, its node and its entries.
    size_t watched = f.fake.watchedFolders.size();
    answer(f.Node("spec/login_spec.rb"), kTreeDeleteId, true);
    EXPECT_FALSE(Exists(f.root + "/spec/login_spec.rb"));
    EXPECT_FALSE(f.Node("spec/login_spec.rb").IsOk());
    f.ExpectWatchedAgain(watched);

    // An editor whose close check says no cancels the delete.
    f.fake.openFiles.push_back(f.Path("spec/other_spec.rb"));
    f.fake.refuseClose.push_back(f.Path("spec/other_spec.rb"));
    answer(f.Node("spec/other_spec.rb"), kTreeDeleteId, true);
    EXPECT_TRUE(Exists(f.root + "/spec/other_spec.rb"));
    EXPECT_TRUE(f.Node("spec/other_spec.rb").IsOk());

    // A folder holding a link to an outside folder: the link goes, the
    // outside file stays, and the folder's nodes and entries go.
    answer(f.Node("reports"), kTreeDeleteFolderId, true);
    EXPECT_EQ(watcher.LastMessage(), "Delete the folder reports and everything in it?");
    EXPECT_FALSE(Exists(f.root + "/reports"));
    EXPECT_EQ(ReadBytes(f.dir.path() + "/outside/precious.txt"), "keep");
    EXPECT_FALSE(f.Node("reports").IsOk());
    EXPECT_FALSE(f.Node("reports/run1/out.txt").IsOk());

    // A name that is not valid UTF-8: deleted, or the failure shown.
    wxTreeItemId odd;
    for (const auto& [path, node] : f.panel->GetIndex().Nodes())
        if (path.Contains(" name.txt"))
            odd = wxTreeItemId(node);
    ASSERT_TRUE(odd.IsOk()) << "the tree shows the file";
    {
        ModalBoxRecorder yes(wxID_YES);
        const wxString oddPath = f.panel->GetIndex().PathOf(odd.GetID());
        f.panel->SetMenuNode(odd);
        wxMenu menu;
        wxCommandEvent event(wxEVT_MENU, kTreeDeleteId);
        event.SetEventObject(&menu);
        f.panel->OnFileContextMenuSelected(event);
        if (Exists(oddName)) {
            ASSERT_EQ(yes.boxes().size(), 2u) << "a failed delete must be shown";
            EXPECT_TRUE(yes.boxes()[1].message.StartsWith("Could not delete"));
            EXPECT_TRUE(f.panel->GetNode(oddPath).IsOk());
        } else {
            EXPECT_EQ(yes.boxes().size(), 1u);
            EXPECT_FALSE(f.panel->GetNode(oddPath).IsOk());
        }
    }

    // The project folder itself is refused, without a question.
    {
        ModalBoxRecorder boxes;
        f.panel->SetMenuNode(f.Tree()->GetRootItem());
        wxMenu menu;
        wxCommandEvent event(wxEVT_MENU, kTreeDeleteFolderId);
        event.SetEventObject(&menu);
        f.panel->OnDirContextMenuSelected(event);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_TRUE(boxes.boxes()[0].message.Contains("project folder cannot be deleted"));
    }
    EXPECT_TRUE(Exists(f.root + "/shop.tpr"));
}

TEST(ProjectPanelCommands, NewFolderThroughTheRealTextDialog)
{
    TreeFixture f;
    ModalWatcher watcher(true); // the text dialog shows for real, warnings are answered
    // Types the text into the dialog and presses Enter.
    auto create = [&](const wxString& typed) {
        const int before = watcher.Count();
        LaterInput keys(300, [typed] {
            wxUIActionSimulator sim;
            sim.Text(typed.utf8_str());
            PumpEvents(100);
            sim.Char(WXK_RETURN);
        }, &watcher);
        f.panel->CreateFolder(f.Path("spec"));
        PumpEvents(100);
        return watcher.Count() - before; // dialogs shown
    };
    EXPECT_EQ(create("   "), 1); // blanks only: nothing, no message
    EXPECT_EQ(create("reports  "), 1);
    EXPECT_TRUE(Exists(f.root + "/spec/reports"));
    ASSERT_TRUE(f.Node("spec/reports").IsOk());
    EXPECT_EQ(f.Tree()->GetItemText(f.Node("spec/reports")), "reports");
    EXPECT_EQ(create("a/b"), 2);
    EXPECT_TRUE(watcher.LastMessage().Contains("cannot contain")) << watcher.LastMessage();
    EXPECT_FALSE(Exists(f.root + "/spec/a"));
    EXPECT_EQ(create("reports"), 2);
    EXPECT_TRUE(watcher.LastMessage().Contains("Already existed")) << watcher.LastMessage();
}

// Delete picked from the right-click menu removes the very node that was
// clicked. The menu opens after the toolkit's mouse handler has returned,
// so that handler never reads the freed node (make test runs this one under
// valgrind, which fails it on such a read).
TEST(ProjectPanelCommands, DeletePickedFromTheRightClickMenuLeavesNoFreedNodeRead)
{
    TreeFixture f;
    ModalBoxRecorder boxes(wxID_YES);
    const wxTreeItemId node = f.Node("spec/other_spec.rb");
    ASSERT_TRUE(node.IsOk());
    // A test file's menu: Run, Reformat, Rename, Delete.
    f.PickFromMenu(node, 4);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].message, "Delete other_spec.rb?");
    EXPECT_FALSE(Exists(f.root + "/spec/other_spec.rb"));
    EXPECT_FALSE(f.Node("spec/other_spec.rb").IsOk());
    EXPECT_TRUE(f.Node("spec/login_spec.rb").IsOk());
    // The tree still answers clicks afterwards.
    f.Click(f.Node("spec/login_spec.rb"));
    PumpEvents(100);
}

// A folder in the project that is a link to a folder outside it: the tree's
// Delete, Rename and drag and drop refuse to change what lies beyond the
// link, and say so naming the path; the link itself may still go, and the
// outside files keep their bytes. The normal move beside it goes through.
TEST(ProjectPanelCommands, NothingBeyondALinkOutOfTheProjectChanges)
{
    TreeFixture f;
    const std::string outside = f.dir.path() + "/outside";
    MakeDirs(outside);
    WriteBytes(outside + "/theirs_spec.rb", "theirs\n");
    MakeDirs(outside + "/sub");
    WriteBytes(outside + "/sub/kept.txt", "kept\n");
    ASSERT_EQ(symlink(outside.c_str(), (f.root + "/ext").c_str()), 0);
    f.Reload();
    ASSERT_TRUE(f.Node("ext/theirs_spec.rb").IsOk()) << "the tree shows what the link holds";
    auto command = [&](const char* node, int id) { f.MenuCommand(f.Node(node), id); };
    const std::string shownPath = f.root + "/ext/theirs_spec.rb";
    {
        SCOPED_TRACE("delete a file beyond the link");
        ModalBoxRecorder yes(wxID_YES);
        command("ext/theirs_spec.rb", kTreeDeleteId);
        ASSERT_EQ(yes.boxes().size(), 2u);
        EXPECT_TRUE(yes.boxes()[1].message.Contains(FromUtf8(shownPath))) << yes.boxes()[1].message;
        EXPECT_TRUE(yes.boxes()[1].message.Contains("symbolic link")) << yes.boxes()[1].message;
        EXPECT_TRUE(f.Node("ext/theirs_spec.rb").IsOk());
    }
    {
        SCOPED_TRACE("rename a file beyond the link");
        ModalBoxRecorder boxes;
        f.TypeLabel(f.Node("ext/theirs_spec.rb"), "mine_spec.rb");
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_TRUE(boxes.boxes()[0].message.Contains(FromUtf8(shownPath))) << boxes.boxes()[0].message;
        EXPECT_FALSE(Exists(outside + "/mine_spec.rb"));
    }
    {
        SCOPED_TRACE("drag a project file into the link");
        ModalBoxRecorder boxes;
        DragMouse(f.NodePoint(f.Node("spec/login_spec.rb")), f.NodePoint(f.Node("ext")), 8);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_TRUE(boxes.boxes()[0].message.Contains(FromUtf8(f.root + "/ext/login_spec.rb")))
            << boxes.boxes()[0].message;
        EXPECT_EQ(ReadBytes(f.root + "/spec/login_spec.rb"), "describe 'login' do\nend\n");
        EXPECT_FALSE(Exists(outside + "/login_spec.rb"));
        EXPECT_TRUE(f.Node("spec/login_spec.rb").IsOk());
    }
    {
        SCOPED_TRACE("delete a folder beyond the link");
        ModalBoxRecorder yes(wxID_YES);
        command("ext/sub", kTreeDeleteFolderId);
        ASSERT_EQ(yes.boxes().size(), 2u);
        EXPECT_TRUE(yes.boxes()[1].message.Contains(FromUtf8(f.root + "/ext/sub"))) << yes.boxes()[1].message;
        EXPECT_EQ(ReadBytes(outside + "/sub/kept.txt"), "kept\n");
    }
    {
        SCOPED_TRACE("a new folder beyond the link");
        ModalWatcher watcher(true); // the text dialog shows for real, warnings are answered
        LaterInput keys(300, [] {
            wxUIActionSimulator sim;
            sim.Text("made");
            PumpEvents(100);
            sim.Char(WXK_RETURN);
        }, &watcher);
        f.panel->CreateFolder(f.Path("ext"));
        PumpEvents(100);
        EXPECT_TRUE(keys.Done());
        EXPECT_TRUE(watcher.LastMessage().Contains(FromUtf8(f.root + "/ext/made"))) << watcher.LastMessage();
        EXPECT_FALSE(Exists(outside + "/made"));
    }
    EXPECT_EQ(ReadBytes(outside + "/theirs_spec.rb"), "theirs\n");
    {
        SCOPED_TRACE("the normal move beside it");
        ModalBoxRecorder boxes;
        DragMouse(f.NodePoint(f.Node("spec/login_spec.rb")), f.NodePoint(f.Node("docs")), 8);
        EXPECT_TRUE(boxes.boxes().empty());
        EXPECT_EQ(ReadBytes(f.root + "/docs/login_spec.rb"), "describe 'login' do\nend\n");
        EXPECT_TRUE(f.Node("docs/login_spec.rb").IsOk());
    }
    {
        SCOPED_TRACE("delete the link itself");
        ModalBoxRecorder yes(wxID_YES);
        command("ext", kTreeDeleteFolderId);
        ASSERT_EQ(yes.boxes().size(), 1u) << "only the question";
        EXPECT_FALSE(Exists(f.root + "/ext"));
        EXPECT_FALSE(f.Node("ext").IsOk());
    }
    EXPECT_EQ(ReadBytes(outside + "/theirs_spec.rb"), "theirs\n");
}
