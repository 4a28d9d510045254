#pragma once
#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/timer.h>

#include "helpers/MainFrameServices.h"
#include "models/Project.h"
#include "settings/AppConfig.h"

#include <cstdio>
#include <deque>
#include <memory>

// The main window: the hub the panes, dialogs, editors and run views reach
// one another through.
class MainFrame : public wxFrame, public MainFrameServices {
public:
    explicit MainFrame(const wxString& title);
    ~MainFrame() override;

    void RefreshStatusText();
    void SetThemeName(const wxString& name) { m_themeName = name; }
    const wxString& GetBrowser() const { return m_browser; }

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
    void QueueFileChangeNotification(const FileChangeNotification& notification) override;
    void ClearEditorInfo() override;

    // File changes waiting for the timer, oldest first.
    const std::deque<FileChangeNotification>& GetFileChangeQueue() const { return m_changeQueue; }

private:
    void Init(const wxString& title);
    void OpenLogFile();
    void OnTimer(wxTimerEvent& event);

    std::unique_ptr<AppConfig> m_config;
    std::unique_ptr<Project> m_project; // none until a project is opened
    wxExecuteEnv m_executionEnv;
    bool m_executionEnvBuilt = false;
    wxAuiManager m_paneManager;
    wxTimer m_timer;
    int m_timerTicks = 0;
    wxString m_themeName = "Classic";
    wxString m_browser;
    wxString m_tempFolder;
    FILE* m_logFile = nullptr;
    wxLog* m_fileLog = nullptr; // owned; active while no other window's is
    std::deque<FileChangeNotification> m_changeQueue;

    wxDECLARE_EVENT_TABLE();
};
