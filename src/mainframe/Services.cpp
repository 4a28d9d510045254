// What the panes, dialogs and runs ask of the main window.
#include "MainFrame.h"

#include "helpers/files/IOUtils.h"
#include "helpers/files/UserFileWrite.h"
#include "helpers/text/Utf8.h"
#include "models/NewFileContent.h"
#include "models/Project.h"
#include "views/editor/MyStatusBar.h"
#include "views/panes/ProjectPanel.h"
#include "views/panes/RequirementPanel.h"

#include <wx/aui/auibook.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <iostream>

void MainFrame::PrintLine(const wxString& text)
{
    std::cout << ToUtf8(text) << std::endl;
}

void MainFrame::QueueFileChangeNotification(const FileChangeNotification& notification)
{
    m_changeQueue.Push(notification);
}

void MainFrame::ClearEditorInfo()
{
    if (m_statusBar)
        m_statusBar->ClearEditorInfo();
}

wxArrayString MainFrame::GetRecentFiles()
{
    return m_recentFiles;
}

void MainFrame::SetMainStatusText(const wxString& text)
{
    SetStatusText(text, 0);
}

wxString MainFrame::GetProjectFolder()
{
    return m_project ? m_project->GetProjectDir() : wxString();
}

wxString MainFrame::FindTestCaseLocation(const wxString& name)
{
    if (!m_project)
        return wxString();
    // find(), not operator[]: looking a name up must not add it.
    auto it = m_project->testCases.find(name);
    return it == m_project->testCases.end() ? wxString() : it->second;
}

bool MainFrame::CreateFileAndOpen(const wxString& path, const wxString& text, wxString* error)
{
    if (path.empty())
        return false;
    // A new file, through the user-file road: never over one that is there,
    // only inside the open project. One that could not be written is not
    // opened as if it had been.
    wxString why;
    if (!WriteNewProjectFile(path, text, m_project ? m_project->GetProjectDir() : wxString(), &why)) {
        wxLogError("%s", why);
        if (error)
            *error = why;
        return false;
    }
    ScriptEditor* editor = IsFileOpen(path) ? SelectEditorByFilePath(path) : OpenFileInEditor(path);
    // The editor shows what was just written, as after a save: the notice
    // of this write must not load it again (the debugging test's would,
    // losing its caret).
    if (editor)
        editor->SetExternalChangeGuard(true);
    if (m_projectPanel)
        m_projectPanel->AddFileNode(path, false);
    // The new test's name is selected, ready to be typed over.
    if (editor && path.EndsWith("_spec.rb"))
        editor->SelectQuotedTextOnThirdLine();
    return true;
}

void MainFrame::AddFileToProjectTree(const wxString& path, bool highlight)
{
    if (m_projectPanel)
        m_projectPanel->AddFileNode(path, highlight);
}

void MainFrame::LoadRequirementStory(const wxString& trackerUrl, const wxString& issueKey)
{
    if (m_requirementPanel)
        m_requirementPanel->LoadStory(issueKey, trackerUrl);
}

int MainFrame::GetActiveNavToolId()
{
    static const std::pair<const char*, int> order[] = {
        {"project_pane", 3041}, {"find_pane", 3043}, {"todo_pane", 3044},
        {"source_control_pane", 3042}, {"requirement_pane", 3045},
    };
    for (const auto& [pane, id] : order)
        if (IsPaneShown(pane))
            return id;
    return -1;
}
