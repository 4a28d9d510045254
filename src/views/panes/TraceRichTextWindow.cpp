/*
 * Writes trace text into a read-only rich-text control, each piece in the colour looked up for its
 * kind. Key presses are reported through the main window's services, or on standard output when
 * there are none, and then passed on.
 */
#include "views/panes/TraceRichTextWindow.h"

#include "executors/TraceStyles.h"
#include "helpers/values/MainFrameServices.h"

#include <iostream>

TraceRichTextWindow::TraceRichTextWindow(wxWindow* mainWindow, MainFrameServices* mainFrame)
    : wxRichTextCtrl(mainWindow, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                     wxRE_READONLY | wxNO_BORDER | wxHSCROLL | wxVSCROLL, wxDefaultValidator, "text"),
      m_mainFrame(mainFrame)
{
    SetFont(wxFont(12, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, wxEmptyString));
    Bind(wxEVT_KEY_DOWN, &TraceRichTextWindow::OnKeyDown, this);
}

void TraceRichTextWindow::AppendTrace(const wxString& kind, const wxString& text)
{
    const Rgb colour = TraceKindColour(kind);
    // The colour stays on the control's style stack until EndTextColour, so the two calls must
    // stay paired or later text would inherit it.
    BeginTextColour(wxColour(colour.red, colour.green, colour.blue));
    WriteText(text);
    EndTextColour();
}

void TraceRichTextWindow::NewLine()
{
    WriteText("\n");
}

void TraceRichTextWindow::OnKeyDown(wxKeyEvent& event)
{
    if (!m_mainFrame) {
        std::cout << "On Key" << std::endl;
    } else {
        m_mainFrame->PrintLine("On Key");
        if (wxWindow* editor = m_mainFrame->GetCurrentEditor())
            editor->SetFocus();
    }
    event.Skip(); // the control still handles the key
}
