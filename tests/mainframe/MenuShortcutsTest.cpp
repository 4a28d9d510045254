// The shortcuts the menus show, pressed for real while an editor has the
// focus: each reaches its own menu command and nothing of the editor's own
// key map; no two items show one shortcut; the status bar follows the caret.
#include "MainFrame.h"
#include "support/EnvVarOverride.h"
#include "support/FileFixtures.h"
#include "support/MainWindowFixture.h"
#include "views/editor/MyStatusBar.h"
#include "views/editor/ScriptEditor.h"

#include <gtest/gtest.h>
#include <wx/accel.h>
#include <wx/aui/auibook.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <functional>
#include <map>
#include <memory>
#include <set>

namespace {

using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;

// Pushed on the frame: records each menu command and keeps it from its
// handler, so that no command opens a dialog in the middle of the table.
class CommandCatcher : public wxEvtHandler {
public:
    CommandCatcher() { Bind(wxEVT_MENU, [this](wxCommandEvent& event) { ids.push_back(event.GetId()); }); }
    std::vector<int> ids;
};

struct MenuShortcut {
    wxString label;
    int id;
    int flags;
    int key;
};

void Collect(wxMenu* menu, std::vector<MenuShortcut>& out)
{
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->GetSubMenu()) {
            Collect(item->GetSubMenu(), out);
            continue;
        }
        const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        if (accel && accel->IsOk())
            out.push_back({item->GetItemLabel(), item->GetId(), accel->GetFlags(), accel->GetKeyCode()});
    }
}

std::vector<MenuShortcut> ShortcutsOf(wxMenuBar* bar)
{
    std::vector<MenuShortcut> shortcuts;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        Collect(bar->GetMenu(i), shortcuts);
    return shortcuts;
}

// Shortcuts a focused editor keeps for its own key rules.
const std::set<std::pair<int, int>> kEditorKeys = {
    {wxACCEL_CTRL, 'Y'},  {wxACCEL_CTRL, 'J'},  {wxACCEL_CTRL, '/'},
    {wxACCEL_CTRL, 'B'},  {wxACCEL_CTRL, '+'},  {wxACCEL_CTRL, '-'},
    {wxACCEL_CTRL | wxACCEL_SHIFT, '/'},
};

// The keys a hand presses for the shortcut on the test server's US
// keyboard: a character that takes Shift is its own key with Shift.
std::pair<int, int> KeysFor(const MenuShortcut& shortcut)
{
    static const std::map<int, int> shifted = {{'+', '='}, {'|', '\\'}, {'?', '/'}, {'_', '-'}};
    int key = shortcut.key;
    int modifiers = shortcut.flags; // the accelerator flags are the key modifiers
    const auto it = shifted.find(key);
    if (it != shifted.end()) {
        key = it->second;
        modifiers |= wxMOD_SHIFT;
    }
    if (key >= 'A' && key <= 'Z')
        key += 'a' - 'A';
    return {key, modifiers};
}

// The main window with one editor tab holding a real file, focused.
class FocusedEditor {
public:
    explicit FocusedEditor(const char* text = "alpha beta\ngamma delta\nepsilon\n")
        : m_develop("SOLVANTA_DEVELOPER_MODE", "true")
    {
        m_window = std::make_unique<testsupport::MainWindowFixture>();
        path = testsupport::WriteFixture(m_dir, "keys.rb", text);
        editor = frame()->OpenFileInEditor(path);
        frame()->Raise();
        PumpEvents(100);
    }
    MainFrame* frame() const { return m_window->frame(); }
    bool Focus()
    {
        editor->SetFocus();
        return PumpEventsUntil([&] { return wxWindow::FindFocus() == editor; }, 2000);
    }

    wxString path;
    ScriptEditor* editor = nullptr;

private:
    testsupport::TempDir m_dir;
    testsupport::EnvVarOverride m_develop; // the Develop menu's shortcuts count too
    std::unique_ptr<testsupport::MainWindowFixture> m_window;
};

} // namespace

TEST(MenuShortcuts, NoTwoItemsShowOneShortcut)
{
    FocusedEditor window;
    const std::vector<MenuShortcut> shortcuts = ShortcutsOf(window.frame()->GetMenuBar());
    ASSERT_GT(shortcuts.size(), 80u);
    std::map<std::pair<int, int>, wxString> seen;
    for (const MenuShortcut& s : shortcuts) {
        const auto [it, fresh] = seen.emplace(std::make_pair(s.flags, s.key), s.label);
        EXPECT_TRUE(fresh) << s.label << " and " << it->second;
    }
    // Of the two items that once shared Ctrl+S, Save File keeps it.
    const wxMenuBar* bar = window.frame()->GetMenuBar();
    EXPECT_EQ(bar->FindItem(wxID_SAVE)->GetItemLabel(), "&Save File\tCtrl+S");
    EXPECT_EQ(bar->FindItem(2005)->GetItemLabel(), "Save All");
}

TEST(MenuShortcuts, EveryShortcutPressedInTheEditorReachesItsOwnCommand)
{
    FocusedEditor window;
    MainFrame* frame = window.frame();
    ScriptEditor* editor = window.editor;
    ASSERT_NE(editor, nullptr);
    const std::vector<MenuShortcut> shortcuts = ShortcutsOf(frame->GetMenuBar());
    ASSERT_GT(shortcuts.size(), 80u);

    CommandCatcher catcher;
    frame->PushEventHandler(&catcher);
    wxUIActionSimulator keys;
    const wxString text = editor->GetText();
    for (const MenuShortcut& s : shortcuts) {
        SCOPED_TRACE(s.label.ToStdString());
        // Whether the work behind an item is built yet is not the question
        // here: the key must reach the item.
        wxMenuItem* item = frame->GetMenuBar()->FindItem(s.id);
        const bool enabled = item->IsEnabled();
        const bool checked = item->IsCheckable() && item->IsChecked();
        item->Enable(true);
        ASSERT_TRUE(window.Focus());
        editor->SetSelection(8, 8); // inside a word: word moves would show
        catcher.ids.clear();

        // Shift is held as a hand holds it: given to the simulator with the
        // key, it would look for the shifted character's own key.
        const auto [key, modifiers] = KeysFor(s);
        if (modifiers & wxMOD_SHIFT)
            keys.KeyDown(WXK_SHIFT);
        keys.Char(key, modifiers & ~wxMOD_SHIFT);
        if (modifiers & wxMOD_SHIFT)
            keys.KeyUp(WXK_SHIFT);
        PumpEventsUntil([&] { return !catcher.ids.empty(); }, 3000);
        PumpEvents(20); // a second command would come now

        // The editor's own Ctrl keys (bookmarks, comments, declaration,
        // zoom, snippets, no redo) are the editor's, not the menu's.
        if (kEditorKeys.count({s.flags, s.key})) {
            EXPECT_TRUE(catcher.ids.empty());
            if (item->IsCheckable())
                EXPECT_EQ(item->IsChecked(), checked); // the menu's mark stays
            editor->CancelPopupsAndTips();
            editor->SetText(text);
            editor->SetZoom(0);
            item->Enable(enabled);
            continue;
        }
        // The test server's keyboard types "(" for Shift with 9 without
        // telling the 9 (the toolkit's own menu keys miss it as well); there
        // the editor must at least do nothing.
        if (s.flags == (wxACCEL_CTRL | wxACCEL_SHIFT) && s.key == '9')
            EXPECT_TRUE(catcher.ids.empty() || catcher.ids == std::vector<int>{s.id});
        else
            EXPECT_EQ(catcher.ids, std::vector<int>{s.id});
        EXPECT_EQ(editor->GetText(), text);
        EXPECT_EQ(editor->GetSelectionStart(), 8);
        EXPECT_EQ(editor->GetSelectionEnd(), 8);
        if (item->IsCheckable() && !catcher.ids.empty())
            EXPECT_NE(item->IsChecked(), checked); // as a click changes the mark
        item->Enable(enabled);
        if (item->IsCheckable())
            item->Check(checked);
    }
    frame->PopEventHandler();
}

TEST(MenuShortcuts, KeysTheEditorAlsoBindsDoWhatTheMenuSays)
{
    FocusedEditor window;
    MainFrame* frame = window.frame();
    ScriptEditor* editor = window.editor;
    ASSERT_NE(editor, nullptr);
    testsupport::TempDir other;
    const wxString otherPath = testsupport::WriteFixture(other, "other.rb", "x = 1\n");
    ScriptEditor* second = frame->OpenFileInEditor(otherPath);
    ASSERT_NE(second, nullptr);
    second->AppendText("y = 2\n"); // modified, never saved by Save File of the first tab
    frame->SelectEditorByFilePath(window.path);
    ASSERT_EQ(frame->GetCurrentEditor(), editor);
    editor->AppendText("zeta\n");

    wxUIActionSimulator keys;
    const struct {
        const char* what;
        int key;
        int modifiers;
        std::function<bool()> done;
    } cases[] = {
        // The editor's own map deletes the line on Ctrl+Shift+L.
        {"Select Line", 'l', wxMOD_CONTROL | wxMOD_SHIFT,
         [&] { return editor->GetSelectedText() == "gamma delta" && editor->GetLineCount() == 5; }},
        // Save File keeps Ctrl+S: the current file is written, the other tab stays modified.
        {"Save File", 's', wxMOD_CONTROL,
         [&] {
             return testsupport::ReadBytes(window.path.ToStdString()) == "alpha beta\ngamma delta\nepsilon\nzeta\n" &&
                    second->HasUnsavedChanges();
         }},
        // The editor's own map extends a rectangular selection on Alt+Shift+Right.
        {"Select Next Tab", WXK_RIGHT, wxMOD_ALT | wxMOD_SHIFT,
         [&] { return frame->GetCurrentEditor() == second; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frame->SelectEditorByFilePath(window.path);
        ASSERT_TRUE(window.Focus());
        editor->SetSelection(14, 14); // line 2, "gamma delta"
        keys.Char(c.key, c.modifiers);
        EXPECT_TRUE(PumpEventsUntil(c.done, 3000));
    }
}

TEST(MenuShortcuts, StatusBarFollowsTheCaret)
{
    FocusedEditor window("one\ntwo three\nfour\n");
    MainFrame* frame = window.frame();
    auto* bar = dynamic_cast<MyStatusBar*>(frame->GetStatusBar());
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(window.Focus());
    const auto shown = [&] { return bar->GetLineColumnText()->GetLabel(); };

    wxUIActionSimulator keys;
    const struct {
        int key;
        int modifiers;
        const char* label;
    } moves[] = {
        {WXK_DOWN, 0, "Line: 2  Col: 1"},
        {WXK_END, 0, "Line: 2  Col: 10"},
        {WXK_DOWN, 0, "Line: 3  Col: 5"},
        {WXK_HOME, wxMOD_CONTROL, "Line: 1  Col: 1"},
        {'x', 0, "Line: 1  Col: 2"}, // typing moves it too
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.label);
        keys.Char(m.key, m.modifiers);
        EXPECT_TRUE(PumpEventsUntil([&] { return shown() == m.label; }, 3000)) << shown();
    }

    // A tab in the background moving its caret leaves the shown position alone.
    testsupport::TempDir other;
    ScriptEditor* background = frame->OpenFileInEditor(testsupport::WriteFixture(other, "b.rb", "a\nb\nc\nd\n"));
    ASSERT_NE(background, nullptr);
    frame->SelectEditorByFilePath(window.path);
    ASSERT_TRUE(PumpEventsUntil([&] { return shown() == "Line: 1  Col: 2"; }, 3000)) << shown();
    background->GotoPos(6);
    background->UpdateCaretPositionStatus();
    EXPECT_EQ(shown(), "Line: 1  Col: 2");
}
