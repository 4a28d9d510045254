// What the user does with the project tree: opening files, the context
// menus and their commands, renaming in place and moving by drag and drop.
#include "views/panes/ProjectPanel.h"

#include "helpers/files/FileKinds.h"
#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/files/UserFileWrite.h"
#include "helpers/text/Utf8.h"
#include "helpers/ui/AskForText.h"
#include "helpers/ui/MessageBoxes.h"
#include "helpers/ui/ResourceBitmap.h"
#include "models/Project.h"
#include "models/ProjectTreeCommands.h"
#include "views/dialogs/NewFileDialog.h"
#include "views/panes/FolderFollowWorkers.h"

#include <wx/filename.h>
#include <wx/fswatcher.h>
#include <wx/menu.h>

#include <algorithm>
#include <set>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <vector>
#include <sys/stat.h>

namespace {

ProjectTreeIndex::Node Key(const wxTreeItemId& node)
{
    return node.GetID();
}

// Suspends the main window's file watches for the life of a disk change, so
// that our own change raises no notification, and always watches the
// project folder again, whatever the change came to.
class WatchSuspension {
public:
    explicit WatchSuspension(MainFrameServices* mainFrame) : m_mainFrame(mainFrame)
    {
        if (m_mainFrame && m_mainFrame->GetFileWatcher())
            m_mainFrame->GetFileWatcher()->RemoveAll();
    }
    ~WatchSuspension()
    {
        if (!m_mainFrame)
            return;
        const wxString folder = m_mainFrame->GetProjectFolder();
        if (!folder.empty())
            m_mainFrame->WatchProjectDirectory(folder);
    }
    WatchSuspension(const WatchSuspension&) = delete;
    WatchSuspension& operator=(const WatchSuspension&) = delete;

private:
    MainFrameServices* m_mainFrame;
};

void AppendItems(wxMenu* menu, const std::vector<TreeMenuItem>& items)
{
    for (const TreeMenuItem& item : items) {
        auto* entry = new wxMenuItem(menu, item.id, item.label);
        const wxBitmap image = LoadResourceBitmap(item.image);
        if (image.IsOk())
            entry->SetBitmap(image);
        menu->Append(entry);
    }
}

} // namespace

void ProjectPanel::Warn(const wxString& message)
{
    std::cout << "[WARN] " << ToUtf8(message) << std::endl;
    ShowWarningMessage(this, message, _("Project"));
}

bool ProjectPanel::IsFolderNode(const wxTreeItemId& node) const
{
    return m_tree->ItemHasChildren(node) || m_tree->GetItemImage(node) == m_folderImage;
}

bool ProjectPanel::IsProjectRoot(const wxTreeItemId& node, const wxString& path) const
{
    if (node.IsOk() && node == m_tree->GetRootItem())
        return true;
    const wxString project = m_mainFrame ? m_mainFrame->GetProjectFolder() : wxString();
    return !project.empty() && ProjectTreeIndex::WithoutTrailingSeparator(path) ==
                                   ProjectTreeIndex::WithoutTrailingSeparator(project);
}

wxString ProjectPanel::ProjectRoot() const
{
    const wxString project = m_mainFrame ? m_mainFrame->GetProjectFolder() : wxString();
    if (!project.empty())
        return project;
    // A tree shown without a project: its root folder is the place.
    const wxTreeItemId root = m_tree->GetRootItem();
    return root.IsOk() ? m_index.PathOf(Key(root)) : wxString();
}

// ---- Opening files ----

void ProjectPanel::OpenNode(const wxTreeItemId& node, wxTreeEvent& event)
{
    if (!node.IsOk() || m_tree->ItemHasChildren(node)) {
        event.Skip(); // expanding and collapsing stay the tree's
        return;
    }
    const wxString path = m_index.PathOf(Key(node));
    if (path.empty() || !m_mainFrame)
        return;
    m_mainFrame->EnableRunTools(IsTestFile(path));
    if (m_mainFrame->IsFileOpen(path))
        m_mainFrame->SelectEditorByFilePath(path);
    else if (IsRegularFile(path))
        m_mainFrame->OpenFileInEditor(path, false);
}

void ProjectPanel::OnItemActivated(wxTreeEvent& event)
{
    OpenNode(event.GetItem(), event);
}

void ProjectPanel::OnSelChanged(wxTreeEvent& event)
{
    OpenNode(event.GetItem(), event);
    // The tree keeps the keyboard after a file opened.
    m_tree->SetFocus();
}

void ProjectPanel::OnKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_ESCAPE) {
        event.Skip();
        return;
    }
    if (wxWindow* editor = m_mainFrame ? m_mainFrame->GetCurrentEditor() : nullptr)
        editor->SetFocus();
}

void ProjectPanel::OnTreeKeyDown(wxTreeEvent& event)
{
    event.Skip();
}

// ---- Context menus ----

wxMenu* ProjectPanel::BuildFolderMenu(const wxTreeItemId& node)
{
    Project* project = m_mainFrame ? m_mainFrame->GetProject() : nullptr;
    auto* menu = new wxMenu;
    AppendItems(menu, FolderMenuItems(project ? project->syntaxFramework : wxString(), IsDeveloperMode(),
                                      m_tree->GetItemText(node)));
    return menu;
}

wxMenu* ProjectPanel::BuildFileMenu(const wxTreeItemId& node)
{
    auto* menu = new wxMenu;
    AppendItems(menu, FileMenuItems(m_tree->GetItemText(node)));
    menu->Bind(wxEVT_MENU, &ProjectPanel::OnFileContextMenuSelected, this);
    return menu;
}

void ProjectPanel::OnItemMenu(wxTreeEvent& event)
{
    // The toolkit's mouse handler goes on reading the clicked item after
    // this event; a command picked from the menu may delete that item
    // (Delete, or a change outside taken meanwhile). So the menu opens once
    // the handler has returned, on the node the path still names.
    const wxTreeItemId clicked = event.GetItem();
    if (!clicked.IsOk())
        return;
    const wxString path = m_index.PathOf(Key(clicked));
    if (path.empty())
        return;
    CallAfter([this, path] {
        m_menuNode = GetNode(path);
        if (!m_menuNode.IsOk())
            return;
        std::unique_ptr<wxMenu> menu(IsFolderNode(m_menuNode) ? BuildFolderMenu(m_menuNode)
                                                              : BuildFileMenu(m_menuNode));
        m_tree->PopupMenu(menu.get());
    });
}

void ProjectPanel::OnDirContextMenuSelected(wxCommandEvent& event)
{
    // Every menu command below the panel passes here; what is not ours goes on.
    if (!dynamic_cast<wxMenu*>(event.GetEventObject())) {
        std::cout << "Project Panel :OnDirContextMenuSelected: Invalid event object" << std::endl;
        event.Skip();
        return;
    }
    const wxString folder = m_menuNode.IsOk() ? m_index.PathOf(Key(m_menuNode)) : wxString();
    std::cout << "DIR => " << ToUtf8(folder) << std::endl;
    auto newFile = [&](const char* announce, const wxString& kind, const wxString& title) {
        std::cout << announce << std::endl;
        if (!m_mainFrame)
            return;
        NewFileDialog dialog(wxGetTopLevelParent(this), m_mainFrame, kind, folder);
        dialog.SetTitle(title);
        dialog.CentreOnParent();
        dialog.ShowModal();
    };
    switch (event.GetId()) {
    case kTreeNewTestFileId:
        newFile("calling context menu new test file", "Test", _("New Test Script File"));
        break;
    case kTreeNewPageId:
        newFile("calling context menu new page file", "Page Class", _("New Test File"));
        break;
    case kTreeNewFileId:
        newFile("calling context menu new file", "Blank", _("New File"));
        break;
    case kTreeNewFolderId:
        CreateFolder(folder);
        break;
    case kTreeDeleteFolderId:
        DeleteFolder(folder);
        break;
    case kTreeRunAllInId:
        if (m_mainFrame && !folder.empty())
            m_mainFrame->RunAllSpecsInFolder(folder);
        break;
    default:
        std::cout << "ProjectPanel:OnContextMenuSelected: Invalid command" << std::endl;
        event.Skip();
        break;
    }
}

void ProjectPanel::OnFileContextMenuSelected(wxCommandEvent& event)
{
    const wxTreeItemId node = m_menuNode;
    const wxString path = node.IsOk() ? m_index.PathOf(Key(node)) : wxString();
    switch (event.GetId()) {
    case kTreeReformatId:
        if (m_mainFrame && !path.empty())
            m_mainFrame->ReformatFile(path);
        break;
    case kTreeRenameId:
        if (node.IsOk() && !path.empty())
            m_tree->EditLabel(node);
        break;
    case kTreeDeleteId:
        if (node.IsOk())
            DeleteFileOfNode(node);
        break;
    case kTreeRunId:
        if (m_mainFrame && !path.empty())
            m_mainFrame->RunTestFile(path);
        break;
    default:
        event.Skip();
        break;
    }
    m_menuNode.Unset();
}

// ---- Commands that change the disk ----

bool ProjectPanel::CloseEditorsBelow(const wxString& path)
{
    if (!m_mainFrame)
        return true;
    wxArrayString paths;
    paths.Add(path);
    const wxString prefix = path + "/";
    for (auto it = m_index.Nodes().lower_bound(prefix); it != m_index.Nodes().end() && it->first.StartsWith(prefix);
         ++it)
        paths.Add(it->first);
    for (const wxString& open : paths) {
        if (!m_mainFrame->IsFileOpen(open))
            continue;
        m_mainFrame->CloseEditorsOfFile(open);
        if (m_mainFrame->IsFileOpen(open))
            return false; // the user kept it open: the command is cancelled
    }
    return true;
}

void ProjectPanel::DeleteFileOfNode(const wxTreeItemId& node)
{
    const wxString path = m_index.PathOf(Key(node));
    if (path.empty())
        return;
    const wxString name = PathLabel(ProjectTreeIndex::NameOf(path));
    if (IsProjectRoot(node, path)) {
        Warn(_("The project folder cannot be deleted from the project tree."));
        return;
    }
    if (!AskYesNoDefaultNo(this, wxString::Format(_("Delete %s?"), name), _("Delete")))
        return;
    // Every refusal comes before a tab closes: a path the removal would
    // refuse (a link out of the project on the way) closes nothing.
    wxString refused;
    if (!IsInsideProject(path, ProjectRoot(), false, &refused)) {
        Warn(wxString::Format(_("Could not delete %s: %s"), path, refused));
        return;
    }
    if (!CloseEditorsBelow(path))
        return;
    UserFileWriteResult removed;
    {
        WatchSuspension suspension(m_mainFrame);
        removed = RemoveUserFile(path, ProjectRoot());
    }
    if (!removed.Ok() && PathExists(path)) {
        Warn(removed.reason);
        return;
    }
    if (m_dragged == node)
        m_dragged.Unset();
    RemoveFileNode(path, false);
    FollowOwnChange({path});
}

void ProjectPanel::DeleteFolder(const wxString& folder)
{
    if (folder.empty())
        return;
    const wxTreeItemId node = GetNode(folder);
    const wxString name = PathLabel(ProjectTreeIndex::NameOf(folder));
    if (IsProjectRoot(node, folder)) {
        Warn(_("The project folder cannot be deleted from the project tree."));
        return;
    }
    if (!AskYesNoDefaultNo(this, wxString::Format(_("Delete the folder %s and everything in it?"), name),
                           _("Delete Folder")))
        return;
    // Every refusal comes before a tab closes: a path the removal would
    // refuse (a link out of the project on the way) closes nothing.
    wxString refused;
    if (!IsInsideProject(folder, ProjectRoot(), false, &refused)) {
        Warn(wxString::Format(_("Could not delete %s: %s"), folder, refused));
        return;
    }
    if (!CloseEditorsBelow(folder))
        return;
    UserFileWriteResult removed;
    {
        WatchSuspension suspension(m_mainFrame);
        removed = RemoveUserFile(folder, ProjectRoot());
    }
    // The watches were suspended, so the tree follows the disk here: the
    // folder's node goes, or what is left of it is read again.
    if (!PathExists(folder)) {
        // The dragged and menu nodes may lie in the subtree that goes.
        m_dragged.Unset();
        m_menuNode.Unset();
        RemoveFileNode(folder, false);
    } else {
        ReloadDir(folder);
    }
    FollowOwnChange({folder});
    if (!removed.Ok())
        Warn(removed.reason);
}

void ProjectPanel::CreateFolder(const wxString& parentFolder)
{
    std::cout << "calling context menu new directory" << std::endl;
    wxWindow* parent = wxGetTopLevelParent(this);
    wxString name = AskForText(parent ? parent : this, "", "New Folder", "Enter the name for new folder");
    name.Trim(true);
    if (name.empty())
        return;
    const wxString why = CheckEntryName(name);
    if (!why.empty()) {
        Warn(why);
        return;
    }
    const wxString path = JoinPath(parentFolder, name);
    std::cout << "New Folder: " << ToUtf8(path) << std::endl;
    UserFileWriteResult made;
    {
        WatchSuspension suspension(m_mainFrame);
        made = MakeUserFolder(path, ProjectRoot());
    }
    if (!made.Ok()) {
        std::cout << "Failed to create " << ToUtf8(path) << std::endl;
        Warn(made.reason);
        return;
    }
    const wxTreeItemId parentNode = GetNode(parentFolder);
    if (!parentNode.IsOk())
        return;
    m_tree->EnsureVisible(AppendFolderNode(path, parentNode));
}

// ---- Rename in place ----

void ProjectPanel::OnBeginLabelEdit(wxTreeEvent& event)
{
    // Renaming the root would move the open project's folder under it.
    if (event.GetItem() == m_tree->GetRootItem() || m_index.PathOf(Key(event.GetItem())).empty())
        event.Veto();
}

void ProjectPanel::OnEndLabelEdit(wxTreeEvent& event)
{
    const wxTreeItemId node = event.GetItem();
    const wxString label = event.GetLabel();
    if (event.IsEditCancelled())
        return;
    // An empty label renames nothing, so the node keeps its name.
    if (label.empty()) {
        event.Veto();
        return;
    }
    const wxString oldPath = m_index.PathOf(Key(node));
    if (oldPath.empty() || IsProjectRoot(node, oldPath)) {
        event.Veto();
        return;
    }
    const wxString why = CheckEntryName(label);
    if (!why.empty()) {
        event.Veto();
        Warn(why);
        return;
    }
    const wxString newPath = JoinPath(ProjectTreeIndex::ParentOf(oldPath), label);
    // A label left as shown keeps the name, whose bytes it may only show.
    if (newPath == oldPath || label == PathLabel(ProjectTreeIndex::NameOf(oldPath))) {
        event.Veto();
        return;
    }
    std::cout << "Renaming " << ToUtf8(oldPath) << " => " << ToUtf8(newPath) << std::endl;
    UserFileWriteResult renamed;
    {
        WatchSuspension suspension(m_mainFrame);
        renamed = MoveUserFile(oldPath, newPath, ProjectRoot());
    }
    if (!renamed.Ok()) {
        event.Veto();
        Warn(renamed.reason);
        return;
    }
    // A folder keeps its subtree: every path below it is recorded anew.
    m_index.Rebase(oldPath, newPath);
    if (!IsFolderNode(node))
        m_tree->SetItemImage(node, FileImageOf(newPath));
    if (m_mainFrame)
        m_mainFrame->RetargetEditors(oldPath, newPath);
    FollowOwnChange({oldPath, newPath});
}

// The tree's own commands hold the watches, so the project's models (what
// Go to Test Case and the other look-ups list) are told here. A file is
// parsed at once; what lay below a folder is forgotten at once, and the
// files below a folder now are parsed on a caching worker, so a folder of
// thousands of specs moved in the tree never holds the window.
void ProjectPanel::FollowOwnChange(std::initializer_list<wxString> paths)
{
    Project* project = m_mainFrame ? m_mainFrame->GetProject() : nullptr;
    if (!project)
        return;
    if (project != m_followedProject) {
        m_followWorkers->Drop();
        m_followedProject = project;
    }
    std::vector<wxString> folders;
    for (const wxString& path : paths) {
        if (IsRegularFile(path))
            project->FollowPathOnDisk(path);
        else
            folders.push_back(path);
    }
    if (folders.empty())
        return;
    // After the command's own event: the window answers in between.
    m_followWorkers->Hold();
    CallAfter([this, folders, project] {
        m_followWorkers->Release();
        if (!m_mainFrame || m_mainFrame->GetProject() != project)
            return;
        for (const wxString& folder : folders) {
            project->ForgetModelsAt(folder);
            const wxArrayString files = project->FilesToFollowAt(folder);
            // Go to File lists every file there again, whether or not its
            // kind has a model (the models' adoption lists only those).
            std::set<wxString> listed(project->scannedFiles.begin(), project->scannedFiles.end());
            for (const wxString& file : files)
                if (listed.insert(file).second)
                    project->scannedFiles.Add(file);
            if (!files.empty() && !m_followWorkers->Start(files))
                for (const wxString& file : files)
                    project->FollowFileOnDisk(file);
        }
    });
}

bool ProjectPanel::IsFollowingFolders() const
{
    return m_followWorkers && m_followWorkers->Busy();
}

// ---- Drag and drop ----

void ProjectPanel::OnBeginDrag(wxTreeEvent& event)
{
    const wxTreeItemId node = event.GetItem();
    if (node.IsOk() && node != m_tree->GetRootItem() && !m_tree->ItemHasChildren(node)) {
        m_dragged = node;
        event.Allow();
        return;
    }
    std::cout << "OnBeginDrag: selected item can't be dragged." << std::endl;
}

void ProjectPanel::OnEndDrag(wxTreeEvent& event)
{
    const wxTreeItemId source = m_dragged;
    wxTreeItemId target = event.GetItem();
    m_dragged.Unset();
    if (!source.IsOk() || !target.IsOk() || source == target)
        return;
    // Dropping onto a file drops into that file's folder.
    if (!m_tree->ItemHasChildren(target) && !wxFileName::DirExists(m_index.PathOf(Key(target))))
        target = m_tree->GetItemParent(target);
    if (!target.IsOk() || target == source)
        return;
    const wxString oldPath = m_index.PathOf(Key(source));
    // The name by its bytes: the label shows a name that is not UTF-8 escaped.
    const wxString name = ProjectTreeIndex::NameOf(oldPath);
    const wxString folder = m_index.PathOf(Key(target));
    if (oldPath.empty() || folder.empty())
        return;
    const wxString newPath = JoinPath(folder, name);
    if (newPath == oldPath)
        return;
    // Checks before anything changes: a clash closes no editor.
    if (PathExists(newPath)) {
        Warn(wxString::Format(_("A file or folder named %s already exists."), PathLabel(name)));
        return;
    }
    const bool folderNode = IsFolderNode(source);
    UserFileWriteResult moved;
    {
        WatchSuspension suspension(m_mainFrame);
        moved = MoveUserFile(oldPath, newPath, ProjectRoot());
    }
    if (!moved.Ok()) {
        Warn(moved.reason);
        return;
    }
    if (m_highlighted == source)
        m_highlighted.Unset();
    m_index.Forget(oldPath);
    m_tree->Delete(source);
    if (folderNode) {
        AppendFolderNode(newPath, target);
    } else {
        const wxTreeItemId node = m_tree->AppendItem(target, PathLabel(name), FileImageOf(newPath));
        m_index.Record(newPath, Key(node));
    }
    // As with Rename, the tabs follow the move with their text.
    if (m_mainFrame)
        m_mainFrame->RetargetEditors(oldPath, newPath);
    FollowOwnChange({oldPath, newPath});
}
