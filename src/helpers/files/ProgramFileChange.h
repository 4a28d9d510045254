#pragma once
// The file-change notification of a write the program made itself.
#include "helpers/files/FileChangeNotification.h"

#include <wx/time.h>

// Queued now, marked as the program's own change.
inline FileChangeNotification ProgramFileChange(const wxString& path, bool isDirectory)
{
    FileChangeNotification change;
    change.path = path;
    change.madeByProgram = true;
    change.isDirectory = isDirectory;
    change.kind = -1;
    change.queuedAtMs = wxGetUTCTimeMillis();
    return change;
}
