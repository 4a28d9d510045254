// Menu shortcuts pressed while an editor has the focus. The styled-text
// control has key bindings of its own (Ctrl+Shift+L deletes a line there) and
// sees a key before the menu bar does; the window's key hook, which comes
// first, hands every menu shortcut to its menu item instead, except the
// editor's own Ctrl keys.
#include "MainFrame.h"

#include "views/editor/ScriptEditor.h"

#include <wx/accel.h>
#include <wx/menu.h>

#include <memory>

namespace {

void CollectShortcutItems(wxMenu* menu, std::vector<wxMenuItem*>& out)
{
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->GetSubMenu())
            CollectShortcutItems(item->GetSubMenu(), out);
        else if (!item->IsSeparator())
            out.push_back(item);
    }
}

int UpperKey(int key)
{
    return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
}

} // namespace

void MainFrame::RouteMenuShortcuts()
{
    m_menuShortcuts.clear();
    std::vector<wxMenuItem*> items;
    for (size_t i = 0; i < m_menuBar->GetMenuCount(); ++i)
        CollectShortcutItems(m_menuBar->GetMenu(i), items);
    for (wxMenuItem* item : items) {
        const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        if (accel && accel->IsOk())
            m_menuShortcuts.push_back({accel->GetFlags(), UpperKey(accel->GetKeyCode()), item->GetId()});
    }
    Bind(wxEVT_CHAR_HOOK, &MainFrame::OnMenuShortcutKey, this);
}

int MainFrame::FindMenuShortcut(const wxKeyEvent& event) const
{
    const int all = event.GetModifiers();
    if (all & wxMOD_META)
        return 0;
    // The accelerator flags and the key modifiers share their values.
    const int modifiers = all & (wxMOD_ALT | wxMOD_CONTROL | wxMOD_SHIFT);
    const int key = UpperKey(event.GetKeyCode());
    for (const MenuShortcut& shortcut : m_menuShortcuts)
        if (shortcut.flags == modifiers && shortcut.keyCode == key)
            return shortcut.id;
    // A shortcut on a character that takes Shift to type ("Ctrl++" is
    // Ctrl, Shift and "=" on most keyboards): the key code is the unshifted
    // key's, the character is the shortcut's.
    // The character the key typed: the toolkit's raw code is the keyboard
    // symbol after Shift, which for printable ASCII is the character.
    const int raw = static_cast<int>(event.GetRawKeyCode());
    const int typed = raw > ' ' && raw < 0x7f ? raw : static_cast<int>(event.GetUnicodeKey());
    if ((modifiers & wxMOD_SHIFT) && typed != WXK_NONE && typed > ' ' && UpperKey(typed) != key) {
        for (const MenuShortcut& shortcut : m_menuShortcuts)
            if (shortcut.flags == (modifiers & ~wxMOD_SHIFT) && shortcut.keyCode == UpperKey(typed))
                return shortcut.id;
    }
    return 0;
}

void MainFrame::OnMenuShortcutKey(wxKeyEvent& event)
{
    event.Skip();
    if (!m_menuBar || !dynamic_cast<ScriptEditor*>(wxWindow::FindFocus()))
        return;
    // The editor's own Ctrl keys come before the menu's (Ctrl+Y redoes
    // nothing there, Ctrl+Shift+1 is a bookmark key); the few it only notes
    // reach both.
    const bool shared = ScriptEditor::IsSharedShortcutKey(event);
    if (ScriptEditor::IsOwnShortcutKey(event) && !shared)
        return;
    const int id = FindMenuShortcut(event);
    wxMenu* menu = nullptr;
    wxMenuItem* item = id ? m_menuBar->FindItem(id, &menu) : nullptr;
    if (!item || !menu)
        return;
    // The key is the menu item's also while the item is disabled: the
    // editor must not do something else with it.
    if (!shared)
        event.Skip(false);
    if (!item->IsEnabled())
        return;
    // As a click would: a check item changes its mark first.
    if (item->IsCheckable())
        item->Check(!item->IsChecked());
    menu->SendEvent(id, item->IsCheckable() ? item->IsChecked() : -1);
}
