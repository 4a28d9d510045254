#pragma once
// Row drawing that the icon lists share (ImageListBox, CheckImageListBox):
// the icon of a row, its label and the line under it.
#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxDC;
class wxFont;
class wxWindow;

// The bitmap in front of a row's label: "spacer.png" for an empty name
// (keeps labels lined up), a GIF when the name contains ".gif", else a PNG.
wxBitmap LoadRowIcon(const wxString& icon);

// 21 pixels, more when the font needs it, so labels are never clipped.
int RowHeightForFont(wxWindow* window, const wxFont& font);

// The icon and text of a row in the label rectangle, aligned left and top.
void DrawIconRowLabel(wxDC& dc, const wxRect& labelRect, const wxString& text, const wxString& icon);

// The light grey line at the bottom of every row.
void DrawRowSeparator(wxDC& dc, const wxRect& rect);
