#include "models/wxDirectoriesEnumerator.h"

#include <sys/stat.h>

#include "helpers/DebugLog.h"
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
    : m_dirs(dirs), m_excludeDirs(excludeDirs)
{
    std::pair<dev_t, ino_t> id;
    if (FolderIdentity(root, id))
        m_visited.insert(id);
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
    if (FolderIdentity(dirname, id) && !m_visited.insert(id).second)
        return wxDIR_IGNORE;
    m_dirs.Add(dirname);
    return wxDIR_CONTINUE;
}

bool wxDirectoriesEnumerator::IsAtOrBelowAny(const wxString& path, const wxArrayString& folders)
{
    for (const wxString& entry : folders) {
        wxString folder = entry;
        // "tmp/" in the project settings names the same folder as "tmp".
        while (folder.length() > 1 && folder.EndsWith("/"))
            folder.RemoveLast();
        if (folder.empty())
            continue;
        if (path == folder)
            return true;
        if (path.StartsWith(folder) && (folder.EndsWith("/") || path[folder.length()] == '/'))
            return true;
    }
    return false;
}

bool wxDirectoriesEnumerator::IsToolFolderName(const wxString& name)
{
    return name.StartsWith(".") || name.StartsWith("rust_mozprofile") || name == "node_modules" ||
           name == "__pycache__";
}
