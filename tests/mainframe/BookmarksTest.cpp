// Bookmarks 1 to 5 through the real main window and its editor tabs.
#include "MainFrame.h"
#include "support/FileFixtures.h"
#include "support/MainWindowFixture.h"
#include "views/editor/EditorFixture.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/filefn.h>
#include <wx/uiaction.h>

using testsupport::MarkerLinesOf;

// Drives numbered bookmarks through a real main window and checks the two places that hold them:
// the frame's map from number to path and 0-based line, and the markers in the editor tabs.
// Toggling in an editor has to update both, while the later tests put a bookmark straight into the
// frame and then ask for it by key, by menu command or by lookup. Each test builds its own window,
// so it starts without bookmarks.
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
    // Bookmark n uses marker MARKER_BOOKMARK_FIRST + n - 1, so two - 1 further down is the marker
    // of bookmark 1.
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
        // Bookmark 1 in a.rb is the one entry left, so a number that was accepted here would make
        // the size 2.
        editors[1]->ToggleBookmark(number);
        EXPECT_EQ(frame->GetBookmarks().size(), 1u) << number;
    }
}

namespace {

std::vector<ScriptEditor*> OpenEditors(MainFrame* frame)
{
    std::vector<ScriptEditor*> editors;
    // Pages that are not script editors are skipped, so an empty result does not mean an empty
    // notebook.
    for (size_t i = 0; i < frame->GetEditorNotebook()->GetPageCount(); ++i)
        if (auto* editor = dynamic_cast<ScriptEditor*>(frame->GetEditorNotebook()->GetPage(i)))
            editors.push_back(editor);
    return editors;
}

} // namespace

TEST(Bookmarks, CtrlFourOpensTheClosedFileAtItsBookmark)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    testsupport::TempDir dir;
    const wxString path = testsupport::WriteFixture(dir, "c.rb", "a = 1\nb = 2\nc = 3\nd = 4\n");
    // The editor's 0-based line 2, the file's third line.
    ASSERT_TRUE(frame->ToggleBookmark(4, SourceLocation(path, 2)));
    // A simulated key goes to the window with the keyboard focus, so the frame gets time to take
    // it before the key is sent.
    frame->Raise();
    frame->GetEditorNotebook()->SetFocus();
    testsupport::PumpEvents(100);

    testing::internal::CaptureStdout();
    wxUIActionSimulator keys;
    keys.Char('4', wxMOD_CONTROL);
    // The key comes back through the event loop, so events are pumped until a tab appears or 5
    // seconds pass. The capture ends before the first ASSERT, whose early return would leave
    // stdout redirected.
    const bool opened = testsupport::PumpEventsUntil([&] { return !OpenEditors(frame).empty(); }, 5000);
    const std::string printed = testing::internal::GetCapturedStdout();

    ASSERT_TRUE(opened);
    ScriptEditor* editor = frame->GetCurrentEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetFilePath(), path);
    EXPECT_EQ(editor->GetCurrentLine(), 2);
    EXPECT_NE(printed.find("Go to bookmark: 4\n"), std::string::npos) << printed;
}

TEST(Bookmarks, ANumberWithNowhereToGoOpensNothing)
{
    const struct {
        const char* name;
        bool set;
        bool deleteFile;
    } cases[] = {
        {"unset", false, false},
        {"deleted file", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::MainWindowFixture window;
        MainFrame* frame = window.frame();
        testsupport::TempDir dir;
        const wxString path = testsupport::WriteFixture(dir, "gone.rb", "a = 1\n");
        if (c.set)
            frame->ToggleBookmark(3, SourceLocation(path, 0));
        if (c.deleteFile)
            ASSERT_TRUE(wxRemoveFile(path));

        testing::internal::CaptureStdout();
        wxCommandEvent command(wxEVT_MENU, 6003);
        EXPECT_NO_THROW(frame->ProcessWindowEvent(command));
        testsupport::PumpEvents(50);
        const std::string printed = testing::internal::GetCapturedStdout();

        EXPECT_EQ(printed, "Go to bookmark: 3\n");
        EXPECT_TRUE(OpenEditors(frame).empty());
        // A bookmark whose file is gone stays in the map; failing to open it does not clear it.
        EXPECT_EQ(frame->GetBookmarks().size(), c.set ? 1u : 0u);
    }
}

TEST(Bookmarks, GetBookmarkOfAnUnsetNumberIsNowhereAndAddsNothing)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    frame->ToggleBookmark(1, SourceLocation("/tmp/x.rb", 7));

    const SourceLocation none = frame->GetBookmark(2);
    EXPECT_TRUE(none.path.empty());
    EXPECT_EQ(none.line, -1);
    EXPECT_TRUE(none.text.empty());
    // Looking up number 2 must not insert an empty entry, as operator[] on a map would.
    EXPECT_EQ(frame->GetBookmarks().size(), 1u);

    const SourceLocation one = frame->GetBookmark(1);
    EXPECT_EQ(one.path, "/tmp/x.rb");
    EXPECT_EQ(one.line, 7);
}
