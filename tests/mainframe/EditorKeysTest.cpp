// Keys, clicks and notifications of an editor tab in the real main window,
// with a generated RSpec project open: real key presses and clicks through
// the toolkit's input simulator.
#include "MainFrame.h"
#include "helpers/text/Utf8.h"
#include "models/ProjectTemplates.h"
#include "support/FileFixtures.h"
#include "support/MainWindowFixture.h"
#include "support/UiDriver.h"
#include "views/editor/BaseAutoCompleteDialog.h"
#include "views/editor/EditorFixture.h"
#include "views/controls/ImageListBox.h"
#include "views/editor/MyStatusBar.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/eventfilter.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <functional>
#include <string>
#include <vector>

using testsupport::MarkerLinesOf;
using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;

namespace {

// Modifier masks for wxUIActionSimulator::Char, combined with | as in C | S. Tests that hold a key
// down over a mouse action use the key code WXK_CONTROL with KeyDown instead.
constexpr int C = wxMOD_CONTROL;
constexpr int S = wxMOD_SHIFT;
constexpr int A = wxMOD_ALT;

// The code names the physical key and the modifiers are held with it, so an opening parenthesis
// can be written as {'9', S} and a double quote as {'\'', S}. Those rows expect a keyboard layout
// with these characters on these keys. A modifier of 0 means none.
struct Key {
    int code;
    int modifiers;
};

// Text notation: "|" is the caret; "~" marks both ends of a selection
// (the caret at its end).
struct Marked {
    std::string text;
    // Both offsets count bytes of the UTF-8 text, as the editor control does: in "éx|" the caret
    // is 3, not 2. An anchor of -1 means that there is no selection.
    int caret = 0;
    int anchor = -1;
};

// Offsets are taken from the text collected so far, so the marks themselves do not count: "~x =
// 1~\ny = 2\n" gives anchor 0 and caret 5. The two mark characters therefore cannot appear as
// ordinary text in a test.
Marked ParseMarked(const std::string& marked)
{
    Marked out;
    std::vector<int> tildes;
    for (char c : marked) {
        if (c == '|')
            out.caret = static_cast<int>(out.text.size());
        else if (c == '~')
            tildes.push_back(static_cast<int>(out.text.size()));
        else
            out.text += c;
    }
    // A selection needs exactly two tildes and then overrides a "|" in the same string. With any
    // other number the tildes are dropped and the caret stays where "|" put it, or at 0.
    if (tildes.size() == 2) {
        out.anchor = tildes[0];
        out.caret = tildes[1];
    }
    return out;
}

// Takes the control's bytes without converting them to wide characters, so offsets into the result
// match editor positions even after non-ASCII text.
std::string RawText(ScriptEditor* editor)
{
    const wxCharBuffer text = editor->GetTextRaw();
    return std::string(text.data(), text.length());
}

// The text with "|" at the caret, and "~" around a selection.
std::string Shown(ScriptEditor* editor)
{
    std::string text = RawText(editor);
    const int start = editor->GetSelectionStart();
    const int end = editor->GetSelectionEnd();
    if (start != end) {
        // The end mark goes in first, because inserting at the start would shift the end by one
        // byte. The result does not tell which end the caret is at; a test that cares has to ask
        // the editor.
        text.insert(static_cast<size_t>(end), "~");
        text.insert(static_cast<size_t>(start), "~");
        return text;
    }
    text.insert(static_cast<size_t>(editor->GetCurrentPos()), "|");
    return text;
}

// Prepares the editor for one case. Pop-ups are closed before the text under them is replaced.
// Zoom, markers and overtype mode are not reset here, so tests that change those in a loop restore
// them on their own.
void Put(ScriptEditor* editor, const std::string& marked)
{
    const Marked parsed = ParseMarked(marked);
    editor->CancelPopupsAndTips();
    editor->SetText(FromUtf8(parsed.text));
    // Keeps Ctrl+Z from reaching back into the text of an earlier case. The Ctrl+Y row relies on a
    // known history: it types b, undoes it, presses Ctrl+Y and types q, and expects "aq" where a
    // redo would give "abq".
    editor->EmptyUndoBuffer();
    // Styles the whole document now, since the control otherwise does so as text is displayed.
    // Fold levels come from the same pass.
    editor->Colourise(0, -1);
    if (parsed.anchor >= 0)
        editor->SetSelection(parsed.anchor, parsed.caret);
    else
        editor->GotoPos(parsed.caret);
}

// The simulator sends keys through the window system to whatever has the keyboard, so the editor
// must be focused beforehand. The short pump after each key does not promise that its effect is
// complete; callers wait for the expected text afterwards.
void Press(const std::vector<Key>& keys)
{
    wxUIActionSimulator sim;
    for (const Key& key : keys) {
        sim.Char(key.code, key.modifiers);
        PumpEvents(30);
    }
}

// A page class is indexed by its "class Name < Base" line.
const char kPage[] = "class CartPage < AbstractPage\n"
                     "  def initialize(driver)\n"
                     "    @driver = driver\n"
                     "  end\n\n"
                     "  def open\n"
                     "  end\n\n"
                     "  def checkout(amount, card)\n"
                     "  end\n"
                     "end\n";

// The main window with a generated RSpec project open, and an editor tab
// of spec/keys_spec.rb in front with the keyboard.
class EditorKeys : public testing::Test {
protected:
    // The order counts: both fixture files are on disk before the project opens, so the caching
    // thread can index the page class, and the editor is opened after that thread has ended. The
    // ASSERT macros work here because gtest skips the test body when SetUp fails fatally.
    void SetUp() override
    {
        const wxString tpr = m_dir.wfile("shop/shop.tpr");
        testsupport::MakeDirs(m_dir.file("shop"));
        wxString error;
        ASSERT_TRUE(CreateNewProject("Shop", tpr, "Selenium", "RSpec", "http://localhost/", 1, false, false, &error))
            << ToUtf8(error);
        m_spec = testsupport::WriteFixture(m_dir, "shop/spec/keys_spec.rb", "x = 1\n");
        m_page = testsupport::WriteFixture(m_dir, "shop/pages/cart_page.rb", kPage);
        m_window = std::make_unique<testsupport::MainWindowFixture>();
        // Has to be set before OpenProject, as it concerns what loading a project does.
        frame()->GetConfig()->openRecentProjectFilesOnLoadingProject = false;
        frame()->OpenProject(tpr);
        ASSERT_NE(frame()->GetProject(), nullptr);
        // The page index is filled by the caching thread.
        ASSERT_TRUE(PumpEventsUntil([&] { return !frame()->GetCachingThread(); }, 10000));
        m_editor = frame()->OpenFileInEditor(m_spec, false);
        ASSERT_NE(m_editor, nullptr);
        m_editor->SetModificationTracking(true);
        Focus();
    }

    // Raises the window as well as setting the focus, since simulated keys need the frame to be in
    // front. The result of the wait is not checked: if focus never arrives, the later text
    // comparison fails instead.
    void Focus()
    {
        frame()->Raise();
        m_editor->SetFocus();
        PumpEventsUntil([&] { return wxWindow::FindFocus() == m_editor; }, 3000);
    }

    MainFrame* frame() const { return m_window->frame(); }

    // Declared before m_window and therefore destroyed after it, so the directory object outlives
    // the main window that has its files open.
    testsupport::TempDir m_dir;
    std::unique_ptr<testsupport::MainWindowFixture> m_window;
    wxString m_spec;
    wxString m_page;
    // Not owned: the editor is a child window and is deleted along with its parent. It is the tab
    // of m_spec and stays the same object when a test opens another file in front of it.
    ScriptEditor* m_editor = nullptr;
};

std::vector<int> BookmarkMarkerLines(ScriptEditor* editor)
{
    std::vector<int> lines;
    for (int marker = ScriptEditor::MARKER_BOOKMARK_FIRST; marker <= ScriptEditor::MARKER_BOOKMARK_LAST; ++marker)
        for (int line : MarkerLinesOf(editor, marker))
            lines.push_back(marker * 100 + line);
    return lines;
}

} // namespace

// One row per key rule: the text and caret before, the keys, the text and
// caret after. A row whose keys change nothing ends with a typed "z", which
// also shows that the key before it was handled.
TEST_F(EditorKeys, KeyTable)
{
    const struct Row {
        const char* name;
        const char* before;
        // The keys are sent in order without checking the text in between, so the later ones also
        // test that the earlier ones were finished. With "us" before the caret, the first Escape
        // gives "username" from the line above and the second moves on to "user".
        std::vector<Key> keys;
        const char* after;
        // An empty string means that the output is not compared. The bookmark and zoom defaults
        // are different: they are compared in each row, so a row that leaves them out expects no
        // bookmarks and zoom 0.
        const char* printed = "";          // expected in standard output
        std::vector<int> bookmarks = {};   // marker * 100 + line
        int zoom = 0;
    } rows[] = {
        {"Ctrl+Shift+1 sets bookmark 1", "a = 1\nb| = 2\n", {{'1', C | S}, {'z', 0}}, "a = 1\nbz| = 2\n",
         "set bookmark (MAC) 1\n", {1101}},
        {"Ctrl+Shift+7 prints and sets none", "a = 1\nb| = 2\n", {{'7', C | S}, {'z', 0}}, "a = 1\nbz| = 2\n",
         "set bookmark (MAC) 7\n"},
        {"Ctrl+/ comments the line, caret to the next", "  cart_page.open|\n  x = 1\n", {{'/', C}},
         "  #cart_page.open\n  |x = 1\n"},
        {"Ctrl+/ uncomments", "  #cart_page.open|\n", {{'/', C}}, "  cart_page.open\n|"},
        {"Ctrl+Shift+/ comments the selected block", "~x = 1~\ny = 2\n", {{'/', C | S}},
         "=begin\nx = 1\n=end\n|y = 2\n"},
        {"Ctrl+A to the line's text", "a\n    foo = |bar\n", {{'a', C}}, "a\n    |foo = bar\n"},
        {"Ctrl+E to the line end", "    foo| = bar\nb\n", {{'e', C}}, "    foo = bar|\nb\n"},
        {"Enter after do indents", "it 'x' do|\nend\n", {{WXK_RETURN, 0}}, "it 'x' do\n  |\nend\n"},
        {"Enter on end outdents it", "it 'x' do\n  a = 1\n  end|\n", {{WXK_RETURN, 0}},
         "it 'x' do\n  a = 1\nend\n|\n"},
        {"Shift+Enter mid-line opens the next line", "  a = |foo(1)\nb\n", {{WXK_RETURN, S}},
         "  a = foo(1)\n  |\nb\n"},
        {"Alt+Enter at the end repeats the page variable", "  cart_page.open|\n", {{WXK_RETURN, A}},
         "  cart_page.open\n  cart_page|\n"},
        {"Alt+Enter at the end of another line only starts one", "  x = 1|\n", {{WXK_RETURN, A}},
         "  x = 1\n  |\n"},
        {"Ctrl+Y does not redo", "a|\n", {{'b', 0}, {'z', C}, {'y', C}, {'q', 0}}, "aq|\n"},
        {"Ctrl+= zooms in", "a|\n", {{'=', C}, {'z', 0}}, "az|\n", "", {}, 1},
        {"Ctrl+- zooms out", "a|\n", {{'-', C}, {'z', 0}}, "az|\n", "", {}, -1},
        {"keypad plus zooms in", "a|\n", {{WXK_NUMPAD_ADD, C}, {'z', 0}}, "az|\n", "", {}, 1},
        {"Ctrl+X, Ctrl+V", "~abc~ d\n", {{'x', C}, {WXK_END, 0}, {'v', C}}, " dabc|\n"},
        {"( gets its partner", "x = foo|\n", {{'(', 0}}, "x = foo(|)\n"},
        {"Shift+9 gives ()", "x = foo|\n", {{'9', S}}, "x = foo(|)\n"},
        {"[ gets its partner", "x = |\n", {{'[', 0}}, "x = [|]\n"},
        {"Shift+[ gives {}", "x = |\n", {{'[', S}}, "x = {|}\n"},
        {"a double quote gets its partner", "x = |\n", {{'\'', S}}, "x = \"|\"\n"},
        {"an apostrophe gets its partner", "x = |\n", {{'\'', 0}}, "x = '|'\n"},
        {"a quote around the selection", "x = ~word~\n", {{'\'', S}}, "x = \"word\"|\n"},
        {"( on a line that has one types only it", "f(a, |\n", {{'(', 0}}, "f(a, (|\n"},
        {"Backspace between () removes both", "x = foo(|)\n", {{WXK_BACK, 0}}, "x = foo|\n"},
        {"Backspace elsewhere removes one", "x = foo(|a)\n", {{WXK_BACK, 0}}, "x = foo|a)\n"},
        {"Tab with a selection indents it", "~a = 1\nb = 2~\n", {{WXK_TAB, 0}}, "~  a = 1\n  b = 2\n~"},
        // Keys typed while a rewrite is checked land after it, in order.
        {"Ctrl+/ twice comments two lines", "a = 1|\nb = 2\n\n", {{'/', C}, {'/', C}}, "#a = 1\n#b = 2\n|\n"},
        {"keys typed right after Tab land in the first stop", "desc|\n", {{WXK_TAB, 0}, {'a', 0}, {'b', 0}},
         "describe \"ab|\" do\n  \nend\n"},
        {"Tab after a prefix expands the snippet", "desc|\n", {{WXK_TAB, 0}},
         "describe \"~subject~\" do\n  \nend\n"},
        {"Tab again goes through the stops", "desc|\n", {{WXK_TAB, 0}, {WXK_TAB, 0}},
         "describe \"subject\" do\n  |\nend\n"},
        {"Tab on a blank line under an indented one", "  a = 1\n|\n", {{WXK_TAB, 0}}, "  a = 1\n  |\n"},
        {"Tab elsewhere is the control's own", "a|b\n", {{WXK_TAB, 0}}, "a |b\n"},
        {"Escape twice cycles the words, nearest first", "user = 1\nusername = 2\nus|\n",
         {{WXK_ESCAPE, 0}, {WXK_ESCAPE, 0}}, "user = 1\nusername = 2\nuser|\n"},
        {"one Escape takes the nearest", "user = 1\nusername = 2\nus|\n", {{WXK_ESCAPE, 0}},
         "user = 1\nusername = 2\nusername|\n"},
    };

    frame()->GetConfig()->autoCompleteWords = false; // no word list between the keys
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Zoom and bookmarks survive a change of text handled by Put, so they are cleared here.
        // Otherwise a zoom of 1 from one row would carry over to the next.
        m_editor->SetZoom(0);
        for (int marker = ScriptEditor::MARKER_BOOKMARK_FIRST; marker <= ScriptEditor::MARKER_BOOKMARK_LAST;
             ++marker)
            m_editor->MarkerDeleteAll(marker);
        Put(m_editor, row.before);
        Focus();
        // A capture must be ended by GetCapturedStdout before another can begin, so nothing
        // between the two calls may leave the loop early. That is why the wait below is not
        // wrapped in an ASSERT.
        testing::internal::CaptureStdout();
        Press(row.keys);
        // The result is ignored on purpose: on a timeout the EXPECT_EQ that follows reports both
        // texts, which says more than a failed wait.
        PumpEventsUntil([&] { return Shown(m_editor) == row.after; }, 3000);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(Shown(m_editor), row.after);
        if (*row.printed)
            EXPECT_NE(printed.find(row.printed), std::string::npos) << printed;
        EXPECT_EQ(BookmarkMarkerLines(m_editor), row.bookmarks);
        EXPECT_EQ(m_editor->GetZoom(), row.zoom);
    }
}

TEST_F(EditorKeys, InsertTogglesOvertypeAndTheStatusBarSaysSo)
{
    wxStaticText* indicator = frame()->GetMyStatusBar()->GetOverwriteText();
    Put(m_editor, "a|bc\n");
    // In overtype mode the z replaces the b, turning "a|bc" into "az|c". After the second Insert
    // the y is inserted and the c stays, which gives "azy|c".
    Press({{WXK_INSERT, 0}, {'z', 0}});
    PumpEventsUntil([&] { return Shown(m_editor) == "az|c\n"; }, 3000);
    EXPECT_EQ(Shown(m_editor), "az|c\n");
    EXPECT_TRUE(m_editor->GetOvertype());
    EXPECT_EQ(indicator->GetLabel(), "OVR");

    Press({{WXK_INSERT, 0}, {'y', 0}});
    PumpEventsUntil([&] { return Shown(m_editor) == "azy|c\n"; }, 3000);
    EXPECT_EQ(Shown(m_editor), "azy|c\n");
    EXPECT_FALSE(m_editor->GetOvertype());
    EXPECT_EQ(indicator->GetLabel(), "");
}

TEST_F(EditorKeys, EnterAcceptsTheShownWordList)
{
    Put(m_editor, "x = use|\n");
    // The 3 is the number of characters already typed, "use", which the accepted word replaces.
    // The list is separated by spaces and its first entry, "user", is the selected one, so Enter
    // must yield that word and no line break.
    m_editor->AutoCompShow(3, "user username");
    ASSERT_TRUE(m_editor->AutoCompActive());
    Press({{WXK_RETURN, 0}});
    PumpEventsUntil([&] { return Shown(m_editor) == "x = user|\n"; }, 3000);
    EXPECT_EQ(Shown(m_editor), "x = user|\n");
    EXPECT_FALSE(m_editor->AutoCompActive());
}

// With a selection, Backspace deletes exactly the selection, whichever end
// the caret is at: the bracket pair goes together only from an empty caret
// between its two characters.
TEST_F(EditorKeys, BackspaceOnASelectionDeletesOnlyIt)
{
    // The expected text shows what removing the pair would have broken: for "x()" with 1..2
    // selected, deleting the "(" leaves "x)", whereas treating the caret as standing between a
    // pair would also take the ")".
    const struct {
        const char* text;
        int anchor, caret;
        const char* after;
    } cases[] = {
        // In each the caret stands between the two characters of a pair.
        {"x()\n", 1, 2, "x|)\n"},    // "(" selected
        {"foo()\n", 0, 4, "|)\n"},   // "foo(" selected
        {"f()\n", 3, 2, "f(|\n"},    // ")" selected, the caret at its start
        {"a = []\n", 4, 5, "a = |]\n"},
        {"s = \"\"\n", 4, 5, "s = |\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.anchor) + ".." + std::to_string(c.caret));
        Put(m_editor, c.text);
        Focus();
        // Caret and anchor are set separately because the "~" notation puts the caret at the end
        // of a selection, and the case with anchor 3 and caret 2 needs it at the start.
        m_editor->SetCurrentPos(c.caret);
        m_editor->SetAnchor(c.anchor);
        PumpEvents(20);
        // Fatal checks on the starting state: with the ends swapped or collapsed, Backspace could
        // give the right text for the wrong reason.
        ASSERT_EQ(m_editor->GetAnchor(), c.anchor);
        ASSERT_EQ(m_editor->GetCurrentPos(), c.caret);
        Press({{WXK_BACK, 0}});
        PumpEventsUntil([&] { return Shown(m_editor) == c.after; }, 3000);
        EXPECT_EQ(Shown(m_editor), c.after);
    }
}

TEST_F(EditorKeys, BackspaceAtTheLineEndRemovesTheErrorMarker)
{
    // Both carets are on the marked line. In the first row the caret is at the end of the line, so
    // Backspace clears the marker; in the second it is in the middle, so the text changes and the
    // marker stays.
    const struct {
        const char* before;
        const char* after;
        bool markerStays;
    } cases[] = {
        {"a = 1\nb = 2|\n", "a = 1\nb = |\n", false},
        {"a = 1\nb |= 2\n", "a = 1\nb|= 2\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        Put(m_editor, c.before);
        // Marked after Put, because replacing the text would not leave a marker reliably on its
        // line. Lines count from 0, so 1 is the "b = 2" line.
        m_editor->MarkErrorLine(1);
        Press({{WXK_BACK, 0}});
        PumpEventsUntil([&] { return Shown(m_editor) == c.after; }, 3000);
        EXPECT_EQ(Shown(m_editor), c.after);
        EXPECT_EQ(MarkerLinesOf(m_editor, ScriptEditor::MARKER_ERROR_LINE),
                  c.markerStays ? std::vector<int>{1} : std::vector<int>{});
    }
}

namespace {

// The screen point a little inside the character at the position.
wxPoint ScreenPointOf(ScriptEditor* editor, int position)
{
    // PointFromPosition gives the top left corner of the character in client coordinates. Two
    // pixels to the right and half a line down is inside the character and still nearer to its
    // left edge, so a click there resolves to this position and not to the next.
    const wxPoint client = editor->PointFromPosition(position);
    return editor->ClientToScreen(client + wxPoint(2, editor->TextHeight(0) / 2));
}

// The pump after the move lets the window handle the motion before the button goes down. Nothing
// is pumped after the click, so the caller has to wait for its effect.
void ClickAt(const wxPoint& point, int button = wxMOUSE_BTN_LEFT)
{
    wxUIActionSimulator sim;
    sim.MouseMove(point);
    PumpEvents(50);
    sim.MouseClick(button);
}

// Counts the events of one type that reach the window, before its handlers.
class EventCounter : public wxEventFilter {
public:
    // Event filters are global to the application and kept by pointer, so registration is tied to
    // the lifetime of this object. It should be a local in the scope being observed; the
    // destructor takes the filter out again.
    EventCounter(wxWindow* window, wxEventType type) : m_window(window), m_type(type) { wxEvtHandler::AddFilter(this); }
    ~EventCounter() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        // The filter sees events of the whole application, including pop-ups and other windows,
        // hence the check on the event object as well as on the type.
        if (event.GetEventType() == m_type && event.GetEventObject() == m_window)
            ++count;
        // Event_Skip lets normal processing continue, so counting does not change what the editor
        // does with the event.
        return Event_Skip;
    }
    int count = 0;

private:
    wxWindow* m_window;
    wxEventType m_type;
};

// Gives the byte offset of the first occurrence, which is directly usable as an editor position,
// or -1 when the text is absent. Tests choose a string that is unique up to the place they want.
int Find(ScriptEditor* editor, const std::string& text)
{
    return static_cast<int>(RawText(editor).find(text));
}

} // namespace

TEST_F(EditorKeys, RightClickMovesTheCaretOnlyWithoutASelection)
{
    const std::string text = "aaa\nbbb\nccc\n";
    // Position 9 is the second "c" on the last line: two lines of four bytes, then one more.
    // Without a selection the caret moves there and both selection ends equal 9. With 0..3
    // selected, the click outside the selection leaves both it and the caret alone.
    const struct {
        const char* before;
        int clicked;
        int caret;
        std::pair<int, int> selection;
    } cases[] = {
        {"|aaa\nbbb\nccc\n", 9, 9, {9, 9}},
        {"~aaa~\nbbb\nccc\n", 9, 3, {0, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        Put(m_editor, c.before);
        PumpEvents(50);
        EventCounter rightDowns(m_editor, wxEVT_RIGHT_DOWN);
        // The click also opens the context menu: Escape closes it.
        testsupport::MenuOpenWatcher menus;
        // Arranged before the click because a context menu runs its own event loop: the wait below
        // would not return while the menu is open, so the Escape has to come from something
        // already scheduled.
        testsupport::LaterInput close([&] { return menus.Opened(); }, 100, [] { wxUIActionSimulator().Char(WXK_ESCAPE); });
        ClickAt(ScreenPointOf(m_editor, c.clicked), wxMOUSE_BTN_RIGHT);
        ASSERT_TRUE(PumpEventsUntil([&] { return rightDowns.count == 1; }, 3000));
        EXPECT_TRUE(PumpEventsUntil([&] { return close.Done(); }, 5000));
        PumpEvents(50);
        EXPECT_EQ(m_editor->GetCurrentPos(), c.caret);
        EXPECT_EQ(std::make_pair(m_editor->GetSelectionStart(), m_editor->GetSelectionEnd()), c.selection);
    }
}

TEST_F(EditorKeys, MarginClicks)
{
    Put(m_editor, "it 'x' do\n  a = 1\nend\n|");
    PumpEvents(100);
    ASSERT_TRUE(m_editor->GetFoldLevel(0) & wxSTC_FOLDLEVELHEADERFLAG);
    const int y = ScreenPointOf(m_editor, 0).y;
    const int left = m_editor->GetScreenPosition().x;
    // The margins lie side by side from the left: line numbers, symbols, folding. Each x is the
    // sum of the widths before it plus a few pixels, so it follows the configured widths instead
    // of fixed coordinates.
    const int symbols = left + m_editor->GetMarginWidth(ScriptEditor::MARGIN_LINE_NUMBERS) + 4;
    const int folding = symbols + m_editor->GetMarginWidth(ScriptEditor::MARGIN_SYMBOLS) + 2;

    // The fold margin folds the block and unfolds it again.
    ClickAt(wxPoint(folding, y));
    EXPECT_TRUE(PumpEventsUntil([&] { return !m_editor->GetFoldExpanded(0); }, 3000));
    ClickAt(wxPoint(folding, y));
    EXPECT_TRUE(PumpEventsUntil([&] { return m_editor->GetFoldExpanded(0); }, 3000));

    // The symbol margin is the control's own: the line is selected, nothing folds.
    const int lineOne = ScreenPointOf(m_editor, m_editor->PositionFromLine(1)).y;
    ClickAt(wxPoint(symbols, lineOne));
    EXPECT_TRUE(PumpEventsUntil([&] { return m_editor->GetSelectionStart() != m_editor->GetSelectionEnd(); }, 3000));
    EXPECT_EQ(m_editor->GetSelectionStart(), m_editor->PositionFromLine(1));
    EXPECT_EQ(m_editor->GetSelectionEnd(), m_editor->PositionFromLine(2));
    EXPECT_TRUE(m_editor->GetFoldExpanded(0));
}

TEST_F(EditorKeys, TheStatusBarFollowsTheCaretInBytes)
{
    wxStaticText* place = frame()->GetMyStatusBar()->GetLineColumnText();
    // Lines and columns are shown counting from 1. In the first row the caret starts after the two
    // bytes of "é", Right moves it to byte 3, and the bar says column 4. In the last row, typing z
    // moves it from byte 3 to 4, shown as column 5.
    const struct {
        const char* before;
        Key key;
        const char* shown;
    } cases[] = {
        {"é|x\nab\n", {WXK_RIGHT, 0}, "Line: 1  Col: 4"}, // "é" is two bytes
        {"éx\n|ab\n", {WXK_END, 0}, "Line: 2  Col: 3"},
        {"éx|\nab\n", {'z', 0}, "Line: 1  Col: 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        Put(m_editor, c.before);
        Press({c.key});
        EXPECT_TRUE(PumpEventsUntil([&] { return place->GetLabel() == c.shown; }, 3000)) << place->GetLabel();
    }
}

TEST_F(EditorKeys, DoubleClickOnAnInstanceVariableGoesToItsAssignment)
{
    Put(m_editor, "describe 'x' do\n  it 'y' do\n    @user = User.new\n    @user.name\n  end\nend\n|");
    PumpEvents(100);
    // The search text includes ".name", so it finds the use and not the assignment above it.
    // Adding 2 puts the pointer inside the word, past the "@".
    const int clicked = Find(m_editor, "@user.name") + 2;
    const int expected = m_editor->PositionFromLine(2) + 5; // after the "@"
    wxUIActionSimulator sim;
    sim.MouseMove(ScreenPointOf(m_editor, clicked));
    PumpEvents(50);
    sim.MouseDblClick();
    EXPECT_TRUE(PumpEventsUntil([&] { return m_editor->GetCurrentPos() == expected; }, 3000))
        << m_editor->GetCurrentPos();
}

TEST_F(EditorKeys, DwellWithCtrlUnderlinesAPageMethodThatAClickFollows)
{
    Put(m_editor, "it 'x' do\n    login_page.click_button\n    cart_page.checkout(1, 2)\nend\n|");
    PumpEvents(100);
    const int word = Find(m_editor, "click_button");
    const auto underlined = [&](int position) {
        return m_editor->IndicatorValueAt(ScriptEditor::INDICATOR_REFERENCE, position) != 0;
    };
    wxUIActionSimulator sim;
    // A place outside the words, where the pointer goes between steps. Coming back from there
    // starts a new dwell; a pointer that stays put would not start another one.
    const wxPoint away = ScreenPointOf(m_editor, 0) + wxPoint(0, 200);

    // Without Ctrl nothing is underlined.
    {
        // Counting the dwell makes the negative check meaningful: without it, "not underlined"
        // would also hold if the dwell had never happened.
        EventCounter dwells(m_editor, wxEVT_STC_DWELLSTART);
        sim.MouseMove(away);
        PumpEvents(50);
        sim.MouseMove(ScreenPointOf(m_editor, word + 3));
        ASSERT_TRUE(PumpEventsUntil([&] { return dwells.count > 0; }, 3000));
        PumpEvents(50);
        EXPECT_FALSE(underlined(word + 3));
    }

    // With Ctrl held the whole method name is.
    sim.MouseMove(away);
    PumpEvents(50);
    // Ctrl goes down before the pointer reaches the word, so it is already held when the dwell
    // starts.
    sim.KeyDown(WXK_CONTROL);
    PumpEvents(50);
    sim.MouseMove(ScreenPointOf(m_editor, word + 3));
    EXPECT_TRUE(PumpEventsUntil([&] { return underlined(word + 3); }, 3000));
    // The key is released before the range is read, so the checks below also show that the
    // underline outlasts the key.
    sim.KeyUp(WXK_CONTROL);
    PumpEvents(50);
    EXPECT_EQ(m_editor->IndicatorStart(ScriptEditor::INDICATOR_REFERENCE, word + 3), word);
    EXPECT_EQ(m_editor->IndicatorEnd(ScriptEditor::INDICATOR_REFERENCE, word + 3),
              word + static_cast<int>(std::string("click_button").size()));
    // Two bytes before the method name is the last letter of "login_page", so the underline must
    // not reach across the dot.
    EXPECT_FALSE(underlined(word - 2));

    // Underlined, a plain click follows it to the page method.
    const int checkout = Find(m_editor, "checkout");
    sim.MouseMove(away);
    PumpEvents(50);
    sim.KeyDown(WXK_CONTROL);
    PumpEvents(50);
    sim.MouseMove(ScreenPointOf(m_editor, checkout + 3));
    ASSERT_TRUE(PumpEventsUntil([&] { return underlined(checkout + 3); }, 3000));
    EXPECT_FALSE(underlined(word + 3)); // one reference at a time
    sim.KeyUp(WXK_CONTROL);
    PumpEvents(50);
    sim.MouseClick();
    ASSERT_TRUE(PumpEventsUntil(
        [&] { return frame()->GetCurrentEditor() && frame()->GetCurrentEditor()->GetFilePath() == m_page; }, 5000));
    EXPECT_EQ(frame()->GetCurrentEditor()->GetCurrentLine(), 8); // def checkout
}

TEST_F(EditorKeys, CtrlClickAndMiddleClickOpenTheDeclaration)
{
    const struct {
        const char* name;
        int button;
        int modifier;
        const char* target;
        int line;
    } cases[] = {
        {"Ctrl+click on the page class", wxMOUSE_BTN_LEFT, WXK_CONTROL, "CartPage.new", 0},
        {"middle click on the page method", wxMOUSE_BTN_MIDDLE, 0, "checkout", 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Closes the page's tab left by the previous case. If it stayed open, the wait for the
        // page to become the current editor could be satisfied without the click having opened
        // anything.
        frame()->CloseEditorsOfFile(m_page);
        PumpEvents(50);
        frame()->SelectEditorByFilePath(m_spec);
        Put(m_editor, "it 'x' do\n    cart_page = CartPage.new(@driver)\n    cart_page.checkout(1, 2)\nend\n|");
        PumpEvents(100);
        wxUIActionSimulator sim;
        sim.MouseMove(ScreenPointOf(m_editor, Find(m_editor, c.target) + 2));
        PumpEvents(50);
        // A modifier of 0 means a plain click. Otherwise the key is held from before the click
        // until after it and then released, so it does not leak into the next case.
        if (c.modifier)
            sim.KeyDown(c.modifier);
        PumpEvents(30);
        sim.MouseClick(c.button);
        PumpEvents(30);
        if (c.modifier)
            sim.KeyUp(c.modifier);
        ASSERT_TRUE(PumpEventsUntil(
            [&] { return frame()->GetCurrentEditor() && frame()->GetCurrentEditor()->GetFilePath() == m_page; },
            5000));
        EXPECT_EQ(frame()->GetCurrentEditor()->GetCurrentLine(), c.line);
        // The first line takes 10 bytes with its line break and the indent 4 more, so the text is
        // still at 14 if nothing was inserted in front of it.
        EXPECT_EQ(RawText(m_editor).find("cart_page = CartPage"), 14u); // nothing pasted or typed
    }
}

TEST_F(EditorKeys, AnOpenPopupTakesTheKeysFirst)
{
    Put(m_editor, "it 'x' do\n    cart_page|\nend\n");
    Press({{'.', 0}});
    ASSERT_TRUE(PumpEventsUntil(
        [&] {
            // The pop-up may not exist yet while events are being pumped, so the pointer is tested
            // before IsShown.
            auto* popup = m_editor->GetPopup(ScriptEditor::PopupKind::PageMethod);
            return popup && popup->IsShown();
        },
        5000));
    BaseAutoCompleteDialog* popup = m_editor->GetPopup(ScriptEditor::PopupKind::PageMethod);
    const std::string typed = Shown(m_editor);
    EXPECT_EQ(typed, "it 'x' do\n    cart_page.|\nend\n");
    // Down needs a second row to move to, and the page class supplies one: it has the methods open
    // and checkout.
    ASSERT_GE(popup->GetList()->GetCount(), 2u);
    const int row = popup->GetList()->GetSelection();

    // Down moves the row, not the caret.
    Press({{WXK_DOWN, 0}});
    EXPECT_TRUE(PumpEventsUntil([&] { return popup->GetList()->GetSelection() == row + 1; }, 3000));
    EXPECT_EQ(Shown(m_editor), typed);

    // Escape closes the pop-up and nothing else.
    Press({{WXK_ESCAPE, 0}});
    EXPECT_TRUE(PumpEventsUntil([&] { return m_editor->GetOpenPopups().empty(); }, 3000));
    EXPECT_EQ(Shown(m_editor), typed);
}

TEST_F(EditorKeys, ACommaWithACallTipHighlightsTheNextParameter)
{
    Put(m_editor, "it 'x' do\n    cart_page|\nend\n");
    Press({{'.', 0}});
    ASSERT_TRUE(PumpEventsUntil([&] { return !m_editor->GetOpenPopups().empty(); }, 5000));
    // The pointer is kept because the pop-up holds the highlight range and is asked for it after
    // Enter has accepted the entry, when it may no longer be among the open pop-ups.
    BaseAutoCompleteDialog* popup = m_editor->GetOpenPopups().front();
    // The letters narrow the methods to checkout, and Enter accepts it: the name is completed,
    // parentheses are added with the caret between them, and the call tip opens.
    Press({{'c', 0}, {'h', 0}, {'e', 0}, {WXK_RETURN, 0}});
    ASSERT_TRUE(PumpEventsUntil([&] { return m_editor->CallTipActive(); }, 3000)) << Shown(m_editor);
    EXPECT_EQ(Shown(m_editor), "it 'x' do\n    cart_page.checkout(|)\nend\n");
    // Ranges are start and end with the end excluded, so 0 to 6 covers the six letters of
    // "amount". In the longer tip, positions 6 and 7 are the separator and the second parameter
    // takes 8 to 13, five characters with its own leading space.
    EXPECT_EQ(popup->GetHighlightRange(), std::make_pair(0, 6)); // "amount"

    Press({{'1', 0}, {',', 0}});
    // Parameters keep their text as written: the tip is "amount,  card" and
    // the second one is " card".
    EXPECT_TRUE(PumpEventsUntil([&] { return popup->GetHighlightRange() == std::make_pair(8, 13); }, 3000))
        << popup->GetHighlightRange().first << "-" << popup->GetHighlightRange().second;
    EXPECT_EQ(Shown(m_editor), "it 'x' do\n    cart_page.checkout(1,|)\nend\n");
}

TEST_F(EditorKeys, TheLastKeyCodeIsKeptForKeysBelowOneHundred)
{
    // The expected codes are those of the key, not of the typed character, so typing a small "a"
    // leaves 'A', which is 65. Escape is 27 and the slash 47, also below the limit, while
    // wxWidgets numbers the arrows and Insert above 300.
    const struct {
        const char* name;
        std::vector<Key> keys;
        int last;
    } cases[] = {
        {"a letter", {{'a', 0}}, 'A'},
        {"Escape", {{WXK_ESCAPE, 0}}, WXK_ESCAPE},
        {"an arrow is not kept", {{'a', 0}, {WXK_LEFT, 0}}, 'A'},
        {"Insert is not kept", {{'a', 0}, {WXK_INSERT, 0}}, 'A'},
        {"Ctrl+/", {{'/', C}}, '/'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Put(m_editor, "x = 1|\n");
        // A value that no key produces, so a code left over from the case before cannot pass as
        // the result.
        m_editor->SetLastKeyCode(-1);
        EventCounter downs(m_editor, wxEVT_KEY_DOWN);
        Press(c.keys);
        // Waiting for the code alone would end too soon in the rows where a key is not kept: 'A'
        // is already there after the first key. The count shows that the second one has arrived
        // too. It is compared with >= because pressing Ctrl may send a key event of its own.
        PumpEventsUntil([&] { return downs.count >= static_cast<int>(c.keys.size()) && m_editor->GetLastKeyCode() == c.last; }, 3000);
        EXPECT_EQ(m_editor->GetLastKeyCode(), c.last);
        // The Insert row switches overtype on, and Put does not switch it off again, so it is
        // toggled back before the next row types anything.
        if (m_editor->GetOvertype()) {
            Press({{WXK_INSERT, 0}});
            PumpEventsUntil([&] { return !m_editor->GetOvertype(); }, 3000);
        }
    }
}

TEST_F(EditorKeys, KeysThatOpenPopups)
{
    const struct {
        const char* name;
        const char* before;
        Key key;
        // Looking up the expected kind, instead of checking that some pop-up is open, catches a
        // key that opens the wrong one.
        ScriptEditor::PopupKind kind;
    } cases[] = {
        {"Ctrl+J: the snippets", "x|\n", {'j', C}, ScriptEditor::PopupKind::Snippet},
        {"Alt+Enter inside a line: the intentions", "  cart_page.chec|kout(1, 2)\n", {WXK_RETURN, A},
         ScriptEditor::PopupKind::Intention},
        {"a dot after a page variable: its methods", "  cart_page|\n", {'.', 0},
         ScriptEditor::PopupKind::PageMethod},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Put(m_editor, c.before);
        Focus();
        Press({c.key});
        EXPECT_TRUE(PumpEventsUntil(
            [&] {
                BaseAutoCompleteDialog* popup = m_editor->GetPopup(c.kind);
                return popup && popup->IsShown();
            },
            5000));
        m_editor->CancelPopupsAndTips();
        PumpEvents(50);
    }
}

TEST_F(EditorKeys, TheWordListShowsFromTheThirdTypedLetter)
{
    // The word list and the pop-ups are separate things: AutoCompActive reports the control's own
    // list, GetOpenPopups the dialogs. In the last row "checker" would match the three typed
    // letters, but the open method pop-up keeps the word list away.
    const struct {
        const char* name;
        bool setting;
        const char* before;
        int openingKey; // opens a pop-up first; 0 for none
        const char* typed;
        const char* after;
        bool shown;
    } cases[] = {
        {"third letter", true, "user = 1\nusername = 2\nx = |\n", 0, "use", "user = 1\nusername = 2\nx = use|\n",
         true},
        {"second letter", true, "user = 1\nusername = 2\nx = |\n", 0, "us", "user = 1\nusername = 2\nx = us|\n",
         false},
        {"setting off", false, "user = 1\nusername = 2\nx = |\n", 0, "use", "user = 1\nusername = 2\nx = use|\n",
         false},
        // The page's methods stay listed for "che": the pop-up is shown throughout.
        {"a pop-up is shown", true, "checker = 1\n  cart_page|\n", '.', "che", "checker = 1\n  cart_page.che|\n",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in each row, as the config object is shared by the whole loop and the third row
        // turns the setting off.
        frame()->GetConfig()->autoCompleteWords = c.setting;
        Put(m_editor, c.before);
        Focus();
        if (c.openingKey) {
            Press({{c.openingKey, 0}});
            ASSERT_TRUE(PumpEventsUntil([&] { return !m_editor->GetOpenPopups().empty(); }, 5000));
        }
        wxUIActionSimulator sim;
        sim.Text(c.typed);
        ASSERT_TRUE(PumpEventsUntil([&] { return Shown(m_editor) == c.after; }, 3000)) << Shown(m_editor);
        // Checked as soon as the typed text has arrived, so the word list has to be up by the time
        // the third letter is in the text.
        EXPECT_EQ(m_editor->AutoCompActive(), c.shown);
        // Confirms the premise of the last row: had the pop-up closed during typing, the missing
        // word list would need another explanation.
        if (c.openingKey)
            EXPECT_FALSE(m_editor->GetOpenPopups().empty());
        m_editor->CancelPopupsAndTips();
        PumpEvents(50);
    }
}
