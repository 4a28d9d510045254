#pragma once
// The small dialog of Go to Line: a line number, optionally a comma and a
// column. The box takes only digits and commas; OK, Return and keypad Enter
// hand over the typed text, Escape ends with nothing typed.
#include <wx/dialog.h>

class MainFrameServices;
class wxButton;
class wxTextCtrl;

class GotoLineDialog : public wxDialog {
public:
    // The main window is taken from the parent when not given.
    explicit GotoLineDialog(wxWindow* parent, MainFrameServices* mainFrame = nullptr);

    // What the user handed over; empty until OK, Return or keypad Enter.
    const wxString& GetLineText() const { return m_lineText; }

    void OnOK(wxCommandEvent& event);
    void OnLineKeyDown(wxKeyEvent& event);

    wxTextCtrl* GetLineBox() const { return m_lineBox; }
    wxButton* GetOkButton() const { return m_okButton; }

private:
    wxString m_lineText;
    MainFrameServices* m_mainFrame;
    wxTextCtrl* m_lineBox = nullptr;
    wxButton* m_okButton = nullptr;
};
