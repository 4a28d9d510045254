#include "SolvantaApp.h"

#include "MainFrame.h"
#include "helpers/AppInfo.h"
#include "helpers/CrashLog.h"
#include "helpers/FileKinds.h"
#include "helpers/Folders.h"
#include "helpers/UiLanguage.h"
#include "helpers/Utf8.h"
#include "helpers/ui/MessageBoxes.h"
#include "settings/AppConfig.h"
#include "settings/Theme.h"
#include "language/Bundle.h"

#include <nlohmann/json.hpp>
#include <wx/apptrait.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/socket.h>
#include <wx/version.h>
#include <wx/xrc/xmlres.h>

#include <iostream>

namespace {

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

} // namespace

SolvantaApp::SolvantaApp() = default;

SolvantaApp::~SolvantaApp()
{
    m_mainFrame = nullptr; // the toolkit destroys its top-level windows
    CloseTraceServer();
    m_startFile.clear();
    m_locale.reset();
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

bool SolvantaApp::OnInit()
{
    m_mainFrame = nullptr;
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

    m_mainFrame = new MainFrame(::GetAppName()); // not wxApp::GetAppName
    m_mainFrame->SetThemeName("Classic");
    m_mainFrame->Show(true);
    SetTopWindow(m_mainFrame);

    std::cout << "\nStart file: " << ToUtf8(m_startFile) << std::endl;

    AppConfig config;
    const wxString configPath = GetConfigFilePath();
    wxLogMessage("%s", "[INFO] Loading Solvanta configuration from " + configPath);
    config.Load();
    std::cout << "Open Solvanta Config: " << ToUtf8(configPath) << std::endl;

    m_mainFrame->SetThemeName(config.theme.empty() ? wxString("Classic") : FromUtf8(config.theme));

    // Opening the last or given project comes with the project lifecycle;
    // until then no project is open after start-up.
    const bool projectOpened = m_mainFrame->GetProject() != nullptr;
    if (!config.alwaysShowStartPage) {
        if (!projectOpened)
            m_mainFrame->ShowStartPage();
    } else {
        m_mainFrame->ShowStartPage();
        if (projectOpened)
            m_mainFrame->ShowPane("project_pane", true);
    }
    return true;
}

int SolvantaApp::OnExit()
{
    std::cout << "About to Exit" << std::flush;
    return 0;
}

void SolvantaApp::CloseTraceServer()
{
    if (!m_socketServer)
        return;
    m_socketServer->Destroy();
    m_socketServer = nullptr;
}

bool SolvantaApp::OnExceptionInMainLoop()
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
