/*
 * Builds the About box: a splash image above a small HTML page that names the version and the day.
 * The constructor renders the page once, keeps the text in m_page for GetPageText, and lets the
 * sizer fit the dialog around both controls. A click on the image and the title bar's close both
 * end in Destroy, so a box is used once and then gone.
 */
#include "views/dialogs/AboutSolvantaDialog.h"

#include "Constants.h"
#include "helpers/ui/ResourceBitmap.h"
#include "models/ProjectTemplates.h"
#include "views/controls/WrappedHtmlWindow.h"

#include <nlohmann/json.hpp>
#include <wx/datetime.h>
#include <wx/sizer.h>
#include <wx/generic/statbmpg.h> // a window of its own, so it gets the click
#include <wx/utils.h>

wxString RenderAboutPage(const std::string& version, const std::string& date)
{
    // The keys have to match the names between the double braces in the text below, as
    // RenderTemplateText pairs them by name.
    const nlohmann::json data = {{"APP_VERSION", version}, {"BUILD_DATE", date}};
    const wxString text = wxString::FromUTF8(
        "<div align='center'><table width='95%' cellspacing='2' cellpadding='2' border='0'>"
        "<tr><td width='20'></td> <td colspan='2'><font face='Verdana' size='3'>Solvanta {{ APP_VERSION }}</font>&nbsp;  "
        "<font face='Verdana' size='2'>built on {{ BUILD_DATE }}</font></td> </tr>"
        "</table></div>\n"
        "<p></p>\n"
        "<table width='99%' cellpadding='0' cellspacing='0' border='0'><tr><td><font face='Arial' color='#00009F' size='2'>"
        "Functional test automation, from first script to nightly run."
        "</font></td><td align='right'><a href='" SOLVANTA_PRODUCT_PAGE_URL "'><font size='3'>" SOLVANTA_SITE_TEXT
        "</font></a></td></tr></table>");
    return RenderTemplateText(text, data);
}

AboutSolvantaDialog::AboutSolvantaDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog"),
      m_parent(parent)
{
    // Stays above the other windows, without a frame of its own.
    SetWindowStyle(wxSTAY_ON_TOP);

    // Only the height is fixed here. The width comes from the sizer, so the image decides how wide
    // the fitted dialog becomes.
    m_html = new WrappedHtmlWindow(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 120), wxHW_SCROLLBAR_AUTO);
    // The local date when the box is made.
    const std::string date = wxDateTime::Now().Format("%Y-%m-%d").ToStdString();
    m_page = RenderAboutPage(SOLVANTA_VERSION, date);
    m_html->SetPage(m_page);

    m_image = new wxGenericStaticBitmap(this, wxID_ANY, LoadResourceBitmap("solvanta-splash.png"), wxDefaultPosition,
                                        wxDefaultSize, 0, "staticBitmap");

    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(m_image, 0, wxEXPAND);
    box->Add(m_html, 1, wxEXPAND);
    SetSizerAndFit(box);

    m_image->Bind(wxEVT_LEFT_DOWN, &AboutSolvantaDialog::OnImageClicked, this);
    Bind(wxEVT_CLOSE_WINDOW, &AboutSolvantaDialog::OnClose, this);
}

void AboutSolvantaDialog::OnClose(wxCloseEvent&)
{
    // A new box opens each time: a hidden one would only pile up.
    Destroy();
}

void AboutSolvantaDialog::OnImageClicked(wxMouseEvent&)
{
    wxMilliSleep(50);
    // Destroy on a top-level window defers the deletion to idle time, so the image whose click is
    // being handled still exists when this returns.
    Destroy();
}
