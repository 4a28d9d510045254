#pragma once
#include <wx/string.h>

class wxWindow;

// Modal one-button message boxes centred on their parent.
void ShowWarningMessage(wxWindow* parent, const wxString& message, const wxString& caption);
void ShowInformationMessage(wxWindow* parent, const wxString& message, const wxString& caption);
// Without a parent the box is centred on the screen.
void ShowErrorMessage(wxWindow* parent, const wxString& message, const wxString& caption);
// A Yes/No question with No as the default answer (Enter keeps things as
// they are); true only for Yes.
bool AskYesNoDefaultNo(wxWindow* parent, const wxString& message, const wxString& caption);
// How many modal boxes are open now, the toolkit's native ones too (a
// dialog's IsModal knows only its own).
int CountOpenModalBoxes();
// Ends the innermost open modal box that runs its own loop (ours, and the
// toolkit's file choosers) with Cancel; the one under it can be ended once
// it has returned, by calling again. A native box the toolkit runs by
// itself (a message box, the print dialog) runs no such loop and is not
// ended here.
void CancelOpenModalBoxes();
// While refused, every modal box answers Cancel at once, unseen: a program
// that is ending asks nothing more, and no box opens over a window that is
// going.
void RefuseModalBoxes(bool refuse);
