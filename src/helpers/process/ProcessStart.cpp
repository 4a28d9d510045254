#include "helpers/process/ProcessStart.h"

#include "helpers/process/ChildProcess.h"
#include "helpers/process/ProcessTree.h"
#include "helpers/text/Utf8.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

const char* const kRunMarkerVariable = "SOLVANTA_RUN_ID";

std::string SessionRunMarkerValue()
{
    // The start time makes the pid of an earlier session (before a reboot)
    // no match.
    static const std::string session = [] {
        ProcessEntry self;
        ReadProcessEntry(getpid(), self);
        return std::to_string(getpid()) + "-" + std::to_string(self.startTicks) + "-";
    }();
    return session;
}

std::string NewRunMarkerValue()
{
    static std::atomic<unsigned> count{0};
    return SessionRunMarkerValue() + std::to_string(++count);
}

std::string MarkForThisSession(wxExecuteEnv& env)
{
    if (env.env.empty())
        wxGetEnvMap(&env.env);
    // A marker inherited from whoever started this program is not ours:
    // its exit would not end the child.
    wxString& value = env.env[kRunMarkerVariable];
    if (ToUtf8(value).rfind(SessionRunMarkerValue(), 0) != 0)
        value = FromUtf8(NewRunMarkerValue());
    return std::string(kRunMarkerVariable) + "=" + ToUtf8(value);
}

namespace {

// The program ignores SIGPIPE (a peer that went must not end it), and an
// ignored signal stays ignored across exec: a child would see "Broken
// pipe" errors where a terminal's child quietly ends ("yes | head -1" in a
// test script). Every fork of this process puts the default back in the
// child; a child that does not exec is one of ours and writes to no pipe.
void DefaultBrokenPipeInChild()
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

void ResetSignalsOfChildren()
{
    static std::once_flag once;
    std::call_once(once, [] { pthread_atfork(nullptr, nullptr, DefaultBrokenPipeInChild); });
}

// argv with its program looked up as the child will look it up; unchanged
// when it is not found (the start then fails by itself).
std::vector<wxString> Resolved(const std::vector<wxString>& argv, const wxExecuteEnv& env)
{
    std::vector<wxString> resolved = argv;
    if (!resolved.empty()) {
        const wxString program = FindProgramInPath(resolved[0], env);
        if (!program.empty())
            resolved[0] = program;
    }
    return resolved;
}

} // namespace

long StartProcess(const std::vector<wxString>& argv, int flags, wxProcess* process, const wxExecuteEnv* env)
{
    if (argv.empty())
        return 0;
    ResetSignalsOfChildren();
    wxExecuteEnv marked = env ? *env : wxExecuteEnv();
    MarkForThisSession(marked);
    // The UTF-8 bytes live in the strings: they must outlive the call.
    const std::vector<wxString> resolved = Resolved(argv, marked);
    Utf8Argv args(resolved);
    return wxExecute(args.data(), flags | wxEXEC_ASYNC, process, &marked);
}

pid_t ForkProcess(const std::vector<wxString>& argv, const wxExecuteEnv& env, const ChildStreams& streams,
                  std::string* marker)
{
    if (argv.empty())
        return -1;
    ResetSignalsOfChildren();
    // Everything the child needs is built before the fork: between fork and
    // exec only async-signal-safe calls are allowed.
    // A marker of its own, even when `env` is a run's: what it leaves is
    // ended by that marker once it ends, and the run goes on.
    wxExecuteEnv marked = env;
    if (marked.env.empty())
        wxGetEnvMap(&marked.env);
    marked.env.erase(kRunMarkerVariable);
    const std::string mark = MarkForThisSession(marked);
    if (marker)
        *marker = mark;
    std::vector<wxString> resolved = argv;
    resolved[0] = FindProgramInPath(argv[0], marked);
    if (resolved[0].empty())
        return -1;
    Utf8Argv args(resolved);
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : marked.env)
        envStrings.push_back(ToUtf8(name) + "=" + ToUtf8(value));
    std::vector<char*> envp;
    for (std::string& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    const std::string folder = ToUtf8(env.cwd);

    const pid_t pid = fork();
    if (pid == 0) {
        // Its own process group, so a time-out kills what it started too.
        setpgid(0, 0);
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            _exit(127);
        const int wanted[3] = {streams.input, streams.output, streams.errors};
        for (int fd = 0; fd < 3; ++fd)
            if (wanted[fd] >= 0)
                dup2(wanted[fd], fd);
        // Nothing else of ours reaches the child: a socket the program
        // listens on would stay bound while it runs on.
        if (close_range(3, ~0U, 0) != 0)
            for (int fd = 3; fd < 1024; ++fd)
                close(fd);
        execve(args.data()[0], args.data(), envp.data());
        _exit(127);
    }
    if (pid > 0)
        setpgid(pid, pid); // also from here: the child may not have run yet
    return pid;
}

void OpenWithDesktop(const std::vector<wxString>& argv)
{
    if (argv.empty())
        return;
    ResetSignalsOfChildren();
    // Our own environment, which holds no marker of this session.
    const std::vector<wxString> resolved = Resolved(argv, wxExecuteEnv());
    Utf8Argv args(resolved);
    wxExecute(args.data(), wxEXEC_ASYNC | wxEXEC_HIDE_CONSOLE | wxEXEC_MAKE_GROUP_LEADER, nullptr, nullptr);
}
