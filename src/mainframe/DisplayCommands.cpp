// Display menu commands, pane toggles and the navigation bar's tools.
// The structure and refactoring-preview panes are not laid out: their
// commands stay empty (nothing issues them).
#include "MainFrame.h"
#include "models/Project.h"
#include "views/editor/ScriptEditor.h"
#include "views/panes/SourceControlPanel.h"
#include "views/dialogs/TipDialog.h"
#include "views/panes/TodoListWindow.h"

#include <wx/aui/auibook.h>

#include <algorithm>

void MainFrame::OnToggleProjectPane(wxCommandEvent&)
{
    TogglePane("project_pane");
}

void MainFrame::OnToggleRunPane(wxCommandEvent&)
{
    TogglePane("run_pane");
}

void MainFrame::OnToggleConsolePane(wxCommandEvent&)
{
    TogglePane("console_pane");
}

// The editor is asked last, so it ends up with the focus; with no editor open the focus stays with
// the notebook.
void MainFrame::FocusEditorArea()
{
    if (m_editorNotebook)
        m_editorNotebook->SetFocus();
    if (ScriptEditor* editor = GetCurrentEditor())
        editor->SetFocus();
}

// The start page and the notebook are never shown together: showing the
// editor hides the start page.
void MainFrame::OnShowEditorPane(wxCommandEvent&)
{
    // The notebook must be visible before it can take the focus.
    HideStartPage();
    FocusEditorArea();
}

void MainFrame::OnToggleBottomPanes(wxCommandEvent&)
{
    // One visible pane is enough to hide both: with the run pane shown and the console hidden,
    // show is false. Only when both are hidden do both appear.
    const bool show = !IsPaneShown("run_pane") && !IsPaneShown("console_pane");
    ShowPane("run_pane", show);
    ShowPane("console_pane", show);
}

void MainFrame::OnToggleMaximizeEditor(wxCommandEvent&)
{
    // The project pane alone decides the direction. Restoring brings back the project and run
    // panes, but not the console, even if it was open before.
    if (!IsPaneShown("project_pane")) {
        ShowPane("project_pane", true);
        ShowPane("run_pane", true);
    } else {
        ShowPane("project_pane", false);
        ShowPane("run_pane", false);
        ShowPane("console_pane", false);
    }
    FocusEditorArea();
    // Refresh only marks the window for painting; Update paints it now.
    Refresh();
    Update();
}

void MainFrame::OnToggleStartPage(wxCommandEvent&)
{
    ToggleStartPage();
}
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
    // Made signed, because a step of -1 would wrap around in unsigned arithmetic. From tab 0 of 3,
    // a step of -1 gives (0 - 1 + 3) % 3 = 2. The count is added once, so a step must not go
    // further back than that.
    const int count = static_cast<int>(m_editorNotebook->GetPageCount());
    // The notebook reports -1 when no tab is selected; that counts as the first tab.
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
    // Without a current editor there are no "others", and nothing is closed.
    ScriptEditor* current = GetCurrentEditor();
    if (!current)
        return;
    ClearPopupsOfOtherEditors();
    // Gathered first and closed in one call, so no editor is closed while the list is being
    // walked.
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
void MainFrame::OnToggleFindPane(wxCommandEvent&)
{
    TogglePane("find_pane");
}

void MainFrame::OnToggleSourceControlPane(wxCommandEvent&)
{
    // Refreshed before the toggle, also when the toggle is about to hide the pane. Without a
    // project the panel gets a null repository.
    if (m_sourceControlPanel)
        m_sourceControlPanel->RefreshStatus(m_project ? m_project->GetRepository() : nullptr);
    TogglePane("source_control_pane");
}

void MainFrame::OnToggleRefactorPreviewPane(wxCommandEvent&) {}

void MainFrame::OnToggleTodoPane(wxCommandEvent&)
{
    TogglePane("todo_pane");
    // Runs after either direction of the toggle, so hiding the pane reads the list again too.
    if (m_todoPane)
        m_todoPane->RefreshTodoList();
}

void MainFrame::OnToggleLibraryPane(wxCommandEvent&)
{
    TogglePane("library_pane");
}

void MainFrame::OnShowBottomPanes(wxCommandEvent&)
{
    ShowBottomPanes();
}

void MainFrame::OnNavProject(wxCommandEvent& event)
{
    // Asked before the click, which can change the answer. The current file is revealed only if
    // the pane was hidden until now.
    const bool wasShown = IsPaneShown("project_pane");
    ClickNavTool("project_pane");
    if (!wasShown)
        OnRevealInProject(event);
}

void MainFrame::OnNavSourceControl(wxCommandEvent&)
{
    ClickNavTool("source_control_pane");
}
void MainFrame::OnNavFindInProject(wxCommandEvent&)
{
    ClickNavTool("find_pane");
}
void MainFrame::OnNavTodo(wxCommandEvent&)
{
    ClickNavTool("todo_pane");
    // As in OnToggleTodoPane, the refresh follows each click, whatever the click did to the pane.
    if (m_todoPane)
        m_todoPane->RefreshTodoList();
}

void MainFrame::OnNavRequirement(wxCommandEvent&)
{
    ClickNavTool("requirement_pane");
}
void MainFrame::OnNavRefactorPreview(wxCommandEvent&) {}
