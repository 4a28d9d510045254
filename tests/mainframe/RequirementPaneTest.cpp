// The requirement pane in a real main window: stories from loopback
// trackers, the issue link, the test-case button, Escape, Clear and Close
// Project.
#include "MainFrame.h"
#include "helpers/net/RequirementStory.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "support/EnvVarOverride.h"
#include "support/FileFixtures.h"
#include "support/GuiTestSupport.h"
#include "support/LoopbackHttpServer.h"
#include "support/MainWindowFixture.h"
#include "support/SelfSignedHttpsServer.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"
#include "views/panes/RequirementPanel.h"
#include "views/editor/ScriptEditor.h"
#include "views/controls/WrappedHtmlWindow.h"

#include <gtest/gtest.h>
#include <curl/curl.h>
#include <wx/button.h>
#include <wx/dir.h>
#include <wx/hyperlink.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <memory>
#include <optional>

using testsupport::HttpReply;
using testsupport::LoopbackHttpServer;
using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;

namespace {

// Loads stories from local test servers through LoadRequirementStory and checks the pane's key,
// summary, description, link and button. m_server answers with whatever m_reply holds at that
// moment, so a test sets m_reply first, loads, then reads the requests and headers the server saw.
// OpenShop comes before a load, because the project supplies the user name and password and
// without one the load changes nothing. Web links are diverted into m_opened, so a click on the
// issue link starts no browser.
HttpReply Json(int status, const std::string& body)
{
    HttpReply reply;
    reply.status = status;
    reply.body = body;
    reply.headers.push_back({"Content-Type", "application/json"});
    return reply;
}

std::string Authorization(const std::string& head)
{
    // The leading line break ties the match to the start of a header line. The result is the text
    // up to the next line break, or "-" when there is no such header; FromBase64 turns "-" into an
    // empty string, so a comparison with expected credentials then fails.
    const std::string name = "\r\nAuthorization: Basic ";
    const size_t at = head.find(name);
    if (at == std::string::npos)
        return "-";
    const size_t start = at + name.size();
    return head.substr(start, head.find("\r\n", start) - start);
}

// Decodes what a Basic header carries, so a case states "user:password".
std::string FromBase64(const std::string& text)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (char c : text) {
        // The padding character "=" is not in the alphabet, so it ends the decoding, as does a
        // stray character.
        const size_t index = alphabet.find(c);
        if (index == std::string::npos)
            break;
        // Each character adds six bits, and a byte is taken off the top once eight are waiting.
        // For "YW5u", Y is 24 and W is 22: value becomes 1558 with 12 bits, and 1558 >> 4 is 97,
        // "a"; the four bits left over start the next byte. Bits already used stay in value, but
        // the 0xFF mask drops them and unsigned overflow is well defined.
        value = (value << 6) | static_cast<unsigned>(index);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    return out;
}

// A generated RSpec project open in the window, the requirement pane shown,
// JIRA_USERNAME and JIRA_PASSWORD removed unless a test sets them.
class RequirementPane : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both spellings are set so that a proxy configured in the environment is bypassed for the
        // loopback servers.
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        setenv("NO_PROXY", "127.0.0.1,localhost", 1);
        m_opened = {};
        m_previousOpener = WrappedHtmlWindow::SetWebLinkOpener(
            [this](const std::vector<wxString>& argv) { m_opened.push_back(argv); });
    }
    void TearDown() override
    {
        // Some tests close the project themselves or open none, so there may be nothing to close
        // here.
        if (frame()->GetProject())
            frame()->CloseProject();
        // The recording opener captures this fixture, so it must be replaced before the fixture is
        // destroyed.
        WrappedHtmlWindow::SetWebLinkOpener(m_previousOpener);
    }

    void OpenShop(const wxString& user = "anna", const wxString& password = wxString())
    {
        m_tpr = m_dir.wfile("shop/shop.tpr");
        testsupport::MakeDirs(m_dir.file("shop"));
        wxString error;
        ASSERT_TRUE(CreateNewProject("Shop", m_tpr, "Selenium", "RSpec", "http://localhost/", 1, false, false, &error))
            << ToUtf8(error);
        frame()->GetConfig()->openRecentProjectFilesOnLoadingProject = false;
        // The tests click the link and the button with simulated mouse input, which needs both to
        // be visible in the window.
        frame()->SetSize(1400, 1000);
        frame()->OpenProject(m_tpr);
        ASSERT_NE(frame()->GetProject(), nullptr);
        // The tracker fields are set on the open project, since CreateNewProject takes no such
        // arguments. The test that reopens the project calls Save first to get them into the file.
        frame()->GetProject()->jiraUrl = Tracker();
        frame()->GetProject()->jiraUsername = user;
        frame()->GetProject()->jiraPassword = password;
        frame()->ActivateNavPane("requirement_pane");
        frame()->Raise();
        PumpEvents(100);
    }

    // The first generated spec, open in an editor with the caret in its test.
    ScriptEditor* OpenGeneratedSpec(wxString* path)
    {
        wxArrayString specs;
        wxDir::GetAllFiles(m_dir.wfile("shop/spec"), &specs, "*_spec.rb");
        if (specs.empty())
            return nullptr;
        *path = specs[0];
        ScriptEditor* editor = frame()->OpenFileInEditor(*path);
        if (!editor)
            return nullptr;
        int line = 0;
        // The loop ends at the first match, because line is then no longer 0. Zero doubles as "not
        // found", which leaves the caret on the first line. UseAsTestCase relies on the match
        // being the first statement of its example: it reads the line above the caret as the "it"
        // line.
        for (int i = 0; i < editor->GetLineCount() && line == 0; ++i)
            if (editor->GetLine(i).Strip(wxString::both).StartsWith("expect("))
                line = i;
        editor->GotoLine(line);
        return editor;
    }

    std::string Tracker() const { return m_server.url(""); }
    MainFrame* frame() const { return m_window.frame(); }
    RequirementPanel* pane() const { return frame()->GetRequirementPanel(); }
    wxString Summary() const { return pane()->GetSummaryBox()->GetValue(); }
    wxString Description() const { return pane()->GetDescriptionView()->ToText(); }
    wxString KeyLabel() const { return pane()->GetKeyLabel()->GetLabelText(); }
    bool LinkEnabled() const { return pane()->GetIssueLink()->IsEnabled(); }
    bool ButtonEnabled() const { return pane()->GetTestCaseButton()->IsEnabled(); }

    testsupport::TempDir m_dir;
    wxString m_tpr;
    // Both removals are declared before m_window, so the variables are already gone when the
    // window is created.
    testsupport::EnvVarRemoval m_noUser{"JIRA_USERNAME"};
    testsupport::EnvVarRemoval m_noPassword{"JIRA_PASSWORD"};
    testsupport::MainWindowFixture m_window;
    // Declared before m_server, whose handler reads it, so it exists before the server starts and
    // outlives it. The handler returns a copy for each request, so a new value takes effect from
    // the next one.
    HttpReply m_reply = Json(200, R"({"fields": {"summary": "Sign in", "description": "Text"}})");
    LoopbackHttpServer m_server{[this](const std::string&) { return m_reply; }};
    std::vector<std::vector<wxString>> m_opened;
    WrappedHtmlWindow::Opener m_previousOpener;
};

} // namespace

TEST_F(RequirementPane, ShowsTheStoryFollowsTheLinkAndEscapeReturnsToTheEditor)
{
    // OpenShop is given a user but no password, so the header checked below must combine the
    // project's user with the password from the environment.
    testsupport::EnvVarOverride password("JIRA_PASSWORD", "from-env");
    OpenShop("anna");
    wxString path;
    ScriptEditor* editor = OpenGeneratedSpec(&path);
    ASSERT_NE(editor, nullptr);
    frame()->ActivateNavPane("requirement_pane");
    // In a raw string "\n" stays two characters, which the JSON parser turns into a line break.
    // The two literals join into one JSON object.
    m_reply = Json(200, R"({"fields": {"summary": "Sign in with a saved account",)"
                        R"( "description": "# Saved accounts\n\n* remembered name\n* one click\n\n<script>alert(1)</script>"}})");

    // The load has finished when the call returns, so the checks below need no event pumping.
    frame()->LoadRequirementStory(Tracker(), "ABC-1");

    ASSERT_EQ(m_server.heads().size(), 1u);
    EXPECT_EQ(m_server.requests(), std::vector<std::string>{"/rest/api/2/issue/ABC-1"});
    EXPECT_EQ(FromBase64(Authorization(m_server.heads()[0])), "anna:from-env");
    EXPECT_EQ(KeyLabel(), "#ABC-1");
    EXPECT_EQ(Summary(), "Sign in with a saved account");
    // The remote "<script>" is text on the page, not markup.
    EXPECT_TRUE(Description().Contains("Saved accounts")) << Description();
    EXPECT_TRUE(Description().Contains("remembered name")) << Description();
    EXPECT_TRUE(Description().Contains("<script>alert(1)</script>")) << Description();
    const wxString issueUrl = Tracker() + "/browse/ABC-1";
    EXPECT_EQ(pane()->GetIssueLink()->GetURL(), issueUrl);
    EXPECT_EQ(pane()->GetIssueLink()->GetToolTipText(), issueUrl);
    EXPECT_TRUE(LinkEnabled());
    EXPECT_TRUE(ButtonEnabled());

    // A real click on the link hands the page to xdg-open as one argument.
    ASSERT_TRUE(pane()->GetIssueLink()->IsShownOnScreen());
    testsupport::ClickOn(pane()->GetIssueLink());
    ASSERT_TRUE(PumpEventsUntil([&] { return !m_opened.empty(); }, 3000));
    // Comparing the whole list also shows that one click opened the link once.
    EXPECT_EQ(m_opened, (std::vector<std::vector<wxString>>{{"xdg-open", issueUrl}}));

    // Escape in the summary gives the editor the keyboard.
    pane()->GetSummaryBox()->SetFocus();
    // Simulated keys go to whichever window has the focus, so the Escape must wait until the
    // summary has it.
    ASSERT_TRUE(PumpEventsUntil([&] { return wxWindow::FindFocus() == pane()->GetSummaryBox(); }, 2000));
    wxUIActionSimulator keys;
    keys.Char(WXK_ESCAPE);
    EXPECT_TRUE(PumpEventsUntil([&] { return wxWindow::FindFocus() == editor; }, 2000));

    // Clear empties the summary and the description but leaves the key, the link and the button as
    // they were.
    pane()->Clear();
    EXPECT_EQ(Summary(), "");
    EXPECT_EQ(Description().Strip(wxString::both), "");
    EXPECT_EQ(KeyLabel(), "#ABC-1");
    EXPECT_TRUE(LinkEnabled());
    EXPECT_TRUE(ButtonEnabled());
}

TEST_F(RequirementPane, RepliesWithoutASummaryShowWhyAndDisableTheButton)
{
    OpenShop();
    // This server is the target of the redirect row. Its request list must still be empty after
    // the loop, which shows that the redirect was not followed.
    LoopbackHttpServer other([](const std::string&) { return Json(200, R"({"fields": {"summary": "elsewhere"}})"); });
    // The certificate is self-signed, so verification fails during the handshake and served()
    // stays empty.
    testsupport::SelfSignedHttpsServer https(R"({"fields": {"summary": "over TLS"}})");
    HttpReply closed;
    closed.closeWithoutAnswer = true;
    HttpReply silent;
    silent.neverAnswer = true;
    const struct {
        const char* what;
        HttpReply reply;
        std::string tracker;
        std::string summary; // after "Could not load issue ABC-1: ", or the story's
        bool loaded;
    } cases[] = {
        {"null description", Json(200, R"({"fields": {"summary": "Only a title", "description": null}})"), Tracker(),
         "Only a title", true},
        {"401", Json(401, R"({"errorMessages": ["You are not authenticated."]})"), Tracker(),
         "HTTP status 401 (You are not authenticated.)", false},
        {"html page", HttpReply{200, "<html><body><h1>Log in</h1></body></html>", {}}, Tracker(),
         "the reply is not JSON", false},
        {"closed connection", closed, Tracker(), curl_easy_strerror(CURLE_GOT_NOTHING), false},
        {"no answer", silent, Tracker(), curl_easy_strerror(CURLE_OPERATION_TIMEDOUT), false},
        {"redirect", HttpReply{302, "", {{"Location", other.url("/rest/api/2/issue/ABC-1")}}}, Tracker(),
         "HTTP status 302", false},
        {"self-signed https", m_reply, https.url(""), curl_easy_strerror(CURLE_PEER_FAILED_VERIFICATION), false},
    };
    // Just the total timeout is replaced; the other limits keep the values used for issue
    // trackers.
    TransferLimits limits = IssueTrackerTransferLimits();
    // Long enough for the TLS handshake with the self-signed server, also in
    // a loaded or sanitized build; the silent server costs it once.
    limits.totalTimeoutMs = static_cast<decltype(limits.totalTimeoutMs)>(testsupport::TimeBound(2.0) * 1000);
    pane()->SetTransferLimits(limits);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A loaded story first, so every field has something to lose.
        m_reply = Json(200, R"({"fields": {"summary": "Before", "description": "Earlier page"}})");
        frame()->LoadRequirementStory(Tracker(), "ABC-0");
        ASSERT_TRUE(Description().Contains("Earlier page"));
        // Replaces the reply after the earlier story has loaded. In the self-signed row it plays
        // no part, as that request goes to the other server.
        m_reply = c.reply;
        // Keeps messages about the failed load out of the test output. A stream can have one
        // capture at a time, so both must be ended before the next row starts its own.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        frame()->LoadRequirementStory(c.tracker, "ABC-1");
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(KeyLabel(), "#ABC-1");
        // For the 401 row this expects "Could not load issue ABC-1: HTTP status 401 (You are not
        // authenticated.)".
        EXPECT_EQ(ToUtf8(Summary()), c.loaded ? c.summary : "Could not load issue ABC-1: " + c.summary);
        // This holds for the row that loads as well: a null description must clear the earlier
        // page, not leave it standing.
        EXPECT_EQ(Description().Strip(wxString::both), "");
        EXPECT_EQ(ButtonEnabled(), c.loaded);
        // The link is built from the tracker and the key, not from the reply, so it stays usable
        // after a failed load.
        EXPECT_TRUE(LinkEnabled());
        EXPECT_EQ(pane()->GetIssueLink()->GetURL(), c.tracker + "/browse/ABC-1");
    }
    EXPECT_TRUE(other.requests().empty());
    EXPECT_EQ(https.served(), "");
}

TEST_F(RequirementPane, EmptyKeyDemoTrackerAndOtherAddressesSendNothing)
{
    OpenShop();
    frame()->LoadRequirementStory(Tracker(), "ABC-1");
    ASSERT_EQ(Summary(), "Sign in");

    // No key: "#" alone, no summary, no link, no button; the page stays.
    frame()->LoadRequirementStory(Tracker(), "");
    EXPECT_EQ(KeyLabel(), "#");
    EXPECT_EQ(Summary(), "");
    EXPECT_TRUE(Description().Contains("Text"));
    EXPECT_FALSE(LinkEnabled());
    EXPECT_FALSE(ButtonEnabled());

    // The demo tracker shows its sample story without a request.
    const wxString demo = wxString("https://") + kDemoTrackerHost;
    frame()->LoadRequirementStory(demo, "DEMO-3");
    EXPECT_EQ(Summary(), "Test User Story DEMO-3");
    EXPECT_TRUE(Description().Contains("Sign in with a saved account")) << Description();
    EXPECT_EQ(pane()->GetIssueLink()->GetURL(), demo + "/browse/DEMO-3");
    EXPECT_TRUE(LinkEnabled());
    EXPECT_TRUE(ButtonEnabled());

    // A tracker address that is not a web address gives no link.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    frame()->LoadRequirementStory("file:///etc", "ABC-2");
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    // The reason is taken from libcurl at run time, so the check does not depend on the wording of
    // the installed release.
    EXPECT_EQ(ToUtf8(Summary()), std::string("Could not load issue ABC-2: ") +
                                     curl_easy_strerror(CURLE_UNSUPPORTED_PROTOCOL));
    EXPECT_FALSE(LinkEnabled());
    EXPECT_EQ(pane()->GetIssueLink()->GetURL(), "");

    // A key that would step through the path is sent encoded, or not at all.
    frame()->LoadRequirementStory(Tracker(), "A/../B?x");
    // Encoding leaves dots as they are, so ".." would still mean the parent folder in the path. It
    // is therefore refused before a request is made, whereas the slashes and the question mark of
    // the key above become %2F and %3F within one path segment.
    frame()->LoadRequirementStory(Tracker(), "..");
    EXPECT_EQ(Summary(), "Could not load issue ..: \"..\" is not an issue key");
    // This is the full history of the server, so the empty key, the file address and ".." added
    // nothing to it.
    EXPECT_EQ(m_server.requests(), (std::vector<std::string>{"/rest/api/2/issue/ABC-1",
                                                             "/rest/api/2/issue/A%2F..%2FB%3Fx"}));

    // Without a project nothing changes.
    frame()->CloseProject();
    frame()->LoadRequirementStory(Tracker(), "ABC-9");
    // The label still shows the last key loaded while the project was open.
    EXPECT_EQ(KeyLabel(), "#..");
    EXPECT_EQ(m_server.requests().size(), 2u);
}

TEST_F(RequirementPane, CloseProjectClearsThePaneAndTheSavedPasswordTravelsAfterReopening)
{
    OpenShop("anna", "pass:word");
    ASSERT_TRUE(frame()->GetProject()->Save());
    const std::string tpr = testsupport::ReadBytes(ToUtf8(m_tpr));
    // The password must not appear as plain text in the saved file, while the tracker address
    // must.
    EXPECT_EQ(tpr.find("pass:word"), std::string::npos);
    EXPECT_NE(tpr.find(Tracker()), std::string::npos);

    frame()->LoadRequirementStory(Tracker(), "ABC-1");
    ASSERT_EQ(Summary(), "Sign in");
    // The handler runs inside ProcessWindowEvent, so the project is already closed at the next
    // line.
    wxCommandEvent close(wxEVT_MENU, 2031);
    frame()->ProcessWindowEvent(close);
    ASSERT_EQ(frame()->GetProject(), nullptr);
    EXPECT_EQ(Summary(), "");
    EXPECT_EQ(Description().Strip(wxString::both), "");
    EXPECT_EQ(KeyLabel(), "#ABC-1");

    frame()->OpenProject(m_tpr);
    ASSERT_NE(frame()->GetProject(), nullptr);
    EXPECT_EQ(frame()->GetProject()->jiraUrl, Tracker());
    frame()->LoadRequirementStory(frame()->GetProject()->jiraUrl, "ABC-2");
    // The first header belongs to the load before closing; index 1 is the one sent after
    // reopening.
    ASSERT_EQ(m_server.heads().size(), 2u);
    // The fixture removes the environment variables, so both parts come from the reopened project.
    // The colon within the password is kept, because Basic credentials are split at the first
    // colon.
    EXPECT_EQ(FromBase64(Authorization(m_server.heads()[1])), "anna:pass:word");
    EXPECT_EQ(Summary(), "Sign in");
}

TEST_F(RequirementPane, UseAsTestCaseNamesTheExampleWithTheSummaryAsText)
{
    OpenShop();
    // Decoded, the summary holds quotes, a backslash, "#{x}" and a line break, which have a
    // special meaning or effect in a double-quoted Ruby string.
    m_reply = Json(200, R"({"fields": {"summary": "Say \"hi\" \\ #{x}\nthen leave"}})");
    frame()->LoadRequirementStory(Tracker(), "ABC-1");
    ASSERT_TRUE(ButtonEnabled());

    // No editor: the click changes nothing.
    ASSERT_EQ(frame()->GetCurrentEditor(), nullptr);
    testsupport::ClickOn(pane()->GetTestCaseButton());
    EXPECT_EQ(Summary(), "Say \"hi\" \\ #{x}\nthen leave");

    wxString path;
    ScriptEditor* editor = OpenGeneratedSpec(&path);
    ASSERT_NE(editor, nullptr);
    frame()->ActivateNavPane("requirement_pane");
    PumpEvents(50);
    const wxString before = editor->GetText();
    // OpenGeneratedSpec left the caret on the first "expect(" line, so the line above must open
    // the example.
    const wxString itLine = editor->GetLine(editor->GetCurrentLine() - 1);
    ASSERT_TRUE(itLine.Strip(wxString::both).StartsWith("it \"")) << ToUtf8(itLine);
    // Takes the text between the first pair of quotes: an "it" line naming "adds" gives adds. It
    // is read before the click, which changes that line.
    const wxString oldName = itLine.AfterFirst('"').BeforeFirst('"');
    testsupport::ClickOn(pane()->GetTestCaseButton());
    ASSERT_TRUE(PumpEventsUntil([&] { return editor->GetText() != before; }, 3000));
    EXPECT_TRUE(PumpEventsUntil([&] { return wxWindow::FindFocus() == editor; }, 2000));
    ASSERT_TRUE(editor->Save());

    const std::string file = ToUtf8(path);
    int exitCode = -1;
    // With -c Ruby parses the file without running it, so a quote left unescaped in the name would
    // show up here as a syntax error.
    EXPECT_EQ(testsupport::RunCommand("ruby -c '" + file + "' 2>&1", &exitCode), "Syntax OK\n");
    EXPECT_EQ(exitCode, 0);
    // A dry run loads the spec and lists the example names without running their bodies. Loading
    // evaluates the name, so an unescaped "#{x}" would be interpolated instead of printed.
    const std::string listed = testsupport::RunCommand(
        "cd '" + m_dir.file("shop") + "' && rspec --dry-run -f d '" + file + "' 2>&1", &exitCode);
    EXPECT_EQ(exitCode, 0) << listed;
    // The old name stays in front, and the line break of the summary has become a space, so the
    // name fits on one line.
    const std::string expected = "  " + ToUtf8(oldName) + "] Say \"hi\" \\ #{x} then leave\n";
    EXPECT_NE(listed.find(expected), std::string::npos) << listed << "\nexpected: " << expected;
}

TEST_F(RequirementPane, FontsFollowTheEditorFontSize)
{
    // Sizes 8 and 9 both give 13 points for the key, while 10 and 16 are used as they are. The
    // summary is two points larger than the key in each row.
    const struct {
        int configured;
        int key;
        int summary;
    } cases[] = {{8, 13, 15}, {9, 13, 15}, {10, 10, 12}, {16, 16, 18}};
    const int kept = frame()->GetConfig()->fontSize;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configured);
        frame()->GetConfig()->fontSize = c.configured;
        // A new panel is made for each size, so that it is built with the configured value just
        // set.
        auto* panel = new RequirementPanel(frame());
        EXPECT_EQ(panel->GetKeyLabel()->GetFont().GetPointSize(), c.key);
        EXPECT_EQ(panel->GetKeyLabel()->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
        EXPECT_EQ(panel->GetSummaryBox()->GetFont().GetPointSize(), c.summary);
        EXPECT_EQ(panel->GetSummaryBox()->GetFont().GetFaceName(), "Monospace");
        EXPECT_EQ(panel->GetKeyLabel()->GetLabelText(), "#");
        EXPECT_FALSE(panel->GetIssueLink()->IsEnabled());
        EXPECT_FALSE(panel->GetTestCaseButton()->IsEnabled());
        // The frame is the panel's parent and would otherwise keep it until the window closes.
        panel->Destroy();
    }
    frame()->GetConfig()->fontSize = kept;
    PumpEvents(20);
}
