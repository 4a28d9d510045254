// What the panes, dialogs and runs ask of the main window.
#include "MainFrame.h"

#include "helpers/IOUtils.h"
#include "helpers/Utf8.h"
#include "models/Project.h"
#include "views/MyStatusBar.h"
#include "views/ProjectPanel.h"

#include <wx/aui/auibook.h>
#include <wx/filename.h>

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
