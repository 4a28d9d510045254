// Help > About and Help > Video Tutorials open their windows over the real
// main window.
#include "MainFrame.h"
#include "support/MainWindowFixture.h"
#include "support/UiDriver.h"
#include "views/AboutSolvantaDialog.h"
#include "views/VideoTutorialDialog.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/datetime.h>
#include <wx/stattext.h>
#include <wx/menu.h>
#include <wx/generic/statbmpg.h>
#include <wx/uiaction.h>

#include <vector>

namespace {

template <class T>
std::vector<T*> OpenWindowsOf()
{
    std::vector<T*> found;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* t = dynamic_cast<T*>(w); t && !t->IsBeingDeleted())
            found.push_back(t);
    return found;
}

void SendMenu(MainFrame* frame, int id)
{
    ASSERT_TRUE(frame->GetMenuBar()->IsEnabled(id));
    wxCommandEvent event(wxEVT_MENU, id);
    frame->GetEventHandler()->ProcessEvent(event);
}

} // namespace

TEST(HelpCommands, AboutShowsVersionAndTodayAndClosesOnImageClick)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();

    SendMenu(frame, wxID_ABOUT);
    SendMenu(frame, wxID_ABOUT);
    std::vector<AboutSolvantaDialog*> boxes = OpenWindowsOf<AboutSolvantaDialog>();
    ASSERT_EQ(boxes.size(), 2u);
    for (AboutSolvantaDialog* box : boxes) {
        EXPECT_EQ(box->GetParent(), frame);
        EXPECT_TRUE(box->IsShown());
        EXPECT_FALSE(box->IsModal());
        EXPECT_TRUE(box->HasFlag(wxSTAY_ON_TOP));
        const wxString today = wxDateTime::Now().Format("%Y-%m-%d");
        EXPECT_NE(box->GetPageText().Find("Solvanta 7.0.7</font>&nbsp;  <font face='Verdana' size='2'>built on "
                                          + today + "</font>"),
                  wxNOT_FOUND)
            << box->GetPageText();
        EXPECT_TRUE(box->GetImage()->GetBitmap().IsOk());
        EXPECT_EQ(box->GetImage()->GetName(), "staticBitmap");
    }

    // A real click on the image of the second box closes that one only.
    AboutSolvantaDialog* clicked = boxes[1];
    AboutSolvantaDialog* other = boxes[0];
    clicked->Raise();
    testsupport::PumpEvents(100);
    wxGenericStaticBitmap* image = clicked->GetImage();
    wxUIActionSimulator sim;
    sim.MouseMove(image->ClientToScreen(wxPoint(image->GetSize().x / 2, image->GetSize().y / 2)));
    testsupport::PumpEvents(50);
    sim.MouseClick();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return OpenWindowsOf<AboutSolvantaDialog>().size() == 1; }, 5000));
    EXPECT_EQ(OpenWindowsOf<AboutSolvantaDialog>()[0], other);
    other->Destroy();
    testsupport::PumpEvents(50);
}

TEST(HelpCommands, VideoTutorialsWithoutPlaybinShowsTheMessage)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    auto previous = VideoTutorialDialog::SetPlaybackCheck([] { return false; });

    SendMenu(frame, 2537);
    std::vector<VideoTutorialDialog*> dialogs = OpenWindowsOf<VideoTutorialDialog>();
    ASSERT_EQ(dialogs.size(), 1u);
    VideoTutorialDialog* videos = dialogs[0];
    EXPECT_EQ(videos->GetParent(), frame);
    EXPECT_EQ(videos->GetTitle(), "Solvanta Video Tutorials");
    EXPECT_TRUE(videos->IsShown());
    EXPECT_FALSE(videos->IsModal());
    EXPECT_EQ(videos->GetMediaCtrl(), nullptr);
    ASSERT_NE(videos->GetPlaybackMessage(), nullptr);
    EXPECT_EQ(videos->GetPlaybackMessage()->GetLabel(), kNoVideoPlaybackMessage);
    EXPECT_TRUE(videos->GetPlaybackMessage()->IsShown());

    wxChoice* list = videos->GetVideoList();
    ASSERT_EQ(list->GetCount(), 13u);
    EXPECT_EQ(list->GetString(0), "Setup - Install Ruby Runtime");
    EXPECT_EQ(list->GetString(12), "Showcase - Selenium - Drives 2 Browser Windows");
    EXPECT_EQ(list->GetSelection(), 2);
    EXPECT_TRUE(videos->GetLoadedAddress().EndsWith("/sites/marloquest/screencasts/11-Run-Login-Test-Chrome.mp4"));

    // Choosing another title asks for its video, player or not.
    list->SetSelection(6);
    wxCommandEvent chosen(wxEVT_CHOICE, list->GetId());
    chosen.SetEventObject(list);
    chosen.SetInt(6);
    list->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_TRUE(videos->GetLoadedAddress().EndsWith("/031-refactoring-extract-function-login.mp4"));

    VideoTutorialDialog::SetPlaybackCheck(previous);
    videos->Destroy();
    testsupport::PumpEvents(50);
}

TEST(VideoTutorials, TitlesMapToTheirFiles)
{
    const struct {
        const char* title;
        const char* file;
    } cases[] = {
        {"Setup - Install ChromeDriver", "02-Install_ChromeDriver.mp4"},
        {"Productivity - Snippet", "13-solvanta-snippet.mp4"},
        {"Showcase - Selenium - Drives 2 Browser Windows", "82-showcase-selenium-drives-two-browser-windows.mp4"},
        {"setup - install chromedriver", "13-solvanta-snippet.mp4"}, // exact comparison: the fallback
        {"", "13-solvanta-snippet.mp4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VideoFileForTitle(c.title), c.file) << c.title;
}
