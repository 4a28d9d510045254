#pragma once
// The application run inside a test process as wxEntry runs the program:
// start-up with a file named on the command line, then the event loop
// until something ends it, the toolkit's exit and clean-up, and the
// process's end with the loop's exit code. For children of a test binary
// that the parent ends by a signal.
#include "MainFrame.h"
#include "SolvantaApp.h"
#include "support/TestSupport.h"

#include <wx/cmdline.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace testsupport {

inline SolvantaApp& ProgramApp()
{
    return *static_cast<SolvantaApp*>(wxApp::GetInstance());
}

// Start-up as the program does it with `startFile` on its command line;
// the main window, or null when start-up failed.
inline MainFrame* StartProgramAsWxEntry(const wxString& startFile)
{
    std::wstring program = L"solvanta";
    std::wstring start = startFile.ToStdWstring();
    wxChar* args[] = {program.data(), start.data(), nullptr};
    wxCmdLineParser parser(2, args);
    ProgramApp().OnInitCmdLine(parser);
    if (parser.Parse(false) != 0)
        return nullptr;
    ProgramApp().OnCmdLineParsed(parser);
    if (!ProgramApp().OnInit())
        return nullptr;
    return ProgramApp().GetMainFrame();
}

// The event loop, then the exit and clean-up; `afterLoop` runs between the
// loop's end and the exit. Never returns.
[[noreturn]] inline void RunProgramLoopAndExit(const std::function<void()>& afterLoop = {})
{
    const int code = wxTheApp->OnRun();
    if (afterLoop)
        afterLoop();
    wxTheApp->OnExit();
    wxEntryCleanup();
    std::fflush(stdout);
    CleanupTestEnvironment();
    std::_Exit(code);
}

} // namespace testsupport
