#pragma once
// The lower half of the find pane: the files and lines a project search
// found, a one-line summary and, in replace mode, "Replace All" and
// "Replace Selected". Activating a line opens its file there; replacing
// rewrites the hit lines in the open editor (one undoable, unsaved step) or
// else in the file on disk.
#include <wx/panel.h>
#include <wx/treectrl.h>

#include <map>
#include <string>

#include "helpers/values/SearchHit.h"
#include "helpers/text/TextMatch.h"

class FindInProjectPanel;
class MainFrameServices;
class ScriptEditor;
class wxButton;
class wxBoxSizer;
class wxStaticText;

class FindResultsWindow : public wxPanel {
public:
    // `pane` is the parent; its search and replace boxes feed Replace Selected.
    FindResultsWindow(FindInProjectPanel* pane, MainFrameServices* mainFrame);

    // Search mode: the results are shown, not kept for replacing.
    // `options` are those the results were found with: replacing and the
    // marks of an opened hit follow them.
    void ShowSearchResults(const wxString& searchText, const SearchResults& results,
                           MatchOptions options = {true, false});
    // Replace mode: the results are shown and kept; Replace All is enabled
    // even when they are empty.
    void ShowReplaceResults(const wxString& searchText, const wxString& replaceText, const SearchResults& results,
                            MatchOptions options = {true, false});
    // The replacement as the user types it: the buttons replace with the text
    // in the box when they are clicked, not the one at the search.
    void SetReplaceText(const wxString& text) { m_replaceText = text; }
    void FillResultTree(SearchResults results);
    // Shows or hides both buttons; Replace All is enabled when the tree has
    // any node. Replace mode itself does not change.
    void ShowReplaceButtons(bool replace);
    void ClearTree();
    // Empties the tree and forgets the kept results, so that nothing of a
    // closed project can be replaced any more.
    void ForgetResults();
    void ExpandAll();
    void CollapseAll();
    // Replaces the search text in the hit lines of one file; returns the
    // number of hits processed, or -1 (logged as an error) when the file on
    // disk could not be read whole or rewritten.
    int ReplaceInFile(const wxString& path, std::vector<SearchHit> hits);

    void OnOpenHit(wxTreeEvent& event);
    void OnReplaceAll(wxCommandEvent& event);
    void OnReplaceSelected(wxCommandEvent& event);
    void OnSelectionChanged(wxTreeEvent& event);
    void OnTreeKeyDown(wxTreeEvent& event);

    wxTreeCtrl* GetTree() const { return m_tree; }
    wxStaticText* GetSummaryLabel() const { return m_summary; }
    wxButton* GetReplaceAllButton() const { return m_replaceAll; }
    wxButton* GetReplaceSelectedButton() const { return m_replaceSelected; }
    bool IsReplaceMode() const { return m_replaceMode; }
    const wxString& GetSearchText() const { return m_searchText; }
    const wxString& GetReplaceText() const { return m_replaceText; }
    const SearchResults& GetResults() const { return m_results; }

private:
    // What a node stands for: a file (line 0) or one hit of it.
    struct NodeData : public wxTreeItemData {
        NodeData(const wxString& p, int l) : path(p), line(l) {}
        wxString path; // the full path of the file
        int line;      // 1-based; 0 for a file node
    };
    const NodeData* DataOf(const wxTreeItemId& item) const;
    void BuildImageList();
    int ReplaceInEditor(ScriptEditor* editor, const std::vector<SearchHit>& hits);
    // Replaces in every file of `chosen` and shows the count in the status bar.
    void ReplaceAndReport(const SearchResults& chosen);

    FindInProjectPanel* m_pane = nullptr;     // not owned
    MainFrameServices* m_mainFrame = nullptr; // not owned
    wxTreeCtrl* m_tree = nullptr;
    bool m_replaceMode = false;
    wxString m_searchText;
    wxString m_replaceText;
    MatchOptions m_options{true, false};
    SearchResults m_results;
    wxStaticText* m_summary = nullptr;
    wxButton* m_replaceSelected = nullptr;
    wxButton* m_replaceAll = nullptr;
    wxBoxSizer* m_buttonRow = nullptr;
    std::map<std::string, int> m_iconIndexes; // file kind -> image
};
