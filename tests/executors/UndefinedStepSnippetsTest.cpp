// The steps cucumber proposes for a feature text: the marker rules over
// captured output, the dry run's working folder, and Debian's cucumber in
// a generated Cucumber project, with stub runners for what it cannot show.
#include "executors/UndefinedStepSnippets.h"

#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"
#include "models/ProjectTemplates.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

using testsupport::MakeDirs;
using testsupport::ReadBytes;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

const char* const kMarker = "You can implement step definitions for undefined steps with these snippets:";

std::string Quote(const std::string& text)
{
    return ToUtf8(QuoteShellArgument(FromUtf8(text)));
}

// Our own environment with PATH replaced: what the main window's shared
// environment holds.
wxExecuteEnv EnvironmentWithPath(const std::string& path)
{
    wxExecuteEnv env;
    wxGetEnvMap(&env.env);
    env.env["PATH"] = FromUtf8(path);
    return env;
}

std::map<std::string, std::string> Entries(const wxExecuteEnv& env)
{
    std::map<std::string, std::string> entries;
    for (const auto& [name, value] : env.env)
        entries[ToUtf8(name)] = ToUtf8(value);
    return entries;
}

void WriteStub(const std::string& path, const std::string& body)
{
    WriteBytes(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0700);
}

} // namespace

TEST(UndefinedStepSnippets, MarkerRules)
{
    const std::string snippet = "When(/^I pay$/) do\n  pending\nend";
    const struct {
        std::vector<std::string> lines;
        std::string result;
    } cases[] = {
        {{"1 scenario", kMarker, "", "When(/^I pay$/) do", "  pending", "end"}, "\n" + snippet + "\n"},
        {{"3 steps", kMarker}, ""},
        {{"3 steps", kMarker, "", ""}, "\n\n"},
        {{"3 steps (3 passed)"}, ""},
        {{}, ""},
        // The other marker form, and markers after the first one are kept.
        {{"2 undefined steps with these snippets:", "a", kMarker, "b"}, "a\n" + std::string(kMarker) + "\nb\n"},
        {{"  You can implement step definitions", "x"}, ""},
        {{"You can implement step definitions later", "x"}, "x\n"},
        {{"undefined steps with these snippets: ", "x"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.empty() ? std::string() : c.lines.front());
        EXPECT_EQ(ToUtf8(ExtractUndefinedStepSnippets(c.lines)), c.result);
    }
}

TEST(UndefinedStepSnippets, WorkingFolderOfTheDryRun)
{
    const struct {
        const char* folder;
        const char* inherited;
        const char* result;
    } cases[] = {
        {"/proj/features", "/else", "/proj"},
        {"/proj/features/", "/else", "/proj"},
        {"/my proj/myfeatures", "", "/my proj"},
        {"/proj/features/login", "/else", "/else"},
        {"/proj/Features", "/else", "/else"},
        {"/features", "/else", "/"},
        {"features", "/else", "/else"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(DryRunWorkingFolder(c.folder, c.inherited), c.result);
    }
}

class DryRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_project = m_dir.file("my shop");
        MakeDirs(m_project);
        wxString error;
        ASSERT_TRUE(CreateNewProject("Shop", FromUtf8(m_project + "/shop.tpr"), "Selenium", "Cucumber",
                                     "http://127.0.0.1:9/", 1, false, false, &error))
            << ToUtf8(error);
        MakeDirs(m_project + "/features/login");
        MakeDirs(m_dir.file("bin"));
        m_features = m_project + "/features";
    }

    // The scenarios cucumber finds in the project's features folder.
    std::string ListScenarios()
    {
        int rc = -1;
        const std::string out =
            RunCommand("cd " + Quote(m_project) + " && cucumber --dry-run --format progress features 2>&1", &rc);
        EXPECT_EQ(rc, 0) << out;
        return out;
    }

    TempDir m_dir;
    std::string m_project;
    std::string m_features;
};

// Two steps without definitions give exactly the snippets cucumber prints
// for them; when every step is defined the answer is empty. The shared
// environment keeps no trace of the dry run, and no scratch file stays
// behind to join the folder's runs.
TEST_F(DryRun, RealCucumberProposesTheMissingSteps)
{
    const std::string before = ListScenarios();
    const std::string feature = "Feature: Pay\n  Scenario: Pay by card\n    Given I open the site\n"
                                "    When I pay 3 euros by card\n    Then I see the receipt \"done\"\n";
    wxExecuteEnv shared = EnvironmentWithPath("/usr/bin:/bin");
    shared.cwd = FromUtf8(m_dir.path());
    const wxExecuteEnv original = shared;

    wxString failure = "stale";
    const std::string snippets = ToUtf8(GetUndefinedStepSnippets(FromUtf8(m_features), FromUtf8(feature), shared,
                                                                  &failure));
    EXPECT_TRUE(failure.empty()) << ToUtf8(failure);

    // Cucumber's own proposals for the same file, run by hand.
    const std::string copy = m_features + "/pay_copy.feature";
    WriteBytes(copy, feature);
    const std::string own = RunCommand("cd " + Quote(m_project) + " && cucumber -d features/pay_copy.feature");
    std::remove(copy.c_str());
    const size_t marker = own.find(kMarker);
    ASSERT_NE(marker, std::string::npos) << own;
    EXPECT_EQ(snippets, own.substr(own.find('\n', marker) + 1));
    EXPECT_NE(snippets.find("I pay (\\d+) euros by card"), std::string::npos) << snippets;
    EXPECT_NE(snippets.find("I see the receipt"), std::string::npos) << snippets;
    EXPECT_EQ(snippets.find("I open the site"), std::string::npos) << snippets;

    const std::string defined = "Feature: Open\n  Scenario: Open it\n    Given I open the site\n";
    EXPECT_EQ(GetUndefinedStepSnippets(FromUtf8(m_features), FromUtf8(defined), shared, &failure), "");
    EXPECT_TRUE(failure.empty()) << ToUtf8(failure);

    EXPECT_EQ(Entries(shared), Entries(original));
    EXPECT_EQ(shared.cwd, original.cwd);
    EXPECT_FALSE(wxFileName::Exists(FromUtf8(m_features + "/tmp_syntax_check.feature")));
    EXPECT_EQ(ListScenarios(), before);
}

// A stub cucumber shows where it ran and what it was given: the project
// folder for the features folder, the inherited folder below it.
TEST_F(DryRun, WorkingFolderAndArgumentsOfTheRun)
{
    const std::string record = m_dir.file("record");
    WriteStub(m_dir.file("bin/cucumber"), "{ pwd; printf '%s\\n' \"$@\" \"$CUCUMBER_DRY_RUN\"; cat \"$2\"; } > '" +
                                              record + "'\necho 'You can implement step definitions for it:'\n"
                                              "echo 'Given(/^x$/) do'\necho end\n");
    wxExecuteEnv shared = EnvironmentWithPath(m_dir.file("bin") + ":/usr/bin:/bin");
    const std::string inherited = m_dir.file("elsewhere");
    MakeDirs(inherited);
    shared.cwd = FromUtf8(inherited);

    const struct {
        std::string folder;
        std::string workingFolder;
    } cases[] = {{m_features, m_project}, {m_features + "/login", inherited}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        std::remove(record.c_str());
        wxString failure;
        EXPECT_EQ(ToUtf8(GetUndefinedStepSnippets(FromUtf8(c.folder), FromUtf8("Feature: \xc3\x9c"), shared, &failure)),
                  "Given(/^x$/) do\nend\n");
        EXPECT_TRUE(failure.empty()) << ToUtf8(failure);
        const std::string scratch = c.folder + "/tmp_syntax_check.feature";
        EXPECT_EQ(ReadBytes(record), c.workingFolder + "\n-d\n" + scratch + "\ntrue\nFeature: \xc3\x9c\n");
        EXPECT_FALSE(wxFileName::Exists(FromUtf8(scratch)));
    }
    EXPECT_EQ(shared.cwd, FromUtf8(inherited));
    EXPECT_EQ(shared.env.count("CUCUMBER_DRY_RUN"), 0u);
}

// A dry run that cannot tell which steps are missing is a failure with
// cucumber's own words, never an empty answer.
TEST_F(DryRun, FailuresAreReported)
{
    WriteStub(m_dir.file("bin/cucumber"), "echo 'cannot load such file -- nothing' >&2\nexit 1\n");
    const struct {
        const char* name;
        std::string path;
        const char* reason;
    } cases[] = {
        {"missing", m_dir.file("empty"), "cucumber could not be started"},
        {"failing", m_dir.file("bin"), "cannot load such file -- nothing"},
    };
    MakeDirs(m_dir.file("empty"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxString failure;
        const wxExecuteEnv shared = EnvironmentWithPath(c.path);
        EXPECT_EQ(GetUndefinedStepSnippets(FromUtf8(m_features), "Feature: x", shared, &failure), "");
        EXPECT_NE(failure.Find(c.reason), wxNOT_FOUND) << ToUtf8(failure);
        EXPECT_FALSE(wxFileName::Exists(FromUtf8(m_features + "/tmp_syntax_check.feature")));
    }

    // A folder that cannot take the scratch file: nothing runs.
    wxString failure;
    EXPECT_EQ(GetUndefinedStepSnippets(FromUtf8(m_dir.file("no/such")), "Feature: x",
                                       EnvironmentWithPath(m_dir.file("bin")), &failure),
              "");
    EXPECT_FALSE(failure.empty());
}

namespace {

// The names in a folder, sorted.
std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> names;
    wxDir dir(FromUtf8(folder));
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name))
        names.push_back(ToUtf8(name));
    std::sort(names.begin(), names.end());
    return names;
}

std::string LinkTarget(const std::string& path)
{
    char buf[4096];
    const ssize_t n = readlink(path.c_str(), buf, sizeof buf);
    return n < 0 ? std::string() : std::string(buf, static_cast<size_t>(n));
}

} // namespace

// An entry of the user's under the scratch name (a file, a link out of the
// project, a dangling link) is neither written through nor removed: the dry
// run gets a copy of its own, and only that copy goes afterwards.
TEST_F(DryRun, EntriesUnderTheScratchNameAreLeftAlone)
{
    const std::string record = m_dir.file("record");
    WriteStub(m_dir.file("bin/cucumber"), "{ printf '%s\\n' \"$2\"; cat \"$2\"; } > '" + record +
                                              "'\necho 'You can implement step definitions for it:'\necho done\n");
    const wxExecuteEnv shared = EnvironmentWithPath(m_dir.file("bin") + ":/usr/bin:/bin");
    const std::string outside = m_dir.file("outside.txt");
    const std::string scratchName = m_features + "/tmp_syntax_check.feature";

    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"a file of the user's", [&] { WriteBytes(scratchName, "Feature: mine\n"); }},
        {"a link out of the project", [&] { ASSERT_EQ(symlink(outside.c_str(), scratchName.c_str()), 0); }},
        {"a dangling link", [&] { ASSERT_EQ(symlink(m_dir.file("gone").c_str(), scratchName.c_str()), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(outside, "kept\n");
        unlink(scratchName.c_str());
        c.make();
        // A link that looks like an earlier scratch copy stays as well.
        const std::string lookalike = m_features + "/tmp_syntax_check-AAAAAA.feature";
        unlink(lookalike.c_str());
        ASSERT_EQ(symlink(outside.c_str(), lookalike.c_str()), 0);
        const std::vector<std::string> before = Listing(m_features);
        const std::string linkBefore = LinkTarget(scratchName);
        const std::string bytesBefore = linkBefore.empty() ? ReadBytes(scratchName) : std::string();

        wxString failure;
        EXPECT_EQ(ToUtf8(GetUndefinedStepSnippets(FromUtf8(m_features), "Feature: pay", shared, &failure)), "done\n");
        EXPECT_TRUE(failure.empty()) << ToUtf8(failure);

        const std::string seen = ReadBytes(record);
        const std::string given = seen.substr(0, seen.find('\n'));
        EXPECT_NE(given, scratchName);
        EXPECT_EQ(given.rfind(m_features + "/tmp_syntax_check-", 0), 0u) << given;
        EXPECT_EQ(seen.substr(seen.find('\n') + 1), "Feature: pay\n");
        EXPECT_EQ(Listing(m_features), before);
        EXPECT_EQ(LinkTarget(scratchName), linkBefore);
        if (linkBefore.empty()) {
            EXPECT_EQ(ReadBytes(scratchName), bytesBefore);
        }
        EXPECT_EQ(LinkTarget(lookalike), outside);
        EXPECT_EQ(ReadBytes(outside), "kept\n");
        unlink(lookalike.c_str());
    }
    unlink(scratchName.c_str());
}
