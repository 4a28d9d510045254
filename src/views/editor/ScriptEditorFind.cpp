// The editor's modeless find and replace dialog and what its buttons do.
#include "views/editor/ScriptEditor.h"

#include "helpers/values/MainFrameServices.h"
#include "helpers/text/TextMatch.h"
#include "helpers/text/Utf8.h"
#include "helpers/ui/MessageBoxes.h"

#include <wx/frame.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <iostream>

namespace {

// Every search of the editor goes through the searches' one rule
// (TextMatch.h), never the control's own search: that one folds ASCII case
// only, so "é" would not find "É".

MatchOptions OptionsOf(int flags)
{
    MatchOptions options;
    options.matchCase = (flags & wxFR_MATCHCASE) != 0;
    options.wholeWord = (flags & wxFR_WHOLEWORD) != 0;
    return options;
}

wxString NotFoundText(const wxString& text)
{
    return "'" + text + "' not found.";
}

} // namespace

wxString ScriptEditor::GetMainStatusText() const
{
    auto* frame = dynamic_cast<wxFrame*>(wxGetTopLevelParent(const_cast<ScriptEditor*>(this)));
    wxStatusBar* bar = frame ? frame->GetStatusBar() : nullptr;
    return bar ? bar->GetStatusText(0) : wxString();
}

void ScriptEditor::SetMainStatusText(const wxString& text)
{
    if (m_mainFrame)
        m_mainFrame->SetMainStatusText(text);
}

void ScriptEditor::ShowFindDialog()
{
    ShowFindOrReplaceDialog("Find", 0);
}

void ScriptEditor::ShowReplaceDialog()
{
    ShowFindOrReplaceDialog("Replace", wxFR_REPLACEDIALOG);
}

void ScriptEditor::ShowFindOrReplaceDialog(const wxString& title, int style)
{
    if (!m_findData)
        m_findData = new wxFindReplaceData(wxFR_DOWN);
    // The dialog opens as the last Find of the window left it; a selection
    // becomes the text to find, no selection keeps the text typed before.
    if (m_mainFrame) {
        const LastFind& last = m_mainFrame->GetLastFind();
        m_findData->SetFindString(last.find);
        m_findData->SetReplaceString(last.replace);
        m_findData->SetFlags(last.flags);
    }
    // A selection taken into Find is the text F3 searches for next, even
    // when the dialog closes before its own Find is clicked.
    const wxString selected = GetSelectedText();
    if (!selected.empty()) {
        m_findData->SetFindString(selected);
        RememberFind();
    }
    // One dialog per editor: a new one replaces the one still open.
    delete m_findDialog.get();
    m_findDialog = new wxFindReplaceDialog(this, m_findData, title, style);
    m_findDialog->Show();
}

std::string ScriptEditor::TextBytes() const
{
    // The control reads without changing; its accessor is not marked const.
    const wxCharBuffer raw = const_cast<ScriptEditor*>(this)->GetTextRaw();
    return std::string(raw.data() ? raw.data() : "", raw.data() ? static_cast<size_t>(GetLength()) : 0);
}

bool ScriptEditor::FindInText(const wxString& text, const MatchOptions& options, int from, bool forward, int& start,
                              int& end) const
{
    const TextMatcher matcher(text, options);
    const std::string bytes = TextBytes();
    ByteSpan span;
    const size_t at = static_cast<size_t>(std::max(0, from));
    const bool found = forward ? matcher.FindFirst(bytes, at, bytes.size(), span)
                               : matcher.FindLast(bytes, 0, at, span);
    if (!found)
        return false;
    start = static_cast<int>(span.start);
    end = static_cast<int>(span.end);
    return true;
}

void ScriptEditor::HighlightOccurrences(const wxString& text, const MatchOptions& options)
{
    SetIndicatorCurrent(INDICATOR_OCCURRENCE);
    IndicatorClearRange(0, GetLength());
    if (text.empty())
        return;
    IndicatorSetStyle(INDICATOR_OCCURRENCE, wxSTC_INDIC_ROUNDBOX);
    IndicatorSetForeground(INDICATOR_OCCURRENCE, *wxRED);
    for (const ByteSpan& span : TextMatcher(text, options).FindAll(TextBytes()))
        IndicatorFillRange(static_cast<int>(span.start), static_cast<int>(span.end - span.start));
}

void ScriptEditor::RememberFind()
{
    if (!m_findData || !m_mainFrame)
        return;
    LastFind& last = m_mainFrame->GetLastFind();
    last.find = m_findData->GetFindString();
    last.replace = m_findData->GetReplaceString();
    last.flags = m_findData->GetFlags();
}

// The dialog's Find searches as F3 does, wrapping at the end: a match above
// the caret is never reported as not found.
bool ScriptEditor::FindNextFromDialog()
{
    if (!m_findData || m_findData->GetFindString().empty())
        return false;
    return FindAgain((m_findData->GetFlags() & wxFR_DOWN) != 0);
}

bool ScriptEditor::FindAgain(bool forward)
{
    // The window's last Find, whichever editor it was made in.
    const wxString text = m_mainFrame ? m_mainFrame->GetLastFind().find
                                      : (m_findData ? m_findData->GetFindString() : wxString());
    const int flags = m_mainFrame ? m_mainFrame->GetLastFind().flags : (m_findData ? m_findData->GetFlags() : 0);
    if (text.empty()) {
        SetMainStatusText(_("Nothing to find: use Find first."));
        return false;
    }
    const MatchOptions options = OptionsOf(flags);
    int start = -1, end = -1;
    bool found = FindInText(text, options, forward ? GetSelectionEnd() : GetSelectionStart(), forward, start, end);
    bool wrapped = false;
    if (!found) {
        found = FindInText(text, options, forward ? 0 : GetLength(), forward, start, end);
        wrapped = found;
    }
    HighlightOccurrences(text, options);
    if (!found) {
        SetMainStatusText(NotFoundText(text));
        return false;
    }
    GotoPos(start);
    SetSelection(start, end);
    EnsureCaretVisible();
    SetMainStatusText(wrapped ? (forward ? _("Search wrapped to the top.") : _("Search wrapped to the bottom."))
                              : wxString());
    return true;
}

void ScriptEditor::ReplaceAllFromDialog()
{
    const bool hadSelection = GetSelectionStart() != GetSelectionEnd();
    const int selectionStart = GetSelectionStart();
    const int selectionEnd = GetSelectionEnd();
    const int caret = GetCurrentPos();
    const wxString find = m_findData ? m_findData->GetFindString() : wxString();
    const wxString replacement = m_findData ? m_findData->GetReplaceString() : wxString();
    const MatchOptions options = OptionsOf(m_findData ? m_findData->GetFlags() : 0);

    BeginUndoAction();
    HighlightOccurrences(wxString(), options);
    // All is the whole text, wherever the caret is: every match found in the
    // text as it was, so a replacement that holds the find text is never
    // found again. Replaced from the last, so the earlier positions hold.
    const std::vector<ByteSpan> spans = find.empty() ? std::vector<ByteSpan>()
                                                     : TextMatcher(find, options).FindAll(TextBytes());
    const int replacedLength = static_cast<int>(ToUtf8(replacement).size());
    // The caret stays by the same text; inside a match it goes after its
    // replacement.
    int shift = 0;
    int caretAfter = -1;
    for (const ByteSpan& span : spans) {
        const int start = static_cast<int>(span.start), end = static_cast<int>(span.end);
        if (start >= caret)
            break;
        if (end <= caret) {
            shift += replacedLength - (end - start);
        } else {
            caretAfter = start + shift + replacedLength;
            break;
        }
    }
    if (caretAfter < 0)
        caretAfter = caret + shift;
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
        SetTargetRange(static_cast<int>(it->start), static_cast<int>(it->end));
        ReplaceTarget(replacement);
    }
    const int count = static_cast<int>(spans.size());
    if (!find.empty())
        HighlightOccurrences(find, options);
    caretAfter = std::max(0, std::min(caretAfter, GetLength()));
    if (hadSelection && count == 0) {
        SetSelection(selectionStart, selectionEnd);
        GotoPos(selectionEnd);
    } else {
        GotoPos(caretAfter);
    }
    EndUndoAction();

    SetMainStatusText(wxString::Format("Replaced %d instances of '", count) + find + "'");
    wxWindow* top = wxGetTopLevelParent(this);
    if (count > 0)
        ShowInformationMessage(top, wxString::Format("Replaced %d instances of '", count) + find + "'", "Replace");
    else
        ShowInformationMessage(top, "No occurences of '" + find + "' found", "Replace");
}

void ScriptEditor::OnFindDialogEvent(wxFindDialogEvent& event)
{
    const wxEventType type = event.GetEventType();
    RememberFind();
    const wxString find = m_findData ? m_findData->GetFindString() : event.GetFindString();
    if (type == wxEVT_FIND || type == wxEVT_FIND_NEXT) {
        if (!FindNextFromDialog())
            SetMainStatusText(NotFoundText(find));
    } else if (type == wxEVT_FIND_REPLACE) {
        // Only a selection that is a match is replaced: Replace never changes
        // text the search would not find.
        int start = -1, end = -1;
        if (m_findData && GetSelectionStart() != GetSelectionEnd() &&
            FindInText(find, OptionsOf(m_findData->GetFlags()), GetSelectionStart(), true, start, end) &&
            start == GetSelectionStart() && end == GetSelectionEnd())
            ReplaceSelection(m_findData->GetReplaceString());
        if (!FindNextFromDialog())
            SetMainStatusText(NotFoundText(find));
    } else if (type == wxEVT_FIND_REPLACE_ALL) {
        ReplaceAllFromDialog();
    } else if (type == wxEVT_FIND_CLOSE) {
        if (m_findDialog)
            m_findDialog->Destroy();
        m_findDialog = nullptr;
    } else {
        std::cout << "unkonwn dialog event: " << type << std::endl;
    }
}
