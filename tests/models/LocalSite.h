#pragma once
// A tiny web site on 127.0.0.1 (port chosen by the system) that generated
// test projects run against. It serves one page for every GET and remembers
// who asked, so a test can tell that a real browser visited it.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LocalSite {
public:
    struct Request {
        std::string path;
        std::string userAgent;
    };

    LocalSite();
    ~LocalSite();
    LocalSite(const LocalSite&) = delete;
    LocalSite& operator=(const LocalSite&) = delete;

    // "http://127.0.0.1:<port>/"
    std::string Url() const;
    std::vector<Request> Requests() const;

private:
    void Serve();
    void Answer(int client);

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
};
