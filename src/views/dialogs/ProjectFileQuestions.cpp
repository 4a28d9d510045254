#include "views/dialogs/ProjectFileQuestions.h"

#include "helpers/ui/MessageBoxes.h"

#include <wx/translation.h>

ProjectSaveResult SaveProjectAsking(wxWindow* parent, Project& project, const wxString& failureIntro)
{
    using O = ProjectSaveResult::Outcome;
    ProjectSaveResult result = project.SaveProjectFile();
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
    if (result.outcome == O::Failed)
        ShowWarningMessage(parent, failureIntro + "\n" + result.reason, _("Warning"));
    return result;
}
