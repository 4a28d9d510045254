#include "views/dialogs/ScmDiffDialog.h"

#include "language/Bundle.h"
#include "settings/Theme.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>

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

    m_view->SetText(diff);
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
    SetSize(960, 560);
}

void ScmDiffDialog::OnKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE)
        Destroy(); // delayed for top-level windows: hidden now, freed when idle
    event.Skip();
}
