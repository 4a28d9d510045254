// The editor's modeless find and replace dialog and what its buttons do.
#include "views/editor/ScriptEditor.h"

#include "helpers/MainFrameServices.h"
#include "helpers/ui/MessageBoxes.h"

#include <wx/frame.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <iostream>

namespace {

// The find data's whole-word and match-case bits are the control's.
static_assert(wxFR_WHOLEWORD == wxSTC_FIND_WHOLEWORD && wxFR_MATCHCASE == wxSTC_FIND_MATCHCASE,
              "find flags are passed to the control unchanged");

int ControlFlags(const wxFindReplaceData& data)
{
    return data.GetFlags() & (wxFR_WHOLEWORD | wxFR_MATCHCASE);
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
        m_findData = new wxFindReplaceData(0);
    m_findData->SetFindString(GetSelectedText());
    m_findData->SetFlags(wxFR_DOWN);
    // One dialog per editor: a new one replaces the one still open.
    delete m_findDialog.get();
    m_findDialog = new wxFindReplaceDialog(this, m_findData, title, style);
    m_findDialog->Show();
}

// The dialog's Find searches as F3 does, wrapping at the end: a match above
// the caret is never reported as not found.
bool ScriptEditor::FindNextFromDialog()
{
    if (!m_findData || m_findData->GetFindString().empty())
        return false;
    return FindAgain((m_findData->GetFlags() & wxFR_DOWN) != 0);
}

bool ScriptEditor::SelectionIsAMatch() const
{
    const wxString find = m_findData ? m_findData->GetFindString() : wxString();
    const int from = GetSelectionStart();
    const int to = GetSelectionEnd();
    if (find.empty() || from == to)
        return false;
    int end = -1;
    const int start = const_cast<ScriptEditor*>(this)->FindText(from, to, find, ControlFlags(*m_findData), &end);
    return start == from && end == to;
}

bool ScriptEditor::FindAgain(bool forward)
{
    const wxString text = m_findData ? m_findData->GetFindString() : wxString();
    if (text.empty()) {
        SetMainStatusText(_("Nothing to find: use Find first."));
        return false;
    }
    const int flags = ControlFlags(*m_findData);
    int end = -1;
    int start = forward ? FindText(GetSelectionEnd(), GetLength(), text, flags, &end)
                        : FindText(GetSelectionStart(), 0, text, flags, &end);
    bool wrapped = false;
    if (start < 0) {
        start = forward ? FindText(0, GetLength(), text, flags, &end) : FindText(GetLength(), 0, text, flags, &end);
        wrapped = start >= 0;
    }
    HighlightOccurrences(text);
    if (start < 0) {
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

    BeginUndoAction();
    int count = 0;
    HighlightOccurrences(wxString());
    int caretAfter = caret;
    if (!find.empty()) {
        SetSearchFlags(ControlFlags(*m_findData));
        // All is the whole text, wherever the caret is. Replaced through the
        // target from the top, each match once: the search goes on after
        // the replacement, so a replacement that holds the find text is
        // never found again.
        int from = 0;
        while (true) {
            SetTargetRange(from, GetLength());
            const int found = SearchInTarget(find);
            if (found < 0)
                break;
            const int matchLength = GetTargetEnd() - found;
            const int replacedLength = ReplaceTarget(replacement);
            if (found < caretAfter)
                caretAfter += replacedLength - std::min(matchLength, caretAfter - found);
            from = found + replacedLength;
            ++count;
            if (matchLength == 0 && from >= GetLength())
                break;
        }
        HighlightOccurrences(find);
    }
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
    const wxString find = m_findData ? m_findData->GetFindString() : event.GetFindString();
    if (type == wxEVT_FIND || type == wxEVT_FIND_NEXT) {
        if (!FindNextFromDialog())
            SetMainStatusText(NotFoundText(find));
    } else if (type == wxEVT_FIND_REPLACE) {
        // Replace replaces a match only: a selection the find text does not
        // match (selected before the find text was typed) stays, and the
        // next match is selected for the next click.
        if (SelectionIsAMatch()) {
            ReplaceSelection(m_findData ? m_findData->GetReplaceString() : event.GetReplaceString());
            SetSelection(GetCurrentPos(), GetCurrentPos());
        }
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
