// Entry of the GUI test binary: starts the program's own application object
// (without running its start-up) so tests can open real windows under Xvfb.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include "SolvantaApp.h"
#include "support/ResourceMirror.h"
#include "support/TestSupport.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <unistd.h>

namespace {

// A crash inside the toolkit kills the whole binary with nothing but a
// signal: say which test ran and where, then die of the same signal.
void PrintCrash(int signal)
{
    const char* name = "";
    const char* suite = "";
    if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
        suite = test->test_suite_name();
        name = test->name();
    }
    const char* what = strsignal(signal);
    const auto say = [](const char* text) { ssize_t ignored = write(STDERR_FILENO, text, strlen(text)); (void)ignored; };
    say("\n*** ");
    say(what ? what : "fatal signal");
    say(" in ");
    say(suite);
    say(".");
    say(name);
    say(":\n");
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    std::signal(signal, SIG_DFL);
    raise(signal);
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
#if !defined(SOLVANTA_SANITIZED) // the sanitizers report these better
    for (int fatal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE})
        std::signal(fatal, PrintCrash);
#endif
    const std::string home = testsupport::PrepareTestEnvironment();
    // The main window writes its log beside the resources folder: keep it in
    // the temporary tree.
    const std::string mirror = testsupport::MakeResourceMirror(home + "/app", std::getenv("SOLVANTA_RESOURCES_DIR"));
    if (mirror.empty()) {
        fprintf(stderr, "cannot mirror the resources folder\n");
        return 1;
    }
    setenv("SOLVANTA_RESOURCES_DIR", mirror.c_str(), 1);
    auto* app = new SolvantaApp();
    // Every start-up of the tests listens on this binary's own ports: other
    // programs on the machine (other instances, other test binaries) may
    // hold the product's range. Runners the tests start follow whatever
    // port the start-up took, through SOLVANTA_TRACE_PORT.
    const testsupport::PortRange ports = testsupport::TestTracePorts();
    app->SetTracePortRange(ports.first, ports.last);
    wxApp::SetInstance(app);
    // Only the program name goes to the toolkit: the remaining arguments
    // belong to the tests.
    int wxArgc = 1;
    if (!wxEntryStart(wxArgc, argv)) {
        fprintf(stderr, "cannot start the GUI (is there a display?)\n");
        return 1;
    }
    // A toolkit assertion (wxTEST_DIALOG's unmet expectations among them)
    // fails the running test instead of opening a dialog nobody answers.
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
        ADD_FAILURE_AT(file.utf8_str().data(), line)
            << "toolkit assertion in " << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
            << msg.utf8_str().data();
    });
    int rc = RUN_ALL_TESTS();
    wxEntryCleanup();
    testsupport::CleanupTestEnvironment();
    return rc;
}
