#pragma once
// A place to start test runs in: a private resources folder (its runtime
// folder links the shipped formatter scripts, so pid files stay out of the
// source tree), a project folder whose name holds a blank, stub runners that
// record what they were given, a fresh results database and a console event
// loop that delivers the runners' ends.
#include "executors/ExecutionProcess.h"
#include "executors/ResultsDatabase.h"
#include "executors/TestExecution.h"
#include "helpers/text/Utf8.h"
#include "support/ConsoleEventPump.h"
#include "support/EnvVarOverride.h"
#include "support/FakeMainFrame.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// What a stub runner saw.
struct StubRecord {
    std::string program;
    std::vector<std::string> args;
    std::string cwd;
    std::map<std::string, std::string> env;
};

class RunFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string runtime = m_dir.file("resources/runtime");
        MakeDirs(runtime);
        for (const char* script : {"solvanta_rspec_formatter.rb", "solvanta_cucumber_formatter.rb"}) {
            const std::string source = SourceDir() + "/../resources/runtime/" + script;
            ASSERT_EQ(symlink(source.c_str(), (runtime + "/" + script).c_str()), 0);
        }
        m_resources = std::make_unique<EnvVarOverride>("SOLVANTA_RESOURCES_DIR", m_dir.wfile("resources"));
        MakeDirs(m_dir.file("bin"));
        MakeDirs(m_dir.file("home"));
        MakeDirs(ProjectDir());
        for (const char* name : {"rspec", "cucumber", "pytest", "mocha", "npx"})
            WriteStub(name,
                      "r=\"$STUB_RECORD\"\n"
                      "printf '%s' \"$0\" > \"$r.prog\"\n"
                      "printf '%s\\0' \"$@\" > \"$r.args\"\n"
                      "pwd > \"$r.cwd\"\n"
                      "cat /proc/$$/environ > \"$r.env\"\n");
        ResetEnvironment();
        CreateResultsDatabase();
    }

    // The shared environment as the main window would hold it before a run.
    void ResetEnvironment()
    {
        m_owner.env = wxExecuteEnv();
        m_owner.env.env["PATH"] = Bin() + ":/usr/bin:/bin";
        m_owner.env.env["HOME"] = m_dir.wfile("home");
        m_owner.env.env["STUB_RECORD"] = m_dir.wfile("record");
        m_owner.testExecutionPath = Bin() + ":/usr/bin:/bin";
    }

    void WriteStub(const std::string& name, const std::string& body)
    {
        const std::string path = m_dir.file("bin/" + name);
        WriteBytes(path, "#!/bin/sh\n" + body);
        chmod(path.c_str(), 0700);
    }

    wxString Bin() const { return m_dir.wfile("bin"); }
    std::string ProjectDir() const { return m_dir.file("my project"); }

    // The records of the runs the test started are freed when it ends, once
    // their runners have ended.
    void TearDown() override
    {
        for (std::unique_ptr<TestExecution>& run : m_runs) {
            WaitForEnd(run.get(), 20000);
            ReleaseRunRecord(std::move(run));
        }
        m_runs.clear();
        // Their processes go at the next idle time.
        if (wxTheApp)
            wxTheApp->ProcessIdle();
    }

    // Keeps the record of a run the test started (null passes through).
    TestExecution* Keep(TestExecution* run)
    {
        if (run)
            m_runs.emplace_back(run);
        return run;
    }

    // Waits for the run's end; false when it did not end in time.
    bool WaitForEnd(TestExecution* run, int timeoutMs = 60000)
    {
        return run && run->m_process &&
               m_loop.RunUntil([&] { return run->m_process->HasEnded(); }, timeoutMs);
    }

    StubRecord ReadStubRecord() const
    {
        StubRecord r;
        r.program = ReadBytes(m_dir.file("record.prog"));
        std::string cwd = ReadBytes(m_dir.file("record.cwd"));
        if (!cwd.empty() && cwd.back() == '\n')
            cwd.pop_back();
        r.cwd = cwd;
        r.args = SplitNul(ReadBytes(m_dir.file("record.args")));
        for (const std::string& entry : SplitNul(ReadBytes(m_dir.file("record.env")))) {
            const size_t eq = entry.find('=');
            if (eq != std::string::npos)
                r.env[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        return r;
    }

    static std::vector<std::string> SplitNul(const std::string& bytes)
    {
        std::vector<std::string> parts;
        size_t start = 0;
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\0') {
                parts.push_back(bytes.substr(start, i - start));
                start = i + 1;
            }
        }
        return parts;
    }

    TempDir m_dir;
    std::unique_ptr<EnvVarOverride> m_resources;
    ConsoleEventLoop m_loop;
    FakeMainFrame m_owner;
    std::vector<std::unique_ptr<TestExecution>> m_runs;
};

} // namespace testsupport
