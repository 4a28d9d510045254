// The file-change queue: which watcher events reach it, what our own writes
// hide, and what one pass leaves for the window to do.
#include "helpers/files/FileChangeQueue.h"

#include "support/StderrCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/log.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using testsupport::MakeDirs;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

class FileChangeQueueTest : public ::testing::Test {
protected:
    FileChangeQueueTest() : queue([this] { return now; })
    {
        MakeDirs(dir.file("spec/pages"));
        WriteBytes(dir.file("spec/login_spec.rb"), "it\n");
        WriteBytes(dir.file("spec/pages/home_page.rb"), "class HomePage\nend\n");
        root = dir.wpath();
        excluded = [this](const wxString& path) {
            // What the project leaves out: hidden names and node_modules.
            const wxString name = path.AfterLast('/');
            return !path.StartsWith(root) || name.StartsWith(".") || name == "node_modules";
        };
    }

    bool Add(const wxString& path, int kind) { return queue.AddWatcherEvent(path, wxString(), kind, excluded, "event"); }
    wxString P(const std::string& name) const { return dir.wfile(name); }
    FileChangeNotification Own(const wxString& path) const
    {
        FileChangeNotification own;
        own.path = path;
        own.madeByProgram = true;
        own.kind = -1;
        own.queuedAtMs = now;
        return own;
    }

    TempDir dir;
    wxString root;
    wxLongLong now = 1700000000000LL;
    FileChangeQueue queue;
    FileChangeQueue::ExcludedTest excluded;
    testsupport::StdoutCapture quiet; // the pass's console lines
    wxLogNull noLog;
};

} // namespace

TEST_F(FileChangeQueueTest, WatcherEventsThatNeverReachTheQueue)
{
    struct Case {
        std::string name;
        int kind;
    };
    const Case cases[] = {
        {"spec/.login_spec.rb.swp", FileChangeQueue::Modified},
        {"spec/login_spec.rb.swx", FileChangeQueue::Created},
        {".git/index", FileChangeQueue::Modified},
        {".gitignore", FileChangeQueue::Modified},
        {"x/.svn/entries", FileChangeQueue::Created},
        {"project.tws", FileChangeQueue::Modified},
        {"node_modules", FileChangeQueue::Created},
        {".pytest_cache/v/cache/lastfailed", FileChangeQueue::Created},
        {"tests/__pycache__/a.pyc", FileChangeQueue::Deleted},
        {"tests/.pytest_cache/x", FileChangeQueue::Modified},
        {"tests/__pytest_cache__/x", FileChangeQueue::Modified},
        {"spec/login_spec.rb", FileChangeQueue::Access},
        {"spec/login_spec.rb", FileChangeQueue::Attributes}, // a file's attributes
        {"spec/login_spec.rb", 64},                          // a watcher warning
    };
    for (const Case& c : cases)
        EXPECT_FALSE(Add(P(c.name), c.kind)) << c.name << " kind " << c.kind;
    EXPECT_TRUE(queue.IsEmpty());

    // Without an open project the workspace file is just a file.
    EXPECT_TRUE(queue.AddWatcherEvent(P("project.tws"), wxString(), FileChangeQueue::Modified, {}, "event"));
}

TEST_F(FileChangeQueueTest, QueuedEventsCarryPathKindTimeAndFolderFlag)
{
    MakeDirs(dir.file("spec/new_folder"));
    ASSERT_TRUE(Add(P("spec/new_folder"), FileChangeQueue::Created));
    ASSERT_TRUE(Add(P("spec/login_spec.rb"), FileChangeQueue::Modified));
    ASSERT_TRUE(Add(P("spec/gone_spec.rb"), FileChangeQueue::Deleted));
    ASSERT_TRUE(Add(P("spec/pages"), FileChangeQueue::Attributes)); // a folder's attributes
    // A rename inside a cache folder is still queued.
    ASSERT_TRUE(queue.AddWatcherEvent(P("tests/__pycache__/a"), P("tests/__pycache__/b"), FileChangeQueue::Renamed,
                                      excluded, "event"));

    const auto& entries = queue.Entries();
    ASSERT_EQ(entries.size(), 5u); // the old name inside the cache folder is left out
    EXPECT_EQ(entries[0].path, P("spec/new_folder"));
    EXPECT_TRUE(entries[0].isDirectory);
    EXPECT_EQ(entries[0].kind, 1);
    EXPECT_FALSE(entries[0].madeByProgram);
    EXPECT_EQ(entries[0].queuedAtMs, now);
    EXPECT_FALSE(entries[1].isDirectory);
    EXPECT_EQ(entries[2].kind, 2);
    EXPECT_FALSE(entries[2].isDirectory); // a deleted folder no longer is one
    EXPECT_FALSE(entries[3].isDirectory);
    EXPECT_EQ(entries[4].path, P("tests/__pycache__/b"));
    EXPECT_EQ(entries[4].kind, 4);
}

TEST_F(FileChangeQueueTest, TwoModificationsOfAFileOrOfAFileInAQueuedFolderQueueOnce)
{
    EXPECT_TRUE(Add(P("spec/login_spec.rb"), FileChangeQueue::Modified));
    now += 400;
    EXPECT_FALSE(Add(P("spec/login_spec.rb"), FileChangeQueue::Modified));

    MakeDirs(dir.file("spec/lib"));
    ASSERT_TRUE(queue.AddWatcherEvent(P("spec/tmp"), P("spec/lib"), FileChangeQueue::Renamed, excluded, "e"));
    EXPECT_FALSE(Add(P("spec/lib/a.rb"), FileChangeQueue::Modified));
    // A sibling whose name merely starts the same is another folder.
    EXPECT_TRUE(Add(P("spec/library.rb"), FileChangeQueue::Modified));
}

TEST_F(FileChangeQueueTest, RenameOverAFileIsAFileChangeUnderTheNewName)
{
    // How editors and git save: a hidden temporary file renamed over the target.
    ASSERT_TRUE(queue.AddWatcherEvent(P("spec/.login_spec.rb.tmp1"), P("spec/login_spec.rb"), FileChangeQueue::Renamed,
                                      excluded, "e"));
    const auto& entries = queue.Entries();
    ASSERT_EQ(entries.size(), 1u); // the hidden old name is left out like any hidden file
    EXPECT_EQ(entries[0].path, P("spec/login_spec.rb"));
    EXPECT_FALSE(entries[0].isDirectory);

    FileChangeQueue::Pass pass = queue.RunPass(root);
    EXPECT_FALSE(pass.hasFolderChange);
    ASSERT_EQ(pass.files.size(), 1u);
    EXPECT_EQ(pass.files[0].path, P("spec/login_spec.rb"));
}

// Our own file writes hide nothing (the file's editor compares the disk with
// what it last wrote); our own new folder hides that folder's watcher
// entries for 3 s. The own entries themselves never reach a pass.
TEST_F(FileChangeQueueTest, OwnWritesHideOnlyTheirOwnNewFolderForThreeSeconds)
{
    const wxString spec = P("spec/login_spec.rb");
    const wxString pages = P("spec/pages");
    FileChangeNotification ownFolder = Own(pages);
    ownFolder.isDirectory = true;

    queue.Push(Own(spec));
    // An outside change after our own write is no repeat of it.
    EXPECT_TRUE(Add(spec, FileChangeQueue::Modified));
    queue.Push(ownFolder);
    Add(pages, FileChangeQueue::Created);
    now += 2999;
    FileChangeQueue::Pass pass = queue.RunPass(root);
    EXPECT_FALSE(pass.hasFolderChange);
    ASSERT_EQ(pass.files.size(), 1u);
    EXPECT_EQ(pass.files[0].path, spec);
    EXPECT_FALSE(pass.files[0].madeByProgram);
    EXPECT_TRUE(queue.IsEmpty());

    // 3 s or older, the folder hides nothing, and is itself dropped.
    queue.Push(ownFolder);
    Add(pages, FileChangeQueue::Created);
    now += 3000;
    pass = queue.RunPass(root);
    ASSERT_TRUE(pass.hasFolderChange);
    EXPECT_EQ(pass.folderChange.path, pages);
    EXPECT_FALSE(pass.folderChange.madeByProgram);
    EXPECT_TRUE(pass.files.empty());
    EXPECT_TRUE(queue.IsEmpty());
}

TEST_F(FileChangeQueueTest, NewestEntryOfAPathStandsForAllAndFilesComeOldestFirst)
{
    const wxString a = P("spec/a_spec.rb");
    const wxString b = P("spec/b_spec.rb");
    Add(a, FileChangeQueue::Created);
    now += 10;
    Add(b, FileChangeQueue::Created);
    now += 10;
    Add(a, FileChangeQueue::Deleted);

    const FileChangeQueue::Pass pass = queue.RunPass(root);
    ASSERT_EQ(pass.files.size(), 2u);
    EXPECT_EQ(pass.files[0].path, b);
    EXPECT_EQ(pass.files[1].path, a);
    EXPECT_EQ(pass.files[1].kind, FileChangeQueue::Deleted);
    EXPECT_TRUE(queue.IsEmpty());
}

// A checkout makes folders and changes open files in one burst: the tree
// is rebuilt, and the changed files still reach their editors.
TEST_F(FileChangeQueueTest, FolderChangeUnderTheRootReloadsTheTreeAndLeavesTheFilesToTheirEditors)
{
    MakeDirs(dir.file("features"));
    Add(P("spec/login_spec.rb"), FileChangeQueue::Modified);
    Add(P("features"), FileChangeQueue::Created);
    now += 5;
    Add(P("features/a.feature"), FileChangeQueue::Created);

    const FileChangeQueue::Pass pass = queue.RunPass(root + "/");
    EXPECT_TRUE(pass.hasFolderChange);
    EXPECT_TRUE(pass.reloadWholeTree);
    EXPECT_EQ(pass.folderChange.path, P("features"));
    EXPECT_EQ(pass.parentFolder, root + "/");
    EXPECT_TRUE(pass.files.empty());
    ASSERT_EQ(pass.editorFiles.size(), 2u);
    EXPECT_EQ(pass.editorFiles[0].path, P("features/a.feature")); // below the folder taken
    EXPECT_EQ(pass.editorFiles[1].path, P("spec/login_spec.rb"));
    EXPECT_TRUE(queue.IsEmpty());
}

TEST_F(FileChangeQueueTest, DeeperFolderChangeReReadsItsParentOnlyTheNearestToTheRoot)
{
    MakeDirs(dir.file("spec/pages/admin/deep"));
    Add(P("spec/pages/admin/deep"), FileChangeQueue::Created);
    now += 5;
    Add(P("spec/pages/admin"), FileChangeQueue::Created);
    Add(P("spec/pages/home_page.rb"), FileChangeQueue::Modified); // under the parent: editor only
    Add(P("spec/login_spec.rb"), FileChangeQueue::Modified);      // elsewhere: tree and editor

    const FileChangeQueue::Pass pass = queue.RunPass(root);
    ASSERT_TRUE(pass.hasFolderChange);
    EXPECT_FALSE(pass.reloadWholeTree);
    EXPECT_EQ(pass.folderChange.path, P("spec/pages/admin"));
    EXPECT_EQ(pass.parentFolder, P("spec/pages/"));
    ASSERT_EQ(pass.files.size(), 1u);
    EXPECT_EQ(pass.files[0].path, P("spec/login_spec.rb"));
    ASSERT_EQ(pass.editorFiles.size(), 1u);
    EXPECT_EQ(pass.editorFiles[0].path, P("spec/pages/home_page.rb"));
}

TEST_F(FileChangeQueueTest, FolderChangesLeadNowhereWithoutAProject)
{
    MakeDirs(dir.file("spec/new"));
    Add(P("spec/new"), FileChangeQueue::Created);
    Add(P("spec/login_spec.rb"), FileChangeQueue::Modified);
    const FileChangeQueue::Pass pass = queue.RunPass(wxString());
    EXPECT_FALSE(pass.hasFolderChange);
    ASSERT_EQ(pass.files.size(), 1u);
    EXPECT_TRUE(queue.IsEmpty());
}

// What a pass, an own write or Clear took off the queue no longer hides a
// new change of the same file or of a file in the same folder; thousands
// of changes pass through in order, each once.
TEST_F(FileChangeQueueTest, WhatLeavesTheQueueNoLongerHidesNewChanges)
{
    const wxString file = P("spec/login_spec.rb");
    MakeDirs(dir.file("spec/new"));
    ASSERT_TRUE(Add(P("spec/new"), FileChangeQueue::Created));
    ASSERT_TRUE(Add(file, FileChangeQueue::Modified));
    EXPECT_FALSE(Add(P("spec/new/a.rb"), FileChangeQueue::Modified));
    queue.RunPass(wxString());
    EXPECT_TRUE(Add(P("spec/new/a.rb"), FileChangeQueue::Modified));
    EXPECT_TRUE(Add(file, FileChangeQueue::Modified));
    queue.Clear();
    EXPECT_TRUE(Add(file, FileChangeQueue::Modified));
    queue.Push(Own(file)); // goes with the pass, and hides no file change
    EXPECT_EQ(queue.RunPass(wxString()).files.size(), 1u);
    EXPECT_TRUE(Add(file, FileChangeQueue::Modified));
    queue.Clear();

    std::vector<wxString> paths;
    for (int i = 0; i < 20000; ++i) {
        paths.push_back(P("spec/area" + std::to_string(i % 50) + "/f" + std::to_string(i) + "_spec.rb"));
        now += 1;
        ASSERT_TRUE(Add(paths.back(), FileChangeQueue::Modified));
        ASSERT_FALSE(Add(paths.back(), FileChangeQueue::Modified));
    }
    const FileChangeQueue::Pass pass = queue.RunPass(root);
    ASSERT_EQ(pass.files.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        ASSERT_EQ(pass.files[i].path, paths[i]);
}

TEST(FileChangeQueueParent, ParentFolderIsNormalisedWithATrailingSeparator)
{
    EXPECT_EQ(FileChangeQueue::ParentFolderOf("/p/spec/a.rb"), "/p/spec/");
    EXPECT_EQ(FileChangeQueue::ParentFolderOf("/p/spec/"), "/p/");
    EXPECT_EQ(FileChangeQueue::ParentFolderOf("/p/spec/../lib/x"), "/p/lib/");
}

// The tool-folder rule looks at the names below the project folder, one at
// a time: a project kept in "me.github.io" is followed like any other.
TEST(FileChangeQueueToolFolders, OnlyNamesBelowTheProjectFolderCount)
{
    testsupport::StdoutCapture quiet;
    wxLogNull noLog;
    const struct {
        const char* path;
        bool queued;
    } rows[] = {
        {"/w/me.github.io/spec/a_spec.rb", true},
        {"/w/me.github.io/sites/you.github.io/index.html", true},
        {"/w/me.github.io/.git/index", false},
        {"/w/me.github.io/.github/x.yml", false},
        {"/w/me.github.io/.gitignore", false},
        {"/w/me.github.io/lib/.svn/entries", false},
        {"/w/me.github.io/vendor/plugin.git/HEAD", false},
        {"/elsewhere/.git/index", false},
    };
    for (const auto& row : rows) {
        FileChangeQueue queue([] { return wxLongLong(1700000000000LL); });
        queue.SetProjectFolder("/w/me.github.io/");
        EXPECT_EQ(queue.AddWatcherEvent(row.path, wxString(), FileChangeQueue::Modified, {}, "e"), row.queued)
            << row.path;
    }
}

// A rename with both names: the tabs of the old name follow to the new one
// before anything else; half a rename is a name come or gone.
TEST_F(FileChangeQueueTest, RenamesWithBothNamesReachThePassInOrder)
{
    std::rename(dir.file("spec/login_spec.rb").c_str(), dir.file("spec/signin_spec.rb").c_str());
    ASSERT_TRUE(queue.AddWatcherEvent(P("spec/login_spec.rb"), P("spec/signin_spec.rb"), FileChangeQueue::Renamed,
                                      excluded, "e"));
    std::rename(dir.file("spec").c_str(), dir.file("specs").c_str());
    ASSERT_TRUE(queue.AddWatcherEvent(P("spec"), P("specs"), FileChangeQueue::Renamed, excluded, "e"));
    // To a name the project leaves out: no tab follows there.
    queue.AddWatcherEvent(P("specs/signin_spec.rb"), P("specs/.signin_spec.rb.bak"), FileChangeQueue::Renamed,
                          excluded, "e");

    const FileChangeQueue::Pass pass = queue.RunPass(root);
    ASSERT_EQ(pass.renames.size(), 2u);
    EXPECT_EQ(pass.renames[0].from, P("spec/login_spec.rb"));
    EXPECT_EQ(pass.renames[0].to, P("spec/signin_spec.rb"));
    EXPECT_EQ(pass.renames[1].from, P("spec"));
    EXPECT_EQ(pass.renames[1].to, P("specs"));
    EXPECT_TRUE(queue.RunPass(root).renames.empty());

    // Half a rename: moved out is gone, moved in is new.
    queue.AddWatcherEvent(P("specs/pages"), P("specs/pages"), FileChangeQueue::Renamed, excluded, "e");
    queue.AddWatcherEvent(P("gone_spec.rb"), P("gone_spec.rb"), FileChangeQueue::Renamed, excluded, "e");
    ASSERT_EQ(queue.Entries().size(), 2u);
    EXPECT_EQ(queue.Entries()[0].kind, FileChangeQueue::Created);
    EXPECT_TRUE(queue.Entries()[0].isDirectory);
    EXPECT_EQ(queue.Entries()[1].kind, FileChangeQueue::Deleted);
    EXPECT_FALSE(queue.Entries()[1].isDirectory);
    EXPECT_TRUE(queue.RunPass(root).renames.empty());
}

// A move into a folder made in the same burst sends no event from inside
// that folder (it is not watched yet): the pass names every folder that
// changed and exists now, so the window can look there for the files its
// tabs lost. Folders gone and plain files are not named.
TEST_F(FileChangeQueueTest, ThePassNamesTheFoldersThatAppeared)
{
    MakeDirs(dir.file("spec/deep/er"));
    MakeDirs(dir.file("lib/new/spec"));
    Add(P("spec/deep"), FileChangeQueue::Created);
    Add(P("spec/login_spec.rb"), FileChangeQueue::Deleted);
    Add(P("lib/new"), FileChangeQueue::Created);
    Add(P("gone"), FileChangeQueue::Deleted);
    const FileChangeQueue::Pass pass = queue.RunPass(root);
    std::vector<wxString> present = pass.presentFolders;
    std::sort(present.begin(), present.end());
    EXPECT_EQ(present, (std::vector<wxString>{P("lib/new"), P("spec/deep")}));
}
