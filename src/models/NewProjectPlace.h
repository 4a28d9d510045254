#pragma once
// Where a new project goes, apart from the dialog: the project name made
// from the typed one, the folder (the chosen one, or a subfolder named after
// the project when the chosen one already holds visible files) and the
// project file, or why the choice is refused before anything is written.
#include <wx/string.h>

#include <vector>

struct NewProjectPlace {
    wxString name;        // blanks and tabs as "_", lower-cased
    wxString folder;      // the project folder
    wxString projectFile; // folder, name and ".tpr"
    bool folderExists = false;
    wxString refusal;     // non-empty: the warning to show; nothing is written
};

// The project name from the text typed: every blank and tab becomes "_",
// then lower-cased.
wxString NewProjectName(const wxString& typed);
// Why the typed text cannot name a project (its folder and project file are
// named after it), or empty when it can. New Project and the project
// preferences both apply it.
wxString ProjectNameRefusal(const wxString& typed);
// True when the folder, or a folder in it that is not hidden, holds a file
// that is not hidden.
bool FolderHoldsVisibleFiles(const wxString& folder);
NewProjectPlace DecideNewProjectPlace(const wxString& typedName, const wxString& folder);
// Creates the project folder and its missing parents (0777 before the
// umask); false with the reason when it cannot, and then the folders it
// made are gone again. `created`, when given, receives the folders it made,
// outermost first.
bool CreateNewProjectFolder(const wxString& folder, wxString* error, std::vector<wxString>* created = nullptr);
// Takes back the folders CreateNewProjectFolder made, innermost first; a
// folder that is no longer empty stays.
void RemoveNewProjectFolders(const std::vector<wxString>& created);
