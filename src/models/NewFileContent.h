#pragma once
// What the new-file dialog proposes and writes, apart from the dialog: the
// folder and name suffix of each kind for a syntax framework, the base name
// kept from the name field, and the new file's text.
#include <string>
#include <wx/string.h>

class Project;

struct NewFileTarget {
    wxString folder;
    wxString suffix;
};

// The folder and suffix for a kind ("Test", "Page Class", "Cucumber
// Feature", "Blank"; empty or anything else counts as Blank). A non-empty
// given folder is used for every kind; otherwise the project folder joined
// to the kind's subfolder.
NewFileTarget GetNewFileTarget(const wxString& kind, const wxString& syntaxFramework,
                               const wxString& projectDir, const wxString& givenFolder);

// The part of the name field that a new proposal keeps: before the first
// "_", else before the first "."; "new" when that is empty.
wxString GetNewFileBaseName(const wxString& fileName);

// The first of base + suffix, base + "1" + suffix, base + "2" + suffix ...
// that names nothing in the folder (a link to nothing counts as taken).
wxString FreeNewFileName(const wxString& folder, const wxString& base, const wxString& suffix);

// Why the names a new file's text derives from its file name (a page
// class, a Pytest test class) cannot stand in its language's code, naming
// the derived name; empty when they can or the kind derives none.
wxString NewFileNameRefusal(const Project& project, const wxString& kind, const wxString& fileName);

// The file a name typed for a new file in `folder` stands for. The name may
// hold subfolders ("steps/login.feature"); a name that leads out of the
// project folder (through "..", or a folder on the way that is a link out
// of it) or that is a path from the root is refused: the result is empty
// and *why says why, naming the name.
wxString NewFilePathFor(const wxString& folder, const wxString& name, const wxString& projectDir, wxString* why);

// Writes a new file (the text and one line feed) through the user-file
// road: never over an entry that is there, only inside the project folder
// when one is given (missing folders inside it are made). False with the
// reason when nothing was written.
bool WriteNewProjectFile(const wxString& path, const wxString& text, const wxString& projectDir, wxString* error);

// The text of a new file of a kind named fileName, rendered from the
// project's templates (the default test template from templatesFolder).
// Throws TemplateError for a template that cannot be rendered.
std::string BuildNewFileContent(const Project& project, const wxString& kind, const wxString& fileName,
                                const wxString& templatesFolder);
