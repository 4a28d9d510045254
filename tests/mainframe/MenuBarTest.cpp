// The main window's menu bar: every item as built, the developer menu, and the
// check marks that follow the configuration and the saved UI language.
#include "MainFrame.h"
#include "helpers/app/AppInfo.h"
#include "helpers/files/Folders.h"
#include "support/EnvVarOverride.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/menu.h>

#include <set>

namespace {

// One expected menu entry, compared field by field with the live wxMenuItem in ExpectItems.
// Whether an entry is enabled is not stored here; the caller passes that as a separate set of ids.
struct ItemRow {
    // The 0 is only this table's marker. It is tested before the id comparison, because wxWidgets
    // gives separators an id of its own, so for such a row the label, help and kind are not
    // compared.
    int id; // 0: a separator
    // Raw label as GetItemLabel returns it: & marks the mnemonic letter and the part after the tab
    // is the shortcut. "&Open File\tCtrl+O" therefore also pins O as the mnemonic and Ctrl+O as
    // the key, and changing either one breaks the test.
    const char* label;
    const char* help;
    // Check and radio kinds matter beyond looks: the later tests call IsChecked on these ids,
    // which only has meaning for checkable items.
    wxItemKind kind;
};

// One expected menu with its entries. The order of the rows is part of the expectation, since
// menus and items are both matched by position.
struct MenuRow {
    // Compared with GetMenuLabel, so the & has to stand where the menu bar has it: "R&un", not
    // "Run". The LANG value is never compared as a label; it only picks out the row that is
    // checked through the Language item.
    const char* title; // "LANG": the Language submenu of Tools
    std::vector<ItemRow> items;
};

// Returns the same table on every call. The reference, and pointers to its rows, stay valid after
// the call, which EveryMenuAndItemAsBuilt relies on when it collects row addresses.
const std::vector<MenuRow>& ExpectedMenus()
{
    // Top-level rows must follow the menu bar from left to right, with the developer menu last.
    // LANG may stand anywhere, because it is filtered out before menus are matched by index.
    // Separators count as items, including the one that opens the View menu, so leaving one out
    // makes the size check fail.
    static const std::vector<MenuRow> menus = {
    {"File", {
        {2001, "&New Project\tCtrl+Shift+N", "&New Project", wxITEM_NORMAL},
        {2000, "New &File\tCtrl+N", "New &File", wxITEM_NORMAL},
        {2002, "Open Project\tCtrl+Shift+O", "Open Project", wxITEM_NORMAL},
        {2010, "Reopen Project", "Reopen Project", wxITEM_NORMAL},
        {2008, "&Open File\tCtrl+O", "&Open File", wxITEM_NORMAL},
        {0, "", "", wxITEM_SEPARATOR},
        {wxID_SAVE, "&Save File\tCtrl+S", "&Save File", wxITEM_NORMAL},
        {2005, "Save All", "Save All", wxITEM_NORMAL},
        {2003, "Save Project\tCtrl+Shift+S", "Save Project", wxITEM_NORMAL},
        {2031, "Close Pro&ject\tCtrl+Shift+X", "Close Pro&ject", wxITEM_NORMAL},
        {0, "", "", wxITEM_SEPARATOR},
        {wxID_PREVIEW, "Print Preview...\tCtrl+Alt+P", "Print Preview", wxITEM_NORMAL},
        {wxID_PRINT, "Print\tCtrl+P", "Print", wxITEM_NORMAL},
        {0, "", "", wxITEM_SEPARATOR},
        {wxID_EXIT, "E&xit\tAlt-X", "Quit Solvanta", wxITEM_NORMAL},
    }},
    {"&Edit", {
        {2061, "&Undo\tCtrl+Z", "Undo last change", wxITEM_NORMAL},
        {2062, "&Redo\tCtrl+Y", "Redo last change", wxITEM_NORMAL},
        {0, "", "", wxITEM_SEPARATOR},
        {2063, "Cu&t", "Cut to clipboard", wxITEM_NORMAL},
        {2064, "Copy", "Copy to clipboard", wxITEM_NORMAL},
        {2065, "&Paste", "Paste from clipboard", wxITEM_NORMAL},
        {0, "", "", wxITEM_SEPARATOR},
        {2082, "Select &Line\tCtrl+Shift+L", "Select current line", wxITEM_NORMAL},
        {2083, "Select &Quoted String\tCtrl+I", "Select quoted string", wxITEM_NORMAL},
        {2088, "Select Scope\tCtrl+Shift+C", "Select the lines within a scope", wxITEM_NORMAL},
        {2084, "&Change Cases\tCtrl+Shift+U", "Change case", wxITEM_NORMAL},
        {2085, "Change &Underscore\tCtrl+Shift+M", "Change underscore", wxITEM_NORMAL},
        {2086, "&Join Lines\tCtrl+Shift+J", "Join lines", wxITEM_NORMAL},
        {2087, "Delete &Line\tCtrl+Shift+Y", "Delete line", wxITEM_NORMAL},
        {2081, "&Duplicate\tCtrl+D", "Duplicate", wxITEM_NORMAL},
    }},
    {"&Search", {
        {2041, "Find...\tCtrl-F", "Find", wxITEM_NORMAL},
        {2045, "Find Next\tF3", "Find next match", wxITEM_NORMAL},
        {2046, "Find Previous\tShift+F3", "Find previous match", wxITEM_NORMAL},
        {2042, "Replace\tCtrl+R", "Replace", wxITEM_NORMAL},
        {0, "", "", wxITEM_SEPARATOR},
        {2043, "Find in Project\tCtrl+Shift+F", "Find in project", wxITEM_NORMAL},
        {2044, "Replace in Project\tCtrl+Shift+R", "Replace in project", wxITEM_NORMAL},
    }},
    {"&View", {
        {0, "", "", wxITEM_SEPARATOR},
        {2522, "Zoom &In\tCtrl++", "Zoom in", wxITEM_NORMAL},
        {2523, "Zoom &Out\tCtrl+-", "Zoom out", wxITEM_NORMAL},
        {2524, "Toggle Folding\tCtrl+|", "Toggle Folding", wxITEM_NORMAL},
        {2525, "Toggle Outline\tCtrl+F11", "Toggle outline", wxITEM_NORMAL},
        {0, "", "", wxITEM_SEPARATOR},
        {2049, "Wrap Lines", "Wrap Lines", wxITEM_CHECK},
        {2516, "Show Line Numbers\tCtrl+Shift+6", "Show Line Numbers", wxITEM_CHECK},
        {2515, "Show Indentation Guides\tCtrl+Shift+7", "Indentation Guides", wxITEM_CHECK},
        {2513, "Show White Space\tCtrl+Shift+8", "Show White Space", wxITEM_CHECK},
        {2514, "Show Line Endings\tCtrl+Shift+9", "Show Line Endings", wxITEM_CHECK},
        {0, "", "", wxITEM_SEPARATOR},
        {2511, "Toolbar", "Show/Hide the toolbar", wxITEM_CHECK},
        {2512, "Status Bar", "Show/Hide the status bar", wxITEM_CHECK},
    }},
    {"&Navigate", {
        {2051, "Go to &File...\tCtrl+T", "Go to file", wxITEM_NORMAL},
        {2052, "Go to &Test Case...\tCtrl+Shift+T", "Go to test case", wxITEM_NORMAL},
        {2053, "Go to &Page...\tCtrl+Shift+P", "Go to Page", wxITEM_NORMAL},
        {2054, "Go to Function...\tCtrl+Shift+D", "Go to function", wxITEM_NORMAL},
        {2071, "Go to &Line...\tCtrl+G", "Go to line", wxITEM_NORMAL},
        {0, "", "", wxITEM_SEPARATOR},
        {2056, "Go to Declaration\tCtrl+B", "Go to Declaration", wxITEM_NORMAL},
        {2057, "Go to Last &Modified\tCtrl+Shift+B", "Go to last modified", wxITEM_NORMAL},
        {0, "", "", wxITEM_SEPARATOR},
        {2055, "Popup &Structure...\tCtrl+F12", "Show structure", wxITEM_NORMAL},
        {2073, "Re&veal in Project\tAlt+F1", "Reveal in project", wxITEM_NORMAL},
        {2074, "Re&cent Files...\tCtrl+Shift+E", "Recent files", wxITEM_NORMAL},
    }},
    {"Scri&pt", {
        {2138, "Comment/Uncomment Line\tCtrl+/", "Comment/Uncomment code", wxITEM_NORMAL},
        {2139, "Comment Block\tCtrl+Shift+/", "Comment block", wxITEM_NORMAL},
        {2140, "Insert snippets\tCtrl+J", "Insert snippets", wxITEM_NORMAL},
        {2118, "&Validate Syntax\tAlt+V", "Validate syntax", wxITEM_NORMAL},
        {2117, "Re&format\tCtrl+Alt+L", "Reformat code", wxITEM_NORMAL},
        {2119, "&Indent selected\tCtrl+Alt+I", "Indent selected", wxITEM_NORMAL},
        {2121, "&Sort selected lines\tCtrl+Alt+Y", "Sort selected lines", wxITEM_NORMAL},
        {4111, "Show &Autocomplete\tCtrl+Space", "Show autocomplete", wxITEM_NORMAL},
    }},
    {"&Refactor", {
        {2162, "Co&py File...\tShift+F5", "Copy file", wxITEM_NORMAL},
        {2161, "&Rename ...\tShift+F6", "Rename Local Variable", wxITEM_NORMAL},
        {2163, "&Move...\tShift+F7", "Move script", wxITEM_NORMAL},
        {2164, "Move Function to Helper\tCtrl+Alt+H", "Move function to helper", wxITEM_NORMAL},
        {2165, "Extract to &Function...\tCtrl+Alt+F", "Extract Function...", wxITEM_NORMAL},
        {2166, "Extract to &Page Function...\tCtrl+Alt+G", "Extract Page...", wxITEM_NORMAL},
        {2167, "Introduce Page &Object...\tCtrl+Alt+V", "Introduce Variable...", wxITEM_NORMAL},
    }},
    {"R&un", {
        {2131, "Run Test File\tShift+F9", "Run Test File", wxITEM_NORMAL},
        {2132, "Run Test Case\tCtrl+Shift+F9", "Run the test case on line", wxITEM_NORMAL},
        {2134, "Run Selected Scripts Against Current Browser\tAlt+F11", "Run Selected Scripts Against Current Browser", wxITEM_NORMAL},
        {2133, "Run Test up to line\tAlt+F9", "Run the selected test up to the cursor line", wxITEM_NORMAL},
        {0, "", "", wxITEM_SEPARATOR},
        {2136, "Toggle &Pausepoint\tCtrl+F9", "Toggle Pausepoint", wxITEM_NORMAL},
        {2137, "Clear All Pausepoints", "Clear All Pausepoints", wxITEM_NORMAL},
        {2153, "Clear run output", "Clear console history", wxITEM_NORMAL},
        {0, "", "", wxITEM_SEPARATOR},
        {2201, "Previous error\tShift+F2", "Previous error", wxITEM_NORMAL},
        {2202, "Next error\tF2", "Next error", wxITEM_NORMAL},
        {2206, "Stop execution\tCtrl+F2", "Stop execution", wxITEM_NORMAL},
        {2203, "Pause/Continue execution\tF8", "Pause/Continue execution", wxITEM_NORMAL},
        {2204, "Rerun\tCtrl+F5", "Rerun", wxITEM_NORMAL},
        {2205, "Close Run\tCtrl+F4", "Close Run", wxITEM_NORMAL},
    }},
    {"&Tools", {
        {2301, "Reload Bundles", "Reload Bundles", wxITEM_NORMAL},
        {2308, "Kill hanging browser driver processes", "Kill hanging browser driver processes", wxITEM_NORMAL},
        {0, "", "", wxITEM_SEPARATOR},
        {2311, "Human Readable Format\tCtrl+Alt+R", "Export Test to Text", wxITEM_NORMAL},
        {2310, "Export Project to Python", "Export Project to Python", wxITEM_NORMAL},
        {0, "", "", wxITEM_SEPARATOR},
        {2403, "Language", "Language", wxITEM_NORMAL},
        {2303, "Convert Line Endings", "Convert Line Endings", wxITEM_NORMAL},
        {0, "", "", wxITEM_SEPARATOR},
        {2401, "Solvanta Setting&s\tCtrl+,", "Solvanta Settings (Ctrl+Alt+S)", wxITEM_NORMAL},
        {2402, "&Project Preferences\tCtrl+Alt+,", "Project Preferences", wxITEM_NORMAL},
    }},
    {"LANG", {
        {2404, "English", "English", wxITEM_RADIO},
        {2406, "Chinese (Traditional)", "Traditional Chinese", wxITEM_RADIO},
        {2405, "Chinese (Simplified)", "Simplified Chinese", wxITEM_RADIO},
        {2407, "Japanese", "Japanese", wxITEM_RADIO},
    }},
    {"&Display", {
        {2409, "Project Tree\tAlt+1", "Show/Hide File Tree pane", wxITEM_NORMAL},
        {2411, "Run\tAlt+2", "Show/Hide the Run pane", wxITEM_NORMAL},
        {2417, "Console\tAlt+3", "Show/Hide the Console pane", wxITEM_NORMAL},
        {2416, "Editor\tAlt+0", "Show editor pane", wxITEM_NORMAL},
        {2413, "Toggle bottom panes\tCtrl+Shift+F11", "Hide bottom panes", wxITEM_NORMAL},
        {2412, "Toggle Maximize Editor\tCtrl+Shift+F12", "Maximize editor", wxITEM_NORMAL},
        {2528, "Toggle Start Page\tCtrl+Shift+H", "Show start page", wxITEM_NORMAL},
        {2529, "Show Tips", "Show Tips", wxITEM_NORMAL},
        {0, "", "", wxITEM_SEPARATOR},
        {2518, "Select Previous Tab\tAlt+Shift+Left", "Select previous tab", wxITEM_NORMAL},
        {2517, "Select Next Tab\tAlt+Shift+Right", "Select next tab", wxITEM_NORMAL},
        {2520, "Close Current &Editor\tCtrl+W", "Close current editor", wxITEM_NORMAL},
        {2521, "Close Other Editors", "Close all editors but this", wxITEM_NORMAL},
        {2519, "Close All Editors", "Close all editors", wxITEM_NORMAL},
    }},
    {"&Help", {
        {2535, "User Guide", "", wxITEM_NORMAL},
        {2537, "Video Tutorials", "", wxITEM_NORMAL},
        {2534, "Check for updates", "", wxITEM_NORMAL},
        {wxID_ABOUT, "&About Solvanta\tF1", "Show about dialog", wxITEM_NORMAL},
    }},
    {"&Develop", {
        {2982, "Save Current Line\tCtrl+Shift+Q", "", wxITEM_NORMAL},
        {2980, "Save Editor\tCtrl+Shift+G", "", wxITEM_NORMAL},
        {2986, "Save Editor File Path\tCtrl+Alt+K", "", wxITEM_NORMAL},
        {2984, "Save All Editor Names\tCtrl+Shift+A", "", wxITEM_NORMAL},
        {2981, "Save Console\tCtrl+Shift+K", "", wxITEM_NORMAL},
        {2983, "Save Current Run Summary\tCtrl+Alt+J", "", wxITEM_NORMAL},
        {2988, "Save Current Run Results\tCtrl+Alt+B", "", wxITEM_NORMAL},
        {2987, "Save Current Run Output\tCtrl+Alt+O", "", wxITEM_NORMAL},
        {2985, "Save Source Control Panel\tCtrl+Alt+S", "", wxITEM_NORMAL},
        {2999, "Crash", "", wxITEM_NORMAL},
    }},
    };
    return menus;
}

// Walks the live menu and the expected row in step and compares each pair. It has to return void
// because ASSERT_EQ leaves the function with a plain return; that ends only this helper, so the
// calling test goes on to its next menu.
void ExpectItems(wxMenu* menu, const MenuRow& row, const std::set<int>& enabled)
{
    const wxMenuItemList& items = menu->GetMenuItems();
    // A fatal check, since the loop indexes row.items by the live item count and would run past
    // the end of the vector if the menu had more entries than the table.
    ASSERT_EQ(items.size(), row.items.size()) << row.title;
    size_t i = 0;
    for (const wxMenuItem* item : items) {
        // wxMenuItemList is walked by iterator, so the position in the table needs its own
        // counter. It advances here, before the separator test, so that the continue below cannot
        // put the two sequences out of step.
        const ItemRow& want = row.items[i++];
        // The counter has already moved on, so failures are numbered from 1: the first entry of
        // the File menu is reported as "File item 1" followed by its label.
        SCOPED_TRACE(std::string(row.title) + " item " + std::to_string(i) + " " + want.label);
        if (want.id == 0) {
            EXPECT_TRUE(item->IsSeparator());
            continue;
        }
        EXPECT_EQ(item->GetId(), want.id);
        EXPECT_EQ(item->GetItemLabel(), wxString::FromUTF8(want.label));
        EXPECT_EQ(item->GetHelp(), wxString::FromUTF8(want.help));
        EXPECT_EQ(item->GetKind(), want.kind);
        // Items that open a submenu, here Reopen Project (2010) and Language (2403), are exempt
        // from the enabled check. For the others it works both ways: an id in the set must be
        // enabled and an id outside it must be greyed out.
        if (!item->GetSubMenu())
            EXPECT_EQ(item->IsEnabled(), enabled.count(want.id) == 1);
    }
}

} // namespace

TEST(MenuBar, EveryMenuAndItemAsBuilt)
{
    // Declared ahead of the window so the variable is set while the frame is constructed; without
    // it the Develop row of the table would have no counterpart. Locals are destroyed in reverse
    // order, so the window also goes away before the override does.
    testsupport::EnvVarOverride develop("SOLVANTA_DEVELOPER_MODE", "true");
    testsupport::MainWindowFixture window;
    wxMenuBar* bar = window.frame()->GetMenuBar();
    ASSERT_NE(bar, nullptr);

    // Holds pointers into the static table rather than copies, in table order, so that top[m]
    // lines up with menu m of the bar.
    std::vector<const MenuRow*> top;
    // Filled by the LANG row in the loop below and dereferenced near the end of the test, so the
    // table must keep that row.
    const MenuRow* language = nullptr;
    // Splitting off LANG keeps the indexes aligned: it sits between Tools and Display in the
    // table, so Display would otherwise be compared one place too far along.
    for (const MenuRow& row : ExpectedMenus())
        if (std::string(row.title) == "LANG")
            language = &row;
        else
            top.push_back(&row);
    // Thirteen table rows less LANG make twelve menus. The check is fatal because the loop below
    // uses one index for both the bar and the vector.
    ASSERT_EQ(bar->GetMenuCount(), top.size());
    // Ids expected to be enabled in a freshly opened window. Among the rows without a submenu only
    // 2310 and 2311, the two export items in Tools, are absent, so those two must be disabled. A
    // new row in the table needs its id here too, unless it is meant to start out greyed.
    const std::set<int> enabled = {
        wxID_EXIT, wxID_PRINT, wxID_PREVIEW,
        2001, 2000, 2002, 2003, 2031, // New Project, New File, Open, Save and Close Project
        2008, wxID_SAVE, 2005, // Open File, Save File, Save All
        2061, 2062, 2063, 2064, 2065, 2081, 2082, 2083, 2084, 2085, 2086, 2087, 2088, // Edit commands
        2517, 2518, 2519, 2520, 2521, // editor tabs
        2205, // Close Run
        2138, 2139, // comments
        2041, 2042, 2045, 2046, // find and replace
        2043, 2044, // find and replace in project
        2057,       // Go to Last Modified
        2056,       // Go to Declaration
        2074,       // Recent Files
        2071, 2073, // Go to Line, Reveal in Project
        2051, 2052, 2053, 2054, 2055, // the go-to selectors, Popup Structure
        2522, 2523, 2524, 2525, 2049, 2511, 2512, 2513, 2514, 2515, 2516, // the View commands
        2131, 2132, 2133, 2136, 2137, 2153, 2201, 2202, 2203, 2204, 2206, // the Run menu
        2134, // Run Selected Scripts Against Current Browser
        wxID_ABOUT, 2537, // Help > About, Video Tutorials
        2535, 2534, 2529, // User Guide, Check for Updates, Show Tips
        2409, 2411, 2417, 2416, 2413, 2412, 2528, 2108, 2110, // Display, Navigate > TODO, Requirement
        2401, 2402, // Solvanta Settings, Project Preferences
        2980, 2981, 2982, 2983, 2984, 2985, 2986, 2987, 2988, 2999, // Develop: the dumps and Crash
        2162, // Refactor > Copy File
        2117, 2118, 2119, 2121, // Script: Reformat, Validate Syntax, Indent selected, Sort selected lines
        2303, 2301, 2308, 2404, 2405, 2406, 2407, // Tools: line endings, bundles, Kill, Language
        4111, // Show Autocomplete
        2140, // Insert snippets
        2161, 2163, 2164, 2165, 2166, 2167, // the Refactor rows
    };
    for (size_t m = 0; m < top.size(); ++m) {
        EXPECT_EQ(bar->GetMenuLabel(m), top[m]->title);
        ExpectItems(bar->GetMenu(m), *top[m], enabled);
    }
    // wxMenuBar::FindItem searches by id through all menus and their submenus, so this does not
    // depend on where Language sits within Tools.
    wxMenuItem* languageItem = bar->FindItem(2403);
    ASSERT_NE(languageItem, nullptr);
    ASSERT_NE(languageItem->GetSubMenu(), nullptr);
    // The second half of the Language check: the Tools pass compared the item itself but did not
    // descend into its submenu.
    ExpectItems(languageItem->GetSubMenu(), *language, enabled);

    // Run's two run items carry their icons; Reopen Project holds the (empty)
    // recent list, a separator and Clear Menu.
    EXPECT_TRUE(bar->FindItem(2131)->GetBitmap().IsOk());
    EXPECT_TRUE(bar->FindItem(2132)->GetBitmap().IsOk());
    wxMenu* reopen = bar->FindItem(2010)->GetSubMenu();
    ASSERT_NE(reopen, nullptr);
    // With no recent projects to list, only the separator and the clear item remain. The check is
    // fatal because the next lines dereference the items at positions 0 and 1.
    ASSERT_EQ(reopen->GetMenuItemCount(), 2u);
    EXPECT_TRUE(reopen->FindItemByPosition(0)->IsSeparator());
    EXPECT_EQ(reopen->FindItemByPosition(1)->GetId(), 2011);
    // Clear Menu is expected to be enabled even though there is nothing to clear.
    EXPECT_TRUE(reopen->FindItemByPosition(1)->IsEnabled());
}

// Builds a new window for each value of the variable and looks at the end of the menu bar. The
// match is expected to be exact and case-sensitive, so "TRUE" and "1" leave the menu out.
TEST(MenuBar, DevelopMenuOnlyForExactlyTrue)
{
    const struct {
        const char* value; // nullptr: unset
        bool shown;
    } cases[] = {{nullptr, false}, {"", false}, {"TRUE", false}, {"1", false}, {"true", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        // Lives inside the loop body, so each case has its own override, and it precedes the
        // window for the same reason as in the test above.
        testsupport::EnvVarOverride mode("SOLVANTA_DEVELOPER_MODE", c.value ? c.value : "");
        // The null case needs the variable to be absent, so it is removed after the override is in
        // place and before the window is built.
        if (!c.value)
            wxUnsetEnv("SOLVANTA_DEVELOPER_MODE");
        testsupport::MainWindowFixture window;
        wxMenuBar* bar = window.frame()->GetMenuBar();
        // Both counts follow from the table: twelve top-level menus with Develop, eleven without.
        // Adding a top-level menu means changing both numbers here.
        EXPECT_EQ(bar->GetMenuCount(), c.shown ? 12u : 11u);
        // The count alone would not show which menu is missing. Develop is last when present, so
        // without it Help must be the last one.
        EXPECT_EQ(bar->GetMenuLabel(bar->GetMenuCount() - 1), c.shown ? "&Develop" : "&Help");
    }
}

// Saves different contents in the locale file and expects one checked language per window.
// Trailing blanks and newlines are tolerated, as "jp  \n" selects Japanese (2407), but a leading
// space or different case is not. Whatever is not recognised falls back to English (2404),
// including "ja" and "ja_JP", because the saved code for Japanese is "jp".
TEST(MenuBar, LanguageCheckFollowsTheSavedLanguage)
{
    const struct {
        const char* content; // nullptr: no file
        int checked;
    } cases[] = {
        {nullptr, 2404}, {"zh_CN\n", 2405}, {"zh_TW", 2406},  {"jp  \n", 2407},
        {" zh_CN", 2404}, {"ZH_CN", 2404},  {"ja_JP", 2404}, {"ja", 2404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content ? c.content : "(no file)");
        // The file is written in the callback handed to the fixture, as it has to exist by the
        // time the menu bar is built. The wxFFile is a temporary whose destructor closes it at the
        // end of the statement, so the text is on disk before the callback returns.
        testsupport::MainWindowFixture window([&] {
            if (c.content)
                wxFFile(GetLocaleFilePath(), "w").Write(wxString::FromUTF8(c.content));
        });
        wxMenuBar* bar = window.frame()->GetMenuBar();
        // All four items are checked, not just the expected one, so a second mark or a missing one
        // fails as well. For "zh_TW" only 2406 may be checked; the id streamed at the end tells
        // which item was wrong.
        for (int id : {2404, 2405, 2406, 2407})
            EXPECT_EQ(bar->IsChecked(id), id == c.checked) << id;
    }
}

// Saves a configuration before the window is built and compares the View check marks with it.
TEST(MenuBar, ViewChecksFollowTheConfiguration)
{
    const struct {
        // Each flag is true in one case and false in the other, so a mark that ignores the
        // configuration and stays at a fixed state fails in one of the two.
        bool wrap, numbers, guides;
    } cases[] = {{true, false, false}, {false, true, true}};
    for (const auto& c : cases) {
        // Loads first and then changes just three fields, so the save carries the remaining
        // settings over as they were loaded.
        testsupport::MainWindowFixture window([&] {
            AppConfig config;
            config.Load();
            config.wrapLines = c.wrap;
            config.showLineNumbers = c.numbers;
            config.showIndentationGuides = c.guides;
            // ASSERT_TRUE returns from the lambda only, so a failed save is recorded but does not
            // stop the test body, and the check marks are still compared afterwards.
            ASSERT_TRUE(config.Save());
        });
        wxMenuBar* bar = window.frame()->GetMenuBar();
        EXPECT_EQ(bar->IsChecked(2049), c.wrap);
        EXPECT_EQ(bar->IsChecked(2516), c.numbers);
        EXPECT_EQ(bar->IsChecked(2515), c.guides);
        // The setup does not touch these last four, and they are expected to be the same in both
        // cases: white space and line endings off, toolbar and status bar on.
        EXPECT_FALSE(bar->IsChecked(2513));
        EXPECT_FALSE(bar->IsChecked(2514));
        EXPECT_TRUE(bar->IsChecked(2511));
        EXPECT_TRUE(bar->IsChecked(2512));
    }
}
