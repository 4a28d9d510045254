#pragma once
// A dialog that shows a block of test code with the editor's Ruby colouring
// and the current theme; the export of a test as readable text opens it.
// The text stays editable but nothing reads it back.
#include <wx/dialog.h>

class MainFrameServices;
class wxStyledTextCtrl;

class CodeDialog : public wxDialog {
public:
    // The main window (taken from the parent when not given) gives the
    // configured font size and the theme.
    CodeDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE,
               MainFrameServices* mainFrame = nullptr);

    void SetCode(const wxString& code);

    wxStyledTextCtrl* GetCodeView() const { return m_codeView; }

private:
    MainFrameServices* m_mainFrame;
    wxStyledTextCtrl* m_codeView = nullptr;
};
