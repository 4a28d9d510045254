// Entry of the GUI test binary: starts the program's own application object
// (without running its start-up) so tests can open real windows under Xvfb.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include "SolvantaApp.h"
#include "support/ResourceMirror.h"
#include "support/TestSupport.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const std::string home = testsupport::PrepareTestEnvironment();
    // The main window writes its log beside the resources folder: keep it in
    // the temporary tree.
    const std::string mirror = testsupport::MakeResourceMirror(home + "/app", std::getenv("SOLVANTA_RESOURCES_DIR"));
    if (mirror.empty()) {
        fprintf(stderr, "cannot mirror the resources folder\n");
        return 1;
    }
    setenv("SOLVANTA_RESOURCES_DIR", mirror.c_str(), 1);
    wxApp::SetInstance(new SolvantaApp());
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
