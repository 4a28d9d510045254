// Extract to Function in the real main window: the call and the definition
// it writes for each language and kind of selection, one undo back, the
// keys, the placeholder rename and the helper file of a Mocha project.
#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "refactor/RefactorDialogProbe.h"
#include "refactor/RefactorExtractFunctionDialog.h"
#include "settings/AppConfig.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"

#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

using testsupport::ListRows;
using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;
using testsupport::ReadBytes;
using testsupport::RunModal;
using testsupport::WriteBytes;

namespace {

// Drives the extract dialog on small texts opened as editor tabs. A test sets the selection first,
// since the dialog works out its lines and parameters while it is built, then sets a name,
// applies, and calls WaitForRewrites before it reads any text or file. ApplyRefactoring only plans
// the change, so a text read earlier could still be the old one. Ruby, Python and TypeScript get
// the definition in the same file, while Mocha's goes to the project's helper file.
const char* const kRuby = "describe \"login\" do\n"
                          "  it \"works\" do\n"
                          "    driver.find_element(:id, \"username\").send_keys(\"alice\")\n"
                          "    driver.find_element(:id, \"go\").click\n"
                          "  end\n"
                          "end\n";
const char* const kPython = "class TestA:\n"
                            "    def test_a(self):\n"
                            "        x = 1\n"
                            "        self.driver.find_element(By.ID, \"userName\").send_keys(\"bob\")\n";
const char* const kTypeScript = "import { test } from '@playwright/test';\n"
                                "\n"
                                "test('a', async ({ page }) => {\n"
                                "  await page.fill(\"#user-name\", \"bob\");\n"
                                "});\n";
const char* const kMocha = "const helper = require('../test_helper');\n"
                           "\n"
                           "describe('a', function () {\n"
                           "  it('b', async function () {\n"
                           "    await driver.findElement(By.id(\"first-name\")).sendKeys(\"Ann\");\n"
                           "  });\n"
                           "});\n";

// How the statements are chosen: no selection (caret at from), or from
// (line, column) to (line, column).
struct Selection {
    // Zero-based, with columns added as plain offsets to the start of the line. The two `to`
    // fields are ignored when `none` is set.
    int fromLine, fromColumn, toLine, toColumn;
    bool none;
};
const Selection kCaretOnly{3, 5, 0, 0, true};

// Keys typed right after the focus moved may go to the window before.
void FocusOn(wxWindow* window)
{
    // Without a window manager the keyboard follows a click, not a raise.
    if (wxWindow::FindFocus() != window)
        testsupport::ClickOn(window);
    // Asked for even after a click, in case the click did not move the focus. The wait below gives
    // up after 3 seconds without a failure, so a lost focus shows up only in the caller's own
    // checks.
    window->SetFocus();
    PumpEventsUntil([&] { return wxWindow::FindFocus() == window; }, 3000);
    PumpEvents(150);
}

// Types into the field until it holds the text: under Xvfb the first keys
// after a dialog appears can go to the window it came from.
void TypeInto(wxTextCtrl* field, const char* text)
{
    // The text is compared before the first attempt too. A field that already holds it, such as an
    // empty one asked to hold "", is left alone and does not get the focus, so callers that need
    // the focus call FocusOn themselves.
    for (int attempt = 0; attempt < 3 && field->GetValue() != text; ++attempt) {
        // Clears what an earlier attempt left, or a retry would add to it: "en" followed by
        // "enter" would give "enenter". ChangeValue sends no text event, so the dialog reacts only
        // to the typed keys.
        field->ChangeValue(wxString());
        FocusOn(field);
        wxUIActionSimulator sim;
        sim.Text(text);
        PumpEventsUntil([&] { return field->GetValue() == text; }, 1500);
    }
}

// What a row does to the detected parameter list before applying: leave it, put one more parameter
// first, or empty it so that literals stay in the extracted statements.
enum class Parameters { AsDetected, FrontInserted, AllRemoved };

// Gives each test its own Selenium and Mocha project, open in the main window. Mocha is chosen
// because the JavaScript cases need a default helper file; the Ruby, Python and TypeScript files
// are simply opened in the same project.
class ExtractFunction : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_project = m_dir.path() + "/shop";
        testsupport::MakeDirs(m_project);
        wxString error;
        // A fatal failure in SetUp skips the test body, but TearDown still runs, so TearDown has
        // to cope with a project that was never opened.
        ASSERT_TRUE(CreateNewProject("shop", FromUtf8(m_project + "/shop.tpr"), "Selenium", "Mocha",
                                     "https://www.example.com", 1, false, false, &error))
            << ToUtf8(error);
        frame()->GetConfig()->openRecentProjectFilesOnLoadingProject = false;
        frame()->OpenProject(FromUtf8(m_project + "/shop.tpr"));
        ASSERT_NE(frame()->GetProject(), nullptr);
        m_helper = ToUtf8(frame()->GetProject()->DefaultHelperFile());
        ASSERT_FALSE(m_helper.empty());
    }
    // Marks every tab as unmodified without writing it, so that closing the project has no unsaved
    // changes to ask about. A question here would wait for an answer that nobody gives.
    void TearDown() override
    {
        for (ScriptEditor* editor : frame()->GetEditors())
            editor->SetSavePoint();
        frame()->CloseProject();
    }
    MainFrame* frame() const { return m_window.frame(); }

    // The file written into the project and opened in an editor tab.
    ScriptEditor* Open(const std::string& relative, const std::string& text)
    {
        // Everything before the last slash is the folder to create: "spec/a_spec.rb" needs "spec"
        // inside the project. The file is written before it is opened, so the tab starts from
        // exactly the given bytes.
        const std::string path = m_project + "/" + relative;
        testsupport::MakeDirs(path.substr(0, path.rfind('/')));
        WriteBytes(path, text);
        return frame()->OpenFileInEditor(FromUtf8(path), false);
    }
    // Adds the column to the line's start position. Scintilla positions count bytes, so columns
    // equal characters only while the text before them on the line is ASCII, as it is in these
    // samples.
    static void Choose(ScriptEditor* editor, const Selection& selection)
    {
        if (selection.none) {
            editor->GotoPos(editor->PositionFromLine(selection.fromLine) + selection.fromColumn);
            return;
        }
        editor->SetSelection(editor->PositionFromLine(selection.fromLine) + selection.fromColumn,
                             editor->PositionFromLine(selection.toLine) + selection.toColumn);
    }
    // Takes the raw bytes with their length, so the comparison with the C strings is exact and
    // involves no conversion.
    static std::string Text(ScriptEditor* editor)
    {
        const wxCharBuffer text = editor->GetTextRaw();
        return std::string(text.data(), text.length());
    }

    // Declared before the window, and so destroyed after it: the project's files are still there
    // while the window fixture is taken down.
    testsupport::TempDir m_dir;
    testsupport::MainWindowFixture m_window;
    std::string m_project;
    std::string m_helper;
};

} // namespace

// Runs each row in a fresh tab and compares the whole file, so a misplaced blank line or wrong
// indentation fails as surely as a wrong call.
TEST_F(ExtractFunction, CallAndDefinitionByLanguageSelectionAndParameters)
{
    const struct {
        const char* what;
        const char* file;
        const char* text;
        Selection selection;
        Parameters parameters;
        const char* name;
        // The complete text after the rewrite. A row whose change is refused repeats its input
        // here.
        const char* expected;
    } rows[] = {
        {"ruby, caret line only, nothing detected", "spec/a_spec.rb", kRuby, kCaretOnly, Parameters::AsDetected,
         "click_go",
         "describe \"login\" do\n"
         "  def click_go\n"
         "    driver.find_element(:id, \"go\").click\n"
         "  end\n\n"
         "  it \"works\" do\n"
         "    driver.find_element(:id, \"username\").send_keys(\"alice\")\n"
         "    click_go\n"
         "  end\n"
         "end\n"},
        {"ruby, from the line start to a line end, detected", "spec/a_spec.rb", kRuby, {2, 0, 3, 40, false},
         Parameters::AsDetected, "login_as",
         "describe \"login\" do\n"
         "  def login_as(username)\n"
         "    driver.find_element(:id, \"username\").send_keys(username)\n"
         "    driver.find_element(:id, \"go\").click\n"
         "  end\n\n"
         "  it \"works\" do\n"
         "    login_as(\"alice\")\n"
         "  end\n"
         "end\n"},
        {"ruby, after the indentation to after the line end", "spec/a_spec.rb", kRuby, {2, 4, 3, 0, false},
         Parameters::FrontInserted, "login_as",
         "describe \"login\" do\n"
         "  def login_as(site, username)\n"
         "    driver.find_element(:id, site).send_keys(username)\n"
         "  end\n\n"
         "  it \"works\" do\n"
         "    login_as(\"username\", \"alice\")\n"
         "    driver.find_element(:id, \"go\").click\n"
         "  end\n"
         "end\n"},
        // Cut inside lines the result would not compile (its "def" never
        // ends): ruby -c refuses it, so nothing changes.
        {"ruby, after other text, ending inside a line", "spec/a_spec.rb", kRuby, {2, 11, 3, 11, false},
         Parameters::AllRemoved, "typed", kRuby},
        {"python 4-blank class, whole line, detected", "tests/a_test.py", kPython, {3, 0, 3, 68, false},
         Parameters::AsDetected, "fill_user",
         "class TestA:\n"
         "    def fill_user(self, user_name):\n"
         "        self.driver.find_element(By.ID, \"userName\").send_keys(user_name)\n\n"
         "    def test_a(self):\n"
         "        x = 1\n"
         "        self.fill_user(\"bob\")\n"},
        {"python, caret line, parameters removed", "tests/a_test.py", kPython, {2, 3, 0, 0, true},
         Parameters::AllRemoved, "setup_x",
         "class TestA:\n"
         "    def setup_x(self):\n"
         "        x = 1\n\n"
         "    def test_a(self):\n"
         "        self.setup_x()\n"
         "        self.driver.find_element(By.ID, \"userName\").send_keys(\"bob\")\n"},
        {"typescript, after the indentation through the line end", "tests/a.spec.ts", kTypeScript,
         {3, 2, 4, 0, false}, Parameters::AsDetected, "fill_user",
         "import { test } from '@playwright/test';\n"
         "\n"
         "  async function fill_user(page, user_name) {\n"
         "    await page.fill(\"#user-name\", user_name);\n"
         "  }\n\n"
         "test('a', async ({ page }) => {\n"
         "  await fill_user(page, \"bob\")\n"
         "});\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Several rows share a file name. Open writes the row's text anew, and the tab is closed
        // at the end of each pass, so no row sees the result of the one before.
        ScriptEditor* editor = Open(row.file, row.text);
        ASSERT_NE(editor, nullptr);
        Choose(editor, row.selection);
        RefactorExtractFunctionDialog dialog(editor, frame());
        ASSERT_TRUE(dialog.IsApplicable());
        ParameterListCtrl* list = dialog.GetParameterList();
        // The value equals the locator literal, so that literal has to be replaced as well: the
        // definition reads `find_element(:id, site)` and the call passes "username" ahead of
        // "alice".
        if (row.parameters == Parameters::FrontInserted)
            dialog.InsertParameterAtFront("site", "\"username\"");
        // Empties the control directly. Setting the name afterwards makes the dialog read the list
        // again.
        if (row.parameters == Parameters::AllRemoved)
            list->DeleteAllItems();
        dialog.GetNameField()->SetValue(row.name); // the text event refreshes the preview
        // True for the refused Ruby row as well: it means that the change was planned, not that it
        // passed the syntax check.
        ASSERT_TRUE(dialog.ApplyRefactoring());
        testsupport::WaitForRewrites();
        EXPECT_EQ(Text(editor), row.expected);
        // The call and the definition must form one undo step, or a single undo would leave half
        // of the change behind. In the refused row there is nothing to undo and the text stays as
        // it was.
        editor->Undo();
        EXPECT_EQ(Text(editor), row.text) << "one undo restores the text";
        editor->SetSavePoint();
        frame()->CloseEditorsOfFile(editor->GetFilePath());
        PumpEvents(20);
    }
}

TEST_F(ExtractFunction, ApplicableOnlyWithSomethingSelected)
{
    ScriptEditor* editor = Open("spec/b_spec.rb", "it \"a\" do\n   \t\n\n  x = 1\nend\n");
    const struct {
        Selection selection;
        bool applicable;
    } rows[] = {
        {{1, 0, 0, 0, true}, false}, // a caret line of white space
        {{2, 0, 0, 0, true}, false}, // an empty caret line
        {{1, 0, 1, 3, false}, false}, // one line of white space
        {{3, 0, 0, 0, true}, true},
        {{0, 0, 3, 2, false}, true},
    };
    // One tab serves all rows because nothing is applied. The dialog is rebuilt each time, since
    // it takes the selection when it is constructed.
    for (const auto& row : rows) {
        Choose(editor, row.selection);
        RefactorExtractFunctionDialog dialog(editor, frame());
        EXPECT_EQ(dialog.IsApplicable(), row.applicable) << row.selection.fromLine;
    }
}

TEST_F(ExtractFunction, ControlsHintAndOkLabel)
{
    ScriptEditor* editor = Open("spec/c_spec.js", kMocha);
    Choose(editor, {4, 0, 4, 70, false});
    RefactorExtractFunctionDialog dialog(editor, frame());
    EXPECT_EQ(dialog.GetTitle(), "Extract Function");
    EXPECT_EQ(dialog.GetSize().GetWidth(), 640);
    EXPECT_EQ(dialog.GetOkButton()->GetLabel(), "OK (Alt+R)");
    EXPECT_TRUE(dialog.GetRemoveButton()->IsEnabled()) << "a parameter was detected";
    EXPECT_EQ(XRCCTRL(dialog, "LABEL_EG_FUNCTION_NAME", wxStaticText)->GetLabel(), "e.g. enterCardName");
    // The name column shows a leading blank, and the value keeps its quotes because it is source
    // text to be pasted into the call. The name comes from the locator: "first-name" becomes
    // first_name.
    EXPECT_EQ(ListRows(dialog.GetParameterList()),
              (std::vector<std::pair<wxString, wxString>>{{" first_name", "\"Ann\""}}));
    dialog.GetNameField()->SetValue("fill");
    // `driver` is not in the parameter list, yet it leads the signature: the function will live in
    // the helper file, where the test's own variable cannot be reached.
    EXPECT_TRUE(dialog.GetPreview()->GetText().Contains("async function fill(driver, first_name) {"))
        << dialog.GetPreview()->GetText();

    // The `describe` line holds nothing to turn into a parameter, which gives the empty list and
    // with it the disabled Remove button.
    Choose(editor, {2, 0, 0, 0, true});
    RefactorExtractFunctionDialog nothingFound(editor, frame());
    EXPECT_EQ(nothingFound.GetParameterList()->GetItemCount(), 0);
    EXPECT_FALSE(nothingFound.GetRemoveButton()->IsEnabled());
}

TEST_F(ExtractFunction, PlaceholderTakesTheNameOnce)
{
    // `elem` carries no locator to take a name from, so the typed literal gets the placeholder
    // param_name. Leaving the name field then derives the real name from the function name:
    // enter_username gives username.
    ScriptEditor* editor = Open("spec/d_spec.rb", "it \"a\" do\n  elem.send_keys(\"secret\")\nend\n");
    Choose(editor, {1, 3, 0, 0, true});
    RefactorExtractFunctionDialog dialog(editor, frame());
    ASSERT_EQ(ListRows(dialog.GetParameterList()),
              (std::vector<std::pair<wxString, wxString>>{{" param_name", "\"secret\""}}));
    wxString afterFirst, afterSecond;
    RunModal(dialog, [&] {
        wxUIActionSimulator sim;
        TypeInto(dialog.GetNameField(), "enter_username");
        sim.Char(WXK_TAB); // leaves the name field
        PumpEventsUntil([&] { return dialog.GetParameterList()->GetItemText(0, 0) != " param_name"; }, 3000);
        afterFirst = dialog.GetParameterList()->GetItemText(0, 0);
        // Puts the placeholder back by hand, so the second time the field is left the list looks
        // as it did the first time. Only the dialog's memory of having renamed already can keep
        // the name now.
        dialog.UpdateParameter(0, "param_name", "\"secret\"");
        FocusOn(dialog.GetNameField());
        // FocusOn may have clicked into the middle of the text; without this the "x" could land
        // there and the name would not become enter_usernamex.
        dialog.GetNameField()->SetInsertionPointEnd();
        sim.Text("x");
        PumpEventsUntil([&] { return dialog.GetFunctionName() == "enter_usernamex"; }, 3000);
        sim.Char(WXK_TAB);
        // No change in the list is expected this time, so the wait watches the focus instead. The
        // short pump after it gives an unwanted rename time to show.
        PumpEventsUntil([&] { return wxWindow::FindFocus() != dialog.GetNameField(); }, 3000);
        PumpEvents(50);
        afterSecond = dialog.GetParameterList()->GetItemText(0, 0);
        dialog.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(afterFirst, " username");
    EXPECT_TRUE(dialog.GetPreview()->GetText().Contains("def enter_usernamex(param_name)"))
        << dialog.GetPreview()->GetText();
    EXPECT_EQ(afterSecond, " param_name") << "renamed a second time";
}

TEST_F(ExtractFunction, KeysApplyOrTypeAndAnEmptyNameIsRefused)
{
    const struct {
        const char* what;
        const char* typed; // into the name field first
        int key;
        int modifiers;
        // Whether the key extracts. If not, the dialog must still be open afterwards, and the test
        // cancels it.
        bool applies;   // the file changes and the dialog ends with OK
        bool warning;   // the empty-name warning shows
        const char* fieldAfter;
    } rows[] = {
        {"Alt+R", "go", 'r', wxMOD_ALT, true, false, "go"},
        {"Alt+Shift+R", "go", 'r', wxMOD_ALT | wxMOD_SHIFT, true, false, "go"},
        {"Enter", "go", WXK_RETURN, wxMOD_NONE, true, false, "go"},
        {"R types", "go", 'r', wxMOD_NONE, false, false, "gor"},
        {"Ctrl+R", "go", 'r', wxMOD_CONTROL, false, false, "go"},
        {"Enter without a name", "", WXK_RETURN, wxMOD_NONE, false, true, ""},
        {"Alt+R without a name", "", 'r', wxMOD_ALT, false, true, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ScriptEditor* editor = Open("spec/e_spec.rb", kRuby);
        Choose(editor, kCaretOnly);
        RefactorExtractFunctionDialog dialog(editor, frame());
        // Filled inside the modal run and checked after it, because the recorder that collects the
        // boxes is gone by then.
        std::vector<testsupport::ModalBoxRecorder::Box> shown;
        wxString field;
        bool openAfter = false;
        const int code = RunModal(dialog, [&] {
            testsupport::ModalBoxRecorder boxes; // answers the warning
            wxUIActionSimulator sim;
            TypeInto(dialog.GetNameField(), row.typed);
            FocusOn(dialog.GetNameField());
            dialog.GetNameField()->SetInsertionPointEnd();
            sim.Char(row.key, row.modifiers);
            // Ends as soon as the dialog closes or a warning appears. For the plain R and Ctrl+R
            // rows neither happens, so the full 1.5 seconds pass, which is their normal course.
            PumpEventsUntil([&] { return !dialog.IsModal() || !boxes.boxes().empty(); }, 1500);
            // Read before the test closes the dialog itself, or every row would seem to have
            // closed it. EndModal may be called only on a dialog that is still modal.
            openAfter = dialog.IsModal();
            field = dialog.GetFunctionName();
            shown = boxes.boxes();
            if (openAfter)
                dialog.EndModal(wxID_CANCEL);
        });
        // The change lands once the rewrite check has read it.
        testsupport::WaitForRewrites();
        EXPECT_EQ(code, row.applies ? wxID_OK : wxID_CANCEL);
        EXPECT_EQ(openAfter, !row.applies);
        EXPECT_EQ(field, row.fieldAfter);
        EXPECT_EQ(Text(editor) != kRuby, row.applies);
        // Must stop the test on a wrong count, because the lines below read the first box.
        ASSERT_EQ(shown.size(), row.warning ? 1u : 0u);
        if (row.warning) {
            EXPECT_EQ(shown[0].message, "You must enter the function name");
            EXPECT_EQ(shown[0].caption, "Warning");
        }
        editor->SetSavePoint();
        frame()->CloseEditorsOfFile(editor->GetFilePath());
        PumpEvents(20);
    }
}

// Runs the same extraction twice. With the helper closed, the definition is written to disk and
// announced in the change queue; with the helper open in a tab, only the tab's text changes and
// saving is left to the user.
TEST_F(ExtractFunction, MochaDefinitionGoesToTheHelperOnDiskOrInItsTab)
{
    const std::string helperBefore = ReadBytes(m_helper);
    const std::string expectedCall = "const helper = require('../test_helper');\n"
                                     "\n"
                                     "describe('a', function () {\n"
                                     "  it('b', async function () {\n"
                                     "    await helper.fill_name(driver, \"Ann\")\n"
                                     "  });\n"
                                     "});\n";
    for (bool helperOpen : {false, true}) {
        SCOPED_TRACE(helperOpen ? "helper open" : "helper closed");
        // The first pass leaves the definition in the file, so it is reset before the second pass
        // opens it. Opening first would load the old result into the tab.
        WriteBytes(m_helper, helperBefore);
        ScriptEditor* helperEditor = helperOpen ? frame()->OpenFileInEditor(FromUtf8(m_helper), false) : nullptr;
        ScriptEditor* editor = Open("spec/f_spec.js", kMocha);
        Choose(editor, {4, 0, 0, 0, true});
        // Only the growth of the queue is compared, so entries that are already waiting do not
        // matter.
        const size_t queued = frame()->GetFileChangeQueue().size();
        testsupport::ModalBoxRecorder boxes;
        {
            RefactorExtractFunctionDialog dialog(editor, frame());
            dialog.GetNameField()->SetValue("fill_name");
            ASSERT_TRUE(dialog.ApplyRefactoring());
            testsupport::WaitForRewrites();
        }
        EXPECT_EQ(Text(editor), expectedCall);
        const std::string definition = "async function fill_name(driver, first_name) {";
        if (helperOpen) {
            EXPECT_EQ(ReadBytes(m_helper), helperBefore) << "the disk is unchanged";
            EXPECT_TRUE(helperEditor->IsModified());
            EXPECT_NE(Text(helperEditor).find(definition), std::string::npos) << Text(helperEditor);
            EXPECT_NE(Text(helperEditor).find("module.exports.fill_name = fill_name;"), std::string::npos);
            EXPECT_EQ(frame()->GetFileChangeQueue().size(), queued);
            // Gives up the unsaved definition, so the tab closes without a question.
            helperEditor->SetSavePoint();
            frame()->CloseEditorsOfFile(helperEditor->GetFilePath());
        } else {
            const std::string after = ReadBytes(m_helper);
            EXPECT_NE(after.find(definition), std::string::npos) << after;
            EXPECT_NE(after.find("sendKeys(first_name);"), std::string::npos) << after;
            EXPECT_NE(after.find("module.exports.fill_name = fill_name;"), std::string::npos);
            // Fatal, because back() on an empty queue is undefined. The entry is then read through
            // a reference, so its checks come before events are pumped and the queue can be worked
            // off.
            ASSERT_EQ(frame()->GetFileChangeQueue().size(), queued + 1);
            const FileChangeNotification& change = frame()->GetFileChangeQueue().back();
            EXPECT_EQ(change.path, FromUtf8(m_helper));
            EXPECT_TRUE(change.madeByProgram);
            EXPECT_FALSE(change.isDirectory);
            EXPECT_EQ(change.kind, -1);
            int rc = -1;
            // Only parses the file and does not run it. Error output is joined to normal output so
            // that a failure shows node's message.
            const std::string check = testsupport::RunCommand("node --check '" + m_helper + "' 2>&1", &rc);
            EXPECT_EQ(rc, 0) << check;
            // The main timer takes the write as the program's own: no reload question.
            PumpEvents(1500);
        }
        EXPECT_TRUE(boxes.boxes().empty());
        editor->Undo();
        EXPECT_EQ(Text(editor), kMocha);
        editor->SetSavePoint();
        frame()->CloseEditorsOfFile(editor->GetFilePath());
        PumpEvents(20);
    }
}

// Spoils the helper in two ways and expects the same outcome: one warning that names the file, and
// neither the test nor the helper changed. A call without its definition would leave a broken
// test.
TEST_F(ExtractFunction, AHelperThatCannotTakeTheDefinitionChangesNothing)
{
    const std::string helperBefore = ReadBytes(m_helper);
    const struct {
        const char* what;
        std::function<void()> spoil;
    } rows[] = {
        {"not UTF-8", [&] { WriteBytes(m_helper, helperBefore + "// caf\xe9\n"); }},
        {"not writable", [&] {
             // Root takes another way to an unwritable file, and the return keeps the permission
             // changes below from being applied through the link.
             if (geteuid() == 0) {
                 // Permissions do not stop root: a link into a read-only
                 // file system does.
                 std::remove(m_helper.c_str());
                 ASSERT_EQ(symlink("/proc/version", m_helper.c_str()), 0);
                 return;
             }
             // Removes the invalid byte of the row before, while the file can still be written.
             // Then the folder loses write permission, which stops replacing the file, and the
             // file itself, which stops writing into it. The spec folder must exist by now; the
             // first row's Open has made sure of that.
             WriteBytes(m_helper, helperBefore);
             chmod(m_project.c_str(), 0500);
             chmod(m_helper.c_str(), 0400);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        row.spoil();
        // Read after spoiling, so the later comparison is with the spoiled content and not with
        // the original helper.
        const std::string helper = ReadBytes(m_helper);
        ScriptEditor* editor = Open("spec/g_spec.js", kMocha);
        Choose(editor, {4, 0, 0, 0, true});
        testsupport::ModalBoxRecorder boxes;
        {
            RefactorExtractFunctionDialog dialog(editor, frame());
            dialog.GetNameField()->SetValue("fill_name");
            // A file that cannot be read as text is refused at once; one the
            // disk refuses to write, when the checked change lands.
            const bool planned = dialog.ApplyRefactoring();
            EXPECT_EQ(planned, std::string(row.what) == "not writable");
            testsupport::WaitForRewrites();
        }
        // Restored before the fatal check below can leave the test, since the temporary folder
        // could not be emptied without write permission.
        chmod(m_project.c_str(), 0700);
        chmod(m_helper.c_str(), 0600);
        EXPECT_EQ(Text(editor), kMocha);
        EXPECT_FALSE(editor->IsModified());
        EXPECT_EQ(ReadBytes(m_helper), helper);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].caption, "Warning");
        EXPECT_TRUE(boxes.boxes()[0].message.Contains(FromUtf8(m_helper))) << boxes.boxes()[0].message;
        frame()->CloseEditorsOfFile(editor->GetFilePath());
        PumpEvents(20);
    }
}

TEST_F(ExtractFunction, JavaScriptWithoutAHelperIsRefused)
{
    frame()->GetProject()->syntaxFramework = "PlaywrightTest"; // no default helper file
    ScriptEditor* editor = Open("spec/h_spec.js", kMocha);
    Choose(editor, {4, 0, 0, 0, true});
    testsupport::ModalBoxRecorder boxes;
    RefactorExtractFunctionDialog dialog(editor, frame());
    dialog.GetNameField()->SetValue("fill_name");
    EXPECT_FALSE(dialog.ApplyRefactoring());
    // Waits although the call was refused, so that a rewrite queued by mistake would land and be
    // caught by the text comparison.
    testsupport::WaitForRewrites();
    EXPECT_EQ(Text(editor), kMocha);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Warning");
    frame()->GetProject()->syntaxFramework = "Mocha";
}

// A step file has no enclosing `describe` or class to hold the definition, so it goes above the
// first step. The bare `login("a")` yields no parameter, and its literal stays in the function.
TEST_F(ExtractFunction, StepDefinitionsGoToTheTopOfTheFile)
{
    const char* const steps = "Given(/^I log in$/) do\n  login(\"a\")\nend\n";
    ScriptEditor* editor = Open("features/step_definitions/login_steps.rb", steps);
    Choose(editor, {1, 0, 0, 0, true});
    RefactorExtractFunctionDialog dialog(editor, frame());
    dialog.GetNameField()->SetValue("log_in");
    ASSERT_TRUE(dialog.ApplyRefactoring());
    testsupport::WaitForRewrites();
    EXPECT_EQ(Text(editor), "  def log_in\n    login(\"a\")\n  end\n\nGiven(/^I log in$/) do\n    log_in\nend\n");
}
