#pragma once
// The queue of file changes between the file-system watcher (and our own
// writes) and the main window's once-a-second pass. Watcher events only
// append here; the pass decides what the window reloads. No window is
// involved, so the rules are tested on their own with a fake clock.
#include "helpers/files/FileChangeNotification.h"

#include <deque>
#include <functional>
#include <unordered_map>
#include <vector>

#include <wx/hashmap.h>

class FileChangeQueue {
public:
    // Milliseconds since 1970-01-01 UTC.
    using Clock = std::function<wxLongLong()>;
    // True for a path that belongs to a folder the open project leaves out.
    using ExcludedTest = std::function<bool(const wxString&)>;

    // The watcher's change kinds we act on.
    enum Kind { Created = 1, Deleted = 2, Renamed = 4, Modified = 8, Access = 16, Attributes = 32 };

    // Without a clock the queue reads the system's UTC time.
    explicit FileChangeQueue(Clock clock = Clock());

    wxLongLong Now() const;

    // Filters one watcher event and queues it when it passes. `excluded` is
    // empty when no project is open. `description` is the watcher's own text
    // of the event, for the log. For a rename, `path` is the old name and
    // `newPath` the new one: the change is queued under the new name, and
    // the old name as gone. Returns true when anything was queued.
    bool AddWatcherEvent(const wxString& path, const wxString& newPath, int kind,
                         const ExcludedTest& excluded, const wxString& description);
    // The project folder: the tool-folder rule (".git", ".svn") looks only at
    // the path below it, one component at a time. Empty when none is open.
    void SetProjectFolder(const wxString& folder) { m_projectFolder = folder; }
    // Appends a copy (the program's own writes come here).
    void Push(const FileChangeNotification& notification);

    // A file or folder renamed or moved inside the project, both names known.
    struct Rename {
        wxString from;
        wxString to;
    };

    // What one pass leaves for the window to do.
    struct Pass {
        // Renames in the order they happened: open tabs follow them before
        // anything else, so the old name's deletion finds no tab.
        std::vector<Rename> renames;
        // The folder change nearest the project root, when any was queued
        // and a project is open.
        bool hasFolderChange = false;
        FileChangeNotification folderChange;
        // Its parent folder, normalised, ending with a separator.
        wxString parentFolder;
        // The parent is the project folder: rebuild the whole tree.
        bool reloadWholeTree = false;
        // File changes to handle, in order.
        std::vector<FileChangeNotification> files;
        // File changes inside the folder re-read: it covers their tree
        // nodes, but an editor open on one still has to follow it.
        std::vector<FileChangeNotification> editorFiles;
        // Folders changed in this pass that exist now (made or moved in):
        // what was moved into them before they were watched sent no event.
        std::vector<wxString> presentFolders;
    };
    // One pass over the queue. `projectFolder` is empty when no project (or
    // no project tree) exists; folder changes then lead nowhere.
    Pass RunPass(const wxString& projectFolder);

    const std::deque<FileChangeNotification>& Entries() const { return m_entries; }
    bool IsEmpty() const { return m_entries.empty(); }
    void Clear();

    // The parent folder of a path, absolute, "." and ".." resolved, ending
    // with a separator.
    static wxString ParentFolderOf(const wxString& path);

private:
    // Counts by path, so that every add and pass is linear in the queue,
    // not quadratic.
    using PathCounts = std::unordered_map<wxString, size_t, wxStringHash, wxStringEqual>;

    bool AddOne(const wxString& path, int kind, const ExcludedTest& excluded, const wxString& description);
    bool IsToolPath(const wxString& path) const;
    void Append(const FileChangeNotification& notification);
    void Index(const FileChangeNotification& notification);
    void RebuildIndex();
    void RemoveOwnWrites();

    Clock m_clock;
    wxString m_projectFolder;
    std::deque<FileChangeNotification> m_entries;
    std::vector<Rename> m_renames;
    PathCounts m_queuedPaths;   // every entry's path
    PathCounts m_queuedFolders; // folder entries' paths, without a trailing separator
};
