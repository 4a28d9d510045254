// The docking layout: eleven panes in fixed places, shown and hidden by name.
#include "MainFrame.h"
#include "mainframe/SpareRunTab.h"

#include "helpers/ui/ResourceBitmap.h"
#include "views/panes/CodeLibraryPanel.h"
#include "views/editor/EditorTabArt.h"
#include "views/panes/FindInProjectPanel.h"
#include "views/controls/ListFileDropTarget.h"
#include "views/panes/NavToolBar.h"
#include "views/panes/ProjectPanel.h"
#include "views/panes/RequirementPanel.h"
#include "views/panes/SourceControlPanel.h"
#include "views/panes/StartPagePanel.h"
#include "views/panes/TodoListWindow.h"
#include "views/panes/TraceHtmlWindow.h"

#include <wx/aui/auibook.h>
#include <wx/aui/dockart.h>
#include <wx/imaglist.h>
#include <wx/notebook.h>
#include <wx/settings.h>
#include <wx/statbmp.h>

namespace {

// The navigation panes in the order activation looks at them.
const char* const kNavPanes[] = {"project_pane", "source_control_pane", "todo_pane", "find_pane", "requirement_pane"};

// Ties a navigation pane to its tool and its picture, so that a change of pane can also change
// what the bar shows.
struct NavTool {
    const char* pane;
    // Has to be the id the tool is given in BuildPanes, or the picture change reaches no tool.
    int toolId;
    const char* image; // "nav-<image>.png", "-active", "-active-dark"
};
// Looked up by pane name, so the order is free. A new navigation pane needs a row here, an entry
// in kNavPanes and a tool in BuildPanes.
const NavTool kNavTools[] = {
    {"project_pane", 3041, "project"},
    {"source_control_pane", 3042, "source-control"},
    {"find_pane", 3043, "find"},
    {"todo_pane", 3044, "todo"},
    {"requirement_pane", 3045, "requirement"},
};

// Gives null for a name without a row, the empty string included. ActivateNavPane counts on that:
// when no navigation pane was showing, there is no tool whose picture must be put back.
const NavTool* FindNavTool(const wxString& pane)
{
    for (const NavTool& tool : kNavTools)
        if (pane == tool.pane)
            return &tool;
    return nullptr;
}

// A left pane of layer 0: fixed beside the navigation bar, never floated or redocked.
wxAuiPaneInfo LeftPane(const wxString& name, const wxString& caption, int position, int minWidth)
{
    // The panes made here share one row and differ in position; the row shows one at a time
    // because ActivateNavPane hides the rest. The result is a plain value, so a caller can still
    // change a setting, as the requirement pane does with its caption. A height of -1 sets no
    // preference.
    return wxAuiPaneInfo()
        .Name(name)
        .Caption(caption)
        .CaptionVisible(false)
        .Left()
        .Layer(0)
        .Row(0)
        .Position(position)
        .BestSize(360, -1)
        .MinSize(minWidth, -1)
        .CloseButton(false)
        .PaneBorder(false)
        .Floatable(false)
        .Dockable(false);
}

// The editor notebook and the start page share the centre, one shown at a time.
wxAuiPaneInfo CentrePane(const wxString& name)
{
    // A pane made from this is visible as soon as it is added, so the start page has to be hidden
    // explicitly after AddPane.
    return wxAuiPaneInfo()
        .Name(name)
        .CaptionVisible(false)
        .Center()
        .Layer(0)
        .Row(0)
        .Position(0)
        .CloseButton(false)
        .PaneBorder(false);
}

} // namespace

// Creates the pane windows and registers each one under a name. ShowPane, IsPaneShown and the
// navigation tables find panes by that string, so a renamed pane must be renamed in all of them.
// When this method ends, the editor notebook is the one pane showing; the others wait for calls
// such as ShowProjectPanes or ShowBottomPanes.
void MainFrame::BuildPanes()
{
    m_paneManager.SetFlags(wxAUI_MGR_DEFAULT);
    m_paneManager.SetManagedWindow(this);

    m_navToolBar = new NavToolBar(this, this);
    // One bitmap serves as the spacer before the first tool and again after the last.
    const wxBitmap gap = LoadResourceBitmap("toolbar-gap.png");
    auto* topGap = new wxStaticBitmap(m_navToolBar, wxID_ANY, gap, wxDefaultPosition, wxSize(8, 8));
    m_navToolBar->AddControl(topGap, wxEmptyString);
    // The labels are only marked here and are translated in the loop below, while the help text is
    // passed on as it stands. A help text that should be translated therefore needs _() in its
    // row.
    const struct {
        int id;
        const char* label;
        const char* image;
        wxString help;
    } navTools[] = {
        {3041, wxTRANSLATE("PROJECT"), "nav-project.png", "Project Files"},
        {3042, wxTRANSLATE("SOURCE CONTROL"), "nav-source-control.png", "Source Control"},
        {3043, wxTRANSLATE("FIND IN PROJECT"), "nav-find.png", _("Find in Project")},
        {3044, wxTRANSLATE("TODO"), "nav-todo.png", "TODO List"},
        {3045, wxTRANSLATE("Requirement"), "nav-requirement.png", _("Requirement")},
    };
    for (const auto& tool : navTools)
        m_navToolBar->AddTool(tool.id, wxGetTranslation(tool.label), LoadResourceBitmap(tool.image), wxNullBitmap,
                              wxITEM_NORMAL, tool.help);
    m_navToolBar->AddControl(new wxStaticBitmap(m_navToolBar, wxID_ANY, gap), wxEmptyString);
    // The toolkit lays out the tools at this call, so it has to follow the last one added.
    m_navToolBar->Realize();

    m_projectPanel = new ProjectPanel(this, kProjectPanelId);
    // Nearly the settings of LeftPane, but written out and without a best size, so a change of
    // style there has to be repeated here.
    m_paneManager.AddPane(m_projectPanel, wxAuiPaneInfo()
                                              .Name("project_pane")
                                              .Caption("Project: ")
                                              .CaptionVisible(false)
                                              .Left()
                                              .Layer(0)
                                              .Row(0)
                                              .Position(1)
                                              .MinSize(150, -1)
                                              .CloseButton(false)
                                              .PaneBorder(false)
                                              .Floatable(false)
                                              .Dockable(false));
    // A higher layer lies further from the centre, so layer 1 keeps the bar at the window's edge
    // with the navigation panes between it and the editor. Its width is fixed at 40 by the minimum
    // size and Resizable(false).
    m_paneManager.AddPane(m_navToolBar, wxAuiPaneInfo()
                                            .Name("toolbar_pane")
                                            .CaptionVisible(false)
                                            .Left()
                                            .Layer(1)
                                            .Row(0)
                                            .Position(0)
                                            .BestSize(40, -1)
                                            .MinSize(40, -1)
                                            .CloseButton(false)
                                            .PaneBorder(false)
                                            .Floatable(false)
                                            .Dockable(false)
                                            .Resizable(false));

    m_editorNotebook = new wxAuiNotebook(this, kEditorNotebookId, wxDefaultPosition, wxDefaultSize,
                                         wxAUI_NB_TOP | wxAUI_NB_TAB_SPLIT | wxAUI_NB_TAB_MOVE |
                                             wxAUI_NB_TAB_EXTERNAL_MOVE | wxAUI_NB_SCROLL_BUTTONS |
                                             wxAUI_NB_WINDOWLIST_BUTTON | wxAUI_NB_CLOSE_ON_ALL_TABS |
                                             wxAUI_NB_MIDDLE_CLICK_CLOSE | wxBORDER_NONE);
    // The notebook owns the art provider and the drop target once they are set, so neither is kept
    // or deleted here.
    m_editorNotebook->SetArtProvider(new EditorTabArt());
    m_editorNotebook->SetDropTarget(new ListFileDropTarget(this));
    m_paneManager.AddPane(m_editorNotebook, CentrePane("notebook_pane"));

    m_runNotebook =
        new wxNotebook(this, kRunNotebookId, wxDefaultPosition, wxDefaultSize, wxNB_TOP | wxBORDER_NONE, "notebook");
    // SetImageList does not take ownership, so the list is held in a member to stay alive as long
    // as the notebook draws from it.
    m_runImages = std::make_unique<wxImageList>(16, 16, true);
    // Tab images are picked by their position in this list: each picture is followed by its gray
    // form, so 16_run_folder.png is 2 and its gray form 3. New images belong at the end, or the
    // later numbers shift.
    for (const char* image : {"16_run_ind.png", "16_run_ind_gray.png", "16_run_folder.png", "16_run_folder_gray.png",
                              "16_run_test_suite.png", "16_run_test_suite_gray.png", "16_cucumber_run.png",
                              "16_cucumber_run_gray.png", "16_play.png", "16_play_gray.png"})
        m_runImages->Add(LoadResourceBitmap(image));
    m_runNotebook->SetImageList(m_runImages.get());
    m_runNotebook->Bind(wxEVT_RIGHT_UP, &MainFrame::OnRunTabRightClick, this);
    BuildSpareRunTabLater(m_runNotebook, this, 0);
    // A named variable and not a chain, because dock_proportion has no setter to chain and is
    // assigned directly.
    wxAuiPaneInfo runPane;
    runPane.Name("run_pane")
        .Caption("Run")
        .Bottom()
        .Layer(1)
        .Row(0)
        .Position(1)
        .BestSize(-1, 260)
        .MinSize(400, 130)
        .MinimizeButton(true)
        .PaneBorder(false);
    // Weighs the pane against its neighbour in the same row. The console leaves its value unset,
    // which the toolkit turns into 100000, so the run pane is given about 64 percent of the width
    // (180000 of 280000).
    runPane.dock_proportion = 180000;
    m_paneManager.AddPane(m_runNotebook, runPane);

    m_console = new TraceHtmlWindow(this, this);
    // Same side, layer and row as the run pane with the next position, which places the console to
    // its right.
    m_paneManager.AddPane(m_console, wxAuiPaneInfo()
                                         .Name("console_pane")
                                         .Caption(_("Console"))
                                         .Bottom()
                                         .Layer(1)
                                         .Row(0)
                                         .Position(2)
                                         .BestSize(-1, 260)
                                         .PaneBorder(false));
    m_libraryPanel = new CodeLibraryPanel(this, this);
    // Unlike the left panes, this one keeps the toolkit's close button and can be floated. The
    // user can thus close it directly, so ask IsPaneShown for its state and do not assume it from
    // the last command.
    m_paneManager.AddPane(m_libraryPanel, wxAuiPaneInfo()
                                              .Name("library_pane")
                                              .Caption(_("Script Library"))
                                              .Right()
                                              .Layer(0)
                                              .Row(0)
                                              .Position(0)
                                              .BestSize(256, 500));
    m_sourceControlPanel = new SourceControlPanel(this, "git");
    m_paneManager.AddPane(m_sourceControlPanel, LeftPane("source_control_pane", _("SOURCE CONTROL"), 2, 200));
    m_findPanel = new FindInProjectPanel(this, wxEmptyString);
    m_paneManager.AddPane(m_findPanel, LeftPane("find_pane", _("FIND IN PROJECT"), 3, 200));
    m_todoPane = new TodoListWindow(this);
    m_paneManager.AddPane(m_todoPane, LeftPane("todo_pane", _("TODO LIST"), 4, 240));
    m_requirementPanel = new RequirementPanel(this);
    // Reverses the helper's setting: this is the one left pane that shows its caption.
    m_paneManager.AddPane(m_requirementPanel,
                          LeftPane("requirement_pane", _("REQUIREMENT"), 5, 200).CaptionVisible(true));

    m_paneManager.GetArtProvider()->SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_GRADIENT_COLOUR,
                                              wxColour(102, 153, 255, wxALPHA_OPAQUE));
    // Panes take their place only at Update. One call covers all those added so far; the hiding
    // below then does a relayout for each pane, through ShowPane.
    m_paneManager.Update();

    for (const char* name : {"console_pane", "run_pane", "library_pane", "toolbar_pane", "project_pane",
                             "source_control_pane", "todo_pane", "find_pane", "requirement_pane"})
        ShowPane(name, false);

    m_startPagePanel = CreateStartPage();
    // Added after the Update above, yet it needs none of its own: the pane counts as shown, so
    // ShowPane sees a change, hides it and lays the frame out.
    m_paneManager.AddPane(m_startPagePanel, CentrePane("start_page_pane"));
    ShowPane("start_page_pane", false);
}

void MainFrame::SetupAccelerators()
{
    // The array size, the indexes and the count passed to the table have to agree, so an eighth
    // entry means changing both sevens.
    wxAcceleratorEntry entries[7];
    entries[0].Set(wxACCEL_CTRL, '1', 6001);
    entries[1].Set(wxACCEL_CTRL, '2', 6002);
    entries[2].Set(wxACCEL_CTRL, '3', 6003);
    entries[3].Set(wxACCEL_CTRL, '4', 6004);
    entries[4].Set(wxACCEL_CTRL, '5', 6005);
    // Raw Ctrl is the physical Ctrl key on macOS too, where wxACCEL_CTRL stands for Command. Code
    // 32 is the space bar, and 4111 is the id of Show Autocomplete in the Script menu.
    entries[5].Set(wxACCEL_RAW_CTRL, 32, 4111);
    entries[6].Set(wxACCEL_RAW_CTRL, 249, 2136);
    SetAcceleratorTable(wxAcceleratorTable(7, entries));
}

bool MainFrame::IsPaneShown(const wxString& name)
{
    // For an unknown name the manager returns an invalid entry and not an error, so a misspelt
    // name reads as hidden.
    const wxAuiPaneInfo& pane = m_paneManager.GetPane(name);
    return pane.IsOk() && pane.IsShown();
}

void MainFrame::ShowPane(const wxString& name, bool show)
{
    // This must be a reference: Show changes the manager's own record, and a change to a copy
    // would be lost.
    wxAuiPaneInfo& pane = m_paneManager.GetPane(name);
    if (!pane.IsOk())
        return; // no pane of that name: nothing to show or hide
    // A relayout of the whole frame costs a tenth of a second: none when
    // nothing changes (every run start shows the toolbar).
    if (pane.IsShown() == show)
        return;
    pane.Show(show);
    m_paneManager.Update();
}

// An unknown name does nothing: it reads as hidden, and ShowPane then finds no pane to show.
void MainFrame::TogglePane(const wxString& name)
{
    ShowPane(name, !IsPaneShown(name));
}

void MainFrame::ShowBottomPanes()
{
    // Every run start comes here: a relayout of the whole frame costs a
    // tenth of a second or more, so it is done once, and only when a pane
    // was hidden.
    bool changed = false;
    // ShowPane is not used here because it lays the frame out on each change, which would be twice
    // when both panes are hidden.
    for (const char* name : {"run_pane", "console_pane"}) {
        wxAuiPaneInfo& pane = m_paneManager.GetPane(name);
        if (pane.IsOk() && !pane.IsShown()) {
            pane.Show(true);
            changed = true;
        }
    }
    if (changed)
        m_paneManager.Update();
}

void MainFrame::ShowLibraryPane(bool show)
{
    ShowPane("library_pane", show);
}

// Shows the notebook first, so the centre is not empty between the two relayouts. The other panes
// that ShowStartPage hid are not brought back.
void MainFrame::HideStartPage()
{
    ShowPane("notebook_pane", true);
    ShowPane("start_page_pane", false);
}

// Does not record which of these panes were showing. The navigation bar is not in the list and
// keeps its state.
void MainFrame::ShowStartPage()
{
    for (const char* name : {"project_pane", "console_pane", "run_pane", "notebook_pane"})
        ShowPane(name, false);
    ShowPane("start_page_pane", true);
}

void MainFrame::ToggleStartPage()
{
    if (IsPaneShown("start_page_pane"))
        HideStartPage();
    else
        ShowStartPage();
    m_paneManager.Update();
}

// The project serves only as a yes or no. Null hides the navigation bar and touches no other pane.
void MainFrame::ShowProjectPanes(Project* project)
{
    if (project) {
        ShowPane("toolbar_pane", true);
        ActivateNavPane("project_pane");
    } else {
        ShowPane("toolbar_pane", false);
    }
}

// Makes the named pane the only navigation pane showing and moves the active picture to its tool.
// Going from project_pane to find_pane in light mode gives tool 3043 nav-find-active.png and tool
// 3041 its plain nav-project.png again. Asking for the pane already showing causes no relayout.
void MainFrame::ActivateNavPane(const wxString& name)
{
    // The git pane lists its status when it is first shown.
    if (name == "source_control_pane" && m_sourceControlPanel && m_sourceControlPanel->IsStatusPending()) {
        // Passes null when no project is open. The flag is cleared right after, so later
        // activations do not list the status again while it stays cleared.
        m_sourceControlPanel->RefreshStatus(m_project ? m_project->GetRepository() : nullptr);
        m_sourceControlPanel->ClearStatusPending();
    }
    // Stays empty when no navigation pane is showing; if several are, the last one in kNavPanes
    // counts.
    wxString current;
    for (const char* pane : kNavPanes)
        if (IsPaneShown(pane))
            current = pane;
    if (current == name)
        return;
    // The old pane goes before the new one appears, so the column does not hold two at once.
    // ShowPane ignores those already hidden, so an ordinary switch costs two relayouts.
    for (const char* pane : kNavPanes)
        if (name != pane)
            ShowPane(pane, false);
    ShowPane(name, true);

    if (const NavTool* tool = FindNavTool(name)) {
        // Asked at each change of pane, so a switch between light and dark shows up at the next
        // one.
        const bool dark = wxSystemSettings::GetAppearance().IsDark();
        const wxString image = wxString("nav-") + tool->image + (dark ? "-active-dark.png" : "-active.png");
        m_navToolBar->SetToolNormalBitmap(tool->toolId, LoadResourceBitmap(image));
    }
    if (const NavTool* tool = FindNavTool(current))
        m_navToolBar->SetToolNormalBitmap(tool->toolId, LoadResourceBitmap(wxString("nav-") + tool->image + ".png"));
}

void MainFrame::ClickNavTool(const wxString& name)
{
    // Has to be read before ActivateNavPane, which leaves the pane showing either way; read
    // afterwards, it would make every click close the pane.
    const bool wasShown = IsPaneShown(name);
    ActivateNavPane(name);
    if (!wasShown)
        return;
    // A second click on the tool of the shown pane closes it.
    ShowPane(name, false);
    // After closing, no navigation pane is active. The next ActivateNavPane will find no current
    // pane and so reset no picture, which is why the plain one is put back here.
    if (const NavTool* tool = FindNavTool(name))
        m_navToolBar->SetToolNormalBitmap(tool->toolId, LoadResourceBitmap(wxString("nav-") + tool->image + ".png"));
}
