/*
 * Shows the current editor's language name beside an arrow and lets the user switch it from a
 * menu. A click ticks the entry matching the label and opens the menu; OnBundleChosen turns the
 * menu id back into a name, finds its Bundle and restyles the editor. The label holds the panel's
 * only record of the current language, so the tick depends on SetBundleName being called.
 */
#include "views/editor/BundleStatusPanel.h"

#include "helpers/files/FileKinds.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/text/Utf8.h"
#include "helpers/ui/ResourceBitmap.h"
#include "language/Bundle.h"
#include "settings/Theme.h"
#include "views/editor/ScriptEditor.h"

#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>

#include <iostream>

BundleStatusPanel::BundleStatusPanel(wxWindow* parent, MainFrameServices* mainFrame)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      m_mainFrame(mainFrame)
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->AddSpacer(3);
    m_name = new wxStaticText(this, wxID_ANY, "RSpec", wxDefaultPosition, wxDefaultSize, 0, "staticText");
    sizer->Add(m_name, 0, wxEXPAND);
    sizer->AddStretchSpacer(3);
    m_arrow = new wxStaticBitmap(this, wxID_ANY, LoadResourceBitmap("16_choice_scroll.png"), wxDefaultPosition,
                                 wxDefaultSize, 0, "staticBitmap");
    sizer->Add(m_arrow, 0, wxEXPAND);
    SetSizer(sizer);

    const wxArrayString names = GetLanguageNames();
    // Entry i gets the id kFirstMenuId + i, which OnBundleChosen reverses: 10344 is names[2].
    for (size_t i = 0; i < names.size(); ++i)
        m_menu.AppendCheckItem(kFirstMenuId + static_cast<int>(i), names[i] + "\t", names[i]);

    m_name->Bind(wxEVT_LEFT_DOWN, &BundleStatusPanel::OnClick, this);
    m_arrow->Bind(wxEVT_LEFT_DOWN, &BundleStatusPanel::OnClick, this);
    // Bound for every id, so the handler itself has to reject foreign ones.
    Bind(wxEVT_MENU, &BundleStatusPanel::OnBundleChosen, this, wxID_ANY);
}

void BundleStatusPanel::SetBundleName(const wxString& name)
{
    m_name->SetLabel(m_mainFrame->GetCurrentEditor() ? name : wxString());
}

wxString BundleStatusPanel::GetBundleName() const
{
    return m_name->GetLabel();
}

void BundleStatusPanel::CheckCurrentBundle()
{
    const wxString current = m_name->GetLabel();
    // GetItemLabelText drops the tab added to each entry, so it can equal the plain name. An empty
    // label unticks every entry.
    for (wxMenuItem* item : m_menu.GetMenuItems())
        item->Check(item->GetItemLabelText() == current);
}

void BundleStatusPanel::OnClick(wxMouseEvent&)
{
    CheckCurrentBundle();
    PopupMenu(&m_menu, m_name->GetPosition());
    Refresh();
}

void BundleStatusPanel::OnBundleChosen(wxCommandEvent& event)
{
    // Fetched again, so the order must be the one the menu was built with.
    const wxArrayString names = GetLanguageNames();
    const int index = event.GetId() - kFirstMenuId;
    if (index < 0 || index >= static_cast<int>(names.size()))
        return; // not one of ours
    const wxString name = names[index];
    std::cout << "Bundle ID " << event.GetId() << ":" << ToUtf8(name) << std::endl;

    Bundle* bundle = Bundle::GetBundle(name);
    auto* editor = dynamic_cast<wxStyledTextCtrl*>(m_mainFrame->GetCurrentEditor());
    // Leaves the label and the styling as they were when there is no text editor or no such
    // bundle.
    if (!editor || !bundle)
        return;
    // The default style is reset before the lexer and the theme's styles are applied, as a later
    // reset would undo theirs.
    editor->StyleResetDefault();
    // Only a ScriptEditor keeps the bundle; another styled text control is just restyled.
    if (auto* scriptEditor = dynamic_cast<ScriptEditor*>(editor))
        scriptEditor->SetBundle(bundle);
    bundle->ApplyLexer(editor);
    bundle->Prepare();
    bundle->ApplyStyles(editor, GetCurrentTheme(m_mainFrame));
    SetBundleName(name);
}
