// Hostile probes of the write road and the watcher in the real main window:
// variants a user meets that the first rows did not name. Each row says what
// the sound behaviour is; a failing row is a fault of the product.
#include "MainFrame.h"
#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"
#include "models/ProjectTemplates.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/ShopWindow.h"
#include "support/ModalBoxRecorder.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"
#include "views/editor/ScriptEditor.h"
#include "views/panes/FindInProjectPanel.h"
#include "views/panes/FindResultsWindow.h"
#include "views/panes/ProjectPanel.h"

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/evtloop.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/treectrl.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

constexpr int kSaveAllId = 2005;

int Sh(const std::string& command)
{
    int rc = 0;
    testsupport::RunCommand(command, &rc);
    return rc;
}

// Names in the folder that look like the write road's temporary files.
std::string Leftovers(const std::string& folder)
{
    return testsupport::RunCommand("ls -A '" + folder + "' | grep -E '^\\..*\\.[A-Za-z0-9]{6}$' || true");
}

using Shop = testsupport::ShopProject;
using Window = testsupport::ShopWindow;
using testsupport::PathExists;
using testsupport::PathIsLink;

using testsupport::BoxesShown;

} // namespace

// Open a file, type, change something outside, Save (every box answered
// with `answer`): each row writes exactly where it should, or refuses or
// asks with the reason and keeps the old bytes and the typed text.
TEST(WriteRoadProbe, SavesAfterOutsideChangesWriteWhereTheyShouldOrSayWhy)
{
    struct Row {
        const char* name;
        std::function<std::string(Shop&)> opened;
        std::function<void(Shop&)> outside;
        int answer;
        bool asks;
        std::function<void(Shop&, ScriptEditor*)> check;
    };
    const std::vector<Row> rows = {
        {"a hard link to an outside file: the project's name is written, the outside name keeps its bytes",
         [](Shop& s) {
             EXPECT_EQ(link(s.f("spec/a_spec.rb").c_str(), s.out("hard.rb").c_str()), 0);
             return s.f("spec/a_spec.rb");
         },
         [](Shop&) {}, wxID_OK, false,
         [](Shop& s, ScriptEditor* tab) {
             EXPECT_EQ(ReadBytes(s.f("spec/a_spec.rb")), "typed\nold\n");
             EXPECT_EQ(ReadBytes(s.out("hard.rb")), "old\n");
             ASSERT_NE(tab, nullptr);
             EXPECT_FALSE(tab->GetModify());
         }},
        {"a chain of links inside the project: the final target written, both links kept",
         [](Shop& s) {
             WriteBytes(s.f("lib/real.rb"), "old\n");
             EXPECT_EQ(symlink("../lib/real.rb", s.f("spec/l2.rb").c_str()), 0);
             EXPECT_EQ(symlink("l2.rb", s.f("spec/l1.rb").c_str()), 0);
             return s.f("spec/l1.rb");
         },
         [](Shop&) {}, wxID_OK, false,
         [](Shop& s, ScriptEditor* tab) {
             EXPECT_TRUE(PathIsLink(s.f("spec/l1.rb")));
             EXPECT_TRUE(PathIsLink(s.f("spec/l2.rb")));
             EXPECT_EQ(ReadBytes(s.f("lib/real.rb")), "typed\nold\n");
             ASSERT_NE(tab, nullptr);
             EXPECT_FALSE(tab->GetModify());
         }},
        {"an executable script keeps its mode",
         [](Shop& s) {
             EXPECT_EQ(chmod(s.f("spec/a_spec.rb").c_str(), 0751), 0);
             return s.f("spec/a_spec.rb");
         },
         [](Shop&) {}, wxID_OK, false,
         [](Shop& s, ScriptEditor*) {
             struct stat st {};
             ASSERT_EQ(stat(s.f("spec/a_spec.rb").c_str(), &st), 0);
             EXPECT_EQ(st.st_mode & 07777, 0751u);
             EXPECT_EQ(ReadBytes(s.f("spec/a_spec.rb")), "typed\nold\n");
         }},
        {"the file replaced by a folder: refused with the reason",
         [](Shop& s) { return s.f("spec/a_spec.rb"); },
         [](Shop& s) {
             unlink(s.f("spec/a_spec.rb").c_str());
             testsupport::MakeDirs(s.f("spec/a_spec.rb"));
         },
         wxID_YES, true,
         [](Shop& s, ScriptEditor* tab) {
             struct stat st {};
             EXPECT_TRUE(stat(s.f("spec/a_spec.rb").c_str(), &st) == 0 && S_ISDIR(st.st_mode));
             EXPECT_TRUE(!tab || tab->GetModify());
             EXPECT_EQ(Leftovers(s.f("spec")), "");
         }},
        {"the folder renamed and a link to another project folder put in its name: the tab follows the rename",
         [](Shop& s) {
             WriteBytes(s.f("lib/a_spec.rb"), "lib's own\n");
             return s.f("spec/a_spec.rb");
         },
         [](Shop& s) {
             ASSERT_EQ(rename(s.f("spec").c_str(), s.f("spec_old").c_str()), 0);
             ASSERT_EQ(symlink("lib", s.f("spec").c_str()), 0);
         },
         wxID_CANCEL, false,
         [](Shop& s, ScriptEditor* tab) {
             EXPECT_EQ(ReadBytes(s.f("lib/a_spec.rb")), "lib's own\n");
             EXPECT_EQ(ReadBytes(s.f("spec_old/a_spec.rb")), "typed\nold\n");
             ASSERT_NE(tab, nullptr);
             EXPECT_FALSE(tab->GetModify());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Shop shop;
        const std::string path = row.opened(shop);
        Window window(shop);
        ScriptEditor* tab = window.Type(path, "typed\n");
        ASSERT_NE(tab, nullptr);
        testsupport::PumpEvents(1200);
        testsupport::ModalBoxRecorder boxes(row.answer);
        row.outside(shop);
        testsupport::PumpEvents(1500);
        const bool open = window.Open(tab);
        if (open)
            window.Save(tab);
        EXPECT_EQ(!boxes.boxes().empty(), row.asks) << BoxesShown(boxes);
        if (row.asks) {
            EXPECT_EQ(window.Status().find("saved OK"), std::string::npos);
        }
        row.check(shop, open ? tab : nullptr);
        EXPECT_EQ(Leftovers(shop.f("spec")), "");
    }
}

// A file that became a named pipe: neither the watcher's reload of a clean
// tab nor a save of a modified one may block the window on the pipe.
TEST(WriteRoadProbe, AFileReplacedByAPipeNeverBlocksTheWindow)
{
    for (const bool modified : {false, true}) {
        SCOPED_TRACE(modified ? "modified tab, saved" : "clean tab, reloaded by the watcher");
        Shop shop;
        Window window(shop);
        ScriptEditor* tab = window.Type(shop.f("spec/a_spec.rb"), modified ? "typed\n" : "");
        ASSERT_NE(tab, nullptr);
        testsupport::PumpEvents(1200);
        testsupport::ModalBoxRecorder boxes(wxID_YES);
        // A writer that opens the pipe after a while frees a blocked reader.
        std::atomic<bool> stop{false};
        std::atomic<bool> freed{false};
        const std::string pipe = shop.f("spec/a_spec.rb");
        unlink(pipe.c_str());
        ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
        std::thread unblock([&] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(6);
            while (!stop && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            while (!stop) {
                const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    freed = true;
                    close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        const auto start = std::chrono::steady_clock::now();
        testsupport::PumpEvents(1500);
        if (modified && window.Open(tab))
            window.Save(tab);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        stop = true;
        unblock.join();
        EXPECT_FALSE(freed) << "the window blocked on the pipe for " << seconds << " s\n" << BoxesShown(boxes);
        EXPECT_LT(seconds, 5.0);
        EXPECT_EQ(window.Status().find("saved OK"), std::string::npos);
        unlink(pipe.c_str());
    }
}

// Two tabs of one file, one by a link inside the project: saving the second
// after the first must ask, never write over the first save silently.
TEST(WriteRoadProbe, TwoTabsOfOneFileByALinkNeverOverwriteEachOther)
{
    Shop shop;
    WriteBytes(shop.f("lib/real.rb"), "old\n");
    ASSERT_EQ(symlink("../lib/real.rb", shop.f("spec/l.rb").c_str()), 0);
    Window window(shop);
    ScriptEditor* viaLink = window.Type(shop.f("spec/l.rb"), "by link\n");
    ScriptEditor* direct = window.Type(shop.f("lib/real.rb"), "direct\n");
    ASSERT_NE(viaLink, nullptr);
    ASSERT_NE(direct, nullptr);
    ASSERT_NE(viaLink, direct);
    testsupport::PumpEvents(1200);
    testsupport::ModalBoxRecorder boxes(wxID_CANCEL);
    window.Save(viaLink);
    EXPECT_EQ(ReadBytes(shop.f("lib/real.rb")), "by link\nold\n");
    testsupport::PumpEvents(1500);
    if (window.Open(direct))
        window.Save(direct);
    EXPECT_FALSE(boxes.boxes().empty()) << "the second save asked nothing";
    EXPECT_EQ(ReadBytes(shop.f("lib/real.rb")), "by link\nold\n") << "the first save was overwritten unasked";
    EXPECT_TRUE(PathIsLink(shop.f("spec/l.rb")));
}

namespace {

struct RenameRow {
    const char* name;
    std::function<void(Shop&)> change;
    const char* finalName;
    std::vector<const char*> absent; // names that must not be made again by the save
};

// A modified tab of spec/a_spec.rb, the change outside, then Save: the tab
// has followed to `finalName` with its text, asked nothing, and the save
// writes only there.
void FollowEachRename(const std::vector<RenameRow>& rows)
{
    for (const RenameRow& row : rows) {
        SCOPED_TRACE(row.name);
        Shop shop;
        Window window(shop);
        ScriptEditor* tab = window.Type(shop.f("spec/a_spec.rb"), "typed\n");
        ASSERT_NE(tab, nullptr);
        testsupport::PumpEvents(1200);
        testsupport::ModalBoxRecorder boxes(wxID_CANCEL);
        row.change(shop);
        testsupport::PumpEventsUntil(
            [&] { return window.Open(tab) && ToUtf8(tab->GetFilePath()) == shop.f(row.finalName); }, 8000);
        testsupport::PumpEvents(1500);
        ASSERT_TRUE(window.Open(tab)) << BoxesShown(boxes);
        EXPECT_EQ(ToUtf8(tab->GetFilePath()), shop.f(row.finalName)) << BoxesShown(boxes);
        EXPECT_TRUE(tab->GetModify());
        EXPECT_EQ(ToUtf8(tab->GetText()), "typed\nold\n");
        EXPECT_TRUE(boxes.boxes().empty()) << BoxesShown(boxes);
        window.Save(tab);
        EXPECT_EQ(ReadBytes(shop.f(row.finalName)), "typed\nold\n") << BoxesShown(boxes);
        for (const char* gone : row.absent)
            EXPECT_FALSE(PathExists(shop.f(gone))) << gone << " made again\n" << BoxesShown(boxes);
    }
}

} // namespace

// Outside renames a user makes that the first rows did not name: the tab
// follows with its unsaved text and saves only to the final name.
TEST(WriteRoadProbe, TabsFollowRenamesBackCaseOnlyAndManyQuickOnes)
{
    FollowEachRename({
        {"the folder renamed and renamed back",
         [](Shop& s) {
             ASSERT_EQ(rename(s.f("spec").c_str(), s.f("specs").c_str()), 0);
             testsupport::PumpEvents(700);
             ASSERT_EQ(rename(s.f("specs").c_str(), s.f("spec").c_str()), 0);
         },
         "spec/a_spec.rb", {"specs"}},
        {"a case-only rename",
         [](Shop& s) { ASSERT_EQ(rename(s.f("spec/a_spec.rb").c_str(), s.f("spec/A_spec.rb").c_str()), 0); },
         "spec/A_spec.rb", {"spec/a_spec.rb"}},
        {"a hundred quick renames",
         [](Shop& s) {
             std::string from = s.f("spec/a_spec.rb");
             for (int i = 0; i < 100; ++i) {
                 const std::string to = s.f("spec/r" + std::to_string(i) + "_spec.rb");
                 ASSERT_EQ(rename(from.c_str(), to.c_str()), 0);
                 from = to;
             }
         },
         "spec/r99_spec.rb", {"spec/a_spec.rb", "spec/r98_spec.rb", "spec/r0_spec.rb"}},
    });
}

// `mkdir -p spec/deep/er && mv spec/a_spec.rb spec/deep/er/` (what a file
// manager's "move to new folder" does): the destination folder is new, so
// it is not watched yet when the move lands in it. Expected: the tab
// follows to the new place with its text and no question, as for a move
// into a folder that was there before.
TEST(WriteRoadProbe, TabsFollowAMoveIntoAFolderMadeInTheSameBurst)
{
    FollowEachRename({
        {"the file moved into a new folder",
         [](Shop& s) {
             testsupport::MakeDirs(s.f("spec/deep/er"));
             ASSERT_EQ(rename(s.f("spec/a_spec.rb").c_str(), s.f("spec/deep/er/a_spec.rb").c_str()), 0);
         },
         "spec/deep/er/a_spec.rb", {"spec/a_spec.rb"}},
        {"its folder moved below a new folder",
         [](Shop& s) {
             testsupport::MakeDirs(s.f("lib/new"));
             ASSERT_EQ(rename(s.f("spec").c_str(), s.f("lib/new/spec").c_str()), 0);
         },
         "lib/new/spec/a_spec.rb", {"spec"}},
        {"the file moved five folders deep, all new",
         [](Shop& s) {
             testsupport::MakeDirs(s.f("spec/a/b/c/d/e"));
             ASSERT_EQ(rename(s.f("spec/a_spec.rb").c_str(), s.f("spec/a/b/c/d/e/a_spec.rb").c_str()), 0);
         },
         "spec/a/b/c/d/e/a_spec.rb", {"spec/a_spec.rb"}},
        {"the file moved into a new folder made outside the watched ones' reach by a move",
         [](Shop& s) {
             testsupport::MakeDirs(s.dir.file("outside/box"));
             ASSERT_EQ(rename(s.dir.file("outside/box").c_str(), s.f("lib/box").c_str()), 0);
             ASSERT_EQ(rename(s.f("spec/a_spec.rb").c_str(), s.f("lib/box/a_spec.rb").c_str()), 0);
         },
         "lib/box/a_spec.rb", {"spec/a_spec.rb"}},
    });
}

// The same burst with something more: the tab follows its own file (by
// identity), and what else happened is handled as its own change.
TEST(WriteRoadProbe, AMoveIntoANewFolderWithMoreChangesInTheSameBurst)
{
    struct Row {
        const char* name;
        bool typed;
        std::function<void(Shop&)> change;
        const char* finalName; // empty: the file left the project
        const char* text;      // the tab's text afterwards
        size_t questions;
    };
    const std::vector<Row> rows = {
        {"a new different file put at the old name: the tab follows, the new file stays as it is", true,
         [](Shop& s) {
             testsupport::MakeDirs(s.f("spec/deep"));
             ASSERT_EQ(rename(s.f("spec/a_spec.rb").c_str(), s.f("spec/deep/a_spec.rb").c_str()), 0);
             WriteBytes(s.f("spec/a_spec.rb"), "someone else's\n");
         },
         "spec/deep/a_spec.rb", "typed\nold\n", 0},
        {"a clean tab, its file edited right after the move: it follows and shows the edit", false,
         [](Shop& s) {
             testsupport::MakeDirs(s.f("spec/deep"));
             ASSERT_EQ(rename(s.f("spec/a_spec.rb").c_str(), s.f("spec/deep/a_spec.rb").c_str()), 0);
             std::ofstream(s.f("spec/deep/a_spec.rb"), std::ios::app) << "edited\n";
         },
         "spec/deep/a_spec.rb", "old\nedited\n", 0},
        {"moved out of the project into a new folder: asked once, Cancel keeps the tab and its text", true,
         [](Shop& s) {
             testsupport::MakeDirs(s.out("new/er"));
             ASSERT_EQ(rename(s.f("spec/a_spec.rb").c_str(), s.out("new/er/a_spec.rb").c_str()), 0);
         },
         "", "typed\nold\n", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Shop shop;
        Window window(shop);
        ScriptEditor* tab = window.Type(shop.f("spec/a_spec.rb"), row.typed ? "typed\n" : "");
        ASSERT_NE(tab, nullptr);
        testsupport::PumpEvents(1200);
        testsupport::ModalBoxRecorder boxes(wxID_CANCEL);
        row.change(shop);
        const std::string final = *row.finalName ? shop.f(row.finalName) : shop.f("spec/a_spec.rb");
        testsupport::PumpEventsUntil([&] { return window.Open(tab) && ToUtf8(tab->GetFilePath()) == final; }, 8000);
        testsupport::PumpEvents(2500);
        EXPECT_EQ(boxes.boxes().size(), row.questions) << BoxesShown(boxes);
        ASSERT_TRUE(window.Open(tab)) << BoxesShown(boxes);
        EXPECT_EQ(ToUtf8(tab->GetFilePath()), final);
        EXPECT_EQ(ToUtf8(tab->GetText()), row.text);
        EXPECT_EQ(tab->GetModify(), row.typed);
        if (row.typed && *row.finalName) {
            const std::string atOldName = ReadBytes(shop.f("spec/a_spec.rb"));
            window.Save(tab);
            EXPECT_EQ(ReadBytes(final), row.text) << BoxesShown(boxes);
            EXPECT_EQ(ReadBytes(shop.f("spec/a_spec.rb")), atOldName) << "the old name was written";
        }
    }
}

// A project folder below a folder whose name holds ".git" (not a
// repository): outside changes still reach its tabs and tree.
TEST(WriteRoadProbe, AProjectBelowAFolderNamedLikeGitFollowsOutsideChanges)
{
    for (const char* parent : {"repo.git", ".git-work", "x/.gitlab"}) {
        SCOPED_TRACE(parent);
        Shop shop(parent);
        Window window(shop);
        ScriptEditor* tab = window.Type(shop.f("spec/a_spec.rb"), "");
        ASSERT_NE(tab, nullptr);
        testsupport::PumpEvents(1200);
        WriteBytes(shop.f("spec/a_spec.rb"), "changed outside\n");
        WriteBytes(shop.f("spec/b_spec.rb"), "new\n");
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return tab->GetText() == "changed outside\n"; }, 6000));
        EXPECT_TRUE(testsupport::PumpEventsUntil(
            [&] { return window.frame->GetProjectPanel()->GetNode(FromUtf8(shop.f("spec/b_spec.rb"))).IsOk(); },
            6000));
    }
}

// A modified tab whose file was deleted outside, closed and answered "save":
// the typed text is written back or the tab stays; never dropped.
TEST(WriteRoadProbe, ClosingADeletedFilesTabWithSaveKeepsTheText)
{
    Shop shop;
    Window window(shop);
    ScriptEditor* tab = window.Type(shop.f("spec/a_spec.rb"), "typed\n");
    ASSERT_NE(tab, nullptr);
    testsupport::PumpEvents(1200);
    {
        testsupport::ModalBoxRecorder cancel(wxID_CANCEL);
        unlink(shop.f("spec/a_spec.rb").c_str());
        testsupport::PumpEvents(1500); // the watcher's question, cancelled: the tab stays
    }
    ASSERT_TRUE(window.Open(tab));
    testsupport::ModalBoxRecorder yes(wxID_YES);
    window.frame->CloseEditor(tab);
    testsupport::PumpEvents(300);
    const bool kept = window.Open(tab);
    EXPECT_TRUE(kept || ReadBytes(shop.f("spec/a_spec.rb")) == "typed\nold\n") << BoxesShown(yes);
}

// Save All over several tabs where one cannot be written: the others are
// saved, the failing one says why and stays modified.
TEST(WriteRoadProbe, SaveAllWithOneUnwritableTabSavesTheOthersAndSaysWhy)
{
    Shop shop;
    WriteBytes(shop.f("lib/b.rb"), "bee\n");
    Window window(shop);
    ScriptEditor* a = window.Type(shop.f("spec/a_spec.rb"), "typed\n");
    ScriptEditor* b = window.Type(shop.f("lib/b.rb"), "typed\n");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    testsupport::PumpEvents(1200);
    testsupport::ModalBoxRecorder boxes(wxID_CANCEL);
    unlink(shop.f("spec/a_spec.rb").c_str());
    testsupport::MakeDirs(shop.f("spec/a_spec.rb"));
    window.Menu(kSaveAllId);
    EXPECT_EQ(ReadBytes(shop.f("lib/b.rb")), "typed\nbee\n");
    ASSERT_TRUE(window.Open(a));
    EXPECT_TRUE(a->GetModify());
    EXPECT_FALSE(boxes.boxes().empty());
    EXPECT_EQ(window.Status().find("saved OK"), std::string::npos) << window.Status();
}

// A full disk and a read-only mount (root ignores modes, so the kernel must
// refuse): the save says why, the old bytes and the typed text stay, and no
// temporary file is left. Needs its own mount namespace (unshare -m).
TEST(WriteRoadProbe, AFullDiskAndAReadOnlyMountRefuseWithTheReasonAndLeaveNothing)
{
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "a full disk" : "a read-only mount");
        Shop shop;
        const std::string mnt = shop.f("lib/mnt");
        testsupport::MakeDirs(mnt);
        if (Sh("mount -t tmpfs -o size=64k tmpfs '" + mnt + "' 2>/dev/null") != 0)
            GTEST_SKIP() << "no mount namespace of our own";
        WriteBytes(mnt + "/m.rb", "old\n");
        Window window(shop);
        ScriptEditor* tab = window.Type(mnt + "/m.rb", full ? std::string(200 * 1024, 'x') + "\n" : "typed\n");
        ASSERT_NE(tab, nullptr);
        testsupport::PumpEvents(1200);
        if (!full)
            ASSERT_EQ(Sh("mount -o remount,ro '" + mnt + "'"), 0);
        testsupport::ModalBoxRecorder boxes(wxID_CANCEL);
        window.Save(tab);
        EXPECT_EQ(ReadBytes(mnt + "/m.rb"), "old\n");
        EXPECT_TRUE(window.Open(tab) && tab->GetModify());
        ASSERT_FALSE(boxes.boxes().empty());
        EXPECT_TRUE(boxes.boxes()[0].message.Contains(full ? "No space" : "Read-only")) << BoxesShown(boxes);
        EXPECT_EQ(window.Status().find("saved OK"), std::string::npos);
        EXPECT_EQ(Leftovers(mnt), "");
        for (ScriptEditor* editor : window.frame->GetEditors())
            editor->SetSavePoint();
        window.frame->CloseProject();
        Sh("umount '" + mnt + "'");
    }
}

// A file whose name is not UTF-8 shows in the tree, and the tree's Rename
// gives it a readable name without touching anything else.
TEST(WriteRoadProbe, ANonUtf8NameInTheTreeCanBeRenamed)
{
    Shop shop;
    const std::string odd = shop.f("lib/caf\xe9.rb");
    WriteBytes(odd, "odd\n");
    Window window(shop);
    ProjectPanel* panel = window.frame->GetProjectPanel();
    wxTreeCtrl* tree = panel->GetTree();
    tree->ExpandAll();
    testsupport::PumpEvents(200);
    const wxTreeItemId lib = panel->GetNode(FromUtf8(shop.f("lib")));
    ASSERT_TRUE(lib.IsOk());
    wxTreeItemId node;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(lib, cookie); child.IsOk(); child = tree->GetNextChild(lib, cookie))
        node = child;
    ASSERT_TRUE(node.IsOk()) << "the file is not in the tree";
    testsupport::ModalBoxRecorder boxes(wxID_OK);
    ASSERT_TRUE(testsupport::TypeTreeLabel(tree, node, "cafe.rb"));
    testsupport::PumpEvents(300);
    EXPECT_EQ(ReadBytes(shop.f("lib/cafe.rb")), "odd\n") << BoxesShown(boxes);
    EXPECT_FALSE(PathExists(odd)) << BoxesShown(boxes);
}

namespace {

constexpr int kSaveProjectId = 2003;

std::string Entries(const std::string& folder)
{
    return testsupport::RunCommand("ls -A '" + folder + "'");
}

} // namespace

// The workspace file beside the project file is the program's own, but a
// link there (a cloned repository may hold one) leads where the user never
// pointed: closing the project must not write through it out of the project.
TEST(WriteRoadProbe, ClosingTheProjectNeverWritesThroughAWorkspaceLinkOutOfTheProject)
{
    // Another project's workspace, and any XML file of the user's.
    for (const char* before : {"<workspace><opened_files/><recent_files/><test_suites/></workspace>\n",
                               "<settings><mirror>keep</mirror></settings>\n"}) {
        SCOPED_TRACE(before);
        Shop shop;
        const std::string victim = shop.out("victim.xml");
        WriteBytes(victim, before);
        unlink(shop.f("shop.tws").c_str());
        ASSERT_EQ(symlink(victim.c_str(), shop.f("shop.tws").c_str()), 0);
        {
            Window window(shop);
            ASSERT_NE(window.Type(shop.f("spec/a_spec.rb"), ""), nullptr);
            testsupport::ModalBoxRecorder boxes(wxID_OK);
            window.frame->CloseProject();
        }
        EXPECT_EQ(ReadBytes(victim), before) << "the file outside the project was written through the link";
    }
}

// The project file as a link to another file inside the project, and the
// project file deleted outside before Save Project: the link stays and its
// target is written; the deleted one is not made again unasked.
TEST(WriteRoadProbe, SaveProjectKeepsAProjectFileLinkAndAsksBeforeMakingADeletedOneAgain)
{
    {
        SCOPED_TRACE("a link inside the project");
        Shop shop;
        testsupport::MakeDirs(shop.f("conf"));
        ASSERT_EQ(rename(shop.f("shop.tpr").c_str(), shop.f("conf/real.tpr").c_str()), 0);
        ASSERT_EQ(symlink("conf/real.tpr", shop.f("shop.tpr").c_str()), 0);
        Window window(shop);
        ASSERT_NE(window.frame->GetProject(), nullptr);
        testsupport::ModalBoxRecorder boxes(wxID_OK);
        window.frame->GetProject()->defaultBrowser = "Firefox";
        window.Menu(kSaveProjectId);
        EXPECT_TRUE(PathIsLink(shop.f("shop.tpr")));
        EXPECT_NE(ReadBytes(shop.f("conf/real.tpr")).find("<default_browser>Firefox<"), std::string::npos)
            << BoxesShown(boxes);
    }
    for (const int answer : {wxID_NO, wxID_CANCEL}) {
        SCOPED_TRACE("deleted outside, answered " + std::to_string(answer));
        Shop shop;
        Window window(shop);
        ASSERT_NE(window.frame->GetProject(), nullptr);
        testsupport::PumpEvents(1200);
        testsupport::ModalBoxRecorder boxes(answer);
        unlink(shop.f("shop.tpr").c_str());
        testsupport::PumpEvents(1500);
        window.frame->GetProject()->defaultBrowser = "Firefox";
        window.Menu(kSaveProjectId);
        EXPECT_FALSE(boxes.boxes().empty());
        EXPECT_FALSE(PathExists(shop.f("shop.tpr"))) << BoxesShown(boxes);
    }
}

// Ended by a signal with two modified tabs of files of one name in two
// folders: each text is kept in a file of its own, none over the other.
TEST(WriteRoadProbe, RecoveryKeepsTwoTabsOfTheSameNameApart)
{
    Shop shop;
    WriteBytes(shop.f("lib/a_spec.rb"), "lib\n");
    Window window(shop);
    ASSERT_NE(window.Type(shop.f("spec/a_spec.rb"), "one\n"), nullptr);
    ASSERT_NE(window.Type(shop.f("lib/a_spec.rb"), "two\n"), nullptr);
    EXPECT_EQ(window.frame->WriteRecoveryFiles(), 2u);
    const std::string folder = ToUtf8(GetUserDataFolder()) + "/recovery";
    const std::string all = testsupport::RunCommand("cat '" + folder + "'/* 2>/dev/null");
    EXPECT_NE(all.find("one\nold\n"), std::string::npos) << Entries(folder);
    EXPECT_NE(all.find("two\nlib\n"), std::string::npos) << Entries(folder);
    EXPECT_EQ(ReadBytes(shop.f("spec/a_spec.rb")), "old\n");
    EXPECT_EQ(ReadBytes(shop.f("lib/a_spec.rb")), "lib\n");
}

// The same move into a new folder, the watcher's question answered Yes (the
// question offers to save): expected, the old name is not made again beside
// the moved file, and the question comes once, not once per event.
TEST(WriteRoadProbe, AMoveIntoANewFolderAnsweredYesDoesNotMakeTheOldNameAgain)
{
    Shop shop;
    Window window(shop);
    ScriptEditor* tab = window.Type(shop.f("spec/a_spec.rb"), "typed\n");
    ASSERT_NE(tab, nullptr);
    testsupport::PumpEvents(1200);
    testsupport::ModalBoxRecorder boxes(wxID_YES);
    testsupport::MakeDirs(shop.f("spec/deep/er"));
    ASSERT_EQ(rename(shop.f("spec/a_spec.rb").c_str(), shop.f("spec/deep/er/a_spec.rb").c_str()), 0);
    testsupport::PumpEvents(3000);
    EXPECT_LE(boxes.boxes().size(), 1u) << BoxesShown(boxes);
    EXPECT_FALSE(PathExists(shop.f("spec/a_spec.rb"))) << "the old name made again beside the moved file\n"
                                                   << BoxesShown(boxes);
}

// A file with an open tab dragged in the tree onto a folder: every refusal
// comes before anything changes, so a drag onto a link out of the project
// is refused with the tab still open with its text (a clean one, or one
// with typed text whose close question would be answered "don't save");
// a drag that moves the file takes the tab along with its text, as the
// tree's Rename does.
TEST(WriteRoadProbe, ADragInTheTreeMovesTheTabWithTheFileOrRefusesBeforeAnythingChanges)
{
    struct Row {
        const char* name;
        const char* onto; // the folder node dropped on
        bool typed;
        bool moves;
    };
    for (const Row& row : {Row{"a clean tab, onto a link out of the project", "ext", false, false},
                           Row{"a modified tab, onto a link out of the project", "ext", true, false},
                           Row{"a clean tab, onto a folder of the project", "lib", false, true},
                           Row{"a modified tab, onto a folder of the project", "lib", true, true}}) {
        SCOPED_TRACE(row.name);
        Shop shop;
        ASSERT_EQ(symlink(shop.out("").c_str(), shop.f("ext").c_str()), 0);
        Window window(shop);
        window.frame->SetSize(1400, 1000);
        ProjectPanel* panel = window.frame->GetProjectPanel();
        wxTreeCtrl* tree = panel->GetTree();
        tree->ExpandAll();
        window.frame->Raise();
        testsupport::PumpEvents(300);
        ScriptEditor* tab = window.Type(shop.f("spec/a_spec.rb"), row.typed ? "typed\n" : "");
        ASSERT_NE(tab, nullptr);
        const std::string text = row.typed ? "typed\nold\n" : "old\n";
        const wxTreeItemId from = panel->GetNode(FromUtf8(shop.f("spec/a_spec.rb")));
        const wxTreeItemId onto = panel->GetNode(FromUtf8(shop.f(row.onto)));
        ASSERT_TRUE(from.IsOk());
        ASSERT_TRUE(onto.IsOk()) << "the folder is not in the tree";
        auto point = [&](const wxTreeItemId& node) {
            wxRect rect;
            EXPECT_TRUE(tree->GetBoundingRect(node, rect, true));
            return testsupport::ScreenCentre(tree, rect);
        };
        testsupport::ModalBoxRecorder boxes(wxID_NO);
        testsupport::DragMouse(point(from), point(onto), 8);
        testsupport::PumpEvents(300);
        EXPECT_FALSE(PathExists(shop.out("a_spec.rb")));
        const std::string now = row.moves ? shop.f("lib/a_spec.rb") : shop.f("spec/a_spec.rb");
        EXPECT_EQ(ReadBytes(now), "old\n");
        EXPECT_EQ(PathExists(shop.f("spec/a_spec.rb")), !row.moves);
        EXPECT_EQ(boxes.boxes().empty(), row.moves) << BoxesShown(boxes);
        ASSERT_TRUE(window.Open(tab)) << "the tab was closed\n" << BoxesShown(boxes);
        EXPECT_EQ(ToUtf8(tab->GetFilePath()), now);
        EXPECT_EQ(ToUtf8(tab->GetText()), text);
        EXPECT_EQ(tab->GetModify(), row.typed);
        if (row.typed) {
            window.Save(tab);
            EXPECT_EQ(ReadBytes(now), text) << BoxesShown(boxes);
            EXPECT_EQ(PathExists(shop.f("spec/a_spec.rb")), !row.moves) << "the old name made again";
        }
    }
}

// The project folder itself renamed, then deleted, outside while a tab has
// typed text: the program stays up, a save says why, and neither the save
// nor closing the project makes the old folder (or its workspace) again.
TEST(WriteRoadProbe, TheProjectFolderRenamedOrDeletedOutsideIsNotMadeAgain)
{
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted" : "renamed");
        Shop shop;
        Window window(shop);
        ScriptEditor* tab = window.Type(shop.f("spec/a_spec.rb"), "typed\n");
        ASSERT_NE(tab, nullptr);
        testsupport::PumpEvents(1200);
        testsupport::ModalBoxRecorder boxes(wxID_YES);
        if (deleted)
            testsupport::RemoveTree(shop.root);
        else
            ASSERT_EQ(rename(shop.root.c_str(), (shop.root + "2").c_str()), 0);
        testsupport::PumpEvents(2000);
        if (window.Open(tab))
            window.Save(tab);
        EXPECT_EQ(window.Status().find("saved OK"), std::string::npos) << window.Status();
        for (ScriptEditor* editor : window.frame->GetEditors())
            editor->SetSavePoint();
        window.frame->CloseProject();
        EXPECT_FALSE(PathExists(shop.root)) << "the old project folder made again: " << Entries(shop.root) << "\n"
                                        << BoxesShown(boxes);
    }
}

// Replace in Project over what changed after the search, and over files
// reached through links out of the project: only the lines the results
// showed are replaced, and nothing outside the project is written.
TEST(WriteRoadProbe, ReplaceAllTouchesOnlyTheListedLinesAndNothingOutside)
{
    Shop shop;
    WriteBytes(shop.f("lib/closed.rb"), "foo = 1\n");
    WriteBytes(shop.f("lib/open.rb"), "x = foo\n");
    WriteBytes(shop.out("o.rb"), "foo linked\n");
    testsupport::MakeDirs(shop.out("ext"));
    WriteBytes(shop.out("ext/e.rb"), "foo beyond\n");
    ASSERT_EQ(symlink(shop.out("o.rb").c_str(), shop.f("lib/o.rb").c_str()), 0);
    ASSERT_EQ(symlink(shop.out("ext").c_str(), shop.f("ext").c_str()), 0);
    Window window(shop);
    window.frame->SetSize(1400, 1000);
    window.frame->Raise();
    ScriptEditor* open = window.Type(shop.f("lib/open.rb"), "");
    ASSERT_NE(open, nullptr);
    open->SetFocus();
    testsupport::PumpEventsUntil([&] { return wxWindow::FindFocus() == open; }, 2000);
    {
        wxUIActionSimulator keys;
        keys.KeyDown(WXK_SHIFT);
        keys.Char('r', wxMOD_CONTROL);
        keys.KeyUp(WXK_SHIFT);
    }
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return window.frame->IsPaneShown("find_pane"); }, 3000));
    FindInProjectPanel* find = window.frame->GetFindPanel();
    ASSERT_TRUE(find->IsReplaceMode());
    find->GetSearchBox()->ChangeValue("foo");
    find->GetReplaceBox()->ChangeValue("bar");
    find->GetSearchBox()->SetFocus();
    testsupport::PumpEvents(30);
    wxUIActionSimulator().Char(WXK_RETURN);
    FindResultsWindow* results = find->GetResultsWindow();
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] {
            return results->GetReplaceAllButton()->IsShown() && results->GetReplaceAllButton()->IsEnabled() &&
                   results->GetSummaryLabel()->GetLabel().StartsWith("Found");
        },
        5000));
    // After the search: a line typed above the hit in the tab, and a line
    // written above the hit on disk.
    open->GotoPos(0);
    open->AddText("foo typed\n");
    testsupport::PumpEvents(1200);
    testsupport::ModalBoxRecorder boxes(wxID_NO);
    WriteBytes(shop.f("lib/closed.rb"), "keep foo\nfoo = 1\n");
    testsupport::PumpEvents(1500);
    const wxPoint centre = results->GetReplaceAllButton()->GetScreenPosition() +
                           wxPoint(results->GetReplaceAllButton()->GetSize().x / 2,
                                   results->GetReplaceAllButton()->GetSize().y / 2);
    wxUIActionSimulator sim;
    sim.MouseMove(centre);
    testsupport::PumpEvents(30);
    sim.MouseClick();
    testsupport::PumpEvents(1000);
    EXPECT_EQ(ReadBytes(shop.out("o.rb")), "foo linked\n");
    EXPECT_EQ(ReadBytes(shop.out("ext/e.rb")), "foo beyond\n");
    EXPECT_EQ(ReadBytes(shop.f("lib/closed.rb")).find("keep bar"), std::string::npos)
        << "a line the results never showed was replaced: " << ReadBytes(shop.f("lib/closed.rb"));
    EXPECT_TRUE(ToUtf8(open->GetText()).find("bar typed") == std::string::npos)
        << "a line typed after the search was replaced: " << ToUtf8(open->GetText());
    std::cout << "closed.rb now: " << ReadBytes(shop.f("lib/closed.rb")) << "open tab now: " << ToUtf8(open->GetText())
              << BoxesShown(boxes);
    find->GetSearchBox()->ChangeValue("");
}

// Saving a file another user owns (the program run as root, say by sudo):
// the replace keeps the file's owner and group, as a write in place would.
TEST(WriteRoadProbe, ASaveKeepsTheOwnerOfTheFile)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    Shop shop;
    ASSERT_EQ(chown(shop.f("spec/a_spec.rb").c_str(), 65534, 65534), 0);
    Window window(shop);
    ScriptEditor* tab = window.Type(shop.f("spec/a_spec.rb"), "typed\n");
    ASSERT_NE(tab, nullptr);
    testsupport::ModalBoxRecorder boxes(wxID_OK);
    window.Save(tab);
    EXPECT_EQ(ReadBytes(shop.f("spec/a_spec.rb")), "typed\nold\n") << BoxesShown(boxes);
    struct stat st {};
    ASSERT_EQ(stat(shop.f("spec/a_spec.rb").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u) << "the file now belongs to root";
    EXPECT_EQ(st.st_gid, 65534u);
}

// The project file replaced outside by a link to a project file elsewhere
// (a checkout of a branch where it is a link): Save Project with an edit
// must not write the file outside the project through the new link unasked.
TEST(WriteRoadProbe, SaveProjectNeverWritesThroughAProjectFileTurnedIntoALinkOut)
{
    Shop shop;
    Window window(shop);
    ASSERT_NE(window.frame->GetProject(), nullptr);
    testsupport::PumpEvents(1200);
    const std::string other = shop.out("other.tpr");
    WriteBytes(other, ReadBytes(shop.f("shop.tpr")));
    const std::string before = ReadBytes(other);
    testsupport::ModalBoxRecorder boxes(wxID_CANCEL);
    unlink(shop.f("shop.tpr").c_str());
    ASSERT_EQ(symlink(other.c_str(), shop.f("shop.tpr").c_str()), 0);
    testsupport::PumpEvents(1500);
    ASSERT_NE(window.frame->GetProject(), nullptr);
    window.frame->GetProject()->defaultBrowser = "Firefox";
    window.Menu(kSaveProjectId);
    EXPECT_EQ(ReadBytes(other), before) << "written outside the project through the new link\n" << BoxesShown(boxes);
    EXPECT_TRUE(PathIsLink(shop.f("shop.tpr")));
}

// The tree's Rename onto a name held by a link that leads nowhere, and a
// folder with a modified tab below it renamed onto an existing folder: both
// are refused with the reason, nothing moves, the tab keeps its path and text.
TEST(WriteRoadProbe, TreeRenamesOntoTakenNamesAreRefusedAndMoveNothing)
{
    Shop shop;
    ASSERT_EQ(symlink("nowhere.rb", shop.f("spec/ghost.rb").c_str()), 0);
    Window window(shop);
    ProjectPanel* panel = window.frame->GetProjectPanel();
    panel->GetTree()->ExpandAll();
    testsupport::PumpEvents(200);
    ScriptEditor* tab = window.Type(shop.f("spec/a_spec.rb"), "typed\n");
    ASSERT_NE(tab, nullptr);
    {
        SCOPED_TRACE("file onto a dangling link's name");
        testsupport::ModalBoxRecorder boxes(wxID_OK);
        const wxTreeItemId node = panel->GetNode(FromUtf8(shop.f("spec/a_spec.rb")));
        ASSERT_TRUE(node.IsOk());
        ASSERT_TRUE(testsupport::TypeTreeLabel(panel->GetTree(), node, "ghost.rb"));
        EXPECT_EQ(boxes.boxes().size(), 1u) << BoxesShown(boxes);
        EXPECT_TRUE(PathIsLink(shop.f("spec/ghost.rb")));
        EXPECT_FALSE(PathExists(shop.f("spec/nowhere.rb")));
        EXPECT_EQ(ReadBytes(shop.f("spec/a_spec.rb")), "old\n");
        EXPECT_EQ(ToUtf8(tab->GetFilePath()), shop.f("spec/a_spec.rb"));
    }
    {
        SCOPED_TRACE("folder onto an existing folder's name");
        testsupport::ModalBoxRecorder boxes(wxID_OK);
        const wxTreeItemId node = panel->GetNode(FromUtf8(shop.f("spec")));
        ASSERT_TRUE(node.IsOk());
        ASSERT_TRUE(testsupport::TypeTreeLabel(panel->GetTree(), node, "lib"));
        EXPECT_EQ(boxes.boxes().size(), 1u) << BoxesShown(boxes);
        EXPECT_EQ(ReadBytes(shop.f("spec/a_spec.rb")), "old\n");
        EXPECT_FALSE(PathExists(shop.f("lib/spec")));
        EXPECT_FALSE(PathExists(shop.f("lib/a_spec.rb")));
        ASSERT_TRUE(window.Open(tab));
        EXPECT_EQ(ToUtf8(tab->GetFilePath()), shop.f("spec/a_spec.rb"));
        EXPECT_EQ(ToUtf8(tab->GetText()), "typed\nold\n");
    }
}

// A clean tab whose file is replaced outside by a folder, then by a file
// again: no toolkit assertion (the test main fails on one), the tree shows
// what is there, and the file made again reaches an open tab or none.
TEST(WriteRoadProbe, AFileReplacedByAFolderAndBackKeepsTheWindowWhole)
{
    Shop shop;
    Window window(shop);
    ScriptEditor* tab = window.Type(shop.f("spec/a_spec.rb"), "");
    ASSERT_NE(tab, nullptr);
    testsupport::PumpEvents(1200);
    testsupport::ModalBoxRecorder boxes(wxID_CANCEL);
    unlink(shop.f("spec/a_spec.rb").c_str());
    testsupport::MakeDirs(shop.f("spec/a_spec.rb"));
    WriteBytes(shop.f("spec/a_spec.rb/inner.rb"), "inner\n");
    testsupport::PumpEvents(1500);
    EXPECT_TRUE(testsupport::PumpEventsUntil(
        [&] { return window.frame->GetProjectPanel()->GetNode(FromUtf8(shop.f("spec/a_spec.rb/inner.rb"))).IsOk(); },
        5000))
        << BoxesShown(boxes);
    testsupport::RemoveTree(shop.f("spec/a_spec.rb"));
    WriteBytes(shop.f("spec/a_spec.rb"), "back\n");
    testsupport::PumpEvents(1500);
    if (window.Open(tab)) {
        EXPECT_EQ(ToUtf8(tab->GetText()), "back\n") << BoxesShown(boxes);
    }
    EXPECT_TRUE(window.frame->GetProjectPanel()->GetNode(FromUtf8(shop.f("spec/a_spec.rb"))).IsOk());
    EXPECT_FALSE(window.frame->GetProjectPanel()->GetNode(FromUtf8(shop.f("spec/a_spec.rb/inner.rb"))).IsOk());
}

// `git checkout` of another branch under open tabs: a modified tab's file
// changed by the checkout asks (No keeps the typed text), a clean tab of a
// changed file takes the new text, a clean tab of a file the branch does not
// have closes, and nothing is written by the program meanwhile.
TEST(WriteRoadProbe, AGitCheckoutUnderOpenTabsIsFollowed)
{
    Shop shop;
    WriteBytes(shop.f("lib/clean.rb"), "clean\n");
    WriteBytes(shop.f("lib/gone.rb"), "gone\n");
    ASSERT_TRUE(testsupport::RunGit(shop.root, "init -q -b main"));
    ASSERT_TRUE(testsupport::RunGit(shop.root, "-c user.name=T -c user.email=t@e add -A"));
    ASSERT_TRUE(testsupport::RunGit(shop.root, "-c user.name=T -c user.email=t@e commit -qm one"));
    ASSERT_TRUE(testsupport::RunGit(shop.root, "checkout -q -b other"));
    WriteBytes(shop.f("spec/a_spec.rb"), "other branch\n");
    WriteBytes(shop.f("lib/clean.rb"), "clean on other\n");
    unlink(shop.f("lib/gone.rb").c_str());
    ASSERT_TRUE(testsupport::RunGit(shop.root, "-c user.name=T -c user.email=t@e commit -qam two"));
    ASSERT_TRUE(testsupport::RunGit(shop.root, "checkout -q main"));
    Window window(shop);
    ScriptEditor* typed = window.Type(shop.f("spec/a_spec.rb"), "typed\n");
    ScriptEditor* clean = window.Type(shop.f("lib/clean.rb"), "");
    ScriptEditor* gone = window.Type(shop.f("lib/gone.rb"), "");
    ASSERT_TRUE(typed && clean && gone);
    testsupport::PumpEvents(1200);
    testsupport::ModalBoxRecorder boxes(wxID_NO);
    ASSERT_TRUE(testsupport::RunGit(shop.root, "checkout -q other"));
    testsupport::PumpEventsUntil([&] { return clean->GetText() == "clean on other\n" && !window.Open(gone); }, 6000);
    testsupport::PumpEvents(1000);
    ASSERT_TRUE(window.Open(typed));
    EXPECT_EQ(ToUtf8(typed->GetText()), "typed\nold\n");
    EXPECT_TRUE(typed->GetModify());
    EXPECT_EQ(boxes.boxes().size(), 1u) << BoxesShown(boxes);
    ASSERT_TRUE(window.Open(clean));
    EXPECT_EQ(ToUtf8(clean->GetText()), "clean on other\n");
    EXPECT_FALSE(window.Open(gone));
    EXPECT_EQ(ReadBytes(shop.f("spec/a_spec.rb")), "other branch\n");
    EXPECT_FALSE(PathExists(shop.f("lib/gone.rb")));
    EXPECT_EQ(testsupport::RunCommand("cd '" + shop.root + "' && git status --porcelain -- spec lib"), "");
}

// A project kept below a folder whose name is not UTF-8 (Latin-1 "café"),
// with a UTF-8 "café" folder beside it: a save of an open tab writes the
// file it read, or says why; never the other folder, never "saved OK" for
// nothing.
TEST(WriteRoadProbe, AProjectBelowANonUtf8FolderSavesWhereItReadOrSaysWhy)
{
    TempDir dir;
    const std::string latin = dir.file("caf\xe9");
    const std::string utf8 = dir.file("caf\xc3\xa9");
    const std::string root = latin + "/shop";
    // Made under a plain name, then its folder renamed to the Latin-1 one.
    testsupport::MakeDirs(dir.file("plain/shop/spec"));
    ASSERT_TRUE(CreateNewProject("shop", dir.wfile("plain/shop/shop.tpr"), "Selenium", "RSpec", "http://127.0.0.1:9/", 1,
                                 false, false));
    ASSERT_EQ(rename(dir.file("plain").c_str(), latin.c_str()), 0);
    testsupport::MakeDirs(utf8 + "/shop/spec");
    const wxString tpr((root + "/shop.tpr").c_str(), *wxConvFileName);
    ASSERT_FALSE(tpr.empty());
    ASSERT_TRUE(PathExists(root + "/shop.tpr"));
    WriteBytes(root + "/spec/a_spec.rb", "old\n");
    WriteBytes(utf8 + "/shop/spec/a_spec.rb", "twin\n");
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    testsupport::MainWindowFixture fixture;
    MainFrame* frame = fixture.frame();
    frame->GetConfig()->openRecentProjectFilesOnLoadingProject = false;
    testsupport::ModalBoxRecorder atOpen(wxID_OK);
    frame->OpenProject(tpr);
    testsupport::PumpEvents(300);
    if (!frame->GetProject()) {
        // Refused at open: the real reason, naming the folder, and nothing
        // written.
        ASSERT_FALSE(atOpen.boxes().empty());
        const wxString said = atOpen.boxes()[0].message;
        EXPECT_TRUE(said.Contains("not valid UTF-8")) << BoxesShown(atOpen);
        EXPECT_NE(PathBytes(said).find(latin), std::string::npos) << BoxesShown(atOpen);
        EXPECT_EQ(ReadBytes(root + "/spec/a_spec.rb"), "old\n");
        EXPECT_EQ(ReadBytes(utf8 + "/shop/spec/a_spec.rb"), "twin\n");
        EXPECT_FALSE(PathExists(utf8 + "/shop/shop.tpr"));
        return;
    }
    const wxString spec((root + "/spec/a_spec.rb").c_str(), *wxConvFileName);
    ScriptEditor* tab = frame->OpenFileInEditor(spec);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(ToUtf8(tab->GetText()), "old\n");
    tab->GotoPos(0);
    tab->AddText("typed\n");
    testsupport::ModalBoxRecorder boxes(wxID_OK);
    frame->SelectEditorByFilePath(tab->GetFilePath());
    wxCommandEvent save(wxEVT_MENU, wxID_SAVE);
    frame->GetEventHandler()->ProcessEvent(save);
    testsupport::PumpEvents(200);
    EXPECT_EQ(ReadBytes(utf8 + "/shop/spec/a_spec.rb"), "twin\n") << "the other folder was written";
    const bool written = ReadBytes(root + "/spec/a_spec.rb") == "typed\nold\n";
    const std::string status = ToUtf8(frame->GetStatusBar()->GetStatusText(0));
    EXPECT_TRUE(written || !boxes.boxes().empty()) << "neither written nor a reason given\n" << status;
    if (!written) {
        EXPECT_EQ(status.find("saved OK"), std::string::npos) << status;
    }
    std::cout << "non-UTF-8 project: written=" << written << " status=" << status << "\n" << BoxesShown(boxes);
    EXPECT_EQ(testsupport::RunCommand("find '" + dir.path() + "' -newer '" + root + "/shop.tpr' -type f | grep -v -e '\\.tws$' -e 'a_spec.rb$' || true"), "");
    tab->SetSavePoint();
    frame->CloseProject();
}
