/*
 * Sends hand-made link and menu events to the HTML view and checks where each one ends up.
 * In-program links must reach the owner's list of opened files, web links must reach a replaced
 * opener as an argument list, and other targets must reach neither. The opener belongs to the
 * class and not to one window, so the fixture swaps it before each test and puts the former one
 * back afterwards. The context menu test goes through the system clipboard.
 */
#include "support/GuiTestSupport.h"
#include "views/controls/WrappedHtmlWindow.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/menu.h>

using testsupport::FakeMainFrame;

namespace {

// A main window stand-in that is also a real window, for the constructor
// that takes its owner from the parent.
class FakeMainWindow : public wxFrame, public FakeMainFrame {
public:
    FakeMainWindow() : wxFrame(nullptr, wxID_ANY, "main") {}
};

class WrappedHtmlWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda writes to this fixture's m_launched, so it must not stay installed after the
        // test; the former opener is kept for TearDown.
        m_previous = WrappedHtmlWindow::SetWebLinkOpener(
            [this](const std::vector<wxString>& argv) { m_launched.push_back(argv); });
        m_frame = new wxFrame(nullptr, wxID_ANY, "html");
        m_view = new WrappedHtmlWindow(m_frame, &m_owner);
        m_frame->Show();
    }
    void TearDown() override
    {
        WrappedHtmlWindow::SetWebLinkOpener(m_previous);
        // Destroy only queues a top-level window for deletion. The idle pass deletes it together
        // with its child m_view, while m_owner still exists.
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    // The event is processed before the call returns, so a test can check the results at once
    // without pumping events.
    void ClickLink(wxHtmlWindow* view, const wxString& href)
    {
        wxHtmlLinkEvent event(view->GetId(), wxHtmlLinkInfo(href));
        event.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(event);
    }

    FakeMainFrame m_owner;
    std::vector<std::vector<wxString>> m_launched;
    WrappedHtmlWindow::Opener m_previous;
    wxFrame* m_frame = nullptr;
    WrappedHtmlWindow* m_view = nullptr;
};

} // namespace

TEST_F(WrappedHtmlWindowTest, InProgramLinksOpenTheFileAtTheLine)
{
    // The digits after the last colon are the line and all before them is the path: "/p/a
    // b.rb:3:15" gives "/p/a b.rb:3" and 15. Earlier colons, such as the one after a drive letter,
    // stay in the path.
    struct Case { const char* href; const char* path; int line; } cases[] = {
        {"solvanta:///Users/me/proj/spec/login_spec.rb:42", "/Users/me/proj/spec/login_spec.rb", 42},
        {"solvanta://C:/proj/a.rb:7", "C:/proj/a.rb", 7},
        {"solvanta:///p/a b.rb:3:15", "/p/a b.rb:3", 15},
    };
    for (const auto& c : cases) {
        m_owner.opened.clear();
        ClickLink(m_view, c.href);
        ASSERT_EQ(m_owner.opened.size(), 1u) << c.href;
        EXPECT_EQ(m_owner.opened[0].first, c.path);
        EXPECT_EQ(m_owner.opened[0].second, c.line);
    }
    EXPECT_TRUE(m_launched.empty());
}

TEST_F(WrappedHtmlWindowTest, OtherTargetsDoNothingButWebLinksOpenAsOneArgument)
{
    // The in-program links here lack a line, have a letter after the digits, lack a path or write
    // the scheme in capitals. "httpfoo" shows that beginning with http is not enough to be a web
    // link.
    const char* ignored[] = {"solvanta:///p/a.rb", "solvanta:///p/a.rb:12x", "solvanta://", "solvanta://:5",
                             "SOLVANTA:///p/a.rb:3", "file:///etc/passwd", "httpfoo", "javascript:alert(1)",
                             "#anchor", ""};
    for (const char* href : ignored)
        ClickLink(m_view, href);
    EXPECT_TRUE(m_owner.opened.empty());
    EXPECT_TRUE(m_launched.empty());

    m_view->SetPage("<p>page</p>");
    // A shell would split or expand the space, semicolon, ampersand, tilde and quotes. The address
    // must arrive unchanged as the one argument after xdg-open.
    const wxString web = "https://example.test/a b?x=1;rm -rf ~&y='2'";
    ClickLink(m_view, web);
    ClickLink(m_view, "http://example.test/");
    ASSERT_EQ(m_launched.size(), 2u);
    EXPECT_EQ(m_launched[0], (std::vector<wxString>{"xdg-open", web}));
    EXPECT_EQ(m_launched[1], (std::vector<wxString>{"xdg-open", "http://example.test/"}));
    EXPECT_EQ(m_view->ToText().Trim().Trim(false), "page"); // the view did not follow the link
}

TEST_F(WrappedHtmlWindowTest, ParentConstructorTakesOwnerOnlyFromTheMainWindow)
{
    auto* main = new FakeMainWindow;
    auto* inMain = new WrappedHtmlWindow(main, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_AUTO);
    auto* inFrame = new WrappedHtmlWindow(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_AUTO);
    EXPECT_EQ(inMain->GetName(), "htmlWindow");
    ClickLink(inMain, "solvanta:///p/a.rb:2");
    // The parent here is a plain wxFrame, so this view finds no owner and its link opens nothing;
    // m_owner was given to m_view alone.
    ClickLink(inFrame, "solvanta:///p/b.rb:3");
    ASSERT_EQ(main->opened.size(), 1u);
    EXPECT_EQ(main->opened[0].first, "/p/a.rb");
    EXPECT_TRUE(m_owner.opened.empty());
    main->Destroy();
    wxTheApp->ProcessIdle();
}

TEST_F(WrappedHtmlWindowTest, ContextMenuFollowsSelectionAndCopies)
{
    m_view->SetPage("<p>Hello world</p>");
    testsupport::PumpEvents();
    {
        // The caller owns the returned menu. Without a selection it offers both entries; after
        // Select All only Copy is left, as checked further down.
        std::unique_ptr<wxMenu> menu(m_view->BuildContextMenu());
        ASSERT_EQ(menu->GetMenuItemCount(), 2u);
        EXPECT_EQ(menu->FindItemByPosition(0)->GetId(), WrappedHtmlWindow::ID_SELECT_ALL);
        EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabelText(), "Select All");
        EXPECT_EQ(menu->FindItemByPosition(1)->GetId(), WrappedHtmlWindow::ID_COPY);
        EXPECT_EQ(menu->FindItemByPosition(1)->GetItemLabelText(), "Copy");
    }

    // "Copy" with nothing selected puts an empty text on the clipboard.
    if (wxTheClipboard->Open()) {
        // The clipboard takes over the data object. The old text makes the check below meaningful,
        // because a Copy that did nothing would leave "previous" there.
        wxTheClipboard->SetData(new wxTextDataObject("previous"));
        wxTheClipboard->Close();
    }
    wxCommandEvent copy(wxEVT_MENU, WrappedHtmlWindow::ID_COPY);
    m_view->GetEventHandler()->ProcessEvent(copy);
    wxTextDataObject data;
    ASSERT_TRUE(wxTheClipboard->Open());
    EXPECT_TRUE(wxTheClipboard->GetData(data));
    wxTheClipboard->Close();
    EXPECT_EQ(data.GetText(), "");

    wxCommandEvent selectAll(wxEVT_MENU, WrappedHtmlWindow::ID_SELECT_ALL);
    m_view->GetEventHandler()->ProcessEvent(selectAll);
    EXPECT_TRUE(m_view->HasSelectedText());
    std::unique_ptr<wxMenu> menu(m_view->BuildContextMenu());
    ASSERT_EQ(menu->GetMenuItemCount(), 1u);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetId(), WrappedHtmlWindow::ID_COPY);

    m_view->GetEventHandler()->ProcessEvent(copy);
    ASSERT_TRUE(wxTheClipboard->Open());
    EXPECT_TRUE(wxTheClipboard->GetData(data));
    wxTheClipboard->Close();
    // Trim() cuts the right end and Trim(false) the left, so white space around the paragraph does
    // not matter.
    EXPECT_EQ(data.GetText().Trim().Trim(false), "Hello world");
}
