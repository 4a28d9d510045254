// The Refactor menu and Show Autocomplete in the real main window: each
// row sent as a menu event reaches the current editor's entry and opens its
// window; without an editor nothing opens.
#include "MainFrame.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "support/FileFixtures.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"
#include "views/editor/BaseAutoCompleteDialog.h"
#include "views/controls/ImageListBox.h"
#include "views/panes/ProjectPanel.h"
#include "views/editor/ScriptEditor.h"

#include <gtest/gtest.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;

namespace {

// Runs refactoring and completion commands by menu id against one small project and checks what
// they open. OpenShop writes the project to disk, opens it and returns the editor; PutCaret then
// places the caret and Send runs the command. Dialogs are read back from m_dialogs, popups from
// the editor's GetPopup. The positions used in the tests are zero-based lines and columns of this
// text, so an edit here shifts them. The text is also the expected content after a cancelled
// command.
const char* const kCartSpec = "describe \"Cart\" do\n"          // 0
                              "  def open_cart\n"               // 1
                              "    visit \"/cart\"\n"           // 2
                              "  end\n"                         // 3
                              "\n"                              // 4
                              "  it \"adds\" do\n"              // 5
                              "    @items = [\"bob\"]\n"        // 6
                              "    expect(@items.size).to eq(1)\n" // 7
                              "    log\n"                       // 8
                              "  end\n"                         // 9
                              "end\n";

class RefactorRows : public ::testing::Test {
protected:
    MainFrame* frame() const { return m_window.frame(); }
    void Send(int id)
    {
        // ProcessEvent runs the handler before it returns, so a caller can check for a dialog or
        // popup right after Send without pumping events.
        wxCommandEvent event(wxEVT_MENU, id);
        frame()->GetEventHandler()->ProcessEvent(event);
    }
    // A new RSpec project with a page class, a helper and the spec, opened.
    ScriptEditor* OpenShop()
    {
        const std::string root = m_dir.file("shop");
        testsupport::MakeDirs(root);
        EXPECT_TRUE(CreateNewProject("Shop", FromUtf8(root + "/shop.tpr"), "Selenium", "RSpec", "http://127.0.0.1:9/",
                                     1, false, false));
        // These files are written before OpenProject, so they are on disk when the project is
        // read. The picker test relies on that: it requires helperFunctions to be filled as soon
        // as OpenShop returns.
        testsupport::WriteFixture(m_dir, "shop/pages/login_page.rb", "class LoginPage < AbstractPage\nend\n");
        testsupport::WriteFixture(m_dir, "shop/lib/login_helper.rb", "def login(user)\nend\n\ndef logout\nend\n");
        const wxString spec = testsupport::WriteFixture(m_dir, "shop/spec/cart_spec.rb", kCartSpec);
        frame()->GetConfig()->openRecentProjectFilesOnLoadingProject = false;
        frame()->OpenProject(FromUtf8(root + "/shop.tpr"));
        EXPECT_NE(frame()->GetProject(), nullptr);
        frame()->Raise();
        return frame()->OpenFileAtLine(spec, 1);
    }
    void PutCaret(ScriptEditor* editor, int line, int column)
    {
        editor->GotoPos(editor->PositionFromLine(line) + column);
    }
    bool EditorHasFocus(ScriptEditor* editor)
    {
        // The toolkit may report a focus change only after events have been handled, so this polls
        // for up to three seconds instead of looking once.
        return PumpEventsUntil([editor] { return wxWindow::FindFocus() == editor; }, 3000);
    }

    // Members are destroyed in reverse order, so the window is gone before the recorder and the
    // folder that holds its files.
    testsupport::TempDir m_dir;
    testsupport::ModalBoxRecorder m_dialogs{wxID_CANCEL}; // every dialog cancelled unseen
    testsupport::MainWindowFixture m_window;
};

} // namespace

TEST_F(RefactorRows, WithoutAnEditorNothingOpens)
{
    for (int id : {2161, 2163, 2164, 2165, 2166, 2167, 4111, 2140})
        Send(id);
    // Gives a dialog that was deferred to the event loop time to appear before the recorder is
    // checked.
    PumpEvents(100);
    EXPECT_TRUE(m_dialogs.boxes().empty());
}

TEST_F(RefactorRows, EachDialogRowOpensItsDialogOnTheEditor)
{
    ScriptEditor* editor = OpenShop();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(frame()->GetProject()->FindProjectFile(editor->GetFilePath()), nullptr);
    const struct {
        int id;
        // The line and column are zero-based; selected is the length of the selection starting at
        // the caret, with 0 for none.
        int line, column, selected;
        const char* title;
    } cases[] = {
        {2161, 6, 6, 0, "Rename"},             // on @items
        {2165, 6, 4, 5, "Extract Function"},   // "@item" selected
        {2166, 7, 4, 0, "Extract to Page Function"},
        {2164, 1, 6, 0, "Move to Helper"},     // on the function's line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        PutCaret(editor, c.line, c.column);
        if (c.selected)
            editor->SetSelection(editor->GetCurrentPos(), editor->GetCurrentPos() + c.selected);
        // The recorder keeps the boxes of earlier rows, so the check is for exactly one more than
        // before.
        const size_t before = m_dialogs.boxes().size();
        Send(c.id);
        ASSERT_EQ(m_dialogs.boxes().size(), before + 1);
        EXPECT_EQ(m_dialogs.boxes().back().caption, c.title);
        EXPECT_EQ(editor->GetText(), kCartSpec); // cancelled: nothing changed
    }
}

TEST_F(RefactorRows, MoveOpensTheHookMenu)
{
    ScriptEditor* editor = OpenShop();
    ASSERT_NE(editor, nullptr);
    editor->SetFocus();
    PutCaret(editor, 6, 4);
    PumpEvents(100);
    // Send blocks while the menu is open, so the watcher and the delayed Escape must be in place
    // first; otherwise nothing would close the menu.
    testsupport::MenuOpenWatcher menus;
    testsupport::LaterInput close([&] { return menus.Opened(); }, 150, [] {
        wxUIActionSimulator keys;
        keys.Char(WXK_ESCAPE);
    });
    Send(2163); // returns once the menu is closed
    EXPECT_TRUE(menus.Opened());
    EXPECT_TRUE(m_dialogs.boxes().empty());
    EXPECT_EQ(editor->GetText(), kCartSpec);
}

TEST_F(RefactorRows, AutocompleteSnippetsAndIntroducePageObjectShowTheirPickers)
{
    ScriptEditor* editor = OpenShop();
    ASSERT_NE(editor, nullptr);
    // The helper picker needs something to offer; login_helper.rb supplies login and logout.
    ASSERT_FALSE(frame()->GetProject()->helperFunctions.empty());

    // Four spaces plus the three letters give column 7, and both helper names begin with "log".
    PutCaret(editor, 8, 7); // after "log"
    Send(4111);
    BaseAutoCompleteDialog* helpers = editor->GetPopup(ScriptEditor::PopupKind::HelperMethod);
    ASSERT_NE(helpers, nullptr);
    EXPECT_TRUE(helpers->IsShown());
    editor->clear_popup_windows_if_any();

    // Insert snippets: the framework's snippets below the caret.
    Send(2140);
    BaseAutoCompleteDialog* snippets = editor->GetPopup(ScriptEditor::PopupKind::Snippet);
    ASSERT_NE(snippets, nullptr);
    EXPECT_TRUE(snippets->IsShown());
    EXPECT_GT(snippets->GetList()->GetCount(), 0u);
    editor->clear_popup_windows_if_any();

    // The picker opens and the keyboard stays with the editor.
    frame()->GetProjectPanel()->GetTree()->SetFocus();
    PutCaret(editor, 8, 4);
    Send(2167);
    BaseAutoCompleteDialog* pages = editor->GetPopup(ScriptEditor::PopupKind::PageClass);
    ASSERT_NE(pages, nullptr);
    EXPECT_TRUE(pages->IsShown());
    // The tree was given the focus before the command, so finding it on the editor shows that it
    // was moved there.
    EXPECT_TRUE(EditorHasFocus(editor));
    editor->clear_popup_windows_if_any();
    EXPECT_EQ(editor->GetText(), kCartSpec);
    EXPECT_TRUE(m_dialogs.boxes().empty());
}

TEST_F(RefactorRows, IntroducePageObjectWithoutAProjectOnlyMovesTheFocus)
{
    const wxString path = testsupport::WriteFixture(m_dir, "loose_spec.rb", "  Login\n");
    ScriptEditor* editor = frame()->OpenFileAtLine(path, 1);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(frame()->GetProject(), nullptr);
    frame()->Raise();
    frame()->GetProjectPanel()->GetTree()->SetFocus();
    PumpEvents(50);
    editor->GotoPos(editor->GetLineEndPosition(0));
    Send(2167);
    EXPECT_EQ(editor->GetPopup(ScriptEditor::PopupKind::PageClass), nullptr);
    EXPECT_TRUE(EditorHasFocus(editor));
    EXPECT_EQ(editor->GetText(), "  Login\n");
    // An empty undo history also rules out text that was inserted and then taken out again, which
    // the comparison above would miss.
    EXPECT_FALSE(editor->CanUndo());
}
