// Closing an editor: the question about unsaved text.
#include "views/editor/ScriptEditor.h"

#include "helpers/files/PathNames.h"

#include <wx/msgdlg.h>

bool ScriptEditor::CheckSaveBeforeClose()
{
    if (!GetModify() || GetReadOnly())
        return true;
    if (m_filePath == "Untitled.txt")
        return true;
    if (m_diskStamp.IsKnown() && !PathExists(m_filePath))
        return CheckSaveOfDeletedFileBeforeClose();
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

bool ScriptEditor::CheckSaveOfDeletedFileBeforeClose()
{
    // One question says what happened and what each answer does: Save
    // Again is the answer, not a first step before another question.
    wxMessageDialog question(this,
                             wxString::Format("%s has not been saved yet, and the file has been deleted or moved "
                                              "on disk.\nSave the text there again, close without saving, or "
                                              "keep the tab open?",
                                              PathLabel(m_filePath)),
                             "File Deleted on Disk", wxYES_NO | wxCANCEL | wxCANCEL_DEFAULT | wxICON_WARNING | wxCENTRE);
    question.SetYesNoCancelLabels("Save Again", "Don't Save", "Cancel");
    switch (question.ShowModal()) {
    case wxID_YES: {
        // Written only where there is still no file: one made meanwhile by
        // another program is asked about, never replaced unasked.
        const DiskStamp read = m_diskStamp;
        m_diskStamp = DiskStamp();
        if (SaveFile())
            return true;
        if (!m_diskStamp.IsKnown())
            m_diskStamp = read;
        return false;
    }
    case wxID_NO:
        return true;
    default:
        NoteOutsideChangeAnswered();
        return false;
    }
}
