#pragma once
// Tips and quotes on test automation, one HTML page at a time, in a random
// order, with buttons to step back and forth.
#include <wx/dialog.h>

#include <cstdint>
#include <vector>

class wxButton;
class wxWebView;

class TipDialog : public wxDialog {
public:
    // The pages come from `folder` (by default the resources' tip folder).
    explicit TipDialog(wxWindow* mainWindow, const wxString& folder = wxString());

    wxWebView* GetWebView() const { return m_webView; }
    const std::vector<wxString>& GetPages() const { return m_pages; }
    int GetCurrentPage() const { return m_currentPage; }

    // The page addresses ("file://" and the path) of the "*.html" files
    // directly in `folder`, in the file system's order; none for a missing
    // folder.
    static std::vector<wxString> ListPages(const wxString& folder);
    // Fisher-Yates with the minimal-standard generator (48271 mod 2^31 - 1)
    // started at `seed` (0 counts as 1): the same seed gives the same order.
    static void Shuffle(std::vector<wxString>& pages, uint32_t seed);
    // The generator's seed from the time in microseconds.
    static uint32_t SeedFromClock();

private:
    void LoadPage();
    void OnOK(wxCommandEvent& event);
    void OnPrevious(wxCommandEvent& event);
    void OnNext(wxCommandEvent& event);

    wxWebView* m_webView = nullptr;
    wxButton* m_previousButton = nullptr;
    wxButton* m_nextButton = nullptr;
    wxButton* m_okButton = nullptr;
    std::vector<wxString> m_pages;
    int32_t m_currentPage = 0;
};
