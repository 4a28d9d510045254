// The docking layout: the eleven panes, their flags, and the operations that
// show and hide them by name.
#include "MainFrame.h"
#include "SolvantaApp.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "views/panes/NavToolBar.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/imaglist.h>
#include <wx/notebook.h>

namespace {
// The order here is the order in which ShownPanes() reports, so expected lists of several panes
// must follow it. A new pane has to be added here as well, or the count check after building
// fails.
const char* const kPanes[] = {"project_pane", "toolbar_pane",  "notebook_pane",       "run_pane",
                              "console_pane", "library_pane",  "source_control_pane", "find_pane",
                              "todo_pane",    "requirement_pane", "start_page_pane"};

// Asks the frame about each known name, so a visible pane that is absent from kPanes would go
// unnoticed here.
std::vector<std::string> ShownPanes(MainFrame* frame)
{
    std::vector<std::string> shown;
    for (const char* name : kPanes)
        if (frame->IsPaneShown(name))
            shown.push_back(name);
    return shown;
}
} // namespace

TEST(Panes, OnlyTheEditorNotebookIsShownAfterBuilding)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    wxAuiManager& manager = frame->GetPaneManager();
    // The names in kPanes are all different, so an equal count together with every name being
    // found means that there is no further pane.
    EXPECT_EQ(manager.GetAllPanes().size(), std::size(kPanes));
    for (const char* name : kPanes)
        EXPECT_TRUE(manager.GetPane(name).IsOk()) << name;
    // For an unknown name the manager returns a pane whose IsOk() is false, not an error; this
    // also shows that the look-ups above can fail.
    EXPECT_FALSE(manager.GetPane("structure_pane").IsOk());
    EXPECT_FALSE(manager.GetPane("").IsOk());
    EXPECT_EQ(ShownPanes(frame), std::vector<std::string>{"notebook_pane"});
    EXPECT_EQ(manager.GetFlags(), static_cast<unsigned>(wxAUI_MGR_DEFAULT));
}

// Runs one table over all panes and then checks sizes and captions that only some panes have set.
TEST(Panes, FlagsOfEveryPane)
{
    testsupport::MainWindowFixture window;
    wxAuiManager& manager = window.frame()->GetPaneManager();
    const struct {
        const char* name;
        // The values in a row follow this order. The single dockable value stands for all four
        // sides, which are checked one by one below.
        bool captionBar, close, minimize, border, floatable, dockable, resizable;
        // Layer 0 is nearest the centre. toolbar_pane in layer 1 therefore lies outside the left
        // panes of layer 0, and the bottom panes in layer 1 run below the side panes.
        int direction, layer; // positions are renumbered by every layout update
    } rows[] = {
        {"project_pane", false, false, false, false, false, false, true, wxAUI_DOCK_LEFT, 0},
        {"toolbar_pane", false, false, false, false, false, false, false, wxAUI_DOCK_LEFT, 1},
        {"notebook_pane", false, false, false, false, true, true, true, wxAUI_DOCK_CENTER, 0},
        {"run_pane", true, true, true, false, true, true, true, wxAUI_DOCK_BOTTOM, 1},
        {"console_pane", true, true, false, false, true, true, true, wxAUI_DOCK_BOTTOM, 1},
        {"library_pane", true, true, false, true, true, true, true, wxAUI_DOCK_RIGHT, 0},
        {"source_control_pane", false, false, false, false, false, false, true, wxAUI_DOCK_LEFT, 0},
        {"find_pane", false, false, false, false, false, false, true, wxAUI_DOCK_LEFT, 0},
        {"todo_pane", false, false, false, false, false, false, true, wxAUI_DOCK_LEFT, 0},
        {"requirement_pane", true, false, false, false, false, false, true, wxAUI_DOCK_LEFT, 0},
        {"start_page_pane", false, false, false, false, true, true, true, wxAUI_DOCK_CENTER, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const wxAuiPaneInfo& pane = manager.GetPane(r.name);
        EXPECT_EQ(pane.HasCaption(), r.captionBar);
        EXPECT_EQ(pane.HasCloseButton(), r.close);
        EXPECT_EQ(pane.HasMinimizeButton(), r.minimize);
        // The maximize button, the gripper, movability and the row are the same for every pane, so
        // they are checked here and have no column in the table.
        EXPECT_FALSE(pane.HasMaximizeButton());
        EXPECT_FALSE(pane.HasGripper());
        EXPECT_EQ(pane.HasBorder(), r.border);
        EXPECT_EQ(pane.IsFloatable(), r.floatable);
        for (bool side : {pane.IsLeftDockable(), pane.IsRightDockable(), pane.IsTopDockable(),
                          pane.IsBottomDockable()})
            EXPECT_EQ(side, r.dockable);
        EXPECT_EQ(pane.IsResizable(), r.resizable);
        EXPECT_TRUE(pane.IsMovable());
        EXPECT_EQ(pane.dock_direction, r.direction);
        EXPECT_EQ(pane.dock_layer, r.layer);
        EXPECT_EQ(pane.dock_row, 0);
    }
    const wxAuiPaneInfo& run = manager.GetPane("run_pane");
    EXPECT_EQ(run.min_size, wxSize(400, 130));
    // run_pane and console_pane share direction, layer and row and so sit in one dock, where the
    // proportion decides how the width is divided between them.
    EXPECT_EQ(run.dock_proportion, 180000);
    EXPECT_EQ(run.caption, "Run");
    // The pane has no caption bar, but the text is still stored in its pane data and can be read
    // back. With no project open it ends after the colon and a space.
    EXPECT_EQ(manager.GetPane("project_pane").caption, "Project: ");
    EXPECT_EQ(manager.GetPane("console_pane").caption, "Console");
    // A height of -1 is the default value in wxWidgets, so only the width is given.
    EXPECT_EQ(manager.GetPane("todo_pane").min_size, wxSize(240, -1));
    EXPECT_EQ(manager.GetPane("toolbar_pane").best_size, wxSize(40, -1));
}

TEST(Panes, NotebooksAndNavigationBar)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    wxNotebook* run = frame->GetRunNotebook();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->GetId(), kRunNotebookId);
    EXPECT_EQ(run->GetName(), "notebook");
    // Compares pointers: the notebook must use the frame's own image list, not a copy with the
    // same pictures.
    ASSERT_EQ(run->GetImageList(), frame->GetRunImages());
    EXPECT_EQ(run->GetImageList()->GetImageCount(), 10);

    wxAuiNotebook* editors = frame->GetEditorNotebook();
    ASSERT_NE(editors, nullptr);
    EXPECT_EQ(editors->GetId(), kEditorNotebookId);
    // Masking before comparing requires every one of these style bits but allows others that the
    // control may have set itself.
    EXPECT_EQ(editors->GetWindowStyleFlag() & 0x203371, 0x203371);
    EXPECT_NE(editors->GetDropTarget(), nullptr);

    NavToolBar* nav = frame->GetNavToolBar();
    ASSERT_NE(nav, nullptr);
    // Must hold before tools are fetched by position: the last one asked for below is at position
    // 6.
    ASSERT_EQ(nav->GetToolsCount(), 7u);
    const struct {
        int id;
        const char* label;
        const char* help;
    } tools[] = {{3041, "PROJECT", "Project Files"},
                 {3042, "SOURCE CONTROL", "Source Control"},
                 {3043, "FIND IN PROJECT", "Find in Project"},
                 {3044, "TODO", "TODO List"},
                 {3045, "Requirement", "Requirement"}};
    // Positions 0 and 6 hold controls, with the five buttons between them.
    EXPECT_TRUE(nav->GetToolByPos(0)->IsControl());
    EXPECT_TRUE(nav->GetToolByPos(6)->IsControl());
    for (size_t i = 0; i < std::size(tools); ++i) {
        // The table starts at the first button, so entry 0 (id 3041) is at position 1 and entry 4
        // (id 3045) at position 5.
        const wxToolBarToolBase* tool = nav->GetToolByPos(static_cast<int>(i) + 1);
        EXPECT_EQ(tool->GetId(), tools[i].id);
        EXPECT_EQ(tool->GetLabel(), tools[i].label);
        EXPECT_EQ(tool->GetShortHelp(), tools[i].help);
        EXPECT_TRUE(tool->IsEnabled());
    }
}

// The steps build on each other: every check depends on the panes the steps before it left
// visible.
TEST(Panes, ShowHideAndToggleByName)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    frame->ShowBottomPanes();
    EXPECT_TRUE(frame->IsPaneShown("run_pane"));
    EXPECT_TRUE(frame->IsPaneShown("console_pane"));
    frame->TogglePane("console_pane");
    EXPECT_FALSE(frame->IsPaneShown("console_pane"));
    frame->ShowPane("no_such_pane", true); // ignored
    EXPECT_FALSE(frame->IsPaneShown("no_such_pane"));

    frame->ShowStartPage();
    // run_pane was still visible before this call, so showing the start page hides the bottom pane
    // as well as the editor notebook.
    EXPECT_EQ(ShownPanes(frame), std::vector<std::string>{"start_page_pane"});
    frame->ToggleStartPage();
    // Toggling back shows the notebook alone; run_pane, hidden along with the rest, does not
    // return.
    EXPECT_EQ(ShownPanes(frame), std::vector<std::string>{"notebook_pane"});
    frame->ToggleStartPage();
    EXPECT_EQ(ShownPanes(frame), std::vector<std::string>{"start_page_pane"});
    frame->HideStartPage();
    EXPECT_EQ(ShownPanes(frame), std::vector<std::string>{"notebook_pane"});
}

TEST(Panes, ActivatingNavigationPanes)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    NavToolBar* nav = frame->GetNavToolBar();
    // Images are compared by their pixels' source: the normal bitmap changes object.
    auto image = [&](int id) { return nav->FindById(id)->GetNormalBitmap().GetRefData(); };

    Project project;
    // Passing a project shows the project files and the navigation bar beside the notebook. Its
    // button then has the active image, which is the reference for the comparison after the
    // switch.
    frame->ShowProjectPanes(&project);
    EXPECT_EQ(ShownPanes(frame), (std::vector<std::string>{"project_pane", "toolbar_pane", "notebook_pane"}));
    const auto projectActive = image(3041);
    const auto findBefore = image(3043);

    // Activating a pane while another is visible swaps them: project_pane is hidden, find_pane is
    // shown, and both buttons change their image.
    frame->ActivateNavPane("find_pane");
    EXPECT_FALSE(frame->IsPaneShown("project_pane"));
    EXPECT_TRUE(frame->IsPaneShown("find_pane"));
    EXPECT_NE(image(3041), projectActive); // back to its inactive image
    EXPECT_NE(image(3043), findBefore);

    // Two shown, the later one activated: nothing changes.
    frame->ShowPane("project_pane", true);
    // Read after project_pane was shown again, so the comparison below covers the second
    // activation alone.
    const auto findActive = image(3043);
    frame->ActivateNavPane("find_pane");
    EXPECT_TRUE(frame->IsPaneShown("project_pane"));
    EXPECT_TRUE(frame->IsPaneShown("find_pane"));
    EXPECT_EQ(image(3043), findActive);

    // A null project takes the navigation bar away.
    frame->ShowProjectPanes(nullptr);
    EXPECT_FALSE(frame->IsPaneShown("toolbar_pane"));
}

// With no project to open, the start page must appear whether or not the setting asks for it, so
// both values are tried.
TEST(Panes, StartUpWithoutProjectShowsTheStartPage)
{
    for (bool always : {true, false}) {
        SCOPED_TRACE(always);
        testsupport::TempDir data;
        // Set before the configuration is loaded or saved, so the test works on a temporary folder
        // and not on the user's settings. Declared after the folder, it is undone before the
        // folder object is destroyed.
        testsupport::EnvVarOverride xdg("XDG_CONFIG_HOME", data.wpath());
        {
            // The block ends the life of this object before the application starts, so the setting
            // can reach it only through the saved file.
            AppConfig config;
            config.Load();
            config.alwaysShowStartPage = always;
            ASSERT_TRUE(config.Save());
        }
        testsupport::ModalBoxRecorder boxes;
        auto& app = *static_cast<SolvantaApp*>(wxApp::GetInstance());
        // Called by hand on the running application object, once per round, so each round builds
        // its own main frame.
        ASSERT_TRUE(app.OnInit());
        MainFrame* frame = app.GetMainFrame();
        EXPECT_EQ(ShownPanes(frame), std::vector<std::string>{"start_page_pane"});
        // A forced close cannot be refused. The frame is deleted later, from the event loop, so
        // events must run before the next round starts.
        frame->Close(true);
        testsupport::PumpEvents(20);
    }
}
