#pragma once
// Tells when a repository's status may have changed: any change in its work
// tree (dot files, folders the project tree leaves out, a work tree above
// the project folder alike) or of its index, HEAD, branch references and
// merge state, however it was made (an editor, a terminal `git commit`).
// Real inotify on a thread of its own; folders git ignores, nested
// repositories and the repository's own folder are not followed (git lists
// nothing there), folders made later are.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class GitChangeWatcher {
public:
    // `changed` runs on the watcher's thread, at most once per burst of
    // changes (after a short quiet time).
    explicit GitChangeWatcher(std::function<void()> changed);
    ~GitChangeWatcher();
    GitChangeWatcher(const GitChangeWatcher&) = delete;
    GitChangeWatcher& operator=(const GitChangeWatcher&) = delete;

    // Follows the repository whose work tree is `workdir` (ends with "/"),
    // instead of any other; false when it cannot be opened or watched.
    bool Watch(const std::string& workdir);
    // Stops following; waits for the thread.
    void Stop();
    const std::string& Workdir() const { return m_workdir; }
    // The number of folders followed (for tests and diagnostics).
    size_t FolderCount() const { return m_folders.load(); }
    // True when every folder could be followed (the system's limit of
    // watches was not reached).
    bool Complete() const { return m_complete.load(); }

private:
    void Run(int inotify, int stop, std::string workdir);

    std::function<void()> m_changed;
    std::string m_workdir;
    std::thread m_thread;
    int m_stop = -1;
    std::atomic<size_t> m_folders{0};
    std::atomic<bool> m_complete{true};
};
