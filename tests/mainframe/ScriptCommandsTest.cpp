// The Script menu's comment commands act on the selected editor tab.
#include "MainFrame.h"
#include "support/FileFixtures.h"
#include "support/MainWindowFixture.h"
#include "views/ScriptEditor.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>

// Each command is sent as a menu event straight to the frame, so no menu is opened. The tab is
// added to the notebook by hand and selected, which makes it the current editor.
TEST(ScriptCommands, CommentCommandsActOnTheSelectedEditor)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    const auto send = [&](int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        frame->GetEventHandler()->ProcessEvent(event);
    };
    send(2138); // no editor: nothing happens
    send(2139);

    testsupport::TempDir dir;
    auto* editor = new ScriptEditor(frame->GetEditorNotebook());
    ASSERT_TRUE(editor->LoadFile(testsupport::WriteFixture(dir, "a.rb", "x = 1\ny = 2\n")));
    frame->GetEditorNotebook()->AddPage(editor, "a.rb", true);
    ASSERT_EQ(frame->GetCurrentEditor(), editor);

    send(2138); // Comment/Uncomment Line
    EXPECT_EQ(editor->GetText(), "#x = 1\ny = 2\n");
    // From 0 to the end of line index 1 covers both lines, so the markers enclose the "#" added
    // before.
    editor->SetSelection(0, editor->GetLineEndPosition(1));
    send(2139); // Comment Block
    EXPECT_EQ(editor->GetText(), "=begin\n#x = 1\ny = 2\n=end\n");
}
