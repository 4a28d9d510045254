#pragma once
// A run's output as the run tab's Styled view shows it, and the run's
// duration as its status shows it.
#include <wx/string.h>

class TestExecution;

// Opens every block of the Styled view; each block ends with "</pre>\n".
extern const char* const kStyledOutputBlockOpening;

// The output's non-empty lines, each followed by "\n" and escaped for HTML,
// without the stack frames of chromedriver and of system libraries, and with
// every file location a runner prints turned into a "solvanta://" link that
// opens the file (relative paths below the working folder) at the line.
wxString FormatTestOutputAsHtml(const wxString& output, const wxString& workingFolder);

// Seconds from the run's start to its end with one decimal ("12.3"); "0.0"
// when the end was noted before the start.
wxString FormatExecutionDuration(const TestExecution& execution);
