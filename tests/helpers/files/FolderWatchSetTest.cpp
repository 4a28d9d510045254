// The set of watched folders on real folders, against a watcher that
// behaves as the kernel and the toolkit do: one watch per folder on disk,
// whatever name reaches it, and an assertion for a second add of the same
// folder or a remove of one it does not hold.
#include "helpers/files/FolderWatchSet.h"

#include "helpers/text/Utf8.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::MakeDirs;
using testsupport::TempDir;

namespace {

// Device and inode together name a folder on disk whatever path leads to it. stat follows links,
// so "spec_link" and "spec" give the same pair. A path that cannot be read gives {0, 0}.
std::pair<unsigned long long, unsigned long long> IdentityOf(const wxString& path)
{
    struct stat st;
    if (stat(ToUtf8(path).c_str(), &st) != 0)
        return {0, 0};
    return {st.st_dev, st.st_ino};
}

// Watches by folder identity, as inotify does; each watch keeps the name
// it was added under, as the toolkit does, until it is removed.
class KernelLikeWatcher : public FolderWatchSet::Backend {
public:
    // Refuses a folder on two grounds. The same identity under another name is a link or a rename
    // whose old watch is still held; the same name with another identity is a new folder made
    // where a watched one used to be. Either way the set should have removed the old watch first.
    bool Add(const wxString& folder) override
    {
        const auto id = IdentityOf(folder);
        for (const auto& [name, held] : watches)
            if (held == id || name == folder)
                failures.push_back("Path " + ToUtf8(folder) + " is already watched (as " + ToUtf8(name) + ")");
        // The failures list is not cleared between calls, so after a first failure, from Remove as
        // well, no further watch is added.
        if (!failures.empty())
            return false;
        // The identity is the one at the time of adding. When the folder is renamed on disk this
        // entry keeps the old name, and that stale name is what the set has to deal with.
        watches[folder] = id;
        return true;
    }
    // Works by name, not by identity, so a renamed folder must be removed under the name it was
    // added with.
    void Remove(const wxString& folder) override
    {
        if (!watches.erase(folder))
            failures.push_back("Path " + ToUtf8(folder) + " is not watched");
    }
    std::set<wxString> Watched() override
    {
        std::set<wxString> names;
        for (const auto& entry : watches)
            names.insert(entry.first);
        return names;
    }
    // What the toolkit does by itself when a watched folder is deleted.
    void Deleted(const wxString& folder) { watches.erase(folder); }

    std::map<wxString, std::pair<unsigned long long, unsigned long long>> watches;
    // Stands in for the toolkit's assertions: misuse is collected here, and the test requires the
    // list to be empty at the end.
    std::vector<std::string> failures;
};

// A small project one level below the temporary folder, which leaves room beside it for a folder
// to be moved out. The node_modules branch gives the skip rule something to leave out.
struct Project {
    Project()
    {
        MakeDirs(dir.file("shop/spec/sub"));
        MakeDirs(dir.file("shop/lib"));
        MakeDirs(dir.file("shop/node_modules/x"));
        root = dir.wfile("shop");
    }
    // P and S give the same path in two string types: P for calls to the set and the watcher, S
    // for the system calls that change the disk.
    wxString P(const std::string& name) const { return dir.wfile("shop/" + name); }
    std::string S(const std::string& name) const { return dir.file("shop/" + name); }

    TempDir dir;
    wxString root;
};

// Turns short names into full paths. The empty name needs its own branch, since P("") would be
// built from "shop/", with a slash that the root does not have.
std::set<wxString> Names(const Project& p, const std::vector<std::string>& names)
{
    std::set<wxString> all;
    for (const std::string& name : names)
        all.insert(name.empty() ? p.root : p.P(name));
    return all;
}

} // namespace

TEST(FolderWatchSet, EveryFolderOnDiskIsWatchedOnceUnderANameThatLeadsToIt)
{
    // Each case runs in a fixed order: follow the project, change the disk, forget the old names,
    // follow the new ones, then compare. The change comes first because events arrive after the
    // fact, when the disk may have moved on.
    const struct {
        const char* name;
        // Done on disk after the project is followed; then the events'
        // work: `forget` for each name gone, `follow` for each name new.
        std::function<void(Project&, KernelLikeWatcher&)> change;
        std::vector<std::string> forget, follow;
        std::vector<std::string> watched; // "" is the project folder
    } cases[] = {
        {"nothing changes, the project followed again", [](Project&, KernelLikeWatcher&) {}, {}, {""},
         {"", "spec", "spec/sub", "lib"}},
        {"a link to a folder", [](Project& p, KernelLikeWatcher&) { symlink("spec", p.S("spec_link").c_str()); },
         {}, {"spec_link"}, {"", "spec", "spec/sub", "lib"}},
        {"a link loop", [](Project& p, KernelLikeWatcher&) { symlink("..", p.S("spec/up").c_str()); }, {},
         {"spec/up"}, {"", "spec", "spec/sub", "lib"}},
        {"a folder renamed",
         [](Project& p, KernelLikeWatcher&) { ASSERT_EQ(rename(p.S("spec").c_str(), p.S("specs").c_str()), 0); },
         {"spec"}, {"specs"}, {"", "specs", "specs/sub", "lib"}},
        {"a folder renamed whose event was missed",
         [](Project& p, KernelLikeWatcher&) { ASSERT_EQ(rename(p.S("spec").c_str(), p.S("specs").c_str()), 0); },
         {}, {"specs"}, {"", "specs", "specs/sub", "lib"}},
        {"a folder moved elsewhere in the project",
         [](Project& p, KernelLikeWatcher&) {
             ASSERT_EQ(rename(p.S("spec").c_str(), p.S("lib/spec").c_str()), 0);
         },
         {"spec"}, {"lib/spec"}, {"", "lib", "lib/spec", "lib/spec/sub"}},
        {"a folder renamed twice quickly",
         [](Project& p, KernelLikeWatcher&) {
             ASSERT_EQ(rename(p.S("spec").c_str(), p.S("a").c_str()), 0);
             // By the time the events are handled, "a" is already gone. The set is therefore asked
             // to forget a name it did not watch and to follow one that no longer exists, and
             // neither may upset the watcher.
             ASSERT_EQ(rename(p.S("a").c_str(), p.S("b").c_str()), 0);
         },
         {"spec", "a"}, {"a", "b"}, {"", "b", "b/sub", "lib"}},
        {"a folder moved out of the project",
         [](Project& p, KernelLikeWatcher&) {
             ASSERT_EQ(rename(p.S("spec").c_str(), p.dir.file("elsewhere").c_str()), 0);
         },
         {"spec"}, {}, {"", "lib"}},
        {"a folder moved out and a new one made under its name",
         [](Project& p, KernelLikeWatcher&) {
             ASSERT_EQ(rename(p.S("spec").c_str(), p.dir.file("elsewhere").c_str()), 0);
             // The new folder has the old name but another identity, and no "sub" inside, so
             // "spec/sub" must disappear from the watched names.
             MakeDirs(p.S("spec"));
         },
         {"spec"}, {"spec"}, {"", "spec", "lib"}},
        {"a folder removed and made again",
         [](Project& p, KernelLikeWatcher& w) {
             testsupport::RemoveTree(p.S("spec"));
             // The watcher does not notice deletions by itself, so the test reports them. The set
             // is not told and still holds both names when Forget is called.
             w.Deleted(p.P("spec/sub"));
             w.Deleted(p.P("spec"));
             MakeDirs(p.S("spec/new"));
         },
         {"spec"}, {"spec"}, {"", "spec", "spec/new", "lib"}},
        {"the watcher emptied behind the set's back",
         [](Project&, KernelLikeWatcher& w) { w.watches.clear(); }, {}, {""}, {"", "spec", "spec/sub", "lib"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Project p;
        KernelLikeWatcher watcher;
        // Declared after the watcher it refers to, so it is destroyed before it.
        FolderWatchSet set(watcher);
        const auto skip = [](const wxString& folder) { return folder.AfterLast('/') == "node_modules"; };
        // Four folders: the root, spec, spec/sub and lib. node_modules is skipped along with the x
        // below it.
        EXPECT_EQ(set.Follow(p.root, skip), 4u);
        c.change(p, watcher);
        for (const std::string& name : c.forget)
            set.Forget(p.P(name));
        for (const std::string& name : c.follow)
            set.Follow(name.empty() ? p.root : p.P(name), skip);
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(watcher.failures.empty()) << watcher.failures.front();
        EXPECT_EQ(watcher.Watched(), Names(p, c.watched));
        // The watcher's names and the set's own record are compared separately, since the set
        // could still count a folder whose watch is gone.
        EXPECT_EQ(set.Count(), c.watched.size());
        for (const std::string& name : c.watched)
            EXPECT_TRUE(set.IsWatched(name.empty() ? p.root : p.P(name))) << name;
    }
}
