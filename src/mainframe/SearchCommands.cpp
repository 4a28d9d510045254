// Search menu commands and the find / replace dialog.
// Commands whose work is not built yet stay empty; their items are disabled
// (DisablePendingCommands) until it is.
#include "MainFrame.h"

#include "helpers/search/WordSearch.h"
#include "models/ProjectFile.h"
#include "views/panes/FindInProjectPanel.h"
#include "views/editor/ScriptEditor.h"

#include <wx/fdrepdlg.h>

void MainFrame::OnFind(wxCommandEvent&)
{
    if (ScriptEditor* editor = GetCurrentEditor())
        editor->ShowFindDialog();
}

void MainFrame::OnFindNext(wxCommandEvent&)
{
    if (ScriptEditor* editor = GetCurrentEditor())
        editor->FindNext();
}

void MainFrame::OnFindPrevious(wxCommandEvent&)
{
    if (ScriptEditor* editor = GetCurrentEditor())
        editor->FindPrevious();
}

void MainFrame::OnReplace(wxCommandEvent&)
{
    if (ScriptEditor* editor = GetCurrentEditor())
        editor->ShowReplaceDialog();
}

namespace {

// The current editor's selection, or empty text.
wxString SearchSeed(ScriptEditor* editor)
{
    return editor ? editor->GetSelectedText() : wxString();
}

} // namespace

void MainFrame::OnFindInProject(wxCommandEvent&)
{
    if (!m_project || !m_findPanel)
        return;
    m_findPanel->StartSearch(SearchSeed(GetCurrentEditor()));
    ActivateNavPane("find_pane");
}

void MainFrame::OnReplaceInProject(wxCommandEvent&)
{
    if (!m_project || !m_findPanel)
        return;
    m_findPanel->StartReplace(SearchSeed(GetCurrentEditor()));
    ActivateNavPane("find_pane");
}

void MainFrame::OnFindDialogEvent(wxFindDialogEvent& event)
{
    // The editor that opened the dialog acts on it, even after another tab
    // came to the front; a dialog of no editor acts on the current one.
    wxFindReplaceDialog* dialog = event.GetDialog();
    auto* editor = dialog ? dynamic_cast<ScriptEditor*>(dialog->GetParent()) : nullptr;
    if (!editor)
        editor = GetCurrentEditor();
    if (editor)
        editor->OnFindDialogEvent(event);
}

std::vector<SearchHit> MainFrame::FindWordInFile(const wxString& word, const wxString& path, ProjectFile* model,
                                                 bool ignoreCase, bool regularExpression, bool wholeWord)
{
    if (word.empty())
        return {};
    wxArrayString editorLines;
    ScriptEditor* editor = FindEditorByFilePath(path);
    if (editor)
        editorLines = editor->GetAllLines();
    return SearchWordInFile(word, path, editor ? &editorLines : nullptr, model ? &model->m_lines : nullptr,
                            ignoreCase, regularExpression, wholeWord);
}
