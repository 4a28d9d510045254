// Search commands, the find and replace dialog, Go to Test Case and message
// boxes driven in the real main window over a real project on disk: what the
// user asked is what changes, and what the window reports is true.
#include "MainFrame.h"

#include "helpers/text/Utf8.h"
#include "helpers/ui/MessageBoxes.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "settings/AppConfig.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/NativeBox.h"
#include "support/UiDriver.h"
#include "views/dialogs/GotoDialogs.h"
#include "views/editor/ScriptEditor.h"
#include "views/panes/FindInProjectPanel.h"
#include "views/panes/FindResultsWindow.h"
#include "views/panes/ProjectPanel.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/fdrepdlg.h>
#include <wx/srchctrl.h>
#include <wx/statusbr.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>
#include <wx/radiobut.h>
#include <wx/xrc/xmlres.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <iostream>

using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;
using testsupport::TempDir;

namespace {

// These must equal the command ids the main window handles; nothing ties them together at compile
// time. A wrong id reaches the wrong handler or none, and the test fails later, for example on a
// null find dialog.
constexpr int kFindId = 2041;
constexpr int kFindNextId = 2045;
constexpr int kFindPreviousId = 2046;
constexpr int kReplaceId = 2042;
constexpr int kReplaceInProjectId = 2044;

// Gives each test its own folder, project file and main window. A test writes the files the
// project should find on loading, calls Open(), then acts through Command() and Click() and checks
// the file on disk, the editor or the status bar. Edit() comes after Open(), since it needs the
// loaded project.
class AsAsked : public ::testing::Test {
protected:
    AsAsked()
    {
        testsupport::MakeDirs(m_dir.file("shop"));
        wxString error;
        // The result is kept for later, because a constructor cannot use ASSERT macros; Open()
        // checks it.
        m_ok = CreateNewProject("Shop", tpr(), "Selenium", "RSpec", "http://localhost/", 1, false, false, &error);
    }

    wxString tpr() const { return m_dir.wfile("shop/shop.tpr"); }
    std::string file(const std::string& name) const { return m_dir.file("shop/" + name); }
    MainFrame* frame() const { return m_window.frame(); }

    void Open()
    {
        ASSERT_TRUE(m_ok);
        // Set before OpenProject, which is when it counts: with recent files reopened, there could
        // be tabs the test did not ask for.
        frame()->GetConfig()->openRecentProjectFilesOnLoadingProject = false;
        // A running loop, as in the program: the watcher hooks into it.
        if (!wxEventLoopBase::GetActive()) {
            // The loop is made active for the rest of the test but is not run here; it must be
            // active before OpenProject. A loop that is already active is left in charge.
            m_loop = std::make_unique<wxGUIEventLoop>();
            m_activator = std::make_unique<wxEventLoopActivator>(m_loop.get());
        }
        frame()->OpenProject(tpr());
        ASSERT_NE(frame()->GetProject(), nullptr);
        PumpEvents(200);
    }

    void Command(int id)
    {
        // The event is handled before ProcessWindowEvent returns. If the command shows a modal
        // dialog, the call does not return until that is closed, so whatever is to answer the
        // dialog has to be set up beforehand.
        wxCommandEvent event(wxEVT_MENU, id);
        frame()->ProcessWindowEvent(event);
        PumpEvents(100);
    }

    static void Click(wxWindow* button)
    {
        // Sends the button's event without a mouse. Command events travel up to the parents, so a
        // handler bound on the dialog can get it too, and the event object tells such a handler
        // which button it was. Whether the button is enabled plays no part.
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
        PumpEvents(100);
    }

    wxString Status() const { return frame()->GetStatusBar()->GetStatusText(0); }

    ScriptEditor* Edit(const std::string& name, const std::string& text)
    {
        testsupport::WriteBytes(file(name), text);
        ScriptEditor* editor = frame()->OpenFileInEditor(wxString::FromUTF8(file(name)));
        // The project learns of the new file as the watcher tells it.
        frame()->GetProject()->FollowFileOnDisk(wxString::FromUTF8(file(name)));
        PumpEvents(100);
        return editor;
    }

    // The dialog's text boxes in their order (find, then replace).
    static std::vector<wxTextCtrl*> DialogBoxes(wxWindow* dialog)
    {
        std::vector<wxTextCtrl*> boxes;
        // A std::function because the lambda calls itself, which a plain auto lambda cannot do by
        // name. It goes depth first, so boxes inside nested panels keep their place: find at index
        // 0, replace at 1.
        std::function<void(wxWindow*)> walk = [&](wxWindow* w) {
            for (wxWindow* child : w->GetChildren()) {
                if (auto* text = dynamic_cast<wxTextCtrl*>(child))
                    boxes.push_back(text);
                walk(child);
            }
        };
        walk(dialog);
        return boxes;
    }

    // The Replace in Project pane: search typed and searched, then the
    // replacement typed, as a user does; Replace All clicked.
    void ReplaceInProject(const wxString& search, const wxString& replacement, bool ignoreCase)
    {
        Command(kReplaceInProjectId);
        FindInProjectPanel* pane = frame()->GetFindPanel();
        // Index 1 ignores case, index 0 respects it.
        pane->GetCaseChoice()->SetSelection(ignoreCase ? 1 : 0);
        pane->GetSearchBox()->SetValue(search);
        Click(pane->GetRefreshButton());
        // Typed after the search has run, so the results were built without it, and Replace All
        // has to take the text as it is at the click. The pump lets the pane handle the change
        // first.
        pane->GetReplaceBox()->SetValue(replacement);
        PumpEvents(50);
        Click(pane->GetResultsWindow()->GetReplaceAllButton());
    }

    // Order matters here: members are destroyed from the last to the first, so the activator goes
    // before its loop, then the window, and the folder after the window that works on it.
    TempDir m_dir;
    testsupport::MainWindowFixture m_window;
    bool m_ok = false;
    std::unique_ptr<wxGUIEventLoop> m_loop;
    std::unique_ptr<wxEventLoopActivator> m_activator;
};

// ---- Replace in Project ----

TEST_F(AsAsked, ReplaceInProjectUsesTheReplacementTypedAfterTheSearch)
{
    testsupport::WriteBytes(file("spec/a_spec.rb"), "describe 'a' do\n  it 'greets alpha' do\n  end\nend\n");
    Open();
    testsupport::ModalWatcher boxes(true);
    ReplaceInProject("alpha", "beta", false);
    EXPECT_EQ(testsupport::ReadBytes(file("spec/a_spec.rb")),
              "describe 'a' do\n  it 'greets beta' do\n  end\nend\n");
}

TEST_F(AsAsked, ReplaceInProjectCountsEveryOccurrence)
{
    // Three matches on one line: counting lines or files would give 1 where 3 is expected, both in
    // the search summary and in the status bar.
    testsupport::WriteBytes(file("spec/a_spec.rb"), "x = 'alpha alpha alpha'\n");
    Open();
    testsupport::ModalWatcher boxes(true);
    Command(kReplaceInProjectId);
    FindInProjectPanel* pane = frame()->GetFindPanel();
    pane->GetCaseChoice()->SetSelection(0);
    pane->GetSearchBox()->SetValue("alpha");
    pane->GetReplaceBox()->SetValue("beta");
    Click(pane->GetRefreshButton());
    const wxString summary = pane->GetResultsWindow()->GetSummaryLabel()->GetLabel();
    Click(pane->GetResultsWindow()->GetReplaceAllButton());
    EXPECT_EQ(testsupport::ReadBytes(file("spec/a_spec.rb")), "x = 'beta beta beta'\n");
    EXPECT_TRUE(summary.StartsWith("Found 3 occurrences")) << summary << " / " << Status();
    EXPECT_TRUE(Status().StartsWith("Replaced 3 occurrences")) << Status();
}

TEST_F(AsAsked, ReplaceInProjectIgnoringCaseReplacesWhatItFound)
{
    testsupport::WriteBytes(file("spec/a_spec.rb"), "x = 'Alpha'\n");
    Open();
    testsupport::ModalWatcher boxes(true);
    // The replacement goes in as typed; the capital of Alpha is not carried over to beta.
    ReplaceInProject("alpha", "beta", true);
    // What the search found ignoring case is what is replaced.
    EXPECT_EQ(testsupport::ReadBytes(file("spec/a_spec.rb")), "x = 'beta'\n");
    EXPECT_TRUE(Status().StartsWith("Replaced 1 occurrences")) << Status();
}

TEST_F(AsAsked, ReplaceInProjectInAnOpenTabIsOneUndoStep)
{
    Open();
    ScriptEditor* editor = Edit("spec/u_spec.rb", "a = 'alpha'\nb = 'alpha'\nc = 1\n");
    ASSERT_NE(editor, nullptr);
    testsupport::ModalWatcher boxes(true);
    Command(kReplaceInProjectId);
    FindInProjectPanel* pane = frame()->GetFindPanel();
    pane->GetCaseChoice()->SetSelection(0);
    pane->GetSearchBox()->SetValue("alpha");
    pane->GetReplaceBox()->SetValue("beta");
    Click(pane->GetRefreshButton());
    Click(pane->GetResultsWindow()->GetReplaceAllButton());
    EXPECT_EQ(editor->GetText(), "a = 'beta'\nb = 'beta'\nc = 1\n");
    // The tab holds the change, unsaved; the file is as it was.
    EXPECT_EQ(testsupport::ReadBytes(file("spec/u_spec.rb")), "a = 'alpha'\nb = 'alpha'\nc = 1\n");
    // One Undo has to bring both lines back; with a step for each match, one beta would remain.
    editor->Undo();
    EXPECT_EQ(editor->GetText(), "a = 'alpha'\nb = 'alpha'\nc = 1\n");
}

// ---- The editor's find and replace dialog ----

TEST_F(AsAsked, ReplaceButtonNeverReplacesASelectionThatIsNoMatch)
{
    Open();
    ScriptEditor* editor = Edit("spec/b_spec.rb", "one two one\n");
    ASSERT_NE(editor, nullptr);
    editor->SetSelection(4, 7); // "two"
    Command(kReplaceId);
    wxFindReplaceDialog* dialog = editor->GetFindDialog();
    ASSERT_NE(dialog, nullptr);
    std::vector<wxTextCtrl*> boxes = DialogBoxes(dialog);
    ASSERT_GE(boxes.size(), 2u);
    boxes[0]->SetValue("one"); // the user types another find text
    boxes[1]->SetValue("X");
    wxWindow* replace = dialog->FindWindow(wxID_REPLACE);
    ASSERT_NE(replace, nullptr);
    // The selection is still "two", from 4 to 7, while the find text is now "one": Replace has to
    // compare them before it changes the selection.
    Click(replace);
    // "two" was not asked for: it stays; at most an "one" became X.
    EXPECT_NE(editor->GetText().Find("two"), wxNOT_FOUND) << editor->GetText();
    // Destroy() of a dialog takes effect in later event handling; the pump gives it time, so the
    // dialog can go before the fixture closes the window.
    dialog->Destroy();
    PumpEvents(50);
}

TEST_F(AsAsked, FindNextInTheDialogNeverSaysNotFoundOfTextThatIsThere)
{
    Open();
    ScriptEditor* editor = Edit("spec/c_spec.rb", "needle\nhay\nhay\n");
    ASSERT_NE(editor, nullptr);
    editor->GotoPos(editor->GetLength()); // caret after the only match
    Command(kFindId);
    wxFindReplaceDialog* dialog = editor->GetFindDialog();
    ASSERT_NE(dialog, nullptr);
    std::vector<wxTextCtrl*> boxes = DialogBoxes(dialog);
    ASSERT_GE(boxes.size(), 1u);
    boxes[0]->SetValue("needle");
    wxWindow* find = dialog->FindWindow(wxID_FIND);
    ASSERT_NE(find, nullptr);
    Click(find);
    const bool selected = editor->GetSelectedText() == "needle";
    // Two outcomes pass: the search wraps and selects needle, or it stops without claiming that
    // the text is not there. Searching on from the caret meets nothing by itself.
    EXPECT_TRUE(selected || !Status().Contains("not found")) << Status();
    dialog->Destroy();
    PumpEvents(50);
}

TEST_F(AsAsked, FindNextAndPreviousWalkTheMatchesAndWrap)
{
    Open();
    ScriptEditor* editor = Edit("spec/d_spec.rb", "ab x ab y ab\n");
    ASSERT_NE(editor, nullptr);
    // The selection becomes the find text of the dialog. The dialog is then closed, so the steps
    // also show that Find Next and Find Previous work on the remembered text without it.
    editor->SetSelection(0, 2);
    Command(kFindId);
    wxFindReplaceDialog* dialog = editor->GetFindDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->Destroy();
    PumpEvents(50);
    // The matches start at 0, 5 and 10. From the selection at 0, next goes to 5 and 10 and wraps
    // to 0; previous then wraps back to 10 and goes to 5. Each step starts from the selection the
    // one before left.
    struct Step {
        int command;
        int start;
    } steps[] = {{kFindNextId, 5}, {kFindNextId, 10}, {kFindNextId, 0}, {kFindPreviousId, 10}, {kFindPreviousId, 5}};
    for (const Step& step : steps) {
        Command(step.command);
        EXPECT_EQ(editor->GetSelectionStart(), step.start) << step.command;
        EXPECT_EQ(editor->GetSelectionEnd(), step.start + 2) << step.command;
    }
}

TEST_F(AsAsked, ReplaceAllIsOneUndoStepAndItsMessagesAreTrue)
{
    Open();
    ScriptEditor* editor = Edit("spec/e_spec.rb", "foo bar foo\nfoo\n");
    ASSERT_NE(editor, nullptr);
    // With the caret at the end, a Replace All that went from the caret to the end would find
    // nothing; the three matches lie before it.
    editor->GotoPos(editor->GetLength());
    Command(kReplaceId);
    wxFindReplaceDialog* dialog = editor->GetFindDialog();
    ASSERT_NE(dialog, nullptr);
    std::vector<wxTextCtrl*> boxes = DialogBoxes(dialog);
    ASSERT_GE(boxes.size(), 2u);
    boxes[0]->SetValue("foo");
    boxes[1]->SetValue("qux");
    testsupport::ModalWatcher watcher(true);
    wxWindow* all = dialog->FindWindow(wxID_REPLACE_ALL);
    ASSERT_NE(all, nullptr);
    Click(all);
    EXPECT_EQ(editor->GetText(), "qux bar qux\nqux\n");
    EXPECT_EQ(watcher.LastMessage(), "Replaced 3 instances of 'foo'");
    // The status bar names the text searched for, as it was typed.
    EXPECT_EQ(Status(), "Replaced 3 instances of 'foo'");
    editor->Undo();
    EXPECT_EQ(editor->GetText(), "foo bar foo\nfoo\n");
    dialog->Destroy();
    PumpEvents(50);
}

TEST_F(AsAsked, ReplaceAllMessageFitsTheScreenWhateverTheFindText)
{
    Open();
    ScriptEditor* editor = Edit("spec/t_spec.rb", "nothing to see\n");
    ASSERT_NE(editor, nullptr);
    const wxRect screen = wxDisplay(0u).GetGeometry();
    auto repeat = [](const wxString& piece, int n) {
        wxString out;
        for (int i = 0; i < n; ++i)
            out += piece;
        return out;
    };
    // The text is selected, Replace opened (its find text is the selection)
    // and Replace All pressed, as a user does.
    struct Case {
        const char* what;
        wxString text;
    } cases[] = {
        {"indentation of sixty tabs", wxString('\t', 60) + "x"},
        {"ninety lines of an old Mac file", repeat("a\r", 90)},
        {"a plain long word", wxString('q', 3000)},
    };
    for (const Case& c : cases) {
        editor->SetText(c.text);
        editor->SelectAll();
        Command(kReplaceId);
        wxFindReplaceDialog* dialog = editor->GetFindDialog();
        ASSERT_NE(dialog, nullptr);
        std::vector<wxTextCtrl*> boxes = DialogBoxes(dialog);
        ASSERT_GE(boxes.size(), 2u);
        // Box 0 is left alone, so the selected text with its tabs or carriage returns is searched
        // for as it is.
        boxes[1]->SetValue("y");
        // With false the box stays up for the callback below to measure and answer; the tests that
        // pass true leave message boxes to the watcher.
        testsupport::ModalWatcher watcher(false);
        wxSize size(-1, -1);
        // Set up before the click, since Replace All shows a modal box and Click() does not return
        // until the callback has answered it.
        testsupport::LaterInput later(
            400,
            [&] {
                testsupport::NativeBox box(watcher.Current());
                size = wxSize(box.Width(), box.Height());
                box.AnswerOk();
            },
            &watcher);
        Click(dialog->FindWindow(wxID_REPLACE_ALL));
        PumpEventsUntil([&] { return later.Done(); }, 3000);
        // This check carries the two size checks below: if the callback did not run, size would
        // still be -1 by -1 and pass them.
        EXPECT_TRUE(later.Done()) << c.what;
        std::cout << c.what << ": searched " << editor->GetFindData()->GetFindString().length() << " chars, box "
                  << size.x << "x" << size.y << ", text now " << editor->GetText().length() << " chars" << std::endl;
        EXPECT_EQ(editor->GetText(), "y") << c.what;
        EXPECT_LE(size.x, screen.width) << c.what << " " << size.x << "x" << size.y;
        EXPECT_LE(size.y, screen.height) << c.what << " " << size.x << "x" << size.y;
        dialog->Destroy();
        PumpEvents(50);
    }
}

// ---- Go to Test Case ----

std::vector<wxString> TestRows(MainFrame* frame)
{
    // Builds the dialog anew, without showing it, and takes its rows. A new one is needed at each
    // call, because callers poll until a change to the project shows up in the list.
    GotoTestDialog dialog(frame, frame->GetProject());
    std::vector<wxString> rows;
    for (const SelectorItem& item : dialog.GetItems())
        rows.push_back(item.text);
    return rows;
}

bool AnyRowHas(const std::vector<wxString>& rows, const wxString& text)
{
    for (const wxString& row : rows)
        if (row.Contains(text))
            return true;
    return false;
}

TEST_F(AsAsked, GotoTestCaseFollowsSavesDeletesAndOutsideRenames)
{
    testsupport::WriteBytes(file("spec/f_spec.rb"), "describe 'f' do\n  it 'logs in' do\n  end\nend\n");
    testsupport::WriteBytes(file("spec/g_spec.rb"), "describe 'g' do\n  it 'pays cash' do\n  end\nend\n");
    Open();
    // Polls for up to five seconds, pumping events meanwhile, as the list may lag behind the
    // project. The old names must be seen first; otherwise their absence later would prove
    // nothing.
    ASSERT_TRUE(PumpEventsUntil([&] { return AnyRowHas(TestRows(frame()), "logs in"); }, 5000));
    ASSERT_TRUE(AnyRowHas(TestRows(frame()), "pays cash"));

    // Edited and saved in the window.
    ScriptEditor* editor = frame()->OpenFileInEditor(wxString::FromUTF8(file("spec/f_spec.rb")));
    ASSERT_NE(editor, nullptr);
    editor->SetText("describe 'f' do\n  it 'signs up' do\n  end\nend\n");
    ASSERT_TRUE(editor->SaveFile());
    EXPECT_TRUE(PumpEventsUntil([&] { return AnyRowHas(TestRows(frame()), "signs up"); }, 5000));
    // Checked without waiting once the new name is there: both must change in one go, so a list
    // with old and new tests side by side fails.
    EXPECT_FALSE(AnyRowHas(TestRows(frame()), "logs in"));

    // Renamed outside: its tests stay listed under the new file.
    ASSERT_EQ(std::rename(file("spec/g_spec.rb").c_str(), file("spec/h_spec.rb").c_str()), 0);
    EXPECT_TRUE(PumpEventsUntil(
        [&] {
            GotoTestDialog dialog(frame(), frame()->GetProject());
            // The first row with the test's name decides, so a row still pointing to g_spec.rb
            // keeps the wait going even if one for h_spec.rb follows.
            for (const SelectorItem& item : dialog.GetItems())
                if (item.text.Contains("pays cash"))
                    return item.value.Contains("h_spec.rb");
            return false;
        },
        8000));

    // Deleted outside: its tests leave the list.
    ASSERT_EQ(std::remove(file("spec/h_spec.rb").c_str()), 0);
    EXPECT_TRUE(PumpEventsUntil([&] { return !AnyRowHas(TestRows(frame()), "pays cash"); }, 8000));
}

// The row of a test, by its name: its value (path and line), or empty.
wxString RowValue(MainFrame* frame, const wxString& name)
{
    // The empty result stands for a test that is not listed; with several matches the first row
    // wins.
    GotoTestDialog dialog(frame, frame->GetProject());
    for (const SelectorItem& item : dialog.GetItems())
        if (item.text.Contains(name))
            return item.value;
    return wxString();
}

TEST_F(AsAsked, GotoTestCaseListsASpecWrittenOutside)
{
    Open();
    // Gives loading time to settle, so the file written next counts as a new one and not as part
    // of the first scan.
    PumpEvents(1500);
    testsupport::WriteBytes(file("spec/k_spec.rb"), "describe 'k' do\n  it 'orders tea' do\n  end\nend\n");
    EXPECT_TRUE(PumpEventsUntil([&] { return !RowValue(frame(), "orders tea").empty(); }, 8000));
}

TEST_F(AsAsked, GotoTestCaseFollowsARenameInTheProjectTree)
{
    testsupport::WriteBytes(file("spec/m_spec.rb"), "describe 'm' do\n  it 'pays cash' do\n  end\nend\n");
    Open();
    ASSERT_TRUE(RowValue(frame(), "pays cash").Contains("m_spec.rb"));
    ProjectPanel* panel = frame()->GetProjectPanel();
    const wxTreeItemId node = panel->GetNode(wxString::FromUTF8(file("spec/m_spec.rb")));
    ASSERT_TRUE(node.IsOk());
    // The label is edited in place, so its node has to be scrolled into view and its parents
    // opened first.
    panel->GetTree()->EnsureVisible(node);
    ASSERT_TRUE(testsupport::TypeTreeLabel(panel->GetTree(), node, "n_spec.rb"));
    ASSERT_TRUE(wxFileExists(wxString::FromUTF8(file("spec/n_spec.rb"))));
    EXPECT_TRUE(PumpEventsUntil([&] { return RowValue(frame(), "pays cash").Contains("n_spec.rb"); }, 8000))
        << "[" << RowValue(frame(), "pays cash") << "]";
}

// ---- Rename in the project tree ----

TEST_F(AsAsked, TreeRenameShowsOnlyNamesThatAreOnDisk)
{
    testsupport::WriteBytes(file("spec/r_spec.rb"), "describe 'r' do\nend\n");
    Open();
    ProjectPanel* panel = frame()->GetProjectPanel();
    wxTreeCtrl* tree = panel->GetTree();
    struct Case {
        const char* typed;
        bool refusedWithReason;
    } cases[] = {{"a/b.rb", true}, {"..", true}, {"", false}};
    for (const Case& c : cases) {
        // Looked up again in each turn and after the edit, because an item id kept from before
        // would be stale if the tree was rebuilt meanwhile.
        const wxTreeItemId node = panel->GetNode(wxString::FromUTF8(file("spec/r_spec.rb")));
        ASSERT_TRUE(node.IsOk()) << c.typed;
        tree->EnsureVisible(node);
        testsupport::ModalWatcher watcher(true);
        tree->EditLabel(node);
        PumpEvents(150);
        wxTextCtrl* edit = tree->GetEditControl();
        ASSERT_NE(edit, nullptr);
        // Return is sent as a real key press, which goes to whatever has the focus, so the edit
        // box has to have it. Ending the edit that way runs the tree's own label handling, as it
        // would for a user.
        edit->SetFocus();
        edit->SetValue(wxString::FromUTF8(c.typed));
        PumpEvents(50);
        wxUIActionSimulator sim;
        sim.Char(WXK_RETURN);
        PumpEvents(300);
        EXPECT_TRUE(wxFileExists(wxString::FromUTF8(file("spec/r_spec.rb")))) << c.typed;
        // The node still reads the file's name.
        EXPECT_EQ(tree->GetItemText(panel->GetNode(wxString::FromUTF8(file("spec/r_spec.rb")))), "r_spec.rb")
            << "typed [" << c.typed << "]";
        if (c.refusedWithReason)
            EXPECT_GE(watcher.Count(), 1) << c.typed;
    }
}

// ---- New File ----

TEST_F(AsAsked, NewPageClassNamesGiveCodeRubyAcceptsOrAreRefused)
{
    Open();
    // One good name, then a leading digit, a hyphen and a blank, none of which Ruby takes in that
    // place in a class name. The program may repair such a name or refuse it; both pass.
    const char* names[] = {"checkout_page.rb", "2fast_page.rb", "my-page.rb", "sign up_page.rb"};
    for (const char* name : names) {
        testsupport::ModalWatcher watcher(true);
        bool typed = false;
        int boxesBeforeOk = 0;
        wxString folder;
        testsupport::LaterInput later(
            300,
            [&] {
                wxDialog* dialog = watcher.Current();
                if (!dialog)
                    return;
                auto* page = XRCCTRL(*dialog, "ID_RADIO_PAGE_CLASS", wxRadioButton);
                page->SetValue(true);
                // SetValue() on a radio button sends no event, so the dialog would not be told of
                // the choice; the event is sent by hand.
                wxCommandEvent kind(wxEVT_RADIOBUTTON, page->GetId());
                kind.SetEventObject(page);
                page->ProcessWindowEvent(kind);
                XRCCTRL(*dialog, "ID_TEXT_FILE_NAME", wxTextCtrl)->SetValue(wxString::FromUTF8(name));
                folder = XRCCTRL(*dialog, "ID_TEXT_DIR", wxTextCtrl)->GetValue();
                // Taken before OK, so that the dialog itself or earlier boxes do not count as a
                // refusal.
                boxesBeforeOk = watcher.Count();
                wxWindow* ok = dialog->FindWindow(wxID_OK);
                wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
                click.SetEventObject(ok);
                ok->ProcessWindowEvent(click);
                typed = true;
                // A refusal leaves the dialog open: close it.
                if (dialog->IsModal())
                    dialog->EndModal(wxID_CANCEL);
            },
            &watcher);
        Command(2000);
        PumpEventsUntil([&] { return later.Done(); }, 3000);
        ASSERT_TRUE(typed) << name;
        const std::string path = ToUtf8(folder) + "/" + name;
        const bool made = wxFileExists(wxString::FromUTF8(path));
        const bool told = watcher.Count() > boxesBeforeOk;
        int rc = -1;
        // ruby -c parses the file without running it, and returns 0 if the syntax is right. The
        // path is quoted because one name has a blank; without a file, rc stays -1.
        if (made)
            testsupport::RunCommand("ruby -c '" + path + "' >/dev/null 2>&1", &rc);
        std::cout << name << ": made " << made << ", ruby -c " << rc << ", told " << told << " "
                  << watcher.LastMessage() << std::endl;
        // Fails in the two bad cases: a file was made that Ruby rejects, or nothing was made and
        // the user was told nothing.
        EXPECT_TRUE((made && rc == 0) || (!made && told)) << name;
        PumpEvents(100);
    }
}

// ---- Project Preferences ----

// The project file's environments replaced by `entries`.
void SetEnvironments(const std::string& tpr, const std::string& entries)
{
    // Works on the file's text, so the tests call it before Open(), while the project has not been
    // loaded yet.
    std::string text = testsupport::ReadBytes(tpr);
    const size_t from = text.find("<environments");
    const size_t end = text.find("</environments>");
    const size_t selfClosed = text.find("<environments/>");
    ASSERT_NE(from, std::string::npos);
    // Covers both ways the element can be written. The closing tag and the self-closed element are
    // 15 characters each, so adding 15 to where that begins gives the end of the element in either
    // case.
    const size_t to = end != std::string::npos ? end + 15 : selfClosed + 15;
    text.replace(from, to - from, "<environments>" + entries + "</environments>");
    testsupport::WriteBytes(tpr, text);
}

struct PreferencesSeen {
    int checkedRow = -1; // the first checked Default radio, -1 for none
    bool done = false;
};

// Opens the real Preferences from the menu; `edit` runs on the shown
// dialog, then OK (or Cancel) is clicked.
PreferencesSeen RunPreferences(MainFrame* frame, const std::function<void(wxDialog*)>& edit, bool ok)
{
    PreferencesSeen seen;
    testsupport::ModalWatcher watcher(true);
    testsupport::LaterInput later(
        300,
        [&] {
            wxDialog* dialog = watcher.Current();
            if (!dialog)
                return;
            for (int n = 1; n <= 10; ++n) {
                auto* radio = XRCCTRL(*dialog, wxString::Format("ID_RADIO_DEFAULT_ENV_%d", n), wxRadioButton);
                // Read before edit runs, so it is the mark the dialog opened with. Rows that do
                // not exist give a null control and are passed over; row n is reported as n - 1.
                if (radio && radio->GetValue() && seen.checkedRow < 0)
                    seen.checkedRow = n - 1;
            }
            if (edit)
                edit(dialog);
            wxWindow* button = dialog->FindWindow(ok ? wxID_OK : wxID_CANCEL);
            wxCommandEvent click(wxEVT_BUTTON, ok ? wxID_OK : wxID_CANCEL);
            click.SetEventObject(button);
            button->ProcessWindowEvent(click);
            seen.done = true;
        },
        &watcher);
    wxCommandEvent event(wxEVT_MENU, 2402);
    frame->ProcessWindowEvent(event);
    PumpEvents(100);
    return seen;
}

TEST_F(AsAsked, PreferencesKeepTheEnvironmentChosenInTheToolbar)
{
    ASSERT_TRUE(m_ok);
    SetEnvironments(file("shop.tpr"),
                    "<entry name=\"staging\" default=\"false\"><base_url>http://s.example/</base_url></entry>"
                    "<entry name=\"Test\" default=\"false\"><base_url>http://t.example/</base_url></entry>");
    Open();
    wxChoice* choice = frame()->GetEnvironmentChoice();
    ASSERT_EQ(choice->GetStringSelection(), "staging");
    // The user picks Test in the toolbar: runs now use Test.
    choice->SetSelection(1);
    wxCommandEvent picked(wxEVT_CHOICE, choice->GetId());
    picked.SetEventObject(choice);
    choice->ProcessWindowEvent(picked);
    ASSERT_EQ(choice->GetStringSelection(), "Test");
    // Only staging's URL is edited.
    const PreferencesSeen seen = RunPreferences(
        frame(),
        [](wxDialog* dialog) {
            // Finds the row by its URL, so the test does not depend on the order in which the
            // dialog lists the environments.
            for (int n = 1; n <= 10; ++n) {
                auto* url = XRCCTRL(*dialog, wxString::Format("ID_TEXT_BASE_URL_ENV_%d", n), wxTextCtrl);
                if (url && url->GetValue() == "http://s.example/")
                    url->SetValue("http://s2.example/");
            }
        },
        true);
    ASSERT_TRUE(seen.done);
    EXPECT_NE(testsupport::ReadBytes(file("shop.tpr")).find("http://s2.example/"), std::string::npos);
    // Both entries have default set to false and staging is first, so a toolbar refilled from the
    // file alone would go back to staging.
    EXPECT_EQ(choice->GetStringSelection(), "Test");
}

TEST_F(AsAsked, PreferencesWithoutEnvironmentsMarkNoRowThatIsNotInEffect)
{
    ASSERT_TRUE(m_ok);
    SetEnvironments(file("shop.tpr"), "");
    Open();
    wxChoice* choice = frame()->GetEnvironmentChoice();
    const wxString inEffect = choice->GetStringSelection();
    // Read after Open(), so that a change made to the file while loading is not blamed on the
    // dialog.
    const std::string before = testsupport::ReadBytes(file("shop.tpr"));
    const PreferencesSeen seen = RunPreferences(frame(), {}, false);
    ASSERT_TRUE(seen.done);
    // Row 1 is development, row 2 test.
    const wxString marked = seen.checkedRow == 0 ? "development" : seen.checkedRow == 1 ? "test" : "";
    // Passes with no mark at all or with one on the environment the toolbar shows, compared
    // without regard to case.
    EXPECT_TRUE(seen.checkedRow < 0 || marked.IsSameAs(inEffect, false))
        << "toolbar: " << inEffect << ", radio row " << seen.checkedRow;
    // OK without a change writes nothing either.
    const PreferencesSeen again = RunPreferences(frame(), {}, true);
    ASSERT_TRUE(again.done);
    EXPECT_EQ(testsupport::ReadBytes(file("shop.tpr")), before);
    EXPECT_EQ(choice->GetStringSelection(), inEffect);
}

// ---- Message boxes with odd texts ----

TEST_F(AsAsked, EveryMessageBoxFitsTheScreen)
{
    const wxRect screen = wxDisplay(0u).GetGeometry();
    auto repeat = [](const wxString& piece, int n) {
        wxString out;
        for (int i = 0; i < n; ++i)
            out += piece;
        return out;
    };
    struct Case {
        const char* what;
        wxString text;
    } cases[] = {
        {"carriage returns", "Bad name '" + repeat("x\r", 3000) + "'"},
        {"paragraph separators", "Bad name " + repeat(wxString::FromUTF8("x\xE2\x80\xA9"), 3000)},
        {"line separators", "Bad name " + repeat(wxString::FromUTF8("x\xE2\x80\xA8"), 3000)},
        {"CJK without blanks", "Bad name " + repeat(wxString::FromUTF8("\xE6\xBC\xA2"), 10000)},
        {"RTL words", "Bad name " + repeat(wxString::FromUTF8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D "), 2000)},
        {"stacked combining marks", "Bad name a" + repeat(wxString::FromUTF8("\xCC\x81"), 3000)},
        {"tabs", "Bad name " + repeat("\t", 5000) + "end"},
        {"vertical tabs and form feeds", "Bad name " + repeat("x\v\f", 3000)},
        {"quote then letters", "Bad name 'o'" + repeat("a", 9000) + "'"},
        {"newlines", "Bad name\n" + repeat("\n", 10000) + "end"},
        {"wide letters in short words", "Bad name " + repeat(wxString::FromUTF8("\xEF\xBC\xB7\xEF\xBC\xB7\xEF\xBC\xB7 "), 3000)},
    };
    for (const Case& c : cases) {
        testsupport::ModalWatcher watcher(false);
        wxSize size(-1, -1);
        wxPoint at(-1, -1);
        testsupport::LaterInput later(
            400,
            [&] {
                testsupport::NativeBox box(watcher.Current());
                size = wxSize(box.Width(), box.Height());
                at = box.Position();
                box.AnswerOk();
            },
            &watcher);
        ShowWarningMessage(frame(), c.text, "Rename");
        EXPECT_TRUE(later.Done()) << c.what;
        EXPECT_LE(size.y, screen.height) << c.what << " " << size.x << "x" << size.y;
        EXPECT_LE(size.x, screen.width) << c.what << " " << size.x << "x" << size.y;
        // Size alone is not enough: a box can be small enough for the screen and still start above
        // or left of it, with its title out of reach.
        EXPECT_GE(at.y, screen.y) << c.what << " at " << at.x << "," << at.y;
        EXPECT_GE(at.x, screen.x) << c.what << " at " << at.x << "," << at.y;
    }
}

} // namespace
