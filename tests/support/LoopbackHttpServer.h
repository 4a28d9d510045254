#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for tests: binds port 0, serves each
// request from a handler on its own thread, records the request paths and
// heads.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

// Accepts connections on 127.0.0.1 (port 0) on its own thread and hands
// each to `onConnection`, which owns the descriptor. Shared by the loopback
// servers of the tests.
class LoopbackAcceptLoop {
public:
    LoopbackAcceptLoop(std::function<void(int fd)> onConnection, int backlog)
        : m_onConnection(std::move(onConnection))
    {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
            || listen(m_listen, backlog) != 0
            || getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0
            || pipe(m_wakeup) != 0)
            throw std::runtime_error("loopback server: cannot listen");
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { Run(); });
    }

    ~LoopbackAcceptLoop()
    {
        Stop();
        close(m_listen);
        close(m_wakeup[0]);
        close(m_wakeup[1]);
    }

    LoopbackAcceptLoop(const LoopbackAcceptLoop&) = delete;
    LoopbackAcceptLoop& operator=(const LoopbackAcceptLoop&) = delete;

    int port() const { return m_port; }

    // Ends the thread after the connection in hand; later calls do nothing.
    void Stop()
    {
        if (!m_thread.joinable())
            return;
        const char byte = 0;
        (void)!write(m_wakeup[1], &byte, 1);
        m_thread.join();
    }

private:
    void Run()
    {
        for (;;) {
            pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wakeup[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0)
                continue;
            if (fds[1].revents)
                return;
            if (fds[0].revents & POLLIN) {
                const int fd = accept(m_listen, nullptr, nullptr);
                if (fd >= 0)
                    m_onConnection(fd);
            }
        }
    }

    std::function<void(int)> m_onConnection;
    int m_listen = -1;
    int m_wakeup[2] = {-1, -1};
    int m_port = 0;
    std::thread m_thread;
};

struct HttpReply {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // Read the request, then keep the connection open without answering.
    bool neverAnswer = false;
    // Read the request, then close the connection without a byte.
    bool closeWithoutAnswer = false;
};

class LoopbackHttpServer {
public:
    using Handler = std::function<HttpReply(const std::string& path)>;

    explicit LoopbackHttpServer(Handler handler)
        : m_handler(std::move(handler)), m_loop([this](int fd) { Serve(fd); }, 16)
    {
    }

    ~LoopbackHttpServer()
    {
        m_loop.Stop();
        for (int fd : m_heldOpen)
            close(fd);
    }

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return m_loop.port(); }
    std::string url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(port()) + path;
    }
    std::vector<std::string> requests() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_paths;
    }
    // Request line and headers of each request, as received.
    std::vector<std::string> heads() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_heads;
    }

private:
    static const char* Reason(int status)
    {
        switch (status) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 401: return "Unauthorized";
        case 404: return "Not Found";
        default: return "Status";
        }
    }

    // Reads up to the end of the request head; gives up after two seconds.
    static std::string ReadHead(int fd)
    {
        std::string head;
        char buf[4096];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 2000) <= 0)
                break;
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0)
                break;
            head.append(buf, static_cast<size_t>(n));
        }
        return head;
    }

    void Serve(int fd)
    {
        const std::string head = ReadHead(fd);
        // A connection the browser opened ahead and left idle (a paused test
        // keeps it waiting) is closed unanswered, as servers do: the browser
        // then sends its request on a new one instead of reading a 404.
        if (head.empty()) {
            close(fd);
            return;
        }
        const size_t start = head.find(' ');
        const size_t end = start == std::string::npos ? start : head.find(' ', start + 1);
        const std::string path = end == std::string::npos ? "" : head.substr(start + 1, end - start - 1);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_paths.push_back(path);
            m_heads.push_back(head);
        }
        const HttpReply reply = m_handler(path);
        if (reply.neverAnswer) {
            m_heldOpen.push_back(fd);
            return;
        }
        if (reply.closeWithoutAnswer) {
            close(fd);
            return;
        }
        std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
        for (const auto& h : reply.headers)
            out += h.first + ": " + h.second + "\r\n";
        out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
        out += reply.body;
        size_t sent = 0;
        while (sent < out.size()) {
            const ssize_t n = send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<size_t>(n);
        }
        close(fd);
    }

    Handler m_handler;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_paths;
    std::vector<std::string> m_heads;
    std::vector<int> m_heldOpen;
    LoopbackAcceptLoop m_loop;  // last: its thread serves with the members above
};

// A loopback port on which nothing listens (bound, read, released).
inline int UnusedLoopbackPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// A one-page site titled "Sample Site"; every other path is 404.
inline HttpReply SampleSitePage(const std::string& path)
{
    HttpReply reply;
    reply.headers.push_back({"Content-Type", "text/html; charset=utf-8"});
    if (path == "/")
        reply.body = "<!DOCTYPE html>\n<html><head><title>Sample Site</title></head><body><h1>Welcome</h1></body></html>\n";
    else
        reply.status = 404;
    return reply;
}

} // namespace testsupport
