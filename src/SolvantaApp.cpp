#include "SolvantaApp.h"

#include "MainFrame.h"
#include "NativeDialogs.h"
#include "views/dialogs/TipDialog.h"
#include "executors/ExecutionProcess.h"
#include "executors/ResultFileCleanup.h"
#include "executors/ResultsDatabase.h"
#include "executors/RunProcesses.h"
#include "helpers/files/PathNames.h"
#include "helpers/process/BackgroundCommand.h"
#include "executors/TracePortFile.h"
#include "executors/TraceWire.h"
#include "executors/ui/TraceConnections.h"
#include "helpers/app/AppInfo.h"
#include "helpers/app/CrashLog.h"
#include "helpers/files/FileKinds.h"
#include "helpers/files/Folders.h"
#include "helpers/app/UiLanguage.h"
#include "helpers/text/Utf8.h"
#include "helpers/ui/MessageBoxes.h"
#include "settings/AppConfig.h"
#include "settings/Theme.h"
#include "language/Bundle.h"

#include <nlohmann/json.hpp>
#include <wx/apptrait.h>
#include <wx/dialog.h>
#include <wx/dir.h>
#include <wx/timer.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/socket.h>
#include <wx/version.h>
#include <wx/xrc/xmlres.h>

#include <csignal>
#include <cstdlib>
#include <malloc.h>
#include <sys/socket.h>

#include <iostream>
#include <map>

namespace {

constexpr int kTraceServerId = 7535;

class SolvantaTraits : public wxGUIAppTraits {
public:
    wxLog* CreateLogTarget() override { return new wxLogStderr(nullptr, wxConvUTF8); }
};

void AddImageHandler(wxImageHandler* handler)
{
    // Start-up may run again in one process (the tests do): one of each.
    if (wxImage::FindHandler(handler->GetType()))
        delete handler;
    else
        wxImage::AddHandler(handler);
}

void CloseAfterSignal();

// Whether the signal was ignored when the program started; read once, so a
// start-up run again in one process (the tests do) sees what the first saw.
bool StartedIgnoring(int signal)
{
    static const auto ignoredAtStart = [] {
        std::map<int, bool> ignored;
        for (int s : {SIGINT, SIGHUP}) {
            struct sigaction current {};
            ignored[s] = sigaction(s, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
        }
        return ignored;
    }();
    const auto found = ignoredAtStart.find(signal);
    return found != ignoredAtStart.end() && found->second;
}

class CloseAfterSignalTimer : public wxTimer {
public:
    void Notify() override { CloseAfterSignal(); }
};

// Ends the event loop once the main window's teardown has run inside it.
// The toolkit ends the loop itself when its last top-level window goes; a
// window left hidden (a find bar's dialog) must not keep it going.
class EndLoopWhenWindowGone : public wxTimer {
public:
    void Notify() override
    {
        auto* app = static_cast<SolvantaApp*>(wxApp::GetInstance());
        if (app && app->GetMainFrame())
            return;
        Stop();
        if (wxTheApp)
            wxTheApp->ExitMainLoop();
    }
};

// The window goes without questions once no modal box runs over it: the
// window would be freed under the box's caller. Every open box is
// cancelled, ours and the toolkit's own (a message box, a chooser, the
// print dialog), a box under a box once the one over it has returned, and
// none opens any more; the window goes once each has returned to its
// caller. The window is destroyed while the event loop still runs: its
// teardown (worker threads, run tabs, the log file) needs the toolkit
// whole, and the loop ends only once it is done.
void CloseAfterSignal()
{
    RefuseModalBoxes(true);
    CancelOpenModalBoxes();
    CancelNativeDialogs();
    if (CountOpenModalBoxes() > 0) {
        static CloseAfterSignalTimer* retry = new CloseAfterSignalTimer; // lives as long as the program
        retry->StartOnce(100);
        return;
    }
    // Whatever must be kept of the window's state is taken here, before it
    // goes.
    auto* app = static_cast<SolvantaApp*>(wxApp::GetInstance());
    if (MainFrame* frame = app ? app->GetMainFrame() : nullptr)
        frame->Destroy(); // freed at the loop's next idle time; its teardown waits for its worker threads
    static EndLoopWhenWindowGone* end = new EndLoopWhenWindowGone; // lives as long as the program
    end->Start(50);
    // No idle time may come while nothing happens: wake the loop.
    wxWakeUpIdle();
}

// The close after a signal asks nothing: what was typed is kept first.
void KeepUnsavedText()
{
    auto* app = static_cast<SolvantaApp*>(wxApp::GetInstance());
    if (MainFrame* frame = app ? app->GetMainFrame() : nullptr)
        frame->WriteRecoveryFiles();
}

// Called from the event loop, not inside the signal: the toolkit's own
// handler only notes the signal and wakes the loop through a pipe. Every
// process this session's runs started ends before the program does (also
// those a runner left behind when it ended), and nothing is cut off in the
// middle of a write.
void EndOnSignal(int signal)
{
    // Nothing asks from here on, not even a failing write of the kept text.
    RefuseModalBoxes(true);
    KeepUnsavedText();
    std::cout << "Ending on signal " << signal << std::endl;
    EndAllRuns();
    CloseAfterSignal();
}

} // namespace

wxBEGIN_EVENT_TABLE(SolvantaApp, wxApp)
    EVT_SOCKET(wxID_ANY, SolvantaApp::OnSocketEvent)
wxEND_EVENT_TABLE()

SolvantaApp::SolvantaApp() = default;

SolvantaApp::~SolvantaApp()
{
    m_mainFrame = nullptr; // the toolkit destroys its top-level windows
    CloseTraceServer();
    m_traceConnections.reset();
    m_startFile.clear();
    m_locale.reset();
}

MainFrame* SolvantaApp::GetMainFrame() const
{
    return static_cast<MainFrame*>(m_mainFrame.get());
}

void SolvantaApp::SetMainFrame(MainFrame* frame)
{
    m_mainFrame = frame;
}

wxAppTraits* SolvantaApp::CreateTraits()
{
    return new SolvantaTraits;
}

void SolvantaApp::OnInitCmdLine(wxCmdLineParser& parser)
{
    static const wxCmdLineEntryDesc desc[] = {
        {wxCMD_LINE_PARAM, nullptr, nullptr, "", wxCMD_LINE_VAL_STRING,
         wxCMD_LINE_PARAM_OPTIONAL | wxCMD_LINE_PARAM_MULTIPLE},
        {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0}};
    parser.SetDesc(desc);
    parser.SetSwitchChars("-");
}

bool SolvantaApp::OnCmdLineParsed(wxCmdLineParser& parser)
{
    if (parser.GetParamCount() > 0)
        m_startFile = parser.GetParam(0);
    return true;
}

void SolvantaApp::InitLanguage()
{
    m_language = ReadUiLanguage();
    m_locale.reset(); // a second start-up in one process replaces the first locale
    m_locale = std::make_unique<wxLocale>();
    {
        // English needs no translation: a missing English C locale is no news.
        // For the other languages the warning goes to standard error.
        std::unique_ptr<wxLogNull> quiet(m_language == wxLANGUAGE_ENGLISH ? new wxLogNull : nullptr);
        m_locale->Init(m_language, wxLOCALE_LOAD_DEFAULT);
    }
    wxLocale::AddCatalogLookupPathPrefix(GetResourcesFolder() + wxFileName::GetPathSeparator() + "locale");
    if (!m_locale->AddCatalog("solvanta") && m_language != wxLANGUAGE_ENGLISH) {
        const wxString description = wxLocale::GetLanguageName(m_language);
        const wxString message = _("Couldn't find/load the 'solvanta' catalog for locale") + " '" +
                                 (description.empty() ? _("unknown") : description) + "'.";
        wxLogError("%s", message);
    }
    m_locale->AddCatalog("std");
}

bool SolvantaApp::LoadLayoutFiles()
{
    // Every layout under "rc" of the working folder; a missing folder is fine,
    // a file that fails to load ends start-up.
    const wxString rc = wxFileName::GetCwd() + "/rc";
    if (!wxFileName::DirExists(rc))
        return true;
    wxArrayString files;
    wxDir::GetAllFiles(rc, &files, "*.xrc", wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    for (const wxString& file : files) {
        if (!wxXmlResource::Get()->Load(file)) {
            std::cerr << "Cannot load the layout file " << ToUtf8(file) << std::endl;
            return false;
        }
    }
    return true;
}

void SolvantaApp::WarmRegistries()
{
    // Every bundle and built-in theme is read before the first editor opens.
    for (const wxString& name : GetLanguageNames())
        Bundle::GetBundle(name);
    for (const wxString& name : GetBuiltinThemeNames())
        GetTheme(name);
}

bool SolvantaApp::Initialize(int& argc, wxChar** argv)
{
    // GTK's overlay scrollbars fade out on a timer that can outlive a
    // scrolled list or text destroyed just after it scrolled; the timer then
    // reads the freed widget and the program dies seconds later. Classic
    // scrollbars have no such timer. A user's own setting is kept.
    setenv("GTK_OVERLAY_SCROLLING", "0", 0);
    // A run's big pieces (a report's failure message of many megabytes) are
    // held for a moment and freed. By default the allocator raises its
    // threshold for giving a block a mapping of its own to the largest block
    // freed so far, so whether such a piece goes back to the system when
    // freed, or stays in a heap, would depend on what ran before. A fixed
    // threshold gives every block of 8 MiB or more back at once; smaller
    // ones stay in the heaps, where the tab's close trims them.
    mallopt(M_MMAP_THRESHOLD, 8 * 1024 * 1024);
    if (!wxApp::Initialize(argc, argv))
        return false;
    // The toolkit picks its file-name conversion from the locale; names on
    // disk are taken by their bytes whatever it is.
    UseExactFileNames();
    return true;
}

bool SolvantaApp::OnInit()
{
    m_mainFrame = nullptr;
    // A start-up run again in one process (the tests do) asks again.
    RefuseModalBoxes(false);
    wxSocketBase::Initialize();
    if (!wxApp::OnInit())
        return false;

    InitLanguage();

    AddImageHandler(new wxXPMHandler);
    AddImageHandler(new wxGIFHandler);
    AddImageHandler(new wxPNGHandler);

    InitLayoutHandlers();
    if (!LoadLayoutFiles())
        return false;

    WarmRegistries();

    std::cout << "wxWidgets: " << wxMAJOR_VERSION << "." << wxMINOR_VERSION << "." << wxRELEASE_NUMBER
              << "\n";

    MainFrame* frame = new MainFrame(::GetAppName()); // not wxApp::GetAppName
    m_mainFrame = frame;
    // A logout, a closed terminal or a kill ends the program as Exit does
    // its runs: no runner or browser outlives it.
    // A hang-up or an interrupt the program was started to ignore (nohup,
    // a background job of a script) stays ignored, as it does for any
    // program; a SIGTERM always ends it.
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        if (signal == SIGTERM || !StartedIgnoring(signal))
            SetSignalHandler(signal, EndOnSignal);
    frame->SetThemeName("Classic");
    frame->Show(true);
    SetTopWindow(frame);

    CreateResultsDatabase();
    // Result files left by sessions that ended without freeing their runs
    // (a crash); another running instance's are kept.
    RemoveResultsOfEndedSessions(GetTempFolderPath());

    std::cout << "\nStart file: " << ToUtf8(m_startFile) << std::endl;

    // Without a port test runs report nothing back; start-up goes on.
    StartTraceServer();

    AppConfig config;
    const wxString configPath = GetConfigFilePath();
    wxLogMessage("%s", "[INFO] Loading Solvanta configuration from " + configPath);
    config.Load();
    std::cout << "Open Solvanta Config: " << ToUtf8(configPath) << std::endl;

    frame->SetThemeName(config.theme.empty() ? wxString("Classic") : FromUtf8(config.theme));

    bool projectOpened = false;
    try {
        if (!m_startFile.empty() && wxFileName::FileExists(m_startFile)) {
            wxLogMessage("%s", "[INFO] Loading staring project: " + m_startFile);
            frame->OpenProject(m_startFile);
            projectOpened = frame->GetProject() != nullptr; // a file that is no project is refused
        } else if (config.openLastProjectOnStartup && !config.lastProject.empty()) {
            std::cout << "Open Last Project: " << ToUtf8(config.lastProject) << std::endl;
            wxLogMessage("%s", "[INFO] Loading the last project: " + config.lastProject);
            if (wxFileName::FileExists(config.lastProject)) {
                frame->OpenProject(config.lastProject);
                projectOpened = frame->GetProject() != nullptr;
            }
        }
    } catch (const std::exception& e) {
        // Start-up goes on as if no project had been opened.
        wxLogMessage("%s", wxString("[INFO] Opening the project failed: ") + wxString::FromUTF8(e.what()));
        projectOpened = false;
    }
    if (config.showTipAtStartup) {
        TipDialog tips(frame);
        tips.Centre(wxBOTH);
        tips.EnableCloseButton(true);
        tips.ShowModal();
    }
    if (config.checkUpdatesAtStartup)
        frame->CheckForUpdate();
    // Text kept when the last session was ended by a signal, once the
    // window is up.
    frame->CallAfter([frame] { frame->OfferRecoveredTexts(); });

    // Tabs reopened from the last session stay in view: the start page
    // would hide the selected one until another file is opened.
    if (!config.alwaysShowStartPage) {
        if (!projectOpened)
            frame->ShowStartPage();
    } else if (!frame->GetCurrentEditor()) {
        frame->ShowStartPage();
        if (projectOpened)
            frame->ShowPane("project_pane", true);
    }
    return true;
}

void SolvantaApp::OnEventLoopEnter(wxEventLoopBase* loop)
{
    wxApp::OnEventLoopEnter(loop);
    MainFrame* frame = GetMainFrame();
    if (frame && frame->InitFileWatcher())
        frame->StartWatchingProject();
}

int SolvantaApp::OnExit()
{
    std::cout << "About to Exit" << std::flush;
    // The loop ended with the window still there: it goes now, while the
    // toolkit is whole, not in the toolkit's clean-up, which frees the log
    // target the window would free again.
    if (MainFrame* frame = GetMainFrame())
        delete frame;
    // A run that ended with a long output may still be gone through: its
    // worker must be done before the application it posts to goes.
    ExecutionProcess::WaitForEndWorkers();
    BackgroundTask::WaitForLeftWorkers();
    // What a worker started after the window's end ended the runs.
    EndAllRuns();
    return 0;
}

void SolvantaApp::CloseTraceServer()
{
    if (m_traceConnections)
        m_traceConnections->CloseAll();
    if (!m_socketServer)
        return;
    m_socketServer->Destroy();
    m_socketServer = nullptr;
}

bool SolvantaApp::startTraceSocketServer()
{
    // Loopback only: on every address, any host of the network could drive
    // the IDE (open files, stop runs).
    wxIPV4address address;
    address.Hostname("127.0.0.1");
    address.Service(static_cast<unsigned short>(m_tracePort));

    // Address reuse lets a restarted program take its port back while the
    // connections it closed linger; a port another socket listens on is
    // still refused.
    auto* server = new wxSocketServer(address, wxSOCKET_WAITALL_READ | wxSOCKET_REUSEADDR);
    if (m_socketServer)
        m_socketServer->Destroy();
    m_socketServer = server;
    server->SetEventHandler(*this, kTraceServerId);
    server->SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_CONNECTION_FLAG | wxSOCKET_LOST_FLAG);
    server->Notify(true);

    if (!server->IsOk()) {
        const wxString text = wxString::Format("[Warn] Cannot bind listening socket: %d", m_tracePort);
        std::cout << ToUtf8(text) << "\n";
        wxLogMessage("%s", text);
        return false;
    }
    // The toolkit listens with a backlog of 5; a parallel run opens more.
    ::listen(server->GetSocket(), SOMAXCONN);
    return true;
}

bool SolvantaApp::StartTraceServer()
{
    return StartTraceServerOn(m_firstTracePort, m_lastTracePort);
}

void SolvantaApp::SetTracePortRange(int firstPort, int lastPort)
{
    m_firstTracePort = firstPort;
    m_lastTracePort = lastPort;
}

bool SolvantaApp::StartTraceServerOn(int firstPort, int lastPort)
{
    // A second start-up in one process (the tests do that) begins afresh.
    CloseTraceServer();
    m_tracePort = firstPort;
    // Port 0 would listen wherever the system likes, which no test process
    // could be told in advance; beyond 65535 the number wraps.
    const bool realRange = firstPort >= 1 && lastPort <= 65535 && firstPort <= lastPort;
    if (!realRange) {
        const wxString text = wxString::Format("[Warn] Cannot bind listening socket: no port in %d..%d", firstPort, lastPort);
        std::cout << ToUtf8(text) << "\n";
        wxLogMessage("%s", text);
    }
    bool listening = realRange && startTraceSocketServer();
    for (int retries = 0; realRange && !listening && retries < lastPort - firstPort; ++retries) {
        std::cout << "First try of socket failed, try again " << std::endl;
        ++m_tracePort;
        listening = startTraceSocketServer();
    }
    if (!listening) {
        wxLogMessage("%s", "[WARN] Socket failed to start!!!");
        CloseTraceServer();
        // A port file or a window's port of an earlier start would send
        // test processes to a port that is not ours.
        RemovePortFile();
        if (MainFrame* frame = GetMainFrame())
            frame->SetTraceSocketPort(0);
        return false;
    }
    std::cout << "Socket started on port " << m_tracePort << std::endl;
    if (MainFrame* frame = GetMainFrame())
        frame->SetTraceSocketPort(m_tracePort);
    std::cout << "\n\n-----------------\n[INFO] Socket Server Started: " << 1 << "\n---------------" << std::endl;
    WritePortFile(m_tracePort);
    return true;
}

void SolvantaApp::OnSocketEvent(wxSocketEvent& event)
{
    // An event of a server closed meanwhile has nothing left to do.
    if (!m_socketServer || event.GetSocket() != m_socketServer)
        return;
    switch (event.GetSocketEvent()) {
    case wxSOCKET_INPUT:
        wxLogError("%s", "Unexpected wxSOCKET_INPUT in wxSocketServer");
        break;
    case wxSOCKET_OUTPUT:
        wxLogError("%s", "Unexpected wxSOCKET_OUTPUT in wxSocketServer");
        break;
    case wxSOCKET_LOST:
        wxLogError("%s", "Unexpected wxSOCKET_LOST in wxSocketServer");
        break;
    case wxSOCKET_CONNECTION:
        AcceptTraceConnections();
        break;
    default:
        break;
    }
}

void SolvantaApp::AcceptTraceConnections()
{
    if (!m_socketServer->IsOk())
        return;
    // Made here, not with the application object: its timer needs the
    // toolkit running.
    if (!m_traceConnections)
        m_traceConnections = std::make_unique<TraceConnections>(
            [this](const wxString& type, const wxString& payload) { HandOver(type, payload); });
    m_traceConnections->AcceptPending(m_socketServer->GetSocket());
    // The toolkit's own accept turns its connection notice back on; taking
    // the connections past it leaves that to a read of nothing.
    char none = 0;
    m_socketServer->Read(&none, 0);
    m_traceConnections->ReadAccepted();
}

size_t SolvantaApp::GetOpenTraceConnections() const
{
    return m_traceConnections ? m_traceConnections->OpenCount() : 0;
}

void SolvantaApp::HandOver(const wxString& type, const wxString& payload)
{
    MainFrame* frame = GetMainFrame();
    if (frame && !frame->IsBeingDeleted())
        frame->OnExecutionMessage(type, payload);
}

// Kept whole under its own name, so that crash traces show it: an optimised
// build would move its catch clauses into an unnamed cold part.
[[gnu::cold, gnu::noinline]] bool SolvantaApp::OnExceptionInMainLoop()
{
    if (m_mainFrame)
        wxLogMessage("%s", "[OnExceptionInMainLoop] TODO");
    try {
        throw;
    } catch (const nlohmann::json::parse_error&) {
        // A malformed document in one handler must not end test progress
        // until the next start: the trace server stays, the loop goes on.
        PrintStackTrace(stderr);
        return true;
    } catch (const std::exception& e) {
        CloseTraceServer();
        const wxString tracePath = GetCrashTraceFilePath();
        std::cout << "Crash Log file: " << ToUtf8(tracePath) << std::endl;
        FILE* trace = OpenDiagnosticFile(tracePath, "w");
        PrintStackTrace(trace ? trace : stderr);
        if (trace)
            std::fclose(trace);
        const wxString message = FromUtf8(e.what());
        AppendCrashLog(message);
        ShowErrorMessage(nullptr, message, "Unexpected Error");
        return false;
    } catch (...) {
        // Left to the toolkit, which ends the program.
    }
    return wxApp::OnExceptionInMainLoop();
}

void SolvantaApp::OnUnhandledException()
{
    wxLogMessage("%s", "[OnUnhandledException] TODO");
    CloseTraceServer();
}

void SolvantaApp::OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                                  const wxChar* msg)
{
    // The log itself may assert: one report at a time.
    static bool reporting = false;
    if (reporting)
        return;
    reporting = true;
    const wxString text = wxString::Format("[ASSERT] %s(%d): %s: %s %s", wxString(file), line, wxString(func),
                                           wxString(cond), wxString(msg));
    std::cerr << ToUtf8(text) << std::endl;
    wxLogMessage("%s", text);
    reporting = false;
}
