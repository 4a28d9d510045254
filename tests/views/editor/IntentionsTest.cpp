// Intentions in editor tabs of the real main window: which caret lines
// offer what, and what choosing an offer writes.
#include "EditorAssistFixture.h"

#include "helpers/process/TimedCommand.h"
#include "models/Project.h"
#include "views/editor/IntentionDialog.h"

#include <wx/filename.h>

namespace {

using testsupport::PumpEvents;
using testsupport::WaitForRewrites;

// Drives the editor's intention pop-up from a marked test text to the written files. A test opens
// a project, opens a spec whose text marks the caret with | or a selection with brackets, and
// calls DetectIntentions. Popup then fetches what the editor shows, and Choose presses Enter on
// its first row. What is offered depends on the project and its pageClasses index, so the project
// has to be in place before the spec is examined. Choosing changes tabs and files on disk, and
// both sides are compared afterwards.
const char kCartPage[] = "class CartPage < AbstractPage\n\n  def open\n  end\nend\n";
const char kLoginPage[] = "class LoginPage < AbstractPage\n\n  def open\n  end\nend\n";

class Intentions : public testsupport::EditorAssistTest {
protected:
    // The cast gives null both when the editor has no intention pop-up and when the one it has is
    // of another type. Tests that expect no pop-up therefore ask GetPopup itself.
    IntentionDialog* Popup(ScriptEditor* editor)
    {
        return dynamic_cast<IntentionDialog*>(editor->GetPopup(ScriptEditor::PopupKind::Intention));
    }

    // Enter on the first row, as the editor hands it to its pop-up.
    static void Choose(IntentionDialog* popup)
    {
        popup->GetList()->SetSelection(0);
        // The event is built by hand and given straight to the pop-up, so neither keyboard focus
        // nor the window system plays a part.
        wxKeyEvent enter(wxEVT_KEY_DOWN);
        enter.m_keyCode = WXK_RETURN;
        // False is the expected answer to Enter whether or not the offer can be applied: the tests
        // of offers that cannot be written come through here too.
        EXPECT_FALSE(popup->HandleKey(enter, ""));
        PumpEvents(10);
        // The inserted code lands once the rewrite check has read it.
        WaitForRewrites();
    }

    // `ruby -c` on a written file.
    void ExpectValidRuby(const std::string& name)
    {
        // The -c switch only parses, so the page's superclass need not be loadable here. A machine
        // without ruby fails the check instead of skipping it. As the ASSERT sits in a helper, it
        // leaves only the helper and the calling test goes on.
        const TimedCommandResult run = RunTimedCommand({"ruby", "-c", FromUtf8(Path(name))}, wxExecuteEnv(), 30000);
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.exitCode, 0) << name << ": " << run.errors;
    }
};

// Two offers are told apart: expect_page leads to one only while its class is missing from the
// index, a page call such as cart_page.checkout to one naming the class CartPage. The last row is
// the call from the row without arguments, moved behind 4090 blanks: the line is then 4108
// characters long and nothing is offered.
TEST_F(Intentions, OffersTable)
{
    OpenNewProject("Selenium", {{"pages/cart_page.rb", kCartPage}});
    // The loop copies this entry and puts it back after each row, so it has to be real before the
    // first one.
    ASSERT_EQ(frame()->GetProject()->pageClasses.count("CartPage"), 1u);
    const struct {
        const char* name;
        const char* file;
        std::string marked;
        bool forgetCartPage; // the project's index without CartPage
        // Empty means that no pop-up exists at all, not one with an empty list.
        std::vector<wxString> rows;
    } cases[] = {
        {"expect_page of a class the project has", "spec/cart_spec.rb", "    expect_page Cart|Page\n", false, {}},
        {"expect_page of a class it has not", "spec/cart_spec.rb", "    expect_page Cart|Page\n", true,
         {"Create page class 'CartPage'"}},
        {"a page method with arguments", "spec/cart_spec.rb", "    cart_page.check|out(1, 2)\n", false,
         {"Create function 'checkout' in page class 'CartPage'"}},
        {"a page method without arguments", "spec/cart_spec.rb", "    cart_page.check|out\n", false,
         {"Create function 'checkout' in page class 'CartPage'"}},
        {"arguments without parentheses", "spec/cart_spec.rb", "    cart_page.check|out 1\n", false, {}},
        {"in a page file", "pages/checkout_page.rb", "    cart_page.check|out\n", false,
         {"Create function 'checkout' in page class 'CartPage'"}},
        {"Python test file", "tests/cart_test.py", "    cart_page.check|out(1, 2)\n", false, {}},
        {"JavaScript test file", "test/cart_test.js", "    cart_page.check|out(1, 2)\n", false, {}},
        {"caret line over the regex cap", "spec/cart_spec.rb",
         std::string(4090, ' ') + "cart_page.check|out\n", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Project* project = frame()->GetProject();
        // Copied before the erase below, because the end of the loop body restores the index from
        // it.
        const SourceLocation cart = project->pageClasses["CartPage"];
        if (c.forgetCartPage)
            project->pageClasses.erase("CartPage");
        // Counted after the erase, so the row without CartPage is held to the reduced number. A
        // lookup that inserted an empty entry for an unknown class would show up as a difference.
        const size_t classes = project->pageClasses.size();
        ScriptEditor* editor = Open(c.file, c.marked);
        ASSERT_NE(editor, nullptr);
        editor->DetectIntentions();
        IntentionDialog* popup = Popup(editor);
        EXPECT_EQ(project->pageClasses.size(), classes); // looking up adds nothing
        if (c.rows.empty()) {
            EXPECT_EQ(editor->GetPopup(ScriptEditor::PopupKind::Intention), nullptr);
        } else {
            ASSERT_NE(popup, nullptr);
            EXPECT_TRUE(popup->IsShown());
            EXPECT_EQ(Rows(popup), c.rows);
            EXPECT_EQ(popup->GetList()->GetIcon(0), "light-bulb.png");
            EXPECT_EQ(popup->GetSize(), wxSize(IntentionDialog::kWidth, IntentionDialog::kHeight));
            EXPECT_EQ(popup->GetStartPosition(), editor->GetCurrentPos());
        }
        // Later rows need CartPage again. Where nothing was erased this writes the same value
        // back.
        project->pageClasses["CartPage"] = cart;
        Close(editor);
    }
}

// With a Selenium project open, the same line gets an offer in CreatePageClassTable, so the
// missing project is what makes the difference here.
TEST_F(Intentions, NothingWithoutAProject)
{
    ScriptEditor* editor = Open("spec/cart_spec.rb", "    expect_page Login|Page\n");
    ASSERT_NE(editor, nullptr);
    editor->DetectIntentions();
    EXPECT_EQ(editor->GetPopup(ScriptEditor::PopupKind::Intention), nullptr);
    Close(editor);
}

// Choosing this offer writes in two places: the page file gets the rendered template and is opened
// in a tab, and the spec gets an assignment. The names follow from the class: LoginPage gives the
// variable login_page and the file pages/login_page.rb.
TEST_F(Intentions, CreatePageClassTable)
{
    const struct {
        const char* name;
        // Decides the constructor argument: driver for Selenium, browser for Watir.
        const char* framework;
        const char* existing; // pages/login_page.rb before, or null
        // In the row with brackets the whole selection goes, the line x = 1 included, yet the new
        // line has the four blanks of the expect_page line although the selection starts at column
        // 0.
        std::string marked;
        std::string expected;
    } cases[] = {
        {"Selenium: the caret line", "Selenium", nullptr, "  it 'x' do\n    expect_page Login|Page\n  end\n",
         "  it 'x' do\n    login_page = LoginPage.new(driver)\n  end\n"},
        {"Watir: browser", "Watir", nullptr, "    expect_page Login|Page\n", "    login_page = LoginPage.new(browser)\n"},
        {"a selection is replaced instead", "Selenium", nullptr, "[x = 1\n    expect_page LoginPage]\nnext\n",
         "    login_page = LoginPage.new(driver)\nnext\n"},
        {"an existing page file stays as it is", "Selenium", "# drafts of the login page\n",
         "    expect_page Login|Page\n", "    login_page = LoginPage.new(driver)\n"},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder of its own for each row, row0, row1 and so on. In a shared one, the page
        // written by the first row would already be there for the next.
        UseProjectFolder("row" + std::to_string(row++));
        if (c.existing)
            OpenNewProject(c.framework, {{"pages/login_page.rb", c.existing}});
        else
            OpenNewProject(c.framework);
        ScriptEditor* editor = Open("spec/login_spec.rb", c.marked);
        ASSERT_NE(editor, nullptr);
        editor->DetectIntentions();
        IntentionDialog* popup = Popup(editor);
        ASSERT_NE(popup, nullptr);
        // Compared as a complete list, since Choose takes whatever stands first.
        ASSERT_EQ(Rows(popup), std::vector<wxString>{"Create page class 'LoginPage'"});
        Choose(popup);
        EXPECT_FALSE(popup->IsShown());
        EXPECT_EQ(Text(editor), c.expected);

        const wxString pagePath = FromUtf8(Path("pages/login_page.rb"));
        ASSERT_TRUE(frame()->IsFileOpen(pagePath));
        if (c.existing) {
            // The existing file holds only a Ruby comment and no class, so the offer still
            // appears. Choosing it opens the file without writing the template over it.
            EXPECT_EQ(ReadFile("pages/login_page.rb"), c.existing);
        } else {
            const std::string page = ReadFile("pages/login_page.rb");
            EXPECT_NE(page.find("class LoginPage"), std::string::npos) << page;
            // Both sides lose their trailing white space, so a difference in final line ends does
            // not count.
            EXPECT_EQ(FromUtf8(page).Trim(true), frame()->GetProject()->RenderPageTemplate("LoginPage").Trim(true));
            ExpectValidRuby("pages/login_page.rb");
        }
        EXPECT_TRUE(m_boxes.boxes().empty());
        Close(dynamic_cast<ScriptEditor*>(frame()->FindEditorByFilePath(pagePath)));
        Close(editor);
    }
}

// The rows share one page file, which grows by a stub each time. Argument values become defaults.
// A single argument is named after the method without its first word, so enter_user_name("bob")
// gives user_name="bob"; two arguments are called arg1 and arg2.
TEST_F(Intentions, CreatePageFunctionTable)
{
    OpenNewProject("Selenium", {{"pages/login_page.rb", kLoginPage}});
    const struct {
        const char* name;
        std::string call;
        bool pageOpen; // the page file open in a tab
        const char* stub;
    } cases[] = {
        {"one argument named after the field", "login_page.enter_user_name(\"bob\")", false,
         "  def enter_user_name(user_name=\"bob\")\n    # to be implemented\n  end\n"},
        {"two arguments", "login_page.sign_in(\"bob\", \"secret\")", false,
         "  def sign_in(arg1=\"bob\", arg2=\"secret\")\n    # to be implemented\n  end\n"},
        {"no arguments", "login_page.sign_out", false, "  def sign_out\n    # to be implemented\n  end\n"},
        {"the page open in a tab gets it and is saved", "login_page.choose_plan(:gold)", true,
         "  def choose_plan(plan=:gold)\n    # to be implemented\n  end\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Read again for each row, because the row before has already added its stub.
        const std::string before = ReadFile("pages/login_page.rb");
        ScriptEditor* page = c.pageOpen ? frame()->OpenFileInEditor(FromUtf8(Path("pages/login_page.rb"))) : nullptr;
        const std::string line = "    " + c.call + "\n";
        // Splitting after 10 characters, four blanks and "login_", puts the caret inside
        // login_page. OffersTable has it in the method name, so both parts of the call are
        // covered.
        ScriptEditor* editor = Open("spec/login_spec.rb", "  it 'x' do\n" + line.substr(0, 10) + "|" +
                                                              line.substr(10) + "  end\n");
        ASSERT_NE(editor, nullptr);
        editor->DetectIntentions();
        IntentionDialog* popup = Popup(editor);
        ASSERT_NE(popup, nullptr);
        Choose(popup);
        EXPECT_FALSE(popup->IsShown());

        const std::string after = ReadFile("pages/login_page.rb");
        EXPECT_NE(after.find(c.stub), std::string::npos) << after;
        // The method that was there before must survive intact next to the stub.
        EXPECT_NE(after.find("  def open\n  end\n"), std::string::npos) << after;
        EXPECT_GT(after.size(), before.size());
        ExpectValidRuby("pages/login_page.rb");
        // The test line itself is not changed.
        EXPECT_EQ(Text(editor), "  it 'x' do\n" + line + "  end\n");
        if (page) {
            EXPECT_FALSE(page->GetModify());
            // An unmodified tab is not enough: its text must also equal the file, or a later save
            // from the tab would undo the stub.
            EXPECT_EQ(Text(page), after);
            Close(page);
        }
        Close(editor);
    }
    EXPECT_TRUE(m_boxes.boxes().empty());
}

// The offer comes from the caret line, and only choosing it shows that there is nowhere to write.
// In that case the pop-up stays open, and neither the spec nor the Python file changes.
TEST_F(Intentions, PageFunctionThatCannotBeWritten)
{
    OpenNewProject("Selenium", {{"pages/search_page.py", "class SearchPage:\n    pass\n"}});
    // A Python page class in the index of a Ruby project.
    frame()->GetProject()->pageClasses["SearchPage"] = SourceLocation(FromUtf8(Path("pages/search_page.py")), 1);
    const struct {
        const char* name;
        const char* line;
    } cases[] = {
        {"a Python page file is never given a Ruby stub", "    search_page.fi|nd(1)\n"},
        {"a class without a file", "    other_page.g|o\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptEditor* editor = Open("spec/search_spec.rb", c.line);
        editor->DetectIntentions();
        IntentionDialog* popup = Popup(editor);
        ASSERT_NE(popup, nullptr);
        Choose(popup);
        EXPECT_TRUE(popup->IsShown()); // the offer could not be applied
        // Checked for the second row as well, where the call does not concern SearchPage.
        EXPECT_EQ(ReadFile("pages/search_page.py"), "class SearchPage:\n    pass\n");
        EXPECT_EQ(Text(editor), Unmarked(c.line));
        Close(editor);
    }
}

} // namespace

namespace {

// The order matters: the page is opened while its folder exists, and the folder goes before the
// offer is chosen. The stub then reaches the tab, and only the save fails.
TEST_F(Intentions, AFailedSaveOfTheStubWarnsAndKeepsTheTabModified)
{
    OpenNewProject("Selenium", {{"gone/login_page.rb", kLoginPage}});
    ScriptEditor* page = frame()->OpenFileInEditor(FromUtf8(Path("gone/login_page.rb")));
    ASSERT_NE(page, nullptr);
    // Entered by hand, so the test does not depend on a class outside pages/ being indexed.
    frame()->GetProject()->pageClasses["LoginPage"] = SourceLocation(FromUtf8(Path("gone/login_page.rb")), 1);
    // The folder disappears behind the tab's back: the save cannot write.
    ASSERT_TRUE(wxFileName::Rmdir(FromUtf8(Path("gone")), wxPATH_RMDIR_RECURSIVE));
    ScriptEditor* editor = Open("spec/login_spec.rb", "    login_page.sign_o|ut\n");
    editor->DetectIntentions();
    IntentionDialog* popup = Popup(editor);
    ASSERT_NE(popup, nullptr);
    Choose(popup);
    EXPECT_NE(Text(page).find("  def sign_out\n    # to be implemented\n  end\n"), std::string::npos) << Text(page);
    // The modified mark is what tells the user that the stub exists only in the tab.
    EXPECT_TRUE(page->GetModify());
    // Asserted, because the next line reads the first box.
    ASSERT_EQ(m_boxes.boxes().size(), 1u);
    EXPECT_NE(m_boxes.boxes()[0].message.find("login_page.rb"), wxString::npos) << m_boxes.boxes()[0].message;
    Close(page);
    Close(editor);
}

} // namespace
