// Tools menu commands and the toolbar's project, library and browser tools.
// Commands whose work is not built yet stay empty; their items are disabled
// (DisablePendingCommands) until it is.
#include "MainFrame.h"
#include "executors/TestExecutor.h"
#include "helpers/files/FileKinds.h"
#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/ui/MessageBoxes.h"
#include "language/Bundle.h"
#include "views/panes/ProjectPanel.h"
#include "views/dialogs/ProjectPreferencesDialog.h"
#include "views/editor/ScriptEditor.h"
#include "views/dialogs/SettingsDialog.h"
#include "views/panes/SourceControlPanel.h"

#include <wx/treectrl.h>

namespace {

// The UI language is read at the next start; the running program keeps its own.
void SaveUiLanguage(wxWindow* parent, const char* code)
{
    wxString error;
    if (!WriteFileAtomically(GetLocaleFilePath(), code, 0666, &error)) {
        ShowWarningMessage(parent, wxString::Format(_("The language could not be saved: %s"), error),
                           _("Change Language"));
        return;
    }
    ShowInformationMessage(parent, _("The language change will take effect at next startup."), _("Change Language"));
}

} // namespace

// Open editors keep the bundle they hold (now retired, still alive); editors
// set up afterwards get the bundles read anew.
void MainFrame::OnReloadBundles(wxCommandEvent&)
{
    BundleRegistry::Retire();
    for (const wxString& name : GetLanguageNames())
        Bundle::GetBundle(name);
}

void MainFrame::OnKillBrowserDriverProcesses(wxCommandEvent&)
{
    KillChromeDriver();
}

void MainFrame::OnConvertLineEndings(wxCommandEvent&)
{
    if (ScriptEditor* editor = GetCurrentEditor())
        editor->ConvertEOLs(editor->GetEOLMode());
}

void MainFrame::OnLanguageEnglish(wxCommandEvent&)
{
    SaveUiLanguage(this, "en");
}

void MainFrame::OnLanguageChineseTraditional(wxCommandEvent&)
{
    SaveUiLanguage(this, "zh_TW");
}

void MainFrame::OnLanguageChineseSimplified(wxCommandEvent&)
{
    SaveUiLanguage(this, "zh_CN");
}

void MainFrame::OnLanguageJapanese(wxCommandEvent&)
{
    SaveUiLanguage(this, "jp");
}

void MainFrame::OnRefreshProject(wxCommandEvent&)
{
    if (!m_project || !m_projectPanel)
        return;
    m_projectPanel->LoadProjectTree(m_project.get());
    if (m_sourceControlPanel) {
        // A repository the library cannot read must not stop the refresh.
        try {
            m_sourceControlPanel->RefreshStatus();
        } catch (...) {
        }
    }
    m_projectPanel->GetTree()->SetFocus();
}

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
    // The dialog shows the project file as it is now.
    FollowProjectFileChange();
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
