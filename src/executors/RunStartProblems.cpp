/*
 * Builds the texts shown when a run cannot start. Each message function passes a problem and a
 * remedy to Join, and RunProblemSummary later cuts the problem back out at the first line feed.
 * That works only while the problem part stays on a single line.
 */
#include "executors/RunStartProblems.h"

#include <wx/filename.h>

namespace {

// One framework and the wording for its file names. The wording has to read well both after "test
// files have" and after a colon in the full list.
struct TestNaming {
    const char* framework;
    const char* names;
};

// How each framework's test files are named, as the IDE tells them apart.
const TestNaming kTestNamings[] = {
    {"RSpec", "names ending in _spec.rb (login_spec.rb)"},
    {"Cucumber", "names ending in .feature (login.feature)"},
    {"Pytest", ".py names holding _test or _spec (login_test.py)"},
    {"Mocha", ".js names holding _spec, .spec, _test or .test (login_spec.js)"},
    {"PlaywrightTest", ".ts names holding .spec, _spec, .test or _test (login.spec.ts)"},
};

wxString Join(const wxString& problem, const wxString& remedy)
{
    return problem + "\n\n" + remedy;
}

} // namespace

wxString MissingRunnerMessage(const wxString& runner)
{
    return Join(runner + " not found in the test execution PATH",
                "Install " + runner + " (a JavaScript project: run `npm install` in the project folder, whose "
                "node_modules/.bin is searched too), or add the folder that holds it to the test execution PATH "
                "in Solvanta Settings.");
}

wxString MissingWorkingFolderMessage(const wxString& folder)
{
    return Join("The working folder " + folder + " does not exist",
                "The test file or its folder was moved or deleted: open the test file where it is now and run it "
                "from there.");
}

wxString RunnerNotStartedMessage(const wxString& runner)
{
    return Join(runner + " could not be started",
                "Check that " + runner + " in the test execution PATH is a program this system can run.");
}

wxString NotATestFileMessage(const wxString& path, const wxString& syntaxFramework)
{
    // Only the name without its folders is shown, which keeps the first line short.
    const wxString name = wxFileName(path).GetFullName();
    for (const TestNaming& naming : kTestNamings) {
        // The comparison is exact, case included. An empty or unlisted framework matches no entry
        // and falls through to the message that lists them all.
        if (syntaxFramework == naming.framework)
            return Join(name + " is not a test file of this " + syntaxFramework + " project",
                        wxString(syntaxFramework) + " test files have " + naming.names +
                            ": rename the file, or run one of the project's test files.");
    }
    wxString names;
    for (const TestNaming& naming : kTestNamings)
        names += wxString("\n") + naming.framework + ": " + naming.names;
    return Join(name + " is not a test file", "Test files have these names:" + names);
}

wxString RunProblemSummary(const wxString& message)
{
    // Yields the whole message when it holds no line feed.
    return message.BeforeFirst('\n');
}
