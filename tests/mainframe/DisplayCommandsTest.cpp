// The Display menu, the pane toggles and the navigation bar's tools in the
// real main window, on a generated project in a git repository.
#include "MainFrame.h"
#include "helpers/text/Utf8.h"
#include "helpers/ui/ResourceBitmap.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/StderrCapture.h"
#include "support/TestSupport.h"
#include "views/controls/CheckImageListBox.h"
#include "views/panes/NavToolBar.h"
#include "views/panes/ProjectPanel.h"
#include "views/panes/SourceControlPanel.h"
#include "views/panes/TodoListWindow.h"
#include "views/controls/WrappedHtmlWindow.h"

#include <gtest/gtest.h>
#include <wx/settings.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <cstring>
#include <map>
#include <set>

using testsupport::TempDir;

namespace {

// Shown() reads and Layout() sets exactly the panes in this list. A pane missing here would
// neither be reset between cases nor noticed when a command shows or hides it by mistake, so a new
// pane belongs in the list before the comparisons can cover it.
const char* const kPanes[] = {"project_pane", "notebook_pane", "run_pane", "console_pane", "library_pane",
                              "source_control_pane", "find_pane", "todo_pane", "requirement_pane",
                              "start_page_pane"};

// Returning a set lets a test compare the whole layout with one EXPECT_EQ: a pane that is shown
// unexpectedly fails the check just as a missing one does.
std::set<std::string> Shown(MainFrame* frame)
{
    std::set<std::string> shown;
    for (const char* name : kPanes)
        if (frame->IsPaneShown(name))
            shown.insert(name);
    return shown;
}

// Sets each listed pane to shown or hidden, including those not in the wanted set, so a case
// inherits no pane from the case before it. An empty set hides the whole list.
void Layout(MainFrame* frame, const std::set<std::string>& shown)
{
    for (const char* name : kPanes)
        frame->ShowPane(name, shown.count(name) > 0);
}

// ProcessEvent runs the handlers before it returns, so callers can check pane visibility on the
// next line without pumping events. Toolbar ids work here as well, because wxWidgets uses the same
// event type for tools and menu items.
void Send(MainFrame* frame, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    frame->GetEventHandler()->ProcessEvent(event);
}

// Compares decoded pixels, because two bitmaps loaded separately from one resource are different
// objects. wxImage keeps RGB data at three bytes per pixel and alpha in a separate buffer, so
// images that differ in alpha alone count as equal.
bool SamePixels(const wxBitmap& a, const wxBitmap& b)
{
    const wxImage x = a.ConvertToImage();
    const wxImage y = b.ConvertToImage();
    // The order of the conditions matters: memcmp reads the length of the first image from both
    // buffers, so both must be valid and of equal size before it runs.
    return x.IsOk() && y.IsOk() && x.GetSize() == y.GetSize() &&
           std::memcmp(x.GetData(), y.GetData(), static_cast<size_t>(x.GetWidth() * x.GetHeight() * 3)) == 0;
}

// "active", "inactive" or "other" for a navigation tool's normal image.
std::string ToolState(MainFrame* frame, int id, const char* image)
{
    const wxBitmap now = frame->GetNavToolBar()->FindById(id)->GetNormalBitmap();
    // The active image has a separate file for a dark system appearance, while the inactive image
    // is one file for both. Without this choice the active state would be looked up under the
    // light name on a dark desktop.
    const bool dark = wxSystemSettings::GetAppearance().IsDark();
    if (SamePixels(now, LoadResourceBitmap(wxString("nav-") + image + (dark ? "-active-dark.png" : "-active.png"))))
        return "active";
    if (SamePixels(now, LoadResourceBitmap(wxString("nav-") + image + ".png")))
        return "inactive";
    return "other";
}

// Tests declare this before their main window. Locals are destroyed in reverse order, so the
// window goes first and the project directory object is still alive while it closes.
struct ProjectInRepository {
    TempDir dir;
    wxString tpr;
    ProjectInRepository()
    {
        tpr = dir.wfile("shop/shop.tpr");
        testsupport::MakeDirs(dir.file("shop"));
        // The checks in this constructor are EXPECT, since the ASSERT macros return from the
        // enclosing function and cannot be used in a constructor. A failure here is recorded, but
        // the test goes on.
        EXPECT_TRUE(CreateNewProject("shop", tpr, "Selenium", "RSpec", "http://127.0.0.1:9/", 1, false, false));
        // The repository is created after the project and nothing is committed, so the generated
        // files are untracked. Naming the branch keeps the result independent of the user's git
        // configuration.
        EXPECT_TRUE(testsupport::RunGit(dir.file("shop"), "init -q -b master"));
    }
};

} // namespace

TEST(DisplayCommands, EveryDisplayRowFromSeveralLayouts)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    using Set = std::set<std::string>;
    const Set editing = {"project_pane", "notebook_pane", "run_pane", "console_pane"};
    const Set consoleOnly = {"project_pane", "notebook_pane", "console_pane"};
    const Set startPage = {"start_page_pane"};
    // Both sets are complete layouts, not differences. For 2413, either bottom pane being shown
    // counts as shown: from project, notebook and console it hides the console and does not add
    // the run pane, while from the notebook alone it shows both run and console.
    const struct Case {
        const char* name;
        int id;
        Set before;
        Set after;
    } cases[] = {
        {"Project Tree hides", 2409, editing, {"notebook_pane", "run_pane", "console_pane"}},
        {"Project Tree shows", 2409, {"notebook_pane"}, {"project_pane", "notebook_pane"}},
        {"Run hides", 2411, editing, {"project_pane", "notebook_pane", "console_pane"}},
        {"Run shows", 2411, consoleOnly, editing},
        {"Console hides", 2417, editing, {"project_pane", "notebook_pane", "run_pane"}},
        {"Console shows", 2417, {"notebook_pane"}, {"notebook_pane", "console_pane"}},
        {"Editor over the start page", 2416, startPage, {"notebook_pane"}},
        {"Editor when shown", 2416, editing, editing},
        {"bottom panes hide", 2413, editing, {"project_pane", "notebook_pane"}},
        {"bottom panes with only the console", 2413, consoleOnly, {"project_pane", "notebook_pane"}},
        {"bottom panes show", 2413, {"notebook_pane"}, {"notebook_pane", "run_pane", "console_pane"}},
        {"maximize", 2412, editing, {"notebook_pane"}},
        {"maximize back", 2412, {"notebook_pane", "console_pane"}, {"project_pane", "notebook_pane", "run_pane", "console_pane"}},
        {"start page shows", 2528, editing, startPage},
        {"start page hides", 2528, startPage, {"notebook_pane"}},
        {"find toggle", 2501, {"notebook_pane"}, {"notebook_pane", "find_pane"}},
        {"library toggle on", 2414, {"notebook_pane"}, {"notebook_pane", "library_pane"}},
        {"library toggle off", 2414, {"notebook_pane", "library_pane"}, {"notebook_pane"}},
        {"TODO toggle", 2500, {"notebook_pane"}, {"notebook_pane", "todo_pane"}},
        {"git toggle", 2418, {"notebook_pane", "source_control_pane"}, {"notebook_pane"}},
        {"bottom panes", 3049, {"notebook_pane"}, {"notebook_pane", "run_pane", "console_pane"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row builds its own starting layout, so a failing row does not spoil the ones after
        // it.
        Layout(frame, c.before);
        Send(frame, c.id);
        EXPECT_EQ(Shown(frame), c.after);
    }
    // Maximize twice from project, run and console: the console stays hidden.
    Layout(frame, editing);
    // The first command leaves just the notebook; the second brings back project and run. The
    // "maximize back" row ends with the console because it was shown beforehand, not because the
    // command restored it.
    Send(frame, 2412);
    Send(frame, 2412);
    EXPECT_EQ(Shown(frame), (Set{"project_pane", "notebook_pane", "run_pane"}));
}

TEST(DisplayCommands, NavigationToolsShowHideAndMarkTheirPanes)
{
    ProjectInRepository repo;
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    frame->OpenProject(repo.tpr);
    ASSERT_NE(frame->GetProject(), nullptr);
    EXPECT_EQ(ToolState(frame, 3041, "project"), "active");

    // The tool of the shown pane hides it and goes inactive; again: shown, active.
    Send(frame, 3041);
    EXPECT_FALSE(frame->IsPaneShown("project_pane"));
    EXPECT_EQ(ToolState(frame, 3041, "project"), "inactive");
    Send(frame, 3041);
    EXPECT_TRUE(frame->IsPaneShown("project_pane"));
    EXPECT_EQ(ToolState(frame, 3041, "project"), "active");

    // No navigation pane shown: only the activated tool's image changes.
    frame->ShowPane("project_pane", false);
    // The image is set by hand, as hiding the pane through ShowPane is not relied on to change it.
    // The loop below would otherwise depend on what the earlier step left on tool 3041.
    frame->GetNavToolBar()->SetToolNormalBitmap(3041, LoadResourceBitmap("nav-project.png"));
    Send(frame, 3045);
    EXPECT_TRUE(frame->IsPaneShown("requirement_pane"));
    EXPECT_EQ(ToolState(frame, 3045, "requirement"), "active");
    for (auto [id, image] : std::map<int, const char*>{{3041, "project"}, {3042, "source-control"}, {3043, "find"}, {3044, "todo"}})
        EXPECT_EQ(ToolState(frame, id, image), "inactive") << id;

    // Two shown, the later one activated: nothing changes.
    frame->ShowPane("find_pane", true);
    frame->ActivateNavPane("requirement_pane");
    EXPECT_TRUE(frame->IsPaneShown("find_pane"));
    EXPECT_TRUE(frame->IsPaneShown("requirement_pane"));

    // Each tool or command shows its own pane and hides the others.
    for (auto [id, pane] : std::map<int, const char*>{{3043, "find_pane"}, {2110, "requirement_pane"}, {3044, "todo_pane"}, {2108, "todo_pane"}}) {
        SCOPED_TRACE(id);
        // A tool whose pane is already shown hides it, so the pane is hidden first to make the
        // command show it. The map runs in ascending id order: 2108 comes first and meets the find
        // and requirement panes still shown from the step above, so it has two panes to hide.
        frame->ShowPane(pane, false);
        Send(frame, id);
        EXPECT_TRUE(frame->IsPaneShown(pane));
        for (const char* other : {"project_pane", "source_control_pane", "find_pane", "todo_pane", "requirement_pane"}) {
            // The conversion to std::string makes this a comparison of text; two const char
            // pointers would be compared by address.
            if (std::string(other) != pane)
                EXPECT_FALSE(frame->IsPaneShown(other)) << other;
        }
    }
}

TEST(DisplayCommands, GitPaneListsWheneverItIsShownAndTheToggleRefreshes)
{
    ProjectInRepository repo;
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    frame->OpenProject(repo.tpr);
    SourceControlPanel* git = frame->GetSourceControlPanel();
    ASSERT_NE(git, nullptr);
    // The status is read on a worker; its rows replace the list on arrival.
    auto listed = [&] {
        // This has to be EXPECT, because ASSERT cannot be used in a lambda that returns a value.
        // If no read is in progress the wait ends at once, so a command must have started its read
        // by the time Send returns for the count to be fresh.
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return !git->IsReadingStatus(); }, 20000));
        return git->GetFileList()->GetItemCount();
    };
    // The number of generated files is not fixed here, so the first count serves as the baseline
    // and the later checks look for one and two more rows.
    const size_t first = listed(); // loading the project lists it
    EXPECT_GT(first, 0u);
    Send(frame, 3042);
    ASSERT_TRUE(frame->IsPaneShown("source_control_pane"));
    EXPECT_EQ(listed(), first);

    // A later file is listed when the pane is shown again, and by the toggle.
    testsupport::WriteBytes(repo.dir.file("shop/later_spec.rb"), "describe 'later' do\nend\n");
    // The project tool replaces the git pane first. Sending 3042 straight away would hide the
    // shown pane instead of showing it again.
    Send(frame, 3041);
    Send(frame, 3042);
    EXPECT_EQ(listed(), first + 1);
    testsupport::WriteBytes(repo.dir.file("shop/last_spec.rb"), "describe 'last' do\nend\n");
    Send(frame, 2418); // refreshes, then hides the shown pane
    // The pane is hidden by now, yet its list has the new row: the refresh finishes without the
    // pane being visible.
    EXPECT_EQ(listed(), first + 2);
    EXPECT_FALSE(frame->IsPaneShown("source_control_pane"));
}

TEST(DisplayCommands, TodoToolsRefreshThePage)
{
    ProjectInRepository repo;
    const std::string marker = "FIXME check the basket";
    testsupport::WriteBytes(repo.dir.file("shop/spec/todo_spec.rb"), "describe 'x' do\n  # " + marker + "\nend\n");
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    frame->OpenProject(repo.tpr);
    // The caching thread started by opening the project has to be gone before the page is
    // overwritten and refreshed below.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !frame->GetCachingThread(); }, 20000));
    WrappedHtmlWindow* page = frame->GetTodoPane()->GetTodoView();
    for (int id : {3044, 2108}) {
        SCOPED_TRACE(id);
        // The stale page makes the marker evidence of a refresh. Without it the second pass, 2108,
        // could find the text that 3044 had left there.
        page->SetPage("<html><body>stale</body></html>");
        frame->ShowPane("todo_pane", false);
        Send(frame, id);
        EXPECT_TRUE(frame->IsPaneShown("todo_pane"));
        // Read right after Send with no events pumped in between, so the page has to be rebuilt
        // within the command itself.
        EXPECT_TRUE(page->ToText().Contains(marker)) << page->ToText();
    }
}

TEST(DisplayCommands, ARealClickOnProjectRevealsTheCurrentFile)
{
    ProjectInRepository repo;
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    frame->OpenProject(repo.tpr);
    const wxString spec = repo.dir.wfile("shop/spec/new_spec.rb");
    ASSERT_NE(frame->OpenFileAtLine(spec, 1), nullptr);
    frame->ShowPane("project_pane", false);
    wxTreeCtrl* tree = frame->GetProjectPanel()->GetTree();
    // Focus starts on the root, so the final check cannot pass on a file node that was already
    // focused when the file was opened.
    tree->SetFocusedItem(tree->GetRootItem());
    testsupport::PumpEvents(50);

    NavToolBar* bar = frame->GetNavToolBar();
    frame->Raise();
    testsupport::PumpEvents(100);
    wxUIActionSimulator sim;
    // The toolkit does not say where a tool sits: go down the bar until the
    // PROJECT tool reports the pointer, then click there.
    bool over = false;
    {
        // The pointer's tool is recognised by the text "value: 3041" on standard output. The
        // capture lives in its own block, so output is released before the click.
        testsupport::StdoutCapture out;
        // Probes at y = 2, 8, 14 and so on, along the middle of the bar. The !over condition stops
        // the loop before another move, which leaves the pointer on the tool for the click.
        for (int y = 2; y < bar->GetClientSize().y && !over; y += 6) {
            sim.MouseMove(bar->ClientToScreen(wxPoint(bar->GetClientSize().x / 2, y)));
            over = testsupport::PumpEventsUntil([&] { return out.text().find("value: 3041") != std::string::npos; }, 60);
        }
    }
    // Fatal, because without a match the pointer rests at the last probed point and the click
    // would land on something else.
    ASSERT_TRUE(over);
    sim.MouseClick();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return frame->IsPaneShown("project_pane"); }, 5000));
    const wxTreeItemId node = frame->GetProjectPanel()->GetNode(spec);
    ASSERT_TRUE(node.IsOk());
    EXPECT_EQ(tree->GetFocusedItem(), node);
}
