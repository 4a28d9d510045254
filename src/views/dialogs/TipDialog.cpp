/*
 * Shows a folder's HTML tips in a web view, in an order shuffled once at opening. The constructor
 * lists the pages, shuffles them with a seed from the clock and loads the first. The two arrow
 * buttons then move m_currentPage, wrapping round at both ends, and load the page it points to. An
 * empty list is allowed and leaves the view blank.
 */
#include "views/dialogs/TipDialog.h"

#include "helpers/files/Folders.h"
#include "helpers/text/Utf8.h"

#include <wx/button.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/time.h>
#include <wx/webview.h>

#include <iostream>
#include <utility>

TipDialog::TipDialog(wxWindow* mainWindow, const wxString& folder)
    : wxDialog(mainWindow, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog")
{
    SetTitle(_("Test Automation & Continuous Testing Tips"));
    SetSize(640, 480);

    m_webView = wxWebView::New(this, wxID_ANY, "about:blank", wxDefaultPosition, wxDefaultSize,
                               wxWebViewBackendDefault, 0, "wxWebView");
    m_webView->EnableContextMenu(false);

    m_previousButton = new wxButton(this, wxID_ANY, "<");
    m_nextButton = new wxButton(this, wxID_ANY, ">");
    m_okButton = new wxButton(this, wxID_OK, _("OK"));

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_webView, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer(1);
    buttons->Add(m_previousButton, 0);
    buttons->Add(m_nextButton, 0);
    buttons->AddSpacer(5);
    buttons->Add(m_okButton, 0);
    column->Add(buttons, 0, wxEXPAND);
    SetSizer(column);

    const wxString quotes = folder.empty() ? GetResourcesFolder() + "/start_page/quotes" : folder;
    std::cout << "Loading quotes from " << ToUtf8(quotes) << "\n";
    m_pages = ListPages(quotes);
    Shuffle(m_pages, SeedFromClock());
    m_currentPage = 0;
    LoadPage();

    m_okButton->Bind(wxEVT_BUTTON, &TipDialog::OnOK, this);
    m_previousButton->Bind(wxEVT_BUTTON, &TipDialog::OnPrevious, this);
    m_nextButton->Bind(wxEVT_BUTTON, &TipDialog::OnNext, this);
}

std::vector<wxString> TipDialog::ListPages(const wxString& folder)
{
    std::vector<wxString> pages;
    // Tested first because opening a missing folder with wxDir logs an error; either failure just
    // gives no pages.
    if (!wxFileName::DirExists(folder))
        return pages;
    wxDir dir(folder);
    if (!dir.IsOpened())
        return pages;
    wxString name;
    for (bool more = dir.GetFirst(&name, "*.html", wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
        pages.push_back("file://" + wxFileName(folder, name).GetFullPath());
    return pages;
}

// A Fisher-Yates shuffle over the generator known as minstd_rand, written out so that a seed gives
// the same order with any standard library.
void TipDialog::Shuffle(std::vector<wxString>& pages, uint32_t seed)
{
    constexpr uint64_t kModulus = 2147483647;
    // The state must never be 0, since multiplying would keep it there: seeds 0 and 2147483647
    // both become 1.
    uint64_t state = seed % kModulus;
    if (state == 0)
        state = 1;
    for (size_t i = 0; i + 1 < pages.size(); ++i) {
        state = state * 48271 % kModulus;
        // Uniform in [i, last]: draws above the largest multiple of the span
        // are thrown away so that no position is favoured.
        const uint64_t span = pages.size() - i;
        // With a span of 10 the limit is 2147483640. state - 1 runs from 0 to 2147483645, so its
        // six highest values are drawn again.
        const uint64_t limit = (kModulus - 1) / span * span;
        while (state - 1 >= limit)
            state = state * 48271 % kModulus;
        const size_t j = i + static_cast<size_t>((state - 1) % span);
        if (j != i)
            std::swap(pages[i], pages[j]);
    }
}

uint32_t TipDialog::SeedFromClock()
{
    // Keeps the low 32 bits of the microsecond count, the part that changes fastest.
    return static_cast<uint32_t>(static_cast<uint64_t>(wxGetUTCTimeUSec().GetValue()));
}

void TipDialog::LoadPage()
{
    // Without pages the view stays at "about:blank" and nothing is indexed.
    if (m_pages.empty())
        return;
    m_webView->LoadURL(m_pages[static_cast<size_t>(m_currentPage)]);
}

void TipDialog::OnOK(wxCommandEvent&)
{
    EndModal(wxID_OK);
}

void TipDialog::OnPrevious(wxCommandEvent&)
{
    if (m_pages.empty())
        return;
    // The size is cast to signed before 1 is taken off: with five pages, going back from 0 leads
    // to 4.
    m_currentPage = m_currentPage == 0 ? static_cast<int32_t>(m_pages.size()) - 1 : m_currentPage - 1;
    LoadPage();
}

void TipDialog::OnNext(wxCommandEvent&)
{
    if (m_pages.empty())
        return;
    // With five pages, 4 is followed by 0.
    m_currentPage = m_currentPage + 1 >= static_cast<int32_t>(m_pages.size()) ? 0 : m_currentPage + 1;
    LoadPage();
}
