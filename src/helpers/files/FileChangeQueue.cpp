#include "helpers/files/FileChangeQueue.h"

#include "helpers/files/FileKinds.h"
#include "helpers/text/Utf8.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/time.h>

#include <algorithm>
#include <iostream>

namespace {

// Our own new folder hides watcher entries of that folder for this long.
// Files are never hidden: their editors compare the disk with what they
// last read or wrote.
constexpr long kOwnWriteWindowMs = 3000;

bool IsKnownKind(int kind)
{
    return kind == FileChangeQueue::Created || kind == FileChangeQueue::Deleted ||
           kind == FileChangeQueue::Renamed || kind == FileChangeQueue::Modified ||
           kind == FileChangeQueue::Attributes;
}

// The extension of the last path component, as wxFileName splits it (none
// for a name that only starts with a dot), without its cost of splitting
// every folder: the watcher sends thousands of paths at once.
wxString ExtensionOf(const wxString& path)
{
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == wxString::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    if (dot == wxString::npos || dot <= nameStart)
        return wxString();
    return path.Mid(dot + 1);
}

wxString FolderOf(const wxString& path)
{
    return path.BeforeLast('/');
}

void PrintLine(const wxString& text)
{
    std::cout << ToUtf8(text) << std::endl;
}

// The key a folder is known by: its path without trailing separators (the
// root stays "/"), as IsPathAtOrBelow compares it.
wxString FolderKey(const wxString& folder)
{
    wxString key = folder;
    while (key.length() > 1 && key.EndsWith("/"))
        key.RemoveLast();
    return key;
}

// True when `path` is one of the folders or lies below one of them: the
// same answer as IsPathAtOrBelow against each, from one lookup per
// separator of the path.
template <typename Folders>
bool IsAtOrBelowAny(const wxString& path, const Folders& folders)
{
    if (folders.empty())
        return false;
    if (folders.count(path) || (path.StartsWith("/") && folders.count("/")))
        return true;
    for (size_t at = path.find('/', 1); at != wxString::npos; at = path.find('/', at + 1))
        if (folders.count(path.Left(at)))
            return true;
    return false;
}

} // namespace

FileChangeQueue::FileChangeQueue(Clock clock) : m_clock(std::move(clock)) {}

wxLongLong FileChangeQueue::Now() const
{
    return m_clock ? m_clock() : wxGetUTCTimeMillis();
}

wxString FileChangeQueue::ParentFolderOf(const wxString& path)
{
    wxString base = path;
    while (base.length() > 1 && base.EndsWith("/"))
        base.RemoveLast();
    wxString parent = NormalizeFilePath(base + "/../");
    if (!parent.EndsWith("/"))
        parent += "/";
    return parent;
}

void FileChangeQueue::Push(const FileChangeNotification& notification)
{
    Append(notification);
}

void FileChangeQueue::Clear()
{
    m_entries.clear();
    m_renames.clear();
    RebuildIndex();
}

void FileChangeQueue::Append(const FileChangeNotification& notification)
{
    m_entries.push_back(notification);
    Index(notification);
}

void FileChangeQueue::Index(const FileChangeNotification& notification)
{
    // Our own writes stand for no watcher event: they must not make a
    // later outside change of the same path look like a repeat.
    if (!notification.madeByProgram)
        ++m_queuedPaths[notification.path];
    if (notification.isDirectory) {
        const wxString key = FolderKey(notification.path);
        if (!key.empty())
            ++m_queuedFolders[key];
    }
}

void FileChangeQueue::RebuildIndex()
{
    m_queuedPaths.clear();
    m_queuedFolders.clear();
    for (const FileChangeNotification& entry : m_entries)
        Index(entry);
}

bool FileChangeQueue::AddWatcherEvent(const wxString& path, const wxString& newPath, int kind,
                                      const ExcludedTest& excluded, const wxString& description)
{
    if (kind != Renamed)
        return AddOne(path, kind, excluded, description);
    // Half a rename: the other name lies where nothing is watched (outside
    // the project, or in a folder it leaves out). Moved in, it is new here;
    // moved out, it is gone, and so are the files below it.
    if (newPath.empty() || path == newPath) {
        const wxString& name = newPath.empty() ? path : newPath;
        const bool here = wxFileName::Exists(name, wxFILE_EXISTS_REGULAR | wxFILE_EXISTS_DIR);
        return AddOne(name, here ? Created : Deleted, excluded, description);
    }
    // Editors, git and our own saves replace a file by renaming a temporary
    // one over it: the change belongs to the new name. The old name is gone.
    // Tabs of the old name (or below it) follow to the new one, unless the
    // new one is a place we do not follow.
    if (!path.empty() && !IsToolPath(newPath) && !(excluded && excluded(newPath)))
        m_renames.push_back({path, newPath});
    bool queued = false;
    if (!path.empty() && path != newPath)
        queued = AddOne(path, Deleted, excluded, description);
    if (!newPath.empty())
        queued = AddOne(newPath, Renamed, excluded, description) || queued;
    return queued;
}

bool FileChangeQueue::AddOne(const wxString& path, int kind, const ExcludedTest& excluded,
                             const wxString& description)
{
    const wxString ext = ExtensionOf(path);
    if (ext == wxS("swx") || ext == wxS("swp"))
        return false;
    if (IsToolPath(path))
        return false;
    if (excluded && excluded(path))
        return false;
    if (excluded && path.EndsWith(wxS(".tws"))) {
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
            record.isDirectory = true;
            PrintLine(wxString::Format("Still a directory...[%d] ", kind) + FolderOf(path) + " | |" + path);
        } else {
            record.isDirectory = false;
            PrintLine("File Change =>  (ext: " + ext + ") " + FolderOf(path) + "\n\t\t" + description);
        }
        Append(record);
        return true;
    case Renamed:
        // A folder, or a name already gone again, re-reads its parent; a
        // file is handled like a changed file so its open editor follows.
        record.isDirectory = wxFileName::DirExists(path) || !wxFileName::FileExists(path);
        Append(record);
        return true;
    default: // Modified, Attributes
        if (path.Contains(wxS(".pytest_cache/")) || path.Contains(wxS("__pytest_cache__")))
            return false;
        if (kind == Attributes && !wxFileName::DirExists(path))
            return false;
        // Written piece by piece: a checkout sends thousands of these.
        std::cout << "File Content Path  =>  " << ToUtf8(FolderOf(path)) << '|' << ToUtf8(description) << std::endl;
        record.isDirectory = false;
        if (IsAtOrBelowAny(path, m_queuedFolders))
            return false;
        size_t& queued = m_queuedPaths[path];
        if (queued > 0)
            return false;
        ++queued;
        m_entries.push_back(record);
        return true;
    }
}

bool FileChangeQueue::IsToolPath(const wxString& path) const
{
    // Only the names below the project folder count: a project kept in
    // "~/me.github.io" is followed like any other.
    wxString below = path;
    if (!m_projectFolder.empty() && IsPathAtOrBelow(path, m_projectFolder)) {
        wxString root = m_projectFolder;
        while (root.length() > 1 && root.EndsWith("/"))
            root.RemoveLast();
        below = path.Mid(root.length());
    }
    // ".git", ".github", ".gitignore", ".svn", and a bare repository
    // "x.git"; "me.github.io" is a folder like any other.
    for (size_t start = 0; start < below.length();) {
        size_t end = below.find('/', start);
        if (end == wxString::npos)
            end = below.length();
        const wxString name = below.Mid(start, end - start);
        if (name.StartsWith(wxS(".git")) || name.StartsWith(wxS(".svn")) || name.EndsWith(wxS(".git")))
            return true;
        start = end + 1;
    }
    return false;
}

void FileChangeQueue::RemoveOwnWrites()
{
    const wxLongLong now = Now();
    for (const FileChangeNotification& entry : m_entries) {
        if (!entry.madeByProgram || !entry.isDirectory || now - entry.queuedAtMs >= kOwnWriteWindowMs)
            continue;
        const wxString path = entry.path;
        m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                       [&](const FileChangeNotification& n) { return n.path == path; }),
                        m_entries.end());
        break;
    }
    // The program's own entries have no work of their own.
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [](const FileChangeNotification& n) { return n.madeByProgram; }),
                    m_entries.end());
    RebuildIndex();
}

FileChangeQueue::Pass FileChangeQueue::RunPass(const wxString& projectFolder)
{
    Pass pass;
    pass.renames.swap(m_renames);
    RemoveOwnWrites();
    if (m_entries.empty())
        return pass;

    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const FileChangeNotification& a, const FileChangeNotification& b) {
                         return a.queuedAtMs > b.queuedAtMs;
                     });
    PrintLine(wxString::Format("[DEBUG] io_notifications count: %zu", m_entries.size()));
    for (const FileChangeNotification& entry : m_entries)
        wxLogMessage("%s", "[IO] Notification: " + entry.path + ", is Dir: " + (entry.isDirectory ? "yes" : "no"));

    // The newest entry of a path stands for all of them: the first one
    // met zeroes its path's count, and later ones find it zero.
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&](const FileChangeNotification& n) {
                                       size_t& count = m_queuedPaths[n.path];
                                       const bool later = count == 0;
                                       count = 0;
                                       return later;
                                   }),
                    m_entries.end());

    pass.files.reserve(m_entries.size());
    std::vector<FileChangeNotification> folders;
    // Re-reading a folder covers the tree work of what changed inside it:
    // the newer entries at or below a folder taken are left to open editors.
    PathCounts taken;
    while (!m_entries.empty()) {
        const FileChangeNotification entry = std::move(m_entries.back()); // oldest first
        m_entries.pop_back();
        if (IsAtOrBelowAny(entry.path, taken)) {
            if (!entry.isDirectory)
                pass.editorFiles.push_back(entry);
            else if (wxFileName::DirExists(entry.path))
                pass.presentFolders.push_back(entry.path);
            continue;
        }
        if (entry.isDirectory) {
            if (entry.kind == Modified || entry.kind == Access || entry.kind == Attributes)
                continue;
            folders.push_back(entry);
            if (wxFileName::DirExists(entry.path))
                pass.presentFolders.push_back(entry.path);
            const wxString key = FolderKey(entry.path);
            if (!key.empty())
                ++taken[key];
        } else {
            pass.files.push_back(entry);
        }
    }
    RebuildIndex();

    if (!folders.empty()) {
        // Only the change nearest the root is acted on: one re-read per pass.
        std::vector<std::pair<size_t, size_t>> byDepth; // parent's length, index
        byDepth.reserve(folders.size());
        for (size_t i = 0; i < folders.size(); ++i)
            byDepth.emplace_back(ParentFolderOf(folders[i].path).length(), i);
        std::stable_sort(byDepth.begin(), byDepth.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        const FileChangeNotification& folder = folders[byDepth.front().second];
        PrintLine(wxString::Format("[DEBUG] Dir change [%d] =>", folder.kind) + folder.path);
        wxLogMessage("%s", "Dir Change of " + folder.path + ", reload project tree");
        if (!projectFolder.empty()) {
            const wxString parent = ParentFolderOf(folder.path);
            wxString root = NormalizeFilePath(projectFolder);
            if (!root.EndsWith("/"))
                root += "/";
            pass.hasFolderChange = true;
            pass.folderChange = folder;
            pass.parentFolder = parent;
            pass.reloadWholeTree = parent == root;
            if (pass.reloadWholeTree) {
                Clear();
            } else {
                // A folder changed outside the one re-read here (a checkout
                // that removes folders under two parents) waits for the
                // next pass and its own re-read, instead of being lost.
                for (const FileChangeNotification& other : folders)
                    if (&other != &folder && !IsPathAtOrBelow(other.path, parent))
                        Append(other);
            }
            // The re-read replaces only the tree work of the files below it.
            const auto covered = std::stable_partition(
                pass.files.begin(), pass.files.end(), [&](const FileChangeNotification& n) {
                    return !pass.reloadWholeTree && !IsPathAtOrBelow(n.path, parent);
                });
            pass.editorFiles.insert(pass.editorFiles.end(), covered, pass.files.end());
            pass.files.erase(covered, pass.files.end());
        }
    }

    PrintLine(wxString::Format("[DEBUG] Handle File change notficiaitons: %zu", pass.files.size()));
    return pass;
}
