/*
 * Starts libgit2 once per process and makes repository handles tell paths apart by case. Where
 * core.ignorecase is on, a new configuration is built from the usual files with a small file of
 * the program's own on top, and handed to the repository. The index is adjusted after that, since
 * it keeps its own case rule once loaded.
 */
#include "helpers/git/GitLibrary.h"

#include "helpers/files/Folders.h"
#include "helpers/git/GitTransfers.h"
#include "helpers/files/IOUtils.h"

#include <git2.h>
#include <git2/sys/repository.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace {
void ShutdownGitLibrary()
{
    git_libgit2_shutdown();
}

// One file for the whole program, in its own tmp folder: the library reads
// configuration from files only.
const std::string& ExactCaseConfigFile()
{
    // Written on first use only. If the write fails, `file` stays empty for the rest of the run
    // and callers skip the override.
    static std::once_flag once;
    static std::string file;
    std::call_once(once, [] {
        const std::string path = PathBytes(JoinPath(GetAppTmpFolder(), "git-exact-case.config"));
        if (ReplaceFileAtomically(path, "[core]\n\tignorecase = false\n", 0600))
            file = path;
    });
    return file;
}

// The files libgit2 itself reads for a repository, lowest level first.
int AddUsualLevels(git_config* config, git_repository* repository)
{
    git_buf found = GIT_BUF_INIT;
    const struct {
        int (*find)(git_buf*);
        git_config_level_t level;
    } outer[] = {{git_config_find_programdata, GIT_CONFIG_LEVEL_PROGRAMDATA},
                 {git_config_find_system, GIT_CONFIG_LEVEL_SYSTEM},
                 {git_config_find_xdg, GIT_CONFIG_LEVEL_XDG},
                 {git_config_find_global, GIT_CONFIG_LEVEL_GLOBAL}};
    // A level whose file is not found is skipped, but one that is found and cannot be added fails
    // the whole build, so the repository keeps the configuration it had.
    for (const auto& o : outer) {
        if (o.find(&found) == 0 &&
            git_config_add_file_ondisk(config, found.ptr, o.level, repository, 0) != 0) {
            git_buf_dispose(&found);
            return -1;
        }
        git_buf_dispose(&found);
        git_error_clear();
    }
    // The common folder, because a linked work tree shares the main repository's config.
    const std::string local = std::string(git_repository_commondir(repository)) + "config";
    return git_config_add_file_ondisk(config, local.c_str(), GIT_CONFIG_LEVEL_LOCAL, repository, 0);
}

} // namespace

void EnsureGitLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        git_libgit2_init();
        InstallBoundedGitTransfers();
        std::atexit(ShutdownGitLibrary);
    });
}

bool GitConfigFlag(git_repository* repository, const char* name, bool unset)
{
    git_config* config = nullptr;
    int value = unset ? 1 : 0;
    if (git_repository_config(&config, repository) == 0) {
        // A missing setting and one that is not a yes/no value both end as `unset`.
        if (git_config_get_bool(&value, config, name) != 0)
            value = unset ? 1 : 0;
        git_config_free(config);
    }
    git_error_clear();
    return value != 0;
}

void TakePathsExactly(git_repository* repository)
{
    if (!repository)
        return;
    EnsureGitLibrary();
    // Once the override is in place this reads false, so repeated calls for the same handle return
    // here.
    if (!GitConfigFlag(repository, "core.ignorecase", false))
        return;
    const std::string& exact = ExactCaseConfigFile();
    git_config* config = nullptr;
    // The APP level outranks the local one, so its "false" wins over the repository's own setting.
    if (!exact.empty() && git_config_new(&config) == 0 && AddUsualLevels(config, repository) == 0 &&
        git_config_add_file_ondisk(config, exact.c_str(), GIT_CONFIG_LEVEL_APP, repository, 0) == 0)
        git_repository_set_config(repository, config);
    // The repository holds its own reference, so ours is released whether or not the configuration
    // was installed.
    git_config_free(config);
    git_error_clear();
    git_index* index = nullptr;
    if (git_repository_index(&index, repository) == 0) {
        TakeIndexPathsExactly(index);
        git_index_free(index);
    }
    git_error_clear();
}

void TakeIndexPathsExactly(git_index* index)
{
    const int caps = git_index_caps(index);
    // Clears just the case bit and keeps the other capabilities.
    if (caps & GIT_INDEX_CAPABILITY_IGNORE_CASE)
        git_index_set_caps(index, caps & ~GIT_INDEX_CAPABILITY_IGNORE_CASE);
}
