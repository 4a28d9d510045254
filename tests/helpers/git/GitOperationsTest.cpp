/*
 * These tests run GitAddFile, GitRevertFile, GitUnaddFile, GitDiffFile, GitCommit, GitPull,
 * GitPush and their relatives against real repositories in temporary folders. A test typically
 * builds its state with the git command line, calls one operation through a libgit2 handle held by
 * GitRepo, then asks the command line what happened, so the code under test never vouches for
 * itself. Much of the checking concerns what must not change: neighbouring files with pattern-like
 * names, entries staged for other files, HEAD, and anything behind a symbolic link. RemoteSetup
 * and GitDaemon supply the remotes for pull and push. The diff tests share one patch file,
 * tmpdiff.txt in the application's temporary folder, so its content belongs to whichever diff ran
 * last.
 */
#include "helpers/git/GitOperations.h"

#include "helpers/files/Folders.h"
#include "helpers/git/GitLibrary.h"
#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"
#include "support/GitFixtures.h"
#include "support/TestSupport.h"

#include <git2.h>
#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <arpa/inet.h>
#include <clocale>
#include <csignal>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

using testsupport::MakeDirs;
using testsupport::ReadBytes;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// A fatal assertion in a helper leaves only the helper: the failure is recorded with the arguments
// as its text, but the calling test carries on.
void Git(const std::string& dir, const std::string& args)
{
    ASSERT_TRUE(testsupport::RunGit(dir, args)) << args;
}

// Output of the git command line in a folder.
std::string GitOut(const std::string& dir, const std::string& args)
{
    // quotepath=off keeps non-ASCII names as raw bytes instead of quoted octal escapes. Error
    // output is dropped, so a git command that fails tends to look like one that printed nothing;
    // where that matters, tests first assert that the text is not empty. The folder stands in
    // single quotes and so must not contain one.
    return RunCommand("cd '" + dir + "' && git -c core.quotepath=off " + args + " 2>/dev/null");
}

// Turns output into a set, so comparisons ignore order and repeats. Blank lines are skipped, which
// makes empty output an empty set rather than a set holding "".
std::set<std::string> Lines(const std::string& text)
{
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.insert(line);
    return lines;
}

// The paths whose index entry differs from HEAD, with no hint whether they were added, changed or
// deleted.
std::set<std::string> Staged(const std::string& dir)
{
    return Lines(GitOut(dir, "diff --cached --name-only"));
}

// A repository made by the git command line and opened through the library;
// the library sees no global or system configuration, only the repository's.
class GitRepo {
public:
    // Accepts a folder that is already a repository as well as a plain one, so tests can open a
    // clone or open the same folder twice. Files written beforehand are kept and simply start out
    // untracked.
    explicit GitRepo(const std::string& dir, bool withUser = true) : m_dir(dir)
    {
        // libgit2 has to be initialised before its options can be set.
        EnsureGitLibrary();
        // Search paths are global to the process, not tied to one handle, so each GitRepo points
        // all three levels at its own temporary folder before opening the repository.
        for (int level : {GIT_CONFIG_LEVEL_SYSTEM, GIT_CONFIG_LEVEL_XDG, GIT_CONFIG_LEVEL_GLOBAL})
            git_libgit2_opts(GIT_OPT_SET_SEARCH_PATH, level, m_noConfig.path().c_str());
        // A ".git" folder marks a normal repository and a "HEAD" file directly in the folder a
        // bare one; git init runs only when neither exists.
        if (!wxDirExists(wxString::FromUTF8(dir + "/.git")) && !wxFileExists(wxString::FromUTF8(dir + "/HEAD")))
            testsupport::RunGit(dir, "init -q -b master .");
        // With the outer configuration levels hidden, the library can find an author only in the
        // repository's own configuration. Passing false writes none, which is how a commit without
        // a user is provoked.
        if (withUser) {
            testsupport::RunGit(dir, "config user.name Tester");
            testsupport::RunGit(dir, "config user.email tester@example.com");
        }
        git_repository_open(&m_repo, dir.c_str());
    }
    // git_repository_free accepts null, so this also holds when the repository could not be
    // opened.
    ~GitRepo() { git_repository_free(m_repo); }
    git_repository* get() const { return m_repo; }

private:
    TempDir m_noConfig;
    std::string m_dir;
    git_repository* m_repo = nullptr;
};

// Stages everything that is not ignored, deletions included, and commits it. The message is put
// between single quotes for the shell and so must not contain one.
void CommitAll(const std::string& dir, const std::string& message = "base")
{
    Git(dir, "add -A");
    Git(dir, "commit -q -m '" + message + "'");
}

// A repository of hard names whose "linkdir" leads to a folder outside it.
class GitHostileRepository : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes googletest skip the test body, so the tests can use repo()
    // without checking m_repo. The repository is built before GitRepo opens it.
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::MakeHostileRepository(root, out));
        m_repo = std::make_unique<GitRepo>(root);
    }
    git_repository* repo() const { return m_repo->get(); }

    // Declaration order matters here: root and out are initialised from these two folders, and
    // m_repo, declared last, is destroyed first, so the handle is freed before the folders are.
    TempDir m_dir, m_outside;
    const std::string root = m_dir.file("repo");
    const std::string out = m_outside.file("out");

private:
    std::unique_ptr<GitRepo> m_repo;
};

} // namespace

// A path is a literal name, not a pattern. Read as a glob, "[12].rb" would match 1.rb and 2.rb,
// and "d[1]/" would match d1/; each case places such a neighbour beside the target and expects it
// to stay unstaged. A trailing slash names a folder and takes in its subfolders.
TEST(GitOperations, AddStagesExactlyTheNamedFileOrFolder)
{
    struct Case {
        std::vector<std::string> files;
        std::string path;
        std::set<std::string> staged;
    };
    const std::vector<Case> cases = {
        {{"a.rb", "b.rb"}, "a.rb", {"a.rb"}},
        {{"1.rb", "2.rb", "[12].rb"}, "[12].rb", {"[12].rb"}},
        {{"dir/a.rb", "dir/sub/b.rb", "other.rb"}, "dir/", {"dir/a.rb", "dir/sub/b.rb"}},
        {{"d[1]/x.rb", "d1/z.rb"}, "d[1]/", {"d[1]/x.rb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TempDir dir;
        // One committed file gives the repository a HEAD. The case's files are written after that
        // commit, so whatever is staged later was staged by the call under test.
        WriteBytes(dir.file("keep.txt"), "k\n");
        GitRepo repo(dir.path());
        CommitAll(dir.path());
        for (const std::string& file : c.files) {
            // The folder part has to exist before the file is written: "dir/sub/b.rb" gives
            // "dir/sub", while "a.rb" has no slash and needs nothing.
            const size_t slash = file.rfind('/');
            if (slash != std::string::npos)
                MakeDirs(dir.file(file.substr(0, slash)));
            WriteBytes(dir.file(file), file + "\n");
        }
        const GitOperationResult result = GitAddFile(repo.get(), c.path);
        EXPECT_TRUE(result.success) << result.message;
        EXPECT_EQ(result.message, "OK");
        EXPECT_EQ(Staged(dir.path()), c.staged);
    }
}

// The failure text has to name the path, since it is what a user gets to see. A null repository is
// answered with a failed result too, not a crash.
TEST(GitOperations, AddOfAMissingFileFailsWithTheReason)
{
    TempDir dir;
    GitRepo repo(dir.path());
    const GitOperationResult result = GitAddFile(repo.get(), "nothing.rb");
    EXPECT_FALSE(result.success);
    EXPECT_NE(result.message.find("nothing.rb"), std::string::npos) << result.message;
    EXPECT_FALSE(GitAddFile(nullptr, "a.rb").success);
}

// The target is matched literally, as with add: reverting "[12].rb" must leave 1.rb and 2.rb with
// their new text. The second target has a non-ASCII name, given as UTF-8 bytes.
TEST(GitOperations, RevertRestoresOnlyTheNamedFile)
{
    TempDir dir;
    const std::vector<std::string> names = {"1.rb", "2.rb", "[12].rb", "k\xC3\xA4se.rb"};
    for (const std::string& name : names)
        WriteBytes(dir.file(name), "old\n");
    GitRepo repo(dir.path());
    CommitAll(dir.path());

    // The conversion of a non-ASCII path must not depend on the locale.
    const std::string savedLocale = std::setlocale(LC_ALL, nullptr);
    // The old locale name was copied into a string because a later setlocale call may overwrite
    // the buffer it returned.
    std::setlocale(LC_ALL, "C");
    for (const std::string& target : {std::string("[12].rb"), std::string("k\xC3\xA4se.rb")}) {
        SCOPED_TRACE(target);
        // Every file is changed again for each target, so the previous round's reverted file is
        // dirty too and a revert that touches too much shows up.
        for (const std::string& name : names)
            WriteBytes(dir.file(name), "new\n");
        const GitOperationResult result = GitRevertFile(repo.get(), target);
        EXPECT_TRUE(result.success) << result.message;
        EXPECT_EQ(result.message, "1 file reverted OK");
        for (const std::string& name : names)
            EXPECT_EQ(ReadBytes(dir.file(name)), name == target ? "old\n" : "new\n") << name;
    }
    // The locale belongs to the whole process and would leak into later tests. The checks in the
    // loop are EXPECTs, which do not return early, so this line is reached even when one of them
    // fails.
    std::setlocale(LC_ALL, savedLocale.c_str());

    // An empty path must not be taken to mean the whole work tree. The files have to stay as the
    // last round left them: the non-ASCII one reverted, the other three still changed.
    const GitOperationResult refused = GitRevertFile(repo.get(), "");
    EXPECT_FALSE(refused.success);
    EXPECT_FALSE(refused.message.empty());
    for (const std::string& name : names)
        EXPECT_EQ(ReadBytes(dir.file(name)), name == "k\xC3\xA4se.rb" ? "old\n" : "new\n") << name;
}

TEST(GitOperations, UnaddLeavesTheFileOnDiskAndUntracked)
{
    TempDir dir;
    WriteBytes(dir.file("keep.txt"), "k\n");
    GitRepo repo(dir.path());
    CommitAll(dir.path());
    WriteBytes(dir.file("new.rb"), "n\n");
    WriteBytes(dir.file("other.rb"), "o\n");
    Git(dir.path(), "add new.rb other.rb");

    const GitOperationResult result = GitUnaddFile(repo.get(), "new.rb");
    EXPECT_TRUE(result.success) << result.message;
    EXPECT_EQ(result.message, "1 file un-added OK");
    EXPECT_EQ(ReadBytes(dir.file("new.rb")), "n\n");
    EXPECT_EQ(Lines(GitOut(dir.path(), "status --porcelain")),
              (std::set<std::string>{"?? new.rb", "A  other.rb"}));

    // An empty path is refused rather than un-adding everything, so other.rb is still staged
    // afterwards.
    const GitOperationResult refused = GitUnaddFile(repo.get(), "");
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(Staged(dir.path()), std::set<std::string>{"other.rb"});
}

TEST(GitOperations, DiffIsThePatchGitPrintsForThatFileAlone)
{
    TempDir dir;
    WriteBytes(dir.file("1.rb"), "one\n");
    WriteBytes(dir.file("[12].rb"), "a\nb\nc\nd\ne\nf\ng\nh\n");
    WriteBytes(dir.file("same.rb"), "s\n");
    WriteBytes(dir.file("tail.rb"), "no end");
    GitRepo repo(dir.path());
    CommitAll(dir.path());
    WriteBytes(dir.file("1.rb"), "uno\n");
    WriteBytes(dir.file("[12].rb"), "a\nB\nc\nd\ne\nf\ng\nH\nmore\n");
    WriteBytes(dir.file("tail.rb"), "still no end");

    for (const std::string& path : {std::string("[12].rb"), std::string("tail.rb")}) {
        SCOPED_TRACE(path);
        // The literal prefix switches off git's own pattern matching; otherwise "[12].rb" would
        // bring the change of 1.rb into the expected text.
        const std::string expected = GitOut(dir.path(), "diff --no-color --no-ext-diff -- ':(literal)" + path + "'");
        // If git failed, the expected text would be empty and an empty result from GitDiffFile
        // would pass unnoticed.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(ToUtf8(GitDiffFile(repo.get(), wxString::FromUTF8(path))), expected);
    }

    // A file without changes still has its patch file written, as an empty one. The patch of
    // tail.rb from the loop must not remain there, or a reader would take it for this file's.
    const wxString patchFile = JoinPath(GetAppTmpFolder(), "tmpdiff.txt");
    EXPECT_TRUE(GitDiffFile(repo.get(), "same.rb").empty());
    EXPECT_TRUE(wxFileExists(patchFile));
    EXPECT_EQ(ReadBytes(ToUtf8(patchFile)), "");
    EXPECT_TRUE(GitDiffFile(nullptr, "1.rb").empty());
}

TEST(GitOperations, DiffWithoutItsTemporaryFileIsEmpty)
{
    TempDir dir;
    WriteBytes(dir.file("1.rb"), "one\n");
    GitRepo repo(dir.path());
    CommitAll(dir.path());
    WriteBytes(dir.file("1.rb"), "uno\n");
    const wxString patchFile = JoinPath(GetAppTmpFolder(), "tmpdiff.txt");
    // An earlier diff may have left the file behind, and then the folder of the same name could
    // not be created.
    wxRemoveFile(patchFile);
    ASSERT_TRUE(wxMkdir(patchFile)); // a folder where the file should go
    EXPECT_TRUE(GitDiffFile(repo.get(), "1.rb").empty());
    // The path is shared with the other diff tests, so the folder has to go. The same call then
    // gives a patch, which shows that the empty result came from the blocked file and not from the
    // repository.
    wxRmdir(patchFile);
    EXPECT_FALSE(GitDiffFile(repo.get(), "1.rb").empty());
}

// The list mixes an untracked file, a tracked file deleted from disk and a folder with pattern
// characters. The unlisted a.rb, c.rb and d1/z.rb must come through exactly as they were.
TEST(GitOperations, CommitOfListedPathsCommitsThoseAlone)
{
    TempDir dir;
    WriteBytes(dir.file("a.rb"), "a\n");
    WriteBytes(dir.file("gone.rb"), "g\n");
    GitRepo repo(dir.path());
    CommitAll(dir.path());
    WriteBytes(dir.file("a.rb"), "A\n");
    WriteBytes(dir.file("b.rb"), "b\n");
    WriteBytes(dir.file("c.rb"), "c\n");
    std::remove(dir.file("gone.rb").c_str());
    MakeDirs(dir.file("d[1]"));
    MakeDirs(dir.file("d1"));
    WriteBytes(dir.file("d[1]/x.rb"), "x\n");
    WriteBytes(dir.file("d1/z.rb"), "z\n");

    wxArrayString paths;
    paths.Add("b.rb");
    paths.Add("gone.rb");
    paths.Add("d[1]/");
    // The literal is split after \xBC because a hex escape takes in every hex digit that follows,
    // and the "f" of the next part is one.
    const GitOperationResult result = GitCommit(repo.get(), paths, wxString::FromUTF8("Pr\xC3\xBC" "fung \xE2\x9C\x93"));
    ASSERT_TRUE(result.success) << result.message;
    EXPECT_EQ(result.message, "OK");
    EXPECT_EQ(Lines(GitOut(dir.path(), "show --name-only --format= HEAD")),
              (std::set<std::string>{"b.rb", "gone.rb", "d[1]/x.rb"}));
    EXPECT_EQ(GitOut(dir.path(), "log -1 --format=%s"), "Pr\xC3\xBC" "fung \xE2\x9C\x93\n");
    // With -uall git lists files inside untracked folders one by one; without it d1/z.rb would
    // appear only as "d1/".
    EXPECT_EQ(Lines(GitOut(dir.path(), "status --porcelain -uall")),
              (std::set<std::string>{" M a.rb", "?? c.rb", "?? d1/z.rb"}));
}

TEST(GitOperations, CommitOfListedPathsLeavesWhatIsStagedForOthersStaged)
{
    // Each case stages changes with the git command line, then commits some
    // paths: the new commit differs from its parent in exactly those, what
    // is staged for the others stays staged, and the work tree is untouched.
    struct Case {
        const char* name;
        bool unborn; // no commit yet
        std::function<void(const std::string&)> setup;
        std::vector<std::string> paths;
        std::set<std::string> committed; // git show --name-status
        std::set<std::string> staged;    // git diff --cached --name-status, afterwards
    };
    const auto write = [](const std::string& dir, const std::string& name, const std::string& bytes) {
        WriteBytes(dir + "/" + name, bytes);
    };
    // The setups run after the base commit, or on a repository without commits when unborn is
    // true. They capture the write helper by reference, which is fine as long as they run inside
    // this test.
    const std::vector<Case> cases = {
        {"staged change of an unlisted file", false,
         [&](const std::string& d) {
             write(d, "a.rb", "A\n");
             Git(d, "add a.rb");
             write(d, "b.rb", "B\n");
         },
         {"b.rb"}, {"M\tb.rb"}, {"M\ta.rb"}},
        {"staged new unlisted file", false,
         [&](const std::string& d) {
             write(d, "new.rb", "n\n");
             Git(d, "add new.rb");
             write(d, "b.rb", "B\n");
         },
         {"b.rb"}, {"M\tb.rb"}, {"A\tnew.rb"}},
        {"staged deletion of an unlisted file", false,
         [&](const std::string& d) {
             Git(d, "rm -q c.rb");
             write(d, "b.rb", "B\n");
         },
         {"b.rb"}, {"M\tb.rb"}, {"D\tc.rb"}},
        {"listed file staged, then changed again", false,
         [&](const std::string& d) {
             // The file ends up with three versions: "a" in HEAD, "A staged" in the index and "A
             // on disk" in the work tree. The commit has to take the last one, which the
             // comparison with the disk snapshot checks.
             write(d, "a.rb", "A staged\n");
             Git(d, "add a.rb");
             write(d, "a.rb", "A on disk\n");
             write(d, "c.rb", "C\n");
             Git(d, "add c.rb");
         },
         {"a.rb"}, {"M\ta.rb"}, {"M\tc.rb"}},
        {"rename listed by both paths", false,
         [&](const std::string& d) {
             // git mv stages both halves of the rename. Both paths are listed, so both halves
             // belong in the commit, one as a deletion and one as an addition.
             Git(d, "mv old.rb renamed.rb");
             write(d, "a.rb", "A\n");
             Git(d, "add a.rb");
         },
         {"old.rb", "renamed.rb"}, {"D\told.rb", "A\trenamed.rb"}, {"M\ta.rb"}},
        {"first commit", true,
         [&](const std::string& d) { Git(d, "add a.rb b.rb"); },
         {"b.rb"}, {"A\tb.rb"}, {"A\ta.rb"}},
    };
    // The names used across all cases, so that the snapshot also notices a file that appears where
    // there was none.
    const std::vector<std::string> files = {"a.rb", "b.rb", "c.rb", "old.rb", "new.rb", "renamed.rb"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string d = dir.path();
        write(d, "a.rb", "a\n");
        write(d, "b.rb", "b\n");
        // The unborn case has only a.rb and b.rb and skips the base commit, so the commit under
        // test is the first and has no parent to be compared with.
        if (!c.unborn) {
            write(d, "c.rb", "c\n");
            write(d, "old.rb", "o\n");
        }
        GitRepo repo(d);
        if (!c.unborn)
            CommitAll(d);
        c.setup(d);
        // Taken after the setup and before the commit, with "(none)" standing for a file that does
        // not exist. The same expression is evaluated again at the end and must give the same text
        // for each name.
        std::map<std::string, std::string> disk;
        for (const std::string& file : files)
            disk[file] = wxFileExists(wxString::FromUTF8(dir.file(file))) ? ReadBytes(dir.file(file)) : "(none)";

        const GitOperationResult result = GitCommitPaths(repo.get(), c.paths, "listed");
        ASSERT_TRUE(result.success) << result.message;
        // Rename detection is off so that a rename always shows as a D and an A line, whatever the
        // local git settings say.
        EXPECT_EQ(Lines(GitOut(d, "show --no-renames --name-status --format= HEAD")), c.committed);
        EXPECT_EQ(Lines(GitOut(d, "diff --cached --no-renames --name-status")), c.staged);
        for (const std::string& path : c.paths) {
            // Committed as the work tree holds it, and clean afterwards.
            if (disk.at(path) != "(none)") {
                EXPECT_EQ(GitOut(d, "show HEAD:" + path), disk.at(path)) << path;
            }
            EXPECT_EQ(GitOut(d, "status --porcelain -- " + path), "") << path;
        }
        for (const std::string& file : files)
            EXPECT_EQ(wxFileExists(wxString::FromUTF8(dir.file(file))) ? ReadBytes(dir.file(file)) : "(none)",
                      disk.at(file))
                << file;
    }
}

// An empty list given to GitCommit means everything that is not ignored. GitCommitPaths differs:
// it refuses an empty list with "No files to commit".
TEST(GitOperations, CommitOfEverythingMakesARootCommitAndLeavesAClean)
{
    TempDir dir;
    WriteBytes(dir.file("a.rb"), "a\n");
    MakeDirs(dir.file("spec/new"));
    WriteBytes(dir.file("spec/new/x_spec.rb"), "x\n");
    WriteBytes(dir.file(".gitignore"), "*.log\n");
    WriteBytes(dir.file("run.log"), "l\n");
    GitRepo repo(dir.path());

    ASSERT_TRUE(GitCommit(repo.get(), wxArrayString(), "first").success);
    EXPECT_EQ(GitOut(dir.path(), "rev-list --count HEAD"), "1\n");
    // %P prints the parent hashes, so a lone newline means that the commit has none.
    EXPECT_EQ(GitOut(dir.path(), "log -1 --format=%P"), "\n");
    EXPECT_EQ(Lines(GitOut(dir.path(), "show --name-only --format= HEAD")),
              (std::set<std::string>{".gitignore", "a.rb", "spec/new/x_spec.rb"}));

    // The second commit has to pick up a deletion, a new nested folder and a changed file at once,
    // on top of an existing parent.
    std::remove(dir.file("a.rb").c_str());
    MakeDirs(dir.file("pages/more"));
    WriteBytes(dir.file("pages/more/p.rb"), "p\n");
    WriteBytes(dir.file("spec/new/x_spec.rb"), "y\n");
    const GitOperationResult second = GitCommit(repo.get(), wxArrayString(), "second");
    ASSERT_TRUE(second.success) << second.message;
    // run.log does not show up here because .gitignore covers it, so empty output means that
    // everything else was committed.
    EXPECT_EQ(GitOut(dir.path(), "status --porcelain -uall"), "");
    EXPECT_EQ(GitOut(dir.path(), "rev-list --count HEAD"), "2\n");
}

// The three faults strike at different stages: the index cannot be written, no author can be
// found, or the branch cannot be moved. In each case the caller must get a message and find HEAD
// and the index as before.
TEST(GitOperations, AFailedCommitLeavesHeadAndTheIndexAsTheyWere)
{
    enum class Fault { IndexLocked, NoUser, BranchLocked };
    for (Fault fault : {Fault::IndexLocked, Fault::NoUser, Fault::BranchLocked}) {
        SCOPED_TRACE(static_cast<int>(fault));
        TempDir dir;
        WriteBytes(dir.file("a.rb"), "a\n");
        GitRepo setup(dir.path());
        CommitAll(dir.path());
        // The first GitRepo wrote a user so that the base commit could be made; it is taken out
        // again here. The second handle is opened without a user for this fault, since its
        // constructor would otherwise put one back.
        if (fault == Fault::NoUser) {
            Git(dir.path(), "config --unset user.name");
            Git(dir.path(), "config --unset user.email");
        }
        GitRepo repo(dir.path(), fault != Fault::NoUser);
        WriteBytes(dir.file("a.rb"), "A\n");
        const std::string head = GitOut(dir.path(), "rev-parse HEAD");
        // Git and libgit2 guard a file by creating "<name>.lock" beside it and give up if that
        // already exists, so an empty file is enough to block the write.
        if (fault == Fault::IndexLocked)
            WriteBytes(dir.file(".git/index.lock"), "");
        // The branch cannot move, after the index was written.
        if (fault == Fault::BranchLocked)
            WriteBytes(dir.file(".git/refs/heads/master.lock"), "");

        wxArrayString paths;
        paths.Add("a.rb");
        const GitOperationResult result = GitCommit(repo.get(), paths, "change");
        EXPECT_FALSE(result.success);
        EXPECT_FALSE(result.message.empty());
        EXPECT_EQ(GitOut(dir.path(), "rev-parse HEAD"), head);
        // Both removals run for every fault; removing a file that is not there merely returns an
        // error. They come before the status check so that git finds no lock in its way.
        std::remove(dir.file(".git/index.lock").c_str());
        std::remove(dir.file(".git/refs/heads/master.lock").c_str());
        // The blank in the first column means that the index matches HEAD again. For the locked
        // branch this requires an index that was already written to be put back.
        EXPECT_EQ(GitOut(dir.path(), "status --porcelain"), " M a.rb\n");
    }
}

namespace {

// A bare remote by absolute path, a working repository that pushed its
// first commit there, and a second clone that moves the remote on.
struct RemoteSetup {
    // root has to be declared before the three paths, which are built from it in their
    // initialisers.
    TempDir root;
    std::string remote = root.file("remote.git");
    std::string mine = root.file("mine");
    std::string theirs = root.file("theirs");

    RemoteSetup()
    {
        MakeDirs(remote);
        MakeDirs(mine);
        // The order of the steps counts: the push creates both the remote's master and the local
        // origin/master, which the upstream setting then needs, and a clone made only after the
        // push starts from the same base commit.
        testsupport::RunGit(remote, "init -q --bare -b master .");
        WriteBytes(mine + "/shared.rb", "1\n2\n3\n");
        testsupport::RunGit(mine, "init -q -b master .");
        testsupport::RunGit(mine, "add -A");
        testsupport::RunGit(mine, "commit -q -m base");
        testsupport::RunGit(mine, "remote add origin '" + remote + "'");
        testsupport::RunGit(mine, "push -q origin master");
        testsupport::RunGit(mine, "branch -q -u origin/master");
        testsupport::RunGit(root.path(), "clone -q '" + remote + "' theirs");
    }

    // The push works only while the second clone contains everything on the remote's master. Once
    // the first repository has pushed, this clone must pull before the method is called again.
    void TheirCommit(const std::string& file, const std::string& text)
    {
        WriteBytes(theirs + "/" + file, text);
        testsupport::RunGit(theirs, "add -A");
        testsupport::RunGit(theirs, "commit -q -m theirs");
        testsupport::RunGit(theirs, "push -q origin master");
    }
};

} // namespace

TEST(GitOperations, PullFastForwardsAndIsQuietWhenUpToDate)
{
    RemoteSetup setup;
    GitRepo repo(setup.mine);
    // With nothing new on the remote the pull still reports "Pull OK", and HEAD must stay on this
    // commit.
    const std::string base = GitOut(setup.mine, "rev-parse HEAD");
    const GitOperationResult same = GitPull(repo.get());
    EXPECT_TRUE(same.success) << same.message;
    EXPECT_EQ(same.message, "Pull OK");
    EXPECT_EQ(GitOut(setup.mine, "rev-parse HEAD"), base);

    setup.TheirCommit("new.rb", "n\n");
    const GitOperationResult result = GitPull(repo.get());
    ASSERT_TRUE(result.success) << result.message;
    EXPECT_EQ(result.message, "Pull OK");
    // Equal hashes on both sides prove a fast-forward; a merge would have given this repository a
    // commit of its own.
    EXPECT_EQ(GitOut(setup.mine, "rev-parse HEAD"), GitOut(setup.theirs, "rev-parse HEAD"));
    EXPECT_EQ(ReadBytes(setup.mine + "/new.rb"), "n\n");
    EXPECT_EQ(GitOut(setup.mine, "status --porcelain"), "");
}

// In every case the remote is one commit ahead in shared.rb, and something local stands in the
// way. A refused pull must keep HEAD, the checked-out branch and any uncommitted text, and leave
// no half-finished merge.
TEST(GitOperations, PullRefusesWhatWouldLoseOrMoveWork)
{
    struct Case {
        const char* name;
        bool feature;          // another branch checked out
        bool diverged;         // a local commit the remote does not have
        bool localChange;      // an uncommitted change of the file they changed
        // The empty string is found at position 0 of any text, so for "" the check on the message
        // holds whatever it says.
        const char* message;   // part of the failure text, "" for any
    };
    const std::vector<Case> cases = {
        {"feature branch", true, false, false, "master"},
        {"fast-forward over a local change", false, false, true, ""},
        {"merge over a local change", false, true, true, ""},
        {"conflicting merge", false, true, false, "Has conflicts, please resolve!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoteSetup setup;
        setup.TheirCommit("shared.rb", "1\ntheirs\n3\n");
        if (c.feature)
            Git(setup.mine, "checkout -q -b feature");
        if (c.diverged) {
            WriteBytes(setup.mine + "/shared.rb", c.localChange ? "1\n2\n3\nmine\n" : "1\nmine\n3\n");
            Git(setup.mine, "commit -q -a -m mine");
        }
        if (c.localChange)
            WriteBytes(setup.mine + "/shared.rb", "1\nlocal\n3\n");
        const std::string head = GitOut(setup.mine, "rev-parse HEAD");
        const std::string branch = GitOut(setup.mine, "symbolic-ref HEAD");
        GitRepo repo(setup.mine);

        const GitOperationResult result = GitPull(repo.get());
        EXPECT_FALSE(result.success);
        EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message;
        EXPECT_EQ(GitOut(setup.mine, "rev-parse HEAD"), head);
        EXPECT_EQ(GitOut(setup.mine, "symbolic-ref HEAD"), branch);
        // A leftover MERGE_HEAD would make git treat the repository as being in the middle of a
        // merge and turn the next commit into a merge commit.
        EXPECT_FALSE(wxFileExists(setup.mine + "/.git/MERGE_HEAD"));
        if (c.localChange) {
            EXPECT_EQ(ReadBytes(setup.mine + "/shared.rb"), "1\nlocal\n3\n");
            EXPECT_EQ(GitOut(setup.mine, "diff --cached --name-only"), "");
        }
    }
}

// The remote exists and can be reached but has no branch yet, so the fetch brings no
// origin/master. The message has to name that reference.
TEST(GitOperations, PullWithoutOriginMasterSaysSo)
{
    TempDir root;
    const std::string remote = root.file("empty.git");
    MakeDirs(remote);
    Git(remote, "init -q --bare -b master .");
    WriteBytes(root.file("a.rb"), "a\n");
    GitRepo repo(root.path());
    CommitAll(root.path());
    Git(root.path(), "remote add origin '" + remote + "'");
    const GitOperationResult result = GitPull(repo.get());
    EXPECT_FALSE(result.success);
    EXPECT_NE(result.message.find("origin/master"), std::string::npos) << result.message;
}

TEST(GitOperations, PushSendsMasterAndADivergedPullLeavesTheMergeForTheUser)
{
    RemoteSetup setup;
    GitRepo repo(setup.mine);
    WriteBytes(setup.mine + "/mine.rb", "m\n");
    Git(setup.mine, "add mine.rb");
    Git(setup.mine, "commit -q -m mine");
    const GitOperationResult pushed = GitPush(repo.get());
    ASSERT_TRUE(pushed.success) << pushed.message;
    EXPECT_EQ(pushed.message, "Push OK");
    // The bare repository is asked directly, so the check does not rest on what the library
    // reported.
    EXPECT_EQ(GitOut(setup.remote, "rev-parse master"), GitOut(setup.mine, "rev-parse HEAD"));

    // Both sides move on without a conflict: the pull merges into the
    // index and working tree but makes no merge commit.
    Git(setup.theirs, "pull -q origin master");
    // The clone had to pull first: the remote's master now holds the commit pushed above, and
    // without it this push would be rejected.
    setup.TheirCommit("theirs.rb", "t\n");
    WriteBytes(setup.mine + "/later.rb", "l\n");
    Git(setup.mine, "add later.rb");
    Git(setup.mine, "commit -q -m later");
    const std::string head = GitOut(setup.mine, "rev-parse HEAD");
    const GitOperationResult pulled = GitPull(repo.get());
    EXPECT_TRUE(pulled.success) << pulled.message;
    // The merge shows in the files but not in the history: HEAD is still the local commit, and
    // theirs.rb is in the work tree.
    EXPECT_EQ(GitOut(setup.mine, "rev-parse HEAD"), head);
    EXPECT_EQ(ReadBytes(setup.mine + "/theirs.rb"), "t\n");
    EXPECT_FALSE(wxFileExists(setup.mine + "/.git/MERGE_HEAD"));

    // HEAD still lacks the remote's latest commit, so this push is not a fast-forward. It has to
    // fail with a message and leave the remote's master where it is.
    const std::string remoteHead = GitOut(setup.remote, "rev-parse master");
    const GitOperationResult refused = GitPush(repo.get());
    EXPECT_FALSE(refused.success);
    EXPECT_FALSE(refused.message.empty());
    EXPECT_EQ(GitOut(setup.remote, "rev-parse master"), remoteHead);
}

namespace {

// `git daemon` serving one folder on 127.0.0.1, for pushes that go through
// the remote's own receive hooks (a push to a path bypasses them).
class GitDaemon {
public:
    explicit GitDaemon(const std::string& base)
    {
        m_port = FreeLoopbackPort();
        const std::string port = std::to_string(m_port);
        const std::string basePath = "--base-path=" + base;
        const std::string portArg = "--port=" + port;
        // The array only borrows pointers, so portArg, basePath and base must live until the spawn
        // call returns; the final nullptr ends the list. --export-all serves repositories that
        // carry no export marker, and receive-pack has to be enabled because git daemon turns
        // pushes away by default.
        std::vector<const char*> argv = {"git", "daemon", "--listen=127.0.0.1", portArg.c_str(),
                                         basePath.c_str(), "--export-all", "--enable=receive-pack",
                                         "--reuseaddr", base.c_str(), nullptr};
        // posix_spawnp returns an error number rather than setting errno, and the pid is
        // unspecified after a failure, so it is set back to -1.
        if (posix_spawnp(&m_pid, "git", nullptr, nullptr, const_cast<char* const*>(argv.data()), environ) != 0)
            m_pid = -1;
        // Waits until the daemon answers: at most 200 tries with 50 ms between them, about ten
        // seconds. If the process could not be started, the loop ends at once.
        for (int i = 0; i < 200 && m_pid > 0 && !Accepts(); ++i)
            usleep(50 * 1000);
    }
    ~GitDaemon()
    {
        // The guard is essential: kill with pid -1 would signal every process this user may
        // signal. waitpid then collects the child, so no zombie remains and the daemon is gone
        // before its folder is deleted.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    // A probe that connects to the port and hangs up at once. It serves the constructor's waiting
    // loop and lets a test assert that the daemon came up.
    bool Accepts() const
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(m_port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        return ok;
    }
    // The name is resolved below the base path, so "remote.git" leads to base + "/remote.git".
    std::string Url(const std::string& name) const
    {
        return "git://127.0.0.1:" + std::to_string(m_port) + "/" + name;
    }

private:
    // The port in the zeroed address is 0, which asks the kernel to pick a free one at bind;
    // getsockname then reads back its choice, in network byte order.
    static int FreeLoopbackPort()
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        close(fd);
        return ntohs(address.sin_port);
    }

    int m_port = 0;
    pid_t m_pid = -1;
};

} // namespace

TEST(GitOperations, APushTheRemoteDeclinesIsAFailureWithItsReason)
{
    RemoteSetup setup;
    // What a hook prints to standard error is passed on to the pushing side, and a non-zero exit
    // from pre-receive rejects every reference of the push.
    WriteBytes(setup.remote + "/hooks/pre-receive", "#!/bin/sh\necho no pushes today >&2\nexit 1\n");
    // Git ignores a hook that is not executable, and the push would then succeed.
    ASSERT_EQ(chmod((setup.remote + "/hooks/pre-receive").c_str(), 0755), 0);
    GitDaemon daemon(setup.root.path());
    ASSERT_TRUE(daemon.Accepts());
    // RemoteSetup made origin a plain path; it is switched to the daemon's URL before the handle
    // is opened.
    Git(setup.mine, "remote set-url origin '" + daemon.Url("remote.git") + "'");
    GitRepo repo(setup.mine);
    WriteBytes(setup.mine + "/mine.rb", "m\n");
    CommitAll(setup.mine, "mine");
    const std::string remoteHead = GitOut(setup.remote, "rev-parse master");

    const GitOperationResult result = GitPush(repo.get());
    EXPECT_FALSE(result.success);
    // Git reports this refusal for each reference as "pre-receive hook declined". The result has
    // to carry that reason even though the connection itself worked.
    EXPECT_NE(result.message.find("declined"), std::string::npos) << result.message;
    EXPECT_EQ(GitOut(setup.remote, "rev-parse master"), remoteHead);
}

// Each name starts with "old <name>" committed and "new <name>" on disk. It goes through diff,
// add, a second add and revert while all the other names have to keep their new text.
TEST_F(GitHostileRepository, EachCommandActsOnExactlyTheListedPath)
{
    const std::vector<std::string>& names = testsupport::HostileNames();
    // Checks every file but the given one, and also the file outside the repository that the link
    // leads to.
    auto expectOthersNew = [&](const std::string& except) {
        for (const std::string& other : names) {
            if (other != except) {
                EXPECT_EQ(ReadBytes(root + "/" + other), "new " + other + "\n") << other;
            }
        }
        EXPECT_EQ(ReadBytes(out + "/secret.txt"), "outside secret\n");
    };

    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string expected =
            RunCommand("cd '" + root + "' && git diff --no-color --no-ext-diff -- ':(literal)" + name + "'");
        ASSERT_FALSE(expected.empty());
        // git pads a header name holding a blank with a tab: the hunks are
        // compared, as shown text.
        const std::string patch = ToUtf8(GitDiffPath(repo(), name));
        ASSERT_NE(patch.find("\n@@"), std::string::npos) << patch;
        // Names and texts need not be valid UTF-8. Git's bytes therefore go through DecodeUtf8 and
        // back, so that both sides have had the same replacement of bytes that cannot be decoded.
        EXPECT_EQ(patch.substr(patch.find("\n@@")),
                  ToUtf8(DecodeUtf8(expected.substr(expected.find("\n@@")))));

        const GitOperationResult added = GitAddFile(repo(), name);
        EXPECT_TRUE(added.success) << added.message;
        EXPECT_EQ(testsupport::StagedPaths(root), std::vector<std::string>{name});
        // Staged again without a change: nothing was staged, and it says so.
        const GitOperationResult again = GitAddFile(repo(), name);
        EXPECT_FALSE(again.success);
        EXPECT_NE(again.message.find("Nothing was staged"), std::string::npos) << again.message;
        // Empties the index of this name again, so that the revert starts from an unstaged change
        // and the next name is the only one staged in its round.
        Git(root, "reset -q");

        const GitOperationResult reverted = GitRevertFile(repo(), name);
        EXPECT_TRUE(reverted.success) << reverted.message;
        EXPECT_EQ(ReadBytes(root + "/" + name), "old " + name + "\n");
        expectOthersNew(name);
        // Puts the changed text back, because the following rounds expect this name to be among
        // the changed ones.
        WriteBytes(root + "/" + name, "new " + name + "\n");
    }
}

TEST_F(GitHostileRepository, NothingIsWrittenOrStagedThroughALinkOrForAnEmptyPath)
{
    const std::string head = GitOut(root, "rev-parse HEAD");

    // Each entry must fail with precisely the given reason. Since nothing may change, all of them
    // can run one after another on the same repository, with the same checks after each.
    const struct {
        const char* command;
        std::function<GitOperationResult()> run;
        const char* reason;
    } refusals[] = {
        {"add below the link", [&] { return GitAddFile(repo(), "linkdir/secret.txt"); },
         "linkdir/secret.txt is beyond the symbolic link linkdir"},
        {"add the link as a folder", [&] { return GitAddFile(repo(), "linkdir/"); },
         "linkdir/ is beyond the symbolic link linkdir"},
        {"commit the link as a folder", [&] { return GitCommitPaths(repo(), {"linkdir/"}, "folder"); },
         "linkdir/ is beyond the symbolic link linkdir"},
        {"add nothing", [&] { return GitAddFile(repo(), ""); }, "No file to add"},
        {"add a folder without new files", [&] { return GitAddFile(repo(), "dots/"); },
         "Nothing was staged for dots/"},
        {"commit no path", [&] { return GitCommitPaths(repo(), {}, "nothing"); }, "No files to commit"},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.command);
        const GitOperationResult result = refusal.run();
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.message, refusal.reason);
        EXPECT_EQ(ReadBytes(out + "/secret.txt"), "outside secret\n");
        EXPECT_TRUE(testsupport::StagedPaths(root).empty());
        EXPECT_EQ(GitOut(root, "rev-parse HEAD"), head);
        // lstat looks at the link itself; stat would follow it and report the folder outside,
        // hiding whether the link is still there.
        struct stat info;
        ASSERT_EQ(lstat((root + "/linkdir").c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode));
    }
    // Revert below the link does what git's checkout does: the link gives
    // way to a folder holding the committed file, and nothing is written
    // through it.
    const GitOperationResult reverted = GitRevertFile(repo(), "linkdir/secret.txt");
    EXPECT_TRUE(reverted.success) << reverted.message;
    EXPECT_EQ(ReadBytes(out + "/secret.txt"), "outside secret\n");
    struct stat info;
    ASSERT_EQ(lstat((root + "/linkdir").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(GitOut(root, "rev-parse HEAD"), head);
}

TEST_F(GitHostileRepository, CommitOfPathsTakesThoseBytesAlone)
{
    // An untracked file that is not on the list, to prove that the commit does not sweep up its
    // surroundings.
    WriteBytes(root + "/.env", "PASSWORD=secret\n");

    // The folder that became a link: its old file goes, the link comes in,
    // and nothing is read or written through it.
    const std::vector<std::string> paths = {"\xE9t\xE9.rb", "notes.rb ", "linkdir", "linkdir/secret.txt"};
    const GitOperationResult result = GitCommitPaths(repo(), paths, "exactly these");
    ASSERT_TRUE(result.success) << result.message;
    // With -z git ends each status and each path with a NUL byte and quotes nothing, so names with
    // odd bytes or trailing blanks arrive unaltered.
    const std::string shown = RunCommand("cd '" + root + "' && git show -z --name-status --format= HEAD");
    std::map<std::string, std::string> committed;
    // Reads status and path in pairs. For "M\0a\0" the first round has at = 0, end = 1 and name =
    // 3, which stores "a" with "M"; end then moves to 3, so the next pair starts at 4.
    for (size_t at = 0, end; (end = shown.find('\0', at)) != std::string::npos; at = end + 1) {
        const size_t name = shown.find('\0', end + 1);
        if (name == std::string::npos)
            break;
        committed[shown.substr(end + 1, name - end - 1)] = shown.substr(at, end - at);
        end = name;
    }
    EXPECT_EQ(committed, (std::map<std::string, std::string>{
                             {"\xE9t\xE9.rb", "M"}, {"notes.rb ", "M"}, {"linkdir", "A"}, {"linkdir/secret.txt", "D"}}));
    EXPECT_EQ(RunCommand("cd '" + root + "' && git show 'HEAD:\xE9t\xE9.rb'"), "new \xE9t\xE9.rb\n");
    // 120000 is git's mode for a symbolic link, so the link itself was committed and not the
    // content behind it.
    EXPECT_EQ(RunCommand("cd '" + root + "' && git ls-tree HEAD linkdir").substr(0, 6), "120000");
    EXPECT_EQ(ReadBytes(out + "/secret.txt"), "outside secret\n");
    const std::map<std::string, std::string> left = testsupport::PorcelainStatus(root);
    EXPECT_EQ(left.at(".env"), "??");
    // "notes.rb" and "notes.rb " differ only by the trailing blank. Only the one with the blank
    // was listed, so the other must still be changed and unstaged.
    EXPECT_EQ(left.at("notes.rb"), " M");
    EXPECT_EQ(left.count("linkdir"), 0u);
}

TEST_F(GitHostileRepository, AddingTheLinkThatReplacedAFolderStagesItInTheFoldersPlace)
{
    // As git does: the link comes in, the folder's old entries go, and
    // nothing is read through the link.
    const GitOperationResult result = GitAddFile(repo(), "linkdir");
    EXPECT_TRUE(result.success) << result.message;
    // Compared as exact text, which works because git prints the entries sorted by path.
    EXPECT_EQ(RunCommand("cd '" + root + "' && git diff --cached --name-status"),
              "A\tlinkdir\nD\tlinkdir/secret.txt\n");
    EXPECT_EQ(RunCommand("cd '" + root + "' && git ls-files -s linkdir").substr(0, 6), "120000");
    EXPECT_EQ(ReadBytes(out + "/secret.txt"), "outside secret\n");
}

TEST(GitOperations, CommandsTakeTheIndexAsItIsOnDiskNow)
{
    TempDir dir;
    WriteBytes(dir.file("keep.rb"), "k\n");
    GitRepo repo(dir.path());
    CommitAll(dir.path());
    // The handle reads its index once; then git changes it behind its back.
    WriteBytes(dir.file("first.rb"), "1\n");
    // Makes the long-lived handle load its index, so that it holds a copy which the git commands
    // below put out of date.
    ASSERT_TRUE(GitAddFile(repo.get(), "first.rb").success);
    Git(dir.path(), "commit -q -m first");
    WriteBytes(dir.file("later.rb"), "l\n");
    WriteBytes(dir.file("staged.rb"), "s\n");
    // This entry exists only in the index file on disk. An operation that wrote back the handle's
    // older copy would drop it, which is why staged.rb is expected after every command.
    Git(dir.path(), "add staged.rb");

    // The order is part of the test: un-add takes back what add staged, and the revert after it
    // must leave the staged set alone.
    const struct {
        const char* command;
        std::function<GitOperationResult()> run;
        std::set<std::string> staged;
    } cases[] = {
        {"add", [&] { return GitAddFile(repo.get(), "later.rb"); }, {"later.rb", "staged.rb"}},
        {"un-add", [&] { return GitUnaddFile(repo.get(), "later.rb"); }, {"staged.rb"}},
        {"revert", [&] { return GitRevertFile(repo.get(), "keep.rb"); }, {"staged.rb"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        WriteBytes(dir.file("keep.rb"), "changed\n");
        const GitOperationResult result = c.run();
        EXPECT_TRUE(result.success) << result.message;
        EXPECT_EQ(Staged(dir.path()), c.staged);
    }
    EXPECT_EQ(ReadBytes(dir.file("keep.rb")), "k\n");
    // later.rb was un-added above and is untracked again, so the commit has to stage it itself.
    wxArrayString paths;
    paths.Add("later.rb");
    ASSERT_TRUE(GitCommit(repo.get(), paths, "later").success);
    // What git staged meanwhile stays staged, out of the commit.
    EXPECT_EQ(Lines(GitOut(dir.path(), "show --name-only --format= HEAD")), std::set<std::string>{"later.rb"});
    EXPECT_EQ(Staged(dir.path()), std::set<std::string>{"staged.rb"});
    // The full index listing also shows that first.rb and keep.rb kept their entries, which the
    // staged set alone would not make so plain.
    EXPECT_EQ(Lines(GitOut(dir.path(), "ls-files")), (std::set<std::string>{"first.rb", "keep.rb", "later.rb", "staged.rb"}));
}

// The preview a window shows of a patch: the whole patch when it is short;
// else its first lines up to the limit, long lines cut, and a last line
// naming the patch file, which holds all of `git diff`'s patch.
TEST(GitOperations, DiffPreviewKeepsABoundedStartOfThePatch)
{
    TempDir dir;
    std::string big = std::string(5000, 'x') + "\n"; // a long line among the first ones shown
    for (int i = 0; i < 3000; ++i)
        big += "line " + std::to_string(i) + " of a larger file\n";
    WriteBytes(dir.file("big.txt"), big);
    WriteBytes(dir.file("small.rb"), "one\n");
    GitRepo repo(dir.path());
    CommitAll(dir.path());
    std::string changed; // every line changed: the patch holds both versions
    for (int i = 0; i < 3000; ++i)
        changed += "LINE " + std::to_string(i) + " OF A LARGER FILE\n";
    WriteBytes(dir.file("big.txt"), changed);
    WriteBytes(dir.file("small.rb"), "uno\n");
    // Both expected patches are taken from git before the preview is called, one for a file within
    // the limit and one for a file far beyond it.
    const std::string small = GitOut(dir.path(), "diff --no-color --no-ext-diff -- small.rb");
    const std::string whole = GitOut(dir.path(), "diff --no-color --no-ext-diff -- big.txt");
    ASSERT_FALSE(small.empty());
    ASSERT_GT(whole.size(), 60000u);

    EXPECT_EQ(ToUtf8(GitDiffPreview(repo.get(), "small.rb")), small);
    // The limits are 4096 bytes for the whole excerpt and 100 bytes for a line. This is the last
    // call to write the patch file before it is read, so the file must hold this patch in full.
    const std::string preview = ToUtf8(GitDiffPreview(repo.get(), "big.txt", 4096, 100));
    const wxString patchFile = JoinPath(GetAppTmpFolder(), "tmpdiff.txt");
    EXPECT_EQ(ReadBytes(ToUtf8(patchFile)), whole);
    const std::string note = "\n... the whole patch (" + std::to_string(whole.size()) + " bytes) is in " +
                             ToUtf8(patchFile) + "\n";
    // The sizes are unsigned, so the subtractions below would wrap round if the preview were
    // shorter than the note.
    ASSERT_GT(preview.size(), note.size());
    EXPECT_EQ(preview.substr(preview.size() - note.size()), note);
    const std::string shown = preview.substr(0, preview.size() - note.size());
    EXPECT_LE(shown.size(), 4096u);
    // The long line alone exceeds 4096 bytes. More than 3000 bytes shown means that it counted
    // with its cut length and that the following lines still filled the space.
    EXPECT_GT(shown.size(), 3000u);
    // Line by line the start of git's patch; the long line cut after 100 bytes.
    std::istringstream ours(shown), theirs(whole);
    std::string a, b;
    int cut = 0;
    while (std::getline(ours, a) && std::getline(theirs, b)) {
        if (a != b) {
            ++cut;
            // The long line is "-" and 5000 times "x"; 100 bytes of it remain, the sign included,
            // followed by " ...".
            EXPECT_EQ(a, b.substr(0, 100) + " ...");
        }
    }
    // Exactly one line may differ. A last line broken off in the middle to meet the limit would
    // count as a second, so the excerpt has to end at a line boundary.
    EXPECT_EQ(cut, 1);
    // This repository has no file of that name, and the preview is empty, without a note about the
    // patch file.
    EXPECT_TRUE(GitDiffPreview(repo.get(), "same.rb").empty());
}
