/*
 * Under std::call_once a single caller starts libgit2 and registers its shutdown, while concurrent
 * callers wait.
 */
#include "helpers/GitLibrary.h"

#include <git2.h>

#include <cstdlib>
#include <mutex>

namespace {
void ShutdownGitLibrary()
{
    git_libgit2_shutdown();
}
} // namespace

void EnsureGitLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        git_libgit2_init();
        std::atexit(ShutdownGitLibrary);
    });
}
