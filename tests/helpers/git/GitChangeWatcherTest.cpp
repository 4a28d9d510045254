// The git pane's watcher on real inotify: every change git's status can
// show is told, wherever in the work tree and however it was made.
#include "helpers/git/GitChangeWatcher.h"

#include "support/GitFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using testsupport::MakeDirs;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// Polls every 10 ms and returns as soon as the condition holds. Only the sleeps are counted, so
// the real wait can be longer than ms.
bool WaitFor(const std::function<bool()>& done, int ms)
{
    for (int waited = 0; waited < ms; waited += 10) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A last look, for a condition that came true during the final sleep.
    return done();
}

} // namespace

TEST(GitChangeWatcher, TellsEveryChangeTheStatusCanShow)
{
    TempDir dir;
    const std::string root = dir.file("repo");
    MakeDirs(root + "/project/spec");
    MakeDirs(root + "/node_modules/pkg");
    MakeDirs(root + "/ignored");
    WriteBytes(root + "/.gitignore", "ignored/\n");
    WriteBytes(root + "/project/spec/a_spec.rb", "a\n");
    ASSERT_TRUE(testsupport::RunGit(root, "init -q -b master ."));
    ASSERT_TRUE(testsupport::RunGit(root, "add -A"));
    ASSERT_TRUE(testsupport::RunGit(root, "commit -q -m base"));

    // The test thread only sleeps while it waits, so the callback runs on another thread and the
    // counter has to be atomic. It is declared before the watcher and so outlives it, which the
    // captured reference needs.
    std::atomic<int> told{0};
    GitChangeWatcher watcher([&] { ++told; });
    ASSERT_TRUE(watcher.Watch(root + "/"));
    // The folders repo, project, spec, node_modules and pkg make five, with ignored not counted. A
    // change made before they are watched could be missed, so the test waits for the count.
    ASSERT_TRUE(WaitFor([&] { return watcher.FolderCount() >= 5; }, 5000));
    EXPECT_TRUE(watcher.Complete());

    // The order matters: git add takes the .env written by the first row, and the commit takes
    // what was added. The branch switch stays on the same commit, so no work tree file changes and
    // only the repository's own files can give it away.
    const struct {
        const char* change;
        std::function<void()> make;
    } changes[] = {
        {"a dot file at the top", [&] { WriteBytes(root + "/.env", "PASSWORD=x\n"); }},
        {"a dot file in a folder", [&] { WriteBytes(root + "/project/.env", "x\n"); }},
        {"a folder a project leaves out", [&] { WriteBytes(root + "/node_modules/pkg/index.js", "1\n"); }},
        {"a file in a folder made later", [&] {
             MakeDirs(root + "/later");
             // Making the folder is a change of its own. Its call is let pass and the counter set
             // back, so only the file written inside can raise it.
             std::this_thread::sleep_for(std::chrono::milliseconds(300));
             told = 0;
             WriteBytes(root + "/later/x.rb", "x\n");
         }},
        {"a terminal git add", [&] { testsupport::RunGit(root, "add .env"); }},
        {"a terminal git commit", [&] { testsupport::RunGit(root, "commit -q -m env"); }},
        {"a terminal branch switch", [&] { testsupport::RunGit(root, "checkout -q -b other"); }},
        {"a deletion", [&] { std::remove((root + "/project/spec/a_spec.rb").c_str()); }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.change);
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the last burst is told
        told = 0;
        change.make();
        EXPECT_TRUE(WaitFor([&] { return told > 0; }, 3000));
    }

    // git lists nothing in an ignored folder: no listing for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    told = 0;
    WriteBytes(root + "/ignored/big.log", "x\n");
    // That no call comes can only be shown by waiting; 500 ms is longer than the 300 ms the bursts
    // above get to settle.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(told.load(), 0);

    watcher.Stop();
    told = 0;
    WriteBytes(root + "/.env", "after\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(told.load(), 0);
}

// Where the index and HEAD live apart from the work tree (a `.git` file):
// a terminal git command in the work tree is told all the same.
TEST(GitChangeWatcher, TellsTerminalCommandsWhereverTheRepositoryIsKept)
{
    const struct {
        const char* shape;
        std::function<bool(const std::string& root, const std::string& out)> make;
    } shapes[] = {
        {"a work tree of its own", [](const std::string& root, const std::string& out) {
             // root is not made here: git worktree add creates it, on a new branch, since master
             // is already checked out in main.
             MakeDirs(out + "/main");
             WriteBytes(out + "/main/a.rb", "a\n");
             return testsupport::RunGit(out + "/main", "init -q -b master .") &&
                    testsupport::RunGit(out + "/main", "add -A") &&
                    testsupport::RunGit(out + "/main", "-c user.name=T -c user.email=t@e commit -q -m base") &&
                    testsupport::RunGit(out + "/main", "worktree add -q -b side " + root);
         }},
        {"a repository kept outside", [](const std::string& root, const std::string& out) {
             MakeDirs(root);
             WriteBytes(root + "/a.rb", "a\n");
             // The repository goes to kept.git, and root gets just a .git file that points to it.
             return testsupport::RunGit(root, "init -q -b master --separate-git-dir " + out + "/kept.git .") &&
                    testsupport::RunGit(root, "add -A") &&
                    testsupport::RunGit(root, "-c user.name=T -c user.email=t@e commit -q -m base");
         }},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.shape);
        TempDir dir;
        const std::string root = dir.file("repo"), out = dir.file("out");
        MakeDirs(out);
        ASSERT_TRUE(shape.make(root, out));
        std::atomic<int> told{0};
        GitChangeWatcher watcher([&] { ++told; });
        ASSERT_TRUE(watcher.Watch(root + "/"));
        // The work tree has a single folder here, as .git is a file, so a count of two takes a
        // folder outside it as well.
        ASSERT_TRUE(WaitFor([&] { return watcher.FolderCount() >= 2; }, 5000));
        // Gives the add and the commit below something to record. Its own call falls into the
        // first pause, before the counter is set back.
        WriteBytes(root + "/a.rb", "changed\n");
        const struct {
            const char* change;
            std::function<void()> make;
        } changes[] = {
            {"a terminal git add", [&] { testsupport::RunGit(root, "add a.rb"); }},
            {"a terminal git commit", [&] { testsupport::RunGit(root, "-c user.name=T -c user.email=t@e commit -q -m c"); }},
            {"a terminal branch switch", [&] { testsupport::RunGit(root, "checkout -q -b other"); }},
        };
        for (const auto& change : changes) {
            SCOPED_TRACE(change.change);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            told = 0;
            change.make();
            EXPECT_TRUE(WaitFor([&] { return told > 0; }, 3000));
        }
    }
}
