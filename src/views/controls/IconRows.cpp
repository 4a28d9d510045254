/*
 * Loads row icons by name, derives a row height from a font and paints a row's label and bottom
 * line, keeping no state between calls.
 */
#include "views/controls/IconRows.h"

#include "helpers/ui/ResourceBitmap.h"

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/font.h>
#include <wx/pen.h>
#include <wx/window.h>

#include <algorithm>

wxBitmap LoadRowIcon(const wxString& icon)
{
    if (icon.empty())
        return LoadResourceBitmap("spacer.png");
    if (icon.Contains(".gif"))
        return LoadResourceGifBitmap(icon);
    return LoadResourceBitmap(icon);
}

int RowHeightForFont(wxWindow* window, const wxFont& font)
{
    wxClientDC dc(window);
    dc.SetFont(font);
    // A character height of 18 gives 23 pixels, while 12 gives 17 and is raised to 21.
    return std::max(21, dc.GetCharHeight() + 5);
}

void DrawIconRowLabel(wxDC& dc, const wxRect& labelRect, const wxString& text, const wxString& icon)
{
    dc.DrawLabel(text, LoadRowIcon(icon), labelRect, wxALIGN_LEFT | wxALIGN_TOP, -1);
}

void DrawRowSeparator(wxDC& dc, const wxRect& rect)
{
    dc.SetPen(wxPen(wxColour(192, 192, 192), 1, wxPENSTYLE_SOLID));
    // The last pixel line inside the row: y 42 with height 21 gives 62.
    const int y = rect.y + rect.height - 1;
    dc.DrawLine(rect.x + 1, y, rect.x + rect.width - 1, y);
}
