#pragma once
// The state of a project tree load under way, shared by the pane's files.
#include "views/panes/ProjectPanel.h"

#include <functional>
#include <set>
#include <utility>
#include <vector>

// One folder or file of a scan, with what its node shows, made off the
// window's thread.
struct ProjectPanel::ScannedEntry {
    wxString path;
    wxString parent;
    wxString label;
    int image = 0; // a file's image
    bool folder = false;
    bool core = false; // a page or helper file (Project::IsCoreFile)
};

struct ProjectPanel::TreeLoad {
    unsigned long id = 0; // tells a load from a later one at the same address
    Project* project = nullptr;
    std::function<void()> whenScanned;
    // What the tree showed before, restored once the nodes are made.
    wxArrayString remembered;
    wxString focusedPath;
    wxString selectedPath;
    // Folders, then files, each part sorted by path.
    std::vector<ScannedEntry> entries;
    // True when the load began on an empty tree (or continues one that
    // did): the first-load expansion and the selection are restored. A
    // reload of the project shown keeps its nodes (and their expansion,
    // selection and colours), adds what is new and removes what is gone.
    bool freshTree = false;
    size_t next = 0;
    size_t files = 0;
    // Folders opened as their nodes are made (the first load's test folders
    // or the folders open before a load that remakes the tree): their files
    // are then laid out slice by slice, not all at once when they open.
    std::set<wxString> openedAsMade;
    // What the tree takes to lay out one shown node (measure its label) at
    // the end of a slice, as the last slice measured it.
    double layoutSecondsPerNode = 40e-6;
    // Paths the tree was told of meanwhile (true: a folder to read again).
    std::vector<std::pair<wxString, bool>> changes;
    // A file to focus (and highlight) once its node is made.
    wxString focusRequest;
    bool revealRequest = false;
    // The git status asked for during the load, and colours handed in.
    bool statusAsked = false;
    bool coloursGiven = false;
    ProjectTreeIndex::StatusColours colours;
};

