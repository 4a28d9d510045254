// Edit and Script menu commands act on the selected editor tab.
#include "MainFrame.h"
#include "support/FileFixtures.h"
#include "support/MainWindowFixture.h"
#include "views/editor/ScriptEditor.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>

TEST(EditorMenuCommands, CommandsActOnTheSelectedEditor)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    const auto send = [&](int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        frame->GetEventHandler()->ProcessEvent(event);
    };
    struct Case {
        int id;
        const char* what;
        int from, to; // selection, or the caret when equal
        const char* after;
    } cases[] = {
        {2138, "Comment/Uncomment Line", 0, 0, "#x_value = 1\nyValue = 2\n"},
        {2139, "Comment Block", 0, 21, "=begin\nx_value = 1\nyValue = 2\n=end\n"},
        {2084, "Change Cases", 1, 1, "X_VALUE = 1\nyValue = 2\n"},
        {2085, "Change Underscore", 14, 14, "x_value = 1\ny_value = 2\n"},
        {2086, "Join Lines", 0, 0, "x_value = 1yValue = 2\n"},
    };
    for (const Case& c : cases)
        send(c.id); // no editor: nothing happens

    testsupport::TempDir dir;
    auto* editor = new ScriptEditor(frame->GetEditorNotebook());
    ASSERT_TRUE(editor->LoadFile(testsupport::WriteFixture(dir, "a.rb", "")));
    frame->GetEditorNotebook()->AddPage(editor, "a.rb", true);
    ASSERT_EQ(frame->GetCurrentEditor(), editor);
    // The Edit commands act only while the editor has the keyboard focus.
    editor->SetFocus();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return wxWindow::FindFocus() == editor; }, 2000));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor->SetText("x_value = 1\nyValue = 2\n");
        editor->SetSelection(c.from, c.to);
        send(c.id);
        // Comment commands land once the rewrite check has read the result.
        testsupport::WaitForRewrites();
        EXPECT_EQ(editor->GetText(), c.after);
    }
}
