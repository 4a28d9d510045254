#pragma once
// The look of the editor tabs: the generic tabs, measured in the font they
// draw with, and never wider than their row. A label too long for the row
// is cut in its name, so that the " *" of unsaved edits stays visible.
#include <wx/aui/tabart.h>
#include <wx/font.h>

// The font of an editor tab's label: bold for the selected tab.
wxFont EditorTabFont(bool selected);

class EditorTabArt : public wxAuiGenericTabArt {
public:
    EditorTabArt();

    wxAuiTabArt* Clone() override;
    wxSize GetTabSize(wxDC& dc, wxWindow* wnd, const wxString& caption, const wxBitmapBundle& bitmap, bool active,
                      int closeButtonState, int* xExtent) override;
    void DrawTab(wxDC& dc, wxWindow* wnd, const wxAuiNotebookPage& page, const wxRect& inRect, int closeButtonState,
                 wxRect* outTabRect, wxRect* outButtonRect, int* xExtent) override;

    // The font a label is drawn in.
    const wxFont& GetLabelFont(bool selected) const { return selected ? m_selectedFont : m_normalFont; }
    // The label as the tab in `wnd` (the row) shows it: whole while it fits
    // the row, else its name cut with "…" before the unsaved mark.
    wxString FittedCaption(wxDC& dc, wxWindow* wnd, const wxString& caption) const;
};
