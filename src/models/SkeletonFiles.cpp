/*
 * Gathers folders and files in memory, then creates them on disk or takes back what it created.
 * Write follows the order of adding, so a folder must be added before anything inside it. Refusal
 * only inspects the disk and is not called by Write, so a caller who wants the reasons beforehand
 * has to ask for them first.
 */
#include "models/SkeletonFiles.h"

#include "helpers/files/PathNames.h"
#include "helpers/files/UserFileWrite.h"
#include "helpers/text/Utf8.h"

#include <wx/filename.h>
#include <wx/translation.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool Taken(const wxString& path)
{
    // lstat does not follow links, so even a link whose target is gone counts as taken.
    struct stat st;
    return lstat(PathBytes(path).c_str(), &st) == 0;
}

} // namespace

void SkeletonFiles::AddFolder(const wxString& path)
{
    m_entries.push_back({path, true, std::string(), 0700});
}

void SkeletonFiles::AddText(const wxString& path, const wxString& text)
{
    // The line feed is added unconditionally: text that already ends in one gets a second.
    AddBytes(path, ToUtf8(text) + "\n");
}

void SkeletonFiles::AddBytes(const wxString& path, std::string bytes, int mode)
{
    // A framework may adapt a file the common part added (the API Rakefile):
    // the later text is the one written.
    for (Entry& entry : m_entries) {
        if (!entry.folder && entry.path == path) {
            entry.bytes = std::move(bytes);
            entry.mode = mode;
            return;
        }
    }
    m_entries.push_back({path, false, std::move(bytes), mode});
}

std::vector<wxString> SkeletonFiles::FilePaths() const
{
    std::vector<wxString> paths;
    for (const Entry& entry : m_entries)
        if (!entry.folder)
            paths.push_back(entry.path);
    return paths;
}

wxString SkeletonFiles::Refusal() const
{
    // Folders first: a link among them would make the files below it look
    // taken (or free) in another project's folder.
    for (const Entry& entry : m_entries) {
        struct stat st;
        // A folder that does not exist yet is no obstacle, since Write creates it. With stat in
        // place of lstat, a link to a folder would pass as the folder itself.
        if (!entry.folder || lstat(ToUtf8(entry.path).c_str(), &st) != 0)
            continue;
        if (S_ISLNK(st.st_mode))
            return _("The folder '") + entry.path +
                   _("' is a symbolic link; a new project does not write its files through it into another "
                     "folder.");
        if (!S_ISDIR(st.st_mode))
            return _("'") + entry.path + _("' is already there and is not a folder; a new project does not "
                                            "replace it.");
    }
    for (const Entry& entry : m_entries) {
        wxString why;
        // Without a root there is nothing to compare against, so this check is skipped.
        if (!m_root.empty() && !IsInsideProject(entry.path, m_root, false, &why))
            return why;
    }
    const wxString taken = FirstTakenPath();
    if (!taken.empty())
        return _("The file '") + taken + _("' is already there; a new project does not replace it.");
    return wxString();
}

wxString SkeletonFiles::FirstTakenPath() const
{
    for (const Entry& entry : m_entries)
        if (!entry.folder && Taken(entry.path))
            return entry.path;
    return wxString();
}

bool SkeletonFiles::Write(wxString* error) const
{
    std::vector<const Entry*> created;
    wxString failure;
    for (const Entry& entry : m_entries) {
        if (entry.folder) {
            // An existing folder is not recorded in `created`, so a later failure does not try to
            // remove it.
            if (wxFileName::DirExists(entry.path))
                continue;
            // mkdir makes one level only; a missing parent ends the whole write here.
            if (mkdir(ToUtf8(entry.path).c_str(), 0700) == 0) {
                created.push_back(&entry);
                continue;
            }
            failure = _("The folder '") + entry.path + _("' could not be created: ") +
                      wxString(std::strerror(errno));
            break;
        }
        UserFileWrite write;
        write.path = entry.path;
        write.bytes = entry.bytes;
        write.place = m_root.empty() ? WritePlace::Chosen : WritePlace::InProject;
        write.root = m_root;
        write.onDisk = OnDisk::Absent;
        write.mode = entry.mode;
        const UserFileWriteResult written = WriteUserFile(write);
        if (written.Ok()) {
            created.push_back(&entry);
            continue;
        }
        failure = _("The file '") + entry.path + _("' could not be written: ") + written.reason;
        break;
    }
    if (failure.empty())
        return true;
    // Newest first, so each folder is empty again when its turn comes.
    for (auto it = created.rbegin(); it != created.rend(); ++it) {
        // If a/c fails after folder a and file a/b were created, a/b is unlinked first and then a
        // is removed. rmdir refuses a folder that is not empty, so one that has received other
        // files meanwhile stays. Results are ignored here, which keeps the first failure as the
        // reported reason.
        const std::string path = ToUtf8((*it)->path);
        if ((*it)->folder)
            rmdir(path.c_str());
        else
            unlink(path.c_str());
    }
    if (error)
        *error = failure;
    return false;
}
