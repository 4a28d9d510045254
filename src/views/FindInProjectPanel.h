#pragma once
// The find-in-project pane: a search box, a replace box shown in replace
// mode, and the results window below them. Enter in either box (or Find)
// searches every cached file of the open project.
#include <wx/panel.h>

#include "models/SearchHit.h"

class FindResultsWindow;
class MainFrameServices;
class wxButton;
class wxCheckBox;
class wxTextCtrl;

class FindInProjectPanel : public wxPanel {
public:
    // `parent` is the main window (or a window inside it); a non-empty
    // initial text is put into the search box.
    FindInProjectPanel(wxWindow* parent, const wxString& initialText);

    // Seeds the search box, clears the results, search mode, focus in the
    // search box.
    void StartSearch(const wxString& text);
    // The same with the replace box cleared and replace mode on.
    void StartReplace(const wxString& text);
    // Searches the project for the search box's text and shows the results
    // (kept for replacing in replace mode). Nothing for an empty text.
    void RunSearch();
    // The hits of the word in every cached project file that is a small
    // text file, keyed by full path; files without hits are left out.
    SearchResults SearchProjectFiles(const wxString& word, bool ignoreCase);
    // Empties the pane (the project was closed).
    void Clear();
    void SetReplaceMode(bool replace);
    void ExpandAll();
    void CollapseAll();

    wxString GetSearchText() const;
    wxString GetReplaceText() const;
    bool IsReplaceMode() const { return m_replaceMode; }
    FindResultsWindow* GetResultsWindow() const { return m_results; }
    wxTextCtrl* GetSearchBox() const { return m_searchBox; }
    wxTextCtrl* GetReplaceBox() const { return m_replaceBox; }
    wxCheckBox* GetMatchCaseBox() const { return m_matchCase; }

private:
    MainFrameServices* m_mainFrame = nullptr; // not owned
    wxTextCtrl* m_searchBox = nullptr;
    wxTextCtrl* m_replaceBox = nullptr;
    wxCheckBox* m_matchCase = nullptr;
    wxCheckBox* m_replaceToggle = nullptr;
    wxButton* m_findButton = nullptr;
    FindResultsWindow* m_results = nullptr;
    bool m_replaceMode = false;
};
