/*
 * Adds check boxes to a tree by means of state images: an item's state number holds both its check
 * mark and its look. Mouse and key handlers change the look through SetLook and flip the mark
 * through Release, which also sends the toggle event. m_hot, m_pressed and m_selected remember the
 * items whose look must be put back later, and m_colours the text colours to restore on enabling.
 * All four are cleared of an item when the tree deletes it.
 */
#include "views/controls/wxCheckTree.h"

#include <wx/imaglist.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>

// Sent from Release only; Check, Uncheck and EnableItem change items without an event.
wxDEFINE_EVENT(wxEVT_CHECK_TREE_TOGGLED, wxTreeEvent);
wxDEFINE_EVENT(wxEVT_CHECK_TREE_KEYBOARD_FOCUS, wxTreeEvent);

wxIMPLEMENT_DYNAMIC_CLASS(wxCheckTree, wxTreeCtrl);

namespace {

constexpr int kImageWidth = 14;
constexpr int kImageHeight = 15;
constexpr int kBox = 13;                 // box with its border, top left
const wxColour kMask(255, 0, 255);       // never used inside a box

// Blends each channel in a straight line, with t from 0 (`from`) to 1 (`to`) so that results fit a
// byte: 220 to 255 at 0.5 gives 238.
wxColour Mix(const wxColour& from, const wxColour& to, double t)
{
    auto channel = [t](int a, int b) { return static_cast<unsigned char>(std::lround(a + (b - a) * t)); };
    return wxColour(channel(from.Red(), to.Red()), channel(from.Green(), to.Green()),
                    channel(from.Blue(), to.Blue()));
}

void Put(wxImage& image, int x, int y, const wxColour& c)
{
    image.SetRGB(x, y, c.Red(), c.Green(), c.Blue());
}

// Diagonal position of an inside pixel (0..10 each way): 0 top left, 1 bottom right.
double Diagonal(int x, int y)
{
    return (x + y) / 20.0;
}

// The box fills 13 by 13 pixels, so the last column and the last two rows keep the mask colour and
// turn transparent. `look` runs from 0 to 3, and 3 is the disabled one.
wxImage BoxImage(int look)
{
    wxImage image(kImageWidth, kImageHeight);
    for (int y = 0; y < kImageHeight; ++y)
        for (int x = 0; x < kImageWidth; ++x)
            Put(image, x, y, kMask);
    const bool disabled = look == 3;
    const wxColour border = disabled ? wxColour(0xCA, 0xC8, 0xBB) : wxColour(0x1C, 0x51, 0x80);
    for (int y = 0; y < kBox; ++y)
        for (int x = 0; x < kBox; ++x) {
            if (x == 0 || y == 0 || x == kBox - 1 || y == kBox - 1) {
                Put(image, x, y, border);
                continue;
            }
            const int ix = x - 1, iy = y - 1;
            const double t = Diagonal(ix, iy);
            wxColour fill;
            switch (look) {
            case 0: fill = Mix(wxColour(0xDC, 0xDC, 0xD7), *wxWHITE, t); break;
            case 1: {
                // Inside pixels run from 0 to 10, so this is a ring two pixels wide around a flat
                // 7 by 7 centre.
                const bool ring = ix < 2 || iy < 2 || ix > 8 || iy > 8;
                fill = ring ? Mix(wxColour(0xFF, 0xF0, 0xCF), wxColour(0xF8, 0xB3, 0x30), t)
                            : wxColour(0xE7, 0xE7, 0xE3);
                break;
            }
            case 2: fill = Mix(wxColour(0xB0, 0xB0, 0xA7), wxColour(0xF1, 0xEF, 0xDF), t); break;
            default: fill = *wxWHITE; break;
            }
            Put(image, x, y, fill);
        }
    return image;
}

// The tick: from (3,5) down to its point at (5,9), then up to (9,3); each
// point of the path and the one below it are inked, two to three pixels thick.
void DrawTick(wxImage& image, const wxColour& from, const wxColour& to)
{
    // No stretch is longer than 6 pixels, so 41 samples leave no gap. Halfway down the first one
    // the point is (4,7), which inks (4,7) and (4,8).
    const struct { double x0, y0, x1, y1; } segments[] = {{3, 5, 5, 9}, {5, 9, 9, 3}};
    for (const auto& s : segments)
        for (int i = 0; i <= 40; ++i) {
            const double f = i / 40.0;
            const int x = static_cast<int>(std::lround(s.x0 + (s.x1 - s.x0) * f));
            const int y = static_cast<int>(std::lround(s.y0 + (s.y1 - s.y0) * f));
            // The colour depends on height alone: `from` at y 3, `to` at y 9.
            const wxColour c = Mix(from, to, std::min(1.0, std::max(0.0, (y - 3) / 6.0)));
            Put(image, x, y, c);
            Put(image, x, y + 1, c);
        }
}

} // namespace

std::vector<wxImage> wxCheckTree::BuildStateImages()
{
    std::vector<wxImage> images;
    // The tree uses an item's state as an index into the image list, so the images must be added
    // in state order. Images 1 and 5 share a box, as do 3 and 7; the tick tells them apart.
    for (int state = 0; state < 8; ++state) {
        wxImage image = BoxImage(state % 4);
        if (state >= CHECKED) {
            if (state == CHECKED_PRESSED)
                DrawTick(image, wxColour(0x19, 0x7A, 0x18), wxColour(0x1D, 0x8C, 0x1B));
            else if (state == CHECKED_DISABLED)
                DrawTick(image, wxColour(0xCA, 0xC8, 0xBB), wxColour(0xCA, 0xC8, 0xBB));
            else
                DrawTick(image, wxColour(0x21, 0xA1, 0x21), wxColour(0x21, 0xA1, 0x21));
        }
        image.SetMaskColour(kMask.Red(), kMask.Green(), kMask.Blue());
        images.push_back(image);
    }
    return images;
}

wxCheckTree::wxCheckTree() = default;

wxCheckTree::wxCheckTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxTreeCtrl(parent, id, pos, size, style, wxDefaultValidator, "treeCtrl")
{
    const std::vector<wxImage> images = BuildStateImages();
    auto* list = new wxImageList(images.front().GetWidth(), images.front().GetHeight(), true);
    for (const wxImage& image : images)
        list->Add(wxBitmap(image));
    // Assigning, unlike setting, hands the list to the tree, which deletes it.
    AssignStateImageList(list);

    // Handlers bound here run before the tree's own. Those for the left button and for motion
    // don't skip their events, so the tree's own handling of them does not run and OnLeftUp must
    // take the focus and expand items itself.
    Bind(wxEVT_TREE_SEL_CHANGED, &wxCheckTree::OnSelChanged, this);
    Bind(wxEVT_CHAR, &wxCheckTree::OnChar, this);
    Bind(wxEVT_KEY_DOWN, &wxCheckTree::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &wxCheckTree::OnKeyUp, this);
    Bind(wxEVT_ENTER_WINDOW, &wxCheckTree::OnEnterWindow, this);
    Bind(wxEVT_LEAVE_WINDOW, &wxCheckTree::OnLeaveWindow, this);
    Bind(wxEVT_LEFT_DCLICK, &wxCheckTree::OnLeftDClick, this);
    Bind(wxEVT_LEFT_DOWN, &wxCheckTree::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &wxCheckTree::OnLeftUp, this);
    Bind(wxEVT_MOTION, &wxCheckTree::OnMotion, this);
    Bind(wxEVT_MOUSEWHEEL, &wxCheckTree::OnMouseWheel, this);
    Bind(wxEVT_SET_FOCUS, &wxCheckTree::OnSetFocus, this);
    Bind(wxEVT_KILL_FOCUS, &wxCheckTree::OnKillFocus, this);
    // Remembered items must never outlive their tree items.
    Bind(wxEVT_TREE_DELETE_ITEM, &wxCheckTree::OnDeleteItem, this);
}

wxCheckTree::~wxCheckTree()
{
    // The base class deletes the items after this object's members are gone:
    // its delete notifications must not reach our handler then.
    Unbind(wxEVT_TREE_DELETE_ITEM, &wxCheckTree::OnDeleteItem, this);
    m_colours.clear();
}

bool wxCheckTree::HasCheckBox(const wxTreeItemId& item) const
{
    if (!item.IsOk())
        return false;
    // An item that was never made checkable has the state wxTREE_ITEMSTATE_NONE, which is -1 and
    // so falls outside the range.
    const int state = GetItemState(item);
    return state >= UNCHECKED && state <= CHECKED_DISABLED;
}

void wxCheckTree::SetState(const wxTreeItemId& item, int state)
{
    // Mouse movement leads here often, and setting a state repaints the item, so an unchanged
    // state is not written.
    if (GetItemState(item) != state)
        SetItemState(item, state);
}

void wxCheckTree::MakeCheckable(const wxTreeItemId& item, bool checked)
{
    // An item that already has a box keeps its state, whatever `checked` says.
    if (item.IsOk() && !HasCheckBox(item))
        SetItemState(item, checked ? CHECKED : UNCHECKED);
}

// Returns whether the item has a check box, not whether anything changed.
bool wxCheckTree::EnableItem(const wxTreeItemId& item, bool enable)
{
    if (!HasCheckBox(item))
        return false;
    const int state = GetItemState(item);
    if (enable) {
        if (state == UNCHECKED_DISABLED)
            SetItemState(item, UNCHECKED);
        else if (state == CHECKED_DISABLED)
            SetItemState(item, CHECKED);
        const auto it = m_colours.find(item.GetID());
        if (it != m_colours.end()) {
            const wxColour colour = it->second;
            SetItemTextColour(item, colour);
            // The erase must come last, because the SetItemTextColour of this class has just
            // entered the colour in the map again.
            m_colours.erase(item.GetID());
        }
        return true;
    }
    // Leaving early protects the saved colour: a second disabling would read the grey and store it
    // as the one to restore.
    if (state == UNCHECKED_DISABLED || state == CHECKED_DISABLED)
        return true;
    SetItemState(item, state < CHECKED ? UNCHECKED_DISABLED : CHECKED_DISABLED);
    const wxColour before = GetItemTextColour(item);
    SetItemTextColour(item, wxColour(161, 161, 146)); // the disabled look of every theme
    // SetItemTextColour has just recorded the grey for this item, so the earlier colour is written
    // over it afterwards.
    m_colours[item.GetID()] = before;
    return true;
}

void wxCheckTree::Check(const wxTreeItemId& item, bool checked)
{
    if (!HasCheckBox(item))
        return;
    // The disabled look is the last in each group of four. It survives a change of the mark, while
    // a hot or pressed look goes back to normal.
    const bool disabled = GetItemState(item) % 4 == 3;
    if (checked)
        SetState(item, disabled ? CHECKED_DISABLED : CHECKED);
    else
        SetState(item, disabled ? UNCHECKED_DISABLED : UNCHECKED);
}

void wxCheckTree::Uncheck(const wxTreeItemId& item)
{
    Check(item, false);
}

bool wxCheckTree::IsChecked(const wxTreeItemId& item) const
{
    // Disabled items count as checked too when they carry the tick.
    return HasCheckBox(item) && GetItemState(item) >= CHECKED;
}

// Appends to `items` without clearing it, a checked item before those below it. `parent` itself is
// not tested, and unchecked items are still searched for checked descendants.
void wxCheckTree::GetCheckedItems(const wxTreeItemId& parent, wxArrayTreeItemIds& items) const
{
    if (!parent.IsOk())
        return;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk(); child = GetNextChild(parent, cookie)) {
        if (IsChecked(child))
            items.Add(child);
        if (ItemHasChildren(child))
            GetCheckedItems(child, items);
    }
}

void wxCheckTree::SetItemTextColour(const wxTreeItemId& item, const wxColour& colour)
{
    // Remembered so that EnableItem applies this colour, even when it was set while the item was
    // disabled.
    if (item.IsOk())
        m_colours[item.GetID()] = colour;
    wxTreeCtrl::SetItemTextColour(item, colour);
}

void wxCheckTree::SetFocusFromKbd()
{
    // OnKillFocus leaves m_selected set, so coming back by keyboard selects the same item again.
    if (m_selected.IsOk())
        SelectItem(m_selected, true);
    wxTreeEvent event(wxEVT_CHECK_TREE_KEYBOARD_FOCUS, this);
    GetEventHandler()->ProcessEvent(event);
    wxTreeCtrl::SetFocusFromKbd();
}

// Changes the look and keeps the check mark. Disabled items match neither range and stay as they
// are, and an unset item ends at the first test, so callers may pass m_hot or m_pressed unchecked.
void wxCheckTree::SetLook(const wxTreeItemId& item, Look look)
{
    if (!HasCheckBox(item))
        return;
    const int state = GetItemState(item);
    if (state <= UNCHECKED_PRESSED)
        SetState(item, UNCHECKED + look);
    else if (state >= CHECKED && state <= CHECKED_PRESSED)
        SetState(item, CHECKED + look);
}

// Ends a press or a hover: without `toggle` the item is only highlighted, with it the mark of an
// enabled item flips and the hot look stays.
void wxCheckTree::Release(const wxTreeItemId& item, bool toggle)
{
    if (!HasCheckBox(item))
        return;
    if (!toggle) {
        SetLook(item, HIGHLIGHTED);
        return;
    }
    const int state = GetItemState(item);
    if (state <= UNCHECKED_PRESSED)
        SetState(item, CHECKED_HOT);
    else if (state >= CHECKED && state <= CHECKED_PRESSED)
        SetState(item, UNCHECKED_HOT);
    // The state is already changed at this point, so a handler that calls IsChecked sees the new
    // mark. The extra long is 1 when the item has just become checked.
    wxTreeEvent event(wxEVT_CHECK_TREE_TOGGLED, this, item);
    event.SetExtraLong(GetItemState(item) == CHECKED_HOT ? 1 : 0);
    GetEventHandler()->ProcessEvent(event);
}

bool wxCheckTree::InActiveArea(int flags) const
{
    // Only the box and the label react to the mouse, not the indent or the space to the right.
    return (flags & (wxTREE_HITTEST_ONITEMSTATEICON | wxTREE_HITTEST_ONITEMLABEL)) != 0;
}

wxTreeItemId wxCheckTree::HitItem(const wxPoint& pos, int* flags)
{
    *flags = 0;
    return HitTest(pos, *flags);
}

// A tree item's id is its address, so a kept id would point at freed memory, and a new item at the
// same address could inherit the old colour.
void wxCheckTree::Forget(const wxTreeItemId& item)
{
    if (m_hot == item)
        m_hot.Unset();
    if (m_pressed == item)
        m_pressed.Unset();
    if (m_selected == item)
        m_selected.Unset();
    m_colours.erase(item.GetID());
}

void wxCheckTree::OnSelChanged(wxTreeEvent& event)
{
    // The old item goes back to normal before m_selected moves on, as nothing else remembers it.
    SetLook(m_selected, NORMAL);
    m_selected = event.GetItem();
    SetLook(m_selected, HIGHLIGHTED);
    event.Skip();
}

void wxCheckTree::OnChar(wxKeyEvent& event)
{
    // With a focused item the key goes on to the tree. Without one, the key is used up to select
    // the first item, which is the root's first child when the root is hidden.
    if (GetFocusedItem().IsOk()) {
        event.Skip();
        return;
    }
    wxTreeItemId first = GetRootItem();
    if (first.IsOk() && HasFlag(wxTR_HIDE_ROOT)) {
        wxTreeItemIdValue cookie;
        first = GetFirstChild(first, cookie);
    }
    if (first.IsOk())
        SelectItem(first);
}

void wxCheckTree::OnKeyDown(wxKeyEvent& event)
{
    // Shows the press only; the mark flips in OnKeyUp. Key repeat does no harm, since SetState
    // ignores an equal state.
    if (event.GetKeyCode() == WXK_SPACE && m_selected.IsOk())
        SetLook(m_selected, PRESSED);
    event.Skip();
}

void wxCheckTree::OnKeyUp(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE) {
        // The look must be reset while m_selected still names the item.
        SetLook(m_selected, NORMAL);
        m_selected.Unset();
        Unselect();
    } else if (event.GetKeyCode() == WXK_SPACE) {
        Release(m_selected, true);
    }
    event.Skip();
}

void wxCheckTree::OnEnterWindow(wxMouseEvent& event)
{
    // A press that began outside the control must not toggle on release here.
    m_dragIn = event.LeftIsDown();
}

void wxCheckTree::OnLeaveWindow(wxMouseEvent&)
{
    // Leaving also cancels a press: with m_pressed unset, a later release can't toggle the item.
    SetLook(m_hot, NORMAL);
    SetLook(m_pressed, NORMAL);
    m_hot.Unset();
    m_pressed.Unset();
}

void wxCheckTree::OnLeftDClick(wxMouseEvent& event)
{
    int flags = 0;
    HitItem(event.GetPosition(), &flags);
    // The real button release still follows and lets OnLeftUp expand or collapse, so acting here
    // would do it twice.
    if (flags & wxTREE_HITTEST_ONITEMBUTTON)
        return;
    // The second press of a double click arrives as this event and not as a left-down, so both
    // halves are run here and the mark flips again. The release that follows finds m_pressed unset
    // and only highlights.
    OnLeftDown(event);
    OnLeftUp(event);
}

void wxCheckTree::OnLeftDown(wxMouseEvent& event)
{
    int flags = 0;
    const wxTreeItemId item = HitItem(event.GetPosition(), &flags);
    if (HasCheckBox(item) && InActiveArea(flags)) {
        // Remembered for OnLeftUp, which toggles only when the release lands on the same item.
        m_pressed = item;
        SetLook(item, PRESSED);
    }
}

void wxCheckTree::OnLeftUp(wxMouseEvent& event)
{
    SetFocus();
    int flags = 0;
    const wxTreeItemId item = HitItem(event.GetPosition(), &flags);
    if (!item.IsOk()) {
        m_dragIn = false; // the press from outside has ended
        return;
    }
    const bool active = HasCheckBox(item) && InActiveArea(flags);
    if (m_dragIn) {
        m_dragIn = false;
        if (active) {
            if (m_hot != item)
                SetLook(m_hot, NORMAL); // one highlighted item at a time
            SetLook(item, HIGHLIGHTED);
            m_hot = item;
        }
        return;
    }
    // Tested before the check box area, so a click on the expander never changes a mark.
    if ((flags & wxTREE_HITTEST_ONITEMBUTTON) && ItemHasChildren(item)) {
        if (IsExpanded(item))
            Collapse(item);
        else
            Expand(item);
        return;
    }
    if (active) {
        // A press on one item released over another toggles neither: the first returns to normal
        // and the second is highlighted.
        const bool wasPressed = item == m_pressed;
        if (!wasPressed)
            SetLook(m_pressed, NORMAL);
        Release(item, wasPressed);
        m_pressed.Unset();
        m_hot = item;
        return;
    }
    // A release on an inactive part of a row cancels the press without a toggle.
    SetLook(m_pressed, NORMAL);
    SetLook(m_hot, NORMAL);
    m_pressed.Unset();
    m_hot.Unset();
}

void wxCheckTree::OnMotion(wxMouseEvent& event)
{
    int flags = 0;
    const wxTreeItemId item = HitItem(event.GetPosition(), &flags);
    if (m_dragIn || !item.IsOk())
        return;
    const bool active = HasCheckBox(item) && InActiveArea(flags);
    // While the button is held, the pressed item drops to highlighted when the mouse is over
    // another item and looks pressed again on return; no other item lights up.
    if (event.LeftIsDown()) {
        if (item == m_pressed)
            SetLook(m_pressed, PRESSED);
        else if (m_pressed.IsOk())
            SetLook(m_pressed, HIGHLIGHTED);
        return;
    }
    // Still on the hot item, so its look changes only when the mouse leaves the box and label.
    if (item == m_hot) {
        if (!active) {
            SetLook(m_hot, NORMAL);
            m_hot.Unset();
        }
        return;
    }
    SetLook(m_hot, NORMAL);
    if (active) {
        Release(item, false);
        m_hot = item;
    } else {
        m_hot.Unset();
    }
}

void wxCheckTree::OnMouseWheel(wxMouseEvent& event)
{
    event.Skip();
}

void wxCheckTree::OnSetFocus(wxFocusEvent&) {}

void wxCheckTree::OnKillFocus(wxFocusEvent& event)
{
    // Only the look and the tree's selection go; m_selected stays for SetFocusFromKbd.
    SetLook(m_selected, NORMAL);
    Unselect();
    event.Skip();
}

void wxCheckTree::OnDeleteItem(wxTreeEvent& event)
{
    // No look is set here, because the item is about to vanish; its id is only dropped.
    Forget(event.GetItem());
    event.Skip();
}
