// Search menu commands and the find / replace dialog.
// Commands whose work is not built yet stay empty; their items are disabled
// (DisablePendingCommands) until it is.
#include "MainFrame.h"

#include "helpers/WordSearch.h"
#include "models/ProjectFile.h"
#include "views/ScriptEditor.h"

#include <wx/fdrepdlg.h>

void MainFrame::OnFind(wxCommandEvent&) {}
void MainFrame::OnFindNext(wxCommandEvent&) {}
void MainFrame::OnFindPrevious(wxCommandEvent&) {}
void MainFrame::OnReplace(wxCommandEvent&) {}
void MainFrame::OnFindInProject(wxCommandEvent&) {}
void MainFrame::OnReplaceInProject(wxCommandEvent&) {}

void MainFrame::OnFindDialogEvent(wxFindDialogEvent&) {}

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
