/*
 * Keeps the numbers of a run as its tests start and finish, and passes the same events on to the
 * run record when one is set. TestStarted stores a time under file path plus test case, and
 * TestFinished looks it up to get the duration. Completed tests may outnumber the announced total,
 * which then grows with them.
 */
#include "executors/RunProgress.h"

#include "executors/TestExecution.h"

#include <wx/intl.h>
#include <wx/time.h>

#include <algorithm>
#include <iostream>

std::string PadRight(const std::string& text, int width)
{
    // The width is checked for being positive before the cast, which would make a negative one
    // huge.
    if (width <= 0 || text.size() >= static_cast<size_t>(width))
        return text;
    return text + std::string(static_cast<size_t>(width) - text.size(), ' ');
}

void RunProgress::SetTestCount(int n)
{
    n = std::max(n, 0);
    m_total = n;
    m_range = n;
}

void RunProgress::SetCompletedCount(int n)
{
    n = std::max(n, 0);
    m_range = n;
    m_completed = n;
    if (m_total < n)
        m_total = n;
}

void RunProgress::UpdateTotal()
{
    if (m_total < m_completed) {
        m_total = m_completed;
        m_range = m_completed;
    }
}

wxString RunProgress::TestStarted(const wxString& filePath, const wxString& testCase, int64_t nowMs)
{
    // Numbered from completed tests, not started ones: with 2 of 5 completed it reads 3 of 5.
    const wxString prefix = wxString::Format(" %s %d of %d", _("Running"), m_completed + 1, m_total);
    const wxString label = wxString::FromUTF8(PadRight(prefix.ToStdString(wxConvUTF8), kPrefixWidth)) + testCase;
    if (m_run)
        ++m_run->m_tests;
    m_startTimes.emplace(filePath + testCase, nowMs); // a repeated start keeps the first
    return label;
}

float RunProgress::TestFinished(const wxString& filePath, const wxString& testCase, bool passed, int64_t nowMs)
{
    const int before = m_completed;
    ++m_completed;
    if (before >= m_total) {
        m_total = m_completed;
        m_range = m_completed;
    }
    if (!passed)
        m_failed = true;
    if (m_run)
        ++(passed ? m_run->m_passed : m_run->m_failed);
    // The entry is not erased, so a second finish of the same test is measured from the same first
    // start.
    auto it = m_startTimes.find(filePath + testCase);
    if (it == m_startTimes.end())
        return -1.0f;
    return static_cast<float>(nowMs - it->second) / 1000.0f;
}

bool RunProgress::KeepsLabel(const wxString& current, const wxString& next)
{
    if (current == "Stopped" && next == "Done")
        return true;
    return current.Contains("Done:") && next.Contains("Finishing");
}

int64_t RunProgress::ReadClock()
{
    int64_t now = wxGetUTCTimeMillis().GetValue();
    if (now <= 9999) {
        std::cout << "The ticks is not correct: " << now << std::endl;
        now = wxGetUTCTimeMillis().GetValue();
    }
    return now;
}
