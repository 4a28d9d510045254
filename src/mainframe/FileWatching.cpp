// Changes other programs make to the project's files: the watcher queues
// them, the once-a-second timer works the queue off.
#include "MainFrame.h"

#include "helpers/files/FileKinds.h"
#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"
#include "helpers/ui/MessageBoxes.h"
#include "models/CoreRefreshBatch.h"
#include "models/Project.h"
#include "views/panes/ProjectPanel.h"
#include "views/editor/ScriptEditor.h"
#include "views/panes/SourceControlPanel.h"

#include <wx/aui/auibook.h>
#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/fswatcher.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <set>
#include <sys/stat.h>

namespace {

// Reads (IN_ACCESS) would wake the window for every file a test run opens;
// the queue drops them anyway.
constexpr int kWatchedEvents = wxFSW_EVENT_ALL & ~wxFSW_EVENT_ACCESS;

// The toolkit's watcher behind the set of watched folders.
class ToolkitFolderWatcher : public FolderWatchSet::Backend {
public:
    ToolkitFolderWatcher(wxFileSystemWatcher* watcher, bool& failureLogged)
        : m_watcher(watcher), m_failureLogged(failureLogged)
    {
    }
    bool Add(const wxString& folder) override
    {
        bool added = false;
        {
            wxLogNull quiet; // a failure is logged once below, never as a box
            added = m_watcher->Add(wxFileName::DirName(folder), kWatchedEvents);
        }
        if (!added && !m_failureLogged) {
            m_failureLogged = true;
            wxLogMessage("%s", "[IO] Cannot watch " + folder +
                                   " (the system's limit of file watches may be reached); changes there are not followed");
        }
        return added;
    }
    void Remove(const wxString& folder) override
    {
        wxLogNull quiet; // a folder deleted meanwhile has no watch left to remove
        m_watcher->Remove(wxFileName::DirName(folder));
    }
    std::set<wxString> Watched() override
    {
        wxArrayString paths;
        m_watcher->GetWatchedPaths(&paths);
        std::set<wxString> folders;
        for (const wxString& path : paths)
            folders.insert(ProjectTreeIndex::WithoutTrailingSeparator(path));
        return folders;
    }

private:
    wxFileSystemWatcher* m_watcher;
    bool& m_failureLogged;
};

// Clears a flag when the pass ends, however it ends.
class PassGuard {
public:
    explicit PassGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~PassGuard() { m_flag = false; }

private:
    bool& m_flag;
};

// Runs its work when the pass ends, after the batch declared after it.
struct SettleAtEnd {
    std::function<void()> work;
    ~SettleAtEnd() { work(); }
};

} // namespace

void MainFrame::OnTimer(wxTimerEvent&)
{
    ++m_timerTicks;
    BackgroundCheckIONotifications();
}

bool MainFrame::InitFileWatcher()
{
    if (m_fileWatcher)
        return false;
    if (m_closing)
        return true;
    // The toolkit's watcher hooks into the running event loop: before the
    // first loop starts, its start (SolvantaApp::OnEventLoopEnter) comes
    // back here.
    if (!m_project || !wxEventLoopBase::GetActive())
        return false;
    CreateWatcher();
    Bind(wxEVT_FSWATCHER, &MainFrame::OnFileSystemEvent, this);
    return true;
}

void MainFrame::CreateWatcher()
{
    wxCHECK_RET(!m_fileWatcher, "Watcher already initialized");
    m_fileWatcher = new wxFileSystemWatcher();
    m_fileWatcher->SetOwner(this);
    m_watchBackend = std::make_unique<ToolkitFolderWatcher>(m_fileWatcher, m_watchFailureLogged);
    m_watchedFolders = std::make_unique<FolderWatchSet>(*m_watchBackend);
}

void MainFrame::StartWatchingProject()
{
    if (!m_fileWatcher)
        InitFileWatcher();
    if (m_project && wxFileName::DirExists(m_project->GetProjectDir()))
        WatchProjectDirectory(m_project->GetProjectDir());
}

void MainFrame::WatchProjectDirectory(const wxString& folder)
{
    if (!m_fileWatcher)
        return;
    // Lets the events of a rename or move that just happened arrive first.
    wxMilliSleep(50);
    m_fileWatcher->RemoveAll();
    m_watchedFolders->Clear();
    m_watchFailureLogged = false;
    AddFolderWatches(folder);
}

void MainFrame::AddFolderWatches(const wxString& folder)
{
    if (!m_fileWatcher || !m_watchedFolders || folder.empty())
        return;
    // Folder by folder, leaving out what the project leaves out: a whole
    // tree with node_modules and caches would use up the system's watches.
    // Each folder on disk is watched once, whatever names lead to it.
    Project* project = m_project.get();
    m_watchedFolders->Follow(folder, [project](const wxString& dir) {
        return project && project->IsExcludedDir(dir);
    });
}

void MainFrame::OnFileSystemEvent(wxFileSystemWatcherEvent& event)
{
    const int kind = event.GetChangeType();
    if (kind & (wxFSW_EVENT_WARNING | wxFSW_EVENT_ERROR)) {
        wxLogMessage("%s", "[IO] File watcher: " + event.GetErrorDescription());
        return;
    }
    Project* project = m_project.get();
    FileChangeQueue::ExcludedTest excluded;
    if (project)
        excluded = [project](const wxString& path) { return project->IsExcludedDir(path); };
    const wxString path = event.GetPath().GetFullPath();
    const wxString newPath = kind == wxFSW_EVENT_RENAME ? event.GetNewPath().GetFullPath() : wxString();
    m_changeQueue.SetProjectFolder(project ? project->GetProjectDir() : wxString());
    m_changeQueue.AddWatcherEvent(path, newPath, kind, excluded, event.ToString());

    if (m_closing || !project || !m_watchedFolders)
        return;
    // A folder renamed or moved away keeps its watch under the old name:
    // that watch goes, and the folder is watched again under its new name.
    if (kind == wxFSW_EVENT_DELETE || kind == wxFSW_EVENT_RENAME)
        m_watchedFolders->Forget(path);
    // Folders made or moved in later are followed as well.
    const wxString target = kind == wxFSW_EVENT_RENAME && !newPath.empty() ? newPath : path;
    if ((kind == wxFSW_EVENT_CREATE || kind == wxFSW_EVENT_RENAME) && wxFileName::DirExists(target) &&
        !project->IsExcludedDir(target))
        AddFolderWatches(target);
}

void MainFrame::BackgroundCheckIONotifications()
{
    // A tick while a pass waits in its reload question must not start a
    // second pass: it could delete the editor the first one still holds.
    // Nor does a pass run under any other modal box, whose caller may hold
    // an editor it would reload or close; the queue keeps the changes for
    // the first tick after the box.
    if (m_inChangePass || CountOpenModalBoxes() > 0)
        return;
    PassGuard guard(m_inChangePass);

    const wxString root = m_project && m_projectPanel ? m_project->GetProjectDir() : wxString();
    m_linkedInPass.clear();
    QueueChangesThroughLinks();
    // A link holds its target's test names: once the batch below is over,
    // each is listed where a fresh open lists it.
    std::set<wxString> linkedNames;
    if (m_project)
        for (const wxString& path : m_linkedInPass)
            for (const wxString& name : m_project->TestNamesAt(path))
                linkedNames.insert(name);
    const SettleAtEnd settle{[this, &linkedNames] {
        if (!m_project || m_linkedInPass.empty())
            return;
        for (const wxString& path : m_linkedInPass)
            for (const wxString& name : m_project->TestNamesAt(path))
                linkedNames.insert(name);
        m_project->SettleSharedTestNames(linkedNames);
    }};
    const FileChangeQueue::Pass pass = m_changeQueue.RunPass(root);
    m_askedGoneInPass.clear();
    for (const FileChangeQueue::Rename& rename : pass.renames)
        FollowOutsideRename(rename.from, rename.to);
    FollowFilesMovedInto(pass.presentFolders);
    // Hundreds of page and helper files in one pass rebuild those models once.
    const CoreRefreshBatch batch(m_project.get());
    if (pass.hasFolderChange && m_project && m_projectPanel) {
        // The re-read covers the files below that folder, which the pass no
        // longer hands on one by one: the models there follow the disk as the
        // tree does (a folder removed, moved in or out, made with its files),
        // once the tree's scan is in (a whole reload scans on a worker).
        Project* project = m_project.get();
        ProjectPanel* tree = m_projectPanel;
        const wxString folder = pass.reloadWholeTree ? project->GetProjectDir()
                                                     : ProjectTreeIndex::WithoutTrailingSeparator(pass.parentFolder);
        const auto follow = [this, project, tree, folder] {
            if (m_project.get() == project)
                tree->FollowOwnChange({folder});
        };
        if (pass.reloadWholeTree) {
            tree->LoadProjectTree(project, follow);
        } else {
            tree->ReloadDir(pass.parentFolder);
            follow();
        }
    }
    for (const FileChangeNotification& change : pass.files)
        HandleSingleFileChangeNotifier(change);
    // The git pane's rows follow the work tree (one status read at a time).
    if (m_sourceControlPanel && (pass.hasFolderChange || !pass.files.empty()))
        m_sourceControlPanel->UpdateStatus();
    // The re-read covered their tree nodes; their open editors still follow.
    for (const FileChangeNotification& change : pass.editorFiles)
        if (!EditorsAtOrBelow(change.path).empty())
            HandleSingleFileChangeNotifier(change);
}

void MainFrame::QueueChangesThroughLinks()
{
    if (!m_project || m_changeQueue.IsEmpty())
        return;
    // What is read through a link changes with what it leads to, though the
    // watcher names only the place itself: the same change is queued under
    // the link's names, and the pass handles it as any other.
    Project* project = m_project.get();
    std::vector<ProjectLinks::Change> changed;
    changed.reserve(m_changeQueue.Entries().size());
    for (const FileChangeNotification& entry : m_changeQueue.Entries())
        changed.push_back({entry.path, entry.isDirectory});
    const wxString root = project->GetProjectDir();
    for (const ProjectLinks::Change& also : project->links.AlsoChanged(changed, root)) {
        if (!IsPathAtOrBelow(also.path, root) || project->IsExcludedDir(wxFileName(also.path).GetPath()) ||
            (also.folder && project->IsExcludedDir(also.path)))
            continue;
        FileChangeNotification change;
        change.path = also.path;
        change.isDirectory = also.folder;
        change.madeByProgram = false;
        change.kind = also.folder ? (wxFileName::DirExists(also.path) ? FileChangeQueue::Created
                                                                      : FileChangeQueue::Deleted)
                                  : FileChangeQueue::Modified;
        change.queuedAtMs = m_changeQueue.Now();
        m_changeQueue.Push(change);
        m_linkedInPass.push_back(also.path);
    }
}

std::vector<ScriptEditor*> MainFrame::EditorsAtOrBelow(const wxString& path)
{
    std::vector<ScriptEditor*> editors;
    for (ScriptEditor* editor : GetEditors())
        if (IsPathAtOrBelow(editor->GetFilePath(), path))
            editors.push_back(editor);
    return editors;
}

void MainFrame::FollowOutsideRename(const wxString& from, const wxString& to)
{
    if (EditorsAtOrBelow(from).empty())
        return;
    // A file renamed over one that has a tab of its own: the renamed file's
    // tab follows it (its typed text with it), and the other tab, whose file
    // is gone, closes when it holds nothing unsaved. With unsaved text there
    // too, both tabs stay: that one sees its file changed, the renamed one
    // its file gone, and each asks before any text is lost.
    if (!wxFileName::DirExists(to)) {
        if (ScriptEditor* replaced = FindEditorByFilePath(to)) {
            if (replaced->HasUnsavedChanges())
                return;
            CloseEditors({replaced});
            if (FindEditorByFilePath(to))
                return;
        }
    }
    std::cout << "[INFO] Tabs follow a rename outside: " << ToUtf8(from) << " -> " << ToUtf8(to) << std::endl;
    RetargetEditors(from, to);
}

void MainFrame::FollowFilesMovedInto(const std::vector<wxString>& folders)
{
    std::vector<ScriptEditor*> lost;
    for (ScriptEditor* editor : GetEditors())
        if (!editor->GetFilePath().empty() && !editor->IsFileAt(editor->GetFilePath()))
            lost.push_back(editor);
    if (lost.empty() || folders.empty())
        return;
    // A bounded walk of the new folders only (links never entered): a move
    // lands in them, and nothing else in the project is read.
    constexpr size_t kMostEntries = 20000;
    size_t seen = 0;
    std::vector<wxString> followed;
    std::vector<wxString> pending(folders.begin(), folders.end());
    while (!pending.empty() && !lost.empty() && seen < kMostEntries) {
        const wxString folder = pending.back();
        pending.pop_back();
        wxDir dir;
        {
            wxLogNull quiet; // a folder gone meanwhile is passed over
            if (!dir.Open(folder))
                continue;
        }
        wxString name;
        for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN | wxDIR_NO_FOLLOW);
             more && seen < kMostEntries; more = dir.GetNext(&name)) {
            ++seen;
            const wxString path = JoinPath(folder, name);
            struct stat st;
            if (lstat(PathBytes(path).c_str(), &st) != 0)
                continue;
            if (S_ISDIR(st.st_mode)) {
                if (!m_project || !m_project->IsExcludedDir(path))
                    pending.push_back(path);
                continue;
            }
            if (!S_ISREG(st.st_mode))
                continue;
            for (auto it = lost.begin(); it != lost.end(); ++it) {
                if (!(*it)->IsFileAt(path))
                    continue;
                FollowOutsideRename((*it)->GetFilePath(), path);
                followed.push_back(path);
                lost.erase(it);
                break;
            }
        }
    }
    // An edit made there before the folder was watched sent no event
    // either: the followed tab takes it (or asks) as any outside change.
    for (const wxString& path : followed) {
        const ScriptEditor* editor = FindEditorByFilePath(path);
        if (!editor || editor->DiskHoldsLastReadOrWritten())
            continue;
        FileChangeNotification change;
        change.path = path;
        change.isDirectory = false;
        HandleSingleFileChangeNotifier(change);
    }
}

void MainFrame::HandleSingleFileChangeNotifier(const FileChangeNotification& notification)
{
    const wxString& path = notification.path;
    // The project's own settings follow their file (a pull, a teammate's
    // edit); a tab open on it follows below like any other.
    // Only a name of the project file's kind is compared in full: a burst
    // brings thousands of paths, and each comparison normalizes both.
    if (m_project && wxFileName(path).GetExt().IsSameAs(wxFileName(m_project->projectFilePath).GetExt(), false) &&
        wxFileName(path).SameAs(wxFileName(m_project->projectFilePath)))
        FollowProjectFileChange();
    ScriptEditor* editor = FindEditorByFilePath(path);
    // A folder's own change (its attributes) is no file change.
    if (wxFileName::DirExists(path))
        return;
    // The project's models follow the disk: Go to Test Case and the other
    // look-ups list what the files hold now.
    if (m_project)
        m_project->FollowFileOnDisk(path);
    const bool exists = wxFileName::FileExists(path);

    if (!exists) {
        // The close check offers to save an editor with unsaved edits. A
        // folder moved out of the project takes the files below it along.
        // A tab whose user already answered about this deletion (and kept
        // it) is not asked again, and each tab is asked once a pass, however
        // many of its paths vanished.
        std::vector<ScriptEditor*> gone;
        for (ScriptEditor* editor : EditorsAtOrBelow(path))
            if (!editor->OutsideChangeAnswered()
                && std::find(m_askedGoneInPass.begin(), m_askedGoneInPass.end(), editor) == m_askedGoneInPass.end())
                gone.push_back(editor);
        m_askedGoneInPass.insert(m_askedGoneInPass.end(), gone.begin(), gone.end());
        // Most of a checkout's files have no tab: nothing to close, and no
        // title to make again for each.
        if (!gone.empty()) {
            CloseEditors(gone);
            // The question let the loop run: a load or the caching worker
            // may have brought the file's model and entry back meanwhile.
            if (m_project)
                m_project->FollowFileOnDisk(path);
        }
        // Called whether or not the node is there yet: a load that listed
        // the file before it went notes the deletion and drops the node it
        // would still make.
        // A link left dangling stays listed, as the scan lists it.
        if (m_projectPanel && IsDanglingLink(path)) {
            if (!m_projectPanel->GetNode(path).IsOk())
                m_projectPanel->AddFileNode(path, false);
        } else if (m_projectPanel) {
            m_projectPanel->RemoveFileNode(path, false);
        }
        return;
    }

    if (!editor) {
        if (m_projectPanel && !m_projectPanel->GetNode(path).IsOk()) {
            try {
                m_projectPanel->AddFileNode(path, false);
            } catch (const std::exception&) {
                // The tree lacks the node until its folder is read again.
            }
        }
        return;
    }

    if (wxFileName(path).GetFullName().Lower() == "debugging_spec.rb") {
        // Taken as a load, so the editor knows it holds what the disk does
        // and its next save asks nothing.
        if (!editor->GetExternalChangeGuard()) {
            const int caret = editor->GetCurrentPos();
            editor->LoadFile(path);
            editor->GotoPos(std::min(caret, editor->GetLength()));
        }
        return;
    }

    // Our own save, or a write of the very bytes the tab holds: nothing to
    // do. What the editor last read or wrote decides, never the time since.
    if (editor->DiskHoldsLastReadOrWritten()) {
        std::cout << "[INFO] Ignore this notification, the file holds what its editor last read or wrote: "
                  << ToUtf8(path) << std::endl;
        return;
    }

    // The user has answered about exactly what is on disk now (a save's
    // question) and kept the tab's text.
    if (editor->OutsideChangeAnswered())
        return;

    if (editor->HasUnsavedChanges()) {
        const wxDateTime queuedAt(notification.queuedAtMs);
        wxLogMessage("%s", " {Notifier} Detect File modified externally notification. File: " + path +
                               ", Self: " + (notification.madeByProgram ? "yes" : "no") + ", Time: " +
                               queuedAt.Format("%Y-%m-%d:%H:%M:%S", wxDateTime::TimeZone(wxDateTime::GMT1)));
        // With several tabs open the question must say which file it means.
        wxMessageDialog box(this,
                            "The file '" + path +
                                "' has unsaved changes inside the editor and has been changed externally.\r\n"
                                "Would you like to reload it?",
                            "File Changed Externally", wxYES_NO | wxNO_DEFAULT | wxICON_INFORMATION | wxCENTRE);
        if (box.ShowModal() == wxID_YES) {
            // The tab may have gone while the question was open.
            editor = FindEditorByFilePath(path);
            if (!editor)
                return;
            const int caret = editor->GetCurrentPos();
            editor->LoadFile(path);
            editor->GotoPos(caret);
            editor->SetExternalChangeGuard(false);
        } else if ((editor = FindEditorByFilePath(path))) {
            editor->SetExternalChangeGuard(true);
            editor->NoteOutsideChangeAnswered();
        }
        return;
    }

    const int caret = editor->GetCurrentPos();
    std::cout << "[INFO] Loading external change: " << (notification.madeByProgram ? 1 : 0) << " | " << ToUtf8(path)
              << std::endl;
    editor->LoadFile(path);
    editor->GotoPos(caret);
}
