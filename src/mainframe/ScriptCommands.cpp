// Script menu commands: comments, snippets, syntax, reformatting.
// Commands whose work is not built yet stay empty; their items are disabled
// (DisablePendingCommands) until it is.
#include "MainFrame.h"

#include "views/ScriptEditor.h"

void MainFrame::OnCommentLine(wxCommandEvent&)
{
    if (ScriptEditor* editor = GetCurrentEditor())
        editor->ToggleLineComment();
}

void MainFrame::OnCommentBlock(wxCommandEvent&)
{
    if (ScriptEditor* editor = GetCurrentEditor())
        editor->CommentBlock();
}
void MainFrame::OnInsertSnippets(wxCommandEvent&) {}
void MainFrame::OnValidateSyntax(wxCommandEvent&) {}
void MainFrame::OnReformat(wxCommandEvent&) {}
void MainFrame::OnIndentSelected(wxCommandEvent&) {}
void MainFrame::OnSortSelectedLines(wxCommandEvent&) {}
void MainFrame::OnShowAutocomplete(wxCommandEvent&) {}
