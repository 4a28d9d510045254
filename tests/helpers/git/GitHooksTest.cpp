// The pane's commit, push and pull run the repository's hooks as the git
// command does. Each row is played twice on copies of the same repository:
// once by git itself, once by the pane's function. Every hook leaves a mark
// of its arguments, folder, GIT_* environment, standard input and message
// file; the marks, the resulting HEAD, its message and the index must be
// git's.
#include "helpers/git/GitHooks.h"
#include "helpers/git/GitLibrary.h"
#include "helpers/git/GitOperations.h"
#include "support/TestSupport.h"

#include <git2.h>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using testsupport::MakeDirs;
using testsupport::ReadBytes;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

std::string GitOut(const std::string& dir, const std::string& args, int* code = nullptr)
{
    return RunCommand("cd '" + dir + "' && git -c core.quotepath=off " + args + " 2>/dev/null", code);
}

// git as a user types it: no setting of ours reaches its hooks' environment.
void PlainGit(const std::string& dir, const std::string& args, int* code)
{
    RunCommand("cd '" + dir + "' && git " + args + " >/dev/null 2>&1", code);
}

bool Git(const std::string& dir, const std::string& args)
{
    return testsupport::RunGit(dir, args);
}

std::unique_ptr<git_repository, void (*)(git_repository*)> Open(const std::string& root)
{
    EnsureGitLibrary();
    git_repository* raw = nullptr;
    git_repository_open(&raw, root.c_str());
    return {raw, git_repository_free};
}

// A hook that notes how it was run in "../marks" (beside the work tree: a
// hook run elsewhere leaves no mark there), then does `action`. git's own
// program folder (GIT_EXEC_PATH) and pull's reflog note are git's
// internals, not what a hook is handed.
std::string MarkingHook(const std::string& name, const std::string& action, bool shebang = true)
{
    return std::string(shebang ? "#!/bin/sh\n" : "") + "{ echo \"== " + name +
           " $*\"; pwd; env | grep '^GIT_' | grep -v -e '^GIT_EXEC_PATH=' -e '^GIT_REFLOG_ACTION=' | sort; "
           "echo '-- stdin'; cat; if [ -f \"$1\" ]; then echo '-- file'; cat \"$1\"; fi; } >> ../marks\n" +
           action + "\n";
}

// The marks with what differs between the two copies by nature: their
// folder, git's process id in its scratch index name, the clock.
std::string Normalized(std::string text, const std::string& top)
{
    for (size_t at = text.find(top); at != std::string::npos; at = text.find(top, at))
        text.replace(at, top.size(), "TOP");
    text = std::regex_replace(text, std::regex("next-index-[0-9]+\\.lock"), "next-index-PID.lock");
    return std::regex_replace(text, std::regex("GIT_AUTHOR_DATE=@[0-9]+ "), "GIT_AUTHOR_DATE=@T ");
}

struct Hook {
    std::string path;   // relative to the work tree
    std::string action; // shell lines run after the mark
    mode_t mode = 0755;
    std::string linkTo; // non-empty: `path` is a symbolic link to this file of the work tree, which holds the hook
    bool shebang = true;
    bool folder = false;   // a folder of that name instead
    bool dangling = false; // the link's file is removed
};

struct CommitRow {
    const char* name;
    std::vector<Hook> hooks;
    const char* hooksPath; // core.hooksPath, or null
    bool everything;       // the whole index with every change (`git commit -a`), else `--only a.rb`
    bool committed;        // what git does, said here too so both sides cannot be wrong together
    const char* shown;     // a refusal shows this (the hook's output), or null
};

// One side of a row: a repository with a.rb and b.rb committed, the hooks
// in place, a.rb changed and b.rb changed and staged.
void PrepareSide(const std::string& root, const CommitRow& row)
{
    MakeDirs(root);
    ASSERT_TRUE(Git(root, "init -q -b master .") && Git(root, "config user.name Tester") &&
                Git(root, "config user.email tester@example.com"));
    WriteBytes(root + "/a.rb", "a\n");
    WriteBytes(root + "/b.rb", "b\n");
    ASSERT_TRUE(Git(root, "add -A") && Git(root, "commit -q -m base"));
    if (row.hooksPath)
        ASSERT_TRUE(Git(root, std::string("config core.hooksPath ") + row.hooksPath));
    for (const Hook& hook : row.hooks) {
        const std::string name = hook.path.substr(hook.path.rfind('/') + 1);
        const std::string file = root + "/" + (hook.linkTo.empty() ? hook.path : hook.linkTo);
        if (hook.folder) {
            MakeDirs(file);
            continue;
        }
        MakeDirs(file.substr(0, file.rfind('/')));
        WriteBytes(file, MarkingHook(name, hook.action, hook.shebang));
        ASSERT_EQ(chmod(file.c_str(), hook.mode), 0);
        if (!hook.linkTo.empty()) {
            const std::string link = root + "/" + hook.path;
            MakeDirs(link.substr(0, link.rfind('/')));
            ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
            if (hook.dangling)
                ASSERT_EQ(unlink(file.c_str()), 0);
        }
    }
    WriteBytes(root + "/a.rb", "a\nchanged\n");
    WriteBytes(root + "/b.rb", "b\nstaged\n");
    ASSERT_TRUE(Git(root, "add b.rb"));
}

std::string HeadState(const std::string& root)
{
    return GitOut(root, "rev-parse HEAD^{tree}") + GitOut(root, "log -1 --format=%B HEAD") +
           GitOut(root, "rev-list --count HEAD");
}

} // namespace

TEST(GitHooksAsGit, ACommitRunsTheHooksGitRunsAndEndsAsGitDoes)
{
    const std::string fail = "echo lint failed: a.rb is not formatted; exit 1";
    const CommitRow rows[] = {
        {"no hooks", {}, nullptr, false, true, nullptr},
        {"pre-commit passes", {{".git/hooks/pre-commit", "echo checked"}}, nullptr, false, true, nullptr},
        {"pre-commit fails", {{".git/hooks/pre-commit", fail}}, nullptr, false, false, "lint failed: a.rb"},
        {"pre-commit formats and stages a.rb",
         {{".git/hooks/pre-commit", "echo formatted >> a.rb; git add a.rb"}}, nullptr, false, true, nullptr},
        {"pre-commit stages a file that was not listed",
         {{".git/hooks/pre-commit", "echo new > made.rb; git add made.rb"}}, nullptr, false, true, nullptr},
        {"prepare-commit-msg adds a line", {{".git/hooks/prepare-commit-msg", "echo 'prepared' >> \"$1\""}}, nullptr,
         false, true, nullptr},
        {"commit-msg rewrites the message",
         {{".git/hooks/commit-msg", "printf 'rewritten: %s\\n' \"$(head -1 \"$1\")\" > \"$1\""}}, nullptr, false,
         true, nullptr},
        {"commit-msg fails", {{".git/hooks/commit-msg", "echo message needs a ticket >&2; exit 3"}}, nullptr, false,
         false, "message needs a ticket"},
        {"commit-msg empties the message", {{".git/hooks/commit-msg", ": > \"$1\""}}, nullptr, false, false,
         "empty commit message"},
        {"every hook, in git's order",
         {{".git/hooks/pre-commit", "true"},
          {".git/hooks/prepare-commit-msg", "true"},
          {".git/hooks/commit-msg", "true"},
          {".git/hooks/post-commit", "true"}},
         nullptr, false, true, nullptr},
        {"post-commit fails: the commit stands", {{".git/hooks/post-commit", "echo late; exit 1"}}, nullptr, false,
         true, nullptr},
        {"a pre-commit that is not executable is skipped", {{".git/hooks/pre-commit", fail, 0644}}, nullptr, false,
         true, nullptr},
        {"a sample hook is skipped", {{".git/hooks/pre-commit.sample", fail}}, nullptr, false, true, nullptr},
        {"a hook git runs on a push, not a commit", {{".git/hooks/pre-push", fail}}, nullptr, false, true, nullptr},
        {"husky: core.hooksPath relative",
         {{".husky/pre-commit", "echo husky ran"}, {".git/hooks/pre-commit", fail}}, ".husky", false, true, nullptr},
        {"husky's pre-commit fails", {{".husky/pre-commit", fail}}, ".husky", false, false, "lint failed: a.rb"},
        {"a post-commit in core.hooksPath", {{"hooks-here/post-commit", "true"}}, "hooks-here", false, true, nullptr},
        {"a hook beside core.hooksPath is not run", {{".git/hooks/pre-commit", fail}}, "elsewhere", false, true,
         nullptr},
        {"a hook that is a link to a script", {{".git/hooks/pre-commit", "echo linked", 0755, "tools/check.sh"}},
         nullptr, false, true, nullptr},
        {"a failing hook that is a link", {{".git/hooks/pre-commit", fail, 0755, "tools/check.sh"}}, nullptr, false,
         false, "lint failed: a.rb"},
        {"a script hook without #! runs under sh", {{".git/hooks/pre-commit", fail, 0755, "", false}}, nullptr,
         false, false, "lint failed: a.rb"},
        {"a folder named pre-commit: git cannot run it and stops", {{".git/hooks/pre-commit", "", 0755, "", true, true}},
         nullptr, false, false, "could not be run"},
        {"a dangling link as pre-commit is skipped", {{".git/hooks/pre-commit", fail, 0755, "tools/gone.sh", true, false, true}},
         nullptr, false, true, nullptr},
        {"commit-msg adds a comment line: kept, as -m keeps it", {{".git/hooks/commit-msg", "echo '# reviewed' >> \"$1\""}},
         nullptr, false, true, nullptr},
        {"the whole index: pre-commit stages", {{".git/hooks/pre-commit", "echo formatted >> a.rb; git add a.rb"}},
         nullptr, true, true, nullptr},
        {"the whole index: pre-commit fails", {{".git/hooks/pre-commit", fail}}, nullptr, true, false,
         "lint failed: a.rb"},
    };
    for (const CommitRow& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::string ours = dir.file("ours"), theirs = dir.file("git");
        const std::string oursRoot = ours + "/repo", theirsRoot = theirs + "/repo";
        PrepareSide(oursRoot, row);
        PrepareSide(theirsRoot, row);
        const std::string headBefore = HeadState(oursRoot);

        GitOperationResult result;
        {
            auto repository = Open(oursRoot);
            result = row.everything ? GitCommit(repository.get(), wxArrayString(), "row message")
                                    : GitCommitPaths(repository.get(), {"a.rb"}, "row message");
        }
        int code = -1;
        PlainGit(theirsRoot, std::string("commit -q -m 'row message' ") + (row.everything ? "-a" : "-- a.rb"), &code);

        EXPECT_EQ(code == 0, row.committed) << "git itself";
        EXPECT_EQ(result.success, row.committed) << result.message;
        const std::string marks = Normalized(ReadBytes(ours + "/marks"), ours);
        EXPECT_EQ(marks, Normalized(ReadBytes(theirs + "/marks"), theirs));
        if (std::string(row.name) == "every hook, in git's order") {
            const size_t pre = marks.find("== pre-commit \n"), prepare = marks.find("== prepare-commit-msg .git/COMMIT_EDITMSG message\n"),
                         msg = marks.find("== commit-msg .git/COMMIT_EDITMSG\n"), post = marks.find("== post-commit \n");
            EXPECT_TRUE(pre < prepare && prepare < msg && msg < post && post != std::string::npos) << marks;
            EXPECT_NE(marks.find("GIT_INDEX_FILE=TOP/repo/.git/next-index-PID.lock\n"), std::string::npos) << marks;
            EXPECT_NE(marks.find("GIT_INDEX_FILE=.git/index\n"), std::string::npos) << marks;
        }
        EXPECT_EQ(HeadState(oursRoot), HeadState(theirsRoot));
        if (!row.committed)
            EXPECT_EQ(HeadState(oursRoot), headBefore);
        EXPECT_EQ(GitOut(oursRoot, "ls-files -s --debug | grep -v -e ctime -e mtime -e dev: -e uid:"),
                  GitOut(theirsRoot, "ls-files -s --debug | grep -v -e ctime -e mtime -e dev: -e uid:"));
        EXPECT_EQ(GitOut(oursRoot, "status --porcelain -uall"), GitOut(theirsRoot, "status --porcelain -uall"));
        EXPECT_EQ(ReadBytes(oursRoot + "/.git/COMMIT_EDITMSG"), ReadBytes(theirsRoot + "/.git/COMMIT_EDITMSG"));
        if (row.shown)
            EXPECT_NE(result.message.find(row.shown), std::string::npos) << result.message;
        // Nothing of the hooks' scratch files is left behind.
        EXPECT_EQ(RunCommand("ls '" + oursRoot + "/.git' | grep -c -e next-index -e index.lock"), "0\n");
    }
}

// pre-commit runs before git finds there is nothing to commit (and may
// stage something that makes the commit); the later hooks do not run.
TEST(GitHooksAsGit, NothingToCommitIsRefusedAfterPreCommitAsGitDoes)
{
    const CommitRow rows[] = {
        {"nothing changed", {{".git/hooks/pre-commit", "true"}, {".git/hooks/commit-msg", "true"}}, nullptr, false,
         false, nullptr},
        {"pre-commit stages a change: still nothing, as git judges before it",
         {{".git/hooks/pre-commit", "echo fixed >> a.rb; git add a.rb"}, {".git/hooks/commit-msg", "true"}}, nullptr,
         false, false, nullptr},
    };
    for (const CommitRow& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::string ours = dir.file("ours"), theirs = dir.file("git");
        for (const std::string& side : {ours, theirs}) {
            PrepareSide(side + "/repo", row);
            ASSERT_TRUE(Git(side + "/repo", "checkout -q -- a.rb"));
        }
        GitOperationResult result;
        {
            auto repository = Open(ours + "/repo");
            result = GitCommitPaths(repository.get(), {"a.rb"}, "none");
        }
        int code = -1;
        PlainGit(theirs + "/repo", "commit -q -m none -- a.rb", &code);
        EXPECT_EQ(code == 0, row.committed);
        EXPECT_EQ(result.success, row.committed) << result.message;
        if (!row.committed)
            EXPECT_EQ(result.message.find("nothing to commit"), 0u) << result.message;
        EXPECT_EQ(Normalized(ReadBytes(ours + "/marks"), ours), Normalized(ReadBytes(theirs + "/marks"), theirs));
        EXPECT_EQ(HeadState(ours + "/repo"), HeadState(theirs + "/repo"));
    }
}

// A hook's flood of output is kept to its tail; a hook that hangs ends on
// the time limit with everything it started, and the commit is refused.
TEST(GitHooksAsGit, AFloodingOrHangingHookIsBounded)
{
    TempDir dir;
    const std::string root = dir.file("repo");
    const CommitRow flood{"flood",
                          {{".git/hooks/pre-commit", "head -c 20000000 /dev/zero | tr '\\0' x; echo; echo the end; exit 1"}},
                          nullptr, false, false, nullptr};
    PrepareSide(root, flood);
    {
        auto repository = Open(root);
        const GitOperationResult result = GitCommitPaths(repository.get(), {"a.rb"}, "flood");
        EXPECT_FALSE(result.success);
        EXPECT_LT(result.message.size(), kGitHookOutputTail + 1024);
        EXPECT_NE(result.message.find("the end"), std::string::npos);
        EXPECT_NE(result.message.find("the last of its output"), std::string::npos);
    }
    const std::string pidFile = dir.file("sleeper.pid");
    WriteBytes(root + "/.git/hooks/pre-commit",
               "#!/bin/sh\nsleep 300 &\necho $! > '" + pidFile + "'\nwait\n");
    SetGitHookTimeLimit(std::chrono::milliseconds(1500));
    const std::string head = GitOut(root, "rev-parse HEAD");
    const auto start = std::chrono::steady_clock::now();
    auto repository = Open(root);
    const GitOperationResult hung = GitCommitPaths(repository.get(), {"a.rb"}, "hung");
    SetGitHookTimeLimit(std::chrono::minutes(30));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_FALSE(hung.success);
    EXPECT_NE(hung.message.find("did not end"), std::string::npos) << hung.message;
    EXPECT_EQ(GitOut(root, "rev-parse HEAD"), head);
    const std::string sleeper = ReadBytes(pidFile);
    ASSERT_FALSE(sleeper.empty());
    const pid_t child = std::stoi(sleeper);
    for (int i = 0; i < 100 && kill(child, 0) == 0; ++i)
        usleep(20000); // a zombie a moment before it is reaped
    EXPECT_NE(kill(child, 0), 0) << "the hook's child outlived it";
}

namespace {

// A bare remote, a clone of it with a commit of its own not pushed yet,
// and another clone whose commit is on the remote already: prepared once,
// then copied whole, so both sides hold the same commits and only their
// folder differs.
void PrepareTransfer(const std::string& top, const std::string& hook, const std::string& action)
{
    const std::string remote = top + "/remote.git", repo = top + "/repo", other = top + "/other";
    MakeDirs(remote);
    ASSERT_TRUE(Git(remote, "init -q --bare -b master ."));
    ASSERT_TRUE(Git(top, "clone -q '" + remote + "' repo") && Git(top, "clone -q '" + remote + "' other"));
    for (const std::string& clone : {repo, other})
        ASSERT_TRUE(Git(clone, "config user.name Tester") && Git(clone, "config user.email tester@example.com") &&
                    Git(clone, "checkout -q -b master"));
    WriteBytes(repo + "/shared.rb", "1\n");
    ASSERT_TRUE(Git(repo, "add -A") && Git(repo, "commit -q -m base") && Git(repo, "push -q -u origin master"));
    ASSERT_TRUE(Git(other, "pull -q origin master"));
    if (!hook.empty()) {
        WriteBytes(repo + "/.git/hooks/" + hook, MarkingHook(hook, action));
        ASSERT_EQ(chmod((repo + "/.git/hooks/" + hook).c_str(), 0755), 0);
    }
}

void CopyTransfer(const std::string& from, const std::string& to)
{
    RunCommand("cp -a '" + from + "' '" + to + "'");
    for (const char* clone : {"/repo", "/other"})
        ASSERT_TRUE(Git(to + clone, "remote set-url origin '" + to + "/remote.git'"));
}

} // namespace

// pre-push gets the remote's name and address and one line per update on
// its standard input, and stops the push when it fails; post-merge runs
// after a pull that moved the work tree, whatever it says. Both as git.
TEST(GitHooksAsGit, PushAndPullRunTheirHooksAsGitDoes)
{
    struct Row {
        const char* name;
        bool push;
        const char* hook; // "" for none
        const char* action;
        bool moved;       // the remote (push) or the branch (pull) moved
        const char* shown;
    };
    const Row rows[] = {
        {"push without a hook", true, "", "", true, nullptr},
        {"pre-push passes", true, "pre-push", "echo pushing", true, nullptr},
        {"pre-push fails", true, "pre-push", "echo tests failed, not pushing; exit 1", false, "tests failed"},
        {"post-merge after a fast-forward", false, "post-merge", "ls > ../listed", true, nullptr},
        {"post-merge that fails: the pull stands", false, "post-merge", "exit 1", true, nullptr},
        {"up to date: no post-merge", false, "post-merge", "true", false, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::string ours = dir.file("ours"), theirs = dir.file("git");
        MakeDirs(ours);
        PrepareTransfer(ours, row.hook, row.action);
        if (row.push) {
            WriteBytes(ours + "/repo/local.rb", "l\n");
            ASSERT_TRUE(Git(ours + "/repo", "add -A") && Git(ours + "/repo", "commit -q -m local"));
        } else if (row.moved) {
            WriteBytes(ours + "/other/new.rb", "n\n");
            ASSERT_TRUE(Git(ours + "/other", "add -A") && Git(ours + "/other", "commit -q -m new") &&
                        Git(ours + "/other", "push -q origin master"));
        }
        CopyTransfer(ours, theirs);
        const std::string remoteBefore = GitOut(ours + "/remote.git", "rev-parse master");
        const std::string headBefore = GitOut(ours + "/repo", "rev-parse HEAD");

        GitOperationResult result;
        {
            auto repository = Open(ours + "/repo");
            result = row.push ? GitPush(repository.get()) : GitPull(repository.get());
        }
        int code = -1;
        PlainGit(theirs + "/repo", row.push ? "push -q origin master" : "pull -q --ff-only origin master", &code);

        EXPECT_EQ(result.success, row.moved || !row.push) << result.message;
        EXPECT_EQ(code == 0, result.success);
        EXPECT_EQ(Normalized(ReadBytes(ours + "/marks"), ours), Normalized(ReadBytes(theirs + "/marks"), theirs));
        EXPECT_EQ(ReadBytes(ours + "/listed"), ReadBytes(theirs + "/listed"));
        EXPECT_EQ(GitOut(ours + "/remote.git", "rev-parse master"), GitOut(theirs + "/remote.git", "rev-parse master"));
        EXPECT_EQ(GitOut(ours + "/repo", "rev-parse HEAD"), GitOut(theirs + "/repo", "rev-parse HEAD"));
        EXPECT_EQ(GitOut(ours + "/repo", "status --porcelain"), GitOut(theirs + "/repo", "status --porcelain"));
        if (row.push)
            EXPECT_EQ(GitOut(ours + "/remote.git", "rev-parse master") != remoteBefore, row.moved);
        else
            EXPECT_EQ(GitOut(ours + "/repo", "rev-parse HEAD") != headBefore, row.moved);
        if (row.shown)
            EXPECT_NE(result.message.find(row.shown), std::string::npos) << result.message;
        if (*row.hook && (row.moved || row.push))
            EXPECT_NE(ReadBytes(ours + "/marks").find(std::string("== ") + row.hook), std::string::npos);
    }
}
