/*
 * Wraps a single wxHtmlWindow: SetPage replaces its content, and the getter lends out the pane for
 * direct use.
 */
#pragma once
// A dialog that shows an HTML text.
#include <wx/dialog.h>

class wxHtmlWindow;

class HtmlDialog : public wxDialog {
public:
    HtmlDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);

    void SetPage(const wxString& html);
    wxHtmlWindow* GetHtmlWindow() const { return m_htmlWindow; }

private:
    // A child window, so wxWidgets deletes it with the dialog.
    wxHtmlWindow* m_htmlWindow = nullptr;
};
