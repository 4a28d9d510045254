// The main toolbar under the menu bar.
#include "MainFrame.h"

#include "helpers/ui/ResourceBitmap.h"

#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

namespace {

// One row of a toolbar table. The strings are plain pointers, so they must live through the
// AddTools call, as literals do. Label and help have separate translate flags because they can
// differ: "Save All" is translated, its help "Save Files" is not.
struct ToolEntry {
    int id;
    const char* label;
    bool translateLabel;
    const char* bitmap;
    const char* help; // empty: no short help
    bool translateHelp;
    wxItemKind kind;
    // True passes the normal bitmap for the disabled state as well; false passes wxNullBitmap, and
    // the toolkit derives the disabled picture itself.
    bool disabledBitmap;
};

// Appends the rows in table order after what the bar already holds, so BuildToolBar can place
// controls between two calls.
void AddTools(wxToolBar* bar, std::initializer_list<ToolEntry> tools)
{
    for (const ToolEntry& t : tools) {
        const wxBitmap bitmap = LoadResourceBitmap(t.bitmap);
        // wxTRANSLATE in the tables only marks a string for the catalogs; the lookup happens here,
        // in the language active when the bar is built.
        const wxString label = t.translateLabel ? wxGetTranslation(t.label) : wxString(t.label);
        const wxString help = t.translateHelp ? wxGetTranslation(t.help) : wxString(t.help);
        bar->AddTool(t.id, label, bitmap, t.disabledBitmap ? bitmap : wxNullBitmap, t.kind, help);
    }
}

} // namespace

void MainFrame::BuildToolBar()
{
    // No text style: the toolkit shows the icons without their labels.
    m_mainToolBar = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT, wxID_ANY, "toolbar");

    AddTools(m_mainToolBar, {
        {3001, wxTRANSLATE("New File"), true, "22_filenew.png", wxTRANSLATE("New File"), true, wxITEM_NORMAL, false},
        {3006, wxTRANSLATE("Save All"), true, "22_save_all.png", "Save Files", false, wxITEM_NORMAL, false},
        {3003, wxTRANSLATE("Undo"), true, "22_undo.png", wxTRANSLATE("Undo"), true, wxITEM_NORMAL, false},
        {3004, wxTRANSLATE("Redo"), true, "22_redo.png", wxTRANSLATE("Redo"), true, wxITEM_NORMAL, false},
        {3007, wxTRANSLATE("Cut"), true, "22_editcut.png", wxTRANSLATE("Cut"), true, wxITEM_NORMAL, false},
        {3008, wxTRANSLATE("Copy"), true, "22_editcopy.png", wxTRANSLATE("Copy"), true, wxITEM_NORMAL, false},
        {3009, wxTRANSLATE("Paste"), true, "22_editpaste.png", wxTRANSLATE("Paste"), true, wxITEM_NORMAL, false},
        {3010, wxTRANSLATE("Sync"), true, "22_sync.png", wxTRANSLATE("Refresh project"), true, wxITEM_NORMAL, false},
        {3024, wxTRANSLATE("Validate syntax"), true, "22_validate_syntax.png", wxTRANSLATE("Validate Syntax"), true,
         wxITEM_NORMAL, true},
        {3025, wxTRANSLATE("Reformat"), true, "22_indent.png", wxTRANSLATE("Reformat Scripts"), true, wxITEM_NORMAL,
         true},
    });

    // A control added to a toolbar must be its child, hence the parent given here and to the
    // choice below.
    m_mainToolBar->AddControl(new wxStaticText(m_mainToolBar, wxID_ANY, _("Env: ")));

    m_environmentChoice = new wxChoice(m_mainToolBar, wxID_ANY);
    wxFont font = m_environmentChoice->GetFont();
    font.SetPointSize(font.GetPointSize() + 1);
    m_environmentChoice->SetFont(font);
    m_environmentChoice->Append(_("Development"));
    m_environmentChoice->Append(_("Test"));
    // The -1 leaves the height alone; only the width is set.
    m_environmentChoice->SetSize(wxSize(150, -1));
    m_environmentChoice->Bind(wxEVT_CHOICE, &MainFrame::OnEnvironmentChoice, this);
    // Index 1 is "Test", the second entry appended, so the order of the Append calls matters.
    // SetSelection sends no wxEVT_CHOICE: OnEnvironmentChoice does not run for this start value.
    m_environmentChoice->SetSelection(1);
    m_mainToolBar->AddControl(m_environmentChoice, wxEmptyString);

    // The browser rows must stay adjacent: consecutive wxITEM_RADIO tools form one group, and a
    // row of another kind among them would split it.
    AddTools(m_mainToolBar, {
        {3020, wxTRANSLATE("Run"), true, "22_play.png", wxTRANSLATE("Run test script file"), true, wxITEM_NORMAL,
         false},
        {3021, wxTRANSLATE("Run at"), true, "22_run_single.png", wxTRANSLATE("Run single test case"), true,
         wxITEM_NORMAL, false},
        // Browser names are the same in every UI language; Chrome, first of
        // the radio group, starts checked, as the window's browser does.
        {3033, "Chrome", false, "22_chrome.png", "", false, wxITEM_RADIO, false},
        {3032, "Firefox", false, "22_firefox.png", "", false, wxITEM_RADIO, false},
        {3034, "Edge", false, "22_edge.png", "", false, wxITEM_RADIO, false},
        {3031, "Safari", false, "22_safari.png", "", false, wxITEM_RADIO, false},
        {3036, wxTRANSLATE("Library"), true, "22_library.png", "", false, wxITEM_CHECK, false},
        {3027, wxTRANSLATE("Preferences"), true, "22_misc.png", "", false, wxITEM_NORMAL, false},
    });
    m_mainToolBar->ToggleTool(3036, false);
    // Must follow the last tool and control, since it lays out what was added before it.
    m_mainToolBar->Realize();
}
