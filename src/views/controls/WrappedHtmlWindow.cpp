/*
 * Sends each clicked link through FollowLink, which picks the editor or the web-link opener by the
 * link's prefix and ignores other links. The opener is one function shared by all views, so
 * replacing it affects every one of them. The context menu is built afresh for each right click,
 * and its commands come back to OnMenu.
 */
#include "views/controls/WrappedHtmlWindow.h"

#include "helpers/values/MainFrameServices.h"
#include "helpers/process/ProcessStart.h"

#include <wx/clipbrd.h>
#include <wx/menu.h>
#include <wx/regex.h>
#include <wx/utils.h>

namespace {

const wxString kLinkPrefix = "solvanta://";

// A static inside a function is made on first use, so the opener exists whenever it is asked for.
WrappedHtmlWindow::Opener& WebLinkOpener()
{
    static WrappedHtmlWindow::Opener opener = OpenWithDesktop;
    return opener;
}

} // namespace

bool ParseInProgramLink(const wxString& rest, wxString* path, long* line)
{
    static const wxRegEx pattern("(.+):([[:digit:]]+)$", wxRE_EXTENDED);
    if (rest.empty() || !pattern.Matches(rest))
        return false;
    *path = pattern.GetMatch(rest, 1);
    return pattern.GetMatch(rest, 2).ToLong(line, 10);
}

WrappedHtmlWindow::WrappedHtmlWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                     const wxSize& size, long style)
    : wxHtmlWindow(parent, id, pos, size, style, "htmlWindow"),
      // Views made this way show no in-program links; when the parent is the
      // main window they still work.
      m_owner(dynamic_cast<MainFrameServices*>(parent))
{
    BindHandlers();
}

WrappedHtmlWindow::WrappedHtmlWindow(wxWindow* parent, MainFrameServices* owner)
    : wxHtmlWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_AUTO, "htmlWindow"),
      m_owner(owner)
{
    BindHandlers();
}

WrappedHtmlWindow::Opener WrappedHtmlWindow::SetWebLinkOpener(Opener opener)
{
    Opener previous = WebLinkOpener();
    // An empty function would throw when called, so it restores the default instead.
    WebLinkOpener() = opener ? std::move(opener) : Opener(OpenWithDesktop);
    return previous;
}

void WrappedHtmlWindow::OpenExternally(const std::vector<wxString>& argv)
{
    WebLinkOpener()(argv);
}

void WrappedHtmlWindow::BindHandlers()
{
    // OnLinkClicked doesn't skip the event; otherwise the base class would load the target into
    // this view.
    Bind(wxEVT_HTML_LINK_CLICKED, &WrappedHtmlWindow::OnLinkClicked, this);
    Bind(wxEVT_RIGHT_DOWN, &WrappedHtmlWindow::OnRightDown, this);
    Bind(wxEVT_MENU, &WrappedHtmlWindow::OnMenu, this);
}

void WrappedHtmlWindow::FollowLink(const wxString& href)
{
    if (href.StartsWith(kLinkPrefix)) {
        wxString path;
        long line = 0;
        // A malformed link, or a view without an owner, makes the click do nothing.
        if (ParseInProgramLink(href.Mid(kLinkPrefix.length()), &path, &line) && m_owner)
            m_owner->OpenFileAtLine(path, static_cast<int>(line));
        return;
    }
    // Only web addresses leave the program, and as one argument.
    if (href.StartsWith("http://") || href.StartsWith("https://"))
        WebLinkOpener()({"xdg-open", href});
}

void WrappedHtmlWindow::OnLinkClicked(wxHtmlLinkEvent& event)
{
    FollowLink(event.GetLinkInfo().GetHref());
}

bool WrappedHtmlWindow::HasSelectedText() const
{
    // SelectionToText is not const in the toolkit, hence the cast.
    return !const_cast<WrappedHtmlWindow*>(this)->SelectionToText().empty();
}

wxMenu* WrappedHtmlWindow::BuildContextMenu() const
{
    auto* menu = new wxMenu;
    if (!HasSelectedText())
        menu->Append(ID_SELECT_ALL, _("Select All"));
    menu->Append(ID_COPY, _("Copy"));
    return menu;
}

void WrappedHtmlWindow::OnRightDown(wxMouseEvent& event)
{
    wxMenu* menu = BuildContextMenu();
    // PopupMenu returns after the menu has closed, so the menu can be deleted right after it.
    PopupMenu(menu, event.GetPosition());
    delete menu;
}

void WrappedHtmlWindow::OnMenu(wxCommandEvent& event)
{
    if (event.GetId() == ID_COPY) {
        if (wxTheClipboard->Open()) {
            // The clipboard takes ownership of the data object, so it must not be deleted here.
            wxTheClipboard->SetData(new wxTextDataObject(SelectionToText()));
            wxTheClipboard->Close();
        }
    } else if (event.GetId() == ID_SELECT_ALL) {
        SelectAll();
    } else {
        event.Skip(); // not ours: let the windows above see it
    }
}
