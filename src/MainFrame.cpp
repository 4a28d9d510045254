#include "MainFrame.h"

#include "executors/RunLock.h"
#include "helpers/app/CrashLog.h"
#include "helpers/files/Folders.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "language/Bundle.h"
#include "language/CompletionCatalogue.h"
#include "views/editor/MyStatusBar.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/notebook.h>
#include <wx/xrc/xh_richtext.h>
#include <wx/xrc/xmlres.h>

#include <iostream>
#include <set>

namespace {
constexpr int kMainTimerId = 11;
constexpr int kTimerIntervalMs = 1000;
constexpr int kDefaultWidth = 1152;
constexpr int kDefaultHeight = 768;

// The last session's size when it is a sensible window, else the default.
wxSize StartSize(const AppConfig& config)
{
    const int w = config.windowWidth;
    const int h = config.windowHeight;
    if (w >= 100 && w <= 2560 && h >= 100 && h <= 2000)
        return wxSize(w, h);
    return wxSize(kDefaultWidth, kDefaultHeight);
}

// The log-file targets of the windows alive now. Tests build several windows
// at once; a window never deletes the target of another.
std::set<wxLog*>& FileLogTargets()
{
    static std::set<wxLog*> targets;
    return targets;
}
} // namespace

void InitLayoutHandlers()
{
    // The handlers are process-wide; adding them twice would list them twice.
    static bool done = false;
    if (done)
        return;
    wxXmlResource::Get()->InitAllHandlers();
    wxXmlResource::Get()->AddHandler(new wxRichTextCtrlXmlHandler);
    done = true;
}

MainFrame::MainFrame(const wxString& title)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE, "frame"),
      m_timer(this, kMainTimerId)
{
    Init(title);
}

void MainFrame::Init(const wxString& title)
{
    SetTitle(title);
    m_browser = "chrome";
    m_tempFolder.clear();
    wxGetEnv("TEMP", &m_tempFolder);

    m_config = std::make_unique<AppConfig>();
    m_config->Load();
    SetSize(StartSize(*m_config));

    {
        wxLogNull quiet; // handlers the application registered already are skipped
        wxInitAllImageHandlers();
    }

    BuildMenuBar();
    BuildToolBar();

    m_statusBar = new MyStatusBar(this, this);
    SetStatusBar(m_statusBar);
    SetStatusText(_("Ready"), 0);

    m_xmlResource = wxXmlResource::Get();
    InitLayoutHandlers();
    const wxString mainLayout = GetResourcePath("solvanta.xrc");
    if (wxFileName::FileExists(mainLayout))
        m_xmlResource->Load(mainLayout);
    else
        std::cout << "Warning: XRC file not exists: " << ToUtf8(GetResourcesFolder()) << std::endl;

    BuildPanes();
    SetupAccelerators();
    DisablePendingCommands();

    RefreshStatusText();
    LoadCodeCompletion();

    m_timer.Start(kTimerIntervalMs, wxTIMER_CONTINUOUS);

    m_executionEnv = wxExecuteEnv();
    m_executionEnvBuilt = false;
    m_changeQueue.Clear();

    AttachLogFile();

    m_currentRun = nullptr;
    m_runLock = std::make_unique<RunLock>();

    Bind(EVT_CACHE_PROJECT_FILES_STARTED, &MainFrame::OnCacheProjectFilesStarted, this);
    Bind(EVT_CACHE_PROJECT_FILES_FINISHED, &MainFrame::OnCacheProjectFilesFinished, this);

    wxLogMessage("%s", "[INFO] Solvanta launched!");
}

MainFrame::~MainFrame()
{
    // The run tabs outlive this body: from here on they must not call it.
    DetachRunTabs();
    Bundle::ReleaseAll();
    DetachLogFile();

    // The thread never checks for a stop request and posts to this window
    // when it ends: wait until its destructor has cleared the pointer, so
    // it cannot reach a window that is gone.
    StopCachingThread("Can't delete the thread!");
    delete m_fileWatcher;
    m_fileWatcher = nullptr;

    m_timer.Stop();
    m_paneManager.UnInit();
    // The run notebook outlives this body; it must not keep the borrowed images.
    if (m_runNotebook)
        m_runNotebook->SetImageList(nullptr);
    // Panes, notebooks, the console and the status bar are child windows:
    // the toolkit destroys them with the frame.
    m_config.reset();
    m_project.reset();
    m_codeCompletion.clear();
    m_runLock.reset();
}

void MainFrame::AttachLogFile()
{
    if (m_logFile)
        return;
    const wxString path = GetLogFilePath();
    std::cout << "Log file: " << ToUtf8(path) << std::endl;
    m_logFile = OpenDiagnosticFile(path, "a+");
    // Without the file the target writes to standard error.
    m_fileLog = new wxLogStderr(m_logFile, wxConvUTF8);
    wxLog* replaced = wxLog::SetActiveTarget(m_fileLog);
    if (!FileLogTargets().count(replaced))
        delete replaced;
    FileLogTargets().insert(m_fileLog);
}

void MainFrame::DetachLogFile()
{
    if (!m_fileLog)
        return;
    // Read the active target without letting the toolkit create one.
    wxLog* active = wxLog::SetActiveTarget(nullptr);
    if (active != m_fileLog)
        wxLog::SetActiveTarget(active);
    FileLogTargets().erase(m_fileLog);
    delete m_fileLog;
    m_fileLog = nullptr;
    if (m_logFile)
        std::fclose(m_logFile);
    m_logFile = nullptr;
}
