#pragma once
#include <wx/app.h>
#include <wx/cmdline.h>

class MainFrame;

// The application object: start-up, command line and exit.
class SolvantaApp : public wxApp {
public:
    SolvantaApp();
    ~SolvantaApp() override;

    bool OnInit() override;
    int OnExit() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;

    MainFrame* GetMainFrame() const { return m_mainFrame; }
    const wxString& GetStartFile() const { return m_startFile; }

private:
    bool LoadLayoutFiles();

    MainFrame* m_mainFrame = nullptr;
    wxString m_startFile;
};

wxDECLARE_APP(SolvantaApp);
