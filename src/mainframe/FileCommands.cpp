// File menu commands, closing and exit.
// Commands whose work is not built yet stay empty; their items are disabled
// (DisablePendingCommands) until it is.
#include "MainFrame.h"

#include "helpers/FileKinds.h"
#include "helpers/Utf8.h"

#include <wx/aui/auibook.h>
#include <wx/filedlg.h>
#include <wx/filename.h>

#include <iostream>

void MainFrame::OnNewProject(wxCommandEvent&) {}
void MainFrame::OnNewFile(wxCommandEvent&) {}
void MainFrame::OnOpenProject(wxCommandEvent&) {}

void MainFrame::OnOpenFile(wxCommandEvent&)
{
    wxFileDialog dialog(this, _("Choose a file to open"), wxEmptyString, wxEmptyString,
                        _("Ruby files (*.rb;*.rbw)|*.rb;*.rbw|Python files (*.py)|*.py|*.feature|*.js"), wxFD_OPEN,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxString path = NormalizeFilePath(dialog.GetPath());
    if (IsFileOpen(path)) {
        SelectEditorByFilePath(path);
        return;
    }
    if (!m_editorNotebook)
        return;
    // A quiet open: the tab is added behind the current one, and the file
    // joins no recent-files list.
    auto* editor = new ScriptEditor(m_editorNotebook);
    editor->LoadFile(path);
    m_editorNotebook->AddPage(editor, wxFileName(path).GetFullName(), false);
}

void MainFrame::OnSaveFile(wxCommandEvent&)
{
    ScriptEditor* editor = GetCurrentEditor();
    if (!editor)
        return;
    const wxString path = editor->GetFilePath();
    if (path.empty()) {
        std::cerr << "Failed to save file: " << std::endl;
        return;
    }
    if (path == "Untitled.txt") {
        std::cerr << "OnSaveAs not implemented" << std::endl;
        return;
    }
    // A failed save has said why in a warning; "saved OK" would be untrue.
    if (editor->SaveFile())
        SetStatusText("File: " + path + " saved OK", 0);
}

void MainFrame::OnSaveAll(wxCommandEvent&)
{
    for (ScriptEditor* editor : GetEditors()) {
        const wxString path = editor->GetFilePath();
        if (path.empty())
            continue;
        if (!wxFileName::FileExists(path))
            editor->SaveFile(true); // deleted on disk: written again, changed or not
        else if (editor->HasUnsavedChanges())
            editor->Save();
    }
}
void MainFrame::OnSaveProject(wxCommandEvent&) {}
void MainFrame::OnCloseProject(wxCommandEvent&) {}
void MainFrame::OnPrintPreview(wxCommandEvent&) {}
void MainFrame::OnPrint(wxCommandEvent&) {}

void MainFrame::OnExit(wxCommandEvent&)
{
    // Exit ends in the same close request as the window's close box.
    Close();
}

void MainFrame::OnClose(wxCloseEvent& event)
{
    // The frame's own handling destroys the window.
    event.Skip();
}
