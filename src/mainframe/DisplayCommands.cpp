// Display menu commands, pane toggles and the navigation bar's tools.
// Commands whose work is not built yet stay empty; their items are disabled
// (DisablePendingCommands) until it is.
#include "MainFrame.h"
#include "views/TipDialog.h"

#include <wx/aui/auibook.h>

#include <algorithm>

void MainFrame::OnToggleProjectPane(wxCommandEvent&) {}
void MainFrame::OnToggleRunPane(wxCommandEvent&) {}
void MainFrame::OnToggleConsolePane(wxCommandEvent&) {}
void MainFrame::OnShowEditorPane(wxCommandEvent&) {}
void MainFrame::OnToggleBottomPanes(wxCommandEvent&) {}
void MainFrame::OnToggleMaximizeEditor(wxCommandEvent&) {}
void MainFrame::OnToggleStartPage(wxCommandEvent&) {}
void MainFrame::OnShowTips(wxCommandEvent&)
{
    TipDialog tips(this);
    tips.Centre(wxBOTH);
    tips.ShowModal();
}

void MainFrame::SelectTabBy(int step)
{
    if (!m_editorNotebook || m_editorNotebook->GetPageCount() == 0)
        return;
    const int count = static_cast<int>(m_editorNotebook->GetPageCount());
    const int current = std::max(m_editorNotebook->GetSelection(), 0);
    // Both directions wrap around.
    m_editorNotebook->SetSelection(static_cast<size_t>((current + step + count) % count));
}

void MainFrame::OnSelectPreviousTab(wxCommandEvent&)
{
    SelectTabBy(-1);
}

void MainFrame::OnSelectNextTab(wxCommandEvent&)
{
    SelectTabBy(1);
}

void MainFrame::OnCloseCurrentEditor(wxCommandEvent&)
{
    if (ScriptEditor* editor = GetCurrentEditor())
        CloseEditors({editor});
}

void MainFrame::OnCloseOtherEditors(wxCommandEvent&)
{
    ScriptEditor* current = GetCurrentEditor();
    if (!current)
        return;
    ClearPopupsOfOtherEditors();
    std::vector<ScriptEditor*> others;
    for (ScriptEditor* editor : GetEditors())
        if (editor != current)
            others.push_back(editor);
    CloseEditors(others);
}

void MainFrame::OnCloseAllEditors(wxCommandEvent&)
{
    CloseEditors(GetEditors());
}
void MainFrame::OnToggleStructurePane(wxCommandEvent&) {}
void MainFrame::OnToggleFindPane(wxCommandEvent&) {}
void MainFrame::OnToggleSourceControlPane(wxCommandEvent&) {}
void MainFrame::OnToggleRefactorPreviewPane(wxCommandEvent&) {}
void MainFrame::OnToggleTodoPane(wxCommandEvent&) {}
void MainFrame::OnToggleLibraryPane(wxCommandEvent&) {}
void MainFrame::OnShowBottomPanes(wxCommandEvent&) {}
void MainFrame::OnNavProject(wxCommandEvent&) {}
void MainFrame::OnNavSourceControl(wxCommandEvent&) {}
void MainFrame::OnNavFindInProject(wxCommandEvent&)
{
    ClickNavTool("find_pane");
}
void MainFrame::OnNavTodo(wxCommandEvent&) {}
void MainFrame::OnNavRequirement(wxCommandEvent&) {}
void MainFrame::OnNavRefactorPreview(wxCommandEvent&) {}
