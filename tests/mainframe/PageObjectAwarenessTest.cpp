// Go to Declaration, the "." member check, Show Autocomplete and Introduce
// Page Object on real editor tabs of the real main window, over projects
// made by CreateNewProject with page classes, a page module, a model,
// helper functions and step definitions.
#include "MainFrame.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "support/FileFixtures.h"
#include "support/MainWindowFixture.h"
#include "support/StderrCapture.h"
#include "views/editor/BaseAutoCompleteDialog.h"
#include "views/controls/ImageListBox.h"
#include "views/editor/InsertDialogs.h"
#include "views/editor/ScriptEditor.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <optional>

namespace {

using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;
using testsupport::TempDir;

// Where Go to Declaration took the user: the file (relative to the project
// folder), the 1-based caret line and the word under the caret.
struct Landing {
    // Where() strips the project folder only when the path starts with it; a tab from elsewhere
    // keeps its full path and so matches no relative expectation.
    std::string file;
    int line = 0;
    // Filled only when the caret stands on the first character of a word, so comparing it also
    // checks the column of the landing, not just its line.
    std::string word;
    bool operator==(const Landing& o) const { return file == o.file && line == o.line && word == o.word; }
};

// Lets a failed EXPECT_EQ print a landing in readable form, for example pages/cart_actions.rb:2
// 'checkout'.
std::ostream& operator<<(std::ostream& out, const Landing& l)
{
    return out << l.file << ":" << l.line << " '" << l.word << "'";
}

// A null popup gives an empty list, because the loop condition tests the pointer before it asks
// for the list control.
std::vector<std::string> Rows(BaseAutoCompleteDialog* popup)
{
    std::vector<std::string> rows;
    for (size_t i = 0; popup && i < popup->GetList()->GetCount(); ++i)
        rows.push_back(ToUtf8(popup->GetList()->GetString(i)));
    return rows;
}

std::string Text(ScriptEditor* editor)
{
    // The length is passed on explicitly, so a zero byte in the editor would not cut the copy
    // short.
    const wxCharBuffer text = editor->GetTextRaw();
    return std::string(text.data(), text.length());
}

// A project made by CreateNewProject plus the files of `extra`, open in the
// real main window.
class ProjectWindow {
public:
    // The order matters: the template project is created first, the extra files are written into
    // it, the excluded folders are saved, and only then is the project opened, so that indexing
    // finds everything in place. The checks are EXPECT because ASSERT cannot be used in a
    // constructor; a failed set-up is therefore reported but does not stop the test, which is why
    // tests check project() for null themselves.
    ProjectWindow(const char* test, const char* syntax, const std::vector<std::pair<std::string, std::string>>& extra,
                  const wxString& excludeDirs = wxString())
    {
        testsupport::MakeDirs(m_dir.file("shop"));
        const wxString tpr = m_dir.wfile("shop/shop.tpr");
        wxString error;
        EXPECT_TRUE(CreateNewProject("Shop", tpr, test, syntax, "http://localhost", 0, false, false, &error))
            << ToUtf8(error);
        for (const auto& file : extra)
            testsupport::WriteFixture(m_dir, "shop/" + file.first, file.second);
        // A separate Project object loads the file just created, changes the one setting and saves
        // it. This has to happen before OpenProject(), which gets nothing but the path.
        if (!excludeDirs.empty()) {
            Project settings(tpr);
            settings.excludeDirsText = excludeDirs;
            EXPECT_TRUE(settings.Save());
        }
        frame()->OpenProject(tpr);
        EXPECT_NE(frame()->GetProject(), nullptr);
        // The tests read pageClasses, helperFunctions and the other indexes directly, so
        // construction ends only once the caching thread is gone or the wait gives up.
        PumpEventsUntil([&] { return !frame()->GetCachingThread(); });
    }

    MainFrame* frame() const { return m_window.frame(); }
    Project* project() const { return frame()->GetProject(); }
    // Ends with a slash, so cutting this many characters from a path inside the project leaves a
    // relative path with no leading slash.
    std::string Root() const { return m_dir.file("shop") + "/"; }

    // A new editor tab of the project's file holding `textWithCaret`,
    // caret at its "|".
    ScriptEditor* Open(const std::string& file, const std::string& textWithCaret)
    {
        // Only the first "|" is a mark and it is removed before the text is written.
        // "Shopping|CartPage" becomes "ShoppingCartPage" with the caret at 8. The offset counts
        // bytes of the UTF-8 text, which is also how the editor counts positions.
        std::string text = textWithCaret;
        const size_t caret = text.find('|');
        if (caret != std::string::npos)
            text.erase(caret, 1);
        // The text goes to disk and is opened through the frame, so the tab has a real path in the
        // project. The file name matters to the cases: the same word gives a landing from a .rb
        // file and none from notes.txt.
        ScriptEditor* editor = frame()->OpenFileInEditor(testsupport::WriteFixture(m_dir, "shop/" + file, text));
        EXPECT_NE(editor, nullptr);
        // Without a mark the caret goes to the end of the text, which the member check test relies
        // on.
        if (editor)
            editor->GotoPos(caret == std::string::npos ? editor->GetLength() : static_cast<int>(caret));
        PumpEvents(10);
        return editor;
    }

    // Where the selected editor is now, or nothing when that is `source`.
    std::optional<Landing> Where(ScriptEditor* source) const
    {
        // No tab at all and the source tab still in front give the same empty result. A caller
        // that must know whether a tab was opened behind the source has to count the pages as
        // well.
        ScriptEditor* editor = frame()->GetCurrentEditor();
        if (!editor || editor == source)
            return std::nullopt;
        std::string path = ToUtf8(editor->GetFilePath());
        if (path.rfind(Root(), 0) == 0)
            path.erase(0, Root().size());
        // The word that begins at the caret; empty when the caret is
        // elsewhere (inside a word, after it).
        const int caret = editor->GetCurrentPos();
        const wxString word = editor->WordStartPosition(caret, true) == caret
                                  ? editor->GetTextRange(caret, editor->WordEndPosition(caret, true))
                                  : wxString();
        // The editor counts lines from 0, while Landing counts from 1.
        return Landing{path, editor->GetCurrentLine() + 1, ToUtf8(word)};
    }

    // Returns void because ASSERT needs it. A failure in here ends only this method; the calling
    // test goes on.
    void CloseAll()
    {
        wxAuiNotebook* book = frame()->GetEditorNotebook();
        // Page 0 is taken each time because the remaining pages move down after a close. The loop
        // ends only if every round removes a page, so a refused close must leave the method
        // instead of repeating for ever.
        while (book->GetPageCount() > 0) {
            auto* editor = dynamic_cast<ScriptEditor*>(book->GetPage(0));
            ASSERT_NE(editor, nullptr);
            // Marks the text as unmodified, so that closing has no changes to ask about.
            editor->SetSavePoint();
            ASSERT_TRUE(frame()->CloseEditor(editor));
        }
        PumpEvents(10);
    }

    // Adds the environment to the project, refills the choice from it and selects the new entry.
    void SelectEnvironment(const ProjectEnvironment& env)
    {
        project()->environments.push_back(env);
        frame()->LoadEnvironments(project());
        // The position in the choice is taken to be the position in the project's list, so the
        // entry just added is at size() - 1. SetSelection() sends no event, so nothing that waits
        // for a choice event runs here.
        frame()->GetEnvironmentChoice()->SetSelection(static_cast<int>(project()->environments.size()) - 1);
    }

private:
    // Members are destroyed in reverse order: the main window goes first, and the folder outlives
    // the tabs that show its files. Swapping the two declarations would turn that round.
    TempDir m_dir;
    testsupport::MainWindowFixture m_window;
};

const std::vector<std::pair<std::string, std::string>> kShopFiles = {
    {"pages/shopping_cart_page.rb", "class ShoppingCartPage < AbstractPage\n"
                                    "  include CartActions\n"
                                    "\n"
                                    "  def remove_item(name)\n"
                                    "  end\n"
                                    "\n"
                                    "  def add_coupon(code)\n"
                                    "  end\n"
                                    "end\n"},
    {"pages/cart_actions.rb", "module CartActions\n"
                              "  def checkout\n"
                              "  end\n"
                              "end\n"},
    {"pages/login_page.rb", "class LoginPage < AbstractPage\nend\n"},
    {"models/order.rb", "class Order\n"
                        "  attr_accessor :number\n"
                        "  attr_accessor :total\n"
                        "end\n"},
    {"lib/login_helper.rb", "def login(user)\nend\n\ndef logout\nend\n"},
    {"lib/shop_helper.rb", "# shop helpers\n\ndef login(user)\nend\n\ndef reset_db\nend\n"},
    {"pages_v2/shopping_cart_page.rb", "# second version\nclass ShoppingCartPage < AbstractPage\nend\n"},
    {"pages_v2/sub/basket_page.rb", "class BasketPage < AbstractPage\nend\n"},
    {"features/step_definitions/cart_steps.rb", "Given(/^I have (\\d+) items$/) do |n|\nend\n"},
};

// The pages_v2 folder belongs to one environment only: the project's own
// indexes never see it.
class ShopProject : public ::testing::Test {
protected:
    ShopProject() : m_shop("Selenium", "RSpec", kShopFiles, "pages_v2") {}
    // Each TEST_F gets a new fixture object, hence a new folder, window and project, so a test may
    // add environments or index entries without disturbing the next one.
    ProjectWindow m_shop;
};

} // namespace

// Every row opens a source tab, runs the command there and compares the tab then in front with the
// expected landing. Rows without a landing also require that no tab was added.
TEST_F(ShopProject, GoToDeclarationOpensWhatTheCaretNames)
{
    Project* project = m_shop.project();
    ASSERT_NE(project, nullptr);
    // The sizes are kept to compare at the end: looking up a missing name with operator[] on a map
    // would add an entry, and rows such as "fly" or "order" would then leave the indexes changed.
    const size_t pageClasses = project->pageClasses.size();
    const size_t modelClasses = project->modelClasses.size();
    ASSERT_EQ(project->pageClasses.count("ShoppingCartPage"), 1u);
    const std::optional<Landing> nothing;
    const struct {
        const char* name;
        const char* file;
        const char* text; // "|" is the caret
        std::optional<Landing> expected;
        const char* printed; // a line the command writes, or null
    } cases[] = {
        {"class name", "spec/a_spec.rb", "page = Shopping|CartPage.new(driver)\n",
         Landing{"pages/shopping_cart_page.rb", 1, "ShoppingCartPage"}, nullptr},
        {"page method", "spec/a_spec.rb", "shopping_cart_page.remove_i|tem('pen')\n",
         Landing{"pages/shopping_cart_page.rb", 4, "remove_item"}, "|shopping_cart_page|. => remove_item"},
        {"module method", "spec/a_spec.rb", "shopping_cart_page.check|out\n",
         Landing{"pages/cart_actions.rb", 2, "checkout"}, "Page Modules: 1"},
        {"undefined method", "spec/a_spec.rb", "shopping_cart_page.fl|y\n", nothing, "Page Modules: 1"},
        {"model class", "spec/a_spec.rb", "x = Or|der.new\n", Landing{"models/order.rb", 1, "Order"}, nullptr},
        {"lower-case name of a model", "spec/a_spec.rb", "puts or|der\n", nothing, nullptr},
        {"keyword", "spec/a_spec.rb", "de|f shopping\nend\n", nothing, "Go to Declaration, style: 5"},
        {"string", "spec/a_spec.rb", "puts 'Shopping|CartPage'\n", nothing, "Go to Declaration, style: "},
        {"comment", "spec/a_spec.rb", "# Shopping|CartPage\n", nothing, "Go to Declaration, style: "},
        // A word at position 1 has no previous character: never the method
        // path, so the helper of that name opens.
        {"after a dot at position 0", "spec/a_spec.rb", ".log|out\n", Landing{"lib/login_helper.rb", 4, "logout"},
         "Go to Declaration, style: 11"},
        {"word at position 0", "spec/a_spec.rb", "log|out\n", Landing{"lib/login_helper.rb", 4, "logout"}, nullptr},
        {"feature step", "features/cart.feature", "Feature: Cart\n\n  Scenario: Buy\n    Given I have 3 it|ems\n",
         // Opening steps past the keyword: the caret is at "(" after it.
         Landing{"features/step_definitions/cart_steps.rb", 1, ""}, nullptr},
        {"feature line without a step", "features/cart.feature", "Feature: Ca|rt\n", nothing, nullptr},
        {"another kind of file", "notes.txt", "Shopping|CartPage\n", nothing, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptEditor* source = m_shop.Open(c.file, c.text);
        ASSERT_NE(source, nullptr);
        // Counted after the source tab is open. Where() sees only the tab in front, so this count
        // is what reveals a tab opened behind it.
        const size_t tabs = m_shop.frame()->GetEditorNotebook()->GetPageCount();
        // Capturing begins after Open(), so text printed while the tab was being opened cannot
        // satisfy the check for the command's own line.
        testsupport::StdoutCapture out;
        source->GoToDeclaration();
        PumpEvents(10);
        EXPECT_EQ(m_shop.Where(source), c.expected);
        if (!c.expected) {
            EXPECT_EQ(m_shop.frame()->GetEditorNotebook()->GetPageCount(), tabs);
        }
        if (c.printed) {
            EXPECT_NE(out.text().find(c.printed), std::string::npos) << out.text();
        }
        // The next row starts with an empty notebook; a landing tab left over from this one would
        // otherwise be there already.
        m_shop.CloseAll();
    }
    // Look-ups only read the indexes.
    EXPECT_EQ(project->pageClasses.size(), pageClasses);
    EXPECT_EQ(project->modelClasses.size(), modelClasses);
}

TEST_F(ShopProject, AHelperInTwoFilesOpensBothTheLastInFront)
{
    std::vector<std::string> owners;
    // Collects the owners in index order, which decides the tab expected in front.
    for (const AutoCompleteItem& helper : m_shop.project()->helperFunctions)
        if (helper.displayText == "login")
            owners.push_back(helper.owner);
    ASSERT_EQ(owners.size(), 2u);
    ScriptEditor* source = m_shop.Open("spec/a_spec.rb", "lo|gin('bob')\n");
    source->GoToDeclaration();
    PumpEvents(10);
    const std::map<std::string, Landing> atDefinition = {
        {"lib/login_helper.rb", {"lib/login_helper.rb", 1, "login"}},
        {"lib/shop_helper.rb", {"lib/shop_helper.rb", 3, "login"}},
    };
    // Owners are full paths, so the project folder is cut off to get the key. An owner in a file
    // that is not in the map makes at() throw and fails the test.
    const std::string last = owners.back().substr(m_shop.Root().size());
    EXPECT_EQ(m_shop.Where(source), atDefinition.at(last));
    // Both files must have a tab, and in the one behind too the caret must stand on the
    // definition.
    for (const std::string& owner : owners) {
        auto* editor = dynamic_cast<ScriptEditor*>(m_shop.frame()->FindEditorByFilePath(FromUtf8(owner)));
        ASSERT_NE(editor, nullptr) << owner;
        const int caret = editor->GetCurrentPos();
        EXPECT_EQ(editor->GetCurrentLine() + 1, atDefinition.at(owner.substr(m_shop.Root().size())).line);
        EXPECT_EQ(editor->GetTextRange(caret, editor->WordEndPosition(caret, true)), "login"); // on the name
    }
}

// The chosen environment's folder takes the place of pages instead of adding to it: LoginPage,
// which exists only in pages, is no longer found. Subfolders of the environment's folder are not
// searched.
TEST_F(ShopProject, AnEnvironmentWithItsOwnPagesFolder)
{
    ProjectEnvironment v2;
    v2.name = "Staging";
    v2.pagesDir = "pages_v2";
    m_shop.SelectEnvironment(v2);
    // Confirms that the selection took effect; otherwise the rows would be testing the project's
    // own pages folder.
    ASSERT_EQ(m_shop.frame()->GetSelectedEnvironment().pagesDir, "pages_v2");
    const std::optional<Landing> nothing;
    const struct {
        const char* text;
        std::optional<Landing> expected;
    } cases[] = {
        {"Shopping|CartPage.new(driver)\n", Landing{"pages_v2/shopping_cart_page.rb", 2, "ShoppingCartPage"}},
        {"Login|Page.new(driver)\n", nothing}, // only in pages/
        {"Basket|Page.new(driver)\n", nothing}, // only in pages_v2/sub/
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ScriptEditor* source = m_shop.Open("spec/a_spec.rb", c.text);
        source->GoToDeclaration();
        PumpEvents(10);
        EXPECT_EQ(m_shop.Where(source), c.expected);
        m_shop.CloseAll();
    }
}

TEST_F(ShopProject, GoToDeclarationThroughTheNavigateMenu)
{
    // Checks that the menu has the command and that it is enabled, but the command itself is given
    // by its key, Ctrl+B.
    wxMenuItem* item = m_shop.frame()->GetMenuBar()->FindItem(2056);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->IsEnabled());
    ScriptEditor* source = m_shop.Open("spec/a_spec.rb", "shopping_cart_page.add_co|upon('x')\n");
    m_shop.frame()->Raise();
    // A simulated key goes to whichever window has the focus, and focus may arrive only after some
    // events have been handled, hence the wait before typing.
    source->SetFocus();
    ASSERT_TRUE(PumpEventsUntil([&] { return wxWindow::FindFocus() == source; }, 2000));
    wxUIActionSimulator hand;
    hand.Char('b', wxMOD_CONTROL);
    // The key press comes back through the event loop, so the test waits for another tab to come
    // to the front instead of checking at once.
    ASSERT_TRUE(PumpEventsUntil([&] { return m_shop.Where(source).has_value(); }, 3000));
    EXPECT_EQ(m_shop.Where(source), (Landing{"pages/shopping_cart_page.rb", 7, "add_coupon"}));
}

TEST_F(ShopProject, TheDotOffersTheMembersOfWhatComesBeforeIt)
{
    Project* project = m_shop.project();
    // A page class whose file has no model yet: the check goes on.
    project->pageClasses["Order"] = SourceLocation(FromUtf8(m_shop.Root() + "pages/order_page.rb"), 1);
    // Counted after the extra "Order" entry went in, so that only entries added by the member
    // check itself would show.
    const size_t pageClasses = project->pageClasses.size();
    const size_t modelClasses = project->modelClasses.size();
    using Kind = ScriptEditor::PopupKind;
    // Ends with a parenthesis, so the word before the caret is empty and the framework's own
    // methods are to be offered.
    const std::string selenium = "      driver.find_element(:id, 'q')";
    // In the "page variable" row the class's own methods come first in alphabetical order,
    // although the file defines remove_item before add_coupon; the method of the included module
    // follows them.
    const struct {
        const char* name;
        const char* framework;
        std::string text; // the caret at its end, the dot not typed yet
        std::optional<Kind> kind;
        std::vector<std::string> rows; // call texts; empty: the catalogue's answer
    } cases[] = {
        {"page variable", "Selenium", "  shopping_cart_page", Kind::PageMethod,
         {"add_coupon(code)", "remove_item(name)", "checkout"}},
        {"instance variable of a model", "Selenium", "  @order", Kind::ModelMember, {"number", "total"}},
        {"empty word after a parenthesis (Selenium)", "Selenium", selenium, Kind::FrameworkMethod, {}},
        {"empty word after a quote (Appium)", "Appium", "'abc'", Kind::FrameworkMethod, {}},
        {"empty word (Watir)", "Watir", "  browser.text_field(id: 'q')", std::nullopt, {}},
        {"unknown word", "Selenium", "  zebra", std::nullopt, {}},
    };
    // The rows switch the framework on the open project; the original value is put back after the
    // loop.
    const wxString framework = project->testFramework;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        project->testFramework = c.framework;
        ScriptEditor* editor = m_shop.Open("spec/a_spec.rb", c.text);
        // The key event is built by hand and given straight to the check, so no dot reaches the
        // text. The expectations below have to allow for the missing character.
        wxKeyEvent dot(wxEVT_KEY_DOWN);
        dot.m_keyCode = '.';
        editor->CheckMemberCompletion(dot);
        EXPECT_TRUE(dot.GetSkipped()); // the dot is typed as usual
        std::vector<BaseAutoCompleteDialog*> shown = editor->GetOpenPopups();
        // Without an expected kind no popup at all may be open, not even an empty one.
        if (!c.kind) {
            EXPECT_TRUE(shown.empty());
            m_shop.CloseAll();
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], editor->GetPopup(*c.kind));
        // The list starts behind the dot that is still to come: with "  @order" the caret is at 8
        // and the start is 9.
        EXPECT_EQ(shown[0]->GetStartPosition(), editor->GetCurrentPos() + 1);
        std::vector<std::string> expected = c.rows;
        // Rows without fixed texts are compared with what the frame's catalogue returns for the
        // same line, with the untyped dot added by hand.
        if (expected.empty()) {
            const wxString catalogueFramework = wxString(c.framework) == "Appium" ? "appium" : "selenium-webdriver";
            const std::vector<AutoCompleteItem> entries = m_shop.frame()->GetFrameworkCompletions(
                catalogueFramework, "ruby", editor->GetLineText(0) + ".");
            // Keeps two empty lists from passing as a match.
            ASSERT_FALSE(entries.empty());
            for (const AutoCompleteItem& entry : entries)
                expected.push_back(entry.callText);
        }
        EXPECT_EQ(Rows(shown[0]), expected);
        m_shop.CloseAll();
    }
    project->testFramework = framework;
    EXPECT_EQ(project->pageClasses.size(), pageClasses);
    EXPECT_EQ(project->modelClasses.size(), modelClasses);
}

TEST_F(ShopProject, ShowAutocompleteOffersTheHelpersOfTheTypedWord)
{
    ScriptEditor* editor = m_shop.Open("spec/a_spec.rb", "  x = log|\n");
    editor->ShowAutoComplete();
    BaseAutoCompleteDialog* picker = editor->GetPopup(ScriptEditor::PopupKind::HelperMethod);
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->IsShown());
    // The start is that of the typed word: the caret is at 9, "log" has 3 letters, so the list
    // starts at 6.
    EXPECT_EQ(picker->GetStartPosition(), editor->GetCurrentPos() - 3);
    // reset_db is left out; the two login helpers and logout stay, sorted.
    EXPECT_EQ(Rows(picker), (std::vector<std::string>{"login(user)", "login(user)", "logout"}));
    // No row is chosen by the test, so the one selected when the list opens goes in. It replaces
    // "log", and "login(user)" is inserted as "login()", without the parameter name.
    picker->InsertSelected();
    testsupport::WaitForRewrites();
    EXPECT_EQ(Text(editor), "  x = login()\n");
}

TEST_F(ShopProject, IntroducePageObjectOffersThePageClassesOfTheTypedWord)
{
    ScriptEditor* editor = m_shop.Open("spec/a_spec.rb", "  Shop|\n");
    editor->IntroducePageObject();
    auto* picker = dynamic_cast<InsertPageClassDialog*>(editor->GetPopup(ScriptEditor::PopupKind::PageClass));
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->IsShown());
    EXPECT_FALSE(picker->GetAppendVariable());
    // The word "Shop" begins after two spaces, so position 2 is where the replacement starts.
    EXPECT_EQ(picker->GetStartPosition(), 2);
    EXPECT_EQ(Rows(picker), (std::vector<std::string>{"ShoppingCartPage"}));
    picker->InsertSelected();
    testsupport::WaitForRewrites();
    const std::string text = Text(editor);
    // rfind with position 0 can match only at the very start, so this is a "begins with" test. The
    // arguments after the parenthesis are left open.
    EXPECT_EQ(text.rfind("  shopping_cart_page = ShoppingCartPage.new(", 0), 0u) << text;
    // The search is case-sensitive: both finds give 23, the class name after "  shopping_cart_page
    // = ". A typed "Shop" still standing before it would make the first one smaller.
    EXPECT_EQ(text.find("Shop"), text.find("ShoppingCartPage")) << text; // the typed word was replaced
}

// Uses no fixture, because each row needs a project of its own with another script syntax and
// helper file.
TEST(PageObjectAwareness, SelfAndHelperReceiversOpenHelpers)
{
    const struct {
        const char* test;
        const char* syntax;
        std::pair<std::string, std::string> helper;
        const char* file;
        const char* text;
        // In the Mocha row the caret is expected on "function", the second word of "async function
        // waitFor(ms)", not on the name; in the Pytest row the second word of the definition is
        // the name itself.
        Landing expected;
    } cases[] = {
        {"Selenium", "Pytest", {"test_helper.py", "import os\n\ndef make_user(name):\n    pass\n"}, "tests/a_test.py",
         "class TestA:\n    def test_a(self):\n        self.make_|user('x')\n", Landing{"test_helper.py", 3, "make_user"}},
        {"Selenium", "Mocha", {"test_helper.js", "// helpers\nasync function waitFor(ms) {\n}\n// END: user functions\n"}, "test/a_test.js",
         "helper.wait|For(1);\n", Landing{"test_helper.js", 2, "function"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.syntax);
        // Lives for one round only, so the window and folder of one syntax are gone before the
        // next project is created.
        ProjectWindow shop(c.test, c.syntax, {c.helper});
        ASSERT_NE(shop.project(), nullptr);
        // With no helper indexed the command could find nothing, so this separates an indexing
        // failure from a navigation failure.
        ASSERT_FALSE(shop.project()->helperFunctions.empty());
        ScriptEditor* source = shop.Open(c.file, c.text);
        source->GoToDeclaration();
        PumpEvents(10);
        EXPECT_EQ(shop.Where(source), c.expected);
    }
}
