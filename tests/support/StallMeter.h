#pragma once
// How long the GUI thread went without running its events: a timer ticks
// every few milliseconds while the meter lives, and the longest gap
// between two ticks is the longest stall.
#include <wx/timer.h>
#include <wx/utils.h>

namespace testsupport {

class StallMeter {
public:
    explicit StallMeter(int tickMs = 10) : m_last(wxGetUTCTimeMillis())
    {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            const wxLongLong now = wxGetUTCTimeMillis();
            const long gap = (now - m_last).ToLong();
            if (gap > m_longest)
                m_longest = gap;
            m_last = now;
        });
        m_timer.Start(tickMs);
    }
    ~StallMeter() { m_timer.Stop(); }
    // The longest gap so far, in milliseconds, up to now.
    long LongestMs() const
    {
        const long open = (wxGetUTCTimeMillis() - m_last).ToLong();
        return open > m_longest ? open : m_longest;
    }

private:
    wxTimer m_timer;
    wxLongLong m_last;
    long m_longest = 0;
};

} // namespace testsupport
