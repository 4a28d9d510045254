#pragma once
// git's hooks, found and run as the git command finds and runs them, so the
// pane's commit, push and pull give what `git commit`, `git push` and
// `git pull` give. A hook runs on the caller's thread (a worker), through
// the program's one road for commands waited on: bounded in time, its
// output kept to a tail, and ended with everything it started when the
// command is told to give up (the window closing).
#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

struct git_repository;

// What of a hook's output is kept (the last bytes, as shown in a refusal).
constexpr size_t kGitHookOutputTail = 64 * 1024;

// The file git runs as the hook `name`: below core.hooksPath (relative to
// the top of the work tree, "~" and "~user" the home folder) or else the
// common git folder's "hooks"; as for git, whatever may be executed counts
// (a folder there counts too, and then fails to run). "" when git would
// run none.
std::string GitHookFile(git_repository* repository, const std::string& name);

// A file of the repository's git folder as git names it to its hooks:
// ".git/NAME" when the git folder is the work tree's ".git", else absolute.
std::string GitFolderFileForHooks(git_repository* repository, const std::string& name);

using GitHookEnvironment = std::vector<std::pair<std::string, std::string>>;

struct GitHookRun {
    bool ran = false;    // a hook was found and started
    bool passed = true;  // there was none, or it exited with 0
    std::string reason;  // when it did not pass: which hook, how it ended, the last of its output
    std::string output;  // the last of what it printed, standard output and error as one stream
};

// Runs the hook `name` when the repository has one, as git does: its
// arguments `args`, the top of the work tree as its folder, `environment`
// over ours, standard input `input` (null: empty). Blocks its thread.
GitHookRun RunGitHook(git_repository* repository, const std::string& name, const std::vector<std::string>& args,
                      const GitHookEnvironment& environment, const std::string* input = nullptr);

// How long a hook may run before it is stopped (a hook that hangs);
// changeable for tests.
void SetGitHookTimeLimit(std::chrono::milliseconds limit);
