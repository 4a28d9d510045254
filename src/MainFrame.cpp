#include "MainFrame.h"

#include "helpers/Folders.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/statusbr.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <iostream>
#include <set>

namespace {
constexpr int kMainTimerId = 11;
constexpr int kDefaultWidth = 1152;
constexpr int kDefaultHeight = 768;

// The log-file targets of the windows alive now. Tests build several
// windows at once; a window never deletes the target of another.
std::set<wxLog*>& FileLogTargets()
{
    static std::set<wxLog*> targets;
    return targets;
}
} // namespace

wxBEGIN_EVENT_TABLE(MainFrame, wxFrame)
    EVT_TIMER(kMainTimerId, MainFrame::OnTimer)
wxEND_EVENT_TABLE()

MainFrame::MainFrame(const wxString& title)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE,
              "frame"),
      m_timer(this, kMainTimerId)
{
    Init(title);
}

MainFrame::~MainFrame()
{
    m_timer.Stop();
    m_paneManager.UnInit();
    if (m_fileLog) {
        // Read the active target without letting the toolkit create one;
        // another window's target stays active.
        wxLog* active = wxLog::SetActiveTarget(nullptr);
        if (active != m_fileLog)
            wxLog::SetActiveTarget(active);
        FileLogTargets().erase(m_fileLog);
        delete m_fileLog;
        m_fileLog = nullptr;
    }
    if (m_logFile) {
        fclose(m_logFile);
        m_logFile = nullptr;
    }
}

void MainFrame::Init(const wxString& title)
{
    SetTitle(title);
    m_browser = "chrome";
    wxGetEnv("TEMP", &m_tempFolder);
    m_config = std::make_unique<AppConfig>();
    SetSize(kDefaultWidth, kDefaultHeight);

    {
        wxLogNull quiet; // handlers the application added already are skipped
        wxInitAllImageHandlers();
    }

    CreateStatusBar(1);
    SetStatusText(_("Ready"), 0);

    wxXmlResource::Get()->InitAllHandlers();
    const wxString mainLayout = GetResourcePath("solvanta.xrc");
    if (wxFileName::FileExists(mainLayout))
        wxXmlResource::Get()->Load(mainLayout);
    else
        std::cout << "Warning: XRC file not exists: " << GetResourcesFolder().utf8_str() << "\n";

    m_paneManager.SetManagedWindow(this);
    m_paneManager.Update();

    RefreshStatusText();
    m_timer.Start(1000);

    OpenLogFile();
    wxLogMessage("%s", "[INFO] Solvanta launched!");
}

void MainFrame::OpenLogFile()
{
    if (m_logFile)
        return;
    const wxString path = GetLogsFolder() + "/solvanta.log";
    m_logFile = fopen(path.utf8_str(), "a");
    if (!m_logFile)
        return;
    m_fileLog = new wxLogStderr(m_logFile);
    wxLog* replaced = wxLog::SetActiveTarget(m_fileLog);
    if (!FileLogTargets().count(replaced))
        delete replaced;
    FileLogTargets().insert(m_fileLog);
}

void MainFrame::RefreshStatusText()
{
    SetStatusText(_("Ready"), 0);
}

void MainFrame::OnTimer(wxTimerEvent&)
{
    ++m_timerTicks;
}

bool MainFrame::OpenFileAtLine(const wxString& path, int)
{
    // Editors come with the editor notebook; until then only existence counts.
    return wxFileName::FileExists(path);
}

void MainFrame::PrintLine(const wxString& text)
{
    std::cout << text.utf8_str() << std::endl;
}

wxExecuteEnv& MainFrame::GetExecutionEnvironment()
{
    if (!m_executionEnvBuilt) {
        wxGetEnvMap(&m_executionEnv.env);
        m_executionEnvBuilt = true;
    }
    m_executionEnv.env["BROWSER"] = m_browser;
    return m_executionEnv;
}

ProjectEnvironment MainFrame::GetSelectedEnvironment() const
{
    // The toolbar's environment choice comes with the project environments;
    // until one is chosen every run targets the default one.
    ProjectEnvironment environment;
    environment.name = "Test";
    return environment;
}

wxString MainFrame::GetBaseUrl()
{
    return m_project ? GetSelectedEnvironment().baseUrl : wxString();
}

wxString MainFrame::GetTestExecutionPath()
{
    return m_config ? m_config->testExecutionPath : wxString();
}

void MainFrame::QueueFileChangeNotification(const FileChangeNotification& notification)
{
    m_changeQueue.push_back(notification);
}

void MainFrame::ClearEditorInfo()
{
    // The one-field status bar shows no editor information yet; the editor
    // fields and their clearing come with the full status bar.
}
