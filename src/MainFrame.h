#pragma once
#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/thread.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "helpers/files/FileChangeNotification.h"
#include "helpers/files/FileChangeQueue.h"
#include "helpers/files/FolderWatchSet.h"
#include "helpers/values/MainFrameServices.h"
#include "models/Project.h"
#include "helpers/values/SourceLocation.h"
#include "settings/AppConfig.h"
#include "views/panes/CacheProjectFilesThread.h"
#include "views/dialogs/DownloadDialog.h" // held by a weak reference
#include "views/editor/ScriptEditor.h" // the current editor is one (covariant return)

#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Classes the panes, menus and runs bring; the members stay empty until then.
class BackgroundTask;
class CacheProjectFilesThread;
class CodeLibraryPanel;
class CompletionFramework;
class FindInProjectPanel;
class MyStatusBar;
class NarrowingSelectorDialog;
class NavToolBar;
class Project;
class ProjectPanel;
class RequirementPanel;
class RunLock;
class RunPanel;
class ScriptEditor;
class SourceControlPanel;
class StartPagePanel;
class TestExecution;
class TodoListWindow;
class TraceHtmlWindow;
class wxAuiNotebook;
class wxAuiNotebookEvent;
class wxBookCtrlEvent;
class wxFindDialogEvent;
class wxImageList;
class wxNotebook;
class wxToolBar;
class wxChoice;
class wxFileSystemWatcher;
class wxMenu;
class wxMenuBar;
class wxMenuItem;
class wxXmlResource;

// Fixed window and command ids the panes and tests address.
enum : int {
    kProjectPanelId = 4000,
    kRunNotebookId = 4005,
    kEditorNotebookId = 4006,
};

// The run tab's context menu: "Close this" and "Close All" while the run
// is not executing, "Close others" when there is more than one tab.
wxMenu* CreateRunTabMenu(RunPanel* tab);

// Registers the layout (XRC) handlers; once per process, however often called.
void InitLayoutHandlers();

// True when the path is not empty and its extension, in any case, is "tpr".
bool IsProjectFile(const wxString& path);

// The main window: the hub the panes, dialogs, editors and run views reach
// one another through.
class MainFrame : public wxFrame, public MainFrameServices, public CachingThreadHost {
public:
    explicit MainFrame(const wxString& title);
    ~MainFrame() override;

    void RefreshStatusText();
    void OnCacheProjectFilesStarted(wxCommandEvent& event);
    void OnCacheProjectFilesFinished(wxCommandEvent& event);

    void SetThemeName(const wxString& name) { m_themeName = name; }
    const wxString& GetBrowser() const { return m_browser; }
    const wxString& GetTempFolder() const { return m_tempFolder; }
    void SetTempFolder(const wxString& folder) { m_tempFolder = folder; }
    RunPanel* GetCurrentRun() const { return m_currentRun; }
    Project* GetProject() const { return m_project.get(); }

    // The trace server's port, handed to test processes as
    // SOLVANTA_TRACE_PORT; 0 while no server listens.
    void SetTraceSocketPort(int port);
    int GetTraceSocketPort() const { return m_traceSocketPort; }
    // One message of a running test (not DEBUG or CHECK_BREAKPOINT, which the
    // server answers itself), on the GUI thread, one at a time.
    virtual void OnExecutionMessage(const wxString& type, const wxString& payload);

    // Runs. A file or test-case run holds the run lock until its process
    // ends or is stopped; a folder run never takes it.
    // True (after telling the user) while another file run holds the lock;
    // otherwise takes it for the caller and returns false.
    bool IsRunInProgress();
    // Runs every test below the folder beside any other run.
    void RunAllSpecsInFolder(const wxString& folder) override;
    // The checks before a file or test-case run: installed packages, then
    // saving; false (the lock freed) when the run must not start. While the
    // syntax check runs on a worker it is false too, the lock held: when the
    // check accepts the text, `restart` starts the same run again.
    bool PrepareRun(const wxString& path, const std::function<void()>& restart);
    // False for a Mocha or Playwright project without "node_modules".
    bool HasNodeModules();
    // Opens the current editor's file in Playwright's UI mode (no lock, no tab).
    void OnRunPlaywrightUIMode(wxCommandEvent& event);


    // The running caching thread; the thread clears it when it ends. Both
    // sides take the caching-thread lock.
    void SetCachingThread(wxThread* thread);
    wxThread* GetCachingThread();

    // ---- Project lifecycle (ProjectLifecycle.cpp) ----
    // Reads the project file at the path and loads it; an open project is
    // closed first, so its workspace and recent entry are saved.
    void OpenProject(const wxString& path);
    // Makes the project (owned from now on) the open one and sets the window
    // up for it: tree, framework check, model cache, session files, watching.
    void LoadProject(Project* project);
    // Closes the open project, if any, after any caching has ended; writes
    // its open tabs to the workspace and puts it first in the recent projects.
    void CloseProject();
    // Closes the current project and opens the project file at the path,
    // when it names an existing ".tpr" file.
    void SwitchToProject(const wxString& path);
    // Opens entry `index` (0-based) of the configuration's recent projects.
    void OpenRecentProject(int index);
    // Rebuilds File > Reopen Project from the configuration.
    void UpdateRecentProjectsMenu();
    wxMenu* GetRecentProjectsMenu() const { return m_recentProjectsMenu; }
    void ShowNewTestFileDialog();
    void ShowNewProjectDialog();
    // Opens a new video tutorials window; nothing keeps it.
    void ShowVideoTutorials();
    // Asks the update service (once per process) and opens the update
    // window for a newer version, else says the program is up to date.
    void CheckForUpdate();
    // Offers each editor with unsaved edits for saving; false when the user
    // cancelled (nothing is closed then).
    bool ConfirmUnsavedEditors();
    // True from a close of the project or the window until the next load.
    bool IsClosing() const { return m_closing; }

    // ---- Framework detection (ProjectLifecycle.cpp) ----
    // Warns when the project's test runner does not answer its version command.
    void VerifyProjectFramework(Project* project);
    // (detected, version text) of the project's runner, probed on a worker
    // (working folder the application home); `done` gets it on the GUI thread.
    void DetectFrameworkVersion(Project* project, std::function<void(const std::pair<bool, wxString>&)> done);

    // ---- File watching (FileWatching.cpp) ----
    // Creates the watcher once an event loop runs; see the .cpp for when.
    bool InitFileWatcher();
    void CreateWatcher();
    void StartWatchingProject();
    void OnFileSystemEvent(wxFileSystemWatcherEvent& event);
    // One pass over the queued changes (the timer calls it every second).
    void BackgroundCheckIONotifications();
    // Queues, for the changes queued, the same changes under the names the
    // project's links give those places.
    void QueueChangesThroughLinks();
    std::vector<wxString> m_linkedInPass; // the paths it queued in this pass
    void HandleSingleFileChangeNotifier(const FileChangeNotification& notification);
    FileChangeQueue& GetChangeQueue() { return m_changeQueue; }

    // CachingThreadHost (called from the worker)
    wxEvtHandler* GetCachingEventHandler() override { return this; }
    void HandOverCachedModels(unsigned long generation, std::unique_ptr<Project> models) override;
    void ForgetCachingThread(wxThread* thread) override;


    // Pane layout: panes are addressed by their layout names.
    void ShowPane(const wxString& name, bool show);
    void TogglePane(const wxString& name);
    void ShowBottomPanes();
    void ShowLibraryPane(bool show);
    void ShowStartPage();
    void HideStartPage();
    void ToggleStartPage();
    // The start page with its actions wired to this window (StartPage.cpp).
    StartPagePanel* CreateStartPage();
    // A project file opened from the start page: unsaved edits are offered
    // first (Cancel changes nothing), then the open project is closed.
    void OpenProjectFromStartPage(const wxString& path, bool recent);
    // Shows the script library and checks the Library tool; never hides it.
    void ShowScriptLibraryFromStartPage();
    StartPagePanel* GetStartPagePanel() const { return m_startPagePanel; }
    void ShowProjectPanes(Project* project);
    void ActivateNavPane(const wxString& name) override;
    // A navigation tool's click: shows its pane, or hides it when it was shown.
    void ClickNavTool(const wxString& name);
    // Keyboard focus to the editor notebook, then its current editor.
    void FocusEditorArea();
    // True when the named pane exists and is not hidden.
    bool IsPaneShown(const wxString& name);

    wxAuiManager& GetPaneManager() { return m_paneManager; }
    wxToolBar* GetMainToolBar() const { return m_mainToolBar; }
    NavToolBar* GetNavToolBar() const { return m_navToolBar; }
    ProjectPanel* GetProjectPanel() const { return m_projectPanel; }
    MyStatusBar* GetMyStatusBar() const { return m_statusBar; }
    wxChoice* GetEnvironmentChoice() const { return m_environmentChoice; }
    wxAuiNotebook* GetEditorNotebook() const { return m_editorNotebook; }
    wxNotebook* GetRunNotebook() const { return m_runNotebook; }
    wxImageList* GetRunImages() const { return m_runImages.get(); }
    wxMenu* GetToolsMenu() const { return m_toolsMenu; }
    TraceHtmlWindow* GetConsole() const { return m_console; }

    // ---- Editor tabs ----
    // Tabs are found by the normalised path, so "dir/../a_spec.rb" finds the
    // tab of "a_spec.rb": two editors on one file would lose edits at save.
    ScriptEditor* FindEditorByFilePath(const wxString& path) override;
    bool IsFileOpen(const wxString& path) override;
    ScriptEditor* SelectEditorByFilePath(const wxString& path) override;
    // A new tab for the file, selected; null for an empty path or, unless
    // asked to, a missing file. Callers check IsFileOpen first.
    ScriptEditor* OpenFileInEditor(const wxString& path, bool openWhenMissing = false) override;
    // Selects or opens the file, reveals it in the project tree and puts the
    // caret on the 1-based line (unchanged below 1); null when the file does
    // not exist.
    ScriptEditor* OpenFileAtLine(const wxString& path, int line) override;
    // Closes after the editor's close check; false when it refused.
    bool CloseEditor(ScriptEditor* editor);
    // Every tab of the file, each after its close check.
    void CloseEditorsOfFile(const wxString& path) override;
    void SetEditorTabTitle(ScriptEditor* editor, const wxString& title);
    void ShowCaretPosition(int line, int column) override;
    void ClearPopupsOfOtherEditors() override;
    // The toolbar's Run Test File and Run Test Case tools.
    void EnableRunTools(bool enable) override;
    void AddFileToProjectTree(const wxString& path, bool highlight) override;
    // "<project> - [<file>] - <app> <version>"; also refreshes the status bar.
    void UpdateTitle(ScriptEditor* editor);
    // Editors in tab order.
    std::vector<ScriptEditor*> GetEditors() const;
    // A copy of the paths opened in editor tabs, most recent first.
    wxArrayString GetRecentFiles() override;
    void OpenRefactorDialog(wxWindow* editor, const RefactorRequest& request) override;

    // ---- Run tabs ----
    // The tab of a new run, first and selected. Kinds: "test_case",
    // "test_file", "test_dir", "test_suite".
    RunPanel* AddRunTab(const wxString& target, const wxString& kind);

    // ---- Child-process environment and target environments ----
    // The next GetExecutionEnvironment builds the record anew (settings changed).
    void ResetExecutionEnvironment();
    // Fills the toolbar's environment choice and selects the default one.
    // Refills the toolbar's environments. An environment the user picked in
    // the toolbar stays picked while it exists; `inEffectNow` is its name
    // after an edit in the preferences, empty when the user chose a new
    // default there, which then takes effect, none when nothing moved it.
    void LoadEnvironments(Project* project);
    void LoadEditedEnvironments(Project* project, const std::optional<wxString>& inEffectNow);
    // The project file changed on disk: read it again (edits not yet
    // written keep their values) and show what changed. Writes nothing.
    void FollowProjectFileChange();
    // Refreshes what shows the project's settings after they were read again.
    void ShowReloadedProjectSettings(const std::vector<std::string>& changedFields);

    // MainFrameServices
    void PrintLine(const wxString& text) override;
    wxExecuteEnv& GetExecutionEnvironment() override;
    wxString GetSelectedBrowser() const override { return m_browser; }
    AppConfig* GetConfig() override { return m_config.get(); }
    Project* GetProject() override { return m_project.get(); }
    ProjectEnvironment GetSelectedEnvironment() const override;
    wxString GetBaseUrl() override;
    wxString GetTestExecutionPath() override;
    wxString GetThemeName() const override { return m_themeName; }
    ScriptEditor* GetCurrentEditor() override;
    void QueueFileChangeNotification(const FileChangeNotification& notification) override;
    void ClearEditorInfo() override;
    std::vector<AutoCompleteItem> GetFrameworkCompletions(const wxString& framework, const wxString& language,
                                                          const wxString& object) override;

    // File changes waiting for the timer, oldest first.
    const std::deque<FileChangeNotification>& GetFileChangeQueue() const { return m_changeQueue.Entries(); }
    EditorErrorMarks* FindEditorMarks(const wxString& path) override;
    std::vector<wxString> GetOpenEditorPaths() override;
    bool ToggleBookmark(int number, const SourceLocation& location) override;
    void SetLastModifiedLocation(const wxString& path, int line) override { m_lastModified = {path, line}; }
    const SourceLocation& GetLastModifiedLocation() const { return m_lastModified; }
    void RemoveBookmark(int number) override;
    // Bookmarks 1 to 5 that are set.
    const std::map<int, SourceLocation>& GetBookmarks() const { return m_bookmarks; }
    // A copy of bookmark n, or an empty location (line -1); adds nothing.
    SourceLocation GetBookmark(int number) const;
    void GotoBookmark(int number);
    void RunTestFile(const wxString& path) override;
    void RunTestAtLine(const wxString& path, int line) override;
    RunLock& GetRunLock() override { return *m_runLock; }
    void SetMainStatusText(const wxString& text) override;
    RunPanel* GetCurrentRunTab() override { return m_currentRun; }
    void SetCurrentRunTab(RunPanel* tab) override { m_currentRun = tab; }
    void TogglePauseOfCurrentRun() override;
    wxString GetProjectFolder() override;
    wxString FindTestCaseLocation(const wxString& name) override;
    wxFileSystemWatcher* GetFileWatcher() override { return m_fileWatcher; }
    void WatchProjectDirectory(const wxString& folder) override;
    bool CreateFileAndOpen(const wxString& path, const wxString& text, wxString* error = nullptr) override;
    bool ReplaceFileText(const wxString& path, const wxString& text, wxString* error = nullptr) override;
    wxXmlResource* GetXmlResource() const override { return m_xmlResource; }
    std::vector<SearchHit> FindWordInFile(const wxString& word, const wxString& path, ProjectFile* model,
                                          bool ignoreCase, bool regularExpression, bool wholeWord) override;

    // Fetches the issue of the tracker into the requirement pane.
    void LoadRequirementStory(const wxString& trackerUrl, const wxString& issueKey);
    // The navigation tool whose pane is shown (project 3041, find 3043,
    // TODO 3044, git 3042, requirement 3045, tested in that order); -1 when
    // none is.
    int GetActiveNavToolId() override;
    // A copy of the recently opened files, most recent first.
    wxArrayString GetRecentFiles() const { return m_recentFiles; }
    FindInProjectPanel* GetFindPanel() const { return m_findPanel; }
    SourceControlPanel* GetSourceControlPanel() const { return m_sourceControlPanel; }
    TodoListWindow* GetTodoPane() const { return m_todoPane; }
    RequirementPanel* GetRequirementPanel() const { return m_requirementPanel; }
    void ReformatFile(const wxString& path) override;
    bool IsWaitingForReformat() const; // a closed file's reformat not yet answered
    void RetargetEditors(const wxString& from, const wxString& to) override;

private:
    friend struct MainFrameTestAccess; // tests put a project in place without loading it

    void Init(const wxString& title);
    // Fills the code-completion catalogue from the resources (once, at start).
    void LoadCodeCompletion();
    void BuildMenuBar();
    // A key pressed in an editor that is a menu item's shortcut runs that
    // item's command; the editor's own key bindings never see it.
    void RouteMenuShortcuts();
    void OnMenuShortcutKey(wxKeyEvent& event);
    // The id of the menu item whose shortcut the key is, or 0.
    int FindMenuShortcut(const wxKeyEvent& event) const;
    void BuildToolBar();
    void BuildPanes();
    void SetupAccelerators();
    // Disables every command whose work is not built yet.
    void DisablePendingCommands();
    // The Navigate selectors' common steps: runs the selector and, after OK,
    // opens the chosen file at the chosen line; when that file is empty or
    // missing (with `itemOnly` always), the chosen item instead. With
    // `structureEditor` (Popup Structure) that editor's caret then steps
    // from an RSpec or rake entry's keyword to its name.
    void OpenSelectorChoice(NarrowingSelectorDialog& selector, bool itemOnly = false,
                            ScriptEditor* structureEditor = nullptr);

    // Command handlers, one group per file in src/mainframe.
    // File
    void OnNewProject(wxCommandEvent& event);
    void OnNewFile(wxCommandEvent& event);
    void OnOpenProject(wxCommandEvent& event);
    void OnOpenFile(wxCommandEvent& event);
    void OnSaveFile(wxCommandEvent& event);
    void OnSaveAll(wxCommandEvent& event);
    void OnSaveProject(wxCommandEvent& event);
    void OnCloseProject(wxCommandEvent& event);
    void OnPrintPreview(wxCommandEvent& event);
    void OnPrint(wxCommandEvent& event);
    void PrintCurrentEditor(bool preview); // converts on a worker, then prints or previews
    void OnExit(wxCommandEvent& event);
    // Edit
    void OnUndo(wxCommandEvent& event);
    void OnRedo(wxCommandEvent& event);
    void OnCut(wxCommandEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnPaste(wxCommandEvent& event);
    void OnSelectLine(wxCommandEvent& event);
    void OnSelectQuotedString(wxCommandEvent& event);
    void OnSelectScope(wxCommandEvent& event);
    void OnChangeCases(wxCommandEvent& event);
    void OnChangeUnderscore(wxCommandEvent& event);
    void OnJoinLines(wxCommandEvent& event);
    void OnDeleteLine(wxCommandEvent& event);
    void OnDuplicate(wxCommandEvent& event);
    // Search
    void OnFind(wxCommandEvent& event);
    void OnFindNext(wxCommandEvent& event);
    void OnFindPrevious(wxCommandEvent& event);
    void OnReplace(wxCommandEvent& event);
    void OnFindInProject(wxCommandEvent& event);
    void OnReplaceInProject(wxCommandEvent& event);
    // View
    void OnZoomIn(wxCommandEvent& event);
    void OnZoomOut(wxCommandEvent& event);
    void OnToggleFolding(wxCommandEvent& event);
    void OnToggleOutline(wxCommandEvent& event);
    void OnWrapLines(wxCommandEvent& event);
    void OnShowLineNumbers(wxCommandEvent& event);
    void OnShowIndentationGuides(wxCommandEvent& event);
    void OnShowWhiteSpace(wxCommandEvent& event);
    void OnShowLineEndings(wxCommandEvent& event);
    void OnToggleToolbar(wxCommandEvent& event);
    void OnToggleStatusBar(wxCommandEvent& event);
    // Navigate
    void OnGotoFile(wxCommandEvent& event);
    void OnGotoTestCase(wxCommandEvent& event);
    void OnGotoPage(wxCommandEvent& event);
    void OnGotoFunction(wxCommandEvent& event);
    void OnGotoLine(wxCommandEvent& event);
    void OnGotoDeclaration(wxCommandEvent& event);
    void OnGotoLastModified(wxCommandEvent& event);
    void OnPopupStructure(wxCommandEvent& event);
    void OnRevealInProject(wxCommandEvent& event);
    void OnRecentFiles(wxCommandEvent& event);
    void OnNavProject(wxCommandEvent& event);
    void OnNavSourceControl(wxCommandEvent& event);
    void OnNavFindInProject(wxCommandEvent& event);
    void OnNavTodo(wxCommandEvent& event);
    void OnNavRequirement(wxCommandEvent& event);
    void OnNavRefactorPreview(wxCommandEvent& event);
    // Script
    void OnCommentLine(wxCommandEvent& event);
    void OnCommentBlock(wxCommandEvent& event);
    void OnInsertSnippets(wxCommandEvent& event);
    void OnValidateSyntax(wxCommandEvent& event);
    void OnReformat(wxCommandEvent& event);
    void OnIndentSelected(wxCommandEvent& event);
    void OnSortSelectedLines(wxCommandEvent& event);
    void OnShowAutocomplete(wxCommandEvent& event);
    // Refactor
    void OnRefactorCopyFile(wxCommandEvent& event);
    void OnRefactorRename(wxCommandEvent& event);
    void OnRefactorMove(wxCommandEvent& event);
    void OnRefactorMoveFunctionToHelper(wxCommandEvent& event);
    void OnRefactorExtractFunction(wxCommandEvent& event);
    void OnRefactorExtractPageFunction(wxCommandEvent& event);
    void OnRefactorIntroducePageObject(wxCommandEvent& event);
    // Run
    void OnRunTestFile(wxCommandEvent& event);
    void OnRunTestCase(wxCommandEvent& event);
    void OnRunSelectedScriptsAgainstCurrentBrowser(wxCommandEvent& event);
    void OnRunTestUpToLine(wxCommandEvent& event);
    void OnTogglePausepoint(wxCommandEvent& event);
    void OnClearAllPausepoints(wxCommandEvent& event);
    void OnClearRunOutput(wxCommandEvent& event);
    void OnPreviousError(wxCommandEvent& event);
    void OnNextError(wxCommandEvent& event);
    void OnStopExecution(wxCommandEvent& event);
    void OnPauseContinueExecution(wxCommandEvent& event);
    void OnRerun(wxCommandEvent& event);
    // Tools
    void OnReloadBundles(wxCommandEvent& event);
    void OnKillBrowserDriverProcesses(wxCommandEvent& event);
    void OnExportTestToText(wxCommandEvent& event);
    void ShowTestAsText(const TimedCommandResult& run); // the converter's answer, on the GUI thread
    void OnExportProjectToPython(wxCommandEvent& event);
    void OnConvertLineEndings(wxCommandEvent& event);
    void OnSettings(wxCommandEvent& event);
    void OnProjectPreferences(wxCommandEvent& event);
    void OnLanguageEnglish(wxCommandEvent& event);
    void OnLanguageChineseTraditional(wxCommandEvent& event);
    void OnLanguageChineseSimplified(wxCommandEvent& event);
    void OnLanguageJapanese(wxCommandEvent& event);
    void OnRefreshProject(wxCommandEvent& event);
    void OnLibraryTool(wxCommandEvent& event);
    void OnBrowserChrome(wxCommandEvent& event);
    void OnBrowserFirefox(wxCommandEvent& event);
    void OnBrowserSafari(wxCommandEvent& event);
    void OnBrowserEdge(wxCommandEvent& event);
    // Display
    void OnToggleProjectPane(wxCommandEvent& event);
    void OnToggleRunPane(wxCommandEvent& event);
    void OnToggleConsolePane(wxCommandEvent& event);
    void OnShowEditorPane(wxCommandEvent& event);
    void OnToggleBottomPanes(wxCommandEvent& event);
    void OnToggleMaximizeEditor(wxCommandEvent& event);
    void OnToggleStartPage(wxCommandEvent& event);
    void OnShowTips(wxCommandEvent& event);
    void OnSelectPreviousTab(wxCommandEvent& event);
    void OnSelectNextTab(wxCommandEvent& event);
    void OnCloseCurrentEditor(wxCommandEvent& event);
    void OnCloseOtherEditors(wxCommandEvent& event);
    void OnCloseAllEditors(wxCommandEvent& event);
    void OnToggleStructurePane(wxCommandEvent& event);
    void OnToggleFindPane(wxCommandEvent& event);
    void OnToggleSourceControlPane(wxCommandEvent& event);
    void OnToggleRefactorPreviewPane(wxCommandEvent& event);
    void OnToggleTodoPane(wxCommandEvent& event);
    void OnToggleLibraryPane(wxCommandEvent& event);
    void OnShowBottomPanes(wxCommandEvent& event);
    // Help
    void OnUserGuide(wxCommandEvent& event);
    void OnVideoTutorials(wxCommandEvent& event);
    void OnCheckForUpdates(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    // Develop
    void OnSaveCurrentLine(wxCommandEvent& event);
    void OnSaveEditor(wxCommandEvent& event);
    void OnSaveEditorFilePath(wxCommandEvent& event);
    void OnSaveAllEditorNames(wxCommandEvent& event);
    void OnSaveConsole(wxCommandEvent& event);
    void OnSaveCurrentRunSummary(wxCommandEvent& event);
    void OnSaveCurrentRunResults(wxCommandEvent& event);
    void OnSaveCurrentRunOutput(wxCommandEvent& event);
    void OnSaveSourceControlPanel(wxCommandEvent& event);
    void OnCrash(wxCommandEvent& event);
    // Bookmarks and recent projects
    void OnGotoBookmark1(wxCommandEvent& event);
    void OnGotoBookmark2(wxCommandEvent& event);
    void OnGotoBookmark3(wxCommandEvent& event);
    void OnGotoBookmark4(wxCommandEvent& event);
    void OnGotoBookmark5(wxCommandEvent& event);
    void OnOpenRecentProject0(wxCommandEvent& event);
    void OnOpenRecentProject1(wxCommandEvent& event);
    void OnOpenRecentProject2(wxCommandEvent& event);
    void OnOpenRecentProject3(wxCommandEvent& event);
    void OnOpenRecentProject4(wxCommandEvent& event);
    void OnOpenRecentProject5(wxCommandEvent& event);
    void OnOpenRecentProject6(wxCommandEvent& event);
    void OnOpenRecentProject7(wxCommandEvent& event);
    void OnOpenRecentProject8(wxCommandEvent& event);
    void OnOpenRecentProject9(wxCommandEvent& event);
    void OnClearRecentProjects(wxCommandEvent& event);
    // Run tabs
    void OnCloseRun(wxCommandEvent& event);
    void OnCloseOtherRunTabs(wxCommandEvent& event);
    void OnCloseAllRunTabs(wxCommandEvent& event);
    // Target environments
    void OnEnvironmentChoice(wxCommandEvent& event);
    void OnFindDialogEvent(wxFindDialogEvent& event);
    void OnEditorPageChanged(wxAuiNotebookEvent& event);
    void OnEditorPageChanging(wxAuiNotebookEvent& event);
    void OnEditorPageClose(wxAuiNotebookEvent& event);
    void OnRunPageChanged(wxBookCtrlEvent& event);
    void OnRunTabRightClick(wxMouseEvent& event);
    void OnClose(wxCloseEvent& event);
    // Deletes the run tab at the index; forgets the current run with it.
    void DeleteRunTab(size_t index);
    // Tells every run tab that this window is going (its destructor).
    void DetachRunTabs();
    // Closes each editor after its close check; a refusal keeps only that tab.
    void CloseEditors(const std::vector<ScriptEditor*>& editors);
    // Tools > Human Readable Format: only for RSpec files, once built.
    void EnableHumanReadableFormat(bool enable);
    // Selects the editor tab `step` places on, wrapping around.
    void SelectTabBy(int step);
    // The current editor while it has the keyboard focus, else null.
    ScriptEditor* GetFocusedEditor();
    // The selected target environment in the status bar.
    void ShowSelectedEnvironment();

    void AttachLogFile();
    void DetachLogFile();

    // Run orchestration helpers (RunCommands.cpp).
    void ShowOneRunAtATime();
    bool IsLockedRunAlive() const;
    void ResetEditorBeforeRun(const wxString& path);
    // The pre-run syntax check of the file's editor (opened when needed),
    // started on a worker; true only for the run `restart` starts again
    // once the check accepted the text.
    bool CheckSyntaxBeforeRun(const wxString& path, const std::function<void()>& restart);
    // The status bar's syntax mark follows the editor brought to the front.
    void ShowSyntaxMarkOf(ScriptEditor* editor);
    void StartRunInTab(TestExecution* execution, RunPanel* tab);
    // The file's text through the 0-based line: from its editor tab, else
    // from disk.
    wxString GetTextThroughLine(const wxString& path, int line);
    // Messages of running tests (ExecutionMessages.cpp).
    void OnStartMessage(const wxString& payload);
    void OnCloseMessage(const wxString& payload);
    void OnTestCaseMessage(const wxString& type, const wxString& payload);
    void OnTraceMessage(const wxString& payload);
    void OnOutputMessage(const wxString& payload);
    void OnOpenMessage(const wxString& payload);
    void OnPidMessage(const wxString& payload);
    // The reported path made absolute when it is in an editor tab or inside
    // the open project; empty otherwise.
    wxString ResolveReportedFile(const wxString& reported);
    void OnTimer(wxTimerEvent& event);
    // Writes the file paths of the editor tabs, in tab order, as the
    // workspace's opened files.
    void SaveOpenedFiles();
    // Window size and, with a project open, the last session; written to
    // the configuration file only when a project is open.
    void StoreSession();
    // Asks a running caching thread to stop and waits until it has ended.
    void StopCachingThread(const char* deleteError);
    void StartCaching(Project* project);
    void PrintCacheCounts();
    void ReopenSessionFiles(Project* project);
    void PreloadBundles(Project* project);
    // Adds watches for the folder and every folder below it that the
    // project does not leave out.
    void AddFolderWatches(const wxString& folder);
public:
    // Before an end without questions (a signal): each modified tab's text
    // goes into a file of its own in the user data folder. Returns how many.
    size_t WriteRecoveryFiles();
    // At start: kept texts open beside their files, and the user is told
    // where they are. Each is offered once.
    void OfferRecoveredTexts();

private:
    // Tabs of a file or folder renamed outside take the new name.
    void FollowOutsideRename(const wxString& from, const wxString& to);
    // Tabs whose files vanished follow them into folders that appeared in
    // the same pass (moved before their folder was watched), by identity.
    void FollowFilesMovedInto(const std::vector<wxString>& folders);
    std::vector<ScriptEditor*> EditorsAtOrBelow(const wxString& path);

    // Members in the order the rest of the window relies on.
    MyStatusBar* m_statusBar = nullptr;
    // Upgrade Now destroys the window; the weak reference then reads null.
    wxWeakRef<DownloadDialog> m_updateWindow;
    std::unique_ptr<AppConfig> m_config;
    std::map<wxString, std::shared_ptr<CompletionFramework>> m_codeCompletion;
    std::unique_ptr<RunLock> m_runLock;
    std::unique_ptr<BackgroundTask> m_preRunCheck; // the syntax check a run waits for
    std::unique_ptr<BackgroundTask> m_frameworkProbe; // the runner's version at project load
    std::unique_ptr<BackgroundTask> m_commandTask;    // a converter a print or an export waits for
    std::unique_ptr<BackgroundTask> m_reformatTask;   // a closed file's formatter
    std::unique_ptr<BackgroundTask> m_debuggingTask;  // the formatter a debugging run waits for
    wxString m_syntaxCheckedPath;                   // accepted by it: the restarted run goes on
    wxMutex m_cachingThreadLock{wxMUTEX_RECURSIVE};
    wxThread* m_cachingThread = nullptr; // a CacheProjectFilesThread
    FILE* m_logFile = nullptr;
    wxLog* m_fileLog = nullptr;
    wxFileSystemWatcher* m_fileWatcher = nullptr;
    int m_timerTicks = 0;
    wxTimer m_timer;
    FileChangeQueue m_changeQueue;
    // A pass is inside its reload question: a tick then does nothing.
    bool m_inChangePass = false;
    // Tabs of vanished files already asked about in this pass: asked once.
    std::vector<ScriptEditor*> m_askedGoneInPass;
    bool m_watchFailureLogged = false;
    // Every watch is added through the set: one per folder on disk.
    std::unique_ptr<FolderWatchSet::Backend> m_watchBackend;
    std::unique_ptr<FolderWatchSet> m_watchedFolders;
    // Which caching run the GUI waits for; a model set of an older run is dropped.
    unsigned long m_cachingGeneration = 0;
    wxMutex m_cachedModelsLock;
    unsigned long m_cachedModelsGeneration = 0;
    std::unique_ptr<Project> m_cachedModels;
    wxString m_themeName = "Classic";
    wxToolBar* m_mainToolBar = nullptr;
    NavToolBar* m_navToolBar = nullptr;
    wxAuiManager m_paneManager;
    ProjectPanel* m_projectPanel = nullptr;
    CodeLibraryPanel* m_libraryPanel = nullptr;
    wxXmlResource* m_xmlResource = nullptr;
    wxAuiNotebook* m_editorNotebook = nullptr;
    wxNotebook* m_runNotebook = nullptr;
    std::unique_ptr<wxImageList> m_runImages; // lent to the run notebook
    RunPanel* m_currentRun = nullptr;
    const TestExecution* m_lockedRun = nullptr; // the run the lock was last handed to
    TraceHtmlWindow* m_console = nullptr;
    TodoListWindow* m_todoPane = nullptr;
    RequirementPanel* m_requirementPanel = nullptr;
    wxMenuBar* m_menuBar = nullptr;
    struct MenuShortcut {
        int flags;
        int keyCode;
        int id;
    };
    std::vector<MenuShortcut> m_menuShortcuts; // read from the labels once, when the bar is built
    wxMenu* m_recentProjectsMenu = nullptr;
    wxMenu* m_toolsMenu = nullptr;
    std::map<int, wxMenuItem*> m_viewCheckItems;
    wxChoice* m_environmentChoice = nullptr;
    wxString m_pickedEnvironment; // the toolbar's choice by the user; empty for the project's default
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
    int m_executionEnvPort = 0; // the trace port the record was built with
    bool m_closing = false;
    // Set while Exit's own close request runs: its unsaved edits were
    // offered already, and the question comes once per close.
    bool m_unsavedEditsOffered = false;

    wxDECLARE_EVENT_TABLE();
};
