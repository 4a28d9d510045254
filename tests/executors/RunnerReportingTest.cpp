// The test side of each framework reports to the IDE while the real runner
// runs: a project made by CreateNewProject gets a test file with a passing,
// a failing and a non-ASCII test (no browser), ExecuteTest runs the file and
// then one test case, and a loopback receiver in place of the IDE's trace
// server records the messages in the order they arrive.
#include "executors/RunFixture.h"
#include "executors/TestExecutor.h"
#include "helpers/Folders.h"
#include "helpers/IOUtils.h"
#include "helpers/TestCaseFinders.h"
#include "helpers/Utf8.h"
#include "models/CucumberFile.h"
#include "models/MochaFile.h"
#include "models/ProjectTemplates.h"
#include "models/PytestFile.h"
#include "models/RSpecFile.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"
#include "support/TraceReceiver.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using testsupport::MakeDirs;
using testsupport::ReadBytes;
using testsupport::RunCommand;
using testsupport::SourceDir;
using testsupport::TempDir;
using testsupport::TraceMessage;
using testsupport::TraceReceiver;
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
    bool sendsStart;
    enum { kProjectLines, kDeclarations, kNone } traces;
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
     "pr\xC3\xBC" "ft \xC3\x9Cmlaute \xE2\x9C\x93", 14, true, Framework::kProjectLines},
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
     "pr\xC3\xBC" "ft \xC3\x9Cmlaute \xE2\x9C\x93", 11, true, Framework::kProjectLines},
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
     "test_in_a_named_file", 13, true, Framework::kProjectLines},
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
     "pr\xC3\xBC" "ft \xC3\x9Cmlaute \xE2\x9C\x93", 10, true, Framework::kNone},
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
     "pr\xC3\xBC" "ft \xC3\x9Cmlaute \xE2\x9C\x93", 10, false, Framework::kDeclarations},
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

class RunnerReporting : public testsupport::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        // The private resources folder gets the templates and the rest of
        // the runtime scripts; pause files go to its runtime "tmp".
        const std::string resources = SourceDir() + "/../resources";
        ASSERT_EQ(symlink((resources + "/templates").c_str(), m_dir.file("resources/templates").c_str()), 0);
        for (const char* script : {"solvanta_trace.rb", "solvanta_pytest.py", "solvanta_trace.js", "solvanta_mocha.js",
                                   "solvanta_playwright.js"})
            ASSERT_EQ(symlink((resources + "/runtime/" + script).c_str(),
                              m_dir.file(std::string("resources/runtime/") + script).c_str()),
                      0);
        MakeDirs(ToUtf8(GetRuntimeTmpFolder()));
    }

    // A project of the framework with the check's test file in it.
    void MakeProject(const Framework& f)
    {
        ASSERT_TRUE(CreateNewProject("Shop", FromUtf8(ProjectDir() + "/shop.tpr"), f.test, f.syntax,
                                     "http://127.0.0.1:9/", 1, false, false));
        WriteBytes(File(f), f.source);
        const std::string syntax = f.syntax;
        if (syntax == "Cucumber") {
            WriteBytes(ProjectDir() + "/features/step_definitions/report_steps.rb", kCucumberSteps);
            WriteBytes(ProjectDir() + "/features/support/hooks.rb", "# no browser in these checks\n");
        }
        // The sample spec needs Selenium's package, which is not installed here.
        if (syntax == "Mocha")
            std::remove((ProjectDir() + "/spec/new_spec.js").c_str());
        if (syntax == "Mocha" || syntax == "PlaywrightTest") {
            ASSERT_EQ(symlink((SourceDir() + "/../tools/node_modules").c_str(), (ProjectDir() + "/node_modules").c_str()),
                      0);
        }
    }

    std::string File(const Framework& f) const { return ProjectDir() + "/" + f.file; }

    // The environment the main window gives a run, reporting to `port`.
    void UseIde(int port)
    {
        const wxString path = FromUtf8(ToolsBin() + ":/usr/bin:/bin");
        m_owner.testExecutionPath = path;
        m_owner.config.browserHeadless = true;
        auto& vars = m_owner.env.env;
        vars["PATH"] = path;
        vars.erase("STUB_RECORD");
        vars["npm_config_update_notifier"] = "false";
        vars["RUN_IN_SOLVANTA"] = "true";
        vars["SOLVANTA_TRACE_EXECUTION"] = "true";
        vars["SOLVANTA_TRACE_PORT"] = wxString::Format("%d", port);
        vars["SOLVANTA_RUNTIME_DIR"] = GetRuntimeFolder();
        vars["BROWSER_HEADLESS"] = "true";
    }

    // Runs the file (empty name) or one test case through ExecuteTest to the
    // runner's end; its output, and its exit status in *status.
    std::string RunToEnd(const Framework& f, const std::string& name, int line, int* status)
    {
        testing::internal::CaptureStdout();
        TestExecution* run = ExecutorOf(f).ExecuteTest(&m_owner, FromUtf8(File(f)), FromUtf8(name), line);
        m_pid = run ? run->m_processId : 0;
        const bool ended = WaitForEnd(run, 300000);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(ended);
        if (!ended)
            return std::string();
        *status = run->m_process->GetExitStatus();
        return run->m_process->GetOutputBytes() + run->m_process->GetErrorBytes();
    }

    void Check(const Framework& f);

    std::atomic<int64_t> m_pid{0};
};

struct Reference {
    std::string file;
    std::string name;
};

Reference ParseReference(const TraceMessage& m)
{
    // Non-ASCII names travel as \u escapes: the payload itself is ASCII.
    for (unsigned char c : m.payload) {
        EXPECT_LT(c, 0x80u) << m.type << " " << m.payload;
    }
    const nlohmann::json json = nlohmann::json::parse(m.payload);
    return {json.at("file_path").get<std::string>(), json.at("test_case").get<std::string>()};
}

std::string Types(const std::vector<TraceMessage>& messages)
{
    std::string text;
    for (const TraceMessage& m : messages)
        text += m.type + " " + m.payload.substr(0, 120) + "\n";
    return text;
}

// Checks one run's messages against the tests that were to run.
void CheckMessages(const std::vector<TraceMessage>& messages, const Framework& f, const std::string& projectDir,
                   const std::string& file, const std::set<std::string>& expected)
{
    SCOPED_TRACE(Types(messages));
    ASSERT_FALSE(messages.empty());
    size_t next = 0;
    if (f.sendsStart) {
        ASSERT_EQ(messages[0].type, "START");
        EXPECT_EQ(nlohmann::json::parse(messages[0].payload).at("test_case_count").get<size_t>(), expected.size());
    }
    EXPECT_EQ(messages.back().type, "CLOSE");
    EXPECT_EQ(messages.back().payload, "{}");

    std::map<std::string, std::string> outcome;  // name -> TESTPASS / TESTFAIL
    std::set<std::string> running;
    std::set<std::string> started;
    std::string lastOutput;
    for (; next < messages.size(); ++next) {
        const TraceMessage& m = messages[next];
        if (m.type == "START") {
            EXPECT_EQ(next, 0u) << "START comes first";
        }
        if (m.type == "CLOSE") {
            EXPECT_EQ(next, messages.size() - 1) << "CLOSE comes last";
        }
        if (m.type == "PID") {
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
            lastOutput += m.payload + "\n";
        if (m.type == "TRACE") {
            ASSERT_EQ(f.traces == Framework::kNone, false) << "no TRACE expected";
            const std::string path = m.payload.substr(0, m.payload.find(':'));
            EXPECT_EQ(path.rfind(projectDir + "/", 0), 0u) << "traced outside the project: " << m.payload;
        }
    }
    EXPECT_EQ(started, expected);
    EXPECT_TRUE(running.empty());
    for (const std::string& name : expected) {
        const bool failing = name.find("fails_on_purpose") != std::string::npos || name == kFailing;
        EXPECT_EQ(outcome[name], failing ? "TESTFAIL" : "TESTPASS") << name;
        if (failing) {
            EXPECT_NE(lastOutput.find(name + ": "), std::string::npos) << lastOutput;
        }
    }
}

int CountOf(const std::vector<TraceMessage>& messages, const std::string& type)
{
    int n = 0;
    for (const TraceMessage& m : messages)
        n += m.type == type;
    return n;
}

// One framework: the file run, a run of one test case, and two runs without
// the IDE (nothing listening; run from the command line).
void RunnerReporting::Check(const Framework& f)
{
    MakeProject(f);
    const std::string file = File(f);
    const std::set<std::string> names = ModelNames(f.syntax, file);
    ASSERT_EQ(names.size(), 3u);
    ASSERT_EQ(names.count(f.single), 1u);

    TraceReceiver receiver;
    UseIde(receiver.port());
    int status = 0;
    std::string out = RunToEnd(f, "", -1, &status);
    EXPECT_NE(status, 0) << "a test failed:\n" << out;
    CheckMessages(receiver.messages(), f, ProjectDir(), file, names);
    if (f.traces != Framework::kNone) {
        EXPECT_GT(CountOf(receiver.messages(), "TRACE"), 0);
    }
    if (f.traces == Framework::kDeclarations) {
        // Playwright Test traces each test's declaration line.
        const std::string at = file + ":" + std::to_string(f.singleLine) + ":";
        bool seen = false;
        for (const TraceMessage& m : receiver.messages())
            seen = seen || (m.type == "TRACE" && m.payload.rfind(at, 0) == 0);
        EXPECT_TRUE(seen) << at;
    }

    // One test case, named as the IDE names it: the name arrives intact.
    receiver.clear();
    out = RunToEnd(f, f.single, f.singleLine, &status);
    EXPECT_EQ(status, 0) << out;
    CheckMessages(receiver.messages(), f, ProjectDir(), file, {f.single});
    EXPECT_EQ(out.find("Solvanta:"), std::string::npos) << out;

    // Nothing listening: the run passes and the sender says nothing.
    receiver.clear();
    UseIde(testsupport::UnusedLoopbackPort());
    out = RunToEnd(f, f.single, f.singleLine, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("Solvanta:"), std::string::npos) << out;

    // From the command line, outside the IDE.
    out = RunCommand("cd " + Quote(ProjectDir()) + " && env -u RUN_IN_SOLVANTA -u SOLVANTA_TRACE_PORT PATH=" +
                         Quote(ToolsBin() + ":/usr/bin:/bin") + " " + PlainCommand(file, f, f.single, f.singleLine) +
                         " 2>&1",
                     &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("Solvanta:"), std::string::npos) << out;
    EXPECT_TRUE(receiver.messages().empty());
}

} // namespace

TEST_F(RunnerReporting, RSpec) { Check(kFrameworks[0]); }
TEST_F(RunnerReporting, Cucumber) { Check(kFrameworks[1]); }
TEST_F(RunnerReporting, Pytest) { Check(kFrameworks[2]); }
TEST_F(RunnerReporting, Mocha) { Check(kFrameworks[3]); }
TEST_F(RunnerReporting, PlaywrightTest) { Check(kFrameworks[4]); }

// A pause file for the launched process holds the run at its next traced
// line until it is removed.
TEST_F(RunnerReporting, PauseFileHoldsTheRunUntilRemoved)
{
    const Framework& f = kFrameworks[2];  // pytest
    MakeProject(f);
    std::mutex mutex;
    std::string pauseFile;
    TraceReceiver receiver([&](const TraceMessage& m) {
        if (m.type != "TRACE")
            return;
        std::lock_guard<std::mutex> lock(mutex);
        if (!pauseFile.empty())
            return;
        // As the IDE does at a pausepoint: named by the launched process.
        for (int i = 0; i < 500 && m_pid == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pauseFile = ToUtf8(GetRuntimeTmpFolder()) + "/" + std::to_string(m_pid) + ".pause";
        WriteBytes(pauseFile, "");
    });
    UseIde(receiver.port());
    int passesWhilePaused = -1;
    std::thread resume([&] {
        if (!receiver.waitFor("TRACE", std::chrono::seconds(300)))
            return;
        std::this_thread::sleep_for(std::chrono::seconds(2));
        passesWhilePaused = CountOf(receiver.messages(), "TESTPASS");
        std::lock_guard<std::mutex> lock(mutex);
        std::remove(pauseFile.c_str());
    });
    int status = -1;
    const std::string out = RunToEnd(f, "test_adds_one", -1, &status);
    resume.join();
    EXPECT_EQ(passesWhilePaused, 0) << "the run went on while paused";
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(CountOf(receiver.messages(), "TESTPASS"), 1);
    EXPECT_EQ(receiver.messages().back().type, "CLOSE");
}
