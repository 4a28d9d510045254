// The spec and feature models checked against what the installed rspec and
// cucumber make of the same files.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>

#include "helpers/files/IOUtils.h"
#include "helpers/code/TestCaseFinders.h"
#include "helpers/text/Utf8.h"
#include "models/CucumberFile.h"
#include "models/CucumberStepFile.h"
#include "models/Project.h"
#include "models/RSpecFile.h"
#include "support/DebugCapture.h"
#include "support/TestSupport.h"

using testsupport::DebugCapture;
using testsupport::MakeDirs;
using testsupport::ReadBytes;
using testsupport::RunCommand;
using testsupport::SourceDir;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// Paths relative to a project root, valid both under the sources' fixtures/runners folder and
// inside the temporary copy. Each has a folder part, which CopyFixtures creates before it writes
// the file.
const char* const kFixtures[] = {"spec/checkout_spec.rb", "features/shop.feature",
                                 "features/step_definitions/shop_steps.rb"};

// A copy of the fixture project, so runners write nothing into the sources.
void CopyFixtures(const TempDir& dir)
{
    for (const char* name : kFixtures) {
        const std::string target = dir.file(name);
        // The folder has to exist before the write, and "features" comes up again as the parent of
        // "features/step_definitions", so an existing folder must be accepted.
        MakeDirs(target.substr(0, target.rfind('/')));
        WriteBytes(target, ReadBytes(SourceDir() + "/fixtures/runners/" + name));
    }
}

// Runs `command` in `dir` and parses its standard output as JSON.
nlohmann::json RunJson(const TempDir& dir, const std::string& command)
{
    // Success is judged by whether the output parses, not by the exit status, so a report with
    // unhappy steps in it still reaches the caller.
    int rc = -1;
    // The cd makes the relative paths in `command` resolve inside the copy, and the quoting keeps
    // a folder name with blanks in one piece. Standard error is dropped so that warnings cannot
    // mix with the JSON.
    const std::string out = RunCommand("cd " + ToUtf8(QuoteShellArgument(dir.wpath())) + " && " + command + " 2>/dev/null", &rc);
    // With exceptions switched off, bad output gives a discarded value instead of a throw, which
    // lets the check below show the first 400 characters of what was printed.
    const auto json = nlohmann::json::parse(out, nullptr, false);
    EXPECT_FALSE(json.is_discarded()) << command << " printed: " << out.substr(0, 400);
    return json;
}

// The shell's `command -v` exits with 0 when it can resolve the name, so the tool itself is not
// started.
bool Installed(const char* tool)
{
    int rc = -1;
    RunCommand(std::string("command -v ") + tool + " >/dev/null", &rc);
    return rc == 0;
}

// The text an editor hands the finder for a caret on 1-based `line`.
wxString TextUpToLine(const std::string& content, int line)
{
    std::istringstream in(content);
    std::string text;
    std::string l;
    for (int n = 1; n <= line && std::getline(in, l); ++n)
        text += (n > 1 ? "\n" : "") + l;
    return FromUtf8(text);
}

// The fixture spec copied into a temporary project, with its model.
class RSpecRunnerCheck : public testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so no test dereferences `model`
    // while it is still null. The copy comes before the model because the model is built from the
    // copied file.
    void SetUp() override
    {
        ASSERT_TRUE(Installed("rspec")) << "rspec is missing: run scripts/install-deps";
        CopyFixtures(dir);
        model = std::make_unique<RSpecFile>(nullptr, dir.wfile(spec));
        content = ReadBytes(dir.file(spec));
    }

    // Declared first and so destroyed last: the model goes before the folder it was built from.
    TempDir dir;
    const std::string spec = "spec/checkout_spec.rb";
    std::unique_ptr<RSpecFile> model;
    std::string content;
};

} // namespace

// Compares names and lines from rspec's own report with the model's, then asks the finder about
// the same lines.
TEST_F(RSpecRunnerCheck, ModelMatchesRSpecDryRun)
{

    const auto report = RunJson(dir, "rspec --dry-run --format json " + spec);
    // Keyed by description, so two examples with the same text would collapse into one entry and
    // the size check below would notice.
    std::map<wxString, int> expected;
    for (const auto& example : report.at("examples"))
        expected[FromUtf8(example.at("description").get<std::string>())] = example.at("line_number").get<int>();
    // A fixed count keeps the comparison from passing on two empty maps.
    ASSERT_EQ(expected.size(), 6u);
    EXPECT_EQ(model->GetTestCaseLines(), expected);
    EXPECT_EQ(model->GetBeforeAllLine(), 3);
    EXPECT_EQ(model->GetAfterAllLine(), 49); // 0-based

    // The finder on each example's own line names that example.
    for (const auto& entry : expected) {
        // The text ends on the "it" line itself, so there is no distance back to the header and
        // the offset is 0.
        const TestCaseLocation found = FindRSpecTestCase(TextUpToLine(content, entry.second));
        EXPECT_EQ(FromUtf8(found.name), entry.first);
        EXPECT_EQ(found.offset, 0);
    }
}

// Closes the loop from caret to finder to rspec: the line worked out from the finder's answer must
// make rspec run that one example and no neighbour.
TEST_F(RSpecRunnerCheck, RunsExactlyTheExampleTheFinderPicks)
{
    // Without this an empty model would skip the loop and the test would pass without running
    // anything.
    ASSERT_FALSE(model->GetTestCaseLines().empty());
    for (const auto& entry : model->GetTestCaseLines()) {
        // The caret sits on the example's body, one line below its "it".
        const int caret = entry.second + 1;
        const TestCaseLocation found = FindRSpecTestCase(TextUpToLine(content, caret));
        const int line = caret - found.offset;
        EXPECT_EQ(line, entry.second);
        // A real run rather than a dry one, because the "passed" status is checked below.
        const auto run = RunJson(dir, "rspec --format json " + spec + ":" + std::to_string(line));
        const auto& examples = run.at("examples");
        ASSERT_EQ(examples.size(), 1u) << entry.first;
        EXPECT_EQ(FromUtf8(examples[0].at("description").get<std::string>()), entry.first);
        EXPECT_EQ(examples[0].at("status").get<std::string>(), "passed");
    }
}

TEST(RunnerCheck, RSpecRunsTheExampleWhoseHeaderSpansLines)
{
    ASSERT_TRUE(Installed("rspec")) << "rspec is missing: run scripts/install-deps";
    TempDir dir;
    const std::string content = "RSpec.describe 'm' do\n"
                                "  it 'first' do\n"
                                "    expect(1).to eq(1)\n"
                                "  end\n"
                                "\n"
                                "  it 'second',\n"
                                "     :smoke do\n"
                                "    expect(2).to eq(2)\n"
                                "  end\n"
                                "end\n";
    MakeDirs(dir.file("spec"));
    WriteBytes(dir.file("spec/multi_spec.rb"), content);
    for (int caret : {6, 7, 8}) {
        SCOPED_TRACE(caret);
        const TestCaseLocation found = FindRSpecTestCase(TextUpToLine(content, caret));
        EXPECT_EQ(found.name, "second");
        const auto run =
            RunJson(dir, "rspec --format json spec/multi_spec.rb:" + std::to_string(caret - found.offset));
        ASSERT_EQ(run.at("examples").size(), 1u);
        EXPECT_EQ(run.at("examples")[0].at("description").get<std::string>(), "second");
    }
}

// Feeds the finder's answer for an outline to cucumber as file:line and counts the scenarios that
// line selects.
TEST(RunnerCheck, CucumberRunsTheOutlineRowAtTheCaret)
{
    ASSERT_TRUE(Installed("cucumber")) << "cucumber is missing: run scripts/install-deps";
    TempDir dir;
    CopyFixtures(dir);
    const std::string feature = "features/shop.feature";
    const std::string content = ReadBytes(dir.file(feature));
    // The outline's step line runs every row; a row runs itself alone.
    struct Case { const char* line; size_t rows; } cases[] = {{"    Then the cart has <count> items", 2},
                                                             {"      | plum  | 2     |", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The added newline ties the match to the end of a line, so a longer line that starts with
        // the same text is not taken.
        const size_t at = content.find(std::string(c.line) + "\n");
        // Must hold before the count below, which would otherwise step an iterator far past the
        // end.
        ASSERT_NE(at, std::string::npos);
        const int caret = 1 + static_cast<int>(std::count(content.begin(), content.begin() + at, '\n'));
        const TestCaseLocation found = FindCucumberScenario(TextUpToLine(content, caret));
        EXPECT_EQ(found.name, " Many items");
        const int line = caret - 1 + found.offset;
        // Background blocks appear as elements of their own in the report and are left out, so the
        // size is the number of outline rows that ran. Each row reports its own line, which is why
        // a single row can be compared with the caret.
        std::vector<int> ran;
        for (const auto& f : RunJson(dir, "cucumber --dry-run --format json " + feature + ":" + std::to_string(line)))
            for (const auto& element : f.at("elements"))
                if (element.at("keyword") != "Background")
                    ran.push_back(element.at("line").get<int>());
        ASSERT_EQ(ran.size(), c.rows);
        if (c.rows == 1)
            EXPECT_EQ(ran[0], caret);
    }
}

TEST(RunnerCheck, CucumberScenariosAndStepLookupMatchCucumber)
{
    ASSERT_TRUE(Installed("cucumber")) << "cucumber is missing: run scripts/install-deps";
    TempDir dir;
    CopyFixtures(dir);
    const std::string feature = "features/shop.feature";
    CucumberFile model(dir.wfile(feature));

    // Scenarios: the dry run lists them; outlines are not scenarios here.
    std::map<wxString, wxString> expected;
    // The exact keyword leaves out both backgrounds and outlines. Keys get a leading blank and
    // values the form path:line, to match the model's map.
    for (const auto& f : RunJson(dir, "cucumber --dry-run --format json " + feature))
        for (const auto& element : f.at("elements"))
            if (element.at("keyword") == "Scenario")
                expected[" " + FromUtf8(element.at("name").get<std::string>())] =
                    dir.wfile(feature) + ":" + std::to_string(element.at("line").get<int>());
    ASSERT_EQ(expected.size(), 4u);
    // The model's names may come with or without the leading blank, so both forms are brought to
    // the one used in `expected`.
    std::map<wxString, wxString> scenarios;
    for (const auto& entry : model.GetScenarios())
        scenarios[entry.first.StartsWith(" ") ? entry.first : " " + entry.first] = entry.second;
    EXPECT_EQ(scenarios, expected);

    // Steps: a dry run of this cucumber names its own source as every
    // step's match, so the real run (the step bodies are empty) is asked.
    Project project;
    project.projectDir = dir.wpath();
    // Each step file holds a pointer to `project`, which is declared earlier and therefore
    // outlives them.
    std::vector<std::unique_ptr<CucumberStepFile>> stepFiles;
    for (const wxString& path : project.GetStepDefinitionFiles()) {
        stepFiles.push_back(std::make_unique<CucumberStepFile>(&project, path));
        stepFiles.back()->Parse();
    }
    ASSERT_EQ(stepFiles.size(), 1u);
    DebugCapture quiet;
    // Both tallies are checked at the end, so a report with no steps cannot pass unnoticed.
    int defined = 0;
    int undefined = 0;
    for (const auto& f : RunJson(dir, "cucumber --format json " + feature)) {
        for (const auto& element : f.at("elements")) {
            for (const auto& step : element.at("steps")) {
                const wxString text = FromUtf8(step.at("name").get<std::string>());
                // Starts empty for each step, and the first file that yields a path ends the
                // search. If none does, it has to count as empty for an undefined step.
                SourceLocation found;
                for (const auto& file : stepFiles)
                    if ((found = file->FindStep(text)).path.size())
                        break;
                if (step.at("result").at("status") == "undefined") {
                    ++undefined;
                    EXPECT_TRUE(found.IsEmpty()) << text;
                    // An undefined step has no definition whose path and line could be compared.
                    continue;
                }
                ++defined;
                // Has the form path:line, relative to the folder cucumber was started in. It is
                // split at the last colon and the path is put back under the temporary folder
                // before the comparison.
                const std::string location = step.at("match").at("location").get<std::string>();
                const size_t colon = location.rfind(':');
                EXPECT_EQ(found.path, dir.wfile(location.substr(0, colon))) << text;
                EXPECT_EQ(found.line, std::stoi(location.substr(colon + 1))) << text;
            }
        }
    }
    // Steps are counted once per element they occur in, so those of a repeated background or an
    // outline add up.
    EXPECT_GE(defined, 15);
    EXPECT_EQ(undefined, 1);
}
