/*
 * These tests drive the update check and its HTTP fetch end to end against servers on the loopback
 * address, and compare version strings directly. A test usually sets the document to publish, runs
 * the call inside an output capture with its own log target installed, then checks the returned
 * value, the log, the two output streams and the requests the server saw. The fixture's server
 * builds its replies from the fixture's own document string, so that string must be set before the
 * call. Redirects from HTTPS need a second server, which is a Python child process started for
 * that one test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

#include <curl/curl.h>
#include <wx/log.h>

#include "Constants.h"
#include "helpers/net/NetworkUtils.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

using testsupport::HttpReply;
using testsupport::LoopbackHttpServer;

namespace {

// Collects what the code writes to the toolkit's log, with its level.
class LogCapture : public wxLog {
public:
    // SetActiveTarget hands back the target it replaces, and the destructor puts that one back.
    // Captures must therefore end in the reverse order of their creation, which local variables do
    // by themselves.
    LogCapture() { m_previous = wxLog::SetActiveTarget(this); }
    ~LogCapture() override { wxLog::SetActiveTarget(m_previous); }

    std::vector<std::string> messages;
    // Latches to false at the first record of another level. It is also true when nothing was
    // logged, so it only means something next to a check of the messages.
    bool allAtMessageLevel = true;

    // Compares whole messages, not parts of them, so extra text around the expected words counts
    // as a miss.
    bool Contains(const std::string& text) const
    {
        for (const auto& m : messages)
            if (m == text)
                return true;
        return false;
    }

protected:
    // Overriding at the record level gets the bare message; the default implementation would add a
    // time stamp and level prefix before passing the text on, and exact comparisons would fail.
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        messages.push_back(msg.utf8_string());
        allAtMessageLevel = allAtMessageLevel && level == wxLOG_Message;
    }

private:
    wxLog* m_previous = nullptr;
};

// Standard output, standard error and the log of one call.
struct Captured {
    std::string out;
    std::string err;
};

// Runs f synchronously between the start and the end of the capture. An exception leaving f would
// skip the two Get calls and leave both streams captured, so callers that expect a throw catch it
// inside the lambda. Captures of the same stream cannot be nested.
template <typename F>
Captured CaptureOutput(F&& f)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    f();
    Captured c;
    c.out = testing::internal::GetCapturedStdout();
    c.err = testing::internal::GetCapturedStderr();
    return c;
}

// Pastes entry in as raw JSON, so a caller can pass a malformed shape such as "[]" as well as an
// object. The other platform's version 99 is a decoy: a check that read the wrong entry would
// report a newer version in cases that expect none.
std::string Document(const std::string& entry)
{
    return std::string("{\"other-platform\": {\"version\": \"99\"}, \"") + SOLVANTA_UPDATE_PLATFORM_KEY
        + "\": " + entry + "}";
}

// Serves: /api/version (the document given), /missing (404 page),
// /r/N (redirect chain ending in /r/0), /loop (redirects to itself),
// /to?<target> (redirect to any address), /silent (never answers).
class NetworkUtilsTest : public ::testing::Test {
protected:
    // Runs once before the first fixture of the suite is built, hence before its server or any
    // transfer exists. The last argument makes setenv replace a value already present.
    static void SetUpTestSuite()
    {
        // A proxy from the environment must not see loopback traffic.
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    }

    // Declared before the server because the server's callback reads it: members are destroyed in
    // reverse order, so the string outlives the server.
    std::string m_document;
    LoopbackHttpServer m_server{[this](const std::string& path) { return Answer(path); }};

    // Chooses the reply by path; rfind(prefix, 0) == 0 is a "starts with" test. A branch that
    // leaves the status alone relies on the default of HttpReply, and an unlisted path falls
    // through to the 404 page.
    HttpReply Answer(const std::string& path)
    {
        HttpReply reply;
        if (path == "/api/version") {
            reply.body = m_document;
            reply.headers.push_back({"Content-Type", "application/json"});
        } else if (path.rfind("/r/", 0) == 0) {
            // For "/r/3" this reads 3 and redirects to "/r/2", and so on until "/r/0" gives the
            // body. Each step is a request of its own, so the server's request list shows the
            // whole chain.
            const int left = std::stoi(path.substr(3));
            if (left == 0) {
                reply.body = "final body";
            } else {
                reply.status = 302;
                reply.headers.push_back({"Location", "/r/" + std::to_string(left - 1)});
                reply.body = "moved";
            }
        } else if (path == "/loop") {
            reply.status = 302;
            reply.headers.push_back({"Location", "/loop"});
        } else if (path.rfind("/to?", 0) == 0) {
            reply.status = 302;
            reply.headers.push_back({"Location", path.substr(4)});
        } else if (path.rfind("/big?", 0) == 0) {
            reply.body.assign(std::stoul(path.substr(5)), 'x');
        } else if (path == "/silent") {
            reply.neverAnswer = true;
        } else {
            reply.status = 404;
            reply.body = "<html><body><h1>Not Found</h1></body></html>";
        }
        return reply;
    }
};

TEST(CurlWriteToStringTest, AppendsEveryByteAndReturnsTheCount)
{
    // Starts with content so that overwriting would show. Two times three is 6 bytes, which brings
    // the string from 2 to 8.
    std::string target = "ab";
    char bytes[] = {'c', '\0', 'd', 'e', 'f', 'g'};
    EXPECT_EQ(CurlWriteToString(bytes, 2, 3, &target), 6u);
    // The explicit length 8 is needed because building from the literal alone would stop at the
    // zero byte after "abc".
    EXPECT_EQ(target, std::string("abc\0defg", 8));
    // A call with no bytes must return 0 and leave the string as it was.
    EXPECT_EQ(CurlWriteToString(bytes, 1, 0, &target), 0u);
    EXPECT_EQ(target.size(), 8u);
}

TEST_F(NetworkUtilsTest, FetchReturnsTheBodyAndLogsTheAddress)
{
    m_document = "{\"a\": 1}";
    LogCapture log;
    std::string body;
    const Captured io = CaptureOutput([&] { body = GetUrlContentUsingCurl(m_server.url("/api/version")); });
    EXPECT_EQ(body, "{\"a\": 1}");
    // Comparing the whole vector also proves that the fetch logged nothing else.
    EXPECT_EQ(log.messages, std::vector<std::string>{"Get URL content (curl): " + m_server.url("/api/version")});
    EXPECT_TRUE(log.allAtMessageLevel);
    EXPECT_EQ(io.out, "");
    EXPECT_EQ(io.err, "");
}

TEST_F(NetworkUtilsTest, ErrorStatusGivesThePageAndRedirectsAreFollowed)
{
    std::string notFound;
    std::string chain;
    CaptureOutput([&] {
        notFound = GetUrlContentUsingCurl(m_server.url("/missing"));
        chain = GetUrlContentUsingCurl(m_server.url("/r/3"));
    });
    EXPECT_EQ(notFound, "<html><body><h1>Not Found</h1></body></html>");
    EXPECT_EQ(chain, "final body");
    // The exact list shows that the 404 was not asked for again and that each hop was requested
    // once, in order.
    EXPECT_EQ(m_server.requests(), (std::vector<std::string>{"/missing", "/r/3", "/r/2", "/r/1", "/r/0"}));
}

// A failed transfer is told three times: log, standard output, standard error.
void ExpectFailureReported(const LogCapture& log, const Captured& io, CURLcode code)
{
    // Taking the text from the linked libcurl keeps the checks independent of how a given release
    // words its errors. The log must hold the exact message, while the two streams only need to
    // contain theirs.
    const std::string text = curl_easy_strerror(code);
    EXPECT_TRUE(log.Contains("curl failed: " + text)) << testing::PrintToString(log.messages);
    EXPECT_NE(io.out.find("curl failed " + text + "\n"), std::string::npos) << io.out;
    EXPECT_NE(io.err.find("       --> curl_easy_perform() failed: " + text + "\n"), std::string::npos) << io.err;
}

TEST_F(NetworkUtilsTest, RedirectLoopStopsAfterTenRedirects)
{
    LogCapture log;
    std::string body;
    const Captured io = CaptureOutput([&] { body = GetUrlContentUsingCurl(m_server.url("/loop")); });
    ExpectFailureReported(log, io, CURLE_TOO_MANY_REDIRECTS);
    EXPECT_EQ(body, "");
    // The first request plus ten followed redirects make 11; the redirect in the eleventh answer
    // is the one that is refused.
    EXPECT_EQ(m_server.requests().size(), 11u);
}

TEST_F(NetworkUtilsTest, OnlyHttpAndHttpsAreFetchedAlsoOnRedirects)
{
    // The first address has a refused scheme from the start; the other two begin as allowed HTTP
    // and change scheme in the Location header, so both the initial and the redirect rule are
    // covered.
    const std::vector<std::string> addresses = {
        "file:///etc/passwd",
        m_server.url("/to?file:///etc/passwd"),
        m_server.url("/to?ftp://127.0.0.1:" + std::to_string(m_server.port()) + "/x"),
    };
    for (const auto& address : addresses) {
        SCOPED_TRACE(address);
        // A fresh log for each address, so a failure reported for an earlier one cannot satisfy a
        // later check.
        LogCapture log;
        std::string body;
        const Captured io = CaptureOutput([&] { body = GetUrlContentUsingCurl(address); });
        EXPECT_EQ(body, "");
        ExpectFailureReported(log, io, CURLE_UNSUPPORTED_PROTOCOL);
    }
}

TEST_F(NetworkUtilsTest, BodiesBeyondTheLimitAreRefused)
{
    EXPECT_EQ(TransferLimits().maxBodyBytes, 1u << 20); // the update document is small
    TransferLimits limits;
    limits.maxBodyBytes = 1000;
    // The limit is inclusive: 1000 bytes are kept and 1001 refused. The last case, 3145728 bytes,
    // goes far past it.
    struct Case { size_t size; bool kept; } cases[] = {{1000, true}, {1001, false}, {3u << 20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        LogCapture log;
        std::string body;
        CaptureOutput([&] { body = GetUrlContentUsingCurl(m_server.url("/big?" + std::to_string(c.size)), limits); });
        // A refused body comes back empty, not cut to the first 1000 bytes, so a caller cannot
        // mistake a part for the whole.
        EXPECT_EQ(body.size(), c.kept ? c.size : 0u);
        EXPECT_EQ(log.Contains("Get URL content (curl): the answer is larger than 1000 bytes and was refused"),
                  !c.kept);
    }
}

// An HTTPS server on 127.0.0.1 (Python's, with a certificate made for the
// test): /down redirects to the plain address given, /up to its own /final.
class HttpsRedirector {
public:
    // Makes the certificate, writes the server script, starts it and reads back its pid and port.
    // Failure of the certificate or of that read leaves port at 0, which the caller must check
    // before using url().
    HttpsRedirector(const std::string& dir, const std::string& plainTarget)
    {
        const std::string cert = dir + "/cert.pem";
        caFile = cert;
        // The key has no passphrase, so the server can start unattended. The certificate is
        // self-signed, which lets the same file serve as the client's CA file, and its alternative
        // name is the IP address that url() uses.
        const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -keyout '" + dir + "/key.pem' -out '" +
                                 cert + "' -days 1 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 2>/dev/null";
        if (std::system(make.c_str()) != 0)
            return;
        // Binding to port 0 lets the system pick a free port. The socket already listens when the
        // line with pid and port is printed, so a client may connect as soon as that line is read.
        // The explicit flush is needed because output to a pipe is otherwise buffered while the
        // server runs on.
        const std::string script =
            "import http.server, ssl, sys, os\n"
            "class H(http.server.BaseHTTPRequestHandler):\n"
            "  def log_message(self, *a): pass\n"
            "  def do_GET(self):\n"
            "    if self.path == '/final':\n"
            "      self.send_response(200); self.send_header('Content-Length', '11'); self.end_headers()\n"
            "      self.wfile.write(b'secure body'); return\n"
            "    self.send_response(302)\n"
            "    self.send_header('Location', sys.argv[3] if self.path == '/down' else '/final')\n"
            "    self.send_header('Content-Length', '0'); self.end_headers()\n"
            "s = http.server.HTTPServer(('127.0.0.1', 0), H)\n"
            "c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER); c.load_cert_chain(sys.argv[1], sys.argv[2])\n"
            "s.socket = c.wrap_socket(s.socket, server_side=True)\n"
            "print(os.getpid(), s.server_address[1], flush=True)\n"
            "s.serve_forever()\n";
        FILE* f = std::fopen((dir + "/server.py").c_str(), "w");
        std::fputs(script.c_str(), f);
        std::fclose(f);
        // With exec the shell is replaced by Python, so the process pclose waits for is the server
        // itself.
        m_pipe = popen(("exec python3 '" + dir + "/server.py' '" + cert + "' '" + dir + "/key.pem' '" + plainTarget +
                        "'").c_str(), "r");
        // Blocks until the child prints its line or ends; an early end gives fewer than two
        // numbers and therefore port 0.
        if (m_pipe == nullptr || std::fscanf(m_pipe, "%d %d", &m_pid, &port) != 2)
            port = 0;
    }
    ~HttpsRedirector()
    {
        // The signal must come before pclose, which waits for the child: the script serves forever
        // and would not end by itself. A pid of 0 means none was read, and kill with 0 would
        // signal the test's own process group.
        if (m_pid > 0)
            kill(m_pid, SIGTERM);
        if (m_pipe != nullptr)
            pclose(m_pipe);
    }
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port) + path; }

    int port = 0;
    std::string caFile;

private:
    FILE* m_pipe = nullptr;
    int m_pid = 0;
};

TEST_F(NetworkUtilsTest, HttpsNeverRedirectsToPlainHttp)
{
    // Declared outside the block so that the certificate and script folder outlives the server
    // that uses it.
    const testsupport::TempDir dir;
    {
        HttpsRedirector https(dir.path(), m_server.url("/r/0"));
        ASSERT_NE(https.port, 0) << "python3 and openssl make the test's HTTPS server";
        TransferLimits limits;
        // Without this the self-signed certificate would fail verification and neither transfer
        // would reach its redirect.
        limits.caFile = https.caFile;
        std::string secure;
        // The control case: it shows that the TLS setup works and that a redirect from HTTPS to
        // HTTPS is followed, so the failure below can only come from the change of scheme.
        CaptureOutput([&] { secure = GetUrlContentUsingCurl(https.url("/up"), limits); });
        EXPECT_EQ(secure, "secure body");

        LogCapture log;
        std::string downgraded;
        const Captured io = CaptureOutput([&] { downgraded = GetUrlContentUsingCurl(https.url("/down"), limits); });
        // The target "/r/0" would answer "final body", so an empty string here means the redirect
        // was not followed.
        EXPECT_EQ(downgraded, "");
        ExpectFailureReported(log, io, CURLE_UNSUPPORTED_PROTOCOL);
        EXPECT_TRUE(m_server.requests().empty()) << "the plain address was never asked";
    }
}

TEST_F(NetworkUtilsTest, ServerThatNeverAnswersTimesOut)
{
    TransferLimits limits;
    limits.totalTimeoutMs = 300;
    LogCapture log;
    std::string body;
    const auto start = std::chrono::steady_clock::now();
    const Captured io = CaptureOutput([&] { body = GetUrlContentUsingCurl(m_server.url("/silent"), limits); });
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Far above the 300 ms limit, to leave room for a slow machine while still catching a limit
    // that is ignored.
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    EXPECT_EQ(body, "");
    ExpectFailureReported(log, io, CURLE_OPERATION_TIMEDOUT);
}

TEST_F(NetworkUtilsTest, NothingListeningIsReportedAndTheCheckRaisesParseError)
{
    const std::string address = "http://127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()) + "/api/version";
    LogCapture log;
    std::string body;
    bool parseError = false;
    const Captured io = CaptureOutput([&] {
        body = GetUrlContentUsingCurl(address);
        // The failed fetch inside the check yields an empty string, which is not valid JSON, so
        // the caller sees a parse error instead of a "no update" answer. It is caught here so that
        // the output capture is ended properly.
        try {
            CheckUpdates(address);
        } catch (const nlohmann::json::parse_error&) {
            parseError = true;
        }
    });
    EXPECT_EQ(body, "");
    ExpectFailureReported(log, io, CURLE_COULDNT_CONNECT);
    EXPECT_TRUE(parseError);
    EXPECT_NE(io.out.find("[INFO] Checking updates on " + address + "\n"), std::string::npos) << io.out;
    EXPECT_TRUE(log.Contains("[INFO] Checking updates on " + address));
    EXPECT_TRUE(log.allAtMessageLevel);
}

TEST_F(NetworkUtilsTest, CheckComparesThePublishedVersionWithTheRunningOne)
{
    struct Case {
        const char* published;
        bool newer;
    };
    const Case cases[] = {
        {"7.0.8", true}, {"7.0.10", true}, {"7.1rc1", true}, {"8", true}, {"7.0.7.1", true},
        {"7.0.7", false}, {"7.0.07", false}, {"7.0", false}, {"7.0.7rc1", false}, {"7.0.6", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.published);
        m_document = Document(std::string("{\"version\": \"") + c.published
                              + "\", \"url\": \"/download/solvanta.deb\", \"file_size\": 12.9, \"md5_hash\": \"00\"}");
        LogCapture log;
        UpdateCheckResult result;
        CaptureOutput([&] { result = CheckUpdates(m_server.url("/api/version")); });
        EXPECT_EQ(result.newerVersionFound, c.newer);
        // The result carries the whole published document, the other platform's entry included,
        // not just the matching entry.
        EXPECT_EQ(result.document, nlohmann::json::parse(m_document));
        const std::vector<std::string> expected = {
            "Get URL content (curl): " + m_server.url("/api/version"),
            "[INFO] Checking updates on " + m_server.url("/api/version"),
            std::string("[INFO] Latest Version ") + c.published,
            c.newer ? "[INFO] Found a new version!" : "[INFO] You have latest",
        };
        // Exact order and count matter: the fetch's own line comes before the "Checking updates"
        // line, then the version and one verdict.
        EXPECT_EQ(log.messages, expected);
    }
}

TEST_F(NetworkUtilsTest, BrokenDocumentsRaiseTheirError)
{
    enum Error { Parse, Type, Invalid, Range };
    struct Case {
        std::string body;
        Error error;
        // Tells how far the check got. The version is logged before the url is read and before the
        // versions are compared, so a missing url or an unreadable number still leaves that line,
        // while a wrong shape or a non-string version does not.
        bool versionLogged;
    };
    // The Range row holds 99999999999, more than an int can hold (2147483647), whereas the Invalid
    // rows have a piece with no digits at its start.
    const Case cases[] = {
        {"", Parse, false},
        {"<html>oops</html>", Parse, false},
        {"{\"a\": 1 // comment\n}", Parse, false},
        {"[1, 2]", Type, false},
        {"null", Type, false},
        {"{\"other\": {\"version\": \"8\", \"url\": \"u\"}}", Type, false},
        {Document("[]"), Type, false},
        {Document("{\"version\": 8, \"url\": \"u\"}"), Type, false},
        {Document("{\"version\": \"8\"}"), Type, true},
        {Document("{\"version\": \"8\", \"url\": 3}"), Type, true},
        {Document("{\"version\": \"7.0.x\", \"url\": \"u\"}"), Invalid, true},
        {Document("{\"version\": \"7..1\", \"url\": \"u\"}"), Invalid, true},
        {Document("{\"version\": \".7\", \"url\": \"u\"}"), Invalid, true},
        {Document("{\"version\": \"7.99999999999\", \"url\": \"u\"}"), Range, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        m_document = c.body;
        LogCapture log;
        Error raised = Parse;
        // Kept apart from raised, whose starting value Parse would otherwise make a call that
        // threw nothing pass the Parse rows.
        bool threw = false;
        // The JSON library's exceptions do not derive from the standard invalid_argument or
        // out_of_range, so the four handlers cannot take each other's errors. Any other exception
        // escapes and fails the test.
        CaptureOutput([&] {
            try {
                CheckUpdates(m_server.url("/api/version"));
            } catch (const nlohmann::json::parse_error&) {
                threw = true;
                raised = Parse;
            } catch (const nlohmann::json::type_error&) {
                threw = true;
                raised = Type;
            } catch (const std::invalid_argument&) {
                threw = true;
                raised = Invalid;
            } catch (const std::out_of_range&) {
                threw = true;
                raised = Range;
            }
        });
        EXPECT_TRUE(threw);
        EXPECT_EQ(raised, c.error);
        bool versionLogged = false;
        for (const auto& m : log.messages) {
            versionLogged = versionLogged || m.rfind("[INFO] Latest Version ", 0) == 0;
            // A document that raises an error must not produce a verdict first, neither "latest"
            // nor "new version".
            EXPECT_NE(m, "[INFO] You have latest");
            EXPECT_NE(m, "[INFO] Found a new version!");
        }
        EXPECT_EQ(versionLogged, c.versionLogged);
    }
}

TEST(CompareVersionsTest, OrdersVersions)
{
    struct Case {
        const char* first;
        const char* second;
        int expected;
    };
    const Case cases[] = {
        {"7.0.7", "7.0.8", -1},
        {"7.0.7", "7.0.10", -1},   // numbers, not text
        {"7.0.7", "7.1", -1},
        {"7.0.7", "8", -1},
        {"7.0.7", "7.0.8b", -1},
        {"7.0.7", "7.0.7", 0},
        {"7.0.7", "7.0.07", 0},
        {"7.0.7", "7.0.7.0", 0},   // missing pieces count as 0
        {"7.0.7", "7.0.7.1", -1},
        {"7.0", "7.0.1", -1},
        {"7.0.7", "7.0", 1},
        {"7.0.7", "7.0.7rc1", 1},  // a candidate comes before its release
        {"7.0.7", "7.1rc1", -1},
        {"7.0a1", "7.0b1", -1},
        {"7.0b2", "7.0rc1", -1},
        {"7.0rc1", "7.0rc2", -1},
        {"7.0rc", "7.0rc1", -1},
        {"7.0rc1", "7.0rc1", 0},
        {"7.0rc.2", "7.0rc2", 0},
        {" 7.1", "7.1", 0},        // read like std::stoi
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " vs " + c.second);
        EXPECT_EQ(CompareVersions(c.first, c.second), c.expected);
        // Swapping the arguments must flip the sign, so each row also covers the reverse order; a
        // 0 stays 0.
        EXPECT_EQ(CompareVersions(c.second, c.first), -c.expected);
    }
}

TEST(CompareVersionsTest, RejectsPiecesThatAreNotNumbers)
{
    EXPECT_THROW(CompareVersions("7.0.7", "7.0.x"), std::invalid_argument);
    EXPECT_THROW(CompareVersions("7..0", "7.0"), std::invalid_argument);
    EXPECT_THROW(CompareVersions("", "7.0"), std::invalid_argument);
    EXPECT_THROW(CompareVersions("rc1", "7.0"), std::invalid_argument);
    // 4294967296 is 2 to the power of 32. Cut to 32 bits it would become 0 and make the versions
    // look equal, so it has to be an error.
    EXPECT_THROW(CompareVersions("7.0", "7.4294967296"), std::out_of_range);
}

} // namespace

// Nesting as deep as the network may send (kept under the update document's
// size cap): the check must neither recurse per level nor lose the entry.
TEST_F(NetworkUtilsTest, CheckSurvivesADeeplyNestedDocument)
{
    // Half a million opening and as many closing brackets make 1000000 bytes, which with the short
    // rest stays below the default limit of 1048576. A larger depth could be refused by the fetch
    // before the parser saw it.
    const size_t depth = 500000;
    m_document = std::string("{\"deep\": ") + std::string(depth, '[') + std::string(depth, ']') + ", \""
        + SOLVANTA_UPDATE_PLATFORM_KEY + "\": {\"version\": \"7.1\", \"url\": \"/d.deb\"}}";
    UpdateCheckResult result;
    CaptureOutput([&] { result = CheckUpdates(m_server.url("/api/version")); });
    EXPECT_TRUE(result.newerVersionFound);
    // Checked with ASSERT because the lookups below would throw on anything but an object.
    ASSERT_TRUE(result.document.is_object());
    EXPECT_EQ(result.document.at(SOLVANTA_UPDATE_PLATFORM_KEY).at("url"), "/d.deb");
    EXPECT_TRUE(result.document.at("deep").is_array());
}
