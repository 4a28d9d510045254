#pragma once
#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/intl.h>

#include <memory>

class MainFrame;
class wxSocketServer;

// The application object: start-up, command line, crash handling and exit.
class SolvantaApp : public wxApp {
public:
    SolvantaApp();
    ~SolvantaApp() override;

    bool OnInit() override;
    int OnExit() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;
    void OnUnhandledException() override;
    bool OnExceptionInMainLoop() override;

    MainFrame* GetMainFrame() const { return m_mainFrame; }
    const wxString& GetStartFile() const { return m_startFile; }
    wxLanguage GetUiLanguage() const { return m_language; }
    wxSocketServer* GetSocketServer() const { return m_socketServer; }
    void SetSocketServer(wxSocketServer* server) { m_socketServer = server; }
    int GetTracePort() const { return m_tracePort; }

protected:
    // Messages logged while no log file is attached go to standard error,
    // never to a modal box that would stop start-up.
    wxAppTraits* CreateTraits() override;

private:
    void InitLanguage();
    bool LoadLayoutFiles();
    void WarmRegistries();
    void CloseTraceServer();

    MainFrame* m_mainFrame = nullptr;
    std::unique_ptr<wxLocale> m_locale;
    wxLanguage m_language = wxLANGUAGE_ENGLISH;
    wxString m_startFile;
    wxSocketServer* m_socketServer = nullptr;
    int m_tracePort = 7535;
};

wxDECLARE_APP(SolvantaApp);
