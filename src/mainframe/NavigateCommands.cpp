// Navigate menu commands: go-to selectors and declarations.
// Commands whose work is not built yet stay empty; their items are disabled
// (DisablePendingCommands) until it is.
#include "MainFrame.h"

#include "helpers/FileKinds.h"
#include "views/NarrowingSelectorDialog.h"
#include "views/RecentFilesDialog.h"
#include "views/ScriptEditor.h"

#include <wx/filename.h>
#include <wx/weakref.h>

#include <iostream>

void MainFrame::OnGotoFile(wxCommandEvent&) {}
void MainFrame::OnGotoTestCase(wxCommandEvent&) {}
void MainFrame::OnGotoPage(wxCommandEvent&) {}
void MainFrame::OnGotoFunction(wxCommandEvent&) {}
void MainFrame::OnGotoLine(wxCommandEvent&) {}
void MainFrame::OnGotoDeclaration(wxCommandEvent&) {}
void MainFrame::OnPopupStructure(wxCommandEvent&) {}
void MainFrame::OnRevealInProject(wxCommandEvent&) {}

void MainFrame::OnRecentFiles(wxCommandEvent&)
{
    RecentFilesDialog selector(this, this);
    OpenSelectorChoice(selector);
}

namespace {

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

void MainFrame::OnGotoLastModified(wxCommandEvent&)
{
    if (m_lastModified.IsEmpty())
        return;
    std::cout << "On Goto Last Modified: 2 " << m_lastModified.path << std::endl;
    OpenFileAtLine(m_lastModified.path, m_lastModified.line);
}
