// The small helpers of page-object completion on a real editor: nearby
// words, the word before the caret, the pop-up point and the openers.
#include "views/editor/EditorFixture.h"

#include "views/editor/BaseAutoCompleteDialog.h"
#include "views/controls/ImageListBox.h"
#include "views/editor/InsertDialogs.h"
#include "views/editor/IntentionDialog.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <typeinfo>

#include <wx/weakref.h>

using testsupport::LoadedEditor;
using testsupport::PumpEvents;

namespace {

// Turns the wxString entries into UTF-8 std::strings, keeping their order, so a whole result can
// be compared with a literal word list in one EXPECT_EQ.
std::vector<std::string> Strings(const wxArrayString& texts)
{
    std::vector<std::string> out;
    for (const wxString& text : texts)
        out.push_back(ToUtf8(text));
    return out;
}

} // namespace

// The expected lists are compared element by element, so order counts as well as content. A word
// met again further away is dropped, and its nearest occurrence fixes its place.
TEST(ScriptEditorPageObjects, NearbyWordsNearestFirstEachOnce)
{
    const char* const text = "zero one\n"      // 0
                             "two dup\n"       // 1
                             "three\n"         // 2
                             "four-five x_y\n" // 3
                             "six dup\n"       // 4
                             "seven eight\n"   // 5
                             "nine ten";       // 6
    const struct {
        int line;
        std::vector<std::string> words;
    } cases[] = {
        // 5, 4, 6, 3, 2, 1, 0: a line's own words last to first, the line
        // above last to first, the line below first to last.
        {5, {"eight", "seven", "dup", "six", "nine", "ten", "x_y", "four-five", "three", "two", "one", "zero"}},
        {0, {"one", "zero", "two", "dup", "three", "four-five", "x_y", "six", "seven", "eight", "nine", "ten"}},
        {6, {"ten", "nine", "eight", "seven", "dup", "six", "x_y", "four-five", "three", "two", "one", "zero"}},
        {7, {}}, // past the end
    };
    LoadedEditor file("words.rb", text);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Strings(file.editor->GetNearbyWords(c.line)), c.words);
    }
}

// Only the set of values and their number are checked, so the order RemoveDuplicates leaves behind
// is not fixed by this test.
TEST(ScriptEditorPageObjects, RemoveDuplicatesKeepsEachValueOnce)
{
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"@a"},
        {"@a", "$b", "@a", "c", "$b", "@a"},
        {"x", "X", "x"}, // case counts
    };
    for (const auto& c : cases) {
        // RemoveDuplicates changes the list in place, so it works on a copy and the untouched case
        // still supplies the expected values.
        std::vector<std::string> list = c;
        RemoveDuplicates(list);
        // The set is the reference: six entries "@a", "$b", "@a", "c", "$b", "@a" give three
        // distinct values. The size check catches a duplicate left in the list, the set comparison
        // a value lost or invented.
        const std::set<std::string> distinct(c.begin(), c.end());
        EXPECT_EQ(list.size(), distinct.size());
        EXPECT_EQ(std::set<std::string>(list.begin(), list.end()), distinct);
    }
}

// Only the part of the word left of the caret is returned: "cart.che|ckout" gives "che", without
// the "ckout" behind it. The dot and the "@" end the word and are not part of it.
TEST(ScriptEditorPageObjects, TextFromWordStartToCaret)
{
    const struct {
        const char* text; // "|" is the caret
        const char* expected;
    } cases[] = {
        {"x = log|", "log"},        {"cart.che|ckout", "che"}, {"x = |", ""},
        {"@ord|", "ord"},           {"día|", "día"},           {"a_b1|", "a_b1"},
        {"one\ntwo|", "two"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        // This is a byte offset, which is also how the styled text control counts positions. In
        // "día|" it is 4, not 3, because "í" takes two bytes in UTF-8. Each text needs its "|",
        // since erase throws when find returns npos.
        const size_t caret = text.find('|');
        text.erase(caret, 1);
        LoadedEditor file("w.rb", text);
        file.editor->GotoPos(static_cast<int>(caret));
        EXPECT_EQ(ToUtf8(file.editor->GetTextFromWordStart()), c.expected);
        EXPECT_EQ(file.editor->GetCurrentPos(), static_cast<int>(caret)); // the caret stays
    }
}

TEST(ScriptEditorPageObjects, PopupPointIsBelowTheCaret)
{
    // The first line takes positions 0 to 10 with its line end, so 11 starts the second line and
    // 14 is its column 3. The loop thus covers both lines.
    LoadedEditor file("p.rb", "first line\n  second line\n");
    file.window->Show();
    PumpEvents(10);
    for (int position : {0, 4, 14}) {
        SCOPED_TRACE(position);
        file.editor->GotoPos(position);
        // PointFromPosition answers in the editor's client coordinates, while the pop-up point is
        // in screen coordinates, hence the conversion before comparing.
        const wxPoint caret = file.editor->ClientToScreen(file.editor->PointFromPosition(position));
        EXPECT_EQ(file.editor->GetPopupPoint(), wxPoint(caret.x, caret.y + 19));
    }
    file.editor->GotoPos(0);
    const wxPoint first = file.editor->GetPopupPoint();
    file.editor->GotoPos(13); // second line, column 2
    const wxPoint second = file.editor->GetPopupPoint();
    // The vertical offset from the caret is the same on both lines and cancels out, leaving
    // exactly one line height.
    EXPECT_EQ(second.y - first.y, file.editor->TextHeight(0));
    EXPECT_GT(second.x, first.x);
}

// Each opener runs twice on a fresh editor. The second call must leave a new, shown pop-up in the
// slot of its kind, and the first one must be destroyed, not just hidden.
TEST(ScriptEditorPageObjects, OpenersFillTheirSlotAndReplaceTheOldPopup)
{
    using Kind = ScriptEditor::PopupKind;
    // The openers below capture these lists by reference, so they have to outlive the case table.
    // The model member opener gets two items and two members, yet its list is expected to hold 2
    // rows, not 4.
    const std::vector<AutoCompleteItem> items = {AutoCompleteItem("checkout"), AutoCompleteItem("login")};
    const std::vector<ModelMember> members = {ModelMember("total"), ModelMember("number")};
    const std::vector<Snippet> snippets = {Snippet("it", "it '$1' do\n$0\nend", "an example", "source.ruby", "")};
    const std::vector<Intention> intentions = {Intention("create_class", "CartPage")};
    const struct {
        const char* name;
        Kind kind;
        std::function<void(ScriptEditor*, const wxPoint&, int)> open;
        const std::type_info& type;
        size_t rows;
    } cases[] = {
        {"page methods", Kind::PageMethod,
         [&](ScriptEditor* e, const wxPoint& p, int s) { e->OpenPageMethodPopup(p, s, items); },
         typeid(InsertPageMethodDialog), 2},
        {"model members", Kind::ModelMember,
         [&](ScriptEditor* e, const wxPoint& p, int s) { e->OpenModelMemberPopup(p, s, items, members); },
         typeid(InsertModelMemberDialog), 2},
        {"framework members", Kind::FrameworkMethod,
         [&](ScriptEditor* e, const wxPoint& p, int s) { e->OpenFrameworkMethodPopup(p, s, items); },
         typeid(InsertFrameworkMethodDialog), 2},
        {"snippets", Kind::Snippet,
         [&](ScriptEditor* e, const wxPoint& p, int s) { e->OpenSnippetPopup(p, s, snippets); },
         typeid(InsertSnippetDialog), 1},
        {"intentions", Kind::Intention,
         [&](ScriptEditor* e, const wxPoint& p, int s) { e->OpenIntentionPopup(p, s, intentions); },
         typeid(IntentionDialog), 1},
        {"page classes", Kind::PageClass,
         [&](ScriptEditor* e, const wxPoint& p, int s) { e->ShowPageClassPicker(p, s, items, "", true); },
         typeid(InsertPageClassDialog), 2},
        {"helper functions", Kind::HelperMethod,
         [&](ScriptEditor* e, const wxPoint& p, int s) { e->ShowHelperMethodPicker(p, s, items, ""); },
         typeid(InsertHelperMethodDialog), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedEditor file("cart_spec.rb", "cart_page.\n");
        file.window->Show();
        ScriptEditor* editor = file.editor;
        // The caret is put before the dot, at 9, while the openers are given 10, the position
        // after it. GetStartPosition returning 10 therefore shows that the pop-up keeps the
        // argument and doesn't take the caret.
        editor->GotoPos(9);
        c.open(editor, editor->GetPopupPoint(), 10);
        BaseAutoCompleteDialog* first = editor->GetPopup(c.kind);
        ASSERT_NE(first, nullptr);
        // The weak reference becomes null when the window is destroyed, so it can still be tested
        // at a time when the raw pointer may no longer be dereferenced.
        wxWeakRef<BaseAutoCompleteDialog> firstRef(first);
        c.open(editor, editor->GetPopupPoint(), 10);
        BaseAutoCompleteDialog* second = editor->GetPopup(c.kind);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(second, first);
        // typeid of the dereferenced pointer gives the dynamic type, so this checks the concrete
        // dialog class behind the base pointer.
        EXPECT_EQ(typeid(*second), c.type);
        EXPECT_TRUE(second->IsShown());
        EXPECT_EQ(second->GetParent(), editor);
        EXPECT_EQ(second->GetStartPosition(), 10);
        EXPECT_EQ(second->GetList()->GetCount(), c.rows);
        // Gives a deferred destruction of the replaced window the chance to run before firstRef is
        // checked.
        PumpEvents(10);
        EXPECT_FALSE(firstRef); // the replaced pop-up is gone
        size_t shownPopups = 0;
        // Counted among the editor's children and not through GetPopup, which would not reveal a
        // second pop-up still on screen outside the slot.
        for (wxWindow* child : editor->GetChildren())
            if (dynamic_cast<BaseAutoCompleteDialog*>(child) && child->IsShown())
                ++shownPopups;
        EXPECT_EQ(shownPopups, 1u);
        if (c.kind == Kind::PageClass) {
            // Matches the true that the page class opener passes as its last argument.
            EXPECT_TRUE(static_cast<InsertPageClassDialog*>(second)->GetAppendVariable());
        }
    }
}

// Each command must return quietly: no pop-up, no file opened, nothing printed. The member check
// must also skip its key event, or the control would never type the dot.
TEST(ScriptEditorPageObjects, WithoutAProjectNothingOpens)
{
    const struct {
        const char* name;
        const char* file;
        std::function<void(ScriptEditor*)> run;
    } cases[] = {
        {"go to declaration", "a_spec.rb", [](ScriptEditor* e) { e->GoToDeclaration(); }},
        {"go to a step", "a.feature", [](ScriptEditor* e) { e->GoToDeclaration(); }},
        {"show autocomplete", "a_spec.rb", [](ScriptEditor* e) { e->ShowAutoComplete(); }},
        {"introduce page object", "a_spec.rb", [](ScriptEditor* e) { e->IntroducePageObject(); }},
        {"member check", "a_spec.rb",
         [](ScriptEditor* e) {
             wxKeyEvent dot(wxEVT_KEY_DOWN);
             dot.m_keyCode = '.';
             e->CheckMemberCompletion(dot);
             EXPECT_TRUE(dot.GetSkipped());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedEditor file(c.file, "    Given shopping_cart_page\n");
        file.window->Show();
        // Column 20 lies inside "shopping_cart_page", which spans columns 10 to 27, so the
        // commands do have a word at the caret and don't stop merely for lack of one.
        file.Caret(0, 20);
        c.run(file.editor);
        EXPECT_TRUE(file.editor->GetOpenPopups().empty());
        EXPECT_TRUE(file.window->opened.empty());
        EXPECT_TRUE(file.window->printed.empty()); // not even a diagnostic line
    }
}

TEST(ScriptEditorPageObjects, DeclarationAtAPointMovesTheCaretThere)
{
    // Position 3 is in "shopping_cart_page", 22 in "checkout" (19 to 26) and 29 on the second
    // line, which starts at 28.
    LoadedEditor file("a_spec.rb", "shopping_cart_page.checkout\nlogin\n");
    file.window->Show();
    PumpEvents(10);
    ScriptEditor* editor = file.editor;
    const struct {
        int position; // -1: a point below the text
        bool found;
    } cases[] = {{3, true}, {22, true}, {29, true}, {-1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        // Puts the caret back to 0, which is none of the clicked positions, so a miss that leaves
        // it alone can be told from a hit.
        editor->GotoPos(0);
        wxMouseEvent click(wxEVT_LEFT_DOWN);
        // PointFromPosition gives the top left corner of a character; the small shift moves the
        // click inside it, so that it doesn't fall on the border with its neighbour. The miss is
        // taken 2 pixels above the bottom edge, far below the two lines of text.
        const wxPoint point = c.position >= 0 ? editor->PointFromPosition(c.position) + wxPoint(1, 2)
                                              : wxPoint(5, editor->GetClientSize().y - 2);
        click.m_x = point.x;
        click.m_y = point.y;
        EXPECT_EQ(editor->GoToDeclarationAtPoint(click), c.found);
        // On a hit the caret lands on the clicked character itself, not at the start of its word:
        // 22 stays 22 and doesn't become 19.
        EXPECT_EQ(editor->GetCurrentPos(), c.found ? c.position : 0);
    }
}
