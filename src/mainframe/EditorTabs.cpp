// The editor notebook's tabs.
// Page events stay empty until the editor tabs are built.
#include "MainFrame.h"

#include <wx/aui/auibook.h>

void MainFrame::OnEditorPageChanged(wxAuiNotebookEvent&) {}
void MainFrame::OnEditorPageChanging(wxAuiNotebookEvent&) {}
void MainFrame::OnEditorPageClose(wxAuiNotebookEvent&) {}

// The smallest forms the project tree needs until the editor tabs arrive.
#include "views/ScriptEditor.h"

#include <wx/toolbar.h>

bool MainFrame::IsFileOpen(const wxString& path)
{
    if (!m_editorNotebook)
        return false;
    for (size_t i = 0; i < m_editorNotebook->GetPageCount(); ++i)
        if (auto* editor = dynamic_cast<ScriptEditor*>(m_editorNotebook->GetPage(i)))
            if (editor->GetFilePath() == path)
                return true;
    return false;
}

wxWindow* MainFrame::SelectEditorByFilePath(const wxString& path)
{
    if (!m_editorNotebook)
        return nullptr;
    for (size_t i = 0; i < m_editorNotebook->GetPageCount(); ++i)
        if (auto* editor = dynamic_cast<ScriptEditor*>(m_editorNotebook->GetPage(i)))
            if (editor->GetFilePath() == path) {
                m_editorNotebook->SetSelection(i);
                return editor;
            }
    return nullptr;
}

wxWindow* MainFrame::OpenFileInEditor(const wxString&, bool)
{
    return nullptr;
}

void MainFrame::CloseEditorsOfFile(const wxString& path)
{
    if (!m_editorNotebook)
        return;
    for (size_t i = m_editorNotebook->GetPageCount(); i-- > 0;)
        if (auto* editor = dynamic_cast<ScriptEditor*>(m_editorNotebook->GetPage(i)))
            if (editor->GetFilePath() == path)
                m_editorNotebook->DeletePage(i);
}

void MainFrame::EnableRunTools(bool enable)
{
    if (!m_mainToolBar)
        return;
    m_mainToolBar->EnableTool(3020, enable);
    m_mainToolBar->EnableTool(3021, enable);
}
