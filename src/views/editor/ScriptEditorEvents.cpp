// The editor's event handlers: the key rules in front of the control's own
// key handling, the mouse buttons, the control's notifications and brace
// highlighting. Most handlers decide and then call an editor operation.
#include "views/editor/ScriptEditor.h"

#include "helpers/files/FileKinds.h"
#include "helpers/values/MainFrameServices.h"
#include "models/Project.h"
#include "views/editor/BaseAutoCompleteDialog.h"
#include "views/editor/MyStatusBar.h"

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/time.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <cstring>
#include <memory>
#include <iostream>
#include <string>

wxDEFINE_EVENT(wxEVT_SCRIPT_EDITOR_FIRST, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_SCRIPT_EDITOR_SECOND, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_SCRIPT_EDITOR_THIRD, wxCommandEvent);

wxBEGIN_EVENT_TABLE(ScriptEditor, wxStyledTextCtrl)
    EVT_SIZE(ScriptEditor::OnSize)
    EVT_STC_MARGINCLICK(wxID_ANY, ScriptEditor::OnMarginClick)
wxEND_EVENT_TABLE()

namespace {

// The operator style of the lexers in use: braces in strings and comments
// are not highlighted at idle time.
constexpr int kOperatorStyle = 10;
// The style that shows a followable reference.
constexpr int kReferenceStyle = 25;
constexpr int kReferenceHoverStyle = 31;
const wxColour kReferenceColour(1, 1, 236);
// Words shorter than this are never underlined as references.
constexpr size_t kShortestReference = 3;
// Key codes from this one up (navigation and function keys) are not
// remembered as the last key: they do not break an Escape word cycle.
constexpr int kFirstUnrememberedKey = 100;
// The raw key code of the pausepoint key.
constexpr int kPausepointKey = 249;

bool IsDigitKey(int code)
{
    return code >= '0' && code <= '9';
}

bool IsLetterKey(int code)
{
    return code >= 'A' && code <= 'Z';
}

// GTK reports a shifted digit of the US layout by the character it types.
int BookmarkDigit(int code)
{
    static const char shifted[] = "!@#$%^&*(";
    if (code >= '1' && code <= '9')
        return code - '0';
    const char* found = code > 0 && code < 128 ? std::strchr(shifted, static_cast<char>(code)) : nullptr;
    return found ? static_cast<int>(found - shifted) + 1 : 0;
}

bool IsSlashKey(int code)
{
    return code == '/' || code == '?'; // "?" is Shift+"/" on a US layout
}

bool IsZoomInKey(int code)
{
    // Ctrl with "+" arrives as "=" on GTK.
    return code == '+' || code == '=' || code == WXK_NUMPAD_ADD;
}

bool IsZoomOutKey(int code)
{
    return code == '-' || code == WXK_NUMPAD_SUBTRACT;
}

bool IsOneOf(int code, const char* keys)
{
    return code > 0 && code < 128 && std::strchr(keys, code) != nullptr;
}

bool IsBraceCharacter(int c)
{
    return c > 0 && c < 128 && std::strchr("(){}[]", c) != nullptr;
}

std::string::size_type FindBytes(const std::string& text, const std::string& what)
{
    return what.empty() ? std::string::npos : text.find(what);
}

} // namespace

void ScriptEditor::BindEventHandlers()
{
    Bind(wxEVT_KEY_DOWN, &ScriptEditor::OnKeyDown, this);
    Bind(wxEVT_STC_CHARADDED, &ScriptEditor::OnCharAdded, this);
    Bind(wxEVT_RIGHT_DOWN, &ScriptEditor::OnRightDown, this);
    Bind(wxEVT_LEFT_DOWN, &ScriptEditor::OnLeftDown, this);
    Bind(wxEVT_MIDDLE_DOWN, &ScriptEditor::OnMiddleDown, this);
    Bind(wxEVT_STC_MODIFIED, &ScriptEditor::OnModified, this);
    Bind(wxEVT_UPDATE_UI, &ScriptEditor::OnUpdateUI, this);
    Bind(wxEVT_SCRIPT_EDITOR_FIRST, &ScriptEditor::OnPassEvent, this);
    Bind(wxEVT_STC_UPDATEUI, &ScriptEditor::OnCaretMoved, this);
    Bind(wxEVT_STC_HOTSPOT_DCLICK, &ScriptEditor::OnHotspotDoubleClick, this);
    Bind(wxEVT_STC_INDICATOR_CLICK, &ScriptEditor::OnIndicatorClick, this);
    Bind(wxEVT_STC_DWELLSTART, &ScriptEditor::OnDwellStart, this);
}

// ---- Keys ----

void ScriptEditor::OnKeyDown(wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    // A copy: a pop-up may close itself or another while it handles the key.
    std::vector<wxWeakRef<BaseAutoCompleteDialog>> popups;
    for (BaseAutoCompleteDialog* popup : GetOpenPopups())
        popups.emplace_back(popup);
    if (!popups.empty()) {
        wxString typed = GetWordBeforeCaret().first;
        if (IsDigitKey(code) || IsLetterKey(code) || code == '$' || code == '@' || code == '_')
            typed += wxUniChar(event.GetUnicodeKey());
        for (const auto& popup : popups) {
            if (!popup || !popup->IsShown())
                continue;
            if (!popup->HandleKey(event, typed))
                return;
        }
    }
    if (HandleEditorKey(event))
        SetLastKeyCode(code);
}

bool ScriptEditor::IsOwnShortcutKey(const wxKeyEvent& event)
{
    // Only the exact combinations of the key rules below: a shortcut with
    // one more modifier (Ctrl+Shift+C, Ctrl+Alt+B) stays the menu's.
    const int code = event.GetKeyCode();
    const int modifiers = event.GetModifiers() & (wxMOD_ALT | wxMOD_CONTROL | wxMOD_SHIFT | wxMOD_META);
    if (modifiers == (wxMOD_CONTROL | wxMOD_SHIFT))
        return BookmarkDigit(code) != 0 || IsSlashKey(code) || IsZoomInKey(code);
    if (modifiers == wxMOD_CONTROL)
        return IsOneOf(code, "JAEBXCVY") || IsSlashKey(code) || IsZoomInKey(code) || IsZoomOutKey(code) ||
               code == kPausepointKey;
    return false;
}

bool ScriptEditor::IsSharedShortcutKey(const wxKeyEvent& event)
{
    // Ctrl+Shift+6 to 9 name no bookmark: the editor only notes them, so the
    // View toggles bound to the same keys act as well.
    const int modifiers = event.GetModifiers() & (wxMOD_ALT | wxMOD_CONTROL | wxMOD_SHIFT | wxMOD_META);
    return modifiers == (wxMOD_CONTROL | wxMOD_SHIFT) && BookmarkDigit(event.GetKeyCode()) > 5;
}

bool ScriptEditor::HandleEditorKey(wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    const bool command = event.ControlDown();
    const bool rawControl = event.RawControlDown();
    const bool shift = event.ShiftDown();

    if (shift && rawControl) {
        if (const int digit = BookmarkDigit(code)) {
            std::cout << "set bookmark (MAC) " << digit << std::endl;
            ToggleBookmark(digit);
            return true;
        }
    }
    if (code == ',' && CallTipActive()) {
        event.Skip();
        try {
            const std::vector<BaseAutoCompleteDialog*> created = GetCreatedPopups();
            if (!created.empty())
                created.front()->HighlightNextParameter();
        } catch (const std::exception&) {
            std::cout << "Error: " << std::endl;
        }
        return true;
    }
    if (command && code == kPausepointKey) {
        TogglePausepoint();
        return false;
    }
    if (command && code == 'J') {
        ShowSnippetPopup();
        return true;
    }
    if (code == '.') {
        CheckMemberCompletion(event);
        return true;
    }
    if (code == WXK_INSERT) {
        auto* frame = dynamic_cast<wxFrame*>(wxGetTopLevelParent(this));
        if (auto* bar = frame ? dynamic_cast<MyStatusBar*>(frame->GetStatusBar()) : nullptr)
            bar->SetOverwriteMode(!GetOvertype());
        event.Skip(); // the control toggles overtype
        return false;
    }
    if (command && IsSlashKey(code)) {
        if (shift)
            CommentBlock();
        else
            ToggleLineComment();
        return true;
    }
    if (rawControl && (code == 'A' || code == 'E' || code == 'B')) {
        if (code == 'A')
            GoToLineTextStart(GetCurrentLine());
        else if (code == 'E')
            GoToLineEnd(GetCurrentLine());
        else
            GoToDeclaration();
        return true;
    }
    if (code == WXK_RETURN && shift) {
        HandleEnter(true);
        return true;
    }
    if (code == WXK_RETURN && (event.AltDown() || event.MetaDown())) {
        const int line = GetCurrentLine();
        if (GetCurrentPos() == GetLineEndPosition(line)) {
            // A new line that starts with the line's page object, ready for a dot.
            wxString text = LineText(line);
            HandleEnter(false);
            text.Trim(false);
            const wxString object = text.BeforeFirst('.');
            if (object.EndsWith("_page"))
                AddText(object);
        } else {
            DetectIntentions();
        }
        return true;
    }
    if (code == WXK_RETURN && !shift && !event.AltDown() && !event.MetaDown()) {
        if (AutoCompActive())
            event.Skip(); // the list takes the entry
        else
            HandleEnter(false);
        return true;
    }
    if (command) {
        switch (code) {
        case 'X':
            Cut();
            return true;
        case 'C':
            Copy();
            return true;
        case 'V':
            Paste();
            return true;
        case 'E':
            LineEnd();
            return true;
        case 'Y':
            return true; // no redo here
        default:
            if (IsZoomInKey(code)) {
                ZoomIn();
                return true;
            }
            if (IsZoomOutKey(code)) {
                ZoomOut();
                return true;
            }
        }
    }
    if (code == WXK_ESCAPE) {
        if (!GetOpenPopups().empty()) {
            if (m_mainFrame)
                m_mainFrame->ClearPopupsOfOtherEditors();
            return false;
        }
        if (AutoCompActive()) {
            AutoCompCancel();
            return false;
        }
        CycleWordCompletion(event);
        return true;
    }
    if (code == WXK_TAB) {
        // A selection is indented and a shown list takes its entry by the
        // control's own Tab; otherwise a snippet, a tab stop or a blank line.
        // A tab stop's selected default text is walked over, not indented.
        const bool selected = GetSelectionStart() != GetSelectionEnd();
        if ((selected && !IsInSnippetMode()) || AutoCompActive() || !HandleTabKey())
            event.Skip();
        return true;
    }
    if (code == WXK_BACK) {
        const int position = GetCurrentPos();
        const int line = LineFromPosition(position);
        if (position == GetLineEndPosition(line))
            MarkerDelete(line, MARKER_ERROR_LINE);
        const int before = position > 0 ? GetCharAt(position - 1) : -1;
        const int at = position < GetLength() ? GetCharAt(position) : -1;
        event.Skip();
        // With a selection the control's Backspace deletes exactly it; the
        // pair goes together only from an empty caret between its two.
        if (GetSelectionStart() != GetSelectionEnd())
            return true;
        for (const auto& pair : GetBracketPairs()) {
            if (before == static_cast<int>(pair.first.GetValue()) && at == static_cast<int>(pair.second.GetValue())) {
                // The closing character goes now, the opening one by the
                // control's own Backspace.
                CharRight();
                DeleteBack();
                break;
            }
        }
        return true;
    }
    if (shift && (code == '9' || code == '\'' || code == '[')) {
        InsertBracketPair(event, code == '9' ? '(' : code == '\'' ? '"' : '{');
        return true;
    }
    if (IsOpeningBracketKey(code))
        InsertBracketPair(event, static_cast<wxUniChar>(code));
    else
        event.Skip();
    return code < kFirstUnrememberedKey;
}

// ---- Mouse ----

void ScriptEditor::OnRightDown(wxMouseEvent& event)
{
    if (GetSelectionStart() == GetSelectionEnd()) {
        const int position = PositionFromPoint(event.GetPosition());
        if (position >= 0)
            GotoPos(position);
    }
    const std::unique_ptr<wxMenu> menu(BuildContextMenu());
    if (menu)
        PopupMenu(menu.get(), event.GetPosition());
}

void ScriptEditor::OnLeftDown(wxMouseEvent& event)
{
    clear_popup_windows_if_any();
    if (!event.ControlDown()) {
        event.Skip();
        return;
    }
    GoToDeclarationAtPoint(event);
}

void ScriptEditor::OnMiddleDown(wxMouseEvent& event)
{
    if (!GoToDeclarationAtPoint(event))
        event.Skip();
}

// ---- Notifications ----

void ScriptEditor::OnUpdateUI(wxUpdateUIEvent& event)
{
    event.Skip();
    if (event.GetId() != GetId())
        return; // an update asked of another window
    const int caret = GetCurrentPos();
    // Styles are computed lazily: make sure they reach the caret.
    if (GetEndStyled() <= caret)
        Colourise(GetEndStyled(), std::min(caret + 1, GetLength()));
    const auto isBrace = [this](int position) {
        const int c = GetCharAt(position);
        return (c == '{' || c == '(') && GetStyleAt(position) == kOperatorStyle;
    };
    int brace = -1;
    if (caret > 0 && isBrace(caret - 1))
        brace = caret - 1;
    else if (caret < GetLength() && isBrace(caret))
        brace = caret;
    HighlightBrace(brace);
}

void ScriptEditor::OnCaretMoved(wxStyledTextEvent& event)
{
    event.Skip();
    UpdateCaretPositionStatus();
    // Typed text can be reported before the caret has moved past it.
    if (event.GetUpdated() & wxSTC_UPDATE_CONTENT)
        CallAfter([this] { UpdateCaretPositionStatus(); });
    const int caret = GetCurrentPos();
    int brace = -1;
    if (caret > 0 && IsBraceCharacter(GetCharAt(caret - 1)))
        brace = caret - 1;
    else if (caret < GetLength() && IsBraceCharacter(GetCharAt(caret)))
        brace = caret;
    HighlightBrace(brace);
}

void ScriptEditor::HighlightBrace(int position)
{
    if (position < 0) {
        BraceHighlight(wxSTC_INVALID_POSITION, wxSTC_INVALID_POSITION);
        m_braceHighlight = {-1, -1};
        m_braceUnmatched = false;
        return;
    }
    const int match = BraceMatch(position);
    if (match == wxSTC_INVALID_POSITION) {
        BraceBadLight(position);
        m_braceHighlight = {position, -1};
        m_braceUnmatched = true;
        return;
    }
    BraceHighlight(position, match);
    m_braceHighlight = {position, match};
    m_braceUnmatched = false;
}

void ScriptEditor::OnMarginClick(wxStyledTextEvent& event)
{
    const int line = LineFromPosition(event.GetPosition());
    if (event.GetMargin() == MARGIN_FOLDING)
        ToggleFold(line);
    else if (event.GetMargin() == MARGIN_SYMBOLS)
        event.Skip();
}

void ScriptEditor::OnHotspotDoubleClick(wxStyledTextEvent& event)
{
    event.Skip();
    if (!IsRubyFile(m_filePath))
        return;
    const int position = event.GetPosition();
    // One character before the word, so that its "@" or ":" comes along.
    const int start = std::max(0, WordStartPosition(position, true) - 1);
    const int end = WordEndPosition(position, true);
    const wxCharBuffer raw = GetTextRangeRaw(start, end);
    const std::string assigned = std::string(raw.data(), raw.length()) + " =";
    const int lines = GetLineCount();
    for (int line = 0; line < lines; ++line) {
        const wxCharBuffer lineRaw = GetLineRaw(line);
        const std::string text(lineRaw.data(), lineRaw.length());
        const std::string::size_type found = FindBytes(text, assigned);
        if (found != std::string::npos) {
            GotoPos(PositionFromLine(line) + static_cast<int>(found) + 1);
            return;
        }
    }
}

void ScriptEditor::OnIndicatorClick(wxStyledTextEvent& event)
{
    event.Skip();
    GotoPos(event.GetPosition());
    if (IsRSpecFile(m_filePath))
        GoToDeclaration();
}

void ScriptEditor::OnDwellStart(wxStyledTextEvent& event)
{
    event.Skip();
    // One reference at a time: the last one goes first.
    SetIndicatorCurrent(INDICATOR_REFERENCE);
    IndicatorClearRange(0, GetLength());
    IndicatorSetHoverStyle(INDICATOR_REFERENCE, kReferenceHoverStyle);
    IndicatorSetForeground(INDICATOR_REFERENCE, kReferenceColour);
    StyleSetForeground(kReferenceStyle, wxColour("red"));

    if (!(wxGetKeyState(WXK_CAPITAL) || wxGetKeyState(WXK_CONTROL)) || !IsRSpecFile(m_filePath))
        return;
    const int position = event.GetPosition();
    if (position < 0)
        return;
    const int wordStart = WordStartPosition(position, true);
    const int wordEnd = WordEndPosition(position, true);
    const wxCharBuffer wordRaw = GetTextRangeRaw(wordStart, wordEnd);
    std::string word(wordRaw.data(), wordRaw.length());
    wxString stripped = wxString::FromUTF8(word.c_str());
    if (stripped.Trim(true).Trim(false).length() < kShortestReference)
        return;
    const int line = LineFromPosition(position);
    const int lineStart = PositionFromLine(line);
    const wxCharBuffer lineRaw = GetTextRangeRaw(lineStart, GetLineEndPosition(line));
    const std::string lineText(lineRaw.data(), lineRaw.length());
    const int length = static_cast<int>(word.size());

    if (FindBytes(lineText, "_page." + word) != std::string::npos ||
        FindBytes(lineText, "_window." + word) != std::string::npos) {
        const std::string::size_type dot = lineText.find("." + word);
        IndicatorFillRange(lineStart + static_cast<int>(dot) + 1, length);
        StyleSetVisible(kReferenceStyle, true);
        return;
    }
    const std::string::size_type firstNonBlank = lineText.find_first_not_of(" \t");
    if (firstNonBlank == std::string::npos || lineText.compare(firstNonBlank, word.size(), word) != 0)
        return;
    const Project* project = GetProject();
    if (!project || !project->FindHelperFunction(wxString::FromUTF8(word.c_str())))
        return;
    IndicatorFillRange(lineStart + static_cast<int>(lineText.find(word)), length);
    StyleSetVisible(kReferenceStyle, true);
}

void ScriptEditor::OnPassEvent(wxCommandEvent& event)
{
    event.Skip();
}

void ScriptEditor::OnSize(wxSizeEvent& event)
{
    event.Skip();
}

// ---- Small services ----

void ScriptEditor::CancelPopupsAndTips()
{
    if (AutoCompActive())
        AutoCompCancel();
    if (CallTipActive())
        CallTipCancel();
    clear_popup_windows_if_any();
}

void ScriptEditor::PostEditorEvent(wxEvtHandler* handler)
{
    if (!handler)
        return;
    wxCommandEvent event(wxEVT_SCRIPT_EDITOR_FIRST, GetId());
    event.SetEventObject(this);
    wxPostEvent(handler, event);
}
