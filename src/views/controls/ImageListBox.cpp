/*
 * Holds texts and icon names in two parallel vectors and paints a row from both when the base
 * class asks for it. The text vector alone sets the row count; GetIcon covers a shorter icon
 * vector. The row height is cached and changes only in SetFont, which must make the list measure
 * its rows again.
 */
#include "views/controls/ImageListBox.h"

#include "views/controls/IconRows.h"

#include <wx/dc.h>
#include <wx/settings.h>

ImageListBox::ImageListBox(wxWindow* parent)
    : wxVListBox(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "wxVListBox")
{
    if (wxSystemSettings::GetAppearance().IsDark())
        SetBackgroundColour(wxColour(15, 15, 15));
    else
        SetSelectionBackground(wxColour(255, 255, 136));
    // This runs the override below, so the row height already fits the font before any rows are
    // set.
    SetFont(wxFont(wxFontInfo(13).Family(wxFONTFAMILY_DEFAULT)));
}

ImageListBox::~ImageListBox() = default;

void ImageListBox::SetItems(const wxArrayString& texts, const wxArrayString& icons)
{
    SetItems(std::vector<wxString>(texts.begin(), texts.end()), std::vector<wxString>(icons.begin(), icons.end()));
}

void ImageListBox::SetItems(std::vector<wxString> texts, std::vector<wxString> icons)
{
    // Emptied first, so the list holds no index into the old texts while they are replaced.
    SetItemCount(0);
    m_texts = std::move(texts);
    m_icons = std::move(icons);
    SetItemCount(m_texts.size());
}

bool ImageListBox::SetFont(const wxFont& font)
{
    // The base class refuses a font equal to the present one; height and rows then stay as they
    // are.
    if (!wxVListBox::SetFont(font))
        return false;
    m_rowHeight = RowHeightForFont(this, GetFont());
    SetItemCount(m_texts.size()); // rows measured anew
    RefreshAll();
    return true;
}

void ImageListBox::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const
{
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    const wxRect labelRect(rect.x + 2, rect.y + 2, rect.width - 2, rect.height + 1);
    if (n >= m_texts.size())
        return;
    DrawIconRowLabel(dc, labelRect, m_texts[n], GetIcon(n));
}

wxCoord ImageListBox::OnMeasureItem(size_t) const
{
    return m_rowHeight;
}

void ImageListBox::OnDrawSeparator(wxDC& dc, wxRect& rect, size_t) const
{
    DrawRowSeparator(dc, rect);
}
