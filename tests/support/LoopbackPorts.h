#pragma once
// Loopback ports held or probed by a test, the way the trace server binds
// them: with address reuse, so connections of earlier tests lingering on a
// port do not keep it free.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace testsupport {

// A socket bound to host:port, or -1 when the port cannot be had.
inline int BindLoopbackPort(int port, uint32_t host = INADDR_LOOPBACK)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(host);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// True when a socket could bind the port now.
inline bool CanBindPort(int port, uint32_t host = INADDR_LOOPBACK)
{
    const int fd = BindLoopbackPort(port, host);
    if (fd >= 0)
        close(fd);
    return fd >= 0;
}

// A port held by this process (listening), or already held by another one.
class PortHolder {
public:
    explicit PortHolder(int port) : m_fd(BindLoopbackPort(port))
    {
        if (m_fd >= 0 && listen(m_fd, 1) != 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~PortHolder()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;
    // False when another program held the port already.
    bool HeldHere() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace testsupport
