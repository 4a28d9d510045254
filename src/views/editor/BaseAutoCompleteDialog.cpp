/*
 * Runs the pop-up list that completes the word being typed in a ScriptEditor. The constructors
 * store their items and leave the layout to Build; UpdateList then asks the virtual FillList for
 * rows matching the filter and shows, hides or dismisses the window. HandleKey turns editor keys
 * into selection moves, new filters or an insertion. InsertSelected replaces the text from
 * m_startPosition to the caret, so that position has to stay the start of the typed word. The
 * parameters of an inserted call are kept afterwards for HighlightNextParameter.
 */
#include "views/editor/BaseAutoCompleteDialog.h"

#include "helpers/files/FileKinds.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/text/TextMatch.h"
#include "helpers/text/Utf8.h"
#include "views/controls/ImageListBox.h"
#include "views/editor/ScriptEditor.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include <iostream>

wxBEGIN_EVENT_TABLE(BaseAutoCompleteDialog, wxPopupTransientWindow)
    EVT_INIT_DIALOG(BaseAutoCompleteDialog::OnInit)
wxEND_EVENT_TABLE()

namespace {

wxFont PopupFont(int points)
{
    return wxFont(points, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, wxEmptyString);
}

} // namespace

void DestroyPopupLater(BaseAutoCompleteDialog* popup)
{
    // Null is accepted and ignored.
    if (!popup)
        return;
    popup->Hide();
    // Queued on the parent: a parent deleted first takes the pop-up and the
    // queued call with it, so nothing is deleted twice.
    wxWindow* owner = popup->GetParent() ? popup->GetParent() : popup;
    // The weak reference turns null if the pop-up is destroyed before the queued call runs, and
    // deleting null does nothing.
    wxWeakRef<BaseAutoCompleteDialog> ref(popup);
    owner->CallAfter([ref] { delete ref.get(); });
}

BaseAutoCompleteDialog::BaseAutoCompleteDialog(ScriptEditor* editor, const wxPoint& position, int startPosition,
                                               const std::vector<AutoCompleteItem>& items, const wxString&,
                                               ItemList list)
    : wxPopupTransientWindow(editor, wxBORDER_NONE), m_editor(editor), m_startPosition(startPosition)
{
    // Only the window and the item store are prepared here; the list has no rows until UpdateList
    // runs.
    Build(position, items.size());
    (list == ItemList::PageClasses ? m_pageClasses : m_callTextItems) = items;
}

BaseAutoCompleteDialog::BaseAutoCompleteDialog(ScriptEditor* editor, const wxPoint& position, int startPosition,
                                               const std::vector<Intention>& intentions, const wxString&)
    : wxPopupTransientWindow(editor, wxBORDER_NONE), m_editor(editor), m_startPosition(startPosition)
{
    Build(position, intentions.size());
    m_intentions = intentions;
}

BaseAutoCompleteDialog::BaseAutoCompleteDialog(ScriptEditor* editor, const wxPoint& position, int startPosition,
                                               const std::vector<Snippet>& snippets, const wxString&)
    : wxPopupTransientWindow(editor, wxBORDER_NONE), m_editor(editor), m_startPosition(startPosition)
{
    Build(position, snippets.size());
    m_snippets = snippets;
}

BaseAutoCompleteDialog::~BaseAutoCompleteDialog() = default; // the list is a child window

void BaseAutoCompleteDialog::Build(const wxPoint& position, size_t count)
{
    m_mainFrame = m_editor ? m_editor->GetMainFrame() : nullptr;
    if (m_mainFrame)
        m_mainFrame->ClearPopupsOfOtherEditors();

    m_list = new ImageListBox(this);
    m_list->SetFont(PopupFont(12));
    m_list->SetBackgroundColour(wxColour(235, 244, 254));
    m_list->Bind(wxEVT_LISTBOX, &BaseAutoCompleteDialog::OnListSelected, this);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_list, 1, wxEXPAND | wxALL, 0);
    auto* hint = new wxStaticText(this, wxID_ANY, " Press Up, Down and Enter to select, Press Esc to close dialog",
                                  wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "staticText");
    hint->SetFont(PopupFont(11));
    sizer->Add(hint, 0, 0);
    SetSizer(sizer, true);

    Move(position);
    // Three items give 19 * 3 + 36 = 93 pixels; twenty count as nine rows and give 207. The height
    // comes from the full item count and is not changed by later filtering.
    const int rows = static_cast<int>(std::min(count, static_cast<size_t>(kMaxSizedRows)));
    SetSize(kWidth, kRowHeight * rows + kExtraHeight);
}

bool BaseAutoCompleteDialog::Show(bool show)
{
    return wxPopupWindow::Show(show);
}

wxString BaseAutoCompleteDialog::GetIconName(const wxString&)
{
    return "function.png";
}

bool BaseAutoCompleteDialog::FillList(wxArrayString&, wxArrayString&, const wxString&)
{
    // The base offers no rows itself, so UpdateList dismisses the pop-up unless a subclass
    // overrides this.
    return false;
}

bool BaseAutoCompleteDialog::Keeps(const wxString& filter, const std::string& matchText)
{
    // The searches' one rule: case ignored whatever the locale.
    return ContainsIgnoringCase(FromUtf8(matchText), filter);
}

void BaseAutoCompleteDialog::UpdateList(const wxString& filter)
{
    wxArrayString texts;
    wxArrayString icons;
    // False and an empty row list differ: false closes the pop-up, while an empty list only hides
    // it, so that a shorter filter can bring it back.
    if (!FillList(texts, icons, filter)) {
        Dismiss();
        return;
    }
    m_list->SetItems(texts, icons);
    m_list->Refresh();
    if (!texts.empty()) {
        if (!IsShown())
            Show();
        // With the first row selected, Enter or Tab inserts the top match without an arrow key.
        m_list->SetSelection(0);
    } else {
        Hide();
    }
    if (m_editor)
        m_editor->SetFocus();
}

void BaseAutoCompleteDialog::SelectNextItem()
{
    const int selected = m_list->GetSelection();
    // Stops at the last row without wrapping. With nothing selected, -1 + 1 = 0 picks the first
    // row, if there is one.
    if (selected + 1 < static_cast<int>(m_list->GetItemCount()))
        m_list->SetSelection(selected + 1);
}

void BaseAutoCompleteDialog::SelectPreviousItem()
{
    const int selected = m_list->GetSelection();
    // Neither the first row nor an absent selection moves.
    if (selected > 0)
        m_list->SetSelection(selected - 1);
}

bool BaseAutoCompleteDialog::HandleKey(wxKeyEvent& event, const wxString& typedText)
{
    switch (event.GetKeyCode()) {
    case WXK_TAB:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        InsertSelected();
        // InsertSelected returns early when no row is selected, so the pop-up is closed here.
        if (m_list->GetSelection() == wxNOT_FOUND)
            Dismiss();
        // The editor does not go on with the key, so Enter adds no line break and Tab no
        // indentation.
        return false;
    case WXK_ESCAPE:
        Dismiss();
        return false;
    case WXK_LEFT:
    case WXK_RIGHT:
    // Keys that move the caret away from the word: the pop-up would
    // otherwise replace text between the word and the new caret.
    case WXK_HOME:
    case WXK_END:
    case WXK_PAGEUP:
    case WXK_PAGEDOWN:
        Dismiss();
        return true;
    case WXK_UP:
    case WXK_NUMPAD_UP:
        SelectPreviousItem();
        return false;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        SelectNextItem();
        return false;
    case WXK_BACK: {
        const int caret = m_editor->GetCurrentPos();
        // Nothing of the word is left before the caret, so this backspace deletes text outside it
        // and the completion ends.
        if (caret <= m_startPosition) {
            Dismiss();
            return true;
        }
        if (typedText.empty())
            return true;
        // The editor has not deleted the character yet, so the filter leaves it out: with the
        // start at 10 and "log" typed, the caret is at 13 and the range 10 to 12 gives "lo".
        // PositionBefore steps over a whole character, even one of several bytes.
        const wxString filter = m_editor->GetTextRange(m_startPosition, m_editor->PositionBefore(caret));
        std::cout << "DELETE NEW WORD => " << ToUtf8(filter) << std::endl;
        UpdateList(filter);
        return true;
    }
    default:
        // The typed text already includes the pressed character, which the editor inserts only
        // after this returns.
        UpdateList(typedText);
        event.Skip();
        return true;
    }
}

bool BaseAutoCompleteDialog::CanReplaceTypedWord() const
{
    const int caret = m_editor->GetCurrentPos();
    if (caret < m_startPosition)
        return false;
    // An empty range passes, so a row can be inserted before anything is typed; "lo.g" fails at
    // the dot.
    for (wxUniChar c : m_editor->GetTextRange(m_startPosition, caret))
        if (!(wxIsalnum(c) || c == '_' || c == '$' || c == '@'))
            return false;
    return true;
}

int BaseAutoCompleteDialog::SelectedRowToInsert()
{
    const int selected = m_list->GetSelection();
    if (selected == wxNOT_FOUND)
        return wxNOT_FOUND;
    if (!CanReplaceTypedWord()) {
        Dismiss();
        return wxNOT_FOUND;
    }
    return selected;
}

void BaseAutoCompleteDialog::InsertSelected()
{
    const int selected = SelectedRowToInsert();
    if (selected == wxNOT_FOUND)
        return;
    const std::string row = ToUtf8(m_list->GetString(static_cast<size_t>(selected)));
    std::string name;
    std::vector<std::string> parameters;
    bool found = false;
    // The row is found again by its text, so the first item with that call text wins. Model
    // members are tried only when no item matches.
    for (const AutoCompleteItem& item : m_callTextItems)
        if (item.callText == row) {
            // The row shows the call text, but the display text is what goes into the editor.
            name = item.displayText;
            parameters = item.parameters;
            found = true;
            break;
        }
    if (!found)
        for (const ModelMember& member : m_modelMembers)
            if (member.name == row) {
                name = member.name;
                found = true;
                break;
            }
    // Rows from the other item lists are not looked up here, so they end without an insertion.
    if (!found) {
        Dismiss();
        return;
    }

    const wxString& path = m_editor->GetFilePath();
    // Python passes "self" implicitly, so it is left out of the tip and does not count as an
    // argument to type.
    if (IsPythonFile(path) && !parameters.empty() && wxString::FromUTF8(parameters[0]).Trim(true).Trim(false) == "self")
        parameters.erase(parameters.begin());
    // The separator is two bytes long, and HighlightNextParameter counts on that.
    std::string tip;
    for (size_t i = 0; i < parameters.size(); ++i)
        tip += (i ? ", " : "") + parameters[i];

    // The typed word is removed first and the caret set to its start, because AddText inserts at
    // the caret.
    m_editor->SetTargetStart(m_startPosition);
    m_editor->SetTargetEnd(m_editor->GetCurrentPos());
    m_editor->ReplaceTarget(wxEmptyString);
    m_editor->GotoPos(m_startPosition);
    m_editor->AddText(FromUtf8(name));

    const bool javaScript = IsJavaScriptFile(path);
    if (!parameters.empty()) {
        m_editor->AddText(javaScript ? "();" : "()");
        // Puts the caret between the parentheses: two back from the end of "();", one back from
        // the end of "()".
        m_editor->GotoPos(m_editor->GetCurrentPos() - (javaScript ? 2 : 1));
        if (tip.size() > 1)
            m_editor->CallTipShow(m_editor->GetCurrentPos(), FromUtf8(tip));
        // Kept after the pop-up is dismissed, since the arguments are typed later; the index
        // restarts with each call.
        m_callTipParameters = parameters;
        m_nextParameter = 0;
        HighlightNextParameter();
    } else if (javaScript) {
        // A JavaScript call without parameters still gets its parentheses, with the caret after
        // them; in other files only the name is inserted.
        m_editor->AddText("();");
    }
    Dismiss();
}

void BaseAutoCompleteDialog::HighlightNextParameter()
{
    // Past the last parameter the highlight stays where it was.
    if (m_callTipParameters.empty() || m_nextParameter >= static_cast<int>(m_callTipParameters.size()))
        return;
    // Byte offsets in the UTF-8 tip, as the control counts them.
    int start = 0;
    // For "user" and "pass" the tip is "user, pass": the second parameter starts at 4 + 2 = 6 and
    // ends at 10.
    for (int i = 0; i < m_nextParameter; ++i)
        start += static_cast<int>(m_callTipParameters[static_cast<size_t>(i)].size()) + 2;
    const int end = start + static_cast<int>(m_callTipParameters[static_cast<size_t>(m_nextParameter)].size());
    m_editor->CallTipSetHighlight(start, end);
    m_highlight = {start, end};
    ++m_nextParameter;
}

void BaseAutoCompleteDialog::OnListSelected(wxCommandEvent& event)
{
    event.Skip();
    InsertSelected();
}

void BaseAutoCompleteDialog::OnInit(wxInitDialogEvent&)
{
    std::cout << "Calling OnInit" << std::endl;
}
