#pragma once
// The project tree's two path maps (path -> node, node -> path) and the
// rules of which paths the tree shows, kept apart from the tree control so
// that they can be tested without a window. A node is the tree's opaque item
// key (wxTreeItemId::GetID()).
#include <map>
#include <utility>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

class ProjectTreeIndex {
public:
    using Node = void*;

    // Records path and node in both maps; an older node of the path and an
    // older path of the node are forgotten, so the maps stay inverse.
    void Record(const wxString& path, Node node);
    // Forgets the path and its node; nothing when the path is not recorded.
    void Forget(const wxString& path);
    // Forgets every path below the folder (folder + "/" at the start), at any
    // depth, and returns how many.
    size_t ForgetBelow(const wxString& folder);
    void Clear();
    // Records the path `from` and every path below it under `to` instead,
    // keeping their nodes (a renamed folder keeps its subtree). Returns the
    // old and new path of each moved entry.
    std::vector<std::pair<wxString, wxString>> Rebase(const wxString& from, const wxString& to);

    Node NodeOf(const wxString& path) const;
    bool Has(const wxString& path) const { return m_nodes.count(path) != 0; }
    wxString PathOf(Node node) const;
    size_t Size() const { return m_nodes.size(); }
    const std::map<wxString, Node>& Nodes() const { return m_nodes; }
    const std::map<Node, wxString>& Paths() const { return m_paths; }

    // Text before and after the last "/" ("" and the path without one).
    static wxString ParentOf(const wxString& path);
    static wxString NameOf(const wxString& path);
    // One trailing "/" removed (never the root "/").
    static wxString WithoutTrailingSeparator(const wxString& path);
    // Tool output folders a reload leaves alone: the last component without
    // its extension is "test-results", "playwright-report" or "node_modules".
    static bool IsSkippedOnReload(const wxString& folder);
    // Paths whose removal the tree ignores: browser profiles the runners
    // create and delete ("rust_mozprofile") and Playwright's "tmp.spec.ts".
    static bool IsKeptOnRemove(const wxString& path);
    // One status line: the status letters (blanks dropped) and the path
    // relative to the working folder exactly as listed, blanks included; only
    // the line end goes. The split is after "?" or the two letters. False for
    // a line of another shape or without a path.
    static bool ParseGitStatusLine(const wxString& line, wxString* status, wxString* relativePath);
    // 0xRRGGBB text colour of a status ("M", "D", "A", "?", "C"); -1 for
    // any other status, which leaves the node's colour alone.
    static long GitStatusColour(const wxString& status);
    // The colour each status line gives its node, keyed by the path below
    // `workdir` and sorted as the node map is: lines without a colour give
    // none, and of two lines for one path the later one wins. Built off the
    // window's thread, so that colouring a large status costs it no parsing.
    using StatusColours = std::vector<std::pair<wxString, long>>;
    static StatusColours GitStatusColours(const wxArrayString& lines, const wxString& workdir);

private:
    std::map<wxString, Node> m_nodes;
    std::map<Node, wxString> m_paths;
};
