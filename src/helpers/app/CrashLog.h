#pragma once
// The program's own diagnostic files, all in the logs folder: the running log,
// the crash log (one block per fatal exception) and the crash trace (the
// stack of the last one).
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <string>
#include <wx/string.h>

// "solvanta.log" in the logs folder (created when missing).
wxString GetLogFilePath();
// "crash.log" in the logs folder (created when missing).
wxString GetCrashLogFilePath();
// The crash log's path with ".trace" appended.
wxString GetCrashTraceFilePath();

// Opens one of these files with fopen's `mode` ("a", "a+" or "w"); a file it
// creates is private (0600). Null when it cannot be opened.
FILE* OpenDiagnosticFile(const wxString& path, const char* mode);

// Writes "stack trace:" and the current call stack, one frame a line.
void PrintStackTrace(FILE* out);
// One line of the symboliser ("module(mangled+offset) [address]") as the
// printer writes it, line end included. `buffer` and `size` are a reusable
// malloc'd demangling buffer (may start null and 0).
std::string FormatStackFrame(const char* symbolLine, char** buffer, size_t* size);

// The crash-log block of a message at a local time: "{date time}", the
// message and an empty line.
std::string CrashLogBlock(const wxString& message, std::time_t when);
// Appends the block of the message, dated now, to the crash log.
void AppendCrashLog(const wxString& message);
