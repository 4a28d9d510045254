// The menu bar, built once in code while the main window initialises.
#include "MainFrame.h"

#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/ui/ResourceBitmap.h"

#include <wx/filename.h>
#include "views/panes/NavToolBar.h"

#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <set>

namespace {

// Builds the main window's menu bar from tables of entries and decides which commands start out
// disabled. BuildMenuBar turns MenuEntry rows into toolkit items through MakeItem and MakeMenu,
// hands the finished bar to the frame and then lets RouteMenuShortcuts read the accelerators back
// from the items. DisablePendingCommands walks the same bar with CollectItems, and the two
// toolbars as well, and greys each command whose id is not in EnabledCommandIds, so the bar must
// exist before it runs. A new command therefore needs a row in one of the tables and its id in
// that set.
struct MenuEntry {
    int id = 0; // 0: a separator
    const char* label = "";
    // Joined on after the label has been translated, so the catalogue key stays "Print Preview"
    // while the menu shows "Print Preview...".
    const char* appended = "";
    // Empty means no shortcut. A row that leaves a text field out holds "" and not null, which
    // MakeItem relies on when it reads the first character.
    const char* accelerator = "";
    const char* help = "";
    // Joined to the help untranslated: row 2401 uses it to add " (Ctrl+Alt+S)" to its translated
    // help text.
    const char* helpAppended = "";
    // The fields are filled by position, so a check or radio row has to spell out helpAppended, if
    // only as "", to reach this one.
    wxItemKind kind = wxITEM_NORMAL;
};

// Keeps the default id of 0, which is what makes MakeItem treat it as a separator wherever a table
// lists it.
const MenuEntry kSeparator{};

// Label and help literals are looked up in the catalogue; wxTRANSLATE only
// marks them for extraction.
wxMenuItem* MakeItem(wxMenu* menu, const MenuEntry& e, bool translate = true)
{
    // Tested first because a separator has no label, shortcut or help to put together.
    if (e.id == 0)
        return new wxMenuItem(menu, wxID_SEPARATOR);
    // Only the literal itself is looked up, since that is the text wxTRANSLATE marks; a lookup of
    // the joined text would miss. Row 2041 ends up as the translation of "Find", then "...", then
    // a tab and "Ctrl-F".
    wxString label = (translate ? wxGetTranslation(e.label) : wxString(e.label)) + e.appended;
    // The tab is what the toolkit takes as the border between the visible label and the
    // accelerator. RouteMenuShortcuts later gets the parsed result from the item, so a shortcut
    // written any other way would not reach it.
    if (*e.accelerator)
        label << "\t" << e.accelerator;
    wxString help = *e.help ? (translate ? wxGetTranslation(e.help) : wxString(e.help)) : wxString();
    help << e.helpAppended;
    // The item knows its menu but is not in it yet: the caller has to append it, and from then on
    // the menu owns it.
    return new wxMenuItem(menu, e.id, label, help, e.kind);
}

// Appends the rows in the order given to a new menu, which the caller must attach to a bar or a
// parent menu to pass on its ownership. The translate flag holds for the whole list, so a menu
// that mixes translated and literal rows is made in two steps, as Develop is.
wxMenu* MakeMenu(std::initializer_list<MenuEntry> entries, bool translate = true)
{
    auto* menu = new wxMenu;
    for (const MenuEntry& e : entries)
        menu->Append(MakeItem(menu, e, translate));
    return menu;
}

// The saved UI language picks the checked Language item; anything else is English.
int CheckedLanguageId()
{
    // A missing file is an ordinary case, not an error: it is caught before the read and gives
    // English.
    const wxString path = GetLocaleFilePath();
    if (!wxFileName::FileExists(path))
        return 2404;
    wxString text = ReadFileContent(path);
    // Trims the end only, so a file holding "zh_TW" and a line break still matches. The
    // comparisons below are exact: a leading blank or another letter case falls through to
    // English.
    text.Trim(true);
    // The ids returned here are those of the radio rows in the Language menu. A new language needs
    // a branch here and a row there with the same id, or Check finds no item to mark.
    if (text == "zh_TW")
        return 2406;
    if (text == "zh_CN")
        return 2405;
    if (text == "jp")
        return 2407;
    return 2404;
}

// Goes depth first and lists a parent before its children. The item that opens a submenu is put in
// the list too, so a caller that wants commands alone has to pass over it. The vector is added to
// and not cleared, which lets the caller gather several menus in one list.
void CollectItems(wxMenu* menu, std::vector<wxMenuItem*>& out)
{
    // Separators are collected as well; DisablePendingCommands sorts them out.
    for (wxMenuItem* item : menu->GetMenuItems()) {
        out.push_back(item);
        if (item->GetSubMenu())
            CollectItems(item->GetSubMenu(), out);
    }
}

} // namespace

// Commands whose work is built; every other item, tool and navigation tool
// starts disabled. Each command group adds its ids here as it is built.
const std::set<int>& EnabledCommandIds()
{
    // Filled on the first call and kept for the rest of the run, so the returned reference stays
    // valid. Menu items and tools are matched by id alone, which is why one entry such as 3010 or
    // 3043 is enough for a toolbar. The order of the ids has no meaning, and the grouping is there
    // for the reader.
    static const std::set<int> ids = {
        wxID_EXIT, wxID_PRINT, wxID_PREVIEW,
        3031, 3032, 3033, 3034, // the browser tools
        3036,                   // the Library tool
        2008, wxID_SAVE, 2005, 3006, // Open File, Save File, Save All
        2061, 3003, 2062, 3004, 2063, 3007, 2064, 3008, 2065, 3009, // undo, redo and the clipboard
        2081, 2082, 2083, 2084, 2085, 2086, 2087, 2088, // the other Edit commands
        2517, 2518, 2519, 2520, 2521, // editor tabs
        2205, 2601, 2602, 2603, // run tabs
        2138, 2139,             // Script > Comment/Uncomment Line, Comment Block
        2041, 2042, 2045, 2046, // Search > Find, Replace, Find Next, Find Previous
        2043, 2044, 3043,       // Find / Replace in Project, the FIND IN PROJECT tool
        2057,                   // Navigate > Go to Last Modified
        2056,                   // Navigate > Go to Declaration
        2074,                   // Navigate > Recent Files
        2071, 2073,             // Navigate > Go to Line, Reveal in Project
        2051, 2052, 2053, 2054, 2055, // Navigate > the go-to selectors, Popup Structure
        2522, 2523, 2524, 2525, 2049, 2511, 2512, 2513, 2514, 2515, 2516, // the View commands
        2001, 2000, 3001, 2002, 2003, 2031, // New Project, New File, Open, Save and Close Project
        2011, 2012, 2013, 2014, 2015, 2016, 2017, 2018, 2019, 2020, 2021, // File > Reopen Project
        // Run menu (the toolbar run tools follow the activated file)
        2131, 2132, 2133, 2136, 2137, 2153, 2201, 2202, 2203, 2204, 2206,
        2134, // Run Selected Scripts Against Current Browser
        wxID_ABOUT, 2537,       // Help > About, Help > Video Tutorials
        2535, 2534, 2529,       // Help > User Guide, Check for Updates, Display > Show Tips
        2311,                   // Human Readable Format (follows the selected tab)
        2409, 2411, 2417, 2416, 2413, 2412, 2528, // Display: panes, editor, maximize, start page
        2501, 2418, 2500, 2414, 3049,             // pane toggles without a menu item
        3041, 3042, 3044, 3045, 2108, 2110,       // the navigation bar (3043 above)
        2401, 3027, 2402, // Settings (menu and tool), Project Preferences
        2980, 2981, 2982, 2983, 2984, 2985, 2986, 2987, 2988, 2999, // Develop: the dumps and Crash
        2162,                   // Refactor > Copy File
        2117, 3025, 2118, 3024, 2119, 2121, // Script: Reformat, Validate Syntax, Indent, Sort (menu and tools)
        2303, 2301, 2308, 2404, 2405, 2406, 2407, // Tools: line endings, bundles, Kill, Language
        3010,                   // the Sync tool
        4111,                   // Script > Show Autocomplete
        2140,                   // Script > Insert snippets
        2161, 2163, 2164, 2165, 2166, 2167, // Refactor: Rename, Move, to Helper, Extract, Page Object
    };
    return ids;
}

// Creates the menus one after the other and puts them on the bar at the end. It needs m_config to
// be set, because the View check marks are read from it. A menu made only of plain rows comes from
// one MakeMenu call; one that needs a submenu, a bitmap or a check mark along the way is built in
// steps.
void MainFrame::BuildMenuBar()
{
    // Comes before the File menu is put together, since that menu takes m_recentProjectsMenu as
    // the submenu of Reopen Project.
    UpdateRecentProjectsMenu();

    // The first batch stops after Open Project because the next entry is a submenu, which a
    // MenuEntry cannot describe.
    wxMenu* file = MakeMenu({
        {2001, wxTRANSLATE("&New Project"), "", "Ctrl+Shift+N", wxTRANSLATE("&New Project")},
        {2000, wxTRANSLATE("New &File"), "", "Ctrl+N", wxTRANSLATE("New &File")},
        {2002, wxTRANSLATE("Open Project"), "", "Ctrl+Shift+O", wxTRANSLATE("Open Project")},
    });
    // No MenuEntry is involved here, so the texts are translated on the spot with _() and not
    // merely marked.
    file->Append(2010, _("Reopen Project"), m_recentProjectsMenu, _("Reopen Project"));
    // Has to follow the submenu, as items appear in the order they are appended.
    for (const MenuEntry& e : std::initializer_list<MenuEntry>{
             {2008, wxTRANSLATE("&Open File"), "", "Ctrl+O", wxTRANSLATE("&Open File")},
             kSeparator,
             {wxID_SAVE, wxTRANSLATE("&Save File"), "", "Ctrl+S", wxTRANSLATE("&Save File")},
             // Ctrl+S is Save File's alone: one key, one command.
             {2005, wxTRANSLATE("Save All"), "", "", wxTRANSLATE("Save All")},
             {2003, wxTRANSLATE("Save Project"), "", "Ctrl+Shift+S", wxTRANSLATE("Save Project")},
             {2031, wxTRANSLATE("Close Pro&ject"), "", "Ctrl+Shift+X", wxTRANSLATE("Close Pro&ject")},
             kSeparator,
             {wxID_PREVIEW, wxTRANSLATE("Print Preview"), "...", "Ctrl+Alt+P", wxTRANSLATE("Print Preview")},
             {wxID_PRINT, wxTRANSLATE("Print"), "", "Ctrl+P", wxTRANSLATE("Print")},
             kSeparator,
             {wxID_EXIT, wxTRANSLATE("E&xit"), "", "Alt-X", wxTRANSLATE("Quit Solvanta")},
         })
        file->Append(MakeItem(file, e));

    // Cut, Copy and Paste are listed without a shortcut, so RouteMenuShortcuts finds no
    // accelerator on them and the key hook passes those keys on to the editor.
    wxMenu* edit = MakeMenu({
        {2061, wxTRANSLATE("&Undo"), "", "Ctrl+Z", wxTRANSLATE("Undo last change")},
        {2062, wxTRANSLATE("&Redo"), "", "Ctrl+Y", wxTRANSLATE("Redo last change")},
        kSeparator,
        {2063, wxTRANSLATE("Cu&t"), "", "", wxTRANSLATE("Cut to clipboard")},
        {2064, wxTRANSLATE("Copy"), "", "", wxTRANSLATE("Copy to clipboard")},
        {2065, wxTRANSLATE("&Paste"), "", "", wxTRANSLATE("Paste from clipboard")},
        kSeparator,
        {2082, wxTRANSLATE("Select &Line"), "", "Ctrl+Shift+L", wxTRANSLATE("Select current line")},
        {2083, wxTRANSLATE("Select &Quoted String"), "", "Ctrl+I", wxTRANSLATE("Select quoted string")},
        {2088, wxTRANSLATE("Select Scope"), "", "Ctrl+Shift+C", wxTRANSLATE("Select the lines within a scope")},
        {2084, wxTRANSLATE("&Change Cases"), "", "Ctrl+Shift+U", wxTRANSLATE("Change case")},
        {2085, wxTRANSLATE("Change &Underscore"), "", "Ctrl+Shift+M", wxTRANSLATE("Change underscore")},
        {2086, wxTRANSLATE("&Join Lines"), "", "Ctrl+Shift+J", wxTRANSLATE("Join lines")},
        {2087, wxTRANSLATE("Delete &Line"), "", "Ctrl+Shift+Y", wxTRANSLATE("Delete line")},
        {2081, wxTRANSLATE("&Duplicate"), "", "Ctrl+D", wxTRANSLATE("Duplicate")},
    });

    // "Ctrl-F" and "Ctrl+R" are both good: the toolkit's accelerator parser takes a dash or a plus
    // between the parts.
    wxMenu* search = MakeMenu({
        {2041, wxTRANSLATE("Find"), "...", "Ctrl-F", wxTRANSLATE("Find")},
        {2045, wxTRANSLATE("Find Next"), "", "F3", wxTRANSLATE("Find next match")},
        {2046, wxTRANSLATE("Find Previous"), "", "Shift+F3", wxTRANSLATE("Find previous match")},
        {2042, wxTRANSLATE("Replace"), "", "Ctrl+R", wxTRANSLATE("Replace")},
        kSeparator,
        {2043, wxTRANSLATE("Find in Project"), "", "Ctrl+Shift+F", wxTRANSLATE("Find in project")},
        {2044, wxTRANSLATE("Replace in Project"), "", "Ctrl+Shift+R", wxTRANSLATE("Replace in project")},
    });

    // Holds just the plain rows. The check rows are appended in a loop further down, since each of
    // them also has to be marked and remembered.
    wxMenu* view = MakeMenu({
        kSeparator,
        {2522, wxTRANSLATE("Zoom &In"), "", "Ctrl++", wxTRANSLATE("Zoom in")},
        {2523, wxTRANSLATE("Zoom &Out"), "", "Ctrl+-", wxTRANSLATE("Zoom out")},
        {2524, wxTRANSLATE("Toggle Folding"), "", "Ctrl+|", wxTRANSLATE("Toggle Folding")},
        {2525, wxTRANSLATE("Toggle Outline"), "", "Ctrl+F11", wxTRANSLATE("Toggle outline")},
        kSeparator,
    });
    // The starting mark of each check row, matched to viewCheckEntries by order with no slot for
    // the separator. Show Line Numbers is the second check row and takes showLineNumbers; Toolbar
    // is the sixth and takes the first of the two closing trues. When a check row is added, moved
    // or removed, this list must change in the same way, or the marks land on the wrong items.
    const bool viewChecks[] = {m_config->wrapLines, m_config->showLineNumbers, m_config->showIndentationGuides,
                               false, false, true, true};
    const MenuEntry viewCheckEntries[] = {
        {2049, wxTRANSLATE("Wrap Lines"), "", "", wxTRANSLATE("Wrap Lines"), "", wxITEM_CHECK},
        {2516, wxTRANSLATE("Show Line Numbers"), "", "Ctrl+Shift+6", wxTRANSLATE("Show Line Numbers"), "", wxITEM_CHECK},
        {2515, wxTRANSLATE("Show Indentation Guides"), "", "Ctrl+Shift+7", wxTRANSLATE("Indentation Guides"), "", wxITEM_CHECK},
        {2513, wxTRANSLATE("Show White Space"), "", "Ctrl+Shift+8", wxTRANSLATE("Show White Space"), "", wxITEM_CHECK},
        {2514, wxTRANSLATE("Show Line Endings"), "", "Ctrl+Shift+9", wxTRANSLATE("Show Line Endings"), "", wxITEM_CHECK},
        kSeparator,
        {2511, wxTRANSLATE("Toolbar"), "", "", wxTRANSLATE("Show/Hide the toolbar"), "", wxITEM_CHECK},
        {2512, wxTRANSLATE("Status Bar"), "", "", wxTRANSLATE("Show/Hide the status bar"), "", wxITEM_CHECK},
    };
    // The map holds plain pointers to items that belong to the menu, so entries from an earlier
    // build must not stay in it.
    m_viewCheckItems.clear();
    int check = 0;
    for (const MenuEntry& e : viewCheckEntries) {
        // Append comes before Check because the toolkit marks an item only once it is part of a
        // menu.
        wxMenuItem* item = view->Append(MakeItem(view, e));
        // A separator has no mark and no slot in viewChecks, so it must not advance the counter:
        // after the five rows above it, check is 5 and still is when Toolbar reads viewChecks[5].
        if (e.id == 0)
            continue;
        item->Check(viewChecks[check++]);
        // Stored by command id, so that the item can be reached later without a search through the
        // menu.
        m_viewCheckItems[e.id] = item;
    }

    wxMenu* navigate = MakeMenu({
        {2051, wxTRANSLATE("Go to &File"), "...", "Ctrl+T", wxTRANSLATE("Go to file")},
        {2052, wxTRANSLATE("Go to &Test Case"), "...", "Ctrl+Shift+T", wxTRANSLATE("Go to test case")},
        {2053, wxTRANSLATE("Go to &Page"), "...", "Ctrl+Shift+P", wxTRANSLATE("Go to Page")},
        {2054, wxTRANSLATE("Go to Function"), "...", "Ctrl+Shift+D", wxTRANSLATE("Go to function")},
        {2071, wxTRANSLATE("Go to &Line"), "...", "Ctrl+G", wxTRANSLATE("Go to line")},
        kSeparator,
        {2056, wxTRANSLATE("Go to Declaration"), "", "Ctrl+B", wxTRANSLATE("Go to Declaration")},
        {2057, wxTRANSLATE("Go to Last &Modified"), "", "Ctrl+Shift+B", wxTRANSLATE("Go to last modified")},
        kSeparator,
        {2055, wxTRANSLATE("Popup &Structure"), "...", "Ctrl+F12", wxTRANSLATE("Show structure")},
        {2073, wxTRANSLATE("Re&veal in Project"), "", "Alt+F1", wxTRANSLATE("Reveal in project")},
        {2074, wxTRANSLATE("Re&cent Files"), "...", "Ctrl+Shift+E", wxTRANSLATE("Recent files")},
    });

    // Comment/Uncomment Line and Comment Block share the slash key and differ in Shift alone.
    // FindMenuShortcut keeps them apart by comparing the full set of modifiers before it tries a
    // match without Shift.
    wxMenu* script = MakeMenu({
        {2138, wxTRANSLATE("Comment/Uncomment Line"), "", "Ctrl+/", wxTRANSLATE("Comment/Uncomment code")},
        {2139, wxTRANSLATE("Comment Block"), "", "Ctrl+Shift+/", wxTRANSLATE("Comment block")},
        {2140, wxTRANSLATE("Insert snippets"), "", "Ctrl+J", wxTRANSLATE("Insert snippets")},
        {2118, wxTRANSLATE("&Validate Syntax"), "", "Alt+V", wxTRANSLATE("Validate syntax")},
        {2117, wxTRANSLATE("Re&format"), "", "Ctrl+Alt+L", wxTRANSLATE("Reformat code")},
        {2119, wxTRANSLATE("&Indent selected"), "", "Ctrl+Alt+I", wxTRANSLATE("Indent selected")},
        {2121, wxTRANSLATE("&Sort selected lines"), "", "Ctrl+Alt+Y", wxTRANSLATE("Sort selected lines")},
        {4111, wxTRANSLATE("Show &Autocomplete"), "", "Ctrl+Space", wxTRANSLATE("Show autocomplete")},
    });

    // Rename brings its own blank in " ...", so its dots stand apart from the word. The last three
    // rows carry dots for the help text as well, kept out of the literal so that the catalogue key
    // stays free of them.
    wxMenu* refactor = MakeMenu({
        {2162, wxTRANSLATE("Co&py File"), "...", "Shift+F5", wxTRANSLATE("Copy file")},
        {2161, wxTRANSLATE("&Rename"), " ...", "Shift+F6", wxTRANSLATE("Rename Local Variable")},
        {2163, wxTRANSLATE("&Move"), "...", "Shift+F7", wxTRANSLATE("Move script")},
        {2164, wxTRANSLATE("Move Function to Helper"), "", "Ctrl+Alt+H", wxTRANSLATE("Move function to helper")},
        {2165, wxTRANSLATE("Extract to &Function"), "...", "Ctrl+Alt+F", wxTRANSLATE("Extract Function"), "..."},
        {2166, wxTRANSLATE("Extract to &Page Function"), "...", "Ctrl+Alt+G", wxTRANSLATE("Extract Page"), "..."},
        {2167, wxTRANSLATE("Introduce Page &Object"), "...", "Ctrl+Alt+V", wxTRANSLATE("Introduce Variable"), "..."},
    });

    // The first two items are made by hand, because a MenuEntry has no place for a bitmap.
    auto* run = new wxMenu;
    wxMenuItem* runFile = MakeItem(run, {2131, wxTRANSLATE("Run Test File"), "", "Shift+F9", wxTRANSLATE("Run Test File")});
    wxMenuItem* runCase =
        MakeItem(run, {2132, wxTRANSLATE("Run Test Case"), "", "Ctrl+Shift+F9", wxTRANSLATE("Run the test case on line")});
    // The bitmaps are set before Append, so the picture is already known when the toolkit creates
    // the visible entry.
    runFile->SetBitmap(LoadResourceBitmap("16_play.png"));
    runCase->SetBitmap(LoadResourceBitmap("16_run_ind.png"));
    run->Append(runFile);
    run->Append(runCase);
    for (const MenuEntry& e : std::initializer_list<MenuEntry>{
             {2134, wxTRANSLATE("Run Selected Scripts Against Current Browser"), "", "Alt+F11",
              wxTRANSLATE("Run Selected Scripts Against Current Browser")},
             {2133, wxTRANSLATE("Run Test up to line"), "", "Alt+F9",
              wxTRANSLATE("Run the selected test up to the cursor line")},
             kSeparator,
             {2136, wxTRANSLATE("Toggle &Pausepoint"), "", "Ctrl+F9", wxTRANSLATE("Toggle Pausepoint")},
             {2137, wxTRANSLATE("Clear All Pausepoints"), "", "", wxTRANSLATE("Clear All Pausepoints")},
             {2153, wxTRANSLATE("Clear run output"), "", "", wxTRANSLATE("Clear console history")},
             kSeparator,
             {2201, wxTRANSLATE("Previous error"), "", "Shift+F2", wxTRANSLATE("Previous error")},
             {2202, wxTRANSLATE("Next error"), "", "F2", wxTRANSLATE("Next error")},
             {2206, wxTRANSLATE("Stop execution"), "", "Ctrl+F2", wxTRANSLATE("Stop execution")},
             {2203, wxTRANSLATE("Pause/Continue execution"), "", "F8", wxTRANSLATE("Pause/Continue execution")},
             {2204, wxTRANSLATE("Rerun"), "", "Ctrl+F5", wxTRANSLATE("Rerun")},
             {2205, wxTRANSLATE("Close Run"), "", "Ctrl+F4", wxTRANSLATE("Close Run")},
         })
        run->Append(MakeItem(run, e));

    // Language names are the same in every UI language.
    wxMenu* language = MakeMenu(
        {
            {2404, "English", "", "", "English", "", wxITEM_RADIO},
            {2406, "Chinese (Traditional)", "", "", "Traditional Chinese", "", wxITEM_RADIO},
            {2405, "Chinese (Simplified)", "", "", "Simplified Chinese", "", wxITEM_RADIO},
            {2407, "Japanese", "", "", "Japanese", "", wxITEM_RADIO},
        },
        false);
    // Adjacent radio items form one group, so marking this id clears the mark on the others. It
    // has to wait until all the rows are in the menu.
    language->Check(CheckedLanguageId(), true);

    // Kept in a member, unlike the menus above that are local to this method. The list ends with a
    // separator because the Language submenu is appended right after it.
    m_toolsMenu = MakeMenu({
        {2301, wxTRANSLATE("Reload Bundles"), "", "", wxTRANSLATE("Reload Bundles")},
        {2308, wxTRANSLATE("Kill hanging browser driver processes"), "", "",
         wxTRANSLATE("Kill hanging browser driver processes")},
        kSeparator,
        {2311, wxTRANSLATE("Human Readable Format"), "", "Ctrl+Alt+R", wxTRANSLATE("Export Test to Text")},
        {2310, wxTRANSLATE("Export Project to Python"), "", "", wxTRANSLATE("Export Project to Python")},
        kSeparator,
    });
    // Human Readable Format is listed in EnabledCommandIds, so DisablePendingCommands would leave
    // it enabled; its disabled start has to be set here.
    m_toolsMenu->Enable(2311, false);
    m_toolsMenu->Enable(2310, false);
    m_toolsMenu->Append(2403, _("Language"), language, _("Language"));
    // Appended after the Language submenu to keep the order of the menu.
    for (const MenuEntry& e : std::initializer_list<MenuEntry>{
             {2303, wxTRANSLATE("Convert Line Endings"), "", "", wxTRANSLATE("Convert Line Endings")},
             kSeparator,
             {2401, wxTRANSLATE("Solvanta Setting&s"), "", "Ctrl+,", wxTRANSLATE("Solvanta Settings"), " (Ctrl+Alt+S)"},
             {2402, wxTRANSLATE("&Project Preferences"), "", "Ctrl+Alt+,", wxTRANSLATE("Project Preferences")},
         })
        m_toolsMenu->Append(MakeItem(m_toolsMenu, e));

    // The pane entries are plain commands and not check items, so no mark has to be kept in step
    // when a pane is shown or hidden from elsewhere in the code.
    wxMenu* display = MakeMenu({
        {2409, wxTRANSLATE("Project Tree"), "", "Alt+1", wxTRANSLATE("Show/Hide File Tree pane")},
        {2411, wxTRANSLATE("Run"), "", "Alt+2", wxTRANSLATE("Show/Hide the Run pane")},
        {2417, wxTRANSLATE("Console"), "", "Alt+3", wxTRANSLATE("Show/Hide the Console pane")},
        {2416, wxTRANSLATE("Editor"), "", "Alt+0", wxTRANSLATE("Show editor pane")},
        {2413, wxTRANSLATE("Toggle bottom panes"), "", "Ctrl+Shift+F11", wxTRANSLATE("Hide bottom panes")},
        {2412, wxTRANSLATE("Toggle Maximize Editor"), "", "Ctrl+Shift+F12", wxTRANSLATE("Maximize editor")},
        {2528, wxTRANSLATE("Toggle Start Page"), "", "Ctrl+Shift+H", wxTRANSLATE("Show start page")},
        {2529, wxTRANSLATE("Show Tips"), "", "", wxTRANSLATE("Show Tips")},
        kSeparator,
        {2518, wxTRANSLATE("Select Previous Tab"), "", "Alt+Shift+Left", wxTRANSLATE("Select previous tab")},
        {2517, wxTRANSLATE("Select Next Tab"), "", "Alt+Shift+Right", wxTRANSLATE("Select next tab")},
        {2520, wxTRANSLATE("Close Current &Editor"), "", "Ctrl+W", wxTRANSLATE("Close current editor")},
        {2521, wxTRANSLATE("Close Other Editors"), "", "", wxTRANSLATE("Close all editors but this")},
        {2519, wxTRANSLATE("Close All Editors"), "", "", wxTRANSLATE("Close all editors")},
    });

    // The first three rows give a label only; their shortcut and help stay empty through the
    // defaults of MenuEntry.
    wxMenu* help = MakeMenu({
        {2535, wxTRANSLATE("User Guide")},
        {2537, wxTRANSLATE("Video Tutorials")},
        {2534, wxTRANSLATE("Check for updates")},
        {wxID_ABOUT, wxTRANSLATE("&About Solvanta"), "", "F1", wxTRANSLATE("Show about dialog")},
    });

    // The order of the Append calls is the order on screen. Each menu belongs to the bar once it
    // is appended, and the bar to the frame after SetMenuBar, so nothing made in this method is
    // deleted by hand.
    m_menuBar = new wxMenuBar;
    m_menuBar->Append(file, _("File"));
    m_menuBar->Append(edit, _("&Edit"));
    m_menuBar->Append(search, _("&Search"));
    m_menuBar->Append(view, _("&View"));
    m_menuBar->Append(navigate, _("&Navigate"));
    m_menuBar->Append(script, _("Scri&pt"));
    m_menuBar->Append(refactor, _("&Refactor"));
    m_menuBar->Append(run, _("R&un"));
    m_menuBar->Append(m_toolsMenu, _("&Tools"));
    m_menuBar->Append(display, _("&Display"));
    m_menuBar->Append(help, _("&Help"));
    // The mode is asked once, while the bar is built, so a later change does not add or remove the
    // menu. Being last, it leaves the positions of the other menus the same in both cases.
    if (IsDeveloperMode()) {
        auto* develop = MakeMenu({
            {2982, wxTRANSLATE("Save Current Line"), "", "Ctrl+Shift+Q"},
            {2980, wxTRANSLATE("Save Editor"), "", "Ctrl+Shift+G"},
        });
        // These labels are passed with translate off and appear as written. Their shortcut sits
        // behind a tab in the label itself; the accelerator field is empty, so MakeItem adds no
        // second one and the toolkit parses the label as usual.
        for (const MenuEntry& e : std::initializer_list<MenuEntry>{
                 {2986, "Save Editor File Path\tCtrl+Alt+K"},
                 {2984, "Save All Editor Names\tCtrl+Shift+A"},
                 {2981, "Save Console\tCtrl+Shift+K"},
                 {2983, "Save Current Run Summary\tCtrl+Alt+J"},
                 {2988, "Save Current Run Results\tCtrl+Alt+B"},
                 {2987, "Save Current Run Output\tCtrl+Alt+O"},
                 {2985, "Save Source Control Panel\tCtrl+Alt+S"},
                 {2999, "Crash"},
             })
            develop->Append(MakeItem(develop, e, false));
        m_menuBar->Append(develop, _("&Develop"));
    }
    SetMenuBar(m_menuBar);
    // Has to come after the last menu is on the bar, Develop included. It copies the accelerators
    // as they are now, so FindMenuShortcut would not know an item that is appended later.
    RouteMenuShortcuts();
}

// This only disables and never enables: an item greyed elsewhere stays grey even if its id is in
// the set. Call it after BuildMenuBar, and after the toolbars exist if their tools are to be
// covered, since a toolbar that is still null is passed over.
void MainFrame::DisablePendingCommands()
{
    const std::set<int>& enabled = EnabledCommandIds();
    std::vector<wxMenuItem*> items;
    for (size_t i = 0; i < m_menuBar->GetMenuCount(); ++i)
        CollectItems(m_menuBar->GetMenu(i), items);
    for (wxMenuItem* item : items) {
        // Items that open a submenu are left alone. Reopen Project (2010) and Language (2403) are
        // not in the set, and greying them would shut off the entries below them, which are judged
        // by their own ids.
        if (!item->IsSeparator() && !item->GetSubMenu() && !enabled.count(item->GetId()))
            item->Enable(false);
    }
    // The casts give the two toolbars one common type so that they fit in one list; a null pointer
    // stays null and is caught below.
    for (wxToolBarBase* bar : {static_cast<wxToolBarBase*>(m_mainToolBar), static_cast<wxToolBarBase*>(m_navToolBar)}) {
        if (!bar)
            continue;
        for (size_t i = 0; i < bar->GetToolsCount(); ++i) {
            const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
            // Controls are not commands: the spacer bitmaps on the navigation bar, for example,
            // have no id in the set and would be disabled without this test.
            if (!tool->IsControl() && !enabled.count(tool->GetId()))
                bar->EnableTool(tool->GetId(), false);
        }
    }
}
