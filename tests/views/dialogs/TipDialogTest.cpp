// The tip dialog: which pages it shows, in which order, and how its buttons
// step through them, in a real dialog with its web view.
#include "views/dialogs/TipDialog.h"

#include "helpers/files/Folders.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/webview.h>

#include <set>

using testsupport::TempDir;

namespace {

// Runs the tip dialog over small folders of pages and checks which pages it lists, how the two
// buttons step through them and how the order is shuffled. The buttons are found by their labels
// and clicked through synthetic events, so the page index can be checked at once. The web view
// loads later, so its address is waited for with a time limit. The shuffle is tested on plain
// lists, without a dialog.
wxButton* ButtonLabelled(wxWindow* dialog, const wxString& label)
{
    for (wxWindow* child : dialog->GetChildren())
        if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetLabel() == label)
            return button;
    return nullptr;
}

void Click(wxButton* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// The web view's address once it has loaded `url` (the first load may
// still be "about:blank").
bool Shows(TipDialog& dialog, const wxString& url)
{
    return testsupport::PumpEventsUntil([&] { return dialog.GetWebView()->GetCurrentURL() == url; }, 10000);
}

} // namespace

TEST(TipDialog, ShowsOnlyThePagesOfTheFolderAndCyclesThroughThem)
{
    TempDir quotes;
    // Only the three HTML files directly in the folder count: the text file and the page in the
    // subfolder must be left out. The names are compared as a set below, since the order of the
    // pages is not fixed.
    for (const char* name : {"a.html", "b.html", "c.html", "notes.txt", "more/d.html"}) {
        testsupport::MakeDirs(quotes.file("more"));
        testsupport::WriteBytes(quotes.file(name), std::string("<html><body>") + name + "</body></html>");
    }
    TipDialog dialog(nullptr, quotes.wpath());
    dialog.Show();
    EXPECT_EQ(dialog.GetTitle(), "Test Automation & Continuous Testing Tips");
    const std::vector<wxString> pages = dialog.GetPages();
    ASSERT_EQ(pages.size(), 3u);
    std::set<wxString> names;
    for (const wxString& page : pages) {
        EXPECT_TRUE(page.StartsWith("file://" + quotes.wpath() + "/")) << page;
        names.insert(page.AfterLast('/'));
    }
    EXPECT_EQ(names, (std::set<wxString>{"a.html", "b.html", "c.html"}));

    // The first page has to be up before any click, so that a late first load is not confused with
    // the result of a step.
    ASSERT_TRUE(Shows(dialog, pages[0]));
    wxButton* next = ButtonLabelled(&dialog, ">");
    wxButton* previous = ButtonLabelled(&dialog, "<");
    ASSERT_NE(next, nullptr);
    ASSERT_NE(previous, nullptr);
    // Forward three times comes back to the first page.
    for (int step : {1, 2, 0}) {
        Click(next);
        EXPECT_EQ(dialog.GetCurrentPage(), step);
        EXPECT_TRUE(Shows(dialog, pages[static_cast<size_t>(step)]));
    }
    // Back from the first shows the last.
    Click(previous);
    EXPECT_EQ(dialog.GetCurrentPage(), 2);
    EXPECT_TRUE(Shows(dialog, pages[2]));
    dialog.Hide();
}

TEST(TipDialog, WithoutPagesTheButtonsDoNothing)
{
    TempDir empty;
    // An existing empty folder and one that does not exist must behave alike: no pages, and an
    // index that stays 0 after both buttons.
    for (const wxString& folder : {empty.wpath(), empty.wfile("missing")}) {
        TipDialog dialog(nullptr, folder);
        dialog.Show();
        EXPECT_TRUE(dialog.GetPages().empty());
        Click(ButtonLabelled(&dialog, ">"));
        Click(ButtonLabelled(&dialog, "<"));
        EXPECT_EQ(dialog.GetCurrentPage(), 0);
        testsupport::PumpEvents(100);
        const wxString url = dialog.GetWebView()->GetCurrentURL();
        EXPECT_TRUE(url.empty() || url == "about:blank") << url;
        dialog.Hide();
    }
}

TEST(TipDialog, TheOrderIsAFunctionOfTheSeedAndSeedsVaryTheFirstPage)
{
    std::vector<wxString> pages;
    for (int i = 0; i < 8; ++i)
        pages.push_back(wxString::Format("file:///tips/%d.html", i));
    std::set<wxString> firsts;
    for (uint32_t seed = 0; seed < 100; ++seed) {
        std::vector<wxString> once = pages;
        std::vector<wxString> again = pages;
        // Each seed is used on two equal copies, which must come out the same. The sets show that
        // no page is lost or doubled, and the first pages of all 100 seeds must not all be the
        // same.
        TipDialog::Shuffle(once, seed * 7919u + 13u);
        TipDialog::Shuffle(again, seed * 7919u + 13u);
        EXPECT_EQ(once, again);
        EXPECT_EQ(std::set<wxString>(once.begin(), once.end()), std::set<wxString>(pages.begin(), pages.end()));
        firsts.insert(once[0]);
    }
    EXPECT_GT(firsts.size(), 1u);
    // Seed 0 is the generator's 1.
    std::vector<wxString> zero = pages;
    std::vector<wxString> one = pages;
    // A seed of 0 must give the same order as a seed of 1.
    TipDialog::Shuffle(zero, 0);
    TipDialog::Shuffle(one, 1);
    EXPECT_EQ(zero, one);
    // The shipped tips are pages of their own.
    EXPECT_GE(TipDialog::ListPages(GetResourcesFolder() + "/start_page/quotes").size(), 3u);
}
