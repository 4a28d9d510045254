// The editor's insert pop-ups in editor tabs of the real main window: keys
// through HandleKey (with the editor's own part of each key done as the
// editor does it), rows clicked for real.
#include "helpers/files/Folders.h"
#include "helpers/text/Utf8.h"
#include "language/CompletionCatalogue.h"
#include "support/MainFrameTestAccess.h"
#include "support/MainWindowFixture.h"
#include "views/controls/ImageListBox.h"
#include "views/editor/InsertDialogs.h"

#include <wx/aui/auibook.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <gtest/gtest.h>

#include <array>
#include <sstream>

namespace {

using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;
using testsupport::TempDir;

// One main window and one temporary folder per test. Most tests send keys with Key(), which calls
// HandleKey directly and then plays the editor's part itself; TypedKeysLandInTheEditor sends real
// input through the event loop instead.
class InsertPopups : public ::testing::Test {
protected:
    MainFrame* frame() const { return m_window.frame(); }

    // A new editor tab for `name` holding `text`, caret at the "|" in it.
    ScriptEditor* Open(const std::string& name, const std::string& textWithCaret)
    {
        // Only the first "|" is the marker. "x = |" is written to the file as "x = " with the
        // caret at 4; without a marker the caret goes to the end of the text.
        const size_t caret = textWithCaret.find('|');
        std::string text = textWithCaret;
        if (caret != std::string::npos)
            text.erase(caret, 1);
        testsupport::WriteBytes(m_dir.file(name), text);
        ScriptEditor* editor = frame()->OpenFileInEditor(m_dir.wfile(name));
        EXPECT_NE(editor, nullptr);
        // The offset found in the string is a byte count, which is also how editor positions
        // count, so it needs no conversion even after non-ASCII text.
        editor->GotoPos(caret == std::string::npos ? editor->GetLength() : static_cast<int>(caret));
        editor->SetFocus();
        PumpEvents(20);
        return editor;
    }

    // Closes the tab without the question about unsaved text.
    void Close(ScriptEditor* editor)
    {
        editor->SetSavePoint();
        EXPECT_TRUE(frame()->CloseEditor(editor));
    }

    // Raw UTF-8 bytes, so the result compares directly with the byte strings in the case tables.
    static std::string Text(ScriptEditor* editor)
    {
        const wxCharBuffer text = editor->GetTextRaw();
        return std::string(text.data(), text.length());
    }

    // The word before the caret, plus the typed character when it is a word
    // character: what the editor hands its pop-ups.
    static wxString Typed(ScriptEditor* editor, int key)
    {
        const int caret = editor->GetCurrentPos();
        int start = caret;
        // Steps back one whole character at a time, so a multi-byte letter is not split, and stops
        // at the first character outside the word set. With "x = lo" and the caret at 6, start
        // ends at 4; typing "x" then gives "lox".
        while (start > 0) {
            const int before = editor->PositionBefore(start);
            const wxString c = editor->GetTextRange(before, start);
            if (c.empty() || !(wxIsalnum(c[0]) || c[0] == '_' || c[0] == '$' || c[0] == '@'))
                break;
            start = before;
        }
        wxString typed = editor->GetTextRange(start, caret);
        // The limit of 128 keeps arrow and other special key codes out. Backspace and Enter are
        // below it but are no word characters, so they add nothing either.
        if (key < 128 && (wxIsalnum(key) || key == '$' || key == '@' || key == '_'))
            typed += wxUniChar(key);
        return typed;
    }

    // One key: the pop-up first, then the editor's own part when the pop-up
    // lets the key go on. Returns what HandleKey answered.
    static bool Key(BaseAutoCompleteDialog* popup, ScriptEditor* editor, int key)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = key;
        // The word is read before the editor acts on the key. For Backspace after "lox" the pop-up
        // is therefore handed "lox", still with the letter that is about to go, and has to filter
        // by "lo" itself.
        const bool goesOn = popup->HandleKey(event, Typed(editor, key));
        if (!goesOn)
            return false;
        switch (key) {
        case WXK_BACK:
            editor->DeleteBack();
            break;
        case WXK_LEFT:
            editor->CharLeft();
            break;
        case WXK_RIGHT:
            editor->CharRight();
            break;
        case WXK_END:
            editor->LineEnd();
            break;
        case WXK_HOME:
            editor->Home();
            break;
        case WXK_RETURN:
            editor->NewLine();
            break;
        default:
            // Any other key below 128 is typed as text, including Tab and Escape if a pop-up let
            // them through. Keys such as Up and Down have higher codes and change nothing here.
            if (key < 128)
                editor->AddText(wxString(wxUniChar(key)));
        }
        return true;
    }

    // The rows as the list holds them now, that is, after the current filter.
    static std::vector<wxString> Rows(BaseAutoCompleteDialog* popup)
    {
        std::vector<wxString> rows;
        for (size_t i = 0; i < popup->GetList()->GetCount(); ++i)
            rows.push_back(popup->GetList()->GetString(i));
        return rows;
    }

    static std::vector<wxString> Icons(BaseAutoCompleteDialog* popup)
    {
        std::vector<wxString> icons;
        for (size_t i = 0; i < popup->GetList()->GetCount(); ++i)
            icons.push_back(popup->GetList()->GetIcon(i));
        return icons;
    }

    // Screen position 19 pixels down from the caret's point. It depends on where the caret is at
    // the time of the call, so the caret must be placed first.
    static wxPoint Below(ScriptEditor* editor)
    {
        return editor->ClientToScreen(editor->PointFromPosition(editor->GetCurrentPos())) + wxPoint(0, 19);
    }

    // Declared before the window so that it is destroyed after it: the files still exist while the
    // window and its tabs go down.
    TempDir m_dir;
    testsupport::MainWindowFixture m_window;
};

// Builds items from pairs of name and arguments. The display text stays empty, and a row then
// shows the name, as "search" does in RowsIconsAndMatchTexts.
std::vector<AutoCompleteItem> Items(std::initializer_list<std::array<const char*, 2>> nameArgs)
{
    std::vector<AutoCompleteItem> items;
    for (const auto& na : nameArgs)
        items.emplace_back(na[0], "", na[1], "");
    return items;
}

// ---- Catalogue through the main window ----

TEST_F(InsertPopups, FrameworkCompletionsOfTheShippedCatalogue)
{
    // A second copy of the shipped catalogue, loaded only to supply the expected lists. The test
    // thus checks which group is chosen, and entries can be added to the file without changing it
    // here.
    CompletionCatalogue shipped;
    std::ostringstream ignored;
    LoadCompletionCatalogue(GetResourcePath("code-completion.xml"), shipped, ignored);
    // Returns a copy of the group's entries. An unknown id fails the test but still returns an
    // empty list, so the table below can be built; an unknown framework makes at() throw.
    auto group = [&](const char* framework, const char* id) {
        for (const CompletionGroup& g : shipped.at(framework)->groups)
            if (g.id == id)
                return g.entries;
        ADD_FAILURE() << id;
        return std::vector<AutoCompleteItem>();
    };
    // 9993 spaces and the 7 characters of "driver." make 10000. The answer for this length is
    // expected to be empty, although the short "    driver." gets the whole driver group.
    const std::string longExpression = std::string(9993, ' ') + "driver.";
    const struct {
        const char* framework;
        const char* language;
        std::string object;
        std::vector<AutoCompleteItem> expected;
        const char* member; // one member the answer must hold, or null
    } cases[] = {
        {"Selenium-WebDriver", "Ruby", "    driver.", group("selenium-webdriver-ruby", "driver"), "find_element"},
        {"Selenium-WebDriver", "Ruby", "  @driver.find_element(:id, 'q').", group("selenium-webdriver-ruby", "element"),
         "click"},
        {"Selenium-WebDriver", "Ruby", "driver.navigate.", group("selenium-webdriver-ruby", "navigation"), "refresh"},
        {"Selenium-WebDriver", "Ruby", "'abc'.", group("ruby-activesupport", "string"), "camelize"},
        {"appium", "ruby", "'abc'.", group("ruby-activesupport", "string"), "camelize"},
        {"appium", "ruby", "driver.", group("appium-ruby", "driver"), "hide_keyboard"},
        {"Watir", "Ruby", "'abc'.", {}, nullptr},
        {"Selenium-WebDriver", "Ruby", longExpression, {}, nullptr},
    };
    for (const auto& c : cases) {
        const std::vector<AutoCompleteItem> got =
            frame()->GetFrameworkCompletions(c.framework, c.language, FromUtf8(c.object));
        // Must stop the test on a mismatch, because the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(got.size(), c.expected.size()) << c.framework << " " << c.object.substr(0, 40);
        // A case with no member to look for counts as found from the start.
        bool hasMember = c.member == nullptr;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].callText, c.expected[i].callText);
            hasMember = hasMember || got[i].displayText == c.member;
        }
        EXPECT_TRUE(hasMember) << c.object;
        EXPECT_EQ(got.empty(), c.expected.empty());
    }
}

// ---- The base: keys, filtering, layout ----

TEST_F(InsertPopups, KeyEdgeCases)
{
    // Differs from -1 because -1 already stands for leaving the selection alone.
    const int kNoRow = -2; // clear the selection before the keys
    const struct {
        const char* name;
        std::string text; // "|" marks the caret, which is the start position
        std::vector<int> keys;
        int select; // a row to select before the keys; kNoRow for none, -1 to leave it
        std::string after;
        bool shown;
        int selected;
        bool lastGoesOn;
    } cases[] = {
        {"filter hides, then shows with row 0", "x = |", {'l', 'o', 'x', WXK_BACK}, -1, "x = lo", true, 0, true},
        {"no row kept hides", "x = |", {'q'}, -1, "x = q", false, -1, true},
        {"backspace at the start closes, the editor deletes", "x = |", {WXK_BACK}, -1, "x =", false, -1, true},
        {"enter with no row closes, key used up", "x = |", {WXK_RETURN}, kNoRow, "x = ", false, -1, false},
        {"tab with no row closes, key used up", "x = |", {WXK_TAB}, kNoRow, "x = ", false, -1, false},
        {"left closes, caret moves", "x = |", {WXK_LEFT}, -1, "x = ", false, -1, true},
        {"right closes", "x = |", {WXK_RIGHT}, -1, "x = ", false, -1, true},
        {"escape closes, key used up", "x = |", {WXK_ESCAPE}, -1, "x = ", false, -1, false},
        {"down and up move the row", "x = |", {WXK_DOWN, WXK_DOWN, WXK_UP}, -1, "x = ", true, 1, false},
        {"down stops at the last row", "x = |", {WXK_DOWN, WXK_DOWN, WXK_DOWN, WXK_DOWN}, -1, "x = ", true, 2, false},
        {"a dot refilters with the word alone", "x = |", {'l', 'o', '.'}, -1, "x = lo.", true, 0, true},
        {"enter inserts the row's name", "x = |", {'s', 'u', WXK_RETURN}, -1, "x = submit()", false, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptEditor* editor = Open("a_spec.rb", c.text);
        // Where the typed word begins. It stays fixed while the keys move the caret, and the text
        // from here to the caret is what an accepted row replaces.
        const int start = editor->GetCurrentPos();
        // Only "submit" has arguments, so Enter writes it as "submit()", with the parentheses but
        // not the argument name. A method without arguments goes in bare, as "logout" does in
        // RowClicks.
        auto* popup = new InsertPageMethodDialog(editor, Below(editor), start,
                                                 Items({{"login", ""}, {"logout", ""}, {"submit", "form"}}), "");
        // The editor's slot takes charge of the pop-up from here, so the test must not delete it.
        editor->SetPopup(ScriptEditor::PopupKind::PageMethod, popup);
        ASSERT_TRUE(popup->IsShown());
        if (c.select == kNoRow)
            popup->GetList()->SetSelection(wxNOT_FOUND);
        bool goesOn = true;
        // The pop-up gets each key even after it has hidden itself. The first case needs this:
        // "lox" fits no row and hides it, then Backspace leaves "lo", which fits "login" and
        // "logout" and shows it again. Only the answer to the last key is kept.
        for (int key : c.keys)
            goesOn = Key(popup, editor, key);
        EXPECT_EQ(Text(editor), c.after);
        EXPECT_EQ(popup->IsShown(), c.shown);
        if (c.shown) {
            // The first row is selected on opening, so two Downs and one Up go 1, 2, 1, and four
            // Downs end at 2, the last of three rows.
            EXPECT_EQ(popup->GetList()->GetSelection(), c.selected);
        }
        EXPECT_EQ(goesOn, c.lastGoesOn);
        EXPECT_EQ(editor->GetPopup(ScriptEditor::PopupKind::PageMethod), popup); // alive in its slot
        Close(editor);
    }
}

// Ranges are start and end byte offsets into the parameters joined by ", ", with the end not
// included. In "größe, x" the ö and ß take two bytes each, so the first parameter is 0 to 7 and
// "x" is 9 to 10. A leading "self" in Python is left out. In Ruby "a, b" the second parameter
// keeps its space, which gives "a,  b" and the range 3 to 5.
TEST_F(InsertPopups, CallTipHighlightsParametersByBytes)
{
    const struct {
        const char* file;
        const char* args;
        const char* inserted; // the line after Enter, "|" at the caret
        const char* tip;
        std::vector<std::pair<int, int>> ranges; // after the insertion, then after each ","
    } cases[] = {
        {"b.py", "self,name,age", "greet(|)", "name, age", {{0, 4}, {6, 9}, {6, 9}}},
        {"b.py", "self,größe,x", "greet(|)", "größe, x", {{0, 7}, {9, 10}}},
        {"c.js", "name", "greet(|);", "name", {{0, 4}}},
        {"c.js", "", "greet();|", "", {}},
        {"d_spec.rb", "a, b", "greet(|)", "a,  b", {{0, 1}, {3, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.args);
        ScriptEditor* editor = Open(c.file, "gr|");
        // The word starts at 0 and is "gr", so Enter replaces the whole line.
        auto* popup = new InsertHelperMethodDialog(editor, Below(editor), 0, Items({{"greet", c.args}}), "gr");
        editor->SetPopup(ScriptEditor::PopupKind::HelperMethod, popup);
        EXPECT_FALSE(Key(popup, editor, WXK_RETURN));
        std::string expected = c.inserted;
        const size_t caret = expected.find('|');
        expected.erase(caret, 1);
        EXPECT_EQ(Text(editor), expected);
        // With parameters the caret lands between the parentheses; with none it lands after the
        // whole call, in JavaScript past the semicolon too.
        EXPECT_EQ(editor->GetCurrentPos(), static_cast<int>(caret));
        EXPECT_FALSE(popup->IsShown());
        // A call tip is expected for every case here but the one without parameters, whose joined
        // text is empty.
        EXPECT_EQ(editor->CallTipActive(), std::string(c.tip).size() > 1);
        std::string tip;
        for (const std::string& p : popup->GetCallTipParameters())
            tip += (tip.empty() ? "" : ", ") + p;
        EXPECT_EQ(tip, c.tip);
        // The first range is read straight after the insertion, each later one after one more
        // step. The first case steps twice with two parameters, so the highlight must stay on the
        // last one, 6 to 9.
        for (size_t i = 0; i < c.ranges.size(); ++i) {
            if (i > 0)
                popup->HighlightNextParameter(); // a typed ","
            EXPECT_EQ(popup->GetHighlightRange(), c.ranges[i]) << i;
        }
        Close(editor);
    }
}

TEST_F(InsertPopups, SizeFontAndBackground)
{
    ScriptEditor* editor = Open("a_spec.rb", "|");
    for (size_t n : {0, 1, 5, 9, 10, 12}) {
        std::vector<AutoCompleteItem> items;
        for (size_t i = 0; i < n; ++i)
            items.emplace_back("m" + std::to_string(i));
        auto* popup = new InsertPageMethodDialog(editor, Below(editor), 0, items, "");
        editor->SetPopup(ScriptEditor::PopupKind::PageMethod, popup);
        // The height stops growing at nine rows: five items give 19 * 5 + 36 = 131, while 9, 10
        // and 12 items all give 207.
        const int rows = static_cast<int>(std::min<size_t>(n, 9));
        EXPECT_EQ(popup->GetSize(), wxSize(320, 19 * rows + 36)) << n;
        // The empty pop-up is hidden but not destroyed, so its size, font and colour can still be
        // read.
        EXPECT_EQ(popup->IsShown(), n > 0) << n; // no items: it closes itself at once
        EXPECT_EQ(popup->GetList()->GetFont().GetPointSize(), 12);
        EXPECT_EQ(popup->GetList()->GetBackgroundColour(), wxColour(235, 244, 254));
        EXPECT_FALSE(popup->AcceptsFocus());
    }
}

TEST_F(InsertPopups, TypedKeysLandInTheEditor)
{
    // Simulated keys go to whichever window has the keyboard, so the frame has to be in front and
    // the editor focused before any are sent.
    frame()->Raise();
    ScriptEditor* editor = Open("a_spec.rb", "x = |");
    auto* popup = new InsertPageMethodDialog(editor, Below(editor), editor->GetCurrentPos(),
                                             Items({{"login", ""}, {"logout", ""}}), "");
    editor->SetPopup(ScriptEditor::PopupKind::PageMethod, popup);
    ASSERT_TRUE(popup->IsShown());
    editor->SetFocus();
    // The pop-up took nothing: the editor has the keyboard.
    EXPECT_TRUE(PumpEventsUntil([&] { return wxWindow::FindFocus() == editor; }, 3000));
    PumpEvents(50);
    wxUIActionSimulator sim;
    // The pop-up sees the keys first and filters by them; both rows keep "log".
    sim.Text("log");
    // The keys arrive through the event loop, so the text is complete only after some pumping.
    // This also runs the editor's own key handling, which Key() bypasses.
    EXPECT_TRUE(PumpEventsUntil([&] { return Text(editor) == "x = log"; }, 3000)) << Text(editor);
    EXPECT_TRUE(popup->IsShown());
}

// A click on a row of the page method pop-up inserts it, while in the framework pop-up it only
// selects the row. Both use the same slot below, so the difference comes from the pop-up's class.
TEST_F(InsertPopups, RowClicks)
{
    const struct {
        const char* kind;
        std::string after;
    } cases[] = {{"page method", "x = logout"}, {"framework", "x = "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ScriptEditor* editor = Open("a_spec.rb", "x = |");
        const int start = editor->GetCurrentPos();
        const auto items = Items({{"login", ""}, {"logout", ""}, {"submit", ""}});
        // The cast gives both branches of the conditional a common type; two different derived
        // pointers would not compile.
        BaseAutoCompleteDialog* popup =
            std::string(c.kind) == "framework"
                ? static_cast<BaseAutoCompleteDialog*>(new InsertFrameworkMethodDialog(editor, Below(editor), start, items, ""))
                : new InsertPageMethodDialog(editor, Below(editor), start, items, "");
        editor->SetPopup(ScriptEditor::PopupKind::FrameworkMethod, popup);
        // The click goes to a place on the screen, so the list must really be there before its
        // coordinates are used.
        PumpEventsUntil([&] { return popup->IsShownOnScreen(); }, 2000);
        PumpEvents(100);
        ImageListBox* list = popup->GetList();
        const int rowHeight = list->GetRowHeight();
        wxUIActionSimulator sim;
        // The vertical middle of the second row: with a row height of 19 this is y = 28, inside 19
        // to 37. That row is "logout".
        sim.MouseMove(list->ClientToScreen(wxPoint(40, rowHeight + rowHeight / 2)));
        PumpEvents(50);
        sim.MouseClick();
        PumpEventsUntil([&] { return list->GetSelection() == 1; }, 2000);
        // The selection can change before the click's other effects are done. The extra pumping
        // lets the insertion arrive, and in the framework case it gives a wrong insertion time to
        // show up.
        PumpEvents(100);
        EXPECT_EQ(list->GetSelection(), 1);
        EXPECT_EQ(Text(editor), c.after);
        Close(editor);
    }
}

// ---- The six pop-ups ----

TEST_F(InsertPopups, RowsIconsAndMatchTexts)
{
    ScriptEditor* editor = Open("a_spec.rb", "|");
    // "login" has a display text of its own and "search" has none, so the rows show "Login" for
    // one and the plain name for the other.
    const auto items = std::vector<AutoCompleteItem>{AutoCompleteItem("login", "Login", "user", ""),
                                                     AutoCompleteItem("search", "", "term, page", "")};
    std::vector<ModelMember> members{ModelMember("name"), ModelMember("email")};
    std::vector<Snippet> snippets{Snippet("ab", "body", "desc", "source.ruby", ""),
                                  Snippet("longer", "body", "other", "source.ruby", "")};
    const wxPoint at = Below(editor);
    // Building the table opens all six pop-ups at once. "LOG" finds "Login" and "ear" finds
    // "search", so matching ignores case and looks inside the name. The model member rows come
    // from the members, not from the items. Snippet prefixes are padded to five characters before
    // " - ", so "ab" gets four spaces before the dash and the six-letter "longer" just one.
    const struct {
        const char* kind;
        BaseAutoCompleteDialog* popup;
        std::vector<wxString> rows;
        wxString icon;
    } cases[] = {
        {"page class", new InsertPageClassDialog(editor, at, 0, items, "LOG"), {"Login"}, "source_page.png"},
        {"page method", new InsertPageMethodDialog(editor, at, 0, items, "log"), {"Login(user)"}, "function.png"},
        {"helper", new InsertHelperMethodDialog(editor, at, 0, items, "ear"), {"search(term, page)"}, "file_helper.png"},
        // Opened after a dot: the typed word does not filter.
        {"framework", new InsertFrameworkMethodDialog(editor, at, 0, items, "zzz"),
         {"Login(user)", "search(term, page)"}, "node-select-next.png"},
        {"model member", new InsertModelMemberDialog(editor, at, 0, items, members, "zzz"), {"name", "email"},
         "16_file_commander.png"},
        {"snippet", new InsertSnippetDialog(editor, at, 0, snippets, ""), {"ab    - desc", "longer - other"},
         "arrow-000-small.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(Rows(c.popup), c.rows);
        EXPECT_EQ(Icons(c.popup), std::vector<wxString>(c.rows.size(), c.icon));
        EXPECT_TRUE(c.popup->IsShown());
        // These pop-ups were not given to an editor slot, so the test deletes them itself.
        delete c.popup;
    }
    // Narrowing by the match text, not the row text: "(" is in no display.
    auto* methods = new InsertPageMethodDialog(editor, at, 0, items, "");
    methods->UpdateList("(");
    EXPECT_TRUE(Rows(methods).empty());
    EXPECT_FALSE(methods->IsShown());
    // Filtering starts again from all items and not from the last result, so a pop-up emptied by
    // one word comes back with the next.
    methods->UpdateList("SEA");
    EXPECT_EQ(Rows(methods), std::vector<wxString>{"search(term, page)"});
    EXPECT_TRUE(methods->IsShown());
    delete methods;
    // The snippet list is fixed-pitch; a model without attributes closes at once.
    auto* snippetPopup = new InsertSnippetDialog(editor, at, 0, snippets, "");
    EXPECT_TRUE(snippetPopup->GetList()->GetFont().IsFixedWidth());
    delete snippetPopup;
    auto* noMembers = new InsertModelMemberDialog(editor, at, 0, items, {}, "");
    EXPECT_FALSE(noMembers->IsShown());
    delete noMembers;
}

TEST_F(InsertPopups, PageObjectLine)
{
    struct Case {
        const char* name;
        const char* file;
        const char* syntax; // null: no project
        const char* test;
        std::string text; // "|" at the caret; the typed word "Log" before it
        bool append;
        std::string after;
    };
    const std::vector<Case> cases = {
        {"rspec", "a_spec.rb", "RSpec", "Selenium", "it 'x' do\n  Log|\nend\n", false,
         "it 'x' do\n  login_page = LoginPage.new(driver)\n  \nend\n"},
        {"watir with the variable", "a_spec.rb", "RSpec", "Watir", "it 'x' do\n  Log|\nend\n", true,
         "it 'x' do\n  login_page = LoginPage.new(browser)\n  login_page\nend\n"},
        {"expect_page", "a_spec.rb", "RSpec", "Selenium", "it 'x' do\n  expect_page Log|\nend\n", false,
         "it 'x' do\n  login_page = LoginPage.new(driver)\n  \nend\n"},
        {"pytest", "b.py", "Pytest", "Selenium", "Log|", false, "login_page = LoginPage(self.driver)\n"},
        {"mocha", "c.js", "Mocha", "Selenium", "Log|", false, "let login_page = new LoginPage(driver);\n"},
        {"playwright", "c.js", "PlaywrightTest", "Playwright", "Log|", false,
         "let login_page = new LoginPage(page);\n"},
        {"no project", "a_spec.rb", nullptr, nullptr, "x Log|", true, "x login_page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.syntax) {
            // Only the two framework names are set. The frame gets the project before the tab is
            // opened and the pop-up is built, and each round replaces the one before.
            auto project = std::make_unique<Project>();
            project->syntaxFramework = c.syntax;
            project->testFramework = c.test;
            MainFrameTestAccess::SetProject(*frame(), std::move(project));
        } else {
            MainFrameTestAccess::SetProject(*frame(), nullptr);
        }
        ScriptEditor* editor = Open(c.file, c.text);
        // "Log" is three bytes, so the word starts three positions before the caret: 0 for "Log|"
        // and 2 for "x Log|".
        const int start = editor->GetCurrentPos() - 3;
        auto* popup = new InsertPageClassDialog(editor, Below(editor), start,
                                                {AutoCompleteItem("LoginPage"), AutoCompleteItem("CartPage")}, "Log");
        // Has to be set before the row is accepted. When true, the variable is also written on the
        // line after the new one; when false, that line keeps only its indentation, as in the
        // RSpec case.
        popup->SetAppendVariable(c.append);
        editor->SetPopup(ScriptEditor::PopupKind::PageClass, popup);
        EXPECT_EQ(Rows(popup), std::vector<wxString>{"LoginPage"});
        EXPECT_FALSE(Key(popup, editor, WXK_TAB));
        EXPECT_EQ(Text(editor), c.after);
        EXPECT_FALSE(popup->IsShown());
        // The new line and the removal of the typed word must form one undo action, so a single
        // step brings the text back exactly.
        editor->Undo(); // one step
        std::string before = c.text;
        before.erase(before.find('|'), 1);
        EXPECT_EQ(Text(editor), before);
        Close(editor);
    }
    // Takes the last project out before the window is torn down.
    MainFrameTestAccess::SetProject(*frame(), nullptr);
}

TEST_F(InsertPopups, SnippetRowReplacesTheWordByItsPrefix)
{
    ScriptEditor* editor = Open("a_spec.rb", "x d|");
    std::vector<Snippet> snippets{Snippet("de-x", "body", "a dashed one", "source.ruby", ""),
                                  Snippet("desc", "body", "describe", "source.ruby", "")};
    // The word "d" starts at 2, after "x ". Both prefixes begin with it, so both rows are kept and
    // Enter takes the first, "de-x".
    auto* popup = new InsertSnippetDialog(editor, Below(editor), 2, snippets, "d");
    editor->SetPopup(ScriptEditor::PopupKind::Snippet, popup);
    EXPECT_EQ(Rows(popup), (std::vector<wxString>{"de-x  - a dashed one", "desc  - describe"}));
    EXPECT_FALSE(Key(popup, editor, WXK_RETURN));
    EXPECT_EQ(Text(editor), "x de"); // the prefix before its own "-"
    // Start 2 plus the two letters of "de". The snippet's body is not inserted at this point.
    EXPECT_EQ(editor->GetCurrentPos(), 4);
    EXPECT_FALSE(popup->IsShown());
}

// Keys a pop-up passes on move the caret; the next Enter must not delete
// the text between the word and the caret.
TEST_F(InsertPopups, CaretMovedAwayNeverLosesText)
{
    const struct {
        const char* name;
        bool throughPopup; // End through HandleKey, else the caret moves behind its back (a click)
    } cases[] = {{"End closes the pop-up", true}, {"caret moved elsewhere", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptEditor* editor = Open("a_spec.rb", "login_page.en| rest\n");
        // "login_page." is 11 bytes long. The caret starts at 13, after "en".
        const int start = 11; // just after the dot
        auto* popup = new InsertPageMethodDialog(editor, Below(editor), start,
                                                 Items({{"enter_name", "name"}, {"end_session", ""}}), "en");
        editor->SetPopup(ScriptEditor::PopupKind::PageMethod, popup);
        ASSERT_TRUE(popup->IsShown());
        if (c.throughPopup) {
            // End closes the pop-up and still goes on to the editor, so the caret does move to the
            // end of the line.
            EXPECT_TRUE(Key(popup, editor, WXK_END));
            EXPECT_FALSE(popup->IsShown());
            // Only shown pop-ups get keys: Enter is the editor's.
            if (!popup->IsShown())
                editor->NewLine();
        } else {
            editor->LineEnd();
            // The caret is now at 18 while the word still starts at 11. Replacing that stretch
            // would take " rest" with it, so Enter must be used up and close the pop-up without
            // inserting anything.
            EXPECT_FALSE(Key(popup, editor, WXK_RETURN));
            EXPECT_FALSE(popup->IsShown());
        }
        const std::string text = Text(editor);
        // Compares the first line only, because the End case has added a line break after it.
        EXPECT_EQ(text.substr(0, text.find('\n')), "login_page.en rest");
        Close(editor);
    }
}

// ---- Pop-ups across editor tabs ----

TEST_F(InsertPopups, ShownPopupsGoWhenAnotherTabTakesOver)
{
    const auto items = Items({{"login", ""}, {"logout", ""}});
    wxAuiNotebook* notebook = frame()->GetEditorNotebook();

    // Another tab opens one.
    ScriptEditor* a = Open("a_spec.rb", "x = |");
    ScriptEditor* b = Open("b_spec.rb", "y = |"); // selected
    auto* first = new InsertPageMethodDialog(a, Below(a), a->GetCurrentPos(), items, "");
    a->SetPopup(ScriptEditor::PopupKind::PageMethod, first);
    // A weak reference turns null when the window is destroyed, so the test can watch for that
    // without touching a dead pointer.
    wxWeakRef<BaseAutoCompleteDialog> firstRef(first);
    ASSERT_TRUE(first->IsShown());
    auto* second = new InsertPageMethodDialog(b, Below(b), b->GetCurrentPos(), items, "");
    b->SetPopup(ScriptEditor::PopupKind::PageMethod, second);
    // The slot of the other tab is empty as soon as SetPopup returns, but the window itself may go
    // a little later, which is why the next check pumps events.
    EXPECT_EQ(a->GetPopup(ScriptEditor::PopupKind::PageMethod), nullptr);
    EXPECT_TRUE(PumpEventsUntil([&] { return !firstRef; }, 3000));
    EXPECT_TRUE(second->IsShown());

    // Another tab is selected: the shown one goes, a hidden one stays.
    wxWeakRef<BaseAutoCompleteDialog> secondRef(second);
    // "zz" fits no snippet, so this pop-up is hidden from the start. It sits in another slot of
    // the same editor as the shown one, which lets one tab change test both.
    auto* hidden = new InsertSnippetDialog(b, Below(b), b->GetCurrentPos(),
                                           {Snippet("ab", "body", "d", "source.ruby", "")}, "zz");
    b->SetPopup(ScriptEditor::PopupKind::Snippet, hidden);
    wxWeakRef<BaseAutoCompleteDialog> hiddenRef(hidden);
    ASSERT_FALSE(hidden->IsShown());
    // Selecting the first tab must clear the second editor's shown pop-up and leave its hidden one
    // in place.
    notebook->SetSelection(static_cast<size_t>(notebook->GetPageIndex(a)));
    PumpEvents(50);
    EXPECT_TRUE(PumpEventsUntil([&] { return !secondRef; }, 3000));
    EXPECT_EQ(b->GetPopup(ScriptEditor::PopupKind::PageMethod), nullptr);
    EXPECT_EQ(b->GetPopup(ScriptEditor::PopupKind::Snippet), hidden);
    EXPECT_TRUE(hiddenRef);

    // Its tab closes.
    auto* third = new InsertPageMethodDialog(a, Below(a), a->GetCurrentPos(), items, "");
    a->SetPopup(ScriptEditor::PopupKind::PageMethod, third);
    wxWeakRef<BaseAutoCompleteDialog> thirdRef(third);
    EXPECT_TRUE(a->TryClose()); // the notebook's close button asks this first
    // TryClose() has only answered that the tab may close. The editor still exists, so its slot
    // can be read here, and the tab is closed afterwards.
    EXPECT_EQ(a->GetPopup(ScriptEditor::PopupKind::PageMethod), nullptr);
    EXPECT_TRUE(PumpEventsUntil([&] { return !thirdRef; }, 3000));
    EXPECT_TRUE(frame()->CloseEditor(a));

    // Without any shown pop-up, clearing does nothing.
    b->clear_popup_windows_if_any();
    // The hidden pop-up is the only one left in this editor, and clearing must not empty its slot.
    EXPECT_EQ(b->GetPopup(ScriptEditor::PopupKind::Snippet), hidden);
}

} // namespace
