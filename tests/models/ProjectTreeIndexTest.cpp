/*
 * Pins down a two-way index between paths and tree nodes, together with static helpers that split
 * paths, pick out entries the tree leaves alone and read git status lines. The index tests record
 * made-up nodes, forget or rebase paths, then look from both sides to see that the two maps still
 * agree. Folder operations are given siblings with similar names, since a match has to end at a
 * separator. The static helpers need no index and mostly run from tables.
 */
#include "models/ProjectTreeIndex.h"

#include <gtest/gtest.h>

namespace {

// The tests compare node handles and never follow them, so a small integer cast to the handle type
// is enough and no tree control has to exist.
ProjectTreeIndex::Node N(int i)
{
    return reinterpret_cast<ProjectTreeIndex::Node>(static_cast<intptr_t>(i));
}

// Both maps must name the same pairs.
void ExpectInverse(const ProjectTreeIndex& index)
{
    // Equal sizes make the one-way loop enough: if each path's node leads back to that path, the
    // nodes are all different, and with equal counts the reverse map has no room for a stale
    // entry. The loop alone would not notice such a leftover.
    ASSERT_EQ(index.Nodes().size(), index.Paths().size());
    for (const auto& [path, node] : index.Nodes())
        EXPECT_EQ(index.PathOf(node), path);
}

} // namespace

TEST(ProjectTreeIndex, RecordKeepsTheMapsInverse)
{
    ProjectTreeIndex index;
    index.Record("/p/a.rb", N(1));
    index.Record("/p/b.rb", N(2));
    index.Record("/p/a.rb", N(3)); // a path's new node replaces the old one
    index.Record("/p/c.rb", N(2)); // a reused node forgets its old path
    ExpectInverse(index);
    EXPECT_EQ(index.NodeOf("/p/a.rb"), N(3));
    EXPECT_EQ(index.PathOf(N(1)), "");
    EXPECT_FALSE(index.Has("/p/b.rb"));
    // Four records leave two entries: a.rb with node 3 and c.rb with node 2. Node 1 lost its path
    // and b.rb lost its node.
    EXPECT_EQ(index.Size(), 2u);
    index.Forget("/p/a.rb");
    // Forgetting a path that was never recorded must change nothing.
    index.Forget("/p/missing.rb");
    ExpectInverse(index);
    EXPECT_EQ(index.Size(), 1u);
}

TEST(ProjectTreeIndex, ForgetBelowTakesOnlyPathsUnderTheFolder)
{
    ProjectTreeIndex index;
    const char* paths[] = {"/p/lib", "/p/lib/a.rb", "/p/lib/x/b.rb", "/p/library/c.rb", "/p/lib.rb", "/q/p/lib/d.rb"};
    int i = 1;
    for (const char* path : paths)
        index.Record(path, N(i++));
    // Only a.rb and x/b.rb are counted and removed. The folder's own entry stays, unlike in
    // Rebase, where it moves along.
    EXPECT_EQ(index.ForgetBelow("/p/lib"), 2u);
    ExpectInverse(index);
    for (const char* kept : {"/p/lib", "/p/library/c.rb", "/p/lib.rb", "/q/p/lib/d.rb"})
        EXPECT_TRUE(index.Has(kept)) << kept;
    index.Clear();
    EXPECT_EQ(index.Size(), 0u);
    EXPECT_TRUE(index.Paths().empty());
}

TEST(ProjectTreeIndex, RebaseMovesAFolderWithItsSubtreeOnly)
{
    ProjectTreeIndex index;
    const char* paths[] = {"/p/lib", "/p/lib/a.rb", "/p/lib/x/b.rb", "/p/library/c.rb", "/p/lib.rb"};
    int i = 1;
    for (const char* path : paths)
        index.Record(path, N(i++));
    const auto moved = index.Rebase("/p/lib", "/p/support");
    ExpectInverse(index);
    EXPECT_EQ(moved.size(), 3u);
    // Nodes 1 to 3 keep their identity and only their paths change, so a handle found under the
    // old path is found again under the new one.
    EXPECT_EQ(index.NodeOf("/p/support"), N(1));
    EXPECT_EQ(index.NodeOf("/p/support/a.rb"), N(2));
    EXPECT_EQ(index.NodeOf("/p/support/x/b.rb"), N(3));
    for (const char* kept : {"/p/library/c.rb", "/p/lib.rb"})
        EXPECT_TRUE(index.Has(kept)) << kept;
    EXPECT_FALSE(index.Has("/p/lib"));
    EXPECT_FALSE(index.Has("/p/lib/a.rb"));
    // A file alone: only its own entry moves.
    EXPECT_EQ(index.Rebase("/p/lib.rb", "/p/main.rb").size(), 1u);
    EXPECT_EQ(index.NodeOf("/p/main.rb"), N(5));
    EXPECT_TRUE(index.Rebase("/p/none", "/p/other").empty());
}

TEST(ProjectTreeIndex, PathPieces)
{
    EXPECT_EQ(ProjectTreeIndex::ParentOf("/w/web/spec/a_spec.rb"), "/w/web/spec");
    EXPECT_EQ(ProjectTreeIndex::NameOf("/w/web/spec/a_spec.rb"), "a_spec.rb");
    EXPECT_EQ(ProjectTreeIndex::WithoutTrailingSeparator("/w/web/node_modules/"), "/w/web/node_modules");
    EXPECT_EQ(ProjectTreeIndex::WithoutTrailingSeparator("/w/web"), "/w/web");
    // The root stays whole, since removing its only separator would leave an empty path.
    EXPECT_EQ(ProjectTreeIndex::WithoutTrailingSeparator("/"), "/");
}

TEST(ProjectTreeIndex, FoldersAndFilesTheTreeLeavesAlone)
{
    const struct {
        const char* folder;
        bool skipped;
    } reloads[] = {{"/w/node_modules", true},    {"/w/test-results", true},  {"/w/test-results.old", true},
                   {"/w/playwright-report", true}, {"/w/spec", false},        {"/w/node_modules_x", false},
                   {"/w/node_modules/pkg", false}};
    // The last component decides, so a folder inside node_modules is not skipped itself. A suffix
    // is accepted after test-results, as in "test-results.old", but "node_modules_x" is an
    // ordinary folder.
    for (const auto& row : reloads)
        EXPECT_EQ(ProjectTreeIndex::IsSkippedOnReload(row.folder), row.skipped) << row.folder;

    const struct {
        const char* path;
        bool kept;
    } removals[] = {{"/tmp/rust_mozprofile.abc/prefs.js", true},
                    {"/w/tests/tmp.spec.ts", true},
                    {"/w/tests/tmp.spec.ts.bak", false},
                    {"/w/tests/login.spec.ts", false}};
    for (const auto& row : removals)
        EXPECT_EQ(ProjectTreeIndex::IsKeptOnRemove(row.path), row.kept) << row.path;
}

TEST(ProjectTreeIndex, GitStatusLinesAndColours)
{
    // How many blanks are dropped depends on the status: "A  pages/home_page.rb" loses two before
    // the path, while "?  lead" loses one and keeps a path that starts with a blank. The closing
    // newline is optional. A colour of -1 means none is assigned, as for MM, AM and R.
    const struct {
        const char* line;
        bool parsed;
        const char* status;
        const char* path;
        long colour;
    } rows[] = {
        {" M spec/login_spec.rb\n", true, "M", "spec/login_spec.rb", 0x0309EE},
        {"A  pages/home_page.rb\n", true, "A", "pages/home_page.rb", 0x006E2E},
        {"? notes/new file.txt\n", true, "?", "notes/new file.txt", 0xD15600},
        {" D old.rb\n", true, "D", "old.rb", 0xD01F2C},
        {"C  copy.rb\n", true, "C", "copy.rb", 0xCC0000},
        {"MM lib/util.rb\n", true, "MM", "lib/util.rb", -1},
        {"AM lib/x.rb\n", true, "AM", "lib/x.rb", -1},
        {"R  a.rb b.rb\n", true, "R", "a.rb b.rb", -1},
        // Blanks belong to the path: only the status letters and one blank go.
        {" M notes.rb \n", true, "M", "notes.rb ", 0x0309EE},
        {" M  notes.rb\n", true, "M", " notes.rb", 0x0309EE},
        {"?  lead\n", true, "?", " lead", 0xD15600},
        {"M   \n", true, "M", " ", 0x0309EE},
        {" M -rf.rb", true, "M", "-rf.rb", 0x0309EE},
        {"garbage", false, "", "", -1},
        {"M \n", false, "", "", -1},
        {"   x\n", false, "", "", -1},
    };
    for (const auto& row : rows) {
        wxString status, path;
        ASSERT_EQ(ProjectTreeIndex::ParseGitStatusLine(row.line, &status, &path), row.parsed) << row.line;
        if (!row.parsed)
            continue;
        EXPECT_EQ(status, row.status) << row.line;
        EXPECT_EQ(path, wxString::FromUTF8(row.path)) << row.line;
        EXPECT_EQ(ProjectTreeIndex::GitStatusColour(status), row.colour) << row.line;
    }
}
