/*
 * Supplies libgit2 with non-blocking sockets whose waits end on a time limit or a cancel request.
 * Once registered, NewStream builds a stream and fills its callbacks; Connect must give it a
 * descriptor before Read or Write can use it. These three wait through WaitFor, which polls in
 * short slices and looks at the cancel flags between them. The limits are shared by all threads,
 * while the cancel flag belongs to the thread that set it.
 */
#include "helpers/git/GitTransfers.h"

#include "helpers/process/BackgroundCommand.h"

#include <git2.h>
#include <git2/sys/stream.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<long> g_connectMs{30000};
std::atomic<long> g_idleMs{60000};
// Borrowed, not owned: the flag has to outlive the scope that put it here. Being per thread, it
// stops only transfers running on that same thread.
thread_local const std::atomic<bool>* t_cancel = nullptr;

// How often a wait looks whether it was told to give up.
constexpr int kSliceMs = 100;

bool Cancelled()
{
    return (t_cancel && t_cancel->load()) || BackgroundTask::CurrentTaskCancelled();
}

// Returns -1 so that a caller can set the library's error and leave in one statement.
int Fail(const std::string& message)
{
    git_error_set_str(GIT_ERROR_NET, message.c_str());
    return -1;
}

// Laid out as the library's own socket stream: its ssh transport reads the
// socket number from that place.
struct BoundedStream {
    git_stream parent; // first: the library hands back this pointer
    char* host = nullptr;
    char* port = nullptr;
    int fd = -1;
};

BoundedStream* Of(git_stream* stream)
{
    return reinterpret_cast<BoundedStream*>(stream);
}

// Waits until the socket is ready for `events`: 1 ready, 0 the limit
// passed, -1 given up or failed (the library's error set).
int WaitFor(int fd, short events, long limitMs, const std::string& what)
{
    // The deadline is fixed once, so slices and interrupted polls do not extend it. With 250 ms
    // left the polls last at most 100, 100 and 50 ms, and a cancel is noticed within about one
    // slice.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    while (true) {
        if (Cancelled())
            return Fail("The git transfer was cancelled");
        const long left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return 0;
        pollfd polled{fd, events, 0};
        const int ready = poll(&polled, 1, static_cast<int>(std::min<long>(left, kSliceMs)));
        // An error or hang-up on the socket also counts as ready; the caller's next socket call
        // then finds out what happened.
        if (ready > 0)
            return 1;
        if (ready < 0 && errno != EINTR)
            return Fail(what + ": " + std::strerror(errno));
    }
}

int Connect(git_stream* stream)
{
    BoundedStream* s = Of(stream);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string host = s->host;
    if (const int rc = getaddrinfo(s->host, s->port, &hints, &found); rc != 0)
        return Fail("Cannot resolve " + host + ": " + gai_strerror(rc));
    // Keeps the reason of the last address that failed; the final message reports that one only.
    std::string why = "no address";
    for (addrinfo* a = found; a; a = a->ai_next) {
        // Non-blocking, so that connect, recv and send return at once and WaitFor alone decides
        // how long to wait. Close-on-exec keeps the socket out of programs started meanwhile.
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            why = std::strerror(errno);
            continue;
        }
        int ready = 1;
        if (connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            // EINPROGRESS is the normal answer of a non-blocking connect; other errors move on to
            // the next address.
            if (errno != EINPROGRESS) {
                why = std::strerror(errno);
                close(fd);
                continue;
            }
            ready = WaitFor(fd, POLLOUT, g_connectMs, "Cannot connect to " + host);
            // A cancel or a failed poll ends the whole attempt, whereas a time-out only ends this
            // address. Each address gets the full connect limit anew.
            if (ready < 0) {
                close(fd);
                freeaddrinfo(found);
                return -1;
            }
            // Writable means only that the attempt is over; SO_ERROR tells whether it succeeded.
            int error = 0;
            socklen_t size = sizeof error;
            if (ready == 0)
                why = "no answer within " + std::to_string(g_connectMs / 1000) + " seconds";
            else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
                why = std::strerror(error ? error : errno);
            if (ready == 0 || error != 0) {
                close(fd);
                continue;
            }
        }
        // From here the stream owns the descriptor, and CloseStream releases it.
        s->fd = fd;
        freeaddrinfo(found);
        return 0;
    }
    freeaddrinfo(found);
    return Fail("Cannot connect to " + host + ":" + s->port + ": " + why);
}

// The limit covers one wait for data, not the whole transfer. A result of 0 means the remote
// closed its side.
ssize_t Read(git_stream* stream, void* data, size_t size)
{
    BoundedStream* s = Of(stream);
    while (true) {
        const int ready = WaitFor(s->fd, POLLIN, g_idleMs, "Reading from " + std::string(s->host));
        if (ready < 0)
            return -1;
        if (ready == 0)
            return Fail("The remote " + std::string(s->host) + " sent nothing for " + std::to_string(g_idleMs / 1000) +
                        " seconds");
        const ssize_t n = recv(s->fd, data, size, 0);
        if (n >= 0)
            return n;
        // A socket reported ready may still have nothing to give; these errors lead back to a new
        // wait.
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            return Fail("Reading from " + std::string(s->host) + ": " + std::strerror(errno));
    }
}

ssize_t Write(git_stream* stream, const char* data, size_t size, int)
{
    BoundedStream* s = Of(stream);
    while (true) {
        const int ready = WaitFor(s->fd, POLLOUT, g_idleMs, "Writing to " + std::string(s->host));
        if (ready < 0)
            return -1;
        if (ready == 0)
            return Fail("The remote " + std::string(s->host) + " took nothing for " + std::to_string(g_idleMs / 1000) +
                        " seconds");
        // May take only part of the data, and the count returned says how much. MSG_NOSIGNAL turns
        // a closed connection into an error instead of a SIGPIPE that would end the process.
        const ssize_t n = send(s->fd, data, size, MSG_NOSIGNAL);
        if (n >= 0)
            return n;
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            return Fail("Writing to " + std::string(s->host) + ": " + std::strerror(errno));
    }
}

int CloseStream(git_stream* stream)
{
    BoundedStream* s = Of(stream);
    if (s->fd >= 0)
        close(s->fd);
    // Marks the stream as closed, so FreeStream can call this again without closing a descriptor
    // number reused elsewhere.
    s->fd = -1;
    return 0;
}

void FreeStream(git_stream* stream)
{
    BoundedStream* s = Of(stream);
    CloseStream(stream);
    free(s->host);
    free(s->port);
    delete s;
}

int NewStream(git_stream** out, const char* host, const char* port)
{
    // The empty parentheses zero the library's part too, leaving callbacks and flags not set below
    // null or 0.
    auto* s = new BoundedStream();
    s->parent.version = GIT_STREAM_VERSION;
    s->parent.connect = Connect;
    s->parent.read = Read;
    s->parent.write = Write;
    s->parent.close = CloseStream;
    s->parent.free = FreeStream;
    // Copied because the stream keeps them until FreeStream, which pairs strdup with free. A null
    // becomes "" so the messages can build strings from it.
    s->host = strdup(host ? host : "");
    s->port = strdup(port ? port : "");
    *out = &s->parent;
    return 0;
}

} // namespace

void InstallBoundedGitTransfers()
{
    static git_stream_registration registration{GIT_STREAM_VERSION, NewStream, nullptr};
    git_stream_register(GIT_STREAM_STANDARD, &registration);
}

// A wait already running keeps its old deadline; the next one picks up the new value.
void SetGitTransferLimits(std::chrono::milliseconds connect, std::chrono::milliseconds idle)
{
    g_connectMs = static_cast<long>(connect.count());
    g_idleMs = static_cast<long>(idle.count());
}

// Scopes nest: an inner flag replaces the outer one until the destructor restores it, so they must
// end in reverse order on the thread that made them.
GitTransferCancelScope::GitTransferCancelScope(const std::atomic<bool>* cancel) : m_previous(t_cancel)
{
    t_cancel = cancel;
}

GitTransferCancelScope::~GitTransferCancelScope()
{
    t_cancel = m_previous;
}

const std::atomic<bool>* CurrentGitCancelFlag()
{
    return t_cancel;
}
