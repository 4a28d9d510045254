// View menu commands: zoom, folding, the editor's display options and the
// window's toolbar and status bar. The check items change the current
// editor only and write nothing to the configuration: the next file opened
// takes the configured settings again.
#include "MainFrame.h"

#include "views/editor/MyStatusBar.h"
#include "views/editor/ScriptEditor.h"

#include <wx/toolbar.h>

void MainFrame::OnZoomIn(wxCommandEvent&)
{
    if (ScriptEditor* editor = GetFocusedEditor())
        editor->ZoomIn();
}

void MainFrame::OnZoomOut(wxCommandEvent&)
{
    if (ScriptEditor* editor = GetFocusedEditor())
        editor->ZoomOut();
}

void MainFrame::OnToggleFolding(wxCommandEvent&)
{
    ScriptEditor* editor = GetFocusedEditor();
    if (!editor)
        return;
    const int line = editor->LineFromPosition(editor->GetCurrentPos());
    if (editor->GetFoldLevel(line) & wxSTC_FOLDLEVELHEADERFLAG)
        editor->ToggleFold(line);
}

void MainFrame::OnToggleOutline(wxCommandEvent&)
{
    if (ScriptEditor* editor = GetFocusedEditor())
        editor->ToggleOutline();
}

void MainFrame::OnWrapLines(wxCommandEvent& event)
{
    if (ScriptEditor* editor = GetCurrentEditor())
        editor->SetWrapMode(event.IsChecked() ? wxSTC_WRAP_WORD : wxSTC_WRAP_NONE);
}

void MainFrame::OnShowLineNumbers(wxCommandEvent& event)
{
    if (ScriptEditor* editor = GetCurrentEditor())
        editor->ShowLineNumbers(event.IsChecked());
}

void MainFrame::OnShowIndentationGuides(wxCommandEvent& event)
{
    if (ScriptEditor* editor = GetCurrentEditor())
        editor->SetIndentationGuides(event.IsChecked() ? wxSTC_IV_REAL : wxSTC_IV_NONE);
}

void MainFrame::OnShowWhiteSpace(wxCommandEvent& event)
{
    if (ScriptEditor* editor = GetCurrentEditor())
        editor->SetViewWhiteSpace(event.IsChecked() ? wxSTC_WS_VISIBLEALWAYS : wxSTC_WS_INVISIBLE);
}

void MainFrame::OnShowLineEndings(wxCommandEvent& event)
{
    if (ScriptEditor* editor = GetCurrentEditor())
        editor->SetViewEOL(event.IsChecked());
}

namespace {

// Shows or hides a bar of the frame and lays the frame out around it.
void ShowFrameBar(wxFrame* frame, wxWindow* bar, wxAuiManager& panes, bool show)
{
    if (!bar)
        return;
    bar->Show(show);
    frame->SendSizeEvent();
    panes.Update();
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
}

} // namespace

void MainFrame::OnToggleToolbar(wxCommandEvent& event)
{
    ShowFrameBar(this, m_mainToolBar, m_paneManager, event.IsChecked());
}

void MainFrame::OnToggleStatusBar(wxCommandEvent& event)
{
    ShowFrameBar(this, m_statusBar, m_paneManager, event.IsChecked());
}
