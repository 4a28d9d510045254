#include "models/NewProjectPlace.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/translation.h>

#include <cerrno>
#include <cstring>

wxString NewProjectName(const wxString& typed)
{
    wxString name = typed;
    name.Replace(" ", "_");
    name.Replace("\t", "_");
    return name.Lower();
}

bool FolderHoldsVisibleFiles(const wxString& folder)
{
    wxDir dir(folder);
    if (!dir.IsOpened())
        return false;
    wxString entry;
    // Without wxDIR_HIDDEN the listing leaves out the dot entries.
    for (bool more = dir.GetFirst(&entry, wxEmptyString, wxDIR_FILES); more; more = dir.GetNext(&entry))
        return true;
    for (bool more = dir.GetFirst(&entry, wxEmptyString, wxDIR_DIRS); more; more = dir.GetNext(&entry)) {
        if (FolderHoldsVisibleFiles(folder + wxFileName::GetPathSeparator() + entry))
            return true;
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
    if (place.name.empty() || place.name == "." || place.name == ".." || place.name.Contains("/")) {
        place.refusal = _("The project name '") + typedName + _("' cannot be used for a file name.");
        return place;
    }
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
    if (wxFileName::Exists(place.projectFile))
        place.refusal = _("The project file '") + place.projectFile + _("' already exists.");
    return place;
}

bool CreateNewProjectFolder(const wxString& folder, wxString* error)
{
    if (wxFileName::DirExists(folder))
        return true;
    errno = 0;
    if (wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL) && wxFileName::DirExists(folder))
        return true;
    if (error)
        *error = _("The folder '") + folder + _("' could not be created: ") + wxString(std::strerror(errno));
    return false;
}
