#pragma once
// The accepted connections of the trace server, read on the GUI thread
// without ever waiting: each connection takes what has arrived on its own
// input events into its own buffer. A message is handed over when its peer
// ends its sending (in the order the connections end); the connection is
// closed once the message has been handled, which is what the test side
// waits for to keep its messages in order. DEBUG and CHECK_BREAKPOINT get
// their framed reply instead.
//
// Caps per connection: 1 MiB kept (the rest dropped, the connection closed,
// the kept part handed over), 10 s from accept to the end of the message,
// 10 s more to take a reply, 2 s from accept to the first byte, and at most
// 64 connections open at once. A connection that finds them all open closes
// the oldest one that has not sent a byte; only when every one has, it is
// refused.
#include <wx/event.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TraceConnections : public wxEvtHandler {
public:
    // Receives the type (leading white space removed) and the payload of
    // every message that is not answered here.
    using Receiver = std::function<void(const wxString& type, const wxString& payload)>;

    explicit TraceConnections(Receiver receiver);
    ~TraceConnections() override;
    TraceConnections(const TraceConnections&) = delete;
    TraceConnections& operator=(const TraceConnections&) = delete;

    // Accepts every connection waiting on the listening socket `listenFd`
    // (non-blocking); returns how many were taken.
    int AcceptPending(int listenFd);
    // Reads what the connections just accepted hold already: most messages
    // are complete by then, which saves a turn of the event loop each.
    void ReadAccepted();
    // Closes every connection; messages not handed over yet are dropped.
    void CloseAll();
    size_t OpenCount() const { return m_open.size(); }

    class Connection;

private:
    friend class Connection;
    enum class Ending { Ended, Capped, TimedOut, Failed };

    struct Finished {
        uint64_t id;
        bool reply;
        wxString type;
        wxString payload;
    };

    void Take(int fd);
    // True while the connection has sent nothing, not even bytes still
    // waiting to be read.
    static bool HasSentNothing(const Connection& connection);
    // Closes the oldest connection that has sent nothing; false when none.
    bool CloseOldestIdle();
    void OnReadable(Connection& connection);
    void OnWritable(Connection& connection);
    void Finish(Connection& connection, Ending ending);
    void Deliver();
    void StartReply(Connection& connection, const wxString& payload);
    void WriteReply(Connection& connection);
    void Close(uint64_t id);
    void OnDeadline();
    void PurgeClosed();

    Receiver m_receiver;
    uint64_t m_nextId = 1;
    std::map<uint64_t, std::unique_ptr<Connection>> m_open;
    // Closed connections live on until their event callbacks have returned.
    std::vector<std::unique_ptr<Connection>> m_closed;
    bool m_purgeQueued = false;
    std::deque<Finished> m_finished;
    std::vector<uint64_t> m_accepted;
    bool m_delivering = false;
    wxTimer m_deadlineTimer;
};
