/*
 * Runs a word search over the open project's files and hands the hits to the results window. Both
 * text boxes and the Find button end in RunSearch, which reads the controls, collects the hits
 * through SearchProjectFiles and picks the plain or the replace display by m_replaceMode.
 * SetReplaceMode is the one place that changes the mode, so the flag, the check box, the replace
 * box and the result buttons stay in step.
 */
#include "views/FindInProjectPanel.h"

#include "helpers/MainFrameServices.h"
#include "helpers/TextSearch.h"
#include "models/Project.h"
#include "models/ProjectFile.h"
#include "views/FindResultsWindow.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace {

// Walks from the window up through its parents and returns the first one that also implements
// MainFrameServices, or null when the chain ends without one. The dynamic_cast is needed because
// wxWindow and the services are unrelated types.
MainFrameServices* ServicesOf(wxWindow* window)
{
    MainFrameServices* services = nullptr;
    for (wxWindow* w = window; w && !services; w = w->GetParent())
        services = dynamic_cast<MainFrameServices*>(w);
    return services;
}

} // namespace

FindInProjectPanel::FindInProjectPanel(wxWindow* parent, const wxString& initialText)
    : wxPanel(parent, wxID_ANY), m_mainFrame(ServicesOf(parent))
{
    m_searchBox = new wxTextCtrl(this, wxID_ANY, initialText, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    m_searchBox->SetHint(_("Search"));
    m_replaceBox = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    m_replaceBox->SetHint(_("Replace with"));
    m_findButton = new wxButton(this, wxID_ANY, _("Find"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    m_matchCase = new wxCheckBox(this, wxID_ANY, _("Match case"));
    m_replaceToggle = new wxCheckBox(this, wxID_ANY, _("Replace"));
    m_results = new FindResultsWindow(this, m_mainFrame);

    auto* searchRow = new wxBoxSizer(wxHORIZONTAL);
    searchRow->Add(m_searchBox, 1, wxALIGN_CENTER_VERTICAL);
    searchRow->AddSpacer(4);
    searchRow->Add(m_findButton, 0, wxALIGN_CENTER_VERTICAL);
    auto* optionRow = new wxBoxSizer(wxHORIZONTAL);
    optionRow->Add(m_matchCase, 0, wxRIGHT, 8);
    optionRow->Add(m_replaceToggle);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(searchRow, 0, wxEXPAND | wxALL, 4);
    column->Add(m_replaceBox, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 4);
    column->Add(optionRow, 0, wxLEFT | wxRIGHT | wxBOTTOM, 4);
    column->Add(m_results, 1, wxEXPAND);
    SetSizer(column);

    // The text boxes send this event only because they were created with wxTE_PROCESS_ENTER.
    m_searchBox->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { RunSearch(); });
    m_replaceBox->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { RunSearch(); });
    m_findButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunSearch(); });
    m_replaceToggle->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { SetReplaceMode(e.IsChecked()); });
    // Has to come last: it touches the check box, the replace box and the results window, and lays
    // out the sizer set above.
    SetReplaceMode(false);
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
    m_replaceMode = replace;
    // SetValue sends no check box event, so the handler bound in the constructor does not call
    // back into this method.
    m_replaceToggle->SetValue(replace);
    m_replaceBox->Show(replace);
    m_results->ShowReplaceButtons(replace);
    // Showing or hiding a child does not move its siblings; the sizer has to run again to close or
    // open the gap.
    Layout();
}

void FindInProjectPanel::StartSearch(const wxString& text)
{
    // ChangeValue, unlike SetValue, sends no text event.
    m_searchBox->ChangeValue(text);
    m_results->ClearTree();
    SetReplaceMode(false);
    m_searchBox->SetFocus();
}

void FindInProjectPanel::StartReplace(const wxString& text)
{
    m_searchBox->ChangeValue(text);
    m_replaceBox->ChangeValue(wxString());
    m_results->ClearTree();
    SetReplaceMode(true);
    m_searchBox->SetFocus();
}

SearchResults FindInProjectPanel::SearchProjectFiles(const wxString& word, bool ignoreCase)
{
    SearchResults results;
    Project* project = m_mainFrame ? m_mainFrame->GetProject() : nullptr;
    // A non-null project also proves that m_mainFrame is set, which the loop relies on.
    if (!project || word.empty())
        return results;
    for (ProjectFile* model : project->GetProjectFiles()) {
        if (!model || !IsSmallTextFile(model->m_path))
            continue;
        std::vector<SearchHit> hits = m_mainFrame->FindWordInFile(word, model->m_path, model, ignoreCase, false, false);
        if (!hits.empty())
            results.emplace(model->m_path, std::move(hits));
    }
    return results;
}

void FindInProjectPanel::RunSearch()
{
    const wxString word = GetSearchText();
    if (word.empty())
        return;
    m_results->ClearTree();
    // The box says "match case" while the search takes "ignore case", hence the negation: an
    // unticked box passes true.
    const SearchResults results = SearchProjectFiles(word, !m_matchCase->GetValue());
    if (m_replaceMode)
        m_results->ShowReplaceResults(word, GetReplaceText(), results);
    else
        m_results->ShowSearchResults(word, results);
}

void FindInProjectPanel::Clear()
{
    m_results->ForgetResults();
}

void FindInProjectPanel::ExpandAll()
{
    m_results->ExpandAll();
}

void FindInProjectPanel::CollapseAll()
{
    m_results->CollapseAll();
}
