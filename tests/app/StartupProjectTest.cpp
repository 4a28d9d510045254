// Which project start-up opens: the one named on the command line, else the
// last session's; the watcher that the first event loop creates; the last
// session's tabs in view at once; a file that is no project refused.
#include "SolvantaApp.h"

#include "MainFrame.h"
#include "Constants.h"
#include "helpers/text/Utf8.h"
#include "mainframe/UpdateCheck.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "models/Workspace.h"
#include "settings/AppConfig.h"
#include "support/EnvVarOverride.h"
#include "support/GuiTestSupport.h"
#include "support/LoopbackHttpServer.h"
#include "support/ModalBoxRecorder.h"
#include "support/StderrCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/cmdline.h>
#include <wx/filename.h>

using testsupport::TempDir;

namespace {

// The cast is unchecked, so the process's wxApp instance must already be a SolvantaApp. The tests
// all drive this one object, which keeps its state from one test to the next.
SolvantaApp& App()
{
    return *static_cast<SolvantaApp*>(wxApp::GetInstance());
}

// Hands the application a command line as the toolkit would.
void GiveCommandLine(const wxString& parameter)
{
    // The argument array takes pointers to writable wide characters, so both texts are copied into
    // local strings that live until the function returns.
    std::wstring program = L"solvanta";
    std::wstring first = parameter.ToStdWstring();
    wxChar* args[] = {program.data(), first.data(), nullptr};
    // The count is 2 even for an empty parameter, so "" reaches the parser as an empty argument,
    // not as a missing one.
    wxCmdLineParser parser(2, args);
    App().OnInitCmdLine(parser);
    // A fatal failure here returns from this helper only: the calling test runs on, with the
    // parsed values not handed over.
    ASSERT_EQ(parser.Parse(false), 0);
    App().OnCmdLineParsed(parser);
}

// Puts each project in a folder of its own name, so "given" becomes given/given.tpr under the
// temporary folder. The path comes back even if creation failed, as the check is not fatal.
wxString MakeProject(const TempDir& dir, const std::string& name)
{
    const wxString tpr = dir.wfile(name + "/" + name + ".tpr");
    testsupport::MakeDirs(dir.file(name));
    EXPECT_TRUE(CreateNewProject(FromUtf8(name), tpr, "Selenium", "RSpec", "http://localhost", 0, false, false));
    return tpr;
}

} // namespace

TEST(StartupProject, CommandLineProjectWinsOverTheLastOneWhichIsTheFallback)
{
    TempDir projects;
    const wxString given = MakeProject(projects, "given");
    const wxString last = MakeProject(projects, "last");
    // A last project is configured in every row. Row one must ignore it although reopening is on,
    // row two falls back to it because missing.tpr does not exist, and row three has the same
    // missing file with reopening off, so nothing opens.
    struct Case {
        wxString startFile;
        bool openLast;
        wxString opened; // empty: none
    } cases[] = {
        {given, true, given},
        {projects.wfile("missing.tpr"), true, last},
        {projects.wfile("missing.tpr"), false, ""},
    };
    for (const Case& c : cases) {
        // Each round gets an empty settings folder. It is declared before the override, so the
        // variable is restored before the folder is removed.
        TempDir home;
        testsupport::EnvVarOverride xdg("XDG_CONFIG_HOME", home.wpath());
        {
            std::unique_ptr<AppConfig> config(AppConfig::CreateDefault());
            config->openLastProjectOnStartup = c.openLast;
            config->lastProject = last;
            // With this off, a visible start page means that no project was opened. The two
            // settings below would each bring a message box during start-up.
            config->alwaysShowStartPage = false;
            config->showTipAtStartup = false;
            config->checkUpdatesAtStartup = false;
            ASSERT_TRUE(config->Save());
        }
        GiveCommandLine(c.startFile);
        testsupport::ModalBoxRecorder boxes;
        testsupport::StdoutCapture out;
        ASSERT_TRUE(App().OnInit());
        MainFrame* frame = App().GetMainFrame();
        if (c.opened.empty()) {
            EXPECT_EQ(frame->GetProject(), nullptr);
            EXPECT_TRUE(frame->IsPaneShown("start_page_pane"));
        } else {
            ASSERT_NE(frame->GetProject(), nullptr) << c.startFile;
            EXPECT_EQ(frame->GetProject()->projectFilePath, c.opened);
            EXPECT_FALSE(frame->IsPaneShown("start_page_pane"));
            // The first event loop brings the watcher of the project folder.
            EXPECT_EQ(frame->GetFileWatcher(), nullptr);
            // OnInit has returned without these tests running any events, so this is the first
            // chance for the watcher to appear.
            testsupport::PumpEvents(20);
            ASSERT_NE(frame->GetFileWatcher(), nullptr);
            EXPECT_GT(frame->GetFileWatcher()->GetWatchedPathsCount(), 0);
        }
        // The forced close cannot be vetoed, but wx deletes a closed window later, in idle time.
        // Pumping events and then running idle processing clears it away before the next start-up
        // makes its own window.
        frame->Close(true);
        testsupport::PumpEvents(20);
        wxTheApp->ProcessIdle();
    }
    // The application outlives the test, so without this the next start-up would still be given
    // missing.tpr.
    GiveCommandLine("");
}

TEST(StartupProject, TheLastSessionsSelectedTabShowsAtOnce)
{
    TempDir projects;
    const wxString last = MakeProject(projects, "last");
    const wxString first = projects.wfile("last/spec/first_spec.rb");
    const wxString second = projects.wfile("last/spec/second_spec.rb");
    testsupport::MakeDirs(projects.file("last/spec"));
    testsupport::WriteBytes(ToUtf8(first), "describe 'first' do\nend\n");
    testsupport::WriteBytes(ToUtf8(second), "describe 'second' do\nend\n");
    {
        // The scope ends the project object once its workspace is saved, so start-up reads the two
        // open files from disk and shares nothing with this instance.
        Project p(last);
        wxArrayString files;
        files.Add(first);
        files.Add(second);
        p.GetWorkspace()->SetOpenedFiles(files);
        ASSERT_TRUE(p.GetWorkspace()->Save());
    }
    // With and without the start page shown at every start.
    for (bool startPage : {true, false}) {
        SCOPED_TRACE(startPage ? "start page always" : "start page when no project");
        TempDir home;
        testsupport::EnvVarOverride xdg("XDG_CONFIG_HOME", home.wpath());
        {
            std::unique_ptr<AppConfig> config(AppConfig::CreateDefault());
            config->openLastProjectOnStartup = true;
            config->openRecentProjectFilesOnLoadingProject = true;
            config->lastProject = last;
            // The selected file is the first of the two, so merely leaving the last opened tab in
            // front would fail the path check below.
            config->lastFile = first;
            config->alwaysShowStartPage = startPage;
            config->showTipAtStartup = false;
            config->checkUpdatesAtStartup = false;
            ASSERT_TRUE(config->Save());
        }
        GiveCommandLine("");
        testsupport::ModalBoxRecorder boxes;
        testsupport::StdoutCapture out;
        ASSERT_TRUE(App().OnInit());
        MainFrame* frame = App().GetMainFrame();
        ASSERT_NE(frame->GetProject(), nullptr);
        ScriptEditor* shown = frame->GetCurrentEditor();
        ASSERT_NE(shown, nullptr);
        // The path and pane checks come before any events are pumped, so they hold for the state
        // OnInit itself leaves. Only being visible on screen, which needs every parent window
        // shown too, is given time.
        EXPECT_EQ(shown->GetFilePath(), first);
        EXPECT_TRUE(frame->IsPaneShown("notebook_pane"));
        // This holds in both rounds: a restored session keeps the start page hidden even when it
        // is set to show always.
        EXPECT_FALSE(frame->IsPaneShown("start_page_pane"));
        EXPECT_TRUE(frame->IsPaneShown("project_pane"));
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return shown->IsShownOnScreen(); }, 3000));
        frame->Close(true);
        testsupport::PumpEvents(20);
        wxTheApp->ProcessIdle();
    }
}

TEST(StartupProject, AFileThatIsNoProjectIsRefusedAndTheStartPageShows)
{
    TempDir projects;
    const wxString broken = projects.wfile("broken.tpr");
    // The text stops inside an open element, so no XML parser can accept it.
    testsupport::WriteBytes(ToUtf8(broken), "<project><name>half");
    TempDir home;
    testsupport::EnvVarOverride xdg("XDG_CONFIG_HOME", home.wpath());
    {
        std::unique_ptr<AppConfig> config(AppConfig::CreateDefault());
        config->alwaysShowStartPage = false;
        config->showTipAtStartup = false;
        config->checkUpdatesAtStartup = false;
        ASSERT_TRUE(config->Save());
    }
    GiveCommandLine(broken);
    testsupport::ModalBoxRecorder boxes;
    testsupport::StdoutCapture out;
    ASSERT_TRUE(App().OnInit());
    MainFrame* frame = App().GetMainFrame();
    EXPECT_EQ(frame->GetProject(), nullptr);
    EXPECT_TRUE(frame->IsPaneShown("start_page_pane"));
    // Fatal, because the next lines index the first box. Exactly one box also means the refusal is
    // reported once.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_TRUE(boxes.boxes()[0].message.Contains(broken)) << boxes.boxes()[0].message;
    EXPECT_TRUE(boxes.boxes()[0].message.Contains("not well-formed XML")) << boxes.boxes()[0].message;
    // The refused file must stay byte for byte as it was, and no workspace file may appear beside
    // it.
    EXPECT_EQ(testsupport::ReadBytes(ToUtf8(broken)), "<project><name>half");
    EXPECT_FALSE(wxFileName::Exists(projects.wfile("broken.tws")));
    frame->Close(true);
    testsupport::PumpEvents(20);
    wxTheApp->ProcessIdle();
    GiveCommandLine("");
}

TEST(StartupProject, TipsAndTheUpdateCheckComeOnceEachWhenConfigured)
{
    testsupport::LoopbackHttpServer server([](const std::string&) {
        testsupport::HttpReply reply;
        // The reply offers the very version this binary was built with, so the check has to end in
        // "up to date" and not in an offer to download.
        reply.body = std::string("{\"") + SOLVANTA_UPDATE_PLATFORM_KEY + "\": {\"version\": \"" SOLVANTA_VERSION
                     "\", \"url\": \"/pkg\"}}";
        return reply;
    });
    // Must come before OnInit, which makes the request during start-up.
    updatecheck::ResetForTests(server.url("/api/version"));
    TempDir home;
    testsupport::EnvVarOverride xdg("XDG_CONFIG_HOME", home.wpath());
    {
        std::unique_ptr<AppConfig> config(AppConfig::CreateDefault());
        config->alwaysShowStartPage = false;
        config->showTipAtStartup = true;
        config->checkUpdatesAtStartup = true;
        ASSERT_TRUE(config->Save());
    }
    GiveCommandLine("");
    testsupport::ModalBoxRecorder boxes;
    testsupport::StdoutCapture out;
    ASSERT_TRUE(App().OnInit());
    // Both boxes are there before any events are pumped, the tip first and the update result
    // second.
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Test Automation & Continuous Testing Tips");
    EXPECT_EQ(boxes.boxes()[1].message, "You are up to date.");
    EXPECT_EQ(server.requests().size(), 1u);
    MainFrame* frame = App().GetMainFrame();
    EXPECT_TRUE(frame->IsPaneShown("start_page_pane"));
    frame->Close(true);
    testsupport::PumpEvents(20);
    wxTheApp->ProcessIdle();
    // The address set above outlasts the test while the local server ends with it, so it is reset
    // for later start-ups.
    updatecheck::ResetForTests();
}
