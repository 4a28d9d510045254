// The selector dialog driven by real keys and clicks while ShowSelector runs.
#include "helpers/values/MainFrameServices.h"
#include "support/FileFixtures.h"
#include "support/GuiTestSupport.h"
#include "support/StderrCapture.h"
#include "support/UiDriver.h"
#include "views/controls/ImageListBox.h"
#include "views/dialogs/NarrowingSelectorDialog.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <functional>

namespace {

using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;

// A shown frame that owns the dialogs of one test. Tests declare it before their dialog, so the
// dialog is destroyed first and its parent outlives it.
struct Parent {
    Parent()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "parent", wxDefaultPosition, wxSize(800, 600));
        frame->Show();
        PumpEvents(20);
    }
    ~Parent()
    {
        // Destroy on a top-level window only schedules the deletion, so events are pumped
        // afterwards to let it happen before the next test builds its own frame.
        frame->Destroy();
        PumpEvents(20);
    }
    wxFrame* frame;
};

// Runs the selector; `input` runs inside its modal loop once the filter box
// has the focus. A dialog still open afterwards is closed with wxID_CANCEL,
// so a test sees whether its input ended it.
int RunSelector(NarrowingSelectorDialog& dialog, const std::function<void()>& input)
{
    // Set from inside the modal loop. It stays false when the focus condition is not met before
    // the watchdog ends the dialog, which tells an input that never ran apart from one that had no
    // effect.
    bool ran = false;
    // Must be set up before ShowSelector, which blocks until the dialog ends. The condition needs
    // both the modal state and the focus, because keys sent earlier would miss the filter box. The
    // lambdas capture locals by reference, which holds because those locals outlive the blocking
    // call.
    testsupport::LaterInput later(
        [&] { return dialog.IsModal() && wxWindow::FindFocus() == dialog.GetFilterBox(); }, 100, [&] {
            // Without a window manager keys go to the window under the pointer.
            wxUIActionSimulator hand;
            // Five pixels in from the corner lies inside the box. The pumping that follows lets
            // the move take effect before the first key is sent.
            hand.MouseMove(dialog.GetFilterBox()->GetScreenRect().GetPosition() + wxPoint(5, 5));
            PumpEvents(50);
            input();
            ran = true;
            // Gives the dialog time to end through its own handling of the input. If it is still
            // modal after that, wxID_CANCEL is the answer, so tests read that code as "the input
            // did not close it".
            PumpEventsUntil([&] { return !dialog.IsModal(); }, 300);
            if (dialog.IsModal())
                dialog.EndModal(wxID_CANCEL);
        });
    // Ends a run whose input never started or got stuck. wxID_ABORT differs from the wxID_OK and
    // wxID_CANCEL the tests expect, so such a run cannot pass as a normal one.
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (dialog.IsModal())
            dialog.EndModal(wxID_ABORT);
    });
    watchdog.StartOnce(testsupport::ScaledMs(20000));
    const int result = dialog.ShowSelector();
    EXPECT_TRUE(ran) << "the filter box never had the focus";
    return result;
}

// The simulated keys reach the box through the event loop, so callers wait with FilterIs before
// they read the list or press another key.
void Type(const char* text)
{
    wxUIActionSimulator hand;
    hand.Text(text);
}

void Press(int key)
{
    wxUIActionSimulator hand;
    hand.Char(key);
}

// Waits until the filter box holds the text (its filter has run then).
bool FilterIs(NarrowingSelectorDialog& dialog, const wxString& text)
{
    // An empty text matches an untouched box at once. On a timeout this returns false and the test
    // goes on, so its own checks report what the dialog held.
    return PumpEventsUntil([&] { return dialog.GetFilterBox()->GetValue() == text; }, 3000);
}

// Reads the rows as the list holds them now, after filtering. Positions here are list rows, not
// indexes into the items given to SetItems; GetShownRows gives that mapping.
wxArrayString Shown(NarrowingSelectorDialog& dialog)
{
    wxArrayString texts;
    for (size_t r = 0; r < dialog.GetList()->GetCount(); ++r)
        texts.Add(dialog.GetList()->GetString(r));
    return texts;
}

wxArrayString Strings(std::initializer_list<const char*> texts)
{
    return testsupport::LinesOf(texts);
}

} // namespace

TEST(NarrowingSelectorDialog, BuildsFilterBoxAndList)
{
    Parent p;
    NarrowingSelectorDialog dialog(p.frame);
    EXPECT_EQ(dialog.GetTitle(), "Narrowing dialog");
    EXPECT_EQ(dialog.GetName(), "dialog");
    EXPECT_EQ(dialog.GetFilterBox()->GetName(), "text");
    EXPECT_TRUE(dialog.GetFilterBox()->HasFlag(wxTE_PROCESS_ENTER));
    EXPECT_EQ(dialog.GetList()->GetName(), "wxVListBox");
    // The list must refuse the focus, by click and by Tab, so that typing keeps going to the
    // filter box.
    EXPECT_FALSE(dialog.GetList()->AcceptsFocus());
    EXPECT_FALSE(dialog.GetList()->AcceptsFocusFromKeyboard());
    EXPECT_EQ(dialog.GetSelectedLine(), 0);

    dialog.SetItems(Strings({"/p/a.rb", "/p/b_spec.rb:3"}), Strings({"a.rb", "b_spec"}));
    EXPECT_EQ(Shown(dialog), Strings({"a.rb", "b_spec"}));
    // With an empty filter each row maps to the item of the same index.
    EXPECT_EQ(dialog.GetShownRows(), (std::vector<int>{0, 1}));
    EXPECT_EQ(dialog.GetList()->GetSelection(), 0);
    EXPECT_EQ(dialog.GetList()->GetIcon(0), "source_ruby.png");
    // The ":3" after the file name does not hinder the choice of icon: the value still counts as a
    // spec file.
    EXPECT_EQ(dialog.GetList()->GetIcon(1), "source_test.png");
}

TEST(NarrowingSelectorDialog, TypedFiltersNarrowAndChoose)
{
    Parent p;
    // The two lists run in parallel: texts[i] is what a row shows and values[i] is what choosing
    // it yields. "OK" and "ok" both find "Book" and "OUTLOOK", so matching ignores case.
    const wxArrayString values = Strings({"/p/Book.rb", "spec/login_spec.rb:12", "/p/a:1.rb:40", "/p/look.rb"});
    const wxArrayString texts = Strings({"Book", "login spec", "a:1 helper", "OUTLOOK"});
    struct Case {
        const char* typed;
        std::vector<const char*> rows; // shown after typing
        // Read before Enter, while `line` is read after it. For "a:1:2" the first is 2 and the
        // second is 40, because the location in the chosen value replaces the typed line.
        int typedLine;                 // the chosen line after typing
        int result;
        const char* item;
        const char* file;
        int line;
        const char* printed;
    } cases[] = {
        // Enter on the first row of an empty filter; a location row prints.
        {"", {"Book", "login spec", "a:1 helper", "OUTLOOK"}, 0, wxID_OK, "/p/Book.rb", "", 0, ""},
        {"OK", {"Book", "OUTLOOK"}, 0, wxID_OK, "/p/Book.rb", "", 0, ""},
        {"ok", {"Book", "OUTLOOK"}, 0, wxID_OK, "/p/Book.rb", "", 0, ""},
        {"login", {"login spec"}, 0, wxID_OK, "spec/login_spec.rb:12", "spec/login_spec.rb", 12,
         "4. spec/login_spec.rb | 12\n"},
        // "a:1:2" searches "a:1" and takes line 2; the row keeps its own.
        {"a:1:2", {"a:1 helper"}, 2, wxID_OK, "/p/a:1.rb:40", "/p/a:1.rb", 40, "4. /p/a:1.rb | 40\n"},
        // No row: Enter still ends the dialog, with nothing chosen.
        {"zzz", {}, 0, wxID_OK, "", "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new dialog for each case, so no filter text, selection or chosen line carries over
        // from the one before.
        NarrowingSelectorDialog dialog(p.frame);
        dialog.SetItems(values, texts);
        testsupport::StdoutCapture out;
        wxArrayString shown;
        // Start values that no case expects. wxNOT_FOUND is -1 and is a valid result for the
        // selection, hence -2 here; if the input never runs, the checks below fail.
        int selected = -2;
        int typedLine = -1;
        const int result = RunSelector(dialog, [&] {
            Type(c.typed);
            FilterIs(dialog, c.typed);
            // The state has to be read before Return, since Return ends the dialog and changes the
            // chosen line.
            shown = Shown(dialog);
            selected = dialog.GetList()->GetSelection();
            typedLine = dialog.GetSelectedLine();
            Press(WXK_RETURN);
        });
        wxArrayString rows;
        for (const char* r : c.rows)
            rows.Add(r);
        EXPECT_EQ(shown, rows);
        // Filtering selects the first remaining row, so Enter can follow the typing directly; with
        // no rows left nothing is selected.
        EXPECT_EQ(selected, c.rows.empty() ? wxNOT_FOUND : 0);
        EXPECT_EQ(typedLine, c.typedLine);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(dialog.GetSelectedItem(), c.item);
        EXPECT_EQ(dialog.GetSelectedFile(), c.file);
        EXPECT_EQ(dialog.GetSelectedLine(), c.line);
        EXPECT_EQ(out.text(), c.printed);
    }
}

TEST(NarrowingSelectorDialog, TypedLineGoesWithAnExistingPlainFile)
{
    Parent p;
    testsupport::TempDir dir;
    // The file really exists here, unlike the paths in the table above, and its value carries no
    // line of its own. The line can therefore only come from the filter: "login:25" finds the row
    // by "login" and yields 25.
    const wxString file = testsupport::WriteFixture(dir, "spec/login_spec.rb", "x\n");
    struct Case { const char* typed; const char* file; int line; } cases[] = {
        {"login:25", "file", 25},
        {"login", "", 0}, // the chosen line stays as nothing set it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        NarrowingSelectorDialog dialog(p.frame);
        dialog.SetItems(wxArrayString(1, &file), Strings({"login_spec.rb"}));
        const int result = RunSelector(dialog, [&] {
            Type(c.typed);
            FilterIs(dialog, c.typed);
            Press(WXK_RETURN);
        });
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(dialog.GetSelectedItem(), file);
        // The table's "file" is just a mark: any non-empty text there means the fixture's path is
        // expected, and an empty one means no file is set.
        EXPECT_EQ(dialog.GetSelectedFile(), *c.file ? file : wxString());
        EXPECT_EQ(dialog.GetSelectedLine(), c.line);
    }
}

// Differs from the "zzz" case above, where a filter that matches nothing still lets Enter end the
// dialog. Here both the filter and the list are empty, and wxID_CANCEL comes from RunSelector
// closing the dialog itself.
TEST(NarrowingSelectorDialog, EnterOnAnEmptyFilterAndListDoesNothing)
{
    Parent p;
    NarrowingSelectorDialog dialog(p.frame);
    dialog.SetItems(wxArrayString(), wxArrayString());
    const int result = RunSelector(dialog, [&] { Press(WXK_RETURN); });
    EXPECT_EQ(result, wxID_CANCEL); // still open after Enter
    EXPECT_EQ(dialog.GetSelectedItem(), "");
}

// Escape gives wxID_OK just as Enter does, so the return code does not tell a choice from a
// dismissal; the empty item does. A matching row and a typed line are present to show that neither
// is taken over.
TEST(NarrowingSelectorDialog, EscapeEndsWithOkAndNoChoice)
{
    Parent p;
    NarrowingSelectorDialog dialog(p.frame);
    dialog.SetItems(Strings({"spec/a_spec.rb:3"}), Strings({"a"}));
    const int result = RunSelector(dialog, [&] {
        Type("a:7");
        FilterIs(dialog, "a:7");
        Press(WXK_ESCAPE);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.GetSelectedItem(), "");
    EXPECT_EQ(dialog.GetSelectedFile(), "");
}

// SetItems selects row 0, so the first Up leaves the rows altogether and the second changes
// nothing. Down then walks 0, 1, 2 and stops at the last row without wrapping, and the final Up
// leaves row 1 for Enter to choose.
TEST(NarrowingSelectorDialog, UpAndDownMoveTheSelectionInTheFilterBox)
{
    Parent p;
    NarrowingSelectorDialog dialog(p.frame);
    dialog.SetItems(Strings({"/p/a.rb", "/p/b.rb", "/p/c.rb"}), Strings({"a", "b", "c"}));
    // Each key and the row selected after it.
    struct Step { int key; int selected; } steps[] = {
        {WXK_UP, wxNOT_FOUND}, {WXK_UP, wxNOT_FOUND}, {WXK_DOWN, 0}, {WXK_DOWN, 1},
        {WXK_DOWN, 2}, {WXK_DOWN, 2}, {WXK_UP, 1},
    };
    std::vector<int> seen;
    const int result = RunSelector(dialog, [&] {
        for (const Step& s : steps) {
            Press(s.key);
            // Waits for the expected row but records the actual one, so a wrong move shows up in
            // the comparison of the whole sequence.
            PumpEventsUntil([&] { return dialog.GetList()->GetSelection() == s.selected; }, 1000);
            seen.push_back(dialog.GetList()->GetSelection());
        }
        Press(WXK_RETURN);
    });
    std::vector<int> expected;
    for (const Step& s : steps)
        expected.push_back(s.selected);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.GetSelectedItem(), "/p/b.rb");
    EXPECT_EQ(dialog.GetFilterBox()->GetValue(), ""); // the keys typed nothing
}

TEST(NarrowingSelectorDialog, KeypadEnterChooses)
{
    Parent p;
    NarrowingSelectorDialog dialog(p.frame);
    dialog.SetItems(Strings({"/p/a.rb", "/p/b.rb"}), Strings({"a", "b"}));
    const int result = RunSelector(dialog, [&] {
        // Moves off the preselected first row, so the result shows that the keypad key takes the
        // current selection and not a default.
        Press(WXK_DOWN);
        PumpEventsUntil([&] { return dialog.GetList()->GetSelection() == 1; }, 1000);
        Press(WXK_NUMPAD_ENTER);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.GetSelectedItem(), "/p/b.rb");
}

TEST(NarrowingSelectorDialog, AClickOnARowChoosesIt)
{
    Parent p;
    NarrowingSelectorDialog dialog(p.frame);
    dialog.SetItems(Strings({"/p/a.rb", "spec/b_spec.rb:8", "/p/c.rb"}), Strings({"a", "b", "c"}));
    const int result = RunSelector(dialog, [&] {
        ImageListBox* list = dialog.GetList();
        const int h = list->GetRowHeight();
        wxUIActionSimulator hand;
        // The middle of the second row, counted from the top of the list: with a row height of 20
        // the y is 20 + 10 = 30. No Return follows, so the click alone must both select and end
        // the dialog.
        hand.MouseMove(list->ClientToScreen(wxPoint(30, h + h / 2)));
        PumpEvents(50);
        hand.MouseClick();
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.GetSelectedItem(), "spec/b_spec.rb:8");
    EXPECT_EQ(dialog.GetSelectedFile(), "spec/b_spec.rb");
    EXPECT_EQ(dialog.GetSelectedLine(), 8);
}

TEST(NarrowingSelectorDialog, StructureItemsShowTextAndYieldTheLocation)
{
    Parent p;
    NarrowingSelectorDialog dialog(p.frame);
    dialog.SetStructureItems({{"logs in", "spec/login_spec.rb:4", "Scenario"},
                              {"sign_in", "spec/login_spec.rb:20", "Function"}});
    EXPECT_EQ(Shown(dialog), Strings({"logs in", "sign_in"}));
    EXPECT_EQ(dialog.GetList()->GetIcon(0), "source_test.png");
    EXPECT_EQ(dialog.GetList()->GetIcon(1), "function.png");
    // The first item came in as "Scenario" but is kept as "File", and it shows the icon of a spec
    // file; the "Function" item has an icon of its own.
    EXPECT_EQ(dialog.GetItems()[0].kind, "File");
    const int result = RunSelector(dialog, [&] {
        Type("sign");
        FilterIs(dialog, "sign");
        Press(WXK_RETURN);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.GetSelectedFile(), "spec/login_spec.rb");
    EXPECT_EQ(dialog.GetSelectedLine(), 20);
}
