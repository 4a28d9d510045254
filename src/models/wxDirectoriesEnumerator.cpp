/*
 * Collects the folders met in a wxDir traversal, leaving out tool folders, excluded folders and
 * links that would lead the walk in a circle. Circles are found by device and inode, since a link
 * gives the same folder a second name. The constructor records the root and all above it, and
 * OnDir relies on parents being visited before their children.
 */
#include "models/wxDirectoriesEnumerator.h"

#include "helpers/files/PathNames.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

#include "helpers/app/DebugLog.h"
#include "helpers/files/FileKinds.h"
#include "helpers/text/Utf8.h"

namespace {

bool FolderIdentity(const wxString& path, std::pair<dev_t, ino_t>& id)
{
    struct stat st;
    // stat follows links, so a link and its target get the same identity.
    if (::stat(PathBytes(path).c_str(), &st) != 0)
        return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

// The identities of `path` and of every folder above it, up to "/".
void AddFolderAndAncestors(wxString path, std::set<std::pair<dev_t, ino_t>>& ids)
{
    while (!path.empty()) {
        std::pair<dev_t, ino_t> id;
        if (FolderIdentity(path, id))
            ids.insert(id);
        if (path == "/")
            break;
        const wxString up = path.BeforeLast('/');
        // "/home" has nothing before its slash, so the step up is spelled "/"; a relative path
        // ends at the empty string instead.
        path = up.empty() && path.StartsWith("/") ? wxString("/") : up;
    }
}

} // namespace

wxDirectoriesEnumerator::wxDirectoriesEnumerator(wxArrayString& dirs, const wxArrayString& excludeDirs,
                                                 const wxString& root)
    : m_dirs(dirs), m_excludeDirs(excludeDirs), m_root(root)
{
    std::pair<dev_t, ino_t> id;
    if (FolderIdentity(root, id))
        m_ids[root] = id;
    AddFolderAndAncestors(root, m_rootAndAbove);
    char real[PATH_MAX];
    // When the root is reached through a link, its real parents differ from those in its name, so
    // both chains are recorded.
    if (::realpath(ToUtf8(root).c_str(), real))
        AddFolderAndAncestors(FromUtf8(real), m_rootAndAbove);
}

wxDirectoriesEnumerator::~wxDirectoriesEnumerator() = default;

wxDirTraverseResult wxDirectoriesEnumerator::OnFile(const wxString&)
{
    return wxDIR_CONTINUE;
}

wxDirTraverseResult wxDirectoriesEnumerator::OnDir(const wxString& dirname)
{
    if (IsToolFolderName(dirname.AfterLast('/'))) {
        ModelDebugPrint("Ignoring ... " + ToUtf8(dirname));
        return wxDIR_IGNORE;
    }
    if (IsAtOrBelowAny(dirname, m_excludeDirs))
        return wxDIR_IGNORE;
    std::pair<dev_t, ino_t> id;
    if (FolderIdentity(dirname, id)) {
        // A link back to the root or above it would list the whole tree again.
        if (m_rootAndAbove.count(id))
            return wxDIR_IGNORE;
        // The traversal entered every ancestor below the root before this one.
        for (wxString up = dirname.BeforeLast('/'); up.length() >= m_root.length(); up = up.BeforeLast('/')) {
            // With root/a/b linking to root/a, the step up to root/a finds the same identity and
            // the link is skipped. Only ancestors are compared, so two sibling links to one folder
            // are both listed.
            const auto it = m_ids.find(up);
            if (it != m_ids.end() && it->second == id)
                return wxDIR_IGNORE;
            if (up == m_root)
                break;
        }
        m_ids[dirname] = id;
    }
    // A folder whose identity cannot be read is still listed, just without the circle check.
    m_dirs.Add(dirname);
    return wxDIR_CONTINUE;
}

bool wxDirectoriesEnumerator::IsAtOrBelowAny(const wxString& path, const wxArrayString& folders)
{
    // "tmp/" in the project settings names the same folder as "tmp".
    for (const wxString& folder : folders)
        if (IsPathAtOrBelow(path, folder))
            return true;
    return false;
}

bool wxDirectoriesEnumerator::IsToolFolderName(const wxString& name)
{
    // The first two tests match prefixes, so ".git" is skipped; the others need the full name, and
    // "node_modules_old" is walked.
    return name.StartsWith(".") || name.StartsWith("rust_mozprofile") || name == "node_modules" ||
           name == "__pycache__";
}
