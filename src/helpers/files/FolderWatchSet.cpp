#include "helpers/files/FolderWatchSet.h"

#include "helpers/files/PathNames.h"
#include "helpers/files/FileKinds.h"
#include "helpers/text/Utf8.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

namespace {

wxString WithoutTrailingSeparator(const wxString& folder)
{
    wxString key = folder;
    while (key.length() > 1 && key.EndsWith("/"))
        key.RemoveLast();
    return key;
}

// The folder a path leads to now (links followed); false when none.
bool FolderIdentity(const wxString& path, std::pair<unsigned long long, unsigned long long>& id)
{
    struct stat st;
    if (stat(PathBytes(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    id = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
    return true;
}

// The names of the folders in `folder` (links to folders included).
std::vector<wxString> SubFolders(const wxString& folder)
{
    std::vector<wxString> names;
    const std::string base = ToUtf8(folder);
    DIR* dir = opendir(base.c_str());
    if (!dir)
        return names; // gone meanwhile, or unreadable
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (entry->d_type != DT_DIR && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
            continue;
        struct stat st;
        if (stat((base + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            names.push_back(FromUtf8(name));
    }
    closedir(dir);
    return names;
}

} // namespace

const std::set<wxString>& FolderWatchSet::Held()
{
    if (!m_heldRead) {
        m_held = m_backend.Watched();
        m_heldRead = true;
    }
    return m_held;
}

bool FolderWatchSet::IsWatched(const wxString& folder) const
{
    return m_byPath.count(WithoutTrailingSeparator(folder)) > 0;
}

void FolderWatchSet::Clear()
{
    m_byPath.clear();
    m_byId.clear();
}

void FolderWatchSet::Drop(const wxString& folder, bool removeWatch)
{
    const auto at = m_byPath.find(folder);
    if (at == m_byPath.end())
        return;
    const auto byId = m_byId.find(at->second);
    if (byId != m_byId.end() && byId->second == folder)
        m_byId.erase(byId);
    m_byPath.erase(at);
    // Removed only while the watcher still holds it: asking it to remove a
    // folder it forgot is an assertion of its own.
    if (removeWatch && Held().count(folder)) {
        m_backend.Remove(folder);
        m_held.erase(folder);
    }
}

bool FolderWatchSet::AddWatch(const wxString& folder, const Identity& id)
{
    // The watcher may still hold this name for the folder that had it
    // before (moved away or replaced): that watch goes first, or the add
    // would only count it again.
    if (Held().count(folder)) {
        m_backend.Remove(folder);
        m_held.erase(folder);
    }
    if (!m_backend.Add(folder))
        return false;
    m_held.insert(folder);
    m_byPath[folder] = id;
    m_byId[id] = folder;
    return true;
}

size_t FolderWatchSet::Follow(const wxString& folder, const SkipTest& skip)
{
    m_heldRead = false;
    const wxString root = WithoutTrailingSeparator(folder);
    if (root.empty())
        return 0;
    size_t added = 0;
    std::set<Identity> seen; // a link loop is walked once
    std::vector<wxString> pending{root};
    while (!pending.empty()) {
        const wxString dir = pending.back();
        pending.pop_back();
        if (dir != root && skip && skip(dir))
            continue;
        Identity id;
        if (!FolderIdentity(dir, id) || !seen.insert(id).second)
            continue;

        bool watchedHere = false;
        const auto known = m_byId.find(id);
        if (known != m_byId.end()) {
            const wxString other = known->second;
            Identity otherId;
            const bool held = Held().count(other) > 0;
            if (held && other == dir) {
                watchedHere = true;
            } else if (held && FolderIdentity(other, otherId) && otherId == id) {
                // The same folder under another name that still leads
                // there (a link): watched once, under that name.
                continue;
            } else {
                // Renamed or moved from `other`, or the watcher forgot it.
                Drop(other, true);
            }
        }
        // This name watched for a folder that is no longer here.
        const auto byName = m_byPath.find(dir);
        if (!watchedHere && byName != m_byPath.end())
            Drop(dir, true);
        if (!watchedHere && AddWatch(dir, id))
            ++added;
        for (const wxString& name : SubFolders(dir))
            pending.push_back(dir + "/" + name);
    }
    return added;
}

void FolderWatchSet::Forget(const wxString& path)
{
    m_heldRead = false;
    const wxString base = WithoutTrailingSeparator(path);
    if (base.empty())
        return;
    std::vector<wxString> stale;
    for (auto at = m_byPath.lower_bound(base); at != m_byPath.end() && at->first.StartsWith(base); ++at) {
        if (!IsPathAtOrBelow(at->first, base))
            continue;
        Identity now;
        if (!FolderIdentity(at->first, now) || now != at->second || !Held().count(at->first))
            stale.push_back(at->first);
    }
    for (const wxString& folder : stale)
        Drop(folder, true);
}
