// Snippets in editor tabs of the real main window: a prefix and Tab expand
// the shipped snippets, Tab walks their stops, the last stop opens its
// picker, Ctrl+J lists the framework's snippets.
#include "EditorAssistFixture.h"

#include "language/SnippetCache.h"
#include "models/Project.h"
#include "views/editor/InsertDialogs.h"

#include <wx/statusbr.h>

#include <algorithm>

namespace {

using testsupport::PumpEvents;

// Drives snippet expansion through editor tabs: each test opens a marked text, presses Tab or uses
// a popup, and compares the text rendered with the same marks. In these strings "|" is the caret
// and "[...]" the selection. A first Tab replaces the prefix with the snippet's body and selects
// its first stop, further Tabs move on, and the end stop leaves snippet mode. Snippets come from
// the editor's bundle or the project's framework, so most tests open a project before the file.
// Later tests check the pickers some end stops open and the popup that lists snippets.
class SnippetExpansion : public testsupport::EditorAssistTest {
protected:
    // The control's own Tab on the same text: what a Tab that is not the
    // editor's gives.
    std::string PlainTab(ScriptEditor* editor, const std::string& marked)
    {
        // Replaces the editor's whole text to find the answer, so the caller has to put its own
        // text back before it goes on.
        Put(editor, marked);
        editor->Tab();
        return Render(editor);
    }
};

// Two methods, one with arguments and one without: the picker test counts on exactly two helper
// functions.
const char kSeleniumHelper[] = "def sign_in(user, password)\nend\n\ndef sign_out\nend\n";

// The rows with "fe" show the whole walk: one Tab selects "id", the second "element_id", and the
// third puts the caret behind the closing bracket and ends snippet mode. The rows with "wait" show
// the rest of the line moving into the body, without the blanks at its end.
TEST_F(SnippetExpansion, TabTable)
{
    OpenNewProject("Selenium");
    // A snippet whose prefix is a single letter really exists here, so the row where "i" stays
    // unexpanded tests the rule and not a missing snippet.
    const Snippet oneLetter("i", "ignored", "one letter", "", "");
    // Its only stop is the end stop, so one Tab both expands it and leaves snippet mode. The open
    // "do" makes the result valid Ruby only where an "end" follows.
    const Snippet indentLast("blk", "browser.within do\n$0", "block", "", "indent_last_line");
    const struct {
        const char* name;
        const char* file;
        std::string marked;
        int tabs;
        std::string expected; // empty: what the control's own Tab gives
        bool snippetMode;
        const char* status = ""; // the status line holds this afterwards
    } cases[] = {
        {"two-letter prefix of the bundle", "spec/a_spec.rb", "describe \"x\" do\n  it|\nend\n", 1,
         "describe \"x\" do\n  it \"[does something]\" do\n    \n  end\nend\n", true},
        {"Tab over the selected default walks to the end stop", "spec/a_spec.rb", "describe \"x\" do\n  it|\nend\n", 2,
         "describe \"x\" do\n  it \"does something\" do\n    |\n  end\nend\n", false},
        {"framework snippet, stops 1, 2 and 0", "spec/a_spec.rb", "fe|", 1,
         "driver.find_element(:[id], \"element_id\")", true},
        {"second stop", "spec/a_spec.rb", "fe|", 2, "driver.find_element(:id, \"[element_id]\")", true},
        {"end stop", "spec/a_spec.rb", "fe|", 3, "driver.find_element(:id, \"element_id\")|", false},
        {"one letter never expands", "spec/a_spec.rb", "  i|", 1, "", false},
        {"prefix then digit", "spec/a_spec.rb", "  it2|", 1, "", false},
        {"Tab with a selection never expands", "spec/a_spec.rb", "  [it]", 1, "", false},
        {"mid-line, body without the line text", "spec/a_spec.rb", "    x = fe| # find\n", 1,
         "    x = driver.find_element(:[id], \"element_id\") # find\n", true},
        {"mid-line, the line text moves into the body, $ and ` kept", "spec/a_spec.rb",
         "    wait|$x == `y`  \nnext\n", 1,
         "    wait = Selenium::WebDriver::Wait.new(timeout: [10])\n    wait.until { $x == `y` }\nnext\n", true},
        {"the end stop after the moved line text", "spec/a_spec.rb", "    wait|$x == `y`  \nnext\n", 2,
         "    wait = Selenium::WebDriver::Wait.new(timeout: 10)\n    wait.until { $x == `y` }|\nnext\n", false},
        // The stops are found on a line of any length.
        {"the end stop after line text over 4,096 bytes", "spec/a_spec.rb",
         "    wait|" + std::string(5000, 'y') + "\n", 2,
         "    wait = Selenium::WebDriver::Wait.new(timeout: 10)\n    wait.until { " + std::string(5000, 'y') + " }|\n",
         false},
        // The body opens a block whose end already stands below.
        {"indent_last_line indents the body's last line", "spec/a_spec.rb", "blk|\nend\n", 1,
         "browser.within do\n|  \nend\n", false},
        // The same body where nothing closes it: Ruby refuses the result
        // of a file it accepted, so nothing changes.
        {"a body that breaks the file is refused", "spec/a_spec.rb", "blk|\n", 1, "blk|\n", false,
         "Snippet changed nothing: the result would not pass ruby -c"},
        {"page file: the Ruby bundle", "pages/cart_page.rb", "class CartPage\n  def|\nend\n", 1,
         "class CartPage\n  def [method_name]\n    \n  end\nend\n", true},
        {"Python test: the framework's Python snippets", "tests/cart_test.py", "fe|", 1,
         "driver.find_element(By.[ID], \"element_id\")", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptEditor* editor = Open(c.file, c.marked);
        ASSERT_NE(editor, nullptr);
        std::vector<Snippet> snippets = editor->GetSnippets();
        ASSERT_FALSE(snippets.empty());
        // Works on a copy of the editor's list: the two test snippets join the shipped ones, and
        // SetSnippets hands the result back.
        snippets.push_back(oneLetter);
        snippets.push_back(indentLast);
        editor->SetSnippets(snippets);
        // This has to come before the Put below, since PlainTab leaves its own text in the editor.
        const std::string expected = c.expected.empty() ? PlainTab(editor, c.marked) : c.expected;
        Put(editor, c.marked);
        // Without this, a message left by something earlier could pass for the one this row
        // expects.
        frame()->SetMainStatusText(wxString());
        for (int i = 0; i < c.tabs; ++i)
            PressTab(editor);
        EXPECT_EQ(Render(editor), expected);
        EXPECT_EQ(editor->IsInSnippetMode(), c.snippetMode);
        const wxString status = frame()->GetStatusBar()->GetStatusText(0);
        // Text always starts with an empty string, so rows that name no status check nothing here.
        EXPECT_TRUE(status.StartsWith(c.status)) << status;
        // The expansion is one undo step.
        if (c.snippetMode && c.tabs == 1) {
            // Checked after a single Tab that left a stop open. One Undo has to bring back the
            // prefix and any line text that moved into the body.
            editor->Undo();
            EXPECT_EQ(Text(editor), Unmarked(c.marked));
        }
        Close(editor);
    }
}

// The shipped "tryf" takes the rest of the line into its body, however long,
// and its stops work there: the saved file is Ruby.
TEST_F(SnippetExpansion, LineTextSnippetOnALongLine)
{
    OpenNewProject("Watir");
    // The same line once short and once over 4,096 bytes: the result must not depend on how long
    // the moved text is.
    for (size_t length : {size_t(20), size_t(5000)}) {
        SCOPED_TRACE(length);
        const std::string rest = "browser.text.include?('" + std::string(length, 'y') + "')";
        ScriptEditor* editor = Open("spec/long_spec.rb", "  tryf|" + rest + "\n");
        ASSERT_NE(editor, nullptr);
        PressTab(editor);
        // The first stop holds the default 10 and comes before the moved text; the end stop comes
        // after it. The second Tab therefore has to jump over all of it, 5,000 letters in the long
        // case.
        EXPECT_EQ(Render(editor), "  try_for([10]) { " + rest + " }\n");
        PressTab(editor);
        EXPECT_EQ(Render(editor), "  try_for(10) { " + rest + " }|\n");
        // Ruby reads the file from disk, so the text must be saved before the check.
        ASSERT_TRUE(editor->SaveFile());
        // Starts as a failure, so a run that never sets it cannot pass for success. Ruby's
        // messages are joined to the output and shown when the check fails.
        int rc = -1;
        const std::string check = testsupport::RunCommand("ruby -c '" + Path("spec/long_spec.rb") + "' 2>&1", &rc);
        EXPECT_EQ(rc, 0) << check;
        Close(editor);
    }
}

TEST_F(SnippetExpansion, TypedTextMovesTheLaterStops)
{
    OpenNewProject("Selenium");
    ScriptEditor* editor = Open("spec/a_spec.rb", "  fe|\n");
    PressTab(editor);
    // Typing over "id" adds ten characters, so the stops behind it must move by ten before the
    // next Tab selects "element_id".
    editor->ReplaceSelection("css_selector");
    PressTab(editor);
    EXPECT_EQ(Render(editor), "  driver.find_element(:css_selector, \"[element_id]\")\n");
    // The accented letter is one character but two bytes, and the editor's positions count bytes.
    // The ten bytes of "element_id" become five, not four, and a wrong count would put the end
    // stop beside the closing bracket's far side.
    editor->ReplaceSelection(FromUtf8("caf\xC3\xA9"));
    PressTab(editor);
    EXPECT_EQ(Render(editor), "  driver.find_element(:css_selector, \"caf\xC3\xA9\")|\n");
    EXPECT_FALSE(editor->IsInSnippetMode());
    // The stored snippet is untouched: the next expansion shows its defaults.
    editor->AddText("\n  fe");
    PressTab(editor);
    // Both defaults are back in the second copy, so typing changed the text and not the snippet.
    EXPECT_EQ(Text(editor), "  driver.find_element(:css_selector, \"caf\xC3\xA9\")\n  driver.find_element(:id, \"element_id\")\n");
}

// Snippet mode is on when the caret leaves for the line above, so Tab must not simply go to the
// next stop. It looks at the word before the new caret: "it" expands and starts its own stops,
// while "1" ends the mode without even inserting a tab.
TEST_F(SnippetExpansion, CaretMovedAboveTheSnippet)
{
    OpenNewProject("Selenium");
    const struct {
        const char* name;
        std::string above; // the line above the snippet
        std::string expected;
        bool snippetMode;
    } cases[] = {
        {"no word to expand: snippet mode ends, nothing changes", "x = 1",
         "x = 1|\ndriver.find_element(:id, \"element_id\")\n", false},
        {"a prefix there expands at once", "it",
         "it \"[does something]\" do\n  \nend\ndriver.find_element(:id, \"element_id\")\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptEditor* editor = Open("spec/a_spec.rb", c.above + "\nfe|\n");
        PressTab(editor);
        ASSERT_TRUE(editor->IsInSnippetMode());
        // The upper line is plain ASCII and starts at position 0, so its length is the position of
        // its end.
        editor->GotoPos(static_cast<int>(c.above.size()));
        PressTab(editor);
        EXPECT_EQ(Render(editor), c.expected);
        EXPECT_EQ(editor->IsInSnippetMode(), c.snippetMode);
        Close(editor);
    }
}

// These snippets have nothing but an end stop, so one Tab removes the prefix, leaves snippet mode
// and may open a picker. A picker stays closed when there is no project or when it would have
// nothing to list.
TEST_F(SnippetExpansion, PickerCommandsOfTheLastStop)
{
    // Compared as whole lists, so the order counts too, and the base class both pages name must
    // not appear.
    const std::vector<wxString> pageClasses{"CartPage", "LoginPage"};
    const struct {
        const char* name;
        const char* framework;  // null: no project
        const char* helperFile; // test_helper.rb
        const char* prefix;
        std::string expected;
        ScriptEditor::PopupKind kind;
        bool opens;
        bool appendVariable;
    } cases[] = {
        {"no project: no picker", nullptr, "", "pnew", "  |\n", ScriptEditor::PopupKind::PageClass, false, false},
        {"page object with its variable", "Selenium", kSeleniumHelper, "pnew", "  |\n",
         ScriptEditor::PopupKind::PageClass, true, true},
        {"expected page", "Watir", kSeleniumHelper, "pexp", "  expect_page(|)\n", ScriptEditor::PopupKind::PageClass,
         true, false},
        {"helper functions", "Selenium", kSeleniumHelper, "hlp", "  |\n", ScriptEditor::PopupKind::HelperMethod, true,
         false},
        {"no helper functions: no picker", "Selenium", "# nothing yet\n", "hlp", "  |\n",
         ScriptEditor::PopupKind::HelperMethod, false, false},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder of its own for each row keeps the pages and helpers of one project out of the
        // next.
        UseProjectFolder("row" + std::to_string(row++));
        if (c.framework)
            OpenNewProject(c.framework, {{"pages/cart_page.rb", "class CartPage < AbstractPage\nend\n"},
                                         {"pages/login_page.rb", "class LoginPage < AbstractPage\nend\n"},
                                         {"test_helper.rb", c.helperFile}});
        ScriptEditor* editor = Open("spec/a_spec.rb", std::string("  ") + c.prefix + "|\n");
        ASSERT_NE(editor, nullptr);
        // Without a project the framework's snippets are loaded by hand. The prefix then expands
        // as in the other rows, and the missing project is what keeps the picker closed.
        if (!c.framework)
            editor->SetSnippets(LoadSnippets("SeleniumWebDriver", "Ruby"));
        PressTab(editor);
        EXPECT_FALSE(editor->IsInSnippetMode());
        EXPECT_EQ(Render(editor), c.expected);
        BaseAutoCompleteDialog* popup = editor->GetPopup(c.kind);
        // No popup at all and a popup that exists but is hidden both count as not opened.
        EXPECT_EQ(popup != nullptr && popup->IsShown(), c.opens);
        if (c.opens && popup) {
            // The picker must start where the end stop left the caret. For "pexp" that is between
            // the brackets of "expect_page()".
            EXPECT_EQ(popup->GetStartPosition(), editor->GetCurrentPos());
            // The dialog's type tells the two kinds of picker apart; whether a variable is
            // appended can be asked of the page picker alone.
            if (auto* picker = dynamic_cast<InsertPageClassDialog*>(popup)) {
                EXPECT_EQ(Rows(popup), pageClasses);
                EXPECT_EQ(picker->GetAppendVariable(), c.appendVariable);
            } else {
                std::vector<wxString> helpers;
                for (const AutoCompleteItem& item : frame()->GetProject()->helperFunctions)
                    helpers.push_back(FromUtf8(item.callText));
                // Two matches the methods in kSeleniumHelper. Without this count, an empty project
                // list and an empty picker would agree with each other.
                EXPECT_EQ(helpers.size(), 2u);
                EXPECT_EQ(Rows(popup), helpers);
            }
        }
        Close(editor);
    }
}

TEST_F(SnippetExpansion, SnippetPopupListsTheFrameworkSnippets)
{
    OpenNewProject("Watir");
    ScriptEditor* editor = Open("spec/a_spec.rb", "describe \"x\" do\n  |\nend\n");
    const std::vector<Snippet>& framework = editor->GetSnippets();
    ASSERT_FALSE(framework.empty());
    editor->ShowSnippetPopup();
    BaseAutoCompleteDialog* popup = editor->GetPopup(ScriptEditor::PopupKind::Snippet);
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->IsShown());
    const std::vector<wxString> rows = Rows(popup);
    // Stops here on a different count, because the loop below uses one index for both lists.
    ASSERT_EQ(rows.size(), framework.size());
    EXPECT_NE(std::find(rows.begin(), rows.end(), wxString("gt    - Open a URL")), rows.end());
    // The rows keep the order of the editor's list, each starting with its snippet's prefix.
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_TRUE(rows[i].StartsWith(framework[i].GetPrefix())) << rows[i];
    for (const wxString& row : rows)
        EXPECT_FALSE(row.StartsWith("desc")) << "a bundle snippet is listed: " << row;

    // Choosing "tf" puts its prefix at the caret, expands it and selects its
    // first stop.
    const auto found = std::find(rows.begin(), rows.end(), wxString("tf    - Type into a text field"));
    ASSERT_NE(found, rows.end());
    // The list selects by index, so the place found in the rows becomes a number first. This works
    // because the rows stand in the list's own order.
    const int tf = static_cast<int>(found - rows.begin());
    popup->GetList()->SetSelection(tf);
    wxKeyEvent enter(wxEVT_KEY_DOWN);
    enter.m_keyCode = WXK_RETURN;
    // The key goes straight to the popup instead of through the window system, so the test does
    // not depend on keyboard focus. A result of false is expected for Enter here.
    EXPECT_FALSE(popup->HandleKey(enter, ""));
    // The text is read only after pending rewrites are done, since the expansion may not be in
    // place when HandleKey returns.
    testsupport::WaitForRewrites();
    EXPECT_EQ(Render(editor),
              "describe \"x\" do\n  browser.text_field([name]: \"field_name\").set(\"text\")\nend\n");
    EXPECT_TRUE(editor->IsInSnippetMode());
    EXPECT_FALSE(popup->IsShown());
    Close(editor);
}

TEST_F(SnippetExpansion, SnippetPopupPrefixHoldingADash)
{
    OpenNewProject("Watir");
    ScriptEditor* editor = Open("spec/a_spec.rb", "  |\n");
    // The dashed snippet goes in front of the shipped ones, so it is the first row and the one
    // Enter takes without any selection being set.
    std::vector<Snippet> snippets{Snippet("gt-x", "never", "dashed", "", "")};
    for (const Snippet& s : editor->GetSnippets())
        snippets.push_back(s);
    editor->SetSnippets(snippets);
    editor->ShowSnippetPopup();
    BaseAutoCompleteDialog* popup = editor->GetPopup(ScriptEditor::PopupKind::Snippet);
    ASSERT_NE(popup, nullptr);
    // The prefix is filled up to six characters before the dash: "gt-x" gets two blanks here,
    // where "gt" gets four in the test above.
    EXPECT_EQ(Rows(popup)[0], "gt-x  - dashed");
    wxKeyEvent enter(wxEVT_KEY_DOWN);
    enter.m_keyCode = WXK_RETURN;
    popup->HandleKey(enter, "");
    testsupport::WaitForRewrites();
    // The part before the "-" is the prefix that expands.
    EXPECT_EQ(Render(editor), "  browser.goto([site_url])\n");
    Close(editor);
}

// Here the popup must not even be created, which is stricter than the picker test, where a hidden
// one passes too. The bundle is taken away by hand, and no project is opened that could supply
// snippets.
TEST_F(SnippetExpansion, NoBundleNoSnippetPopup)
{
    ScriptEditor* editor = Open("notes", "plain|");
    ASSERT_NE(editor, nullptr);
    editor->SetBundle(nullptr);
    editor->ShowSnippetPopup();
    EXPECT_EQ(editor->GetPopup(ScriptEditor::PopupKind::Snippet), nullptr);
    Close(editor);
}

} // namespace
