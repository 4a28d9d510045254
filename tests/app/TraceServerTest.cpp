// The trace server in the real event loop: loopback clients on worker
// threads send messages the way running tests do, and a main window that
// records what reaches it stands in for the message handling.
#include "MainFrame.h"
#include "SolvantaApp.h"
#include "executors/TracePortFile.h"
#include "executors/TraceWire.h"
#include "helpers/app/CrashLog.h"
#include "helpers/files/Folders.h"
#include "helpers/text/Utf8.h"
#include "support/EnvVarOverride.h"
#include "support/GuiTestSupport.h"
#include "support/ResidentMemory.h"
#include "support/LogCapture.h"
#include "support/LoopbackPorts.h"
#include "support/ModalBoxRecorder.h"
#include "support/RecordingMainFrame.h"
#include "support/TestSupport.h"
#include "support/TraceClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <poll.h>
#include <wx/filename.h>
#include <wx/socket.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <random>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

using testsupport::ResidentKiB;
using testsupport::SendTrace;
using testsupport::TraceAnswer;

using testsupport::RecordingFrame;

namespace {

SolvantaApp& App()
{
    return *static_cast<SolvantaApp*>(wxApp::GetInstance());
}

using Clock = std::chrono::steady_clock;

// Runs blocking client work on a thread while the GUI thread runs events.
template <typename Work>
auto OnThread(Work work, int timeoutMs = 30000) -> decltype(work())
{
    auto future = std::async(std::launch::async, work);
    EXPECT_TRUE(testsupport::PumpEventsUntil(
        [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, timeoutMs));
    return future.get(); // the clients' reads give up on their own
}

TraceAnswer Send(const std::string& bytes)
{
    const int port = App().GetTracePort();
    return OnThread([port, bytes] { return SendTrace(port, bytes); });
}

std::string Frame(std::initializer_list<wxUint32> units)
{
    std::string body;
    auto unit = [&body](wxUint32 u) {
        for (int i = 0; i < 4; ++i)
            body.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
    };
    for (wxUint32 u : units)
        unit(u);
    unit(0);
    const wxUint32 length = static_cast<wxUint32>(body.size());
    std::string frame("\xAD\xDE\xED\xFE", 4);
    for (int i = 0; i < 4; ++i)
        frame.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
    return frame + body + std::string("\xED\xFE\xAD\xDE\0\0\0\0", 8);
}

// What keeping 1 MiB of a 64 MiB stream may cost in resident memory. Under
// AddressSanitizer every freed block first waits in its quarantine and every
// allocation carries its redzones, so the bound allows for that.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kFloodResidentKiB = 160 * 1024;
#else
constexpr long kFloodResidentKiB = 40 * 1024;
#endif
// The longest the window may go without handling its timer while hostile
// peers come and go; sanitized code handles the 64 MiB flood several times
// slower.
constexpr double kLongestTickGapSeconds = testsupport::kSanitizerSlowdown > 1.0 ? 3.0 : 1.0;
// How many of the window's 50 ms ticks must come meanwhile, with the same
// slack for sanitized code (each turn of its loop is that much slower).
constexpr int kLeastTicks = testsupport::kSanitizerSlowdown > 1.0 ? 100 / 3 : 100;

using testsupport::CanBindPort;
using testsupport::PortHolder;

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// What the log file got since the last main window was made.
std::string LogSinceLaunch()
{
    const std::string log = testsupport::ReadBytes(ToUtf8(GetLogFilePath()));
    const size_t launched = log.rfind("[INFO] Solvanta launched!");
    return launched == std::string::npos ? std::string() : log.substr(launched);
}

class TraceSocketServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new RecordingFrame;
        App().SetMainFrame(m_frame);
        testing::internal::CaptureStdout();
        // The test binary's own ports: other programs may hold the product's range.
        const bool started = App().StartTraceServer();
        m_startOutput = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(started) << m_startOutput;
    }

    void TearDown() override
    {
        App().CloseTraceServer();
        App().SetMainFrame(nullptr);
        m_frame->Destroy();
        testsupport::PumpEvents(20);
    }

    RecordingFrame* m_frame = nullptr;
    testsupport::TempDir m_home;
    testsupport::EnvVarOverride m_xdg{"XDG_CONFIG_HOME", m_home.wpath()};
    std::string m_startOutput;
};

} // namespace

TEST_F(TraceSocketServer, WireTable)
{
    using Message = std::pair<wxString, wxString>;
    struct Case {
        std::string sent;
        std::string reply;             // bytes answered before the close
        std::vector<Message> received; // what the main window got
        bool empty = false;            // "!!! Socket Read Empty" printed
    } cases[] = {
        {"TRACE|a.rb:12:click", "", {{"TRACE", "a.rb:12:click"}}},
        {"DEBUG|x", std::string("\xAD\xDE\xED\xFE\x08\0\0\0x\0\0\0\0\0\0\0\xED\xFE\xAD\xDE\0\0\0\0", 24), {}},
        {"  CHECK_BREAKPOINT |p|q", Frame({'p', '|', 'q'}), {}},
        {"A|b|c", "", {{"A", "b|c"}}},
        {"NOBAR", "", {{"NOBAR", ""}}},
        {"DEBUG", Frame({}), {}},
        {"", "", {}, true},
        {" \r\n", "", {}, true},
        {"TRACE|/p/gr\xC3\xB6\xC3\x9F" "e_spec.rb:3:x", "", {{"TRACE", wxString::FromUTF8("/p/größe_spec.rb:3:x")}}},
        {"OUTPUT|\xC3(\xFF", "", {{"OUTPUT", wxString(L"\u00C3(\u00FF")}}},
        {"DEBUG|\xC3", Frame({0xC3}), {}},
        {"DEBUG|\xC3\xA9", Frame({0xE9}), {}},
    };
    for (const Case& c : cases) {
        const std::string what = testing::PrintToString(c.sent);
        m_frame->received.clear();
        testing::internal::CaptureStdout();
        const TraceAnswer answer = Send(c.sent);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(answer.connected) << what;
        EXPECT_TRUE(answer.closed) << what;
        EXPECT_EQ(answer.reply, c.reply) << what;
        EXPECT_EQ(m_frame->received, c.received) << what;
        EXPECT_EQ(out.find("!!! Socket Read Empty\n") != std::string::npos, c.empty) << what << out;
        if (!c.received.empty()) {
            EXPECT_NE(out.find("MainFrame Receive: " + ToUtf8(c.received[0].first) + "\n"), std::string::npos) << out;
        }
    }
    EXPECT_FALSE(m_frame->overlapped);
}

TEST_F(TraceSocketServer, MessagesGoInTheOrderTheirSendersEndOneAtATime)
{
    const int port = App().GetTracePort();
    std::promise<void> endFirst;
    std::shared_future<void> endFirstNow = endFirst.get_future().share();
    // Sends its message but ends its sending only when told; on the close
    // it notes how many messages the window had handled by then.
    auto slowSender = std::async(std::launch::async, [&, port] {
        TraceAnswer answer;
        const int fd = testsupport::ConnectTrace(port);
        answer.connected = fd >= 0;
        testsupport::SendAll(fd, "TRACE|opened first");
        endFirstNow.wait_for(std::chrono::seconds(20));
        shutdown(fd, SHUT_WR);
        testsupport::ReadUntilClosed(fd, answer);
        close(fd);
        return std::make_pair(answer, m_frame->handled.load());
    });
    ASSERT_TRUE(testsupport::PumpEventsUntil([] { return App().GetOpenTraceConnections() == 1; }));

    // The second message runs a nested event loop in its handler; the first
    // ends meanwhile and must wait until that handler has returned.
    bool firstWaited = false;
    m_frame->onMessage = [&](const wxString& type, const wxString&) {
        if (type != "NEST")
            return;
        endFirst.set_value();
        testsupport::PumpEvents(400);
        firstWaited = m_frame->received.size() == 1;
    };
    std::atomic<int> handledAtSecondClose{-1};
    const TraceAnswer second = OnThread([&, port] {
        TraceAnswer answer = SendTrace(port, "NEST|opened second");
        handledAtSecondClose = m_frame->handled.load();
        return answer;
    });
    EXPECT_TRUE(second.closed);
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return slowSender.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    const auto first = slowSender.get();

    using Message = std::pair<wxString, wxString>;
    EXPECT_EQ(m_frame->received, (std::vector<Message>{{"NEST", "opened second"}, {"TRACE", "opened first"}}));
    EXPECT_TRUE(firstWaited);
    EXPECT_FALSE(m_frame->overlapped);
    // A connection closes only once its message has been handled: the test
    // side relies on that to keep its messages in order.
    EXPECT_GE(handledAtSecondClose.load(), 1);
    EXPECT_TRUE(first.first.closed);
    EXPECT_EQ(first.second, 2);
}

// A window busy for longer than a connection's time limit (a slow build, a
// long handler) finds, when it runs again, connections whose messages came
// meanwhile: each message is taken as it arrived, none is dropped as empty
// because its time ran out before its bytes were read. The first connection
// keeps the deadline timer going, so it comes before the second's reading.
TEST_F(TraceSocketServer, AMessageThatCameWhileTheWindowWasBusyIsTakenWhole)
{
    const int port = App().GetTracePort();
    const int first = testsupport::ConnectTrace(port);
    ASSERT_GE(first, 0);
    ASSERT_TRUE(testsupport::SendAll(first, "TRACE|begun"));
    ASSERT_TRUE(testsupport::PumpEventsUntil([] { return App().GetOpenTraceConnections() == 1; }));
    const int second = testsupport::ConnectTrace(port);
    ASSERT_GE(second, 0);
    ASSERT_TRUE(testsupport::PumpEventsUntil([] { return App().GetOpenTraceConnections() == 2; }));
    ASSERT_TRUE(testsupport::SendAll(second, "PID|4242"));
    shutdown(second, SHUT_WR);
    // Busy past the limit, with both connections' bytes waiting.
    wxMilliSleep(kTraceConnectionSeconds * 1000 + 500);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(testsupport::PumpEventsUntil([] { return App().GetOpenTraceConnections() == 0; }));
    const std::string said = testing::internal::GetCapturedStdout();
    close(first);
    close(second);
    using Message = std::pair<wxString, wxString>;
    EXPECT_NE(std::find(m_frame->received.begin(), m_frame->received.end(), Message("PID", "4242")),
              m_frame->received.end())
        << said;
    EXPECT_EQ(said.find("Socket Read Empty"), std::string::npos) << said;
}

TEST_F(TraceSocketServer, AnExceptionInAHandlerIsLoggedAndTheServerGoesOn)
{
    testsupport::LogCapture log;
    m_frame->onMessage = [](const wxString& type, const wxString& payload) {
        if (type == "THROW")
            throw std::runtime_error(payload.utf8_string());
        if (type == "THROW_ANY")
            throw 42;
    };
    EXPECT_TRUE(Send("THROW|bad %s %n payload").closed);
    EXPECT_TRUE(Send("THROW_ANY|x").closed);
    EXPECT_TRUE(Send("TRACE|after").closed);
    EXPECT_EQ(m_frame->received.size(), 3u);
    EXPECT_NE(log.Text().Find("Trace message THROW failed: bad %s %n payload"), wxNOT_FOUND) << log.Text();
    EXPECT_NE(log.Text().Find("Trace message THROW_ANY failed"), wxNOT_FOUND) << log.Text();
    EXPECT_EQ(Send("DEBUG|ok").reply, Frame({'o', 'k'}));
}

TEST_F(TraceSocketServer, HostilePeersNeitherBlockNorStopIt)
{
    const int port = App().GetTracePort();
    testsupport::LogCapture log;
    // The main window's clock: its ticks must keep coming throughout.
    struct Ticker : wxTimer {
        Clock::time_point last = Clock::now();
        Clock::duration longest{};
        int ticks = 0;
        void Notify() override
        {
            const Clock::time_point now = Clock::now();
            longest = std::max(longest, now - last);
            last = now;
            ++ticks;
        }
    } ticker;
    ticker.Start(50);
    ticker.last = Clock::now();

    // 1 byte per second, never ended: the server takes what came after 10 s.
    auto slow = std::async(std::launch::async, [port] {
        const std::string message = "OUTPUT|slow sender that never ends";
        const int fd = testsupport::ConnectTrace(port);
        const Clock::time_point start = Clock::now();
        TraceAnswer answer;
        for (char c : message) {
            if (!testsupport::SendAll(fd, std::string(1, c)))
                break;
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 1000) > 0) // the server closed
                break;
        }
        testsupport::ReadUntilClosed(fd, answer);
        close(fd);
        return std::make_pair(answer.closed, Clock::now() - start);
    });
    ASSERT_TRUE(testsupport::PumpEventsUntil([] { return App().GetOpenTraceConnections() == 1; }));

    // A 64 MiB stream: 1 MiB is kept and handed over, the rest dropped.
    const long residentBefore = ResidentKiB();
    const TraceAnswer flood = OnThread([port] {
        TraceAnswer answer;
        const int fd = testsupport::ConnectTrace(port);
        const std::string block(1 << 16, 'x');
        bool taken = testsupport::SendAll(fd, "OUTPUT|");
        for (int i = 0; taken && i < 1024; ++i)
            taken = testsupport::SendAll(fd, block);
        shutdown(fd, SHUT_WR);
        testsupport::ReadUntilClosed(fd, answer);
        answer.closed = answer.closed || !taken;
        close(fd);
        return answer;
    });
    EXPECT_TRUE(flood.closed);
    const wxString* kept = m_frame->PayloadOf("OUTPUT");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->length(), kTraceMessageByteCap - 7);
    EXPECT_EQ(kept->find_first_not_of('x'), wxString::npos);
    EXPECT_LT(ResidentKiB() - residentBefore, kFloodResidentKiB) << "kB resident";
    EXPECT_NE(log.Text().Find("[WARN] Trace message cut after 1048576 bytes"), wxNOT_FOUND) << log.Text();
    m_frame->received.clear();

    // 500 idle connections: each one past the cap closes the oldest one that
    // has sent nothing, so a real message still gets in while they are held,
    // and every idle one goes after 2 s without its peer doing anything.
    const size_t openBefore = App().GetOpenTraceConnections();
    std::atomic<int> closedAtOnce{-1};
    std::atomic<int> closedInTheEnd{-1};
    std::atomic<bool> sentWhileHeld{false};
    const int evicted = static_cast<int>(500 - (kMaxTraceConnections - openBefore));
    auto idle = std::async(std::launch::async, [&, port, evicted] {
        std::vector<int> fds;
        for (int i = 0; i < 500; ++i)
            fds.push_back(testsupport::ConnectTrace(port, 2));
        std::vector<bool> closed(fds.size(), false);
        int count = 0;
        auto recount = [&] {
            for (size_t i = 0; i < fds.size(); ++i) {
                char byte;
                pollfd p{fds[i], POLLIN, 0};
                if (!closed[i] && (fds[i] < 0 || (poll(&p, 1, 0) > 0 && recv(fds[i], &byte, 1, 0) <= 0))) {
                    closed[i] = true;
                    ++count;
                }
            }
        };
        auto waitFor = [&](int wanted, int seconds) {
            const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
            while (count < wanted && Clock::now() < end) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                recount();
            }
        };
        waitFor(evicted, 10);
        closedAtOnce = count;
        // The oldest ones went, the newest are still open.
        bool newestOpen = true;
        for (size_t i = fds.size() - 10; i < fds.size(); ++i)
            newestOpen = newestOpen && !closed[i];
        sentWhileHeld = newestOpen && SendTrace(port, "TESTSTART|while the idle ones hold the cap").closed;
        waitFor(static_cast<int>(fds.size()), 10);
        closedInTheEnd = count;
        for (int fd : fds)
            if (fd >= 0)
                close(fd);
    });
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return closedInTheEnd >= 0; }, 40000));
    idle.get();
    EXPECT_GE(closedAtOnce.load(), evicted);
    EXPECT_TRUE(sentWhileHeld.load());
    EXPECT_NE(m_frame->PayloadOf("TESTSTART"), nullptr);
    EXPECT_EQ(closedInTheEnd.load(), 500);
    EXPECT_EQ(App().GetOpenTraceConnections(), openBefore);
    EXPECT_EQ(log.Text().Find("connections are open already"), wxNOT_FOUND);

    EXPECT_TRUE(Send("TESTPASS|after the idle ones").closed);
    EXPECT_NE(m_frame->PayloadOf("TESTPASS"), nullptr);

    // Binary garbage, a deep JSON-like payload, a payload of the wrong type.
    std::mt19937 random(22);
    std::string garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.push_back(static_cast<char>(random() & 0xFF));
    EXPECT_TRUE(Send(garbage).closed);
    EXPECT_TRUE(Send("START|" + std::string(100000, '[')).closed);
    EXPECT_TRUE(Send("TESTFAIL|{\"file_path\":1}").closed);
    ASSERT_NE(m_frame->PayloadOf("START"), nullptr);
    EXPECT_EQ(*m_frame->PayloadOf("START"), wxString(100000, '['));
    ASSERT_NE(m_frame->PayloadOf("TESTFAIL"), nullptr);
    EXPECT_EQ(*m_frame->PayloadOf("TESTFAIL"), "{\"file_path\":1}");
    // Never a negative code; one check per message, not per character: the
    // window's clock runs meanwhile, and 100,000 assertions would hold it.
    for (const auto& m : m_frame->received) {
        const wxString text = m.first + m.second;
        EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](wxUniChar c) { return c.GetValue() <= 0x10FFFFu; }))
            << m.first;
    }

    // Peers gone before their DEBUG reply: one resets before the reply, one
    // leaves in the middle of a large reply, whose rest then meets a reset
    // connection. Neither may raise SIGPIPE.
    for (bool midReply : {false, true}) {
        OnThread([port, midReply] {
            const int fd = testsupport::ConnectTrace(port);
            testsupport::SendAll(fd, "DEBUG|" + std::string(midReply ? 400000 : 3, 'g'));
            shutdown(fd, SHUT_WR);
            char byte;
            const linger reset{1, 0};
            if (midReply)
                recv(fd, &byte, 1, 0); // the reply has begun
            else
                setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            close(fd);
            return 0;
        });
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return App().GetOpenTraceConnections() <= 1; }));
    }

    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return slow.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000));
    const auto slowEnd = slow.get();
    EXPECT_TRUE(slowEnd.first);
    const double slowSeconds = std::chrono::duration<double>(slowEnd.second).count();
    EXPECT_GT(slowSeconds, kTraceConnectionSeconds - 1.0);
    EXPECT_LT(slowSeconds, kTraceConnectionSeconds + 3.0);
    const wxString* partial = m_frame->PayloadOf("OUTPUT");
    ASSERT_NE(partial, nullptr);
    EXPECT_TRUE(wxString("slow sender that never ends").StartsWith(*partial)) << *partial;
    EXPECT_NE(log.Text().Find("[WARN] Trace message not ended within 10 s"), wxNOT_FOUND);

    // Connections that have all begun a message are never closed for a new
    // one: with the cap reached by them, the new one is refused.
    std::promise<void> endHeld;
    std::shared_future<void> endHeldNow = endHeld.get_future().share();
    std::atomic<int> refusedClosed{-1};
    auto busy = std::async(std::launch::async, [&, port] {
        std::vector<int> fds;
        for (size_t i = 0; i < kMaxTraceConnections; ++i) {
            fds.push_back(testsupport::ConnectTrace(port, 5));
            testsupport::SendAll(fds.back(), "OUTPUT|begun");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        TraceAnswer extra;
        const int fd = testsupport::ConnectTrace(port, 5);
        testsupport::ReadUntilClosed(fd, extra);
        close(fd);
        refusedClosed = extra.closed ? 1 : 0;
        endHeldNow.wait_for(std::chrono::seconds(20));
        for (int held : fds) {
            shutdown(held, SHUT_WR);
            TraceAnswer answer;
            testsupport::ReadUntilClosed(held, answer);
            close(held);
        }
    });
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return refusedClosed >= 0; }, 20000));
    EXPECT_EQ(refusedClosed.load(), 1);
    EXPECT_EQ(App().GetOpenTraceConnections(), kMaxTraceConnections);
    EXPECT_NE(log.Text().Find("[WARN] Trace connection closed: 64 connections are open already"), wxNOT_FOUND);
    endHeld.set_value();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return App().GetOpenTraceConnections() == 0; }));
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return busy.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    busy.get();
    EXPECT_EQ(Send("DEBUG|ok").reply, Frame({'o', 'k'}));
    ticker.Stop();
    EXPECT_GT(ticker.ticks, kLeastTicks);
    // Well under the 10 s a held message may take: the window never waited for one.
    EXPECT_LT(std::chrono::duration<double>(ticker.longest).count(), kLongestTickGapSeconds);
    EXPECT_EQ(App().GetOpenTraceConnections(), 0u);
}

// Start-up through OnInit: the port it takes, the port file, what the main
// window and the child environment get, and the case of no port at all.
class TraceSocketServerStart : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (MainFrame* frame = App().GetMainFrame())
            frame->Destroy();
        App().CloseTraceServer();
        testsupport::PumpEvents(20);
    }

    std::string Start()
    {
        testing::internal::CaptureStdout();
        EXPECT_TRUE(App().OnInit());
        return testing::internal::GetCapturedStdout();
    }

    testsupport::TempDir m_home;
    testsupport::EnvVarOverride m_xdg{"XDG_CONFIG_HOME", m_home.wpath()};
    testsupport::ModalBoxRecorder m_boxes;
};

// The range logic, on the ports this test binary's start-ups try (the
// program's own range is tried by the program itself, in ProgramProcess).
TEST_F(TraceSocketServerStart, TakesTheNextFreePortOnLoopbackOnly)
{
    App().CloseTraceServer();
    const testsupport::PortRange range = testsupport::TestTracePorts();
    ASSERT_GE(range.size(), 3);
    PortHolder first(range.first), second(range.first + 1);
    int expected = range.first + 2;
    while (expected <= range.last && !CanBindPort(expected))
        ++expected; // held by a test binary running beside this one
    if (expected > range.last)
        GTEST_SKIP() << "other programs hold every port of " << range.first << ".." << range.last;

    const std::string out = Start();
    const std::string log = LogSinceLaunch();
    MainFrame* frame = App().GetMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(App().GetTracePort(), expected);
    EXPECT_EQ(Count(out, "First try of socket failed, try again \n"), size_t(expected - range.first)) << out;
    EXPECT_NE(out.find("[Warn] Cannot bind listening socket: " + std::to_string(range.first) + "\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Socket started on port " + std::to_string(expected) + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\n\n-----------------\n[INFO] Socket Server Started: 1\n---------------\n"), std::string::npos);
    // The database is made before the server starts, after the window.
    EXPECT_LT(out.find("DB: "), out.find("\nStart file: "));
    EXPECT_LT(out.find("\nStart file: "), out.find("Socket started on port"));
    EXPECT_NE(log.find("[INFO] Listening on port " + std::to_string(expected) + "\n"), std::string::npos) << log;
    EXPECT_EQ(testsupport::ReadBytes(ToUtf8(GetPortFilePath())), std::to_string(expected));
    EXPECT_TRUE(wxFileName::FileExists(GetDatabaseFilePath()));

    EXPECT_EQ(frame->GetTraceSocketPort(), expected);
    EXPECT_EQ(frame->GetExecutionEnvironment().env["SOLVANTA_TRACE_PORT"], wxString::Format("%d", expected));

    sockaddr_in local{};
    socklen_t length = sizeof local;
    ASSERT_NE(App().GetSocketServer(), nullptr) << out;
    ASSERT_EQ(getsockname(App().GetSocketServer()->GetSocket(), reinterpret_cast<sockaddr*>(&local), &length), 0);
    EXPECT_EQ(ntohl(local.sin_addr.s_addr), INADDR_LOOPBACK);
    EXPECT_EQ(ntohs(local.sin_port), expected);
    // Address reuse does not let anyone else take the port while we listen.
    EXPECT_FALSE(CanBindPort(expected));
    EXPECT_FALSE(CanBindPort(expected, INADDR_ANY));

    // The window made at start-up gets the messages.
    const int port = expected;
    testing::internal::CaptureStdout();
    const TraceAnswer answer = OnThread([port] { return SendTrace(port, "PID|4242"); });
    EXPECT_TRUE(answer.closed);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("MainFrame Receive: PID\n"), std::string::npos);
}

TEST_F(TraceSocketServerStart, WithoutAPortStartUpGoesOnAndNothingPointsAtOne)
{
    App().CloseTraceServer();
    const testsupport::PortRange range = testsupport::TestTracePorts();
    std::vector<std::unique_ptr<PortHolder>> held;
    for (int port = range.first; port <= range.last; ++port)
        held.push_back(std::make_unique<PortHolder>(port));
    // A port file and a variable left from elsewhere.
    testsupport::WriteBytes(ToUtf8(GetPortFilePath()), std::to_string(range.last));
    testsupport::EnvVarOverride inherited("SOLVANTA_TRACE_PORT", wxString::Format("%d", range.last));

    const std::string out = Start();
    const std::string log = LogSinceLaunch();
    MainFrame* frame = App().GetMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(Count(out, "First try of socket failed, try again \n"), size_t(range.size() - 1)) << out;
    EXPECT_EQ(Count(log, "[Warn] Cannot bind listening socket: "), size_t(range.size())) << log;
    EXPECT_NE(log.find("[WARN] Socket failed to start!!!\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Listening on port"), std::string::npos) << log;
    EXPECT_EQ(out.find("Socket started"), std::string::npos) << out;
    EXPECT_FALSE(wxFileName::FileExists(GetPortFilePath()));
    EXPECT_EQ(App().GetSocketServer(), nullptr);
    EXPECT_EQ(frame->GetTraceSocketPort(), 0);
    EXPECT_EQ(frame->GetExecutionEnvironment().env.count("SOLVANTA_TRACE_PORT"), 0u);
    // Start-up went on past the server: the configuration was loaded.
    EXPECT_NE(out.find("Open Solvanta Config: "), std::string::npos);
}

// Other programs (other instances, eleven listeners) hold the program's
// range: the start-ups of the tests listen on this binary's ports anyway,
// ports no outgoing connection can be given, and the window hands that
// port on to its runs.
TEST_F(TraceSocketServerStart, TheTestsStartUpsListenWhileOtherProgramsHoldTheProgramsRange)
{
    App().CloseTraceServer();
    std::vector<std::unique_ptr<PortHolder>> held;
    for (int port = kFirstTracePort; port <= kLastTracePort; ++port) {
        held.push_back(std::make_unique<PortHolder>(port));
        EXPECT_FALSE(CanBindPort(port)) << port;
    }
    const testsupport::PortRange range = testsupport::TestTracePorts();
    int outgoingFirst = 0, outgoingLast = 0;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> outgoingFirst >> outgoingLast;
    ASSERT_GT(outgoingLast, 0);
    EXPECT_TRUE(range.last < outgoingFirst || range.first > outgoingLast)
        << range.first << ".." << range.last << " within " << outgoingFirst << ".." << outgoingLast;
    EXPECT_GE(range.size(), 2);

    const std::string out = Start();
    MainFrame* frame = App().GetMainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(App().GetSocketServer(), nullptr) << out;
    const int port = App().GetTracePort();
    EXPECT_TRUE(range.contains(port)) << port;
    for (int product = kFirstTracePort; product <= kLastTracePort; ++product)
        EXPECT_EQ(out.find("socket: " + std::to_string(product) + "\n"), std::string::npos) << out;
    EXPECT_EQ(frame->GetTraceSocketPort(), port);
    EXPECT_EQ(frame->GetExecutionEnvironment().env["SOLVANTA_TRACE_PORT"], wxString::Format("%d", port));
    EXPECT_EQ(testsupport::ReadBytes(ToUtf8(GetPortFilePath())), std::to_string(port));
    testing::internal::CaptureStdout();
    const TraceAnswer answer = OnThread([port] { return SendTrace(port, "PID|4242"); });
    EXPECT_TRUE(answer.closed);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("MainFrame Receive: PID\n"), std::string::npos);
}

// A range that holds no real port listens nowhere, says so, and leaves
// nothing pointing at the port of an earlier start: port 0 would let the
// system pick a port no test process could be told beforehand.
TEST_F(TraceSocketServerStart, ARangeWithoutARealPortListensNowhere)
{
    Start();
    ASSERT_NE(App().GetMainFrame(), nullptr);
    const struct {
        int first, last;
    } rows[] = {{0, 0}, {0, 3}, {-1, -1}, {65536, 65540}, {65535, 65536}, {7540, 7539}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.first) + ".." + std::to_string(row.last));
        testing::internal::CaptureStdout();
        const bool restarted = App().StartTraceServer();
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(restarted);
        const int earlier = App().GetTracePort();
        ASSERT_EQ(App().GetMainFrame()->GetTraceSocketPort(), earlier);

        testing::internal::CaptureStdout();
        EXPECT_FALSE(App().StartTraceServerOn(row.first, row.last));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("[Warn] Cannot bind listening socket: no port in " + std::to_string(row.first) + ".." +
                           std::to_string(row.last) + "\n"),
                  std::string::npos)
            << out;
        EXPECT_EQ(out.find("Socket started"), std::string::npos) << out;
        EXPECT_EQ(App().GetSocketServer(), nullptr);
        EXPECT_EQ(App().GetMainFrame()->GetTraceSocketPort(), 0);
        EXPECT_EQ(App().GetMainFrame()->GetExecutionEnvironment().env.count("SOLVANTA_TRACE_PORT"), 0u);
        EXPECT_FALSE(wxFileName::FileExists(GetPortFilePath()));
        EXPECT_TRUE(CanBindPort(earlier)) << "the earlier port is let go";
    }
    // The usual range still starts afterwards.
    testing::internal::CaptureStdout();
    const bool restarted = App().StartTraceServer();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(restarted);
    EXPECT_EQ(App().GetMainFrame()->GetTraceSocketPort(), App().GetTracePort());
}

TEST_F(TraceSocketServerStart, AnUnusableUserDataFolderIsReportedAndStartUpGoesOn)
{
    testsupport::WriteBytes(m_home.file("file"), "");
    testsupport::EnvVarOverride xdg("XDG_CONFIG_HOME", m_home.wfile("file"));
    testing::internal::CaptureStderr();
    const std::string out = Start();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Can't open database: "), std::string::npos) << err;
    ASSERT_NE(App().GetMainFrame(), nullptr);
    EXPECT_NE(out.find("Socket started on port"), std::string::npos) << out;
}
