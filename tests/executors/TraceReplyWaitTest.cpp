// The runtime helpers of every language (Ruby for RSpec and Cucumber, Python
// for pytest, Node for Mocha and Playwright) wait for the IDE to take each
// trace message as long as the run's environment tells them: a slow IDE (a
// sanitized build, a loaded machine) answers late and the run must not lose
// its reports to that. The real interpreters send two messages to a
// loopback server that closes the first connection late.
#include "executors/ExecutionEnvironment.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using testsupport::RunCommand;

namespace {

// Takes one message per connection (its bytes up to the peer's end of
// sending) and closes the first connection `firstDelayMs` after its message,
// the others at once, as the IDE closes a connection once it has handled its
// message.
class SlowTraceServer {
public:
    explicit SlowTraceServer(int firstDelayMs) : m_firstDelayMs(firstDelayMs)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_fd, 16) != 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~SlowTraceServer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int Port() const { return m_port; }
    // The messages taken, once the server has stopped.
    std::vector<std::string> Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_messages;
    }

private:
    bool Ready(int fd, int ms)
    {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, ms) > 0;
    }
    void Serve()
    {
        while (!m_stop) {
            if (!Ready(m_fd, 50))
                continue;
            const int connection = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            std::string bytes;
            char chunk[4096];
            for (;;) {
                if (m_stop)
                    break;
                if (!Ready(connection, 50))
                    continue;
                const ssize_t n = ::recv(connection, chunk, sizeof chunk, 0);
                if (n <= 0)
                    break;
                bytes.append(chunk, static_cast<size_t>(n));
            }
            const bool first = m_messages.empty();
            m_messages.push_back(bytes);
            if (first) {
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_firstDelayMs);
                while (!m_stop && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            ::close(connection);
        }
    }

    const int m_firstDelayMs;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::vector<std::string> m_messages;
};

struct Helper {
    const char* language;
    const char* command; // sends "ONE|1" and then "TWO|2" through the helper in RUNTIME
};

const Helper kHelpers[] = {
    {"Ruby", "ruby -I\"$RUNTIME\" -e 'require \"solvanta_trace\"; SolvantaTrace.send_message(\"ONE\", \"1\"); "
             "SolvantaTrace.send_message(\"TWO\", \"2\")'"},
    {"Python", "cd \"$RUNTIME\" && python3 -c 'import solvanta_pytest as s; x = s.Sender(); x.send(\"ONE\", \"1\"); "
               "x.send(\"TWO\", \"2\")'"},
    {"Node", "node -e 'const t = require(process.env.RUNTIME + \"/solvanta_trace.js\"); t.send(\"ONE\", \"1\"); "
             "t.send(\"TWO\", \"2\")'"},
};

struct Case {
    const char* what;
    const char* wait;   // SOLVANTA_TRACE_REPLY_SECONDS; nullptr: unset
    int firstDelayMs;   // how late the IDE takes the first message
    bool bothArrive;    // false: the first wait ran out and reports stopped
    const char* said;   // what the helper says on standard error; "" nothing
};

const Case kCases[] = {
    {"unset: the usual wait covers a prompt IDE", nullptr, 1500, true, ""},
    {"an IDE slower than the usual 10 s, told by the run", "14", 11000, true, ""},
    {"a short wait runs out: reports stop, once said", "0.5", 2500, false, "reports stop here"},
    {"a fraction without a leading digit", ".7", 2500, false, "reports stop here"},
    {"white space around the number", " 6 ", 1500, true, ""},
    {"not a number: said, and the usual wait", "soon", 1500, true, "not a number of seconds"},
    {"zero: said, and the usual wait", "0", 1500, true, "not a number of seconds"},
    {"negative: said, and the usual wait", "-3", 1500, true, "not a number of seconds"},
    {"an exponent is no plain number: said, and the usual wait", "1e1", 1500, true, "not a number of seconds"},
};

struct Outcome {
    std::vector<std::string> messages;
    std::string output;
};

Outcome RunHelper(const Helper& helper, const Case& c)
{
    SlowTraceServer server(c.firstDelayMs);
    const char* resources = std::getenv("SOLVANTA_RESOURCES_DIR");
    std::string command = "env -i PATH=/usr/bin:/bin PYTHONDONTWRITEBYTECODE=1 RUN_IN_SOLVANTA=true SOLVANTA_TRACE_PORT=" +
                          std::to_string(server.Port()) + " RUNTIME='" + std::string(resources ? resources : "") +
                          "/runtime'";
    if (c.wait)
        command += std::string(" ") + kTraceReplyWaitVariable + "='" + c.wait + "'";
    command += std::string(" sh -c '") + [&] {
        std::string quoted;
        for (const char* p = helper.command; *p; ++p)
            quoted += *p == '\'' ? std::string("'\\''") : std::string(1, *p);
        return quoted;
    }() + "' 2>&1";
    Outcome outcome;
    outcome.output = RunCommand(command);
    outcome.messages = server.Stop();
    return outcome;
}

} // namespace

TEST(TraceReplyWait, EveryHelperWaitsAsLongAsTheRunTellsIt)
{
    // Every row of every language at once: the rows are mostly waiting.
    std::vector<std::future<Outcome>> running;
    for (const Helper& helper : kHelpers)
        for (const Case& c : kCases)
            running.push_back(std::async(std::launch::async, [&helper, &c] { return RunHelper(helper, c); }));
    size_t i = 0;
    for (const Helper& helper : kHelpers) {
        for (const Case& c : kCases) {
            const Outcome outcome = running[i++].get();
            SCOPED_TRACE(std::string(helper.language) + ": " + c.what);
            const std::vector<std::string> expected = c.bothArrive ? std::vector<std::string>{"ONE|1", "TWO|2"}
                                                                   : std::vector<std::string>{"ONE|1"};
            EXPECT_EQ(outcome.messages, expected) << outcome.output;
            if (*c.said)
                EXPECT_NE(outcome.output.find(c.said), std::string::npos) << outcome.output;
            else
                EXPECT_EQ(outcome.output, "");
        }
    }
}
