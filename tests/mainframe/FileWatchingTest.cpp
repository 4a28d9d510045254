// Changes made to a project's files from outside, with the real watcher and
// the window's real once-a-second timer: the tree and the open editors
// follow, our own saves do not count, and tool folders stay quiet.
#include "MainFrame.h"

#include "helpers/text/Utf8.h"
#include "models/GotoRows.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "support/FileFixtures.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/StderrCapture.h"
#include "views/panes/ProjectPanel.h"
#include "views/editor/ScriptEditor.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/fswatcher.h>

#include <cstdio>
#include <set>

using testsupport::MainWindowFixture;
using testsupport::ModalBoxRecorder;
using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;
using testsupport::ReadBytes;
using testsupport::StdoutCapture;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class FileWatching : public ::testing::Test {
protected:
    FileWatching()
    {
        root = m_dir.file("shop");
        const wxString tpr = m_dir.wfile("shop/shop.tpr");
        testsupport::MakeDirs(root);
        EXPECT_TRUE(CreateNewProject("Shop", tpr, "Selenium", "RSpec", "http://localhost", 0, false, false));
        testsupport::WriteFixture(m_dir, "shop/spec/login_spec.rb", "describe 'login' do\nend\n");
        testsupport::WriteFixture(m_dir, "shop/lib/helper.rb", "module Helper\nend\n");
        frame()->GetConfig()->openRecentProjectFilesOnLoadingProject = false;
        frame()->OpenProject(tpr);
        {
            // The watcher hooks into the running loop, as on the program's
            // first loop start.
            wxGUIEventLoop loop;
            wxEventLoopActivator active(&loop);
            frame()->StartWatchingProject();
        }
        EXPECT_NE(frame()->GetFileWatcher(), nullptr);
        EXPECT_GT(frame()->GetFileWatcher()->GetWatchedPathsCount(), 2);
        PumpEvents(100);
    }
    ~FileWatching() override { frame()->CloseProject(); }

    MainFrame* frame() { return m_window.frame(); }
    ProjectPanel* tree() { return frame()->GetProjectPanel(); }
    std::string path(const std::string& name) const { return root + "/" + name; }
    wxString wpath(const std::string& name) const { return FromUtf8(path(name)); }

    ScriptEditor* OpenEditor(const std::string& name)
    {
        auto* editor = new ScriptEditor(frame()->GetEditorNotebook());
        EXPECT_TRUE(editor->LoadFile(wpath(name)));
        frame()->GetEditorNotebook()->AddPage(editor, FromUtf8(name), true);
        return editor;
    }
    bool HasEditor(ScriptEditor* editor)
    {
        return frame()->GetEditorNotebook()->GetPageIndex(editor) != wxNOT_FOUND;
    }

    TempDir m_dir;
    std::string root;
    MainWindowFixture m_window;
    StdoutCapture m_out;
};

} // namespace

TEST_F(FileWatching, FilesCreatedAndDeletedOutsideFollowInTreeAndTabs)
{
    WriteBytes(path("spec/new_spec.rb"), "describe 'new' do\nend\n");
    EXPECT_TRUE(PumpEventsUntil([&] { return tree()->GetNode(wpath("spec/new_spec.rb")).IsOk(); }, 5000));

    ScriptEditor* editor = OpenEditor("spec/login_spec.rb");
    ASSERT_EQ(std::remove(path("spec/login_spec.rb").c_str()), 0);
    EXPECT_TRUE(PumpEventsUntil([&] { return !HasEditor(editor); }, 5000));
    EXPECT_TRUE(PumpEventsUntil([&] { return !tree()->GetNode(wpath("spec/login_spec.rb")).IsOk(); }, 5000));
}

TEST_F(FileWatching, NewFoldersReloadTheTreeAtTheRootAndTheirParentBelowIt)
{
    // A node of no file on disk: the whole-tree reload, which compares the
    // tree with a scan, removes it; a re-read of spec/ leaves it alone.
    ASSERT_TRUE(tree()->GetNode(wpath("lib")).IsOk());
    tree()->AddFileNode(wpath("lib/ghost.rb"), false);
    ASSERT_TRUE(tree()->GetNode(wpath("lib/ghost.rb")).IsOk());

    testsupport::MakeDirs(path("spec/admin"));
    ASSERT_TRUE(PumpEventsUntil([&] { return tree()->GetNode(wpath("spec/admin")).IsOk(); }, 5000));
    EXPECT_TRUE(tree()->GetNode(wpath("lib/ghost.rb")).IsOk());
    // Folders made later are watched too.
    WriteBytes(path("spec/admin/users_spec.rb"), "describe 'users' do\nend\n");
    EXPECT_TRUE(PumpEventsUntil([&] { return tree()->GetNode(wpath("spec/admin/users_spec.rb")).IsOk(); }, 5000));

    testsupport::MakeDirs(path("features"));
    ASSERT_TRUE(PumpEventsUntil([&] { return tree()->GetNode(wpath("features")).IsOk(); }, 5000));
    EXPECT_TRUE(PumpEventsUntil([&] { return !tree()->IsLoading(); }, 5000));
    EXPECT_FALSE(tree()->GetNode(wpath("lib/ghost.rb")).IsOk());
    EXPECT_TRUE(tree()->GetNode(wpath("lib")).IsOk());
}

TEST_F(FileWatching, OutsideChangeReloadsAnUnmodifiedEditorAndKeepsTheCaret)
{
    ASSERT_TRUE(testsupport::RunGit(root, "init -q -b main"));
    ASSERT_TRUE(testsupport::RunGit(root, "add spec/login_spec.rb"));
    ASSERT_TRUE(testsupport::RunGit(root, "commit -q -m start"));
    ScriptEditor* editor = OpenEditor("spec/login_spec.rb");
    editor->GotoPos(5);

    WriteBytes(path("spec/login_spec.rb"), "describe 'login' do\n  it 'works'\nend\n");
    EXPECT_TRUE(PumpEventsUntil([&] { return editor->GetText().Contains("works"); }, 5000));
    EXPECT_EQ(editor->GetCurrentPos(), 5);
    EXPECT_FALSE(editor->HasUnsavedChanges());

    // git puts the committed text back.
    ASSERT_TRUE(testsupport::RunGit(root, "checkout -- spec/login_spec.rb"));
    EXPECT_TRUE(PumpEventsUntil([&] { return !editor->GetText().Contains("works"); }, 5000));
    EXPECT_EQ(editor->GetText(), "describe 'login' do\nend\n");
    EXPECT_EQ(editor->GetCurrentPos(), 5);

    // Another program's atomic save: a hidden file renamed over the target.
    WriteBytes(path("spec/.login_spec.rb.new"), "describe 'renamed' do\nend\n");
    ASSERT_EQ(std::rename(path("spec/.login_spec.rb.new").c_str(), path("spec/login_spec.rb").c_str()), 0);
    EXPECT_TRUE(PumpEventsUntil([&] { return editor->GetText().Contains("renamed"); }, 5000));
}

TEST_F(FileWatching, OwnSaveRaisesNothingButALaterOutsideChangeReloads)
{
    ScriptEditor* editor = OpenEditor("spec/login_spec.rb");
    editor->AppendText("# saved by us\n");
    ModalBoxRecorder boxes(wxID_NO);
    ASSERT_TRUE(editor->SaveFile());
    // Unsaved edits again: were our own write taken for an outside one, the
    // reload question would come.
    editor->AppendText("# not saved\n");
    PumpEvents(2500);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_TRUE(editor->GetText().Contains("# not saved"));
    EXPECT_EQ(m_out.text().find("[INFO] Loading external change"), std::string::npos);

    // An outside change later on counts: the disk no longer holds what we wrote.
    editor->Undo();
    ASSERT_FALSE(editor->HasUnsavedChanges());
    PumpEvents(2100);
    WriteBytes(path("spec/login_spec.rb"), "describe 'outside' do\nend\n");
    EXPECT_TRUE(PumpEventsUntil([&] { return editor->GetText().Contains("outside"); }, 5000));
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(FileWatching, UnsavedEditsAskOnceAndNoKeepsThem)
{
    // Among several modified tabs the question names the file it means.
    WriteBytes(path("spec/other_spec.rb"), "describe 'other' do\nend\n");
    OpenEditor("spec/other_spec.rb")->AppendText("# also mine\n");
    ScriptEditor* editor = OpenEditor("spec/login_spec.rb");
    editor->AppendText("# mine\n");
    ModalBoxRecorder boxes(wxID_NO);
    WriteBytes(path("spec/login_spec.rb"), "describe 'theirs' do\nend\n");
    ASSERT_TRUE(PumpEventsUntil([&] { return !boxes.boxes().empty(); }, 5000));
    PumpEvents(1500);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "File Changed Externally");
    EXPECT_EQ(ToUtf8(boxes.boxes()[0].message),
              "The file '" + path("spec/login_spec.rb") +
                  "' has unsaved changes inside the editor and has been changed externally.\r\nWould you like to "
                  "reload it?");
    EXPECT_TRUE(editor->GetText().Contains("# mine"));
    EXPECT_FALSE(editor->GetText().Contains("theirs"));
    EXPECT_TRUE(editor->HasUnsavedChanges());

    // A further change asks again.
    WriteBytes(path("spec/login_spec.rb"), "describe 'theirs again' do\nend\n");
    EXPECT_TRUE(PumpEventsUntil([&] { return boxes.boxes().size() == 2; }, 5000));
}

TEST_F(FileWatching, ToolFoldersSwapFilesAndTheWorkspaceReachNoQueue)
{
    PumpEvents(1200);
    const size_t passesBefore = Count(m_out.text(), "[DEBUG] io_notifications count:");
    testsupport::MakeDirs(path(".git/refs"));
    WriteBytes(path(".git/index"), "x");
    testsupport::MakeDirs(path("lib/.svn"));
    WriteBytes(path("spec/.login_spec.rb.swp"), "x");
    WriteBytes(path("spec/login_spec.rb.swx"), "x");
    WriteBytes(path("shop.tws"), "<workspace/>");
    testsupport::MakeDirs(path("spec/__pycache__"));
    WriteBytes(path("spec/__pycache__/login.pyc"), "x");
    testsupport::MakeDirs(path(".pytest_cache/v"));
    WriteBytes(path(".pytest_cache/v/lastfailed"), "{}");
    testsupport::MakeDirs(path("node_modules/mocha"));
    WriteBytes(path("node_modules/mocha/index.js"), "x");
    PumpEvents(2500);
    EXPECT_TRUE(frame()->GetFileChangeQueue().empty());
    EXPECT_EQ(Count(m_out.text(), "[DEBUG] io_notifications count:"), passesBefore) << m_out.text();
}

TEST_F(FileWatching, TwoQuickModificationsGiveOneReaction)
{
    OpenEditor("spec/login_spec.rb");
    PumpEvents(200);
    WriteBytes(path("spec/login_spec.rb"), "describe 'one' do\nend\n");
    WriteBytes(path("spec/login_spec.rb"), "describe 'two' do\nend\n");
    PumpEvents(2500);
    EXPECT_EQ(Count(m_out.text(), "[INFO] Loading external change: 0 | " + path("spec/login_spec.rb")), 1u)
        << m_out.text();
}

TEST_F(FileWatching, ExitAnsweredNoStillReloadsOutsideChanges)
{
    ScriptEditor* editor = OpenEditor("spec/login_spec.rb");
    frame()->GetConfig()->confirmOnExit = true;
    const int watches = frame()->GetFileWatcher()->GetWatchedPathsCount();
    {
        ModalBoxRecorder boxes(wxID_NO);
        wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
        frame()->ProcessWindowEvent(exit);
        ASSERT_EQ(boxes.boxes().size(), 1u);
    }
    EXPECT_FALSE(frame()->IsClosing());
    EXPECT_EQ(frame()->GetFileWatcher()->GetWatchedPathsCount(), watches);

    WriteBytes(path("spec/login_spec.rb"), "describe 'changed outside' do\nend\n");
    EXPECT_TRUE(PumpEventsUntil([&] { return editor->GetText().Contains("changed outside"); }, 5000));
}

// A checkout or generator makes a folder and changes an open file in one
// burst: the tree is rebuilt and the open file still follows, so the next
// Save File keeps the outside edit beside the typed line.
TEST_F(FileWatching, AFolderMadeInTheSameBurstStillReachesTheOpenFile)
{
    const std::string outside = "describe 'login' do\n  it 'checked out'\nend\n";
    for (const bool editedFirst : {false, true}) {
        SCOPED_TRACE(editedFirst ? "tab with unsaved edits" : "unmodified tab");
        const std::string folder = editedFirst ? "generated_b" : "generated_a";
        WriteBytes(path("spec/login_spec.rb"), "describe 'login' do\nend\n");
        ScriptEditor* editor = OpenEditor("spec/login_spec.rb");
        if (editedFirst)
            editor->AppendText("# typed before\n");
        ModalBoxRecorder boxes(wxID_YES); // reload when asked

        testsupport::MakeDirs(path(folder));
        WriteBytes(path("spec/login_spec.rb"), outside);
        ASSERT_TRUE(PumpEventsUntil([&] { return tree()->GetNode(wpath(folder)).IsOk(); }, 5000));
        EXPECT_TRUE(PumpEventsUntil([&] { return editor->GetText() == FromUtf8(outside); }, 5000));
        ASSERT_EQ(boxes.boxes().size(), editedFirst ? 1u : 0u);
        if (editedFirst)
            EXPECT_EQ(boxes.boxes()[0].caption, "File Changed Externally");

        editor->AppendText("# typed\n");
        wxCommandEvent save(wxEVT_MENU, wxID_SAVE);
        frame()->ProcessWindowEvent(save);
        EXPECT_FALSE(editor->HasUnsavedChanges());
        EXPECT_EQ(ReadBytes(path("spec/login_spec.rb")), outside + "# typed\n");
        frame()->GetEditorNotebook()->DeletePage(frame()->GetEditorNotebook()->GetPageIndex(editor));
        PumpEvents(1200);
    }
}

// A formatter or a git hook run right after our own save: what the editor
// wrote is no longer on disk, so the tab follows, however soon it came.
TEST_F(FileWatching, AnOutsideWriteASecondAfterOurOwnSaveReloadsTheTab)
{
    ScriptEditor* editor = OpenEditor("spec/login_spec.rb");
    editor->AppendText("# saved by us\n");
    ModalBoxRecorder boxes(wxID_NO);
    ASSERT_TRUE(editor->SaveFile());
    PumpEvents(1000);
    WriteBytes(path("spec/login_spec.rb"), "describe 'formatted' do\nend\n");
    EXPECT_TRUE(PumpEventsUntil([&] { return editor->GetText() == "describe 'formatted' do\nend\n"; }, 5000));
    EXPECT_FALSE(editor->HasUnsavedChanges());
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(FileWatching, AnOutsideChangeWhileAModalBoxIsUpIsTakenWhenItCloses)
{
    // The box's caller may hold the very editor a reload or close would
    // change under it: the change waits for the box and is not lost.
    ScriptEditor* editor = OpenEditor("spec/login_spec.rb");
    wxDialog box(frame(), wxID_ANY, "Busy");
    bool reloadedUnderTheBox = true;
    box.CallAfter([&] {
        WriteBytes(path("spec/login_spec.rb"), "describe 'login' do\n  it 'works'\nend\n");
        // Long enough for the watcher's event and a few timer ticks.
        PumpEventsUntil([&] { return editor->GetText().Contains("works"); }, 3000);
        reloadedUnderTheBox = editor->GetText().Contains("works");
        box.EndModal(wxID_OK);
    });
    box.ShowModal();
    EXPECT_FALSE(reloadedUnderTheBox);
    EXPECT_TRUE(PumpEventsUntil([&] { return editor->GetText().Contains("works"); }, 5000));
}

TEST_F(FileWatching, TheDebuggingSpecTakenFromDiskSavesWithoutAFalseConflict)
{
    WriteBytes(path("spec/debugging_spec.rb"), "describe 'one' do\nend\n");
    ScriptEditor* editor = OpenEditor("spec/debugging_spec.rb");
    WriteBytes(path("spec/debugging_spec.rb"), "describe 'two' do\nend\n");
    ASSERT_TRUE(PumpEventsUntil([&] { return editor->GetText().Contains("two"); }, 5000));

    // The tab holds what the disk holds: a save writes without a question.
    ModalBoxRecorder boxes(wxID_CANCEL);
    editor->AppendText("# mine\n");
    EXPECT_TRUE(editor->SaveFile());
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(ReadBytes(path("spec/debugging_spec.rb")), "describe 'two' do\nend\n# mine\n");
}

// Go to Test Case lists what the files hold now: a test renamed in the editor
// and saved, a spec written from a terminal, a spec removed.
TEST_F(FileWatching, GoToTestCaseFollowsSavesAndOutsideWrites)
{
    const auto listed = [this] {
        std::set<std::string> names;
        const GotoRows rows = TestCaseRows(*frame()->GetProject());
        for (const wxString& text : rows.texts)
            names.insert(ToUtf8(text));
        return names;
    };
    const auto holds = [&](const char* name) { return listed().count(name) > 0; };
    ScriptEditor* editor = OpenEditor("spec/login_spec.rb");
    editor->SetText("describe 'login' do\n  it 'logs in' do\n  end\nend\n");
    ASSERT_TRUE(editor->SaveFile());
    EXPECT_TRUE(holds("logs in"));
    editor->SetText("describe 'login' do\n  it 'signs in' do\n  end\nend\n");
    ASSERT_TRUE(editor->SaveFile());
    EXPECT_TRUE(holds("signs in"));
    EXPECT_FALSE(holds("logs in")) << "the old name is gone";

    WriteBytes(path("spec/cart_spec.rb"), "describe 'cart' do\n  it 'adds an item' do\n  end\nend\n");
    EXPECT_TRUE(PumpEventsUntil([&] { return holds("adds an item"); }, 5000));
    WriteBytes(path("spec/cart_spec.rb"), "describe 'cart' do\n  it 'empties the cart' do\n  end\nend\n");
    EXPECT_TRUE(PumpEventsUntil([&] { return holds("empties the cart") && !holds("adds an item"); }, 5000));
    ASSERT_EQ(std::remove(path("spec/cart_spec.rb").c_str()), 0);
    EXPECT_TRUE(PumpEventsUntil([&] { return !holds("empties the cart"); }, 5000));
    EXPECT_TRUE(holds("signs in")) << "other files keep their tests";
}
