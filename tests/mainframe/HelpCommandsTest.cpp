// Help > About and Help > Video Tutorials open their windows over the real
// main window.
#include "MainFrame.h"
#include "support/ChildTestRun.h"
#include "support/LoopbackHttpServer.h"
#include "support/MainWindowFixture.h"
#include "support/TestVideo.h"
#include "support/UiDriver.h"
#include "views/dialogs/AboutSolvantaDialog.h"
#include "views/dialogs/VideoTutorialDialog.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/datetime.h>
#include <wx/stattext.h>
#include <wx/mediactrl.h>
#include <wx/menu.h>
#include <wx/generic/statbmpg.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <algorithm>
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

// Closed by the title bar, each About box is destroyed: three openings leave
// no box behind, hidden or shown.
TEST(HelpCommands, AboutBoxesClosedByTheirTitleBarAreGone)
{
    testsupport::MainWindowFixture window;
    for (int i = 0; i < 3; ++i) {
        SendMenu(window.frame(), wxID_ABOUT);
        std::vector<AboutSolvantaDialog*> boxes = OpenWindowsOf<AboutSolvantaDialog>();
        ASSERT_EQ(boxes.size(), 1u) << "opening " << i + 1;
        wxWeakRef<AboutSolvantaDialog> closed(boxes[0]);
        EXPECT_TRUE(boxes[0]->Close());
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return !closed; }, 5000)) << "opening " << i + 1;
    }
    EXPECT_TRUE(OpenWindowsOf<AboutSolvantaDialog>().empty());
}

// Run by the next test in a child process whose GStreamer finds no plugin;
// here, with playbin present, it has nothing to check.
TEST(HelpCommands, VideoTutorialsWithoutPlaybinShowsTheMessage)
{
    if (IsVideoPlaybackAvailable())
        GTEST_SKIP() << "playbin is available; HelpCommands.VideoTutorialsWithoutPlaybinInAChild runs this without";
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();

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

    videos->Destroy();
    testsupport::PumpEvents(50);
}

// GStreamer reads its plugins once per process: a child whose plugin paths
// are an empty folder (and whose registry is new) has no playbin. The
// message shows there, and the process lives to report it.
TEST(HelpCommands, VideoTutorialsWithoutPlaybinInAChild)
{
    testsupport::TempDir dir;
    testsupport::MakeDirs(dir.file("no-plugins"));
    const testsupport::ChildTestRun child = testsupport::RunTestsInChild(
        "HelpCommands.VideoTutorialsWithoutPlaybinShowsTheMessage",
        {{"GST_PLUGIN_PATH_1_0", dir.file("no-plugins")},
         {"GST_PLUGIN_SYSTEM_PATH_1_0", dir.file("no-plugins")},
         {"GST_PLUGIN_PATH", dir.file("no-plugins")},
         {"GST_PLUGIN_SYSTEM_PATH", dir.file("no-plugins")},
         {"GST_REGISTRY_1_0", dir.file("registry.bin")},
         {"GST_REGISTRY", dir.file("registry.bin")}});
    EXPECT_FALSE(child.timedOut);
    EXPECT_TRUE(child.AllPassed(1)) << "exit " << child.exitCode << "\n" << child.output;
}

namespace {

const char* const kChromeVideo = "/sites/marloquest/screencasts/11-Run-Login-Test-Chrome.mp4";

// The video site for the test's length: a loopback server with a short WebM
// made for the test as the list's third title, nothing else.
class ClipSite {
public:
    ClipSite()
    {
        std::string error;
        if (!testsupport::MakeTestVideo(m_dir.file("clip.webm"), 20, &error)) {
            ADD_FAILURE() << error;
            return;
        }
        m_clip = testsupport::ReadBytes(m_dir.file("clip.webm"));
        EXPECT_GT(m_clip.size(), 1000u);
        m_previous = SetVideoSite(wxString::FromUTF8(m_server.url("")));
    }
    ~ClipSite() { SetVideoSite(m_previous); }
    ClipSite(const ClipSite&) = delete;
    ClipSite& operator=(const ClipSite&) = delete;

    std::vector<std::string> requests() const { return m_server.requests(); }

private:
    testsupport::TempDir m_dir;
    std::string m_clip;
    testsupport::LoopbackHttpServer m_server{[this](const std::string& path) {
        testsupport::HttpReply reply;
        if (path == kChromeVideo && !m_clip.empty()) {
            reply.headers.push_back({"Content-Type", "video/webm"});
            reply.body = m_clip;
        } else {
            reply.status = 404;
        }
        return reply;
    }};
    wxString m_previous;
};

// Help > Video Tutorials over a real main window, playing the site's clip;
// a null player when that could not be done (the failure is recorded).
struct PlayingVideos {
    PlayingVideos()
    {
        if (!IsVideoPlaybackAvailable()) {
            ADD_FAILURE() << "scripts/install-deps installs GStreamer's playbin";
            return;
        }
        SendMenu(window.frame(), 2537);
        std::vector<VideoTutorialDialog*> dialogs = OpenWindowsOf<VideoTutorialDialog>();
        if (dialogs.size() != 1 || !dialogs[0]->GetMediaCtrl()) {
            ADD_FAILURE() << dialogs.size() << " video windows, or no player";
            return;
        }
        videos = dialogs[0];
        player = videos->GetMediaCtrl();
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return player->GetState() == wxMEDIASTATE_PLAYING; }, 20000))
            << "state " << player->GetState();
    }

    ClipSite site;
    testsupport::MainWindowFixture window;
    VideoTutorialDialog* videos = nullptr;
    wxMediaCtrl* player = nullptr;
};

} // namespace

// With GStreamer's playbin: the list's third title streams from the video
// site (a loopback server here, serving a short WebM made for the test) and
// reaches the playing state; another title stops it and asks for its file.
TEST(VideoTutorials, PlaysFromTheVideoSiteAndAnotherTitleStopsIt)
{
    PlayingVideos playing;
    ASSERT_NE(playing.player, nullptr);
    VideoTutorialDialog* videos = playing.videos;
    wxMediaCtrl* player = playing.player;
    const ClipSite& site = playing.site;
    EXPECT_EQ(videos->GetPlaybackMessage(), nullptr);
    EXPECT_EQ(videos->GetVideoList()->GetSelection(), 2);
    const std::vector<std::string> asked = site.requests();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), kChromeVideo);

    wxChoice* list = videos->GetVideoList();
    list->SetSelection(6);
    wxCommandEvent chosen(wxEVT_CHOICE, list->GetId());
    chosen.SetEventObject(list);
    chosen.SetInt(6);
    list->GetEventHandler()->ProcessEvent(chosen);
    const std::string extract = "/sites/marloquest/screencasts/031-refactoring-extract-function-login.mp4";
    EXPECT_TRUE(testsupport::PumpEventsUntil(
        [&] {
            const std::vector<std::string> paths = site.requests();
            return std::find(paths.begin(), paths.end(), extract) != paths.end();
        },
        10000));
    // The site has no such file: the first video is stopped, nothing plays.
    testsupport::PumpEvents(200);
    EXPECT_NE(player->GetState(), wxMEDIASTATE_PLAYING);

    videos->Destroy();
    testsupport::PumpEvents(50);
}

// Closed by its title bar (Close sends what the close box sends): the window
// hides at once, its player stops, and only then is the window destroyed,
// not left hidden and playing on.
TEST(VideoTutorials, ClosingStopsThePlayerFirstAndDestroysTheWindow)
{
    PlayingVideos playing;
    ASSERT_NE(playing.player, nullptr);
    VideoTutorialDialog* videos = playing.videos;
    wxMediaCtrl* player = playing.player;
    ASSERT_EQ(player->GetState(), wxMEDIASTATE_PLAYING);

    // The player's reports, seen while its window still exists.
    wxWeakRef<VideoTutorialDialog> closed(videos);
    bool stoppedWhileAlive = false;
    player->Bind(wxEVT_MEDIA_STATECHANGED, [&](wxMediaEvent& event) {
        event.Skip();
        if (closed && player->GetState() == wxMEDIASTATE_STOPPED)
            stoppedWhileAlive = true;
    });

    EXPECT_TRUE(videos->Close());
    EXPECT_FALSE(videos->IsShown());
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return !closed; }, 5000)) << "the window is only hidden";
    EXPECT_TRUE(stoppedWhileAlive) << "destroyed without its player's stop";
    EXPECT_TRUE(OpenWindowsOf<VideoTutorialDialog>().empty());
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
