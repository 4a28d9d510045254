// The editor notebook's tabs: finding, opening, selecting and closing them,
// and the window title that follows the current one.
#include "MainFrame.h"

#include "Constants.h"
#include "helpers/app/AppInfo.h"
#include "helpers/values/EditorErrorMarks.h"
#include "helpers/files/FileKinds.h"
#include "helpers/files/IOUtils.h"
#include "helpers/files/UserFileWrite.h"
#include "helpers/text/Utf8.h"
#include "models/Workspace.h"
#include "views/controls/BookPages.h"
#include "views/editor/MyStatusBar.h"
#include "views/panes/ProjectPanel.h"

#include <wx/aui/auibook.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/weakref.h>

#include <iostream>
#include <set>

const std::set<int>& EnabledCommandIds();

namespace {

constexpr int kShowLineNumbersId = 2516;
constexpr int kHumanReadableFormatId = 2311;
constexpr int kRunTestFileTool = 3020;
constexpr int kRunTestCaseTool = 3021;

// The form tabs are looked up by; empty stays empty (it would otherwise
// become the working folder).
wxString LookupForm(const wxString& path)
{
    return path.empty() ? wxString() : NormalizeFilePath(path);
}

void CancelPopups(ScriptEditor* editor)
{
    // The completion list, the call tip and the editor's insert pop-ups.
    if (editor->AutoCompActive())
        editor->AutoCompCancel();
    if (editor->CallTipActive())
        editor->CallTipCancel();
    editor->clear_popup_windows_if_any();
}

} // namespace

ScriptEditor* MainFrame::GetCurrentEditor()
{
    if (!m_editorNotebook)
        return nullptr;
    // While pages are deleted (Close Project) an editor still paints and
    // asks for the current one: the selection may name a page gone already.
    return dynamic_cast<ScriptEditor*>(BookPageAt(m_editorNotebook, m_editorNotebook->GetSelection()));
}

std::vector<ScriptEditor*> MainFrame::GetEditors() const
{
    std::vector<ScriptEditor*> editors;
    if (!m_editorNotebook)
        return editors;
    for (size_t i = 0; i < m_editorNotebook->GetPageCount(); ++i)
        if (auto* editor = dynamic_cast<ScriptEditor*>(m_editorNotebook->GetPage(i)))
            editors.push_back(editor);
    return editors;
}

ScriptEditor* MainFrame::FindEditorByFilePath(const wxString& path)
{
    // The watcher asks once a file for thousands of files: with no tab open
    // the path's normal form is not worth making.
    const std::vector<ScriptEditor*> editors = GetEditors();
    if (editors.empty())
        return nullptr;
    const wxString wanted = LookupForm(path);
    if (wanted.empty())
        return nullptr;
    for (ScriptEditor* editor : editors)
        if (LookupForm(editor->GetFilePath()) == wanted)
            return editor;
    return nullptr;
}

EditorErrorMarks* MainFrame::FindEditorMarks(const wxString& path)
{
    // Null until the editor keeps failure marks of its own.
    return dynamic_cast<EditorErrorMarks*>(FindEditorByFilePath(path));
}

std::vector<wxString> MainFrame::GetOpenEditorPaths()
{
    std::vector<wxString> paths;
    for (ScriptEditor* editor : GetEditors())
        if (!editor->GetFilePath().empty())
            paths.push_back(editor->GetFilePath());
    return paths;
}

bool MainFrame::IsFileOpen(const wxString& path)
{
    return FindEditorByFilePath(path) != nullptr;
}

ScriptEditor* MainFrame::SelectEditorByFilePath(const wxString& path)
{
    HideStartPage();
    if (!m_editorNotebook || m_editorNotebook->GetPageCount() == 0)
        return nullptr;
    const wxString wanted = LookupForm(path);
    for (size_t i = 0; i < m_editorNotebook->GetPageCount(); ++i) {
        auto* editor = dynamic_cast<ScriptEditor*>(m_editorNotebook->GetPage(i));
        if (!editor)
            continue;
        if (editor->AutoCompActive())
            editor->AutoCompCancel();
        if (wanted.empty() || LookupForm(editor->GetFilePath()) != wanted)
            continue;
        m_editorNotebook->SetSelection(i);
        if (!editor->GetBundle())
            editor->SetupEditor();
        UpdateTitle(editor);
        ShowSyntaxMarkOf(editor);
        return editor;
    }
    return nullptr;
}

ScriptEditor* MainFrame::OpenFileInEditor(const wxString& givenPath, bool openWhenMissing)
{
    const wxString path = LookupForm(givenPath);
    HideStartPage();
    if (path.empty() || (!wxFileName::FileExists(path) && !openWhenMissing) || !m_editorNotebook)
        return nullptr;

    auto* editor = new ScriptEditor(m_editorNotebook);
    editor->LoadFile(path);

    const int known = m_recentFiles.Index(path);
    if (known != wxNOT_FOUND)
        m_recentFiles.RemoveAt(static_cast<size_t>(known));
    m_recentFiles.Insert(path, 0);
    if (m_project && m_project->GetWorkspace())
        m_project->GetWorkspace()->AddRecentFile(path);

    m_editorNotebook->AddPage(editor, PathLabel(wxFileName(path).GetFullName()), true, editor->GetTabIcon());
    editor->SetModificationTracking(true);

    if (m_config && m_config->showLineNumbers && m_menuBar && m_menuBar->FindItem(kShowLineNumbersId))
        m_menuBar->Check(kShowLineNumbersId, true);
    EnableHumanReadableFormat(IsRSpecFile(path));
    UpdateTitle(editor);
    return editor;
}

ScriptEditor* MainFrame::OpenFileAtLine(const wxString& path, int line)
{
    if (!wxFileName::FileExists(path)) {
        UpdateTitle(nullptr);
        return nullptr;
    }
    ScriptEditor* editor = IsFileOpen(path) ? SelectEditorByFilePath(path) : OpenFileInEditor(path, false);
    if (!editor) {
        UpdateTitle(nullptr);
        return nullptr;
    }
    editor->SetFocus();
    if (m_projectPanel)
        m_projectPanel->FocusFile(editor->GetFilePath());
    UpdateTitle(editor);
    if (line < 1)
        return editor;

    const int target = line - 1;
    editor->GotoLine(target);
    // The target sits about fifteen lines below the top, so what leads to
    // it stays in view.
    editor->SetFirstVisibleLine(line < 16 ? 0 : line - 15);
    if (editor->GetLineText(target).length() > 1)
        editor->WordRight(); // past the indentation
    editor->SetFocus();
    return editor;
}

void MainFrame::EnableHumanReadableFormat(bool enable)
{
    // The export is offered for RSpec files once it is built.
    if (!m_menuBar || !m_menuBar->FindItem(kHumanReadableFormatId))
        return;
    m_menuBar->Enable(kHumanReadableFormatId, enable && EnabledCommandIds().count(kHumanReadableFormatId) > 0);
}

void MainFrame::CloseEditors(const std::vector<ScriptEditor*>& editors)
{
    // A close check is a modal question: the event loop runs meanwhile, so
    // hold the others weakly.
    std::vector<wxWeakRef<ScriptEditor>> pending(editors.begin(), editors.end());
    for (wxWeakRef<ScriptEditor>& ref : pending) {
        ScriptEditor* editor = ref.get();
        if (!editor || !m_editorNotebook)
            continue;
        CancelPopups(editor);
        if (!editor->CheckSaveBeforeClose())
            continue;
        const int page = m_editorNotebook->GetPageIndex(editor);
        if (page != wxNOT_FOUND)
            m_editorNotebook->DeletePage(static_cast<size_t>(page));
    }
    if (m_editorNotebook && m_editorNotebook->GetPageCount() == 0)
        UpdateTitle(nullptr);
}

bool MainFrame::CloseEditor(ScriptEditor* editor)
{
    if (!editor)
        return false;
    wxWeakRef<ScriptEditor> ref(editor);
    CloseEditors({editor});
    return !ref;
}

void MainFrame::CloseEditorsOfFile(const wxString& path)
{
    const wxString wanted = LookupForm(path);
    if (wanted.empty())
        return;
    std::vector<ScriptEditor*> matching;
    for (ScriptEditor* editor : GetEditors())
        if (LookupForm(editor->GetFilePath()) == wanted)
            matching.push_back(editor);
    CloseEditors(matching);
}

void MainFrame::SetEditorTabTitle(ScriptEditor* editor, const wxString& title)
{
    if (!editor || !m_editorNotebook)
        return;
    const int page = m_editorNotebook->GetPageIndex(editor);
    if (page != wxNOT_FOUND)
        m_editorNotebook->SetPageText(static_cast<size_t>(page), PathLabel(title));
}

void MainFrame::ShowCaretPosition(int line, int column)
{
    if (m_statusBar)
        m_statusBar->SetLineColumn(line, column);
}

void MainFrame::ClearPopupsOfOtherEditors()
{
    ScriptEditor* current = GetCurrentEditor();
    if (!current)
        return;
    for (ScriptEditor* editor : GetEditors())
        if (editor != current)
            CancelPopups(editor);
}

void MainFrame::EnableRunTools(bool enable)
{
    if (!m_mainToolBar)
        return;
    m_mainToolBar->EnableTool(kRunTestFileTool, enable);
    m_mainToolBar->EnableTool(kRunTestCaseTool, enable);
}

void MainFrame::UpdateTitle(ScriptEditor* editor)
{
    wxString title;
    if (m_project)
        title << m_project->name << " - ";
    if (editor)
        title << "[" << editor->GetFilePath() << "] - ";
    title << GetAppName() << " " << SOLVANTA_VERSION;
    SetTitle(title);
    if (m_statusBar)
        m_statusBar->UpdateFromEditor(editor);
}

void MainFrame::OnEditorPageChanging(wxAuiNotebookEvent& event)
{
    if (ScriptEditor* editor = GetCurrentEditor())
        CancelPopups(editor);
    event.Skip();
}

void MainFrame::OnEditorPageChanged(wxAuiNotebookEvent& event)
{
    event.Skip();
    ScriptEditor* editor = GetCurrentEditor();
    if (!editor)
        return;
    const wxString& path = editor->GetFilePath();
    EnableRunTools(IsTestFile(path));
    EnableHumanReadableFormat(IsRSpecFile(path));
    UpdateTitle(editor);
    ShowSyntaxMarkOf(editor);
}

void MainFrame::ShowSyntaxMarkOf(ScriptEditor* editor)
{
    if (!m_statusBar || !editor)
        return;
    if (editor->HasSyntaxError())
        m_statusBar->ShowSyntaxError();
    else
        m_statusBar->ClearSyntaxError();
}

void MainFrame::OnEditorPageClose(wxAuiNotebookEvent& event)
{
    std::cout << "Close Editor" << std::endl;
    auto* editor = dynamic_cast<ScriptEditor*>(BookPageAt(m_editorNotebook, event.GetSelection()));
    if (editor && !editor->TryClose()) {
        event.Veto();
        return;
    }
    event.Skip();
    // The notebook removes the page after this handler; a window left
    // without editors names no file.
    CallAfter([this] {
        if (m_editorNotebook && m_editorNotebook->GetPageCount() == 0)
            UpdateTitle(nullptr);
    });
}

bool MainFrame::ReplaceFileText(const wxString& path, const wxString& text, wxString* error)
{
    ScriptEditor* editor = FindEditorByFilePath(path);
    if (editor && editor->CanWriteBack() && !editor->GetReadOnly()) {
        editor->SetText(text);
        // A failed save has told the user why in its own box.
        return editor->SaveFile(true);
    }
    // The program's own generated file (the debugging test), rewritten
    // whatever it held, but only inside the project.
    const UserFileWriteResult written =
        WriteUserFile(InProjectWrite(path, ToUtf8(text) + "\n", GetProjectFolder(), OnDisk::Replace));
    if (!written.Ok()) {
        if (error)
            *error = written.reason;
        return false;
    }
    // An editor that may not write the file shows what it now holds.
    if (editor)
        editor->LoadFile(path);
    return true;
}
