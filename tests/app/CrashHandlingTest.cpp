// Exceptions that escape an event handler into the real main loop.
#include "SolvantaApp.h"
#include "helpers/app/CrashLog.h"
#include "support/ModalBoxRecorder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <fcntl.h>
#include <unistd.h>

#include <iostream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace {

SolvantaApp& App()
{
    return *static_cast<SolvantaApp*>(wxApp::GetInstance());
}

// Standard output and standard error (the file descriptor: the stack
// printer writes to the C stream) for the life of the object.
class OutputCapture {
public:
    OutputCapture() : m_oldOut(std::cout.rdbuf(m_out.rdbuf()))
    {
        // Text buffered before the capture still belongs to the real standard error; without the
        // flush it would land in the file.
        std::fflush(stderr);
        m_savedErr = dup(2);
        const int fd = open(m_dir.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Descriptor 2 now refers to the file, so fd can be closed; m_savedErr keeps the original
        // for Restore.
        dup2(fd, 2);
        close(fd);
    }
    ~OutputCapture() { Restore(); }
    // May be called early by a test and again by the destructor: the saved descriptor becomes -1
    // and the second call does nothing.
    void Restore()
    {
        if (m_savedErr < 0)
            return;
        std::cout.rdbuf(m_oldOut);
        std::fflush(stderr);
        dup2(m_savedErr, 2);
        close(m_savedErr);
        m_savedErr = -1;
    }
    std::string out() const { return m_out.str(); }
    std::string err()
    {
        std::fflush(stderr);
        return testsupport::ReadBytes(m_dir.file("stderr"));
    }

private:
    testsupport::TempDir m_dir;
    std::ostringstream m_out;
    std::streambuf* m_oldOut;
    int m_savedErr = -1;
};

// Fires its steps one after another from timer events of the main loop, as
// a menu or socket handler would run.
class Handler : public wxEvtHandler {
public:
    explicit Handler(std::vector<std::function<void()>> steps) : m_steps(std::move(steps)), m_timer(this)
    {
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            // The index moves on and the next timer starts before the step runs, because a step
            // may throw. With two steps, the first tick has step 0 and m_next 1, so the timer is
            // set again; the second has step 1 and m_next 2, so it is not.
            const size_t step = m_next++;
            if (m_next < m_steps.size())
                m_timer.StartOnce(10);
            m_steps[step]();
        });
        m_timer.StartOnce(10);
    }
    size_t stepsRun() const { return m_next; }

private:
    std::vector<std::function<void()>> m_steps;
    size_t m_next = 0;
    wxTimer m_timer;
};

void ExitLoop()
{
    // GetActive gives the running loop and is null outside one, so this may be called only from
    // within a step.
    wxEventLoopBase::GetActive()->Exit();
}

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    // The search resumes one character after each hit, so overlapping matches count: "aa" is found
    // twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(CrashHandling, StandardExceptionIsLoggedShownAndEndsTheLoop)
{
    const std::string crashLog = GetCrashLogFilePath().ToStdString();
    const std::string crashTrace = GetCrashTraceFilePath().ToStdString();
    // Files left by an earlier run would upset the counts below.
    unlink(crashLog.c_str());
    unlink(crashTrace.c_str());
    testsupport::ModalBoxRecorder boxes;

    // Two rounds tell appending from overwriting: the crash log must hold one block per round, the
    // trace file just the latest trace. The recorder lives outside the loop, so its boxes add up
    // too.
    for (int round = 1; round <= 2; ++round) {
        OutputCapture capture;
        bool after = false;
        // The second step must not run. It is there so that the loop still ends, and the test
        // fails instead of hanging, if the exception does not stop it.
        Handler handler({[] { throw std::runtime_error("boom"); }, [&] { after = true; ExitLoop(); }});
        wxTheApp->MainLoop();
        capture.Restore();

        EXPECT_EQ(handler.stepsRun(), 1u) << "the loop ended with the exception";
        EXPECT_FALSE(after);
        EXPECT_NE(capture.out().find("Crash Log file: " + crashTrace + "\n"), std::string::npos) << capture.out();
        ASSERT_EQ(boxes.boxes().size(), size_t(round));
        EXPECT_EQ(boxes.boxes().back().message, "boom");
        EXPECT_EQ(boxes.boxes().back().caption, "Unexpected Error");
        EXPECT_TRUE(boxes.boxes().back().style & wxICON_ERROR);

        const std::string log = testsupport::ReadBytes(crashLog);
        // One log block: the time in braces on its own line, the message, then an empty line.
        const std::regex block(R"(\{\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\}\nboom\n\n)");
        EXPECT_EQ(std::distance(std::sregex_iterator(log.begin(), log.end(), block), std::sregex_iterator()), round)
            << log;
        const std::string trace = testsupport::ReadBytes(crashTrace);
        // Searching backwards from position 0 can match only there, so this means the file begins
        // with the heading.
        EXPECT_EQ(trace.rfind("stack trace:\n", 0), 0u) << trace;
        EXPECT_EQ(Count(trace, "stack trace:"), 1) << "only the last trace is kept";
        EXPECT_NE(trace.find("SolvantaApp::OnExceptionInMainLoop()"), std::string::npos) << trace;
    }
}

TEST(CrashHandling, JsonParseErrorPrintsAStackTraceAndTheLoopGoesOn)
{
    const std::string crashLog = GetCrashLogFilePath().ToStdString();
    // Kept for the last check: this kind of error must leave the crash log unchanged.
    const std::string before = testsupport::ReadBytes(crashLog);
    testsupport::ModalBoxRecorder boxes;
    OutputCapture capture;
    bool after = false;
    // The text stops where a value is due, so parse throws. The second step runs only if the loop
    // survives that.
    Handler handler({[] { (void)nlohmann::json::parse("{\"test_case_count\": "); },
                     [&] { after = true; ExitLoop(); }});
    wxTheApp->MainLoop();
    const std::string err = capture.err();
    capture.Restore();

    EXPECT_TRUE(after) << "the loop went on after the exception";
    EXPECT_EQ(handler.stepsRun(), 2u);
    EXPECT_NE(err.find("stack trace:\n"), std::string::npos) << err;
    EXPECT_NE(err.find("SolvantaApp::OnExceptionInMainLoop()"), std::string::npos) << err;
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(testsupport::ReadBytes(crashLog), before);
}
