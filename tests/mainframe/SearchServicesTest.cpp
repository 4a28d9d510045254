// The main window's search services in the real window: the word search of
// one file, creating and opening a file, and the active navigation tool.
#include "MainFrame.h"
#include "models/ProjectFile.h"
#include "support/LogCapture.h"
#include "support/MainWindowFixture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::TempDir;

TEST(SearchServices, ActiveNavigationToolFollowsTheShownPanes)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    EXPECT_EQ(frame->GetActiveNavToolId(), -1);
    struct Case { std::vector<const char*> shown; int id; } cases[] = {
        {{"project_pane", "find_pane"}, 3041},
        {{"find_pane", "todo_pane"}, 3043},
        {{"requirement_pane", "source_control_pane"}, 3042},
        {{"requirement_pane"}, 3045},
        {{"todo_pane"}, 3044},
    };
    const char* const navPanes[] = {"project_pane", "find_pane", "todo_pane", "source_control_pane", "requirement_pane"};
    for (const auto& c : cases) {
        for (const char* pane : navPanes)
            frame->ShowPane(pane, false);
        for (const char* pane : c.shown)
            frame->ShowPane(pane, true);
        EXPECT_EQ(frame->GetActiveNavToolId(), c.id) << c.shown[0];
    }
}

TEST(SearchServices, FindWordInFileTakesModelOrDiskLines)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    TempDir dir;
    testsupport::WriteBytes(dir.file("a.rb"), "old = 1\nx = old\n");
    ProjectFile model(dir.wfile("a.rb"));
    model.m_lines.Clear();
    model.m_lines.Add("cached old");
    model.m_lines.Add("");

    using Hits = std::vector<SearchHit>;
    EXPECT_EQ(frame->FindWordInFile("old", dir.wfile("a.rb"), nullptr, false, false, true),
              (Hits{{1, "old = 1"}, {2, "x = old"}}));
    EXPECT_EQ(frame->FindWordInFile("OLD", dir.wfile("a.rb"), &model, true, false, false), (Hits{{1, "cached old"}}));
    EXPECT_TRUE(frame->FindWordInFile("old", dir.wfile("nowhere.rb"), nullptr, false, false, false).empty());
    EXPECT_TRUE(frame->FindWordInFile("old", dir.wfile("a.rb"), &model, false, true, false).empty());
    EXPECT_TRUE(frame->FindWordInFile("", dir.wfile("a.rb"), nullptr, false, false, false).empty());
}

TEST(SearchServices, CreateFileAndOpenRefusesWhatItCannotWrite)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    TempDir dir;
    testsupport::WriteBytes(dir.file("plain"), "keep\n");
    EXPECT_FALSE(frame->CreateFileAndOpen("", "x"));
    {
        testsupport::LogCapture log; // the failed write is logged
        EXPECT_FALSE(frame->CreateFileAndOpen(dir.wfile("plain/x_spec.rb"), "x"));
        EXPECT_TRUE(log.Text().Contains(dir.wfile("plain"))) << log.Text();
    }
    EXPECT_EQ(testsupport::ReadBytes(dir.file("plain")), "keep\n");
    EXPECT_TRUE(frame->CreateFileAndOpen(dir.wfile("new_spec.rb"), "describe 'x' do\nend"));
    EXPECT_EQ(testsupport::ReadBytes(dir.file("new_spec.rb")), "describe 'x' do\nend\n");
}
