#pragma once
// A list of rows with an icon and a text each, drawn by the control itself
// and only while visible, so it holds any number of rows. It never takes
// the keyboard focus: the selectors and pop-ups keep it in their filter box
// or editor. Selection, its setter and the selection event are those of
// wxVListBox.
#include <wx/arrstr.h>
#include <wx/vlbox.h>

#include <vector>

class ImageListBox : public wxVListBox {
public:
    explicit ImageListBox(wxWindow* parent);
    ~ImageListBox() override;

    // Replaces the rows: row n shows texts[n] after the resource image
    // icons[n]; an empty or missing icon entry draws "spacer.png", a name
    // containing ".gif" is read as a GIF.
    void SetItems(const wxArrayString& texts, const wxArrayString& icons);
    void SetItems(std::vector<wxString> texts, std::vector<wxString> icons);

    size_t GetCount() const { return m_texts.size(); }
    // The text of row n, which must be below the count.
    wxString GetString(size_t n) const { return m_texts[n]; }
    // The icon name of row n; empty when none was given.
    wxString GetIcon(size_t n) const { return n < m_icons.size() ? m_icons[n] : wxString(); }

    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }
    // Rows follow the font's height.
    bool SetFont(const wxFont& font) override;
    int GetRowHeight() const { return m_rowHeight; }

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    wxCoord OnMeasureItem(size_t n) const override;
    void OnDrawSeparator(wxDC& dc, wxRect& rect, size_t n) const override;

private:
    std::vector<wxString> m_texts;
    std::vector<wxString> m_icons;
    int m_rowHeight = 21;
};
