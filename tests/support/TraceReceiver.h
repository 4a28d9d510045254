#pragma once
// Stands in for the IDE's trace server in core tests: listens on 127.0.0.1
// (port 0), takes one message per connection, reads it to the end of the
// stream, answers DEBUG and CHECK_BREAKPOINT with the framed echo of their
// payload, and records every other message in arrival order. The real
// server can take its place once tests run the IDE itself.
#include "support/LoopbackHttpServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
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

    explicit TraceReceiver(Handler handler = nullptr)
        : m_handler(std::move(handler)), m_loop([this](int fd) { Handle(fd); }, SOMAXCONN)
    {
    }

    TraceReceiver(const TraceReceiver&) = delete;
    TraceReceiver& operator=(const TraceReceiver&) = delete;

    int port() const { return m_loop.port(); }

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
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<TraceMessage> m_messages;
    LoopbackAcceptLoop m_loop;  // last: its thread uses the members above
};

} // namespace testsupport
