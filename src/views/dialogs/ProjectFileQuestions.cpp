/*
 * Saves the open project and, where the file on disk stands in the way, asks the user and saves
 * again with the mode that fits the answer. A first plain save reports the outcome; a conflict, a
 * missing file and an unreadable file each have their own question, and declining one leaves that
 * outcome as the result. Conflicting settings are listed with both values before the user chooses.
 */
#include "views/dialogs/ProjectFileQuestions.h"

#include "helpers/ui/MessageBoxes.h"

#include <wx/msgdlg.h>
#include <wx/translation.h>

namespace {

// Keep mine (Yes), keep theirs (No) or Cancel, for settings changed both here and in the file.
ProjectSaveMode AskWhichToKeep(wxWindow* parent, const ProjectSaveResult& result, bool& cancelled)
{
    wxString text = _("The project file was changed outside Solvanta in settings you also changed here:") + "\n";
    for (const ProjectFieldConflict& c : result.conflicts)
        text += "\n" + c.setting + "\n    " + _("here:") + " " + c.mine + "\n    " + _("in the file:") + " " + c.theirs;
    text += "\n\n" + _("Every other change of both sides is kept. Which value of these settings do you keep?");
    wxMessageDialog box(parent, text, _("Project File Changed"), wxYES_NO | wxCANCEL | wxCANCEL_DEFAULT | wxICON_QUESTION);
    box.SetYesNoCancelLabels(_("Keep Mine"), _("Keep Theirs"), _("Cancel"));
    const int answer = box.ShowModal();
    // Closing the box counts as Cancel. The mode returned is then KeepTheirs, so the caller has to
    // check `cancelled` before using it.
    cancelled = answer != wxID_YES && answer != wxID_NO;
    return answer == wxID_YES ? ProjectSaveMode::KeepMine : ProjectSaveMode::KeepTheirs;
}

} // namespace

ProjectSaveResult SaveProjectAsking(wxWindow* parent, Project& project, const wxString& failureIntro)
{
    using O = ProjectSaveResult::Outcome;
    ProjectSaveResult result = project.SaveProjectFile();
    if (result.outcome == O::Conflict) {
        bool cancelled = false;
        const ProjectSaveMode mode = AskWhichToKeep(parent, result, cancelled);
        if (cancelled)
            return result; // both sides stay: the edits in memory, the file as it is
        result = project.SaveProjectFile(mode);
    }
    // Tested on the result of the second save too: the file may have vanished or become unreadable
    // while the conflict was being asked about.
    if (result.outcome == O::Gone) {
        if (AskYesNoDefaultNo(parent,
                              result.reason + "\n\n" + _("Write it again from the settings of the open project?"),
                              _("Project File Deleted")))
            result = project.SaveProjectFile(ProjectSaveMode::Recreate);
    } else if (result.outcome == O::Unreadable) {
        if (AskYesNoDefaultNo(parent,
                              result.reason + "\n\n" +
                                  _("It was changed outside and is not written over unasked. Replace it with the "
                                    "settings of the open project? A copy of it as it is now is kept beside it."),
                              _("Project File Changed")))
            result = project.SaveProjectFile(ProjectSaveMode::ReplaceUnreadable);
    }
    // Comes last so that a failure of any of the saves above is shown, once.
    if (result.outcome == O::Failed)
        ShowWarningMessage(parent, failureIntro + "\n" + result.reason, _("Warning"));
    return result;
}
