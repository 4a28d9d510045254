#pragma once
// Help > About: the splash image over the version line; a click on the image
// closes the box.
#include <wx/dialog.h>

#include <string>

class WrappedHtmlWindow;
class wxGenericStaticBitmap;

class AboutSolvantaDialog : public wxDialog {
public:
    explicit AboutSolvantaDialog(wxWindow* parent);

    WrappedHtmlWindow* GetHtmlView() const { return m_html; }
    wxGenericStaticBitmap* GetImage() const { return m_image; }
    // The page shown, as rendered.
    const wxString& GetPageText() const { return m_page; }

private:
    void OnImageClicked(wxMouseEvent& event);
    // The title bar's close destroys the box (a modeless dialog would only hide).
    void OnClose(wxCloseEvent& event);

    wxWindow* m_parent;
    WrappedHtmlWindow* m_html = nullptr;
    wxGenericStaticBitmap* m_image = nullptr;
    wxString m_page;
};

// The About page for a version and a date ("%Y-%m-%d").
wxString RenderAboutPage(const std::string& version, const std::string& date);
