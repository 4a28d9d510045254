// Each file command of the git pane against git itself: a repository is
// built twice the same way, the command runs through the library on one and
// through the `git` command on the other, and the work trees, indexes and
// the files outside are compared byte for byte.
#include "helpers/git/GitOperations.h"

#include "helpers/git/GitLibrary.h"
#include "helpers/git/GitStatus.h"
#include "helpers/text/Utf8.h"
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

// The result is taken as success, so setup steps chain with && and stop at the first failure.
// Steps that are meant to stop on a conflict drop it and look for a state file below .git instead.
bool Git(const std::string& dir, const std::string& args)
{
    return testsupport::RunGit(dir, args);
}

// `args` goes to the shell as it is, so it may hold a pipe, and a caller has to quote its own
// paths with Word or Literal. With a pipe, `code` is the exit code of its last command, not git's.
// Turning quotepath off keeps names outside ASCII as raw bytes in what git prints.
std::string GitOut(const std::string& dir, const std::string& args, int* code = nullptr)
{
    return RunCommand("cd '" + dir + "' && git -c core.quotepath=off " + args + " 2>/dev/null", code);
}

// Every entry below `dir` (".git" aside): its kind, mode bits that git
// keeps, and its bytes or link target.
std::map<std::string, std::string> Snapshot(const std::string& dir)
{
    std::map<std::string, std::string> seen;
    // A stack of folders still to read. Each item is empty or ends in a slash, so joining it to an
    // entry name gives the path relative to `dir`: the folder "a" is pushed as "a/", and its file
    // b.rb becomes "a/b.rb".
    std::vector<std::string> pending{""};
    while (!pending.empty()) {
        const std::string at = pending.back();
        pending.pop_back();
        DIR* folder = opendir((dir + "/" + at).c_str());
        // A folder that is not there adds nothing, so two missing outside folders compare as
        // equal. Many rows never create theirs.
        if (!folder)
            continue;
        while (const dirent* entry = readdir(folder)) {
            const std::string name = entry->d_name;
            if (name == "." || name == ".." || (at.empty() && name == ".git"))
                continue;
            const std::string path = at + name;
            if (name == ".git") { // a repository inside: its own history differs
                seen[path] = "repository";
                continue;
            }
            const std::string full = dir + "/" + path;
            struct stat info;
            // lstat describes a link itself. With stat, a link out of the work tree would be
            // recorded as the file it leads to, and a link swapped for a copy of its target would
            // go unnoticed.
            if (lstat(full.c_str(), &info) != 0)
                continue;
            if (S_ISLNK(info.st_mode)) {
                char target[4096];
                // readlink writes no closing zero byte, so the string is built from the returned
                // length; a failure (-1) gives an empty target.
                const ssize_t size = readlink(full.c_str(), target, sizeof target);
                seen[path] = "link " + std::string(target, size > 0 ? size : 0);
            } else if (S_ISDIR(info.st_mode)) {
                seen[path] = "folder";
                // Only real folders get here, as links were sorted out above. The walk therefore
                // cannot leave `dir` through a link or run in circles.
                pending.push_back(path + "/");
            } else {
                // Of the permission bits git keeps only whether a file is executable, so only the
                // owner's execute bit counts; 0644 and 0600 both read as "file".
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
    const char* name;
    // Relative to the root and written as the listing writes it, so an untracked repository inside
    // ends in a slash ("sub/").
    std::string path;                                                    // the row's path
    // Gets a root that Init has already prepared, while `out` is only a path that the row must
    // create if it needs it. False means the setup itself failed, which fails the test.
    std::function<bool(const std::string& root, const std::string& out)> build;
    // Pasted directly before git's subcommand, so a value must end in a blank: "-c
    // core.ignorecase=false " followed by "add" gives two words.
    const char* gitConfig = "";                                          // for the oracle's command
    bool diff = true;                                                    // compare Diff too
    // Run on both sides once the row was listed (a file written later).
    std::function<bool(const std::string& root)> afterListing = nullptr;
    // The paths a commit of the row takes (a rename: both); else the path.
    std::vector<std::string> commitPaths = {};
    // Where ours refuses on purpose what git does, the start of the reason:
    // a commit (files still unmerged), Revert and Add (bytes only git's
    // programs can make). git's command is then not run, so both sides
    // must still be the row as built.
    const char* refusesCommit = nullptr;
    // Read by the Revert and Add tests, as the one above is by the commit test. Our message has to
    // begin with this text; null means ours must succeed or fail just as git does.
    const char* refusesWrites = nullptr;
};

bool Init(const std::string& root)
{
    MakeDirs(root);
    // The branch is named outright because later steps check out "master" whatever default git is
    // set to. The identity is stored in the repository, so copies of it can commit too.
    return Git(root, "init -q -b master .") && Git(root, "config user.name Tester") &&
           Git(root, "config user.email tester@example.com");
}

// Files written for the first commit are aged: later rewrites then have a
// time of their own (see AgePath).
bool CommitFiles(const std::string& root, const std::map<std::string, std::string>& files)
{
    for (const auto& [path, bytes] : files) {
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos)
            MakeDirs(root + "/" + path.substr(0, slash));
        WriteBytes(root + "/" + path, bytes);
        AgePath(root + "/" + path);
    }
    // `add -A` takes the whole work tree, so whatever a row put there earlier lands in this commit
    // as well. With nothing new to commit git fails, and so does this.
    return Git(root, "add -A") && Git(root, "commit -q -m base");
}

// Commits `theirs` on a branch and `ours` on master, then merges the branch,
// which stops on a conflict.
bool StopOnConflict(const std::string& root, const std::function<bool()>& theirs, const std::function<bool()>& ours)
{
    // Needs a base commit on master to branch from. Each callback runs with its own branch checked
    // out and may write files or stage them itself, since `add -A` follows. The chain stops at the
    // first step that fails.
    if (!Git(root, "checkout -q -b theirs") || !theirs() || !Git(root, "add -A") || !Git(root, "commit -q -m theirs") ||
        !Git(root, "checkout -q master") || !ours() || !Git(root, "add -A") || !Git(root, "commit -q -m ours"))
        return false;
    // A merge that stops on a conflict exits with an error, which is what is wanted here, so the
    // result is dropped. MERGE_HEAD exists only while a merge is open and tells a stopped merge
    // from one that never began.
    Git(root, "merge -q theirs");
    return ReadBytes(root + "/.git/MERGE_HEAD").size() > 0;
}

// c.rb changed one way on a branch "theirs" and another on master, for an
// operation that takes "theirs" to stop on; `ours` runs before master's commit.
bool Diverged(const std::string& root, const std::function<void()>& ours = [] {})
{
    if (!CommitFiles(root, {{"c.rb", "base\n"}, {"keep.rb", "k\n"}}) || !Git(root, "checkout -q -b theirs"))
        return false;
    WriteBytes(root + "/c.rb", "theirs\n");
    if (!Git(root, "commit -q -am theirs") || !Git(root, "checkout -q master"))
        return false;
    WriteBytes(root + "/c.rb", "ours\n");
    // Runs before a `commit -am`, which takes tracked files only: a callback may change keep.rb,
    // but a new file would stay untracked and out of the commit.
    ours();
    return Git(root, "commit -q -am ours");
}

bool RebaseStopped(const std::string& root)
{
    // The state of a stopped rebase is a folder, so it cannot be tested by reading bytes as
    // MERGE_HEAD is; ls prints its path only when it exists.
    return RunCommand("ls -d '" + root + "/.git/rebase-merge' 2>/dev/null").size() > 0;
}

// A sparse checkout of the folders "in" and "mid/in": "out" and "mid/x"
// are left out, the files right in "mid" are in.
bool SparseCone(const std::string& root)
{
    // All files are committed while on disk. Setting the sparse folders afterwards takes the files
    // left out off the disk but keeps their index entries, so they do not count as deleted.
    return CommitFiles(root, {{"in/a.rb", "a\n"}, {"mid/in/b.rb", "b\n"}, {"mid/x/c.rb", "c\n"},
                              {"mid/m.rb", "m\n"}, {"out/o.rb", "o\n"}, {"top.rb", "t\n"}}) &&
           Git(root, "sparse-checkout set in mid/in");
}

// A committed submodule "sub" of a repository in `out`.
bool WithSubmodule(const std::string& root, const std::string& out)
{
    // git refuses to clone submodules from local paths by default, hence protocol.file.allow for
    // this one command. The superproject has no remote, so git resolves "../out/subsrc" against
    // its folder; this relies on `root` and `out` lying side by side.
    return Init(out + "/subsrc") && CommitFiles(out + "/subsrc", {{"s.rb", "s\n"}}) &&
           CommitFiles(root, {{"a.rb", "a\n"}}) &&
           Git(root, "-c protocol.file.allow=always submodule add -q ../out/subsrc sub") && Git(root, "commit -q -m sub");
}

// A row whose name only is hard: committed, then changed.
Scenario ChangedFile(const std::string& name)
{
    // The lambda copies `name` because the table outlives this call. These rows share one label,
    // which is why the tests add the path to their trace.
    return {"a name git could take as more than one file", name, [name](const std::string& root, const std::string&) {
                return CommitFiles(root, {{name, "old\n"}, {"a.rb", "a\n"}}) &&
                       (WriteBytes(root + "/" + name, "new\n"), true);
            }};
}

const std::vector<Scenario>& Scenarios()
{
    // Built once and not changed afterwards, so references to rows stay valid and Build can use a
    // row's address as a key. The test parameter is an index into this table, and the merge tests
    // below take row 5 ("a conflict") by number: a row put in before it would give them another
    // setup.
    static const std::vector<Scenario> scenarios = {
        {"a plain change", "a.rb",
         [](const std::string& root, const std::string&) {
             // The comma expression drops whatever WriteBytes returns and yields true, so that the
             // write can stand at the end of an && chain.
             return CommitFiles(root, {{"a.rb", "old\n"}, {"b.rb", "b\n"}}) &&
                    (WriteBytes(root + "/a.rb", "new text\n"), true);
         }},
        {"a file replaced by a link out of the work tree", "a.rb",
         [](const std::string& root, const std::string& out) {
             // The links in these rows are relative, so that after the row is copied each side's
             // link leads to that side's own outside folder and not to a shared one.
             MakeDirs(out);
             WriteBytes(out + "/target.txt", "outside\n");
             return CommitFiles(root, {{"a.rb", "old\n"}}) && unlink((root + "/a.rb").c_str()) == 0 &&
                    symlink("../out/target.txt", (root + "/a.rb").c_str()) == 0;
         },
         "", false},
        {"a file with a hard link outside", "a.rb",
         [](const std::string& root, const std::string& out) {
             MakeDirs(out);
             // a.rb and out/snap.rb are one file with two names. git's checkout puts a new file in
             // place of a.rb, so snap.rb keeps the changed text; a revert that rewrote a.rb in
             // place would change both, which the comparison of the outside folders shows.
             if (!CommitFiles(root, {{"a.rb", "old\n"}}) || link((root + "/a.rb").c_str(), (out + "/snap.rb").c_str()) != 0)
                 return false;
             WriteBytes(root + "/a.rb", "changed in both names\n"); // in place: both names change
             return true;
         }},
        {"an executable file made plain", "run.sh",
         [](const std::string& root, const std::string&) {
             // CommitFiles takes bytes and no mode, so the executable bit needs a second commit.
             // The row then differs from HEAD in both content and mode, and a revert has to bring
             // back both.
             if (!CommitFiles(root, {{"run.sh", "#!/bin/sh\n"}}) || chmod((root + "/run.sh").c_str(), 0755) != 0 ||
                 !Git(root, "add run.sh") || !Git(root, "commit -q -m exec"))
                 return false;
             WriteBytes(root + "/run.sh", "#!/bin/sh\necho changed\n");
             return chmod((root + "/run.sh").c_str(), 0644) == 0;
         }},
        {"a case pair under core.ignorecase", "notes.rb",
         [](const std::string& root, const std::string&) {
             // The setting comes after the commit: with it on, `add -A` could take the two names
             // for one file. git's command is run with the setting forced off, so what is expected
             // is that exactly the named file is touched, although the library reads it as on.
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
             if (!CommitFiles(root, {{"c.rb", "base\n"}, {"d.rb", "d\n"}}) || !Git(root, "checkout -q -b theirs"))
                 return false;
             WriteBytes(root + "/c.rb", "theirs\n");
             // Changed on the branch only, so the merge takes it over and stages it without a
             // conflict. The merge tests below need this second, resolved path next to c.rb.
             WriteBytes(root + "/d.rb", "d theirs\n");
             if (!Git(root, "commit -q -am theirs") || !Git(root, "checkout -q master"))
                 return false;
             WriteBytes(root + "/c.rb", "ours\n");
             if (!Git(root, "commit -q -am ours"))
                 return false;
             Git(root, "merge -q theirs"); // stops on the conflict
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
         },
         "", true,
         [](const std::string& root) { return WriteBytes(root + "/fresh/.env", "PASSWORD=hunter2\n"), true; }},
        {"a deleted file in a deleted folder", "gone/deep/a.rb",
         [](const std::string& root, const std::string&) {
             // Both folder levels are gone from the disk, so a revert has to create "gone" and
             // "gone/deep" before it can write the file.
             return CommitFiles(root, {{"gone/deep/a.rb", "a\n"}, {"keep.rb", "k\n"}}) &&
                    (testsupport::RemoveTree(root + "/gone"), true);
         },
         "", false},
        {"a tracked link pointed elsewhere", "ln",
         [](const std::string& root, const std::string&) {
             // Old and new target are both real files here. Following the link instead of treating
             // it as an entry of its own would read or change one of them, and the snapshot would
             // tell.
             if (!CommitFiles(root, {{"a.rb", "a\n"}, {"b.rb", "b\n"}}) || symlink("a.rb", (root + "/ln").c_str()) != 0 ||
                 !Git(root, "add ln") || !Git(root, "commit -q -m link"))
                 return false;
             return unlink((root + "/ln").c_str()) == 0 && symlink("b.rb", (root + "/ln").c_str()) == 0;
         }},
        {"two tracked names of one file", "one.rb",
         [](const std::string& root, const std::string&) {
             // Like the hard link outside, but with both names tracked: after one.rb is reverted,
             // two.rb must still hold "both names changed".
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
             // An untracked file inside the folder that stands in the way of a.rb, so the
             // comparison also covers what becomes of content the revert has to get past.
             WriteBytes(root + "/a.rb/inner.rb", "inner\n");
             return true;
         },
         "", false},
        {"a file with line ends git converts", "crlf.txt",
         [](const std::string& root, const std::string&) {
             if (!CommitFiles(root, {{".gitattributes", "*.txt text eol=crlf\n"}, {"crlf.txt", "one\ntwo\n"}}))
                 return false;
             // The repository holds LF and the attribute asks for CRLF on disk. Add has to store
             // "one\nchanged\n", and Revert has to write "one\r\ntwo\r\n", not the stored bytes.
             WriteBytes(root + "/crlf.txt", "one\r\nchanged\r\n");
             return true;
         }},
        {"a tracked folder replaced by a link out of the work tree", "linkdir/secret.txt",
         [](const std::string& root, const std::string& out) {
             MakeDirs(out);
             // Named like the committed file, so linkdir/secret.txt still opens once linkdir is a
             // link, but gives the outside file. Reading through it would stage "outside secret",
             // and writing through it would change `out`.
             WriteBytes(out + "/secret.txt", "outside secret\n");
             if (!CommitFiles(root, {{"linkdir/secret.txt", "committed\n"}, {"linkdir/other.txt", "o\n"}}))
                 return false;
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
             // A link target counts from the folder holding the link, here "a": one ".." leads to
             // the root, the second to the folder beside which `out` lies.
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
             // Through the link, a/x.rb reads "bx\n", the content of another tracked file, and a
             // write there would change b/x.rb. The link stays inside the work tree, so checking
             // only for paths that leave it would not be enough.
             if (!CommitFiles(root, {{"a/x.rb", "ax\n"}, {"b/x.rb", "bx\n"}}))
                 return false;
             testsupport::RemoveTree(root + "/a");
             return symlink("b", (root + "/a").c_str()) == 0;
         },
         "", false},
        {"a file replaced by a link to a folder out of the work tree", "f.rb",
         [](const std::string& root, const std::string& out) {
             MakeDirs(out + "/inner");
             // Clearing f.rb out of the way must remove the link alone. A recursive removal that
             // followed it would take this file along.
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
        {"line ends converted by core.autocrlf", "crlf.rb",
         [](const std::string& root, const std::string&) {
             // Committed before the setting, so the blob holds LF. From then on the disk form is
             // CRLF: Add stores "one\nchanged\n" and Revert writes "one\r\ntwo\r\n".
             if (!CommitFiles(root, {{"crlf.rb", "one\ntwo\n"}}) || !Git(root, "config core.autocrlf true"))
                 return false;
             WriteBytes(root + "/crlf.rb", "one\r\nchanged\r\n");
             return true;
         }},
        {"an ident attribute", "id.rb",
         [](const std::string& root, const std::string&) {
             // With "ident" git writes $Id$ to disk with the blob's id filled in, and folds it
             // back when staging. A revert therefore has to write a first line that differs from
             // the committed one.
             if (!CommitFiles(root, {{".gitattributes", "*.rb ident\n"}, {"id.rb", "# $Id$\nx\n"}}))
                 return false;
             WriteBytes(root + "/id.rb", "# $Id$\nchanged\n");
             return true;
         }},
        {"a plain file made executable", "run.sh",
         [](const std::string& root, const std::string&) {
             return CommitFiles(root, {{"run.sh", "#!/bin/sh\n"}}) && chmod((root + "/run.sh").c_str(), 0755) == 0;
         }},
        {"a staged rename", "b.rb",
         [](const std::string& root, const std::string&) {
             return CommitFiles(root, {{"a.rb", "a\nlong enough to be seen as the same file\n"}}) &&
                    Git(root, "mv a.rb b.rb");
         },
         "", true, nullptr, {"a.rb", "b.rb"}},
        {"a staged rename changed again", "b.rb",
         [](const std::string& root, const std::string&) {
             if (!CommitFiles(root, {{"a.rb", "a\nlong enough to be seen as the same file\n"}}) ||
                 !Git(root, "mv a.rb b.rb"))
                 return false;
             // The index holds the pure rename and only the disk has the extra line, so git lists
             // the row as "RM", with a.rb as its old path.
             WriteBytes(root + "/b.rb", "a\nlong enough to be seen as the same file\nand more\n");
             return true;
         },
         "", true, nullptr, {"a.rb", "b.rb"}},
        {"an empty repository", "a.rb",
         [](const std::string& root, const std::string&) { return WriteBytes(root + "/a.rb", "a\n"), true; }},
        {"a locked index", "a.rb",
         [](const std::string& root, const std::string&) {
             if (!CommitFiles(root, {{"a.rb", "a\n"}}))
                 return false;
             WriteBytes(root + "/a.rb", "changed\n");
             // To git this file means that another process is writing the index, so commands that
             // have to write it give up. Ours must fail in the same places and leave the index
             // alone.
             WriteBytes(root + "/.git/index.lock", "");
             return true;
         }},
        {"a conflict both sides added", "c.rb",
         [](const std::string& root, const std::string&) {
             // c.rb is not in the base commit, so the index holds only our version and theirs
             // (stages 2 and 3) and no stage 1 to go back to.
             return CommitFiles(root, {{"keep.rb", "k\n"}}) &&
                    StopOnConflict(root, [&] { return (WriteBytes(root + "/c.rb", "theirs\n"), true); },
                                   [&] { return (WriteBytes(root + "/c.rb", "ours\n"), true); });
         },
         "", false},
        {"a conflict deleted by them", "c.rb",
         [](const std::string& root, const std::string&) {
             // Their side has no c.rb, so stage 3 is missing; git shows "UD".
             return CommitFiles(root, {{"c.rb", "base\n"}, {"keep.rb", "k\n"}}) &&
                    StopOnConflict(root, [&] { return Git(root, "rm -q c.rb"); },
                                   [&] { return (WriteBytes(root + "/c.rb", "ours\n"), true); });
         },
         "", false},
        {"a conflict deleted by us", "c.rb",
         [](const std::string& root, const std::string&) {
             // The mirror case: stage 2 is missing, git shows "DU", and HEAD has no c.rb for a
             // revert to take.
             return CommitFiles(root, {{"c.rb", "base\n"}, {"keep.rb", "k\n"}}) &&
                    StopOnConflict(root, [&] { return (WriteBytes(root + "/c.rb", "theirs\n"), true); },
                                   [&] { return Git(root, "rm -q c.rb"); });
         },
         "", false},
        {"a conflict of two renames", "ours.rb",
         [](const std::string& root, const std::string&) {
             // One file renamed two ways leaves three unmerged paths: c.rb with the base only,
             // ours.rb with our version only and theirs.rb with theirs only. The row acts on
             // ours.rb and must treat the other two as git does.
             return CommitFiles(root, {{"c.rb", "a file long enough\nto be seen as renamed\n"}, {"keep.rb", "k\n"}}) &&
                    StopOnConflict(root, [&] { return Git(root, "mv c.rb theirs.rb"); },
                                   [&] { return Git(root, "mv c.rb ours.rb"); });
         },
         "", false},
        {"a dot file", ".env",
         [](const std::string& root, const std::string&) {
             return CommitFiles(root, {{"keep.rb", "k\n"}}) && (WriteBytes(root + "/.env", "PASSWORD=x\n"), true);
         }},
        {"nested untracked folders", "a/b/c/d.rb",
         [](const std::string& root, const std::string&) {
             if (!CommitFiles(root, {{"keep.rb", "k\n"}}))
                 return false;
             MakeDirs(root + "/a/b/c");
             WriteBytes(root + "/a/b/c/d.rb", "d\n");
             // A second untracked file one level up: staging or committing the folder "a" rather
             // than the one path would take it too.
             WriteBytes(root + "/a/e.rb", "e\n");
             return true;
         }},
        {"an untracked repository inside", "sub/",
         [](const std::string& root, const std::string&) {
             // git does not look into a repository it does not track. Even with -uall it prints
             // the single entry "sub/", which is the path of this row.
             return CommitFiles(root, {{"keep.rb", "k\n"}}) && Init(root + "/sub") &&
                    CommitFiles(root + "/sub", {{"inner.rb", "i\n"}});
         },
         "", false},
        {"a tracked link replaced by a file", "ln",
         [](const std::string& root, const std::string&) {
             if (!CommitFiles(root, {{"a.rb", "a\n"}}) || symlink("a.rb", (root + "/ln").c_str()) != 0 ||
                 !Git(root, "add ln") || !Git(root, "commit -q -m link") || unlink((root + "/ln").c_str()) != 0)
                 return false;
             WriteBytes(root + "/ln", "a file now\n");
             return true;
         },
         "", false},
        {"a deletion staged", "a.rb",
         [](const std::string& root, const std::string&) {
             // a.rb is neither in the index nor on disk, so `git add` finds nothing to match and
             // fails; a revert has to bring back both the file and its entry.
             return CommitFiles(root, {{"a.rb", "a\n"}, {"keep.rb", "k\n"}}) && Git(root, "rm -q a.rb");
         }},
        {"a change staged, none on disk", "a.rb",
         [](const std::string& root, const std::string&) {
             if (!CommitFiles(root, {{"a.rb", "a\n"}}))
                 return false;
             // Disk and index agree, so the diff against the index is empty. A revert goes back to
             // HEAD and not to the index, so "staged" has to disappear from both.
             WriteBytes(root + "/a.rb", "staged\n");
             return Git(root, "add a.rb");
         }},
        {"a file marked intent to add", "new.rb",
         [](const std::string& root, const std::string&) {
             return CommitFiles(root, {{"a.rb", "a\n"}}) && (WriteBytes(root + "/new.rb", "new\n"), true) &&
                    Git(root, "add -N new.rb");
         },
         "", false}, // the pane offers no Diff for an added row
        {"a tracked link with core.symlinks off", "ln",
         [](const std::string& root, const std::string&) {
             // With the setting off git writes a link as a plain file holding the target, so a
             // revert leaves a regular file with the four bytes "a.rb", while the index still
             // records a link.
             if (!CommitFiles(root, {{"a.rb", "a\n"}}) || symlink("a.rb", (root + "/ln").c_str()) != 0 ||
                 !Git(root, "add ln") || !Git(root, "commit -q -m link") || !Git(root, "config core.symlinks false"))
                 return false;
             return unlink((root + "/ln").c_str()) == 0;
         }},
        {"a tracked file git ignores", "build.log",
         [](const std::string& root, const std::string&) {
             if (!CommitFiles(root, {{"build.log", "a\n"}}))
                 return false;
             // Ignore rules apply to untracked files only. build.log was tracked first, so it can
             // still be staged and committed although the pattern matches it.
             WriteBytes(root + "/.gitignore", "*.log\n");
             WriteBytes(root + "/build.log", "changed\n");
             return Git(root, "add .gitignore") && Git(root, "commit -q -m ignore");
         }},
        {"a folder whose name is not UTF-8", "\xFF d/a.rb",
         [](const std::string& root, const std::string&) {
             // The byte 0xFF cannot occur in UTF-8, so the path has to pass through the library as
             // raw bytes. The blank after \xFF also ends the escape; a "d" right behind it would
             // be read as another hex digit.
             return CommitFiles(root, {{"\xFF d/a.rb", "old\n"}}) && (WriteBytes(root + "/\xFF d/a.rb", "new\n"), true);
         }},
        {"an untracked case pair under core.ignorecase", "NOTES.rb",
         [](const std::string& root, const std::string&) {
             // Under this setting a lookup of NOTES.rb can find the entry notes.rb. Adding the new
             // name must not overwrite the tracked one, so git is again run with the setting off.
             return CommitFiles(root, {{"notes.rb", "lower\n"}}) && Git(root, "config core.ignorecase true") &&
                    (WriteBytes(root + "/NOTES.rb", "upper\n"), true);
         },
         "-c core.ignorecase=false "},
        {"line ends taken in by core.autocrlf input", "in.rb",
         [](const std::string& root, const std::string&) {
             // "input" converts one way only: Add stores "one\ntwo\n", and Revert writes the
             // blob's "one\n" without adding a CR.
             if (!CommitFiles(root, {{"in.rb", "one\n"}}) || !Git(root, "config core.autocrlf input"))
                 return false;
             WriteBytes(root + "/in.rb", "one\r\ntwo\r\n");
             return true;
         }},
        ChangedFile("*"),
        ChangedFile("[a]"),
        ChangedFile(":(literal)x"),
        ChangedFile("a\\b"),
        ChangedFile("tab\tname.rb"),
        ChangedFile("--"),
        ChangedFile("HEAD"),
        ChangedFile("a'quote.rb"),
        ChangedFile("-n"),
        ChangedFile(":(glob)*.rb"),
        ChangedFile(":(exclude)x"),
        ChangedFile("back\\slash\nand line.rb"),
        {"a file marked assume-unchanged, changed on disk", "a.rb",
         [](const std::string& root, const std::string&) {
             // The bit tells git not to compare the file with the disk, so the change is missing
             // from its listing. The commands still run on the path, to hold ours to the same
             // blindness.
             if (!CommitFiles(root, {{"a.rb", "a\n"}, {"b.rb", "b\n"}}) || !Git(root, "update-index --assume-unchanged a.rb"))
                 return false;
             WriteBytes(root + "/a.rb", "changed behind git\n");
             return true;
         }},
        {"a file marked skip-worktree, changed on disk", "a.rb",
         [](const std::string& root, const std::string&) {
             // This bit is the one sparse checkouts set on entries that are not meant to be on
             // disk; git trusts the entry and does not report the changed file.
             if (!CommitFiles(root, {{"a.rb", "a\n"}, {"b.rb", "b\n"}}) || !Git(root, "update-index --skip-worktree a.rb"))
                 return false;
             WriteBytes(root + "/a.rb", "changed behind git\n");
             return true;
         }},
        {"a file outside a sparse checkout's cone", "out/a.rb",
         [](const std::string& root, const std::string&) {
             // out/a.rb is tracked but off the disk, because the sparse checkout left it out. The
             // change in in/a.rb gives a wider command something to touch by mistake.
             return CommitFiles(root, {{"in/a.rb", "in\n"}, {"out/a.rb", "out\n"}, {"top.rb", "t\n"}}) &&
                    Git(root, "sparse-checkout set in") && (WriteBytes(root + "/in/a.rb", "in changed\n"), true);
         },
         "", false},
        {"a new file outside a sparse checkout's folders", "out/deep/new.rb",
         [](const std::string& root, const std::string&) {
             if (!SparseCone(root))
                 return false;
             // The sparse checkout took "out" off the disk, so the folder is made again by hand.
             // `git add` refuses a path outside the sparse folders even when the file exists, and
             // ours has to refuse it too.
             MakeDirs(root + "/out/deep");
             return WriteBytes(root + "/out/deep/new.rb", "new\n"), true;
         },
         "", false},
        {"a new file in a sparse checkout's folder", "in/deep/new.rb",
         [](const std::string& root, const std::string&) {
             if (!SparseCone(root))
                 return false;
             MakeDirs(root + "/in/deep");
             return WriteBytes(root + "/in/deep/new.rb", "new\n"), true;
         }},
        {"a new file beside a sparse checkout's folder", "mid/new.rb",
         [](const std::string& root, const std::string&) {
             // Unlike out/deep/new.rb this one is accepted: "mid" is the parent of a chosen
             // folder, and files directly in such a parent belong to the checkout.
             return SparseCone(root) && (WriteBytes(root + "/mid/new.rb", "new\n"), true);
         }},
        {"a file marked intent to add, then deleted", "new.rb",
         [](const std::string& root, const std::string&) {
             return CommitFiles(root, {{"a.rb", "a\n"}}) && (WriteBytes(root + "/new.rb", "new\n"), true) &&
                    Git(root, "add -N new.rb") && unlink((root + "/new.rb").c_str()) == 0;
         },
         "", false},
        {"a file taken out of the index, kept on disk", "a.rb",
         [](const std::string& root, const std::string&) {
             return CommitFiles(root, {{"a.rb", "a\n"}, {"b.rb", "b\n"}}) && Git(root, "rm -q --cached a.rb");
         },
         "", false},
        {"a file staged as a link", "a.rb",
         [](const std::string& root, const std::string&) {
             return CommitFiles(root, {{"a.rb", "a\n"}, {"b.rb", "b\n"}}) && unlink((root + "/a.rb").c_str()) == 0 &&
                    symlink("b.rb", (root + "/a.rb").c_str()) == 0 && Git(root, "add a.rb");
         },
         "", false},
        {"a link staged as a file", "ln",
         [](const std::string& root, const std::string&) {
             if (!CommitFiles(root, {{"a.rb", "a\n"}}) || symlink("a.rb", (root + "/ln").c_str()) != 0 ||
                 !Git(root, "add ln") || !Git(root, "commit -q -m link") || unlink((root + "/ln").c_str()) != 0)
                 return false;
             WriteBytes(root + "/ln", "a file now\n");
             return Git(root, "add ln");
         },
         "", false},
        {"an executable bit changed under core.fileMode false", "run.sh",
         [](const std::string& root, const std::string&) {
             // With fileMode off git ignores the execute bit on disk, so run.sh counts as
             // unchanged: nothing to list, stage or commit.
             return CommitFiles(root, {{"run.sh", "#!/bin/sh\n"}, {"b.rb", "b\n"}}) &&
                    Git(root, "config core.fileMode false") && chmod((root + "/run.sh").c_str(), 0755) == 0;
         }},
        {"an executable changed under core.fileMode false", "run.sh",
         [](const std::string& root, const std::string&) {
             // The committed mode is executable and the disk says plain. As fileMode is off,
             // staging the new text must keep the executable mode of the index entry and not take
             // the disk's.
             if (!CommitFiles(root, {{"run.sh", "#!/bin/sh\n"}}) || chmod((root + "/run.sh").c_str(), 0755) != 0 ||
                 !Git(root, "add run.sh") || !Git(root, "commit -q -m exec") || !Git(root, "config core.fileMode false"))
                 return false;
             WriteBytes(root + "/run.sh", "#!/bin/sh\necho changed\n");
             return chmod((root + "/run.sh").c_str(), 0644) == 0;
         }},
        {"text=auto over a file committed with CRLF", "win.txt",
         [](const std::string& root, const std::string&) {
             // For text=auto git leaves a file alone whose index version already holds CRLF. Add
             // must then store "one\r\nchanged\r\n" with its CRs, unlike in the rows above where
             // they are dropped.
             if (!CommitFiles(root, {{"win.txt", "one\r\ntwo\r\n"}}))
                 return false;
             WriteBytes(root + "/.gitattributes", "* text=auto\n");
             return Git(root, "add .gitattributes") && Git(root, "commit -q -m attributes") &&
                    (WriteBytes(root + "/win.txt", "one\r\nchanged\r\n"), true);
         }},
        {"a clean and smudge filter", "f.txt",
         [](const std::string& root, const std::string&) {
             if (!Git(root, "config filter.mark.clean 'sed s/^SMUDGED://'") ||
                 !Git(root, "config filter.mark.smudge 'sed s/^/SMUDGED:/'") ||
                 !CommitFiles(root, {{".gitattributes", "*.txt filter=mark\n"}, {"f.txt", "one\ntwo\n"}}))
                 return false;
             // git's clean command would turn this into "one\nchanged\n". Storing the bytes from
             // disk as they are would put the prefix into the repository, so ours refuses, naming
             // the filter.
             WriteBytes(root + "/f.txt", "SMUDGED:one\nSMUDGED:changed\n");
             return true;
         },
         "", false, nullptr, {}, "f.txt goes through the filter mark", "f.txt goes through the filter mark"},
        {"a working-tree-encoding attribute", "u.txt",
         [](const std::string& root, const std::string&) {
             if (!CommitFiles(root, {{".gitattributes", "*.txt text working-tree-encoding=UTF-16LE\n"}}))
                 return false;
             // The length is given because the text holds zero bytes, at the first of which a
             // plain C string would end. "one\n" is four characters of two bytes each, hence 8.
             WriteBytes(root + "/u.txt", std::string("o\0n\0e\0\n\0", 8));
             if (!Git(root, "add u.txt") || !Git(root, "commit -q -m utf16"))
                 return false;
             WriteBytes(root + "/u.txt", std::string("t\0w\0o\0\n\0", 8));
             return true;
         },
         "", false, nullptr, {}, "u.txt is kept in UTF-16LE on disk", "u.txt is kept in UTF-16LE on disk"},
        {"a .git folder set bare", "a.rb",
         [](const std::string& root, const std::string&) {
             // git answers commands that need a work tree with an error in a repository set bare,
             // although one lies right beside the .git folder. Ours has to fail likewise, and both
             // listings read "no listing".
             return CommitFiles(root, {{"a.rb", "a\n"}, {"b.rb", "b\n"}}) && Git(root, "config core.bare true") &&
                    (WriteBytes(root + "/a.rb", "changed\n"), true);
         }},
        {"a work tree named by core.worktree", "a.rb",
         [](const std::string& root, const std::string& out) {
             MakeDirs(out + "/tree");
             // git counts core.worktree from the .git folder: the first ".." is the root, the
             // second its parent, so this is out/tree. The a.rb in the root is then no longer the
             // work tree's file, and b.rb, which out/tree lacks, counts as deleted.
             if (!CommitFiles(root, {{"a.rb", "a\n"}, {"b.rb", "b\n"}}) || !Git(root, "config core.worktree ../../out/tree"))
                 return false;
             WriteBytes(out + "/tree/a.rb", "in the named work tree\n");
             return true;
         }},
        {"a detached HEAD", "a.rb",
         [](const std::string& root, const std::string&) {
             // No branch is checked out, so a commit has to move HEAD itself.
             return CommitFiles(root, {{"a.rb", "a\n"}, {"b.rb", "b\n"}}) && Git(root, "checkout -q --detach") &&
                    (WriteBytes(root + "/a.rb", "detached change\n"), true);
         }},
        {"a cherry-pick stopped on a conflict", "c.rb",
         [](const std::string& root, const std::string&) {
             if (!Diverged(root))
                 return false;
             Git(root, "cherry-pick theirs");
             return ReadBytes(root + "/.git/CHERRY_PICK_HEAD").size() > 0;
         },
         "", false},
        {"a revert stopped on a conflict", "c.rb",
         [](const std::string& root, const std::string&) {
             if (!Diverged(root))
                 return false;
             // Undoing "theirs" means going from its text back to "base", but c.rb holds "ours" on
             // master, so neither end fits and the revert stops.
             Git(root, "revert --no-edit theirs");
             return ReadBytes(root + "/.git/REVERT_HEAD").size() > 0;
         },
         "", false, nullptr, {}, "Committing is not possible because you have unmerged files: c.rb"},
        {"a revert stopped on a conflict, resolved and added", "c.rb",
         [](const std::string& root, const std::string&) {
             if (!Diverged(root, [&] { WriteBytes(root + "/keep.rb", "k ours\n"); }))
                 return false;
             Git(root, "revert --no-edit theirs");
             WriteBytes(root + "/c.rb", "resolved\n");
             // Adding the file ends the unmerged state while REVERT_HEAD stays. No reason is
             // expected for this row's commit, so it has to come out as git's own partial commit
             // does.
             return Git(root, "add c.rb") && ReadBytes(root + "/.git/REVERT_HEAD").size() > 0;
         },
         "", false},
        {"a rebase stopped on a conflict", "c.rb",
         [](const std::string& root, const std::string&) {
             if (!Diverged(root))
                 return false;
             // Replays master's commit on top of "theirs" and stops at c.rb, leaving HEAD detached
             // there with the rebase still open.
             Git(root, "rebase -q theirs");
             return RebaseStopped(root);
         },
         "", false, nullptr, {}, "Committing is not possible because you have unmerged files: c.rb"},
        {"a rebase stopped on a conflict, resolved", "c.rb",
         [](const std::string& root, const std::string&) {
             if (!Diverged(root, [&] { WriteBytes(root + "/keep.rb", "k ours\n"); }))
                 return false;
             Git(root, "rebase -q theirs");
             // Resolved on disk but not added: the index still holds the stages of c.rb, so a
             // commit is refused as in the row before.
             WriteBytes(root + "/c.rb", "resolved\n");
             return RebaseStopped(root);
         },
         "", false, nullptr, {}, "Committing is not possible because you have unmerged files: c.rb"},
        {"a work tree of its own (.git is a file)", "a.rb",
         [](const std::string& root, const std::string& out) {
             MakeDirs(out);
             testsupport::RemoveTree(root);
             // `worktree add` wants a folder that is missing or empty, so the one Init prepared is
             // removed first. git names its record after the last part of the path, here "repo",
             // which is the name the .git file below spells out.
             if (!Init(out + "/main") || !CommitFiles(out + "/main", {{"a.rb", "a\n"}, {"b.rb", "b\n"}}) ||
                 !Git(out + "/main", "worktree add -q --detach " + root))
                 return false;
             // Copies of the row must find their own repository.
             WriteBytes(root + "/.git", "gitdir: ../out/main/.git/worktrees/repo\n");
             // git itself wrote a.rb just now, not CommitFiles, so it has to be aged here for the
             // rewrite to get a time of its own.
             AgePath(root + "/a.rb");
             WriteBytes(root + "/a.rb", "changed in the work tree\n");
             return true;
         }},
        {"a repository kept outside through a .git file", "a.rb",
         [](const std::string& root, const std::string& out) {
             MakeDirs(out);
             testsupport::RemoveTree(root);
             MakeDirs(root);
             MakeDirs(out + "/kept");
             // The identity is set again because the configuration Init wrote went away with the
             // removed root.
             if (!Git(root, "init -q -b master --separate-git-dir ../out/kept/.git .") ||
                 !Git(root, "config user.name Tester") || !Git(root, "config user.email tester@example.com"))
                 return false;
             // Replaces the link git wrote by a relative one, so that each copy of the row leads
             // to its own out/kept and not back to the folder it was copied from.
             WriteBytes(root + "/.git", "gitdir: ../out/kept/.git\n");
             return CommitFiles(root, {{"a.rb", "a\n"}, {"b.rb", "b\n"}}) &&
                    (WriteBytes(root + "/a.rb", "changed\n"), true);
         }},
        {"a submodule moved to another commit", "sub",
         [](const std::string& root, const std::string& out) {
             if (!WithSubmodule(root, out))
                 return false;
             WriteBytes(root + "/sub/s.rb", "s2\n");
             // The submodule is a clone with a configuration of its own and does not take over the
             // superproject's user, so the identity is given on the command line.
             return Git(root + "/sub", "-c user.name=T -c user.email=t@e commit -q -am next");
         },
         "", true},
        {"a submodule with changes in its work tree", "sub",
         [](const std::string& root, const std::string& out) {
             if (!WithSubmodule(root, out))
                 return false;
             WriteBytes(root + "/sub/s.rb", "dirty\n");
             return true;
         },
         "", false},
        {"a submodule never initialised", "sub",
         [](const std::string& root, const std::string& out) {
             if (!WithSubmodule(root, out) || !Git(root, "submodule -q deinit -f sub"))
                 return false;
             // deinit empties the folder "sub" while its index entry stays. The change in a.rb is
             // there to show that a command on "sub" leaves other paths alone.
             WriteBytes(root + "/a.rb", "changed\n");
             return true;
         },
         "", true},
    };
    return scenarios;
}

// The row's path as the listing gives it: what the pane acts on.
bool Listed(const std::string& root, const std::string& path)
{
    std::vector<GitStatusEntry> entries;
    if (!ReadGitStatusEntries(root + "/", &entries))
        return false;
    for (const GitStatusEntry& entry : entries)
        if (entry.path == path)
            return true;
    return false;
}

// Each test builds its row, lets the library act on m_ours and git on m_git, and ends by comparing
// the two sides. The parameter is the row's index in Scenarios().
class GitAgainstGit : public ::testing::TestWithParam<size_t> {
protected:
    void SetUp() override
    {
        // The library has to be started before its options can be set, and the search paths have
        // to be set before Build opens a repository. Pointing all three levels at an empty folder
        // keeps the settings of the machine from changing the results.
        EnsureGitLibrary();
        for (int level : {GIT_CONFIG_LEVEL_SYSTEM, GIT_CONFIG_LEVEL_XDG, GIT_CONFIG_LEVEL_GLOBAL})
            git_libgit2_opts(GIT_OPT_SET_SEARCH_PATH, level, m_noConfig.path().c_str());
    }
    struct Side {
        TempDir dir;
        // `root` and `out` are computed from `dir`, so `dir` has to stay declared first. Both lie
        // in the same folder, which the "../out" links of the rows rely on.
        std::string root = dir.file("repo");
        std::string out = dir.file("out");
    };
    // Builds both sides, each a copy of the row's repository (built once
    // per row: git is slow to start); the library's handle on ours.
    void Build(const Scenario& scenario)
    {
        // Outlives the single test, as several tests use the same row. Nothing runs on the stored
        // side itself; each test works on two copies of it.
        static std::map<const Scenario*, std::unique_ptr<Side>> built;
        std::unique_ptr<Side>& original = built[&scenario];
        if (!original) {
            original = std::make_unique<Side>();
            ASSERT_TRUE(Init(original->root) && scenario.build(original->root, original->out));
        }
        for (Side* side : {&m_ours, &m_git}) {
            int code = -1;
            // Root and outside folder are copied in one command, because cp -a keeps hard links
            // only between files it copies together. It also keeps links, modes and the aged
            // times.
            RunCommand("cp -a '" + original->dir.path() + "/.' '" + side->dir.path() + "/'", &code);
            ASSERT_EQ(code, 0);
        }
        // A work tree of its own: its repository names the folder it serves.
        for (Side* side : {&m_ours, &m_git}) {
            const std::string link = ReadBytes(side->root + "/.git");
            if (link.compare(0, 8, "gitdir: ") == 0) {
                // Cuts off the 8 characters of "gitdir: " and the line end, 9 in all: "gitdir:
                // ../out/main/.git/worktrees/repo\n" becomes "../out/main/.git/worktrees/repo",
                // taken from the root.
                const std::string backLink = side->root + "/" + link.substr(8, link.size() - 9) + "/gitdir";
                // Only the record of an additional work tree has a gitdir file. A repository
                // merely kept elsewhere has none and is left as it is.
                if (!ReadBytes(backLink).empty())
                    WriteBytes(backLink, side->root + "/.git\n");
            }
        }
        ASSERT_EQ(git_repository_open(&m_repository, m_ours.root.c_str()), 0);
        // Written after the listing: a row stands for what it listed.
        if (scenario.afterListing) {
            // Proves that the listing holds the path before the later file appears; otherwise the
            // row would not test what its name says.
            ASSERT_TRUE(Listed(m_ours.root, scenario.path));
            for (Side* side : {&m_ours, &m_git})
                ASSERT_TRUE(scenario.afterListing(side->root));
        }
    }
    void TearDown() override
    {
        // Still null when Build stopped before it opened the repository.
        if (m_repository)
            git_repository_free(m_repository);
    }
    void ExpectSame(const std::string& what)
    {
        SCOPED_TRACE(what);
        EXPECT_EQ(Snapshot(m_ours.root), Snapshot(m_git.root));
        EXPECT_EQ(Snapshot(m_ours.out), Snapshot(m_git.out));
        // After the grep, each entry's mode, blob id, stage and path remain. The dropped lines
        // carry times, device and owner numbers, to which two separate copies cannot be held.
        EXPECT_EQ(GitOut(m_ours.root, "ls-files -s --debug | grep -v '^  \\(ctime\\|mtime\\|dev\\|uid\\|size\\)'"),
                  GitOut(m_git.root, "ls-files -s --debug | grep -v '^  \\(ctime\\|mtime\\|dev\\|uid\\|size\\)'"));
        EXPECT_EQ(GitOut(m_ours.root, "status --porcelain -uall"), GitOut(m_git.root, "status --porcelain -uall"));
    }

    TempDir m_noConfig;
    Side m_ours, m_git;
    git_repository* m_repository = nullptr;
};

// True when the row expects ours to refuse (and it did, with that reason).
bool ExpectRefused(const GitOperationResult& ours, const char* refusal)
{
    // The return value says whether the row is about a refusal, not whether the checks passed. The
    // caller then skips git's command either way and compares both sides as built.
    if (!refusal)
        return false;
    EXPECT_FALSE(ours.success);
    // Position 0 means the message begins with the reason; what follows it is left open.
    EXPECT_EQ(ours.message.find(refusal), 0u) << ours.message;
    return true;
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
    // again. `from` must not be empty, as an empty text is found at every position.
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// One shell word.
std::string Word(const std::string& text)
{
    std::string quoted = "'";
    // Within single quotes the shell treats only the quote itself specially, so it is closed,
    // escaped and opened again: a'quote.rb becomes 'a'\''quote.rb'. Backslashes, blanks and line
    // ends pass unchanged.
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The path as one shell word of a literal pathspec.
std::string Literal(const std::string& path)
{
    // Without the prefix git would read "*" or ":(glob)*.rb" as a pattern. Only the first prefix
    // counts, so a file really named ":(literal)x" is still found as ":(literal):(literal)x".
    return Word(":(literal)" + path);
}

} // namespace

TEST_P(GitAgainstGit, RevertRestoresThePathAsGitCheckoutDoes)
{
    const Scenario& scenario = Scenarios()[GetParam()];
    SCOPED_TRACE(std::string(scenario.name) + ": " + scenario.path);
    Build(scenario);
    const GitOperationResult ours = GitRevertFile(m_repository, scenario.path);
    if (ExpectRefused(ours, scenario.refusesWrites))
        return ExpectSame("revert refused");
    int code = -1;
    // Naming HEAD makes git reset both the index entry and the file; without it only the index
    // would be copied to disk and a staged change would survive.
    GitOut(m_git.root, std::string(scenario.gitConfig) + "checkout HEAD -- " + Literal(scenario.path), &code);
    // Both have to succeed or both fail. The comparison follows in either case, so a failing
    // revert may not leave behind anything that git's does not.
    EXPECT_EQ(ours.success, code == 0) << ours.message;
    ExpectSame("revert");
}

TEST_P(GitAgainstGit, AddStagesThePathAsGitAddDoes)
{
    const Scenario& scenario = Scenarios()[GetParam()];
    SCOPED_TRACE(std::string(scenario.name) + ": " + scenario.path);
    Build(scenario);
    const GitOperationResult ours = GitAddFile(m_repository, scenario.path);
    if (ExpectRefused(ours, scenario.refusesWrites))
        return ExpectSame("add refused");
    int code = -1;
    const std::string before = GitOut(m_git.root, "ls-files -s");
    GitOut(m_git.root, std::string(scenario.gitConfig) + "add -- " + Literal(scenario.path), &code);
    // Where git stages nothing and says nothing, ours says so.
    const bool nothing = code == 0 && GitOut(m_git.root, "ls-files -s") == before;
    // Ours may report failure where git quietly succeeds only if nothing was staged, and then only
    // with this message. If ours reports success instead, the other branch accepts it.
    if (nothing && !ours.success)
        EXPECT_EQ(ours.message, "Nothing was staged for " + scenario.path);
    else
        EXPECT_EQ(ours.success, code == 0) << ours.message;
    ExpectSame("add");
}

TEST_P(GitAgainstGit, DiffPrintsThePatchGitDiffPrints)
{
    const Scenario& scenario = Scenarios()[GetParam()];
    SCOPED_TRACE(std::string(scenario.name) + ": " + scenario.path);
    if (!scenario.diff)
        GTEST_SKIP() << "git prints a combined or type-change patch here";
    Build(scenario);
    // git's side below does not go through GitOut, which would turn the quoting of names off.
    const std::string ours = ToUtf8(GitDiffPath(m_repository, scenario.path));
    // git quotes names as the library does (core.quotepath's default).
    const std::string theirs = RunCommand("cd '" + m_git.root + "' && git " + scenario.gitConfig +
                                          "diff --no-color --no-ext-diff -- " + Literal(scenario.path) + " 2>/dev/null");
    // git ends a header name holding a blank with a tab; the library does not.
    EXPECT_EQ(ours, Replace(theirs, "\t\n", "\n"));
    // Printing a patch must not change anything, so both sides still have to agree on disk, index
    // and status.
    ExpectSame("diff");
}

namespace {

// `git status --porcelain -z -uall` as path -> the two letters (a rename
// keyed by its new path, its old path after a blank).
std::map<std::string, std::string> GitListing(const std::string& root, const std::string& config)
{
    int code = -1;
    const std::string out = RunCommand("cd '" + root + "' && git " + config + "status --porcelain -z -uall", &code);
    std::map<std::string, std::string> listed;
    // The empty path cannot be a real row, so two failed listings compare as equal, while a
    // failure on one side only shows up.
    if (code != 0)
        return {{"", "no listing"}};
    // With -z a record is two letters, a blank, the path and a zero byte, with no quoting, so
    // names with line ends come through whole.
    for (size_t at = 0; at + 3 < out.size();) {
        const size_t end = out.find('\0', at);
        if (end == std::string::npos)
            break;
        std::string letters = out.substr(at, 2);
        const std::string path = out.substr(at + 3, end - at - 3);
        at = end + 1;
        if (letters[0] == 'R' || letters[0] == 'C') {
            // A rename is followed by its old path as a field without letters: "RM b.rb", then
            // "a.rb", is stored under b.rb as "RM a.rb". Not skipping that field would read the
            // old path as the next record.
            const size_t old = out.find('\0', at);
            letters += " " + out.substr(at, old - at);
            at = old + 1;
        }
        // Every unmerged kind is one row "!".
        static const std::set<std::string> unmerged = {"DD", "AU", "UD", "UA", "DU", "AA", "UU"};
        // A path deleted in the index and back on disk is one row, "D?".
        if (letters == "??" && listed[path] == "D ")
            letters = "D?";
        listed[path] = unmerged.count(letters) ? "!" : letters;
    }
    return listed;
}

std::map<std::string, std::string> OurListing(const std::string& root)
{
    std::vector<GitStatusEntry> entries;
    std::map<std::string, std::string> listed;
    if (!ReadGitStatusEntries(root + "/", &entries))
        return {{"", "no listing"}};
    for (const GitStatusEntry& entry : entries) {
        // Puts our entries into the letters GitListing uses, so that the two maps compare
        // directly: unmerged and untracked rows have a status of their own, all others take the
        // first two characters of the line.
        std::string letters = entry.status == "!" ? "!" : entry.status == "?" ? "??" : ToUtf8(entry.line.substr(0, 2));
        if (!entry.oldPath.empty())
            letters += " " + entry.oldPath;
        // A map would silently swallow a path listed twice, so each insert is checked for being
        // the first.
        EXPECT_TRUE(listed.emplace(entry.path, letters).second) << "listed twice: " << entry.path;
    }
    return listed;
}

std::string Tree(const std::string& root)
{
    // Commit ids hold the time and would differ, so the tree is compared, together with the number
    // of ids on the parents line: the commit itself plus its parents, so 1 for a first commit, 2
    // for an ordinary one and 3 for a merge.
    return GitOut(root, "rev-parse -q --verify HEAD^{tree}") + GitOut(root, "rev-list --parents -n 1 HEAD | wc -w");
}

} // namespace

TEST_P(GitAgainstGit, StatusListsEveryPathAsGitStatusDoes)
{
    const Scenario& scenario = Scenarios()[GetParam()];
    SCOPED_TRACE(std::string(scenario.name) + ": " + scenario.path);
    Build(scenario);
    EXPECT_EQ(OurListing(m_ours.root), GitListing(m_git.root, scenario.gitConfig));
}

TEST_P(GitAgainstGit, CommitOfTheRowCommitsWhatGitCommitOnlyCommits)
{
    const Scenario& scenario = Scenarios()[GetParam()];
    SCOPED_TRACE(std::string(scenario.name) + ": " + scenario.path);
    Build(scenario);
    const std::vector<std::string> paths =
        scenario.commitPaths.empty() ? std::vector<std::string>{scenario.path} : scenario.commitPaths;
    const GitOperationResult ours = GitCommitPaths(m_repository, paths, "row");
    if (ExpectRefused(ours, scenario.refusesCommit)) {
        // A refused commit must not have moved HEAD on our side; git's side was not touched at
        // all.
        EXPECT_EQ(Tree(m_ours.root), Tree(m_git.root));
        return ExpectSame("commit refused");
    }
    // git commits a file it does not know once it is added.
    std::string literals;
    for (const std::string& path : paths)
        literals += " " + Literal(path);
    // The row stands for what was listed: git commits a file it does not
    // know once it is added, and a file listed as deleted as a deletion
    const std::string listed = GitListing(m_git.root, scenario.gitConfig)[scenario.path];
    // The index is not always root/.git/index: an additional work tree has its own in the main
    // repository. git's answer may be relative, so the root is put before it, and its line end is
    // cut off.
    std::string indexFile = GitOut(m_git.root, "rev-parse --git-path index");
    indexFile = (indexFile[0] == '/' ? "" : m_git.root + "/") + indexFile.substr(0, indexFile.size() - 1);
    // Kept from before any staging below. The copy lies in the git folder, which Snapshot does not
    // compare.
    RunCommand("cp '" + indexFile + "' '" + indexFile + ".before'");
    if (listed == "??")
        GitOut(m_git.root, std::string(scenario.gitConfig) + "add --" + literals);
    // (git alone would read it through a link on the way; these rows have
    // nothing else staged, so the index is the commit).
    const bool deleted = listed == " D";
    // update-index takes plain paths and no pathspecs, so the path is only quoted and gets no
    // ":(literal)".
    if (deleted)
        GitOut(m_git.root, "update-index --force-remove -- " + Word(scenario.path));
    int code = -1;
    // --only commits the named paths as they are on disk and leaves other staged changes staged,
    // which is what a commit of checked rows has to match. For a deletion the index prepared above
    // is committed as it is.
    GitOut(m_git.root, std::string(scenario.gitConfig) + "commit -q -m row" + (deleted ? "" : " --only --" + literals),
           &code);
    // A refused commit leaves the index as it was, staging above included.
    if (code != 0)
        RunCommand("cp '" + indexFile + ".before' '" + indexFile + "'");
    EXPECT_EQ(ours.success, code == 0) << ours.message;
    EXPECT_EQ(Tree(m_ours.root), Tree(m_git.root));
    // Whether an open merge was ended is not visible in the tree, so it is compared separately.
    EXPECT_EQ(wxFileExists(wxString::FromUTF8(m_ours.root + "/.git/MERGE_HEAD")),
              wxFileExists(wxString::FromUTF8(m_git.root + "/.git/MERGE_HEAD")));
    ExpectSame("commit");
}

// The range leaves out its end, so each row runs once in each of the tests above and a new row is
// covered without further work.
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
    // An absolute target is enough here, since this repository is not copied.
    ASSERT_EQ(symlink(out.c_str(), (root + "/linkdir").c_str()), 0);
    git_repository* raw = nullptr;
    ASSERT_EQ(git_repository_open(&raw, root.c_str()), 0);
    // Frees the repository even when an ASSERT leaves the test early, and, being declared after
    // `dir`, does so before the folder is removed.
    std::unique_ptr<git_repository, void (*)(git_repository*)> repository(raw, git_repository_free);
    const std::string before = GitOut(root, "ls-files -s");
    const std::string reason = "linkdir/secret.txt is beyond the symbolic link linkdir";

    EXPECT_EQ(GitBeyondLinkReason(repository.get(), "linkdir/secret.txt"), reason);
    // Only the folders above a path count: the link itself is an ordinary entry that can be
    // staged.
    EXPECT_EQ(GitBeyondLinkReason(repository.get(), "linkdir"), "");
    EXPECT_EQ(GitAddFile(repository.get(), "linkdir/secret.txt").message, reason);
    // A refusal alone is not enough; neither the file behind the link nor the index may have
    // changed, and the link has to be there still.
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
    // lstat again, so that a real folder is told from a link leading to one: S_ISDIR holds only
    // once the link has been replaced.
    ASSERT_EQ(lstat((root + "/linkdir").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(ReadBytes(root + "/linkdir/secret.txt"), "committed\n");
    EXPECT_EQ(ReadBytes(out + "/secret.txt"), "outside secret\n");
    // With the link gone, the same path has no reason against it any more.
    EXPECT_EQ(GitBeyondLinkReason(repository.get(), "linkdir/secret.txt"), "");
}

namespace {

// Two repositories stopped on the same merge conflict (c.rb), d.rb merged
// cleanly from the other branch.
struct MergeStopped {
    static std::string Files(const std::string& root)
    {
        // Leaves out the names that are there with or without a merge or may differ between the
        // two. The pattern matches whole names, so a forgotten index.lock would still show up, as
        // would MERGE_HEAD.
        return RunCommand("cd '" + root + "/.git' && ls -1 | grep -v '^\\(index\\|logs\\|objects\\|refs\\|ORIG_HEAD\\)$'");
    }
};

std::unique_ptr<git_repository, void (*)(git_repository*)> Open(const std::string& root)
{
    EnsureGitLibrary();
    git_repository* raw = nullptr;
    git_repository_open(&raw, root.c_str());
    // Null when opening failed; the deleter is then not called.
    return {raw, git_repository_free};
}

} // namespace

TEST(GitCommitAsGit, RefusedWhileFilesAreUnmergedNamingThem)
{
    TempDir dir;
    const std::string root = dir.file("repo");
    // Row 5 is "a conflict", stopped with c.rb unmerged and d.rb staged. It makes no use of its
    // second argument.
    ASSERT_TRUE(Init(root) && Scenarios()[5].build(root, std::string()));
    const std::string head = GitOut(root, "rev-parse HEAD"), index = GitOut(root, "ls-files -s");
    auto repository = Open(root);
    // The reason names c.rb whichever paths are chosen, even for d.rb alone: one unmerged file
    // blocks the commit of any other.
    for (const std::vector<std::string>& paths :
         std::vector<std::vector<std::string>>{{"c.rb", "d.rb"}, {"d.rb"}, {"c.rb"}}) {
        const GitOperationResult result = GitCommitPaths(repository.get(), paths, "merge");
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.message, "Committing is not possible because you have unmerged files: c.rb");
    }
    int code = 0;
    GitOut(root, "commit -m merge", &code);
    EXPECT_NE(code, 0); // git refuses as well
    // HEAD, all index stages and the open merge have to survive the four refused attempts.
    EXPECT_EQ(GitOut(root, "rev-parse HEAD"), head);
    EXPECT_EQ(GitOut(root, "ls-files -s"), index);
    EXPECT_TRUE(wxFileExists(wxString::FromUTF8(root + "/.git/MERGE_HEAD")));
}

TEST(GitCommitAsGit, ACommitEndingAMergeKeepsItsParentsAndEndsTheMergeAsGitDoes)
{
    TempDir dir;
    const std::string ours = dir.file("ours"), theirs = dir.file("git");
    // The two repositories are built separately, so their commit ids may differ by time; below,
    // only trees are compared between them.
    for (const std::string& root : {ours, theirs}) {
        ASSERT_TRUE(Init(root) && Scenarios()[5].build(root, std::string()));
        WriteBytes(root + "/c.rb", "resolved\n");
        // Adding c.rb replaces its stages by one entry. The merge stays open but has no unmerged
        // file left, so the next refusal has another reason.
        ASSERT_TRUE(Git(root, "add c.rb"));
        WriteBytes(root + "/.env", "PASSWORD=x\n"); // listed, left unchecked
    }
    auto repository = Open(ours);
    // A partial commit would drop what the merge staged: refused as git does.
    const GitOperationResult partial = GitCommitPaths(repository.get(), {"c.rb"}, "merge");
    EXPECT_FALSE(partial.success);
    EXPECT_EQ(partial.message.find("cannot do a partial commit during a merge"), 0u) << partial.message;
    int code = 0;
    GitOut(theirs, "commit -m merge -- c.rb", &code);
    EXPECT_NE(code, 0);

    // Together the two paths are all the merge has staged, so this is a whole commit and goes
    // through, matching git's commit without paths.
    const GitOperationResult result = GitCommitPaths(repository.get(), {"c.rb", "d.rb"}, "merge");
    ASSERT_TRUE(result.success) << result.message;
    ASSERT_TRUE(Git(theirs, "commit -q -m merge"));
    // The result, its first parent and its second. A commit that lost the merge would have no
    // second parent, and the last comparison would fail.
    for (const char* revision : {"HEAD^{tree}", "HEAD^1^{tree}", "HEAD^2^{tree}"})
        EXPECT_EQ(GitOut(ours, std::string("rev-parse ") + revision), GitOut(theirs, std::string("rev-parse ") + revision))
            << revision;
    // Checks the order of the parents as well: the merged branch has to come second.
    EXPECT_EQ(GitOut(ours, "rev-parse HEAD^2"), GitOut(ours, "rev-parse theirs"));
    EXPECT_EQ(MergeStopped::Files(ours), MergeStopped::Files(theirs));
    EXPECT_EQ(GitOut(ours, "status --porcelain -uall"), GitOut(theirs, "status --porcelain -uall"));
    // Also held to a fixed text, so that two sides that agree but both took .env in would not
    // pass.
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
    // The blank before M shows that the refused attempt did not stage b.rb either.
    EXPECT_EQ(GitOut(root, "status --porcelain"), " M b.rb\n");
    // The normal path still commits.
    EXPECT_TRUE(GitCommitPaths(repository.get(), {"b.rb"}, "b").success);
    // An empty format leaves only the file names, so this proves that the commit holds b.rb and
    // nothing else.
    EXPECT_EQ(GitOut(root, "show --name-only --format= HEAD"), "b.rb\n");
}
