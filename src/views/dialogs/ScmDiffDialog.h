#pragma once
// A modeless window showing one file's working-copy diff, coloured by the
// "Diff" bundle in the "Classic" theme. Escape in the text closes it. A long
// diff goes into the view a slice at a time from a timer, so laying it out
// never holds the window.
#include <wx/dialog.h>
#include <wx/timer.h>

class wxStaticText;
class wxStyledTextCtrl;

class ScmDiffDialog : public wxDialog {
public:
    // Text up to this many characters is shown at once; beyond, one slice
    // of about this size per timer tick.
    static constexpr size_t kSlice = 16 * 1024;

    ScmDiffDialog(wxWindow* parent, const wxString& caption, const wxString& diff);
    ~ScmDiffDialog() override;

    wxStaticText* GetCaptionLine() const { return m_caption; }
    wxStyledTextCtrl* GetDiffView() const { return m_view; }
    // True once the whole diff is in the view.
    bool IsComplete() const { return m_shown >= m_diff.length(); }

private:
    void OnKeyDown(wxKeyEvent& event);
    // Appends the next slice, cut after a line end where one is near.
    void AppendSlice();

    wxStaticText* m_caption = nullptr;
    wxStyledTextCtrl* m_view = nullptr;
    wxString m_diff;
    size_t m_shown = 0;
    wxTimer m_slices;
};
