// Reformatting the editor's text and re-indenting its selection.
#include "views/editor/ScriptEditor.h"

#include "helpers/CodeFormatters.h"
#include "helpers/MainFrameServices.h"
#include "language/ReindentText.h"

#include <algorithm>

void ScriptEditor::Reformat()
{
    wxExecuteEnv ours;
    const wxExecuteEnv& env = m_mainFrame ? m_mainFrame->GetExecutionEnvironment() : ours;
    const wxString text = GetText();
    // The formatters are other programs: they run on a worker, and the
    // answer lands only on the text they were given.
    m_reformatTask = StartReformat(m_filePath, text, env, GetIndentSize(),
                                   [this, text](const ReformatAnswer& answer) { ApplyReformat(text, answer); });
}

bool ScriptEditor::ApplyReformat(const wxString& before, const ReformatAnswer& answer)
{
    if (!answer.reason.empty() && m_mainFrame)
        m_mainFrame->SetMainStatusText(answer.reason);
    // A formatter that refuses leaves the text, and the undo history, alone.
    if (answer.text.empty() || answer.text == before)
        return false;
    if (GetText() != before) {
        // Typed while the formatter ran: applying would lose the typing.
        if (m_mainFrame)
            m_mainFrame->SetMainStatusText(_("Not reformatted: the text changed while the formatter ran"));
        return false;
    }
    const int line = GetCurrentLine();
    BeginUndoAction();
    SetText(answer.text);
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
