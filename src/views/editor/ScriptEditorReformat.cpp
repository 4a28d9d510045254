// Reformatting the editor's text and re-indenting its selection.
#include "views/editor/ScriptEditor.h"

#include "helpers/CodeFormatters.h"
#include "helpers/MainFrameServices.h"
#include "language/ReindentText.h"

#include <algorithm>

bool ScriptEditor::Reformat()
{
    wxExecuteEnv ours;
    wxExecuteEnv& env = m_mainFrame ? m_mainFrame->GetExecutionEnvironment() : ours;
    const wxString text = GetText();
    wxString reason;
    const wxString result = ReformatForPath(m_filePath, text, env, GetIndentSize(), &reason);
    if (!reason.empty() && m_mainFrame)
        m_mainFrame->SetMainStatusText(reason);
    // A formatter that refuses leaves the text, and the undo history, alone.
    if (result.empty() || result == text)
        return false;
    const int line = GetCurrentLine();
    BeginUndoAction();
    SetText(result);
    EndUndoAction();
    GotoPos(PositionFromLine(std::min(line, GetLineCount() - 1)));
    return true;
}

void ScriptEditor::IndentSelectedLines()
{
    if (!m_bundle)
        return;
    const wxString selected = GetSelectedText();
    if (selected.empty())
        return;
    const int start = GetSelectionStart();
    const wxString result = ReindentText(*m_bundle, selected);
    if (result == selected)
        return;
    BeginUndoAction();
    SetTargetRange(start, GetSelectionEnd());
    const int length = ReplaceTarget(result);
    EndUndoAction();
    // The new lines stay selected, so the command can be repeated.
    SetSelection(start, start + length);
}
