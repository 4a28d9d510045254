// The editor's entries into the refactorings: each decides whether its
// dialog applies, prepares what the dialog works on and runs it modally.
// The move into a hook is prepared here in full: the target range the hook
// block replaces and the new text of that block.
#include "views/ScriptEditor.h"

#include "helpers/FileKinds.h"
#include "helpers/MainFrameServices.h"
#include "helpers/Utf8.h"
#include "models/Project.h"
#include "models/TestFile.h"
#include "refactor/RefactorExtractFunctionDialog.h"
#include "refactor/RefactorExtractPageDialog.h"
#include "refactor/RefactorMoveDialog.h"
#include "refactor/RefactorMoveToHelperDialog.h"
#include "refactor/RefactorRenameDialog.h"

#include <wx/log.h>
#include <wx/menu.h>

#include <algorithm>
#include <iostream>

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

wxString WithoutTrailingBlanks(const wxString& text)
{
    return wxString(text).Trim(true);
}

} // namespace

void ScriptEditor::start_refactor_extract_function()
{
    RefactorExtractFunctionDialog dialog(this, m_mainFrame);
    RunIfApplicable(dialog, true);
}

void ScriptEditor::start_refactor_extract_page()
{
    RefactorExtractPageDialog dialog(this, m_mainFrame);
    RunIfApplicable(dialog, true);
}

void ScriptEditor::start_refactor_rename()
{
    RefactorRenameDialog dialog(this, m_mainFrame);
    RunIfApplicable(dialog, false);
}

void ScriptEditor::start_refactor_move_to_helper()
{
    Project* project = GetProject();
    if (!project) {
        wxLogMessage("%s", "{Refactor} [Move to Helper] ignored, project or editor is null.");
        return;
    }
    ProjectFile* model = project->FindProjectFile(m_filePath);
    if (!model) {
        wxLogMessage("%s", "{Refactor} [Move to Helper] ignored, project file not found in project.");
        return;
    }
    RefactorMoveToHelperDialog dialog(this, m_mainFrame, model, GetCurrentLine());
    RunIfApplicable(dialog, false);
}

void ScriptEditor::start_refactor_move()
{
    const wxString steps = HasSelection() ? GetSelectedText() : LineText(GetCurrentLine());
    if (wxString(steps).Trim(true).Trim(false).empty())
        return;
    wxMenu menu;
    menu.Append(ID_MOVE_TO_HOOK_FIRST + 0, "&1  Move to before(:all)");
    menu.Append(ID_MOVE_TO_HOOK_FIRST + 1, "&2  Move to before(:each)");
    menu.Append(ID_MOVE_TO_HOOK_FIRST + 2, "&3  Move to after(:each)");
    menu.Append(ID_MOVE_TO_HOOK_FIRST + 3, "&4  Move to after(:all)");
    const int anchor = HasSelection() ? GetSelectionEnd() : GetCurrentPos();
    // The choice comes back through the editor's menu-command handler.
    PopupMenu(&menu, PointFromPosition(anchor) + wxPoint(0, 20));
}

void ScriptEditor::MoveToHook(int kind)
{
    wxString steps;
    wxString hookText;
    if (!PrepareMoveToHook(kind, steps, hookText))
        return;
    RefactorMoveDialog dialog(this, m_mainFrame, steps, kind, hookText);
    if (!CanShow(dialog))
        return;
    dialog.Centre();
    dialog.ShowModal();
}

bool ScriptEditor::PrepareMoveToHook(int kind, wxString& steps, wxString& hookText)
{
    if (!HasSelection()) {
        const int line = GetCurrentLine();
        SetSelection(PositionFromLine(line), GetLineEndPosition(line));
    }
    steps = WithoutTrailingBlanks(GetSelectedText());
    if (steps.empty())
        return false;
    // Steps that end a line take its line end along, so no empty line stays.
    const int selectionEnd = GetSelectionEnd();
    if (selectionEnd == GetLineEndPosition(LineFromPosition(selectionEnd)) && selectionEnd < GetLength())
        SetSelection(GetSelectionStart(), PositionAfter(selectionEnd));

    std::unique_ptr<TestFile> model = CreateTestFileModel();
    if (!model) {
        std::cout << "Not supported " << std::endl;
        return false;
    }
    int hookLine = -1;
    switch (kind) {
    case TestFile::BeforeAll:
        hookLine = model->GetBeforeAllLine();
        break;
    case TestFile::BeforeEach:
        hookLine = model->GetBeforeEachLine();
        break;
    case TestFile::AfterEach:
        hookLine = model->GetAfterEachLine();
        break;
    case TestFile::AfterAll:
        hookLine = model->GetAfterAllLine();
        break;
    default:
        break;
    }
    std::cout << "Target start line: " << hookLine << std::endl;

    if (hookLine < 1) {
        const int width = GetIndentSize();
        hookText = model->GenerateHookCode(kind, steps, wxString(' ', static_cast<size_t>(std::max(width, 0))));
        const int at = PositionFromLine(FindHookInsertLine(*model));
        SetTargetRange(at, at);
    } else {
        const int endLine = GetScopeLineRange(hookLine).second;
        const bool python = IsPythonFile(m_filePath);
        if (python) {
            // The dialog puts a Python hook between two line feeds of its
            // own: the range takes the line ends around the block, so no
            // blank line is added before or after it.
            const int last = GetLineCount() - 1;
            SetTargetRange(GetLineEndPosition(hookLine - 1),
                           endLine < last ? PositionFromLine(endLine + 1) : GetLength());
        } else {
            SetTargetRange(PositionFromLine(hookLine), GetLineEndPosition(endLine));
        }
        std::cout << "Target end line: " << endLine << std::endl;
        const int stopLine = endLine + (python ? 1 : 0);
        const bool after = kind == TestFile::AfterEach || kind == TestFile::AfterAll;
        hookText = LineText(hookLine) + "\n";
        if (after) {
            hookText += steps + "\n";
            if (!python)
                hookText += "\n";
        }
        for (int line = hookLine + 1; line < stopLine; ++line)
            hookText += LineText(line) + "\n";
        if (!after) {
            if (!python)
                hookText += "\n";
            hookText += steps;
            if (!python)
                hookText += "\n";
        }
        if (!python)
            hookText += LineText(endLine) + "\n\n";
        else if (after && wxString(LineText(stopLine)).Trim(true).Trim(false).empty())
            hookText += LineText(stopLine) + "\n\n"; // a statement after the block is not the hook's
    }
    return true;
}

int ScriptEditor::FindHookInsertLine(const TestFile& model)
{
    int lastHookEnd = -1;
    for (int hookLine : {model.GetBeforeAllLine(), model.GetBeforeEachLine(), model.GetAfterEachLine(),
                         model.GetAfterAllLine()}) {
        const int blockEnd = hookLine < 0 ? -1 : GetScopeLineRange(hookLine).second;
        lastHookEnd = std::max(lastHookEnd, blockEnd);
    }
    if (lastHookEnd >= 1)
        return lastHookEnd + 1;

    int firstTest = -1;
    for (const auto& [name, line] : model.GetTestCaseLines())
        if (firstTest < 0 || line < firstTest)
            firstTest = line;
    if (firstTest >= 1)
        return firstTest - 1;
    // Lines of text: a final line end starts no line of its own. Never
    // above the first line: a one-line file takes the hook at its start.
    int lines = GetLineCount();
    if (lines > 1 && PositionFromLine(lines - 1) == GetLength())
        --lines;
    return std::max(lines - 2, 0);
}
