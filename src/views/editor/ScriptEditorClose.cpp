// Closing an editor: the question about unsaved text.
#include "views/editor/ScriptEditor.h"

#include <wx/msgdlg.h>

bool ScriptEditor::CheckSaveBeforeClose()
{
    if (!GetModify() || GetReadOnly())
        return true;
    if (m_filePath == "Untitled.txt")
        return true;
    wxMessageDialog question(this, m_filePath + " has not been saved yet, do you wish to save?", _("File modified"),
                             wxYES_NO | wxCANCEL | wxICON_QUESTION | wxCENTRE);
    switch (question.ShowModal()) {
    case wxID_YES:
        // A save that failed (or whose path dialog was cancelled) keeps the
        // editor: closing it would lose the text.
        return Save();
    case wxID_NO:
        return true;
    default:
        return false;
    }
}

bool ScriptEditor::TryClose()
{
    CancelPopupsAndTips();
    const bool mayClose = CheckSaveBeforeClose();
    if (mayClose)
        Close();
    return mayClose;
}
