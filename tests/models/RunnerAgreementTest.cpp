// The models must see the same tests as the real runners. Each check copies
// a fixture into a temporary folder, asks the runner to list its tests
// (nothing is run, no browser is needed) and compares names and lines with
// the model and with the test-case finder at each test's line.
#include "helpers/files/IOUtils.h"
#include "helpers/code/TestCaseFinders.h"
#include "helpers/text/Utf8.h"
#include "models/MochaFile.h"
#include "models/PytestFile.h"
#include "support/DebugCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <unistd.h>

using testsupport::ReadBytes;
using testsupport::RunCommand;
using testsupport::SourceDir;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// Debian's interpreter: a python3 earlier in PATH may not see its pytest.
const char* const kPython = "/usr/bin/python3";

std::string Quote(const std::string& s) { return ToUtf8(QuoteShellArgument(FromUtf8(s))); }

std::string ToolsDir() { return SourceDir() + "/../tools/node_modules"; }

bool HaveFile(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

// Copies fixtures into `dir`.
void CopyFixtures(const TempDir& dir, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        WriteBytes(dir.file(name), ReadBytes(SourceDir() + "/fixtures/runners/" + name));
}

// The model's text from the first line to the end of 1-based `line`, as the
// editor hands it to the finders.
wxString TextUpTo(const ProjectFile& model, int line)
{
    wxString text;
    for (int i = 0; i < line; ++i)
        text += model.m_lines[static_cast<size_t>(i)] + "\n";
    return text;
}

// Runner titles carry no quotes; the model keeps them as written.
std::string Unquote(const std::string& title)
{
    if (title.size() >= 2 && title.front() == title.back() && std::string("'\"`").find(title.front()) != std::string::npos)
        return title.substr(1, title.size() - 2);
    return title;
}

// Runs a runner's listing command in `dir` and parses its JSON report.
nlohmann::json RunJsonListing(const TempDir& dir, const std::string& command)
{
    int rc = -1;
    const std::string out = RunCommand("cd " + Quote(dir.path()) + " && " + command, &rc);
    EXPECT_EQ(rc, 0) << out;
    nlohmann::json report = nlohmann::json::parse(out, nullptr, false);
    EXPECT_FALSE(report.is_discarded()) << out;
    return report.is_discarded() ? nlohmann::json::object() : report;
}

// Playwright's own list of the tests of `file` in `dir`: title and line.
std::vector<std::pair<std::string, int>> ListPlaywrightTests(const TempDir& dir, const std::string& cli,
                                                             const std::string& file)
{
    const nlohmann::json report =
        RunJsonListing(dir, "node " + Quote(cli) + " test --list --reporter=json " + file);
    std::vector<std::pair<std::string, int>> listed;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& suite) {
        for (const auto& spec : suite.value("specs", nlohmann::json::array()))
            listed.emplace_back(spec.at("title").get<std::string>(), spec.at("line").get<int>());
        for (const auto& child : suite.value("suites", nlohmann::json::array()))
            walk(child);
    };
    walk(report);
    return listed;
}

} // namespace

TEST(RunnerAgreement, PytestCollectsTheModelsTestsAtTheirLines)
{
    ASSERT_TRUE(HaveFile(kPython)) << "install python3-pytest (scripts/install-deps)";
    TempDir dir;
    CopyFixtures(dir, {"login_test.py", "conftest.py"});
    WriteBytes(dir.file("pytest.ini"), "[pytest]\n"); // keeps outside configuration away

    int rc = -1;
    const std::string out = RunCommand("cd " + Quote(dir.path()) + " && " + kPython +
                                           " -m pytest --collect-only -q -p no:cacheprovider login_test.py 2>&1",
                                       &rc);
    ASSERT_EQ(rc, 0) << out;
    std::set<std::string> collected;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("login_test.py::", 0) == 0)
            collected.insert(line.substr(line.rfind("::") + 2));
    std::map<wxString, int> located;
    std::istringstream locations(ReadBytes(dir.file("locations.txt")));
    std::string name;
    for (int line; locations >> name >> line;)
        located[FromUtf8(name)] = line;

    const PytestFile model(dir.wfile("login_test.py"));
    std::set<std::string> modelNames;
    for (const auto& entry : model.m_testMap)
        modelNames.insert(ToUtf8(entry.first));
    ASSERT_EQ(collected.size(), 4u) << out;
    EXPECT_EQ(modelNames, collected);
    EXPECT_EQ(model.GetTestCaseLines(), located);

    for (const auto& entry : located) {
        SCOPED_TRACE(ToUtf8(entry.first));
        const TestCaseLocation found = FindPytestTestCase(TextUpTo(model, entry.second));
        EXPECT_EQ(found.name, ToUtf8(entry.first));
        EXPECT_EQ(found.offset, 0);
    }
}

TEST(RunnerAgreement, MochaListsTheModelsTests)
{
    const std::string mocha = ToolsDir() + "/mocha/bin/mocha.js";
    ASSERT_TRUE(HaveFile(mocha)) << "run scripts/install-deps to install mocha into tools/";
    TempDir dir;
    CopyFixtures(dir, {"login_test.js"});

    const nlohmann::json report =
        RunJsonListing(dir, "node " + Quote(mocha) + " --dry-run --reporter json login_test.js");
    std::set<std::string> listed;
    for (const auto& test : report.value("tests", nlohmann::json::array()))
        listed.insert(test.at("title").get<std::string>());

    testsupport::DebugCapture quiet; // the model prints each async test
    const MochaFile model(dir.wfile("login_test.js"));
    std::set<std::string> modelTitles;
    for (const auto& entry : model.m_testMap)
        modelTitles.insert(Unquote(ToUtf8(entry.first)));
    ASSERT_EQ(listed.size(), 5u) << report.dump();
    EXPECT_EQ(modelTitles, listed);

    for (const auto& entry : model.GetTestCaseLines()) {
        SCOPED_TRACE(ToUtf8(entry.first));
        const TestCaseLocation found = FindMochaTestCase(TextUpTo(model, entry.second));
        EXPECT_EQ(found.name, ToUtf8(entry.first));
        EXPECT_EQ(found.offset, 0);
    }
    // The fixture's hooks, both quote styles and nesting are all in view.
    EXPECT_NE(model.GetBeforeAllLine(), -1);
    EXPECT_NE(model.GetBeforeEachLine(), -1);
    EXPECT_NE(model.GetAfterEachLine(), -1);
    EXPECT_NE(model.GetAfterAllLine(), -1);
}

TEST(RunnerAgreement, PlaywrightListAgreesWithTheFinder)
{
    const std::string cli = ToolsDir() + "/@playwright/test/cli.js";
    ASSERT_TRUE(HaveFile(cli)) << "run scripts/install-deps to install @playwright/test into tools/";
    TempDir dir;
    CopyFixtures(dir, {"checkout.spec.js"});
    // The spec requires @playwright/test: resolve it to the CLI's own copy.
    ASSERT_EQ(symlink(ToolsDir().c_str(), dir.file("node_modules").c_str()), 0);

    const auto listed = ListPlaywrightTests(dir, cli, "checkout.spec.js");
    ASSERT_EQ(listed.size(), 4u);

    const ProjectFile file(dir.wfile("checkout.spec.js"));
    testing::internal::CaptureStdout(); // the finder echoes each line it visits
    for (const auto& test : listed) {
        SCOPED_TRACE(test.first);
        const TestCaseLocation found = FindPlaywrightTestCase(TextUpTo(file, test.second));
        EXPECT_EQ(found.name, test.first);
        EXPECT_EQ(found.offset, 0);
    }
    testing::internal::GetCapturedStdout();
}

TEST(RunnerAgreement, PlaywrightSkipOnlyAndFixmeTestsAreTheirOwn)
{
    const std::string cli = ToolsDir() + "/@playwright/test/cli.js";
    ASSERT_TRUE(HaveFile(cli)) << "run scripts/install-deps to install @playwright/test into tools/";
    TempDir dir;
    WriteBytes(dir.file("marks.spec.js"), "const { test } = require('@playwright/test');\n"
                                          "test('plain', async () => {\n"
                                          "});\n"
                                          "test.skip('skipped', async () => {\n"
                                          "});\n"
                                          "test.describe('group', () => {\n"
                                          "  test.fixme('later', async () => {\n"
                                          "  });\n"
                                          "  test.fail('known', async () => {\n"
                                          "    throw new Error('known');\n"
                                          "  });\n"
                                          "});\n");
    ASSERT_EQ(symlink(ToolsDir().c_str(), dir.file("node_modules").c_str()), 0);
    const auto listed = ListPlaywrightTests(dir, cli, "marks.spec.js");
    ASSERT_EQ(listed.size(), 4u);
    const ProjectFile file(dir.wfile("marks.spec.js"));
    testing::internal::CaptureStdout(); // the finder echoes each line it visits
    for (const auto& test : listed) {
        SCOPED_TRACE(test.first);
        // On the declaration and on the line below it.
        for (int below : {0, 1}) {
            const TestCaseLocation found = FindPlaywrightTestCase(TextUpTo(file, test.second + below));
            EXPECT_EQ(found.name, test.first);
            EXPECT_EQ(found.offset, below);
        }
    }
    // The describe line itself is no test.
    EXPECT_EQ(FindPlaywrightTestCase(TextUpTo(file, 6)).name, "");
    testing::internal::GetCapturedStdout();
}

// Every form of Playwright test declaration (a details object, typed
// fixtures, a function callback, a sync arrow, groups nested in modes,
// template and escaped titles, bodies holding what looks like a body's end
// or another test) is named at its body as `playwright test --list` names
// it: the title and the titles of the groups around it.
TEST(RunnerAgreement, PlaywrightNamesEveryDeclarationFormAsItsListDoes)
{
    const std::string cli = ToolsDir() + "/@playwright/test/cli.js";
    ASSERT_TRUE(HaveFile(cli)) << "run scripts/install-deps to install @playwright/test into tools/";
    TempDir dir;
    CopyFixtures(dir, {"forms.spec.ts"});
    ASSERT_EQ(symlink(ToolsDir().c_str(), dir.file("node_modules").c_str()), 0);
    const nlohmann::json report =
        RunJsonListing(dir, "node " + Quote(cli) + " test --list --reporter=json forms.spec.ts");
    ASSERT_TRUE(report.value("errors", nlohmann::json::array()).empty()) << report.dump();
    struct Listed {
        std::string title;
        std::vector<std::string> scope;
        int line;
    };
    std::vector<Listed> listed;
    std::function<void(const nlohmann::json&, std::vector<std::string>)> walk =
        [&](const nlohmann::json& suite, std::vector<std::string> scope) {
            for (const auto& spec : suite.value("specs", nlohmann::json::array()))
                listed.push_back({spec.at("title").get<std::string>(), scope, spec.at("line").get<int>()});
            for (const auto& child : suite.value("suites", nlohmann::json::array())) {
                std::vector<std::string> inner = scope;
                // An anonymous group adds no title.
                if (!child.value("title", std::string()).empty())
                    inner.push_back(child.at("title").get<std::string>());
                walk(child, inner);
            }
        };
    for (const auto& file : report.value("suites", nlohmann::json::array()))
        walk(file, {});
    ASSERT_EQ(listed.size(), 21u) << report.dump();

    const ProjectFile file(dir.wfile("forms.spec.ts"));
    // The finder echoes each line it visits: kept out of the test's report,
    // whose failures go to the same output.
    const auto find = [&](int caret) {
        testing::internal::CaptureStdout();
        const TestCaseLocation found = FindPlaywrightTestCase(TextUpTo(file, caret));
        testing::internal::GetCapturedStdout();
        return found;
    };
    // Deep in a body, past text that looks like the end of one or like
    // another test: the test whose body it is.
    for (const int caret : {70, 71, 74, 75, 76, 77, 83, 84}) {
        const auto around = std::find_if(listed.rbegin(), listed.rend(),
                                         [&](const Listed& test) { return test.line <= caret; });
        ASSERT_NE(around, listed.rend());
        const TestCaseLocation found = find(caret);
        EXPECT_EQ(found.name, around->title) << "caret on line " << caret;
        EXPECT_EQ(found.scope, around->scope) << "caret on line " << caret;
    }
    for (const auto& test : listed) {
        SCOPED_TRACE(test.title);
        // The line where the callback's body opens, and the one below it.
        int open = test.line;
        const auto opensBody = [&](int line) {
            const wxString& text = file.m_lines[static_cast<size_t>(line - 1)];
            return text.EndsWith("{") && (text.Contains("=>") || text.Contains("function"));
        };
        while (open < static_cast<int>(file.m_lines.size()) && !opensBody(open))
            ++open;
        for (int below : {0, 1}) {
            const TestCaseLocation found = find(open + below);
            EXPECT_EQ(found.name, test.title) << "caret on line " << open + below;
            EXPECT_EQ(found.scope, test.scope) << "caret on line " << open + below;
            EXPECT_EQ(open + below - found.offset, test.line) << "caret on line " << open + below;
        }
    }
}
