// The editor's small editing commands: joining lines, case and underscore
// toggles, outline folding, bookmarks, Tab on a blank line, caret moves and
// the pop-up lists.
#include "views/editor/ScriptEditor.h"

#include "views/editor/BaseAutoCompleteDialog.h"

#include "helpers/text/EditingText.h"
#include "helpers/values/MainFrameServices.h"
#include "models/Project.h"
#include "helpers/values/SourceLocation.h"

#include <wx/filedlg.h>
#include <wx/log.h>

#include <iostream>
#include <algorithm>

namespace {

// Most commands here turn a line or the caret into document positions, set Scintilla's target
// range and replace it, which leaves the selection out of the edit. Outline folding works on the
// second level of blocks and remembers its last direction in m_outlineCollapsed. Bookmarks are
// decided by the main frame, and the editor only draws the matching margin marker. The pop-ups
// live in one field per kind; PopupSlot maps a kind to its field, so reading, replacing and
// clearing them agree.
constexpr int kSymbolMarginWidth = 16;
// Tab copies the indentation of the line above only up to this depth.
constexpr int kDeepestCopiedIndent = 23;

} // namespace

// GetLineEndPosition stops before the line break, so the result never holds one, and an empty line
// gives an empty string.
wxString ScriptEditor::LineText(int line)
{
    return GetTextRange(PositionFromLine(line), GetLineEndPosition(line));
}

int ScriptEditor::LineStartOrEnd(int line) const
{
    return line >= GetLineCount() ? GetLength() : PositionFromLine(line);
}

void ScriptEditor::JoinLines()
{
    LineEndDisplay();
    const int line = GetCurrentLine();
    if (line + 1 >= GetLineCount())
        return; // the last line has no line break to remove
    // The target runs from the end of this line's text to the start of the next line, which is
    // exactly the line break, whether one or two characters. The next line's indentation stays.
    SetTargetStart(GetLineEndPosition(line));
    SetTargetEnd(PositionFromLine(line + 1));
    ReplaceTarget(wxString());
}

// Replaces the word around the caret with the result of the given function and puts the caret back
// where it was. An empty range changes nothing.
void ScriptEditor::ConvertWordAtCaret(wxString (*convert)(const wxString&))
{
    const int position = GetCurrentPos();
    const int start = WordStartPosition(position, false);
    const int end = WordEndPosition(position, false);
    const wxString word = GetTextRange(start, end);
    if (word.empty())
        return;
    SetTargetStart(start);
    SetTargetEnd(end);
    ReplaceTarget(convert(word));
    // The new word may be shorter: if a nine-character word that is the whole document becomes
    // eight, a caret at 9 has to be moved back to 8.
    GotoPos(std::min(position, GetLength()));
}

void ScriptEditor::ToggleUnderscore()
{
    if (GetSelectionStart() != GetSelectionEnd()) {
        ReplaceSelection(ToSnakeCaseInText(GetSelectedText()));
        return;
    }
    ConvertWordAtCaret(ToggleUnderscoreWord);
}

// A selection already in lower case goes to upper case and anything else to lower, so "Foo"
// becomes "foo" first and "FOO" on the next call.
void ScriptEditor::ToggleCase()
{
    if (GetSelectionStart() != GetSelectionEnd()) {
        const wxString selected = GetSelectedText();
        if (selected == selected.Lower())
            UpperCase();
        else
            LowerCase();
        return;
    }
    ConvertWordAtCaret(ToggleCaseWord);
}

std::vector<int> ScriptEditor::GetSecondLevelFoldHeaders() const
{
    std::vector<int> headers;
    const int lines = GetLineCount();
    for (int i = 0; i < lines; ++i) {
        const int a = GetFoldParent(i);
        if (a <= 0)
            continue;
        const int b = GetFoldParent(a);
        if (b <= 0)
            continue;
        if (GetFoldParent(b) < 0)
            headers.push_back(a);
    }
    return headers;
}

void ScriptEditor::ExpandAllBlocks()
{
    for (int header : GetSecondLevelFoldHeaders())
        if (!GetFoldExpanded(header))
            ToggleFold(header);
}

void ScriptEditor::CollapseAllBlocks()
{
    for (int header : GetSecondLevelFoldHeaders())
        if (GetFoldExpanded(header))
            ToggleFold(header);
}

void ScriptEditor::ToggleOutline()
{
    // The flag records the last command, not the real fold state. Blocks the user folded by hand
    // are still handled, because each header is checked before it is toggled.
    if (m_outlineCollapsed) {
        std::cout << "Expand All" << std::endl;
        ExpandAllBlocks();
        m_outlineCollapsed = false;
    } else {
        std::cout << "Colpased All" << std::endl;
        CollapseAllBlocks();
        m_outlineCollapsed = true;
    }
}

void ScriptEditor::ShowSymbolMargin(bool show)
{
    SetMarginType(MARGIN_SYMBOLS, wxSTC_MARGIN_SYMBOL);
    SetMarginWidth(MARGIN_SYMBOLS, show ? kSymbolMarginWidth : 0);
}

void ScriptEditor::ToggleBookmark(int number)
{
    if (number < 1 || number > 5)
        return;
    ShowSymbolMargin(true);
    if (!m_mainFrame)
        return;
    const int line = GetCurrentLine();
    // Numbers 1 to 5 map to consecutive markers, so bookmark 3 uses MARKER_BOOKMARK_FIRST + 2.
    const int marker = MARKER_BOOKMARK_FIRST + number - 1;
    // True means the bookmark is now set here and gets its marker; otherwise it is dropped from
    // the main frame and its marker from every line of this editor.
    if (m_mainFrame->ToggleBookmark(number, SourceLocation(m_filePath, line))) {
        MarkerAdd(line, marker);
        return;
    }
    m_mainFrame->RemoveBookmark(number);
    MarkerDeleteAll(marker);
}

// Applies only with the caret at the very start of a blank line whose upper neighbour has text; in
// other cases it returns false and changes nothing.
bool ScriptEditor::IndentBlankLineOnTab()
{
    const int line = GetCurrentLine();
    if (line == 0)
        return false;
    wxString above = LineText(line - 1);
    if (above.Trim(true).Trim(false).empty())
        return false;
    const int lineStart = PositionFromLine(line);
    wxString text = LineText(line);
    if (GetCurrentPos() != lineStart || !text.Trim(true).empty())
        return false;
    const int n = GetLineIndentation(line - 1);
    if (n >= 1 && n <= kDeepestCopiedIndent) {
        // If the line already has more whitespace than the line above is indented, the caret moves
        // to that column. Otherwise spaces are added: an empty line below one indented by 4 gets
        // four.
        if (GetLineEndPosition(line) - lineStart > n)
            GotoPos(FindColumn(line, n));
        else
            AddText(wxString(' ', static_cast<size_t>(n)));
    }
    return true;
}

// Returns the word and the position where it starts. If the character before the caret is not one
// of those tested, the word is empty and the position is the caret's.
std::pair<wxString, int> ScriptEditor::GetWordBeforeCaret()
{
    const int position = GetCurrentPos();
    const int before = position > 0 ? GetCharAt(position - 1) : 0;
    const bool wordLike = (before >= 'a' && before <= 'z') || (before >= 'A' && before <= 'Z') || before == '$' ||
                          before == '<' || before == '>' || before == '@';
    if (!wordLike)
        return {wxString(), position};
    // WordLeft moves the real caret to find the word's start, so the caret must be put back
    // afterwards.
    WordLeft();
    int start = GetCurrentPos();
    GotoPos(position);
    // The prefix belongs to the variable name: for "@user" at the document's start, WordLeft stops
    // at 1 and the start moves back to 0.
    if (start > 0 && (GetCharAt(start - 1) == '@' || GetCharAt(start - 1) == '$'))
        --start;
    return {GetTextRange(start, position), start};
}

void ScriptEditor::GoToLineTextStart(int line)
{
    GotoPos(PositionFromLine(line));
    const wxString text = LineText(line);
    if (!text.empty() && wxIsspace(text[0]))
        WordRight(); // onto the first non-blank character
}

void ScriptEditor::GoToLineEnd(int line)
{
    GotoPos(PositionFromLine(line));
    LineEnd();
}

std::vector<BaseAutoCompleteDialog*> ScriptEditor::GetOpenPopups() const
{
    std::vector<BaseAutoCompleteDialog*> shown;
    for (BaseAutoCompleteDialog* popup : {m_pageMethodPopup, m_frameworkMethodPopup, m_helperFunctionPopup,
                                          m_modelMemberPopup, m_pageClassPopup, m_snippetPopup, m_intentionPopup})
        if (popup && popup->IsShown())
            shown.push_back(popup);
    return shown;
}

std::vector<BaseAutoCompleteDialog*> ScriptEditor::GetCreatedPopups() const
{
    std::vector<BaseAutoCompleteDialog*> created;
    // The page-class picker has no call tip to advance.
    for (BaseAutoCompleteDialog* popup : {m_pageMethodPopup, m_frameworkMethodPopup, m_helperFunctionPopup,
                                          m_modelMemberPopup, m_snippetPopup, m_intentionPopup})
        if (popup)
            created.push_back(popup);
    return created;
}

// Returns a reference to the field itself, so callers can replace or clear the pointer through it.
BaseAutoCompleteDialog*& ScriptEditor::PopupSlot(PopupKind kind)
{
    switch (kind) {
    case PopupKind::PageClass:
        return m_pageClassPopup;
    case PopupKind::PageMethod:
        return m_pageMethodPopup;
    case PopupKind::FrameworkMethod:
        return m_frameworkMethodPopup;
    case PopupKind::HelperMethod:
        return m_helperFunctionPopup;
    case PopupKind::ModelMember:
        return m_modelMemberPopup;
    case PopupKind::Snippet:
        return m_snippetPopup;
    case PopupKind::Intention:
    default:
        return m_intentionPopup;
    }
}

BaseAutoCompleteDialog* ScriptEditor::GetPopup(PopupKind kind) const
{
    return const_cast<ScriptEditor*>(this)->PopupSlot(kind);
}

// Passing null empties the slot, and passing the pop-up already stored there keeps it alive.
void ScriptEditor::SetPopup(PopupKind kind, BaseAutoCompleteDialog* popup)
{
    BaseAutoCompleteDialog*& slot = PopupSlot(kind);
    // A replaced pop-up would stay on screen with no key reaching it.
    if (slot && slot != popup)
        DestroyPopupLater(slot);
    slot = popup;
}

void ScriptEditor::clear_popup_windows_if_any()
{
    try {
        for (PopupKind kind : {PopupKind::PageClass, PopupKind::PageMethod, PopupKind::FrameworkMethod,
                               PopupKind::HelperMethod, PopupKind::ModelMember, PopupKind::Snippet,
                               PopupKind::Intention}) {
            // Must stay a reference: setting a copy to null would leave the field pointing at a
            // pop-up due to be destroyed. Hidden pop-ups keep their slots.
            BaseAutoCompleteDialog*& slot = PopupSlot(kind);
            if (!slot || !slot->IsShown())
                continue;
            if (kind == PopupKind::PageClass && !slot->GetMainFrame())
                continue;
            slot->Close();
            DestroyPopupLater(slot);
            slot = nullptr;
        }
    } catch (const std::exception&) {
        wxLogMessage("%s", "[WARN] failed in clear_popup_windows_if_any.");
    }
}

// Null when there is no main frame, so callers must test the result.
Project* ScriptEditor::GetProject() const
{
    return m_mainFrame ? m_mainFrame->GetProject() : nullptr;
}

// Only fills an editor that has no path yet. The dialog's wxFD_CHANGE_DIR flag also changes the
// program's working directory to the chosen folder.
void ScriptEditor::OpenFile()
{
    if (!m_filePath.empty())
        return;
    wxFileDialog dialog(this, "Open file", wxEmptyString, wxEmptyString, "Any file (*)|*",
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_CHANGE_DIR, wxDefaultPosition, wxDefaultSize,
                        "filedlg");
    if (dialog.ShowModal() == wxID_OK && !dialog.GetPath().empty())
        LoadFile(dialog.GetPath());
}

void ScriptEditor::EnsureFileModel()
{
    Project* project = m_mainFrame ? m_mainFrame->GetProject() : nullptr;
    if (project && !m_filePath.empty() && !project->FindProjectFile(m_filePath))
        project->CacheProjectFile(m_filePath, false);
}

// Counts every occurrence, including those inside strings and comments.
int ScriptEditor::CountCharOnCaretLine(wxUniChar c)
{
    const wxString text = LineText(GetCurrentLine());
    return static_cast<int>(std::count(text.begin(), text.end(), c));
}
