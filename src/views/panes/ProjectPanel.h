#pragma once
// The "PROJECT EXPLORER" pane: the open project's folder as a tree, one node
// per scanned folder and file, icons by file kind and names coloured by git
// status. The path maps live in ProjectTreeIndex; this class only mirrors
// them into the tree control.
#include <wx/arrstr.h>
#include <wx/panel.h>
#include <wx/treectrl.h>

#include <wx/timer.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "helpers/values/MainFrameServices.h"
#include "models/ProjectTreeIndex.h"

class BackgroundTask;
class FolderFollowWorkers;
class Project;
class wxBitmapButton;
class wxMenu;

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
    // A small project (a few hundred entries) is scanned and shown in the
    // call. A larger one is scanned on a worker and its nodes are made in
    // slices of about 20 ms, so the window keeps answering; the tree is
    // empty meanwhile. `whenScanned` runs on the window's thread once the
    // project's scannedDirs and scannedFiles hold the new scan (in the call
    // for a small project), and never when a newer load or Clear dropped
    // this one. Changes the tree is told of during a load are checked
    // against the disk once its nodes are made.
    void LoadProjectTree(Project* project, std::function<void()> whenScanned = {});
    // True from LoadProjectTree until every node of its scan is in the tree
    // (and its expansion and selection are restored).
    bool IsLoading() const { return m_load != nullptr; }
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
    // Reads the project's git status on a worker and colours the tree in
    // slices when it arrives; the window's thread never reads the status. A
    // colouring started meanwhile (ShowGitColours) wins over the read.
    void ShowGitStatus(Project* project);
    // Colours every node by the status lines at once: a listed path in its
    // status colour, every other node in the normal text colour.
    void ApplyGitStatus(const wxArrayString& lines, const wxString& projectDir);
    // The same in slices, so a status of 50,000 paths never holds the
    // window: Start replaces any colouring under way, each Continue changes
    // nodes for about `budgetSeconds` and says whether the tree is done.
    // Only nodes whose colour differs are touched; a node added or removed
    // between slices is coloured or skipped by its path.
    void StartGitColours(ProjectTreeIndex::StatusColours colours);
    bool ContinueGitColours(double budgetSeconds);
    // Starts the colouring and runs its slices from a timer, about 20 ms of
    // the window's time each.
    void ShowGitColours(ProjectTreeIndex::StatusColours colours);
    // True while a status read for the tree runs or its colours are still
    // being applied.
    bool IsColouring() const { return m_colouring || m_statusRead != nullptr; }
    void OnRefresh(wxCommandEvent& event);

    wxTreeCtrl* GetTree() const { return m_tree; }
    const ProjectTreeIndex& GetIndex() const { return m_index; }
    // The node recorded for a path; invalid when none.
    wxTreeItemId GetNode(const wxString& path) const;
    // The image index an icon file name got; the default file image when none.
    int GetIconImage(const std::string& iconName) const;

    // Context menus of a node; the caller owns the menu. The file menu
    // carries its own command handler.
    wxMenu* BuildFolderMenu(const wxTreeItemId& node);
    wxMenu* BuildFileMenu(const wxTreeItemId& node);
    // The New Folder command: asks for a name and creates the folder below
    // the parent folder.
    void CreateFolder(const wxString& parentFolder);
    // The node the last context menu was opened on.
    wxTreeItemId GetMenuNode() const { return m_menuNode; }
    void SetMenuNode(const wxTreeItemId& node) { m_menuNode = node; }

    void OnItemMenu(wxTreeEvent& event);
    void OnSelChanged(wxTreeEvent& event);
    void OnItemActivated(wxTreeEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnTreeKeyDown(wxTreeEvent& event);
    void OnBeginLabelEdit(wxTreeEvent& event);
    void OnEndLabelEdit(wxTreeEvent& event);
    // Tells the project's models about the tree's own change of each path;
    // the files of a folder are parsed on a caching worker.
    void FollowOwnChange(std::initializer_list<wxString> paths);
    // True while such a worker runs or its models wait to be taken in.
    bool IsFollowingFolders() const;
    void OnBeginDrag(wxTreeEvent& event);
    void OnEndDrag(wxTreeEvent& event);
    void OnDirContextMenuSelected(wxCommandEvent& event);
    void OnFileContextMenuSelected(wxCommandEvent& event);

private:
    void BuildImageList();
    wxTreeItemId AppendFolderNode(const wxString& folder, const wxTreeItemId& fallbackParent);
    void Forget();
    // Unsets the held nodes (highlighted, dragged, menu node) whose paths the
    // index no longer records; called before their items are deleted.
    void ForgetHeldNodesGone();
    // Selection and activation: opens a file node's file (or selects its
    // tab) and sets the run tools; a node with children is left to the tree.
    void OpenNode(const wxTreeItemId& node, wxTreeEvent& event);
    bool IsFolderNode(const wxTreeItemId& node) const;
    // The image a file node of the path gets, by its kind.
    int FileImageOf(const wxString& path) const;
    // Closes the editors of the path and of every recorded path below it;
    // false when a close check kept one open.
    bool CloseEditorsBelow(const wxString& path);
    void DeleteFileOfNode(const wxTreeItemId& node);
    void DeleteFolder(const wxString& folder);
    // True for the root node or the open project's folder.
    bool IsProjectRoot(const wxTreeItemId& node, const wxString& path) const;
    // The folder every change from the tree must stay inside.
    wxString ProjectRoot() const;
    void Warn(const wxString& message);
    void ColourSlice();
    // The tree load's steps (ProjectTreeLoad.cpp).
    struct TreeLoad;
    struct ScannedEntry;
    void TakeScan(std::vector<ScannedEntry> entries, std::shared_ptr<Project> scan);
    bool ContinueLoad(double budgetSeconds);
    void LoadSlice();
    void FinishLoad();
    void DropLoad();
    // Notes a path the tree was told of while a load runs: once the nodes
    // are made, it is checked against the disk.
    void NoteChangeDuringLoad(const wxString& path, bool folder);

    MainFrameServices* m_mainFrame;
    wxTreeCtrl* m_tree = nullptr;
    wxBitmapButton* m_refreshButton = nullptr;
    std::map<std::string, int> m_iconImages;
    std::map<std::string, std::string> m_kindIcons; // kind -> icon file name
    ProjectTreeIndex m_index;
    // The colouring under way: the colours by path, the next one to match,
    // and the last path done (the walk goes on after it).
    ProjectTreeIndex::StatusColours m_colours;
    size_t m_nextColour = 0;
    wxString m_colouredUpTo;
    bool m_colouring = false;
    wxTimer m_colourTimer;
    std::unique_ptr<BackgroundTask> m_statusRead; // the tree's own status read
    int m_rootImage = 0;
    int m_folderImage = 1;
    int m_openFolderImage = 2;
    int m_defaultFileImage = 3;
    wxTreeItemId m_highlighted;
    wxTreeItemId m_dragged;
    wxTreeItemId m_menuNode;
    std::unique_ptr<TreeLoad> m_load; // the load under way
    std::unique_ptr<BackgroundTask> m_scan; // its folder scan
    wxTimer m_loadTimer;
    std::unique_ptr<FolderFollowWorkers> m_followWorkers;
    Project* m_followedProject = nullptr; // the project the workers parse for
};
