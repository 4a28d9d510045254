/*
 * Fills a dialog with one HTML pane, which the sizer stretches along with the window and which
 * shows scrollbars only when the page needs them.
 */
#include "views/dialogs/HtmlDialog.h"

#include <wx/html/htmlwin.h>
#include <wx/sizer.h>

HtmlDialog::HtmlDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "dialog")
{
    m_htmlWindow = new wxHtmlWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_AUTO,
                                    "htmlWindow");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_htmlWindow, 1, wxEXPAND);
    SetSizer(sizer);
}

void HtmlDialog::SetPage(const wxString& html)
{
    // Takes the HTML source itself, not a file name or an address.
    m_htmlWindow->SetPage(html);
    Refresh();
}
