#pragma once
// Room helpers/git: the project's repository through libgit2: status, commits, restores, transfers, watching.
// libgit2 keeps global state: it is initialised once for the whole program
// and shut down once at exit, never per project.
struct git_repository;
struct git_index;

void EnsureGitLibrary();

// A yes/no setting of the repository's configuration; `unset` when it is
// not set or cannot be read.
bool GitConfigFlag(git_repository* repository, const char* name, bool unset);

// Paths on this system are told apart by every byte, case included. With
// core.ignorecase set, the library would fold case (a revert of "notes.rb"
// restoring "Notes.rb", a diff of one printing both); the handle is given
// a configuration that says otherwise, above every file the user has.
// Harmless when the setting is off or missing.
void TakePathsExactly(git_repository* repository);
// The same for an index the handle holds (its case rule is fixed when it
// is first loaded).
void TakeIndexPathsExactly(git_index* index);
