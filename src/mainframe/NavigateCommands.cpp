// Navigate menu commands: go-to selectors and declarations.
// Commands whose work is not built yet stay empty; their items are disabled
// (DisablePendingCommands) until it is.
#include "MainFrame.h"

#include "helpers/files/FileKinds.h"
#include "helpers/text/NumberText.h"
#include "views/dialogs/GotoDialogs.h"
#include "views/dialogs/GotoLineDialog.h"
#include "views/editor/MyStatusBar.h"
#include "views/dialogs/NarrowingSelectorDialog.h"
#include "views/panes/ProjectPanel.h"
#include "views/dialogs/RecentFilesDialog.h"
#include "views/editor/ScriptEditor.h"

#include <wx/filename.h>
#include <wx/weakref.h>

#include <algorithm>
#include <iostream>

void MainFrame::OnGotoFile(wxCommandEvent&)
{
    std::cout << "on goto file" << std::endl;
    if (Project* project = GetProject()) {
        GotoFileDialog selector(this, project);
        // A row's value is the whole path: a name with ":" and digits in it
        // is still a file.
        OpenSelectorChoice(selector, true);
    }
}

void MainFrame::OnGotoTestCase(wxCommandEvent&)
{
    if (Project* project = GetProject()) {
        GotoTestDialog selector(this, project);
        OpenSelectorChoice(selector);
    }
}

void MainFrame::OnGotoPage(wxCommandEvent&)
{
    if (Project* project = GetProject()) {
        GotoPageDialog selector(this, project);
        OpenSelectorChoice(selector);
    }
}

void MainFrame::OnGotoFunction(wxCommandEvent&)
{
    if (Project* project = GetProject()) {
        GotoFunctionDialog selector(this, project);
        OpenSelectorChoice(selector);
    }
}

void MainFrame::OnPopupStructure(wxCommandEvent&)
{
    if (ScriptEditor* editor = GetCurrentEditor()) {
        PopupStructureDialog selector(this, editor);
        OpenSelectorChoice(selector, false, editor);
    }
}

void MainFrame::OnGotoDeclaration(wxCommandEvent&)
{
    if (ScriptEditor* editor = GetCurrentEditor())
        editor->GoToDeclaration();
}

void MainFrame::OnRevealInProject(wxCommandEvent&)
{
    ScriptEditor* editor = GetCurrentEditor();
    if (editor && m_projectPanel)
        m_projectPanel->RevealFile(editor->GetFilePath());
}

void MainFrame::OnRecentFiles(wxCommandEvent&)
{
    RecentFilesDialog selector(this, this);
    OpenSelectorChoice(selector);
}

namespace {

// The caret to the 1-based line and column; a line past the end goes to
// the last line, a column past the line's end stops at that end.
void MoveCaretTo(ScriptEditor* editor, int line, int column)
{
    const int target = std::min(line - 1, std::max(0, editor->GetLineCount() - 1));
    editor->GotoLine(target);
    if (column <= 0)
        return;
    const int start = editor->PositionFromLine(target);
    const int end = editor->GetLineEndPosition(target);
    int pos = start;
    for (int step = 1; step < column && pos < end; ++step)
        pos = editor->PositionAfter(pos);
    editor->GotoPos(std::min(pos, end));
}

bool IsQuoteAtCaret(ScriptEditor* editor)
{
    const int c = editor->GetCharAt(editor->GetCurrentPos());
    return c == '\'' || c == '"';
}

} // namespace

void MainFrame::OpenSelectorChoice(NarrowingSelectorDialog& selector, bool itemOnly, ScriptEditor* structureEditor)
{
    const wxWeakRef<ScriptEditor> editor(structureEditor);
    if (selector.ShowSelector() != wxID_OK)
        return;
    wxString file = selector.GetSelectedFile();
    if (itemOnly || file.empty() || !wxFileName::FileExists(file))
        file = selector.GetSelectedItem();
    if (file.empty())
        return; // left with Escape, or nothing matched
    OpenFileAtLine(file, selector.GetSelectedLine());
    if (!editor)
        return;
    // A structure entry's line starts with its keyword: the caret goes on
    // to the name after it.
    if (IsRSpecFile(file)) {
        editor->WordRight();
        if (IsQuoteAtCaret(editor))
            editor->WordRight();
    } else if (IsRakeFile(file) && IsQuoteAtCaret(editor)) {
        editor->WordRight();
    }
}

void MainFrame::OnGotoLine(wxCommandEvent&)
{
    const wxWeakRef<ScriptEditor> editor(GetCurrentEditor());
    if (!editor)
        return;
    wxString text;
    {
        GotoLineDialog dialog(this, this);
        if (dialog.ShowModal() == wxID_OK)
            text = dialog.GetLineText();
    }
    if (text.empty() || !editor)
        return;
    const LineColumn at = ParseLineColumn(text);
    if (at.line > 0) {
        editor->SetFocus();
        MoveCaretTo(editor, at.line, at.column);
    }
    if (m_statusBar)
        m_statusBar->SetLineColumn(at.line, at.column);
}

void MainFrame::OnGotoLastModified(wxCommandEvent&)
{
    if (m_lastModified.IsEmpty())
        return;
    std::cout << "On Goto Last Modified: 2 " << m_lastModified.path << std::endl;
    OpenFileAtLine(m_lastModified.path, m_lastModified.line);
}
