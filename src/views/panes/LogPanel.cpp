/*
 * Writes log entries into a rich text control taken from an XRC layout. The constructor looks the
 * control up, and AppendLog then writes time, tag and message as separately coloured runs through
 * WriteInColour.
 */
#include "views/panes/LogPanel.h"

#include "executors/TraceStyles.h"
#include "helpers/text/Utf8.h"
#include "views/panes/PanelLayout.h"

#include <wx/datetime.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/xrc/xh_richtext.h>
#include <wx/xrc/xmlres.h>

namespace {

wxColour ToColour(const Rgb& rgb)
{
    return wxColour(rgb.red, rgb.green, rgb.blue);
}

void WriteInColour(wxRichTextCtrl* view, const wxString& text, const Rgb& colour, bool bold = false)
{
    if (text.empty())
        return; // the control turns an empty write into a paragraph of its own
    view->BeginTextColour(ToColour(colour));
    // Bold is opened inside the colour and closed before it, because the control keeps begun
    // styles on a stack.
    if (bold)
        view->BeginBold();
    view->WriteText(text);
    if (bold)
        view->EndBold();
    view->EndTextColour();
}

} // namespace

LogPanel::LogPanel(wxWindow* parent, wxWindow* owner, wxXmlResource* resources) : m_owner(owner)
{
    // Registered before the layout loads, since XRC needs this handler to build a wxRichTextCtrl;
    // the resource takes ownership of it.
    if (resources)
        resources->AddHandler(new wxRichTextCtrlXmlHandler);
    if (!LoadPanelLayout(this, parent, resources, "ID_PANEL_LOG"))
        return;
    m_logView = XRCCTRL(*this, "ID_RICHTEXT_LOG", wxRichTextCtrl);
}

void LogPanel::AppendLog(const std::string& level, const std::string& message)
{
    // Still null when the layout failed to load; entries are then dropped.
    if (!m_logView)
        return;
    const LogLevelStyle style = GetLogLevelStyle(level);
    WriteInColour(m_logView, wxDateTime::Now().Format("%Y-%m-%d %H:%M:%S") + " ", {99, 99, 99});
    WriteInColour(m_logView, style.tag, style.tagColour);
    WriteInColour(m_logView, DecodeUtf8(message), style.messageColour,
                  style.boldMessage);
    m_logView->Newline();
}
