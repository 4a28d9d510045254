// Extract to Page Function in the real main window, on projects made by
// CreateNewProject: the call, the creation and import lines and the page
// text for each framework, page state and pages folder; refusals that change
// nothing; the page list; the keys.
#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "refactor/RefactorDialogProbe.h"
#include "refactor/RefactorExtractPageDialog.h"
#include "settings/AppConfig.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"

#include <wx/combobox.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;
using testsupport::ReadBytes;
using testsupport::RunCommand;
using testsupport::RunModal;
using testsupport::WriteBytes;

namespace {

// Describes one framework as data: a test to extract from and the lines expected back. The main
// test below runs every row against new, closed and open pages, while the others use a single row.
// A test first calls Make to build and open a project, then opens the test file, creates the
// dialog and applies. Results are read only after WaitForRewrites, because the change lands after
// ApplyRefactoring has returned.
struct Framework {
    const char* test;
    const char* syntax;
    const char* file;       // the test, relative to the project
    const char* text;       // its text; the statements are lines `first` and `first + 1`
    int first;
    const char* extension;  // of page files
    const char* creation;   // the page object's creation line, indented
    const char* call;       // the call of sign_in, indented
    const char* import;     // the line the test gains; "" for none
    const char* definition; // what the page's function starts with
    const char* body;       // a statement of the function body, as the page has it
    const char* check;      // syntax check of a file, "%s" the path; "" none
};

// The row order matters: the tests that need just one framework take index 0, Selenium with RSpec,
// and use Ruby file names. The expected lines are written for LoginPage; the main test derives
// those for NewsPage by replacing the names.
const Framework kFrameworks[] = {
    {"Selenium", "RSpec", "spec/login_spec.rb",
     "describe \"login\" do\n"
     "  it \"works\" do\n"
     "    driver.find_element(:id, \"username\").send_keys(\"alice\")\n"
     "    driver.find_element(:id, \"go\").click\n"
     "  end\n"
     "end\n",
     2, ".rb", "    login_page = LoginPage.new(driver)", "    login_page.sign_in(\"alice\")", "",
     "  def sign_in(username)", "    driver.find_element(:id, \"go\").click", "ruby -c %s"},
    {"Watir", "RSpec", "spec/login_spec.rb",
     "describe \"login\" do\n"
     "  it \"works\" do\n"
     "    browser.text_field(id: \"username\").set(\"alice\")\n"
     "    browser.button(id: \"go\").click\n"
     "  end\n"
     "end\n",
     2, ".rb", "    login_page = LoginPage.new(browser)", "    login_page.sign_in", "", "  def sign_in",
     "    browser.button(id: \"go\").click", "ruby -c %s"},
    {"Selenium", "Mocha", "spec/login_spec.js",
     "const helper = require('../test_helper');\n"
     "// END: import pages\n"
     "\n"
     "describe('login', function () {\n"
     "  let driver;\n"
     "  it('works', async function () {\n"
     "    await driver.findElement(By.id(\"username\")).sendKeys(\"alice\");\n"
     "    await driver.findElement(By.id('go')).click();\n"
     "  });\n"
     "});\n",
     6, ".js", "    let login_page = new LoginPage(driver);", "    await login_page.sign_in(\"alice\");",
     "var LoginPage = require('../pages/login_page.js')", "  async sign_in(username) {",
     "    await this.driver.findElement(By.id('go')).click();", "node --check %s"},
    {"Selenium", "Pytest", "tests/login_test.py",
     "import os\n"
     "\n"
     "class TestLogin(TestHelper):\n"
     "\n"
     "    def test_login(self):\n"
     "        self.driver.find_element(By.ID, \"username\").send_keys(\"alice\")\n"
     "        self.driver.find_element(By.ID, \"go\").click()\n",
     5, ".py", "        login_page = LoginPage(self.driver)", "        login_page.sign_in(\"alice\")",
     "from pages.login_page import LoginPage", "    def sign_in(self, username):",
     "        self.driver.find_element(By.ID, \"go\").click()", "python3 -m py_compile %s"},
    {"Playwright", "PlaywrightTest", "tests/login.spec.ts",
     "import { test, expect } from '../fixtures';\n"
     "// END: import pages\n"
     "\n"
     "test.describe('login', () => {\n"
     "  test('works', async ({ page }) => {\n"
     "    await page.fill(\"#username\", \"alice\");\n"
     "    await page.click('#go');\n"
     "  });\n"
     "});\n",
     5, ".js", "    let login_page = new LoginPage(page);", "    await login_page.sign_in(\"alice\");",
     "var LoginPage = require('../pages/login_page.js')", "  async sign_in(username) {",
     "    await this.page.click('#go');", "node --check %s"},
};

// Where the target page is before the extraction: not in the project at all, on disk only, or on
// disk and also open in a tab.
enum class PageState { New, Closed, Open };

// Makes a path fit for the shell commands below, going through wxString because the quoting helper
// works on that.
std::string Quote(const std::string& text)
{
    return ToUtf8(QuoteShellArgument(FromUtf8(text)));
}

std::string Text(ScriptEditor* editor)
{
    const wxCharBuffer text = editor->GetTextRaw();
    return std::string(text.data(), text.length());
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Moves on by one character after a match, so overlapping matches count: "aa" is found twice in
// "aaa". The callers mostly use it to prove that a line occurs exactly once.
size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Has no SetUp, since the project depends on the framework and pages a test wants; each test calls
// Make itself, some of them once per row.
class ExtractPage : public ::testing::Test {
protected:
    // Also runs after tests that have closed their last project themselves. Marking the tabs as
    // unmodified keeps unsaved text from raising a question on closing.
    void TearDown() override
    {
        for (ScriptEditor* editor : frame()->GetEditors())
            editor->SetSavePoint();
        frame()->CloseProject();
    }
    MainFrame* frame() const { return m_window.frame(); }

    // A new project of the framework with the pages `pages` (class names)
    // in the pages folder and `folders` extra pages folders holding a copy.
    void Make(const Framework& f, const std::vector<std::string>& pages, const std::vector<std::string>& folders = {},
              const std::string& pagesDir = "pages")
    {
        // A new number for each call, shop1, shop2 and so on, so that a row cannot find pages or
        // tests left by an earlier one.
        m_project = m_dir.path() + "/shop" + std::to_string(++m_made);
        testsupport::MakeDirs(m_project);
        wxString error;
        ASSERT_TRUE(CreateNewProject("shop", FromUtf8(m_project + "/shop.tpr"), f.test, f.syntax,
                                     "https://www.example.com", 1, false, false, &error))
            << ToUtf8(error);
        // Loads the project file separately, only to read the page template that CreateNewProject
        // stored in it. The pages can then be written before the window opens the project.
        Project templates(FromUtf8(m_project + "/shop.tpr"));
        m_template = ToUtf8(templates.pageTemplate);
        // The pages made below rely on this marker text in the template; if it is missing, the
        // test stops here with the template shown, not later with a puzzling page.
        ASSERT_NE(m_template.find("page functions here ..."), std::string::npos) << m_template;
        for (const std::string& folder : folders)
            testsupport::MakeDirs(m_project + "/" + folder);
        for (const std::string& page : pages) {
            std::string text = m_template;
            // 15 is the length of the placeholder with its braces and blanks. Each search starts
            // from the beginning again and ends once none is left, which holds because no page
            // name contains the placeholder.
            for (size_t at; (at = text.find("{{ PAGE_NAME }}")) != std::string::npos;)
                text.replace(at, 15, page);
            // The file name follows the class: LoginPage with ".rb" gives login_page.rb. The tests
            // look for their pages under the same names.
            const std::string name = ToUtf8(ToSnakeCase(FromUtf8(page))) + f.extension;
            WriteBytes(m_project + "/pages/" + name, text);
            for (const std::string& folder : folders)
                WriteBytes(m_project + "/" + folder + "/" + name, text);
        }
        WriteBytes(m_project + "/" + f.file, f.text);
        frame()->GetConfig()->openRecentProjectFilesOnLoadingProject = false;
        frame()->OpenProject(FromUtf8(m_project + "/shop.tpr"));
        ASSERT_NE(frame()->GetProject(), nullptr);
        // Changed in the opened project's memory and in every environment, so it does not matter
        // which one is current. The folder need not exist, which the refusal rows make use of.
        for (ProjectEnvironment& environment : frame()->GetProject()->environments)
            environment.pagesDir = FromUtf8(pagesDir);
    }
    // Opens the framework's test and selects its two statements, optionally with the page object
    // already created above them.
    ScriptEditor* OpenTest(const Framework& f, bool creationAbove)
    {
        ScriptEditor* editor = frame()->OpenFileInEditor(FromUtf8(m_project + "/" + f.file), false);
        if (!editor)
            return nullptr;
        // The inserted creation line pushes the statements down by one, so a first line of 2
        // becomes 3. The insertion stays unsaved, and tests therefore take their starting text
        // from the editor and not from the file.
        int first = f.first;
        if (creationAbove) {
            editor->InsertText(editor->PositionFromLine(first), FromUtf8(std::string(f.creation) + "\n"));
            ++first;
        }
        // From the start of the first statement's line to the end of the second's, without its
        // line break.
        editor->SetSelection(editor->PositionFromLine(first), editor->GetLineEndPosition(first + 1));
        return editor;
    }
    std::string Path(const std::string& relative) const { return m_project + "/" + relative; }

    testsupport::TempDir m_dir;
    testsupport::MainWindowFixture m_window;
    // Points to the project of the latest Make call; Path builds on it, so paths must be made
    // after that call.
    std::string m_project;
    std::string m_template;
    int m_made = 0;
};

} // namespace

// Covers ten cases for each framework: two for a new page, and four each for a closed and an open
// one, from the creation line being there or not and the two folders. With five frameworks that
// makes 50 projects.
TEST_F(ExtractPage, WritesCallCreationImportAndPageFunction)
{
    const PageState states[] = {PageState::New, PageState::Closed, PageState::Open};
    for (const Framework& f : kFrameworks) {
        for (PageState state : states) {
            for (bool creationAbove : {false, true}) {
                for (const char* pagesDir : {"pages", "pages_v2"}) {
                    if (state == PageState::New && std::string(pagesDir) != "pages")
                        continue; // a new page goes to the folder itself: one row is enough
                    SCOPED_TRACE(std::string(f.syntax) + "/" + f.test + " page " +
                                 (state == PageState::New ? "new" : state == PageState::Open ? "open" : "closed") +
                                 (creationAbove ? ", created above" : "") + ", folder " + pagesDir);
                    // In these cases the same page exists in both folders and the environment
                    // names pages_v2, so writing to the default folder would be a real mix-up that
                    // the checks can see.
                    const bool v2 = std::string(pagesDir) == "pages_v2";
                    // NewsPage is in no project, so choosing it makes the dialog create a page.
                    // With a LoginPage object created above, it also shows that another page's
                    // creation line is not taken for its own.
                    const std::string className = state == PageState::New ? "NewsPage" : "LoginPage";
                    const std::string fileName =
                        (state == PageState::New ? std::string("news_page") : std::string("login_page")) + f.extension;
                    std::vector<std::string> pages;
                    if (state != PageState::New)
                        pages.push_back("LoginPage");
                    Make(f, pages, v2 ? std::vector<std::string>{"pages_v2"} : std::vector<std::string>{}, pagesDir);
                    const std::string target = Path(std::string(pagesDir) + "/" + fileName);
                    // Kept to prove later that the default folder's copy was not touched. A new
                    // page has no file to read yet.
                    const std::string original = state == PageState::New ? "" : ReadBytes(Path("pages/" + fileName));
                    ScriptEditor* page = nullptr;
                    if (state == PageState::Open) {
                        page = frame()->OpenFileInEditor(FromUtf8(target), false);
                        ASSERT_NE(page, nullptr);
                    }
                    ScriptEditor* editor = OpenTest(f, creationAbove);
                    ASSERT_NE(editor, nullptr);
                    // Includes the creation line that OpenTest may have inserted, so this, and not
                    // the table's text, is what one undo must bring back.
                    const std::string before = Text(editor);

                    // Declared outside the dialog's block, so that a box shown while the dialog is
                    // being destroyed is recorded too.
                    testsupport::ModalBoxRecorder boxes;
                    {
                        RefactorExtractPageDialog dialog(editor, frame());
                        ASSERT_TRUE(dialog.IsApplicable());
                        // The page object above the caret chooses its class.
                        if (creationAbove && state != PageState::New)
                            EXPECT_EQ(dialog.GetPageField()->GetValue(), "LoginPage");
                        dialog.GetPageField()->SetValue(FromUtf8(className));
                        dialog.GetNameField()->SetValue("sign_in");
                        std::string renamed = std::string(f.call);
                        if (dialog.GetParameters().empty()) {
                            // Watir's locators are not detected: no parameter.
                            EXPECT_EQ(std::string(f.test), "Watir");
                        } else {
                            ASSERT_EQ(dialog.GetParameters().size(), 1u);
                            // Sets the name that the table's definitions expect and keeps the
                            // detected value, so the expected text does not depend on the name the
                            // dialog picked.
                            dialog.UpdateParameter(0, "username", dialog.GetParameters()[0].value);
                        }
                        // 10 is the length of "login_page"; further down, 9 is the length of
                        // "LoginPage". Only the names differ between the expected lines of the two
                        // classes.
                        if (className == "NewsPage")
                            renamed.replace(renamed.find("login_page"), 10, "news_page");
                        ASSERT_TRUE(dialog.ApplyRefactoring());
                        testsupport::WaitForRewrites();
                        const std::string text = Text(editor);
                        // The call, with the creation line once.
                        std::string creation = f.creation;
                        if (className == "NewsPage") {
                            creation.replace(creation.find("login_page"), 10, "news_page");
                            creation.replace(creation.find("LoginPage"), 9, "NewsPage");
                        }
                        // Holds in both situations: the line is added when it was missing and not
                        // added again when it was already there.
                        EXPECT_EQ(Count(text, creation + "\n"), 1u) << text;
                        // The creation line must stand directly above the call, because the call
                        // uses the variable it sets.
                        EXPECT_NE(text.find(creation + "\n" + renamed + "\n"), std::string::npos) << text;
                        // The locator has to leave the test, which shows that the statements were
                        // moved to the page and not copied.
                        EXPECT_EQ(text.find("\"username\")"), std::string::npos) << text;
                        // The import line, once, directly above the marker
                        // (JavaScript) or above the class's blank line (Python).
                        std::string import = f.import;
                        // The expected import names the folder "pages" even in the pages_v2 cases;
                        // only the file that receives the function differs between them.
                        if (className == "NewsPage" && !import.empty()) {
                            import.replace(import.find("login_page"), 10, "news_page");
                            // Repeats until no old name is left, and does end, since "NewsPage"
                            // does not contain "LoginPage".
                            for (size_t at; (at = import.find("LoginPage")) != std::string::npos;)
                                import.replace(at, 9, "NewsPage");
                        }
                        // Ruby tests gain no import line, so the number of "import" occurrences
                        // must be the same as before.
                        if (import.empty()) {
                            EXPECT_EQ(Count(text, "import"), Count(before, "import")) << text;
                        } else if (std::string(f.syntax) == "Pytest") {
                            EXPECT_NE(text.find(import + "\n\nclass TestLogin"), std::string::npos) << text;
                        } else {
                            EXPECT_NE(text.find(import + "\n// END: import pages\n"), std::string::npos) << text;
                        }
                        // The page function, in the page of the environment.
                        const std::string written = page ? ToUtf8(page->GetText()) : ReadBytes(target);
                        // Tells something only for an open page: its tab and its file must agree,
                        // so the extraction has saved the tab as well as changed it.
                        EXPECT_EQ(ReadBytes(target), written) << "the open page is saved";
                        EXPECT_NE(written.find(std::string(f.definition) + "\n"), std::string::npos) << written;
                        EXPECT_NE(written.find(std::string(f.body) + "\n"), std::string::npos) << written;
                        EXPECT_NE(written.find("class " + className), std::string::npos) << written;
                        if (v2)
                            EXPECT_EQ(ReadBytes(Path("pages/" + fileName)), original) << "the default folder's page";
                        if (*f.check) {
                            char command[4096];
                            // The table's command serves as the format, so it may hold one "%s"
                            // and no other percent sign. The path is quoted before it goes in.
                            std::snprintf(command, sizeof command, f.check, Quote(target).c_str());
                            int rc = -1;
                            const std::string out = RunCommand(std::string(command) + " 2>&1", &rc);
                            EXPECT_EQ(rc, 0) << out << written;
                        }
                        // The page model knows the new function.
                        Project* project = frame()->GetProject();
                        EXPECT_EQ(project->pageClasses.count(FromUtf8(className)), 1u);
                        // One undo step brings the test back.
                        editor->Undo();
                        EXPECT_EQ(Text(editor), before);
                    }
                    EXPECT_TRUE(boxes.boxes().empty());
                    // Ends this case's project before the next Make opens another in the same
                    // window.
                    frame()->CloseProject();
                }
            }
        }
    }
}

// Each row must end in exactly one warning, with the test, the existing page and the folders left
// as they were.
TEST_F(ExtractPage, RefusalsChangeNothing)
{
    const Framework& f = kFrameworks[0];
    struct Row {
        const char* what;
        const char* pageClass;
        const char* pagesDir;
        // Adds a byte to the existing page that is not valid UTF-8.
        bool latin1Page;
        // Only the beginning is compared, because the rest may name paths or files that differ
        // from run to run.
        const char* warning; // start of the warning
    } rows[] = {
        {"pages folder outside", "NewsPage", "../out", false, "The function was not extracted: the pages folder"},
        {"class without letters", "123", "pages", false, "The function was not extracted: '123' cannot name a Ruby class"},
        {"empty class", "", "pages", false, "You must enter/select the page class and function name"},
        {"page not UTF-8", "LoginPage", "pages", true, "The function was not extracted."},
        {"missing pages folder", "NewsPage", "pages_gone", false, "The function was not extracted: the pages folder"},
        // Every name the class gives the test is checked as a typed one.
        {"a keyword variable", "If", "pages", false,
         "The function was not extracted: The page class 'If' would be held in the variable 'if'"},
        {"a keyword variable", "End", "pages", false,
         "The function was not extracted: The page class 'End' would be held in the variable 'end'"},
        {"the test's browser", "Driver", "pages", false,
         "The function was not extracted: The page class 'Driver' would be held in the variable 'driver'"},
        // A new class whose file another class owns.
        {"another class's file", "LoginPage2", "pages", false,
         "The function was not extracted: the new page class LoginPage2 would be written into"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Make(f, {"LoginPage"}, {}, row.pagesDir);
        // The class LoginPage2 maps to login_page2.rb. Here that file already exists and holds a
        // differently named class, so creating the new page would write into a file that is not
        // its own.
        if (std::string(row.pageClass) == "LoginPage2")
            WriteBytes(Path("pages/login_page2.rb"), "class LoginPageTwo\nend\n");
        const std::string page = Path("pages/login_page.rb");
        // 0xE9 starts a three-byte sequence in UTF-8, and a line feed cannot continue it, so the
        // page no longer decodes.
        if (row.latin1Page)
            WriteBytes(page, ReadBytes(page) + "# caf\xe9\n");
        // Read after the byte is added, so "unchanged" means the page as the dialog met it.
        const std::string pageBefore = ReadBytes(page);
        ScriptEditor* editor = OpenTest(f, false);
        ASSERT_NE(editor, nullptr);
        const std::string before = Text(editor);
        testsupport::ModalBoxRecorder boxes;
        {
            RefactorExtractPageDialog dialog(editor, frame());
            dialog.GetPageField()->SetValue(row.pageClass);
            dialog.GetNameField()->SetValue("sign_in");
            EXPECT_FALSE(dialog.ApplyRefactoring());
            // Gives a rewrite queued in spite of the refusal the chance to land, so that the
            // comparisons below would catch it.
            testsupport::WaitForRewrites();
        }
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_TRUE(boxes.boxes()[0].message.StartsWith(row.warning)) << ToUtf8(boxes.boxes()[0].message);
        EXPECT_EQ(boxes.boxes()[0].caption, "Warning");
        EXPECT_EQ(Text(editor), before);
        EXPECT_EQ(ReadBytes(page), pageBefore);
        // "../out" is relative to the project folder, so it would appear beside the numbered
        // projects. The last of the three paths is what a class name that leaves no file name
        // would produce.
        EXPECT_FALSE(wxFileName::Exists(FromUtf8(m_dir.path() + "/out")));
        EXPECT_FALSE(wxFileName::Exists(FromUtf8(Path("pages/news_page.rb"))));
        EXPECT_FALSE(wxFileName::Exists(FromUtf8(Path("pages/.rb"))));
        frame()->CloseProject();
    }
}

TEST_F(ExtractPage, PageListIsSortedAndNarrowsWhileOpen)
{
    const Framework& f = kFrameworks[0];
    // logoutPage begins with a small letter on purpose: typing "lo" must find it together with
    // LoginPage, which shows that case is ignored.
    Make(f, {"LoginPage", "logoutPage", "AccountPage", "HomePage"});
    ScriptEditor* editor = OpenTest(f, false);
    ASSERT_NE(editor, nullptr);
    RefactorExtractPageDialog dialog(editor, frame());
    wxComboBox* field = dialog.GetPageField();
    const auto listed = [&] {
        std::vector<wxString> names;
        for (unsigned int i = 0; i < field->GetCount(); ++i)
            names.push_back(field->GetString(i));
        return names;
    };
    const std::vector<wxString> all = {"AccountPage", "HomePage", "LoginPage", "logoutPage"};
    EXPECT_EQ(listed(), all);
    EXPECT_EQ(field->GetValue(), ""); // nothing above the caret names a page

    // Sends a key release straight to the field. The text is set with ChangeValue, which raises no
    // text event, so it is the key handler alone that reacts to it.
    const auto keyUp = [&](int code) {
        wxKeyEvent up(wxEVT_KEY_UP);
        up.m_keyCode = code;
        up.SetEventObject(field);
        field->GetEventHandler()->ProcessEvent(up);
    };
    // Closed list: typing keeps every name.
    field->ChangeValue("l");
    keyUp('L');
    EXPECT_EQ(listed(), all);
    // Open list: narrowed to the names starting with the text, any case.
    wxCommandEvent opened(wxEVT_COMBOBOX_DROPDOWN, field->GetId());
    // The opening is only announced by an event and no list appears on the screen. The dialog
    // keeps its open state from such events, and that state decides whether typing narrows the
    // list.
    opened.SetEventObject(field);
    field->GetEventHandler()->ProcessEvent(opened);
    EXPECT_TRUE(dialog.IsDropDownOpen());
    field->ChangeValue("lo");
    keyUp('O');
    EXPECT_EQ(listed(), (std::vector<wxString>{"LoginPage", "logoutPage"}));
    // Refilling the list must not change the typed text, or the next key would continue from
    // something the user did not type.
    EXPECT_EQ(field->GetValue(), "lo");
    // "log" still fits both LoginPage and logoutPage; "logi" leaves only the first. The steps
    // follow the typing, so each narrowing starts from the list the previous one left.
    field->ChangeValue("log");
    keyUp('G');
    field->ChangeValue("logi");
    keyUp('I');
    EXPECT_EQ(listed(), std::vector<wxString>{"LoginPage"});
    // With one name left, Down takes it.
    keyUp(WXK_DOWN);
    EXPECT_EQ(field->GetValue(), "LoginPage");
    // Closing lists every name again and keeps the text.
    field->ChangeValue("logi");
    wxCommandEvent closed(wxEVT_COMBOBOX_CLOSEUP, field->GetId());
    closed.SetEventObject(field);
    field->GetEventHandler()->ProcessEvent(closed);
    EXPECT_FALSE(dialog.IsDropDownOpen());
    EXPECT_EQ(listed(), all);
    EXPECT_EQ(field->GetValue(), "logi");
}

// Extracts two consecutive lines in one dialog session: Alt+K applies and moves on to the next
// line, Alt+R applies and closes.
TEST_F(ExtractPage, AltKGoesOnWithTheNextLineAndAltRCloses)
{
    const Framework& f = kFrameworks[0];
    Make(f, {"LoginPage"});
    ScriptEditor* editor = frame()->OpenFileInEditor(FromUtf8(Path(f.file)), false);
    ASSERT_NE(editor, nullptr);
    // Only a caret, placed after the four blanks of indentation, so the first extraction takes
    // this one line and the next is left for the continuation.
    editor->GotoPos(editor->PositionFromLine(f.first) + 4);
    RefactorExtractPageDialog dialog(editor, frame());
    EXPECT_EQ(dialog.GetOkButton()->GetLabel(), "OK (Alt+R)");
    EXPECT_EQ(dialog.GetContinueButton()->GetLabel(), "Refactor and Continue (Alt+K)");
    std::vector<wxString> secondLines;
    wxString nameAfterContinue;
    // -1 cannot be a row count, so it would show that the modal run never got as far as reading
    // the list.
    int rowsAfterContinue = -1;
    const int code = RunModal(dialog, [&] {
        dialog.GetPageField()->SetValue("LoginPage");
        dialog.GetNameField()->SetValue("enter_name");
        dialog.GetNameField()->SetFocus();
        PumpEvents(100);
        wxUIActionSimulator sim;
        sim.Char('k', wxMOD_ALT);
        // An emptied name field is the sign that the first extraction is done and the dialog has
        // moved on. The selected lines are read only after it, or they could still be the first
        // ones.
        PumpEventsUntil([&] { return dialog.GetFunctionName().empty(); }, 3000);
        nameAfterContinue = dialog.GetFunctionName();
        secondLines = dialog.GetSelectedLines();
        rowsAfterContinue = static_cast<int>(dialog.GetParameters().size());
        dialog.GetNameField()->SetValue("press_go");
        dialog.GetNameField()->SetFocus();
        PumpEvents(100);
        sim.Char('r', wxMOD_ALT);
        PumpEventsUntil([&] { return !dialog.IsModal(); }, 3000);
        // If Alt+R did not close the dialog, it is cancelled here, so the test fails on the return
        // code at once and does not wait for the watchdog.
        if (dialog.IsModal())
            dialog.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(code, wxID_OK);
    // Alt+R's extraction lands once the rewrite check has read it.
    testsupport::WaitForRewrites();
    EXPECT_EQ(nameAfterContinue, "");
    EXPECT_EQ(rowsAfterContinue, 0);
    ASSERT_EQ(secondLines.size(), 1u);
    EXPECT_EQ(secondLines[0], "    driver.find_element(:id, \"go\").click");
    const std::string text = Text(editor);
    // The creation line appears once although two functions were extracted: the second run finds
    // the first one's line and puts its call below. Without parameters, the Ruby call has no
    // brackets.
    EXPECT_NE(text.find("    login_page = LoginPage.new(driver)\n"
                        "    login_page.enter_name(\"alice\")\n"
                        "    login_page.press_go\n"),
              std::string::npos)
        << text;
    const std::string page = ReadBytes(Path("pages/login_page.rb"));
    EXPECT_NE(page.find("  def enter_name(username)\n"), std::string::npos) << page;
    EXPECT_NE(page.find("  def press_go\n"), std::string::npos) << page;
    // Each application is one undo step.
    editor->Undo();
    // The first undo takes back only the second extraction. The creation line belongs to the first
    // one, so it goes with the next undo, which must give the original text.
    EXPECT_EQ(Count(Text(editor), "press_go"), 0u);
    EXPECT_EQ(Count(Text(editor), "enter_name"), 1u);
    editor->Undo();
    EXPECT_EQ(Text(editor), f.text);
}

// A new class whose name differs from a page's only by a digit gets its own
// file, and the test calls a class that is defined.
TEST_F(ExtractPage, ANewClassWithADigitGetsAFileOfItsOwn)
{
    const Framework& f = kFrameworks[0];
    Make(f, {"LoginPage"});
    // The existing page is compared at the end, because dropping the digit would send the new
    // function into login_page.rb.
    const std::string loginPage = ReadBytes(Path("pages/login_page.rb"));
    ScriptEditor* editor = OpenTest(f, false);
    ASSERT_NE(editor, nullptr);
    {
        RefactorExtractPageDialog dialog(editor, frame());
        dialog.GetPageField()->SetValue("LoginPage2");
        dialog.GetNameField()->SetValue("sign_in");
        ASSERT_TRUE(dialog.ApplyRefactoring());
        testsupport::WaitForRewrites();
    }
    EXPECT_EQ(ReadBytes(Path("pages/login_page.rb")), loginPage);
    const std::string page = ReadBytes(Path("pages/login_page2.rb"));
    EXPECT_NE(page.find("class LoginPage2"), std::string::npos) << page;
    EXPECT_NE(page.find("def sign_in"), std::string::npos) << page;
    const std::string text = Text(editor);
    EXPECT_NE(text.find("login_page2 = LoginPage2.new(driver)"), std::string::npos) << text;
    // ruby reads the file from disk, where the tab's changes are not yet written.
    ASSERT_TRUE(editor->SaveFile());
    for (const std::string& file : {Path("pages/login_page2.rb"), Path(f.file)}) {
        int rc = -1;
        const std::string out = RunCommand("ruby -c '" + file + "' 2>&1", &rc);
        EXPECT_EQ(rc, 0) << out;
    }
}

// Keys typed into the function name all stay: the preview's refresh after
// the first one does not select the field's text.
TEST_F(ExtractPage, TheNameFieldKeepsWhatIsTyped)
{
    const Framework& f = kFrameworks[0];
    Make(f, {"LoginPage"});
    ScriptEditor* editor = OpenTest(f, false);
    ASSERT_NE(editor, nullptr);
    RefactorExtractPageDialog dialog(editor, frame());
    wxString typed;
    const int code = RunModal(dialog, [&] {
        dialog.GetPageField()->SetValue("LoginPage");
        dialog.GetNameField()->ChangeValue(wxString());
        dialog.GetNameField()->SetFocus();
        PumpEvents(100);
        wxUIActionSimulator sim;
        sim.Text("sign_in");
        // Waits for six of the seven characters on purpose. If the refresh after "s" selected the
        // text, "i" would replace it and the result would be "ign_in", six long; the wait ends in
        // that case too, and the comparison reports it. The pump after it lets a seventh key
        // arrive.
        PumpEventsUntil([&] { return dialog.GetNameField()->GetValue().length() >= 6; }, 3000);
        PumpEvents(200);
        typed = dialog.GetNameField()->GetValue();
        dialog.EndModal(wxID_CANCEL);
    });
    // Shows that the run ended by its own cancel; the watchdog would have ended it with
    // wxID_ABORT.
    EXPECT_EQ(code, wxID_CANCEL);
    EXPECT_EQ(typed, "sign_in");
}
