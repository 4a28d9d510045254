// Reformatting a file from the project tree in the real main window.
#include "MainFrame.h"
#include "helpers/text/Utf8.h"
#include "support/MainWindowFixture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/statusbr.h>

using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

// A file that is not open is rewritten on disk with one line end; a second
// run changes nothing. TypeScript goes through the JavaScript formatter.
TEST(TreeCommands, ReformatFileRewritesAFileThatIsNotOpen)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    TempDir dir;
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    } cases[] = {
        {"data.json", "{\"b\":1,\"a\":2}\n", "{\n  \"a\": 2,\n  \"b\": 1\n}\n"},
        {"login.spec.ts", "function f(){return 1}", "function f() {\n  return 1\n}\n"},
        {"login.feature", "Feature: Login\nScenario: ok\nGiven a\n",
         "Feature: Login\n  Scenario: ok\n    Given a\n"},
        {"notes.txt", "  as   it is", "  as   it is"},           // no formatter for the kind
        {"broken.json", "{\"a\":", "{\"a\":"},                       // cannot be formatted
        {"latin1.json", "{\"caf\xe9\":1}", "{\"caf\xe9\":1}"},      // not UTF-8: never rewritten
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        WriteBytes(path, c.before);
        // The formatter answers on a worker.
        frame->ReformatFile(FromUtf8(path));
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return !frame->IsWaitingForReformat(); }, 30000));
        EXPECT_EQ(ReadBytes(path), c.after);
        frame->ReformatFile(FromUtf8(path));
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return !frame->IsWaitingForReformat(); }, 30000));
        EXPECT_EQ(ReadBytes(path), c.after) << "a second run changes nothing";
    }
    // A folder or a missing path is left alone.
    frame->ReformatFile(dir.wpath());
    testsupport::WaitForRewrites();
    frame->ReformatFile(dir.wfile("missing.json"));
    testsupport::WaitForRewrites();
}

// The tree's Reformat leaves a file it cannot reformat whole as it is and
// says why in the status line: a NUL byte the JSON reader would stop at, a
// bare "&" that XML refuses, a self-closing <div/> a browser reads open.
TEST(TreeCommands, ReformatLeavesWhatItCannotKeepWithTheReason)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"data.json", std::string("{\"name\": \"value\"}\0{\"more\": [1, 2, 3], \"x\": 1}", 46), "NUL"},
        {"menu.xml", "<menu><p>Fish &amp; Chips & Peas</p></menu>", "bare '&'"},
        {"link.html", "<html><body><a href=\"page?a=1&amp;b=2&c=3\">x</a></body></html>", "bare '&'"},
        {"app.html", "<html><body><div id=\"app\"/><p>x</p></body></html>", "<div/> is not empty in HTML"},
        {"zero.xml", "<a>&#0;</a>", "&#0;"},
        {"feed.xml", "\f<a><b/></a>", "form feed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        WriteBytes(path, c.bytes);
        frame->SetStatusText(wxString(), 0);
        frame->ReformatFile(FromUtf8(path));
        testsupport::PumpEventsUntil([&] { return !frame->IsWaitingForReformat(); }, 20000);
        EXPECT_EQ(ReadBytes(path), c.bytes);
        const wxString status = frame->GetStatusBar()->GetStatusText(0);
        EXPECT_TRUE(status.Contains(FromUtf8(c.says))) << ToUtf8(status);
    }
}
