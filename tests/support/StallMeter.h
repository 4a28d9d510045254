#pragma once
// How long the GUI thread went without running its events: a timer ticks
// every few milliseconds while the meter lives, and the longest gap
// between two ticks is the longest stall.
//
// Nor is the time the machine gave the processor to others: on a loaded
// machine the thread waits in the run queue, ready, for tens or hundreds of
// milliseconds. The kernel counts that wait (/proc/thread-self/schedstat),
// and it is left out; what stays is the thread's own work and its own
// waits (on a lock, a pipe, a child), which is what a stall is.
//
// The test's own input is not the window's time: wxUIActionSimulator holds
// the GUI thread while the X server takes each key (about 75 ms a key
// here, several times that on a loaded machine). Input given through
// AsTestInput is left out of every live meter's gaps.
#include <gtest/gtest.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace testsupport {

class StallMeter {
public:
    explicit StallMeter(int tickMs = 10) : m_last(wxGetUTCTimeMillis())
    {
        m_lastQueued = QueuedMs();
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            const wxLongLong now = wxGetUTCTimeMillis();
            const long queued = QueuedMs();
            const long gap = std::max(0L, (now - m_last).ToLong() - m_excluded - (queued - m_lastQueued));
            m_lastQueued = queued;
            if (gap > m_longest) {
                m_longest = gap;
                m_longestEnd = now;
            }
            m_last = now;
            m_excluded = 0;
        });
        m_timer.Start(tickMs);
        Live().push_back(this);
    }
    ~StallMeter()
    {
        // SOLVANTA_REPORT_STALLS=1 prints each meter's longest gap, to see how
        // near its bound a test runs on a given machine.
        if (std::getenv("SOLVANTA_REPORT_STALLS") != nullptr) {
            const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
            std::printf("[stall] %s.%s %ld ms\n", test != nullptr ? test->test_suite_name() : "?",
                        test != nullptr ? test->name() : "?", LongestMs());
        }
        m_timer.Stop();
        Live().erase(std::remove(Live().begin(), Live().end(), this), Live().end());
    }
    StallMeter(const StallMeter&) = delete;
    StallMeter& operator=(const StallMeter&) = delete;

    // The longest gap so far, in milliseconds, up to now.
    long LongestMs() const
    {
        const long open =
            std::max(0L, (wxGetUTCTimeMillis() - m_last).ToLong() - m_excluded - (QueuedMs() - m_lastQueued));
        return open > m_longest ? open : m_longest;
    }

    // The longest gap that has ended: the work the thread is doing right
    // now (the handler that made the awaited change) is not in it.
    long LongestEndedMs() const { return m_longest; }

    // When the longest gap so far ended (wxGetUTCTimeMillis), to tell
    // which step of a test it fell in; 0 before the first tick.
    wxLongLong LongestEndedAt() const { return m_longestEnd; }

    // Runs the test's own input (a simulated key or click); the time it
    // holds the thread counts in no meter's gaps.
    template <typename Input>
    static void AsTestInput(Input&& input)
    {
        const wxLongLong before = wxGetUTCTimeMillis();
        input();
        const wxLongLong after = wxGetUTCTimeMillis();
        // A tick inside the input (the simulator may run events) starts
        // a new gap: only the time since then is left out.
        for (StallMeter* meter : Live())
            meter->m_excluded += (after - std::max(before, meter->m_last)).ToLong();
    }

private:
    // How long this thread has waited, ready, for a processor (ms); 0 where
    // the kernel does not say.
    static long QueuedMs()
    {
        std::ifstream stat("/proc/thread-self/schedstat");
        unsigned long long running = 0, waiting = 0;
        if (!(stat >> running >> waiting))
            return 0;
        return static_cast<long>(waiting / 1000000ULL);
    }

    static std::vector<StallMeter*>& Live()
    {
        static std::vector<StallMeter*> meters;
        return meters;
    }

    wxTimer m_timer;
    wxLongLong m_longestEnd = 0;
    wxLongLong m_last;
    long m_longest = 0;
    long m_excluded = 0; // input time since the last tick
    long m_lastQueued = 0;
};

} // namespace testsupport
