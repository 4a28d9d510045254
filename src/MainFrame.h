#pragma once
#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/thread.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "helpers/FileChangeNotification.h"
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
    RunPanel* GetCurrentRun() const { return m_currentRun; }
    Project* GetProject() const { return m_project.get(); }

    // The trace server's port, handed to test processes as
    // SOLVANTA_TRACE_PORT; 0 while no server listens.
    void SetTraceSocketPort(int port);
    int GetTraceSocketPort() const { return m_traceSocketPort; }
    // One message of a running test (not DEBUG or CHECK_BREAKPOINT, which the
    // server answers itself), on the GUI thread, one at a time.
    virtual void OnExecutionMessage(const wxString& type, const wxString& payload);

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
    void QueueFileChangeNotification(const FileChangeNotification& notification) override;
    void ClearEditorInfo() override;

    // File changes waiting for the timer, oldest first.
    const std::deque<FileChangeNotification>& GetFileChangeQueue() const { return m_changeQueue; }
    EditorErrorMarks* FindEditorByFilePath(const wxString& path) override;
    void RunTestFile(const wxString& path) override;
    void RunTestAtLine(const wxString& path, int line) override;
    RunLock& GetRunLock() override { return *m_runLock; }
    void SetMainStatusText(const wxString& text) override;
    RunPanel* GetCurrentRunTab() override { return m_currentRun; }
    void SetCurrentRunTab(RunPanel* tab) override { m_currentRun = tab; }
    wxString GetProjectFolder() override;
    wxString FindTestCaseLocation(const wxString& name) override;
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
