#pragma once
// The HTML view for generated pages: "solvanta://<path>:<line>" links open
// the file in the editor, http(s) links open in the system browser, and a
// right click offers "Select All" and "Copy".
#include <wx/html/htmlwin.h>

#include <functional>
#include <vector>

class MainFrameServices;
class wxMenu;

class WrappedHtmlWindow : public wxHtmlWindow {
public:
    enum { ID_COPY = 8806, ID_SELECT_ALL = 8808 };

    // Starts a program from an argument vector without waiting for it.
    using Opener = std::function<void(const std::vector<wxString>& argv)>;

    // The owner is the parent when it is the main window, else none.
    WrappedHtmlWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
    WrappedHtmlWindow(wxWindow* parent, MainFrameServices* owner);

    // A disabled view (in a run tab built ahead) refuses the focus its
    // notebook gives each page it selects, as the toolkit refuses it: else
    // the window would name a hidden view as the one with the focus.
    void SetFocus() override
    {
        if (IsEnabled())
            wxHtmlWindow::SetFocus();
    }

    // What a link click does with the target (also used by the event handler).
    void FollowLink(const wxString& href);
    // The right-click menu for the current selection; the caller owns it.
    wxMenu* BuildContextMenu() const;
    bool HasSelectedText() const;

    // Replaces the program that web links are handed to; the default runs
    // xdg-open. Returns the previous one.
    static Opener SetWebLinkOpener(Opener opener);
    // Hands an argument vector to the current web-link opener.
    static void OpenExternally(const std::vector<wxString>& argv);

private:
    void BindHandlers();
    void OnLinkClicked(wxHtmlLinkEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnMenu(wxCommandEvent& event);

    MainFrameServices* m_owner = nullptr;
};

// Splits "<path>:<line>" at the last colon followed only by digits; false
// when the text has no such line part or no path before it.
bool ParseInProgramLink(const wxString& rest, wxString* path, long* line);
