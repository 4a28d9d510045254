// The issue-tracker request and the story read from its reply, against
// loopback servers that record what arrives.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "helpers/formats/MarkdownConverter.h"
#include "helpers/net/NetworkUtils.h"
#include "helpers/net/RequirementStory.h"
#include "helpers/text/Utf8.h"
#include "support/EnvVarOverride.h"
#include "support/LoopbackHttpServer.h"
#include "support/SelfSignedHttpsServer.h"

using testsupport::HttpReply;
using testsupport::LoopbackHttpServer;

namespace {

// Sets the variable for one scope, or removes it for a null value.
struct EnvScope {
    // Exactly one of the two optionals is filled. An empty string still sets the variable, which
    // is different from the null that removes it.
    EnvScope(const char* name, const char* value)
    {
        if (value)
            set.emplace(name, value);
        else
            removed.emplace(name);
    }
    std::optional<testsupport::EnvVarOverride> set;
    std::optional<testsupport::EnvVarRemoval> removed;
};

// Makes itself the active wxWidgets log target while it lives and puts the previous one back
// afterwards, so several of them must be destroyed in reverse order of creation. Overriding
// DoLogRecord catches the bare message before a time stamp is added, which lets tests compare
// whole lines.
class LogLines : public wxLog {
public:
    LogLines() : m_old(wxLog::SetActiveTarget(this)) {}
    ~LogLines() override { wxLog::SetActiveTarget(m_old); }
    std::vector<std::string> lines;

protected:
    void DoLogRecord(wxLogLevel, const wxString& message, const wxLogRecordInfo&) override
    {
        lines.push_back(ToUtf8(message));
    }

private:
    wxLog* m_old;
};

// An encoder of the test's own, so the expected Authorization header does not come from the code
// under test. Three bytes form one 24-bit number that is cut into four 6-bit indexes, and '='
// stands in for bytes that are missing at the end. For ":" the byte 0x3A gives the indexes 14 and
// 32, so the result is "Og==".
std::string Base64(const std::string& bytes)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Without the cast a byte from 0x80 up could be negative and would smear ones over the
        // higher bits.
        unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            value |= static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(value >> 18) & 63];
        out += kAlphabet[(value >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(value >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[value & 63] : '=';
    }
    return out;
}

// The value of one header of a recorded request head; "-" when absent.
std::string Header(const std::string& head, const std::string& name)
{
    // The leading line break ties the match to the start of a header line, so a name inside
    // another header or value is not taken. The name is matched with its exact case.
    const size_t at = head.find("\r\n" + name + ": ");
    if (at == std::string::npos)
        return "-";
    // Four characters beyond the name are skipped: the line break before it and the colon and
    // space after it. For "Accept" the value starts ten characters after the match.
    const size_t start = at + name.size() + 4;
    return head.substr(start, head.find("\r\n", start) - start);
}

std::string RequestLine(const std::string& head)
{
    return head.substr(0, head.find("\r\n"));
}

HttpReply Json(int status, const std::string& body)
{
    HttpReply reply;
    reply.status = status;
    reply.body = body;
    reply.headers.push_back({"Content-Type", "application/json"});
    return reply;
}

class IssueTracker : public ::testing::Test {
protected:
    // Both spellings are set because a proxy from the surrounding environment would otherwise take
    // the loopback requests, and the servers here would see nothing. The variables stay set for
    // the rest of the process.
    static void SetUpTestSuite()
    {
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    }
    // Declared before the server, whose handler reads it through the captured pointer, so it
    // exists first and is destroyed last.
    HttpReply m_reply = Json(200, R"({"fields": {"summary": "Sign in", "description": "Text"}})");
    // The handler looks up the reply when a request arrives, so a test changes the answer by
    // assigning m_reply before it sends.
    LoopbackHttpServer m_server{[this](const std::string&) { return m_reply; }};
    std::string Tracker() const { return m_server.url(""); }
};

} // namespace

TEST_F(IssueTracker, RequestAsksForJsonWithBasicCredentialsFromProjectOrEnvironment)
{
    // User and password fall back to the environment separately: "anna" with an empty password
    // takes just the password from there, giving "anna:from-env". With nothing set anywhere a lone
    // ":" is still sent. Colons inside a password pass through unchanged.
    const struct {
        const char* projectUser;
        const char* projectPassword;
        const char* envUser;
        const char* envPassword;
        std::string sent;
    } cases[] = {
        {"anna", "", "ernie", "from-env", "anna:from-env"},
        {"", "", "ernie", "from-env", "ernie:from-env"},
        {"anna", "kept", "ernie", "from-env", "anna:kept"},
        {"", "kept", nullptr, nullptr, ":kept"},
        {"anna", "pa:ss:word", nullptr, nullptr, "anna:pa:ss:word"},
        {"", "", nullptr, nullptr, ":"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        EnvScope user("JIRA_USERNAME", c.envUser);
        EnvScope password("JIRA_PASSWORD", c.envPassword);
        const TrackerAccount account = ChooseTrackerAccount(c.projectUser, c.projectPassword);
        // The server keeps the heads of earlier cases too, so the check is that exactly one was
        // added.
        const size_t before = m_server.heads().size();
        LogLines log;
        // Standard output and error are captured next to the log, so a password printed by any of
        // these ways would be noticed.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        TransferOutcome outcome;
        const std::string body =
            GetJiraIssue(Tracker() + "/rest/api/2/issue/", "ABC-1", account.userName, account.password,
                         IssueTrackerTransferLimits(), &outcome);
        const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();

        EXPECT_EQ(body, m_reply.body);
        EXPECT_TRUE(outcome.completed);
        EXPECT_EQ(outcome.httpStatus, 200);
        ASSERT_EQ(m_server.heads().size(), before + 1);
        const std::string head = m_server.heads().back();
        EXPECT_EQ(RequestLine(head), "GET /rest/api/2/issue/ABC-1 HTTP/1.1");
        EXPECT_EQ(Header(head, "Accept"), "application/json");
        EXPECT_EQ(Header(head, "Content-Type"), "application/json");
        EXPECT_EQ(Header(head, "Authorization"), "Basic " + Base64(c.sent));
        // The address is logged; the password is nowhere.
        EXPECT_EQ(log.lines,
                  std::vector<std::string>{"[INFO] Getting JIRA issue: |" + Tracker() + "/rest/api/2/issue/ABC-1|"});
        EXPECT_EQ(out, "");
    }
}

TEST_F(IssueTracker, KeyTravelsAsOnePathSegment)
{
    // Letters, digits and "-._~" travel as they are and other bytes become %XX, so "A/../B?x"
    // turns into "A%2F..%2FB%3Fx" and can neither climb the path nor start a query. Escaping would
    // leave "." and ".." unchanged, and a URL treats those as path steps, so such keys are refused
    // before anything is sent.
    const struct {
        const char* key;
        const char* path; // null: nothing is sent
    } cases[] = {
        {"ABC-1", "/rest/api/2/issue/ABC-1"},
        {"A/../B?x", "/rest/api/2/issue/A%2F..%2FB%3Fx"},
        {"a b#c%d", "/rest/api/2/issue/a%20b%23c%25d"},
        {"\xC3\xBC.~_", "/rest/api/2/issue/%C3%BC.~_"},
        {".", nullptr},
        {"..", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const size_t before = m_server.requests().size();
        TransferOutcome outcome;
        LogLines log;
        GetJiraIssue(Tracker() + "/rest/api/2/issue/", c.key, "u", "p", IssueTrackerTransferLimits(), &outcome);
        const std::vector<std::string> paths = m_server.requests();
        if (c.path) {
            ASSERT_EQ(paths.size(), before + 1);
            EXPECT_EQ(paths.back(), c.path);
            // The link must escape the key as the request does. "/rest/api/2/issue/" is 18
            // characters long, so replacing them turns "/rest/api/2/issue/ABC-1" into
            // "/browse/ABC-1".
            EXPECT_EQ(IssueBrowseUrl(Tracker(), wxString::FromUTF8(c.key)),
                      wxString::FromUTF8(Tracker() + std::string(c.path).replace(0, 18, "/browse/")));
        } else {
            // A refused key leaves no trace: no request, no completed outcome and no log line.
            EXPECT_EQ(paths.size(), before);
            EXPECT_FALSE(outcome.completed);
            EXPECT_TRUE(log.lines.empty());
        }
    }
}

TEST_F(IssueTracker, TrailingSlashOfTheTrackerDoublesInPathAndLink)
{
    // The address is joined as given, without trimming its last slash. Request and link are
    // checked together so that both keep treating it alike.
    const RequirementStory story = FetchRequirementStory(Tracker() + "/", "ABC-1", {"u", "p"});
    EXPECT_TRUE(story.loaded);
    EXPECT_EQ(m_server.requests(), std::vector<std::string>{"//rest/api/2/issue/ABC-1"});
    EXPECT_EQ(IssueBrowseUrl(Tracker() + "/", "ABC-1"), Tracker() + "//browse/ABC-1");
}

TEST_F(IssueTracker, RepliesBecomeAStoryOrTheReasonWhyNot)
{
    // Here "\n" is a real line break, while in the raw JSON below it is an escape that the parser
    // has to resolve. The script tag must come through untouched, as the story carries the source
    // text and not HTML.
    const std::string markdown = "# Title\n\n* one\n* two\n\n<script>alert(1)</script>";
    // A story loads on status 200 with a JSON object whose summary is a text. A description of
    // another type just becomes empty. For an error status the texts from errorMessages are
    // appended when there are some, and the number 3 among them is skipped. The deep case nests
    // 100000 arrays and must end in an ordinary error, not in an exhausted stack.
    const struct {
        const char* what;
        HttpReply reply;
        bool loaded;
        std::string summary;
        std::string description;
        std::string error;
    } cases[] = {
        {"markdown", Json(200, R"({"fields": {"summary": "Sign \u00fcp", "description": "# Title\n\n* one\n* two\n\n<script>alert(1)</script>"}})"),
         true, "Sign \xC3\xBCp", markdown, ""},
        {"null description", Json(200, R"({"fields": {"summary": "S", "description": null}})"), true, "S", "", ""},
        {"number description", Json(200, R"({"fields": {"summary": "S", "description": 7}})"), true, "S", "", ""},
        {"401", Json(401, R"({"errorMessages": ["You are not authenticated.", 3], "errors": {}})"), false, "", "",
         "HTTP status 401 (You are not authenticated.)"},
        {"404 html", HttpReply{404, "<html><body>gone</body></html>", {}}, false, "", "", "HTTP status 404"},
        {"html page", HttpReply{200, "<!DOCTYPE html><html><body>Log in</body></html>", {}}, false, "", "",
         "the reply is not JSON"},
        {"summary not a text", Json(200, R"({"fields": {"summary": 5}})"), false, "", "",
         "the reply holds no summary"},
        {"array", Json(200, R"([{"fields": {"summary": "S"}}])"), false, "", "", "the reply holds no summary"},
        {"deep", Json(200, std::string(100000, '[') + std::string(100000, ']')), false, "", "",
         "the reply holds no summary"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to be set before the fetch, because the server answers with whatever is stored at
        // that moment.
        m_reply = c.reply;
        testing::internal::CaptureStdout();
        const RequirementStory story = FetchRequirementStory(Tracker(), "ABC-1", {"u", "p"});
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(story.loaded, c.loaded);
        EXPECT_EQ(ToUtf8(story.summary), c.summary);
        EXPECT_EQ(story.description, c.description);
        EXPECT_EQ(ToUtf8(story.error), c.error);
    }
}

TEST_F(IssueTracker, FailedTransfersAreReportedThreeTimesAndGiveTheirReason)
{
    HttpReply closed;
    closed.closeWithoutAnswer = true;
    HttpReply silent;
    silent.neverAnswer = true;
    // Well-formed and otherwise acceptable, so its size of over 2000 bytes is the sole reason to
    // refuse it.
    HttpReply big = Json(200, R"({"fields": {"summary": ")" + std::string(2000, 'x') + "\"}}");
    // The expected text is derived from libcurl's own code, so the test does not depend on how the
    // installed library words it. The last row shows that an address with the file scheme is
    // turned down as a protocol and does not read from disk.
    const struct {
        const char* what;
        HttpReply reply;
        std::string tracker;
        CURLcode code;
    } cases[] = {
        {"closed", closed, Tracker(), CURLE_GOT_NOTHING},
        {"no answer", silent, Tracker(), CURLE_OPERATION_TIMEDOUT},
        {"nobody listens", m_reply, "http://127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()),
         CURLE_COULDNT_CONNECT},
        {"too large", big, Tracker(), CURLE_FILESIZE_EXCEEDED},
        {"not the web", m_reply, "file:///etc", CURLE_UNSUPPORTED_PROTOCOL},
    };
    // The defaults are checked first, with 8u << 20 being 8388608 bytes, and then shrunk. With 500
    // ms the server that never answers costs half a second instead of thirty.
    TransferLimits limits = IssueTrackerTransferLimits();
    EXPECT_EQ(limits.maxBodyBytes, 8u << 20);
    EXPECT_EQ(limits.connectTimeoutMs, 10000);
    EXPECT_EQ(limits.totalTimeoutMs, 30000);
    limits.totalTimeoutMs = 500;
    limits.maxBodyBytes = 1000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_reply = c.reply;
        LogLines log;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const RequirementStory story = FetchRequirementStory(c.tracker, "ABC-1", {"u", "secret"}, limits);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string text = curl_easy_strerror(c.code);
        EXPECT_FALSE(story.loaded);
        EXPECT_EQ(out, "[JIRA] curl failed " + text + "\n");
        EXPECT_EQ(err, "       --> curl_easy_perform() failed: " + text + "\n");
        // The first line announces the request and the second carries the failure, so fewer than
        // two would make the index below invalid.
        ASSERT_GE(log.lines.size(), 2u);
        EXPECT_EQ(log.lines[1], "[WARN] Curl failed: " + text);
        // An oversized answer gets its own wording with the limit in bytes, plus a closing log
        // line. The other failures pass on libcurl's text.
        if (c.code == CURLE_FILESIZE_EXCEEDED) {
            EXPECT_EQ(ToUtf8(story.error), "the answer is larger than 1000 bytes");
            EXPECT_EQ(log.lines.back(), "[WARN] JIRA issue: the answer is larger than 1000 bytes and was refused");
        } else {
            EXPECT_EQ(ToUtf8(story.error), text);
        }
    }
}

TEST_F(IssueTracker, RedirectIsNotFollowedSoCredentialsStayWithTheTracker)
{
    // Would deliver a perfectly good story, so a followed redirect would show up as a loaded
    // result and as a request here.
    LoopbackHttpServer other([](const std::string&) { return Json(200, R"({"fields": {"summary": "elsewhere"}})"); });
    m_reply = HttpReply{302, "", {{"Location", other.url("/rest/api/2/issue/ABC-1")}}};
    const RequirementStory story = FetchRequirementStory(Tracker(), "ABC-1", {"u", "secret"});
    EXPECT_FALSE(story.loaded);
    // The redirect status itself becomes the reason, and the tracker sees one request without a
    // second try.
    EXPECT_EQ(ToUtf8(story.error), "HTTP status 302");
    EXPECT_EQ(m_server.requests().size(), 1u);
    EXPECT_TRUE(other.requests().empty());
}

TEST_F(IssueTracker, DemoTrackerShowsTheSampleWithoutTraffic)
{
    LogLines log;
    // The demo host appears merely in the query of an address that leads to the running test
    // server. The sample is therefore chosen by finding the name within the address, and the empty
    // request list proves that nothing was sent.
    const RequirementStory story =
        FetchRequirementStory(Tracker() + "?" + kDemoTrackerHost, "ABC-7", {"u", "p"});
    EXPECT_TRUE(m_server.requests().empty());
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(story.loaded);
    EXPECT_EQ(story.summary, "Test User Story ABC-7");
    const std::string html = MarkdownConverter(story.description).ToHtml();
    // Counts occurrences by searching on from one character past the last hit.
    auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = html.find(what); at != std::string::npos; at = html.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("<h2>"), 1u);
    EXPECT_EQ(count("<ul>"), 1u);
    EXPECT_EQ(count("<ol>"), 1u);
    // The items of the bulleted and the numbered list together.
    EXPECT_EQ(count("<li>"), 5u);
    // The pattern stops after the host name, so whatever path follows in the link does not matter.
    EXPECT_EQ(count("<a href=\"https://" + std::string(kDemoTrackerHost)), 1u);
}

TEST(IssueTrackerTls, UntrustedCertificateIsRefusedBeforeAnyRequest)
{
    testsupport::SelfSignedHttpsServer server(R"({"fields": {"summary": "over TLS"}})");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The default limits name no extra certificate authority, so the self-signed certificate has
    // to fail verification.
    const RequirementStory refused = FetchRequirementStory(server.url(""), "ABC-1", {"u", "secret"});
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(refused.loaded);
    EXPECT_EQ(ToUtf8(refused.error), curl_easy_strerror(CURLE_PEER_FAILED_VERIFICATION));
    // Nothing was served, because the handshake fails before the HTTP request with its
    // Authorization header would be sent.
    EXPECT_EQ(server.served(), "");

    // The same server trusted explicitly answers: the refusal was the certificate.
    TransferLimits trusted = IssueTrackerTransferLimits();
    // Naming the server's own certificate as the authority is the one difference from the first
    // fetch.
    trusted.caFile = server.certificate();
    const RequirementStory loaded = FetchRequirementStory(server.url(""), "ABC-1", {"u", "secret"}, trusted);
    EXPECT_TRUE(loaded.loaded);
    EXPECT_EQ(loaded.summary, "over TLS");
    EXPECT_EQ(server.served(), "/rest/api/2/issue/ABC-1\n");
}

TEST(IssueTrackerAddresses, OnlyWebAddressesBecomeLinks)
{
    // The scheme decides, regardless of case: http and https count as web addresses, while file,
    // javascript, ftp and an empty text do not.
    const struct {
        const char* url;
        bool web;
    } cases[] = {{"http://t", true},   {"HTTPS://t", true}, {"file:///etc/passwd", false},
                 {"javascript:x", false}, {"", false},      {"ftp://t", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsWebAddress(c.url), c.web) << c.url;
}
