#include "helpers/git/GitHooks.h"

#include "helpers/git/GitTransfers.h"
#include "helpers/process/TimedCommand.h"
#include "helpers/text/Utf8.h"

#include <git2.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>

namespace {

// Longer than any check a hook makes on purpose (a pre-push test suite),
// short enough that a hook waiting for input it never gets ends.
std::atomic<long> g_hookLimitMs{30L * 60 * 1000};

std::string HooksPathSetting(git_repository* repository)
{
    std::string text;
    git_config* config = nullptr;
    if (git_repository_config_snapshot(&config, repository) == 0) {
        const char* value = nullptr;
        if (git_config_get_string(&value, config, "core.hooksPath") == 0 && value)
            text = value;
        git_config_free(config);
    }
    git_error_clear();
    return text;
}

// "~/x" and "~user/x" as git expands a path setting; "" when the home
// folder is unknown (git then runs no hook from there either).
std::string ExpandHome(const std::string& path)
{
    if (path.empty() || path[0] != '~')
        return path;
    const size_t slash = path.find('/');
    const std::string user = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    const std::string rest = slash == std::string::npos ? std::string() : path.substr(slash);
    if (user.empty()) {
        const char* home = getenv("HOME");
        return home && *home ? home + rest : std::string();
    }
    const passwd* entry = getpwnam(user.c_str());
    return entry && entry->pw_dir ? entry->pw_dir + rest : std::string();
}

std::string HooksFolder(git_repository* repository)
{
    std::string folder = HooksPathSetting(repository);
    if (folder.empty())
        return std::string(git_repository_commondir(repository)) + "hooks";
    folder = ExpandHome(folder);
    if (!folder.empty() && folder[0] != '/') {
        const char* workdir = git_repository_workdir(repository);
        folder = (workdir ? workdir : git_repository_path(repository)) + folder;
    }
    return folder;
}

// A file the kernel cannot execute by itself (a script without "#!") git
// hands to the shell, as it does on ENOEXEC.
bool NeedsShell(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    char head[4] = {0, 0, 0, 0};
    in.read(head, sizeof head);
    const std::streamsize got = in.gcount();
    if (got >= 2 && head[0] == '#' && head[1] == '!')
        return false;
    return !(got == 4 && head[0] == '\x7f' && head[1] == 'E' && head[2] == 'L' && head[3] == 'F');
}

} // namespace

std::string GitHookFile(git_repository* repository, const std::string& name)
{
    if (!repository)
        return std::string();
    const std::string folder = HooksFolder(repository);
    if (folder.empty())
        return std::string();
    // git's own test: whatever it may execute. A folder of that name passes
    // it, and git then fails the command because it cannot run it; so does
    // RunGitHook.
    const std::string file = folder + "/" + name;
    if (access(file.c_str(), X_OK) != 0)
        return std::string();
    return file;
}

std::string GitFolderFileForHooks(git_repository* repository, const std::string& name)
{
    const std::string gitFolder = git_repository_path(repository);
    const char* workdir = git_repository_workdir(repository);
    if (workdir && gitFolder == std::string(workdir) + ".git/")
        return ".git/" + name;
    return gitFolder + name;
}

GitHookRun RunGitHook(git_repository* repository, const std::string& name, const std::vector<std::string>& args,
                      const GitHookEnvironment& environment, const std::string* input)
{
    GitHookRun run;
    const std::string file = GitHookFile(repository, name);
    if (file.empty())
        return run;
    const std::string named = "the " + name + " hook (" + file + ")";
    struct stat info;
    if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        run.ran = true;
        run.passed = false;
        run.reason = named + " could not be run (not an executable file)";
        return run;
    }
    std::vector<wxString> argv;
    if (NeedsShell(file))
        argv.push_back("/bin/sh");
    argv.push_back(FromUtf8(file));
    for (const std::string& arg : args)
        argv.push_back(FromUtf8(arg));
    wxExecuteEnv env;
    wxGetEnvMap(&env.env);
    for (const auto& [variable, value] : environment)
        env.env[FromUtf8(variable)] = FromUtf8(value);
    const char* workdir = git_repository_workdir(repository);
    env.cwd = FromUtf8(workdir ? workdir : git_repository_path(repository));
    // A git folder named by a ".git" file (a linked work tree) git names to
    // its hooks, as it found it.
    if (const std::string gitFolder = git_repository_path(repository);
        workdir && gitFolder != std::string(workdir) + ".git/")
        env.env["GIT_DIR"] = FromUtf8(gitFolder.substr(0, gitFolder.size() - 1));

    TimedCommandInput extra;
    extra.withInput = input != nullptr;
    if (input)
        extra.input = *input;
    extra.errorsWithOutput = true; // git shows a hook's standard output on its standard error
    extra.outputTail = kGitHookOutputTail;
    extra.cancel = CurrentGitCancelFlag();
    // As under git, what the hook leaves running (a job it put in the
    // background) goes on after it ends; the program's exit still ends it.
    extra.leaveStartedRunning = true;
    const long limitMs = g_hookLimitMs.load();
    const TimedCommandResult result = RunTimedCommand(argv, env, limitMs, extra);

    run.ran = result.started;
    run.output = result.output;
    if (!result.started)
        run.reason = named + " could not be run (not an executable file)";
    else if (result.cancelled)
        run.reason = named + " was stopped: the command was cancelled";
    else if (result.timedOut)
        run.reason = named + " did not end within " + std::to_string(limitMs / 1000) + " s and was stopped";
    else if (result.exitCode < 0)
        run.reason = named + " was ended by a signal";
    else if (result.exitCode != 0)
        run.reason = named + " failed with exit status " + std::to_string(result.exitCode);
    run.passed = run.reason.empty();
    if (!run.passed && !run.output.empty())
        run.reason += (result.outputDropped ? ", the last of its output:\n" : ":\n") + run.output;
    return run;
}

void SetGitHookTimeLimit(std::chrono::milliseconds limit)
{
    g_hookLimitMs = static_cast<long>(limit.count());
}
