/*
 * Tests start-up and teardown inside the test process. The first three tests run the application's
 * OnInit against a fresh configuration folder with standard output captured, inspect the main
 * window and then close it. The others build a MainFrame directly and check its title, its status
 * text and what its destructor waits for. Environment variables, translations and the application
 * object are shared by the whole process, so a test that changes them has to put them back.
 */
#include "MainFrame.h"
#include "SolvantaApp.h"
#include "executors/RunLock.h"
#include "helpers/app/AppInfo.h"
#include "helpers/app/CrashLog.h"
#include "helpers/files/Folders.h"
#include "settings/AppConfig.h"
#include "support/EnvVarOverride.h"
#include "support/GuiTestSupport.h"
#include "support/ModalBoxRecorder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/statusbr.h>
#include <wx/utils.h>
#include <wx/version.h>
#include <wx/xrc/xmlres.h>

#include <cstdlib>
#include <iostream>
#include <sstream>

namespace {

SolvantaApp& App()
{
    return *static_cast<SolvantaApp*>(wxApp::GetInstance());
}

// Standard output of the program for the life of the object.
class StdoutCapture {
public:
    // Swapping the buffer returns the old one for the destructor. m_text is declared before m_old
    // because its buffer is needed while m_old is initialised.
    StdoutCapture() : m_old(std::cout.rdbuf(m_text.rdbuf())) {}
    ~StdoutCapture() { std::cout.rdbuf(m_old); }
    std::string text() const { return m_text.str(); }

private:
    std::ostringstream m_text;
    std::streambuf* m_old;
};

// A fresh user data folder for one start.
class FreshUserData {
public:
    FreshUserData() : m_xdg("XDG_CONFIG_HOME", m_dir.wpath()) {}
    const testsupport::TempDir& dir() const { return m_dir; }

private:
    // Declared before m_xdg, whose initialiser takes this folder's path. Destruction runs in
    // reverse, so the override ends before the folder object goes.
    testsupport::TempDir m_dir;
    testsupport::EnvVarOverride m_xdg;
};

void CloseAndCheckNoWindowLeft(MainFrame* frame)
{
    // The forced close cannot be vetoed. Destroying a top-level window is deferred to idle time,
    // so without the ProcessIdle call below the frame could still be in wxTopLevelWindows.
    frame->Close(true);
    testsupport::PumpEvents(20);
    wxTheApp->ProcessIdle();
    EXPECT_TRUE(wxTopLevelWindows.empty());
}

} // namespace

TEST(AppStart, OnInitOpensTheMainWindowAndReportsItsStart)
{
    unsetenv("SOLVANTA_MODE");
    FreshUserData data;
    testsupport::ModalBoxRecorder boxes; // no box may stop start-up
    StdoutCapture out;
    ASSERT_TRUE(App().OnInit());
    MainFrame* frame = App().GetMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(wxTheApp->GetTopWindow(), frame);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->GetTitle(), "Solvanta");
    EXPECT_EQ(frame->GetName(), "frame");
    ASSERT_NE(frame->GetStatusBar(), nullptr);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Ready");
    EXPECT_EQ(frame->GetXmlResource(), wxXmlResource::Get());
    EXPECT_EQ(frame->GetBrowser(), "chrome");
    EXPECT_FALSE(frame->GetRunLock().IsBusy());
    EXPECT_EQ(frame->GetCurrentRun(), nullptr);
    EXPECT_EQ(frame->GetProject(), nullptr);

    const std::string text = out.text();
    const std::string version = "wxWidgets: " + std::to_string(wxMAJOR_VERSION) + "." +
                                std::to_string(wxMINOR_VERSION) + "." + std::to_string(wxRELEASE_NUMBER) + "\n";
    EXPECT_NE(text.find(version), std::string::npos) << text;
    // No start file was given, so the line ends right after the label; the leading line break
    // makes it match only at the start of a line.
    EXPECT_NE(text.find("\nStart file: \n"), std::string::npos) << text;
    EXPECT_NE(text.find("Log file: " + GetLogFilePath().ToStdString() + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Open Solvanta Config: " + GetConfigFilePath().ToStdString() + "\n"), std::string::npos)
        << text;
    // The configuration file did not exist: loading made a default one.
    EXPECT_TRUE(wxFileName::FileExists(GetConfigFilePath()));

    // Everything logged from the window's construction on is in the log file.
    const std::string log = testsupport::ReadBytes(GetLogFilePath().ToStdString());
    // The log may hold earlier launches. The last launch line is taken and the next search starts
    // there, so an older configuration line cannot satisfy it.
    const size_t launched = log.rfind("[INFO] Solvanta launched!\n");
    ASSERT_NE(launched, std::string::npos) << log;
    EXPECT_NE(log.find("[INFO] Loading Solvanta configuration from " + GetConfigFilePath().ToStdString() + "\n",
                       launched),
              std::string::npos)
        << log;
    EXPECT_TRUE(boxes.boxes().empty());

    CloseAndCheckNoWindowLeft(frame);
}

TEST(AppStart, SizeAndThemeComeFromTheConfiguration)
{
    // Out-of-range sizes fall back to the default and are not clamped: a width of 2561 gives 1152,
    // while 2560 is kept. A height of 99 gives 768, while 100 is kept. An empty theme name gives
    // Classic.
    struct Case {
        int width, height;
        const char* theme;
        wxSize size;
        const char* themeName;
    } cases[] = {
        {2561, 768, "", {1152, 768}, "Classic"},
        {100, 99, "Ashgrove", {1152, 768}, "Ashgrove"},
        {2560, 2000, "Railscasts", {2560, 2000}, "Railscasts"},
        // The lower bounds are used as given; GTK will not make a window
        // narrower than its menu bar, so only the height bound is used here.
        {800, 100, "Classic", {800, 100}, "Classic"},
        {0, 0, "", {1152, 768}, "Classic"},
    };
    for (const Case& c : cases) {
        FreshUserData data;
        {
            // Saved into this round's fresh folder, where OnInit then finds it; the inner scope
            // frees this copy before the application loads its own.
            std::unique_ptr<AppConfig> config(AppConfig::CreateDefault());
            config->windowWidth = c.width;
            config->windowHeight = c.height;
            config->theme = c.theme;
            ASSERT_TRUE(config->Save());
        }
        StdoutCapture out;
        ASSERT_TRUE(App().OnInit());
        MainFrame* frame = App().GetMainFrame();
        EXPECT_EQ(frame->GetSize(), c.size) << c.width << "x" << c.height;
        EXPECT_EQ(frame->GetThemeName(), c.themeName) << c.theme;
        CloseAndCheckNoWindowLeft(frame);
    }
}

TEST(AppStart, UiLanguageFromLocaleTxt)
{
    testsupport::EnvVarOverride lang("LANG", "C");
    testsupport::EnvVarOverride all("LC_ALL", "C");
    // A trailing line break is accepted, as in the first ja_JP case, but a leading space or other
    // letter case is not a match and falls back to English. The short form jp also selects
    // Japanese.
    struct Case {
        const char* file; // null: no locale.txt
        wxLanguage language;
        const char* file_menu;
        const char* ready;
    } cases[] = {
        {nullptr, wxLANGUAGE_ENGLISH, "File", "Ready"},
        {"ja_JP\n", wxLANGUAGE_JAPANESE, "\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab", "\xe6\xba\x96\xe5\x82\x99\xe5\xae\x8c\xe4\xba\x86"},
        {"jp", wxLANGUAGE_JAPANESE, "\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab", "\xe6\xba\x96\xe5\x82\x99\xe5\xae\x8c\xe4\xba\x86"},
        {"zh_CN", wxLANGUAGE_CHINESE_CHINA, "\xe6\x96\x87\xe4\xbb\xb6", "\xe5\xb0\xb1\xe7\xbb\xaa"},
        {" zh_CN", wxLANGUAGE_ENGLISH, "File", "Ready"},
        {"ZH_CN", wxLANGUAGE_ENGLISH, "File", "Ready"},
        {"zh_TW", wxLANGUAGE_CHINESE_TAIWAN, "\xe6\xaa\x94\xe6\xa1\x88", "\xe5\xb0\xb1\xe7\xb7\x92"},
    };
    for (const Case& c : cases) {
        FreshUserData data;
        if (c.file)
            testsupport::WriteBytes(GetLocaleFilePath().ToStdString(), c.file);
        testsupport::ModalBoxRecorder boxes;
        StdoutCapture out;
        ASSERT_TRUE(App().OnInit()) << (c.file ? c.file : "(none)");
        EXPECT_EQ(App().GetUiLanguage(), c.language) << (c.file ? c.file : "(none)");
        EXPECT_EQ(_("File"), wxString::FromUTF8(c.file_menu)) << (c.file ? c.file : "(none)");
        EXPECT_EQ(App().GetMainFrame()->GetStatusBar()->GetStatusText(0), wxString::FromUTF8(c.ready));
        // Run states compared untranslated elsewhere stay English.
        EXPECT_EQ(_("Done"), "Done");
        EXPECT_TRUE(boxes.boxes().empty()) << (c.file ? c.file : "(none)");
        CloseAndCheckNoWindowLeft(App().GetMainFrame());
    }
    // Back to English for the tests that follow.
    FreshUserData data;
    StdoutCapture out;
    // The loop ended in Chinese and translations are process-wide. A start without locale.txt
    // selects English, as in the first case above, and the last check confirms the switch.
    ASSERT_TRUE(App().OnInit());
    CloseAndCheckNoWindowLeft(App().GetMainFrame());
    EXPECT_EQ(_("File"), "File");
}

TEST(AppStart, AppNameFollowsSolvantaMode)
{
    // The mode is compared exactly: lower case or a trailing space leaves the normal name.
    struct Case { const char* mode; const char* title; } cases[] = {
        {"DEV", "Brenmoor"}, {"dev", "Solvanta"}, {"DEV ", "Solvanta"}, {"", "Solvanta"},
    };
    for (const auto& c : cases) {
        setenv("SOLVANTA_MODE", c.mode, 1);
        StdoutCapture out;
        // The title has to change from one round to the next, so an application name cached at its
        // first use would fail here.
        MainFrame* frame = new MainFrame(GetAppName());
        EXPECT_EQ(frame->GetTitle(), c.title) << c.mode;
        frame->Destroy();
    }
    unsetenv("SOLVANTA_MODE");
    // Destroy only marked the frames for deletion; idle processing deletes them.
    wxTheApp->ProcessIdle();
}

TEST(AppStart, CachingEventsSwitchTheStatusText)
{
    StdoutCapture out;
    MainFrame* frame = new MainFrame(GetAppName());
    wxStatusBar* status = frame->GetStatusBar();
    // Queued as the caching thread queues them; handled by the event loop.
    wxQueueEvent(frame, new wxCommandEvent(EVT_CACHE_PROJECT_FILES_STARTED));
    // Waits for a change away from Ready, not for the expected text, so that a wrong text shows up
    // in the comparison below instead of as a timeout.
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return status->GetStatusText(0) != "Ready"; }));
    EXPECT_EQ(status->GetStatusText(0), "Caching project files ...");
    wxQueueEvent(frame, new wxCommandEvent(EVT_CACHE_PROJECT_FILES_FINISHED));
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return status->GetStatusText(0) == "Ready"; }));
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

TEST(AppStart, TeardownWaitsForARunningCachingThread)
{
    // Stands in for the caching thread: ends on its own, clears the window's
    // pointer in its destructor and posts to the window just before.
    class SlowThread : public wxThread {
    public:
        // A detached wxThread deletes itself after Entry returns, so the destructor below runs
        // without the test deleting the object.
        SlowThread(MainFrame* frame, bool* ended) : wxThread(wxTHREAD_DETACHED), m_frame(frame), m_ended(ended) {}
        ~SlowThread() override
        {
            *m_ended = true;
            // Comes after the flag is set: clearing the pointer may let the waiting window go, and
            // the test reads the flag right after that.
            m_frame->SetCachingThread(nullptr);
        }

    protected:
        ExitCode Entry() override
        {
            // Long enough for the test to reach the delete while the thread still runs, so the
            // wait is really exercised.
            wxMilliSleep(300);
            wxQueueEvent(m_frame, new wxCommandEvent(EVT_CACHE_PROJECT_FILES_FINISHED));
            return nullptr;
        }

    private:
        MainFrame* m_frame;
        bool* m_ended;
    };

    StdoutCapture out;
    MainFrame* frame = new MainFrame(GetAppName());
    bool ended = false;
    auto* thread = new SlowThread(frame, &ended);
    frame->SetCachingThread(thread);
    ASSERT_EQ(thread->Run(), wxTHREAD_NO_ERROR);
    // Deleted directly, not through Destroy, so the destructor runs here. It must not return
    // before the thread has ended, since the thread still uses the frame and a flag on this stack.
    delete frame;
    EXPECT_TRUE(ended);
}
