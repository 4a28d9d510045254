#pragma once
#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/timer.h>

#include <cstdio>

// The main window: the hub the panes, dialogs, editors and run views reach
// one another through.
class MainFrame : public wxFrame {
public:
    explicit MainFrame(const wxString& title);
    ~MainFrame() override;

    void RefreshStatusText();
    const wxString& GetThemeName() const { return m_themeName; }
    void SetThemeName(const wxString& name) { m_themeName = name; }
    const wxString& GetBrowser() const { return m_browser; }

private:
    void Init(const wxString& title);
    void OpenLogFile();
    void OnTimer(wxTimerEvent& event);

    wxAuiManager m_paneManager;
    wxTimer m_timer;
    int m_timerTicks = 0;
    wxString m_themeName = "Classic";
    wxString m_browser;
    wxString m_tempFolder;
    FILE* m_logFile = nullptr;
    wxLog* m_previousLog = nullptr;

    wxDECLARE_EVENT_TABLE();
};
