/*
 * Feeds mouse and key events to a tree with check boxes and checks item states, toggle events and
 * the items the tree remembers; the last test samples pixels of the state images. Build creates
 * the shown frame and a small tree and must run before the other fixture helpers, which use m_tree
 * and the positions of its items. Events go straight to the tree's handler, so a state can be
 * checked right after the call. Toggle events collect in m_toggled in the order they arrive.
 */
#include "support/GuiTestSupport.h"
#include "views/controls/wxCheckTree.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/settings.h>

namespace {

class CheckTreeTest : public ::testing::Test {
protected:
    // Called by the tests and not from SetUp, since the style must be known when the tree is
    // created. The folder stays collapsed, so the child has no place on screen.
    void Build(long style = wxTR_DEFAULT_STYLE)
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "tree", wxDefaultPosition, wxSize(500, 400));
        m_tree = new wxCheckTree(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, style);
        m_root = m_tree->AddRoot("root");
        m_a = m_tree->AppendItem(m_root, "alpha item");
        m_b = m_tree->AppendItem(m_root, "beta item");
        m_folder = m_tree->AppendItem(m_root, "folder");
        m_child = m_tree->AppendItem(m_folder, "child item");
        // The second argument is the starting state, here unchecked. The root is left out of the
        // list.
        for (auto item : {m_a, m_b, m_folder, m_child})
            m_tree->MakeCheckable(item, false);
        // wxWidgets does not allow expanding a hidden root; its children show at the top level
        // anyway.
        if (!(style & wxTR_HIDE_ROOT))
            m_tree->Expand(m_root);
        // The extra long value is the item's state after the click: 1 for checked, 0 for
        // unchecked.
        m_tree->Bind(wxEVT_CHECK_TREE_TOGGLED, [this](wxTreeEvent& e) {
            m_toggled.emplace_back(e.GetItem(), e.GetExtraLong());
        });
        m_frame->Show();
        // Lets pending events run, so that the items are laid out before a test asks for their
        // positions.
        testsupport::PumpEvents();
    }
    void TearDown() override
    {
        // Null when a test has already destroyed its frame itself.
        if (m_frame)
            m_frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    wxPoint LabelPoint(const wxTreeItemId& item)
    {
        wxRect rect;
        // The last argument limits the rectangle to the label text, so its middle is a point on
        // the text and not merely in the row. The call fails for an item that is not visible.
        EXPECT_TRUE(m_tree->GetBoundingRect(item, rect, true));
        return wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2);
    }
    // Walks pixel by pixel from the left edge along the middle of the item's row until HitTest
    // reports this item's expand button. If the label's middle is reached first, the test is
    // marked as failed and the label point is returned so that the caller can go on.
    wxPoint ButtonPoint(const wxTreeItemId& item)
    {
        const wxPoint label = LabelPoint(item);
        for (int x = 0; x < label.x; ++x) {
            int flags = 0;
            if (m_tree->HitTest(wxPoint(x, label.y), flags) == item && (flags & wxTREE_HITTEST_ONITEMBUTTON))
                return wxPoint(x, label.y);
        }
        ADD_FAILURE() << "no expand button found";
        return label;
    }
    void Mouse(wxEventType type, const wxPoint& at, bool leftDown)
    {
        wxMouseEvent event(type);
        event.SetPosition(at);
        // A hand-made event knows nothing of the real mouse, so the caller states whether the
        // button is held: true for a press or a drag, false after the release.
        event.m_leftDown = leftDown;
        event.SetEventObject(m_tree);
        m_tree->GetEventHandler()->ProcessEvent(event);
    }
    void Click(const wxPoint& at)
    {
        Mouse(wxEVT_LEFT_DOWN, at, true);
        Mouse(wxEVT_LEFT_UP, at, false);
    }
    void Key(wxEventType type, int code)
    {
        wxKeyEvent event(type);
        event.m_keyCode = code;
        event.SetEventObject(m_tree);
        m_tree->GetEventHandler()->ProcessEvent(event);
    }
    int State(const wxTreeItemId& item) { return m_tree->GetItemState(item); }

    wxFrame* m_frame = nullptr;
    wxCheckTree* m_tree = nullptr;
    wxTreeItemId m_root, m_a, m_b, m_folder, m_child;
    std::vector<std::pair<wxTreeItemId, long>> m_toggled;
};

} // namespace

TEST_F(CheckTreeTest, ClickOnLabelTogglesAndHighlights)
{
    Build();
    EXPECT_EQ(m_tree->GetName(), "treeCtrl");
    Click(LabelPoint(m_a));
    // The pointer still rests on the label after the release, hence the HOT variant of the checked
    // state.
    EXPECT_EQ(State(m_a), wxCheckTree::CHECKED_HOT);
    EXPECT_TRUE(m_tree->IsChecked(m_a));
    Click(LabelPoint(m_a));
    EXPECT_EQ(State(m_a), wxCheckTree::UNCHECKED_HOT);
    EXPECT_FALSE(m_tree->IsChecked(m_a));
    ASSERT_EQ(m_toggled.size(), 2u);
    EXPECT_EQ(m_toggled[0], std::make_pair(m_a, 1L));
    EXPECT_EQ(m_toggled[1], std::make_pair(m_a, 0L));
    EXPECT_EQ(m_tree->GetHotItem(), m_a);

    // The double-click event toggles once more.
    Mouse(wxEVT_LEFT_DCLICK, LabelPoint(m_a), false);
    EXPECT_EQ(State(m_a), wxCheckTree::CHECKED_HOT);
    EXPECT_EQ(m_toggled.size(), 3u);
}

TEST_F(CheckTreeTest, ClicksThatMustNotToggle)
{
    Build();
    // Pressed on one item, released on another.
    Mouse(wxEVT_LEFT_DOWN, LabelPoint(m_a), true);
    // The press alone changes only the look. A toggle needs the release on the same item, so
    // letting go over m_b resets m_a, and m_b turns hot because the pointer is now there.
    EXPECT_EQ(State(m_a), wxCheckTree::UNCHECKED_PRESSED);
    Mouse(wxEVT_LEFT_UP, LabelPoint(m_b), false);
    EXPECT_EQ(State(m_a), wxCheckTree::UNCHECKED);
    EXPECT_EQ(State(m_b), wxCheckTree::UNCHECKED_HOT);

    // Entering with the button held, released on an item.
    Mouse(wxEVT_ENTER_WINDOW, LabelPoint(m_a), true);
    // A button already down on entering marks a drag that began outside. The mark lasts until the
    // release, which therefore does not count as a click.
    EXPECT_TRUE(m_tree->IsDragIn());
    Mouse(wxEVT_MOTION, LabelPoint(m_a), true);
    EXPECT_EQ(State(m_a), wxCheckTree::UNCHECKED); // no look changes while dragging in
    Mouse(wxEVT_LEFT_UP, LabelPoint(m_a), false);
    EXPECT_FALSE(m_tree->IsDragIn());
    EXPECT_EQ(State(m_a), wxCheckTree::UNCHECKED_HOT);

    // Right of the label: outside the active area.
    const wxPoint label = LabelPoint(m_b);
    // This point is level with m_b but past its text, near the right edge of the window. Moving
    // there also takes the HOT look away from m_a.
    Click(wxPoint(m_tree->GetClientSize().x - 5, label.y));
    EXPECT_EQ(State(m_a), wxCheckTree::UNCHECKED);
    EXPECT_EQ(State(m_b), wxCheckTree::UNCHECKED);
    EXPECT_FALSE(m_tree->GetHotItem().IsOk());
    EXPECT_TRUE(m_toggled.empty());
}

TEST_F(CheckTreeTest, ExpandButtonExpandsAndCollapsesWithoutToggling)
{
    Build();
    ASSERT_FALSE(m_tree->IsExpanded(m_folder));
    const wxPoint button = ButtonPoint(m_folder);
    // Opening the folder does not move its own row, so the same point serves both clicks.
    Click(button);
    EXPECT_TRUE(m_tree->IsExpanded(m_folder));
    Click(button);
    EXPECT_FALSE(m_tree->IsExpanded(m_folder));
    EXPECT_EQ(State(m_folder), wxCheckTree::UNCHECKED);
    EXPECT_TRUE(m_toggled.empty());
}

TEST_F(CheckTreeTest, DisabledItemsStayButReportTheClick)
{
    Build();
    // A colour of its own lets the test see that enabling brings back exactly this colour and not
    // a default one.
    m_tree->SetItemTextColour(m_a, *wxRED);
    ASSERT_TRUE(m_tree->DisableItem(m_a));
    EXPECT_EQ(State(m_a), wxCheckTree::UNCHECKED_DISABLED);
    EXPECT_EQ(m_tree->GetItemTextColour(m_a), wxColour(161, 161, 146));
    Click(LabelPoint(m_a));
    EXPECT_EQ(State(m_a), wxCheckTree::UNCHECKED_DISABLED);
    // The click is reported although nothing changed; the value 0 is the state the item kept.
    ASSERT_EQ(m_toggled.size(), 1u);
    EXPECT_EQ(m_toggled[0].second, 0L);

    // Disabling blocks the mouse but not the program: Check still changes the state, and it
    // survives enabling.
    m_tree->Check(m_a);
    EXPECT_EQ(State(m_a), wxCheckTree::CHECKED_DISABLED);
    ASSERT_TRUE(m_tree->EnableItem(m_a));
    EXPECT_EQ(State(m_a), wxCheckTree::CHECKED);
    EXPECT_EQ(m_tree->GetItemTextColour(m_a), *wxRED);

    const wxColour before = m_tree->GetItemTextColour(m_b);
    // Succeeds with nothing to undo, and must leave colour and state alone.
    EXPECT_TRUE(m_tree->EnableItem(m_b)); // never disabled
    EXPECT_EQ(m_tree->GetItemTextColour(m_b), before);
    EXPECT_EQ(State(m_b), wxCheckTree::UNCHECKED);

    const wxTreeItemId plain = m_tree->AppendItem(m_root, "no box");
    EXPECT_FALSE(m_tree->EnableItem(plain));
    EXPECT_FALSE(m_tree->EnableItem(wxTreeItemId()));
    // The starting state counts only when a box is first added: m_b stays unchecked despite true,
    // while the plain item had no box and starts checked.
    m_tree->MakeCheckable(m_b, true); // already has a box
    EXPECT_EQ(State(m_b), wxCheckTree::UNCHECKED);
    m_tree->MakeCheckable(plain, true);
    EXPECT_EQ(State(plain), wxCheckTree::CHECKED);
}

TEST_F(CheckTreeTest, KeyboardSelectsTogglesAndClears)
{
    Build();
    m_tree->SelectItem(m_b);
    EXPECT_EQ(m_tree->GetRememberedSelection(), m_b);
    EXPECT_EQ(State(m_b), wxCheckTree::UNCHECKED_HOT);
    // The space key acts on the selected item like a mouse button: pressed on key down, toggled on
    // key up.
    Key(wxEVT_KEY_DOWN, WXK_SPACE);
    EXPECT_EQ(State(m_b), wxCheckTree::UNCHECKED_PRESSED);
    Key(wxEVT_KEY_UP, WXK_SPACE);
    EXPECT_EQ(State(m_b), wxCheckTree::CHECKED_HOT);
    ASSERT_EQ(m_toggled.size(), 1u);
    EXPECT_EQ(m_toggled[0], std::make_pair(m_b, 1L));

    // Escape drops both the remembered and the tree's own selection, but the box stays checked.
    Key(wxEVT_KEY_UP, WXK_ESCAPE);
    EXPECT_EQ(State(m_b), wxCheckTree::CHECKED);
    EXPECT_FALSE(m_tree->GetRememberedSelection().IsOk());
    EXPECT_FALSE(m_tree->GetSelection().IsOk());
}

TEST_F(CheckTreeTest, FirstKeyWithoutCurrentItemSelectsRootOrFirstChild)
{
    // Single-selection trees always make some item current when idle;
    // multiple-selection trees start without one.
    struct Case { long style; bool root; } cases[] = {{wxTR_MULTIPLE, true},
                                                      {wxTR_MULTIPLE | wxTR_HIDE_ROOT, false}};
    for (const auto& c : cases) {
        Build(wxTR_DEFAULT_STYLE | c.style);
        // If an item were already current, the key press below would not reach the fallback under
        // test.
        ASSERT_FALSE(m_tree->GetFocusedItem().IsOk()) << c.style;
        Key(wxEVT_CHAR, 'x');
        wxArrayTreeItemIds selected;
        ASSERT_EQ(m_tree->GetSelections(selected), 1u);
        // A hidden root has no row to show as selected, so its first child is expected instead.
        EXPECT_EQ(selected[0], c.root ? m_root : m_a);
        // Each round needs a tree with another style. The null pointer keeps TearDown from
        // destroying the same frame again.
        m_frame->Destroy();
        m_frame = nullptr;
        wxTheApp->ProcessIdle();
    }

    Build(wxTR_DEFAULT_STYLE | wxTR_MULTIPLE | wxTR_HIDE_ROOT);
    // With the root hidden and no children left there is nothing to select, and the key must be
    // ignored.
    m_tree->DeleteChildren(m_root);
    Key(wxEVT_CHAR, 'x');
    wxArrayTreeItemIds selected;
    EXPECT_EQ(m_tree->GetSelections(selected), 0u);
}

TEST_F(CheckTreeTest, CheckedItemsInPreOrder)
{
    Build();
    // The calls follow no tree order, yet the result must: beta, folder, then the folder's child,
    // parent before child. The child counts although its folder is collapsed, and m_a drops out
    // because it is unchecked again.
    m_tree->Check(m_child);
    m_tree->Check(m_b);
    m_tree->Check(m_folder);
    m_tree->Check(m_a);
    m_tree->Uncheck(m_a);
    wxArrayTreeItemIds items;
    m_tree->GetCheckedItems(m_root, items);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], m_b);
    EXPECT_EQ(items[1], m_folder);
    EXPECT_EQ(items[2], m_child);
}

TEST_F(CheckTreeTest, EmptyingTheTreeForgetsRememberedItems)
{
    Build();
    m_tree->SelectItem(m_a);
    // No release follows, so m_b is still the pressed item when the tree is emptied. Disabling the
    // child adds a remembered colour.
    Mouse(wxEVT_LEFT_DOWN, LabelPoint(m_b), true);
    m_tree->DisableItem(m_child);
    ASSERT_TRUE(m_tree->GetPressedItem().IsOk());
    ASSERT_GT(m_tree->GetRememberedColourCount(), 0u);

    // Remembered ids would refer to deleted items from here on, so each of them must be cleared.
    m_tree->DeleteAllItems();
    EXPECT_FALSE(m_tree->GetRememberedSelection().IsOk());
    EXPECT_FALSE(m_tree->GetPressedItem().IsOk());
    EXPECT_FALSE(m_tree->GetHotItem().IsOk());
    EXPECT_EQ(m_tree->GetRememberedColourCount(), 0u);

    // Refilled, the tree works as new.
    const wxTreeItemId root = m_tree->AddRoot("again");
    const wxTreeItemId item = m_tree->AppendItem(root, "fresh item");
    m_tree->MakeCheckable(item);
    m_tree->Expand(root);
    testsupport::PumpEvents();
    Click(LabelPoint(item));
    EXPECT_EQ(State(item), wxCheckTree::CHECKED_HOT);
}

TEST(CheckTreeImages, StateImagesAreDrawnAsSpecified)
{
    const std::vector<wxImage> images = wxCheckTree::BuildStateImages();
    ASSERT_EQ(images.size(), 8u);
    auto rgb = [](const wxImage& image, int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    for (const wxImage& image : images) {
        EXPECT_EQ(image.GetSize(), wxSize(14, 15));
        EXPECT_TRUE(image.HasMask());
        // The box ends at column and row 12 of the 14 by 15 image: (12, 12) is drawn, while the
        // points sampled in column 13 and in rows 13 and 14 are masked out.
        EXPECT_TRUE(image.IsTransparent(13, 0));
        EXPECT_TRUE(image.IsTransparent(0, 13));
        EXPECT_TRUE(image.IsTransparent(5, 14));
        EXPECT_FALSE(image.IsTransparent(12, 12));
    }
    // The first number is both the state and the index into the images. Points (5, 9), (3, 5) and
    // (9, 3) lie on the tick; in state 7 the tick has the same grey as the corner at (0, 0).
    struct Case { int state; int x, y; wxColour colour; } cases[] = {
        {0, 0, 0, wxColour(0x1C, 0x51, 0x80)},  {0, 1, 1, wxColour(0xDC, 0xDC, 0xD7)},
        {0, 11, 11, wxColour(0xFF, 0xFF, 0xFF)}, {1, 1, 1, wxColour(0xFF, 0xF0, 0xCF)},
        {1, 6, 6, wxColour(0xE7, 0xE7, 0xE3)},  {1, 11, 11, wxColour(0xF8, 0xB3, 0x30)},
        {2, 1, 1, wxColour(0xB0, 0xB0, 0xA7)},  {2, 11, 11, wxColour(0xF1, 0xEF, 0xDF)},
        {3, 0, 0, wxColour(0xCA, 0xC8, 0xBB)},  {3, 6, 6, wxColour(0xFF, 0xFF, 0xFF)},
        {4, 5, 9, wxColour(0x21, 0xA1, 0x21)},  {4, 3, 5, wxColour(0x21, 0xA1, 0x21)},
        {4, 9, 3, wxColour(0x21, 0xA1, 0x21)},  {5, 5, 9, wxColour(0x21, 0xA1, 0x21)},
        {6, 9, 3, wxColour(0x19, 0x7A, 0x18)},  {6, 5, 10, wxColour(0x1D, 0x8C, 0x1B)},
        {7, 5, 9, wxColour(0xCA, 0xC8, 0xBB)},  {7, 0, 0, wxColour(0xCA, 0xC8, 0xBB)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rgb(images[c.state], c.x, c.y), c.colour) << "state " << c.state << " at " << c.x << "," << c.y;
    // Unchecked boxes carry no tick.
    EXPECT_NE(rgb(images[0], 5, 9), wxColour(0x21, 0xA1, 0x21));
}
