/*
 * Sets up a read-only, word-wrapped view with its lexer and theme, then feeds it the diff in
 * slices. The constructor adds the first slice itself and starts a 5 ms timer only when text is
 * left. Each tick appends one more; after the last, the timer stops and the kept copy of the diff
 * is released. m_shown counts the characters already handed over, and both the slicing and
 * IsComplete go by it.
 */
#include "views/dialogs/ScmDiffDialog.h"

#include "language/Bundle.h"
#include "settings/Theme.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>

#include <algorithm>

ScmDiffDialog::ScmDiffDialog(wxWindow* parent, const wxString& caption, const wxString& diff)
    : wxDialog(parent, wxID_ANY, "Diff", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               "dialog")
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_caption = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                 "staticText");
    m_caption->SetLabelText(caption); // a path: "&" is text, not a mnemonic
    sizer->Add(m_caption, 0, 0, 0);
    m_view = new wxStyledTextCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "stcwindow");
    sizer->Add(m_view, 1, wxEXPAND | wxALL, 0);
    SetSizer(sizer);

    m_view->SetReadOnly(true);
    m_view->StyleClearAll();
    m_view->SetUseHorizontalScrollBar(true);
    m_view->SetScrollWidth(100);
    m_view->SetVisiblePolicy(wxSTC_VISIBLE_SLOP | wxSTC_VISIBLE_STRICT, 2);
    m_view->SetProperty("braces", "10");
    m_view->SetScrollWidthTracking(true);
    m_view->SetWrapMode(wxSTC_WRAP_WORD);

    Bundle* bundle = Bundle::GetBundle("Diff");
    bundle->ApplyLexer(m_view);
    bundle->Prepare();
    bundle->ApplyStyles(m_view, GetTheme("Classic"));

    m_view->Bind(wxEVT_KEY_DOWN, &ScmDiffDialog::OnKeyDown, this);
    // Sized before any text goes in: a resize lays out (and wraps) the text
    // already there.
    SetSize(960, 560);
    m_diff = diff;
    AppendSlice();
    // SetOwner comes before the Bind below because it can give the timer a new id, which GetId
    // must then return.
    m_slices.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { AppendSlice(); }, m_slices.GetId());
    if (!IsComplete())
        m_slices.Start(5);
}

ScmDiffDialog::~ScmDiffDialog()
{
    m_slices.Stop();
}

void ScmDiffDialog::AppendSlice()
{
    if (IsComplete()) {
        m_slices.Stop();
        return;
    }
    // With 40000 characters and none shown, end starts at 16384; a last newline at 16300 pulls it
    // back to 16301, newline included. A line longer than the slice has no such newline and is cut
    // in the middle.
    size_t end = std::min(m_diff.length(), m_shown + kSlice);
    if (end < m_diff.length()) {
        const size_t lineEnd = m_diff.rfind('\n', end - 1);
        if (lineEnd != wxString::npos && lineEnd >= m_shown)
            end = lineEnd + 1;
    }
    // The view counts bytes, not wxString characters, so the start for Colourise is asked from the
    // view.
    const int from = m_view->GetLength();
    m_view->SetReadOnly(false);
    m_view->AppendText(m_diff.Mid(m_shown, end - m_shown));
    m_view->SetReadOnly(true);
    // Coloured as it arrives, so no paint waits on the lexer.
    m_view->Colourise(from, -1);
    m_view->EmptyUndoBuffer();
    m_shown = end;
    if (IsComplete()) {
        m_slices.Stop();
        // Both are reset together: 0 shown of 0 characters still counts as complete.
        m_diff.clear();
        m_shown = 0;
    }
}

void ScmDiffDialog::OnKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE)
        Destroy(); // delayed for top-level windows: hidden now, freed when idle
    event.Skip();
}
