#pragma once
// The short status of a git repository, one line per changed path.
#include <wx/arrstr.h>

struct git_repository;

// "? path" for an untracked file, else the index letter, the worktree letter
// (each a blank when unchanged), a blank and the path (renames carry two or
// three paths); every line ends with "\n" and paths are relative to the
// working folder. A status list that cannot be made gives no lines.
wxArrayString GetGitStatusLines(git_repository* repository);
