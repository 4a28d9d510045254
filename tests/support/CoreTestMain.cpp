// Entry of the core test binaries: wxBase only, no display.
#include "helpers/files/PathNames.h"
#include <gtest/gtest.h>
#include <wx/init.h>
#include "support/TestSupport.h"

// Prepares the test environment, runs the gtest tests while wxWidgets is initialised, then cleans
// up and returns gtest's result.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::PrepareTestEnvironment();
    int rc = 1;
    {
        // Scoped to the block so that wxWidgets shuts down before the test environment is cleaned
        // up.
        wxInitializer init(argc, argv);
        if (!init.IsOk()) {
            fprintf(stderr, "wxWidgets failed to initialise\n");
            return 1;
        }
        UseExactFileNames();
        rc = RUN_ALL_TESTS();
    }
    testsupport::CleanupTestEnvironment();
    return rc;
}
