// The main window's search services in the real window: the word search of
// one file, creating and opening a file, and the active navigation tool.
#include "MainFrame.h"
#include "helpers/text/Utf8.h"
#include "models/ProjectFile.h"
#include "models/ProjectTemplates.h"
#include "views/panes/FindInProjectPanel.h"
#include "views/panes/FindResultsWindow.h"
#include "support/LogCapture.h"
#include "support/MainWindowFixture.h"
#include "support/TestSupport.h"
#include "views/editor/ScriptEditor.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using testsupport::TempDir;

TEST(SearchServices, ActiveNavigationToolFollowsTheShownPanes)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    // With the panes as the new window shows them, no navigation tool counts as active, which is
    // reported as -1.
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
        // The five panes are hidden first, since one left over from the previous case could win
        // over those this case shows.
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
    // The model is given lines that differ from the file on disk, so the text of a hit tells which
    // of the two was searched.
    model.m_lines.Clear();
    model.m_lines.Add("cached old");
    model.m_lines.Add("");

    using Hits = std::vector<SearchHit>;
    // Without a model the file is read from disk. Hits are numbered from 1 and carry the text of
    // the line without its line feed.
    EXPECT_EQ(frame->FindWordInFile("old", dir.wfile("a.rb"), nullptr, false, false, true),
              (Hits{{1, "old = 1"}, {2, "x = old"}}));
    // With the model the hit is its cached line, not one of the two on disk. The capital OLD finds
    // the lower-case word here because the first flag is set.
    EXPECT_EQ(frame->FindWordInFile("OLD", dir.wfile("a.rb"), &model, true, false, false), (Hits{{1, "cached old"}}));
    EXPECT_TRUE(frame->FindWordInFile("old", dir.wfile("nowhere.rb"), nullptr, false, false, false).empty());
    EXPECT_TRUE(frame->FindWordInFile("old", dir.wfile("a.rb"), &model, false, true, false).empty());
    // An empty word gives no hits, although it could be said to occur on each line.
    EXPECT_TRUE(frame->FindWordInFile("", dir.wfile("a.rb"), nullptr, false, false, false).empty());

    // An open file with unsaved edits is searched in the editor's text,
    // ahead of the model and the disk.
    ScriptEditor* editor = frame->OpenFileInEditor(dir.wfile("a.rb"));
    ASSERT_NE(editor, nullptr);
    editor->SetText("new\nstill old here\n");
    EXPECT_EQ(frame->FindWordInFile("old", dir.wfile("a.rb"), &model, false, false, true),
              (Hits{{2, "still old here"}}));
    // The hit above came from the editor's unsaved text. The file still has its first content, so
    // neither the edit nor the search saved it.
    EXPECT_EQ(testsupport::ReadBytes(dir.file("a.rb")), "old = 1\nx = old\n");
}

TEST(SearchServices, CreateFileAndOpenRefusesWhatItCannotWrite)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    TempDir dir;
    // This is an ordinary file, and the path below treats it as a folder. Creating something
    // beneath it must fail, whatever rights the test runs with.
    testsupport::WriteBytes(dir.file("plain"), "keep\n");
    EXPECT_FALSE(frame->CreateFileAndOpen("", "x"));
    {
        testsupport::LogCapture log; // the failed write is logged
        EXPECT_FALSE(frame->CreateFileAndOpen(dir.wfile("plain/x_spec.rb"), "x"));
        EXPECT_TRUE(log.Text().Contains(dir.wfile("plain"))) << log.Text();
    }
    EXPECT_EQ(testsupport::ReadBytes(dir.file("plain")), "keep\n");
    // Neither refusal may leave an empty editor behind.
    EXPECT_EQ(frame->GetEditorNotebook()->GetPageCount(), 0u);
}

TEST(SearchServices, CreateFileAndOpenSelectsTheNewTestsName)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    TempDir dir;
    // The text has no line feed at its end. The file gets one, as the comparison below shows.
    const wxString text = "require 'spec_helper'\n\ndescribe \"New test\" do\nend";
    ASSERT_TRUE(frame->CreateFileAndOpen(dir.wfile("x_spec.rb"), text));
    EXPECT_EQ(testsupport::ReadBytes(dir.file("x_spec.rb")), ToUtf8(text) + "\n");
    ScriptEditor* editor = frame->FindEditorByFilePath(dir.wfile("x_spec.rb"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(frame->GetCurrentEditor(), editor);
    // The selection covers the name between the quotes and not the quotes, so typing replaces just
    // the name.
    EXPECT_EQ(editor->GetSelectedText(), "New test");

    // Any other name opens with nothing selected.
    ASSERT_TRUE(frame->CreateFileAndOpen(dir.wfile("x_page.rb"), text));
    ScriptEditor* page = frame->FindEditorByFilePath(dir.wfile("x_page.rb"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetSelectedText(), "");
}

// The find pane of the real window over a loaded project: a hit opens its
// file at the line with the text marked, Replace All changes an open file in
// its editor only, and closing the project forgets the results.
TEST(SearchServices, FindPaneInTheRealWindow)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    TempDir dir;
    const wxString tpr = dir.wfile("shop/shop.tpr");
    testsupport::MakeDirs(dir.file("shop"));
    wxString error;
    ASSERT_TRUE(CreateNewProject("Shop", tpr, "Selenium", "RSpec", "http://localhost", 0, false, false, &error))
        << ToUtf8(error);
    std::string text;
    for (int i = 1; i <= 9; ++i)
        text += i == 7 ? "    zorb x\n" : "    # line " + std::to_string(i) + "\n";
    testsupport::MakeDirs(dir.file("shop/spec"));
    testsupport::WriteBytes(dir.file("shop/spec/a_spec.rb"), text);
    frame->OpenProject(tpr);
    ASSERT_NE(frame->GetProject(), nullptr);

    FindInProjectPanel* pane = frame->GetFindPanel();
    pane->StartReplace("zorb");
    // ChangeValue sets the text without sending a text event, so the search starts with DoSearch
    // below and not as a side effect of filling the box.
    pane->GetReplaceBox()->ChangeValue("blip");
    pane->DoSearch();
    FindResultsWindow* results = pane->GetResultsWindow();
    EXPECT_EQ(results->GetSummaryLabel()->GetLabel(), "Found 1 occurrences in 1 files");
    wxTreeCtrl* tree = results->GetTree();
    wxTreeItemIdValue cookie;
    const wxTreeItemId file = tree->GetFirstChild(tree->GetRootItem(), cookie);
    ASSERT_TRUE(file.IsOk());
    EXPECT_EQ(tree->GetItemText(file), "spec/a_spec.rb");
    const wxTreeItemId hit = tree->GetFirstChild(file, cookie);
    ASSERT_TRUE(hit.IsOk());

    wxTreeEvent activate(wxEVT_TREE_ITEM_ACTIVATED, tree, hit);
    tree->GetEventHandler()->ProcessEvent(activate);
    ScriptEditor* editor = frame->FindEditorByFilePath(dir.wfile("shop/spec/a_spec.rb"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(frame->GetCurrentEditor(), editor);
    EXPECT_EQ(editor->GetCurrentLine(), 6);
    // Four spaces put the word at columns 4 to 7, so column 5 lies inside it and must carry the
    // mark.
    EXPECT_NE(editor->IndicatorValueAt(ScriptEditor::INDICATOR_OCCURRENCE, editor->PositionFromLine(6) + 5), 0);

    wxCommandEvent click(wxEVT_BUTTON, results->GetReplaceAllButton()->GetId());
    results->GetReplaceAllButton()->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Replaced 1 occurrences in 1 files");
    EXPECT_EQ(editor->GetLine(6), "    blip x\n");
    // The open file was changed in its editor alone, so the disk still holds the old text and one
    // Undo takes the replacement back.
    EXPECT_EQ(testsupport::ReadBytes(dir.file("shop/spec/a_spec.rb")), text);
    editor->Undo();
    EXPECT_EQ(editor->GetLine(6), "    zorb x\n");

    // Once the project is closed nothing of it can be replaced.
    frame->CloseProject();
    EXPECT_FALSE(tree->GetRootItem().IsOk());
    // The same click is sent again after the results were dropped. It must find nothing to do, and
    // not act on hits of the closed project.
    results->GetReplaceAllButton()->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Replaced 0 occurrences in 0 files");
    EXPECT_EQ(testsupport::ReadBytes(dir.file("shop/spec/a_spec.rb")), text);
}
