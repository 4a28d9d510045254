#pragma once
// A list whose rows show a native check box, an icon and a label; the git
// pane lists changed files in it and reads back the checked labels.
#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/vlbox.h>

#include "helpers/ui/ResourceBitmap.h"

#include <vector>

struct CheckImageListBoxItem {
    wxString icon;  // file name in the resources; ".gif" in it means GIF
    wxString value; // carried, not shown
    wxString label;
    bool checked = false;
};

class CheckImageListBox : public wxVListBox {
public:
    explicit CheckImageListBox(wxWindow* parent);

    void SetItems(const std::vector<CheckImageListBoxItem>& items);
    // Takes the rows without copying them; the rows shown before go to
    // `old` when given (so that a caller can free them off the window's
    // thread). The list only draws the rows in view, however many there are.
    void SetItems(std::vector<CheckImageListBoxItem>&& items, std::vector<CheckImageListBoxItem>* old = nullptr);
    // A row's check mark without copying the row; false outside the rows.
    bool IsChecked(size_t index) const { return index < m_items.size() && m_items[index].checked; }
    size_t GetItemCount() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    // Inverts a row's check mark and leaves no row selected; an index
    // outside the rows is ignored.
    void ToggleItem(size_t index);
    wxArrayString GetCheckedLabels() const;
    // The row under a point in client coordinates, counting rows scrolled
    // out above; may be at or beyond the number of rows.
    size_t ItemFromPoint(const wxPoint& point) const;
    wxString GetItemLabel(size_t index) const;
    CheckImageListBoxItem GetItem(size_t index) const;

    // Row height: 21 pixels, more when the GUI font needs it.
    int GetRowHeight() const { return m_rowHeight; }
    // The bitmap drawn in front of a row's label.
    static wxBitmap LoadRowIcon(const CheckImageListBoxItem& item);

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    wxCoord OnMeasureItem(size_t n) const override;
    void OnDrawSeparator(wxDC& dc, wxRect& rect, size_t n) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;

private:
    std::vector<CheckImageListBoxItem> m_items;
    wxFont m_font;
    int m_rowHeight = 21;
};
