#pragma once
// The "PROJECT EXPLORER" pane: the open project's folder as a tree, one node
// per scanned folder and file, icons by file kind and names coloured by git
// status. The path maps live in ProjectTreeIndex; this class only mirrors
// them into the tree control.
#include <wx/arrstr.h>
#include <wx/panel.h>
#include <wx/treectrl.h>

#include <map>
#include <string>

#include "helpers/MainFrameServices.h"
#include "models/ProjectTreeIndex.h"

class Project;
class wxBitmapButton;

class ProjectPanel : public wxPanel {
public:
    // The pane layout's form: the main window is both the parent and the
    // services the pane reaches (window id 4000 there).
    template <class Frame>
    ProjectPanel(Frame* mainFrame, wxWindowID id)
        : ProjectPanel(static_cast<wxWindow*>(mainFrame), static_cast<MainFrameServices*>(mainFrame), id)
    {
    }
    ProjectPanel(wxWindow* parent, MainFrameServices* mainFrame, wxWindowID id);
    ~ProjectPanel() override;

    // Rebuilds the tree from a fresh scan of the project; null does nothing.
    void LoadProjectTree(Project* project);
    // The given folders, in order, whose node exists and is expanded.
    wxArrayString GetExpandedFolders(const wxArrayString& folders) const;
    // Adds one file under its folder's node; a path that has a node keeps
    // it (with highlight it is selected again).
    void AddFileNode(const wxString& path, bool highlight);
    void RemoveFileNode(const wxString& path, bool keepNode);
    // Re-reads one folder's nodes from the disk.
    void ReloadDir(const wxString& folder);
    void Clear();
    void RevealFile(const wxString& path);
    void FocusFile(const wxString& path);
    void ClearHighlight();
    void ShowGitStatus(Project* project);
    void ApplyGitStatus(const wxArrayString& lines, const wxString& projectDir);
    void ResetItemColours(const wxTreeItemId& node, wxTreeItemIdValue cookie);
    void OnRefresh(wxCommandEvent& event);

    wxTreeCtrl* GetTree() const { return m_tree; }
    const ProjectTreeIndex& GetIndex() const { return m_index; }
    // The node recorded for a path; invalid when none.
    wxTreeItemId GetNode(const wxString& path) const;
    // The image index an icon file name got; the default file image when none.
    int GetIconImage(const std::string& iconName) const;

private:
    void BuildImageList();
    wxTreeItemId AppendFolderNode(const wxString& folder, const wxTreeItemId& fallbackParent);
    void Forget();

    MainFrameServices* m_mainFrame;
    wxTreeCtrl* m_tree = nullptr;
    wxBitmapButton* m_refreshButton = nullptr;
    std::map<std::string, int> m_iconImages;
    std::map<std::string, std::string> m_kindIcons; // kind -> icon file name
    ProjectTreeIndex m_index;
    int m_rootImage = 0;
    int m_folderImage = 1;
    int m_openFolderImage = 2;
    int m_defaultFileImage = 3;
    wxTreeItemId m_highlighted;
    wxTreeItemId m_dragged;
    wxTreeItemId m_menuNode;
};
