// A test file made by the new-file dialog's text builder in a generated
// project is a test its runner finds: each runner lists the new file's test.
#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"
#include "models/NewFileContent.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <cstdlib>

using testsupport::RunCommand;
using testsupport::TempDir;

namespace {

// Makes the text a single shell word, so folders with blanks or quotes in their names survive the
// command line built below.
std::string Quote(const std::string& text)
{
    return ToUtf8(QuoteShellArgument(FromUtf8(text)));
}

// Changes into the project folder first, because the listed file is given relative to it; if that
// fails, the runner is not started. RUN_IN_SOLVANTA is removed from the runner's environment,
// whatever the calling process has set. Error output is merged into the result so that a failed
// check can show it.
std::string RunIn(const std::string& dir, const std::string& command, int* exitCode)
{
    return RunCommand("cd " + Quote(dir) + " && env -u RUN_IN_SOLVANTA " + command + " 2>&1", exitCode);
}

// Debian's interpreter, which has pytest and selenium, before any other on PATH.
std::string Python()
{
    return wxFileName::FileExists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

// The environment variable wins over the path compiled in, which lets a built test run against a
// source tree elsewhere. The tools folder is expected beside the source folder.
std::string ToolsDir()
{
    const char* source = std::getenv("SOLVANTA_TEST_SOURCE_DIR");
    return std::string(source ? source : SOLVANTA_TEST_SOURCE_DIR_DEFAULT) + "/../tools/node_modules";
}

} // namespace

TEST(NewFileRunner, RunnersListTheNewTest)
{
    struct Case {
        const char* test;
        const char* syntax;
        const char* kind;
        const char* name;
        // Lists the tests of FILE (a path relative to the project folder).
        std::string (*listing)(const std::string& file);
        // True for runners that need the project's npm packages installed before they can list
        // anything.
        bool needsPackages;
        // What the listing says of the new file's one test.
        const char* found;
    };
    // Each command lists tests without running them, so no browser or site is needed. The lambdas
    // capture nothing, as they must to convert to the plain function pointer in `listing`. The
    // Mocha text spans the suite title and the test title, so a test listed under another suite
    // does not match.
    const Case cases[] = {
        {"Selenium", "RSpec", "Test", "profile_spec.rb",
         [](const std::string& f) { return "rspec --dry-run " + Quote(f); }, false, "1 example"},
        {"Selenium", "Pytest", "Test", "profile_test.py",
         [](const std::string& f) { return Python() + " -m pytest -p no:cacheprovider --collect-only -q " + Quote(f); },
         false, "1 test collected"},
        {"Selenium", "Cucumber", "Cucumber Feature", "profile.feature",
         [](const std::string& f) { return "cucumber --dry-run " + Quote(f); }, false, "1 scenario"},
        {"Selenium", "Mocha", "Test", "profile_spec.js",
         [](const std::string& f) {
             return "node " + Quote(ToolsDir() + "/mocha/bin/mocha.js") + " --dry-run --reporter spec " + Quote(f);
         },
         // Mocha's configuration also loads the project's sample spec.
         true, "ProfileSpec.js\n    \xE2\x9C\x94 Test Case Name"},
    };
    const std::string templates = ToUtf8(GetResourcesFolder() + "/templates");
    // Collects the rows whose packages could not be fetched. The skip comes after the loop, so the
    // remaining runners are still checked.
    testsupport::RowsLeftOffline offline;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.syntax);
        TempDir dir;
        const wxString projectFile = dir.wfile("shop.tpr");
        ASSERT_TRUE(CreateNewProject("Shop", projectFile, c.test, c.syntax, "http://127.0.0.1:9/", 1, false, false));
        // Read back from the file just written, so the new text is built from a loaded project and
        // not from values set by the test.
        Project project(projectFile);
        ASSERT_TRUE(project.LoadProjectFile());

        // The empty last argument asks for the default folder of this kind, such as features for a
        // Cucumber feature.
        const NewFileTarget target = GetNewFileTarget(c.kind, c.syntax, dir.wpath(), wxString());
        const wxString path = target.folder + "/" + c.name;
        const std::string text = BuildNewFileContent(project, c.kind, c.name, templates);
        ASSERT_FALSE(text.empty());
        ASSERT_TRUE(WriteStringToFile(path, FromUtf8(text)));

        // Starts as a failure, so an exit code that was never filled in cannot pass for success.
        int rc = -1;
        if (c.needsPackages) {
            const testsupport::NpmInstall npm = testsupport::InstallNpmPackages(dir.path());
            // An unreachable registry postpones the row to the final skip; an install that fails
            // for another reason fails the test below.
            if (!npm.unreachable.empty()) {
                offline.Add(npm, c.syntax);
                continue;
            }
            ASSERT_EQ(npm.exitCode, 0) << npm.output;
        }
        // Turns the full path into one like spec/profile_spec.rb, which is what `listing` takes.
        wxFileName relative(path);
        relative.MakeRelativeTo(dir.wpath());
        const std::string out = RunIn(dir.path(), c.listing(ToUtf8(relative.GetFullPath())), &rc);
        EXPECT_EQ(rc, 0) << text << "\n" << out;
        EXPECT_NE(out.find(c.found), std::string::npos) << text << "\n" << out;
    }
    if (!offline.rows.empty())
        GTEST_SKIP() << offline.Message();
}
