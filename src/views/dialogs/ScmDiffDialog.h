#pragma once
// A modeless window showing one file's working-copy diff, coloured by the
// "Diff" bundle in the "Classic" theme. Escape in the text closes it.
#include <wx/dialog.h>

class wxStaticText;
class wxStyledTextCtrl;

class ScmDiffDialog : public wxDialog {
public:
    ScmDiffDialog(wxWindow* parent, const wxString& caption, const wxString& diff);

    wxStaticText* GetCaptionLine() const { return m_caption; }
    wxStyledTextCtrl* GetDiffView() const { return m_view; }

private:
    void OnKeyDown(wxKeyEvent& event);

    wxStaticText* m_caption = nullptr;
    wxStyledTextCtrl* m_view = nullptr;
};
