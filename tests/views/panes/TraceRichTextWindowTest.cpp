/*
 * Checks the rich text trace view and the trace server. Pieces are appended to the view and their
 * colour and text read back, and a key press made by hand must pass the focus to the owner's
 * current editor and still go on. The server needs no window: it reports success when created, yet
 * a client finds nothing to connect to, and each direct request is refused with a line on standard
 * output.
 */
#include "support/GuiTestSupport.h"
#include "views/panes/TraceRichTextWindow.h"
#include "views/panes/TraceServer.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/socket.h>

using testsupport::FakeMainFrame;

namespace {

// Stands in for the editor and records the focus it is given.
class RecordingEditor : public wxWindow {
public:
    explicit RecordingEditor(wxWindow* parent) : wxWindow(parent, wxID_ANY) {}
    // Only counts and does not call the base class, so the result does not depend on whether the
    // desktop really grants the focus.
    void SetFocus() override { ++focusCalls; }
    int focusCalls = 0;
};

class TraceRichTextWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "trace");
        m_view = new TraceRichTextWindow(m_frame, &m_owner);
        m_frame->Show();
    }
    void TearDown() override
    {
        // The frame and its children, the view and any editor a test adds, are deleted in the idle
        // pass, so tests do not delete them.
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    // Sends a key press to the view; true when the view let it go on.
    bool PressKey()
    {
        // Handled before ProcessEvent returns. The skipped flag is set only when a handler calls
        // Skip, which is how the key is allowed to go on.
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = 'A';
        event.SetEventObject(m_view);
        m_view->GetEventHandler()->ProcessEvent(event);
        return event.GetSkipped();
    }

    FakeMainFrame m_owner;
    wxFrame* m_frame = nullptr;
    TraceRichTextWindow* m_view = nullptr;
};

} // namespace

TEST_F(TraceRichTextWindowTest, EachKindIsWrittenInItsColour)
{
    EXPECT_EQ(m_view->GetName(), "text");
    EXPECT_FALSE(m_view->IsEditable());
    EXPECT_EQ(m_view->GetFont().GetPointSize(), 12);
    EXPECT_EQ(m_view->GetFont().GetFamily(), wxFONTFAMILY_TELETYPE);

    // Kinds are matched by case: LINE_NUMBER has its own colour, while line_number falls back to
    // black like an unknown kind.
    struct Case { const char* kind; wxColour colour; } cases[] = {
        {"OUTPUT", wxColour(0, 0, 255)},      {"HIGHLIGHT", wxColour(0, 0, 255)},
        {"SCREENSHOT", wxColour(153, 85, 170)}, {"LINE_NUMBER", wxColour(210, 105, 30)},
        {"FUNCTION", wxColour(51, 85, 170)},  {"OK", wxColour(0, 110, 46)},
        {"ERROR", wxColour(255, 15, 15)},     {"NORMAL", wxColour(0, 0, 0)},
        {"TRACE", wxColour(54, 57, 61)},      {"FILENAME", wxColour(51, 51, 51)},
        {"CODE", wxColour(0, 0, 0)},          {"line_number", wxColour(0, 0, 0)},
    };
    wxString expected;
    for (const auto& c : cases) {
        // Taken before the append, this is where the new piece begins. One position further on
        // lies inside the piece, so the style read is not that of the piece before it.
        const long start = m_view->GetLastPosition();
        m_view->AppendTrace(c.kind, c.kind);
        wxRichTextAttr attr;
        ASSERT_TRUE(m_view->GetStyle(start + 1, attr)) << c.kind;
        EXPECT_EQ(attr.GetTextColour(), c.colour) << c.kind;
        expected += c.kind;
    }
    m_view->NewLine();
    m_view->AppendTrace("OK", "next");
    // The whole text is compared, so pieces must join with nothing between them and NewLine must
    // add exactly one line feed.
    EXPECT_EQ(m_view->GetValue(), expected + "\nnext");
}

TEST_F(TraceRichTextWindowTest, AKeySendsTheFocusToTheCurrentEditorAndGoesOn)
{
    // With no current editor the key is still reported and still goes on; there is just no focus
    // to give.
    EXPECT_TRUE(PressKey()) << "no editor open";
    EXPECT_EQ(m_owner.printed, std::vector<wxString>{"On Key"});

    auto* editor = new RecordingEditor(m_frame);
    m_owner.currentEditor = editor;
    EXPECT_TRUE(PressKey());
    EXPECT_EQ(editor->focusCalls, 1);
    // One "On Key" from each of the two presses.
    EXPECT_EQ(m_owner.printed.size(), 2u);
}

TEST(TraceServer, CreatesNothingAndRefusesEveryConnection)
{
    // A port that was free a moment ago, to show nothing listens there.
    wxIPV4address any;
    any.Hostname("127.0.0.1");
    // Port 0 asks the system to pick a free port, which is read back from the bound socket. The
    // inner block then closes the probe, so the port is free again when the server is created.
    any.Service(0);
    unsigned short port = 0;
    {
        wxSocketServer probe(any);
        ASSERT_TRUE(probe.IsOk());
        wxIPV4address bound;
        probe.GetLocal(bound);
        port = bound.Service();
    }
    const wxString service = wxString::Format("%u", port);

    TraceServer server;
    // Success here does not mean that anything listens; the failed connection below shows that
    // nothing does.
    EXPECT_TRUE(server.Create(service));
    wxTCPClient client;
    wxConnectionBase* connection = client.MakeConnection("127.0.0.1", service, "trace");
    EXPECT_EQ(connection, nullptr);
    // Does nothing for the expected null, and frees the connection if the check above fails.
    delete connection;

    testing::internal::CaptureStdout();
    // Called directly because no client can get this far. The topic makes no difference: "trace"
    // and "other" are both refused, and each prints the same line.
    EXPECT_EQ(server.OnAcceptConnection("trace"), nullptr);
    EXPECT_EQ(server.OnAcceptConnection("other"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CALling TraceServer\nCALling TraceServer\n");
}
