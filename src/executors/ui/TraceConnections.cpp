#include "executors/ui/TraceConnections.h"

#include "executors/TraceWire.h"
#include "helpers/text/Utf8.h"

#include <wx/evtloop.h>
#include <wx/evtloopsrc.h>
#include <wx/log.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <iostream>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDeadlineTickMs = 250;

wxString ErrnoText()
{
    return wxString::FromUTF8(std::strerror(errno));
}

} // namespace

// One accepted connection: its descriptor, what has arrived, and the reply
// while it is being written. The event loop calls it back when it can read or
// write without waiting.
class TraceConnections::Connection : public wxEventLoopSourceHandler {
public:
    enum class State { Reading, Waiting, Replying, Closed };

    Connection(TraceConnections& owner, uint64_t id, int fd) : m_owner(owner), m_id(id), m_fd(fd) {}
    ~Connection() override { Shut(); }

    void OnReadWaiting() override
    {
        if (m_state == State::Reading)
            m_owner.OnReadable(*this);
    }
    void OnWriteWaiting() override
    {
        if (m_state == State::Replying)
            m_owner.OnWritable(*this);
    }
    // An error on the socket: the next read or write reports it.
    void OnExceptionWaiting() override
    {
        if (m_state == State::Reading)
            m_owner.OnReadable(*this);
        else if (m_state == State::Replying)
            m_owner.OnWritable(*this);
    }

    bool Watch(int flags)
    {
        StopWatching();
        m_source = wxEventLoopBase::AddSourceForFD(m_fd, this, flags);
        return m_source != nullptr;
    }
    void StopWatching()
    {
        delete m_source;
        m_source = nullptr;
    }
    void Shut()
    {
        StopWatching();
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_state = State::Closed;
    }

    TraceConnections& m_owner;
    const uint64_t m_id;
    int m_fd;
    State m_state = State::Reading;
    wxEventLoopSource* m_source = nullptr;
    const Clock::time_point m_acceptedAt = Clock::now();
    Clock::time_point m_deadline = m_acceptedAt + std::chrono::seconds(kTraceConnectionSeconds);
    TraceMessageBuffer m_buffer;
    std::string m_reply;
    size_t m_replied = 0;
};

TraceConnections::TraceConnections(Receiver receiver) : m_receiver(std::move(receiver)), m_deadlineTimer(this)
{
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnDeadline(); });
}

TraceConnections::~TraceConnections()
{
    CloseAll();
    m_closed.clear();
}

int TraceConnections::AcceptPending(int listenFd)
{
    int taken = 0;
    for (;;) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        const int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                wxLogError("%s", "Cannot accept a trace connection: " + ErrnoText());
            return taken;
        }
        if (length == 0 || peer.ss_family != AF_INET)
            wxLogError("%s", "Server: cannot get peer info");
        Take(fd);
        ++taken;
    }
}

bool TraceConnections::HasSentNothing(const Connection& connection)
{
    if (connection.m_state != Connection::State::Reading || !connection.m_buffer.Bytes().empty())
        return false;
    char byte;
    const ssize_t n = ::recv(connection.m_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

bool TraceConnections::CloseOldestIdle()
{
    // Ids grow with every accept: the map's order is the accept order.
    for (const auto& entry : m_open) {
        if (HasSentNothing(*entry.second)) {
            Close(entry.first);
            return true;
        }
    }
    return false;
}

void TraceConnections::Take(int fd)
{
    if (m_open.size() >= kMaxTraceConnections && !CloseOldestIdle()) {
        ::close(fd);
        wxLogMessage("%s", wxString::Format("[WARN] Trace connection closed: %zu connections are open already",
                                            m_open.size()));
        return;
    }
    auto connection = std::make_unique<Connection>(*this, m_nextId++, fd);
    if (!connection->Watch(wxEVENT_SOURCE_INPUT | wxEVENT_SOURCE_EXCEPTION)) {
        wxLogError("%s", "Cannot watch a trace connection");
        return;
    }
    m_accepted.push_back(connection->m_id);
    m_open.emplace(connection->m_id, std::move(connection));
    if (!m_deadlineTimer.IsRunning())
        m_deadlineTimer.Start(kDeadlineTickMs);
}

void TraceConnections::ReadAccepted()
{
    std::vector<uint64_t> accepted;
    accepted.swap(m_accepted);
    // Handing a message over may change the open set: look each one up.
    for (uint64_t id : accepted) {
        auto it = m_open.find(id);
        if (it != m_open.end() && it->second->m_state == Connection::State::Reading)
            OnReadable(*it->second);
    }
}

void TraceConnections::OnReadable(Connection& connection)
{
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::recv(connection.m_fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            if (!connection.m_buffer.Append(chunk, static_cast<size_t>(n))) {
                Finish(connection, Ending::Capped);
                return;
            }
            continue;
        }
        if (n == 0) {
            Finish(connection, Ending::Ended);
            return;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            Finish(connection, Ending::Failed);
        return;
    }
}

void TraceConnections::Finish(Connection& connection, Ending ending)
{
    const uint64_t id = connection.m_id;
    connection.StopWatching();
    connection.m_state = Connection::State::Waiting;
    if (ending == Ending::Capped)
        wxLogMessage("%s", wxString::Format("[WARN] Trace message cut after %zu bytes: the rest is dropped",
                                            kTraceMessageByteCap));
    else if (ending == Ending::TimedOut)
        wxLogMessage("%s", wxString::Format("[WARN] Trace message not ended within %d s: taken as it stands",
                                            kTraceConnectionSeconds));

    TraceWireMessage message;
    const bool any = ParseTraceMessage(connection.m_buffer.Bytes(), message);
    connection.m_buffer = TraceMessageBuffer();
    if (!any) {
        std::cout << "!!! Socket Read Empty" << std::endl;
        Close(id);
        return;
    }
    const bool reply = IsEchoedTraceType(message.type);
    // A cut or broken connection is closed at once: there is no one to
    // answer, and a message that is handed over does not need the socket.
    if (ending == Ending::Capped || ending == Ending::Failed || (ending == Ending::TimedOut && !reply))
        Close(id);
    if (reply && (ending == Ending::Capped || ending == Ending::Failed))
        return;
    m_finished.push_back({id, reply, std::move(message.type), std::move(message.payload)});
    Deliver();
}

void TraceConnections::Deliver()
{
    // A handler may run a nested event loop (a dialog); messages that end
    // meanwhile wait here, so each is handled to its end before the next.
    if (m_delivering)
        return;
    m_delivering = true;
    while (!m_finished.empty()) {
        Finished item = std::move(m_finished.front());
        m_finished.pop_front();
        if (item.reply) {
            auto it = m_open.find(item.id);
            if (it != m_open.end())
                StartReply(*it->second, item.payload);
            continue;
        }
        try {
            if (m_receiver)
                m_receiver(item.type, item.payload);
        } catch (const std::exception& e) {
            wxLogError("%s", "Trace message " + item.type + " failed: " + FromUtf8(e.what()));
        } catch (...) {
            wxLogError("%s", "Trace message " + item.type + " failed");
        }
        // The test side waits for this close to send its next message.
        Close(item.id);
    }
    m_delivering = false;
}

void TraceConnections::StartReply(Connection& connection, const wxString& payload)
{
    connection.m_reply = FrameTraceReply(payload);
    connection.m_replied = 0;
    connection.m_state = Connection::State::Replying;
    connection.m_deadline = Clock::now() + std::chrono::seconds(kTraceConnectionSeconds);
    WriteReply(connection);
}

void TraceConnections::OnWritable(Connection& connection)
{
    WriteReply(connection);
}

void TraceConnections::WriteReply(Connection& connection)
{
    while (connection.m_replied < connection.m_reply.size()) {
        const ssize_t n = ::send(connection.m_fd, connection.m_reply.data() + connection.m_replied,
                                 connection.m_reply.size() - connection.m_replied, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            connection.m_replied += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The rest goes when the peer has taken some.
            if (connection.m_source || connection.Watch(wxEVENT_SOURCE_OUTPUT | wxEVENT_SOURCE_EXCEPTION))
                return;
        }
        break; // the peer is gone: nothing left to answer
    }
    Close(connection.m_id);
}

void TraceConnections::Close(uint64_t id)
{
    auto it = m_open.find(id);
    if (it == m_open.end())
        return;
    it->second->Shut();
    m_closed.push_back(std::move(it->second));
    m_open.erase(it);
    if (m_open.empty())
        m_deadlineTimer.Stop();
    // The event loop may still be inside a callback of this connection.
    if (!m_purgeQueued) {
        m_purgeQueued = true;
        CallAfter(&TraceConnections::PurgeClosed);
    }
}

void TraceConnections::CloseAll()
{
    m_finished.clear();
    m_accepted.clear();
    while (!m_open.empty())
        Close(m_open.begin()->first);
}

void TraceConnections::PurgeClosed()
{
    m_purgeQueued = false;
    m_closed.clear();
}

void TraceConnections::OnDeadline()
{
    const Clock::time_point now = Clock::now();
    std::vector<uint64_t> expired;
    std::vector<uint64_t> idle;
    for (const auto& entry : m_open) {
        const Connection& connection = *entry.second;
        const Connection::State state = connection.m_state;
        if ((state == Connection::State::Reading || state == Connection::State::Replying) &&
            now >= connection.m_deadline)
            expired.push_back(entry.first);
        else if (now >= connection.m_acceptedAt + std::chrono::seconds(kTraceIdleSeconds) &&
                 HasSentNothing(connection))
            idle.push_back(entry.first);
    }
    // Nothing to hand over: such a connection just goes.
    for (uint64_t id : idle)
        Close(id);
    // Handing a message over may change the open set: look each one up again.
    for (uint64_t id : expired) {
        auto it = m_open.find(id);
        if (it == m_open.end())
            continue;
        if (it->second->m_state == Connection::State::Reading) {
            // After a busy spell of the window its bytes may be waiting
            // unread: take them first (an ended message is then whole).
            OnReadable(*it->second);
            it = m_open.find(id);
            if (it != m_open.end() && it->second->m_state == Connection::State::Reading)
                Finish(*it->second, Ending::TimedOut);
        } else {
            wxLogMessage("%s", "[WARN] Trace reply not taken in time: connection closed");
            Close(id);
        }
    }
}
