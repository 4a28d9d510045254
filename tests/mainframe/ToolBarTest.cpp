// The main toolbar: its tools in order, the environment choice and the
// browser radio group.
#include "MainFrame.h"
#include "support/MainWindowFixture.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/toolbar.h>

// Checks the toolbar of a freshly opened window against a table, then its environment choice, then
// the browser tools. Tools are looked up by position in the first test and by id elsewhere, so
// both the order and the ids are fixed here. The browser test follows one choice through three
// places that must agree: the radio tools' states, the frame's browser and the environment handed
// to a run.
TEST(ToolBar, ToolsInOrderWithLabelsHelpAndKinds)
{
    testsupport::MainWindowFixture window;
    wxToolBar* bar = window.frame()->GetMainToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetName(), "toolbar");
    EXPECT_EQ(window.frame()->GetToolBar(), bar);

    const struct {
        int id; // -1: a control
        const char* label;
        const char* help;
        wxItemKind kind;
        bool enabled;
    } tools[] = {
        {3001, "New File", "New File", wxITEM_NORMAL, true},
        {3006, "Save All", "Save Files", wxITEM_NORMAL, true},
        {3003, "Undo", "Undo", wxITEM_NORMAL, true},
        {3004, "Redo", "Redo", wxITEM_NORMAL, true},
        {3007, "Cut", "Cut", wxITEM_NORMAL, true},
        {3008, "Copy", "Copy", wxITEM_NORMAL, true},
        {3009, "Paste", "Paste", wxITEM_NORMAL, true},
        {3010, "Sync", "Refresh project", wxITEM_NORMAL, true},
        {3024, "Validate syntax", "Validate Syntax", wxITEM_NORMAL, true},
        {3025, "Reformat", "Reformat Scripts", wxITEM_NORMAL, true},
        {-1, "", "", wxITEM_NORMAL, true},
        {-1, "", "", wxITEM_NORMAL, true},
        {3020, "Run", "Run test script file", wxITEM_NORMAL, false},
        {3021, "Run at", "Run single test case", wxITEM_NORMAL, false},
        {3033, "Chrome", "", wxITEM_RADIO, true},
        {3032, "Firefox", "", wxITEM_RADIO, true},
        {3034, "Edge", "", wxITEM_RADIO, true},
        {3031, "Safari", "", wxITEM_RADIO, true},
        {3036, "Library", "", wxITEM_CHECK, true},
        {3027, "Preferences", "", wxITEM_NORMAL, true},
    };
    // Separators count as tools in wxToolBar, so the match also shows there are none. It is an
    // ASSERT because the loop below would otherwise ask for positions the bar may not have.
    ASSERT_EQ(bar->GetToolsCount(), std::size(tools));
    for (size_t i = 0; i < std::size(tools); ++i) {
        SCOPED_TRACE(i);
        const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
        // Rows with id -1 are checked only for being controls; their other columns are fillers.
        if (tools[i].id < 0) {
            EXPECT_TRUE(tool->IsControl());
            continue;
        }
        EXPECT_EQ(tool->GetId(), tools[i].id);
        EXPECT_EQ(tool->GetLabel(), tools[i].label);
        EXPECT_EQ(tool->GetShortHelp(), tools[i].help);
        EXPECT_EQ(tool->GetKind(), tools[i].kind);
        EXPECT_TRUE(tool->GetNormalBitmap().IsOk());
        // False for the two run tools alone: with no file open there is nothing to run.
        EXPECT_EQ(tool->IsEnabled(), tools[i].enabled);
    }
    // Validate syntax has a disabled picture of its own, while New File has none.
    EXPECT_TRUE(bar->FindById(3024)->GetDisabledBitmap().IsOk());
    EXPECT_FALSE(bar->FindById(3001)->GetDisabledBitmap().IsOk());
}

TEST(ToolBar, EnvironmentChoiceShowsTest)
{
    testsupport::MainWindowFixture window;
    wxChoice* choice = window.frame()->GetEnvironmentChoice();
    ASSERT_NE(choice, nullptr);
    ASSERT_EQ(choice->GetCount(), 2u);
    EXPECT_EQ(choice->GetString(0), "Development");
    EXPECT_EQ(choice->GetString(1), "Test");
    // The second entry is selected at the start, not the first.
    EXPECT_EQ(choice->GetStringSelection(), "Test");
    EXPECT_EQ(choice->GetSize().GetWidth(), 150);
}

TEST(ToolBar, BrowserToolsFormOneRadioGroupAndSetTheBrowser)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    wxToolBar* bar = frame->GetMainToolBar();
    EXPECT_TRUE(bar->GetToolState(3033));
    EXPECT_FALSE(bar->GetToolState(3036)); // Library starts unchecked
    EXPECT_EQ(frame->GetBrowser(), "chrome");

    const struct {
        int id;
        const char* browser;
    } clicks[] = {{3032, "firefox"}, {3034, "edge"}, {3031, "safari"}, {3033, "chrome"}};
    // Chrome is on at the start, so it comes last, after Safari, where choosing it is a real
    // change.
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.browser);
        // What a click does: the toolkit toggles the radio tool, then sends the command.
        bar->ToggleTool(click.id, true);
        wxCommandEvent event(wxEVT_TOOL, click.id);
        event.SetEventObject(bar);
        bar->ProcessWindowEvent(event);
        // Compares each tool with whether it was the one clicked: after 3032, only Firefox may be
        // on and 3031, 3033 and 3034 must be off.
        for (int id : {3031, 3032, 3033, 3034})
            EXPECT_EQ(bar->GetToolState(id), id == click.id) << id;
        EXPECT_EQ(frame->GetBrowser(), click.browser);
        // Asked for anew after each click, so the environment has to follow the current choice
        // rather than the one at startup.
        EXPECT_EQ(frame->GetExecutionEnvironment().env["BROWSER"], click.browser);
    }
}
