#pragma once
// The test side of a trace connection, for tests and benchmarks that talk to
// the program's own server: blocking calls for worker threads (the GUI thread
// keeps running the event loop meanwhile).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace testsupport {

// A connection to 127.0.0.1:port whose reads give up after `seconds`; -1
// when it cannot be made.
inline int ConnectTrace(int port, int seconds = 20)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    timeval limit{seconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Writes all of `bytes`; false when the peer stopped taking them.
inline bool SendAll(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

struct TraceAnswer {
    bool connected = false;
    bool closed = false; // the server ended the connection (not a time-out)
    std::string reply;
};

// Reads what the server answers until it closes the connection.
inline void ReadUntilClosed(int fd, TraceAnswer& answer)
{
    char chunk[65536];
    for (;;) {
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            answer.reply.append(chunk, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        answer.closed = n == 0 || errno == ECONNRESET;
        return;
    }
}

// One message the way the runners send it: connect, write, end the sending,
// then wait for the server to close (reading its reply, if any).
inline TraceAnswer SendTrace(int port, const std::string& bytes)
{
    TraceAnswer answer;
    const int fd = ConnectTrace(port);
    if (fd < 0)
        return answer;
    answer.connected = true;
    SendAll(fd, bytes);
    shutdown(fd, SHUT_WR);
    ReadUntilClosed(fd, answer);
    close(fd);
    return answer;
}

} // namespace testsupport
