#pragma once
// The script library pane: ready-made snippets per test framework, read once
// from library.xml in the resources, narrowed by a search box, previewed in a
// small editor and inserted at the caret of the current editor.
#include <wx/panel.h>

#include <vector>

#include "helpers/values/ScriptLibraryEntry.h"

class ImageListBox;
class MainFrameServices;
class wxBitmapComboBox;
class wxButton;
class wxKeyEvent;
class wxSearchCtrl;
class wxSplitterWindow;
class wxStaticText;
class wxStyledTextCtrl;

class CodeLibraryPanel : public wxPanel {
public:
    // `owner` gives the current editor, the font size and the theme; the
    // parent is the main window, whose height places the splitter's sash.
    CodeLibraryPanel(wxWindow* parent, MainFrameServices* owner);
    ~CodeLibraryPanel() override;

    // Reads the library file; a missing or malformed one leaves it empty.
    void LoadLibrary();
    // Lists the chosen framework's entries whose name holds the text.
    void FilterEntries(const wxString& search);
    // Shows the selected row's entry in the label and the preview.
    void ShowSelectedEntry();
    // Empties the search box and lists the chosen framework anew.
    void OnFrameworkChanged();
    // Up, Down, Enter and Escape move through the list from the search box.
    void OnKeyDown(wxKeyEvent& event);
    // Inserts the preview's text at the current editor's caret.
    void InsertPreviewText();
    void OnEntryDoubleClick();

    static const wxArrayString& FrameworkNames();

    const std::vector<ScriptLibraryEntry>& GetEntries() const { return m_entries; }
    // The entry shown by list row n.
    const ScriptLibraryEntry& GetRowEntry(size_t row) const { return m_entries[m_rowMap[row]]; }
    wxBitmapComboBox* GetFrameworkChoice() const { return m_frameworkChoice; }
    wxSearchCtrl* GetSearchBox() const { return m_searchBox; }
    ImageListBox* GetScriptList() const { return m_scriptList; }
    wxStyledTextCtrl* GetPreview() const { return m_preview; }
    wxStaticText* GetAbbreviationLabel() const { return m_abbreviationLabel; }
    wxButton* GetInsertButton() const { return m_insertButton; }
    wxSplitterWindow* GetSplitter() const { return m_splitter; }

private:
    void BuildControls(wxWindow* mainWindow);
    void SetUpPreview();
    // Moves the selection to the row and shows its entry.
    void SelectRow(int row);

    MainFrameServices* m_owner;
    std::vector<ScriptLibraryEntry> m_entries;
    std::vector<size_t> m_rowMap; // list row -> index in m_entries

    wxBitmapComboBox* m_frameworkChoice = nullptr;
    wxSearchCtrl* m_searchBox = nullptr;
    wxSplitterWindow* m_splitter = nullptr;
    ImageListBox* m_scriptList = nullptr;
    wxStyledTextCtrl* m_preview = nullptr;
    wxStaticText* m_abbreviationLabel = nullptr;
    wxButton* m_insertButton = nullptr;
};
