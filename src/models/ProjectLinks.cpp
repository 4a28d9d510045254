#include "models/ProjectLinks.h"

#include "helpers/files/IOUtils.h"

#include <wx/filename.h>

#include <set>
#include <unordered_map>

namespace {

wxString Bare(wxString path)
{
    while (path.length() > 1 && path.EndsWith("/"))
        path.RemoveLast();
    return path;
}

bool AtOrBelow(const wxString& path, const wxString& folder)
{
    return path == folder || (path.length() > folder.length() && path.StartsWith(folder) &&
                              (folder.EndsWith("/") || path[folder.length()] == '/'));
}

// Where a path lies on disk: its folder with every link resolved, and its
// own name as it is (the change is to that entry, link or not). A folder
// gone meanwhile is placed through its nearest existing ancestor.
class Locator {
public:
    wxString Of(const wxString& path)
    {
        const size_t slash = path.rfind('/');
        if (slash == wxString::npos || slash == 0)
            return path;
        return FolderOf(path.Left(slash)) + path.Mid(slash);
    }

private:
    wxString FolderOf(const wxString& folder)
    {
        const auto known = m_folders.find(folder);
        if (known != m_folders.end())
            return known->second;
        wxString real = ResolvedPath(folder);
        if (real.empty())
            real = Of(folder);
        m_folders.emplace(folder, real);
        return real;
    }
    std::unordered_map<wxString, wxString, wxStringHash, wxStringEqual> m_folders;
};

} // namespace

void ProjectLinks::Note(const wxString& link)
{
    const wxString path = Bare(link);
    if (!IsSymbolicLink(path))
        return;
    m_links[path] = {ResolvedPath(path), wxFileName::DirExists(path)};
}

std::vector<ProjectLinks::Change> ProjectLinks::AlsoChanged(const std::vector<Change>& changed, const wxString& root)
{
    std::vector<Change> also;
    std::set<wxString> named;
    for (const Change& change : changed)
        named.insert(Bare(change.path));
    const auto add = [&](const wxString& path, bool folder) {
        if (named.insert(path).second)
            also.push_back({path, folder});
    };
    // A link made or put in place is read under its own name by its own
    // change; from now on its target's changes reach it too.
    for (const Change& change : changed) {
        const wxString path = Bare(change.path);
        if (!m_links.count(path) && IsSymbolicLink(path))
            Note(path);
    }
    if (m_links.empty())
        return also;

    // A link that leads elsewhere now (its target deleted, renamed, moved,
    // a folder on the way gone, a link on the way retargeted) changed as a
    // whole. One that is no link any more had a change of its own.
    for (auto it = m_links.begin(); it != m_links.end();) {
        if (!IsSymbolicLink(it->first)) {
            it = m_links.erase(it);
            continue;
        }
        const wxString real = ResolvedPath(it->first);
        const bool folder = wxFileName::DirExists(it->first);
        if (real != it->second.real || folder != it->second.folder)
            add(it->first, folder || it->second.folder);
        it->second = {real, folder};
        ++it;
    }

    // A change at or below a link's target is a change at the same place
    // below the link; a change of a folder holding the target changes the
    // link as a whole. The project's own folder may be reached through a
    // link as well.
    const wxString bareRoot = Bare(root);
    const wxString realRoot = ResolvedPath(bareRoot);
    Locator locate;
    for (const Change& change : changed) {
        const wxString at = locate.Of(Bare(change.path));
        if (!realRoot.empty() && realRoot != bareRoot && AtOrBelow(at, realRoot))
            add(bareRoot + at.Mid(realRoot.length()), change.folder);
        for (const auto& [link, target] : m_links) {
            if (target.real.empty())
                continue;
            if (AtOrBelow(at, target.real))
                add(link + at.Mid(target.real.length()), at == target.real ? target.folder : change.folder);
            else if (AtOrBelow(target.real, at))
                add(link, target.folder);
        }
    }
    return also;
}
