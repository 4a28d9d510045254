// The test side of each framework reports to the IDE while the real runner
// runs, through the program's own trace server: a project made by
// CreateNewProject gets a test file with a passing, a failing and a
// non-ASCII test (no browser), ExecuteTest runs the file and then one test
// case, and the main window records the messages the server hands to it in
// the order they arrive.
#include "SolvantaApp.h"
#include "executors/ExecutionEnvironment.h"
#include "executors/ExecutionProcess.h"
#include "executors/ResultsDatabase.h"
#include "executors/RunMessages.h"
#include "executors/TestExecution.h"
#include "executors/TestExecutor.h"
#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/code/TestCaseFinders.h"
#include "helpers/text/Utf8.h"
#include "models/CucumberFile.h"
#include "models/MochaFile.h"
#include "models/ProjectTemplates.h"
#include "models/PytestFile.h"
#include "models/RSpecFile.h"
#include "support/FakeMainFrame.h"
#include "support/GuiTestSupport.h"
#include "support/LoopbackHttpServer.h"
#include "support/RecordingMainFrame.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

using testsupport::MakeDirs;
using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;
using testsupport::RecordingFrame;
using testsupport::RunCommand;
using testsupport::SourceDir;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

std::string Quote(const std::string& text) { return ToUtf8(QuoteShellArgument(FromUtf8(text))); }

std::string ToolsBin() { return SourceDir() + "/../tools/node_modules/.bin"; }

std::string Unquote(const std::string& title)
{
    if (title.size() >= 2 && title.front() == title.back() && std::string("'\"`").find(title.front()) != std::string::npos)
        return title.substr(1, title.size() - 2);
    return title;
}

std::set<std::string> Names(const std::map<wxString, int>& lines, bool unquote)
{
    std::set<std::string> names;
    for (const auto& entry : lines)
        names.insert(unquote ? Unquote(ToUtf8(entry.first)) : ToUtf8(entry.first));
    return names;
}

// What the project's file models list for a test file.
std::set<std::string> ModelNames(const std::string& syntax, const std::string& path)
{
    const wxString file = FromUtf8(path);
    if (syntax == "RSpec")
        return Names(RSpecFile(nullptr, file).GetTestCaseLines(), false);
    if (syntax == "Cucumber") {
        // The scenario map's keys keep the blank after "Scenario:".
        std::set<std::string> names;
        for (const auto& entry : CucumberFile(file).GetScenarios())
            names.insert(ToUtf8(wxString(entry.first).Trim(false)));
        return names;
    }
    if (syntax == "Pytest")
        return Names(PytestFile(file).GetTestCaseLines(), false);
    if (syntax == "Mocha")
        return Names(MochaFile(file).GetTestCaseLines(), true);
    // Playwright tests have no model of their own: the IDE names the test at
    // a line with the Playwright finder.
    std::set<std::string> names;
    const MochaFile model(file);
    wxString text;
    for (const wxString& line : model.m_lines) {
        text += line + "\n";
        if (line.Contains("test('"))
            names.insert(Unquote(FindPlaywrightTestCase(text).name));
    }
    return names;
}

struct Framework {
    const char* test;
    const char* syntax;
    const char* file;      // the test file the check writes, relative to the project
    const char* source;
    const char* single;    // the test case run alone (its name is not ASCII but for pytest)
    int singleLine;        // and its line
    int singleBody;        // the line of its body that must be traced; 0: not checked
    int failingLine;       // the failing test's line, as the run's error lines must hold it; 0: not checked
    // LANG of the run. RSpec and Cucumber themselves cannot run from a
    // folder whose name is not ASCII without a UTF-8 locale; the others run
    // without one.
    const char* locale;
};

const char* const kFailing = "fails on purpose";

const Framework kFrameworks[] = {
    {"Selenium", "RSpec", "spec/report_spec.rb",
     "def add_one(x)\n"
     "  x + 1\n"
     "end\n"
     "\n"
     "describe 'Reporting' do\n"
     "  it 'adds one' do\n"
     "    expect(add_one(1)).to eq 2\n"
     "  end\n"
     "\n"
     "  it 'fails on purpose' do\n"
     "    expect(add_one(1)).to eq 3\n"
     "  end\n"
     "\n"
     "  it 'pr\xC3\xBC" "ft \xC3\x9Cmlaute \xE2\x9C\x93' do\n"
     "    expect(add_one(2)).to eq 3\n"
     "  end\n"
     "end\n",
     "pr\xC3\xBC" "ft \xC3\x9Cmlaute \xE2\x9C\x93", 14, 15, 11, "C.UTF-8"},
    {"Selenium", "Cucumber", "features/report.feature",
     "Feature: Reporting\n"
     "\n"
     "  Scenario: adds one\n"
     "    Given the number 1\n"
     "    Then one more is 2\n"
     "\n"
     "  Scenario: fails on purpose\n"
     "    Given the number 1\n"
     "    Then one more is 3\n"
     "\n"
     "  Scenario: pr\xC3\xBC" "ft \xC3\x9Cmlaute \xE2\x9C\x93\n"
     "    Given the number 2\n"
     "    Then one more is 3\n",
     "pr\xC3\xBC" "ft \xC3\x9Cmlaute \xE2\x9C\x93", 11, 0, 0, "C.UTF-8"},
    // The model reads ASCII method names only: here the file's name is not
    // ASCII.
    {"Selenium", "Pytest", "tests/test_pr\xC3\xBC" "fung.py",
     "def add_one(x):\n"
     "    return x + 1\n"
     "\n"
     "\n"
     "class TestReport:\n"
     "\n"
     "    def test_adds_one(self):\n"
     "        assert add_one(1) == 2\n"
     "\n"
     "    def test_fails_on_purpose(self):\n"
     "        assert add_one(1) == 3\n"
     "\n"
     "    def test_in_a_named_file(self):\n"
     "        assert add_one(2) == 3\n",
     "test_in_a_named_file", 13, 14, 0, nullptr},
    {"Selenium", "Mocha", "spec/report_spec.js",
     "const assert = require('assert');\n"
     "\n"
     "describe('Reporting', function () {\n"
     "  it('adds one', async function() {\n"
     "    assert.strictEqual(1 + 1, 2);\n"
     "  });\n"
     "  it('fails on purpose', async function() {\n"
     "    assert.strictEqual(1 + 1, 3);\n"
     "  });\n"
     "  it('pr\xC3\xBC" "ft \xC3\x9Cmlaute \xE2\x9C\x93', async function() {\n"
     "    assert.strictEqual(2 + 1, 3);\n"
     "  });\n"
     "});\n",
     "pr\xC3\xBC" "ft \xC3\x9Cmlaute \xE2\x9C\x93", 10, 11, 0, nullptr},
    {"Playwright", "PlaywrightTest", "tests/report.spec.ts",
     "import { test, expect } from '../fixtures';\n"
     "\n"
     "test.describe('Reporting', () => {\n"
     "  test('adds one', async () => {\n"
     "    expect(1 + 1).toBe(2);\n"
     "  });\n"
     "  test('fails on purpose', async () => {\n"
     "    expect(1 + 1).toBe(3);\n"
     "  });\n"
     "  test('pr\xC3\xBC" "ft \xC3\x9Cmlaute \xE2\x9C\x93', async () => {\n"
     "    expect(2 + 1).toBe(3);\n"
     "  });\n"
     "});\n",
     "pr\xC3\xBC" "ft \xC3\x9Cmlaute \xE2\x9C\x93", 10, 11, 0, nullptr},
};

// Step definitions for the feature; the generated hooks start a browser per
// scenario, which these checks do without.
const char* const kCucumberSteps =
    "Given(/^the number (\\d+)$/) do |n|\n"
    "  @n = n.to_i\n"
    "end\n"
    "\n"
    "Then(/^one more is (\\d+)$/) do |n|\n"
    "  raise \"expected #{n}, got #{@n + 1}\" unless @n + 1 == n.to_i\n"
    "end\n";

const TestExecutor& ExecutorOf(const Framework& f)
{
    const std::string syntax = f.syntax;
    if (syntax == "RSpec")
        return RspecExecutor::Instance();
    if (syntax == "Cucumber")
        return CucumberExecutor::Instance();
    if (syntax == "Pytest")
        return PytestExecutor::Instance();
    if (syntax == "Mocha")
        return MochaExecutor::Instance();
    return NpxPlaywrightExecutor::Instance();
}

// The command a tester types for one test case, without the IDE.
std::string PlainCommand(const std::string& file, const Framework& f, const std::string& name, int line)
{
    const std::string syntax = f.syntax;
    if (syntax == "RSpec")
        return "rspec " + Quote(file + ":" + std::to_string(line));
    if (syntax == "Cucumber")
        return "cucumber " + Quote(file) + " --lines " + std::to_string(line);
    if (syntax == "Pytest")
        return "pytest -p no:cacheprovider " + Quote(file) + " -k " + Quote(name);
    if (syntax == "Mocha")
        return "mocha " + Quote(file) + " --fgrep " + Quote(name);
    return "npx --no playwright test " + Quote(file) + " -g " + Quote(name);
}

// One message as the main window got it, in UTF-8.
struct Message {
    std::string type;
    std::string payload;
};

struct RunOutcome {
    TestExecution* run = nullptr;
    bool ended = false;
    int status = -1;
    std::string output; // standard output and error of the runner
};

// A blank and a letter outside ASCII: paths reach the runners and come back
// in the messages, without a locale where the runner allows it.
const char* const kProjectFolder = "my pr\xC3\xBC" "fung";

class LiveReports : public ::testing::Test {
protected:
    static void TearDownTestSuite() { s_projects.clear(); }

    void SetUp() override
    {
        // The program's trace server, handing messages to a main window that
        // only records them.
        m_frame = new RecordingFrame;
        m_frame->passOn = false;
        App().SetMainFrame(m_frame);
        testing::internal::CaptureStdout();
        // The test binary's own ports: other programs may hold the product's range.
        const bool started = App().StartTraceServer();
        const std::string said = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(started) << said;
        MakeDirs(ToUtf8(GetRuntimeTmpFolder()));
        CreateResultsDatabase();
    }

    void TearDown() override
    {
        // The records of the runs the check started, freed once they ended.
        for (std::unique_ptr<TestExecution>& run : m_runs)
            ReleaseRunRecord(std::move(run));
        m_runs.clear();
        App().CloseTraceServer();
        App().SetMainFrame(nullptr);
        m_frame->Destroy();
        PumpEvents(20);
    }

    static SolvantaApp& App() { return *static_cast<SolvantaApp*>(wxApp::GetInstance()); }

    // The framework's project with the check's test file in it, made once
    // for all checks of the framework.
    std::string ProjectOf(const Framework& f)
    {
        std::unique_ptr<TempDir>& dir = s_projects[f.syntax];
        if (dir)
            return dir->file(kProjectFolder);
        dir = std::make_unique<TempDir>();
        const std::string project = dir->file(kProjectFolder);
        MakeDirs(project);
        MakeDirs(dir->file("home"));
        EXPECT_TRUE(CreateNewProject("Shop", FromUtf8(project + "/shop.tpr"), f.test, f.syntax, "http://127.0.0.1:9/",
                                     1, false, false));
        WriteBytes(project + "/" + f.file, f.source);
        const std::string syntax = f.syntax;
        if (syntax == "Cucumber") {
            WriteBytes(project + "/features/step_definitions/report_steps.rb", kCucumberSteps);
            WriteBytes(project + "/features/support/hooks.rb", "# no browser in these checks\n");
        }
        // The sample spec needs Selenium's package, which is not installed here.
        if (syntax == "Mocha")
            std::remove((project + "/spec/new_spec.js").c_str());
        if (syntax == "Mocha" || syntax == "PlaywrightTest") {
            EXPECT_EQ(symlink((SourceDir() + "/../tools/node_modules").c_str(), (project + "/node_modules").c_str()),
                      0);
        }
        return project;
    }

    // The environment the main window gives a run. Without `portVariable`
    // the test side finds the port in the port file the server wrote.
    void UseIde(const Framework& f, const std::string& project, bool portVariable, int port = 0)
    {
        const wxString path = FromUtf8(ToolsBin() + ":/usr/bin:/bin");
        m_owner.testExecutionPath = path;
        m_owner.config.browserHeadless = true;
        m_owner.env = wxExecuteEnv();
        auto& vars = m_owner.env.env;
        vars["PATH"] = path;
        vars["HOME"] = FromUtf8(project.substr(0, project.rfind('/')) + "/home");
        vars["npm_config_update_notifier"] = "false";
        vars["RUN_IN_SOLVANTA"] = "true";
        vars["SOLVANTA_TRACE_EXECUTION"] = "true";
        // The port as the main window got it from the server at its start.
        const wxString served = m_frame->GetExecutionEnvironment().env["SOLVANTA_TRACE_PORT"];
        EXPECT_EQ(served, wxString::Format("%d", App().GetTracePort()));
        if (portVariable)
            vars["SOLVANTA_TRACE_PORT"] = port ? wxString::Format("%d", port) : served;
        // The reply wait as the main window tells it (a slow build's).
        wxExecuteEnv& built = m_frame->GetExecutionEnvironment();
        if (built.env.count(kTraceReplyWaitVariable))
            vars[kTraceReplyWaitVariable] = built.env[kTraceReplyWaitVariable];
        // The port file is in the user's session folder, which runs inherit.
        wxString session;
        if (wxGetEnv("XDG_RUNTIME_DIR", &session))
            vars["XDG_RUNTIME_DIR"] = session;
        vars["SOLVANTA_RUNTIME_DIR"] = GetRuntimeFolder();
        vars["BROWSER_HEADLESS"] = "true";
        if (f.locale)
            vars["LANG"] = f.locale;
    }

    // Runs the file (empty name) or one test case through ExecuteTest; the
    // main window's record starts afresh. A test case goes with the groups
    // the finder sees around its line, as a test-case run hands it over.
    TestExecution* Start(const std::string& file, const Framework& f, const std::string& name, int line)
    {
        m_frame->received.clear();
        testing::internal::CaptureStdout();
        TestCaseTarget target(FromUtf8(name));
        if (!name.empty() && line > 0) {
            const wxString path = FromUtf8(file);
            for (const std::string& group : FindTestCaseName(path, TextThroughLine(ReadFileContent(path), line - 1)).scope)
                target.scope.push_back(FromUtf8(group));
            // The pytest file's name is none the finder reads: its one class.
            if (std::string(f.syntax) == "Pytest")
                target.scope = {"TestReport"};
        }
        TestExecution* run = ExecutorOf(f).ExecuteTest(&m_owner, FromUtf8(file), target, line);
        testing::internal::GetCapturedStdout();
        if (run)
            m_runs.emplace_back(run);
        EXPECT_TRUE(run && run->m_process) << "the runner did not start";
        return run && run->m_process ? run : nullptr;
    }

    // Events are handled until the run's runner has ended.
    RunOutcome Finish(TestExecution* run)
    {
        RunOutcome outcome;
        outcome.run = run;
        if (!run)
            return outcome;
        testing::internal::CaptureStdout();
        outcome.ended = PumpEventsUntil([&] { return run->m_process->HasEnded(); }, 300000);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(outcome.ended) << "the runner did not end";
        if (outcome.ended) {
            outcome.status = run->m_process->GetExitStatus();
            outcome.output = ToUtf8(run->m_process->GetRunEnd().output + run->m_process->GetRunEnd().errors);
        }
        return outcome;
    }

    RunOutcome RunToEnd(const std::string& file, const Framework& f, const std::string& name, int line)
    {
        return Finish(Start(file, f, name, line));
    }

    std::vector<Message> Recorded() const
    {
        std::vector<Message> messages;
        for (const auto& m : m_frame->received)
            messages.push_back({ToUtf8(m.first), ToUtf8(m.second)});
        return messages;
    }

    int CountOf(const std::string& type) const
    {
        int n = 0;
        for (const auto& m : m_frame->received)
            n += m.first == FromUtf8(type);
        return n;
    }

    // A project folder "shop" in the folder with a project file and the spec
    // file spec/NAME; returns the spec file's path.
    static std::string WriteShopSpec(const TempDir& dir, const std::string& name, const std::string& source)
    {
        const std::string project = dir.file("shop");
        MakeDirs(project + "/spec");
        WriteBytes(project + "/shop.tpr", "<project/>\n");
        WriteBytes(project + "/spec/" + name, source);
        return project + "/spec/" + name;
    }

    // Mocha on spec files of the project, reporting to the server and
    // tracing lines as a run of the IDE does; returns what it printed and
    // sets its exit status. `options` go before the spec files.
    std::string RunMochaTraced(const std::string& project, const std::string& options, const std::string& specs,
                               int& status)
    {
        const std::string command = "cd " + Quote(project) + " && env -i PATH=" +
                                    Quote(ToolsBin() + ":/usr/bin:/bin") +
                                    " RUN_IN_SOLVANTA=true SOLVANTA_TRACE_EXECUTION=true SOLVANTA_TRACE_PORT=" +
                                    std::to_string(App().GetTracePort()) + ReplyWaitAssignment() + " mocha " +
                                    options + " --require " +
                                    Quote(ToUtf8(GetRuntimeFolder()) + "/solvanta_mocha.js") + " " + specs + " 2>&1";
        status = -1;
        auto ran = std::async(std::launch::async, [&] { return RunCommand(command, &status); });
        EXPECT_TRUE(PumpEventsUntil(
            [&] { return ran.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60000));
        return ran.get();
    }

    // " NAME=SECONDS" for a command's environment when the main window tells
    // runs a reply wait, else nothing.
    std::string ReplyWaitAssignment()
    {
        wxExecuteEnv& built = m_frame->GetExecutionEnvironment();
        if (!built.env.count(kTraceReplyWaitVariable))
            return std::string();
        return std::string(" ") + kTraceReplyWaitVariable + "=" + Quote(ToUtf8(built.env[kTraceReplyWaitVariable]));
    }

    // The traced lines of the files, in the order they were reported.
    std::vector<std::string> TracedLinesOf(const std::vector<std::string>& files) const
    {
        std::vector<std::string> traced;
        for (const Message& m : Recorded()) {
            if (m.type != "TRACE")
                continue;
            for (const std::string& file : files)
                if (m.payload.rfind(file + ":", 0) == 0)
                    traced.push_back(m.payload);
        }
        return traced;
    }

    static std::map<std::string, std::unique_ptr<TempDir>> s_projects;
    RecordingFrame* m_frame = nullptr;
    testsupport::FakeMainFrame m_owner;
    std::vector<std::unique_ptr<TestExecution>> m_runs;
};

std::map<std::string, std::unique_ptr<TempDir>> LiveReports::s_projects;

class RunnerReporting : public LiveReports, public ::testing::WithParamInterface<Framework> {};

const Framework& FrameworkNamed(const std::string& syntax)
{
    for (const Framework& f : kFrameworks)
        if (syntax == f.syntax)
            return f;
    throw std::invalid_argument(syntax);
}

struct Reference {
    std::string file;
    std::string name;
};

Reference ParseReference(const Message& m)
{
    // Non-ASCII names travel as \u escapes: the payload itself is ASCII.
    for (unsigned char c : m.payload) {
        EXPECT_LT(c, 0x80u) << m.type << " " << m.payload;
    }
    const nlohmann::json json = nlohmann::json::parse(m.payload);
    return {json.at("file_path").get<std::string>(), json.at("test_case").get<std::string>()};
}

std::string Listing(const std::vector<Message>& messages)
{
    std::string text;
    for (const Message& m : messages)
        text += m.type + " " + m.payload.substr(0, 120) + "\n";
    return text;
}

// Checks one run's messages against the tests that were to run.
void CheckMessages(const std::vector<Message>& messages, const Framework& f, const std::string& projectDir,
                   const std::string& file, const std::set<std::string>& expected, const std::string& output)
{
    SCOPED_TRACE("runner output:\n" + output);
    SCOPED_TRACE(Listing(messages));
    ASSERT_FALSE(messages.empty());
    ASSERT_EQ(messages[0].type, "START");
    EXPECT_EQ(nlohmann::json::parse(messages[0].payload).at("test_case_count").get<size_t>(), expected.size());
    EXPECT_EQ(messages.back().type, "CLOSE");
    EXPECT_EQ(messages.back().payload, "{}");

    std::map<std::string, std::string> outcome; // name -> TESTPASS / TESTFAIL
    std::set<std::string> running;
    std::set<std::string> started;
    std::string failures;
    int pids = 0;
    for (size_t i = 0; i < messages.size(); ++i) {
        const Message& m = messages[i];
        if (m.type == "START") {
            EXPECT_EQ(i, 0u) << "START comes first";
        }
        if (m.type == "CLOSE") {
            EXPECT_EQ(i, messages.size() - 1) << "CLOSE comes last";
        }
        if (m.type == "PID") {
            ++pids;
            EXPECT_GT(std::stol(m.payload), 1);
        }
        if (m.type == "TESTSTART" || m.type == "TESTPASS" || m.type == "TESTFAIL") {
            const Reference r = ParseReference(m);
            EXPECT_EQ(r.file, file);
            if (m.type == "TESTSTART") {
                EXPECT_TRUE(started.insert(r.name).second) << r.name << " started twice";
                running.insert(r.name);
            } else {
                EXPECT_EQ(running.erase(r.name), 1u) << r.name << " ended without starting";
                outcome[r.name] = m.type;
            }
        }
        if (m.type == "OUTPUT")
            failures += m.payload + "\n";
        if (m.type == "TRACE") {
            EXPECT_FALSE(running.empty()) << "traced outside a test: " << m.payload;
            const std::string path = m.payload.substr(0, m.payload.find(':'));
            EXPECT_EQ(path.rfind(projectDir + "/", 0), 0u) << "traced outside the project: " << m.payload;
        }
    }
    EXPECT_EQ(pids, 1);
    EXPECT_EQ(started, expected);
    EXPECT_TRUE(running.empty());
    for (const std::string& name : expected) {
        const bool failing = name.find("fails_on_purpose") != std::string::npos || name == kFailing;
        EXPECT_EQ(outcome[name], failing ? "TESTFAIL" : "TESTPASS") << name;
        if (failing) {
            EXPECT_NE(failures.find(name + ": "), std::string::npos) << failures;
        }
    }
}

// The test's body line is traced with its text, each trace followed by its
// CHECK_BREAKPOINT round trip (answered here, so not recorded) and nothing
// else in between.
void CheckBodyTraced(const std::vector<Message>& messages, const std::string& file, int line)
{
    SCOPED_TRACE(Listing(messages));
    const std::vector<std::string> lines = SplitByteLines(testsupport::ReadBytes(file));
    ASSERT_LE(static_cast<size_t>(line), lines.size());
    std::string code = lines[static_cast<size_t>(line) - 1];
    code.erase(0, code.find_first_not_of(" \t"));
    const std::string expected = file + ":" + std::to_string(line) + ":" + code;
    bool started = false;
    bool traced = false;
    for (const Message& m : messages) {
        started = started || m.type == "TESTSTART";
        if (m.type == "TESTPASS" || m.type == "TESTFAIL")
            break;
        traced = traced || (started && m.type == "TRACE" && m.payload == expected);
    }
    EXPECT_TRUE(traced) << expected;
}

} // namespace

// One framework: the file run, one test case run alone, and two runs
// without the IDE (nothing listening; run from the command line).
TEST_P(RunnerReporting, ReportsEachTestLive)
{
    const Framework& f = GetParam();
    const std::string project = ProjectOf(f);
    const std::string file = project + "/" + f.file;
    const std::set<std::string> names = ModelNames(f.syntax, file);
    ASSERT_EQ(names.size(), 3u);
    ASSERT_EQ(names.count(f.single), 1u);

    UseIde(f, project, true);
    RunOutcome out = RunToEnd(file, f, "", -1);
    ASSERT_TRUE(out.ended);
    EXPECT_NE(out.status, 0) << "a test failed:\n" << out.output;
    CheckMessages(Recorded(), f, project, file, names, out.output);
    EXPECT_GT(CountOf("TRACE"), 0);
    if (f.failingLine > 0) {
        // The report the runner wrote leads the run's error lines to the
        // failing line of the spec.
        bool found = false;
        for (const ErrorLine& e : out.run->m_errorLines)
            found = found || (ToUtf8(e.m_filePath) == file && e.m_line == f.failingLine);
        EXPECT_TRUE(found) << testsupport::ReadBytes(ToUtf8(out.run->m_resultFile));
    }

    // One test case, named as the IDE names it, the port taken from the
    // port file: the name arrives intact.
    UseIde(f, project, false);
    out = RunToEnd(file, f, f.single, f.singleLine);
    EXPECT_EQ(out.status, 0) << out.output;
    CheckMessages(Recorded(), f, project, file, {f.single}, out.output);
    EXPECT_EQ(out.output.find("Solvanta:"), std::string::npos) << out.output;
    if (f.singleBody > 0)
        CheckBodyTraced(Recorded(), file, f.singleBody);
    // A tracer that leaves its inspector session open makes Node say so at exit.
    EXPECT_EQ(out.output.find("Waiting for the debugger"), std::string::npos) << out.output;

    // Nothing listening: the run passes and the sender says nothing.
    UseIde(f, project, true, testsupport::UnusedLoopbackPort());
    out = RunToEnd(file, f, f.single, f.singleLine);
    EXPECT_EQ(out.status, 0) << out.output;
    EXPECT_EQ(out.output.find("Solvanta:"), std::string::npos) << out.output;
    EXPECT_TRUE(Recorded().empty()) << Listing(Recorded());

    // From the command line, outside the IDE, while the IDE listens and its
    // port file is in place: nothing is sent.
    int status = -1;
    const std::string said =
        RunCommand("cd " + Quote(project) + " && env -u RUN_IN_SOLVANTA -u SOLVANTA_TRACE_PORT -u LANG -u LC_ALL " +
                       (f.locale ? "LANG=" + std::string(f.locale) + " " : std::string()) + "HOME=" +
                       Quote(project.substr(0, project.rfind('/')) + "/home") +
                       " PATH=" + Quote(ToolsBin() + ":/usr/bin:/bin") + " " +
                       PlainCommand(file, f, f.single, f.singleLine) + " 2>&1",
                   &status);
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(said.find("Solvanta:"), std::string::npos) << said;
    PumpEvents(200);
    EXPECT_TRUE(Recorded().empty()) << Listing(Recorded());
}

// A pause file for the launched process holds the run at its next traced
// line until it is removed: in Ruby, in Python, in Mocha, and in Playwright
// Test, whose reporting worker is a grandchild of the launched npx.
TEST_F(LiveReports, PauseFileHoldsTheRunUntilRemoved)
{
    struct Case {
        const char* syntax;
        const char* test; // a passing test case and its line
        int line;
    } cases[] = {{"RSpec", "adds one", 6},
                 {"Pytest", "test_adds_one", 7},
                 {"Mocha", "adds one", 4},
                 {"PlaywrightTest", "adds one", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.syntax);
        const Framework& f = FrameworkNamed(c.syntax);
        const std::string project = ProjectOf(f);
        const std::string file = project + "/" + f.file;
        UseIde(f, project, true);
        TestExecution* run = Start(file, f, c.test, c.line);
        ASSERT_NE(run, nullptr);

        // As the main window does at a pausepoint: named by the launched process.
        std::string pauseFile;
        m_frame->onMessage = [&](const wxString& type, const wxString&) {
            if (type == "TRACE" && pauseFile.empty()) {
                pauseFile = ToUtf8(GetRuntimeTmpFolder()) + "/" + std::to_string(run->m_processId) + ".pause";
                WriteBytes(pauseFile, "");
            }
        };
        ASSERT_TRUE(PumpEventsUntil([&] { return !pauseFile.empty() || run->m_process->HasEnded(); }, 300000));
        ASSERT_FALSE(pauseFile.empty()) << "no TRACE came: " << Listing(Recorded());
        PumpEvents(2000);
        EXPECT_EQ(CountOf("TESTPASS"), 0) << "the run went on while paused";
        EXPECT_EQ(CountOf("TRACE"), 1) << "the run went on while paused: " << Listing(Recorded());
        EXPECT_FALSE(run->m_process->HasEnded());
        std::remove(pauseFile.c_str());

        const RunOutcome out = Finish(run);
        m_frame->onMessage = nullptr;
        EXPECT_EQ(out.status, 0) << out.output;
        EXPECT_EQ(CountOf("TESTPASS"), 1) << Listing(Recorded());
        ASSERT_FALSE(m_frame->received.empty());
        EXPECT_EQ(m_frame->received.back().first, "CLOSE");
    }
}

// Ruby without a locale takes file names as US-ASCII: the reporting code
// must still report a test in a folder named outside ASCII, and never fail
// the test it reports.
TEST_F(LiveReports, RubyReportsWithoutALocale)
{
    TempDir dir;
    const std::string project = dir.file(kProjectFolder);
    const std::string file = project + "/spec/locale_spec.rb";
    MakeDirs(project + "/spec");
    WriteBytes(project + "/shop.tpr", "<project/>\n");
    WriteBytes(file, "def add_one(x)\n"
                     "  x + 1\n"
                     "end\n"
                     "\n"
                     "name = 'pr\xC3\xBC" "ft \xC3\x9Cmlaute \xE2\x9C\x93'\n"
                     "SolvantaTrace.run_started(2)\n"
                     "SolvantaTrace.test_started(__FILE__, name)\n"
                     "add_one(1)\n"
                     "SolvantaTrace.test_finished(__FILE__, name, false)\n"
                     "SolvantaTrace.test_started(__FILE__, 'fails on purpose')\n"
                     "SolvantaTrace.test_finished(__FILE__, 'fails on purpose', true, ['expected 3, got 2 in pr\xC3\xBC" "fung'])\n"
                     "SolvantaTrace.run_finished\n");
    const std::string command = "cd " + Quote(project) + " && env -i PATH=/usr/bin:/bin RUN_IN_SOLVANTA=true " +
                                "SOLVANTA_TRACE_EXECUTION=true SOLVANTA_TRACE_PORT=" +
                                std::to_string(App().GetTracePort()) + ReplyWaitAssignment() + " ruby -r " +
                                Quote(ToUtf8(GetRuntimeFolder()) + "/solvanta_trace.rb") + " spec/locale_spec.rb 2>&1";
    int status = -1;
    auto ran = std::async(std::launch::async, [&] { return RunCommand(command, &status); });
    ASSERT_TRUE(PumpEventsUntil([&] { return ran.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                                60000));
    const std::string output = ran.get();
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output.find("Solvanta:"), std::string::npos) << output;
    CheckMessages(Recorded(), FrameworkNamed("RSpec"), project, file,
                  {"pr\xC3\xBC" "ft \xC3\x9Cmlaute \xE2\x9C\x93", kFailing}, output);
    bool traced = false;
    for (const Message& m : Recorded())
        traced = traced || (m.type == "TRACE" && m.payload == file + ":2:x + 1");
    EXPECT_TRUE(traced) << Listing(Recorded());
}

// A line tracer that fails (here on a script whose source map cannot be
// read) stops tracing after one line on standard error; the test passes and
// is reported all the same.
TEST_F(LiveReports, NodeLineTracerFailureTurnsTracingOffAndTheTestGoesOn)
{
    TempDir dir;
    const std::string project = dir.file("shop");
    const std::string file = WriteShopSpec(dir, "map_spec.js",
                                           "const assert = require('assert');\n"
                                           "describe('Map', function () {\n"
                                           "  it('adds one', function () {\n"
                                           "    const sum = 1 + 1;\n"
                                           "    assert.strictEqual(sum, 2);\n"
                                           "  });\n"
                                           "});\n"
                                           "//# sourceMappingURL=data:application/json;base64,bm90IGEgc291cmNlIG1hcA==\n");
    int status = -1;
    const std::string output = RunMochaTraced(project, "", "spec/map_spec.js", status);
    EXPECT_EQ(status, 0) << output;
    const size_t said = output.find("Solvanta: cannot trace lines:");
    EXPECT_NE(said, std::string::npos) << output;
    EXPECT_EQ(output.find("Solvanta:", said + 1), std::string::npos) << output;
    EXPECT_EQ(CountOf("TRACE"), 0) << Listing(Recorded());
    CheckMessages(Recorded(), FrameworkNamed("Mocha"), project, file, {"adds one"}, output);
}

// A module that a test requires only while it runs is traced from its first
// call on: its script gets its line breakpoints before the test goes on. The
// tracer's hook leaves no global that Mocha's --check-leaks would see.
TEST_F(LiveReports, NodeTracesAModuleRequiredInsideATest)
{
    TempDir dir;
    const std::string project = dir.file("shop");
    const std::string file = project + "/spec/late_spec.js";
    const std::string helper = project + "/lib/late_helper.js";
    MakeDirs(project + "/spec");
    MakeDirs(project + "/lib");
    WriteBytes(project + "/shop.tpr", "<project/>\n");
    WriteBytes(helper, "module.exports = function twice(x, out) {\n"
                       "  const doubled = x * 2;\n"
                       "  out.value = doubled;\n"
                       "};\n");
    WriteBytes(file, "const assert = require('assert');\n"
                     "describe('Late', function () {\n"
                     "  it('doubles', function () {\n"
                     "    const twice = require('../lib/late_helper');\n"
                     "    const four = {};\n"
                     "    twice(2, four);\n"
                     "    assert.strictEqual(four.value, 4);\n"
                     "  });\n"
                     "});\n");
    int status = -1;
    const std::string output = RunMochaTraced(project, "--check-leaks", "spec/late_spec.js", status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output.find("Solvanta:"), std::string::npos) << output;
    CheckMessages(Recorded(), FrameworkNamed("Mocha"), project, file, {"doubles"}, output);
    // The test's lines and the helper's function's, in the order they ran
    // (the helper's own first line runs while it loads, traced or not).
    std::vector<std::string> traced = TracedLinesOf({file, helper});
    traced.erase(std::remove_if(traced.begin(), traced.end(),
                                [&](const std::string& t) { return t.rfind(helper + ":1:", 0) == 0; }),
                 traced.end());
    const std::vector<std::string> expected = {
        file + ":4:const twice = require('../lib/late_helper');", file + ":5:const four = {};",
        file + ":6:twice(2, four);", helper + ":2:const doubled = x * 2;", helper + ":3:out.value = doubled;",
        file + ":7:assert.strictEqual(four.value, 4);"};
    EXPECT_EQ(traced, expected) << Listing(Recorded());
}

// The tracer opens the connections of a line's messages while the line
// before it runs. A line that takes longer than the server keeps a silent
// connection (2 s) leaves them stale: the next line's messages go on fresh
// connections, none is lost, and none is left open after the run.
TEST_F(LiveReports, NodeLinesAfterALongLineAreAllTraced)
{
    TempDir dir;
    const std::string project = dir.file("shop");
    const std::string file = WriteShopSpec(dir, "slow_spec.js",
                                           "const assert = require('assert');\n"
                                           "describe('Slow', function () {\n"
                                           "  it('waits', function () {\n"
                                           "    let sum = 1;\n"
                                           "    Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 2500);\n"
                                           "    sum += 1;\n"
                                           "    assert.strictEqual(sum, 2);\n"
                                           "  });\n"
                                           "});\n");
    int status = -1;
    const std::string output = RunMochaTraced(project, "--timeout 10000", "spec/slow_spec.js", status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output.find("Solvanta:"), std::string::npos) << output;
    CheckMessages(Recorded(), FrameworkNamed("Mocha"), project, file, {"waits"}, output);
    const std::vector<std::string> expected = {
        file + ":4:let sum = 1;", file + ":5:Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 2500);",
        file + ":6:sum += 1;", file + ":7:assert.strictEqual(sum, 2);"};
    EXPECT_EQ(TracedLinesOf({file}), expected) << Listing(Recorded());
    EXPECT_TRUE(PumpEventsUntil([&] { return App().GetOpenTraceConnections() == 0; }, 5000))
        << App().GetOpenTraceConnections() << " trace connections left open";
}

INSTANTIATE_TEST_SUITE_P(Frameworks, RunnerReporting, ::testing::ValuesIn(kFrameworks),
                         [](const ::testing::TestParamInfo<Framework>& info) { return std::string(info.param.syntax); });
