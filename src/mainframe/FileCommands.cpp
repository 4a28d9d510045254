// File menu commands, closing and exit.
// Commands whose work is not built yet stay empty; their items are disabled
// (DisablePendingCommands) until it is.
#include "MainFrame.h"
#include "executors/RunProcesses.h"

#include "helpers/files/FileKinds.h"
#include "helpers/formats/HtmlEscape.h"
#include "mainframe/HtmlPrintSetup.h"
#include "helpers/formats/CodeToHtml.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "views/dialogs/ProjectFileQuestions.h"
#include "models/Workspace.h"
#include "views/dialogs/NewProjectDialog.h"
#include "views/editor/ScriptEditor.h"

#include <wx/aui/auibook.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/html/htmprint.h>
#include <wx/msgdlg.h>

#include <iostream>

void MainFrame::OnNewProject(wxCommandEvent&)
{
    ShowNewProjectDialog();
}

void MainFrame::ShowNewProjectDialog()
{
    NewProjectDialog::Hooks hooks;
    if (m_project)
        hooks.confirmUnsavedEdits = [this] { return ConfirmUnsavedEditors(); };
    // The edits were offered already: close without asking twice.
    hooks.openProject = [this](const wxString& path) {
        if (m_project)
            CloseProject();
        OpenProject(path);
    };
    NewProjectDialog dialog(this, GetXmlResource(), hooks);
    dialog.SetTitle(_("New Project"));
    dialog.Centre();
    dialog.ShowModal();
    m_recentFiles.Clear();
}

void MainFrame::OnNewFile(wxCommandEvent&)
{
    ShowNewTestFileDialog();
}

void MainFrame::OnOpenProject(wxCommandEvent&)
{
    wxFileDialog dialog(this, _("Open an Existing Project"), wxEmptyString, wxEmptyString, "Project file (*.tpr)|*.tpr",
                        wxFD_OPEN, wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() == wxID_OK)
        OpenProject(dialog.GetPath());
    m_recentFiles.Clear();
}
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
    // A quiet open: the file joins no recent-files list. Its tab comes to
    // the front, so the user sees what was opened.
    auto* editor = new ScriptEditor(m_editorNotebook);
    editor->LoadFile(path);
    m_editorNotebook->AddPage(editor, wxFileName(path).GetFullName(), false);
    SelectEditorByFilePath(path);
    editor->SetFocus();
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
    // Only what was typed is saved: a clean tab whose file was deleted
    // outside is not made again, and a modified one asks as Save does.
    // Each failed save says why in its own warning.
    for (ScriptEditor* editor : GetEditors())
        if (!editor->GetFilePath().empty() && editor->HasUnsavedChanges())
            editor->Save();
}

void MainFrame::OnSaveProject(wxCommandEvent&)
{
    std::cout << "save project" << std::endl;
    if (!m_project)
        return;
    // With nothing edited this writes nothing; a change made outside since
    // the file was read is read in, never written over.
    const ProjectSaveResult saved = SaveProjectAsking(this, *m_project, _("The project could not be saved:"));
    if (saved.reloaded)
        ShowReloadedProjectSettings(saved.changedFields);
    if (saved.outcome == ProjectSaveResult::Outcome::Written)
        SetStatusText("Project: " + m_project->projectFilePath + " saved OK", 0);
    else if (saved.outcome == ProjectSaveResult::Outcome::NothingToWrite)
        SetStatusText("Project: nothing to save", 0);
    else if (saved.outcome == ProjectSaveResult::Outcome::Conflict)
        SetStatusText("Project: not saved; the file changed outside in the settings edited here", 0);
}

void MainFrame::OnCloseProject(wxCommandEvent&)
{
    std::cout << "close project" << std::endl;
    if (!ConfirmUnsavedEditors())
        return;
    CloseProject();
    ToggleStartPage();
}

HtmlPrintSetup MakeHtmlPrintSetup(ScriptEditor& editor, bool preview, const wxString& html)
{
    HtmlPrintSetup setup;
    setup.name = preview ? _("Print Preview") : wxString("Print HTML");
    setup.html = html;
    setup.footer = EscapeHtml(editor.GetFilePath());
    return setup;
}

std::unique_ptr<wxHtmlEasyPrinting> MakeHtmlPrinting(wxWindow* parent, const HtmlPrintSetup& setup)
{
    auto printing = std::make_unique<wxHtmlEasyPrinting>(setup.name, parent);
    printing->SetStandardFonts(13);
    wxPageSetupDialogData* page = printing->GetPageSetupData();
    page->SetMarginTopLeft(wxPoint(10, 10));
    page->SetMarginBottomRight(wxPoint(10, 10));
    printing->SetFooter(setup.footer, wxPAGE_ALL);
    return printing;
}

void MainFrame::PrintCurrentEditor(bool preview)
{
    ScriptEditor* editor = GetCurrentEditor();
    if (!editor)
        return;
    // The converter runs on a worker; the print dialog or the preview
    // opens when it answers, for the editor still open.
    const wxString path = editor->GetFilePath();
    m_commandTask = StartCodeToHtml(path, editor->GetText(), GetExecutionEnvironment(),
                                    [this, path, preview](const wxString& html) {
                                        ScriptEditor* shown = FindEditorByFilePath(path);
                                        if (!shown)
                                            return;
                                        const HtmlPrintSetup setup = MakeHtmlPrintSetup(*shown, preview, html);
                                        if (preview)
                                            MakeHtmlPrinting(this, setup)->PreviewText(setup.html);
                                        else
                                            MakeHtmlPrinting(this, setup)->PrintText(setup.html);
                                    });
}

void MainFrame::OnPrintPreview(wxCommandEvent&)
{
    PrintCurrentEditor(true);
}

void MainFrame::OnPrint(wxCommandEvent&)
{
    PrintCurrentEditor(false);
}

void MainFrame::SaveOpenedFiles()
{
    Workspace* workspace = m_project ? m_project->GetWorkspace() : nullptr;
    if (!workspace)
        return;
    wxArrayString paths;
    for (const ScriptEditor* editor : GetEditors())
        paths.Add(editor->GetFilePath());
    workspace->SetOpenedFiles(paths);
    wxString why;
    if (!workspace->Save(&why))
        wxLogError("%s", "Could not write the workspace " + workspace->GetPath() + ": " + why);
}

void MainFrame::StoreSession()
{
    if (!m_config)
        return;
    const wxSize size = GetSize();
    m_config->windowWidth = size.GetWidth();
    m_config->windowHeight = size.GetHeight();
    if (!m_project)
        return; // the size is written by the next save
    m_config->lastProject = m_project->projectFilePath;
    if (ScriptEditor* editor = GetCurrentEditor()) {
        m_config->lastFile = editor->GetFilePath();
        m_config->caretPosition = editor->GetCurrentPos();
        const wxPoint at = editor->GetPosition();
        m_config->cursorX = at.x;
        m_config->cursorY = at.y;
    }
    m_config->Save();
}

namespace {

// The confirm_on_exit question; true when the window may close.
bool UserConfirmsExit(wxWindow* parent, const AppConfig* config)
{
    if (!config || !config->confirmOnExit)
        return true;
    wxMessageDialog box(parent, "Are you sure want to exit?", "Are you sure want to exit?",
                        wxYES_NO | wxNO_DEFAULT | wxICON_INFORMATION | wxCENTRE);
    return box.ShowModal() == wxID_YES;
}

} // namespace

void MainFrame::OnExit(wxCommandEvent&)
{
    // Both questions come before anything is stopped, stored or unwatched:
    // "No", Cancel, or a save that failed, leaves everything as it was.
    if (!UserConfirmsExit(this, m_config.get()) || !ConfirmUnsavedEditors())
        return;
    if (wxThread* thread = GetCachingThread(); thread && thread->IsAlive())
        std::cout << "Close thread if caching is still running " << std::endl;
    // Waited for, never killed: a killed thread can leave a lock or the heap
    // broken, and a detached one would write through a freed window.
    StopCachingThread("Can't delete the thread!");
    if (m_fileWatcher)
        m_fileWatcher->RemoveAll();
    std::cout << "\nExit the program" << std::endl;
    m_closing = true;
    StoreSession();
    SaveOpenedFiles();
    // The close request that follows runs at once, inside this call, and
    // asks nothing again.
    m_unsavedEditsOffered = true;
    Close(true);
    m_unsavedEditsOffered = false;
}

void MainFrame::OnClose(wxCloseEvent& event)
{
    std::cout << "ON Close .." << std::endl;
    if (!m_unsavedEditsOffered && (!UserConfirmsExit(this, m_config.get()) || !ConfirmUnsavedEditors())) {
        if (event.CanVeto())
            event.Veto();
        return;
    }
    StoreSession();
    m_closing = true;
    // No run outlives the program: its runner, browsers and drivers end
    // with it.
    EndAllRuns();
    // The frame's own handling destroys the window.
    event.Skip();
}
