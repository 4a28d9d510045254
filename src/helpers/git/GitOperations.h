#pragma once
// The git pane's operations on the project's repository. Each takes the
// repository handle (null when no repository is open, which fails with the
// library's invalid-argument message) and reports its outcome as a value,
// never by exception. Paths are relative to the working folder, UTF-8, and
// taken literally: "[12].rb" names that one file, never 1.rb and 2.rb.
// As git, Add, Revert and Commit leave alone a path outside a sparse
// checkout, stage a submodule as the commit it has checked out, and need a
// work tree; a path whose bytes only git's programs make (a filter driver,
// a working-tree-encoding) is refused. A commit, push or pull runs the
// hooks git would run, as git runs them (helpers/git/GitHooks.h), and ends
// as git would: a failing pre-commit, commit-msg or pre-push refuses with
// the hook's output, and the message is cleaned as `git commit -m` does.
#include <wx/arrstr.h>
#include <wx/string.h>

#include <string>
#include <vector>

struct git_repository;

struct GitOperationResult {
    bool success = false;
    std::string message; // fixed text on success, the reason on failure
};

// The index-to-worktree patch of one file, as `git diff -- path` prints it,
// written through "tmpdiff.txt" in the application tmp folder; "" when
// nothing changed, the diff fails or that file cannot be written.
wxString GitDiffFile(git_repository* repository, const wxString& path);
// The same for a path given by its bytes, as the status lists it.
wxString GitDiffPath(git_repository* repository, const std::string& path);
// The part of that patch a window can show at once: its lines up to
// `shownBytes` in all, each cut after `lineBytes` (" ..." marks the cut), and
// after a cut a last line naming the patch file and its size. Reads the file
// in blocks: a patch of any size costs only the part kept.
wxString GitDiffPreview(git_repository* repository, const std::string& path, size_t shownBytes = 256 * 1024,
                        size_t lineBytes = 1000);

// Stages one file, or the untracked files below a folder given as "dir/".
// "" is refused, and so is a path below a symbolic link (git never stages
// through one); a call that stages nothing fails and says so.
GitOperationResult GitAddFile(git_repository* repository, const std::string& path);
// Restores one file from HEAD (work tree and index), as `git checkout HEAD
// -- path`: a new file (or link) with HEAD's bytes and mode is renamed over
// the path through the write road, so a link or a hard link there is
// replaced, never written through. As git, a symbolic link or a file on the
// way to the path is replaced by a folder (what the link led to is left
// alone), and a folder at the path (a file that became one) is removed
// with everything in it, links inside unlinked, never followed. "" is
// refused; nothing outside the work tree is ever written or removed.
GitOperationResult GitRevertFile(git_repository* repository, const std::string& path);
// "<path> is beyond the symbolic link <link>" when a folder on the way to
// the path is a symbolic link (git never reads or writes through one), else "".
std::string GitBeyondLinkReason(git_repository* repository, const std::string& path);
// Takes one file out of the index, leaving it on disk; "" is refused.
GitOperationResult GitUnaddFile(git_repository* repository, const std::string& path);

// Commits exactly the listed paths as they are in the work tree (a path gone
// from disk is committed as deleted, "dir/" as its untracked files), on HEAD
// with the repository's default signature, as `git commit --only` does:
// every other path keeps HEAD's content in the new commit, and what the index
// holds for it stays staged; the listed paths are staged as committed. An
// empty list commits every change and whatever the index holds. Nothing is
// committed, and the index is left as it was on disk, when any step fails.
// As git, it refuses while the index holds unmerged files (naming them) and
// when the new commit's tree would be HEAD's ("nothing to commit"). During
// a merge, cherry-pick or revert the whole index is committed with the
// listed paths staged onto it (refused when the index changes a path that
// is not listed), a merge keeps MERGE_HEAD's commits as parents, and the
// operation's state files are removed afterwards.
GitOperationResult GitCommit(git_repository* repository, const wxArrayString& paths,
                             const wxString& message);
// Commits exactly the listed paths, given by their bytes as the status lists
// them, in the way above; an empty list is refused, never "everything".
GitOperationResult GitCommitPaths(git_repository* repository, const std::vector<std::string>& paths,
                                  const wxString& message);

// Fetches "origin" and brings "master" up to "origin/master": nothing when
// up to date, a fast-forward when possible, else a merge left in the index
// and working tree for the next commit. Only on "master".
GitOperationResult GitPull(git_repository* repository);
// Pushes "master" to "origin"; a reference the remote refuses is a failure.
GitOperationResult GitPush(git_repository* repository);
