// Folders and files renamed, moved and linked from outside, with the real
// watcher, the window's real timer and a modified tab open: the program
// stays up (a toolkit assertion fails the test), the tab follows the file
// with its unsaved text, and an outside edit under the new name reaches it.
#include "MainFrame.h"

#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "support/FileFixtures.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/StderrCapture.h"
#include "views/editor/ScriptEditor.h"
#include "views/panes/ProjectPanel.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/evtloop.h>
#include <wx/fswatcher.h>

#include <cstdio>
#include <functional>
#include <unistd.h>

using testsupport::ModalBoxRecorder;
using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

const char kSpec[] = "describe 'login' do\nend\n";
// Shares no ending with the typed text, so a tab equal to this has really been reloaded and not
// merged.
const char kOutside[] = "describe 'changed outside' do\nend\n";

// A project with spec/login_spec.rb and lib/, watched by the real watcher,
// in a repository so that git can move things too.
class Watched {
public:
    // The files are all in place and committed before the project is opened, and watching starts
    // last, so the watcher's first events come from what a test does.
    Watched()
    {
        root = m_dir.file("shop");
        testsupport::MakeDirs(root);
        EXPECT_TRUE(CreateNewProject("Shop", FromUtf8(root + "/shop.tpr"), "Selenium", "RSpec", "http://localhost", 0,
                                     false, false));
        testsupport::WriteFixture(m_dir, "shop/spec/login_spec.rb", kSpec);
        testsupport::WriteFixture(m_dir, "shop/spec/pages/home_page.rb", "class HomePage\nend\n");
        testsupport::WriteFixture(m_dir, "shop/lib/helper.rb", "module Helper\nend\n");
        EXPECT_TRUE(testsupport::RunGit(root, "init -q -b main"));
        EXPECT_TRUE(testsupport::RunGit(root, "add spec lib"));
        // git mv only moves files that git tracks, so the cases that use it need spec and lib in
        // the index.
        EXPECT_TRUE(testsupport::RunGit(root, "commit -q -m start"));
        // Set before OpenProject, as it bears on the loading itself.
        frame()->GetConfig()->openRecentProjectFilesOnLoadingProject = false;
        frame()->OpenProject(FromUtf8(root + "/shop.tpr"));
        {
            // wxFileSystemWatcher needs an active event loop when it is created, and a test has
            // none running. The activator makes this one active and puts the former one back at
            // the end of the block.
            wxGUIEventLoop loop;
            wxEventLoopActivator active(&loop);
            frame()->StartWatchingProject();
        }
        EXPECT_NE(frame()->GetFileWatcher(), nullptr);
        PumpEvents(100);
    }
    // The destructor's body runs before the members go, so the window is still there to close the
    // project.
    ~Watched() { frame()->CloseProject(); }

    MainFrame* frame() { return m_window.frame(); }
    std::string path(const std::string& name) const { return root + "/" + name; }
    wxString wpath(const std::string& name) const { return FromUtf8(path(name)); }
    const TempDir& dir() const { return m_dir; }

    // A tab of the file with a typed line that is not saved.
    ScriptEditor* ModifiedTab(const std::string& name)
    {
        ScriptEditor* editor = frame()->OpenFileInEditor(wpath(name));
        EXPECT_NE(editor, nullptr);
        // A function that returns a value can't use ASSERT, so a null editor is recorded above,
        // skipped here and handed back for the caller to check.
        if (editor)
            editor->AppendText("# typed\n");
        PumpEvents(50);
        return editor;
    }
    // Gives an empty title when the editor has no tab, so a comparison fails plainly instead of
    // asking the notebook for page -1.
    wxString TabTitle(ScriptEditor* editor)
    {
        wxAuiNotebook* book = frame()->GetEditorNotebook();
        const int page = book->GetPageIndex(editor);
        return page == wxNOT_FOUND ? wxString() : book->GetPageText(page);
    }
    bool HasTab(ScriptEditor* editor) { return frame()->GetEditorNotebook()->GetPageIndex(editor) != wxNOT_FOUND; }
    // Watched folders are compared with a slash at the end and as whole paths: "spec" matches
    // root/spec/ but not root/spec/pages/, so a parent and its child can be checked apart.
    bool Watches(const std::string& name)
    {
        wxArrayString paths;
        frame()->GetFileWatcher()->GetWatchedPaths(&paths);
        for (const wxString& watched : paths)
            if (watched == wpath(name) + "/")
                return true;
        return false;
    }

    std::string root;

private:
    // The order matters: members are destroyed from the last to the first, so the window goes
    // before the folder it works in.
    TempDir m_dir;
    testsupport::MainWindowFixture m_window;
    testsupport::StdoutCapture m_out;
};

// The ASSERT leaves only this function; a caller goes on after a failed rename, with the failure
// recorded.
void Rename(const std::string& from, const std::string& to)
{
    ASSERT_EQ(std::rename(from.c_str(), to.c_str()), 0) << from << " -> " << to;
}

} // namespace

// Each case builds its own Watched, so it starts from the same tree with one modified tab. After
// the change the tab's path, title and text are checked, then the watched folders, and last an
// outside edit under the path the tab now has.
TEST(OutsideRename, TabsFollowFoldersRenamedMovedAndLinkedOutsideWithTheirText)
{
    const struct {
        const char* name;
        std::function<void(Watched&)> change;
        const char* tabFile;   // where the tab is afterwards
        const char* watched;   // a folder watched afterwards
        // In the two link cases this is the link itself, which must not become watched: following
        // it would watch spec twice, or go round the loop without end.
        const char* unwatched; // a name watched before and no more
    } cases[] = {
        {"rename(spec, specs)", [](Watched& w) { Rename(w.path("spec"), w.path("specs")); }, "specs/login_spec.rb",
         "specs/pages", "spec"},
        {"git mv spec specs", [](Watched& w) { ASSERT_TRUE(testsupport::RunGit(w.root, "mv spec specs")); },
         "specs/login_spec.rb", "specs", "spec/pages"},
        {"a folder moved elsewhere in the project", [](Watched& w) { Rename(w.path("spec"), w.path("lib/spec")); },
         "lib/spec/login_spec.rb", "lib/spec/pages", "spec"},
        {"symlink(spec, spec_link)",
         [](Watched& w) { ASSERT_EQ(symlink("spec", w.path("spec_link").c_str()), 0); }, "spec/login_spec.rb",
         "spec", "spec_link"},
        {"a link loop below", [](Watched& w) { ASSERT_EQ(symlink("..", w.path("spec/up").c_str()), 0); },
         "spec/login_spec.rb", "spec", "spec/up"},
        {"a folder renamed twice quickly",
         [](Watched& w) {
             // No events are pumped between the two renames, so the window only gets to react when
             // "specs" is already gone. The tab must still end at tests/login_spec.rb.
             Rename(w.path("spec"), w.path("specs"));
             Rename(w.path("specs"), w.path("tests"));
         },
         "tests/login_spec.rb", "tests/pages", "specs"},
        {"the parent's rename, then the child's",
         [](Watched& w) {
             Rename(w.path("spec"), w.path("specs"));
             // Here the window gets time to handle the parent's rename first, so the child's
             // rename happens below a folder already known by its new name.
             PumpEvents(300);
             Rename(w.path("specs/pages"), w.path("specs/screens"));
         },
         "specs/login_spec.rb", "specs/screens", "specs/pages"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Watched w;
        ScriptEditor* editor = w.ModifiedTab("spec/login_spec.rb");
        ASSERT_NE(editor, nullptr);
        ModalBoxRecorder boxes(wxID_YES); // the reload question, when the outside edit comes

        c.change(w);
        // For the two links the path doesn't change and this holds at once; the longer pumping
        // below is what gives a wrong reaction time to show.
        ASSERT_TRUE(PumpEventsUntil([&] { return editor->GetFilePath() == w.wpath(c.tabFile); }, 5000))
            << ToUtf8(editor->GetFilePath());
        PumpEvents(1200); // the rest of the events and a pass
        ASSERT_TRUE(w.HasTab(editor));
        EXPECT_EQ(editor->GetFilePath(), w.wpath(c.tabFile));
        // The star marks unsaved text; the file's own name is the same in each case, since only
        // folders change.
        EXPECT_EQ(w.TabTitle(editor), "login_spec.rb *");
        EXPECT_TRUE(editor->GetText().EndsWith("# typed\n"));
        EXPECT_TRUE(editor->HasUnsavedChanges());
        EXPECT_TRUE(boxes.boxes().empty());
        EXPECT_TRUE(w.Watches(c.watched));
        EXPECT_FALSE(w.Watches(c.unwatched));

        // The new place is followed: an outside edit there asks (the tab
        // has unsaved text) and, answered Yes, reaches the tab.
        WriteBytes(w.path(c.tabFile), kOutside);
        // Equality with the whole outside text also shows that the typed line was given up, as the
        // answer Yes means.
        EXPECT_TRUE(PumpEventsUntil([&] { return editor->GetText() == kOutside; }, 5000));
        // The recorder has been there since before the change, so one box means that the move
        // itself asked nothing and the edit asked once.
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].caption, "File Changed Externally");
    }
}

// Unlike the folder cases, the file itself moves here, once within its folder and once into
// another. Saving afterwards must write to the new path and not create the old one again.
TEST(OutsideRename, AFileRenamedOutsideKeepsItsTabAndSavesUnderTheNewNameOnly)
{
    const struct {
        const char* name;
        std::function<void(Watched&)> rename;
        const char* to;
    } cases[] = {
        {"mv", [](Watched& w) { Rename(w.path("spec/login_spec.rb"), w.path("spec/signin_spec.rb")); },
         "spec/signin_spec.rb"},
        {"git mv", [](Watched& w) { ASSERT_TRUE(testsupport::RunGit(w.root, "mv spec/login_spec.rb lib/login_spec.rb")); },
         "lib/login_spec.rb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Watched w;
        ScriptEditor* editor = w.ModifiedTab("spec/login_spec.rb");
        ASSERT_NE(editor, nullptr);
        // No box is expected; the answer only keeps an unexpected one from blocking the run.
        ModalBoxRecorder boxes(wxID_CANCEL);

        c.rename(w);
        ASSERT_TRUE(PumpEventsUntil([&] { return editor->GetFilePath() == w.wpath(c.to); }, 5000));
        PumpEvents(1200);
        ASSERT_TRUE(w.HasTab(editor));
        EXPECT_TRUE(boxes.boxes().empty()); // no question offering the old name
        // The title is the part after the last slash: in "spec/signin_spec.rb" the slash is at 4,
        // so substr(5) gives "signin_spec.rb" and the tab must read "signin_spec.rb *".
        EXPECT_EQ(w.TabTitle(editor), FromUtf8(std::string(c.to).substr(std::string(c.to).rfind('/') + 1)) + " *");
        EXPECT_TRUE(editor->HasUnsavedChanges());

        wxCommandEvent save(wxEVT_MENU, wxID_SAVE);
        // Handled before the call returns, so the saved state and the file can be checked straight
        // away.
        w.frame()->ProcessWindowEvent(save);
        EXPECT_FALSE(editor->HasUnsavedChanges());
        EXPECT_EQ(ReadBytes(w.path(c.to)), std::string(kSpec) + "# typed\n");
        EXPECT_NE(access(w.path("spec/login_spec.rb").c_str(), F_OK), 0) << "the old name came back";
        // The save writes to a watched file. This leaves time for its events, which must not be
        // taken for an outside edit and raise a question.
        PumpEvents(1200);
        EXPECT_TRUE(boxes.boxes().empty());
    }
}

// Here the file has no new place in the project for the tab to follow, so the user is asked
// instead, and Cancel must keep the unsaved text.
TEST(OutsideRename, MovedOutOfTheProjectOrRemovedTheTabAsksAndKeepsItsText)
{
    const struct {
        const char* name;
        std::function<void(Watched&)> change;
    } cases[] = {
        {"the file moved out",
         [](Watched& w) { Rename(w.path("spec/login_spec.rb"), w.dir().file("login_spec.rb")); }},
        {"its folder moved out", [](Watched& w) { Rename(w.path("spec"), w.dir().file("spec")); }},
        {"its folder removed and made again",
         [](Watched& w) {
             // Nothing is pumped between the removal and the new folder, so the window may find
             // spec present again, yet empty and no longer the folder it was watching.
             testsupport::RemoveTree(w.path("spec"));
             testsupport::MakeDirs(w.path("spec"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Watched w;
        ScriptEditor* editor = w.ModifiedTab("spec/login_spec.rb");
        ASSERT_NE(editor, nullptr);
        // An unmodified tab of a file the change doesn't touch; it must still be open afterwards.
        ScriptEditor* other = w.frame()->OpenFileInEditor(w.wpath("lib/helper.rb"));
        ASSERT_NE(other, nullptr);
        {
            // Cancel: the tab stays, with what was typed.
            ModalBoxRecorder boxes(wxID_CANCEL);
            c.change(w);
            ASSERT_TRUE(PumpEventsUntil([&] { return !boxes.boxes().empty(); }, 5000));
            PumpEvents(1200);
            // Counted after further pumping: a folder's loss can bring several events, and they
            // must lead to one question, not one for each.
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_TRUE(boxes.boxes()[0].message.Contains("has not been saved yet"));
        }
        ASSERT_TRUE(w.HasTab(editor));
        EXPECT_TRUE(editor->GetText().EndsWith("# typed\n"));
        EXPECT_TRUE(w.HasTab(other));
        // The tree drops the file even though its tab stays open.
        EXPECT_FALSE(w.frame()->GetProjectPanel()->GetNode(w.wpath("spec/login_spec.rb")).IsOk());

        // The folder is watched again where it was made anew.
        if (testsupport::ReadBytes(w.path("spec/login_spec.rb")).empty() && access(w.path("spec").c_str(), F_OK) == 0) {
            WriteBytes(w.path("spec/new_spec.rb"), kSpec);
            // Nothing here tells the window about new_spec.rb, so its node can only appear if the
            // folder is really being watched.
            EXPECT_TRUE(PumpEventsUntil(
                [&] { return w.frame()->GetProjectPanel()->GetNode(w.wpath("spec/new_spec.rb")).IsOk(); }, 5000));
        }
    }
}
