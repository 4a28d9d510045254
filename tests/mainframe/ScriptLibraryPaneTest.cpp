// The script library pane of the real main window over the shipped
// library.xml: the start state, filtering as the user types, keys from the
// search box, and insertion into the current editor; then small library
// files of our own.
#include "MainFrame.h"
#include "helpers/text/Utf8.h"
#include "support/FileFixtures.h"
#include "support/MainWindowFixture.h"
#include "support/ResourceMirror.h"
#include "support/UiDriver.h"
#include "views/panes/CodeLibraryPanel.h"
#include "views/controls/ImageListBox.h"
#include "views/editor/ScriptEditor.h"

#include <gtest/gtest.h>
#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <cstdlib>

namespace {

using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;

// Gives null when there is no such pane or its window is of another class, so each test asserts
// the result before using it.
CodeLibraryPanel* LibraryPane(MainFrame* frame)
{
    return dynamic_cast<CodeLibraryPanel*>(frame->GetPaneManager().GetPane("library_pane").window);
}

// What a click on the check tool does: the toolkit toggles it, then sends
// the command with the new state.
void ClickLibraryTool(MainFrame* frame)
{
    wxToolBar* bar = frame->GetMainToolBar();
    const bool checked = !bar->GetToolState(3036);
    // ToggleTool changes the state without sending an event, so the command is built and sent by
    // hand below.
    bar->ToggleTool(3036, checked);
    wxCommandEvent event(wxEVT_TOOL, 3036);
    event.SetEventObject(bar);
    event.SetInt(checked ? 1 : 0);
    bar->ProcessWindowEvent(event);
    PumpEvents(100);
}

// Reads the strings the list box holds, not the entries behind them, so a comparison covers both
// the filter and the order of the rows.
std::vector<wxString> Rows(CodeLibraryPanel* pane)
{
    std::vector<wxString> rows;
    for (size_t i = 0; i < pane->GetScriptList()->GetCount(); ++i)
        rows.push_back(pane->GetScriptList()->GetString(i));
    return rows;
}

// Builds the expected rows from the loaded entries, in their order. The category must match
// exactly, letter case included; "All" takes every entry.
std::vector<wxString> NamesOf(const std::vector<ScriptLibraryEntry>& entries, const wxString& category)
{
    std::vector<wxString> names;
    for (const ScriptLibraryEntry& entry : entries)
        if (category == "All" || entry.m_category == category)
            names.push_back(entry.m_name);
    return names;
}

// Replaces the search text the way a user does: select all, type.
void TypeSearch(CodeLibraryPanel* pane, const char* text)
{
    pane->GetSearchBox()->SetFocus();
    pane->GetSearchBox()->SelectAll();
    // Simulated keys go to whatever has the focus, so focus and selection must settle before the
    // first one. For an empty text there is nothing to type, and Backspace deletes the selection
    // instead.
    PumpEvents(50);
    wxUIActionSimulator hand;
    if (*text)
        hand.Text(text);
    else
        hand.Char(WXK_BACK);
    PumpEvents(150);
}

// The key goes to the focused window. The callers rely on TypeSearch having left the focus in the
// search box.
void Key(int key)
{
    wxUIActionSimulator hand;
    hand.Char(key);
    PumpEvents(100);
}

void ChooseFramework(CodeLibraryPanel* pane, const wxString& name)
{
    wxBitmapComboBox* choice = pane->GetFrameworkChoice();
    // Selecting from code sends no event, so the one a user's choice would cause is made below.
    // The name must be one of the choices, otherwise the old selection stays and is sent again.
    choice->SetStringSelection(name);
    wxCommandEvent event(wxEVT_COMBOBOX, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(choice->GetSelection());
    choice->ProcessWindowEvent(event);
    PumpEvents(50);
}

} // namespace

// The expected values come from the loaded entries, so the shipped snippets can change without
// touching this test, as long as Selenium-Ruby keeps at least one.
TEST(ScriptLibraryPane, StartsOnSeleniumRubyAndTheLibraryToolShowsAndHidesIt)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    CodeLibraryPanel* pane = LibraryPane(frame);
    ASSERT_NE(pane, nullptr);
    const auto& entries = pane->GetEntries();
    ASSERT_FALSE(entries.empty());

    wxBitmapComboBox* choice = pane->GetFrameworkChoice();
    ASSERT_EQ(choice->GetCount(), 9u);
    for (unsigned i = 0; i < choice->GetCount(); ++i) {
        EXPECT_EQ(choice->GetString(i), CodeLibraryPanel::FrameworkNames()[i]);
        EXPECT_TRUE(choice->GetItemBitmap(i).IsOk()) << choice->GetString(i);
    }
    EXPECT_EQ(choice->GetStringSelection(), "Selenium-Ruby");
    EXPECT_EQ(Rows(pane), NamesOf(entries, "Selenium-Ruby"));
    // Nothing was clicked: the first row is selected at the start, and preview, abbreviation and
    // icon must all belong to that same entry.
    EXPECT_EQ(pane->GetScriptList()->GetSelection(), 0);
    EXPECT_EQ(pane->GetPreview()->GetText(), pane->GetRowEntry(0).m_script);
    EXPECT_EQ(pane->GetAbbreviationLabel()->GetLabel(), pane->GetRowEntry(0).m_abbreviation);
    EXPECT_EQ(pane->GetScriptList()->GetIcon(0), pane->GetRowEntry(0).m_icon);

    // The pane is filled while still hidden. The first click shows it and the second hides it
    // again.
    EXPECT_FALSE(frame->IsPaneShown("library_pane"));
    ASSERT_TRUE(frame->GetMainToolBar()->GetToolEnabled(3036));
    ClickLibraryTool(frame);
    EXPECT_TRUE(frame->GetMainToolBar()->GetToolState(3036));
    EXPECT_TRUE(frame->IsPaneShown("library_pane"));
    ClickLibraryTool(frame);
    EXPECT_FALSE(frame->IsPaneShown("library_pane"));
}

TEST(ScriptLibraryPane, TypingFiltersCaseSensitivelyAndKeysMoveThroughTheList)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    CodeLibraryPanel* pane = LibraryPane(frame);
    ASSERT_NE(pane, nullptr);
    // The pane starts hidden, and the real keys sent below need a search box that can take the
    // focus.
    ClickLibraryTool(frame);
    ASSERT_TRUE(frame->IsPaneShown("library_pane"));
    const std::vector<wxString> all = NamesOf(pane->GetEntries(), "Selenium-Ruby");
    // The key steps below go down to row 2, which needs three rows.
    ASSERT_GE(all.size(), 3u);

    // A text that matches nothing empties the list; the preview keeps its snippet.
    TypeSearch(pane, "Click");
    // "Click" must find something first, so that the empty list after "Clickz" is due to the added
    // letter.
    ASSERT_FALSE(Rows(pane).empty());
    const wxString shown = pane->GetPreview()->GetText();
    TypeSearch(pane, "Clickz");
    EXPECT_TRUE(Rows(pane).empty());
    EXPECT_EQ(pane->GetPreview()->GetText(), shown);
    // Lower case does not find "Login page".
    TypeSearch(pane, "login");
    // The list was already empty after "Clickz", so only the box's value shows that the new text
    // arrived.
    EXPECT_EQ(pane->GetSearchBox()->GetValue(), "login");
    EXPECT_TRUE(Rows(pane).empty());

    TypeSearch(pane, "Login");
    ASSERT_EQ(Rows(pane), std::vector<wxString>{"Login page"});
    EXPECT_EQ(pane->GetAbbreviationLabel()->GetLabel(), "slogin");
    EXPECT_GT(pane->GetPreview()->GetLineCount(), 5); // its backslash-n pairs are lines
    EXPECT_TRUE(pane->GetPreview()->GetLine(0).StartsWith("class LoginPage"));

    TypeSearch(pane, "");
    EXPECT_EQ(Rows(pane), all);
    ASSERT_EQ(pane->GetScriptList()->GetSelection(), 0);
    const int last = static_cast<int>(all.size()) - 1;
    struct Step {
        int key;
        int row; // the selected row afterwards
    } steps[] = {
        {WXK_UP, 0},       // nothing above the first row
        {WXK_DOWN, 1},     {WXK_DOWN, 2},  {WXK_UP, 1}, {WXK_NUMPAD_DOWN, 2}, {WXK_NUMPAD_UP, 1},
        {WXK_RETURN, 1},   {WXK_ESCAPE, 1},
    };
    // Each step starts where the last one ended: from row 0, Up stays at 0, two Downs reach 2, Up
    // gives 1, the numpad keys go to 2 and back to 1, and Return and Escape leave 1. Reordering
    // the table changes the expected rows.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        Key(step.key);
        EXPECT_EQ(pane->GetScriptList()->GetSelection(), step.row);
        EXPECT_EQ(pane->GetPreview()->GetText(), pane->GetRowEntry(step.row).m_script);
        EXPECT_EQ(pane->GetSearchBox()->GetValue(), ""); // the keys never reach the text
    }
    while (pane->GetScriptList()->GetSelection() < last)
        Key(WXK_DOWN);
    Key(WXK_DOWN); // nothing below the last row
    EXPECT_EQ(pane->GetScriptList()->GetSelection(), last);
    EXPECT_EQ(pane->GetPreview()->GetText(), pane->GetRowEntry(last).m_script);

    // Another framework empties the search.
    TypeSearch(pane, "e");
    // Without the "e" in the box, the empty value after the framework change would prove nothing.
    ASSERT_EQ(pane->GetSearchBox()->GetValue(), "e");
    ChooseFramework(pane, "RSpec");
    EXPECT_EQ(pane->GetSearchBox()->GetValue(), "");
    EXPECT_EQ(Rows(pane), NamesOf(pane->GetEntries(), "RSpec"));
    ChooseFramework(pane, "All");
    EXPECT_EQ(Rows(pane), NamesOf(pane->GetEntries(), "All"));
}

TEST(ScriptLibraryPane, InsertAndDoubleClickPutThePreviewAtTheCaret)
{
    // Declared before the window, so it is destroyed after it: the folder outlives the editor that
    // has a file open in it.
    testsupport::TempDir dir;
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    CodeLibraryPanel* pane = LibraryPane(frame);
    ASSERT_NE(pane, nullptr);
    ClickLibraryTool(frame);

    // No editor: Insert does nothing.
    ASSERT_EQ(frame->GetCurrentEditor(), nullptr);
    testsupport::ClickOn(pane->GetInsertButton());
    EXPECT_EQ(frame->GetCurrentEditor(), nullptr);

    const wxString path = testsupport::WriteFixture(dir, "notes_spec.rb", "first\nsecond\n");
    ScriptEditor* editor = frame->OpenFileInEditor(path);
    ASSERT_NE(editor, nullptr);
    PumpEvents(100);

    // An edited preview with two lines goes in at the caret, a selection stays.
    editor->SetSelection(6, 9); // "sec"
    // "first\n" takes six bytes, so position 6 is the start of "second".
    editor->SetCurrentPos(6);
    pane->GetPreview()->SetFocus();
    pane->GetPreview()->DocumentEnd();
    PumpEvents(50);
    wxUIActionSimulator hand;
    // The typed letter makes the preview differ from the library entry, so the check below shows
    // that the edited text is inserted and not the stored script.
    hand.Text("x");
    PumpEvents(100);
    const wxString edited = pane->GetPreview()->GetText();
    ASSERT_TRUE(edited.EndsWith("x"));
    testsupport::ClickOn(pane->GetInsertButton());
    EXPECT_EQ(editor->GetText(), "first\n" + edited + "second\n");
    // The caret ends up behind the inserted text. Editor positions count UTF-8 bytes, not
    // characters: ten inserted bytes would put it at 16.
    EXPECT_EQ(editor->GetCurrentPos(), 6 + static_cast<int>(edited.utf8_str().length()));

    // A double click on a row shows that entry and inserts it.
    TypeSearch(pane, "Login");
    // With a single row, the first row is certain to be the login entry.
    ASSERT_EQ(Rows(pane).size(), 1u);
    const wxString login = pane->GetRowEntry(0).m_script;
    ASSERT_TRUE(login.Contains("\n"));
    editor->SetText("end\n");
    editor->SetCurrentPos(0);
    editor->SetSelection(0, 0);
    ImageListBox* list = pane->GetScriptList();
    // Half a row height down is the middle of the first row. The simulator moves the real pointer,
    // so the point must be in screen coordinates.
    const wxPoint row = list->ClientToScreen(wxPoint(20, list->GetRowHeight() / 2));
    hand.MouseMove(row);
    PumpEvents(100);
    hand.MouseDblClick();
    // The double click arrives through the event queue, so this waits for the text to change, for
    // three seconds at most.
    ASSERT_TRUE(PumpEventsUntil([&] { return editor->GetText() != "end\n"; }, 3000));
    EXPECT_EQ(editor->GetText(), login + "end\n");
    // A three-line snippet with no final newline splits into three parts; "end" joins its last
    // line and the closing newline opens a fourth, hence the plus one.
    EXPECT_EQ(editor->GetLineCount(), static_cast<int>(wxSplit(login, '\n').size()) + 1);
}

// Library files of our own: the pane reads library.xml from a resources
// folder whose other entries are the shipped ones.
class OwnLibrary : public ::testing::Test {
protected:
    // Can be called repeatedly in one test. The returned pane is a child of the frame, so it is
    // valid only until the next call or TearDown.
    CodeLibraryPanel* Build(const char* xml, const std::string& folder = "resources")
    {
        if (m_frame)
            m_frame->Destroy();
        // The previous override must go before getenv below, which has to read the shipped folder
        // and not the one from the last call.
        m_env.reset();
        const std::string resources = m_dir.file(folder);
        EXPECT_TRUE(testsupport::LinkEntries(std::getenv("SOLVANTA_RESOURCES_DIR"), resources, {"library.xml"}));
        // Null leaves the folder without a library file, while an empty string writes a file of
        // zero bytes.
        if (xml)
            testsupport::WriteBytes(resources + "/library.xml", xml);
        // Must be in place before the panel is constructed, or the panel would not read the
        // library written above.
        m_env = std::make_unique<testsupport::EnvVarOverride>("SOLVANTA_RESOURCES_DIR", FromUtf8(resources));
        m_frame = new wxFrame(nullptr, wxID_ANY, "library", wxDefaultPosition, wxSize(400, 600));
        auto* pane = new CodeLibraryPanel(m_frame, &m_owner);
        m_frame->Show();
        PumpEvents(50);
        return pane;
    }
    void TearDown() override
    {
        if (m_frame)
            m_frame->Destroy();
        // Destroying a top-level window is only queued. Running events here lets the frame and its
        // pane go while m_owner, whose address the pane was given, still exists.
        PumpEvents(20);
    }

    testsupport::TempDir m_dir;
    testsupport::FakeMainFrame m_owner;
    std::unique_ptr<testsupport::EnvVarOverride> m_env;
    // Freed through Destroy, never by delete.
    wxFrame* m_frame = nullptr;
};

TEST_F(OwnLibrary, LowerCaseCategoryShowsOnlyUnderAllAndMissingAttributesReadAsEmpty)
{
    CodeLibraryPanel* pane = Build(R"(<Lib>
  <Category name="selenium-ruby" language="Ruby"><Entry name="lower" script="a" abbrev="l" icon="source_ruby.png"/></Category>
  <Category name="Selenium-Ruby"><Entry name="bare"/><Entry name="two lines" script="one\ntwo" abbrev="tl"/></Category>
  <Category><Entry script="no name"/></Category>
</Lib>)");
    // All four entries are loaded, even the one with neither a name nor a category name; the
    // framework choice only filters what is listed.
    ASSERT_EQ(pane->GetEntries().size(), 4u);
    EXPECT_EQ(Rows(pane), (std::vector<wxString>{"bare", "two lines"}));
    EXPECT_EQ(pane->GetPreview()->GetText(), "");
    EXPECT_EQ(pane->GetAbbreviationLabel()->GetLabel(), "");
    EXPECT_EQ(pane->GetScriptList()->GetIcon(0), "");

    pane->GetScriptList()->SetSelection(1);
    pane->ShowSelectedEntry();
    // In the raw string "one\ntwo" holds a backslash and an n, not a line break, so two lines mean
    // that the pair was converted.
    EXPECT_EQ(pane->GetPreview()->GetLineCount(), 2);
    EXPECT_EQ(pane->GetAbbreviationLabel()->GetLabel(), "tl");

    ChooseFramework(pane, "All");
    // The nameless entry keeps its place as an empty row.
    EXPECT_EQ(Rows(pane), (std::vector<wxString>{"lower", "bare", "two lines", ""}));
}

TEST_F(OwnLibrary, MissingOrMalformedFileLeavesTheListEmpty)
{
    struct Case {
        const char* folder;
        const char* xml; // nullptr: no library file
    } cases[] = {{"missing", nullptr},
                 {"malformed", "<Lib><Category name=\"Selenium-Ruby\"><Entry></Lib>"},
                 {"empty", ""}};
    // Each case has its own folder, so no library file is left over from the case before. In the
    // malformed one Entry and Category are never closed, and nothing of it may be kept.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        CodeLibraryPanel* pane = Build(c.xml, c.folder);
        EXPECT_TRUE(pane->GetEntries().empty());
        EXPECT_EQ(pane->GetScriptList()->GetCount(), 0u);
        ChooseFramework(pane, "All");
        EXPECT_EQ(pane->GetScriptList()->GetCount(), 0u);
        EXPECT_EQ(pane->GetPreview()->GetText(), "");
    }
}
