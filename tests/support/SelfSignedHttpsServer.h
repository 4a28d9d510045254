#pragma once
// An https server on 127.0.0.1 with a certificate nobody trusts: openssl
// makes a self-signed pair, python3's http.server serves it wrapped in TLS.
// Every GET that gets through is answered with `body` and its path written
// to a log file, so a test can tell that nothing got through.
#include "support/TestSupport.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace testsupport {

class SelfSignedHttpsServer {
public:
    explicit SelfSignedHttpsServer(const std::string& body)
    {
        WriteBytes(m_dir.file("body"), body);
        int exitCode = -1;
        RunCommand("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
                       m_dir.file("key.pem") + "' -out '" + m_dir.file("cert.pem") + "' 2>/dev/null",
                   &exitCode);
        if (exitCode != 0)
            throw std::runtime_error("openssl could not make a certificate");
        WriteBytes(m_dir.file("server.py"), kScript);

        int out[2];
        if (pipe(out) != 0)
            throw std::runtime_error("pipe failed");
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            execlp("python3", "python3", m_dir.file("server.py").c_str(), m_dir.path().c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        std::string line;
        char c = 0;
        pollfd p{out[0], POLLIN, 0};
        while (line.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0 && read(out[0], &c, 1) == 1)
            line += c;
        close(out[0]);
        m_port = std::atoi(line.c_str());
        if (m_port <= 0)
            throw std::runtime_error("the https server did not start");
    }

    ~SelfSignedHttpsServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

    SelfSignedHttpsServer(const SelfSignedHttpsServer&) = delete;
    SelfSignedHttpsServer& operator=(const SelfSignedHttpsServer&) = delete;

    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(m_port) + path; }
    // The certificate, for a client that chooses to trust it.
    std::string certificate() const { return m_dir.file("cert.pem"); }
    // The paths of the requests that got through TLS.
    std::string served() const { return ReadBytes(m_dir.file("served.log")); }

private:
    static constexpr const char* kScript = R"(import http.server, os, ssl, sys
folder = sys.argv[1]
body = open(os.path.join(folder, 'body'), 'rb').read()
open(os.path.join(folder, 'served.log'), 'w').close()
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(os.path.join(folder, 'served.log'), 'a') as log:
            log.write(self.path + '\n')
        self.send_response(200)
        self.send_header('Content-Type', 'application/json')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(os.path.join(folder, 'cert.pem'), os.path.join(folder, 'key.pem'))
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
)";

    TempDir m_dir;
    pid_t m_pid = -1;
    int m_port = 0;
};

} // namespace testsupport
