#include "helpers/process/ProcessTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace {

constexpr std::chrono::milliseconds kPollInterval(25);
// Rounds of the forced end: each finds what the previous one's victims
// started before they died.
constexpr int kForceRounds = 5;

// The whole file; empty when it cannot be read. /proc files report no size.
std::string ReadWholeFile(const std::string& path)
{
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[8192];
    for (;;) {
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        text.append(buffer, static_cast<size_t>(count));
    }
    close(fd);
    return text;
}

bool IsNumber(const char* name)
{
    if (!*name)
        return false;
    for (const char* c = name; *c; ++c)
        if (*c < '0' || *c > '9')
            return false;
    return true;
}

bool IsGone(const ProcessEntry& entry)
{
    return entry.state == 'Z' || entry.state == 'X' || entry.state == 'x';
}

} // namespace

// "pid (name) state parent group ..." where the name may hold blanks and
// parentheses: the fields start after the last ')'.
bool ReadProcessEntry(pid_t pid, ProcessEntry& entry, const std::string& procFolder)
{
    const std::string stat = ReadWholeFile(procFolder + "/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return false;
    std::vector<std::string> fields;
    size_t at = close + 1;
    while (at < stat.size() && fields.size() < 20) {
        while (at < stat.size() && stat[at] == ' ')
            ++at;
        const size_t end = stat.find(' ', at);
        fields.push_back(stat.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? stat.size() : end;
    }
    // state, parent, group, ..., start time (the 22nd field of the line).
    if (fields.size() < 20 || fields[0].empty())
        return false;
    entry.pid = pid;
    entry.state = fields[0][0];
    entry.parent = static_cast<pid_t>(std::strtol(fields[1].c_str(), nullptr, 10));
    entry.group = static_cast<pid_t>(std::strtol(fields[2].c_str(), nullptr, 10));
    entry.startTicks = std::strtoull(fields[19].c_str(), nullptr, 10);
    return true;
}

namespace {

// The pid still names the process `entry` was read from, ended or not: a
// zombie's pid and group id are not given again until it is reaped.
bool IsSameProcess(const ProcessEntry& entry)
{
    ProcessEntry now;
    return ReadProcessEntry(entry.pid, now) && now.startTicks == entry.startTicks;
}

// The runner's group id, while it cannot name another group: its leader
// is still there (a zombie too) or a member of it still lives.
pid_t RunGroup(const ProcessEntry& runner, const std::vector<ProcessEntry>& known)
{
    if (runner.pid <= 0)
        return 0;
    if (IsSameProcess(runner))
        return runner.pid;
    for (const ProcessEntry& process : known)
        if (process.group == runner.pid && IsProcessAlive(process))
            return runner.pid;
    return 0;
}

void SignalEach(const std::vector<ProcessEntry>& processes, int signal)
{
    for (const ProcessEntry& process : processes)
        if (IsProcessAlive(process)) // its pid may name another process by now
            kill(process.pid, signal);
}

std::vector<ProcessEntry> StillAlive(const std::vector<ProcessEntry>& processes)
{
    std::vector<ProcessEntry> alive;
    for (const ProcessEntry& process : processes)
        if (IsProcessAlive(process))
            alive.push_back(process);
    return alive;
}

// The threads of the ends started in the background; joined before the
// program's statics go.
class EndingRuns {
public:
    ~EndingRuns() { WaitAll(); }

    void Start(std::thread thread)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_threads.push_back(std::move(thread));
    }

    void WaitAll()
    {
        std::vector<std::thread> threads;
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            threads.swap(m_threads);
        }
        for (std::thread& thread : threads)
            if (thread.joinable())
                thread.join();
    }

private:
    std::mutex m_lock;
    std::vector<std::thread> m_threads;
};

EndingRuns& TheEndingRuns()
{
    static EndingRuns runs;
    return runs;
}

} // namespace

std::vector<ProcessEntry> ListProcesses(const std::string& procFolder)
{
    std::vector<ProcessEntry> processes;
    DIR* folder = opendir(procFolder.c_str());
    if (!folder)
        return processes;
    while (const dirent* item = readdir(folder)) {
        if (!IsNumber(item->d_name))
            continue;
        ProcessEntry entry;
        if (ReadProcessEntry(static_cast<pid_t>(std::strtol(item->d_name, nullptr, 10)), entry, procFolder))
            processes.push_back(entry);
    }
    closedir(folder);
    return processes;
}

bool IsProcessAlive(const ProcessEntry& entry)
{
    ProcessEntry now;
    return ReadProcessEntry(entry.pid, now) && now.startTicks == entry.startTicks && !IsGone(now);
}

namespace {

// An entry of the process's environment is `entry`, or begins with it when
// `prefix`.
bool HasEnvironment(pid_t pid, const std::string& entry, bool prefix, const std::string& procFolder)
{
    if (entry.empty())
        return false;
    const std::string environment = ReadWholeFile(procFolder + "/" + std::to_string(pid) + "/environ");
    size_t at = 0;
    while (at < environment.size()) {
        size_t end = environment.find('\0', at);
        if (end == std::string::npos)
            end = environment.size();
        const size_t length = prefix ? std::min(end - at, entry.size()) : end - at;
        if (environment.compare(at, length, entry) == 0)
            return true;
        at = end + 1;
    }
    return false;
}

std::vector<ProcessEntry> FindProcesses(const std::vector<ProcessEntry>& known, pid_t group,
                                        const std::string& marker, bool prefix, const std::string& procFolder)
{
    const std::vector<ProcessEntry> all = ListProcesses(procFolder);
    const pid_t self = getpid();
    std::map<pid_t, ProcessEntry> byPid;
    std::multimap<pid_t, pid_t> children;
    for (const ProcessEntry& process : all) {
        if (IsGone(process) || process.pid == self)
            continue;
        byPid[process.pid] = process;
        children.emplace(process.parent, process.pid);
    }

    std::set<pid_t> found;
    std::vector<pid_t> pending;
    auto add = [&](pid_t pid) {
        if (found.insert(pid).second)
            pending.push_back(pid);
    };
    for (const ProcessEntry& process : known) {
        const auto now = byPid.find(process.pid);
        if (now != byPid.end() && now->second.startTicks == process.startTicks)
            add(process.pid);
    }
    for (const auto& [pid, process] : byPid) {
        if ((group > 0 && process.group == group) || HasEnvironment(pid, marker, prefix, procFolder))
            add(pid);
    }
    while (!pending.empty()) {
        const pid_t pid = pending.back();
        pending.pop_back();
        const auto range = children.equal_range(pid);
        for (auto child = range.first; child != range.second; ++child)
            add(child->second);
    }

    std::vector<ProcessEntry> result;
    for (const pid_t pid : found)
        result.push_back(byPid[pid]);
    return result;
}

// SIGTERM to what `find` gives, up to `grace` for it to go, then SIGKILL to
// what is left, searched again so that what the processes started
// meanwhile goes too. `find` is given the processes known so far.
template <typename Find>
size_t EndFound(const std::vector<ProcessEntry>& first, Find find, std::chrono::milliseconds grace)
{
    // Taken before any signal: once a parent is gone its children move to
    // the init process and leave the tree.
    std::vector<ProcessEntry> known = find(first);
    SignalEach(known, SIGTERM);
    // A stopped process (kill -STOP, Ctrl+Z in a terminal it opened) only
    // takes its SIGTERM once it goes on: it is given the chance to end
    // politely too instead of waiting out the grace for SIGKILL.
    SignalEach(known, SIGCONT);

    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (!StillAlive(known).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(kPollInterval);

    std::set<pid_t> forced;
    for (int round = 0; round < kForceRounds; ++round) {
        known = find(known);
        if (known.empty())
            break;
        for (const ProcessEntry& process : known)
            forced.insert(process.pid);
        SignalEach(known, SIGKILL);
        std::this_thread::sleep_for(kPollInterval);
    }
    return forced.size();
}

} // namespace

bool HasEnvironmentEntry(pid_t pid, const std::string& entry, const std::string& procFolder)
{
    return HasEnvironment(pid, entry, false, procFolder);
}

std::vector<ProcessEntry> FindRunProcesses(const std::vector<ProcessEntry>& known, pid_t group,
                                           const std::string& marker, const std::string& procFolder)
{
    return FindProcesses(known, group, marker, false, procFolder);
}

std::vector<ProcessEntry> FindMarkedProcesses(const std::string& markerPrefix, const std::string& procFolder)
{
    return FindProcesses({}, 0, markerPrefix, true, procFolder);
}

size_t EndRunProcesses(const ProcessEntry& runner, const std::string& marker, std::chrono::milliseconds grace)
{
    return EndFound(
        {runner},
        [&](const std::vector<ProcessEntry>& known) {
            return FindRunProcesses(known, RunGroup(runner, known), marker);
        },
        grace);
}

size_t EndMarkedProcesses(const std::string& markerPrefix, std::chrono::milliseconds grace)
{
    if (markerPrefix.empty())
        return 0; // every process would match
    return EndFound(
        {}, [&](const std::vector<ProcessEntry>& known) { return FindProcesses(known, 0, markerPrefix, true, "/proc"); },
        grace);
}

void EndMarkedProcessesInBackground(const std::string& markerPrefix, std::chrono::milliseconds grace)
{
    TheEndingRuns().Start(std::thread([markerPrefix, grace] { EndMarkedProcesses(markerPrefix, grace); }));
}

void EndRunProcessesInBackground(const ProcessEntry& runner, const std::string& marker,
                                 std::chrono::milliseconds grace)
{
    TheEndingRuns().Start(std::thread([runner, marker, grace] { EndRunProcesses(runner, marker, grace); }));
}

void WaitForEndingRuns()
{
    TheEndingRuns().WaitAll();
}
