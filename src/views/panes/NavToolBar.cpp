/*
 * Swaps the images of the navigation tools as the pointer moves over them. OnMouseEnter looks the
 * hovered id up in a fixed table, repaints the tools listed there, then marks the tool of the pane
 * the owner reports as shown.
 */
#include "views/panes/NavToolBar.h"

#include "helpers/values/MainFrameServices.h"
#include "helpers/ui/ResourceBitmap.h"

#include <wx/log.h>

namespace {

struct NavImage {
    int toolId;
    const char* name; // "nav-<name>.png" and "nav-<name>-active.png"
};
const NavImage kNavImages[] = {
    {3041, "project"}, {3042, "source-control"}, {3043, "find"}, {3044, "todo"}, {3045, "requirement"},
};

// Returns a pointer into the table itself, so callers may compare entries by address; null means
// the id has no images here.
const NavImage* FindNavImage(int toolId)
{
    for (const NavImage& image : kNavImages)
        if (image.toolId == toolId)
            return &image;
    return nullptr;
}

} // namespace

NavToolBar::NavToolBar(wxWindow* parent, MainFrameServices* owner)
    : wxToolBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                wxTB_VERTICAL | wxTB_FLAT | wxTB_NODIVIDER | wxBORDER_NONE, "toolbar"),
      m_owner(owner)
{
    SetToolBitmapSize(wxSize(32, 40));
}

NavToolBar::~NavToolBar() = default;

void NavToolBar::OnMouseEnter(int toolId)
{
    const int shown = m_owner ? m_owner->GetActiveNavToolId() : -1;
    // Images are read each time: a missing or broken file leaves the tool's
    // image as it is (the toolkit refuses an invalid bitmap).
    const auto setImage = [this](const NavImage& tool, bool active) {
        const wxString file = wxString("nav-") + tool.name + (active ? "-active.png" : ".png");
        const wxBitmap bitmap = LoadResourceBitmap(file);
        if (bitmap.IsOk())
            SetToolNormalBitmap(tool.toolId, bitmap);
        else if (m_owner)
            m_owner->PrintLine("[WARN] cannot load the image " + file);
    };
    const auto print = [this](int id) {
        if (m_owner)
            m_owner->PrintLine(wxString::Format("value: %d", id));
    };

    if (const NavImage* hovered = FindNavImage(toolId)) {
        // With 3043 hovered and 3041 shown, this pass gives 3043 its active image and 3041 its
        // inactive one; the step after it turns 3041 active again.
        for (const NavImage& tool : kNavImages)
            setImage(tool, &tool == hovered);
    } else {
        print(toolId);
    }
    // Must come after the loop, which would otherwise overwrite the shown tool's active image.
    if (const NavImage* active = FindNavImage(shown))
        setImage(*active, true);
    else if (shown == -1)
        print(toolId);
}
