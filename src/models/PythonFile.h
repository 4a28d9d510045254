#pragma once
// The model of a Python file: its def lines in the function index (name ->
// "path:line") and the function list.
#include <map>

#include "models/ProjectFile.h"

class PythonFile : public ProjectFile {
public:
    explicit PythonFile(const wxString& path);
    PythonFile(Project* project, const wxString& path);

    // Rebuilds the function index and list from the current lines.
    void Parse() override;

    // Page file: `class Name ... <` lines into `classes`; test file:
    // `it "title" do` lines into `tests` (each also printed); values are
    // "path:line", 1-based. Other files add nothing.
    void ScanDeclarations(std::map<wxString, wxString>& tests, std::map<wxString, wxString>& classes) const;

protected:
    PythonFile(Project* project, const wxString& path, SubclassParses);
};
