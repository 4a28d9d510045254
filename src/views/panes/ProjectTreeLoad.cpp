// Loading the project tree without holding the window: the folder scan runs
// on a worker, and the nodes are made on the window's thread in slices of
// about 20 ms. A small project is scanned and shown in the call, so what
// follows a load of one sees its tree at once.
#include "views/panes/ProjectTreeLoad.h"

#include "helpers/process/BackgroundCommand.h"
#include "helpers/files/FileKinds.h"
#include "helpers/files/IOUtils.h"
#include "helpers/files/PathNames.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "settings/AppConfig.h"
#include "views/panes/FolderFollowWorkers.h"

#include <wx/filename.h>
#include <wx/wupdlock.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <set>

namespace {

// Entries a project may hold (at any depth, hidden and tool folders not
// entered) and still be scanned and shown in the call: a few milliseconds.
constexpr size_t kShownInTheCall = 600;
constexpr double kSliceSeconds = 0.02;
// A first load of a project of more files than this opens only the root
// and these folders below it; a smaller one opens every folder.
constexpr size_t kOpensTestFolders = 24;
constexpr const char* kTestFolders[] = {"spec", "features"};

ProjectTreeIndex::Node Key(const wxTreeItemId& node)
{
    return node.GetID();
}

// Folders the scan never enters (see Project::IsExcludedDir).
bool IsSkippedFolderName(const char* name)
{
    return name[0] == '.' || std::strcmp(name, "node_modules") == 0 || std::strcmp(name, "__pycache__") == 0;
}

// True when the folder holds at most `limit` entries. Links are not
// entered; a folder the scan skips counts as one entry.
bool HoldsAtMost(const std::string& root, size_t limit)
{
    std::vector<std::string> pending{root};
    size_t seen = 0;
    while (!pending.empty()) {
        const std::string folder = std::move(pending.back());
        pending.pop_back();
        DIR* dir = opendir(folder.c_str());
        if (!dir)
            continue;
        while (const dirent* entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            if (++seen > limit) {
                closedir(dir);
                return false;
            }
            const std::string path = folder + "/" + entry->d_name;
            bool isFolder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) {
                struct stat st;
                isFolder = lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            }
            if (isFolder && !IsSkippedFolderName(entry->d_name))
                pending.push_back(path);
        }
        closedir(dir);
    }
    return true;
}

// A project that carries only what the scan reads, deep copies made on the
// window's thread: the worker never reads the open project.
std::shared_ptr<Project> ScanModelOf(const Project& project)
{
    auto scan = std::make_shared<Project>();
    scan->projectDir = wxString(project.projectDir.wc_str());
    scan->projectFilePath = wxString(project.projectFilePath.wc_str());
    for (const wxString& dir : project.excludeDirs)
        scan->excludeDirs.Add(wxString(dir.wc_str()));
    for (const wxString& file : project.excludeFiles)
        scan->excludeFiles.Add(wxString(file.wc_str()));
    return scan;
}

wxString ScanRoot(const Project& project)
{
    if (!project.projectDir.empty() && wxFileName::DirExists(project.projectDir))
        return project.projectDir;
    return wxFileName(project.projectFilePath).GetPath(wxPATH_GET_VOLUME);
}

} // namespace

void ProjectPanel::LoadProjectTree(Project* project, std::function<void()> whenScanned)
{
    if (!project)
        return;
    const wxFileName projectFile(project->projectFilePath);
    const wxString rootPath = projectFile.GetPath(wxPATH_GET_VOLUME);
    const wxTreeItemId shownRoot = m_tree->GetRootItem();
    const bool inPlace =
        project == m_followedProject && shownRoot.IsOk() && m_index.PathOf(Key(shownRoot)) == rootPath;
    if (project != m_followedProject) {
        m_followWorkers->Drop();
        m_followedProject = project;
    }
    auto load = std::make_unique<TreeLoad>();
    load->project = project;
    load->whenScanned = std::move(whenScanned);
    load->freshTree = !inPlace;
    if (m_load && m_load->project == project) {
        // What waited for the dropped load's scan waits for this one.
        if (std::function<void()> earlier = std::move(m_load->whenScanned)) {
            load->whenScanned = [earlier = std::move(earlier), later = std::move(load->whenScanned)] {
                earlier();
                if (later)
                    later();
            };
        }
        load->freshTree = load->freshTree || m_load->freshTree;
    }
    if (m_load) {
        // A load dropped half way: what the tree showed before it still
        // counts, and the changes it was told of are checked all the same.
        load->remembered = m_load->remembered;
        load->focusedPath = m_load->focusedPath;
        load->selectedPath = m_load->selectedPath;
        load->changes = std::move(m_load->changes);
        load->focusRequest = m_load->focusRequest;
        load->revealRequest = m_load->revealRequest;
        load->statusAsked = m_load->statusAsked;
    } else {
        const wxTreeItemId root = m_tree->GetRootItem();
        for (const auto& [path, node] : m_index.Nodes())
            if (wxTreeItemId(node) != root && m_tree->IsExpanded(wxTreeItemId(node)))
                load->remembered.Add(path);
        load->focusedPath = m_index.PathOf(Key(m_tree->GetFocusedItem()));
        load->selectedPath =
            m_tree->HasFlag(wxTR_MULTIPLE) ? wxString() : m_index.PathOf(Key(m_tree->GetSelection()));
    }
    DropLoad();

    if (!inPlace) {
        m_tree->DeleteAllItems();
        Forget();
        const wxTreeItemId root = m_tree->AddRoot(projectFile.GetName(), m_rootImage);
        m_index.Record(rootPath, Key(root));
    }
    static unsigned long loads = 0;
    load->id = ++loads;
    const unsigned long started = load->id;
    m_load = std::move(load);
    const auto stillLoading = [this, started] { return m_load && m_load->id == started; };

    // The scan's input and the nodes' images, copied for the worker.
    std::shared_ptr<Project> scan = ScanModelOf(*project);
    auto scanEntries = [kindIcons = m_kindIcons, iconImages = m_iconImages, fallback = m_defaultFileImage,
                        scan] {
        scan->AnalyseProjectFiles();
        // Sorted as the tree's path map is, so that a reload finds what is
        // gone in one walk.
        std::sort(scan->scannedDirs.begin(), scan->scannedDirs.end());
        std::sort(scan->scannedFiles.begin(), scan->scannedFiles.end());
        std::vector<ScannedEntry> entries;
        entries.reserve(scan->scannedDirs.size() + scan->scannedFiles.size());
        for (const wxString& folder : scan->scannedDirs)
            entries.push_back({folder, ProjectTreeIndex::ParentOf(folder),
                               PathLabel(ProjectTreeIndex::NameOf(folder)), 0, true});
        for (const wxString& file : scan->scannedFiles) {
            const auto kind = kindIcons.find(ToUtf8(GetFileKind(file)));
            std::string icon = kind == kindIcons.end() ? std::string() : kind->second;
            if (icon.empty())
                icon = kFallbackFileIcon;
            const auto image = iconImages.find(icon);
            entries.push_back({file, ProjectTreeIndex::ParentOf(file), PathLabel(ProjectTreeIndex::NameOf(file)),
                               image == iconImages.end() ? fallback : image->second, false,
                               Project::IsCoreFile(file)});
        }
        return entries;
    };

    if (HoldsAtMost(PathBytes(ScanRoot(*project)), kShownInTheCall)) {
        TakeScan(scanEntries(), scan);
        if (!stillLoading())
            return; // its follower started another load
        ContinueLoad(std::numeric_limits<double>::infinity());
        FinishLoad();
        return;
    }
    auto entries = std::make_shared<std::vector<ScannedEntry>>();
    m_scan = BackgroundTask::Run([entries, scanEntries] { *entries = scanEntries(); },
                                 [this, entries, scan, stillLoading] {
                                     TakeScan(std::move(*entries), scan);
                                     if (stillLoading())
                                         LoadSlice();
                                 });
}

void ProjectPanel::TakeScan(std::vector<ScannedEntry> entries, std::shared_ptr<Project> scan)
{
    TreeLoad* load = m_load.get();
    load->entries = std::move(entries);
    for (const ScannedEntry& entry : load->entries)
        load->files += entry.folder ? 0 : 1;
    if (load->freshTree) {
        const wxString rootPath = m_index.PathOf(Key(m_tree->GetRootItem()));
        if (!load->remembered.empty())
            load->openedAsMade.insert(load->remembered.begin(), load->remembered.end());
        else if (load->files > kOpensTestFolders)
            for (const char* top : kTestFolders)
                load->openedAsMade.insert(rootPath + "/" + top);
    }
    load->project->scannedDirs.swap(scan->scannedDirs);
    load->project->scannedFiles.swap(scan->scannedFiles);
    load->project->NoteScannedLinks(scan->scannedLinks, true);
    // The follower may start another load, which drops this one.
    if (std::function<void()> follow = std::move(load->whenScanned))
        follow();
}

bool ProjectPanel::ContinueLoad(double budgetSeconds)
{
    TreeLoad* load = m_load.get();
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const wxTreeItemId root = m_tree->GetRootItem();
    // The tree measures the label of every node it shows when it lays
    // itself out, which it does when idle: unfrozen, the nodes of a slice
    // would be measured after it, all at once and out of its budget. Frozen
    // for the slice, the layout runs when it thaws and counts in the budget,
    // at the cost per shown node the last slice measured.
    size_t shown = 0;
    Clock::time_point made;
    {
        const wxWindowUpdateLocker frozen(m_tree);
        for (size_t done = 0; load->next < load->entries.size(); ++load->next, ++done) {
            if ((done & 7) == 7 && std::chrono::duration<double>(Clock::now() - start).count() +
                                           double(shown) * load->layoutSecondsPerNode >
                                       budgetSeconds)
                break;
            const ScannedEntry& entry = load->entries[load->next];
            // A node the tree was given meanwhile stays, once.
            if (m_index.Has(entry.path))
                continue;
            wxTreeItemId parent = GetNode(entry.parent);
            wxTreeItemId node;
            if (entry.folder) {
                if (!parent.IsOk())
                    parent = root;
                node = m_tree->AppendItem(parent, entry.label, m_folderImage);
                m_tree->SetItemImage(node, m_openFolderImage, wxTreeItemIcon_Expanded);
                if (load->openedAsMade.count(entry.path)) {
                    // Empty yet: a folder opens only with the mark of one
                    // that has something to show.
                    m_tree->SetItemHasChildren(node, true);
                    m_tree->Expand(node);
                }
            } else {
                if (!parent.IsOk())
                    continue;
                node = m_tree->AppendItem(parent, entry.label, entry.image);
            }
            m_index.Record(entry.path, Key(node));
            // The root opens at the end of the first slice.
            if (parent == root || m_tree->IsExpanded(parent))
                ++shown;
        }
        if (root.IsOk() && !m_tree->IsExpanded(root))
            m_tree->Expand(root);
        made = Clock::now();
    }
    if (shown > 0)
        load->layoutSecondsPerNode = std::chrono::duration<double>(Clock::now() - made).count() / double(shown);
    return load->next >= load->entries.size();
}

void ProjectPanel::LoadSlice()
{
    if (!m_load)
        return;
    // The timer lets the event loop run between slices.
    if (ContinueLoad(kSliceSeconds))
        FinishLoad();
    else
        m_loadTimer.StartOnce(1);
}

void ProjectPanel::FinishLoad()
{
    m_loadTimer.Stop();
    m_scan.reset();
    const std::unique_ptr<TreeLoad> load = std::move(m_load);
    if (!load)
        return;
    const wxTreeItemId root = m_tree->GetRootItem();
    const wxString rootPath = m_index.PathOf(Key(root));
    Project* project = load->project;

    if (!load->freshTree) {
        // A reload: the nodes of paths the scan no longer has go. Both are
        // sorted: one walk with a cursor in the folders and one in the files.
        const auto firstFile = std::find_if(load->entries.begin(), load->entries.end(),
                                            [](const ScannedEntry& entry) { return !entry.folder; });
        auto folder = load->entries.begin(), file = firstFile;
        std::vector<wxString> gone;
        for (const auto& [path, node] : m_index.Nodes()) {
            while (folder != firstFile && folder->path < path)
                ++folder;
            while (file != load->entries.end() && file->path < path)
                ++file;
            const bool listed = (folder != firstFile && folder->path == path) ||
                                (file != load->entries.end() && file->path == path);
            if (!listed && path != rootPath)
                gone.push_back(path);
        }
        for (const wxString& path : gone)
            if (m_index.Has(path))
                RemoveFileNode(path, false);
    }

    // What changed while the scan ran or the nodes were made: the disk
    // says whether each path is there, once.
    std::set<wxString> checked;
    for (const auto& [path, folder] : load->changes) {
        if (!checked.insert(path).second)
            continue;
        if (folder) {
            ReloadDir(path);
            continue;
        }
        // A link left dangling is listed, as the scan lists it.
        const bool there = IsRegularFile(path) || IsDanglingLink(path);
        if (there && !m_index.Has(path))
            AddFileNode(path, false);
        else if (!there && m_index.Has(path))
            RemoveFileNode(path, false);
        const int listed = project->scannedFiles.Index(path, true);
        if (there && listed == wxNOT_FOUND && m_index.Has(path))
            project->scannedFiles.Add(path);
        else if (!there && listed != wxNOT_FOUND)
            project->scannedFiles.RemoveAt(static_cast<size_t>(listed));
    }

    if (load->remembered.empty()) {
        // A first load, or every folder was collapsed: a small project opens
        // fully, a large one shows its test folders.
        if (load->files > kOpensTestFolders) {
            m_tree->Expand(root);
            for (const char* top : kTestFolders) {
                wxTreeItemId node = GetNode(rootPath + "/" + top);
                if (node.IsOk())
                    m_tree->Expand(node);
            }
        } else {
            m_tree->ExpandAll();
        }
        m_tree->SetFocusedItem(root);
    } else if (load->freshTree) {
        // A reload in place kept the nodes' expansion and selection.
        for (const wxString& folder : load->remembered) {
            wxTreeItemId node = GetNode(folder);
            if (node.IsOk() && !m_tree->IsExpanded(node))
                m_tree->Expand(node);
        }
        if (!load->focusedPath.empty() && m_index.Has(load->focusedPath))
            m_tree->SetFocusedItem(GetNode(load->focusedPath));
        if (!load->selectedPath.empty() && m_index.Has(load->selectedPath))
            m_tree->SelectItem(GetNode(load->selectedPath));
    }
    // A folder opened as it was made and left empty loses its mark.
    for (const wxString& path : load->openedAsMade) {
        const wxTreeItemId node = GetNode(path);
        if (node.IsOk() && m_tree->GetChildrenCount(node, false) == 0)
            m_tree->SetItemHasChildren(node, false);
    }
    if (!load->focusRequest.empty()) {
        if (load->revealRequest)
            RevealFile(load->focusRequest);
        else
            FocusFile(load->focusRequest);
    }

    wxArrayString coreFiles;
    for (const ScannedEntry& entry : load->entries)
        if (entry.core && m_index.Has(entry.path))
            coreFiles.Add(entry.path);
    for (const auto& [path, folder] : load->changes)
        if (!folder && m_index.Has(path) && Project::IsCoreFile(path) && coreFiles.Index(path, true) == wxNOT_FOUND)
            coreFiles.Add(path);
    project->CacheCoreProjectFiles(coreFiles);
    AppConfig* config = m_mainFrame ? m_mainFrame->GetConfig() : nullptr;
    if (load->coloursGiven)
        ShowGitColours(std::move(load->colours));
    if (load->statusAsked || !config || config->refreshScmStatusOnLoadProject)
        ShowGitStatus(project);
}

void ProjectPanel::DropLoad()
{
    m_scan.reset(); // its answer reaches no one
    m_loadTimer.Stop();
    m_load.reset();
}

void ProjectPanel::NoteChangeDuringLoad(const wxString& path, bool folder)
{
    if (m_load)
        m_load->changes.emplace_back(path, folder);
}
