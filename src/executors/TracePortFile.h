#pragma once
// The port file "solvanta.port" in the user's runtime folder (one per user,
// not shared through the installation): the trace server's port as decimal
// digits, no line end, for test-side code started outside the program (the
// program's own runs get SOLVANTA_TRACE_PORT).
#include <wx/string.h>

wxString GetPortFilePath();

// Writes the port through a temporary file and a rename, so a reader never
// sees a half-written number. A failure is logged; false then.
bool WritePortFile(int port);

// Removes a port file left by an earlier start: with no server listening it
// would send test processes to a port that is not ours. A failure is logged.
void RemovePortFile();
