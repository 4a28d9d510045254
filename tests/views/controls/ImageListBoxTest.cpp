/*
 * Checks a list box that draws an icon and a text in each row and a thin line beneath it. One test
 * reads back rows, icons, selection and height through the public methods. The others call the
 * drawing methods directly on a bitmap with a white background and compare single pixels, so white
 * means that nothing was drawn there. Icons come from a temporary resource folder in which each
 * usable image has its own colour, so one pixel tells which file was chosen.
 */
#include "support/EnvVarOverride.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"
#include "views/controls/ImageListBox.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/settings.h>

namespace {

// Opens the drawing and measuring methods to the tests, which call them with their own DC and
// rectangle.
class Drawable : public ImageListBox {
public:
    using ImageListBox::ImageListBox;
    using ImageListBox::OnDrawItem;
    using ImageListBox::OnDrawSeparator;
    using ImageListBox::OnMeasureItem;
};

struct ListFixture {
    ListFixture()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "list", wxDefaultPosition, wxSize(300, 200));
        list = new Drawable(frame);
        frame->Show();
    }
    // The frame owns the list. Its deletion waits for idle time, so an idle pass is run here to
    // finish it before the next test.
    ~ListFixture()
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    wxFrame* frame;
    Drawable* list;
};

wxColour PixelAt(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

} // namespace

TEST(ImageListBox, HoldsRowsAndNeverTakesTheFocus)
{
    ListFixture f;
    EXPECT_EQ(f.list->GetName(), "wxVListBox");
    EXPECT_FALSE(f.list->AcceptsFocus());
    EXPECT_FALSE(f.list->AcceptsFocusFromKeyboard());
    // The pale yellow is expected under a light theme only, so the check is left out under a dark
    // one.
    if (!wxSystemSettings::GetAppearance().IsDark())
        EXPECT_EQ(f.list->GetSelectionBackground(), wxColour(255, 255, 136));
    EXPECT_GE(f.list->GetRowHeight(), 21);
    EXPECT_EQ(f.list->OnMeasureItem(3), f.list->GetRowHeight());

    wxArrayString texts, icons;
    texts.Add("a.rb");
    texts.Add("b.rb");
    texts.Add("c.rb");
    // Rows without an icon entry must give an empty name, as row 2 does, and not read past the
    // shorter array.
    icons.Add("source_ruby.png"); // fewer icons than rows
    f.list->SetItems(texts, icons);
    EXPECT_EQ(f.list->GetCount(), 3u);
    EXPECT_EQ(f.list->GetItemCount(), 3u);
    EXPECT_EQ(f.list->GetString(2), "c.rb");
    EXPECT_EQ(f.list->GetIcon(0), "source_ruby.png");
    EXPECT_EQ(f.list->GetIcon(2), "");

    // Row 1 is selected and the list then shrinks to one row, so a selection that was kept would
    // point outside it.
    f.list->SetSelection(1);
    f.list->SetItems(std::vector<wxString>{"only"}, {});
    EXPECT_EQ(f.list->GetCount(), 1u);
    EXPECT_EQ(f.list->GetSelection(), wxNOT_FOUND);

    // A larger font makes taller rows, so its labels are not clipped.
    f.list->SetFont(wxFont(wxFontInfo(30)));
    EXPECT_GT(f.list->GetRowHeight(), 30);
}

TEST(ImageListBox, IconNameChoosesTheImageDrawnBeforeTheText)
{
    testsupport::TempDir dir;
    // Saves PNG data whatever the name says, which is how the .gif file below comes to hold
    // something that is not a GIF.
    const auto square = [&](const char* name, unsigned char r, unsigned char g, unsigned char b) {
        wxImage image(8, 8);
        image.SetRGB(wxRect(0, 0, 8, 8), r, g, b);
        ASSERT_TRUE(image.SaveFile(dir.wfile(name), wxBITMAP_TYPE_PNG));
    };
    square("green.png", 20, 200, 20);
    square("spacer.png", 20, 20, 200);
    square("png-inside.gif", 200, 20, 200); // not a GIF: draws nothing
    // A 1x1 red GIF.
    testsupport::WriteBytes(dir.file("running.gif"),
                            std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                                        ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                                        35));
    // Set before the list loads its first icon, so that the names below are looked up in this
    // folder.
    testsupport::EnvVarOverride resources("SOLVANTA_RESOURCES_DIR", dir.wpath());

    ListFixture f;
    std::vector<wxString> icons = {"green.png", "running.gif", "", "png-inside.gif", "missing.png"};
    // Six rows for five icons: row 5 has no entry at all, while row 2 has an empty one. Both must
    // draw the spacer's blue.
    f.list->SetItems(std::vector<wxString>(icons.size() + 1, "row"), icons);
    const int h = f.list->GetRowHeight();
    struct Case { size_t row; wxColour colour; } cases[] = {
        {0, wxColour(20, 200, 20)}, {1, wxColour(255, 0, 0)}, {2, wxColour(20, 20, 200)},
        {3, *wxWHITE}, {4, *wxWHITE}, {5, wxColour(20, 20, 200)}, // no icon entry: the spacer
    };
    // Each row is painted at the top of its own bitmap, so the same pixel serves for all of them.
    // The DC's block closes before the bitmap is read.
    for (const Case& c : cases) {
        wxBitmap bitmap(200, h);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            f.list->OnDrawItem(dc, wxRect(0, 0, 200, h), c.row);
        }
        // The label rectangle starts 2 pixels in; the icon sits at its corner.
        EXPECT_EQ(PixelAt(bitmap.ConvertToImage(), 2, 2), c.colour) << "row " << c.row;
    }
}

TEST(ImageListBox, EveryRowGetsAGreyLineAtItsBottom)
{
    ListFixture f;
    wxBitmap bitmap(100, 21);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        // A named variable because OnDrawSeparator takes the rectangle by non-const reference and
        // may change it.
        wxRect rect(0, 0, 100, 21);
        f.list->OnDrawSeparator(dc, rect, 0);
    }
    const wxImage image = bitmap.ConvertToImage();
    // In a rectangle 21 pixels high the last line is y 20. It must be grey in the middle but white
    // at x 0, so the line stops short of the left edge, and y 19 must be white, so it is one pixel
    // thick.
    EXPECT_EQ(PixelAt(image, 50, 20), wxColour(192, 192, 192));
    EXPECT_EQ(PixelAt(image, 0, 20), *wxWHITE);
    EXPECT_EQ(PixelAt(image, 50, 19), *wxWHITE);
}
