#pragma once
// Saving the open project's file from a window: where the file on disk is
// not what was last read (deleted outside, no longer a readable project
// file, or changed in a setting also edited here), the user is asked
// before it is written; a failure is shown.
#include "models/Project.h"

class wxWindow;

// `failureIntro` starts the message of a failure ("The project could not be
// saved:"). The result after any question: Gone, Unreadable or Conflict
// when the user answered No or Cancel, and nothing was written then.
ProjectSaveResult SaveProjectAsking(wxWindow* parent, Project& project, const wxString& failureIntro);
