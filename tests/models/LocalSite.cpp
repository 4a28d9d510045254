/*
 * Serves one fixed page over HTTP on the loopback address and records what was asked for. The
 * constructor opens the listener and starts a thread that accepts and answers one connection at a
 * time; the destructor stops it. That thread fills m_requests while callers read it, so both sides
 * take m_mutex.
 */
#include "LocalSite.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace {

const char* const kPage =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Sample Site</title></head>\n"
    "<body><h1>Welcome</h1><p>A page for checking new test projects.</p></body></html>\n";

// Looks only behind line ends, so the request line is skipped. Names match without regard to case
// and need a ":" right after them; "user-agent:  X" gives "X". A missing header and an empty one
// both give an empty string.
std::string HeaderValue(const std::string& head, const std::string& name)
{
    size_t pos = 0;
    while ((pos = head.find("\r\n", pos)) != std::string::npos) {
        pos += 2;
        if (strncasecmp(head.c_str() + pos, name.c_str(), name.size()) == 0 &&
            head.compare(pos + name.size(), 1, ":") == 0) {
            size_t start = head.find_first_not_of(' ', pos + name.size() + 1);
            size_t end = head.find("\r\n", pos);
            if (start == std::string::npos || start > end)
                return {};
            return head.substr(start, end - start);
        }
    }
    return {};
}

} // namespace

LocalSite::LocalSite()
{
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    if (m_listener < 0)
        throw std::runtime_error("cannot create a socket");
    int yes = 1;
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back which one.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listener, 16) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // The destructor does not run when the constructor throws, so the socket is closed here.
        close(m_listener);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

LocalSite::~LocalSite()
{
    // The thread may still be using the listener, so it is joined before the close.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    close(m_listener);
}

std::string LocalSite::Url() const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + "/";
}

std::vector<LocalSite::Request> LocalSite::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void LocalSite::Serve()
{
    while (!m_stop) {
        pollfd waiting{m_listener, POLLIN, 0};
        // The 100 ms limit lets the loop notice m_stop while no client comes.
        if (poll(&waiting, 1, 100) <= 0)
            continue;
        int client = accept(m_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        Answer(client);
        close(client);
    }
}

void LocalSite::Answer(int client)
{
    // Read the request head, bounded in size and time.
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        pollfd waiting{client, POLLIN, 0};
        if (poll(&waiting, 1, 5000) <= 0)
            return;
        ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        head.append(buffer, static_cast<size_t>(n));
    }
    // For "GET /a HTTP/1.1" the blanks are at 3 and 6, which gives the path "/a".
    const size_t methodEnd = head.find(' ');
    const size_t pathEnd = head.find(' ', methodEnd + 1);
    if (methodEnd == std::string::npos || pathEnd == std::string::npos)
        return;
    const std::string method = head.substr(0, methodEnd);
    const std::string path = head.substr(methodEnd + 1, pathEnd - methodEnd - 1);
    {
        // Recorded before the answer goes out, so a client that has its response already finds its
        // request in Requests().
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back({path, HeaderValue(head, "User-Agent")});
    }
    std::string status = "200 OK";
    std::string body = kPage;
    if (path == "/favicon.ico") {
        status = "404 Not Found";
        body.clear();
    } else if (method != "GET" && method != "HEAD") {
        status = "405 Method Not Allowed";
        body.clear();
    }
    std::string response = "HTTP/1.1 " + status +
                           "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    // A HEAD answer keeps the Content-Length of the page but carries no body.
    if (method != "HEAD")
        response += body;
    size_t sent = 0;
    // send may take only part of the data. MSG_NOSIGNAL turns a client that has gone into an error
    // return instead of a SIGPIPE that would end the process.
    while (sent < response.size()) {
        ssize_t n = send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}
