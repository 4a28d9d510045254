#include "views/editor/EditorTabArt.h"

#include <wx/aui/auibook.h>
#include <wx/dc.h>
#include <wx/window.h>

namespace {

const wxString kUnsavedMark = " *";
const wxString kEllipsis = wxString::FromUTF8("\xe2\x80\xa6");

} // namespace

wxFont EditorTabFont(bool selected)
{
    return wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, selected ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_LIGHT,
                  false, wxEmptyString);
}

EditorTabArt::EditorTabArt()
{
    SetNormalFont(EditorTabFont(false));
    SetSelectedFont(EditorTabFont(true));
    // Measured in another font than the one drawn, the label would be cut.
    SetMeasuringFont(EditorTabFont(true));
}

wxAuiTabArt* EditorTabArt::Clone()
{
    return new EditorTabArt(*this);
}

wxString EditorTabArt::FittedCaption(wxDC& dc, wxWindow* wnd, const wxString& caption) const
{
    if (!wnd)
        return caption;
    // The row keeps room for its scroll and list buttons, the tab for its
    // padding and close button.
    const int room = wnd->GetClientSize().x - wnd->FromDIP(140);
    if (room <= 0)
        return caption;
    const wxFont previous = dc.GetFont();
    // The tab is as wide as the measuring font says; the label is drawn in
    // the selected font: it must fit in both.
    const auto fits = [&](const wxString& text) {
        for (const wxFont& font : {m_measuringFont, m_selectedFont}) {
            dc.SetFont(font);
            if (dc.GetTextExtent(text).x > room)
                return false;
        }
        return true;
    };
    wxString fitted = caption;
    if (!fits(caption)) {
        const bool unsaved = caption.EndsWith(kUnsavedMark);
        const wxString name = unsaved ? caption.Left(caption.length() - kUnsavedMark.length()) : caption;
        const wxString tail = kEllipsis + (unsaved ? kUnsavedMark : wxString());
        size_t low = 0, high = name.length(); // the longest fitting part lies in [low, high]
        while (low < high) {
            const size_t middle = (low + high + 1) / 2;
            if (fits(name.Left(middle) + tail))
                low = middle;
            else
                high = middle - 1;
        }
        fitted = name.Left(low) + tail;
    }
    if (previous.IsOk())
        dc.SetFont(previous);
    return fitted;
}

wxSize EditorTabArt::GetTabSize(wxDC& dc, wxWindow* wnd, const wxString& caption, const wxBitmapBundle& bitmap,
                                bool active, int closeButtonState, int* xExtent)
{
    return wxAuiGenericTabArt::GetTabSize(dc, wnd, FittedCaption(dc, wnd, caption), bitmap, active,
                                          closeButtonState, xExtent);
}

void EditorTabArt::DrawTab(wxDC& dc, wxWindow* wnd, const wxAuiNotebookPage& page, const wxRect& inRect,
                           int closeButtonState, wxRect* outTabRect, wxRect* outButtonRect, int* xExtent)
{
    wxAuiNotebookPage shown = page;
    shown.caption = FittedCaption(dc, wnd, page.caption);
    wxAuiGenericTabArt::DrawTab(dc, wnd, shown, inRect, closeButtonState, outTabRect, outButtonRect, xExtent);
}
