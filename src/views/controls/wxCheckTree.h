#pragma once
// A tree whose items can carry a check box, drawn as the item's state image.
// Clicking the box or the label, or space on the selected item, toggles it;
// disabled items grey their box and text.
#include <wx/image.h>
#include <wx/treectrl.h>

#include <map>
#include <vector>

// Sent after a click or space toggled an item; extra long 1 when the item
// became checked, else 0 (a disabled item does not change and sends 0).
wxDECLARE_EVENT(wxEVT_CHECK_TREE_TOGGLED, wxTreeEvent);
// Sent when the tree receives the focus through keyboard navigation.
wxDECLARE_EVENT(wxEVT_CHECK_TREE_KEYBOARD_FOCUS, wxTreeEvent);

class wxCheckTree : public wxTreeCtrl {
public:
    // Check states: the item's state-image index.
    enum {
        UNCHECKED = 0, UNCHECKED_HOT, UNCHECKED_PRESSED, UNCHECKED_DISABLED,
        CHECKED, CHECKED_HOT, CHECKED_PRESSED, CHECKED_DISABLED
    };

    wxCheckTree(); // for creation by class name: no images, no handlers
    wxCheckTree(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTR_DEFAULT_STYLE);
    ~wxCheckTree() override;

    void MakeCheckable(const wxTreeItemId& item, bool checked = false);
    bool EnableItem(const wxTreeItemId& item, bool enable = true);
    bool DisableItem(const wxTreeItemId& item) { return EnableItem(item, false); }
    void Check(const wxTreeItemId& item, bool checked = true);
    void Uncheck(const wxTreeItemId& item);
    // States 4-7 count: every look of a checked box, disabled included.
    bool IsChecked(const wxTreeItemId& item) const;
    bool HasCheckBox(const wxTreeItemId& item) const;
    // Checked descendants of the parent in depth-first pre-order.
    void GetCheckedItems(const wxTreeItemId& parent, wxArrayTreeItemIds& items) const;

    void SetItemTextColour(const wxTreeItemId& item, const wxColour& colour) override;
    void SetFocusFromKbd() override;

    // The items the mouse and keyboard handling remember (for inspection).
    wxTreeItemId GetHotItem() const { return m_hot; }
    wxTreeItemId GetPressedItem() const { return m_pressed; }
    wxTreeItemId GetRememberedSelection() const { return m_selected; }
    bool IsDragIn() const { return m_dragIn; }
    size_t GetRememberedColourCount() const { return m_colours.size(); }

    // The eight 14x15 state images, in state order, transparent parts in
    // the mask colour.
    static std::vector<wxImage> BuildStateImages();

private:
    enum Look { NORMAL = 0, HIGHLIGHTED = 1, PRESSED = 2 };

    void SetLook(const wxTreeItemId& item, Look look);
    void Release(const wxTreeItemId& item, bool toggle);
    void SetState(const wxTreeItemId& item, int state);
    bool InActiveArea(int flags) const;
    wxTreeItemId HitItem(const wxPoint& pos, int* flags);
    void Forget(const wxTreeItemId& item);

    void OnSelChanged(wxTreeEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnEnterWindow(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnDeleteItem(wxTreeEvent& event);

    // Colour to restore when a disabled item is enabled again.
    std::map<void*, wxColour> m_colours;
    bool m_dragIn = false;
    wxTreeItemId m_hot;
    wxTreeItemId m_pressed;
    wxTreeItemId m_selected;

    wxDECLARE_DYNAMIC_CLASS(wxCheckTree);
};
