// Names typed into the refactoring dialogs become code: through each
// dialog's OK a name that is not one of the file's language is refused with
// its reason, the dialog stays open and the text keeps its bytes; an
// accepted one leaves code that the language's own checker accepts.
#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "refactor/RefactorDialogProbe.h"
#include "refactor/RefactorExtractFunctionDialog.h"
#include "refactor/RefactorExtractPageDialog.h"
#include "refactor/RefactorRenameDialog.h"
#include "settings/AppConfig.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"

#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

using testsupport::ClickOn;
using testsupport::ParameterDialogDriver;
using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;
using testsupport::ReadBytes;
using testsupport::RunCommand;
using testsupport::RunModal;
using testsupport::WriteBytes;

namespace {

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
const char* const kMocha = "const helper = require('../test_helper');\n"
                           "\n"
                           "describe('a', function () {\n"
                           "  it('b', async function () {\n"
                           "    await driver.findElement(By.id(\"first-name\")).sendKeys(\"Ann\");\n"
                           "  });\n"
                           "});\n";
const char* const kRenameSpec = "describe \"login\" do\n"
                                "  def sign_in(user)\n"
                                "    user\n"
                                "  end\n"
                                "\n"
                                "  it \"works\" do\n"
                                "    sign_in(\"bob\")\n"
                                "  end\n"
                                "end\n";

// One non-ASCII letter, given as UTF-8 bytes so that it does not depend on the encoding the
// compiler assumes for the source. Ruby, Python and JavaScript accept such a letter as a name.
const wxString kUmlaut = wxString::FromUTF8("\xc3\xbc");

// Takes the raw bytes and their length, not a converted string, so that comparisons see a changed
// byte and do not end at a zero byte.
std::string Text(ScriptEditor* editor)
{
    const wxCharBuffer text = editor->GetTextRaw();
    return std::string(text.data(), text.length());
}

std::string Quote(const std::string& text)
{
    return ToUtf8(QuoteShellArgument(FromUtf8(text)));
}

// The language's own checker on the text, written to a scratch file with
// the given extension; its output, empty when it accepts.
std::string CheckerComplaint(const testsupport::TempDir& dir, const std::string& text, const std::string& extension)
{
    // Counts on through the whole test process, so no call reuses a scratch name: checked_1.rb may
    // be followed by checked_2.py.
    static int count = 0;
    const std::string path = dir.file("checked_" + std::to_string(++count) + extension);
    WriteBytes(path, text);
    // Ruby is the fallback: an extension other than .py or .js is checked as Ruby.
    std::string command = "ruby -c " + Quote(path);
    if (extension == ".py")
        command = "python3 -m py_compile " + Quote(path);
    else if (extension == ".js")
        command = "node --check " + Quote(path);
    int rc = -1;
    // The checkers report syntax errors on standard error, so it is merged in; otherwise a
    // complaint would be lost from the returned text.
    const std::string out = RunCommand(command + " 2>&1", &rc);
    // The exit code decides, not the output: a checker that prints a success message and exits
    // with 0 still gives an empty string. A failure with no output becomes, for example, "exit
    // status 1", so it cannot be taken for acceptance.
    return rc == 0 ? std::string() : out.empty() ? std::string("exit status ") + std::to_string(rc) : out;
}

// A name as typed into a dialog and whether OK must take it. The verdict belongs to one language
// and one kind of name: "valid?" is accepted as a Ruby method but refused as a Ruby parameter.
struct NameRow {
    wxString name;
    bool accepted;
};

// Fixture for the four dialogs' tests. A test first calls OpenNewProject, then for each row goes
// through Open, a dialog run with PressOK, the checks and Close, so that rows do not see each
// other's edits.
class NameChecks : public ::testing::Test {
protected:
    // Returns void because the ASSERT macros need it. The framework name doubles as the directory
    // name, so "RSpec" gives a project at RSpec/shop.tpr under the temporary directory.
    void OpenNewProject(const char* framework)
    {
        m_project = m_dir.path() + "/" + framework;
        testsupport::MakeDirs(m_project);
        wxString error;
        ASSERT_TRUE(CreateNewProject("shop", FromUtf8(m_project + "/shop.tpr"), "Selenium", framework,
                                     "https://www.example.com", 1, false, false, &error))
            << ToUtf8(error);
        // Set before OpenProject, because the setting has to be in force while the project loads.
        frame()->GetConfig()->openRecentProjectFilesOnLoadingProject = false;
        frame()->OpenProject(FromUtf8(m_project + "/shop.tpr"));
        ASSERT_NE(frame()->GetProject(), nullptr);
    }
    // Marks the editors as saved before closing, so that edits left by a test that stopped early
    // do not count as unsaved changes.
    void TearDown() override
    {
        for (ScriptEditor* editor : frame()->GetEditors())
            editor->SetSavePoint();
        frame()->CloseProject();
    }
    MainFrame* frame() const { return m_window.frame(); }
    // Writes the file before opening it, so the editor starts from the given text even when an
    // earlier row left another version on disk. The directory is the part before the last slash.
    ScriptEditor* Open(const std::string& relative, const std::string& text)
    {
        const std::string path = m_project + "/" + relative;
        testsupport::MakeDirs(path.substr(0, path.rfind('/')));
        WriteBytes(path, text);
        return frame()->OpenFileInEditor(FromUtf8(path), false);
    }
    // Drops the row's edits by marking them as saved, then lets pending events run before the next
    // row opens the same path again.
    void Close(ScriptEditor* editor)
    {
        editor->SetSavePoint();
        frame()->CloseEditorsOfFile(editor->GetFilePath());
        PumpEvents(20);
    }

    // Presses OK in the running dialog with the boxes answered; true when the
    // dialog is still open afterwards (it is then cancelled).
    static bool PressOK(wxDialog& dialog, wxButton* ok, std::vector<testsupport::ModalBoxRecorder::Box>* boxes)
    {
        // Lives for this one press, so it holds just the boxes that OK brought up; they are copied
        // out before it goes.
        testsupport::ModalBoxRecorder recorder;
        ClickOn(ok);
        // Two outcomes end the wait: the dialog closes, or a box was recorded. The second wait
        // gives the dialog time to settle before its state is read.
        PumpEventsUntil([&] { return !dialog.IsModal() || !recorder.boxes().empty(); }, 3000);
        PumpEvents(50);
        *boxes = recorder.boxes();
        // Read before EndModal, which itself ends the modal state. Without the cancel a refused
        // name would keep the caller's RunModal from returning.
        const bool open = dialog.IsModal();
        if (open)
            dialog.EndModal(wxID_CANCEL);
        return open;
    }

    // Declared before the window, so it is destroyed after it: the directory outlives the editors
    // that hold its files.
    testsupport::TempDir m_dir;
    testsupport::MainWindowFixture m_window;
    std::string m_project;
};

} // namespace

TEST_F(NameChecks, ExtractFunctionRefusesNamesThatAreNotIdentifiersOfTheFile)
{
    OpenNewProject("Mocha"); // the JavaScript definition goes to the project's helper
    const std::string helper = ToUtf8(frame()->GetProject()->DefaultHelperFile());
    ASSERT_FALSE(helper.empty());
    // The baseline for two uses: a refused name must leave the helper equal to it, and after each
    // name the helper is put back to it.
    const std::string helperBefore = ReadBytes(helper);
    const struct {
        const char* file;
        const char* text;
        // Lines and columns count from 0. {3, 5, -1, 0} puts the caret inside "driver" on the Ruby
        // click line, while {3, 0, 3, 68} selects the Python statement.
        int fromLine, fromColumn, toLine, toColumn; // toLine < 0: the caret only
        const char* extension;
        // The lists differ where the languages do: "valid?" is a method name in Ruby but no
        // identifier in Python or JavaScript. "class" is reserved in all three.
        std::vector<NameRow> names;
    } files[] = {
        {"spec/n_spec.rb", kRuby, 3, 5, -1, 0, ".rb",
         {{"", false},
          {"a/b", false},
          {"a b", false},
          {"1a", false},
          {"a/b " + kUmlaut, false},
          {"class", false},
          {kUmlaut, true},
          {"valid?", true}}},
        {"tests/n_test.py", kPython, 3, 0, 3, 68, ".py",
         {{"", false},
          {"a/b", false},
          {"a b", false},
          {"1a", false},
          {"valid?", false},
          {"class", false},
          {kUmlaut, true},
          {"fill_user", true}}},
        {"spec/n_spec.js", kMocha, 4, 0, -1, 0, ".js",
         {{"", false},
          {"a/b", false},
          {"a b", false},
          {"1a", false},
          {"valid?", false},
          {"class", false},
          {kUmlaut, true},
          {"fill_name", true}}},
    };
    for (const auto& file : files) {
        for (const NameRow& row : file.names) {
            SCOPED_TRACE(std::string(file.file) + " '" + ToUtf8(row.name) + "'");
            ScriptEditor* editor = Open(file.file, file.text);
            ASSERT_NE(editor, nullptr);
            // Adding a column to the line's start position works because these texts are ASCII,
            // where one character is one byte.
            if (file.toLine < 0)
                editor->GotoPos(editor->PositionFromLine(file.fromLine) + file.fromColumn);
            else
                editor->SetSelection(editor->PositionFromLine(file.fromLine) + file.fromColumn,
                                     editor->PositionFromLine(file.toLine) + file.toColumn);
            // Built after the caret or selection is set, since IsApplicable is asked straight away
            // for that place.
            RefactorExtractFunctionDialog dialog(editor, frame());
            ASSERT_TRUE(dialog.IsApplicable());
            std::vector<testsupport::ModalBoxRecorder::Box> boxes;
            bool open = false;
            // The callback runs while the dialog is modal, which PressOK depends on: it reads
            // IsModal to tell a refusal from an acceptance.
            const int code = RunModal(dialog, [&] {
                dialog.GetNameField()->SetValue(row.name);
                open = PressOK(dialog, dialog.GetOkButton(), &boxes);
            });
            // An accepted name lands once the rewrite check has read the result.
            testsupport::WaitForRewrites();
            if (row.accepted) {
                EXPECT_EQ(code, wxID_OK);
                EXPECT_TRUE(boxes.empty());
                EXPECT_NE(Text(editor), file.text);
                EXPECT_EQ(CheckerComplaint(m_dir, Text(editor), file.extension), "");
                // For JavaScript the definition lands in the helper, so checking the spec alone
                // would miss a bad name there.
                if (std::string(file.extension) == ".js") {
                    EXPECT_EQ(CheckerComplaint(m_dir, ReadBytes(helper), ".js"), "");
                }
            } else {
                EXPECT_TRUE(open);
                // Stops the test when the count is wrong, because the next line reads the first
                // box.
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_FALSE(boxes[0].message.empty());
                EXPECT_EQ(Text(editor), file.text);
                EXPECT_EQ(ReadBytes(helper), helperBefore);
            }
            // Puts the helper back after the checks, so the definition from one accepted
            // JavaScript name does not meet the next.
            WriteBytes(helper, helperBefore);
            Close(editor);
        }
    }
}

TEST_F(NameChecks, AddParameterRefusesNamesThatAreNotVariablesOfTheFile)
{
    OpenNewProject("RSpec");
    // Names the generated function binds itself, and Ruby's numbered
    // parameters, are refused too; a name with a combining accent is one.
    const std::vector<NameRow> names = {{"a/b", false},   {"a b", false}, {"1a", false}, {"valid?", false},
                                        {"class", false}, {"", false},    {kUmlaut, true}, {"user_name", true},
                                        {"self", false},  {"driver", false}, {"page", false}, {"_1", false},
                                        {wxString::FromUTF8("cafe\xcc\x81"), true}};
    for (const NameRow& row : names) {
        SCOPED_TRACE(ToUtf8(row.name));
        ScriptEditor* editor = Open("spec/p_spec.rb", kRuby);
        ASSERT_NE(editor, nullptr);
        editor->GotoPos(editor->PositionFromLine(3) + 5);
        RefactorExtractFunctionDialog dialog(editor, frame());
        std::vector<testsupport::ModalBoxRecorder::Box> boxes;
        bool parameterOpen = false;
        int rowsBefore = -1, rowsAfter = -1;
        // Starts as true so that a callback that never reaches the second OK fails the refused
        // rows; the row counts start at -1 for a similar reason.
        bool extractOpen = true;
        const int code = RunModal(dialog, [&] {
            // A valid function name, so that the parameter's name alone decides the row.
            dialog.GetNameField()->SetValue("click_go");
            rowsBefore = dialog.GetParameterList()->GetItemCount();
            // Must exist before the button is clicked: the click opens a nested dialog, and this
            // driver is what answers it.
            ParameterDialogDriver driver([&](AddParameterDialog& parameter) {
                parameter.GetNameField()->ChangeValue(row.name);
                // The same literal as in the extracted line, so an accepted parameter has a place
                // to stand in for it.
                parameter.GetValueField()->ChangeValue("\"go\"");
                parameterOpen = PressOK(parameter, parameter.GetOkButton(), &boxes);
            });
            ClickOn(XRCCTRL(dialog, "ID_BUTTON_ADD_PARAM", wxButton));
            PumpEventsUntil([&] { return driver.seen; }, 5000);
            PumpEvents(50);
            rowsAfter = dialog.GetParameterList()->GetItemCount();
            std::vector<testsupport::ModalBoxRecorder::Box> extractBoxes;
            // OK is pressed on the outer dialog after a refusal too: a refused parameter adds no
            // row and must not block the extraction.
            extractOpen = PressOK(dialog, dialog.GetOkButton(), &extractBoxes);
        });
        // An accepted name lands once the rewrite check has read the result.
        testsupport::WaitForRewrites();
        if (row.accepted) {
            EXPECT_FALSE(parameterOpen);
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(rowsAfter, rowsBefore + 1);
            EXPECT_EQ(code, wxID_OK);
            // None of the accepted names occurs in the original text, so a match comes from the
            // extraction. The search is by bytes, so the name with the combining accent must
            // arrive as typed, not in a composed form.
            EXPECT_NE(Text(editor).find(ToUtf8(row.name)), std::string::npos) << Text(editor);
            EXPECT_EQ(CheckerComplaint(m_dir, Text(editor), ".rb"), "");
        } else {
            EXPECT_TRUE(parameterOpen);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_FALSE(boxes[0].message.empty());
            EXPECT_EQ(rowsAfter, rowsBefore);
            EXPECT_FALSE(extractOpen);
            EXPECT_EQ(CheckerComplaint(m_dir, Text(editor), ".rb"), "");
        }
        Close(editor);
    }
}

TEST_F(NameChecks, RenameRefusesNamesThatAreNotRubyNamesOfTheKind)
{
    OpenNewProject("RSpec");
    // "Sign_in" is refused because a capital first letter makes it a constant in Ruby, while
    // "valid?" is fine for a method.
    const std::vector<NameRow> names = {{"a/b", false},   {"1a", false},      {"class", false},
                                        {"Sign_in", false}, {"a b", false},   {"", false},
                                        {kUmlaut, true},  {"valid?", true}};
    for (const NameRow& row : names) {
        SCOPED_TRACE(ToUtf8(row.name));
        ScriptEditor* editor = Open("spec/r_spec.rb", kRenameSpec);
        ASSERT_NE(editor, nullptr);
        editor->GotoPos(editor->PositionFromLine(1) + 8); // in "sign_in" of the definition
        RefactorRenameDialog dialog(editor, frame());
        ASSERT_EQ(dialog.GetKind(), "function");
        std::vector<testsupport::ModalBoxRecorder::Box> boxes;
        bool open = false;
        const int code = RunModal(dialog, [&] {
            dialog.GetNewNameField()->SetValue(row.name);
            open = PressOK(dialog, dialog.GetOkButton(), &boxes);
        });
        // An accepted name lands once the rewrite check has read the result.
        testsupport::WaitForRewrites();
        if (row.accepted) {
            EXPECT_EQ(code, wxID_OK);
            EXPECT_TRUE(boxes.empty());
            // Looks for the whole head of the definition, such as "def valid?(user)", so the
            // parameter list must survive as well.
            EXPECT_NE(Text(editor).find("def " + ToUtf8(row.name) + "(user)"), std::string::npos) << Text(editor);
            EXPECT_EQ(CheckerComplaint(m_dir, Text(editor), ".rb"), "");
        } else {
            EXPECT_TRUE(open);
            // Every refused name says why, a blank or empty one too.
            ASSERT_EQ(boxes.size(), 1u);
            // The message must quote a refused name such as "a/b" or "1a"; the empty one and the
            // one with a blank are excepted, and must just be refused with one box.
            if (!row.name.empty() && !row.name.Contains(" ")) {
                EXPECT_TRUE(boxes[0].message.Contains(row.name)) << boxes[0].message;
            }
            EXPECT_EQ(Text(editor), kRenameSpec);
            EXPECT_EQ(ReadBytes(m_project + "/spec/r_spec.rb"), kRenameSpec);
        }
        Close(editor);
    }
}

TEST_F(NameChecks, ExtractPageRefusesPageClassesAndFunctionsThatAreNotRubyNames)
{
    OpenNewProject("RSpec");
    // The first four rows spoil the function and the next three the page class, with the other
    // field valid, so the refusal can have one cause. The accepted rows come last and use two
    // classes, because page files are not removed between rows and a second one needs its own
    // file.
    const struct {
        const char* pageClass;
        wxString function;
        bool accepted;
    } rows[] = {
        {"LoginPage", "a/b", false},       {"LoginPage", "1a", false},     {"LoginPage", "a b", false},
        {"LoginPage", "class", false},     {"login page", "sign_in", false}, {"loginPage", "sign_in", false},
        {"Login/Page", "sign_in", false},  {"LoginPage", kUmlaut, true},  {"SignInPage", "valid?", true},
    };
    const std::string pagesDir = m_project + "/pages";
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.pageClass) + " " + ToUtf8(row.function));
        ScriptEditor* editor = Open("spec/x_spec.rb", kRuby);
        ASSERT_NE(editor, nullptr);
        editor->SetSelection(editor->PositionFromLine(2), editor->GetLineEndPosition(3));
        // Taken before the dialog runs; a refused row compares it with a second listing to show
        // that no page file was added or removed.
        const std::string listing = RunCommand("ls " + Quote(pagesDir));
        RefactorExtractPageDialog dialog(editor, frame());
        ASSERT_TRUE(dialog.IsApplicable());
        std::vector<testsupport::ModalBoxRecorder::Box> boxes;
        bool open = false;
        const int code = RunModal(dialog, [&] {
            dialog.GetPageField()->SetValue(row.pageClass);
            dialog.GetNameField()->SetValue(row.function);
            open = PressOK(dialog, dialog.GetOkButton(), &boxes);
        });
        // An accepted name lands once the rewrite check has read the result.
        testsupport::WaitForRewrites();
        if (row.accepted) {
            EXPECT_EQ(code, wxID_OK);
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(CheckerComplaint(m_dir, Text(editor), ".rb"), "");
            // The file name is the class name in lower case with underscores: LoginPage goes to
            // login_page.rb and SignInPage to sign_in_page.rb.
            const std::string page = pagesDir + "/" + (std::string(row.pageClass) == "LoginPage" ? "login_page.rb"
                                                                                                  : "sign_in_page.rb");
            EXPECT_NE(ReadBytes(page).find("def " + ToUtf8(row.function)), std::string::npos) << ReadBytes(page);
            EXPECT_EQ(CheckerComplaint(m_dir, ReadBytes(page), ".rb"), "");
        } else {
            EXPECT_TRUE(open);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_FALSE(boxes[0].message.empty());
            EXPECT_EQ(Text(editor), kRuby);
            EXPECT_EQ(RunCommand("ls " + Quote(pagesDir)), listing);
        }
        Close(editor);
    }
}
