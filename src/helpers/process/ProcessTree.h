#pragma once
// Ending everything a run started. The runner leads its own process group,
// but what it starts may leave that group (a browser driver in a group of
// its own) or its parent (a crash handler that detached to the init
// process). Such processes are found through the runner's process tree,
// taken before anything is signalled, and through an entry the run's
// environment carries, which every process started below it inherits.
// Everything is read from /proc.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

struct ProcessEntry {
    pid_t pid = 0;
    pid_t parent = 0;
    pid_t group = 0;
    char state = '?';
    // With the pid, names one process: a pid can be given again once its
    // process is gone.
    unsigned long long startTicks = 0;
};

// Every process of the folder, in no particular order. Entries that vanish
// or cannot be read while listing are left out.
std::vector<ProcessEntry> ListProcesses(const std::string& procFolder = "/proc");

// The process `pid` as it is now; false when there is none.
bool ReadProcessEntry(pid_t pid, ProcessEntry& entry, const std::string& procFolder = "/proc");

// The pid still names the process `entry` was read from, and it has not
// ended (a zombie has).
bool IsProcessAlive(const ProcessEntry& entry);

// True when the environment the process was started with holds `entry`
// ("NAME=value") exactly. False when it cannot be read (another user's).
bool HasEnvironmentEntry(pid_t pid, const std::string& entry, const std::string& procFolder = "/proc");

// The live processes of a run: the still-living `known` ones (same start
// time), every member of the process group `group` (0: none), every
// process whose environment holds `marker` (empty: none), and all their
// descendants. Never this process itself; zombies count as gone.
std::vector<ProcessEntry> FindRunProcesses(const std::vector<ProcessEntry>& known, pid_t group,
                                           const std::string& marker, const std::string& procFolder = "/proc");

// Every live process whose environment holds an entry beginning with
// `markerPrefix` ("NAME=value-"), and all their descendants; never this
// process itself.
std::vector<ProcessEntry> FindMarkedProcesses(const std::string& markerPrefix, const std::string& procFolder = "/proc");

// Ends the processes FindMarkedProcesses gives as EndRunProcesses ends a
// run's (an empty prefix ends nothing). Returns how many had to be killed.
size_t EndMarkedProcesses(const std::string& markerPrefix, std::chrono::milliseconds grace);
// The same on a thread of its own; WaitForEndingRuns waits for it too.
void EndMarkedProcessesInBackground(const std::string& markerPrefix, std::chrono::milliseconds grace);

// Ends the processes of the run whose runner is `runner` (leader of the
// process group of its id): SIGTERM to each, up to `grace` for them to go,
// then SIGKILL to what is left, searched again so that what they started
// meanwhile goes too. Returns how many had to be killed by force.
size_t EndRunProcesses(const ProcessEntry& runner, const std::string& marker, std::chrono::milliseconds grace);

// EndRunProcesses on a thread of its own, so the caller goes on at once.
void EndRunProcessesInBackground(const ProcessEntry& runner, const std::string& marker,
                                 std::chrono::milliseconds grace);

// Waits until every end started in the background is done.
void WaitForEndingRuns();
