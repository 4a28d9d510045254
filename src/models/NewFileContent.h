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

// The text of a new file of a kind named fileName, rendered from the
// project's templates (the default test template from templatesFolder).
// Throws TemplateError for a template that cannot be rendered.
std::string BuildNewFileContent(const Project& project, const wxString& kind, const wxString& fileName,
                                const wxString& templatesFolder);
