#include "helpers/process/ProcessStart.h"

#include "helpers/process/ChildProcess.h"
#include "helpers/process/ProcessTree.h"
#include "helpers/text/Utf8.h"

#include <wx/app.h>
#include <wx/module.h>
#include <wx/stream.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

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
// test script). The start road gives its children the default itself; this
// covers what a library forks.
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

enum class Grouping { Inherit, OwnGroup, OwnSession };

// A descriptor of 3 or more standing for `fd` (a copy when it is one of the
// standard three, which the child's own 0-2 would overwrite), or -1.
int AboveStandard(int fd, std::vector<int>& copies)
{
    if (fd < 0 || fd > 2)
        return fd;
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (copy >= 0)
        copies.push_back(copy);
    return copy;
}

// Starts `argv` (argv[0] is looked up in the child's PATH) with the
// environment `env`, which is passed as it stands. The child is made with
// the parent's memory shared until it executes (posix_spawn: no copy of
// a big parent's page tables, which a fork makes on the calling thread).
// In the child: `streams` as its 0-2 (the parent's own where one is -1),
// no other descriptor of ours, the working folder of `env`, an empty
// signal mask and SIGPIPE's default; an ignored SIGINT or SIGHUP stays
// ignored as across any exec. Returns the pid, or -1 with `why` saying
// why nothing started (a missing program, folder or permission).
pid_t Spawn(const std::vector<wxString>& argv, const wxExecuteEnv& env, const ChildStreams& streams,
            Grouping grouping, std::string* why)
{
    const auto refuse = [why](const std::string& reason) {
        if (why)
            *why = reason;
        return pid_t(-1);
    };
    if (argv.empty())
        return refuse("no program was given");
    const std::string name = ToUtf8(argv[0]);
    std::vector<wxString> resolved = argv;
    resolved[0] = FindProgramInPath(argv[0], env);
    if (resolved[0].empty())
        return refuse("\"" + name + "\" was not found (no executable file of that name in the PATH)");
    const std::string folder = ToUtf8(env.cwd);

    std::vector<std::string> envStrings;
    std::vector<char*> envp;
    char** environment = environ;
    if (!env.env.empty()) {
        for (const auto& [variable, value] : env.env)
            envStrings.push_back(ToUtf8(variable) + "=" + ToUtf8(value));
        // In the order of their names, whatever the map's: the same
        // environment always reads the same.
        std::sort(envStrings.begin(), envStrings.end());
        for (std::string& s : envStrings)
            envp.push_back(s.data());
        envp.push_back(nullptr);
        environment = envp.data();
    }

    std::vector<int> copies;
    const int wanted[3] = {AboveStandard(streams.input, copies), AboveStandard(streams.output, copies),
                           AboveStandard(streams.errors, copies)};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    for (int fd = 0; fd < 3; ++fd)
        if (wanted[fd] >= 0)
            posix_spawn_file_actions_adddup2(&actions, wanted[fd], fd);
    // Nothing else of ours reaches the child: a socket the program listens
    // on would stay bound while it runs on.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
#if defined(__GLIBC__) && defined(__SIGRTMIN)
    // glibc's posix_spawn leaves the C library's own signals ignored in the
    // child unless they are named here, and an ignore outlives exec: the
    // child then starts other than a forked one would. sigaddset refuses
    // them, so their bits are set directly.
    for (int sig = __SIGRTMIN; sig < SIGRTMIN; ++sig)
        defaults.__val[(sig - 1) / (8 * sizeof defaults.__val[0])] |= 1UL << ((sig - 1) % (8 * sizeof defaults.__val[0]));
#endif
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    if (grouping == Grouping::OwnSession) {
        flags |= POSIX_SPAWN_SETSID;
    } else if (grouping == Grouping::OwnGroup) {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    posix_spawnattr_setflags(&attributes, flags);

    Utf8Argv args(resolved);
    pid_t pid = -1;
    int error = posix_spawn(&pid, args.data()[0], &actions, &attributes, args.data(), environment);
    if (error == ENOEXEC) {
        // An executable text without a "#!" line: the shell runs it, as
        // execvp and a terminal do.
        std::vector<wxString> shell = {"/bin/sh"};
        shell.insert(shell.end(), resolved.begin(), resolved.end());
        Utf8Argv shellArgs(shell);
        error = posix_spawn(&pid, "/bin/sh", &actions, &attributes, shellArgs.data(), environment);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    for (int copy : copies)
        close(copy);
    if (error == 0)
        return pid;
    if (!folder.empty() && access(folder.c_str(), X_OK) != 0)
        return refuse("the working folder " + folder + " cannot be entered (" + std::strerror(errno) + ")");
    return refuse("\"" + name + "\" could not be started (" + std::strerror(error) + ")");
}

// A child's output or error pipe, read without waiting.
class PipeInput : public wxInputStream {
public:
    explicit PipeInput(int fd) : m_fd(fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }
    ~PipeInput() override { close(m_fd); }

    bool CanRead() const override
    {
        if (m_lasterror == wxSTREAM_EOF)
            return false;
        struct pollfd ready {m_fd, POLLIN, 0};
        // Readable, or ended (the read then tells so).
        return poll(&ready, 1, 0) > 0;
    }

protected:
    size_t OnSysRead(void* buffer, size_t size) override
    {
        for (;;) {
            const ssize_t n = read(m_fd, buffer, size);
            if (n > 0)
                return static_cast<size_t>(n);
            if (n == 0) {
                m_lasterror = wxSTREAM_EOF;
                return 0;
            }
            if (errno == EINTR)
                continue;
            m_lasterror = errno == EAGAIN ? wxSTREAM_NO_ERROR : wxSTREAM_READ_ERROR;
            return 0;
        }
    }

private:
    int m_fd;
};

// A child's input pipe.
class PipeOutput : public wxOutputStream {
public:
    explicit PipeOutput(int fd) : m_fd(fd) {}
    ~PipeOutput() override { Close(); }

    bool Close() override
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
        return true;
    }

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override
    {
        for (;;) {
            const ssize_t n = m_fd < 0 ? -1 : write(m_fd, buffer, size);
            if (n >= 0)
                return static_cast<size_t>(n);
            if (errno == EINTR)
                continue;
            m_lasterror = wxSTREAM_WRITE_ERROR;
            return 0;
        }
    }

private:
    int m_fd;
};

// The children started for a process object, by pid: a child's end is
// handed to its object on the GUI thread, unless the object went first.
// Never destroyed: a watcher may answer while the program exits.
struct Watched {
    std::mutex lock;
    std::map<pid_t, wxProcess*> processes;
    bool appGoing = false; // no end is handed to the application any more
};

Watched& WatchedChildren()
{
    static auto* watched = new Watched;
    return *watched;
}

// The end as the toolkit reports one: the exit status, or minus the signal
// that ended the child.
int EndStatus(int status)
{
    if (WIFSIGNALED(status))
        return -WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 0;
}

void DeliverEnd(pid_t pid, int status)
{
    wxProcess* process = nullptr;
    {
        Watched& watched = WatchedChildren();
        const std::lock_guard<std::mutex> hold(watched.lock);
        const auto found = watched.processes.find(pid);
        if (found == watched.processes.end())
            return;
        process = found->second;
        watched.processes.erase(found);
    }
    process->OnTerminate(pid, status);
}

// Reaps the child (a child nobody waits for would stay a zombie) and hands
// its end to its process object, if any, on the GUI thread. The waiting is
// a thread's: the event loop never does it.
void StartReaping(pid_t pid, wxProcess* process)
{
    if (process) {
        process->SetPid(pid);
        Watched& watched = WatchedChildren();
        const std::lock_guard<std::mutex> hold(watched.lock);
        watched.processes[pid] = process;
    }
    std::thread([pid, process] {
        int status = 0;
        pid_t done;
        while ((done = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        if (!process)
            return;
        // Reaped by someone else: how it ended is not known.
        const int end = done == pid ? EndStatus(status) : 0;
        // Under the lock: the application is not deleted meanwhile (see
        // ReapedEndsModule).
        Watched& watched = WatchedChildren();
        const std::lock_guard<std::mutex> hold(watched.lock);
        if (wxTheApp && !watched.appGoing)
            wxTheApp->CallAfter([pid, end] { DeliverEnd(pid, end); });
    }).detach();
}

// The toolkit's clean-up calls its modules before it deletes the
// application: from then on a child's end (the program's exit ends its
// runs' processes) is reaped but handed to nobody.
class ReapedEndsModule : public wxModule {
public:
    bool OnInit() override
    {
        SetAppGoing(false);
        return true;
    }
    void OnExit() override { SetAppGoing(true); }

private:
    static void SetAppGoing(bool going)
    {
        Watched& watched = WatchedChildren();
        const std::lock_guard<std::mutex> hold(watched.lock);
        watched.appGoing = going;
    }
    wxDECLARE_DYNAMIC_CLASS(ReapedEndsModule);
};
wxIMPLEMENT_DYNAMIC_CLASS(ReapedEndsModule, wxModule);

} // namespace

void ForgetProcess(wxProcess* process)
{
    Watched& watched = WatchedChildren();
    const std::lock_guard<std::mutex> hold(watched.lock);
    for (auto it = watched.processes.begin(); it != watched.processes.end();)
        it = it->second == process ? watched.processes.erase(it) : std::next(it);
}

long StartProcess(const std::vector<wxString>& argv, int flags, wxProcess* process, const wxExecuteEnv* env,
                  std::string* why)
{
    ResetSignalsOfChildren();
    wxExecuteEnv marked = env ? *env : wxExecuteEnv();
    MarkForThisSession(marked);
    ChildStreams streams;
    int pipes[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
    const bool redirected = process && process->IsRedirected();
    if (redirected) {
        for (auto& ends : pipes) {
            if (pipe2(ends, O_CLOEXEC) != 0) {
                for (auto& made : pipes)
                    for (int& fd : made)
                        if (fd >= 0)
                            close(fd);
                if (why)
                    *why = std::string("no pipe for the child's streams (") + std::strerror(errno) + ")";
                return 0;
            }
        }
        streams = ChildStreams{pipes[0][0], pipes[1][1], pipes[2][1]};
    }
    const Grouping grouping = (flags & wxEXEC_MAKE_GROUP_LEADER) ? Grouping::OwnSession : Grouping::Inherit;
    const pid_t pid = Spawn(argv, marked, streams, grouping, why);
    if (redirected) {
        // The child's ends are the child's.
        close(pipes[0][0]);
        close(pipes[1][1]);
        close(pipes[2][1]);
        if (pid < 0) {
            close(pipes[0][1]);
            close(pipes[1][0]);
            close(pipes[2][0]);
        } else {
            process->SetPipeStreams(new PipeInput(pipes[1][0]), new PipeOutput(pipes[0][1]),
                                    new PipeInput(pipes[2][0]));
        }
    }
    if (pid < 0)
        return 0;
    StartReaping(pid, process);
    return pid;
}

pid_t ForkProcess(const std::vector<wxString>& argv, const wxExecuteEnv& env, const ChildStreams& streams,
                  std::string* marker, std::string* why)
{
    ResetSignalsOfChildren();
    // A marker of its own, even when `env` is a run's: what it leaves is
    // ended by that marker once it ends, and the run goes on.
    wxExecuteEnv marked = env;
    if (marked.env.empty())
        wxGetEnvMap(&marked.env);
    marked.env.erase(kRunMarkerVariable);
    const std::string mark = MarkForThisSession(marked);
    if (marker)
        *marker = mark;
    // Its own process group, so a time-out kills what it started too.
    return Spawn(argv, marked, streams, Grouping::OwnGroup, why);
}

void OpenWithDesktop(const std::vector<wxString>& argv)
{
    ResetSignalsOfChildren();
    // Our own environment, which holds no marker of this session.
    const pid_t pid = Spawn(argv, wxExecuteEnv(), ChildStreams(), Grouping::OwnSession, nullptr);
    if (pid > 0)
        StartReaping(pid, nullptr);
}
