/*
 * Watches a git work tree and its repository folder through inotify and reports bursts of changes
 * by a callback. Watch stops any earlier thread, makes the inotify and stop descriptors and starts
 * Run, which opens the repository, adds the watches and then waits in poll. Events are matched by
 * watch number to a folder, and those that matter set a pending flag that becomes one callback
 * after a quiet time. The watch maps belong to the thread alone; the folder count and completeness
 * flag are atomics because other threads read them. Stop wakes the thread through the eventfd and
 * joins it before closing that descriptor.
 */
#include "helpers/git/GitChangeWatcher.h"

#include "helpers/git/GitLibrary.h"

#include <git2.h>
#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>
#include <vector>

namespace {

// IN_ONLYDIR is a condition, not an event: adding the watch fails if the path is no longer a
// folder.
constexpr uint32_t kTreeEvents = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                                 IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// A burst of writes (a checkout, a build) is one change.
constexpr int kQuietMs = 120;

// The names in the repository's folder whose change changes the status.
bool IsStatusFile(const std::string& name)
{
    // Names must match exactly, so "index.lock" does not count, while its rename to "index" does.
    static const std::set<std::string> names = {"index", "HEAD", "MERGE_HEAD", "CHERRY_PICK_HEAD", "REVERT_HEAD",
                                                "packed-refs", "ORIG_HEAD"};
    return names.count(name) > 0;
}

bool IsFolder(const std::string& path)
{
    // lstat does not follow symbolic links, so a link to a folder is no folder here and the walks
    // cannot loop through one or leave the tree.
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

struct RepositoryFolderView {
    std::string path;
    bool references;
};

// Used only on the watcher's thread, so it needs no lock. It does not release `inotify` or
// `repository`; Run does that at its end.
struct Watches {
    int inotify = -1;
    git_repository* repository = nullptr;
    std::string workdir;                // ends with "/"
    // Paths other than "" end with "/", so an event's name can be appended directly: "src/" and
    // "a.cpp" give "src/a.cpp".
    std::map<int, std::string> folders; // watch -> folder relative to the work tree ("" the top)
    struct RepositoryFolder {
        std::string path; // ends with "/"
        bool references = false;
    };
    std::map<int, RepositoryFolder> repositoryFolders;
    bool complete = true;

    // The folder and every folder below it that git looks into.
    void AddTree(const std::string& relative)
    {
        std::vector<std::string> pending{relative};
        while (!pending.empty()) {
            const std::string folder = pending.back();
            pending.pop_back();
            const std::string full = workdir + folder;
            // The watch comes before the listing: a folder made in between is then either listed
            // or reported as an event. Adding a folder twice does no harm, since inotify returns
            // the same number for it.
            const int watch = inotify_add_watch(inotify, full.c_str(), kTreeEvents);
            // A folder that cannot be watched is left out with all below it, but the walk goes on
            // with the others.
            if (watch < 0) {
                complete = false;
                continue;
            }
            folders[watch] = folder;
            DIR* dir = opendir(full.c_str());
            if (!dir)
                continue;
            while (const dirent* entry = readdir(dir)) {
                const std::string name = entry->d_name;
                if (name == "." || name == ".." || (folder.empty() && name == ".git"))
                    continue;
                const std::string child = folder + name;
                // Some file systems report DT_UNKNOWN, so that type is checked with lstat as well;
                // entries known to be something else are spared the call.
                if ((entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN) || !IsFolder(workdir + child))
                    continue;
                if (Skipped(child))
                    continue;
                pending.push_back(child + "/");
            }
            closedir(dir);
        }
    }

    // Folders git lists nothing below: ignored ones and nested repositories
    // (shown as one row, whatever happens inside).
    bool Skipped(const std::string& folder)
    {
        // Any kind of entry counts, because linked work trees and submodules have a `.git` file in
        // place of a folder.
        struct stat info;
        if (lstat((workdir + folder + "/.git").c_str(), &info) == 0)
            return true;
        int ignored = 0;
        // The added "/" marks the path as a folder, so that patterns such as "build/" match it.
        // Without a repository no folder counts as ignored.
        if (repository && git_ignore_path_is_ignored(&ignored, repository, (folder + "/").c_str()) == 0 && ignored)
            return true;
        git_error_clear();
        return false;
    }

    void AddRepositoryFolder(const std::string& folder, bool references)
    {
        const int watch = inotify_add_watch(inotify, folder.c_str(), kTreeEvents);
        if (watch >= 0)
            repositoryFolders[watch] = {folder, references};
        else
            complete = false;
    }

    // Branch names with slashes live in subfolders: "feature/x" is the file "x" in
    // refs/heads/feature/, which needs a watch of its own.
    void AddReferences(const std::string& folder)
    {
        std::vector<std::string> pending{folder};
        while (!pending.empty()) {
            const std::string at = pending.back();
            pending.pop_back();
            AddRepositoryFolder(at, true);
            if (DIR* dir = opendir(at.c_str())) {
                while (const dirent* entry = readdir(dir)) {
                    const std::string name = entry->d_name;
                    if (name != "." && name != ".." && IsFolder(at + name))
                        pending.push_back(at + name + "/");
                }
                closedir(dir);
            }
        }
    }
};

} // namespace

GitChangeWatcher::GitChangeWatcher(std::function<void()> changed) : m_changed(std::move(changed)) {}

// A std::thread destroyed while joinable ends the program, so the thread is joined first.
GitChangeWatcher::~GitChangeWatcher()
{
    Stop();
}

// Must not be called from the callback, since the thread would then join itself. Calling it again,
// or before any Watch, is harmless. The counters are reset only after the join, when Run can no
// longer overwrite them.
void GitChangeWatcher::Stop()
{
    if (m_thread.joinable()) {
        // An eventfd takes writes of eight bytes, hence the uint64_t; a count above zero makes it
        // readable and wakes poll.
        const uint64_t one = 1;
        if (write(m_stop, &one, sizeof one) < 0) {
            // The thread also ends when the descriptor is closed below.
        }
        m_thread.join();
    }
    if (m_stop >= 0)
        close(m_stop);
    m_stop = -1;
    m_workdir.clear();
    m_folders = 0;
    m_complete = true;
}

bool GitChangeWatcher::Watch(const std::string& workdir)
{
    // The same folder with a running thread keeps its watches and any pending change instead of
    // starting over.
    if (workdir == m_workdir && m_thread.joinable())
        return true;
    Stop();
    // Non-blocking, so a read with nothing to fetch returns -1 instead of holding the thread where
    // it could not see the stop signal.
    const int inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify < 0)
        return false;
    m_stop = eventfd(0, EFD_CLOEXEC);
    if (m_stop < 0) {
        close(inotify);
        return false;
    }
    m_workdir = workdir;
    // The thread gets its own copies and does not read m_stop or m_workdir. From here on it owns
    // `inotify` and closes it. The watches are added there too, so FolderCount can still be 0 when
    // this returns.
    m_thread = std::thread(&GitChangeWatcher::Run, this, inotify, m_stop, workdir);
    return true;
}

void GitChangeWatcher::Run(int inotify, int stop, std::string workdir)
{
    EnsureGitLibrary();
    Watches watches;
    watches.inotify = inotify;
    watches.workdir = workdir;
    // NO_SEARCH keeps libgit2 from climbing to a repository further up. If opening fails, the work
    // tree is still followed, but without ignore rules or repository folders.
    if (git_repository_open_ext(&watches.repository, workdir.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr) != 0) {
        watches.repository = nullptr;
        git_error_clear();
    }
    if (watches.repository) {
        // The work tree's own repository folder (index, HEAD, merge state)
        // and the shared one's references.
        const std::string gitdir = git_repository_path(watches.repository);
        // In a linked work tree the two differ: HEAD and index lie in its own folder, branches and
        // packed-refs in the shared one. Otherwise they are equal and one watch is enough.
        const std::string common = git_repository_commondir(watches.repository);
        watches.AddRepositoryFolder(gitdir, false);
        if (common != gitdir)
            watches.AddRepositoryFolder(common, false);
        watches.AddReferences(common + "refs/heads/");
    }
    watches.AddTree("");
    m_folders = watches.folders.size() + watches.repositoryFolders.size();
    m_complete = watches.complete;

    std::vector<char> buffer(64 * 1024);
    bool pending = false;
    for (;;) {
        pollfd fds[2] = {{stop, POLLIN, 0}, {inotify, POLLIN, 0}};
        // Waits without limit while nothing is pending, else for the quiet time, which every batch
        // of events restarts: changes at 0, 50 and 100 ms give one callback at about 220 ms.
        const int ready = poll(fds, 2, pending ? kQuietMs : -1);
        // A signal can interrupt poll; the wait starts again with `pending` kept.
        if (ready < 0)
            continue;
        // Tested before the timeout and the events, so a stop drops a change that is still
        // pending.
        if (fds[0].revents)
            break;
        if (ready == 0) {
            pending = false;
            if (m_changed)
                m_changed();
            continue;
        }
        const ssize_t size = read(inotify, buffer.data(), buffer.size());
        // Records vary in length: a 16-byte header and `len` bytes of name, so a `len` of 16 moves
        // `at` by 32. A failed read gives -1 and skips the loop. `at` moves on before the record
        // is handled, so each `continue` reaches the next one.
        for (ssize_t at = 0; at < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // The name is padded with null bytes, so it is read up to the first one, not by `len`.
            // Events about the watched folder itself have none.
            const std::string name = event->len ? std::string(event->name) : std::string();
            // The queue was full and events were lost, so a change is assumed. This record belongs
            // to no watch and must be handled before the lookups.
            if (event->mask & IN_Q_OVERFLOW) {
                pending = true;
                continue;
            }
            if (const auto repository = watches.repositoryFolders.find(event->wd);
                repository != watches.repositoryFolders.end()) {
                // Lock files and objects come and go with every command;
                // the files they become are what counts.
                const RepositoryFolderView view{repository->second.path, repository->second.references};
                // The kernel sends this once a watch is gone, as after its folder was deleted; the
                // entry goes so that its number no longer leads to an old path.
                if (event->mask & IN_IGNORED) {
                    watches.repositoryFolders.erase(repository);
                    continue;
                }
                // The length test comes first because size() - 5 would wrap around for shorter
                // names.
                const bool lock = name.size() >= 5 && name.compare(name.size() - 5, 5, ".lock") == 0;
                if (view.references ? !lock : IsStatusFile(name))
                    pending = true;
                // A new folder here is the first part of a branch name with a slash; its
                // references need watches too.
                if (view.references && (event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)))
                    watches.AddReferences(view.path + name + "/");
                continue;
            }
            const auto folder = watches.folders.find(event->wd);
            if (folder == watches.folders.end())
                continue;
            if (event->mask & IN_IGNORED) {
                watches.folders.erase(folder);
                continue;
            }
            // Unlike in the repository folder, any event here counts, whatever the name.
            pending = true;
            // A folder moved in can bring a whole tree, and `mkdir -p a/b` may make "b" before "a"
            // is watched; AddTree lists the contents and so finds both.
            if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)) && !name.empty()) {
                const std::string child = folder->second + name;
                if (!(folder->second.empty() && name == ".git") && !watches.Skipped(child))
                    watches.AddTree(child + "/");
            }
        }
        m_folders = watches.folders.size() + watches.repositoryFolders.size();
        m_complete = watches.complete;
    }
    if (watches.repository)
        git_repository_free(watches.repository);
    // Closing the descriptor also removes all its watches.
    close(inotify);
}
