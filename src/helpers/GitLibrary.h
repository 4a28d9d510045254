#pragma once
// libgit2 keeps global state: it is initialised once for the whole program
// and shut down once at exit, never per project.
void EnsureGitLibrary();
