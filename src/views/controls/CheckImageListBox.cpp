/*
 * Keeps the rows in one vector and gives the virtual list only their number; the base class then
 * asks the On... methods for the height, background, content and separator of rows in view. Both
 * SetItems lower the count to zero before they touch the vector, so the list never counts rows
 * that are gone. A check mark lives only in its row's item, where painting and GetCheckedLabels
 * read it.
 */
#include "views/controls/CheckImageListBox.h"

#include "views/controls/IconRows.h"

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>

CheckImageListBox::CheckImageListBox(wxWindow* parent)
    : wxVListBox(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "wxVListBox")
{
    // The GUI font rather than a fixed 13 points, and rows tall enough for
    // it, so labels are never clipped.
    m_font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    m_rowHeight = RowHeightForFont(this, m_font);
}

void CheckImageListBox::SetItems(const std::vector<CheckImageListBoxItem>& items)
{
    // A count of zero also makes the base class drop its current row, so no old selection carries
    // over to the new rows.
    SetItemCount(0);
    m_items = items;
    SetItemCount(m_items.size());
}

void CheckImageListBox::SetItems(std::vector<CheckImageListBoxItem>&& items, std::vector<CheckImageListBoxItem>* old)
{
    SetItemCount(0);
    // The swap puts whatever `old` held into m_items, and the move below then replaces it, so
    // those rows are freed here.
    if (old)
        old->swap(m_items);
    m_items = std::move(items);
    SetItemCount(m_items.size());
}

void CheckImageListBox::ToggleItem(size_t index)
{
    if (index >= m_items.size())
        return;
    m_items[index].checked = !m_items[index].checked;
    // The base class can't see a change inside the vector, so the redraw must be asked for.
    Refresh();
    SetSelection(wxNOT_FOUND);
}

wxArrayString CheckImageListBox::GetCheckedLabels() const
{
    wxArrayString labels;
    for (const CheckImageListBoxItem& item : m_items)
        if (item.checked)
            labels.Add(item.label);
    return labels;
}

size_t CheckImageListBox::ItemFromPoint(const wxPoint& point) const
{
    // Division works because all rows have one height: with 21-pixel rows, row 10 on top and y 45,
    // the result is 10 + 2 = 12. A negative y counts as the top row.
    return GetVisibleRowsBegin() + static_cast<size_t>(std::max(0, point.y) / m_rowHeight);
}

wxString CheckImageListBox::GetItemLabel(size_t index) const
{
    return index < m_items.size() ? m_items[index].label : wxString();
}

CheckImageListBoxItem CheckImageListBox::GetItem(size_t index) const
{
    return index < m_items.size() ? m_items[index] : CheckImageListBoxItem();
}

wxBitmap CheckImageListBox::LoadRowIcon(const CheckImageListBoxItem& item)
{
    // The :: is needed: without it the name finds this member, which takes an item and not an icon
    // name.
    return ::LoadRowIcon(item.icon);
}

void CheckImageListBox::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const
{
    dc.SetFont(m_font);
    if (n >= m_items.size())
        return;
    const CheckImageListBoxItem& item = m_items[n];
    wxRendererNative::Get().DrawCheckBox(const_cast<CheckImageListBox*>(this), dc,
                                         wxRect(rect.x + 2, rect.y, 18, rect.height),
                                         item.checked ? wxCONTROL_CHECKED : 0);
    // The box covers pixels 2 to 19 of the row, so the label at 21 leaves a small gap.
    const wxRect labelRect(rect.x + 21, rect.y + 2, rect.width - 2, rect.height + 1);
    DrawIconRowLabel(dc, labelRect, item.label, item.icon);
}

wxCoord CheckImageListBox::OnMeasureItem(size_t) const
{
    return m_rowHeight;
}

void CheckImageListBox::OnDrawSeparator(wxDC& dc, wxRect& rect, size_t) const
{
    DrawRowSeparator(dc, rect);
}

void CheckImageListBox::OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const
{
    const bool selected = IsSelected(n);
    const bool current = IsCurrent(n);
    if (!selected && !current)
        return;
    // Selection fills the row and the current row gets an outline; a row that is both gets both.
    dc.SetBrush(selected ? wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)) : *wxTRANSPARENT_BRUSH);
    dc.SetPen(current ? *wxBLACK_PEN : *wxTRANSPARENT_PEN);
    dc.DrawRectangle(rect);
}
