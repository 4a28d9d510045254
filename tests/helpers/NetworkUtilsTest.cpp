/*
 * Exercises the download, the update check and the version comparison, the first two mostly
 * against a loopback HTTP server owned by the fixture. The server asks the fixture for a reply by
 * request path, and tests of the update check fill m_document before the call so that /api/version
 * serves it. During a call, one helper takes over the wxWidgets log while another collects the
 * standard streams, which lets a test check what was returned and what was reported. The
 * comparison tests need no server and call CompareVersions directly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <wx/log.h>

#include "Constants.h"
#include "helpers/NetworkUtils.h"
#include "support/LoopbackHttpServer.h"

using testsupport::HttpReply;
using testsupport::LoopbackHttpServer;

namespace {

// Collects what the code writes to the toolkit's log, with its level.
class LogCapture : public wxLog {
public:
    // Takes over as the active log target for the lifetime of the object, and the destructor puts
    // the previous one back. Captures must therefore end in the reverse order of their creation,
    // which local variables do by themselves.
    LogCapture() { m_previous = wxLog::SetActiveTarget(this); }
    ~LogCapture() override { wxLog::SetActiveTarget(m_previous); }

    std::vector<std::string> messages;
    // Starts true and stays false after the first record of another level. It is also true when
    // nothing was logged, so it proves something only together with a check of the messages.
    bool allAtMessageLevel = true;

    bool Contains(const std::string& text) const
    {
        // Compares whole messages; a text that is merely part of a longer message does not count.
        for (const auto& m : messages)
            if (m == text)
                return true;
        return false;
    }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        // The record is stored and not passed on to the previous target, so captured messages do
        // not show up in the test output.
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

// Runs f with both standard streams redirected. GoogleTest allows one capture per stream at a
// time, so calls must not be nested. An exception leaving f would skip the two reads below and
// leave the redirection on; tests that expect one catch it inside the lambda.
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

// The entry is pasted in as raw JSON, so callers can pass a wrong type such as "[]". The other
// platform's version 99 is a decoy: a check that read that entry would report a newer version even
// where the case expects none.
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
    // Runs once, before the first fixture object exists. The last argument of setenv replaces a
    // value already present, and the setting stays for the rest of the process.
    static void SetUpTestSuite()
    {
        // A proxy from the environment must not see loopback traffic.
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    }

    // Declared before the server, whose callback reads it through this: members are built in order
    // and destroyed in reverse, so the text outlives the server.
    std::string m_document;
    LoopbackHttpServer m_server{[this](const std::string& path) { return Answer(path); }};

    HttpReply Answer(const std::string& path)
    {
        HttpReply reply;
        if (path == "/api/version") {
            reply.body = m_document;
            reply.headers.push_back({"Content-Type", "application/json"});
        } else if (path.rfind("/r/", 0) == 0) {
            // "/r/3" gives 3 and redirects to "/r/2", and so on until "/r/0" answers with the
            // final body.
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
    std::string target = "ab";
    // The zero byte in the middle shows that the data is handled by length and not as a C string.
    char bytes[] = {'c', '\0', 'd', 'e', 'f', 'g'};
    EXPECT_EQ(CurlWriteToString(bytes, 2, 3, &target), 6u);
    // The explicit length 8 is needed, since a plain literal would end at the zero byte: 2
    // characters were there, 2 * 3 were added.
    EXPECT_EQ(target, std::string("abc\0defg", 8));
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
    // An error status is not a failed transfer: the caller gets the page of the 404 reply as the
    // body.
    EXPECT_EQ(notFound, "<html><body><h1>Not Found</h1></body></html>");
    EXPECT_EQ(chain, "final body");
    // One request plus three redirects, in order; the "moved" bodies of the steps in between must
    // not end up in the result.
    EXPECT_EQ(m_server.requests(), (std::vector<std::string>{"/missing", "/r/3", "/r/2", "/r/1", "/r/0"}));
}

// A failed transfer is told three times: log, standard output, standard error.
void ExpectFailureReported(const LogCapture& log, const Captured& io, CURLcode code)
{
    // The expected text is taken from libcurl itself, so the checks do not depend on how the
    // installed version words an error. Note that the log has a colon after "failed" and standard
    // output has none.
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
    // The first request plus the ten redirects that were followed; the eleventh redirect ends the
    // transfer.
    EXPECT_EQ(m_server.requests().size(), 11u);
}

TEST_F(NetworkUtilsTest, OnlyHttpAndHttpsAreFetchedAlsoOnRedirects)
{
    // The first address is refused directly, the other two only after a permitted HTTP request has
    // redirected there. The ftp target points back to the test server's own port, so even an
    // attempted connection would stay on this machine.
    const std::vector<std::string> addresses = {
        "file:///etc/passwd",
        m_server.url("/to?file:///etc/passwd"),
        m_server.url("/to?ftp://127.0.0.1:" + std::to_string(m_server.port()) + "/x"),
    };
    for (const auto& address : addresses) {
        SCOPED_TRACE(address);
        LogCapture log;
        std::string body;
        const Captured io = CaptureOutput([&] { body = GetUrlContentUsingCurl(address); });
        EXPECT_EQ(body, "");
        ExpectFailureReported(log, io, CURLE_UNSUPPORTED_PROTOCOL);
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
    // Far above the 300 ms limit, to leave room for a slow machine while still catching a transfer
    // that ignores the limit.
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
        try {
            // The failed download leaves an empty text, and parsing that raises the error; the
            // lambda catches it so that the capture can finish.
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
        // The result carries the whole document, the other platform's entry included, and not just
        // the matching one.
        EXPECT_EQ(result.document, nlohmann::json::parse(m_document));
        // Comparing the full list fixes the order and number of messages: the download logs its
        // line before the check logs its own.
        const std::vector<std::string> expected = {
            "Get URL content (curl): " + m_server.url("/api/version"),
            "[INFO] Checking updates on " + m_server.url("/api/version"),
            std::string("[INFO] Latest Version ") + c.published,
            c.newer ? "[INFO] Found a new version!" : "[INFO] You have latest",
        };
        EXPECT_EQ(log.messages, expected);
    }
}

TEST_F(NetworkUtilsTest, BrokenDocumentsRaiseTheirError)
{
    enum Error { Parse, Type, Invalid, Range };
    struct Case {
        std::string body;
        Error error;
        // Tells how far the check got. A version given as the number 8 fails before the version is
        // logged, while a missing url, or a version that cannot be compared, fails after it.
        bool versionLogged;
    };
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
        // Parse is only a starting value and also a possible result, so threw is what shows that
        // an exception came at all.
        Error raised = Parse;
        bool threw = false;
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
                // This handler takes the standard exception only. The JSON library's own
                // out_of_range is not derived from it and would leave the lambda.
                threw = true;
                raised = Range;
            }
        });
        EXPECT_TRUE(threw);
        EXPECT_EQ(raised, c.error);
        bool versionLogged = false;
        for (const auto& m : log.messages) {
            versionLogged = versionLogged || m.rfind("[INFO] Latest Version ", 0) == 0;
            // A failed check must not announce either verdict, even when the version was already
            // logged.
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
        // Each pair is also compared the other way round with the sign turned, so the table lists
        // one direction only.
        EXPECT_EQ(CompareVersions(c.second, c.first), -c.expected);
    }
}

TEST(CompareVersionsTest, RejectsPiecesThatAreNotNumbers)
{
    EXPECT_THROW(CompareVersions("7.0.7", "7.0.x"), std::invalid_argument);
    EXPECT_THROW(CompareVersions("7..0", "7.0"), std::invalid_argument);
    EXPECT_THROW(CompareVersions("", "7.0"), std::invalid_argument);
    EXPECT_THROW(CompareVersions("rc1", "7.0"), std::invalid_argument);
    // 4294967296 is 2 to the power of 32. Cut down to 32 bits it would be 0 and the versions would
    // look equal, so an error is required instead.
    EXPECT_THROW(CompareVersions("7.0", "7.4294967296"), std::out_of_range);
}

} // namespace

// Nesting as deep as the network may send (kept under the update document's
// size cap): the check must neither recurse per level nor lose the entry.
TEST_F(NetworkUtilsTest, CheckSurvivesADeeplyNestedDocument)
{
    // Half a million opening and as many closing brackets make a document of just over a million
    // bytes. The wanted entry comes after them, so it is found only if the parser gets through the
    // whole nest.
    const size_t depth = 500000;
    m_document = std::string("{\"deep\": ") + std::string(depth, '[') + std::string(depth, ']') + ", \""
        + SOLVANTA_UPDATE_PLATFORM_KEY + "\": {\"version\": \"7.1\", \"url\": \"/d.deb\"}}";
    UpdateCheckResult result;
    CaptureOutput([&] { result = CheckUpdates(m_server.url("/api/version")); });
    EXPECT_TRUE(result.newerVersionFound);
    // Stops the test here on failure, because the lookups below would throw on anything but an
    // object.
    ASSERT_TRUE(result.document.is_object());
    EXPECT_EQ(result.document.at(SOLVANTA_UPDATE_PLATFORM_KEY).at("url"), "/d.deb");
    EXPECT_TRUE(result.document.at("deep").is_array());
}
