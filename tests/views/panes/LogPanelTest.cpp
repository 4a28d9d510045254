/*
 * The tests append entries to a log panel built from its XRC layout and read them back from the
 * rich text view, as text and as the style at single character positions. The fixture loads the
 * layout into a resource object of its own, then builds the panel in a fresh frame. The last test
 * hands the panel an empty resource instead, so there is no view to write to.
 */
#include "helpers/files/Folders.h"
#include "support/LogCapture.h"
#include "views/panes/LogPanel.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/regex.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/xrc/xmlres.h>

namespace {

class LogPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handlers create the controls that the layout names, so they must be registered
        // before the panel is built from it.
        m_resources.InitAllHandlers();
        ASSERT_TRUE(m_resources.Load(GetResourcePath("xrc/LogPanel.xrc")));
        m_frame = new wxFrame(nullptr, wxID_ANY, "log");
        m_panel = new LogPanel(m_frame, m_frame, &m_resources);
        m_frame->Show();
    }
    void TearDown() override
    {
        // Destroy only marks a frame for deletion. The idle pass deletes it, and its child panel
        // with it, while the resources and the log capture still exist.
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    testsupport::LogCapture m_log; // first: what loading the layout reports
    wxXmlResource m_resources;
    wxFrame* m_frame = nullptr;
    LogPanel* m_panel = nullptr;
};

struct Style {
    wxColour colour;
    bool bold;
};

Style StyleAt(wxRichTextCtrl* view, long position)
{
    wxRichTextAttr attr;
    EXPECT_TRUE(view->GetStyle(position, attr)) << position;
    // A position whose style sets no font weight counts as not bold.
    return {attr.GetTextColour(), attr.HasFontWeight() && attr.GetFontWeight() == wxFONTWEIGHT_BOLD};
}

} // namespace

TEST_F(LogPanelTest, EntriesAreTimeStampedColouredParagraphs)
{
    wxRichTextCtrl* view = m_panel->GetLogView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(m_panel->GetName(), "panel");
    EXPECT_EQ(view->GetId(), XRCID("ID_RICHTEXT_LOG"));

    const wxColour black(0, 0, 0);
    // Levels match by exact case: "warn" is shown as INFO. PASS, FAIL and BUILD also carry the
    // INFO tag and differ in the message's colour or weight. In the "caf" case the valid UTF-8
    // pair stays as it is, and the stray E9 byte is shown as the same letter.
    struct Case {
        const char* level;
        std::string message;
        const char* tag;
        wxColour tagColour;
        wxColour messageColour;
        bool bold;
        wxString shown;
    } cases[] = {
        {"WARN", "disk low", "[ WARN] ", wxColour(255, 153, 102), black, false, "disk low"},
        {"ERROR", "boom", "[ERROR] ", wxColour(204, 51, 0), wxColour(204, 51, 0), false, "boom"},
        {"PASS", "login works", "[ INFO] ", black, wxColour(61, 153, 112), false, "login works"},
        {"FAIL", "login broken", "[ INFO] ", black, wxColour(133, 20, 75), false, "login broken"},
        {"BUILD", "built", "[ INFO] ", black, wxColour(0, 116, 217), true, "built"},
        {"warn", "lower case", "[ INFO] ", wxColour(66, 66, 66), black, false, "lower case"},
        {"INFO", "caf\xC3\xA9 caf\xE9", "[ INFO] ", wxColour(66, 66, 66), black, false,
         wxString::FromUTF8("caf\xC3\xA9 caf\xC3\xA9")},
        {"ERROR", "", "[ERROR] ", wxColour(204, 51, 0), wxColour(204, 51, 0), false, ""},
    };
    const wxRegEx stamp("^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} $");
    int paragraph = 0;
    for (const auto& c : cases) {
        // The insertion point is where the next entry begins, so it serves as the base for the
        // style positions below.
        const long start = view->GetInsertionPoint();
        m_panel->AppendLog(c.level, c.message);
        const wxArrayString paragraphs = wxSplit(view->GetValue(), '\n', 0);
        // After the first entry paragraph is still 0 and there are two pieces: the entry and the
        // empty line after it.
        ASSERT_EQ(paragraphs.size(), static_cast<size_t>(paragraph + 2)) << c.level;
        EXPECT_TRUE(paragraphs.Last().empty()) << "the next entry starts on a line of its own";
        const wxString text = paragraphs[paragraph++];
        EXPECT_TRUE(stamp.Matches(text.Left(20))) << text;
        EXPECT_EQ(text.Mid(20), c.tag + c.shown) << c.level;

        const Style time = StyleAt(view, start);
        EXPECT_EQ(time.colour, wxColour(99, 99, 99)) << c.level;
        // The time stamp takes 20 characters, its closing space included. Each tag takes 8, so the
        // message starts at 28.
        const Style tag = StyleAt(view, start + 20);
        EXPECT_EQ(tag.colour, c.tagColour) << c.level;
        EXPECT_FALSE(tag.bold) << c.level;
        // An empty message has no character of its own whose style could be read.
        if (!c.shown.empty()) {
            const Style message = StyleAt(view, start + 28);
            EXPECT_EQ(message.colour, c.messageColour) << c.level;
            EXPECT_EQ(message.bold, c.bold) << c.level;
        }
    }
    EXPECT_EQ(m_log.Text(), "") << "the layout loads without complaint";
    EXPECT_EQ(view->GetBuffer().GetChildCount(), static_cast<size_t>(paragraph + 1));
}

TEST(LogPanelLayout, AMissingLayoutIsReportedAndEntriesAreIgnored)
{
    wxXmlResource empty;
    testsupport::LogCapture log;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "log");
    auto* panel = new LogPanel(frame, frame, &empty);
    EXPECT_TRUE(log.Text().Contains("ID_PANEL_LOG")) << log.Text();
    EXPECT_EQ(panel->GetLogView(), nullptr);
    EXPECT_EQ(panel->GetParent(), frame);
    // Without a view the entry has to be dropped quietly; the test passes if this call returns.
    panel->AppendLog("WARN", "nothing to write into");
    frame->Destroy();
    wxTheApp->ProcessIdle();
}
