// Refactor menu commands: each hands the current editor to its refactoring.
#include "MainFrame.h"

#include "refactor/RefactorCopyFileDialog.h"
#include "refactor/RefactorExtractFunctionDialog.h"
#include "refactor/RefactorExtractPageDialog.h"
#include "refactor/RefactorMoveDialog.h"
#include "refactor/RefactorMoveToHelperDialog.h"
#include "refactor/RefactorRenameDialog.h"
#include "views/editor/ScriptEditor.h"

// The copy opens as an unsaved tab; nothing is written here.
void MainFrame::OnRefactorCopyFile(wxCommandEvent&)
{
    ScriptEditor* editor = GetCurrentEditor();
    if (!editor)
        return;
    RefactorCopyFileDialog dialog(editor, this, editor->GetFilePath());
    dialog.Centre(wxBOTH);
    dialog.ShowModal();
}

namespace {

// A dialog whose layout could not be loaded has no window to show.
bool CanShow(const wxDialog& dialog)
{
    return dialog.GetHandle() != nullptr;
}

// Shows an applicable dialog modally, centred; `layout` asks for a layout
// pass first. The dialog is the caller's and dies with its scope.
void RunIfApplicable(BaseRefactorDialog& dialog, bool layout)
{
    if (!CanShow(dialog) || !dialog.IsApplicable())
        return;
    dialog.Centre();
    if (layout)
        dialog.Layout();
    dialog.ShowModal();
}

} // namespace

// The editor's refactoring entries prepare what a dialog works on; the
// dialog is made here, where the refactorings are known.
void MainFrame::OpenRefactorDialog(wxWindow* window, const RefactorRequest& request)
{
    auto* editor = dynamic_cast<ScriptEditor*>(window);
    if (!editor)
        return;
    switch (request.kind) {
    case RefactorRequest::ExtractFunction: {
        RefactorExtractFunctionDialog dialog(editor, this);
        RunIfApplicable(dialog, true);
        break;
    }
    case RefactorRequest::ExtractPage: {
        RefactorExtractPageDialog dialog(editor, this);
        RunIfApplicable(dialog, true);
        break;
    }
    case RefactorRequest::Rename: {
        RefactorRenameDialog dialog(editor, this);
        RunIfApplicable(dialog, false);
        break;
    }
    case RefactorRequest::MoveToHelper: {
        RefactorMoveToHelperDialog dialog(editor, this, request.model, request.line);
        RunIfApplicable(dialog, false);
        break;
    }
    case RefactorRequest::MoveToHook: {
        RefactorMoveDialog dialog(editor, this, request.steps, request.hookKind, request.hookText);
        if (!CanShow(dialog))
            return;
        dialog.Centre();
        dialog.ShowModal();
        break;
    }
    }
}

namespace {

// The editor's entry decides whether its dialog applies.
void StartRefactoring(ScriptEditor* editor, void (ScriptEditor::*entry)())
{
    if (editor)
        (editor->*entry)();
}

} // namespace

void MainFrame::OnRefactorRename(wxCommandEvent&)
{
    StartRefactoring(GetCurrentEditor(), &ScriptEditor::start_refactor_rename);
}

void MainFrame::OnRefactorMove(wxCommandEvent&)
{
    StartRefactoring(GetCurrentEditor(), &ScriptEditor::start_refactor_move);
}

void MainFrame::OnRefactorMoveFunctionToHelper(wxCommandEvent&)
{
    StartRefactoring(GetCurrentEditor(), &ScriptEditor::start_refactor_move_to_helper);
}

void MainFrame::OnRefactorExtractFunction(wxCommandEvent&)
{
    StartRefactoring(GetCurrentEditor(), &ScriptEditor::start_refactor_extract_function);
}

void MainFrame::OnRefactorExtractPageFunction(wxCommandEvent&)
{
    StartRefactoring(GetCurrentEditor(), &ScriptEditor::start_refactor_extract_page);
}

// The inserted creation line undoes in one step; the typing goes on in the
// editor either way.
void MainFrame::OnRefactorIntroducePageObject(wxCommandEvent&)
{
    ScriptEditor* editor = GetCurrentEditor();
    if (!editor)
        return;
    if (m_project) {
        editor->BeginUndoAction();
        editor->IntroducePageObject();
        editor->EndUndoAction();
    }
    editor->SetFocus();
}
