// Bookmarks 1 to 5 through the real main window and its editor tabs.
#include "MainFrame.h"
#include "support/FileFixtures.h"
#include "support/MainWindowFixture.h"
#include "views/EditorFixture.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>

using testsupport::MarkerLinesOf;

TEST(Bookmarks, ABookmarkHasOnePlaceAcrossEditorTabs)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    testsupport::TempDir dir;
    ScriptEditor* editors[2];
    wxString paths[2];
    for (int i = 0; i < 2; ++i) {
        paths[i] = testsupport::WriteFixture(dir, i ? "b.rb" : "a.rb", "a = 1\nb = 2\nc = 3\nd = 4\n");
        editors[i] = new ScriptEditor(frame->GetEditorNotebook());
        ASSERT_TRUE(editors[i]->LoadFile(paths[i]));
        frame->GetEditorNotebook()->AddPage(editors[i], i ? "b.rb" : "a.rb", true);
    }
    const int two = ScriptEditor::MARKER_BOOKMARK_FIRST + 1; // bookmark 2

    editors[0]->GotoLine(0);
    editors[0]->ToggleBookmark(1);
    editors[0]->GotoLine(1);
    editors[0]->ToggleBookmark(2);
    EXPECT_EQ(MarkerLinesOf(editors[0], two), std::vector<int>{1});
    ASSERT_EQ(frame->GetBookmarks().count(2), 1u);
    EXPECT_EQ(frame->GetBookmarks().at(2).path, paths[0]);
    EXPECT_EQ(frame->GetBookmarks().at(2).line, 1);
    EXPECT_EQ(editors[0]->GetMarginWidth(ScriptEditor::MARGIN_SYMBOLS), 16);

    // Set in another tab: the marker moves there.
    editors[1]->GotoLine(3);
    editors[1]->ToggleBookmark(2);
    EXPECT_TRUE(MarkerLinesOf(editors[0], two).empty());
    EXPECT_EQ(MarkerLinesOf(editors[1], two), std::vector<int>{3});
    EXPECT_EQ(frame->GetBookmarks().at(2).path, paths[1]);
    EXPECT_EQ(MarkerLinesOf(editors[0], two - 1), std::vector<int>{0}); // bookmark 1 stays

    // Set twice on one line: cleared.
    editors[1]->ToggleBookmark(2);
    EXPECT_TRUE(MarkerLinesOf(editors[1], two).empty());
    EXPECT_EQ(frame->GetBookmarks().count(2), 0u);

    // Only 1 to 5 are bookmarks.
    for (int number : {0, 6, 9}) {
        editors[1]->ToggleBookmark(number);
        EXPECT_EQ(frame->GetBookmarks().size(), 1u) << number;
    }
}
