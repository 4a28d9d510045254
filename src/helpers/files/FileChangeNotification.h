#pragma once
// One queued change of a file or folder; the main window's timer works
// through the queue and asks before reloading an editor.
#include <wx/longlong.h>
#include <wx/string.h>

struct FileChangeNotification {
    wxString path;
    // Written by the program itself (an editor's save, a refactoring). Only a
    // new folder of ours is hidden for a moment; whether an open file changed
    // is decided by what its editor last read or wrote, never by this flag.
    bool madeByProgram = false;
    bool isDirectory = false;
    int kind = -1;          // the watcher's change kind; -1 for the program's own writes
    wxLongLong queuedAtMs = 0; // milliseconds since the epoch
};
