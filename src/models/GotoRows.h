#pragma once
// The rows of the go-to selectors and of the structure pop-up, worked out
// apart from their windows: tests, page classes, files and functions of a
// project, and the entries of one file's text.
#include <wx/arrstr.h>
#include <wx/string.h>

#include <array>
#include <ostream>
#include <vector>

class Project;

// Row n yields values[n] (a file path, or a path, ":" and a 1-based line)
// and shows texts[n].
struct GotoRows {
    wxArrayString values;
    wxArrayString texts;
};

// The project's test index, by name.
GotoRows TestCaseRows(const Project& project);
// The project's page-class index, by class name.
GotoRows PageClassRows(const Project& project);
// One row per file, in the given order, showing its file name; a name that
// more than one file has gets " - " and the file's folder with the project
// folder taken out ("" for a file in the project folder itself).
GotoRows FileRows(const wxString& projectFolder, const wxArrayString& files);
// The function index of every cached model, file by file in cache order and
// by name within a file. Each model's path, and the number of its entries
// when it has any, go to `log` as lines.
GotoRows FunctionRows(const Project& project, std::ostream& log);

// The structure of one file as the editor holds it: a title and records of
// {name, line location, kind}, kind "File" for the tests, scenarios, tasks
// or functions the file kind lists and "Function" for the functions that
// follow them in spec and rake files.
struct FileStructure {
    wxString title;
    std::vector<std::array<wxString, 3>> records;
};
FileStructure BuildFileStructure(const wxString& path, const wxArrayString& lines);
