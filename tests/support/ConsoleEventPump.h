#pragma once
// The event loop of the core tests (no display): child-process ends, timers
// and pending events are delivered while a test waits for them.
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/time.h>

#include <functional>

namespace testsupport {

// Keeps a console event loop active for its scope.
class ConsoleEventLoop {
public:
    ConsoleEventLoop() : m_activator(&m_loop) {}
    ConsoleEventLoop(const ConsoleEventLoop&) = delete;
    ConsoleEventLoop& operator=(const ConsoleEventLoop&) = delete;

    // Dispatches events until done() holds or the time is up; returns done().
    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 30000)
    {
        const wxLongLong end = wxGetLocalTimeMillis() + timeoutMs;
        while (!done() && wxGetLocalTimeMillis() < end) {
            m_loop.DispatchTimeout(5);
            if (wxTheApp)
                wxTheApp->ProcessPendingEvents();
        }
        return done();
    }

private:
    wxConsoleEventLoop m_loop;
    wxEventLoopActivator m_activator;
};

} // namespace testsupport
