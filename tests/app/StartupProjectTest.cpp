// Which project start-up opens: the one named on the command line, else the
// last session's; and the watcher that the first event loop creates.
#include "SolvantaApp.h"

#include "MainFrame.h"
#include "helpers/Utf8.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "settings/AppConfig.h"
#include "support/EnvVarOverride.h"
#include "support/GuiTestSupport.h"
#include "support/ModalBoxRecorder.h"
#include "support/StderrCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/cmdline.h>

using testsupport::TempDir;

namespace {

SolvantaApp& App()
{
    return *static_cast<SolvantaApp*>(wxApp::GetInstance());
}

// Hands the application a command line as the toolkit would.
void GiveCommandLine(const wxString& parameter)
{
    std::wstring program = L"solvanta";
    std::wstring first = parameter.ToStdWstring();
    wxChar* args[] = {program.data(), first.data(), nullptr};
    wxCmdLineParser parser(2, args);
    App().OnInitCmdLine(parser);
    ASSERT_EQ(parser.Parse(false), 0);
    App().OnCmdLineParsed(parser);
}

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
        TempDir home;
        testsupport::EnvVarOverride xdg("XDG_CONFIG_HOME", home.wpath());
        {
            std::unique_ptr<AppConfig> config(AppConfig::CreateDefault());
            config->openLastProjectOnStartup = c.openLast;
            config->lastProject = last;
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
            testsupport::PumpEvents(20);
            ASSERT_NE(frame->GetFileWatcher(), nullptr);
            EXPECT_GT(frame->GetFileWatcher()->GetWatchedPathsCount(), 0);
        }
        frame->Close(true);
        testsupport::PumpEvents(20);
        wxTheApp->ProcessIdle();
    }
    GiveCommandLine("");
}
