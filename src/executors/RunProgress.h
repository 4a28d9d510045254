#pragma once
// The counting behind a run tab: total and completed tests, the range the
// progress bar shows, the start time of each test and the status-label rules.
// The tab shows what this decides; the run record's counters are raised here.
#include <cstdint>
#include <map>
#include <string>
#include <wx/string.h>

class TestExecution;

// The text left-aligned in a field of `width` bytes: spaces on the right up
// to the width; a text of the width or longer is returned unchanged.
std::string PadRight(const std::string& text, int width);

class RunProgress {
public:
    // Bytes the "Running i of n" prefix of a test's status line fills.
    static constexpr int kPrefixWidth = 24;

    void SetExecution(TestExecution* run) { m_run = run; }

    // Total and range := n (a negative count counts as 0).
    void SetTestCount(int n);
    // n tests completed; the total grows to n when below it.
    void SetCompletedCount(int n);
    // The total follows a completed count that overtook it.
    void UpdateTotal();

    // Counts a started test, remembers when it first started and returns the
    // status line: " Running i of n" padded to kPrefixWidth bytes, then the
    // test case name.
    wxString TestStarted(const wxString& filePath, const wxString& testCase, int64_t nowMs);
    // Counts a finished test and returns its duration in seconds, measured
    // from the first start of the same file and test case; negative when no
    // start was seen (the tab shows "N/A").
    float TestFinished(const wxString& filePath, const wxString& testCase, bool passed, int64_t nowMs);

    // True when the label reading `current` keeps it instead of `next`: a
    // stopped run ignores a bare "Done", and an end-of-run summary is not
    // replaced by a late "Finishing".
    static bool KeepsLabel(const wxString& current, const wxString& next);

    // The current UTC time in ms; a reading of 9999 or less is reported and
    // read again.
    static int64_t ReadClock();

    int GetTotal() const { return m_total; }
    int GetCompleted() const { return m_completed; }
    // The progress bar's range and value; the range never falls below the
    // value (a bar cannot show more than full).
    int GetRange() const { return m_range > m_completed ? m_range : m_completed; }
    int GetValue() const { return m_completed; }
    bool HasFailure() const { return m_failed; }
    size_t StartTimeCount() const { return m_startTimes.size(); }

private:
    TestExecution* m_run = nullptr; // not owned
    int m_total = 0;
    int m_completed = 0;
    int m_range = 1;
    bool m_failed = false;
    std::map<wxString, int64_t> m_startTimes; // file path + test case -> ms
};
