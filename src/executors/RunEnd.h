#pragma once
// What the end of a run works out without a window: whether the runner's
// reports are read, what output the run tab shows, where the failures are,
// the status line and the result icon. The run tab shows it; a tab linked
// only after the end shows the same.
#include <string>
#include <wx/string.h>

class TestExecution;

struct RunEndResult {
    bool ended = false;      // false until the end has been handled
    int exitStatus = 0;
    bool collected = false;  // the framework's runs write reports
    bool reportsRead = false; // a report was there to read
    wxString output;         // the Raw and Styled views' text
    wxString errors;         // the runner's standard error
    bool noErrorLines = true;
};

// True for the runs whose JUnit reports are read: pytest, Mocha, Playwright
// and Cucumber folder runs. Says on standard output when the framework is
// one whose runs report only through their messages (RSpec silently).
bool ShouldCollectTestResults(const TestExecution& execution);

// Completes the record of an ended run (results, counters, error lines; the
// finish time is the caller's) and returns what the tab shows. The runner's
// output comes as the bytes drained while it ran. Never throws: a report
// that cannot be read adds nothing.
RunEndResult FinishTestRun(TestExecution& execution, int exitStatus, const std::string& outputBytes,
                           const std::string& errorBytes);

// "Done: 3 in total (12.3 s), Failed: 1 [staging]" and its siblings, from
// the record's counters, translated.
wxString BuildRunStatusText(const TestExecution& execution);

// 1 (failure) when failure lines were found or the runner's exit status is
// not 0, else 0 (success).
int GetResultIconKind(const RunEndResult& end);

// Runner output as text lines: decoded as UTF-8 (other bytes as Latin-1),
// every line, also the last, ended by "\n"; "\r\n" and a lone "\r" end a
// line too.
wxString DecodeOutputLines(const std::string& bytes);
