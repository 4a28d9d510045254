#include "views/panes/ProjectPanel.h"
#include "views/panes/ProjectTreeLoad.h"

#include "helpers/process/BackgroundCommand.h"
#include "helpers/files/PathNames.h"
#include "views/panes/FolderFollowWorkers.h"
#include "helpers/files/FileKinds.h"
#include "helpers/git/GitStatus.h"
#include "helpers/text/Utf8.h"
#include "helpers/ui/PaneTitle.h"
#include "helpers/ui/ResourceBitmap.h"
#include "models/Project.h"
#include "settings/AppConfig.h"

#include <git2.h>

#include <wx/artprov.h>
#include <wx/stattext.h>
#include <wx/bmpbuttn.h>
#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <chrono>
#include <iostream>

namespace {

constexpr int kTreeId = 4100;
constexpr int kImageSize = 16;

ProjectTreeIndex::Node Key(const wxTreeItemId& node)
{
    return node.GetID();
}

bool IsDarkAppearance()
{
    return wxSystemSettings::GetAppearance().IsDark();
}

// Unsets a node the panel holds on to (highlighted, dragged, menu node) once
// its path is no longer recorded: its item is about to be deleted, and the
// address may be reused by a new item.
void UnsetIfForgotten(wxTreeItemId& node, const ProjectTreeIndex& index)
{
    if (node.IsOk() && index.PathOf(Key(node)).empty())
        node.Unset();
}

} // namespace

ProjectPanel::ProjectPanel(wxWindow* parent, MainFrameServices* mainFrame, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxSize(250, 250), wxBORDER_NONE, "panel"), m_mainFrame(mainFrame)
{
    m_tree = new wxTreeCtrl(this, kTreeId, wxDefaultPosition, wxDefaultSize,
                            wxTR_HAS_BUTTONS | wxTR_NO_LINES | wxTR_LINES_AT_ROOT | wxTR_EDIT_LABELS |
                                wxTR_FULL_ROW_HIGHLIGHT | wxBORDER_NONE,
                            wxDefaultValidator, "treeCtrl");
    BuildImageList();
    m_followWorkers = std::make_unique<FolderFollowWorkers>(
        [this] { return m_mainFrame ? m_mainFrame->GetProject() : nullptr; });

    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* titleRow = new wxBoxSizer(wxHORIZONTAL);
    titleRow->Add(CreatePaneTitle(this, "PROJECT EXPLORER"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 1);
    titleRow->AddStretchSpacer(1);
    wxBitmap refresh = LoadResourceBitmap("refresh.png");
    if (!refresh.IsOk())
        refresh = wxArtProvider::GetBitmap(wxART_REDO, wxART_BUTTON, wxSize(kImageSize, kImageSize));
    m_refreshButton = new wxBitmapButton(this, wxID_ANY, refresh, wxDefaultPosition, wxDefaultSize,
                                         wxBORDER_NONE, wxDefaultValidator, "button");
    titleRow->Add(m_refreshButton, 0);
    column->Add(titleRow, 0, wxEXPAND);
    column->Add(m_tree, 1, wxEXPAND);
    SetSizer(column);

    m_refreshButton->Bind(wxEVT_BUTTON, &ProjectPanel::OnRefresh, this);
    m_tree->Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, &ProjectPanel::OnItemMenu, this);
    m_tree->Bind(wxEVT_TREE_SEL_CHANGED, &ProjectPanel::OnSelChanged, this);
    m_tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, &ProjectPanel::OnItemActivated, this);
    m_tree->Bind(wxEVT_KEY_DOWN, &ProjectPanel::OnKeyDown, this);
    m_tree->Bind(wxEVT_TREE_KEY_DOWN, &ProjectPanel::OnTreeKeyDown, this);
    m_tree->Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, &ProjectPanel::OnBeginLabelEdit, this);
    m_tree->Bind(wxEVT_TREE_END_LABEL_EDIT, &ProjectPanel::OnEndLabelEdit, this);
    m_tree->Bind(wxEVT_TREE_BEGIN_DRAG, &ProjectPanel::OnBeginDrag, this);
    m_tree->Bind(wxEVT_TREE_END_DRAG, &ProjectPanel::OnEndDrag, this);
    // The folder menu has no handler of its own: its commands come up from
    // the tree.
    Bind(wxEVT_MENU, &ProjectPanel::OnDirContextMenuSelected, this);
    m_colourTimer.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ColourSlice(); }, m_colourTimer.GetId());
    m_loadTimer.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { LoadSlice(); }, m_loadTimer.GetId());
}

ProjectPanel::~ProjectPanel()
{
    // A read or scan still running reports to no one.
    m_statusRead.reset();
    DropLoad();
    m_colourTimer.Stop();
    // The tree goes first so that no tree event reaches a half-destroyed pane.
    Forget();
    if (m_tree) {
        m_tree->Destroy();
        m_tree = nullptr;
    }
}

void ProjectPanel::BuildImageList()
{
    auto* images = new wxImageList(kImageSize, kImageSize, true);
    const wxBitmap fileImage =
        wxArtProvider::GetBitmap(wxART_NORMAL_FILE, "wxART_OTHER_C", wxSize(kImageSize, kImageSize));
    // An image that cannot be loaded becomes the default file image: the
    // toolkit asserts on an invalid bitmap.
    auto add = [&](const wxBitmap& bitmap, const wxString& name) {
        if (!bitmap.IsOk()) {
            std::cout << "[WARN] project tree: cannot load the image " << ToUtf8(name) << std::endl;
            return fileImage.IsOk() ? images->Add(fileImage) : -1;
        }
        if (bitmap.GetWidth() != kImageSize || bitmap.GetHeight() != kImageSize) {
            wxImage scaled = bitmap.ConvertToImage().Rescale(kImageSize, kImageSize, wxIMAGE_QUALITY_HIGH);
            return images->Add(wxBitmap(scaled));
        }
        return images->Add(bitmap);
    };
    m_rootImage = add(LoadResourceBitmap("folder-stand.png"), "folder-stand.png");
    m_folderImage = add(LoadResourceBitmap("folder-horizontal.png"), "folder-horizontal.png");
    m_openFolderImage = add(LoadResourceBitmap("folder-horizontal-open.png"), "folder-horizontal-open.png");
    m_defaultFileImage = add(fileImage, "wxART_NORMAL_FILE");

    m_kindIcons = GetFileIconMap();
    for (const auto& [kind, icon] : m_kindIcons) {
        const wxString name = wxString::FromUTF8(icon);
        const wxString lower = name.Lower();
        if (lower.Contains(".gif"))
            m_iconImages[icon] = add(LoadResourceGifBitmap(name), name);
        else if (lower.Contains(".png"))
            m_iconImages[icon] = add(LoadResourceBitmap(name), name);
        else
            m_iconImages[icon] = m_defaultFileImage;
    }
    if (!m_iconImages.count(kFallbackFileIcon))
        m_iconImages[kFallbackFileIcon] = add(LoadResourceBitmap(kFallbackFileIcon), kFallbackFileIcon);
    m_tree->AssignImageList(images);
}

int ProjectPanel::GetIconImage(const std::string& iconName) const
{
    auto it = m_iconImages.find(iconName);
    return it == m_iconImages.end() ? m_defaultFileImage : it->second;
}

wxTreeItemId ProjectPanel::GetNode(const wxString& path) const
{
    return wxTreeItemId(m_index.NodeOf(path));
}

void ProjectPanel::ForgetHeldNodesGone()
{
    // A command of a node deleted meanwhile finds no node and does nothing.
    UnsetIfForgotten(m_highlighted, m_index);
    UnsetIfForgotten(m_dragged, m_index);
    UnsetIfForgotten(m_menuNode, m_index);
}

void ProjectPanel::Forget()
{
    m_index.Clear();
    m_highlighted.Unset();
    m_dragged.Unset();
    m_menuNode.Unset();
}

wxArrayString ProjectPanel::GetExpandedFolders(const wxArrayString& folders) const
{
    wxArrayString expanded;
    if (!m_tree->GetRootItem().IsOk())
        return expanded;
    for (const wxString& folder : folders) {
        wxTreeItemId node = GetNode(folder);
        if (node.IsOk() && m_tree->IsExpanded(node))
            expanded.Add(folder);
    }
    return expanded;
}

wxTreeItemId ProjectPanel::AppendFolderNode(const wxString& folder, const wxTreeItemId& fallbackParent)
{
    wxTreeItemId parent = GetNode(ProjectTreeIndex::ParentOf(folder));
    if (!parent.IsOk())
        parent = fallbackParent;
    wxTreeItemId node = m_tree->AppendItem(parent, PathLabel(ProjectTreeIndex::NameOf(folder)), m_folderImage);
    m_tree->SetItemImage(node, m_openFolderImage, wxTreeItemIcon_Expanded);
    m_index.Record(folder, Key(node));
    return node;
}

void ProjectPanel::AddFileNode(const wxString& path, bool highlight)
{
    NoteChangeDuringLoad(path, false);
    const wxFileName name(path);
    wxTreeItemId folder = GetNode(name.GetPath(wxPATH_GET_VOLUME));
    if (!folder.IsOk())
        return;
    wxTreeItemId node = GetNode(path);
    if (!node.IsOk()) {
        node = m_tree->AppendItem(folder, PathLabel(name.GetFullName()), FileImageOf(path));
        m_index.Record(path, Key(node));
    }
    if (highlight) {
        m_tree->SetItemTextColour(node, wxColour(0, 100, 0));
        m_tree->SelectItem(node);
    }
}

int ProjectPanel::FileImageOf(const wxString& path) const
{
    auto icon = m_kindIcons.find(ToUtf8(GetFileKind(path)));
    std::string iconName = icon == m_kindIcons.end() ? std::string() : icon->second;
    if (iconName.empty())
        iconName = kFallbackFileIcon;
    return GetIconImage(iconName);
}

void ProjectPanel::RemoveFileNode(const wxString& path, bool keepNode)
{
    if (ProjectTreeIndex::IsKeptOnRemove(path))
        return;
    NoteChangeDuringLoad(path, false);
    wxTreeItemId node = GetNode(path);
    if (!node.IsOk() || !m_index.Has(wxFileName(path).GetPath(wxPATH_GET_VOLUME)))
        return;
    // A folder's node takes its children with it: forget them too.
    m_index.ForgetBelow(path);
    m_index.Forget(path);
    if (keepNode)
        return;
    ForgetHeldNodesGone();
    m_tree->Delete(node);
}

void ProjectPanel::ReloadDir(const wxString& folderPath)
{
    const wxString folder = ProjectTreeIndex::WithoutTrailingSeparator(folderPath);
    std::cout << "TODO: ReloadDir: " << ToUtf8(folder) << std::endl;
    if (ProjectTreeIndex::IsSkippedOnReload(folder))
        return;
    NoteChangeDuringLoad(folder, true);
    wxTreeItemId node = GetNode(folder);
    if (!node.IsOk())
        return;
    m_index.ForgetBelow(folder);
    ForgetHeldNodesGone();
    m_tree->DeleteChildren(node);
    if (!wxFileName::DirExists(folder)) {
        m_index.Forget(folder);
        ForgetHeldNodesGone();
        m_tree->Delete(node);
        return;
    }

    // A scratch model scans the folder alone, with the open project's
    // exclusions so that excluded folders stay out of the tree.
    Project scratch;
    scratch.projectDir = folder;
    Project* project = m_mainFrame ? m_mainFrame->GetProject() : nullptr;
    if (project) {
        scratch.excludeDirs = project->excludeDirs;
        scratch.excludeFiles = project->excludeFiles;
    }
    scratch.AnalyseProjectFiles();
    if (project)
        project->NoteScannedLinks(scratch.scannedLinks, false);
    for (const wxString& sub : scratch.scannedDirs)
        AppendFolderNode(sub, node);
    for (const wxString& file : scratch.scannedFiles)
        AddFileNode(file, false);
}

void ProjectPanel::Clear()
{
    DropLoad(); // a load under way shows nothing of the project closed
    // No colours of the project closed land in the next one.
    m_statusRead.reset();
    m_colourTimer.Stop();
    m_colouring = false;
    m_colours.clear();
    // Models parsed for the closed project never reach another one.
    m_followWorkers->Drop();
    m_followedProject = nullptr;
    m_tree->DeleteAllItems();
    Forget();
}

void ProjectPanel::RevealFile(const wxString& path)
{
    wxTreeItemId node = GetNode(path);
    if (!node.IsOk() && m_load) {
        m_load->focusRequest = path; // once its node is made
        m_load->revealRequest = true;
        return;
    }
    if (!node.IsOk())
        return;
    FocusFile(path);
    m_tree->SetItemBackgroundColour(node, wxColour(255, 255, 136));
    m_highlighted = node;
}

void ProjectPanel::FocusFile(const wxString& path)
{
    wxTreeItemId node = GetNode(path);
    if (!node.IsOk() && m_load) {
        m_load->focusRequest = path; // once its node is made
        m_load->revealRequest = false;
        return;
    }
    if (!node.IsOk())
        return;
    ClearHighlight();
    m_tree->EnsureVisible(node);
    m_tree->SetFocusedItem(node);
}

void ProjectPanel::ClearHighlight()
{
    if (!m_highlighted.IsOk())
        return;
    m_tree->SetItemBackgroundColour(m_highlighted,
                                    IsDarkAppearance() ? wxColour(99, 99, 99) : wxColour(255, 255, 255));
    m_highlighted.Unset();
}

void ProjectPanel::ShowGitStatus(Project* project)
{
    if (m_load) {
        m_load->statusAsked = true; // read once every node is there to colour
        return;
    }
    git_repository* repository = project ? project->GetRepository() : nullptr;
    const char* dir = repository ? git_repository_workdir(repository) : nullptr;
    if (!dir)
        return;
    // Status paths are relative to the repository's working folder, which
    // may lie above the project folder. The read opens a handle of its own:
    // the project's is not shared between threads.
    const std::string workdir = dir;
    auto colours = std::make_shared<ProjectTreeIndex::StatusColours>();
    m_statusRead = BackgroundTask::Run(
        [workdir, colours] {
            std::vector<GitStatusEntry> entries;
            wxArrayString lines;
            if (ReadGitStatusEntries(workdir, &entries)) {
                lines.reserve(entries.size());
                for (const GitStatusEntry& entry : entries)
                    lines.Add(entry.line);
            }
            *colours = ProjectTreeIndex::GitStatusColours(
                lines, ProjectTreeIndex::WithoutTrailingSeparator(wxString::FromUTF8(workdir)));
        },
        [this, colours] { ShowGitColours(std::move(*colours)); });
}

void ProjectPanel::ApplyGitStatus(const wxArrayString& lines, const wxString& projectDir)
{
    StartGitColours(ProjectTreeIndex::GitStatusColours(lines, projectDir));
    while (!ContinueGitColours(1e9)) {
    }
}

void ProjectPanel::ShowGitColours(ProjectTreeIndex::StatusColours colours)
{
    if (m_load) {
        // Applied once every node is made; the newest colours win.
        m_load->colours = std::move(colours);
        m_load->coloursGiven = true;
        return;
    }
    StartGitColours(std::move(colours));
    ColourSlice();
}

void ProjectPanel::ColourSlice()
{
    // The timer lets the event loop run between slices.
    if (!ContinueGitColours(0.02))
        m_colourTimer.StartOnce(1);
}

void ProjectPanel::StartGitColours(ProjectTreeIndex::StatusColours colours)
{
    m_statusRead.reset(); // the newest colours win over a read still running
    m_colours = std::move(colours);
    m_nextColour = 0;
    m_colouredUpTo.clear();
    m_colouring = true;
}

bool ProjectPanel::ContinueGitColours(double budgetSeconds)
{
    if (!m_colouring)
        return true;
    const auto start = std::chrono::steady_clock::now();
    // Dark and light alike go back to the tree's own text colour, so that no
    // colour of an earlier status stays behind.
    const wxColour normal = IsDarkAppearance() ? m_tree->GetForegroundColour() : *wxBLACK;
    const wxTreeItemId root = m_tree->GetRootItem();
    const auto& nodes = m_index.Nodes();
    // Both lists are sorted by path: one walk matches them. The walk goes on
    // after the last path done, so nodes added or removed meanwhile are
    // found or skipped by their path.
    auto it = m_colouredUpTo.empty() ? nodes.begin() : nodes.upper_bound(m_colouredUpTo);
    for (size_t done = 0; it != nodes.end(); ++it, ++done) {
        if ((done & 63) == 63 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > budgetSeconds) {
            m_colouredUpTo = std::prev(it)->first;
            return false;
        }
        while (m_nextColour < m_colours.size() && m_colours[m_nextColour].first < it->first)
            ++m_nextColour;
        const wxTreeItemId node(it->second);
        if (!node.IsOk() || node == root)
            continue;
        wxColour wanted = normal;
        if (m_nextColour < m_colours.size() && m_colours[m_nextColour].first == it->first) {
            const long rgb = m_colours[m_nextColour].second;
            wanted = wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
        }
        // Setting a colour repaints the row: only a change is worth it.
        if (m_tree->GetItemTextColour(node) != wanted)
            m_tree->SetItemTextColour(node, wanted);
    }
    m_colouring = false;
    m_colours.clear();
    return true;
}

void ProjectPanel::OnRefresh(wxCommandEvent&)
{
    Project* project = m_mainFrame ? m_mainFrame->GetProject() : nullptr;
    if (!project)
        return;
    // The load reads the status once its nodes are made.
    LoadProjectTree(project);
    ShowGitStatus(project);
}
