#pragma once
// The parsed model of one source file of a project: its lines plus what a
// language parser found in them. Language models derive from it and
// override Parse.
#include <map>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "helpers/values/AutoCompleteItem.h"
#include "models/ModelMember.h"

class Project;

class ProjectFile {
public:
    // Both constructors read the file. Load runs Parse while only this base
    // exists, so it is the base's empty parse: a subclass constructor runs
    // its own Parse once the object is complete.
    explicit ProjectFile(const wxString& path);
    ProjectFile(Project* project, const wxString& path);
    // A plain snapshot of any model: project, path, lines, class name,
    // function index, function list and member list. What a subclass adds is
    // not copied and the copy parses as the base does (not at all).
    ProjectFile(const ProjectFile& other) = default;
    ProjectFile& operator=(const ProjectFile&) = delete;
    virtual ~ProjectFile();

    // The lines become a copy of `lines`, then Parse runs.
    virtual void SetContent(const wxArrayString& lines);
    // Rereads the lines from the file (none for a missing, binary or
    // oversized file), then Parse runs.
    virtual void Load();
    // The language parser; the base finds nothing.
    virtual void Parse();
    // "label <blanks> - basename", padded so the base name ends at the same
    // column for labels up to 67 characters together with it.
    virtual wxString GetDisplayName(const wxString& label) const;

    // 1-based line of the first function-index key, in key order, that
    // begins with `name`; -1 for an empty name or when no key does.
    int GetFunctionLine(const wxString& name) const;
    // The function-list entry declared at 0-based `line`, or null.
    const AutoCompleteItem* FindFunctionAtLine(int line) const;

protected:
    // Passed by a subclass whose own Parse, run by its constructor, begins
    // with its base's: the base constructor then leaves the parse to it, so
    // that a file is not parsed twice while a project is cached.
    struct SubclassParses {};

public:
    // Read directly by the project's indexes, the editor, the panes and the
    // refactorings; changed only by the operations above and the parsers.
    Project* m_project = nullptr;                 // referred to, never owned
    wxString m_path;
    wxArrayString m_lines;                        // file lines + one empty entry
    wxString m_className;
    std::map<wxString, wxString> m_functionIndex; // key -> "path:line" (1-based)
    std::vector<AutoCompleteItem> m_functions;    // lines 0-based
    std::vector<ModelMember> m_members;
};
