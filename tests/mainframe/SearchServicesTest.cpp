// The main window's search services in the real window: the word search of
// one file, creating and opening a file, and the active navigation tool.
#include "MainFrame.h"
#include "helpers/Utf8.h"
#include "models/ProjectFile.h"
#include "support/LogCapture.h"
#include "support/MainWindowFixture.h"
#include "support/TestSupport.h"
#include "views/ScriptEditor.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>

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

    // An open file with unsaved edits is searched in the editor's text,
    // ahead of the model and the disk.
    ScriptEditor* editor = frame->OpenFileInEditor(dir.wfile("a.rb"));
    ASSERT_NE(editor, nullptr);
    editor->SetText("new\nstill old here\n");
    EXPECT_EQ(frame->FindWordInFile("old", dir.wfile("a.rb"), &model, false, false, true),
              (Hits{{2, "still old here"}}));
    EXPECT_EQ(testsupport::ReadBytes(dir.file("a.rb")), "old = 1\nx = old\n");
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
    EXPECT_EQ(frame->GetEditorNotebook()->GetPageCount(), 0u);
}

TEST(SearchServices, CreateFileAndOpenSelectsTheNewTestsName)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    TempDir dir;
    const wxString text = "require 'spec_helper'\n\ndescribe \"New test\" do\nend";
    ASSERT_TRUE(frame->CreateFileAndOpen(dir.wfile("x_spec.rb"), text));
    EXPECT_EQ(testsupport::ReadBytes(dir.file("x_spec.rb")), ToUtf8(text) + "\n");
    ScriptEditor* editor = frame->FindEditorByFilePath(dir.wfile("x_spec.rb"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(frame->GetCurrentEditor(), editor);
    EXPECT_EQ(editor->GetSelectedText(), "New test");

    // Any other name opens with nothing selected.
    ASSERT_TRUE(frame->CreateFileAndOpen(dir.wfile("x_page.rb"), text));
    ScriptEditor* page = frame->FindEditorByFilePath(dir.wfile("x_page.rb"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetSelectedText(), "");
}
