// Tools menu commands and the toolbar's project, library and browser tools.
// Commands whose work is not built yet stay empty; their items are disabled
// (DisablePendingCommands) until it is.
#include "MainFrame.h"
#include "views/ProjectPreferencesDialog.h"
#include "views/SettingsDialog.h"

void MainFrame::OnReloadBundles(wxCommandEvent&) {}
void MainFrame::OnKillBrowserDriverProcesses(wxCommandEvent&) {}
void MainFrame::OnConvertLineEndings(wxCommandEvent&) {}
void MainFrame::OnLanguageEnglish(wxCommandEvent&) {}
void MainFrame::OnLanguageChineseTraditional(wxCommandEvent&) {}
void MainFrame::OnLanguageChineseSimplified(wxCommandEvent&) {}
void MainFrame::OnLanguageJapanese(wxCommandEvent&) {}
void MainFrame::OnRefreshProject(wxCommandEvent&) {}

// The check tool shows the script library while it is checked.
void MainFrame::OnLibraryTool(wxCommandEvent& event)
{
    ShowLibraryPane(event.GetInt() > 0);
}

// The browser tools form one radio group; the choice goes to test processes
// through the child-process environment.
void MainFrame::OnBrowserChrome(wxCommandEvent&)
{
    m_browser = "chrome";
}

void MainFrame::OnBrowserFirefox(wxCommandEvent&)
{
    m_browser = "firefox";
}

void MainFrame::OnBrowserSafari(wxCommandEvent&)
{
    m_browser = "safari";
}

void MainFrame::OnBrowserEdge(wxCommandEvent&)
{
    m_browser = "edge";
}

void MainFrame::OnProjectPreferences(wxCommandEvent&)
{
    if (!m_project)
        return;
    ProjectPreferencesDialog dialog(this);
    dialog.Centre(wxBOTH);
    dialog.ShowModal();
}

void MainFrame::OnSettings(wxCommandEvent&)
{
    SettingsDialog dialog(this);
    dialog.SetTitle(_("Solvanta Settings"));
    dialog.Centre(wxBOTH);
    dialog.ShowModal();
}
