// Line tracing of a Node test against the Ruby one: a Mocha test whose body
// runs a 3-line loop 1,000 times, each line traced through the program's own
// trace server (TRACE and the CHECK_BREAKPOINT round trip, handed to the main
// window), then the same loop in an RSpec example traced by the Ruby sender,
// in the same run. Each runner runs once untimed first (caches, compilation).
//
// Last line: ratio_to_ruby=X (Node's traced time over Ruby's; target: 2 or less)
#include "MainFrame.h"
#include "SolvantaApp.h"
#include "support/ResourceMirror.h"

#include <wx/app.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// Starts the program as a wx app with a message-counting main window, then runs mocha and rspec as
// child processes from a second thread, which leaves the GUI thread free to serve them. main
// writes the test project and enters wxEntry; OnInit brings up the app, the window and the runner
// thread in that order; Run times the commands, stores the result and queues the shutdown; OnExit
// joins the thread. The window's counter and g_result cross threads, so both are atomic.
constexpr int kLoops = 1000;
// Starts as failure, so an exit before Run has judged the timed runs still gives a non-zero
// status.
std::atomic<int> g_result{1};

void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Makes one shell word: inside single quotes only the quote itself is special, so it is closed,
// escaped and reopened. For example it's becomes 'it'\''s', and an empty string becomes ''.
std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The project: a project file, the Mocha spec and the RSpec spec.
void WriteProject(const std::string& dir)
{
    // mkdir makes one level at a time, so the parent of dir must exist and dir comes before its
    // spec folder.
    mkdir(dir.c_str(), 0700);
    mkdir((dir + "/spec").c_str(), 0700);
    Write(dir + "/loop.tpr", "<project/>\n");
    const std::string count = std::to_string(kLoops);
    // The timeout of 0 turns Mocha's time limit off, since tracing slows the loop. Each turn adds
    // 2i and takes i away, so 1,000 turns leave 499,500 and the assertion holds.
    Write(dir + "/spec/loop_spec.js", "const assert = require('assert');\n"
                                      "\n"
                                      "describe('loop', function () {\n"
                                      "  this.timeout(0);\n"
                                      "  it('adds', function () {\n"
                                      "    let total = 0;\n"
                                      "    for (let i = 0; i < " + count + "; i++) {\n"
                                      "      const twice = i * 2;\n"
                                      "      total += twice;\n"
                                      "      total -= i;\n"
                                      "    }\n"
                                      "    assert.ok(total > 0);\n"
                                      "  });\n"
                                      "});\n");
    Write(dir + "/spec/loop_spec.rb", "describe 'loop' do\n"
                                      "  it 'adds' do\n"
                                      "    total = 0\n"
                                      "    " + count + ".times do |i|\n"
                                      "      twice = i * 2\n"
                                      "      total += twice\n"
                                      "      total -= i\n"
                                      "    end\n"
                                      "    expect(total).to be > 0\n"
                                      "  end\n"
                                      "end\n");
}

class CountingFrame : public MainFrame {
public:
    CountingFrame() : MainFrame("node trace benchmark") {}
    // The base class handles the message first, so a line counts only once the real window code
    // has dealt with it.
    void OnExecutionMessage(const wxString& type, const wxString& payload) override
    {
        MainFrame::OnExecutionMessage(type, payload);
        if (type == "TRACE")
            ++traced;
    }
    std::atomic<int> traced{0};
};

class BenchApp : public SolvantaApp {
public:
    BenchApp(std::string project, std::string tools) : m_project(std::move(project)), m_tools(std::move(tools)) {}

    bool OnInit() override
    {
        // Only std::cout is diverted; the results go through printf and still reach stdout.
        m_oldOut = std::cout.rdbuf(m_discard.rdbuf());
        if (!SolvantaApp::OnInit())
            return false;
        m_frame = new CountingFrame;
        SetMainFrame(m_frame);
        m_frame->SetTraceSocketPort(GetTracePort());
        const int port = GetTracePort();
        // The thread starts last because Time reads m_frame and the commands need the port, which
        // is taken after the base OnInit.
        m_runner = std::thread([this, port] { Run(port); });
        return true;
    }

    int OnExit() override
    {
        // Join before the base class shuts down: Run uses members of this object, and destroying a
        // std::thread that is still joinable ends the process.
        if (m_runner.joinable())
            m_runner.join();
        std::cout.rdbuf(m_oldOut);
        return SolvantaApp::OnExit();
    }

private:
    // Seconds the command took and the lines the window got; -1 when it failed.
    double Time(const std::string& command, int& traced)
    {
        // The counter is never reset, so each run's lines are the difference between two readings.
        // std::system blocks this thread until the child ends, which is why it must not run on the
        // GUI thread.
        const int before = m_frame->traced;
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        traced = m_frame->traced - before;
        if (status != 0) {
            std::fprintf(stderr, "failed (%d): %s\n", status, command.c_str());
            return -1;
        }
        return seconds;
    }

    void Run(int port)
    {
        // SOLVANTA_RESOURCES_DIR must be set by now, as its value goes straight into a
        // std::string.
        const std::string runtime = std::string(wxGetenv("SOLVANTA_RESOURCES_DIR")) + "/runtime";
        // Both runners share this prefix. PATH is replaced, not extended, so mocha is looked up in
        // the tools folder first and then in the system folders.
        const std::string env = "cd " + Quote(m_project) + " && env RUN_IN_SOLVANTA=true SOLVANTA_TRACE_EXECUTION=true " +
                                "SOLVANTA_TRACE_PORT=" + std::to_string(port) +
                                " SOLVANTA_RUNTIME_DIR=" + Quote(runtime) + " PATH=" + Quote(m_tools + ":/usr/bin:/bin");
        const std::string node = env + " mocha --require " + Quote(runtime + "/solvanta_mocha.js") +
                                 " spec/loop_spec.js >/dev/null 2>&1";
        const std::string ruby = env + " rspec --require " + Quote(runtime + "/solvanta_rspec_formatter.rb") +
                                 " --format SolvantaRSpecFormatter --out /dev/null spec/loop_spec.rb >/dev/null 2>&1";
        int nodeLines = 0, rubyLines = 0;
        Time(node, nodeLines);
        Time(ruby, rubyLines);
        // The timed runs overwrite the counts of the two warm-up runs, whose times are dropped.
        const double nodeSeconds = Time(node, nodeLines);
        const double rubySeconds = Time(ruby, rubyLines);
        std::printf("mocha: %d traced lines in %.2f s\n", nodeLines, nodeSeconds);
        std::printf("rspec: %d traced lines in %.2f s\n", rubyLines, rubySeconds);
        // The -1 of a failed command fails the > 0 tests. Three body lines times 1,000 turns give
        // the floor of 3,000 traced lines; other lines of the test may come on top. At 3.0 s
        // against 2.0 s the ratio prints as 1.50, and a bad run prints 0.00.
        const bool ok = nodeSeconds > 0 && rubySeconds > 0 && nodeLines >= 3 * kLoops && rubyLines >= 3 * kLoops;
        if (!ok)
            std::printf("a run failed or traced too few lines\n");
        std::printf("ratio_to_ruby=%.2f\n", ok ? nodeSeconds / rubySeconds : 0.0);
        std::fflush(stdout);
        g_result = ok ? 0 : 1;
        // Windows may be touched only on the GUI thread, so the closing is queued there.
        // Close(true) does not let a window veto it.
        CallAfter([] {
            for (wxWindow* window : wxTopLevelWindows)
                window->Close(true);
            wxTheApp->ExitMainLoop();
        });
    }

    std::string m_project;
    std::string m_tools;
    // Must outlive the diversion of std::cout, so OnExit puts m_oldOut back while this object
    // still exists.
    std::ostringstream m_discard;
    std::streambuf* m_oldOut = nullptr;
    CountingFrame* m_frame = nullptr;
    std::thread m_runner;
};

} // namespace

int main(int argc, char** argv)
{
    // readlink adds no terminating zero; the zeroed array and the one byte held back supply it.
    char self[PATH_MAX] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return 1;
    const std::string home = testsupport::PrepareBenchHome("node-trace-bench", self);
    if (home.empty())
        return 1;
    // The runners installed into the source tree's tools folder.
    char shipped[PATH_MAX] = {};
    // Goes from the executable's folder to its sibling share folder: /b/bin/x gives
    // /b/bin/../share/solvanta. realpath then resolves links and fails if the folder is absent.
    const std::string resources = std::string(self).substr(0, std::string(self).rfind('/')) + "/../share/solvanta";
    if (!realpath(resources.c_str(), shipped))
        return 1;
    const std::string tools = std::string(shipped) + "/../tools/node_modules/.bin";
    const std::string project = home + "/project";
    WriteProject(project);

    // Set before wxEntry so that wx uses this object instead of creating an app; wx deletes it at
    // cleanup.
    wxApp::SetInstance(new BenchApp(project, tools));
    int wxArgc = 1;
    wxEntry(wxArgc, argv);
    // Runs after wxEntry has returned, when the runner thread is joined and its commands no longer
    // use the folder.
    std::system(("rm -rf " + Quote(home)).c_str());
    return g_result;
}
