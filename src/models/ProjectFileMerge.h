#pragma once
// The project file's settings as plain values, the three-way merge of the
// settings edited here with a change made to the file outside, and the
// write of the result onto the file's own bytes: only the elements whose
// value changes are touched, so comments, elements and attributes the
// program does not know, and the file's layout, stay as they are.
#include "helpers/values/ProjectEnvironment.h"

#include <map>
#include <string>
#include <vector>
#include <wx/string.h>

// The settings a project file holds, by element name ("jira.url" and
// "jira.username" are the tracker's attributes; "jira.password" only what
// an older file still holds).
struct ProjectFileFields {
    std::map<std::string, wxString> texts;
    std::vector<ProjectEnvironment> environments;
};

// One setting changed both here and in the file since it was last read.
struct ProjectFieldConflict {
    wxString setting; // as the user knows it: an element name or an environment
    wxString mine;
    wxString theirs;
};

enum class ProjectConflictChoice {
    Ask,        // report the conflicts, merge nothing
    KeepMine,   // the value edited here wins where both changed
    KeepTheirs, // the file's value wins where both changed
};

struct ProjectFieldMerge {
    ProjectFileFields merged;
    std::vector<ProjectFieldConflict> conflicts;
};

// `base` is the file as last read or written, `mine` the settings in
// memory, `disk` the file now. Each setting takes the side that changed
// it; environments are merged by name when names are unique on every
// side (added outside: kept; removed outside: removed unless edited here;
// which ones are default: one setting), else as one list.
ProjectFieldMerge MergeProjectFields(const ProjectFileFields& base, const ProjectFileFields& mine,
                                     const ProjectFileFields& disk, ProjectConflictChoice choice);

// The text settings in file order (the tracker's attributes last).
const std::vector<std::string>& ProjectTextSettings();

// The settings whose values differ (element names, "environments").
std::vector<std::string> DifferingProjectFields(const ProjectFileFields& a, const ProjectFileFields& b);

// The bytes of the project file `bytes` (which read as `disk`) with the
// settings that differ in `wanted` written into it; every other byte is
// kept. A password still in the file is emptied. False (and *why) when
// the bytes cannot be placed.
bool EditProjectFileBytes(const std::string& bytes, const ProjectFileFields& disk, const ProjectFileFields& wanted,
                          std::string& out, std::string* why);

// A whole new project file for the settings.
std::string NewProjectFileBytes(const ProjectFileFields& fields);
