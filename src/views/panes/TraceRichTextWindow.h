#pragma once
// A read-only rich-text twin of the console that writes trace pieces in the
// colour of their kind. A key pressed in it sends the focus back to the
// current editor.
#include <wx/richtext/richtextctrl.h>

class MainFrameServices;

class TraceRichTextWindow : public wxRichTextCtrl {
public:
    // A child of the main window.
    TraceRichTextWindow(wxWindow* mainWindow, MainFrameServices* mainFrame);

    // Writes the text at the insertion point in the colour of its kind.
    void AppendTrace(const wxString& kind, const wxString& text);
    void NewLine();

private:
    void OnKeyDown(wxKeyEvent& event);

    MainFrameServices* m_mainFrame;
};
