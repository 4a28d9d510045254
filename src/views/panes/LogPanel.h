#pragma once
// A pane of time-stamped, colour-coded log entries, one paragraph each.
#include <wx/panel.h>

#include <string>

class wxRichTextCtrl;
class wxXmlResource;

class LogPanel : public wxPanel {
public:
    // Loads the layout "ID_PANEL_LOG" from the resource as a child of the
    // parent; the owner is the window the pane serves.
    LogPanel(wxWindow* parent, wxWindow* owner, wxXmlResource* resources);

    // Appends one entry at the insertion point: the local time in grey, the
    // level's tag and the message in the level's colours, a new paragraph.
    // Both texts are UTF-8; "WARN", "ERROR", "PASS", "FAIL" and "BUILD" are
    // levels of their own, everything else is information.
    void AppendLog(const std::string& level, const std::string& message);

    wxRichTextCtrl* GetLogView() const { return m_logView; }

private:
    wxWindow* m_owner;
    wxRichTextCtrl* m_logView = nullptr;
};
