// The start page's actions: the page itself knows only its hooks.
#include "MainFrame.h"

#include "helpers/text/Utf8.h"
#include "settings/AppConfig.h"
#include "views/panes/StartPagePanel.h"

#include <wx/toolbar.h>

StartPagePanel* MainFrame::CreateStartPage()
{
    std::vector<wxString> recent;
    if (m_config)
        for (const std::string& path : m_config->recentProjects)
            recent.push_back(FromUtf8(path));

    StartPagePanel::Hooks hooks;
    hooks.newProject = [this] { ShowNewProjectDialog(); };
    hooks.newTest = [this] { ShowNewTestFileDialog(); };
    hooks.openSampleProject = [this](const wxString& path) { OpenProjectFromStartPage(path, false); };
    hooks.openRecentProject = [this](const wxString& path) { OpenProjectFromStartPage(path, true); };
    hooks.showScriptLibrary = [this] { ShowScriptLibraryFromStartPage(); };
    hooks.videoTutorials = [this] { ShowVideoTutorials(); };
    // Two tabs on one file would lose edits at save: an open one is selected.
    hooks.openFile = [this](const wxString& path) -> wxWindow* {
        return IsFileOpen(path) ? SelectEditorByFilePath(path) : OpenFileInEditor(path);
    };
    return new StartPagePanel(this, recent, std::move(hooks));
}

void MainFrame::OpenProjectFromStartPage(const wxString& path, bool recent)
{
    // Opening closes the open project with its tabs: their edits are offered
    // once, here, and the close below then asks nothing more.
    if (!ConfirmUnsavedEditors())
        return;
    if (m_project)
        CloseProject();
    if (recent)
        SwitchToProject(path);
    else
        OpenProject(path);
}

void MainFrame::ShowScriptLibraryFromStartPage()
{
    ShowLibraryPane(true);
    if (m_mainToolBar)
        m_mainToolBar->ToggleTool(3036, true);
}
