#pragma once
// The type-to-narrow selector behind the go-to commands: a filter box over
// a list of icon-and-text rows. Every key typed narrows the rows to those
// whose text contains the filter; Up and Down move the selection while the
// focus stays in the box; Enter or a click chooses. A typed name followed
// by ":" and a number adds that line to a chosen plain file path.
// Subclasses set the title and the items; the caller holds the dialog on
// the stack, runs ShowSelector and reads the choice.
#include "helpers/search/SelectorItem.h"

#include <wx/dialog.h>

#include <array>
#include <vector>

class ImageListBox;
class MainFrameServices;
class wxTextCtrl;

class NarrowingSelectorDialog : public wxDialog {
public:
    // The main window is taken from the parent when not given.
    explicit NarrowingSelectorDialog(wxWindow* parent, MainFrameServices* mainFrame = nullptr);
    ~NarrowingSelectorDialog() override;

    // values[n] is what row n yields, texts[n] what it shows; one item per
    // value. Shows every item and selects row 0.
    void SetItems(const wxArrayString& values, const wxArrayString& texts);
    // Each entry is {display text, location, kind}: the row shows the text
    // and yields the location; the kind "Function" gives the function icon,
    // any other the icon of the location's file.
    void SetStructureItems(const std::vector<std::array<wxString, 3>>& entries);

    // Focuses the filter box, centres the dialog and runs it; wxID_OK after
    // a choice and after Escape (which leaves the choice empty).
    int ShowSelector();

    // The value of the chosen row; empty after Escape or when no row matched.
    const wxString& GetSelectedItem() const { return m_selectedItem; }
    // The file of the choice (a typed line with a plain path, or the row's
    // own location); empty otherwise.
    const wxString& GetSelectedFile() const { return m_selectedFile; }
    // 0 or below: no line.
    int GetSelectedLine() const { return m_selectedLine; }

    void OnFilterChanged(wxCommandEvent& event);
    void OnFilterKeyDown(wxKeyEvent& event);
    void OnListSelected(wxCommandEvent& event);
    void OnItemChosen();

    wxTextCtrl* GetFilterBox() const { return m_filter; }
    ImageListBox* GetList() const { return m_list; }
    const std::vector<SelectorItem>& GetItems() const { return m_items.Items(); }
    // Entry r is the index of the item shown in row r.
    const std::vector<int>& GetShownRows() const { return m_shownRows; }

protected:
    MainFrameServices* GetMainFrame() const { return m_mainFrame; }

private:
    // Shows the rows of the current filter text.
    void ShowRows(const wxString& filter);
    void MoveSelection(int step);
    // Ends the modal run with wxID_OK; nothing when not shown modally.
    void Finish();

    MainFrameServices* m_mainFrame;
    wxTextCtrl* m_filter = nullptr;
    ImageListBox* m_list = nullptr;
    SelectorList m_items;
    std::vector<int> m_shownRows;
    wxString m_selectedItem;
    wxString m_selectedFile;
    int m_selectedLine = 0;
};
