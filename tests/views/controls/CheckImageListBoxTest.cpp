/*
 * Checks a list box whose rows carry a check box, an icon and a label, using a real list in a
 * visible frame. Rows are put in through SetItems and then toggled, looked up by mouse position or
 * painted into a bitmap whose pixels are compared. The icon test instead calls the static loader
 * against a temporary resource folder, so it needs no list. Tests that depend on the row height
 * ask the list for it, since it isn't a fixed number.
 */
#include "support/EnvVarOverride.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"
#include "views/controls/CheckImageListBox.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

namespace {

// Makes the drawing method callable from the tests, so a row can be painted into a bitmap without
// waiting for a paint event.
class Drawable : public CheckImageListBox {
public:
    using CheckImageListBox::CheckImageListBox;
    using CheckImageListBox::OnDrawItem;
};

struct ListFixture {
    ListFixture()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "list", wxDefaultPosition, wxSize(300, 200));
        list = new Drawable(frame);
        frame->Show();
    }
    ~ListFixture()
    {
        // Destroy puts off deleting a top-level window until idle time; the idle pass deletes it
        // now, along with the list it owns, so it doesn't linger into the next test.
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    wxFrame* frame;
    Drawable* list;
};

// All rows start checked and are labelled by index: Rows(3) gives file0.rb, file1.rb and file2.rb.
std::vector<CheckImageListBoxItem> Rows(int count)
{
    std::vector<CheckImageListBoxItem> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({"git_modified.png", "M", wxString::Format("file%d.rb", i), true});
    return rows;
}

} // namespace

TEST(CheckImageListBox, ToggleAndCheckedLabels)
{
    ListFixture f;
    EXPECT_EQ(f.list->GetName(), "wxVListBox");
    auto rows = Rows(3);
    rows[1].checked = false;
    f.list->SetItems(rows);
    EXPECT_EQ(f.list->GetItemCount(), 3u);
    // Row 1 was unchecked, so its label is missing and the others keep their order. The temporary
    // vector lives until the end of this statement, long enough for the array to copy from it.
    EXPECT_EQ(f.list->GetCheckedLabels(), wxArrayString(2, std::vector<wxString>{"file0.rb", "file2.rb"}.data()));

    // A row is selected first to show that toggling also clears the selection.
    f.list->SetSelection(0);
    f.list->ToggleItem(0);
    EXPECT_FALSE(f.list->GetItem(0).checked);
    EXPECT_EQ(f.list->GetSelection(), wxNOT_FOUND);
    f.list->ToggleItem(0);
    EXPECT_TRUE(f.list->GetItem(0).checked);
    EXPECT_EQ(f.list->GetItem(0).value, "M");

    f.list->ToggleItem(3); // outside the rows
    // size_t(-1) is what wxNOT_FOUND becomes when used as a row number. Neither call may change a
    // row, so two labels stay checked.
    f.list->ToggleItem(size_t(-1));
    EXPECT_EQ(f.list->GetCheckedLabels().size(), 2u);

    f.list->ToggleItem(0);
    f.list->ToggleItem(2);
    EXPECT_TRUE(f.list->GetCheckedLabels().empty());
    // An empty list must answer for row 0 with an empty label instead of reading past its rows.
    f.list->SetItems({});
    EXPECT_TRUE(f.list->IsEmpty());
    EXPECT_EQ(f.list->GetItemLabel(0), "");
}

TEST(CheckImageListBox, ItemFromPointCountsRowsAndScrolling)
{
    ListFixture f;
    f.list->SetItems(Rows(50));
    testsupport::PumpEvents();
    const int h = f.list->GetRowHeight();
    EXPECT_GE(h, 21);
    // Takes both sides of a row border: with a height of 21, y 20 is still row 0, y 21 is row 1
    // and y 65 is row 3.
    struct Case { int y; size_t row; } cases[] = {{0, 0}, {h - 1, 0}, {h, 1}, {3 * h + 2, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(f.list->ItemFromPoint(wxPoint(5, c.y)), c.row) << c.y;
    f.list->ScrollToRow(10);
    testsupport::PumpEvents();
    // Fatal, because the two checks below count from row 10 at the top. Fifty rows are far more
    // than the frame can show, so there is room to scroll that far.
    ASSERT_EQ(f.list->GetVisibleRowsBegin(), 10u);
    EXPECT_EQ(f.list->ItemFromPoint(wxPoint(5, 0)), 10u);
    EXPECT_EQ(f.list->ItemFromPoint(wxPoint(5, h)), 11u);
}

TEST(CheckImageListBox, IconNameChoosesFormat)
{
    testsupport::TempDir dir;
    wxImage image(8, 8);
    image.SetRGB(wxRect(0, 0, 8, 8), 200, 30, 30);
    // A 1x1 red GIF.
    testsupport::WriteBytes(dir.file("real.gif"),
                            std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                                        ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                                        35));
    ASSERT_TRUE(image.SaveFile(dir.wfile("real.png"), wxBITMAP_TYPE_PNG));
    // The type argument decides the format, so this file holds PNG data under a .gif name. It must
    // fail to load, which shows that the name picks the decoder.
    ASSERT_TRUE(image.SaveFile(dir.wfile("png-inside.gif"), wxBITMAP_TYPE_PNG));
    // The image an empty icon name falls back to; without it the "" case could not load from this
    // folder.
    ASSERT_TRUE(image.SaveFile(dir.wfile("spacer.png"), wxBITMAP_TYPE_PNG));
    testsupport::EnvVarOverride resources("SOLVANTA_RESOURCES_DIR", dir.wpath());

    struct Case { const char* icon; bool ok; } cases[] = {
        {"real.gif", true}, {"real.png", true}, {"png-inside.gif", false}, {"missing.png", false}, {"", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckImageListBox::LoadRowIcon({c.icon, "", "label", false}).IsOk(), c.ok) << c.icon;
    EXPECT_EQ(LoadResourceGifBitmap("real.gif").GetSize(), wxSize(1, 1));
}

TEST(CheckImageListBox, RowShowsIconAfterTheCheckBox)
{
    ListFixture f;
    f.list->SetItems({{"git_modified.png", "M", "changed.rb", true}, {"", "", "spaced.rb", false}});
    const int h = f.list->GetRowHeight();
    // The inner block ends the memory DC before the bitmap is converted, because a bitmap should
    // not be read while it is selected into a DC.
    auto drawRow = [&](size_t row) {
        wxBitmap bitmap(200, h);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            f.list->OnDrawItem(dc, wxRect(0, 0, 200, h), row);
        }
        return bitmap.ConvertToImage();
    };
    const wxImage drawn = drawRow(0);
    // git_modified.png is an orange square from (2,2); drawn at (21,2).
    EXPECT_EQ(wxColour(drawn.GetRed(21 + 5, 2 + 3), drawn.GetGreen(21 + 5, 2 + 3), drawn.GetBlue(21 + 5, 2 + 3)),
              wxColour(220, 140, 20));

    // An empty icon draws the blank spacer: the same spot stays white.
    const wxImage blank = drawRow(1);
    EXPECT_EQ(wxColour(blank.GetRed(26, 5), blank.GetGreen(26, 5), blank.GetBlue(26, 5)), *wxWHITE);
}
