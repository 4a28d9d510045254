#pragma once
// Collects the folders of a project tree for the folder scan, cutting off
// tool, hidden and excluded folders during the traversal itself so nothing
// below them is visited.
#include <map>
#include <set>
#include <sys/types.h>
#include <utility>
#include <wx/arrstr.h>
#include <wx/dir.h>
#include <wx/string.h>

class wxDirectoriesEnumerator : public wxDirTraverser {
public:
    // `dirs` receives every accepted folder; `root` is where the traversal
    // starts (remembered so a link back to it is not followed).
    wxDirectoriesEnumerator(wxArrayString& dirs, const wxArrayString& excludeDirs, const wxString& root);
    ~wxDirectoriesEnumerator() override;

    wxDirTraverseResult OnFile(const wxString& filename) override;
    wxDirTraverseResult OnDir(const wxString& dirname) override;

    // True when `path` is one of `folders` or lies below one of them. A
    // longer sibling name (/p/library for /p/lib) is not below.
    static bool IsAtOrBelowAny(const wxString& path, const wxArrayString& folders);
    // Tool and hidden folders by their last component: ".*", "node_modules",
    // "__pycache__", "rust_mozprofile*".
    static bool IsToolFolderName(const wxString& name);

private:
    wxArrayString& m_dirs;
    wxArrayString m_excludeDirs;
    wxString m_root;
    // Device and inode of the root and of every folder entered, by path.
    // Links are followed; a folder that is its own ancestor (a link back up
    // the tree) is a loop and skipped, while a folder reached by two names
    // (a link to a sibling) is listed under both.
    std::map<wxString, std::pair<dev_t, ino_t>> m_ids;
    // The root and every folder above it, by both its given and its real
    // path: a link to one of them would list files outside the project (a
    // link to "/" the whole disk), so it is not followed.
    std::set<std::pair<dev_t, ino_t>> m_rootAndAbove;
};
