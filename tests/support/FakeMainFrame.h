#pragma once
// A fake main window that records what code asks of it; usable in the core
// tests (no display) and in the GUI tests alike.
#include "executors/RunLock.h"
#include "helpers/values/EditorErrorMarks.h"
#include "helpers/files/IOUtils.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/search/WordSearch.h"
#include "models/NewFileContent.h"
#include "models/Project.h"
#include "models/ProjectFile.h"
#include "helpers/values/ProjectEnvironment.h"
#include "settings/AppConfig.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>
#include <wx/utils.h>

class Project;

namespace testsupport {

// An open editor that records the marks it is asked for.
class FakeEditorMarks : public EditorErrorMarks {
public:
    void ClearErrorMarkers() override
    {
        calls.push_back("clear errors");
        errorLines.clear();
    }
    void ClearExecutionMarker() override { calls.push_back("clear execution"); }
    void MarkErrorLine(int line) override
    {
        calls.push_back(wxString::Format("mark %d", line));
        errorLines.push_back(line);
    }

    std::vector<wxString> calls;
    std::vector<int> errorLines; // marked since the last clearing
};

class FakeMainFrame : public MainFrameServices {
public:
    FakeMainFrame() { environment.name = "Test"; }

    wxWindow* OpenFileAtLine(const wxString& path, int line) override
    {
        opened.emplace_back(path, line);
        return openedEditor;
    }
    void PrintLine(const wxString& text) override { printed.push_back(text); }
    wxExecuteEnv& GetExecutionEnvironment() override { return env; }
    wxString GetSelectedBrowser() const override { return browser; }
    AppConfig* GetConfig() override { return &config; }
    Project* GetProject() override { return project; }
    ProjectEnvironment GetSelectedEnvironment() const override { return environment; }
    wxString GetBaseUrl() override { return baseUrl; }
    wxString GetTestExecutionPath() override { return testExecutionPath; }
    wxString GetThemeName() const override { return themeName; }
    wxWindow* GetCurrentEditor() override { return currentEditor; }
    void QueueFileChangeNotification(const FileChangeNotification& notification) override
    {
        queuedChanges.push_back(notification);
    }
    void ClearEditorInfo() override { ++editorInfoClears; }
    void ShowCaretPosition(int line, int column) override { caretPositions.emplace_back(line, column); }
    EditorErrorMarks* FindEditorMarks(const wxString& path) override
    {
        auto it = editors.find(path);
        return it == editors.end() ? nullptr : it->second;
    }
    std::vector<wxString> GetOpenEditorPaths() override
    {
        std::vector<wxString> paths;
        for (const auto& [path, marks] : editors)
            paths.push_back(path);
        for (const auto& [path, window] : openEditors)
            paths.push_back(path);
        return paths;
    }
    void RunTestFile(const wxString& path) override { runs.emplace_back(path, -1); }
    void RunTestAtLine(const wxString& path, int line) override { runs.emplace_back(path, line); }
    void RunAllSpecsInFolder(const wxString& folder) override { runs.emplace_back(folder, -2); }
    RunLock& GetRunLock() override { return runLock; }
    void SetMainStatusText(const wxString& text) override { statusText = text; }
    RunPanel* GetCurrentRunTab() override { return currentRunTab; }
    void SetCurrentRunTab(RunPanel* tab) override { currentRunTab = tab; }
    wxString GetProjectFolder() override { return projectFolder; }
    wxString FindTestCaseLocation(const wxString& name) override
    {
        auto it = testIndex.find(name);
        return it == testIndex.end() ? wxString() : it->second;
    }
    wxFileSystemWatcher* GetFileWatcher() override { return fileWatcher; }
    void WatchProjectDirectory(const wxString& folder) override { watchedFolders.push_back(folder); }
    // Writes like the main window does (one line end added), so tests can
    // read the file back.
    bool CreateFileAndOpen(const wxString& path, const wxString& text, wxString* error = nullptr) override
    {
        if (path.empty())
            return false;
        // The window's own write: a new file, only inside the project.
        if (!WriteNewProjectFile(path, text, project ? project->GetProjectDir() : wxString(), error))
            return false;
        created.emplace_back(path, text);
        return true;
    }
    wxXmlResource* GetXmlResource() const override { return xmlResource; }
    // Searches like the main window: `editorLines` stands for open editors.
    std::vector<SearchHit> FindWordInFile(const wxString& word, const wxString& path, ProjectFile* model,
                                          bool ignoreCase, bool regularExpression, bool wholeWord) override
    {
        auto open = editorLines.find(path);
        return SearchWordInFile(word, path, open == editorLines.end() ? nullptr : &open->second,
                                model ? &model->m_lines : nullptr, ignoreCase, regularExpression, wholeWord);
    }
    void ActivateNavPane(const wxString& name) override { activatedPanes.push_back(name); }
    void LoadRequirementStory(const wxString& trackerAddress, const wxString& issueKey) override
    {
        requirementStories.emplace_back(trackerAddress, issueKey);
    }
    // Writes the file as the main window does without an editor tab.
    bool ReplaceFileText(const wxString& path, const wxString& text, wxString* error = nullptr) override
    {
        if (!WriteStringToFile(path, text, error))
            return false;
        replaced.emplace_back(path, text);
        return true;
    }
    int GetActiveNavToolId() override { return activeNavToolId; }
    bool IsFileOpen(const wxString& path) override
    {
        return std::find(openFiles.begin(), openFiles.end(), path) != openFiles.end();
    }
    wxWindow* SelectEditorByFilePath(const wxString& path) override
    {
        selected.push_back(path);
        return nullptr;
    }
    wxWindow* FindEditorByFilePath(const wxString& path) override
    {
        auto it = openEditors.find(path);
        return it == openEditors.end() ? nullptr : it->second;
    }
    wxWindow* OpenFileInEditor(const wxString& path, bool) override
    {
        openedInEditor.push_back(path);
        return nullptr;
    }
    // A path listed in refuseClose stays open, as when its close check says no.
    void CloseEditorsOfFile(const wxString& path) override
    {
        closeRequests.push_back(path);
        if (std::find(refuseClose.begin(), refuseClose.end(), path) == refuseClose.end())
            openFiles.erase(std::remove(openFiles.begin(), openFiles.end(), path), openFiles.end());
    }
    void EnableRunTools(bool enable) override { runTools.push_back(enable); }
    void ReformatFile(const wxString& path) override { reformatted.push_back(path); }
    void RetargetEditors(const wxString& from, const wxString& to) override { retargeted.emplace_back(from, to); }
    // Keeps the bookmarks as the main window does; editor markers are the
    // real window's part.
    bool ToggleBookmark(int number, const SourceLocation& location) override
    {
        auto it = bookmarks.find(number);
        if (it != bookmarks.end() && it->second.path == location.path && it->second.line == location.line) {
            bookmarks.erase(it);
            return false;
        }
        bookmarks[number] = location;
        return true;
    }
    void RemoveBookmark(int number) override { bookmarks.erase(number); }
    void SetLastModifiedLocation(const wxString& path, int line) override { lastModified = {path, line}; }

    std::vector<std::pair<wxString, int>> opened;
    SourceLocation lastModified;
    wxWindow* openedEditor = nullptr; // what OpenFileAtLine answers; not owned
    std::vector<wxString> printed;
    wxExecuteEnv env;
    wxString browser = "chrome";
    AppConfig config;
    Project* project = nullptr; // not owned
    ProjectEnvironment environment;
    wxString baseUrl;
    wxString testExecutionPath;
    wxString themeName = "Classic";
    wxWindow* currentEditor = nullptr; // not owned
    std::vector<FileChangeNotification> queuedChanges;
    int editorInfoClears = 0;
    std::vector<std::pair<int, int>> caretPositions; // line and column, as shown
    std::map<wxString, EditorErrorMarks*> editors; // by file path; not owned
    std::vector<std::pair<wxString, int>> runs;    // RunTestFile gives line -1, a folder run -2
    RunLock runLock;
    wxString statusText;
    std::vector<wxString> activatedPanes;
    std::vector<std::pair<wxString, wxString>> requirementStories; // tracker address, issue key
    std::vector<std::pair<wxString, wxString>> replaced;           // path, text
    int activeNavToolId = -1;
    RunPanel* currentRunTab = nullptr; // not owned
    wxString projectFolder;            // empty: no project open
    std::map<wxString, wxString> testIndex;
    wxFileSystemWatcher* fileWatcher = nullptr; // not owned
    std::vector<wxString> watchedFolders;
    std::vector<std::pair<wxString, wxString>> created;
    wxXmlResource* xmlResource = nullptr; // not owned
    std::map<wxString, wxArrayString> editorLines; // by file path
    std::vector<wxString> openFiles; // paths with an editor tab
    std::map<wxString, wxWindow*> openEditors; // what FindEditorByFilePath finds
    std::vector<wxString> refuseClose;
    std::vector<wxString> selected;
    std::vector<wxString> openedInEditor;
    std::vector<wxString> closeRequests;
    std::vector<bool> runTools;
    std::vector<wxString> reformatted;
    std::vector<std::pair<wxString, wxString>> retargeted;
    std::map<int, SourceLocation> bookmarks;
};

} // namespace testsupport
