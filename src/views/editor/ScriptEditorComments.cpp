// Commenting lines and blocks with the markers of the editor's language.
#include "views/editor/ScriptEditor.h"

#include "helpers/text/EditingText.h"
#include "helpers/files/FileKinds.h"
#include "helpers/text/Utf8.h"
#include "language/Bundle.h"
#include "views/editor/CheckedRewrite.h"

namespace {

// Toggling a comment computes the new text of whole lines first and changes nothing on the way.
// The results become splices, each a range and its replacement, and LandCheckedRewrite passes them
// to one CheckedRewrite. Line comments yield a splice per changed line, block comments a single
// one for all the lines. Caret moves that depend on the new text travel along as a callback.
bool IsBlank(wxString text)
{
    return text.Trim(true).empty();
}

} // namespace

// An empty list returns early without calling the callback, so a caller that needs its effect
// anyway must run it itself, as ToggleLineComment does.
void ScriptEditor::LandCheckedRewrite(const wxString& command, std::vector<EditorSplice> splices,
                                      std::function<void()> after)
{
    if (splices.empty())
        return;
    CheckedRewrite rewrite(command, m_mainFrame);
    rewrite.EditEditor(this, std::move(splices));
    rewrite.Run(std::move(after));
}

// Fills the splice and returns true only if toggling would change the line. It edits nothing, and
// on false the splice is left as it was. The range excludes the line break.
bool ScriptEditor::LineCommentSplice(int line, EditorSplice& splice)
{
    if (!m_bundle || line < 0 || line >= GetLineCount())
        return false;
    const wxString text = LineText(line);
    const wxString toggled = ToggleLineCommentText(text, m_bundle->GetLineComment());
    if (toggled == text)
        return false;
    splice = {PositionFromLine(line), GetLineEndPosition(line), toggled};
    return true;
}

void ScriptEditor::ToggleLineCommentAt(int line)
{
    EditorSplice splice;
    if (LineCommentSplice(line, splice))
        LandCheckedRewrite(_("Toggle Comment"), {splice});
}

void ScriptEditor::ToggleLineComment()
{
    if (!m_bundle || m_bundle->GetLineComment().empty())
        return;
    const int selectionStart = GetSelectionStart();
    const int selectionEnd = GetSelectionEnd();
    std::vector<EditorSplice> splices;
    int caretLine = GetCurrentLine();
    if (selectionStart != selectionEnd) {
        if (IsBlank(GetSelectedText()))
            return;
        const int last = LineFromPosition(selectionEnd);
        // Each line is toggled by its own text alone. All splices are built before any edit, so
        // their positions refer to the same unchanged document.
        for (int line = LineFromPosition(selectionStart); line <= last; ++line) {
            EditorSplice splice;
            if (LineCommentSplice(line, splice))
                splices.push_back(splice);
        }
        caretLine = last;
    } else {
        EditorSplice splice;
        if (LineCommentSplice(caretLine, splice))
            splices.push_back(splice);
    }
    // The caret leaves the last toggled line once the change is in.
    const auto stepDown = [this, caretLine] {
        // The position is looked up when this runs, not when it is captured: added or removed
        // markers shift positions, while line numbers stay the same.
        GotoPos(PositionFromLine(caretLine));
        LineDown();
    };
    if (splices.empty()) {
        stepDown();
        return;
    }
    LandCheckedRewrite(_("Toggle Comment"), std::move(splices), stepDown);
}

void ScriptEditor::CommentBlock()
{
    // A command that does nothing says why, in the status line.
    if (!m_bundle || m_bundle->GetBlockCommentStart().empty()) {
        SetMainStatusText(_("Comment Block: ") + (m_bundle ? m_bundle->GetName() : wxString(_("this file"))) +
                          _(" has no block comments"));
        return;
    }
    const int selectionStart = GetSelectionStart();
    const int selectionEnd = GetSelectionEnd();
    if (selectionStart == selectionEnd || IsBlank(GetSelectedText())) {
        SetMainStatusText(selectionStart == selectionEnd ? _("Comment Block: select the lines to comment")
                                                         : _("Comment Block: the selection holds only blank lines"));
        return;
    }
    const int from = PositionFromLine(LineFromPosition(selectionStart));
    const int to = LineStartOrEnd(LineFromPosition(selectionEnd) + 1);
    const wxString lines = GetTextRange(from, to);
    wxString refusal;
    // Python's markers depend on what stands above the lines.
    const bool python = IsPythonFile(m_filePath);
    // A filled refusal means the text stays as it is and the reason goes to the status line. The
    // text above is copied only for Python.
    const wxString toggled =
        ToggleBlockCommentText(lines, m_bundle->GetBlockCommentStart(), m_bundle->GetBlockCommentEnd(), python,
                               &refusal, python ? GetTextRange(0, from) : wxString());
    if (!refusal.empty()) {
        SetMainStatusText(_("Comment Block: ") + refusal);
        return;
    }
    // Measured in UTF-8 bytes to match editor positions: a block starting at 100 whose new text
    // takes 40 bytes leaves the caret at 140, just behind it.
    const int length = static_cast<int>(ToUtf8(toggled).size());
    LandCheckedRewrite(_("Comment Block"), {{from, to, toggled}}, [this, from, length] { GotoPos(from + length); });
}
