#pragma once
#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/thread.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "helpers/MainFrameServices.h"
#include "models/Project.h"
#include "models/SourceLocation.h"
#include "settings/AppConfig.h"

#include <cstdio>
#include <deque>
#include <map>
#include <memory>

// Classes the panes, menus and runs bring; the members stay empty until then.
class CacheProjectFilesThread;
class CodeLibraryPanel;
class CompletionFramework;
class DownloadDialog;
class FindInProjectPanel;
class MyStatusBar;
class NavToolBar;
class Project;
class ProjectPanel;
class RequirementPanel;
class RunLock;
class RunPanel;
class SourceControlPanel;
class StartPagePanel;
class TodoListWindow;
class TraceHtmlWindow;
class wxAuiNotebook;
class wxAuiToolBar;
class wxChoice;
class wxFileSystemWatcher;
class wxMenu;
class wxMenuBar;
class wxMenuItem;
class wxXmlResource;

// One queued change of a file or folder, processed by the main timer.
struct FileChangeNotification {
    wxString path;
    bool madeByProgram = false;
    bool isDirectory = false;
    int kind = -1; // the watcher's change kind; -1 for the program's own writes
    wxLongLong queuedAtMs = 0;
};

// Posted by the project-caching thread before and after it builds the models.
wxDECLARE_EVENT(EVT_CACHE_PROJECT_FILES_STARTED, wxCommandEvent);
wxDECLARE_EVENT(EVT_CACHE_PROJECT_FILES_FINISHED, wxCommandEvent);

// Registers the layout (XRC) handlers; once per process, however often called.
void InitLayoutHandlers();

// The main window: the hub the panes, dialogs, editors and run views reach
// one another through.
class MainFrame : public wxFrame, public MainFrameServices {
public:
    explicit MainFrame(const wxString& title);
    ~MainFrame() override;

    void RefreshStatusText();
    void OnCacheProjectFilesStarted(wxCommandEvent& event);
    void OnCacheProjectFilesFinished(wxCommandEvent& event);

    void SetThemeName(const wxString& name) { m_themeName = name; }
    const wxString& GetBrowser() const { return m_browser; }
    const wxString& GetTempFolder() const { return m_tempFolder; }
    RunLock& GetRunLock() { return *m_runLock; }
    RunPanel* GetCurrentRun() const { return m_currentRun; }
    Project* GetProject() const { return m_project.get(); }

    // The running caching thread; the thread clears it when it ends. Both
    // sides take the caching-thread lock.
    void SetCachingThread(wxThread* thread);
    wxThread* GetCachingThread();

    // MainFrameServices
    bool OpenFileAtLine(const wxString& path, int line) override;
    void PrintLine(const wxString& text) override;
    wxExecuteEnv& GetExecutionEnvironment() override;
    wxString GetSelectedBrowser() const override { return m_browser; }
    AppConfig* GetConfig() override { return m_config.get(); }
    Project* GetProject() override { return m_project.get(); }
    ProjectEnvironment GetSelectedEnvironment() const override;
    wxString GetBaseUrl() override;
    wxString GetTestExecutionPath() override;
    wxString GetThemeName() const override { return m_themeName; }
    wxWindow* GetCurrentEditor() override;
    wxFileSystemWatcher* GetFileWatcher() override { return m_fileWatcher; }
    void WatchProjectDirectory(const wxString& folder) override;
    bool CreateFileAndOpen(const wxString& path, const wxString& text) override;
    wxXmlResource* GetXmlResource() const override { return m_xmlResource; }

private:
    void Init(const wxString& title);
    void AttachLogFile();
    void DetachLogFile();
    void OnTimer(wxTimerEvent& event);

    // Members in the order the rest of the window relies on.
    MyStatusBar* m_statusBar = nullptr;
    DownloadDialog* m_updateWindow = nullptr;
    std::unique_ptr<AppConfig> m_config;
    std::map<wxString, std::shared_ptr<CompletionFramework>> m_codeCompletion;
    std::unique_ptr<RunLock> m_runLock;
    wxMutex m_cachingThreadLock{wxMUTEX_RECURSIVE};
    wxThread* m_cachingThread = nullptr; // a CacheProjectFilesThread
    FILE* m_logFile = nullptr;
    wxLog* m_fileLog = nullptr;
    wxFileSystemWatcher* m_fileWatcher = nullptr;
    int m_timerTicks = 0;
    wxTimer m_timer;
    std::deque<FileChangeNotification> m_changeQueue;
    wxString m_themeName = "Classic";
    wxAuiToolBar* m_mainToolBar = nullptr;
    NavToolBar* m_navToolBar = nullptr;
    wxAuiManager m_paneManager;
    ProjectPanel* m_projectPanel = nullptr;
    CodeLibraryPanel* m_libraryPanel = nullptr;
    wxXmlResource* m_xmlResource = nullptr;
    wxAuiNotebook* m_editorNotebook = nullptr;
    wxAuiNotebook* m_runNotebook = nullptr;
    RunPanel* m_currentRun = nullptr;
    TraceHtmlWindow* m_console = nullptr;
    TodoListWindow* m_todoPane = nullptr;
    RequirementPanel* m_requirementPanel = nullptr;
    wxMenuBar* m_menuBar = nullptr;
    wxMenu* m_recentProjectsMenu = nullptr;
    wxMenu* m_toolsMenu = nullptr;
    std::map<int, wxMenuItem*> m_viewCheckItems;
    wxChoice* m_environmentChoice = nullptr;
    std::unique_ptr<Project> m_project;
    StartPagePanel* m_startPagePanel = nullptr;
    wxString m_browser = "chrome";
    wxString m_tempFolder;
    wxArrayString m_recentFiles;
    SourceLocation m_lastModified;
    int m_traceSocketPort = 0;
    std::map<int, SourceLocation> m_bookmarks;
    FindInProjectPanel* m_findPanel = nullptr;
    SourceControlPanel* m_sourceControlPanel = nullptr;
    wxExecuteEnv m_executionEnv;
    bool m_executionEnvBuilt = false;
    bool m_closing = false;

    wxDECLARE_EVENT_TABLE();
};
