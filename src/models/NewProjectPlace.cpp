#include "models/NewProjectPlace.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/translation.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

wxString NewProjectName(const wxString& typed)
{
    wxString name = typed;
    name.Replace(" ", "_");
    name.Replace("\t", "_");
    return name.Lower();
}

namespace {

// Blank as a reader sees it: spaces and tabs of every script (no-break,
// ideographic, the typographic widths) and the invisible zero-width ones.
bool IsBlankChar(wxUniChar c)
{
    const wxUint32 u = c.GetValue();
    return u == ' ' || (u >= 0x09 && u <= 0x0D) || u == 0x85 || u == 0xA0 || u == 0x1680 || u == 0x180E ||
           (u >= 0x2000 && u <= 0x200D) || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F ||
           u == 0x2060 || u == 0x3000 || u == 0xFEFF;
}

bool IsBlankText(const wxString& text)
{
    for (const wxUniChar c : text)
        if (!IsBlankChar(c))
            return false;
    return true;
}

} // namespace

wxString ProjectNameRefusal(const wxString& typed)
{
    const wxString name = NewProjectName(typed);
    // Blanks alone name nothing: the title and the files would show blanks.
    if (IsBlankText(typed))
        return _("The project name must not be empty.");
    if (name == "." || name == ".." || name.Contains("/"))
        return _("The project name '") + typed + _("' cannot be used for a file name.");
    for (const wxUniChar c : name) {
        if (c < 0x20 || c == 0x7f)
            return _("The project name '") + typed + _("' holds a control character.");
    }
    // The project file "<name>.tpr" must fit the file system's name limit.
    if (name.utf8_str().length() + 4 > NAME_MAX)
        return _("The project name '") + typed + _("' is too long for a file name.");
    return wxString();
}

bool FolderHoldsVisibleFiles(const wxString& folder)
{
    // Folder by folder, each once by its real path: a link back up the tree
    // would otherwise be followed until the path grows too long to read.
    std::set<std::string> seen;
    std::vector<wxString> pending{folder};
    while (!pending.empty()) {
        const wxString current = pending.back();
        pending.pop_back();
        char resolved[PATH_MAX];
        if (!realpath(current.utf8_str(), resolved) || !seen.insert(resolved).second)
            continue;
        wxDir dir(current);
        if (!dir.IsOpened())
            continue;
        wxString entry;
        // Without wxDIR_HIDDEN the listing leaves out the dot entries.
        if (dir.GetFirst(&entry, wxEmptyString, wxDIR_FILES))
            return true;
        for (bool more = dir.GetFirst(&entry, wxEmptyString, wxDIR_DIRS); more; more = dir.GetNext(&entry))
            pending.push_back(current + wxFileName::GetPathSeparator() + entry);
    }
    return false;
}

namespace {

bool FolderIsEmpty(const wxString& folder)
{
    wxDir dir(folder);
    return dir.IsOpened() && !dir.HasFiles() && !dir.HasSubDirs();
}

} // namespace

NewProjectPlace DecideNewProjectPlace(const wxString& typedName, const wxString& folder)
{
    NewProjectPlace place;
    place.name = NewProjectName(typedName);
    place.folder = folder;
    const wxString sep = wxFileName::GetPathSeparator();
    // A relative folder would land wherever the program happens to run.
    if (folder.length() <= 2 || !wxFileName(folder).IsAbsolute()) {
        place.refusal = _("The folder '") + folder + _("' for the new project does not look right!");
        return place;
    }
    place.refusal = ProjectNameRefusal(typedName);
    if (!place.refusal.empty())
        return place;
    if (wxFileName::DirExists(folder)) {
        if (FolderHoldsVisibleFiles(folder)) {
            place.folder = folder + sep + place.name;
            // The scaffold writes over what it finds: an earlier project
            // of the same name is not replaced.
            if (wxFileName::Exists(place.folder) && !FolderIsEmpty(place.folder)) {
                place.refusal = _("The folder '") + place.folder + _("' already exists and is not empty.");
                return place;
            }
        }
    } else if (wxFileName::Exists(folder)) {
        place.refusal = _("The folder '") + folder + _("' for the new project does not look right!");
        return place;
    }
    place.folderExists = wxFileName::DirExists(place.folder);
    place.projectFile = place.folder + sep + place.name;
    if (!place.projectFile.EndsWith(".tpr"))
        place.projectFile += ".tpr";
    // Every file is named below the project folder: the whole path must fit
    // before anything is made.
    if (place.projectFile.utf8_str().length() + 1 > PATH_MAX - 256) {
        place.refusal = _("The path of the project file '") + place.projectFile + _("' is too long.");
        return place;
    }
    if (wxFileName::Exists(place.projectFile))
        place.refusal = _("The project file '") + place.projectFile + _("' already exists.");
    return place;
}

bool CreateNewProjectFolder(const wxString& folder, wxString* error, std::vector<wxString>* created)
{
    // The missing folders, outermost first, each made by this call alone.
    wxString path = folder;
    while (path.length() > 1 && path.EndsWith("/"))
        path.RemoveLast();
    std::vector<wxString> missing;
    for (wxString f = path; f.length() > 1 && !wxFileName::DirExists(f); f = f.BeforeLast('/'))
        missing.insert(missing.begin(), f);
    std::vector<wxString> made;
    for (const wxString& f : missing) {
        if (mkdir(f.utf8_str(), 0777) == 0) {
            made.push_back(f);
            continue;
        }
        const int reason = errno;
        RemoveNewProjectFolders(made);
        if (error)
            *error = _("The folder '") + folder + _("' could not be created: ") + wxString(std::strerror(reason));
        return false;
    }
    if (created)
        *created = made;
    return true;
}

void RemoveNewProjectFolders(const std::vector<wxString>& created)
{
    for (auto it = created.rbegin(); it != created.rend(); ++it)
        rmdir(it->utf8_str());
}
