#pragma once
// GUI-test helpers: the fake main window, and an event pump for
// asynchronous work (timers, child processes).
#include "support/FakeMainFrame.h"
#include "support/TestSupport.h"

#include "helpers/code/RewriteCheckWorker.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/time.h>
#include <wx/utils.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace testsupport {

// Runs the event loop until done() holds or the time is up; returns done().
// Sanitized code is several times slower: it gets that much longer.
inline bool PumpEventsUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    std::unique_ptr<wxEventLoopBase> own;
    std::unique_ptr<wxEventLoopActivator> activator;
    if (!wxEventLoopBase::GetActive()) {
        own = std::make_unique<wxGUIEventLoop>();
        activator = std::make_unique<wxEventLoopActivator>(own.get());
    }
    const wxLongLong end = wxGetLocalTimeMillis() + static_cast<long>(timeoutMs * Slowdown());
    while (!done() && wxGetLocalTimeMillis() < end) {
        wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_ALL);
        wxMilliSleep(2);
    }
    return done();
}

// Lets pending layout, paint and idle work happen.
inline void PumpEvents(int milliseconds = 50)
{
    const wxLongLong end = wxGetLocalTimeMillis() + milliseconds;
    PumpEventsUntil([&] { return wxGetLocalTimeMillis() >= end; }, milliseconds + 1000);
    if (wxTheApp)
        wxTheApp->ProcessIdle();
}

// Until every rewrite check has given its verdict and the command has
// landed its change or said why not.
inline bool WaitForRewrites(int timeoutMs = 30000)
{
    return PumpEventsUntil([] { return PendingRewriteJudgements() == 0; }, timeoutMs);
}

} // namespace testsupport
