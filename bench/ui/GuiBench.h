#pragma once
// What the GUI benchmarks share: wall-clock seconds, one pass of the event
// loop, and starting the toolkit without an application object of ours.
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include <chrono>
#include <cstdio>

namespace bench {

inline double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

inline void RunEventLoopOnce()
{
    wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_ALL);
}

// Starts a plain wxApp; false (with a line on standard error) without a display.
inline bool StartPlainGui(char** argv)
{
    wxApp::SetInstance(new wxApp());
    int wxArgc = 1;
    if (!wxEntryStart(wxArgc, argv)) {
        std::fprintf(stderr, "cannot start the GUI (is there a display?)\n");
        return false;
    }
    return true;
}

} // namespace bench
