// The hooks of the git pane's commit, push and pull against the git command
// itself: each row builds one repository (hooks included), copies it twice,
// runs the pane's function on one copy and `git` on the other, and compares
// what happened (refused or not, the commits' trees and messages, the index,
// the work tree) and what every hook saw (arguments, folder, GIT_*
// environment, standard input), in the order the hooks ran.
#include "helpers/git/GitHooks.h"
#include "helpers/git/GitLibrary.h"
#include "helpers/git/GitOperations.h"
#include "support/TestSupport.h"

#include <git2.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <regex>
#include <thread>

using testsupport::MakeDirs;
using testsupport::ReadBytes;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// Each value steers three places that must agree: the base repository BuildBase makes, the command
// line in the test's `commands` map and the pane's call in its switch. A value absent from the map
// makes `commands.at` throw.
enum class Action { CommitPaths, CommitAll, Push, Pull };

// Rows fill this by position, so a new field belongs at the end with a default. A row that sets a
// late field must spell out those before it: the work tree row passes "change a\n", nullptr,
// {"a.txt"} and 0 just to reach "wt".
struct Variant {
    const char* name;
    Action action;
    // Adds the row's hooks and changes to the repository at `root`.
    std::function<void(const std::string& root)> build;
    std::string message = "change a\n";
    const char* shown = nullptr; // a refusal must show this of the hook's output
    // Relative to the work tree, and used by CommitPaths alone. On git's side each one is put
    // between single quotes, so a path holding a single quote would break the command.
    std::vector<std::string> paths = {"a.txt"};
    // Waited for after the command on both sides (work a hook left running).
    int settleMs = 0;
    const char* work = "repo"; // the work tree the command runs in
};

// A folder both sides share: a hooks folder given by an absolute path or
// below the home folder, which the tests point at it.
const std::string& SharedFolder()
{
    // Made on the first call and kept until the process ends, so the hooks stay in place while
    // both sides run.
    static TempDir shared;
    // The static makes setenv run once, on the first call. A row that relies on "~" must therefore
    // call SharedFolder in its build step, which comes before either side's commit.
    static const bool home = setenv("HOME", (shared.path() + "/home").c_str(), 1) == 0;
    (void)home;
    return shared.path();
}

std::string Sh(const std::string& command, int* code = nullptr)
{
    // The redirection is added to the end of the text, so in a chain or pipeline it covers the
    // last command only. A failing command shows up as missing output or in `code`, not as an
    // error text.
    return RunCommand(command + " 2>/dev/null", code);
}

// The hook's standard lines, written to "log" beside the repository (a hook
// runs in the top of the work tree): who it is, its arguments, its folder,
// git's variables (GIT_EXEC_PATH aside: where git's own programs live is git's
// business, the hook finds `git` on its PATH either way), its input.
std::string Logger()
{
    // This only defines the function; the hook has to call it with its own arguments. The brackets
    // keep empty arguments and arguments with spaces apart, as in "== prepare-commit-msg
    // [.git/COMMIT_EDITMSG] [message]". The variables are sorted because `env` promises no order,
    // and `cat` reads the input to its end, so nothing is left for the hook's body.
    return "log_hook() {\n"
           "  { printf '== %s' \"$(basename \"$0\")\"; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; echo\n"
           "    echo \"cwd=$(pwd)\"\n"
           "    env | grep '^GIT_' | grep -v '^GIT_EXEC_PATH=' | LC_ALL=C sort\n"
           "    echo \"stdin=$(cat)\"\n"
           "  } >> ../log\n"
           "}\n";
}

// The log call comes before `body`, so a hook that goes on to fail has still left its entry. An
// empty body gives a hook that logs and passes. Rows call this after Hooks to replace one of the
// four.
void Hook(const std::string& folder, const std::string& name, const std::string& body,
          const std::string& shebang = "#!/bin/sh\n")
{
    MakeDirs(folder);
    const std::string file = folder + "/" + name;
    WriteBytes(file, shebang + Logger() + "log_hook \"$@\"\n" + body);
    // git skips a hook file that is not executable, so without this the rows would test nothing.
    chmod(file.c_str(), 0755);
}

// Only pre-commit takes a body; the other three log and pass. The log thus shows how far a commit
// got: after a failing pre-commit it holds no commit-msg entry.
void Hooks(const std::string& root, const std::string& preCommitBody = "")
{
    const std::string folder = root + "/.git/hooks";
    Hook(folder, "pre-commit", preCommitBody);
    for (const char* name : {"prepare-commit-msg", "commit-msg", "post-commit"})
        Hook(folder, name, "");
}

// Only the first command gets its `git` from here, so a caller that chains with && writes `git`
// again for the next ones, which run in the same folder. `code` starts at -1, so a run that
// reports no status counts as failed.
bool Git(const std::string& dir, const std::string& args)
{
    int code = -1;
    Sh("cd '" + dir + "' && git " + args, &code);
    return code == 0;
}

const std::vector<Variant>& Variants()
{
    // Built once; a test finds its row by index. The names become test names, so they must be
    // unique and made of letters, digits or underscores. The build functions do not run here but
    // in the test, on the original that is then copied.
    static const std::vector<Variant> rows = {
        {"AllFourHooksSeeWhatGitGivesThem", Action::CommitPaths,
         [](const std::string& root) { Hooks(root); }},
        {"CommitOfEverythingLocksTheIndexForTheHooks", Action::CommitAll,
         [](const std::string& root) { Hooks(root); }},
        {"FailingPreCommitRefusesAndShowsItsOutput", Action::CommitPaths,
         [](const std::string& root) {
             Hooks(root, "echo 'lint: a.txt has tabs' >&2\necho 'see the style guide'\nexit 3\n");
         },
         "change a\n", "lint: a.txt has tabs"},
        {"PreCommitThatStagesANewFileCommitsIt", Action::CommitAll,
         [](const std::string& root) {
             Hooks(root, "echo generated > gen.txt\ngit add gen.txt\n");
         }},
        {"PreCommitThatStagesIntoAPartialCommit", Action::CommitPaths,
         [](const std::string& root) {
             // For a commit of named paths git hands the hook a temporary index through
             // GIT_INDEX_FILE, so this `git add` lands there and not in the repository's own
             // index. The index and status parts of State tell the two apart.
             Hooks(root, "echo generated > gen.txt\ngit add gen.txt\n");
         }},
        {"PreCommitThatUnstagesAFile", Action::CommitAll,
         [](const std::string& root) {
             // Committing everything stages b.txt first, then the hook puts HEAD's version back
             // into the index. The commit keeps only the change to a.txt, and b.txt stays modified
             // in the work tree.
             Hooks(root, "git reset -q -- b.txt\n");
             WriteBytes(root + "/b.txt", "bee changed\n");
         }},
        {"PreCommitThatChangesOnlyTheWorkTree", Action::CommitPaths,
         [](const std::string& root) { Hooks(root, "echo formatted > a.txt\n"); }},
        {"CommitMsgThatEmptiesTheMessageAborts", Action::CommitPaths,
         [](const std::string& root) {
             Hooks(root);
             // The hook itself exits with 0, so the refusal has to come from the message being
             // empty when it is read back.
             Hook(root + "/.git/hooks", "commit-msg", ": > \"$1\"\n");
         }},
        {"PrepareCommitMsgAddsATicket", Action::CommitPaths,
         [](const std::string& root) {
             Hooks(root);
             // The `mv` puts a new file in the old one's place, so the message must be read again
             // by its path after the hook. The blanks after the ticket and the empty lines at the
             // end are there for the whitespace cleanup to strip.
             Hook(root + "/.git/hooks", "prepare-commit-msg",
                  "printf '%s\\n\\nTicket: PRJ-42   \\n\\n\\n' \"$(cat \"$1\")\" > \"$1.new\" && mv \"$1.new\" \"$1\"\n");
         }},
        {"MessageWithCommentLinesAndBlanks", Action::CommitPaths,
         [](const std::string& root) { Hooks(root); },
         "\n\n  subject   \n\n\n# not a comment for -m\nbody\t \n\n"},
        {"FailingCommitMsgRefusesWithItsOutput", Action::CommitPaths,
         [](const std::string& root) {
             Hooks(root);
             Hook(root + "/.git/hooks", "commit-msg", "echo 'message must name a ticket'\nexit 1\n");
         },
         "change a\n", "message must name a ticket"},
        {"FailingPostCommitLeavesTheCommit", Action::CommitPaths,
         [](const std::string& root) {
             Hooks(root);
             // post-commit runs once the commit exists, so its status 9 can no longer undo it and
             // git still reports success.
             Hook(root + "/.git/hooks", "post-commit", "echo post failed\nexit 9\n");
         }},
        {"HookWithoutShebangRunsThroughTheShell", Action::CommitPaths,
         [](const std::string& root) {
             Hooks(root);
             // With no #! line the kernel refuses to execute the file, and git then hands it to
             // `sh`. Status 4 and the printed text prove that the body ran.
             Hook(root + "/.git/hooks", "pre-commit", "echo no shebang; exit 4\n", "");
         },
         "change a\n", "no shebang"},
        {"HookInPython", Action::CommitPaths,
         [](const std::string& root) {
             Hooks(root);
             const std::string file = root + "/.git/hooks/pre-commit";
             // Logger is shell code, so this hook writes its own line, with "?" when
             // GIT_INDEX_FILE is not set. No chmod follows: the file relies on the mode Hooks gave
             // it.
             WriteBytes(file, "#!/usr/bin/env python3\nimport os, sys\nwith open('../log', 'a') as f:\n    f.write('python ' + os.getcwd() + ' ' + "
                                  "os.environ.get('GIT_INDEX_FILE', '?') + '\\n')\nprint('py says no')\nsys.exit(1)\n");
         },
         "change a\n", "py says no"},
        {"HookWithCrlfShebangCannotRun", Action::CommitPaths,
         [](const std::string& root) {
             Hooks(root);
             const std::string file = root + "/.git/hooks/pre-commit";
             // The kernel reads the interpreter's name up to the newline, carriage return
             // included, and finds no such program. The file exists and is executable, so it
             // counts as a hook and yet cannot be started.
             WriteBytes(file, "#!/bin/sh\r\nexit 0\r\n");
         }},
        {"HookThatIsAFolderCannotRun", Action::CommitPaths,
         [](const std::string& root) {
             Hooks(root);
             const std::string file = root + "/.git/hooks/pre-commit";
             // Hooks has left a regular file of this name, which must go before a folder can take
             // its place. A folder passes the check for the executable bit but cannot be executed,
             // unlike a missing hook, which is skipped.
             unlink(file.c_str());
             MakeDirs(file);
         }},
        {"DanglingLinkIsNoHook", Action::CommitPaths,
         [](const std::string& root) {
             Hooks(root);
             const std::string file = root + "/.git/hooks/pre-commit";
             unlink(file.c_str());
             // The target is looked up from .git/hooks, where no such file exists. The link itself
             // is there, so a check that does not follow links would take it for a hook.
             symlink("missing-hook", file.c_str());
         }},
        {"NotExecutableIsNoHook", Action::CommitPaths,
         [](const std::string& root) {
             Hooks(root, "exit 1\n");
             // The body exits with 1, so a commit that succeeds proves the hook was skipped.
             chmod((root + "/.git/hooks/pre-commit").c_str(), 0644);
         }},
        {"HooksPathRelativeToTheTop", Action::CommitPaths,
         [](const std::string& root) {
             Hook(root + "/tools/hooks", "pre-commit", "echo relative hooks path; exit 1\n");
             Hooks(root); // the default folder is not used then
             Git(root, "config core.hooksPath tools/hooks");
         },
         "change a\n", "relative hooks path"},
        {"HuskyLayoutWithItsHelper", Action::CommitPaths,
         [](const std::string& root) {
             // .husky/_/<hook> runs the helper `h`, which runs .husky/<hook> with sh -e.
             MakeDirs(root + "/.husky/_");
             // The hook files source this helper, so "$0" is still the hook's own path and `exit`
             // ends the hook. For .husky/_/commit-msg, n is "commit-msg" and the two dirname calls
             // leave ".husky", which makes s ".husky/commit-msg".
             WriteBytes(root + "/.husky/_/h",
                        "#!/usr/bin/env sh\nn=$(basename \"$0\")\ns=$(dirname \"$(dirname \"$0\")\")/$n\n"
                        "[ ! -f \"$s\" ] && exit 0\nsh -e \"$s\" \"$@\"\nc=$?\n"
                        "[ $c != 0 ] && echo \"husky - $n script failed (code $c)\"\nexit $c\n");
             WriteBytes(root + "/.husky/_/pre-commit", "#!/usr/bin/env sh\n. \"$(dirname \"$0\")/h\"\n");
             WriteBytes(root + "/.husky/_/commit-msg", "#!/usr/bin/env sh\n. \"$(dirname \"$0\")/h\"\n");
             chmod((root + "/.husky/_/pre-commit").c_str(), 0755);
             chmod((root + "/.husky/_/commit-msg").c_str(), 0755);
             // Neither a #! line nor the executable bit is needed here, as the helper passes the
             // file to `sh -e`.
             WriteBytes(root + "/.husky/pre-commit", Logger() + "log_hook \"$@\"\necho husky pre-commit\n");
             // The row's message is "change a", so grep finds no "ticket" and the commit is
             // refused after pre-commit has already logged its run.
             WriteBytes(root + "/.husky/commit-msg",
                        Logger() + "log_hook \"$@\"\ngrep -q ticket \"$1\" || { echo 'needs a ticket'; exit 1; }\n");
             Git(root, "config core.hooksPath .husky/_");
         },
         "change a\n", "needs a ticket"},
        {"BackgroundChildOfAHookGoesOnAsUnderGit", Action::CommitPaths,
         [](const std::string& root) {
             Hooks(root);
             // The subshell outlives the hook and writes its line after 2 seconds. The row's 3500
             // ms leave 1.5 seconds to spare before the logs are compared.
             Hook(root + "/.git/hooks", "post-commit",
                  "(sleep 2; echo late >> ../log) &\n");
         },
         "change a\n", nullptr, {"a.txt"}, 3500},
        {"HookThatPrintsAMegabyteAndPasses", Action::CommitPaths,
         [](const std::string& root) { Hooks(root, "head -c 1048576 /dev/zero | tr '\\0' x\n"); }},
        {"HookThatPrintsAMegabyteAndFailsShowsItsLastLines", Action::CommitPaths,
         [](const std::string& root) {
             // 1048576 bytes are far more than a pipe holds, so the hook blocks unless its output
             // is read while it runs. The first `echo` ends the long line, so that the last words
             // stand on their own.
             Hooks(root, "head -c 1048576 /dev/zero | tr '\\0' x\necho; echo 'the last word'\nexit 1\n");
         },
         "change a\n", "the last word"},
        {"HooksPathAbsolute", Action::CommitPaths,
         [](const std::string& root) {
             Hooks(root);
             // This folder lies outside the copies, so both sides run the same file and the
             // configured path stays valid after copying. The default hooks all pass, so running
             // those instead would show as a commit that went through.
             Hook(SharedFolder() + "/absolute", "commit-msg", "echo absolute hooks path; exit 1\n");
             Git(root, "config core.hooksPath '" + SharedFolder() + "/absolute'");
         },
         "change a\n", "absolute hooks path"},
        {"HooksPathBelowHome", Action::CommitPaths,
         [](const std::string& root) {
             Hooks(root);
             Hook(SharedFolder() + "/home/hooks", "pre-commit", "echo home hooks path; exit 1\n");
             // The single quotes keep the shell from expanding "~". The setting holds it
             // literally, and whoever reads the setting has to resolve it against HOME.
             Git(root, "config core.hooksPath '~/hooks'");
         },
         "change a\n", "home hooks path"},
        {"WorktreeRunsTheCommonFoldersHooks", Action::CommitPaths,
         [](const std::string& root) {
             Hooks(root, "echo worktree pre-commit\n");
             // In a linked work tree .git is a file and the hooks stay in the main repository's
             // folder. "wt" lies beside "repo", so "../log" is the same file from either.
             Git(root, "worktree add -q ../wt -b side");
             WriteBytes(root + "/../wt/a.txt", "worktree change\n");
         },
         "change a\n", nullptr, {"a.txt"}, 0, "wt"},
        {"PullWhenUpToDateRunsNoHook", Action::Pull,
         [](const std::string& root) {
             // This takes in the commit that BuildBase left on the remote. The hook is installed
             // only afterwards, so an entry in the log could come only from the pull under test.
             Git(root, "pull -q");
             Hook(root + "/.git/hooks", "post-merge", "");
         }},
        {"PrePushThatReadsPartOfItsInput", Action::Push,
         [](const std::string& root) {
             MakeDirs(root + "/.git/hooks");
             // Written without Logger, whose `cat` would read all the input. The line starts with
             // "refs/heads/master", so the 5 bytes are "refs/" and the remote's name and address
             // follow. The hook may exit before its input is fully written, and that broken pipe
             // must not count as a failed hook.
             WriteBytes(root + "/.git/hooks/pre-push", "#!/bin/sh\nhead -c 5 > ../log\necho \" $*\" >> ../log\n");
             chmod((root + "/.git/hooks/pre-push").c_str(), 0755);
         }},
        {"PrePushSeesTheRefsOnItsInput", Action::Push,
         [](const std::string& root) { Hook(root + "/.git/hooks", "pre-push", ""); }},
        {"FailingPrePushSendsNothing", Action::Push,
         [](const std::string& root) {
             Hook(root + "/.git/hooks", "pre-push", "echo 'tests fail, not pushing'\nexit 1\n");
         },
         "change a\n", "tests fail, not pushing"},
        {"PostMergeAfterAFastForward", Action::Pull,
         [](const std::string& root) { Hook(root + "/.git/hooks", "post-merge", ""); }},
    };
    return rows;
}

// The repository of every row: two commits, a.txt changed in the work tree,
// a bare "origin" one commit behind (for a push) or ahead (for a pull).
void BuildBase(const std::string& dir, Action action)
{
    const std::string root = dir + "/repo";
    MakeDirs(root);
    // The identity is stored in the repository itself, so it travels with the copies and commits
    // work without any user settings.
    ASSERT_TRUE(Git(root, "init -q -b master . && git config user.name Tester && git config user.email t@example.com"));
    WriteBytes(root + "/a.txt", "one\n");
    WriteBytes(root + "/b.txt", "bee\n");
    ASSERT_TRUE(Git(root, "add -A && git commit -qm first"));
    ASSERT_TRUE(Git(dir, "init -q --bare -b master remote.git"));
    ASSERT_TRUE(Git(root, "remote add origin '" + dir + "/remote.git' && git push -q origin master"));
    if (action == Action::Push) {
        // Committed after the push above, so the remote lacks exactly this commit.
        WriteBytes(root + "/b.txt", "bee two\n");
        ASSERT_TRUE(Git(root, "commit -qam second"));
    } else if (action == Action::Pull) {
        // The other clone adds c.txt and leaves a.txt alone, so the pull can fast-forward although
        // a.txt has uncommitted changes.
        ASSERT_TRUE(Git(dir, "clone -q remote.git other && cd other && git config user.name O && "
                             "git config user.email o@example.com && echo theirs > c.txt && git add c.txt && "
                             "git commit -qm theirs && git push -q origin master"));
        // The upstream lets a plain `git pull` know what to merge, and pull.rebase false keeps it
        // from rebasing, which git refuses with uncommitted changes.
        ASSERT_TRUE(Git(root, "config pull.rebase false && git fetch -q && git branch -q -u origin/master"));
    }
    // Has to come last: before the `commit -qam` of the push case, the change would be committed
    // with it.
    WriteBytes(root + "/a.txt", "two\n");
}

class GitHooksAgainstGit : public ::testing::TestWithParam<size_t> {
protected:
    void SetUp() override
    {
        // The search paths are settings of the whole process and need the library initialised
        // first. Pointing them at an empty folder keeps the machine's own git settings out of the
        // pane's side. Each test has its own folder, so this is repeated for every row.
        EnsureGitLibrary();
        for (int level : {GIT_CONFIG_LEVEL_SYSTEM, GIT_CONFIG_LEVEL_XDG, GIT_CONFIG_LEVEL_GLOBAL})
            git_libgit2_opts(GIT_OPT_SET_SEARCH_PATH, level, m_noConfig.path().c_str());
    }
    // What a side ended with, its own folder written as DIR.
    std::string State(const std::string& dir, const std::string& work)
    {
        const std::string root = dir + "/" + work;
        std::string state = "log:\n" + ReadBytes(dir + "/log");
        // Commit ids depend on the time of the commit, so they would differ between the sides.
        // Trees and messages are compared instead, and sed turns the parent's id, such as "
        // 1a2b3c4|", into " parent|".
        state += "commits:\n" + Sh("cd '" + root + "' && git log --format='%T %p|%B|' HEAD | sed 's/ [0-9a-f]*|/ parent|/'");
        state += "origin:\n" + Sh("git --git-dir='" + dir + "/remote.git' log --format='%T %s' master");
        state += "index:\n" + Sh("cd '" + root + "' && git ls-files -s");
        state += "status:\n" + Sh("cd '" + root + "' && git status --porcelain -uall");
        state += "tree:\n" + Sh("cd '" + root + "' && find . -path ./.git -prune -o -type f -print | LC_ALL=C sort | "
                                "xargs -d '\\n' md5sum");
        // Names that do not exist only cause an error text, which Sh drops, so this part lists
        // just the lock files, temporary indexes or unfinished merges left behind.
        state += "pending:\n" + Sh("cd '" + root + "/.git' && ls -d index.lock next-index-* MERGE_HEAD");
        state = std::regex_replace(state, std::regex(dir), "DIR");
        // The time in GIT_AUTHOR_DATE differs by run: "@1700000000 +0000" becomes "@TIME +0000",
        // so the time zone is still compared.
        state = std::regex_replace(state, std::regex("@[0-9]+ "), "@TIME ");
        return std::regex_replace(state, std::regex("next-index-[0-9]+"), "next-index-PID");
    }

    TempDir m_noConfig;
};

TEST_P(GitHooksAgainstGit, EndsAsGitEndsAndEveryHookSeesWhatGitShowsIt)
{
    const Variant& row = Variants()[GetParam()];
    SCOPED_TRACE(row.name);
    TempDir original, ours, theirs;
    BuildBase(original.path(), row.action);
    row.build(original.path() + "/repo");
    // Without its own remote address each side would push to and pull from the original's remote,
    // and the second run would meet what the first had done. The commits are copied, not made
    // again, so both sides start with the same ids.
    for (const TempDir* side : {&ours, &theirs})
        ASSERT_EQ(RunCommand("cp -a '" + original.path() + "/.' '" + side->path() + "/' && "
                             "cd '" + side->path() + "' && git -C repo remote set-url origin '" + side->path() +
                             "/remote.git'"),
                  "");
    // A linked work tree and its repository name each other by absolute paths.
    for (const TempDir* side : {&ours, &theirs})
        RunCommand("cd '" + side->path() + "' && for f in wt/.git repo/.git/worktrees/wt/gitdir; do [ -f \"$f\" ] && "
                   "sed -i 's#" + original.path() + "#" + side->path() + "#' \"$f\"; done; true");
    // The message and paths go to git through files: no quoting in between.
    const std::string messageFile = theirs.file("message");
    WriteBytes(messageFile, row.message);
    std::string paths;
    for (const std::string& path : row.paths)
        paths += " '" + path + "'";
    // The whitespace cleanup trims blanks but keeps lines that start with "#". The entry for
    // everything runs `add -A` first because `-a` alone leaves out untracked files.
    const std::map<Action, std::string> commands = {
        {Action::CommitPaths, "commit -q -F '" + messageFile + "' --cleanup=whitespace --" + paths},
        {Action::CommitAll, "add -A && git commit -q -a -F '" + messageFile + "' --cleanup=whitespace"},
        {Action::Push, "push -q origin master:master"},
        {Action::Pull, "pull"}};
    int code = -1;
    Sh("cd '" + theirs.path() + "/" + row.work + "' && git " + commands.at(row.action) + " </dev/null", &code);
    const bool gitDid = code == 0;

    git_repository* repository = nullptr;
    ASSERT_EQ(git_repository_open(&repository, (ours.path() + "/" + row.work).c_str()), 0);
    GitOperationResult result;
    switch (row.action) {
    case Action::CommitPaths:
        result = GitCommitPaths(repository, row.paths, wxString::FromUTF8(row.message));
        break;
    case Action::CommitAll:
        result = GitCommit(repository, wxArrayString(), wxString::FromUTF8(row.message));
        break;
    case Action::Push:
        result = GitPush(repository);
        break;
    case Action::Pull:
        result = GitPull(repository);
        break;
    }
    git_repository_free(repository);
    // One wait serves both sides: git's command ran first, so whatever its hook left running has
    // had at least as long.
    if (row.settleMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(row.settleMs));

    // The expectation is what git did in this run, not a value in the row.
    EXPECT_EQ(result.success, gitDid) << result.message;
    if (row.shown) {
        EXPECT_NE(result.message.find(row.shown), std::string::npos) << result.message;
    }
    EXPECT_EQ(State(ours.path(), row.work), State(theirs.path(), row.work));
}

// This runs while the program's statics are being set up, which works because Variants() builds
// its table on first use.
INSTANTIATE_TEST_SUITE_P(Rows, GitHooksAgainstGit, ::testing::Range<size_t>(0, Variants().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return Variants()[info.param].name; });

} // namespace
