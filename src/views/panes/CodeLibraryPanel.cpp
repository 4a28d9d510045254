/*
 * Lists script snippets by framework and search text, previews the selected one and inserts it
 * into the current editor. LoadLibrary fills m_entries, and FilterEntries then rebuilds the
 * visible list together with m_rowMap, which turns a list row into an index in m_entries.
 * Selection, preview and insertion all go through that map, so FilterEntries has to run after each
 * load before rows are used. Insertion takes its text from the preview, not from the entry.
 */
#include "views/panes/CodeLibraryPanel.h"

#include "helpers/files/Folders.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/text/Utf8.h"
#include "helpers/ui/ResourceBitmap.h"
#include "language/Bundle.h"
#include "settings/AppConfig.h"
#include "settings/Theme.h"
#include "views/controls/ImageListBox.h"

#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>

#include <iostream>

const wxArrayString& CodeLibraryPanel::FrameworkNames()
{
    // Built on the first call and shared afterwards. The order matters: it is the order of the
    // rows in the framework choice, and the constructor selects row 1 by number.
    static const wxArrayString names = [] {
        wxArrayString list;
        for (const char* name : {"All", "Selenium-Ruby", "Selenium-JS", "Selenium-Python", "RSpec", "Pytest", "Mocha",
                                 "Watir", "Appium-Ruby"})
            list.Add(name);
        return list;
    }();
    return names;
}

CodeLibraryPanel::CodeLibraryPanel(wxWindow* parent, MainFrameServices* owner)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE), m_owner(owner)
{
    // The controls must exist before anything is listed, because FilterEntries reads the framework
    // choice and writes to the list, label and preview.
    BuildControls(parent);
    m_scriptList->SetItems(std::vector<wxString>(), std::vector<wxString>());
    LoadLibrary();
    m_frameworkChoice->SetSelection(1); // Selenium-Ruby
    // Selecting a row from code sends no combo box event, so the first listing is asked for
    // directly.
    OnFrameworkChanged();

    m_frameworkChoice->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnFrameworkChanged(); });
    m_searchBox->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { FilterEntries(m_searchBox->GetValue()); });
    m_searchBox->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        std::cout << "Calling keypr" << std::endl;
        OnKeyDown(event);
    });
    m_scriptList->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& event) {
        // Skipping lets the list's own handling of the selection go on.
        event.Skip();
        ShowSelectedEntry();
    });
    m_scriptList->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { OnEntryDoubleClick(); });
    // The list and the search box share one key handler, so the arrows act alike whichever has the
    // focus.
    m_scriptList->Bind(wxEVT_KEY_DOWN, &CodeLibraryPanel::OnKeyDown, this);
    m_insertButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { InsertPreviewText(); });
    m_searchBox->SetFocus();
}

CodeLibraryPanel::~CodeLibraryPanel() = default;

void CodeLibraryPanel::BuildControls(wxWindow* mainWindow)
{
    m_frameworkChoice = new wxBitmapComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(150, -1), 0,
                                             nullptr, wxCB_READONLY);
    // The framework name also picks the icon: "RSpec" loads "script-rspec.png".
    for (const wxString& name : FrameworkNames())
        m_frameworkChoice->Append(name, LoadResourceBitmap("script-" + name.Lower() + ".png"));
    m_searchBox = new wxSearchCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                   wxTE_PROCESS_ENTER);

    m_splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_LIVE_UPDATE | wxSP_NOBORDER);
    m_scriptList = new ImageListBox(m_splitter);
    if (wxSystemSettings::GetAppearance().IsDark())
        m_scriptList->SetBackgroundColour(wxColour(253, 251, 212));
    m_preview = new wxStyledTextCtrl(m_splitter, wxID_ANY);
    SetUpPreview();
    // The list starts with 60% of the main window's client height: 600 pixels of 1000.
    m_splitter->SplitHorizontally(m_scriptList, m_preview,
                                  static_cast<int>(mainWindow->GetClientSize().GetHeight() * 0.6));
    // Later height changes are shared in the same ratio: of 100 added pixels the list gets 60 and
    // the preview 40.
    m_splitter->SetSashGravity(0.6);

    auto* snippetLabel = new wxStaticText(this, wxID_ANY, _("Code Snippet") + ": ");
    m_abbreviationLabel = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_abbreviationLabel->SetFont(wxFont(wxFontInfo(13).Family(wxFONTFAMILY_TELETYPE).Bold()));
    m_insertButton = new wxButton(this, wxID_ANY, _("Insert"));

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(m_frameworkChoice, 0, wxLEFT | wxTOP | wxBOTTOM, 1);
    top->AddSpacer(5);
    top->Add(m_searchBox, 1, wxALL | wxEXPAND, 1);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->AddSpacer(4);
    bottom->Add(snippetLabel, 0, wxALIGN_CENTER_VERTICAL);
    bottom->Add(m_abbreviationLabel, 0, wxALIGN_CENTER_VERTICAL);
    bottom->AddStretchSpacer();
    bottom->Add(m_insertButton, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(top, 0, wxEXPAND);
    column->Add(m_splitter, 1, wxEXPAND);
    column->AddSpacer(4);
    column->Add(bottom, 0, wxEXPAND);
    SetSizer(column);
}

void CodeLibraryPanel::SetUpPreview()
{
    m_preview->SetLexer(wxSTC_LEX_RUBY);
    m_preview->SetMarginWidth(1, 0);
    m_preview->SetWrapMode(wxSTC_WRAP_WORD);
    m_preview->SetMinSize(wxSize(-1, 80));
    const AppConfig* config = m_owner ? m_owner->GetConfig() : nullptr;
    // Without a configuration the size comes from a default AppConfig. Sizes below 10 become 13,
    // so 9 gives 13 while 10 stays 10.
    int size = config ? config->fontSize : AppConfig().fontSize;
    if (size < 10)
        size = 13;
    wxFont font = m_preview->GetFont();
    font.SetFamily(wxFONTFAMILY_DEFAULT);
    font.SetPointSize(size);
    // StyleClearAll copies the default style to all the others, so the font has to be set before
    // it and the bundle's styles applied after it, or they would be wiped out.
    m_preview->StyleSetFont(wxSTC_STYLE_DEFAULT, font);
    m_preview->StyleClearAll();
    // Without a Ruby bundle the preview keeps the plain default style.
    if (Bundle* bundle = Bundle::GetBundle("Ruby")) {
        bundle->ApplyLexer(m_preview);
        bundle->Prepare();
        bundle->ApplyStyles(m_preview, GetCurrentTheme(m_owner));
    }
}

void CodeLibraryPanel::LoadLibrary()
{
    m_entries.clear();
    const wxString path = GetResourcesFolder() + wxFileName::GetPathSeparator() + "library.xml";
    std::cout << "Parsing Script Lirary Xml file " << ToUtf8(path) << std::endl;
    wxString error;
    // An error is only logged; nothing is shown to the user. The list and m_rowMap are not touched
    // here.
    m_entries = LoadScriptLibrary(path, &error);
    if (!error.empty())
        std::cout << "Invalid library XML" << std::endl;
}

void CodeLibraryPanel::FilterEntries(const wxString& search)
{
    const wxString framework = m_frameworkChoice->GetStringSelection();
    // If entries 2 and 5 match, the map is {2, 5}, and list row 1 stands for entry 5.
    m_rowMap = FilterScriptLibrary(m_entries, framework, search);
    std::vector<wxString> texts;
    std::vector<wxString> icons;
    for (size_t index : m_rowMap) {
        texts.push_back(m_entries[index].m_name);
        icons.push_back(m_entries[index].m_icon);
    }
    m_scriptList->SetItems(std::move(texts), std::move(icons));
    // When nothing matches, the label and the preview are left as they are.
    if (!m_rowMap.empty()) {
        m_scriptList->SetSelection(0);
        ShowSelectedEntry();
    }
    m_scriptList->Refresh();
}

void CodeLibraryPanel::ShowSelectedEntry()
{
    const int row = m_scriptList->GetSelection();
    // The row indexes m_rowMap, so it is checked against the map's size as well as for no
    // selection.
    if (row == wxNOT_FOUND || static_cast<size_t>(row) >= m_rowMap.size())
        return;
    const ScriptLibraryEntry& entry = m_entries[m_rowMap[row]];
    std::cout << ToUtf8(entry.m_name) << std::endl;
    m_abbreviationLabel->SetLabelText(entry.m_abbreviation);
    m_preview->ClearAll();
    m_preview->SetText(entry.m_script);
}

void CodeLibraryPanel::OnFrameworkChanged()
{
    m_searchBox->SetValue(wxEmptyString);
    // The direct call makes the list follow the framework even when no text handler is bound yet,
    // as during construction.
    FilterEntries(wxEmptyString);
}

void CodeLibraryPanel::SelectRow(int row)
{
    m_scriptList->SetSelection(row);
    // Shown directly, so the preview does not depend on a list box event for a selection made from
    // code.
    ShowSelectedEntry();
}

void CodeLibraryPanel::OnKeyDown(wxKeyEvent& event)
{
    // Handled keys are not skipped and so do not reach the focused control; other keys are, which
    // keeps typing in the search box working.
    const int selected = m_scriptList->GetSelection();
    const int count = static_cast<int>(m_scriptList->GetItemCount());
    switch (event.GetKeyCode()) {
    case WXK_UP:
    case WXK_NUMPAD_UP:
        // Stops at the first row; there is no wrap to the end.
        if (selected >= 1)
            SelectRow(selected - 1);
        break;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        if (selected + 1 < count) // wxNOT_FOUND is -1: none selected goes to the first row
            SelectRow(selected + 1);
        break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        // Enter previews the entry but does not insert it.
        ShowSelectedEntry();
        break;
    case WXK_ESCAPE:
        std::cout << "Escape" << std::endl;
        break;
    default:
        event.Skip();
    }
}

void CodeLibraryPanel::InsertPreviewText()
{
    // Nothing is inserted when there is no owner, no current editor, or one that is not a styled
    // text control.
    auto* editor = m_owner ? dynamic_cast<wxStyledTextCtrl*>(m_owner->GetCurrentEditor()) : nullptr;
    if (!editor)
        return;
    // At the caret, never over a selection; the caret ends after the text.
    const wxString text = m_preview->GetText();
    const int caret = editor->GetCurrentPos();
    editor->InsertText(caret, text);
    // Editor positions count UTF-8 bytes, not characters. With the caret at 10, inserting a single
    // "é" takes two bytes and puts the end at 12; the character count would give 11, inside the
    // letter.
    const int end = caret + static_cast<int>(text.utf8_str().length());
    editor->SetSelection(end, end);
    editor->EnsureCaretVisible();
}

void CodeLibraryPanel::OnEntryDoubleClick()
{
    std::cout << "Double library item" << std::endl;
    // The preview must be filled first, because InsertPreviewText copies whatever it holds.
    ShowSelectedEntry();
    InsertPreviewText();
}
