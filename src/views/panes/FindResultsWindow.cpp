#include "views/panes/FindResultsWindow.h"

#include "helpers/values/EditorErrorMarks.h"
#include "helpers/files/FileKinds.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/files/PathNames.h"
#include "helpers/search/SearchReplace.h"
#include "helpers/text/Utf8.h"
#include "helpers/ui/ResourceBitmap.h"
#include "views/panes/FindInProjectPanel.h"
#include "views/editor/ScriptEditor.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <set>

namespace {

constexpr int kImageSize = 16;

// Hits on comment lines are set apart by a light italic face; the others use the upright one at
// the same size.
wxFont ResultFont(bool comment)
{
    return wxFont(12, wxFONTFAMILY_TELETYPE, comment ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL,
                  comment ? wxFONTWEIGHT_LIGHT : wxFONTWEIGHT_NORMAL, false, "Monospace");
}

// Gives null when what the main frame finds for the path is not a ScriptEditor; ReplaceInFile then
// works on the disk file.
ScriptEditor* EditorOf(MainFrameServices* mainFrame, const wxString& path)
{
    return dynamic_cast<ScriptEditor*>(mainFrame->FindEditorMarks(path));
}

} // namespace

FindResultsWindow::FindResultsWindow(FindInProjectPanel* pane, MainFrameServices* mainFrame)
    : wxPanel(pane, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      m_pane(pane), m_mainFrame(mainFrame)
{
    auto* column = new wxBoxSizer(wxVERTICAL);

    m_buttonRow = new wxBoxSizer(wxHORIZONTAL);
    m_replaceAll = new wxButton(this, wxID_ANY, _("Replace All"), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "button");
    m_replaceSelected = new wxButton(this, wxID_ANY, _("Replace Selected"), wxDefaultPosition, wxDefaultSize, 0,
                                     wxDefaultValidator, "button");
    m_buttonRow->AddSpacer(4);
    m_buttonRow->Add(m_replaceAll, 1);
    m_buttonRow->AddSpacer(5);
    m_buttonRow->Add(m_replaceSelected, 1);
    // Replace All waits for results, Replace Selected for a selection made in replace mode.
    m_replaceAll->Disable();
    m_replaceSelected->Disable();

    auto* labelRow = new wxBoxSizer(wxHORIZONTAL);
    m_summary = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, "staticText");
    m_summary->Hide();
    labelRow->AddSpacer(4);
    labelRow->Add(m_summary);

    // The root is hidden, so files appear as the top level. Multiple selection lets Replace
    // Selected take several hits at once.
    m_tree = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxBORDER_NONE | wxTR_HIDE_ROOT | wxTR_MULTIPLE | wxTR_HAS_BUTTONS | wxTR_NO_LINES,
                            wxDefaultValidator, "treeCtrl");
    // Needs the tree, which receives the finished images.
    BuildImageList();

    column->Add(m_buttonRow, 0, wxEXPAND);
    column->AddSpacer(2);
    column->Add(labelRow, 0, wxEXPAND);
    column->AddSpacer(4);
    column->Add(m_tree, 1, wxEXPAND);
    SetSizer(column);

    m_tree->Bind(wxEVT_TREE_SEL_CHANGED, &FindResultsWindow::OnSelectionChanged, this);
    m_tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, &FindResultsWindow::OnOpenHit, this);
    m_tree->Bind(wxEVT_TREE_KEY_DOWN, &FindResultsWindow::OnTreeKeyDown, this);
    m_replaceAll->Bind(wxEVT_BUTTON, &FindResultsWindow::OnReplaceAll, this);
    m_replaceSelected->Bind(wxEVT_BUTTON, &FindResultsWindow::OnReplaceSelected, this);
}

void FindResultsWindow::BuildImageList()
{
    auto* images = new wxImageList(kImageSize, kImageSize, true);
    const wxBitmap fallback =
        wxArtProvider::GetBitmap(wxART_NORMAL_FILE, wxART_OTHER, wxSize(kImageSize, kImageSize));
    for (const auto& [kind, icon] : GetFileIconMap()) {
        wxBitmap bitmap = LoadResourceBitmap(wxString::FromUTF8(icon));
        // The toolkit asserts on an invalid or odd-sized image.
        if (!bitmap.IsOk())
            bitmap = fallback;
        else if (bitmap.GetWidth() != kImageSize || bitmap.GetHeight() != kImageSize)
            bitmap = wxBitmap(bitmap.ConvertToImage().Rescale(kImageSize, kImageSize, wxIMAGE_QUALITY_HIGH));
        // A kind whose icon and fallback both fail gets no index, and FillResultTree then uses
        // image 0.
        if (bitmap.IsOk())
            m_iconIndexes[kind] = images->Add(bitmap);
    }
    // AssignImageList makes the tree the owner of the list, so it must not be deleted here.
    m_tree->AssignImageList(images);
}

const FindResultsWindow::NodeData* FindResultsWindow::DataOf(const wxTreeItemId& item) const
{
    // The plain cast relies on nodes being given NodeData and nothing else. The root has no data
    // and gives null, as an invalid item does, so callers must test the result.
    return item.IsOk() ? static_cast<const NodeData*>(m_tree->GetItemData(item)) : nullptr;
}

void FindResultsWindow::ShowSearchResults(const wxString& searchText, const SearchResults& results,
                                          MatchOptions options)
{
    m_searchText = searchText;
    m_options = options;
    // With the mode off, both replace handlers disregard m_results, which this method does not
    // update.
    m_replaceMode = false;
    m_replaceText.clear();
    FillResultTree(results);
}

void FindResultsWindow::ShowReplaceResults(const wxString& searchText, const wxString& replaceText,
                                           const SearchResults& results, MatchOptions options)
{
    m_searchText = searchText;
    m_options = options;
    m_replaceMode = true;
    m_replaceText = replaceText;
    // The handlers run later, when a button is clicked, so they need a copy that outlives the
    // caller's results.
    m_results = results;
    FillResultTree(results);
    m_replaceAll->Enable();
}

void FindResultsWindow::FillResultTree(SearchResults results)
{
    m_tree->DeleteAllItems();
    const wxFont hitFont = ResultFont(false);
    const wxFont commentFont = ResultFont(true);
    const bool dark = wxSystemSettings::GetAppearance().IsDark();
    const wxTreeItemId root = m_tree->AddRoot(wxString());

    // Occurrences, not lines: a line holding the text three times counts
    // three.
    size_t total = 0;
    const TextMatcher counter(m_searchText, m_options);
    for (const auto& entry : results) {
        // Count already finds all occurrences in a line, so a line is counted once even if it has
        // several hits. Three hits on a line that holds the text three times add 3, not 9.
        std::set<int> lines;
        // A hit adds at least one, even if the matcher finds nothing in its stored text.
        for (const SearchHit& hit : entry.second)
            if (lines.insert(hit.line).second)
                total += static_cast<size_t>(std::max(1, counter.Count(hit.text)));
    }

    if (results.empty()) {
        m_summary->SetLabelText(_("No matches found."));
        m_replaceAll->Disable();
    } else {
        m_summary->SetLabelText(wxString::Format("%s %zu occurrences in %zu files", _("Found"), total, results.size()));
        m_replaceAll->Enable();
        const wxString folder = m_mainFrame->GetProjectFolder();
        for (const auto& [path, hits] : results) {
            // Files are labelled relative to the project folder, or by full path when there is
            // none. The node's data keeps the full path, which opening and replacing need.
            const wxString text = PathLabel(folder.empty() ? path : GetRelativePath(folder, path));
            const auto icon = m_iconIndexes.find(ToUtf8(GetFileKind(path)));
            const int image = icon == m_iconIndexes.end() ? 0 : icon->second;
            const wxTreeItemId fileNode = m_tree->AppendItem(root, text, image, image, new NodeData(path, 0));
            // The expanded state gets the same image, so the icon does not change when the node is
            // opened.
            m_tree->SetItemImage(fileNode, image, wxTreeItemIcon_Expanded);
            const wxString prefix = GetLineCommentPrefix(text);
            for (const SearchHit& hit : hits) {
                const wxTreeItemId node =
                    m_tree->AppendItem(fileNode, hit.ToDisplayString(), -1, -1, new NodeData(path, hit.line));
                wxString stripped = hit.text;
                // Trims the left side, so an indented comment still begins with its prefix: "   #
                // note" becomes "# note".
                stripped.Trim(false);
                // Any string starts with an empty one, so without the first test all lines of a
                // file kind without a prefix would look like comments.
                if (!prefix.empty() && stripped.StartsWith(prefix)) {
                    m_tree->SetItemFont(node, commentFont);
                    m_tree->SetItemTextColour(node, wxColour(105, 105, 105));
                } else {
                    m_tree->SetItemFont(node, hitFont);
                    // Dark blue is used on a light appearance only; on a dark one the hit keeps
                    // the tree's own text colour.
                    if (!dark)
                        m_tree->SetItemTextColour(node, wxColour(0, 0, 139));
                }
            }
        }
    }
    m_summary->Show();
    m_tree->Show();
    m_tree->ExpandAll();
    Layout();
    Refresh();
}

void FindResultsWindow::ShowReplaceButtons(bool replace)
{
    m_replaceAll->Show(replace);
    m_replaceSelected->Show(replace);
    const wxTreeItemId root = m_tree->GetRootItem();
    // Counts direct children of the root, which are the file nodes. After ClearTree there is no
    // root, so the button is disabled.
    m_replaceAll->Enable(root.IsOk() && m_tree->GetChildrenCount(root, false) > 0);
    Layout();
}

void FindResultsWindow::ClearTree()
{
    // Removes the nodes only; the stored hits, texts and mode stay. ForgetResults clears the hits
    // and the mode as well.
    m_tree->DeleteAllItems();
}

void FindResultsWindow::ForgetResults()
{
    ClearTree();
    m_results.clear();
    // Together with the emptied hits this leaves both replace handlers with nothing to work on.
    m_replaceMode = false;
    m_summary->Hide();
    m_replaceAll->Disable();
    m_replaceSelected->Disable();
    Layout();
}

void FindResultsWindow::ExpandAll()
{
    // Before the first search and after ClearTree the tree has no root to expand.
    if (m_tree->GetRootItem().IsOk())
        m_tree->ExpandAll();
    Layout();
}

void FindResultsWindow::CollapseAll()
{
    const wxTreeItemId root = m_tree->GetRootItem();
    if (root.IsOk()) {
        // The hidden root stays expanded, or every node would vanish.
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = m_tree->GetFirstChild(root, cookie); child.IsOk();
             child = m_tree->GetNextChild(root, cookie))
            m_tree->CollapseAllChildren(child);
    }
    Layout();
}

void FindResultsWindow::OnOpenHit(wxTreeEvent& event)
{
    // Consumed in every case: a double click never toggles a file node.
    const NodeData* data = DataOf(event.GetItem());
    if (!data || data->line <= 0)
        return;
    // The highlight uses the text and options of the search that filled the tree, not what the
    // search box holds by now. It is left out if the opened window is not a ScriptEditor.
    if (auto* editor = dynamic_cast<ScriptEditor*>(m_mainFrame->OpenFileAtLine(data->path, data->line)))
        editor->HighlightOccurrences(m_searchText, m_options);
}

void FindResultsWindow::OnSelectionChanged(wxTreeEvent& event)
{
    // Selecting enables the button in replace mode; in search mode its state does not change.
    if (m_replaceMode)
        m_replaceSelected->Enable();
    event.Skip();
}

void FindResultsWindow::OnTreeKeyDown(wxTreeEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE) {
        // Escape returns the focus to the current editor. The key is consumed even when there is
        // none.
        if (wxWindow* editor = m_mainFrame->GetCurrentEditor())
            editor->SetFocus();
        return;
    }
    event.Skip();
}

void FindResultsWindow::ReplaceAndReport(const SearchResults& chosen)
{
    int total = 0, files = 0;
    for (const auto& [path, hits] : chosen) {
        if (hits.empty())
            continue;
        // A negative result means failure, and the loop goes on with the next file. Results of 3,
        // -1 and 2 are reported as 5 occurrences in 2 files.
        const int n = ReplaceInFile(path, hits);
        if (n < 0) // logged; a file left as it was is not counted
            continue;
        total += n;
        ++files;
    }
    m_mainFrame->SetMainStatusText(wxString::Format("Replaced %d occurrences in %d files", total, files));
}

void FindResultsWindow::OnReplaceAll(wxCommandEvent&)
{
    // Outside replace mode an empty set is passed, so no file is changed and the status reports
    // zero.
    ReplaceAndReport(m_replaceMode ? m_results : SearchResults());
}

void FindResultsWindow::OnReplaceSelected(wxCommandEvent&)
{
    // The text the shown hits were found with is replaced, by the text in
    // the replacement box now.
    m_replaceText = m_pane->GetReplaceText();
    // The hits, the mode and a project folder are all needed; if one is missing, nothing is
    // replaced and the status text stays.
    if (m_mainFrame->GetProjectFolder().empty() || !m_replaceMode || m_results.empty())
        return;
    // Selecting either of two hits of one line selects both.
    std::set<std::pair<wxString, int>> selected;
    wxArrayTreeItemIds items;
    m_tree->GetSelections(items);
    for (const wxTreeItemId item : items) {
        const NodeData* data = DataOf(item);
        // A selected file node adds nothing by itself; its hits must be selected.
        if (data && data->line > 0)
            selected.emplace(data->path, data->line);
    }
    // Nodes know only path and line, so the full hits are taken from m_results. A file gets an
    // entry with its first chosen hit, so files without one do not appear.
    SearchResults chosen;
    for (const auto& [path, hits] : m_results)
        for (const SearchHit& hit : hits)
            if (selected.count({path, hit.line}))
                chosen[path].push_back(hit);
    ReplaceAndReport(chosen);
}

int FindResultsWindow::ReplaceInFile(const wxString& path, std::vector<SearchHit> hits)
{
    m_mainFrame->PrintLine(wxString::Format("Replace findings in file: %s => %zu", path, hits.size()));
    SortHitsHighestFirst(hits);
    // A file open in an editor is changed there, so its unsaved edits are kept and the replacement
    // can be undone; the disk route is for the others.
    if (ScriptEditor* editor = EditorOf(m_mainFrame, path))
        return ReplaceInEditor(editor, hits);
    wxString error;
    // The negative value is passed on after logging, and ReplaceAndReport leaves that file out of
    // its counts.
    const int n =
        ReplaceHitsOnDisk(path, m_mainFrame->GetProjectFolder(), hits, m_searchText, m_replaceText, &error, m_options);
    if (n < 0)
        wxLogError("%s", "Replace in project: " + error);
    return n;
}

int FindResultsWindow::ReplaceInEditor(ScriptEditor* editor, const std::vector<SearchHit>& hits)
{
    if (hits.empty())
        return 0;
    int replacedCount = 0;
    // Groups the changes so that one undo takes back the whole replacement in this editor. The
    // loop has no early return, which keeps this paired with EndUndoAction.
    editor->BeginUndoAction();
    for (const SearchHit& hit : hits) {
        const int line = hit.line - 1;
        // The text may have become shorter since the search; hits beyond its end are skipped.
        if (line < 0 || line >= editor->GetLineCount())
            continue;
        // Read from the editor at this moment, so an earlier replacement on the same line, or an
        // edit since the search, is taken into account.
        wxString current = editor->GetLine(line);
        // The line's own text, without its line end.
        while (!current.empty() && (current.Last() == '\n' || current.Last() == '\r'))
            current.RemoveLast();
        wxString replaced;
        // Zero means nothing was replaced; the line is then not rewritten and adds nothing to the
        // undo step.
        if (const int n = ReplaceInHitLine(current, hit, m_searchText, m_replaceText, replaced, m_options)) {
            editor->ReplaceLine(line, replaced, false);
            replacedCount += n;
        }
    }
    editor->EndUndoAction();
    // The changes stay unsaved; the tab's title shows whether any were made.
    editor->UpdateTabTitle();
    return replacedCount;
}
