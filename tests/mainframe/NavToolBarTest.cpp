// The navigation bar in the real main window: its style, the hover that
// marks the tool under the pointer and the shown pane's tool, the lines it
// prints when no pane is shown, and the same for a real pointer.
#include "MainFrame.h"
#include "helpers/files/Folders.h"
#include "helpers/text/Utf8.h"
#include "helpers/ui/ResourceBitmap.h"
#include "models/Project.h"
#include "support/BitmapPixels.h"
#include "support/ChildTestRun.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/StderrCapture.h"
#include "views/panes/FindInProjectPanel.h"
#include "views/panes/NavToolBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <wx/aui/auibook.h>
#include <wx/bmpbuttn.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

#include <climits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

using testsupport::BitmapPixels;
using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;

namespace {

const std::map<int, std::string> kToolImages = {
    {3041, "project"}, {3042, "source-control"}, {3043, "find"}, {3044, "todo"}, {3045, "requirement"},
};

// The resource file whose pixels the tool shows now, of the three it may
// wear; "?" when none matches.
std::string ShownImage(NavToolBar* bar, int id)
{
    const std::string shown = BitmapPixels(bar->FindById(id)->GetNormalBitmap());
    const std::string name = "nav-" + kToolImages.at(id);
    for (const std::string& file : {name + ".png", name + "-active.png", name + "-active-dark.png"})
        if (BitmapPixels(LoadResourceBitmap(file)) == shown)
            return file;
    return "?";
}

std::vector<std::string> ValueLines(const std::string& out)
{
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("value: ", 0) == 0)
            lines.push_back(line);
    return lines;
}

// A main window with the navigation bar shown (as with a project open).
class NavToolBarWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame()->SetSize(1200, 900);
        frame()->ShowProjectPanes(&m_project);
        frame()->GetPaneManager().Update();
        PumpEvents(50);
    }
    void TearDown() override { frame()->ShowProjectPanes(nullptr); }
    MainFrame* frame() const { return m_window.frame(); }
    NavToolBar* bar() const { return frame()->GetNavToolBar(); }

    testsupport::MainWindowFixture m_window;
    Project m_project;
};

} // namespace

TEST_F(NavToolBarWindow, IsAVerticalFlatBarNamedToolbar)
{
    for (long style : {long(wxTB_VERTICAL), long(wxTB_FLAT), long(wxTB_NODIVIDER), long(wxBORDER_NONE)})
        EXPECT_TRUE(bar()->HasFlag(style)) << style;
    EXPECT_FALSE(bar()->HasFlag(wxTB_TEXT));
    EXPECT_EQ(bar()->GetName(), "toolbar");
    EXPECT_EQ(bar()->GetParent(), frame());
    EXPECT_EQ(bar()->GetToolBitmapSize(), wxSize(32, 40));
    // A gap, the five tools in order, a gap.
    ASSERT_EQ(bar()->GetToolsCount(), 7u);
    EXPECT_TRUE(bar()->GetToolByPos(0)->IsControl());
    EXPECT_TRUE(bar()->GetToolByPos(6)->IsControl());
    int pos = 1;
    for (const auto& [id, image] : kToolImages)
        EXPECT_EQ(bar()->GetToolPos(id), pos++) << image;
}

TEST_F(NavToolBarWindow, HoverMarksTheToolAndTheShownPanesTool)
{
    const bool dark = wxSystemSettings::GetAppearance().IsDark();
    const std::string activeEnd = dark ? "-active-dark.png" : "-active.png";
    const struct {
        const char* what;
        const char* shownPane; // "" for none
        std::vector<int> hovers;
        std::vector<std::string> printed;
        std::map<int, std::string> images; // tools not named wear "nav-<name>.png"
    } cases[] = {
        {"project shown, hover TODO", "project_pane", {3044}, {}, {{3044, "-active.png"}, {3041, "-active.png"}}},
        {"no pane, hover find", "", {3043}, {"value: 3043"}, {{3043, "-active.png"}}},
        {"no pane, hover find then leave", "", {3043, -1}, {"value: 3043", "value: -1", "value: -1"},
         {{3043, "-active.png"}}},
        {"project shown, hover git then leave", "project_pane", {3042, -1}, {"value: -1"},
         {{3042, "-active.png"}, {3041, "-active.png"}}},
        {"find shown, hover requirement", "find_pane", {3045}, {}, {{3045, "-active.png"}, {3043, "-active.png"}}},
        {"project shown, hover project", "project_pane", {3041}, {}, {{3041, "-active.png"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* pane : {"project_pane", "find_pane", "source_control_pane", "todo_pane", "requirement_pane"})
            frame()->ShowPane(pane, false);
        if (*c.shownPane)
            frame()->ActivateNavPane(c.shownPane);
        testsupport::StdoutCapture out;
        for (int id : c.hovers)
            bar()->OnMouseEnter(id);
        EXPECT_EQ(ValueLines(out.text()), c.printed);
        for (const auto& [id, name] : kToolImages) {
            const auto marked = c.images.find(id);
            EXPECT_EQ(ShownImage(bar(), id), "nav-" + name + (marked == c.images.end() ? ".png" : marked->second))
                << id;
        }
    }
    // Activation itself uses the appearance's active image.
    frame()->ActivateNavPane("project_pane");
    frame()->ShowPane("project_pane", false);
    frame()->ActivateNavPane("find_pane");
    EXPECT_EQ(ShownImage(bar(), 3043), "nav-find" + activeEnd);
}

TEST_F(NavToolBarWindow, ARealPointerOnTheFindToolAndOffTheBar)
{
    for (const char* pane : {"project_pane", "find_pane"})
        frame()->ShowPane(pane, false);
    frame()->Raise();
    PumpEvents(100);
    wxUIActionSimulator mouse;
    testsupport::StdoutCapture out;
    // The toolkit does not say where a tool sits on this bar: go down it
    // until the find tool reports the pointer (the tools above it report
    // on the way).
    bool entered = false;
    for (int y = 2; y < bar()->GetClientSize().y && !entered; y += 6) {
        mouse.MouseMove(bar()->ClientToScreen(wxPoint(bar()->GetClientSize().x / 2, y)));
        entered = PumpEventsUntil([&] { return out.text().find("value: 3043") != std::string::npos; }, 60);
    }
    ASSERT_TRUE(entered) << out.text();
    EXPECT_EQ(ShownImage(bar(), 3043), "nav-find-active.png");

    // Off the bar, into the editor area.
    wxWindow* editors = frame()->GetEditorNotebook();
    mouse.MouseMove(editors->ClientToScreen(wxPoint(editors->GetClientSize().x / 2, editors->GetClientSize().y / 2)));
    auto fromFind = [&] {
        const std::vector<std::string> lines = ValueLines(out.text());
        return std::vector<std::string>(std::find(lines.begin(), lines.end(), "value: 3043"), lines.end());
    };
    ASSERT_TRUE(PumpEventsUntil([&] { return fromFind().size() >= 3; }, 3000)) << out.text();
    EXPECT_EQ(fromFind(), (std::vector<std::string>{"value: 3043", "value: -1", "value: -1"}));
    // Leaving keeps the last hovered tool marked.
    EXPECT_EQ(ShownImage(bar(), 3043), "nav-find-active.png");
}

TEST_F(NavToolBarWindow, AnImageThatCannotBeLoadedLeavesTheToolsImage)
{
    // The resources folder of the tests links each file: take one link away
    // for the moment, and put it back.
    const std::string path = ToUtf8(GetResourcePath("nav-todo-active.png"));
    char target[PATH_MAX] = {};
    const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    ASSERT_GT(n, 0) << path;
    ASSERT_EQ(unlink(path.c_str()), 0);
    const std::string before = BitmapPixels(bar()->FindById(3044)->GetNormalBitmap());
    testsupport::StdoutCapture out;
    bar()->OnMouseEnter(3044);
    const std::string printed = out.text();
    const bool restored = symlink(target, path.c_str()) == 0;
    EXPECT_NE(printed.find("[WARN] cannot load the image nav-todo-active.png"), std::string::npos) << printed;
    EXPECT_EQ(BitmapPixels(bar()->FindById(3044)->GetNormalBitmap()), before);
    // The other tools still take their images.
    EXPECT_EQ(ShownImage(bar(), 3043), "nav-find.png");
    ASSERT_TRUE(restored);
}

// Run by the next test in a child whose GTK theme is dark; in a light
// appearance it has nothing to check.
TEST_F(NavToolBarWindow, DarkAppearanceImages)
{
    if (!wxSystemSettings::GetAppearance().IsDark())
        GTEST_SKIP() << "light appearance; NavToolBarWindow.DarkAppearanceInAChild runs this dark";
    // Activation wears the dark active image; the hover, the light one for
    // the hovered tool and the shown pane's tool alike.
    for (const char* pane : {"project_pane", "find_pane"})
        frame()->ShowPane(pane, false);
    frame()->ActivateNavPane("project_pane");
    EXPECT_EQ(ShownImage(bar(), 3041), "nav-project-active-dark.png");
    bar()->OnMouseEnter(3044);
    EXPECT_EQ(ShownImage(bar(), 3044), "nav-todo-active.png");
    EXPECT_EQ(ShownImage(bar(), 3041), "nav-project-active.png");
    EXPECT_EQ(ShownImage(bar(), 3043), "nav-find.png");

    // The find pane's replace mode wears the dark picture.
    FindInProjectPanel* find = frame()->GetFindPanel();
    find->StartReplace("x");
    EXPECT_EQ(BitmapPixels(find->GetModeButton()->GetBitmap()), BitmapPixels(LoadResourceBitmap("edit-replace-dark.png")));
    find->StartSearch("x");
    EXPECT_EQ(BitmapPixels(find->GetModeButton()->GetBitmap()), BitmapPixels(LoadResourceBitmap("edit-replace-disabled.png")));
}

// The appearance is read from the GTK theme when the toolkit starts: a
// child process with a dark theme shows the dark images.
TEST(NavToolBarDark, DarkAppearanceInAChild)
{
    const testsupport::ChildTestRun child =
        testsupport::RunTestsInChild("NavToolBarWindow.DarkAppearanceImages", {{"GTK_THEME", "Adwaita:dark"}});
    EXPECT_FALSE(child.timedOut);
    EXPECT_TRUE(child.AllPassed(1)) << "exit " << child.exitCode << "\n" << child.output;
}
