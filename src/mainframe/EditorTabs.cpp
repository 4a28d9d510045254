// The editor notebook's tabs.
// Page events stay empty until the editor tabs are built.
#include "MainFrame.h"

#include "views/ScriptEditor.h"

#include <wx/aui/auibook.h>
#include <wx/filename.h>

void MainFrame::OnEditorPageChanged(wxAuiNotebookEvent&) {}
void MainFrame::OnEditorPageChanging(wxAuiNotebookEvent&) {}
void MainFrame::OnEditorPageClose(wxAuiNotebookEvent&) {}

bool MainFrame::IsFileOpen(const wxString& path)
{
    return FindScriptEditor(path) != nullptr;
}

ScriptEditor* MainFrame::SelectEditorByFilePath(const wxString& path)
{
    ScriptEditor* editor = FindScriptEditor(path);
    if (editor)
        m_editorNotebook->SetSelection(m_editorNotebook->GetPageIndex(editor));
    return editor;
}

ScriptEditor* MainFrame::OpenFileInEditor(const wxString& path, bool openWhenMissing)
{
    if (!m_editorNotebook || path.empty() || (!openWhenMissing && !wxFileName::FileExists(path)))
        return nullptr;
    auto* editor = new ScriptEditor(m_editorNotebook);
    m_editorNotebook->AddPage(editor, wxFileName(path).GetFullName(), true);
    editor->LoadFile(path);
    return editor;
}
