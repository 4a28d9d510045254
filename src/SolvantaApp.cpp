#include "SolvantaApp.h"

#include "MainFrame.h"
#include "helpers/AppInfo.h"
#include "helpers/FileKinds.h"
#include "language/Bundle.h"
#include "settings/Theme.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/version.h>
#include <wx/xrc/xmlres.h>

#include <iostream>

SolvantaApp::SolvantaApp() = default;

SolvantaApp::~SolvantaApp()
{
    m_mainFrame = nullptr; // the toolkit destroys its top-level windows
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

bool SolvantaApp::LoadLayoutFiles()
{
    // Every layout under "rc" of the working folder; a missing folder is fine,
    // a file that fails to load ends start-up.
    const wxString rc = wxFileName::GetCwd() + "/rc";
    if (!wxFileName::DirExists(rc))
        return true;
    wxArrayString files;
    wxDir::GetAllFiles(rc, &files, "*.xrc", wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    for (const wxString& f : files)
        if (!wxXmlResource::Get()->Load(f))
            return false;
    return true;
}

bool SolvantaApp::OnInit()
{
    m_mainFrame = nullptr;
    if (!wxApp::OnInit())
        return false;

    wxImage::AddHandler(new wxXPMHandler);
    wxImage::AddHandler(new wxGIFHandler);
    wxImage::AddHandler(new wxPNGHandler);

    wxXmlResource::Get()->InitAllHandlers();
    if (!LoadLayoutFiles())
        return false;

    std::cout << "wxWidgets: " << wxMAJOR_VERSION << "." << wxMINOR_VERSION << "."
              << wxRELEASE_NUMBER << "\n";

    // Bundles and theme files are parsed before the window shows, not on
    // the first editor's paint.
    for (const wxString& name : GetLanguageNames())
        Bundle::GetBundle(name);
    for (const wxString& name : GetBuiltinThemeNames())
        GetTheme(name);

    m_mainFrame = new MainFrame(::GetAppName()); // not wxApp::GetAppName
    m_mainFrame->SetThemeName("Classic");
    m_mainFrame->Show(true);
    SetTopWindow(m_mainFrame);

    std::cout << "\nStart file: " << m_startFile.utf8_str() << std::endl;
    return true;
}

int SolvantaApp::OnExit()
{
    std::cout << "About to Exit" << std::flush;
    return 0;
}
