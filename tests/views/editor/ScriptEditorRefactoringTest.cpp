// The editor's refactoring entries in the real main window: each opens its
// dialog for a selection it applies to and nothing for one it refuses; the
// move into a hook computes the target range and hook text, and the real
// move dialog applies them as one undoable step.
#include "models/TestFile.h"
#include "refactor/RefactorExtractFunctionDialog.h"
#include "refactor/RefactorExtractPageDialog.h"
#include "refactor/RefactorMoveDialog.h"
#include "refactor/RefactorMoveToHelperDialog.h"
#include "refactor/RefactorRenameDialog.h"
#include "support/UiDriver.h"
#include "support/GuiTestSupport.h"
#include "support/LogCapture.h"
#include "views/editor/EditorProjectFixture.h"

#include <wx/button.h>
#include <wx/log.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <functional>

using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;

namespace {

std::string Text(ScriptEditor* editor)
{
    const wxCharBuffer text = editor->GetTextRaw();
    return std::string(text.data(), text.length());
}

// Answers every modal dialog (Cancel unless told otherwise) without
// showing it, and records the type of each.
class DialogRecorder : public wxModalDialogHook {
public:
    explicit DialogRecorder(std::function<int(wxDialog*)> answer = {}) : m_answer(std::move(answer)) { Register(); }
    ~DialogRecorder() override { Unregister(); }
    const std::vector<std::string>& Shown() const { return m_shown; }

protected:
    int Enter(wxDialog* dialog) override
    {
        m_shown.push_back(typeid(*dialog).name());
        return m_answer ? m_answer(dialog) : wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

private:
    std::function<int(wxDialog*)> m_answer;
    std::vector<std::string> m_shown;
};

template <class Dialog>
std::string NameOf()
{
    return typeid(Dialog).name();
}

const char* const kCartSpec = "require 'rspec'\n"                  // 0
                              "describe \"Cart\" do\n"             // 1
                              "  before(:each) do\n"               // 2
                              "    @items = []\n"                  // 3
                              "  end\n"                            // 4
                              "\n"                                 // 5
                              "  after(:each) do\n"                // 6
                              "    @items.clear\n"                 // 7
                              "  end\n"                            // 8
                              "\n"                                 // 9
                              "  it \"adds\" do\n"                 // 10
                              "    @items << \"bob\"\n"            // 11
                              "    expect(@items.size).to eq(1)\n" // 12
                              "    @items.compact!\n"              // 13
                              "  end\n"                            // 14
                              "end\n";

const char* const kNoHooksSpec = "require 'rspec'\n"                  // 0
                                 "\n"                                 // 1
                                 "# a cart\n"                         // 2
                                 "# of items\n"                       // 3
                                 "\n"                                 // 4
                                 "describe \"Cart\" do\n"             // 5
                                 "  it \"adds\" do\n"                 // 6
                                 "    @items = [\"bob\"]\n"           // 7
                                 "    expect(@items.size).to eq(1)\n" // 8
                                 "  end\n"                            // 9
                                 "end\n";

const char* const kPytest = "import unittest\n"                          // 0
                            "\n"                                         // 1
                            "class TestCart(unittest.TestCase):\n"       // 2
                            "    def setUp(self):\n"                     // 3
                            "        self.items = []\n"                  // 4
                            "\n"                                         // 5
                            "    def test_adds(self):\n"                 // 6
                            "        self.items.append('bob')\n"         // 7
                            "        self.assertEqual(len(self.items), 1)\n"; // 8

const char* const kPytestTearDown = "import unittest\n"                        // 0
                                    "\n"                                       // 1
                                    "class TestTidy(unittest.TestCase):\n"     // 2
                                    "    def tearDown(self):\n"                // 3
                                    "        self.items = None\n"              // 4
                                    "    def test_adds(self):\n"               // 5
                                    "        self.items = ['bob']\n"           // 6
                                    "        self.assertEqual(len(self.items), 1)\n"; // 7

class RefactoringEntries : public testsupport::EditorProjectFixture {
protected:
    void SetUp() override { OpenProject("Selenium", "RSpec"); }
    void Select(ScriptEditor* editor, int line, int fromColumn, int endLine, int endColumn)
    {
        editor->SetSelection(editor->PositionFromLine(line) + fromColumn,
                             editor->PositionFromLine(endLine) + endColumn);
    }
};

} // namespace

// Each entry with a selection it applies to (its dialog opens once) and one
// it refuses (no dialog at all).
TEST_F(RefactoringEntries, OpenTheirDialogOnlyWhereTheyApply)
{
    ScriptEditor* spec = Open("spec/cart_spec.rb", kCartSpec);
    ScriptEditor* notes = Open("lib/notes.txt", "just text\n");
    ASSERT_TRUE(spec && notes);
    const struct {
        const char* name;
        ScriptEditor* editor;
        int line, column, selected;
        void (ScriptEditor::*entry)();
        std::string dialog; // empty: refused
    } cases[] = {
        {"extract function, a statement", spec, 11, 4, 5, &ScriptEditor::start_refactor_extract_function,
         NameOf<RefactorExtractFunctionDialog>()},
        {"extract function, a blank line", spec, 5, 0, 0, &ScriptEditor::start_refactor_extract_function, ""},
        {"extract page, a statement", spec, 12, 4, 0, &ScriptEditor::start_refactor_extract_page,
         NameOf<RefactorExtractPageDialog>()},
        {"extract page, a blank line", spec, 9, 0, 0, &ScriptEditor::start_refactor_extract_page, ""},
        {"rename, an instance variable", spec, 11, 6, 0, &ScriptEditor::start_refactor_rename,
         NameOf<RefactorRenameDialog>()},
        {"rename, a text file", notes, 0, 2, 0, &ScriptEditor::start_refactor_rename, ""},
        {"move to helper, outside a function", spec, 11, 4, 0, &ScriptEditor::start_refactor_move_to_helper, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame()->SelectEditorByFilePath(c.editor->GetFilePath());
        PutCaret(c.editor, c.line, c.column);
        if (c.selected)
            c.editor->SetSelection(c.editor->GetCurrentPos(), c.editor->GetCurrentPos() + c.selected);
        const std::string before = Text(c.editor);
        DialogRecorder dialogs;
        (c.editor->*c.entry)();
        if (c.dialog.empty())
            EXPECT_TRUE(dialogs.Shown().empty());
        else
            EXPECT_EQ(dialogs.Shown(), std::vector<std::string>{c.dialog});
        EXPECT_EQ(Text(c.editor), before);
    }
}

TEST_F(RefactoringEntries, MoveToHelperNeedsTheProjectsModelOfTheFile)
{
    const char* const text = "describe \"Cart\" do\n"
                             "  def open_cart\n"
                             "    visit \"/cart\"\n"
                             "  end\n"
                             "end\n";
    // Written before the project opens, so the project has its model.
    OpenProject("Selenium", "RSpec", {{"spec/open_spec.rb", text}});
    testsupport::WriteBytes(m_dir.file("outside_spec.rb"), text);
    ScriptEditor* outside = frame()->OpenFileInEditor(m_dir.wfile("outside_spec.rb"), false);
    ScriptEditor* inside = Open("spec/open_spec.rb");
    ASSERT_TRUE(outside && inside);
    ASSERT_EQ(frame()->GetProject()->FindProjectFile(outside->GetFilePath()), nullptr);
    ASSERT_NE(frame()->GetProject()->FindProjectFile(inside->GetFilePath()), nullptr);

    const struct {
        const char* name;
        ScriptEditor* editor;
        int line;
        std::string dialog;
        const char* logged;
    } cases[] = {
        {"the function line", inside, 1, NameOf<RefactorMoveToHelperDialog>(), ""},
        {"inside its body", inside, 2, "", ""},
        {"a file of no project model", outside, 1, "",
         "{Refactor} [Move to Helper] ignored, project file not found in project."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PutCaret(c.editor, c.line, 6);
        DialogRecorder dialogs;
        std::string logged;
        {
            testsupport::LogCapture log;
            c.editor->start_refactor_move_to_helper();
            logged = ToUtf8(log.Text());
        }
        if (c.dialog.empty())
            EXPECT_TRUE(dialogs.Shown().empty());
        else
            EXPECT_EQ(dialogs.Shown(), std::vector<std::string>{c.dialog});
        if (*c.logged)
            EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
        else
            EXPECT_EQ(logged.find("{Refactor}"), std::string::npos) << logged;
    }
}

// What the move hands its dialog: the steps, the hook text, and the range
// of the editor the hook text replaces (both ends at one point: inserted).
TEST_F(RefactoringEntries, MoveToHookPreparesTheHookTextAndItsTargetRange)
{
    const char* const hooksWithoutAfterAll = kCartSpec;
    std::string tenLines;
    for (int i = 0; i < 10; ++i)
        tenLines += "# line " + std::to_string(i) + "\n";
    const struct {
        const char* name;
        const char* file;
        const char* text;
        int line, fromColumn, endLine, endColumn; // the selection; all -1: none, caret on `line`
        int kind;
        const char* steps;
        const char* hook;
        int targetFirstLine, targetLastLine; // last -1: an insertion at the start of the first
        bool lineEnds = false; // the range takes the line ends around the lines (Python)
    } cases[] = {
        {"into an existing before hook: after its steps, a blank line between", "spec/a_spec.rb", kCartSpec, 13,
         0, 13, 19, 1, "    @items.compact!",
         "  before(:each) do\n    @items = []\n\n    @items.compact!\n  end\n\n", 2, 4},
        {"into an existing after hook: first, a blank line after", "spec/b_spec.rb", kCartSpec, 13, 0, 13, 19, 2,
         "    @items.compact!", "  after(:each) do\n    @items.compact!\n\n    @items.clear\n  end\n\n", 6, 8},
        {"a new hook right after the last hook block", "spec/c_spec.rb", hooksWithoutAfterAll, 13, 0, 13, 19, 3,
         "    @items.compact!", "after(:all) do\n    @items.compact!\nend\n", 9, -1},
        {"a new hook before the first test", "spec/d_spec.rb", kNoHooksSpec, 7, -1, -1, -1, 0,
         "    @items = [\"bob\"]", "before(:all) do\n    @items = [\"bob\"]\nend\n", 6, -1},
        {"neither hooks nor tests: two lines above the end", "spec/e_spec.rb", tenLines.c_str(), 3, -1, -1, -1,
         1, "# line 3", "before(:each) do\n# line 3\nend\n", 8, -1},
        {"a one-line file: at its start", "spec/f_spec.rb", "puts 1", 0, -1, -1, -1, 1, "puts 1",
         "before(:each) do\nputs 1\nend\n", 0, -1},
        {"python before hook: no blank lines", "tests/cart_test.py", kPytest, 7, -1, -1, -1, 1,
         "        self.items.append('bob')", "    def setUp(self):\n        self.items = []\n        self.items.append('bob')",
         3, 4, true},
        {"python after hook: the statement after the block stays out", "tests/tidy_test.py", kPytestTearDown, 7,
         -1, -1, -1, 2, "        self.assertEqual(len(self.items), 1)",
         "    def tearDown(self):\n        self.assertEqual(len(self.items), 1)\n        self.items = None\n", 3, 4,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptEditor* editor = Open(c.file, c.text);
        ASSERT_NE(editor, nullptr);
        if (c.fromColumn < 0)
            PutCaret(editor, c.line, 2);
        else
            Select(editor, c.line, c.fromColumn, c.endLine, c.endColumn);
        wxString steps;
        wxString hook;
        ASSERT_TRUE(editor->PrepareMoveToHook(c.kind, steps, hook));
        EXPECT_EQ(ToUtf8(steps), c.steps);
        EXPECT_EQ(ToUtf8(hook), c.hook);
        if (c.lineEnds) {
            EXPECT_EQ(editor->GetTargetStart(), editor->GetLineEndPosition(c.targetFirstLine - 1));
            EXPECT_EQ(editor->GetTargetEnd(), editor->PositionFromLine(c.targetLastLine + 1));
        } else {
            const int first = editor->PositionFromLine(c.targetFirstLine);
            EXPECT_EQ(editor->GetTargetStart(), first);
            EXPECT_EQ(editor->GetTargetEnd(),
                      c.targetLastLine < 0 ? first : editor->GetLineEndPosition(c.targetLastLine));
        }
        // The steps' line end goes with them.
        EXPECT_EQ(editor->GetSelectionEnd(), editor->PositionFromLine(c.line + 1));
        EXPECT_EQ(Text(editor), c.text);
    }
}

TEST_F(RefactoringEntries, MoveToHookTakesALineEndOnlyWhenTheSelectionStopsBeforeIt)
{
    ScriptEditor* editor = Open("spec/cart_spec.rb", kCartSpec);
    ASSERT_NE(editor, nullptr);
    wxString steps;
    wxString hook;
    // Ends at the end of line 12's text: extended over its line end.
    Select(editor, 11, 0, 12, 32);
    ASSERT_TRUE(editor->PrepareMoveToHook(1, steps, hook));
    EXPECT_EQ(editor->GetSelectionEnd(), editor->PositionFromLine(13));
    // Ends at the start of line 13 already: kept.
    Select(editor, 11, 0, 13, 0);
    ASSERT_TRUE(editor->PrepareMoveToHook(1, steps, hook));
    EXPECT_EQ(editor->GetSelectionEnd(), editor->PositionFromLine(13));
    EXPECT_EQ(ToUtf8(steps), "    @items << \"bob\"\n    expect(@items.size).to eq(1)");

    // Nothing to move, or a file that takes no hooks: no dialog.
    const struct {
        const char* name;
        const char* file;
        const char* text;
        const char* printed;
    } refused[] = {
        {"a blank caret line", "spec/blank_spec.rb", "describe \"x\" do\n   \nend\n", ""},
        {"a feature file", "features/cart.feature", "Feature: x\n   \n  Given a cart\n", "Not supported \n"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        ScriptEditor* other = Open(r.file, r.text);
        ASSERT_NE(other, nullptr);
        PutCaret(other, *r.printed ? 2 : 1, 2);
        DialogRecorder dialogs;
        testing::internal::CaptureStdout();
        other->MoveToHook(1);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(dialogs.Shown().empty());
        EXPECT_EQ(out, r.printed);
        EXPECT_EQ(Text(other), r.text);
    }
}

namespace {

// Move from the editor's pop-up: `downKeys` to the hook's entry, Enter, then
// OK in the real move dialog. Returns how many dialogs came up.
int MoveFromThePopUp(ScriptEditor* editor, int downKeys)
{
    testsupport::MenuOpenWatcher menus;
    testsupport::ModalWatcher modal;
    bool okClicked = false;
    testsupport::LaterInput pick([&] { return menus.Opened(); }, 150, [&] {
        wxUIActionSimulator keys;
        for (int i = 0; i < downKeys; ++i)
            keys.Char(WXK_DOWN);
        keys.Char(WXK_RETURN);
    });
    testsupport::LaterInput ok(300, [&] {
        okClicked = true;
        if (auto* dialog = dynamic_cast<RefactorMoveDialog*>(modal.Current()))
            testsupport::ClickOn(dialog->FindWindow(wxID_OK));
    }, &modal);
    editor->start_refactor_move();
    PumpEventsUntil([&] { return okClicked && !modal.Current(); }, 15000);
    // The move lands once the rewrite check has read its result.
    testsupport::WaitForRewrites();
    return modal.Count();
}

} // namespace

// Chosen from the editor's Move pop-up and applied through the real move
// dialog: the expected text, and one undo gives the old text back.
TEST_F(RefactoringEntries, MoveChosenFromThePopUpIsAppliedByTheDialogInOneUndoStep)
{
    const struct {
        const char* name;
        const char* file;
        const char* text;
        int line;
        int downKeys; // to the hook's entry of the pop-up
        std::string expected;
    } cases[] = {
        {"rspec before each", "spec/cart_spec.rb", kCartSpec, 13, 2,
         "require 'rspec'\n"
         "describe \"Cart\" do\n"
         "  before(:each) do\n"
         "    @items = []\n"
         // The preview's re-indentation leaves out the blank line.
         "    @items.compact!\n"
         "  end\n"
         "\n"
         "  after(:each) do\n"
         "    @items.clear\n"
         "  end\n"
         "\n"
         "  it \"adds\" do\n"
         "    @items << \"bob\"\n"
         "    expect(@items.size).to eq(1)\n"
         "  end\n"
         "end\n"},
        {"pytest before each", "tests/cart_test.py", kPytest, 7, 2,
         "import unittest\n\nclass TestCart(unittest.TestCase):\n    def setUp(self):\n        self.items = []\n"
         "        self.items.append('bob')\n\n    def test_adds(self):\n"
         "        self.assertEqual(len(self.items), 1)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptEditor* editor = Open(c.file, c.text);
        ASSERT_NE(editor, nullptr);
        frame()->SelectEditorByFilePath(editor->GetFilePath());
        editor->SetFocus();
        PutCaret(editor, c.line, 4);
        PumpEvents(100);

        EXPECT_EQ(MoveFromThePopUp(editor, c.downKeys), 1);
        EXPECT_EQ(Text(editor), c.expected);
        editor->Undo();
        EXPECT_EQ(Text(editor), c.text);
    }
}

namespace {

// The lines of a text that are not blank, without their indentation, sorted.
std::vector<std::string> SortedCodeLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        line.erase(0, line.find_first_not_of(" \t"));
        if (!line.empty())
            lines.push_back(line);
        start = end + 1;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Every line of the input is there, and only a new hook's first and last
// lines were added.
void ExpectEveryLineKeptBesideANewHook(const std::string& text, const std::string& moved)
{
    const std::vector<std::string> before = SortedCodeLines(text);
    const std::vector<std::string> after = SortedCodeLines(moved);
    EXPECT_TRUE(std::includes(after.begin(), after.end(), before.begin(), before.end())) << moved;
    EXPECT_EQ(after.size(), before.size() + 2) << moved;
}

} // namespace

// Steps on the line right after the last hook block: the new hook goes in
// exactly where they start. Chosen from the pop-up and applied by the real
// dialog, the move keeps every line of the file, the steps run in the hook,
// the saved file passes its language's checker and one undo restores it.
TEST_F(RefactoringEntries, MoveIntoANewHookWhereTheStepsStartKeepsEveryLine)
{
    const struct {
        const char* file;
        const char* text;
        int line;     // the caret line: the steps
        int kind;     // the hook's entry of the pop-up
        const char* header; // the new hook's first line, without indentation
        const char* checker;
    } cases[] = {
        {"spec/home_spec.rb",
         "describe 'x' do\n  before(:all) do\n    open_browser\n  end\n  visit_home\n  it 'a' do\n    click_a\n  end\nend\n",
         4, TestFile::BeforeEach, "before(:each) do", "ruby -c"},
        {"spec/after_spec.rb",
         "describe 'x' do\n  before(:all) do\n    open_browser\n  end\n  log_out\n  it 'a' do\n    click_a\n  end\nend\n",
         4, TestFile::AfterEach, "after(:each) do", "ruby -c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ScriptEditor* editor = Open(c.file, c.text);
        ASSERT_NE(editor, nullptr);
        frame()->SelectEditorByFilePath(editor->GetFilePath());
        editor->SetFocus();
        PutCaret(editor, c.line, 4);
        PumpEvents(100);
        const std::string steps = ToUtf8(editor->GetLine(c.line).Trim(true).Trim(false));

        ASSERT_EQ(MoveFromThePopUp(editor, c.kind + 1), 1);

        const std::string moved = Text(editor);
        ExpectEveryLineKeptBesideANewHook(c.text, moved);
        // The steps stand once, inside the new hook.
        const size_t header = moved.find(c.header);
        const size_t at = moved.find(steps);
        ASSERT_NE(header, std::string::npos) << moved << frame()->GetStatusBar()->GetStatusText(0);
        EXPECT_GT(at, header) << moved;
        EXPECT_EQ(moved.find(steps, at + 1), std::string::npos) << moved;

        ASSERT_TRUE(editor->SaveFile());
        int rc = -1;
        const std::string check =
            testsupport::RunCommand(std::string(c.checker) + " '" + ProjectFile(c.file) + "' 2>&1", &rc);
        EXPECT_EQ(rc, 0) << check << moved;

        editor->Undo();
        EXPECT_EQ(Text(editor), c.text);
    }
}

namespace {

// How many blocks are open at `at` in a text whose braces are all code.
int BraceDepthAt(const std::string& text, size_t at)
{
    int depth = 0;
    for (size_t i = 0; i < at && i < text.size(); ++i)
        depth += text[i] == '{' ? 1 : text[i] == '}' ? -1 : 0;
    return depth;
}

std::string MochaSpec(const std::string& hookHeader, const std::string& testHeader, const std::string& tail)
{
    return "const assert = require('assert');\n"       // 0
           "describe('cart', function () {\n"          // 1
           "  const items = [];\n"                     // 2
           "  " + hookHeader + "\n"                    // 3
           "    items.length = 0;\n"                   // 4
           "  });\n"                                   // 5
           "  " + testHeader + "\n"                    // 6
           "    items.push('bob');\n"                  // 7: the steps
           "    assert.deepStrictEqual(items, ['bob']);\n"
           "  });\n"
           "});\n" + tail;
}

} // namespace

// Steps moved into a new before-each hook of a Mocha file, whatever form
// its existing hook and tests are written in: the new hook stands beside
// the other hooks, not inside a test; every line stays; node accepts the
// saved file and Mocha still passes its test, the steps now run by the hook.
TEST_F(RefactoringEntries, MoveIntoANewMochaHookFindsItsPlaceForEveryHookForm)
{
    // Another describe block after the steps' one, with a hook of its own.
    const char* const otherBlock = "describe('other', function () {\n"
                                   "  let seen;\n"
                                   "  before(function () {\n"
                                   "    seen = [];\n"
                                   "  });\n"
                                   "  it('is empty', function () {\n"
                                   "    assert.deepStrictEqual(seen, []);\n"
                                   "  });\n"
                                   "});\n";
    const struct {
        const char* hook;
        const char* test;
        const char* tail = "";
    } cases[] = {
        {"before(function () {", "it('adds', function () {"},
        {"before(function() {", "it('adds', function() {"},
        {"before(async function () {", "it('adds', async function () {"},
        {"before(() => {", "it('adds', () => {"},
        {"before(async () => {", "it('adds', async () => {"},
        {"before(async function() {", "it('adds', async function() {"},
        {"before('empty the cart', function () {", "it('adds', function () {"},
        {"beforeEach(function () {", "it('adds', function () {"},
        {"beforeEach('empty the cart', async () => {", "it('adds', async () => {"},
        {"after (function (done) {\n    done();\n  });\n  before(function () {", "it('adds', function () {"},
        {"before(function () {", "it('adds', function () {", otherBlock},
        {"before(async function() {", "it('adds', async function() {", otherBlock},
    };
    const std::string mocha = testsupport::SourceDir() + "/../tools/node_modules/.bin/mocha";
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hook);
        const std::string file = "spec/form" + std::to_string(index++) + "_spec.js";
        const std::string text = MochaSpec(c.hook, c.test, c.tail);
        ScriptEditor* editor = Open(file, text.c_str());
        ASSERT_NE(editor, nullptr);
        frame()->SelectEditorByFilePath(editor->GetFilePath());
        editor->SetFocus();
        const int stepsLine = editor->LineFromPosition(static_cast<int>(text.find("items.push")));
        PutCaret(editor, stepsLine, 4);
        PumpEvents(100);

        ASSERT_EQ(MoveFromThePopUp(editor, TestFile::BeforeEach + 1), 1)
            << file << ": " << ToUtf8(frame()->GetStatusBar()->GetStatusText(0));

        const std::string moved = Text(editor);
        ExpectEveryLineKeptBesideANewHook(text, moved);
        // The new hook opens at the describe's level, as the test does, and
        // holds the steps.
        const size_t header = moved.find("beforeEach(async function() {");
        const size_t test = moved.find("it('adds'");
        ASSERT_NE(header, std::string::npos) << moved;
        ASSERT_NE(test, std::string::npos) << moved;
        EXPECT_EQ(BraceDepthAt(moved, header), 1) << moved;
        EXPECT_EQ(BraceDepthAt(moved, test), 1) << moved;
        EXPECT_LT(header, test) << moved;
        const size_t steps = moved.find("items.push('bob');");
        EXPECT_GT(steps, header) << moved;
        EXPECT_LT(steps, moved.find("});", header)) << moved;

        ASSERT_TRUE(editor->SaveFile());
        int rc = -1;
        const std::string path = ProjectFile(file);
        const std::string check = testsupport::RunCommand("node --check '" + path + "' 2>&1", &rc);
        EXPECT_EQ(rc, 0) << check << moved;
        const std::string run = testsupport::RunCommand("'" + mocha + "' --no-config '" + path + "' 2>&1", &rc);
        EXPECT_EQ(rc, 0) << run << moved;
        EXPECT_NE(run.find(*c.tail ? "2 passing" : "1 passing"), std::string::npos) << run;

        editor->Undo();
        EXPECT_EQ(Text(editor), text);
    }
}

// A Mocha file whose new hook has no place that can be told for sure
// (neither a hook nor a test in the steps' block, or a hook call whose end
// shares its line with more code): nothing changes, no dialog opens and
// the status line says why.
TEST_F(RefactoringEntries, MoveIntoANewMochaHookWithoutAPlaceChangesNothing)
{
    const struct {
        const char* name;
        const char* text;
        int line; // the steps
    } cases[] = {
        {"neither hook nor test",
         "describe('cart', function () {\n"
         "  const items = [];\n"
         "  items.push('bob');\n"
         "  // it('adds', function () {\n"
         "  const before = (f) => f;\n"
         "});\n",
         2},
        {"a hook ending where a test starts",
         "describe('cart', function () {\n"
         "  const items = [];\n"
         "  before(() => {\n"
         "    items.length = 0;\n"
         "  }); it('adds', () => {\n"
         "    items.push('bob');\n"
         "  });\n"
         "});\n",
         5},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = c.text;
        ScriptEditor* editor = Open("spec/no_place" + std::to_string(index++) + "_spec.js", c.text);
        ASSERT_NE(editor, nullptr);
        PutCaret(editor, c.line, 4);
        frame()->SetMainStatusText(wxString());
        DialogRecorder dialogs;
        testing::internal::CaptureStdout();
        editor->MoveToHook(TestFile::BeforeEach);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(dialogs.Shown().empty());
        EXPECT_EQ(Text(editor), text);
        const wxString status = frame()->GetStatusBar()->GetStatusText(0);
        EXPECT_NE(status.Find("Nothing was changed"), wxNOT_FOUND) << status;
    }
}
