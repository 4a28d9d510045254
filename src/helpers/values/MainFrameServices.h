#pragma once
// Room helpers/values: value types and small interfaces the upper floors share (hits, locations, results).
// What code without a display needs of the main window. MainFrame implements
// it; tests fake it.
#include <wx/arrstr.h>
#include <wx/event.h>
#include <wx/fswatcher.h> // wxFileSystemWatcher is a macro: no forward declaration
#include <wx/string.h>
#include <wx/utils.h>

#include "helpers/files/FileChangeNotification.h"
#include "helpers/values/AutoCompleteItem.h"
#include "helpers/values/ProjectEnvironment.h"
#include "helpers/values/SearchHit.h"

#include <vector>
#include "helpers/values/SourceLocation.h"

class AppConfig;
class EditorErrorMarks;
class Project;
class ProjectFile;
class RunLock;
class RunPanel;
class wxWindow;
class wxXmlResource;

// A refactoring the editor asks the main window for: the refactoring
// dialogs sit above the editor, so it names one instead of making it.
struct RefactorRequest {
    enum Kind { ExtractFunction, ExtractPage, Rename, MoveToHelper, MoveToHook };
    Kind kind = ExtractFunction;
    // Move to Helper: the editor's file model and its 0-based caret line.
    ProjectFile* model = nullptr;
    int line = 0;
    // Move to Hook: the steps, the hook kind and the hook block's new text.
    wxString steps;
    int hookKind = 0;
    wxString hookText;
};

// The window's last Find: Find Next and Previous search for it in any
// editor, and Find opens with it when nothing is selected.
struct LastFind {
    wxString find;
    wxString replace;
    int flags = 1; // the find dialog's bits; searching down at first
};

class MainFrameServices {
public:
    virtual ~MainFrameServices() = default;

    LastFind& GetLastFind() { return m_lastFind; }

    // Opens (or selects) the file's editor; a line of 1 or more moves the
    // caret there. The editor, or null when the file does not exist.
    virtual wxWindow* OpenFileAtLine(const wxString& path, int line) = 0;
    // Writes the text and a line end on standard output.
    virtual void PrintLine(const wxString& text) = 0;
    // The one shared environment of child processes, BROWSER refreshed.
    virtual wxExecuteEnv& GetExecutionEnvironment() = 0;
    // The browser chosen in the main window ("chrome" at start).
    virtual wxString GetSelectedBrowser() const = 0;
    // The IDE configuration; may be null while the window is being built.
    virtual AppConfig* GetConfig() = 0;
    // The open project; null when none is open.
    virtual Project* GetProject() = 0;
    // The environment chosen in the toolbar; "Test" with the pages folder
    // "pages" when none is chosen.
    virtual ProjectEnvironment GetSelectedEnvironment() const = 0;
    // The selected environment's base URL with its placeholders filled in.
    virtual wxString GetBaseUrl() = 0;
    // The PATH test runs get (the configuration's test execution path).
    virtual wxString GetTestExecutionPath() = 0;
    // The colour theme every styled view uses ("Classic" at start).
    virtual wxString GetThemeName() const = 0;
    // The editor of the selected editor tab, or null when no tab is selected.
    virtual wxWindow* GetCurrentEditor() = 0;
    // Appends a copy to the queue of file changes the main timer processes.
    virtual void QueueFileChangeNotification(const FileChangeNotification& notification) = 0;
    // Clears the editor fields of the status bar: line and column,
    // overwrite, read-only and syntax-error marks, bundle name.
    virtual void ClearEditorInfo() = 0;
    // Shows the caret's 1-based line and column in the status bar.
    virtual void ShowCaretPosition(int line, int column) = 0;
    // The failure marks of the editor tab of the path, or null.
    virtual EditorErrorMarks* FindEditorMarks(const wxString& path) = 0;
    // The files open in editors, as the editors name them.
    virtual std::vector<wxString> GetOpenEditorPaths() { return {}; }

    // Runs the whole file; nothing for an empty path.
    virtual void RunTestFile(const wxString& path) = 0;
    // Runs the test case through the 1-based line, or the whole file when
    // no test case is found there.
    virtual void RunTestAtLine(const wxString& path, int line) = 0;
    // Runs every test below the folder; takes no run lock.
    virtual void RunAllSpecsInFolder(const wxString& folder) = 0;
    // The one-file-or-test-case-run-at-a-time state.
    virtual RunLock& GetRunLock() = 0;
    // The first field of the main window's status bar.
    virtual void SetMainStatusText(const wxString& text) = 0;
    // The run tab that run messages and the Run menu act on; null when none.
    virtual RunPanel* GetCurrentRunTab() = 0;
    virtual void SetCurrentRunTab(RunPanel* tab) = 0;
    // The open project's folder; empty when no project is open.
    virtual wxString GetProjectFolder() = 0;
    // The "path:line" location of a test case or scenario of the open
    // project; empty when the project's test index does not hold the name.
    virtual wxString FindTestCaseLocation(const wxString& name) = 0;
    // The file-system watcher of the project folder; null when none exists.
    virtual wxFileSystemWatcher* GetFileWatcher() = 0;
    // Removes every watch and watches the folder tree again; nothing when
    // there is no watcher.
    virtual void WatchProjectDirectory(const wxString& folder) = 0;
    // Writes the text (and a line end) to a new file inside the project,
    // opens it in an editor tab and adds it to the project tree. False for
    // an empty path and for a failed or refused write (a file already there,
    // a place outside the project), which *error (when given) says why.
    virtual bool CreateFileAndOpen(const wxString& path, const wxString& text, wxString* error = nullptr) = 0;
    // The layout resources the dialogs load from.
    virtual wxXmlResource* GetXmlResource() const = 0;
    // The hits of the word in one file, in line order: the text of the
    // file's editor tab when one is open (unsaved edits count), else the
    // model's lines when one is given, else the file on disk. The
    // regular-expression option finds nothing.
    virtual std::vector<SearchHit> FindWordInFile(const wxString& word, const wxString& path, ProjectFile* model,
                                                  bool ignoreCase, bool regularExpression, bool wholeWord) = 0;
    // Shows one navigation pane (by pane name) and hides the others.
    virtual void ActivateNavPane(const wxString& name) = 0;
    // Hands an issue of the tracker at the address to the requirement pane.
    virtual void LoadRequirementStory(const wxString& trackerAddress, const wxString& issueKey) = 0;
    // The file's new text: its editor tab takes it and is saved; without a
    // tab the file is written through the write road, inside the project
    // only, whatever it held (the program's own generated file). False when it could not be
    // written; *error (when given) then says why, unless a box already did.
    virtual bool ReplaceFileText(const wxString& path, const wxString& text, wxString* error = nullptr) = 0;
    // The navigation tool whose pane is shown (project 3041, find 3043,
    // TODO 3044, git 3042, requirement 3045, tested in that order); -1 when
    // none is.
    virtual int GetActiveNavToolId() = 0;

    // Editor tabs, by file path (paths compared as exact texts).
    virtual bool IsFileOpen(const wxString& path) = 0;
    // Selects the path's tab; its editor, or null when no tab holds it.
    virtual wxWindow* SelectEditorByFilePath(const wxString& path) = 0;
    // The editor of the path's tab without selecting it; null when none.
    virtual wxWindow* FindEditorByFilePath(const wxString& path) = 0;
    // Opens the file in a new tab; null when it cannot (a missing file
    // unless `openWhenMissing`).
    virtual wxWindow* OpenFileInEditor(const wxString& path, bool openWhenMissing) = 0;
    // Closes every tab of the path, each after its close check (which may
    // keep it open).
    virtual void CloseEditorsOfFile(const wxString& path) = 0;
    // Enables or disables the Run Test File and Run Test Case tools.
    virtual void EnableRunTools(bool enable) = 0;
    // Adds the file's node to the project tree; with highlight it is marked
    // and selected there. Nothing without a tree.
    virtual void AddFileToProjectTree(const wxString& path, bool highlight) { (void)path, (void)highlight; }
    // Reformats the file by its kind: in its editor when one is open, else
    // on disk.
    virtual void ReformatFile(const wxString& path) = 0;
    // After a rename on disk: every editor of `from`, or of a file below the
    // folder `from`, takes the path re-rooted at `to` and the new tab title.
    virtual void RetargetEditors(const wxString& from, const wxString& to) = 0;
    // Bookmark n (1 to 5) set to the place: true, and its marker is gone
    // from every editor tab. Already at that place: removed, false.
    virtual bool ToggleBookmark(int number, const SourceLocation& location) = 0;
    virtual void RemoveBookmark(int number) = 0;
    // Where the latest edit of any editor happened (1-based line), for Go to
    // Last Modified.
    virtual void SetLastModifiedLocation(const wxString& path, int line) = 0;
    // Closes and destroys the shown pop-ups of every editor tab but the
    // selected one.
    virtual void ClearPopupsOfOtherEditors() {}
    // The code-completion catalogue's entries for the object expression
    // (framework and language as "Selenium-WebDriver", "Ruby"); none by default.
    virtual std::vector<AutoCompleteItem> GetFrameworkCompletions(const wxString& framework,
                                                                  const wxString& language, const wxString& object)
    {
        return {};
    }
    // The files opened in editor tabs, most recent first; none by default.
    virtual wxArrayString GetRecentFiles() { return wxArrayString(); }
    // Shows the requested refactoring dialog on the editor (a ScriptEditor),
    // modally, when it applies; nothing by default.
    virtual void OpenRefactorDialog(wxWindow* editor, const RefactorRequest& request) { (void)editor, (void)request; }
    // Pauses the current run tab's run, or resumes it; nothing by default.
    virtual void TogglePauseOfCurrentRun() {}

    // The main window's commands the editor's context menu hands its menu
    // event to; MainFrame's handlers of the same names do the work.
    virtual void OnRunSelectedScriptsAgainstCurrentBrowser(wxCommandEvent& event) { (void)event; }
    virtual void OnRunPlaywrightUIMode(wxCommandEvent& event) { (void)event; }
    virtual void OnCloseCurrentEditor(wxCommandEvent& event) { (void)event; }
    virtual void OnCloseOtherEditors(wxCommandEvent& event) { (void)event; }

private:
    LastFind m_lastFind;
};
