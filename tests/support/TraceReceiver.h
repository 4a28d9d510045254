#pragma once
// Stands in for the IDE's trace server in core tests: listens on 127.0.0.1
// (port 0), takes one message per connection, reads it to the end of the
// stream, answers DEBUG and CHECK_BREAKPOINT with the framed echo of their
// payload, and records every other message in arrival order. The real
// server can take its place once tests run the IDE itself.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct TraceMessage {
    std::string type;     // trimmed
    std::string payload;  // the bytes after the first "|", unchanged
};

class TraceReceiver {
public:
    // Called on the receiver's thread for each recorded message, before the
    // next connection is taken (as the IDE handles a message before it
    // answers a later CHECK_BREAKPOINT).
    using Handler = std::function<void(const TraceMessage&)>;

    explicit TraceReceiver(Handler handler = nullptr) : m_handler(std::move(handler))
    {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
            || listen(m_listen, SOMAXCONN) != 0
            || getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || pipe(m_wakeup) != 0)
            throw std::runtime_error("trace receiver: cannot listen");
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { Run(); });
    }

    ~TraceReceiver()
    {
        const char byte = 0;
        (void)!write(m_wakeup[1], &byte, 1);
        m_thread.join();
        close(m_listen);
        close(m_wakeup[0]);
        close(m_wakeup[1]);
    }

    TraceReceiver(const TraceReceiver&) = delete;
    TraceReceiver& operator=(const TraceReceiver&) = delete;

    int port() const { return m_port; }

    std::vector<TraceMessage> messages() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.clear();
    }

    // Waits until a message of `type` has been recorded; false on time-out.
    bool waitFor(const std::string& type, std::chrono::milliseconds timeout) const
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] {
            for (const TraceMessage& m : m_messages)
                if (m.type == type)
                    return true;
            return false;
        });
    }

    // The framed reply of the wire format: the payload's bytes as 32-bit
    // little-endian units between the frame's marks.
    static std::string FramedReply(const std::string& payload)
    {
        std::string body;
        for (unsigned char c : payload)
            AppendUnit(body, c);
        AppendUnit(body, 0);
        std::string frame = "\xAD\xDE\xED\xFE";
        AppendUnit(frame, static_cast<uint32_t>(body.size()));
        frame += body;
        frame += std::string("\xED\xFE\xAD\xDE\0\0\0\0", 8);
        return frame;
    }

private:
    static void AppendUnit(std::string& out, uint32_t unit)
    {
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((unit >> (8 * i)) & 0xFF);
    }

    static std::string Trim(const std::string& text)
    {
        const auto first = text.find_first_not_of(" \t\r\n");
        if (first == std::string::npos)
            return {};
        return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    }

    void Run()
    {
        for (;;) {
            pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wakeup[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0)
                continue;
            if (fds[1].revents)
                return;
            const int fd = accept(m_listen, nullptr, nullptr);
            if (fd >= 0)
                Handle(fd);
        }
    }

    // Reads one message to the end of its stream (at most 1 MiB, 10 s).
    void Handle(int fd)
    {
        std::string bytes;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        char buffer[4096];
        while (bytes.size() < (1u << 20)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now()).count();
            pollfd p = {fd, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
                break;
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            bytes.append(buffer, static_cast<size_t>(n));
        }
        TraceMessage message;
        const auto bar = bytes.find('|');
        message.type = Trim(bytes.substr(0, bar));
        if (bar != std::string::npos)
            message.payload = bytes.substr(bar + 1);
        if (message.type == "DEBUG" || message.type == "CHECK_BREAKPOINT") {
            const std::string reply = FramedReply(message.payload);
            (void)!send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        } else if (!Trim(bytes).empty()) {
            if (m_handler)
                m_handler(message);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_messages.push_back(message);
            m_changed.notify_all();
        }
        close(fd);
    }

    Handler m_handler;
    int m_listen = -1;
    int m_port = 0;
    int m_wakeup[2] = {-1, -1};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<TraceMessage> m_messages;
};

} // namespace testsupport
