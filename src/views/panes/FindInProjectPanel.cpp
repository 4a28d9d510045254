/*
 * Searches the project's files for a text and passes the hits to a FindResultsWindow, which shows
 * them and does the replacing. Enter, the refresh button and a case change lead to DoSearch, which
 * collects hits through SearchProjectFiles and SearchFile and picks the search or replace display
 * by m_replaceMode. The results window gets the replacement text with each replace-mode search and
 * again whenever the replace box changes. StartSearch, StartReplace and Clear only reset the pane
 * and run no search.
 */
#include "views/panes/FindInProjectPanel.h"

#include "helpers/values/MainFrameServices.h"
#include "helpers/search/TextSearch.h"
#include "helpers/ui/PaneTitle.h"
#include "helpers/ui/ResourceBitmap.h"
#include "models/Project.h"
#include "models/ProjectFile.h"
#include "views/panes/FindResultsWindow.h"

#include <wx/bmpbuttn.h>
#include <wx/choice.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Climbs from the window through its parents to the nearest one that implements MainFrameServices.
// The result is null if none does, which is why the search methods test m_mainFrame.
MainFrameServices* ServicesOf(wxWindow* window)
{
    MainFrameServices* services = nullptr;
    for (wxWindow* w = window; w && !services; w = w->GetParent())
        services = dynamic_cast<MainFrameServices*>(w);
    return services;
}

wxBitmapButton* ImageButton(wxWindow* parent, const char* image)
{
    return new wxBitmapButton(parent, wxID_ANY, LoadResourceBitmap(image), wxDefaultPosition, wxDefaultSize,
                              wxBORDER_NONE);
}

// Row of "Ignoring Case" in the case choice; it must match the order of the strings given to that
// control.
constexpr int kIgnoringCase = 1;

} // namespace

FindInProjectPanel::FindInProjectPanel(wxWindow* parent, const wxString& initialText)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "Find in Project"),
      m_mainFrame(ServicesOf(parent))
{
    m_modeButton = ImageButton(this, "edit-replace-disabled.png");
    m_expandButton = ImageButton(this, "collapse-all.png");
    m_refreshButton = ImageButton(this, "refresh.png");
    m_refreshButton->SetToolTip(_("Re-search"));
    m_searchBox = new wxSearchCtrl(this, wxID_ANY, initialText, wxDefaultPosition, wxDefaultSize,
                                   wxBORDER_SIMPLE | wxTE_PROCESS_ENTER);
    m_searchBox->SetHint(_("Search"));
    wxFont searchFont = m_searchBox->GetFont();
    searchFont.SetPointSize(searchFont.GetPointSize() + 1);
    m_searchBox->SetFont(searchFont);
    const wxString cases[] = {_("Matching Case "), _("Ignoring Case ")};
    m_caseChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 2, cases);
    m_caseChoice->SetSelection(0);
    wxFont caseFont = m_caseChoice->GetFont();
    caseFont.SetPointSize(caseFont.GetPointSize() - 1);
    m_caseChoice->SetFont(caseFont);
    m_replaceBox = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    m_replaceBox->SetHint(_("Replace"));
    m_replaceBox->SetFont(searchFont);
    // The results window gets this pane as well as the main frame, because it reads the replace
    // box when Replace Selected is clicked.
    m_results = new FindResultsWindow(this, m_mainFrame);

    m_headerRow = new wxBoxSizer(wxHORIZONTAL);
    m_headerRow->Add(CreatePaneTitle(this, _("SEARCH IN PROJECT")), 0, wxALIGN_CENTER_VERTICAL);
    m_headerRow->AddStretchSpacer();
    m_headerRow->Add(m_modeButton, 0, wxALIGN_CENTER_VERTICAL);
    m_headerRow->Add(m_expandButton, 0, wxALIGN_CENTER_VERTICAL);
    m_headerRow->AddSpacer(2);
    m_headerRow->Add(m_refreshButton, 0, wxALIGN_CENTER_VERTICAL);
    auto* searchRow = new wxBoxSizer(wxHORIZONTAL);
    searchRow->AddSpacer(4);
    searchRow->Add(m_searchBox, 1, wxALIGN_CENTER_VERTICAL);
    auto* caseRow = new wxBoxSizer(wxHORIZONTAL);
    caseRow->AddStretchSpacer();
    caseRow->Add(m_caseChoice, 0, wxALIGN_CENTER_VERTICAL);
    m_replaceRow = new wxBoxSizer(wxHORIZONTAL);
    m_replaceRow->AddSpacer(4);
    m_replaceRow->Add(m_replaceBox, 1, wxALIGN_CENTER_VERTICAL);

    m_sizer = new wxBoxSizer(wxVERTICAL);
    m_sizer->Add(m_headerRow, 0, wxEXPAND);
    m_sizer->AddSpacer(5);
    m_sizer->Add(searchRow, 0, wxEXPAND);
    m_sizer->AddSpacer(2);
    m_sizer->Add(caseRow, 0, wxEXPAND);
    m_sizer->AddSpacer(5);
    m_sizer->Add(m_replaceRow, 0, wxEXPAND);
    m_sizer->AddSpacer(5);
    // The one row with a proportion, so the results take all the height the other rows leave.
    m_sizer->Add(m_results, 1, wxEXPAND);
    SetSizer(m_sizer);

    m_searchBox->Bind(wxEVT_SEARCH, [this](wxCommandEvent&) { DoSearch(); });
    m_searchBox->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { DoSearch(); });
    // The handler sees Enter and Escape before the box does and does not pass them on.
    m_searchBox->Bind(wxEVT_KEY_DOWN, &FindInProjectPanel::OnSearchKeyDown, this);
    // Enter in the replacement box searches; it never replaces.
    m_replaceBox->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { DoSearch(); });
    // Replace All replaces with what the box holds when it is clicked.
    m_replaceBox->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        m_results->SetReplaceText(m_replaceBox->GetValue());
        event.Skip();
    });
    m_caseChoice->Bind(wxEVT_CHOICE, &FindInProjectPanel::OnCaseChanged, this);
    m_refreshButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { DoSearch(); });
    m_expandButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ToggleExpanded(); });
    m_modeButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // The flag is flipped first because SetReplaceMode shows the controls of a mode but does
        // not store it.
        m_replaceMode = !m_replaceMode;
        SetReplaceMode(m_replaceMode);
    });
    // There is nothing to fold until a search has found something; DoSearch sets this again after
    // each run.
    m_expandButton->Disable();
    // Comes last because it uses the sizer, the mode button and the results window built above. It
    // hides the replace row and sets the mode button's first tooltip.
    SetReplaceMode(false);
}

void FindInProjectPanel::OnSearchKeyDown(wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        DoSearch();
        break;
    case WXK_ESCAPE:
        // Escape leads back to the project pane; with no main frame the key is consumed without
        // effect.
        if (m_mainFrame)
            m_mainFrame->ActivateNavPane("project_pane");
        break;
    default:
        event.Skip();
    }
}

void FindInProjectPanel::OnCaseChanged(wxCommandEvent& event)
{
    // With an empty search box a change of case has nothing to search again, so the shown results
    // stay.
    if (GetSearchText().empty())
        return;
    event.Skip();
    DoSearch();
}

wxString FindInProjectPanel::GetSearchText() const
{
    return m_searchBox->GetValue();
}

wxString FindInProjectPanel::GetReplaceText() const
{
    return m_replaceBox->GetValue();
}

void FindInProjectPanel::SetReplaceMode(bool replace)
{
    m_sizer->Show(m_replaceRow, replace, true);
    if (replace) {
        const bool dark = wxSystemSettings::GetAppearance().IsDark();
        m_modeButton->SetBitmap(LoadResourceBitmap(dark ? "edit-replace-dark.png" : "edit-replace.png"));
        m_modeButton->SetToolTip(_("Click to switch to search mode"));
    } else {
        m_modeButton->SetBitmap(LoadResourceBitmap("edit-replace-disabled.png"));
        m_modeButton->SetToolTip(_("Click to switch to replace mode"));
    }
    // Besides showing or hiding the buttons, this sets Replace All by whether the tree holds any
    // files, so callers that empty the tree do so before switching the mode.
    m_results->ShowReplaceButtons(replace);
    Layout();
    Refresh();
    m_results->Layout();
    m_results->Refresh();
}

void FindInProjectPanel::ToggleExpanded()
{
    // The flag holds the state before the click: true means this click collapses. The icon and
    // tooltip then offer the opposite action for the next click.
    if (m_resultsExpanded) {
        m_expandButton->SetBitmap(LoadResourceBitmap("expand-all.png"));
        m_expandButton->SetToolTip(_("Expand all results"));
        m_results->CollapseAll();
    } else {
        m_expandButton->SetBitmap(LoadResourceBitmap("collapse-all.png"));
        m_expandButton->SetToolTip(_("Collapse all results"));
        m_results->ExpandAll();
    }
    m_resultsExpanded = !m_resultsExpanded;
    m_headerRow->Layout();
}

void FindInProjectPanel::StartSearch(const wxString& text)
{
    m_searchBox->SetValue(text);
    // Emptied before SetReplaceMode, which enables Replace All if it still finds file nodes.
    m_results->ClearTree();
    // The results stay hidden until DoSearch shows them again.
    m_results->Hide();
    m_replaceMode = false;
    SetReplaceMode(false);
    m_searchBox->SetFocus();
    // The caret goes behind the seeded text, so typing extends it.
    m_searchBox->SetInsertionPointEnd();
}

void FindInProjectPanel::StartReplace(const wxString& text)
{
    m_searchBox->SetValue(text);
    m_results->ClearTree();
    m_results->Hide();
    // SetValue sends a text event, and the handler bound in the constructor thereby empties the
    // replacement text in the results window too.
    m_replaceBox->SetValue(wxString());
    m_replaceMode = true;
    SetReplaceMode(true);
    m_searchBox->SetFocus();
    m_searchBox->SetInsertionPointEnd();
}

std::vector<SearchHit> FindInProjectPanel::SearchFile(const wxString& path, const wxString& text, ProjectFile* model)
{
    // An empty text counts as no hits, so DoSearch with an empty box ends in "No matches found."
    if (text.empty() || !m_mainFrame)
        return {};
    const bool ignoreCase = m_caseChoice->GetSelection() == kIgnoringCase;
    return m_mainFrame->FindWordInFile(text, path, model, ignoreCase, false, false);
}

SearchResults FindInProjectPanel::SearchProjectFiles(Project* project, const wxString& text)
{
    SearchResults results;
    if (!project)
        return results;
    for (ProjectFile* model : project->GetProjectFiles()) {
        if (!model || !IsSmallTextFile(model->m_path))
            continue;
        // The model's own path is the key of its hits. If two models share a path, emplace keeps
        // the hits of the first.
        std::vector<SearchHit> hits = SearchFile(model->m_path, text, model);
        // Leaving out files without hits lets the results window use the size of the map as its
        // count of files.
        if (!hits.empty())
            results.emplace(model->m_path, std::move(hits));
    }
    return results;
}

void FindInProjectPanel::DoSearch()
{
    Project* project = m_mainFrame ? m_mainFrame->GetProject() : nullptr;
    if (!project)
        return;
    const wxString text = GetSearchText();
    const wxString replacement = GetReplaceText();
    // The old nodes go before the search starts, so they do not stand beside a new search text.
    m_results->ClearTree();
    const SearchResults results = SearchProjectFiles(project, text);
    MatchOptions options;
    // The reverse of the flag SearchFile derives from the same choice, so counting, highlighting
    // and replacing treat case as the search did.
    options.matchCase = m_caseChoice->GetSelection() != kIgnoringCase;
    if (m_replaceMode)
        m_results->ShowReplaceResults(text, replacement, results, options);
    else
        m_results->ShowSearchResults(text, results, options);
    // StartSearch, StartReplace and Clear hide the results, so they are shown here, and the Layout
    // below gives them their space back.
    m_results->Show();
    m_expandButton->Enable(!results.empty());
    Layout();
    Refresh();
}

void FindInProjectPanel::Clear()
{
    // ChangeValue, unlike SetValue, sends no text event, so emptying the boxes does not run the
    // replace box's handler.
    m_searchBox->ChangeValue(wxString());
    m_replaceBox->ChangeValue(wxString());
    // Replace All must never rewrite files of a closed project.
    m_results->ForgetResults();
    m_results->Hide();
    Layout();
}
