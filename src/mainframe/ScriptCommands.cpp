// Script menu commands: comments, snippets, syntax, reformatting.
// Commands whose work is not built yet stay empty; their items are disabled
// (DisablePendingCommands) until it is.
#include "MainFrame.h"

#include "helpers/files/IOUtils.h"
#include "views/editor/MyStatusBar.h"
#include "views/editor/ScriptEditor.h"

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

void MainFrame::OnInsertSnippets(wxCommandEvent&)
{
    if (ScriptEditor* editor = GetCurrentEditor())
        editor->ShowSnippetPopup();
}

void MainFrame::OnValidateSyntax(wxCommandEvent&)
{
    ScriptEditor* editor = GetCurrentEditor();
    if (!editor)
        return;
    SetStatusText("Validating syntax ...", 0);
    // The checker runs on a worker; the answer shows when it comes (never,
    // when the editor was closed meanwhile).
    editor->StartSyntaxCheck(true, [this, editor](const SyntaxCheckResult& result) {
        if (!result.performed) {
            // A check that could not judge the text says why in its one line.
            SetStatusText(result.errorLines.empty() ? wxString() : result.errorLines[0], 0);
        } else if (result.ok) {
            PrintLine("Syntax OK: " + JoinLines(result.outputLines));
            SetStatusText(_("Syntax OK"), 0);
            if (m_statusBar)
                m_statusBar->ClearSyntaxError();
        } else {
            const wxString errors = JoinLines(result.errorLines);
            PrintLine("Syntax Failed: " + errors);
            SetStatusText(_("Syntax Error"), 0);
            if (m_statusBar)
                m_statusBar->ShowSyntaxError();
            editor->ShowSyntaxError(errors);
        }
        if (m_statusBar)
            m_statusBar->UpdateWindowUI();
    });
}

void MainFrame::OnReformat(wxCommandEvent&)
{
    if (ScriptEditor* editor = GetCurrentEditor())
        editor->Reformat();
}

void MainFrame::OnIndentSelected(wxCommandEvent&)
{
    if (ScriptEditor* editor = GetCurrentEditor())
        editor->IndentSelectedLines();
}

void MainFrame::OnSortSelectedLines(wxCommandEvent&)
{
    ScriptEditor* editor = GetCurrentEditor();
    if (editor && !editor->GetSelectedText().empty())
        editor->SortSelectedLines();
}

void MainFrame::OnShowAutocomplete(wxCommandEvent&)
{
    if (ScriptEditor* editor = GetCurrentEditor())
        editor->ShowAutoComplete();
}
