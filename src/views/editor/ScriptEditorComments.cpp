// Commenting lines and blocks with the markers of the editor's language.
#include "views/editor/ScriptEditor.h"

#include "helpers/EditingText.h"
#include "helpers/FileKinds.h"
#include "language/Bundle.h"

namespace {

bool IsBlank(wxString text)
{
    return text.Trim(true).empty();
}

} // namespace

void ScriptEditor::ToggleLineCommentAt(int line)
{
    if (!m_bundle || line < 0 || line >= GetLineCount())
        return;
    const wxString text = LineText(line);
    const wxString toggled = ToggleLineCommentText(text, m_bundle->GetLineComment());
    if (toggled == text)
        return;
    SetTargetStart(PositionFromLine(line));
    SetTargetEnd(GetLineEndPosition(line));
    ReplaceTarget(toggled);
}

void ScriptEditor::ToggleLineComment()
{
    if (!m_bundle || m_bundle->GetLineComment().empty())
        return;
    const int selectionStart = GetSelectionStart();
    const int selectionEnd = GetSelectionEnd();
    if (selectionStart != selectionEnd) {
        if (IsBlank(GetSelectedText()))
            return;
        const int last = LineFromPosition(selectionEnd);
        BeginUndoAction();
        for (int line = LineFromPosition(selectionStart); line <= last; ++line)
            ToggleLineCommentAt(line);
        EndUndoAction();
        // The caret leaves the last toggled line.
        GotoPos(PositionFromLine(last));
    } else {
        const int line = GetCurrentLine();
        ToggleLineCommentAt(line);
        GotoPos(PositionFromLine(line));
    }
    LineDown();
}

void ScriptEditor::CommentBlock()
{
    if (!m_bundle || m_bundle->GetBlockCommentStart().empty())
        return;
    const int selectionStart = GetSelectionStart();
    const int selectionEnd = GetSelectionEnd();
    if (selectionStart == selectionEnd || IsBlank(GetSelectedText()))
        return;
    const int from = PositionFromLine(LineFromPosition(selectionStart));
    const int to = LineStartOrEnd(LineFromPosition(selectionEnd) + 1);
    const wxString lines = GetTextRange(from, to);
    wxString refusal;
    // Python's markers depend on what stands above the lines.
    const bool python = IsPythonFile(m_filePath);
    const wxString toggled =
        ToggleBlockCommentText(lines, m_bundle->GetBlockCommentStart(), m_bundle->GetBlockCommentEnd(), python,
                               &refusal, python ? GetTextRange(0, from) : wxString());
    if (!refusal.empty()) {
        SetMainStatusText(refusal);
        return;
    }
    SetSelection(from, to);
    ReplaceSelection(toggled);
}
