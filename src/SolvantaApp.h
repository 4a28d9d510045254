#pragma once
#include "executors/TraceWire.h"

#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/intl.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <memory>

class MainFrame;
class TraceConnections;
class wxSocketEvent;
class wxSocketServer;

// The application object: start-up, command line, crash handling and exit.
class SolvantaApp : public wxApp {
public:
    SolvantaApp();
    ~SolvantaApp() override;

    // Before the toolkit starts: settings of the toolkit itself.
    bool Initialize(int& argc, wxChar** argv) override;
    bool OnInit() override;
    // Every loop start, modal ones included: the file watcher needs a
    // running loop, so it is made on the first one with a project open.
    void OnEventLoopEnter(wxEventLoopBase* loop) override;
    int OnExit() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;
    void OnUnhandledException() override;
    // A toolkit assertion goes to the log and standard error, never to a
    // box whose Stop would end the program with every unsaved tab.
    void OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                         const wxChar* msg) override;
    bool OnExceptionInMainLoop() override;

    // The main window while it lives; null once the toolkit has destroyed it.
    MainFrame* GetMainFrame() const;
    // Puts another main window in place (tests record what reaches it).
    void SetMainFrame(MainFrame* frame);
    const wxString& GetStartFile() const { return m_startFile; }
    wxLanguage GetUiLanguage() const { return m_language; }
    wxSocketServer* GetSocketServer() const { return m_socketServer; }
    void SetSocketServer(wxSocketServer* server) { m_socketServer = server; }
    int GetTracePort() const { return m_tracePort; }

    // One attempt to listen on the trace port (127.0.0.1 only); true when
    // the server listens.
    bool startTraceSocketServer();
    // The start-up's procedure: the first free port of the trace range, the
    // main window told the port, the port file written. False when no port
    // could be had: then no port file is left behind.
    bool StartTraceServer();
    // The same on the ports first..last; false, listening nowhere, for a
    // range that holds no real port.
    bool StartTraceServerOn(int firstPort, int lastPort);
    // The range StartTraceServer tries: the product's own unless a test
    // binary, sharing the machine with programs that hold that range, gives
    // its start-ups ports of their own.
    void SetTracePortRange(int firstPort, int lastPort);
    // Socket events of the server: new connections are taken without waiting.
    void OnSocketEvent(wxSocketEvent& event);
    // Connections of running tests that are open now.
    size_t GetOpenTraceConnections() const;
    // Closes the server and its connections (the crash handling does it
    // first; a second start-up begins with it).
    void CloseTraceServer();

protected:
    // Messages logged while no log file is attached go to standard error,
    // never to a modal box that would stop start-up.
    wxAppTraits* CreateTraits() override;

private:
    void InitLanguage();
    bool LoadLayoutFiles();
    void WarmRegistries();
    void AcceptTraceConnections();
    void HandOver(const wxString& type, const wxString& payload);

    // Weak: the toolkit destroys the window, and messages may still arrive.
    wxWeakRef<wxWindow> m_mainFrame;
    std::unique_ptr<wxLocale> m_locale;
    wxLanguage m_language = wxLANGUAGE_ENGLISH;
    wxString m_startFile;
    wxSocketServer* m_socketServer = nullptr;
    int m_tracePort = kFirstTracePort;
    int m_firstTracePort = kFirstTracePort;
    int m_lastTracePort = kLastTracePort;
    // Kept, once made, for the life of the application: a handler of a
    // message may still be running when the server is closed.
    std::unique_ptr<TraceConnections> m_traceConnections;

    wxDECLARE_EVENT_TABLE();
};

wxDECLARE_APP(SolvantaApp);
