#pragma once
// The selector over the main window's recently opened files, the file of
// the current editor left out. Rows show file names; a name shown already
// shows the whole path instead.
#include "views/dialogs/NarrowingSelectorDialog.h"

class RecentFilesDialog : public NarrowingSelectorDialog {
public:
    // The main window is taken from the parent when not given.
    explicit RecentFilesDialog(wxWindow* parent, MainFrameServices* mainFrame = nullptr);
};
