// Trace messages per second: 4 sender threads send 20,000 TESTPASS messages
// of about 100 bytes, one connection each, each waiting for the close (as
// the runners do). First to the program's own server in its event loop,
// handed to the main window's message entry; then, in the same run, to a
// plain blocking accept-and-read loop on a thread.
//
// Last line: trace server / plain loop: R (the server's rate over the loop's)
#include "MainFrame.h"
#include "SolvantaApp.h"
#include "support/ResourceMirror.h"
#include "support/TraceClient.h"

#include <wx/app.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kMessages = 20000;
constexpr int kSenders = 4;
// The exit code: 0 when no message was lost (the application object is gone
// by the time main returns).
std::atomic<int> g_result{1};

std::string Message(int i)
{
    return "TESTPASS|{\"file_path\":\"/work/shop/spec/checkout_spec.rb\",\"test_case\":\"pays by card, order " +
           std::to_string(100000 + i) + "\"}";
}

struct Rate {
    double seconds = 0;
    int delivered = 0;
    double perSecond() const { return seconds > 0 ? kMessages / seconds : 0; }
};

// Sends every message to the port; returns the seconds it took and counts
// the connections that did not end in a close by the server.
double SendAll(int port, std::atomic<int>& failed)
{
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s) {
        senders.emplace_back([s, port, &failed] {
            for (int i = s; i < kMessages; i += kSenders) {
                const testsupport::TraceAnswer answer = testsupport::SendTrace(port, Message(i));
                if (!answer.connected || !answer.closed)
                    ++failed;
            }
        });
    }
    for (std::thread& t : senders)
        t.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The comparison: one thread accepting and reading each connection to its
// end, then closing it.
class PlainLoop {
public:
    PlainLoop()
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof addr;
        bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(m_fd, SOMAXCONN);
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &length);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] {
            char chunk[4096];
            while (m_received < kMessages) {
                const int fd = accept(m_fd, nullptr, nullptr);
                if (fd < 0)
                    break;
                std::string bytes;
                for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;)
                    bytes.append(chunk, static_cast<size_t>(n));
                if (!bytes.empty())
                    ++m_received;
                close(fd);
            }
        });
    }
    ~PlainLoop()
    {
        shutdown(m_fd, SHUT_RDWR);
        m_thread.join();
        close(m_fd);
    }
    int port() const { return m_port; }
    int received() const { return m_received; }

private:
    int m_fd = -1;
    int m_port = 0;
    std::atomic<int> m_received{0};
    std::thread m_thread;
};

class CountingFrame : public MainFrame {
public:
    CountingFrame() : MainFrame("trace server benchmark") {}
    void OnExecutionMessage(const wxString& type, const wxString& payload) override
    {
        MainFrame::OnExecutionMessage(type, payload);
        ++delivered;
    }
    std::atomic<int> delivered{0};
};

class BenchApp : public SolvantaApp {
public:
    bool OnInit() override
    {
        // The program's own lines (start-up, one per message) are not ours.
        m_oldOut = std::cout.rdbuf(m_discard.rdbuf());
        if (!SolvantaApp::OnInit())
            return false;
        m_frame = new CountingFrame;
        SetMainFrame(m_frame);
        const int port = GetTracePort();
        m_runner = std::thread([this, port] { Run(port); });
        return true;
    }

    int OnExit() override
    {
        if (m_runner.joinable())
            m_runner.join();
        std::cout.rdbuf(m_oldOut);
        return SolvantaApp::OnExit();
    }

private:
    void Run(int port)
    {
        std::atomic<int> serverFailed{0}, loopFailed{0};
        Rate server, loop;
        server.seconds = SendAll(port, serverFailed);
        server.delivered = m_frame->delivered;
        {
            PlainLoop plain;
            loop.seconds = SendAll(plain.port(), loopFailed);
            loop.delivered = plain.received();
        }
        std::printf("trace server: %d messages in %.2f s, %.0f/s, lost %d (%d not closed)\n", kMessages,
                    server.seconds, server.perSecond(), kMessages - server.delivered, serverFailed.load());
        std::printf("plain loop: %d messages in %.2f s, %.0f/s, lost %d (%d not closed)\n", kMessages, loop.seconds,
                    loop.perSecond(), kMessages - loop.delivered, loopFailed.load());
        std::printf("trace server / plain loop: %.2f\n", server.perSecond() / loop.perSecond());
        std::fflush(stdout);
        g_result = server.delivered == kMessages && loop.delivered == kMessages ? 0 : 1;
        CallAfter([] {
            for (wxWindow* window : wxTopLevelWindows)
                window->Close(true);
            wxTheApp->ExitMainLoop();
        });
    }

    std::ostringstream m_discard;
    std::streambuf* m_oldOut = nullptr;
    CountingFrame* m_frame = nullptr;
    std::thread m_runner;
};

} // namespace

int main(int argc, char** argv)
{
    char self[PATH_MAX] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return 1;
    // A fresh configuration and logs outside the source tree.
    const std::string home = testsupport::PrepareBenchHome("trace-bench", self);
    if (home.empty())
        return 1;

    wxApp::SetInstance(new BenchApp);
    int wxArgc = 1;
    wxEntry(wxArgc, argv);
    std::system(("rm -rf '" + home + "'").c_str());
    return g_result;
}
