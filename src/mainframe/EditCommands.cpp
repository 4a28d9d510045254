// Edit menu commands on the current editor. Most act only while the editor
// has the keyboard focus, so that they do not steal a text field's keys.
#include "MainFrame.h"

namespace {

// The editor must not be null, since it is dereferenced as soon as some window has the focus.
// Focus on a child window inside the editor counts too, and no focused window at all gives false.
bool EditorHasFocus(ScriptEditor* editor)
{
    const wxWindow* focus = wxWindow::FindFocus();
    return focus && (focus == editor || editor->IsDescendant(const_cast<wxWindow*>(focus)));
}

} // namespace

// Null means either that no editor tab is current or that the focus is elsewhere; the handlers
// treat both the same and do nothing.
ScriptEditor* MainFrame::GetFocusedEditor()
{
    ScriptEditor* editor = GetCurrentEditor();
    return editor && EditorHasFocus(editor) ? editor : nullptr;
}

void MainFrame::OnUndo(wxCommandEvent&)
{
    // Undo and redo skip the focus test, so they reach the current editor even while another
    // control has the keyboard.
    if (ScriptEditor* editor = GetCurrentEditor())
        editor->Undo();
}

void MainFrame::OnRedo(wxCommandEvent&)
{
    if (ScriptEditor* editor = GetCurrentEditor())
        editor->Redo();
}

void MainFrame::OnCut(wxCommandEvent&)
{
    if (ScriptEditor* editor = GetFocusedEditor())
        editor->Cut();
}

void MainFrame::OnCopy(wxCommandEvent&)
{
    if (ScriptEditor* editor = GetFocusedEditor())
        editor->Copy();
}

void MainFrame::OnPaste(wxCommandEvent&)
{
    if (ScriptEditor* editor = GetFocusedEditor())
        editor->Paste();
}

void MainFrame::OnSelectLine(wxCommandEvent&)
{
    ScriptEditor* editor = GetFocusedEditor();
    if (!editor)
        return;
    const int line = editor->GetCurrentLine();
    editor->SetSelection(editor->PositionFromLine(line), editor->GetLineEndPosition(line));
}

void MainFrame::OnSelectQuotedString(wxCommandEvent&)
{
    if (ScriptEditor* editor = GetFocusedEditor())
        editor->SelectQuotedString();
}

void MainFrame::OnSelectScope(wxCommandEvent&)
{
    if (ScriptEditor* editor = GetFocusedEditor())
        editor->SelectScope();
}

void MainFrame::OnChangeCases(wxCommandEvent&)
{
    if (ScriptEditor* editor = GetFocusedEditor())
        editor->ToggleCase();
}

void MainFrame::OnChangeUnderscore(wxCommandEvent&)
{
    if (ScriptEditor* editor = GetFocusedEditor())
        editor->ToggleUnderscore();
}

void MainFrame::OnJoinLines(wxCommandEvent&)
{
    if (ScriptEditor* editor = GetFocusedEditor())
        editor->JoinLines();
}

void MainFrame::OnDeleteLine(wxCommandEvent&)
{
    ScriptEditor* editor = GetFocusedEditor();
    if (!editor)
        return;
    // The failure mark goes first, so it does not slide onto the next line.
    editor->MarkerDelete(editor->GetCurrentLine(), ScriptEditor::MARKER_ERROR_LINE);
    editor->LineDelete();
}

void MainFrame::OnDuplicate(wxCommandEvent&)
{
    ScriptEditor* editor = GetFocusedEditor();
    if (!editor)
        return;
    // Equal ends mean nothing is selected: 5 and 5 copies the caret's whole line, 5 and 9 only the
    // text between.
    if (editor->GetSelectionStart() != editor->GetSelectionEnd())
        editor->SelectionDuplicate();
    else
        editor->LineDuplicate();
}
