// The project tree's commands in the real main window: clicks reach the real
// notebook and tool bar, right-click menus reach their handlers, renames
// reach open editors, the watcher picks up again after each command without
// echoing it, and files dragged onto an editor open in tabs.
#include "MainFrame.h"
#include "SolvantaApp.h"

#include "executors/TestExecution.h"
#include "helpers/files/PathNames.h"
#include "helpers/text/Utf8.h"
#include "models/GotoRows.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "models/ProjectTreeCommands.h"
#include "settings/AppConfig.h"
#include "support/FileFixtures.h"
#include "support/GuiTestSupport.h"
#include "support/LoopbackHttpServer.h"
#include "support/MainWindowFixture.h"
#include "support/StallMeter.h"
#include "support/StderrCapture.h"
#include "support/UiDriver.h"
#include "views/panes/ProjectPanel.h"
#include "views/panes/RunPanel.h"
#include "views/editor/ScriptEditor.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/evtloop.h>
#include <wx/fswatcher.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <sys/stat.h>

using testsupport::LoopbackHttpServer;
using testsupport::MainWindowFixture;
using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;
using testsupport::ReadBytes;
using testsupport::ScreenCentre;
using testsupport::StdoutCapture;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

constexpr int kRunTestFileTool = 3020; // the tool bar's "Run test file"


// Answers every message box Yes without showing it; other dialogs show for
// real. Counts both.
class YesToBoxes : public testsupport::ModalWatcher {
public:
    int Dialogs() const { return m_boxes + Count(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (dynamic_cast<wxMessageDialog*>(dialog)) {
            ++m_boxes;
            return wxID_YES;
        }
        return ModalWatcher::Enter(dialog);
    }

private:
    int m_boxes = 0;
};

bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// A generated RSpec project opened and watched in a real main window.
class TreeCommandsWindow : public ::testing::Test {
protected:
    TreeCommandsWindow()
    {
        root = m_dir.file("shop");
        const wxString tpr = m_dir.wfile("shop/shop.tpr");
        testsupport::MakeDirs(root);
        wxString error;
        EXPECT_TRUE(CreateNewProject("Shop", tpr, "Selenium", "RSpec", FromUtf8(m_site.url("/")), 1, false,
                                     false, &error))
            << ToUtf8(error);
        testsupport::WriteFixture(m_dir, "shop/spec/login_spec.rb", "describe 'login' do\nend\n");
        testsupport::WriteFixture(m_dir, "shop/docs/README.md", "# shop\n");
        testsupport::MakeDirs(path("empty"));
        frame()->GetConfig()->openRecentProjectFilesOnLoadingProject = false;
        frame()->SetSize(1400, 1000);
        frame()->OpenProject(tpr);
        {
            // The watcher hooks into the running loop, as on the program's
            // first loop start.
            wxGUIEventLoop loop;
            wxEventLoopActivator active(&loop);
            frame()->StartWatchingProject();
        }
        EXPECT_NE(frame()->GetFileWatcher(), nullptr);
        tree()->GetTree()->ExpandAll();
        frame()->Raise();
        PumpEvents(200);
    }
    ~TreeCommandsWindow() override { frame()->CloseProject(); }

    MainFrame* frame() { return m_window.frame(); }
    ProjectPanel* tree() { return frame()->GetProjectPanel(); }
    wxAuiNotebook* notebook() { return frame()->GetEditorNotebook(); }
    std::string path(const std::string& name) const { return root + "/" + name; }
    wxString wpath(const std::string& name) const { return FromUtf8(path(name)); }
    wxTreeItemId Node(const std::string& name) { return tree()->GetNode(wpath(name)); }
    bool RunToolOn() { return frame()->GetToolBar()->GetToolEnabled(kRunTestFileTool); }

    void Click(const wxTreeItemId& node, int button = wxMOUSE_BTN_LEFT)
    {
        ASSERT_TRUE(node.IsOk());
        tree()->GetTree()->EnsureVisible(node);
        PumpEvents(50);
        wxRect rect;
        ASSERT_TRUE(tree()->GetTree()->GetBoundingRect(node, rect, true));
        wxUIActionSimulator sim;
        sim.MouseMove(ScreenCentre(tree()->GetTree(), rect));
        PumpEvents(60);
        sim.MouseClick(button);
        PumpEvents(150);
    }

    // Edits the node's label in place, as the Rename command starts it.
    void TypeLabel(const wxTreeItemId& node, const wxString& text)
    {
        ASSERT_TRUE(testsupport::TypeTreeLabel(tree()->GetTree(), node, text));
    }

    // Right-clicks the node and picks the command from the menu that comes
    // up, by keys sent from a timer while the menu is open; `whileOpen` runs
    // with the menu up, before the keys.
    void Pick(const wxTreeItemId& node, int id, bool folder, const std::function<void()>& whileOpen = {})
    {
        ASSERT_TRUE(node.IsOk());
        // The keys walk the items the menu shows; separators are passed over.
        int downs = 0;
        bool found = false;
        {
            std::unique_ptr<wxMenu> menu(folder ? tree()->BuildFolderMenu(node) : tree()->BuildFileMenu(node));
            for (const wxMenuItem* item : menu->GetMenuItems()) {
                if (item->IsSeparator())
                    continue;
                ++downs;
                if ((found = item->GetId() == id))
                    break;
            }
        }
        ASSERT_TRUE(found) << "no item " << id;
        // The keys go once the menu is open, however long it takes to come.
        testsupport::MenuOpenWatcher menu;
        testsupport::LaterInput keys([&menu] { return menu.Opened(); }, 100, [downs, &whileOpen] {
            if (whileOpen)
                whileOpen();
            wxUIActionSimulator sim;
            for (int i = 0; i < downs; ++i)
                sim.Char(WXK_DOWN);
            sim.Char(WXK_RETURN);
        });
        Click(node, wxMOUSE_BTN_RIGHT);
        EXPECT_TRUE(PumpEventsUntil([&] { return keys.Done(); }, 30000)) << "no menu came up";
        PumpEvents(150);
    }

    // How many children of the folder's node carry the label.
    size_t ChildrenNamed(const std::string& folder, const wxString& label)
    {
        const wxTreeItemId parent = folder.empty() ? tree()->GetTree()->GetRootItem() : Node(folder);
        size_t n = 0;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree()->GetTree()->GetFirstChild(parent, cookie); child.IsOk();
             child = tree()->GetTree()->GetNextChild(parent, cookie))
            if (tree()->GetTree()->GetItemText(child) == label)
                ++n;
        return n;
    }

    // Runs the window's once-a-second check a few times, as its timer would.
    void Ticks()
    {
        for (int i = 0; i < 3; ++i) {
            PumpEvents(100);
            frame()->BackgroundCheckIONotifications();
        }
        PumpEvents(100);
    }

    LoopbackHttpServer m_site{testsupport::SampleSitePage};
    TempDir m_dir;
    std::string root;
    MainWindowFixture m_window;
    StdoutCapture m_out;
};

SolvantaApp& App()
{
    return *static_cast<SolvantaApp*>(wxApp::GetInstance());
}

} // namespace

TEST_F(TreeCommandsWindow, ClicksOpenOrSelectTabsAndSetTheRunTools)
{
    struct Case {
        const char* node;
        bool tab;     // the file's editor is the current tab afterwards
        bool runTool; // Run test file is on afterwards
    } cases[] = {
        {"spec/login_spec.rb", true, true},
        {"docs/README.md", true, false},
        {"spec/login_spec.rb", true, true}, // already open: selected, no second tab
        {"empty", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        // Start from the opposite state so the click has to set it.
        frame()->EnableRunTools(!c.runTool);
        tree()->GetTree()->UnselectAll();
        Click(Node(c.node));
        EXPECT_EQ(RunToolOn(), c.runTool);
        if (c.tab) {
            ScriptEditor* editor = frame()->FindEditorByFilePath(wpath(c.node));
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(frame()->GetCurrentEditor(), editor);
        }
    }
    EXPECT_EQ(notebook()->GetPageCount(), 2u);
}

TEST_F(TreeCommandsWindow, RenamingAFolderMakesSaveOfAnOpenFileBelowWriteTheNewPath)
{
    ScriptEditor* editor = frame()->OpenFileInEditor(wpath("spec/login_spec.rb"));
    ASSERT_NE(editor, nullptr);
    PumpEvents(100);
    editor->AppendText("# changed\n"); // unsaved when the folder moves
    auto tabTitle = [&] { return notebook()->GetPageText(notebook()->GetPageIndex(editor)); };
    EXPECT_EQ(tabTitle(), "login_spec.rb *");

    TypeLabel(Node("spec"), "specs");
    ASSERT_TRUE(Exists(path("specs/login_spec.rb")));
    EXPECT_FALSE(Exists(path("spec")));
    // The editor stays open, unsaved, and now belongs to the moved file.
    EXPECT_EQ(frame()->FindEditorByFilePath(wpath("specs/login_spec.rb")), editor);
    EXPECT_EQ(editor->GetFilePath(), wpath("specs/login_spec.rb"));
    EXPECT_EQ(tabTitle(), "login_spec.rb *");
    // Go to Last Modified leads to the moved file.
    EXPECT_EQ(frame()->GetLastModifiedLocation().path, wpath("specs/login_spec.rb"));

    ASSERT_TRUE(editor->Save());
    EXPECT_EQ(tabTitle(), "login_spec.rb");
    EXPECT_EQ(ReadBytes(path("specs/login_spec.rb")), "describe 'login' do\nend\n# changed\n");
    EXPECT_FALSE(Exists(path("spec")));
    EXPECT_FALSE(Exists(path("spec/login_spec.rb")));

    // Renaming the open file itself renames its tab.
    TypeLabel(Node("specs/login_spec.rb"), "signin_spec.rb");
    EXPECT_EQ(editor->GetFilePath(), wpath("specs/signin_spec.rb"));
    EXPECT_EQ(tabTitle(), "signin_spec.rb");
    EXPECT_EQ(ReadBytes(path("specs/signin_spec.rb")), "describe 'login' do\nend\n# changed\n");
}

// Each command suspends the watches and restores them: a file written from
// outside afterwards still reaches the tree, and the ticks that follow the
// command add no second node and ask nothing.
TEST_F(TreeCommandsWindow, AfterEachCommandTheFolderIsWatchedAgainWithoutEchoes)
{
    YesToBoxes dialogs; // the delete questions are answered Yes
    testsupport::WriteFixture(m_dir, "shop/spec/old_spec.rb", "describe 'old' do\nend\n");
    testsupport::MakeDirs(path("old"));
    testsupport::WriteFixture(m_dir, "shop/old/data.txt", "x\n");
    ASSERT_TRUE(PumpEventsUntil([&] { return Node("spec/old_spec.rb").IsOk() && Node("old/data.txt").IsOk(); }, 5000));
    Ticks();
    const int questionsBefore = dialogs.Dialogs();

    struct Step {
        const char* name;
        std::function<void()> command;
        const char* folder;     // where the command's result shows
        const char* label;      // the node that must be there once (empty: none)
        const char* goneLabel;  // the node that must be gone (empty: none)
        int questions;          // boxes the command itself asks
    } steps[] = {
        {"new folder",
         [&] {
             testsupport::LaterInput keys(300, [] {
                 wxUIActionSimulator sim;
                 sim.Text("reports");
                 PumpEvents(100);
                 sim.Char(WXK_RETURN);
             }, &dialogs);
             tree()->CreateFolder(wpath("spec"));
             PumpEvents(100);
         },
         "spec", "reports", "", 1},
        {"rename", [&] { TypeLabel(Node("spec/login_spec.rb"), "signin_spec.rb"); }, "spec", "signin_spec.rb",
         "login_spec.rb", 0},
        {"delete file", [&] { Pick(Node("spec/old_spec.rb"), kTreeDeleteId, false); }, "spec", "", "old_spec.rb", 1},
        {"delete folder", [&] { Pick(Node("old"), kTreeDeleteFolderId, true); }, "", "", "old", 1},
    };
    int round = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const int asked = dialogs.Dialogs();
        s.command();
        EXPECT_EQ(dialogs.Dialogs(), asked + s.questions);
        Ticks();
        EXPECT_EQ(dialogs.Dialogs(), asked + s.questions) << "a tick asked something";
        if (*s.label) {
            EXPECT_EQ(ChildrenNamed(s.folder, s.label), 1u);
        }
        if (*s.goneLabel) {
            EXPECT_EQ(ChildrenNamed(s.folder, s.goneLabel), 0u);
        }
        // Watched again: a file written from outside shows up, once.
        const std::string outside = "spec/outside" + std::to_string(++round) + "_spec.rb";
        WriteBytes(path(outside), "describe 'outside' do\nend\n");
        EXPECT_TRUE(PumpEventsUntil(
            [&] {
                frame()->BackgroundCheckIONotifications();
                return Node(outside).IsOk();
            },
            5000));
        Ticks();
        EXPECT_EQ(ChildrenNamed("spec", FromUtf8(outside.substr(5))), 1u);
    }
    EXPECT_FALSE(Exists(path("spec/old_spec.rb")));
    EXPECT_FALSE(Exists(path("old")));
    EXPECT_TRUE(Exists(path("spec/signin_spec.rb")));
    EXPECT_TRUE(Exists(path("spec/reports")));
    EXPECT_EQ(dialogs.Dialogs(), questionsBefore + 3);
}

// Run from the spec's file menu and "Run All in" from its folder's menu: a
// run tab opens and the real runner passes the generated test in headless
// Chromium.
TEST_F(TreeCommandsWindow, RunFromTheTreeMenusRunsTheGeneratedSpec)
{
    AppConfig* config = frame()->GetConfig();
    config->browserHeadless = true;
    config->testExecutionPath =
        FromUtf8(testsupport::SourceDir() + "/../tools/node_modules/.bin:/usr/bin:/bin");
    config->Save();
    App().SetMainFrame(frame());
    testing::internal::CaptureStdout();
    // The test binary's own ports: other programs may hold the product's range.
    const bool started = App().StartTraceServer();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(started);
    struct ServerCloser {
        ~ServerCloser()
        {
            if (MainFrame* f = App().GetMainFrame())
                if (RunPanel* run = f->GetCurrentRun())
                    run->KillExecution();
            App().CloseTraceServer();
            App().SetMainFrame(nullptr);
        }
    } closer;

    struct Case {
        const char* node;
        int id;
        bool folder;
        const char* type;
    } cases[] = {
        {"spec/new_spec.rb", kTreeRunId, false, "test_file"},
        {"spec", kTreeRunAllInId, true, "test_dir"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        const size_t tabsBefore = frame()->GetRunNotebook()->GetPageCount();
        Pick(Node(c.node), c.id, c.folder);
        ASSERT_TRUE(PumpEventsUntil([&] { return frame()->GetRunNotebook()->GetPageCount() > tabsBefore; }, 10000))
            << "no run tab";
        RunPanel* tab = frame()->GetCurrentRun();
        ASSERT_NE(tab, nullptr);
        ASSERT_TRUE(PumpEventsUntil([&] { return !tab->IsExecuting(); }, 240000)) << "the run did not end";
        PumpEvents(300);
        TestExecution* execution = tab->GetExecution();
        ASSERT_NE(execution, nullptr);
        SCOPED_TRACE(ToUtf8(tab->GetRawView()->GetValue()).substr(0, 4000));
        EXPECT_EQ(execution->m_executionType, c.type);
        if (c.folder) {
            EXPECT_TRUE(execution->m_command.Contains(wpath(c.node))) << ToUtf8(execution->m_command);
        } else {
            EXPECT_EQ(execution->m_filePath, wpath(c.node));
        }
        EXPECT_GE(execution->m_passed, 1);
        EXPECT_EQ(execution->m_failed, 0);
    }
    // The browser really fetched the site.
    EXPECT_FALSE(m_site.requests().empty());
}

// Files dragged in from a file manager onto an open editor open in tabs of
// their own: a file already open is selected, a folder is skipped, and the
// editor under the drop keeps its text.
TEST_F(TreeCommandsWindow, FilesDroppedOnAnEditorOpenInTabs)
{
    ScriptEditor* open = frame()->OpenFileInEditor(wpath("spec/login_spec.rb"));
    ScriptEditor* target = frame()->OpenFileInEditor(wpath("spec/spec_helper.rb"));
    ASSERT_NE(open, nullptr);
    ASSERT_NE(target, nullptr);
    PumpEvents(150);
    ASSERT_EQ(frame()->GetCurrentEditor(), target);
    const size_t tabs = notebook()->GetPageCount();
    const wxString targetText = target->GetText();
    const wxString openText = open->GetText();

    wxArrayString files;
    for (const char* name : {"spec/new_spec.rb", "empty", "docs/README.md", "spec/login_spec.rb"})
        files.Add(wpath(name));
    const wxRect area = target->GetScreenRect();
    const wxDragResult result =
        testsupport::DragFilesTo(files, area.GetPosition() + wxPoint(area.width / 2, area.height / 2), 10);
    EXPECT_EQ(result, wxDragCopy);
    PumpEvents(200);

    EXPECT_EQ(notebook()->GetPageCount(), tabs + 2);
    EXPECT_NE(frame()->FindEditorByFilePath(wpath("spec/new_spec.rb")), nullptr);
    EXPECT_NE(frame()->FindEditorByFilePath(wpath("docs/README.md")), nullptr);
    EXPECT_EQ(frame()->FindEditorByFilePath(wpath("empty")), nullptr);
    EXPECT_EQ(frame()->GetCurrentEditor(), open);
    EXPECT_EQ(target->GetText(), targetText);
    EXPECT_EQ(open->GetText(), openText);
    EXPECT_FALSE(target->IsModified());
    EXPECT_FALSE(open->IsModified());
}

// While a file's menu is open, the watcher's tick deletes its node: the
// file is deleted outside, or a folder made beside it has its folder read
// again. The panel forgets the node at once (its memory is freed), and
// the command chosen then finds no node and does nothing.
TEST_F(TreeCommandsWindow, ACommandOnANodeDeletedOutsideWhileItsMenuIsOpenDoesNothing)
{
    const struct {
        const char* name;
        const char* file;
        std::function<void(const std::string&)> outside;
    } cases[] = {
        {"file deleted", "docs/README.md", [](const std::string& file) { ASSERT_EQ(std::remove(file.c_str()), 0); }},
        {"its folder read again", "spec/login_spec.rb",
         [this](const std::string&) { testsupport::MakeDirs(path("spec/admin")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const wxTreeItemId node = Node(c.file);
        Pick(node, kTreeRenameId, false, [&] {
            ASSERT_EQ(tree()->GetMenuNode(), node);
            c.outside(path(c.file));
            EXPECT_TRUE(PumpEventsUntil([&] { return Node(c.file) != node; }, 5000));
            PumpEvents(200);
            EXPECT_FALSE(tree()->GetMenuNode().IsOk());
        });
        PumpEvents(300);
        EXPECT_EQ(tree()->GetTree()->GetEditControl(), nullptr);
        EXPECT_FALSE(tree()->GetMenuNode().IsOk());
    }
    // The tree goes on working.
    WriteBytes(path("docs/NEW.md"), "# new\n");
    EXPECT_TRUE(PumpEventsUntil([&] { return Node("docs/NEW.md").IsOk(); }, 5000));
}

// Names that are not UTF-8 (Latin-1 and Shift-JIS bytes), beside a valid
// UTF-8 name whose character lies where carried bytes would, and a
// look-alike: each shows with a readable label of its own, and opening,
// saving, renaming and deleting act on exactly its bytes, never on a file
// with a similar name. The watcher follows such names as well.
TEST_F(TreeCommandsWindow, NamesThatAreNotUtf8AreActedOnByTheirBytes)
{
    YesToBoxes dialogs; // the delete question is answered Yes
    const std::string latin1 = "spec/caf\xe9_spec.rb";
    const std::string sjis = "spec/\x83\x65\x83\x58\x83\x67_spec.rb";
    const std::string pua = "spec/caf\xf4\x80\x83\xa9_spec.rb"; // U+1000E9, valid UTF-8
    const std::string utf8 = "spec/caf\xc3\xa9_spec.rb";
    const std::string folder = "d\xe9j\xe0";
    const std::string names[] = {latin1, sjis, pua, utf8, folder + "/inner_spec.rb"};
    auto text = [](const std::string& name) { return "describe '" + std::to_string(name.size()) + "' do\nend\n"; };
    testsupport::MakeDirs(path(folder));
    for (const std::string& name : names)
        WriteBytes(path(name), text(name));
    tree()->LoadProjectTree(frame()->GetProject());
    tree()->GetTree()->ExpandAll();
    PumpEvents(100);
    auto wp = [&](const std::string& name) { return PathFromBytes(path(name)); };
    auto node = [&](const std::string& name) { return tree()->GetNode(wp(name)); };
    auto label = [&](const std::string& name) { return tree()->GetTree()->GetItemText(node(name)); };

    for (const std::string& name : names)
        ASSERT_TRUE(node(name).IsOk()) << name;
    EXPECT_EQ(label(latin1), "caf\\xE9_spec.rb");
    EXPECT_EQ(label(sjis), "\\x83e\\x83X\\x83g_spec.rb");
    EXPECT_EQ(label(pua), FromUtf8("caf\xf4\x80\x83\xa9_spec.rb"));
    EXPECT_EQ(label(utf8), FromUtf8("caf\xc3\xa9_spec.rb"));
    EXPECT_EQ(label(folder), "d\\xE9j\\xE0");

    // Each opens from the tree with its own text; a save writes its own bytes.
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Click(node(name));
        ScriptEditor* editor = frame()->GetCurrentEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(PathBytes(editor->GetFilePath()), path(name));
        EXPECT_EQ(ToUtf8(editor->GetText()), text(name));
        EXPECT_FALSE(editor->GetReadOnly());
    }
    ScriptEditor* edited = frame()->FindEditorByFilePath(wp(latin1));
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(notebook()->GetPageText(notebook()->GetPageIndex(edited)), "caf\\xE9_spec.rb");
    edited->AppendText("# typed\n");
    ASSERT_TRUE(edited->Save());
    EXPECT_EQ(ReadBytes(path(latin1)), text(latin1) + "# typed\n");
    for (const std::string& name : {sjis, pua, utf8})
        EXPECT_EQ(ReadBytes(path(name)), text(name)) << name;
    EXPECT_FALSE(Exists(path("spec/caf\\xE9_spec.rb")));
    EXPECT_FALSE(Exists(path("spec/caf\xc3\x83\xc2\xa9_spec.rb"))); // the Latin-1 reading of the bytes

    // Renamed in place: that file, and a label left as shown renames nothing.
    TypeLabel(node(sjis), "renamed_spec.rb");
    EXPECT_FALSE(Exists(path(sjis)));
    EXPECT_EQ(ReadBytes(path("spec/renamed_spec.rb")), text(sjis));
    TypeLabel(node(latin1), "caf\\xE9_spec.rb");
    EXPECT_TRUE(Exists(path(latin1)));
    EXPECT_FALSE(Exists(path("spec/caf\\xE9_spec.rb")));
    TypeLabel(node(folder), "deja");
    EXPECT_EQ(ReadBytes(path("deja/inner_spec.rb")), text(folder + "/inner_spec.rb"));
    EXPECT_FALSE(Exists(path(folder)));

    // Deleted: the valid name whose character looks like carried bytes, only.
    Pick(node(pua), kTreeDeleteId, false);
    EXPECT_FALSE(Exists(path(pua)));
    EXPECT_TRUE(Exists(path(latin1)));
    EXPECT_TRUE(Exists(path(utf8)));
    EXPECT_FALSE(node(pua).IsOk());

    // Made and deleted outside: the watcher names exactly those files.
    const std::string made = "spec/new\xff\xfe_spec.rb";
    WriteBytes(path(made), text(made));
    EXPECT_TRUE(PumpEventsUntil([&] { return node(made).IsOk(); }, 5000));
    ASSERT_EQ(std::remove(path(latin1).c_str()), 0);
    EXPECT_TRUE(PumpEventsUntil([&] { return !frame()->FindEditorByFilePath(wp(latin1)); }, 5000));
    EXPECT_TRUE(PumpEventsUntil([&] { return !node(latin1).IsOk(); }, 5000));
    EXPECT_TRUE(frame()->FindEditorByFilePath(wp(utf8)));
    EXPECT_TRUE(Exists(path(utf8)));
}

// A folder of 2,000 specs renamed in the tree: the window keeps answering
// (its timer never stalls past 200 ms) and Go to Test Case lists the new
// paths once the caching worker is done. Renamed again before the worker
// is done, only the last paths are listed; a project closed meanwhile gets
// nothing of it.
TEST_F(TreeCommandsWindow, RenamingALargeFolderKeepsTheWindowAnsweringAndTheTestsFollow)
{
    constexpr int kFiles = 2000;
    testsupport::MakeDirs(path("big"));
    for (int i = 0; i < kFiles; ++i)
        WriteBytes(path("big/s" + std::to_string(i) + "_spec.rb"),
                   "describe 'big " + std::to_string(i) + "' do\n  it 'case " + std::to_string(i) +
                       "' do\n    expect(1).to eq 1\n  end\nend\n");
    const wxString tpr = m_dir.wfile("shop/shop.tpr");
    frame()->OpenProject(tpr);
    // A project this large is scanned on a worker: its caching starts once
    // the tree is loaded.
    ASSERT_TRUE(PumpEventsUntil([&] { return !tree()->IsLoading(); }, 60000));
    ASSERT_TRUE(PumpEventsUntil([&] { return !frame()->GetCachingThread(); }, 60000));
    PumpEvents(100);
    tree()->GetTree()->ExpandAll();
    auto rowsBelow = [&](const std::string& folder) {
        const wxString prefix = wpath(folder) + "/";
        int n = 0;
        if (Project* project = frame()->GetProject())
            for (const wxString& value : TestCaseRows(*project).values)
                n += value.StartsWith(prefix) ? 1 : 0;
        return n;
    };
    ASSERT_EQ(rowsBelow("big"), kFiles);
    auto settled = [&] { return PumpEventsUntil([&] { return !tree()->IsFollowingFolders(); }, 60000); };

    {
        // The meter runs from the Enter that renames: opening the edit box
        // is the tree's own business.
        wxTreeCtrl* control = tree()->GetTree();
        control->EditLabel(Node("big"));
        PumpEvents(150);
        wxTextCtrl* edit = control->GetEditControl();
        ASSERT_NE(edit, nullptr);
        edit->SetFocus();
        edit->SelectAll();
        wxUIActionSimulator sim;
        sim.Text("moved");
        PumpEvents(100);
        testsupport::StallMeter meter;
        sim.Char(WXK_RETURN);
        PumpEvents(200);
        ASSERT_TRUE(Exists(path("moved/s7_spec.rb")));
        EXPECT_TRUE(settled());
        EXPECT_LT(meter.LongestMs(), testsupport::TimeBound(200.0)) << "the window stalled";
    }
    EXPECT_EQ(rowsBelow("moved"), kFiles);
    EXPECT_EQ(rowsBelow("big"), 0);

    // Renamed twice, the second before the first worker is done.
    TypeLabel(Node("moved"), "again");
    TypeLabel(Node("again"), "last");
    EXPECT_TRUE(settled());
    EXPECT_EQ(rowsBelow("last"), kFiles);
    EXPECT_EQ(rowsBelow("again"), 0);
    EXPECT_EQ(rowsBelow("moved"), 0);

    // Closed while the worker parses: the next project gets none of it.
    TypeLabel(Node("last"), "closed");
    frame()->CloseProject();
    frame()->OpenProject(tpr);
    EXPECT_TRUE(settled());
    ASSERT_TRUE(PumpEventsUntil([&] { return !tree()->IsLoading(); }, 60000));
    ASSERT_TRUE(PumpEventsUntil([&] { return !frame()->GetCachingThread(); }, 60000));
    PumpEvents(200);
    EXPECT_EQ(rowsBelow("closed"), kFiles); // from the new project's own caching, once
    EXPECT_EQ(rowsBelow("last"), 0);
}
