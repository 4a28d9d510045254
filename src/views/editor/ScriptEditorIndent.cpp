// Typing aids: indentation by Enter and new lines, bracket and quote pairs,
// and the line services other commands share.
#include "views/editor/ScriptEditor.h"

#include "helpers/files/FileKinds.h"
#include "language/AutoIndent.h"
#include "language/Bundle.h"
#include "settings/AppConfig.h"

#include <algorithm>

// Reacts to typing by indenting around line breaks and pairing brackets and quotes, and offers
// helpers that read or replace lines. HandleEnter may first outdent the caret's line and then
// inserts the break; the notice for that character reaches OnCharAdded, which leads to reindenting
// the finished line and indenting the new one. The amounts come from free functions fed with the
// bundle and neighbouring lines, so each step relies on the text and caret the step before it left
// behind.
void ScriptEditor::OnCharAdded(wxStyledTextEvent& event)
{
    event.Skip();
    // In CRLF mode the control reports both characters of a line break; matching only the line
    // feed runs the indentation once, after the break is complete.
    const int lineEnd = GetEOLMode() == wxSTC_EOL_CR ? '\r' : '\n';
    if (event.GetKey() == lineEnd)
        OnNewLineAdded();
    if (Settings().autoCompleteWords && !AutoCompActive() && GetOpenPopups().empty())
        ShowWordList();
}

std::pair<int, wxString> ScriptEditor::FindNonBlankLineAboveRaw(int line)
{
    for (int i = std::min(line, GetLineCount()) - 1; i >= 0; --i) {
        const wxString text = LineText(i);
        wxString trimmed = text;
        if (!trimmed.Trim(true).Trim(false).empty())
            return {i, text};
    }
    return {0, wxString()};
}

std::pair<int, wxString> ScriptEditor::FindNonBlankLineAbove(int line)
{
    std::pair<int, wxString> found = FindNonBlankLineAboveRaw(line);
    found.second.Trim(true).Trim(false);
    return found;
}

void ScriptEditor::HandleEnter(bool toLineEnd)
{
    if (toLineEnd)
        LineEnd();
    const int line = GetCurrentLine();
    const int above = FindNonBlankLineAbove(line).first;
    // The outdent must precede the break, because the new line's indentation is worked out from
    // this line as it then stands.
    if (OutdentsOnEnter(m_bundle, LineText(line), GetLineIndentation(line), GetLineIndentation(above))) {
        const int start = PositionFromLine(line);
        DeleteRange(start, 2); // two white-space characters, one byte each
    }
    NewLine(); // its character-added notice indents the new line
}

void ScriptEditor::OnNewLineAdded()
{
    const int line = GetCurrentLine();
    const wxString name = m_bundle ? m_bundle->GetName() : wxString();
    if (name != "Python" && name != "Mocha" && name != "JavaScript") {
        // Returning here skips both steps: the previous line keeps its columns and the new line
        // gets no indentation.
        if (name == "RSpec" || IsRubyFile(m_filePath)) {
            // Lines of a block comment stay where they are written.
            wxString above = line > 0 ? LineText(line - 1) : wxString();
            wxString current = LineText(line);
            if (IsRubyBlockCommentLine(above.Trim(true)) || IsRubyBlockCommentLine(current.Trim(true)))
                return;
        }
        ReindentPreviousLine();
    }
    IndentNewLine(line);
}

void ScriptEditor::ReindentPreviousLine()
{
    const int line = GetCurrentLine() - 1;
    if (line < 0)
        return;
    const std::pair<int, wxString> anchor = FindNonBlankLineAbove(line);
    SetLineIndentation(line, ReindentedColumns(m_bundle, GetLineIndentation(anchor.first), anchor.second,
                                               LineText(line)));
}

void ScriptEditor::IndentNewLine(int line)
{
    if (line < 1 || line >= GetLineCount())
        return;
    const wxString indentation = NewLineIndentation(m_bundle, GetLine(line - 1), GetLine(line));
    if (!indentation.empty())
        AddText(indentation);
}

std::vector<std::pair<wxUniChar, wxUniChar>> ScriptEditor::GetBracketPairs()
{
    return {{'"', '"'}, {'\'', '\''}, {'{', '}'}, {'[', ']'}, {'(', ')'}};
}

bool ScriptEditor::IsOpeningBracketKey(int keyCode)
{
    for (const auto& pair : GetBracketPairs())
        if (static_cast<int>(pair.first.GetValue()) == keyCode)
            return true;
    return false;
}

bool ScriptEditor::IsArrowKey(int keyCode)
{
    return keyCode == WXK_LEFT || keyCode == WXK_UP || keyCode == WXK_RIGHT || keyCode == WXK_DOWN;
}

void ScriptEditor::InsertBracketPair(wxKeyEvent& event, wxUniChar opening)
{
    wxUniChar closing = 0;
    for (const auto& pair : GetBracketPairs())
        if (pair.first == opening)
            closing = pair.second;
    if (closing == 0) {
        event.Skip();
        return;
    }
    if (GetSelectionStart() != GetSelectionEnd()) {
        ReplaceSelection(wxString(opening) + GetSelectedText() + wxString(closing));
        return; // the key is used up: nothing else is typed
    }
    const int position = GetCurrentPos();
    const int next = position < GetLength() ? GetCharAt(position) : -1;
    // Pairing needs a blank, a line end, a closing parenthesis or the end of the text after the
    // caret, so typing in front of existing code adds no stray partner.
    const bool roomAfter = next == -1 || next == '\t' || next == '\n' || next == '\r' || next == ' ' || next == ')';
    if (CountCharOnCaretLine(opening) == 0 && roomAfter) {
        BeginUndoAction();
        event.Skip(); // the typed opening character lands before the partner
        AddText(wxString(closing));
        CharLeft();
        EndUndoAction();
        return;
    }
    event.Skip();
}

std::vector<wxString> ScriptEditor::GetLinesAboveInScope()
{
    std::vector<wxString> lines;
    const int caretLine = GetCurrentLine();
    const int parent = GetFoldParent(caretLine);
    for (int i = caretLine - 1; i > parent && i >= 0; --i) {
        wxString text = LineText(i);
        lines.push_back(text.Trim(true).Trim(false));
    }
    return lines;
}

int ScriptEditor::ReplaceLine(int line, const wxString& text, bool withLineEnd)
{
    SetTargetStart(PositionFromLine(line));
    // Including the line end makes the replacement supply its own, or the following line is joined
    // on.
    SetTargetEnd(withLineEnd ? LineStartOrEnd(line + 1) : GetLineEndPosition(line));
    return ReplaceTarget(text);
}
