#include "MainFrame.h"
#include "SolvantaApp.h"
#include "helpers/AppInfo.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <cstdlib>

TEST(AppStart, OnInitOpensMainWindowWithAppNameTitle)
{
    unsetenv("SOLVANTA_MODE");
    SolvantaApp& app = *static_cast<SolvantaApp*>(wxApp::GetInstance());
    ASSERT_TRUE(app.OnInit());
    MainFrame* frame = app.GetMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(wxTheApp->GetTopWindow(), frame);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->GetTitle(), "Solvanta");
    EXPECT_EQ(frame->GetName(), "frame");
    ASSERT_NE(frame->GetStatusBar(), nullptr);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Ready");
    EXPECT_EQ(frame->GetSize(), wxSize(1152, 768));
    wxYield();
    frame->Close(true);
    wxYield();
    wxTheApp->ProcessIdle();
    EXPECT_TRUE(wxTopLevelWindows.empty());
}

TEST(AppStart, AppNameFollowsSolvantaMode)
{
    struct Case { const char* mode; const char* title; } cases[] = {
        {"DEV", "Brenmoor"}, {"dev", "Solvanta"}, {"DEV ", "Solvanta"}, {"", "Solvanta"},
    };
    for (const auto& c : cases) {
        setenv("SOLVANTA_MODE", c.mode, 1);
        MainFrame* frame = new MainFrame(GetAppName());
        EXPECT_EQ(frame->GetTitle(), c.title) << c.mode;
        frame->Destroy();
    }
    unsetenv("SOLVANTA_MODE");
    wxTheApp->ProcessIdle();
}
