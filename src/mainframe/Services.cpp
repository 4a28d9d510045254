// What the panes, dialogs and runs ask of the main window.
#include "MainFrame.h"

#include "helpers/IOUtils.h"
#include "helpers/Utf8.h"
#include "models/Project.h"
#include "views/MyStatusBar.h"
#include "views/ProjectPanel.h"
#include "views/ScriptEditor.h"

#include <wx/aui/auibook.h>
#include <wx/filename.h>

#include <iostream>

bool MainFrame::OpenFileAtLine(const wxString& path, int line)
{
    ScriptEditor* editor = IsFileOpen(path) ? SelectEditorByFilePath(path) : OpenFileInEditor(path, false);
    if (!editor)
        return false;
    if (line > 0) {
        editor->GotoLine(line - 1);
        editor->EnsureCaretVisible();
    }
    return true;
}

void MainFrame::PrintLine(const wxString& text)
{
    std::cout << ToUtf8(text) << std::endl;
}

ProjectEnvironment MainFrame::GetSelectedEnvironment() const
{
    // The toolbar's environment choice comes with the project environments;
    // until one is chosen every run targets the default one.
    ProjectEnvironment environment;
    environment.name = "Test";
    return environment;
}

wxString MainFrame::GetBaseUrl()
{
    return m_project ? GetSelectedEnvironment().baseUrl : wxString();
}

wxString MainFrame::GetTestExecutionPath()
{
    return m_config ? m_config->testExecutionPath : wxString();
}

wxWindow* MainFrame::GetCurrentEditor()
{
    // Every page of the editor notebook is an editor.
    return m_editorNotebook ? m_editorNotebook->GetCurrentPage() : nullptr;
}

void MainFrame::QueueFileChangeNotification(const FileChangeNotification& notification)
{
    m_changeQueue.push_back(notification);
}

void MainFrame::ClearEditorInfo()
{
    if (m_statusBar)
        m_statusBar->ClearEditorInfo();
}

EditorErrorMarks* MainFrame::FindEditorByFilePath(const wxString&)
{
    // No editor notebook yet, so no file is shown in an editor tab.
    return nullptr;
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

bool MainFrame::CreateFileAndOpen(const wxString& path, const wxString& text)
{
    if (path.empty())
        return false;
    WriteStringToFile(path, text);
    // The editor tab comes with the editor notebook; the tree shows the file
    // as soon as the pane exists.
    if (m_projectPanel)
        m_projectPanel->AddFileNode(path, false);
    return true;
}
