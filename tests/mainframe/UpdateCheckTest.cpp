// Help > Check for Updates, Help > User Guide and Display > Show Tips from
// the real main window; the update service is a loopback server.
#include "Constants.h"
#include "MainFrame.h"
#include "mainframe/UpdateCheck.h"
#include "support/LoopbackHttpServer.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/StderrCapture.h"
#include "views/dialogs/DownloadDialog.h"
#include "views/dialogs/TipDialog.h"
#include "views/controls/WrappedHtmlWindow.h"

#include <gtest/gtest.h>
#include <wx/menu.h>

#include <atomic>
#include <vector>

using testsupport::HttpReply;
using testsupport::LoopbackHttpServer;

namespace {

// Drives the Help menu's update check, the user guide link and the tips dialog through menu events
// on the real main window, then checks what the user would see. A loopback server plays the update
// service: each test chooses its answers, points the check at it for one scope, sends the menu
// event and counts update windows, modal boxes and requests. The request count tells a kept answer
// from a fresh one, so the check's state is reset at both ends of that scope.
std::vector<DownloadDialog*> UpdateWindows()
{
    std::vector<DownloadDialog*> found;
    // Destroy() on a top-level window only schedules its deletion, so a closed window can still be
    // in this list. Skipping those being deleted keeps a replaced window from counting as a second
    // one.
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<DownloadDialog*>(w); d && !d->IsBeingDeleted())
            found.push_back(d);
    return found;
}

void SendMenu(MainFrame* frame, int id)
{
    // A failed ASSERT returns from this helper only, not from the calling test, which then goes on
    // to its own checks without the event having been sent.
    ASSERT_TRUE(frame->GetMenuBar()->IsEnabled(id)) << id;
    wxCommandEvent event(wxEVT_MENU, id);
    // ProcessEvent runs the handler before it returns, so callers can check its direct effects on
    // the next line.
    frame->GetEventHandler()->ProcessEvent(event);
}

std::string VersionDocument(const std::string& version)
{
    return std::string("{\"") + SOLVANTA_UPDATE_PLATFORM_KEY + "\": {\"version\": \"" + version +
           "\", \"url\": \"/pkg/solvanta.deb\", \"file_size\": 1000, \"md5_hash\": \"00\"}}";
}

HttpReply Json(const std::string& body)
{
    HttpReply reply;
    reply.body = body;
    reply.headers.push_back({"Content-Type", "application/json"});
    return reply;
}

// Points the update check at `server` for the test's duration.
struct UpdateServiceFor {
    // Declare it after the server, so that it is destroyed first and the check stops pointing
    // there before the server goes.
    explicit UpdateServiceFor(const std::string& address) { updatecheck::ResetForTests(address); }
    ~UpdateServiceFor() { updatecheck::ResetForTests(); }
};

} // namespace

TEST(UpdateCheck, ANewerVersionOpensOneUpdateWindowEachCheckReplacingTheLast)
{
    LoopbackHttpServer server([](const std::string&) { return Json(VersionDocument("99.0.0")); });
    UpdateServiceFor service(server.url("/api/version"));
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    testsupport::ModalBoxRecorder boxes;
    testsupport::StdoutCapture out;

    SendMenu(frame, 2534);
    ASSERT_EQ(UpdateWindows().size(), 1u);
    // Kept for its address only: after the second check this window may be deleted, so the pointer
    // is compared later but not followed.
    DownloadDialog* first = UpdateWindows()[0];
    EXPECT_TRUE(first->IsShown());
    EXPECT_EQ(first->GetParent(), nullptr);
    SendMenu(frame, 2534);
    testsupport::PumpEvents(50);
    ASSERT_EQ(UpdateWindows().size(), 1u);
    EXPECT_NE(UpdateWindows()[0], first);
    // Closed by its close box: the next check does not touch it.
    UpdateWindows()[0]->Destroy();
    testsupport::PumpEvents(50);
    EXPECT_TRUE(UpdateWindows().empty());
    SendMenu(frame, 2534);
    ASSERT_EQ(UpdateWindows().size(), 1u);
    EXPECT_TRUE(boxes.boxes().empty());
    // The answer is kept: one request for three checks.
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_NE(out.text().find("New version available"), std::string::npos);
    // The window has no parent that would take it down, so the test destroys it and pumps events
    // to let the deferred deletion run.
    UpdateWindows()[0]->Destroy();
    testsupport::PumpEvents(50);
}

TEST(UpdateCheck, TheCurrentVersionIsUpToDateEachTimeAfterOneRequest)
{
    LoopbackHttpServer server([](const std::string&) { return Json(VersionDocument(SOLVANTA_VERSION)); });
    UpdateServiceFor service(server.url("/api/version"));
    testsupport::MainWindowFixture window;
    testsupport::ModalBoxRecorder boxes;
    SendMenu(window.frame(), 2534);
    SendMenu(window.frame(), 2534);
    ASSERT_EQ(boxes.boxes().size(), 2u);
    for (const auto& box : boxes.boxes()) {
        EXPECT_EQ(box.message, "You are up to date.");
        EXPECT_EQ(box.caption, "");
        EXPECT_TRUE(box.style & wxICON_INFORMATION);
    }
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(UpdateWindows().empty());
}

TEST(UpdateCheck, BadAnswersShowTheMessageAndTheNextGoodOneCounts)
{
    // Atomic because the test changes it between checks while the server's handler reads it,
    // whichever thread that runs on.
    std::atomic<int> answer{0};
    // 2,097,152 spaces. Whitespace after a JSON value is valid, so in case 3 only the length sets
    // the answer apart from a good one.
    const std::string big(2 * 1024 * 1024, ' ');
    LoopbackHttpServer server([&](const std::string&) {
        switch (answer.load()) {
        case 0: return Json("<html>Service unavailable</html>");
        case 1: return Json("{\"" SOLVANTA_UPDATE_PLATFORM_KEY "\": {\"url\": \"/x\"}}");
        // Offers 99.0, but under another platform's key, so it must not open an update window
        // here.
        case 2: return Json("{\"other-platform\": {\"version\": \"99.0\", \"url\": \"/x\"}}");
        case 3: return Json(VersionDocument("99.0.0") + big);
        case 4: {
            HttpReply moved;
            moved.status = 302;
            moved.headers.push_back({"Location", "file:///etc/passwd"});
            return moved;
        }
        case 5: {
            HttpReply error;
            error.status = 500;
            return error;
        }
        default: return Json(VersionDocument(SOLVANTA_VERSION));
        }
    });
    testsupport::MainWindowFixture window;
    // A port nobody listens on: the service is down.
    int downPort = 0;
    {
        // The port is read while this server holds it; the end of the block then destroys the
        // server, leaving the number with no listener.
        LoopbackHttpServer gone([](const std::string&) { return HttpReply(); });
        downPort = gone.port();
    }
    {
        // Confined to this block so that its destructor runs before the next address is set; if it
        // ran later, it would undo that address.
        UpdateServiceFor down("http://127.0.0.1:" + std::to_string(downPort) + "/api/version");
        testsupport::ModalBoxRecorder boxes;
        testsupport::StdoutCapture out;
        SendMenu(window.frame(), 2534);
        SendMenu(window.frame(), 2534);
        ASSERT_EQ(boxes.boxes().size(), 2u);
        EXPECT_EQ(boxes.boxes()[1].message,
                  "An error occurred in retrieving update information. Please try again later.");
        EXPECT_EQ(boxes.boxes()[1].caption, "Information");
        EXPECT_NE(out.text().find("[WARN] failed to check updates. "), std::string::npos);
    }
    UpdateServiceFor service(server.url("/api/version"));
    for (int bad = 0; bad <= 5; ++bad) {
        SCOPED_TRACE(bad);
        answer = bad;
        // A new recorder for each pass, so exactly one box is expected per bad answer.
        testsupport::ModalBoxRecorder boxes;
        SendMenu(window.frame(), 2534);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].caption, "Information");
        EXPECT_TRUE(UpdateWindows().empty());
    }
    answer = 6;
    testsupport::ModalBoxRecorder boxes;
    SendMenu(window.frame(), 2534);
    SendMenu(window.frame(), 2534);
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].message, "You are up to date.");
    EXPECT_EQ(boxes.boxes()[1].message, "You are up to date.");
    // Six failed answers and one good one: nothing after it.
    EXPECT_EQ(server.requests().size(), 7u);
}

TEST(UserGuide, TheBrowserGetsOneHttpsAddress)
{
    std::vector<std::vector<wxString>> opened;
    auto previous = WrappedHtmlWindow::SetWebLinkOpener([&](const std::vector<wxString>& argv) { opened.push_back(argv); });
    testsupport::MainWindowFixture window;
    SendMenu(window.frame(), 2535);
    // Restored before the first ASSERT, which could return early and leave an opener that refers
    // to the destroyed local vector.
    WrappedHtmlWindow::SetWebLinkOpener(previous);
    ASSERT_EQ(opened.size(), 1u);
    // Program and address are separate arguments.
    ASSERT_EQ(opened[0].size(), 2u);
    EXPECT_EQ(opened[0][0], "xdg-open");
    EXPECT_TRUE(opened[0][1].StartsWith("https://")) << opened[0][1];
}

TEST(ShowTips, TheMenuItemShowsTheTipDialogModally)
{
    testsupport::MainWindowFixture window;
    testsupport::ModalBoxRecorder boxes;
    SendMenu(window.frame(), 2529);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Test Automation & Continuous Testing Tips");
}
