// The test side of each framework reports to the IDE while the real runner
// runs: a project made by CreateNewProject gets a test file with a passing,
// a failing and a non-ASCII test (no browser), the runner runs the file and
// then one test case, and a loopback receiver records the messages in the
// order they arrive.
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

std::string RuntimeDir() { return ToUtf8(GetRuntimeFolder()); }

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

// A project of the framework with the check's test file in it.
void MakeProject(const TempDir& dir, const Framework& f)
{
    ASSERT_TRUE(CreateNewProject("Shop", dir.wfile("shop.tpr"), f.test, f.syntax, "http://127.0.0.1:9/", 1, false,
                                 false));
    WriteBytes(dir.file(f.file), f.source);
    const std::string syntax = f.syntax;
    if (syntax == "Cucumber") {
        WriteBytes(dir.file("features/step_definitions/report_steps.rb"), kCucumberSteps);
        WriteBytes(dir.file("features/support/hooks.rb"), "# no browser in these checks\n");
    }
    // The sample spec needs Selenium's package, which is not installed here.
    if (syntax == "Mocha")
        std::remove(dir.file("spec/new_spec.js").c_str());
    if (syntax == "Mocha" || syntax == "PlaywrightTest") {
        ASSERT_EQ(symlink((SourceDir() + "/../tools/node_modules").c_str(), dir.file("node_modules").c_str()), 0);
    }
}

// The command a tester types for one test case, without the IDE's report
// options.
std::string PlainCommand(const TempDir& dir, const Framework& f, const std::string& name, int line)
{
    const std::string file = dir.file(f.file);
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

// The runner's command for the file, or for the one test case named (at its
// line), as the executors build it.
std::string RunnerCommand(const TempDir& dir, const Framework& f, const std::string& name, int line)
{
    const std::string file = dir.file(f.file);
    const std::string syntax = f.syntax;
    const std::string result = dir.file("result.log");
    if (syntax == "RSpec")
        return "rspec --require " + Quote(RuntimeDir() + "/solvanta_rspec_formatter.rb") +
               " --format SolvantaRSpecFormatter --out " + Quote(result) + " " +
               Quote(name.empty() ? file : file + ":" + std::to_string(line));
    if (syntax == "Cucumber")
        return "cucumber --format SolvantaCucumberFormatter --out " + Quote(dir.path()) + " --format pretty --out " +
               Quote(result) + " " + Quote(file) + (name.empty() ? "" : " --lines " + std::to_string(line));
    if (syntax == "Pytest")
        return "pytest -p no:cacheprovider --junit-xml=" + Quote(result) + " " + Quote(file) +
               (name.empty() ? "" : " -k " + Quote(name));
    if (syntax == "Mocha")
        return "mocha " + Quote(file) + (name.empty() ? "" : " --fgrep " + Quote(name));
    return "npx --no playwright test " + Quote(file) + (name.empty() ? "" : " -g " + Quote(name));
}

struct RunEnvironment {
    bool inIde = true;
    int port = 0;
    std::string pauseDir;
};

std::string RunRunner(const TempDir& dir, const std::string& command, const RunEnvironment& env, int* rc)
{
    std::string vars = "PATH=" + Quote(ToolsBin() + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin")) +
                       " BROWSER_HEADLESS=true SOLVANTA_TRACE_EXECUTION=true";
    if (env.inIde)
        vars += " RUN_IN_SOLVANTA=true SOLVANTA_TRACE_PORT=" + std::to_string(env.port) +
                " SOLVANTA_RUNTIME_DIR=" + Quote(RuntimeDir()) + " SOLVANTA_RUNTIME_TMP_DIR=" + Quote(env.pauseDir) +
                " SOLVANTA_CUCUMBER_FORMATTER=" + Quote(RuntimeDir() + "/solvanta_cucumber_formatter.rb");
    return RunCommand("cd " + Quote(dir.path()) + " && env -u RUN_IN_SOLVANTA -u SOLVANTA_TRACE_PORT " + vars + " " +
                          command + " 2>&1",
                      rc);
}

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

} // namespace

TEST(RunnerReporting, EachFrameworkReportsItsTestsAsTheyRun)
{
    for (const Framework& f : kFrameworks) {
        SCOPED_TRACE(std::string(f.test) + "/" + f.syntax);
        TempDir dir;
        TempDir pauseDir;
        MakeProject(dir, f);
        const std::string file = dir.file(f.file);
        const std::set<std::string> names = ModelNames(f.syntax, file);
        ASSERT_EQ(names.size(), 3u);
        ASSERT_EQ(names.count(f.single), 1u) << [&] {
            std::string listed;
            for (const std::string& name : names)
                listed += "[" + name + "]";
            return listed;
        }();

        TraceReceiver receiver;
        const RunEnvironment env{true, receiver.port(), pauseDir.path()};
        int rc = 0;
        std::string out = RunRunner(dir, RunnerCommand(dir, f, "", -1), env, &rc);
        EXPECT_NE(rc, 0) << "a test failed:\n" << out;
        CheckMessages(receiver.messages(), f, dir.path(), file, names);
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

        // One test case, named as the model names it: the name arrives intact.
        receiver.clear();
        out = RunRunner(dir, RunnerCommand(dir, f, f.single, f.singleLine), env, &rc);
        EXPECT_EQ(rc, 0) << out;
        CheckMessages(receiver.messages(), f, dir.path(), file, {f.single});
        EXPECT_EQ(out.find("Solvanta:"), std::string::npos) << out;

        // Without the IDE: nothing listening, or run from the command line.
        receiver.clear();
        for (const bool inIde : {true, false}) {
            const RunEnvironment away{inIde, testsupport::UnusedLoopbackPort(), pauseDir.path()};
            const std::string command = inIde ? RunnerCommand(dir, f, f.single, f.singleLine)
                                              : PlainCommand(dir, f, f.single, f.singleLine);
            out = RunRunner(dir, command, away, &rc);
            EXPECT_EQ(rc, 0) << out;
            EXPECT_EQ(out.find("Solvanta"), std::string::npos) << out;
        }
        EXPECT_TRUE(receiver.messages().empty());
    }
}

// A pause file for the launched process (here the shell above the runner)
// holds the run at its next traced line until it is removed.
TEST(RunnerReporting, PauseFileHoldsTheRunUntilRemoved)
{
    const Framework& f = kFrameworks[2];  // pytest
    TempDir dir;
    TempDir pauseDir;
    MakeProject(dir, f);
    std::string pauseFile;
    std::chrono::steady_clock::time_point pausedAt;
    std::mutex mutex;
    std::string runnerPid;
    TraceReceiver receiver([&](const TraceMessage& m) {
        std::lock_guard<std::mutex> lock(mutex);
        if (m.type == "PID")
            runnerPid = m.payload;
        if (m.type == "TRACE" && pauseFile.empty() && !runnerPid.empty()) {
            // The parent of the runner: the process the IDE would have launched.
            const std::string stat = ReadBytes("/proc/" + runnerPid + "/stat");
            const std::string parent = stat.substr(stat.rfind(')') + 4);
            pauseFile = pauseDir.file(parent.substr(0, parent.find(' ')) + ".pause");
            WriteBytes(pauseFile, "");
            pausedAt = std::chrono::steady_clock::now();
        }
    });
    const RunEnvironment env{true, receiver.port(), pauseDir.path()};
    int rc = -1;
    std::thread run([&] { RunRunner(dir, RunnerCommand(dir, f, "test_adds_one", -1), env, &rc); });
    ASSERT_TRUE(receiver.waitFor("TRACE", std::chrono::seconds(120)));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(CountOf(receiver.messages(), "TESTPASS"), 0) << "the run went on while paused";
    {
        std::lock_guard<std::mutex> lock(mutex);
        ASSERT_FALSE(pauseFile.empty());
        std::remove(pauseFile.c_str());
    }
    run.join();
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(CountOf(receiver.messages(), "TESTPASS"), 1);
    EXPECT_EQ(receiver.messages().back().type, "CLOSE");
}
