#pragma once
// Reading the payloads of the messages running tests send. Any local process
// can reach the trace server, so each reader checks its input and says why it
// refused it; none throws, and none walks the text by recursion or std::regex
// (payloads reach 1 MiB).
#include "helpers/code/TestCaseFinders.h"

#include <wx/string.h>

#include <cstddef>

// More tests than this in one run is a broken or hostile sender.
constexpr long kMaxStartTestCount = 1000000;
// Longer OUTPUT text is cut to this many characters and "..." appended.
constexpr size_t kOutputCharacterCap = 8192;

// START: the "test_case_count" of a JSON object, 0 to kMaxStartTestCount.
// False with the reason in `error` otherwise.
bool ReadStartCount(const wxString& payload, long& count, wxString& error);

// CLOSE: any JSON document. False with the parser's message otherwise.
bool ReadCloseMessage(const wxString& payload, wxString& error);

enum class TestCaseMessageForm {
    Json,    // a JSON object with the two strings
    Text,    // not JSON: read by ParseTestCaseReference
    Invalid, // JSON, but a field is missing or not a string
};

// TESTSTART, TESTPASS and TESTFAIL: "file_path" and "test_case". `error`
// receives the JSON parser's message for Text, the reason for Invalid.
TestCaseMessageForm ReadTestCaseMessage(const wxString& payload, TestCaseReference& out, wxString& error);

// PID: a positive decimal process id (blanks around it allowed) that fits
// 32 bits.
bool ReadProcessId(const wxString& payload, long& pid, wxString& error);

// A file and a 1-based line named by a message; line -1 when none is given.
struct MessageLocation {
    wxString path;
    long line = -1;
};

// TRACE: the text before the first ":<digits>:" is the path, the digits the
// line. False for a payload without that pattern (error left empty) or with
// a line number that does not fit an int (error set).
bool ScanTracePayload(const wxString& payload, MessageLocation& out, wxString& error);

// OPEN: trailing blanks removed, every "solvanta://" removed (so a link to
// an absolute path keeps its leading "/"), then "<path>:<digits>" at the end,
// blanks before the path skipped; without that form the whole text is the
// path and the line is -1. False only for a line number that does not fit.
bool ReadOpenPayload(const wxString& payload, MessageLocation& out, wxString& error);

// OUTPUT: the text, or its first kOutputCharacterCap characters and "...".
wxString CutOutputText(const wxString& payload);

// "<aboutToRun> N test. " for fewer than 2 tests, "... tests. " otherwise.
wxString FormatStartStatus(const wxString& aboutToRun, long count);

// The message's path as an absolute path with "." and ".." resolved; a
// relative one is taken from `baseFolder`. Empty for an empty path, and for
// a relative path without a base folder.
wxString ResolveMessagePath(const wxString& path, const wxString& baseFolder);

// True when `path` names an existing regular file that lies below `folder`
// once symbolic links of both are resolved.
bool IsFileInsideFolder(const wxString& path, const wxString& folder);

// The text from its start through the end of the 0-based line, that line's
// line end included; the whole text when the line is the last or beyond it.
// Empty for a negative line.
wxString TextThroughLine(const wxString& text, int line);
