// The status bar of the real main window with an open script editor.
#include "MainFrame.h"
#include "language/Bundle.h"
#include "helpers/files/FileKinds.h"
#include "support/MainWindowFixture.h"
#include "views/editor/BundleStatusPanel.h"
#include "views/editor/MyStatusBar.h"
#include "views/editor/ScriptEditor.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/stattext.h>

// Opens a Ruby spec in a real window and drives the status bar from both sides: a menu command
// sent to its bundle panel has to restyle the editor, and a refresh has to copy the editor's state
// into the bar's texts. The spec must be the current page first, since the command carries only an
// id and names no editor.
TEST(StatusBarInWindow, ChoosingPythonRestylesTheOpenEditor)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    MyStatusBar* bar = frame->GetMyStatusBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(frame->GetStatusBar(), bar);
    EXPECT_EQ(bar->GetStatusText(0), "Ready");

    auto* editor = new ScriptEditor(frame->GetEditorNotebook());
    frame->GetEditorNotebook()->AddPage(editor, "a_spec.rb", true);
    editor->SetText("describe 'x' do\n  it 'works' do\n  end\nend\n");
    Bundle::GetBundle("RSpec")->ApplyLexer(editor);
    ASSERT_EQ(frame->GetCurrentEditor(), editor);

    const int python = GetLanguageNames().Index("Python");
    // The id is the first menu id plus Python's index in the language names, so both sides must
    // count by the same list.
    wxCommandEvent choose(wxEVT_MENU, BundleStatusPanel::kFirstMenuId + python);
    bar->GetBundlePanel()->ProcessWindowEvent(choose);
    EXPECT_EQ(editor->GetBundle(), Bundle::GetBundle("Python"));
    EXPECT_EQ(editor->GetLexer(), wxSTC_LEX_PYTHON);
    EXPECT_EQ(bar->GetBundlePanel()->GetBundleName(), "Python");

    // The caret position, bundle and read-only state come from the editor.
    editor->GotoPos(editor->PositionFromLine(1) + 4);
    editor->SetReadOnly(true);
    bar->UpdateFromEditor(editor);
    EXPECT_EQ(bar->GetLineColumnText()->GetLabel(), "Line: 2  Col: 5");
    EXPECT_EQ(bar->GetReadOnlyText()->GetLabel(), "READ");
    EXPECT_EQ(editor->GetCaretLineColumn(), std::make_pair(2, 5));
}
