/*
 * Keeps the project tree's paths and nodes in two maps that mirror each other, and holds the path
 * and git status rules of the tree. Changes to the maps update both sides together, so a lookup
 * from either side gives the same pair. Subtree operations rely on the sorted path map, where the
 * entries below a folder are neighbours. The remaining functions are static and touch no map.
 */
#include "models/ProjectTreeIndex.h"

#include <wx/filename.h>

void ProjectTreeIndex::Record(const wxString& path, Node node)
{
    // Both stale partners must go before the new pair is stored. With a-1 and b-2 recorded,
    // Record(a, 2) removes node 1 and path b and leaves only a-2.
    auto oldNode = m_nodes.find(path);
    if (oldNode != m_nodes.end())
        m_paths.erase(oldNode->second);
    auto oldPath = m_paths.find(node);
    if (oldPath != m_paths.end())
        m_nodes.erase(oldPath->second);
    m_nodes[path] = node;
    m_paths[node] = path;
}

void ProjectTreeIndex::Forget(const wxString& path)
{
    auto it = m_nodes.find(path);
    if (it == m_nodes.end())
        return;
    // The node is read through the iterator, so the node map is cleaned before the path entry
    // goes.
    m_paths.erase(it->second);
    m_nodes.erase(it);
}

size_t ProjectTreeIndex::ForgetBelow(const wxString& folder)
{
    // The slash keeps "src2" out when "src" is forgotten. The folder's own entry stays.
    const wxString prefix = folder + "/";
    size_t count = 0;
    // Paths below a folder sort together right after the prefix.
    auto it = m_nodes.lower_bound(prefix);
    while (it != m_nodes.end() && it->first.StartsWith(prefix)) {
        m_paths.erase(it->second);
        it = m_nodes.erase(it);
        ++count;
    }
    return count;
}

std::vector<std::pair<wxString, wxString>> ProjectTreeIndex::Rebase(const wxString& from, const wxString& to)
{
    // The entries are copied out first because the steps below change the map being searched.
    std::vector<std::pair<wxString, Node>> moving;
    if (Has(from))
        moving.emplace_back(from, NodeOf(from));
    const wxString prefix = from + "/";
    for (auto it = m_nodes.lower_bound(prefix); it != m_nodes.end() && it->first.StartsWith(prefix); ++it)
        moving.emplace_back(it->first, it->second);
    std::vector<std::pair<wxString, wxString>> moved;
    // Every old path is forgotten before a new one is recorded, since the two sets can overlap.
    // Moving "a" to "a/b" with "a/b" also recorded would otherwise overwrite that entry before its
    // turn; this way it ends up as "a/b/b".
    for (const auto& [path, node] : moving)
        Forget(path);
    for (const auto& [path, node] : moving) {
        const wxString newPath = to + path.Mid(from.length());
        Record(newPath, node);
        moved.emplace_back(path, newPath);
    }
    return moved;
}

void ProjectTreeIndex::Clear()
{
    m_nodes.clear();
    m_paths.clear();
}

ProjectTreeIndex::Node ProjectTreeIndex::NodeOf(const wxString& path) const
{
    auto it = m_nodes.find(path);
    return it == m_nodes.end() ? nullptr : it->second;
}

wxString ProjectTreeIndex::PathOf(Node node) const
{
    auto it = m_paths.find(node);
    return it == m_paths.end() ? wxString() : it->second;
}

wxString ProjectTreeIndex::ParentOf(const wxString& path)
{
    // The search runs from the end. For "/a" the slash is at 0, so the parent is empty, not "/".
    int slash = path.Find('/', true);
    return slash == wxNOT_FOUND ? wxString() : path.Left(slash);
}

wxString ProjectTreeIndex::NameOf(const wxString& path)
{
    int slash = path.Find('/', true);
    return slash == wxNOT_FOUND ? path : path.Mid(slash + 1);
}

wxString ProjectTreeIndex::WithoutTrailingSeparator(const wxString& path)
{
    if (path.length() > 1 && path.EndsWith("/"))
        return path.Left(path.length() - 1);
    return path;
}

bool ProjectTreeIndex::IsSkippedOnReload(const wxString& folder)
{
    // The folder must come without a trailing slash, or wxFileName takes it all as directory and
    // the name is empty.
    const wxString name = wxFileName(folder).GetName();
    return name == "test-results" || name == "playwright-report" || name == "node_modules";
}

bool ProjectTreeIndex::IsKeptOnRemove(const wxString& path)
{
    return path.Contains("rust_mozprofile") || NameOf(path) == "tmp.spec.ts";
}

bool ProjectTreeIndex::ParseGitStatusLine(const wxString& line, wxString* status, wxString* relativePath)
{
    wxString text = line;
    if (text.EndsWith("\n"))
        text.RemoveLast();
    // A path may begin or end with blanks: the split is by position.
    size_t letters = 0;
    // "? a b.txt" splits into "?" and "a b.txt"; " M x.rb" into "M" and "x.rb". The length check
    // on the two-letter form leaves at least one character for the path.
    if (text.StartsWith("? "))
        letters = 1;
    else if (text.length() > 3 && text[2] == ' ')
        letters = 2;
    else
        return false;
    const wxString token = text.Left(letters).Strip(wxString::both);
    if (token.empty())
        return false;
    *status = token;
    *relativePath = text.Mid(letters + 1);
    // Both outputs are already set here, even when an empty path makes the result false.
    return !relativePath->empty();
}

long ProjectTreeIndex::GitStatusColour(const wxString& status)
{
    if (status == "M")
        return 0x0309EE;
    if (status == "D")
        return 0xD01F2C;
    if (status == "A")
        return 0x006E2E;
    if (status == "?")
        return 0xD15600;
    if (status == "C")
        return 0xCC0000;
    return -1;
}

ProjectTreeIndex::StatusColours ProjectTreeIndex::GitStatusColours(const wxArrayString& lines, const wxString& workdir)
{
    // The map supplies both the sorting and the replacement of earlier duplicates. A later line
    // whose status has no colour does not remove an earlier colour.
    std::map<wxString, long> colours;
    wxString status, relative;
    for (const wxString& line : lines) {
        if (!ParseGitStatusLine(line, &status, &relative))
            continue;
        const long rgb = GitStatusColour(status);
        if (rgb >= 0)
            colours[workdir + "/" + relative] = rgb;
    }
    return StatusColours(colours.begin(), colours.end());
}
