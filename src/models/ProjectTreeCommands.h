#pragma once
// What the project tree's context menus offer and which names its commands
// accept, kept apart from the tree control so that it can be tested without
// a window.
#include <vector>
#include <wx/string.h>

// Command ids of the tree's context menus.
enum : int {
    kTreeNewTestFileId = 2611,
    kTreeNewPageId = 2613,
    kTreeNewFileId = 2614,
    kTreeNewFolderId = 2615,
    kTreeDeleteFolderId = 2616,
    kTreeRunAllInId = 2621,
    kTreeReformatId = 2624,
    kTreeRenameId = 2625,
    kTreeDeleteId = 2626,
    kTreeRunId = 2627,
};

struct TreeMenuItem {
    int id;
    wxString label; // translated
    const char* image; // file name in the resources folder
};

// The folder menu of a node labelled `label`. `framework` is the open
// project's syntax framework, empty when no project is open.
std::vector<TreeMenuItem> FolderMenuItems(const wxString& framework, bool developerMode, const wxString& label);
// The file menu of a node labelled `label`: Run only for a test file.
std::vector<TreeMenuItem> FileMenuItems(const wxString& label);

// Why a name typed for a new folder or a rename cannot be used (empty when
// it can): empty names, "/" (the name would reach into another folder) and
// the names "." and "..".
wxString CheckEntryName(const wxString& name);
// The path re-rooted when it is `from` itself or lies below it; else empty.
wxString RebasePath(const wxString& path, const wxString& from, const wxString& to);
