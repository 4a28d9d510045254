// Each file command of the git pane against git itself: a repository is
// built twice the same way, the command runs through the library on one and
// through the `git` command on the other, and the work trees, indexes and
// the files outside are compared byte for byte.
#include "helpers/GitOperations.h"

#include "helpers/GitLibrary.h"
#include "helpers/GitStatus.h"
#include "helpers/Utf8.h"
#include "support/GitFixtures.h"
#include "support/TestSupport.h"

#include <git2.h>
#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

using testsupport::AgePath;
using testsupport::MakeDirs;
using testsupport::ReadBytes;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

bool Git(const std::string& dir, const std::string& args)
{
    return testsupport::RunGit(dir, args);
}

// args is shell text: callers quote paths themselves and may append a pipe, in which case the exit
// code is that of the last command in it. quotepath=off prints non-ASCII paths as they are instead
// of escaped. dir stands in single quotes and so must not contain one.
std::string GitOut(const std::string& dir, const std::string& args, int* code = nullptr)
{
    return RunCommand("cd '" + dir + "' && git -c core.quotepath=off " + args + " 2>/dev/null", code);
}

// Every entry below `dir` (".git" aside): its kind, mode bits that git
// keeps, and its bytes or link target.
std::map<std::string, std::string> Snapshot(const std::string& dir)
{
    std::map<std::string, std::string> seen;
    // Folders still to read wait on a stack, each as a path relative to dir with a trailing slash,
    // the top one being empty. Keys therefore read like "gone/deep/a.rb" and compare equal across
    // two different roots, and the map's sorting hides the order readdir gives.
    std::vector<std::string> pending{""};
    while (!pending.empty()) {
        const std::string at = pending.back();
        pending.pop_back();
        // A folder that cannot be opened adds nothing, so an outside folder that a row never
        // created compares as empty on both sides.
        DIR* folder = opendir((dir + "/" + at).c_str());
        if (!folder)
            continue;
        while (const dirent* entry = readdir(folder)) {
            const std::string name = entry->d_name;
            if (name == "." || name == ".." || (at.empty() && name == ".git"))
                continue;
            const std::string path = at + name;
            const std::string full = dir + "/" + path;
            struct stat info;
            // lstat describes a link itself instead of what it points to, so the walk records
            // links and never descends through one into the outside folder.
            if (lstat(full.c_str(), &info) != 0)
                continue;
            if (S_ISLNK(info.st_mode)) {
                char target[4096];
                const ssize_t size = readlink(full.c_str(), target, sizeof target);
                // readlink adds no terminating NUL and returns -1 on failure, hence the explicit
                // size and the fallback to an empty target.
                seen[path] = "link " + std::string(target, size > 0 ? size : 0);
            } else if (S_ISDIR(info.st_mode)) {
                seen[path] = "folder";
                pending.push_back(path + "/");
            } else {
                // Of the permission bits only the owner's execute bit counts, as git records no
                // more for a file: 0755 gives "exec ", 0644 gives "file ".
                seen[path] = std::string((info.st_mode & 0100) ? "exec " : "file ") + ReadBytes(full);
            }
        }
        closedir(folder);
    }
    return seen;
}

// One repository as a row of the table sets it up, in `root`, with its
// outside folder `out`; run once for the library and once for git.
struct Scenario {
    // Shown in failure traces, and also compared in GitAgainstGit::Build to pick the row that
    // needs a further step, so the two texts must stay the same.
    const char* name;
    std::string path;                                                    // the row's path
    // Returns false when a setup step fails, which stops the build with a failed assertion instead
    // of comparing half-made repositories.
    std::function<bool(const std::string& root, const std::string& out)> build;
    // Placed directly before the subcommand, so a non-empty value has to end with a blank.
    const char* gitConfig = "";                                          // for the oracle's command
    bool diff = true;                                                    // compare Diff too
};

// The branch name is fixed because the conflict row later checks out master by name. The identity
// is stored in the repository itself, so commits do not depend on the configuration of the user
// running the tests.
bool Init(const std::string& root)
{
    MakeDirs(root);
    return Git(root, "init -q -b master .") && Git(root, "config user.name Tester") &&
           Git(root, "config user.email tester@example.com");
}

// Files written for the first commit are aged: later rewrites then have a
// time of their own (see AgePath).
bool CommitFiles(const std::string& root, const std::map<std::string, std::string>& files)
{
    for (const auto& [path, bytes] : files) {
        // Creates the folders of a nested path first: "gone/deep/a.rb" needs "gone/deep", while
        // "a.rb" has no slash and needs none.
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos)
            MakeDirs(root + "/" + path.substr(0, slash));
        WriteBytes(root + "/" + path, bytes);
        AgePath(root + "/" + path);
    }
    return Git(root, "add -A") && Git(root, "commit -q -m base");
}

// The tests refer to rows by position: GetParam() is an index, and the GitCommitAsGit tests take
// the conflict row as number 5. A row inserted before that one shifts it, so new rows belong after
// it.
const std::vector<Scenario>& Scenarios()
{
    static const std::vector<Scenario> scenarios = {
        {"a plain change", "a.rb",
         [](const std::string& root, const std::string&) {
             // The comma expression turns the write, which is made only after the commit
             // succeeded, into a true result.
             return CommitFiles(root, {{"a.rb", "old\n"}, {"b.rb", "b\n"}}) &&
                    (WriteBytes(root + "/a.rb", "new text\n"), true);
         }},
        {"a file replaced by a link out of the work tree", "a.rb",
         [](const std::string& root, const std::string& out) {
             // The link text is relative because snapshots compare it literally, and absolute
             // targets would differ between the two temporary folders. From the repository root,
             // "../out" reaches the outside folder beside it.
             MakeDirs(out);
             WriteBytes(out + "/target.txt", "outside\n");
             return CommitFiles(root, {{"a.rb", "old\n"}}) && unlink((root + "/a.rb").c_str()) == 0 &&
                    symlink("../out/target.txt", (root + "/a.rb").c_str()) == 0;
         },
         "", false},
        {"a file with a hard link outside", "a.rb",
         [](const std::string& root, const std::string& out) {
             MakeDirs(out);
             // A hard link makes both names one file, so a command that rewrote a.rb in place
             // would alter snap.rb too. Comparing the outside folders brings that to light.
             if (!CommitFiles(root, {{"a.rb", "old\n"}}) || link((root + "/a.rb").c_str(), (out + "/snap.rb").c_str()) != 0)
                 return false;
             WriteBytes(root + "/a.rb", "changed in both names\n"); // in place: both names change
             return true;
         }},
        {"an executable file made plain", "run.sh",
         [](const std::string& root, const std::string&) {
             // The second commit records the execute bit. Afterwards both the text and the mode
             // differ from HEAD, so a revert that brought back the bytes alone would still show as
             // "file " instead of "exec " in the snapshot.
             if (!CommitFiles(root, {{"run.sh", "#!/bin/sh\n"}}) || chmod((root + "/run.sh").c_str(), 0755) != 0 ||
                 !Git(root, "add run.sh") || !Git(root, "commit -q -m exec"))
                 return false;
             WriteBytes(root + "/run.sh", "#!/bin/sh\necho changed\n");
             return chmod((root + "/run.sh").c_str(), 0644) == 0;
         }},
        {"a case pair under core.ignorecase", "notes.rb",
         [](const std::string& root, const std::string&) {
             // Both names are committed before core.ignorecase is switched on, so they enter the
             // index as two entries. The git side runs with the setting off, which makes the
             // expected result touch notes.rb and leave Notes.rb changed. The row needs a file
             // system that tells the two names apart.
             if (!CommitFiles(root, {{"notes.rb", "lower\n"}, {"Notes.rb", "upper\n"}}) ||
                 !Git(root, "config core.ignorecase true"))
                 return false;
             WriteBytes(root + "/notes.rb", "lower changed\n");
             WriteBytes(root + "/Notes.rb", "upper changed\n");
             return true;
         },
         "-c core.ignorecase=false "},
        {"a conflict", "c.rb",
         [](const std::string& root, const std::string&) {
             // Both branches change c.rb, which therefore conflicts, while only theirs changes
             // d.rb, which merges cleanly and ends up staged. The commit tests further down rely
             // on having one file of each kind.
             if (!CommitFiles(root, {{"c.rb", "base\n"}, {"d.rb", "d\n"}}) || !Git(root, "checkout -q -b theirs"))
                 return false;
             WriteBytes(root + "/c.rb", "theirs\n");
             WriteBytes(root + "/d.rb", "d theirs\n");
             if (!Git(root, "commit -q -am theirs") || !Git(root, "checkout -q master"))
                 return false;
             WriteBytes(root + "/c.rb", "ours\n");
             if (!Git(root, "commit -q -am ours"))
                 return false;
             Git(root, "merge -q theirs"); // stops on the conflict
             // The merge exits with an error here by design, so its result is ignored and a
             // non-empty MERGE_HEAD is the proof that a merge is under way.
             return ReadBytes(root + "/.git/MERGE_HEAD").size() > 0;
         },
         "", false},
        {"an untracked folder written after the listing", "fresh/a.rb",
         [](const std::string& root, const std::string&) {
             if (!CommitFiles(root, {{"keep.rb", "k\n"}}))
                 return false;
             MakeDirs(root + "/fresh");
             WriteBytes(root + "/fresh/a.rb", "a\n");
             return true;
         }},
        {"a deleted file in a deleted folder", "gone/deep/a.rb",
         [](const std::string& root, const std::string&) {
             // Both gone and gone/deep vanish, so a revert has to create the folders again before
             // it can write the file.
             return CommitFiles(root, {{"gone/deep/a.rb", "a\n"}, {"keep.rb", "k\n"}}) &&
                    (testsupport::RemoveTree(root + "/gone"), true);
         },
         "", false},
        {"a tracked link pointed elsewhere", "ln",
         [](const std::string& root, const std::string&) {
             if (!CommitFiles(root, {{"a.rb", "a\n"}, {"b.rb", "b\n"}}) || symlink("a.rb", (root + "/ln").c_str()) != 0 ||
                 !Git(root, "add ln") || !Git(root, "commit -q -m link"))
                 return false;
             return unlink((root + "/ln").c_str()) == 0 && symlink("b.rb", (root + "/ln").c_str()) == 0;
         }},
        {"two tracked names of one file", "one.rb",
         [](const std::string& root, const std::string&) {
             // Both names are tracked and share one file, so the write changes both. Reverting
             // one.rb alone must leave two.rb as git leaves it, which a rewrite in place would
             // not.
             if (!CommitFiles(root, {{"one.rb", "same\n"}}) || link((root + "/one.rb").c_str(), (root + "/two.rb").c_str()) != 0 ||
                 !Git(root, "add two.rb") || !Git(root, "commit -q -m two"))
                 return false;
             WriteBytes(root + "/one.rb", "both names changed\n");
             return true;
         }},
        {"a file that became a folder", "a.rb",
         [](const std::string& root, const std::string&) {
             if (!CommitFiles(root, {{"a.rb", "a\n"}}) || unlink((root + "/a.rb").c_str()) != 0)
                 return false;
             MakeDirs(root + "/a.rb");
             WriteBytes(root + "/a.rb/inner.rb", "inner\n");
             return true;
         },
         "", false},
        {"a file with line ends git converts", "crlf.txt",
         [](const std::string& root, const std::string&) {
             // With eol=crlf git stores LF and writes CRLF to the work tree. The new text uses
             // CRLF, so after conversion its first line equals the stored one and the patch has to
             // show just two becoming changed.
             if (!CommitFiles(root, {{".gitattributes", "*.txt text eol=crlf\n"}, {"crlf.txt", "one\ntwo\n"}}))
                 return false;
             WriteBytes(root + "/crlf.txt", "one\r\nchanged\r\n");
             return true;
         }},
        {"a tracked folder replaced by a link out of the work tree", "linkdir/secret.txt",
         [](const std::string& root, const std::string& out) {
             MakeDirs(out);
             WriteBytes(out + "/secret.txt", "outside secret\n");
             if (!CommitFiles(root, {{"linkdir/secret.txt", "committed\n"}, {"linkdir/other.txt", "o\n"}}))
                 return false;
             // A file of the same name now answers at linkdir/secret.txt through the link, so code
             // that merely opens the path would read or overwrite the outside one.
             testsupport::RemoveTree(root + "/linkdir");
             return symlink("../out", (root + "/linkdir").c_str()) == 0;
         },
         "", false},
        {"a link two folders down", "a/b/c.rb",
         [](const std::string& root, const std::string& out) {
             MakeDirs(out);
             WriteBytes(out + "/c.rb", "outside\n");
             if (!CommitFiles(root, {{"a/b/c.rb", "c\n"}, {"a/d.rb", "d\n"}}))
                 return false;
             testsupport::RemoveTree(root + "/a/b");
             // The target is resolved from the folder holding the link, a, so it takes two steps
             // up to leave the repository.
             return symlink("../../out", (root + "/a/b").c_str()) == 0;
         },
         "", false},
        {"a tracked folder replaced by a file", "a/b.rb",
         [](const std::string& root, const std::string&) {
             if (!CommitFiles(root, {{"a/b.rb", "b\n"}, {"keep.rb", "k\n"}}))
                 return false;
             testsupport::RemoveTree(root + "/a");
             WriteBytes(root + "/a", "a file now\n");
             return true;
         },
         "", false},
        {"a tracked folder replaced by a link to another one inside", "a/x.rb",
         [](const std::string& root, const std::string&) {
             if (!CommitFiles(root, {{"a/x.rb", "ax\n"}, {"b/x.rb", "bx\n"}}))
                 return false;
             // a/x.rb now opens b/x.rb, another tracked file, so a write through the link would
             // damage a file inside the work tree instead of outside it.
             testsupport::RemoveTree(root + "/a");
             return symlink("b", (root + "/a").c_str()) == 0;
         },
         "", false},
        {"a file replaced by a link to a folder out of the work tree", "f.rb",
         [](const std::string& root, const std::string& out) {
             MakeDirs(out + "/inner");
             WriteBytes(out + "/inner/kept.txt", "outside\n");
             if (!CommitFiles(root, {{"f.rb", "f\n"}}) || unlink((root + "/f.rb").c_str()) != 0)
                 return false;
             return symlink("../out/inner", (root + "/f.rb").c_str()) == 0;
         },
         "", false},
        {"a file that became a folder holding a link out", "a.rb",
         [](const std::string& root, const std::string& out) {
             MakeDirs(out);
             WriteBytes(out + "/kept.txt", "outside\n");
             if (!CommitFiles(root, {{"a.rb", "a\n"}}) || unlink((root + "/a.rb").c_str()) != 0)
                 return false;
             MakeDirs(root + "/a.rb/deep");
             WriteBytes(root + "/a.rb/deep/inner.rb", "inner\n");
             return symlink("../../out", (root + "/a.rb/deep/out").c_str()) == 0;
         },
         "", false},
    };
    return scenarios;
}

// The row's path as the listing gives it: what the pane acts on.
bool Listed(const std::string& root, const std::string& path)
{
    // Paths are compared exactly, so a listing that showed just the folder of a new file would not
    // count as listing the file.
    std::vector<GitStatusEntry> entries;
    if (!ReadGitStatusEntries(root + "/", &entries))
        return false;
    for (const GitStatusEntry& entry : entries)
        if (entry.path == path)
            return true;
    return false;
}

// Runs one row of Scenarios() per test, the parameter being its index. The row is built in m_ours,
// where the library acts, and in m_git, where the git command acts; ExpectSame then compares the
// two.
class GitAgainstGit : public ::testing::TestWithParam<size_t> {
protected:
    // The library must be initialised before its options can be set. Pointing the system, XDG and
    // global search paths at an empty folder keeps the machine's git settings, such as line end
    // conversion, out of the library's results. This has to precede opening the repository, which
    // loads its configuration.
    void SetUp() override
    {
        EnsureGitLibrary();
        for (int level : {GIT_CONFIG_LEVEL_SYSTEM, GIT_CONFIG_LEVEL_XDG, GIT_CONFIG_LEVEL_GLOBAL})
            git_libgit2_opts(GIT_OPT_SET_SEARCH_PATH, level, m_noConfig.path().c_str());
    }
    // The order of the members matters: root and out are initialised from dir, which must exist
    // first.
    struct Side {
        TempDir dir;
        std::string root = dir.file("repo");
        std::string out = dir.file("out");
    };
    // Builds both sides; the library's handle on ours.
    void Build(const Scenario& scenario)
    {
        ASSERT_TRUE(Init(m_ours.root) && scenario.build(m_ours.root, m_ours.out));
        ASSERT_TRUE(Init(m_git.root) && scenario.build(m_git.root, m_git.out));
        // Opened after the row is built, so that the handle starts from the finished configuration
        // and index.
        ASSERT_EQ(git_repository_open(&m_repository, m_ours.root.c_str()), 0);
        // Written after the listing: a row stands for what it listed.
        if (std::string(scenario.name) == "an untracked folder written after the listing") {
            ASSERT_TRUE(Listed(m_ours.root, scenario.path));
            // The listing named fresh/a.rb before this second file existed. An add that staged the
            // whole folder would take in .env as well, and the index would differ from git's.
            for (Side* side : {&m_ours, &m_git})
                WriteBytes(side->root + "/fresh/.env", "PASSWORD=hunter2\n");
        }
    }
    // The handle is null when Build stopped early. Freeing it here comes before the members are
    // destroyed, so the repository is closed while its folder object still exists.
    void TearDown() override
    {
        if (m_repository)
            git_repository_free(m_repository);
    }
    void ExpectSame(const std::string& what)
    {
        SCOPED_TRACE(what);
        EXPECT_EQ(Snapshot(m_ours.root), Snapshot(m_git.root));
        EXPECT_EQ(Snapshot(m_ours.out), Snapshot(m_git.out));
        // The entries show mode, blob id and conflict stage. The stat lines that --debug adds are
        // filtered out, since times and inode numbers differ between two work trees even when the
        // content agrees.
        EXPECT_EQ(GitOut(m_ours.root, "ls-files -s --debug | grep -v '^  \\(ctime\\|mtime\\|dev\\|uid\\|size\\)'"),
                  GitOut(m_git.root, "ls-files -s --debug | grep -v '^  \\(ctime\\|mtime\\|dev\\|uid\\|size\\)'"));
        // -uall names each untracked file instead of folding a new folder into one row.
        EXPECT_EQ(GitOut(m_ours.root, "status --porcelain -uall"), GitOut(m_git.root, "status --porcelain -uall"));
    }

    TempDir m_noConfig;
    Side m_ours, m_git;
    git_repository* m_repository = nullptr;
};

// The literal prefix stops git from treating characters such as * or [ in a path as a pattern, and
// the single quotes do the same for the shell: a.rb becomes ':(literal)a.rb'. The path itself must
// not contain a single quote.
std::string Literal(const std::string& path)
{
    return "':(literal)" + path + "'";
}

} // namespace

TEST_P(GitAgainstGit, RevertRestoresThePathAsGitCheckoutDoes)
{
    const Scenario& scenario = Scenarios()[GetParam()];
    SCOPED_TRACE(scenario.name);
    Build(scenario);
    const GitOperationResult ours = GitRevertFile(m_repository, scenario.path);
    int code = -1;
    // Naming HEAD makes git restore both the index entry and the work tree file, so a change that
    // was already staged goes as well.
    GitOut(m_git.root, std::string(scenario.gitConfig) + "checkout HEAD -- " + Literal(scenario.path), &code);
    // Success is compared with git's exit code instead of being required: where git refuses a row,
    // the library call has to refuse it too, and the files must still match afterwards.
    EXPECT_EQ(ours.success, code == 0) << ours.message;
    ExpectSame("revert");
}

TEST_P(GitAgainstGit, AddStagesThePathAsGitAddDoes)
{
    const Scenario& scenario = Scenarios()[GetParam()];
    SCOPED_TRACE(scenario.name);
    Build(scenario);
    const GitOperationResult ours = GitAddFile(m_repository, scenario.path);
    int code = -1;
    GitOut(m_git.root, std::string(scenario.gitConfig) + "add -- " + Literal(scenario.path), &code);
    EXPECT_EQ(ours.success, code == 0) << ours.message;
    ExpectSame("add");
}

TEST_P(GitAgainstGit, DiffPrintsThePatchGitDiffPrints)
{
    const Scenario& scenario = Scenarios()[GetParam()];
    SCOPED_TRACE(scenario.name);
    // Skipped before Build, so no repositories are made for a row whose patch is not compared.
    if (!scenario.diff)
        GTEST_SKIP() << "git prints a combined or type-change patch here";
    Build(scenario);
    const std::string ours = ToUtf8(GitDiffPath(m_repository, scenario.path));
    // No revision is given, so the patch runs from the index to the work tree. Colour and external
    // diff programs are switched off because either would change the text being compared.
    const std::string theirs =
        GitOut(m_git.root, std::string(scenario.gitConfig) + "diff --no-color --no-ext-diff -- " + Literal(scenario.path));
    EXPECT_EQ(ours, theirs);
    // Printing a patch must not alter the files, the index or the status.
    ExpectSame("diff");
}

// The upper bound is exclusive, giving the indexes 0 to size - 1, so a new row joins all three
// tests without a change here.
INSTANTIATE_TEST_SUITE_P(Rows, GitAgainstGit, ::testing::Range<size_t>(0, Scenarios().size()));

// A row below a folder that became a link out of the work tree: git refuses
// to add or open there, and so does each of ours, with one reason; a
// revert, as git's checkout, replaces the link by a folder and never
// writes through it.
TEST(GitBeyondALink, AddRefusesWithOneReasonAndRevertReplacesTheLink)
{
    EnsureGitLibrary(); // also when it runs alone
    TempDir dir;
    const std::string root = dir.file("repo"), out = dir.file("out");
    ASSERT_TRUE(Init(root) && CommitFiles(root, {{"linkdir/secret.txt", "committed\n"}}));
    MakeDirs(out);
    WriteBytes(out + "/secret.txt", "outside secret\n");
    testsupport::RemoveTree(root + "/linkdir");
    // An absolute target will do here, as there is no second repository whose link text would have
    // to match.
    ASSERT_EQ(symlink(out.c_str(), (root + "/linkdir").c_str()), 0);
    git_repository* raw = nullptr;
    ASSERT_EQ(git_repository_open(&raw, root.c_str()), 0);
    std::unique_ptr<git_repository, void (*)(git_repository*)> repository(raw, git_repository_free);
    const std::string before = GitOut(root, "ls-files -s");
    const std::string reason = "linkdir/secret.txt is beyond the symbolic link linkdir";

    EXPECT_EQ(GitBeyondLinkReason(repository.get(), "linkdir/secret.txt"), reason);
    // The link itself is not beyond a link: it is an entry of its own, so the reason is empty.
    // Paths that pass through it are the ones refused.
    EXPECT_EQ(GitBeyondLinkReason(repository.get(), "linkdir"), "");
    EXPECT_EQ(GitAddFile(repository.get(), "linkdir/secret.txt").message, reason);
    // A refused add leaves everything as it was: the outside file, the index and the link.
    EXPECT_EQ(ReadBytes(out + "/secret.txt"), "outside secret\n");
    EXPECT_EQ(GitOut(root, "ls-files -s"), before);
    struct stat info;
    ASSERT_EQ(lstat((root + "/linkdir").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    // git refuses to add there too.
    int code = 0;
    GitOut(root, "add -- linkdir/secret.txt", &code);
    EXPECT_NE(code, 0);

    const GitOperationResult reverted = GitRevertFile(repository.get(), "linkdir/secret.txt");
    EXPECT_TRUE(reverted.success) << reverted.message;
    // info still describes the link from the earlier call, so the path is examined again after the
    // revert.
    ASSERT_EQ(lstat((root + "/linkdir").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(ReadBytes(root + "/linkdir/secret.txt"), "committed\n");
    EXPECT_EQ(ReadBytes(out + "/secret.txt"), "outside secret\n");
    // linkdir is a real folder again, so the same path no longer has a reason to be refused.
    EXPECT_EQ(GitBeyondLinkReason(repository.get(), "linkdir/secret.txt"), "");
}

namespace {

// Two repositories stopped on the same merge conflict (c.rb), d.rb merged
// cleanly from the other branch.
struct MergeStopped {
    // Lists the top entries of .git so that merge state such as MERGE_HEAD can be compared between
    // two repositories. The filtered names are matched whole, so a leftover index.lock would still
    // appear.
    static std::string Files(const std::string& root)
    {
        return RunCommand("cd '" + root + "/.git' && ls -1 | grep -v '^\\(index\\|logs\\|objects\\|refs\\|ORIG_HEAD\\)$'");
    }
};

// Makes sure the library is initialised, since these tests do not use the fixture, and returns an
// owner that frees the handle at the end of the test.
std::unique_ptr<git_repository, void (*)(git_repository*)> Open(const std::string& root)
{
    EnsureGitLibrary();
    git_repository* raw = nullptr;
    git_repository_open(&raw, root.c_str());
    return {raw, git_repository_free};
}

} // namespace

TEST(GitCommitAsGit, RefusedWhileFilesAreUnmergedNamingThem)
{
    TempDir dir;
    const std::string root = dir.file("repo");
    // Row 5 is the conflict. Its builder ignores the outside folder, so an empty string will do.
    ASSERT_TRUE(Init(root) && Scenarios()[5].build(root, std::string()));
    const std::string head = GitOut(root, "rev-parse HEAD"), index = GitOut(root, "ls-files -s");
    auto repository = Open(root);
    // The refusal depends on the state of the index, not on the selection: d.rb merged cleanly,
    // yet committing it alone is refused with the same message naming c.rb.
    for (const std::vector<std::string>& paths :
         std::vector<std::vector<std::string>>{{"c.rb", "d.rb"}, {"d.rb"}, {"c.rb"}}) {
        const GitOperationResult result = GitCommitPaths(repository.get(), paths, "merge");
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.message, "Committing is not possible because you have unmerged files: c.rb");
    }
    int code = 0;
    GitOut(root, "commit -m merge", &code);
    EXPECT_NE(code, 0); // git refuses as well
    // A refusal must not move HEAD or touch the index, and MERGE_HEAD has to stay so that the
    // merge can still be finished.
    EXPECT_EQ(GitOut(root, "rev-parse HEAD"), head);
    EXPECT_EQ(GitOut(root, "ls-files -s"), index);
    EXPECT_TRUE(wxFileExists(wxString::FromUTF8(root + "/.git/MERGE_HEAD")));
}

TEST(GitCommitAsGit, ACommitEndingAMergeKeepsItsParentsAndEndsTheMergeAsGitDoes)
{
    TempDir dir;
    const std::string ours = dir.file("ours"), theirs = dir.file("git");
    for (const std::string& root : {ours, theirs}) {
        ASSERT_TRUE(Init(root) && Scenarios()[5].build(root, std::string()));
        WriteBytes(root + "/c.rb", "resolved\n");
        // Adding the resolved file replaces its conflict stages in the index by one entry, after
        // which git allows the commit.
        ASSERT_TRUE(Git(root, "add c.rb"));
        WriteBytes(root + "/.env", "PASSWORD=x\n"); // listed, left unchecked
    }
    auto repository = Open(ours);
    // A partial commit would drop what the merge staged: refused as git does.
    const GitOperationResult partial = GitCommitPaths(repository.get(), {"c.rb"}, "merge");
    EXPECT_FALSE(partial.success);
    // Position 0 means the message starts with this text; what follows it is left open.
    EXPECT_EQ(partial.message.find("cannot do a partial commit during a merge"), 0u) << partial.message;
    int code = 0;
    GitOut(theirs, "commit -m merge -- c.rb", &code);
    EXPECT_NE(code, 0);

    // Naming both files the merge staged makes the commit complete. The git side commits its whole
    // index, which holds the same two changes, and .env stays out on both sides.
    const GitOperationResult result = GitCommitPaths(repository.get(), {"c.rb", "d.rb"}, "merge");
    ASSERT_TRUE(result.success) << result.message;
    ASSERT_TRUE(Git(theirs, "commit -q -m merge"));
    // Trees are compared because commit ids also cover the time of the commit. HEAD^1 is the
    // former tip of master and HEAD^2 the merged branch, so a lost parent shows up here.
    for (const char* revision : {"HEAD^{tree}", "HEAD^1^{tree}", "HEAD^2^{tree}"})
        EXPECT_EQ(GitOut(ours, std::string("rev-parse ") + revision), GitOut(theirs, std::string("rev-parse ") + revision))
            << revision;
    EXPECT_EQ(GitOut(ours, "rev-parse HEAD^2"), GitOut(ours, "rev-parse theirs"));
    // The merge state files must be gone or kept just as git does it, or a later command would
    // still believe a merge is running.
    EXPECT_EQ(MergeStopped::Files(ours), MergeStopped::Files(theirs));
    EXPECT_EQ(GitOut(ours, "status --porcelain -uall"), GitOut(theirs, "status --porcelain -uall"));
    EXPECT_EQ(GitOut(ours, "status --porcelain -uall"), "?? .env\n");
}

TEST(GitCommitAsGit, ACommitThatChangesNothingIsRefused)
{
    TempDir dir;
    const std::string root = dir.file("repo");
    ASSERT_TRUE(Init(root) && CommitFiles(root, {{"a.rb", "a\n"}, {"b.rb", "b\n"}}));
    WriteBytes(root + "/b.rb", "changed\n");
    const std::string head = GitOut(root, "rev-parse HEAD");
    auto repository = Open(root);
    // A row whose change a terminal commit already took.
    const GitOperationResult result = GitCommitPaths(repository.get(), {"a.rb"}, "stale");
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message.find("nothing to commit"), 0u) << result.message;
    EXPECT_EQ(GitOut(root, "rev-parse HEAD"), head);
    // The M in the second column means changed but not staged, so the refused commit left the
    // index alone.
    EXPECT_EQ(GitOut(root, "status --porcelain"), " M b.rb\n");
    // The normal path still commits.
    EXPECT_TRUE(GitCommitPaths(repository.get(), {"b.rb"}, "b").success);
    // An empty format leaves just the paths of the commit, which shows that b.rb is the one file
    // in it.
    EXPECT_EQ(GitOut(root, "show --name-only --format= HEAD"), "b.rb\n");
}
