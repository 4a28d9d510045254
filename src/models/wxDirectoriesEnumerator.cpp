#include "models/wxDirectoriesEnumerator.h"

#include <sys/stat.h>

#include "helpers/DebugLog.h"
#include "helpers/FileKinds.h"
#include "helpers/Utf8.h"

namespace {

bool FolderIdentity(const wxString& path, std::pair<dev_t, ino_t>& id)
{
    struct stat st;
    if (::stat(ToUtf8(path).c_str(), &st) != 0)
        return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

} // namespace

wxDirectoriesEnumerator::wxDirectoriesEnumerator(wxArrayString& dirs, const wxArrayString& excludeDirs,
                                                 const wxString& root)
    : m_dirs(dirs), m_excludeDirs(excludeDirs), m_root(root)
{
    std::pair<dev_t, ino_t> id;
    if (FolderIdentity(root, id))
        m_ids[root] = id;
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
        // The traversal entered every ancestor below the root before this one.
        for (wxString up = dirname.BeforeLast('/'); up.length() >= m_root.length(); up = up.BeforeLast('/')) {
            const auto it = m_ids.find(up);
            if (it != m_ids.end() && it->second == id)
                return wxDIR_IGNORE;
            if (up == m_root)
                break;
        }
        m_ids[dirname] = id;
    }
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
    return name.StartsWith(".") || name.StartsWith("rust_mozprofile") || name == "node_modules" ||
           name == "__pycache__";
}
