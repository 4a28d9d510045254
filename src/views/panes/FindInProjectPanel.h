#pragma once
// The find-in-project pane: a search box, a replace box shown in replace
// mode, and the results window below them. Enter in either box (or Find)
// searches every cached file of the open project.
#include <wx/panel.h>

#include "helpers/values/SearchHit.h"

class FindResultsWindow;
class MainFrameServices;
class Project;
class ProjectFile;
class wxBitmapButton;
class wxBoxSizer;
class wxChoice;
class wxSearchCtrl;
class wxTextCtrl;

class FindInProjectPanel : public wxPanel {
public:
    // `parent` is the main window (or a window inside it); a non-empty
    // initial text is put into the search box.
    FindInProjectPanel(wxWindow* parent, const wxString& initialText);

    // Seeds the search box, empties and hides the results, search mode,
    // focus in the search box. No search runs until the user asks.
    void StartSearch(const wxString& text);
    // The same with the replace box emptied and replace mode on.
    void StartReplace(const wxString& text);
    // Searches the open project for the search box's text (as it stands)
    // and shows the results; nothing without a project.
    void DoSearch();
    // The hits of the text in every cached project file that is a small
    // text file, keyed by full path; files without hits are left out.
    SearchResults SearchProjectFiles(Project* project, const wxString& text);
    // The hits of one file, with the case choice's case handling.
    std::vector<SearchHit> SearchFile(const wxString& path, const wxString& text, ProjectFile* model);
    // Empties both boxes and hides the results (the project was closed);
    // the mode, the toggle and the case choice keep their values.
    void Clear();
    // Shows the controls of one mode; callers set the mode member first.
    void SetReplaceMode(bool replace);
    // The expand/collapse button: folds or unfolds every result node.
    void ToggleExpanded();

    wxString GetSearchText() const;
    wxString GetReplaceText() const;
    bool IsReplaceMode() const { return m_replaceMode; }
    bool AreResultsExpanded() const { return m_resultsExpanded; }
    FindResultsWindow* GetResultsWindow() const { return m_results; }
    wxSearchCtrl* GetSearchBox() const { return m_searchBox; }
    wxTextCtrl* GetReplaceBox() const { return m_replaceBox; }
    wxChoice* GetCaseChoice() const { return m_caseChoice; }
    wxBitmapButton* GetModeButton() const { return m_modeButton; }
    wxBitmapButton* GetExpandButton() const { return m_expandButton; }
    wxBitmapButton* GetRefreshButton() const { return m_refreshButton; }

private:
    void OnSearchKeyDown(wxKeyEvent& event);
    void OnCaseChanged(wxCommandEvent& event);

    MainFrameServices* m_mainFrame = nullptr; // not owned
    bool m_replaceMode = false;
    bool m_resultsExpanded = true;
    wxBoxSizer* m_sizer = nullptr;
    wxBoxSizer* m_headerRow = nullptr;
    wxBoxSizer* m_replaceRow = nullptr;
    wxBitmapButton* m_modeButton = nullptr;
    wxBitmapButton* m_expandButton = nullptr;
    wxBitmapButton* m_refreshButton = nullptr;
    wxSearchCtrl* m_searchBox = nullptr;
    wxChoice* m_caseChoice = nullptr;
    wxTextCtrl* m_replaceBox = nullptr;
    FindResultsWindow* m_results = nullptr;
};
