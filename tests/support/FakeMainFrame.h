#pragma once
// A fake main window that records what code asks of it; usable in the core
// tests (no display) and in the GUI tests alike.
#include "helpers/IOUtils.h"
#include "helpers/MainFrameServices.h"
#include "models/ProjectEnvironment.h"
#include "settings/AppConfig.h"

#include <utility>
#include <vector>
#include <wx/utils.h>

class Project;

namespace testsupport {

class FakeMainFrame : public MainFrameServices {
public:
    FakeMainFrame() { environment.name = "Test"; }

    bool OpenFileAtLine(const wxString& path, int line) override
    {
        opened.emplace_back(path, line);
        return true;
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
    wxFileSystemWatcher* GetFileWatcher() override { return fileWatcher; }
    void WatchProjectDirectory(const wxString& folder) override { watchedFolders.push_back(folder); }
    // Writes like the main window does (one line end added), so tests can
    // read the file back.
    bool CreateFileAndOpen(const wxString& path, const wxString& text) override
    {
        if (path.empty())
            return false;
        created.emplace_back(path, text);
        WriteStringToFile(path, text);
        return true;
    }
    wxXmlResource* GetXmlResource() const override { return xmlResource; }

    std::vector<std::pair<wxString, int>> opened;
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
    wxFileSystemWatcher* fileWatcher = nullptr; // not owned
    std::vector<wxString> watchedFolders;
    std::vector<std::pair<wxString, wxString>> created;
    wxXmlResource* xmlResource = nullptr; // not owned
};

} // namespace testsupport
