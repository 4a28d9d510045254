/*
 * Collects file change notifications and turns them, one pass at a time, into a list of files to
 * handle and at most one folder to re-read. Watcher events are filtered and classified before they
 * are queued, while Push takes an entry as it is. A pass first removes the echoes of the program's
 * own writes, then keeps the newest entry per path, and finally separates folders from files. All
 * steps work on the same m_entries without a lock, so calls must not overlap.
 */
#include "helpers/FileChangeQueue.h"

#include "helpers/FileKinds.h"
#include "helpers/Utf8.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/time.h>

#include <algorithm>
#include <iostream>

namespace {

// Our own write hides watcher entries of the same path for this long.
constexpr long kOwnWriteWindowMs = 3000;

// Access is not in this list, so watcher events of that kind are dropped; RunPass tests for it
// because pushed entries skip this check.
bool IsKnownKind(int kind)
{
    return kind == FileChangeQueue::Created || kind == FileChangeQueue::Deleted ||
           kind == FileChangeQueue::Renamed || kind == FileChangeQueue::Modified ||
           kind == FileChangeQueue::Attributes;
}

wxString ExtensionOf(const wxString& path)
{
    return wxFileName(path).GetExt();
}

wxString FolderOf(const wxString& path)
{
    return path.BeforeLast('/');
}

void PrintLine(const wxString& text)
{
    std::cout << ToUtf8(text) << std::endl;
}

} // namespace

FileChangeQueue::FileChangeQueue(Clock clock) : m_clock(std::move(clock)) {}

wxLongLong FileChangeQueue::Now() const
{
    // Ages are differences between two readings of this clock, so pushed entries must carry times
    // from the same one.
    return m_clock ? m_clock() : wxGetUTCTimeMillis();
}

wxString FileChangeQueue::ParentFolderOf(const wxString& path)
{
    // Trailing slashes go first so that a folder gives the same parent with or without one; the
    // length test keeps "/" itself from becoming empty.
    wxString base = path;
    while (base.length() > 1 && base.EndsWith("/"))
        base.RemoveLast();
    wxString parent = NormalizeFilePath(base + "/../");
    if (!parent.EndsWith("/"))
        parent += "/";
    // The closing slash is what lets RunPass compare this result directly with the project root.
    return parent;
}

void FileChangeQueue::Push(const FileChangeNotification& notification)
{
    // Nothing is filled in here: the caller sets madeByProgram and queuedAtMs, and RemoveOwnWrites
    // depends on both.
    m_entries.push_back(notification);
}

bool FileChangeQueue::AddWatcherEvent(const wxString& path, const wxString& newPath, int kind,
                                      const ExcludedTest& excluded, const wxString& description)
{
    if (kind != Renamed)
        return AddOne(path, kind, excluded, description);
    // Editors, git and our own saves replace a file by renaming a temporary
    // one over it: the change belongs to the new name. The old name is gone.
    bool queued = false;
    // A rename onto the same name must not report that file as deleted.
    if (!path.empty() && path != newPath)
        queued = AddOne(path, Deleted, excluded, description);
    // AddOne stands on the left of || on purpose; the other way round, a queued deletion would
    // skip the new name.
    if (!newPath.empty())
        queued = AddOne(newPath, Renamed, excluded, description) || queued;
    return queued;
}

bool FileChangeQueue::AddOne(const wxString& path, int kind, const ExcludedTest& excluded,
                             const wxString& description)
{
    const wxString ext = ExtensionOf(path);
    if (ext == "swx" || ext == "swp")
        return false;
    if (path.Contains(".git") || path.Contains(".svn"))
        return false;
    // Without a test there is no filter here, and the workspace file rule below is off too.
    if (excluded && excluded(path))
        return false;
    if (excluded && path.EndsWith(".tws")) {
        wxLogMessage("%s", "[IO] Ignore changes to Solvanta workspace file: " + path);
        return false;
    }
    if (!IsKnownKind(kind))
        return false;

    FileChangeNotification record;
    record.path = path;
    record.madeByProgram = false;
    record.kind = kind;
    record.queuedAtMs = Now();

    switch (kind) {
    case Created:
    case Deleted:
        if (path.Contains(".pytest_cache/") || path.Contains("__pycache__"))
            return false;
        if (wxFileName::DirExists(path)) {
            record.isDirectory = true;
            wxLogMessage("%s", "[IO][Dir] " + description);
            PrintLine("Dir Change =>  (ext: " + ext + ") " + path + "\n\t\t" + description);
        } else if (path.EndsWith("/")) {
            // A deleted folder can no longer be found on disk, so a trailing slash is the only
            // sign that it was a folder.
            record.isDirectory = true;
            PrintLine(wxString::Format("Still a directory...[%d] ", kind) + FolderOf(path) + " | |" + path);
        } else {
            record.isDirectory = false;
            PrintLine("File Change =>  (ext: " + ext + ") " + FolderOf(path) + "\n\t\t" + description);
        }
        // Repeats are let in here, unlike for content changes below; RunPass folds them later.
        m_entries.push_back(record);
        return true;
    case Renamed:
        // A folder, or a name already gone again, re-reads its parent; a
        // file is handled like a changed file so its open editor follows.
        record.isDirectory = wxFileName::DirExists(path) || !wxFileName::FileExists(path);
        m_entries.push_back(record);
        return true;
    default: // Modified, Attributes
        if (path.Contains(".pytest_cache/") || path.Contains("__pytest_cache__"))
            return false;
        if (kind == Attributes && !wxFileName::DirExists(path))
            return false;
        PrintLine("File Content Path  =>  " + FolderOf(path) + "|" + description);
        record.isDirectory = false;
        // A content change adds nothing when its path is already waiting or lies below a queued
        // folder: with the folder /p/src queued, /p/src/a.py is not added. The entry already there
        // keeps its older time.
        for (const FileChangeNotification& queued : m_entries) {
            if (queued.path == path || (queued.isDirectory && IsPathAtOrBelow(path, queued.path)))
                return false;
        }
        m_entries.push_back(record);
        return true;
    }
}

void FileChangeQueue::RemoveOwnWrites()
{
    const wxLongLong now = Now();
    for (const FileChangeNotification& entry : m_entries) {
        // The limit is exclusive: a write stamped 10000 hides its echoes at 12999 but not at
        // 13000. An older own entry stays queued, and RunPass discards it unless a newer entry of
        // the same path replaces it.
        if (!entry.madeByProgram || now - entry.queuedAtMs >= kOwnWriteWindowMs)
            continue;
        const wxString path = entry.path; // the entry itself goes too
        m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                       [&](const FileChangeNotification& n) { return n.path == path; }),
                        m_entries.end());
        // Leaving at once is required, since the erase has invalidated the iterators of the loop
        // around it.
        return;
    }
}

FileChangeQueue::Pass FileChangeQueue::RunPass(const wxString& projectFolder)
{
    Pass pass;
    // This has to come before repeats are folded: folding keeps the newest entry, often the
    // watcher's, and the mark of our own write would be lost.
    RemoveOwnWrites();
    if (m_entries.empty())
        return pass;

    // Newest first serves both loops below: the first keeps the front entry of each path, the
    // second takes the oldest from the back. With equal times the entry queued earlier stays in
    // front and is the one kept.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const FileChangeNotification& a, const FileChangeNotification& b) {
                         return a.queuedAtMs > b.queuedAtMs;
                     });
    PrintLine(wxString::Format("[DEBUG] io_notifications count: %zu", m_entries.size()));
    for (const FileChangeNotification& entry : m_entries)
        wxLogMessage("%s", "[IO] Notification: " + entry.path + ", is Dir: " + (entry.isDirectory ? "yes" : "no"));

    // The newest entry of a path stands for all of them.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const wxString path = m_entries[i].path;
        m_entries.erase(std::remove_if(m_entries.begin() + i + 1, m_entries.end(),
                                       [&](const FileChangeNotification& n) { return n.path == path; }),
                        m_entries.end());
    }

    std::vector<FileChangeNotification> folders;
    while (!m_entries.empty()) {
        // Copied, because pop_back destroys the original.
        const FileChangeNotification entry = m_entries.back(); // oldest first
        m_entries.pop_back();
        if (entry.madeByProgram)
            continue;
        if (entry.isDirectory) {
            // Only a folder that was created, deleted or renamed calls for a re-read.
            if (entry.kind == Modified || entry.kind == Access || entry.kind == Attributes)
                continue;
            // The erase below reaches only entries still queued, which are no older than this one;
            // older files are already in pass.files and are filtered further down.
            folders.push_back(entry);
            // Re-reading the folder covers what changed inside it.
            m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                           [&](const FileChangeNotification& n) {
                                               return IsPathAtOrBelow(n.path, entry.path);
                                           }),
                            m_entries.end());
        } else {
            pass.files.push_back(entry);
        }
    }

    if (!folders.empty()) {
        // Only the change nearest the root is acted on: one re-read per pass.
        std::stable_sort(folders.begin(), folders.end(),
                         [](const FileChangeNotification& a, const FileChangeNotification& b) {
                             return ParentFolderOf(a.path).length() < ParentFolderOf(b.path).length();
                         });
        // The length of the parent path measures how near the root a change is. Among equal
        // lengths the oldest change wins, since folders were gathered oldest first and the sort is
        // stable.
        const FileChangeNotification& folder = folders.front();
        PrintLine(wxString::Format("[DEBUG] Dir change [%d] =>", folder.kind) + folder.path);
        wxLogMessage("%s", "Dir Change of " + folder.path + ", reload project tree");
        // Without a project folder the change is only logged, and the files are still returned.
        if (!projectFolder.empty()) {
            const wxString parent = ParentFolderOf(folder.path);
            wxString root = NormalizeFilePath(projectFolder);
            if (!root.EndsWith("/"))
                root += "/";
            pass.hasFolderChange = true;
            pass.folderChange = folder;
            pass.parentFolder = parent;
            // With the root /p/, a change of /p/src has the root as its parent and reloads
            // everything, so no single file is left to handle. A change of /p/src/lib re-reads
            // /p/src/ and drops only the files at or below that.
            if (parent == root) {
                pass.reloadWholeTree = true;
                m_entries.clear();
                pass.files.clear();
            } else {
                pass.files.erase(std::remove_if(pass.files.begin(), pass.files.end(),
                                                [&](const FileChangeNotification& n) {
                                                    return IsPathAtOrBelow(n.path, parent);
                                                }),
                                 pass.files.end());
            }
        }
    }

    PrintLine(wxString::Format("[DEBUG] Handle File change notficiaitons: %zu", pass.files.size()));
    // The queue is empty by now: entries that are not in the result will not come back in a later
    // pass.
    return pass;
}
