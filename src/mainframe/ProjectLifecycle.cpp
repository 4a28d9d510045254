// Opening, loading and closing projects; the runner check on load.
#include "MainFrame.h"

#include "Constants.h"
#include "executors/FrameworkVersion.h"
#include "helpers/app/AppInfo.h"
#include "helpers/files/FileKinds.h"
#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"
#include "helpers/ui/MessageBoxes.h"
#include "helpers/ui/ResourceBitmap.h"
#include "language/Bundle.h"
#include "models/Project.h"
#include "models/Workspace.h"
#include "views/panes/CacheProjectFilesThread.h"
#include "views/editor/MyStatusBar.h"
#include "views/panes/NavToolBar.h"
#include "views/dialogs/NewFileDialog.h"
#include "views/panes/ProjectPanel.h"
#include "views/panes/RequirementPanel.h"
#include "views/panes/FindInProjectPanel.h"
#include "views/editor/ScriptEditor.h"
#include "views/panes/SourceControlPanel.h"

#include <wx/aui/auibook.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/settings.h>
#include <wx/weakref.h>

#include <algorithm>
#include <iostream>
#include <stdexcept>

namespace {

constexpr size_t kMaxFilesCachedAtOnce = 99;
constexpr int kCachingThreadPriority = 90;
constexpr int kFirstRecentProjectId = 2012;
constexpr int kClearRecentProjectsId = 2011;
constexpr int kNavProjectToolId = 3041;
constexpr int kExportProjectToPythonId = 2310;
constexpr size_t kSessionFilesReopened = 3;
// A runner that does not answer its version command in this time is taken
// as missing; the window must not hang on it.

} // namespace

bool IsProjectFile(const wxString& path)
{
    return !path.empty() && wxFileName(path).GetExt().Lower() == "tpr";
}

void MainFrame::SetCachingThread(wxThread* thread)
{
    wxMutexLocker lock(m_cachingThreadLock);
    m_cachingThread = thread;
}

wxThread* MainFrame::GetCachingThread()
{
    wxMutexLocker lock(m_cachingThreadLock);
    return m_cachingThread;
}

void MainFrame::ForgetCachingThread(wxThread* thread)
{
    wxMutexLocker lock(m_cachingThreadLock);
    // A newer thread keeps its record, or closing would not wait for it.
    if (m_cachingThread == thread)
        m_cachingThread = nullptr;
}

void MainFrame::HandOverCachedModels(unsigned long generation, std::unique_ptr<Project> models)
{
    wxMutexLocker lock(m_cachedModelsLock);
    m_cachedModelsGeneration = generation;
    m_cachedModels = std::move(models);
}

void MainFrame::StopCachingThread(const char* deleteError)
{
    {
        wxMutexLocker lock(m_cachingThreadLock);
        // The thread never looks at the request; it ends when caching ends.
        if (m_cachingThread && m_cachingThread->IsAlive() && m_cachingThread->Delete() != wxTHREAD_NO_ERROR)
            wxLogError("%s", deleteError);
    }
    // Never killed: a killed thread can leave a lock or the heap broken.
    // The mutex is not held while sleeping, so the thread's end can clear it.
    while (GetCachingThread())
        wxMilliSleep(1);
}

void MainFrame::PrintCacheCounts()
{
    if (!m_project)
        return;
    std::cout << "Project files  Cached :" << m_project->projectFiles.size() << "\n"
              << "Project class :" << m_project->pageClasses.size() << std::endl;
}

void MainFrame::StartCaching(Project* project)
{
    const unsigned long generation = ++m_cachingGeneration;
    if (project->scannedFiles.size() > kMaxFilesCachedAtOnce) {
        auto* thread = new CacheProjectFilesThread(this, project, generation);
        SetCachingThread(thread);
        if (thread->Create() == wxTHREAD_NO_ERROR) {
            thread->SetPriority(kCachingThreadPriority);
            if (thread->Run() == wxTHREAD_NO_ERROR)
                return;
        }
        SetCachingThread(nullptr);
        delete thread; // never ran, so it is ours to delete
        wxLogError("%s", "Can't create cache project thread!");
        project->CacheProjectFiles();
        SetStatusText(_("Ready"), 0);
        PrintCacheCounts();
        return;
    }
    SetCachingThread(nullptr);
    project->CacheProjectFiles();
    PrintCacheCounts();
}

void MainFrame::OnCacheProjectFilesStarted(wxCommandEvent&)
{
    SetStatusText("Caching project files ...", 0);
}

void MainFrame::OnCacheProjectFilesFinished(wxCommandEvent&)
{
    std::unique_ptr<Project> models;
    unsigned long generation = 0;
    {
        wxMutexLocker lock(m_cachedModelsLock);
        models = std::move(m_cachedModels);
        generation = m_cachedModelsGeneration;
    }
    // A set built for a project closed meanwhile is dropped.
    if (models && m_project && generation == m_cachingGeneration) {
        m_project->InstallModelSet(*models);
        m_project->ForgetModelsNotListed();
        PrintCacheCounts();
    }
    SetStatusText(_("Ready"), 0);
}

namespace {

// The project's folder scan, through its tree when there is one (on a
// worker for a large project); `follow` runs once the scan is in.
void ScanProjectThen(ProjectPanel* tree, Project* project, std::function<void()> follow)
{
    if (tree) {
        tree->LoadProjectTree(project, std::move(follow));
        return;
    }
    project->AnalyseProjectFiles();
    project->NoteScannedLinks(project->scannedLinks, true);
    follow();
}

} // namespace

void MainFrame::OpenProject(const wxString& path)
{
    std::cout << "[INFO] open project :" << ToUtf8(path) << std::endl;
    if (path.empty())
        return;
    // A file that is not a project file is refused before anything changes:
    // the open project stays, and nothing is written over the file.
    auto project = std::make_unique<Project>(path);
    if (!project->GetLoadError().empty()) {
        ShowWarningMessage(this, project->GetLoadError(), _("Open Project"));
        return;
    }
    // Replacing an open project without closing it would lose its open
    // files list and its place in the recent projects; its unsaved edits
    // are offered first, and Cancel keeps it open.
    if (m_project) {
        if (!ConfirmUnsavedEditors())
            return;
        CloseProject();
    }
    ShowProjectPanes(project.get());
    LoadProject(project.release());
    if (m_projectPanel)
        m_projectPanel->SetFocus();
    // Only an RSpec project can be exported to Python.
    if (m_menuBar && m_menuBar->FindItem(kExportProjectToPythonId))
        m_menuBar->Enable(kExportProjectToPythonId, m_project && m_project->syntaxFramework == "RSpec");
}

void MainFrame::LoadProject(Project* project)
{
    if (!project)
        return;
    if (m_project.get() != project)
        m_project.reset(project);
    ShowProjectPanes(project);

    if (m_navToolBar) {
        const bool dark = wxSystemSettings::GetAppearance().IsDark();
        m_navToolBar->SetToolNormalBitmap(
            kNavProjectToolId, LoadResourceBitmap(dark ? "nav-project-active-dark.png" : "nav-project-active.png"));
    }
    SetTitle(project->name + " - " + GetAppName() + " " + SOLVANTA_VERSION);

    // The models are cached from the scan: a large project's tree is
    // scanned on a worker, and its caching starts when the scan is in.
    const auto cache = [this, project] {
        if (m_project.get() != project)
            return;
        // An older caching run ends before a new one is recorded: closing
        // waits for the recorded thread only.
        StopCachingThread("Can't delete the project caching thread!");
        StartCaching(project);
    };
    ScanProjectThen(m_projectPanel, project, cache);
    // The git pane lists the new project's changes, shown or not, so its
    // rows never belong to the project before.
    if (m_sourceControlPanel)
        m_sourceControlPanel->RefreshStatus();

    if (m_config && m_config->verifyFrameworkOnLoadProject)
        VerifyProjectFramework(project);

    m_pickedEnvironment.clear(); // a new project starts on its own default
    LoadEnvironments(project);
    ReopenSessionFiles(project);
    PreloadBundles(project);

    // Every way of loading a project watches it; the watcher is made on the
    // first project that needs one.
    m_closing = false;
    StartWatchingProject();
}

void MainFrame::FollowProjectFileChange()
{
    if (!m_project)
        return;
    const ProjectFileSync sync = m_project->SyncWithDisk();
    switch (sync.outcome) {
    case ProjectFileSync::Outcome::Unchanged:
        return;
    case ProjectFileSync::Outcome::Reloaded:
        ShowReloadedProjectSettings(sync.changedFields);
        SetStatusText("The project file changed on disk and was read again", 0);
        return;
    default:
        // Said where the user looks, not in a box: the next save asks.
        wxLogMessage("%s", "[IO] " + sync.reason);
        SetStatusText(sync.reason, 0);
        return;
    }
}

void MainFrame::ShowReloadedProjectSettings(const std::vector<std::string>& changedFields)
{
    if (!m_project)
        return;
    const auto changed = [&](const char* field) {
        return std::find(changedFields.begin(), changedFields.end(), field) != changedFields.end();
    };
    if (changed("environments"))
        LoadEnvironments(m_project.get());
    if (changed("name"))
        UpdateTitle(GetCurrentEditor());
    if (changed("exclude_dirs") || changed("exclude_files")) {
        // What the project leaves out changed: the tree, the models and the
        // watches follow.
        Project* project = m_project.get();
        ScanProjectThen(m_projectPanel, project, [this, project] {
            if (m_project.get() != project)
                return;
            StopCachingThread("Can't delete the project caching thread!");
            StartCaching(project);
        });
        StartWatchingProject();
    }
}

void MainFrame::PreloadBundles(Project* project)
{
    Bundle::GetBundle("Diff");
    const wxString framework = project->syntaxFramework.Lower();
    if (framework == "mocha") {
        Bundle::GetBundle("JavaScript");
    } else if (framework == "cucumber") {
        Bundle::GetBundle("Cucumber");
        Bundle::GetBundle("Ruby");
    } else if (framework == "pytest") {
        Bundle::GetBundle("Python");
    } else {
        Bundle::GetBundle("RSpec");
        Bundle::GetBundle("Ruby");
    }
}

void MainFrame::ReopenSessionFiles(Project* project)
{
    if (m_config && m_config->openRecentProjectFilesOnLoadingProject && project->GetWorkspace()) {
        const wxArrayString files = project->GetWorkspace()->openedFiles;
        const wxString folder = project->GetProjectDir();
        try {
            for (size_t i = 0; i < files.size() && i < kSessionFilesReopened; ++i) {
                // A file outside the project folder still uses up its place.
                if (IsPathAtOrBelow(files[i], folder))
                    OpenFileInEditor(files[i]);
            }
        } catch (const std::exception& e) {
            wxLogMessage("%s", wxString("[INFO] Reopening the session's files stopped: ") + e.what());
        }
    }

    if (!m_config || m_config->lastProject != project->projectFilePath)
        return;
    std::cout << "!! Project the same " << std::endl;
    if (m_config->lastFile.empty())
        return;
    std::cout << "[DEBUG] Got to file " << ToUtf8(m_config->lastFile) << std::endl;
    SelectEditorByFilePath(m_config->lastFile);
    std::cout << "[DEBUG] Got to pos " << m_config->caretPosition << std::endl;
    if (ScriptEditor* editor = GetCurrentEditor())
        editor->GotoPos(m_config->caretPosition);
}

void MainFrame::CloseProject()
{
    m_closing = true;
    if (m_fileWatcher)
        m_fileWatcher->RemoveAll();
    StopCachingThread("Can't delete the thread!");
    // Notices of the run that just ended find no project to fill.
    ++m_cachingGeneration;
    {
        wxMutexLocker lock(m_cachedModelsLock);
        m_cachedModels.reset();
    }

    if (m_project) {
        SaveOpenedFiles();
        if (m_config) {
            m_config->AddRecentProject(m_project->projectFilePath);
            m_config->Save();
        }
        m_project.reset();
    }

    if (m_editorNotebook)
        m_editorNotebook->DeleteAllPages();
    while (m_runNotebook && m_runNotebook->GetPageCount() > 0)
        DeleteRunTab(0);
    m_currentRun = nullptr;
    if (m_environmentChoice)
        m_environmentChoice->Clear();

    if (m_projectPanel)
        m_projectPanel->Clear();
    if (m_findPanel)
        m_findPanel->Clear();
    if (m_sourceControlPanel)
        m_sourceControlPanel->Clear();
    if (m_requirementPanel)
        m_requirementPanel->Clear();
    ActivateNavPane("project_pane");
    ShowPane("project_pane", false);

    ShowProjectPanes(nullptr);
    ShowPane("library_pane", false);
    ShowPane("console_pane", false);
    ShowPane("run_pane", false);

    UpdateTitle(nullptr);
    if (m_menuBar && m_menuBar->FindItem(kExportProjectToPythonId))
        m_menuBar->Enable(kExportProjectToPythonId, false);
    if (m_statusBar)
        m_statusBar->Clear();
    try {
        ClearPopupsOfOtherEditors();
    } catch (const std::exception&) {
        // Nothing of the closed project depends on it.
    }

    UpdateRecentProjectsMenu();
}

bool MainFrame::ConfirmUnsavedEditors()
{
    // Closing a project deletes its tabs: each modified one is offered for
    // saving first, and Cancel keeps the project open. The question is a
    // modal loop in which a tab may go away: hold the others weakly.
    const std::vector<ScriptEditor*> editors = GetEditors();
    std::vector<wxWeakRef<ScriptEditor>> pending(editors.begin(), editors.end());
    for (wxWeakRef<ScriptEditor>& ref : pending) {
        ScriptEditor* editor = ref.get();
        if (editor && editor->HasUnsavedChanges() && !editor->CheckSaveBeforeClose())
            return false;
    }
    return true;
}

void MainFrame::SwitchToProject(const wxString& path)
{
    if (!wxFileName::FileExists(path) || !IsProjectFile(path))
        return;
    // Opening closes the open project, once the new file has been read.
    OpenProject(path);
    UpdateRecentProjectsMenu();
}

void MainFrame::OpenRecentProject(int index)
{
    if (!m_config)
        return;
    m_config->Load();
    if (index < 0 || static_cast<size_t>(index) >= m_config->recentProjects.size())
        return;
    const wxString path = FromUtf8(m_config->recentProjects[index]);
    // Opening offers the unsaved edits once, after the new file has been read.
    if (!wxFileName::FileExists(path) || !IsProjectFile(path))
        return;
    SwitchToProject(path);
}

void MainFrame::UpdateRecentProjectsMenu()
{
    if (!m_recentProjectsMenu) {
        m_recentProjectsMenu = new wxMenu;
    } else {
        while (m_recentProjectsMenu->GetMenuItemCount() > 0)
            m_recentProjectsMenu->Destroy(m_recentProjectsMenu->FindItemByPosition(0));
    }
    const std::vector<std::string> recent = m_config ? m_config->recentProjects : std::vector<std::string>();
    const wxString openProject = m_project ? m_project->projectFilePath : wxString();
    // Entry k keeps id 2012 + k whether or not it is shown.
    for (size_t k = recent.size(); k-- > 0;) {
        const wxString path = FromUtf8(recent[k]);
        if (!openProject.empty() && path == openProject)
            continue;
        const wxFileName name(path);
        const wxArrayString dirs = name.GetDirs();
        const wxString label = dirs.empty() ? name.GetFullName() : dirs.Last() + "/" + name.GetFullName();
        wxMenuItem* item = new wxMenuItem(m_recentProjectsMenu, kFirstRecentProjectId + static_cast<int>(k), "x");
        item->SetItemLabel(label); // a "&" in a folder name is text, not a mnemonic
        m_recentProjectsMenu->Insert(0, item);
    }
    m_recentProjectsMenu->AppendSeparator();
    m_recentProjectsMenu->Append(kClearRecentProjectsId, _("Clear Menu"));
}

void MainFrame::ShowNewTestFileDialog()
{
    if (!m_project) {
        wxMessageDialog box(this, _("Please open a project first!"), "Information", wxOK | wxICON_INFORMATION | wxCENTRE);
        box.ShowModal();
        return;
    }
    NewFileDialog dialog(this, "Test", wxString());
    dialog.SetTitle(_("New Test File"));
    dialog.Centre();
    dialog.ShowModal();
}

// ---- Framework detection ----

void MainFrame::DetectFrameworkVersion(Project* project, std::function<void(const std::pair<bool, wxString>&)> done)
{
    if (!project) {
        done({false, wxString()});
        return;
    }
    // The shared record itself: later users see the application home as
    // working folder until the environment is built anew.
    wxExecuteEnv& env = GetExecutionEnvironment();
    env.cwd = GetAppHomeFolder();
    // The runner answers on a worker (a slow one takes up to 10 seconds).
    m_frameworkProbe = StartFrameworkVersionProbe(project->syntaxFramework, env, std::move(done));
}

void MainFrame::VerifyProjectFramework(Project* project)
{
    const wxString framework = project ? project->syntaxFramework : wxString();
    DetectFrameworkVersion(project, [this, framework](const std::pair<bool, wxString>& answer) {
        if (answer.first)
            return;
        wxMessageDialog box(this,
                            "'" + framework +
                                "' not detected. If it is installed on the machine, please make sure its PATH is "
                                "included in Solvanta settings ('Execution' -> 'Execution Path').",
                            "Project Framework not detected", wxOK | wxICON_WARNING | wxCENTRE);
        box.ShowModal();
    });
}
