// Rename in the real main window on a project made by CreateNewProject: per
// kind, from a caret, the old name, the kind and the usages tree; applying
// with usages unchecked changes the listed lines in the editor and on disk,
// one undo step per editor, and the project still loads and lists the same
// examples.
#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "refactor/RefactorDialogProbe.h"
#include "refactor/RefactorRenameDialog.h"
#include "settings/AppConfig.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/UiDriver.h"
#include "views/controls/wxCheckTree.h"

#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;
using testsupport::ReadBytes;
using testsupport::RunCommand;
using testsupport::RunModal;
using testsupport::WriteBytes;

namespace {

// Puts "count" in many roles so that a rename can go wrong in many ways: local, instance, class
// and global variable, string text, interpolation, comments and the tail of "recount". The numbers
// at the right are the 1-based lines that kRows refers to. The examples are listed by a dry run
// and not executed, so the driver calls need no browser.
const char* const kSpec = "load File.expand_path(\"../test_helper.rb\", __dir__)\n"       // 1
                          "load File.expand_path(\"../support_helper.rb\", __dir__)\n"    // 2
                          "\n"                                                            // 3
                          "$count = 0\n"                                                  // 4
                          "\n"                                                            // 5
                          "describe \"login\" do\n"                                       // 6
                          "  include TestHelper\n"                                        // 7
                          "  include SupportHelper\n"                                     // 8
                          "\n"                                                            // 9
                          "  before(:all) do\n"                                           // 10
                          "    @count = 0\n"                                              // 11
                          "  end\n"                                                       // 12
                          "\n"                                                            // 13
                          "  it \"signs in\" do\n"                                        // 14
                          "    count = 1\n"                                               // 15
                          "    login_page = LoginPage.new(driver)\n"                      // 16
                          "    login_page.sign_in(\"alice\")\n"                           // 17
                          "    do_login(\"bob\")\n"                                       // 18
                          "    @count = count-1 + @count\n"                               // 19
                          "    seen = defined?(@@count)\n"                                // 20
                          "    $count += count\n"                                         // 21
                          "    puts \"count is #{count}\" # count in a comment\n"         // 22
                          "    # count the rows\n"                                        // 23
                          "    recount = count\n"                                         // 24
                          "  end\n"                                                       // 25
                          "end\n";                                                        // 26

const char* const kHelper = "module SupportHelper\n"
                            "  def do_login(user)\n"
                            "    user\n"
                            "  end\n"
                            "end\n";

const char* const kPage = "require File.join(File.dirname(__FILE__), \"abstract_page.rb\")\n"
                          "\n"
                          "class LoginPage < AbstractPage\n"
                          "\n"
                          "  def initialize(driver)\n"
                          "    super(driver, \"\")\n"
                          "  end\n"
                          "\n"
                          "  def sign_in(user)\n"
                          "    user\n"
                          "  end\n"
                          "\n"
                          "end\n";

std::string Quote(const std::string& text)
{
    return ToUtf8(QuoteShellArgument(FromUtf8(text)));
}

// Raw bytes with their length, so that line ends and zero bytes count in comparisons.
std::string Text(ScriptEditor* editor)
{
    const wxCharBuffer text = editor->GetTextRaw();
    return std::string(text.data(), text.length());
}

// Lines count from 1 and come back without their "\n"; a "\r" before it stays. For "a\nb" and 2,
// the search finds the break at 1, start becomes 2 and the result is "b". A number past the end
// gives an empty string, so two texts of equal length can be compared beyond their last line.
std::string Line(const std::string& text, int number)
{
    size_t start = 0;
    for (int i = 1; i < number; ++i) {
        start = text.find('\n', start);
        if (start == std::string::npos)
            return std::string(); // past the end
        ++start;
    }
    // On a last line without a line end, find returns npos; the length is then larger than what is
    // left, and substr stops at the end of the text.
    return text.substr(start, text.find('\n', start) - start);
}

// The tree as "file item: usage item" texts, in order.
std::vector<std::string> TreeTexts(wxCheckTree* tree)
{
    std::vector<std::string> texts;
    wxTreeItemIdValue fileCookie;
    for (wxTreeItemId file = tree->GetFirstChild(tree->GetRootItem(), fileCookie); file.IsOk();
         file = tree->GetNextChild(tree->GetRootItem(), fileCookie)) {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = tree->GetFirstChild(file, cookie); item.IsOk(); item = tree->GetNextChild(file, cookie))
            texts.push_back(ToUtf8(tree->GetItemText(file) + ": " + tree->GetItemText(item)));
    }
    return texts;
}

// Finds the item by the same joined text that TreeTexts gives, so strings from a row or from its
// result can be passed straight in.
void Uncheck(wxCheckTree* tree, const std::string& text)
{
    wxTreeItemIdValue fileCookie;
    for (wxTreeItemId file = tree->GetFirstChild(tree->GetRootItem(), fileCookie); file.IsOk();
         file = tree->GetNextChild(tree->GetRootItem(), fileCookie)) {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = tree->GetFirstChild(file, cookie); item.IsOk();
             item = tree->GetNextChild(file, cookie)) {
            if (ToUtf8(tree->GetItemText(file) + ": " + tree->GetItemText(item)) == text) {
                tree->Uncheck(item);
                return;
            }
        }
    }
    // A text that matches nothing is a failure; otherwise the usage would stay checked and the
    // test would go on with the wrong set.
    ADD_FAILURE() << "no item " << text;
}

// Fixture with one RSpec project whose spec, helper and page are replaced by the texts above.
// SetUp leaves the project open, with m_examples holding the example list from before any rename.
class Rename : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_project = m_dir.path() + "/shop";
        testsupport::MakeDirs(m_project);
        wxString error;
        ASSERT_TRUE(CreateNewProject("shop", FromUtf8(m_project + "/shop.tpr"), "Selenium", "RSpec",
                                     "https://www.example.com", 1, false, false, &error))
            << ToUtf8(error);
        // The files are replaced before the project is opened, so loading it reads these texts and
        // not the template's.
        WriteBytes(Path("spec/login_spec.rb"), kSpec);
        WriteBytes(Path("support_helper.rb"), kHelper);
        WriteBytes(Path("pages/login_page.rb"), kPage);
        // Taken while the files are untouched; a later DryRun has to give the same text.
        m_examples = DryRun();
        frame()->GetConfig()->openRecentProjectFilesOnLoadingProject = false;
        frame()->OpenProject(FromUtf8(m_project + "/shop.tpr"));
        ASSERT_NE(frame()->GetProject(), nullptr);
    }
    // Clears the modified state of the open editors first, so that closing the project has no
    // unsaved edits to deal with.
    void TearDown() override
    {
        for (ScriptEditor* editor : frame()->GetEditors())
            editor->SetSavePoint();
        frame()->CloseProject();
    }
    MainFrame* frame() const { return m_window.frame(); }
    std::string Path(const std::string& relative) const { return m_project + "/" + relative; }
    // Lists the examples of the spec without running them, which still loads the spec with its
    // helpers. A file that no longer loads therefore shows as a non-zero exit code.
    std::string DryRun() const
    {
        int rc = -1;
        const std::string out =
            RunCommand("cd " + Quote(m_project) + " && rspec --dry-run -f d spec/login_spec.rb 2>&1", &rc);
        EXPECT_EQ(rc, 0) << out;
        // Cut before "Finished", because the summary that follows holds times that differ from run
        // to run. Without that word, find returns npos and the whole output is kept.
        return out.substr(0, out.find("Finished"));
    }

    // Declared before the window, so the directory is removed after the window is gone.
    testsupport::TempDir m_dir;
    testsupport::MainWindowFixture m_window;
    std::string m_project;
    std::string m_examples;
};

// One rename from a caret in the spec: what the dialog must show before OK, and what the editor,
// another file and the status bar must hold after it.
struct Row {
    const char* what;
    int line;                         // the caret's 1-based line in the spec
    const char* at;                   // the caret goes inside the first occurrence of this text
    int into;                         //   this many characters in
    const char* kind;
    const char* oldName;
    std::vector<const char*> tree;    // expected "file: usage" texts
    // Taken from the texts in tree; an entry that is not there fails in Uncheck.
    std::vector<const char*> unchecked;
    // May leave out the sigil: the global row types "total" and expects "$total".
    const char* newName;
    std::map<int, const char*> spec;  // spec lines after (others unchanged)
    const char* otherFile;            // a closed file that changes, or ""
    // Changed lines of otherFile, counted from 1; lines not listed must stay as they were.
    std::map<int, const char*> other;
    const char* status;               // "" when no status text is shown
};

const Row kRows[] = {
    {"local variable", 15, "count", 2, "local variable", "count",
     // One usage per line, in the block of the caret only (not line 11).
     {"spec/login_spec.rb:  15: count = 1", "spec/login_spec.rb:  19: @count = count-1 + @count",
      "spec/login_spec.rb:  20: seen = defined?(@@count)", "spec/login_spec.rb:  21: $count += count",
      "spec/login_spec.rb:  22: puts \"count is #{count}\" # count in a comment",
      "spec/login_spec.rb:  23: # count the rows", "spec/login_spec.rb:  24: recount = count"},
     {"spec/login_spec.rb:  24: recount = count"},
     "total",
     {{15, "    total = 1"}, {19, "    @count = total-1 + @count"}, {21, "    $count += total"},
      {22, "    puts \"count is #{total}\" # count in a comment"}, {23, "    # total the rows"}},
     "", {}, ""},
    {"instance variable", 11, "count", 3, "instance variable", "@count",
     {"spec/login_spec.rb:  11: @count = 0", "spec/login_spec.rb:  19: @count = count-1 + @count",
      "spec/login_spec.rb:  20: seen = defined?(@@count)"},
     {},
     "@total",
     {{11, "    @total = 0"}, {19, "    @total = count-1 + @total"}},
     "", {}, ""},
    {"global variable", 4, "count", 1, "global variable", "$count",
     {"spec/login_spec.rb:   4: $count = 0", "spec/login_spec.rb:  21: $count += count"},
     {"spec/login_spec.rb:   4: $count = 0"},
     "total",
     {{21, "    $total += count"}},
     "", {}, "Replaced 1 occurrences in 1 files"},
    {"helper function", 18, "do_login", 3, "function", "do_login",
     {"spec/login_spec.rb:  18: do_login(\"bob\")", "support_helper.rb:   2: def do_login(user)"},
     {},
     "sign_up",
     {{18, "    sign_up(\"bob\")"}},
     "support_helper.rb", {{2, "  def sign_up(user)"}}, "Replaced 2 occurrences in 2 files"},
    {"page class", 16, "LoginPage", 4, "class", "LoginPage",
     {"pages/login_page.rb:   3: class LoginPage < AbstractPage",
      "spec/login_spec.rb:  16: login_page = LoginPage.new(driver)"},
     {},
     "SignInPage",
     {{16, "    login_page = SignInPage.new(driver)"}},
     "pages/login_page.rb", {{3, "class SignInPage < AbstractPage"}}, "Replaced 2 occurrences in 2 files"},
    {"page function", 17, "sign_in", 2, "function", "sign_in",
     {"pages/login_page.rb:   9: def sign_in(user)", "spec/login_spec.rb:  17: login_page.sign_in(\"alice\")"},
     {},
     "log_in",
     {{17, "    login_page.log_in(\"alice\")"}},
     "pages/login_page.rb", {{9, "  def log_in(user)"}}, "Replaced 2 occurrences in 2 files"},
};

} // namespace

TEST_F(Rename, FindsUsagesPerKindAndRenamesTheCheckedOnes)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.what);
        // A row saves its renamed spec and may change the helper or page on disk, so the three
        // files are put back before the project is loaded again.
        WriteBytes(Path("spec/login_spec.rb"), kSpec);
        WriteBytes(Path("support_helper.rb"), kHelper);
        WriteBytes(Path("pages/login_page.rb"), kPage);
        frame()->OpenProject(FromUtf8(m_project + "/shop.tpr"));
        ASSERT_NE(frame()->GetProject(), nullptr);
        // Read before the rename as the baseline for the lines that must not change; empty when
        // the row expects no other file to change.
        const std::string otherBefore = *row.otherFile ? ReadBytes(Path(row.otherFile)) : std::string();
        ScriptEditor* editor = frame()->OpenFileInEditor(FromUtf8(Path("spec/login_spec.rb")), false);
        ASSERT_NE(editor, nullptr);
        const std::string caretLine = Line(kSpec, row.line);
        editor->GotoPos(editor->PositionFromLine(row.line - 1) + static_cast<int>(caretLine.find(row.at)) + row.into);
        // Cleared so that an expected empty status means this rename wrote none, not that an older
        // text was missed.
        frame()->SetMainStatusText("");

        RefactorRenameDialog dialog(editor, frame());
        ASSERT_TRUE(dialog.IsApplicable());
        EXPECT_EQ(ToUtf8(dialog.GetKind()), row.kind);
        EXPECT_EQ(ToUtf8(dialog.GetOldName()), row.oldName);
        EXPECT_EQ(ToUtf8(dialog.GetTypeLabel()->GetLabel()), row.kind);
        EXPECT_EQ(ToUtf8(dialog.GetOldNameLabel()->GetLabel()), row.oldName);
        const std::vector<std::string> expectedTree(row.tree.begin(), row.tree.end());
        // Compares order as well as content: the page file comes before the spec, and usages
        // follow their line numbers.
        EXPECT_EQ(TreeTexts(dialog.GetUsagesTree()), expectedTree);
        for (const char* item : row.unchecked)
            Uncheck(dialog.GetUsagesTree(), item);
        // OK waits for a first change of the name field. SetValue sends the text event that
        // enables it, which ChangeValue would not.
        EXPECT_FALSE(dialog.GetOkButton()->IsEnabled());
        dialog.GetNewNameField()->SetValue(row.newName);
        EXPECT_TRUE(dialog.GetOkButton()->IsEnabled());
        // Called directly, without a modal loop. The edits may land after it returns, so the texts
        // are read after WaitForRewrites.
        ASSERT_TRUE(dialog.ApplyRefactoring());
        testsupport::WaitForRewrites();

        const std::string text = Text(editor);
        // Covers the 26 lines of kSpec, so an unwanted change on an unlisted line fails with its
        // number.
        for (int line = 1; line <= 26; ++line) {
            const auto changed = row.spec.find(line);
            EXPECT_EQ(Line(text, line), changed == row.spec.end() ? Line(kSpec, line) : changed->second)
                << "line " << line;
        }
        // The rename edits an open file in its editor and leaves the disk to a later save, while a
        // closed file is changed on disk at once.
        EXPECT_EQ(ReadBytes(Path("spec/login_spec.rb")), kSpec) << "the open file is changed in its editor";
        if (*row.otherFile) {
            const std::string other = ReadBytes(Path(row.otherFile));
            // 13 is the length of the page file. The helper has 5 lines, and beyond them Line
            // gives an empty string on both sides.
            for (int line = 1; line <= 13; ++line) {
                const auto changed = row.other.find(line);
                EXPECT_EQ(Line(other, line), changed == row.other.end() ? Line(otherBefore, line) : changed->second)
                    << row.otherFile << " line " << line;
            }
        }
        EXPECT_EQ(ToUtf8(frame()->GetStatusBar()->GetStatusText(0)), row.status);

        // The project still parses and lists the same examples.
        ASSERT_TRUE(editor->SaveFile());
        // Works on the disk, which is why the editor is saved first.
        for (const char* file : {"spec/login_spec.rb", "support_helper.rb", "pages/login_page.rb"}) {
            int rc = -1;
            const std::string out = RunCommand("ruby -c " + Quote(Path(file)) + " 2>&1", &rc);
            EXPECT_EQ(rc, 0) << file << "\n" << out;
        }
        if (std::string(row.what) == "page class") {
            // The page models know the new class name.
            EXPECT_EQ(frame()->GetProject()->pageClasses.count("SignInPage"), 1u);
        }
        // The renamed project must load under rspec and give the same descriptions, which the
        // renames do not touch.
        EXPECT_EQ(DryRun(), m_examples);
        // One undo step takes the editor's changes back.
        editor->Undo();
        // One Undo has to bring back the whole text, so a rename of several lines must form a
        // single undo step, even after the save.
        EXPECT_EQ(Text(editor), kSpec);
        // The undo made the editor differ from the saved file again; this clears the modified
        // state before the project is closed.
        editor->SetSavePoint();
        frame()->CloseProject();
    }
}

TEST_F(Rename, ChangedLinesAndUncheckedFilesKeepTheirBytes)
{
    // A second file that uses the global in CR LF lines, and the helper.
    const std::string crlf = "$count = 5\r\nputs $count\r\n";
    // Written before the project is opened again, so that the search for the global can list it.
    WriteBytes(Path("spec/other_spec.rb"), crlf);
    frame()->OpenProject(FromUtf8(m_project + "/shop.tpr"));
    ScriptEditor* editor = frame()->OpenFileInEditor(FromUtf8(Path("spec/login_spec.rb")), false);
    ASSERT_NE(editor, nullptr);
    editor->GotoPos(editor->PositionFromLine(17) + 6); // in do_login("bob")
    {
        RefactorRenameDialog dialog(editor, frame());
        ASSERT_EQ(dialog.GetKind(), "function");
        // The helper changes after the search: its line is left.
        const std::string changed = "module SupportHelper\n  def do_login(user, x = 1)\n    user\n  end\nend\n";
        WriteBytes(Path("support_helper.rb"), changed);
        dialog.GetNewNameField()->SetValue("sign_up");
        ASSERT_TRUE(dialog.ApplyRefactoring());
        testsupport::WaitForRewrites();
        EXPECT_EQ(ReadBytes(Path("support_helper.rb")), changed);
        // The spec's own line is still renamed: a stale line in one file does not hold back the
        // others.
        EXPECT_EQ(Line(Text(editor), 18), "    sign_up(\"bob\")");
        // Only the line that changed is counted.
        EXPECT_EQ(ToUtf8(frame()->GetStatusBar()->GetStatusText(0)), "Replaced 1 occurrences in 1 files");
    }
    // Takes back the sign_up edit, so the second part starts from the original spec in the same
    // editor.
    editor->Undo();
    editor->GotoPos(editor->PositionFromLine(3) + 2); // in $count
    {
        RefactorRenameDialog dialog(editor, frame());
        ASSERT_EQ(dialog.GetKind(), "global variable");
        // The tree shows the lines without their "\r", although the file has CR LF ends.
        Uncheck(dialog.GetUsagesTree(), "spec/other_spec.rb:   1: $count = 5");
        Uncheck(dialog.GetUsagesTree(), "spec/other_spec.rb:   2: puts $count");
        dialog.GetNewNameField()->SetValue("total");
        ASSERT_TRUE(dialog.ApplyRefactoring());
        testsupport::WaitForRewrites();
        // Compared byte by byte, so a file with its usages unchecked may not even have its line
        // ends rewritten.
        EXPECT_EQ(ReadBytes(Path("spec/other_spec.rb")), crlf);
        EXPECT_EQ(ToUtf8(frame()->GetStatusBar()->GetStatusText(0)), "Replaced 2 occurrences in 1 files");
    }
}

// A name the rename cannot use is refused with the reason, by OK and by
// Alt+R alike; the dialog stays open for a better name.
TEST_F(Rename, RefusedNewNamesSayWhyByOkAndAltR)
{
    ScriptEditor* editor = frame()->OpenFileInEditor(FromUtf8(Path("spec/login_spec.rb")), false);
    ASSERT_NE(editor, nullptr);
    editor->GotoPos(editor->PositionFromLine(14) + 6);
    RefactorRenameDialog dialog(editor, frame());
    ASSERT_EQ(dialog.GetKind(), "local variable");
    EXPECT_EQ(dialog.GetOkButton()->GetLabel(), "OK (Alt+R)");
    // The reason is a fragment of the expected message, not the whole of it. Three blanks count as
    // an empty name, while a blank between two words gets its own reason.
    const struct {
        const char* name;
        const char* reason;
    } refused[] = {
        {"new total", "blank or a tab"},
        {"", "cannot be empty"},
        {"   ", "cannot be empty"},
        {"Total", "Nothing was renamed"},
    };
    testsupport::ModalWatcher boxes(true);
    std::vector<std::string> shown;
    // Results are collected inside the modal callback and checked after it, so a failed check
    // cannot leave the dialog running.
    std::vector<bool> enabled, openAfter;
    const int code = RunModal(dialog, [&] {
        wxUIActionSimulator sim;
        for (const auto& row : refused) {
            // The watcher counts boxes over the whole test, so a new box shows as a count above
            // this one.
            const int before = boxes.Count();
            dialog.GetNewNameField()->SetValue(wxString::FromUTF8(row.name));
            enabled.push_back(dialog.GetOkButton()->IsEnabled());
            // The key press is a simulated one and goes to the focused window, so the focus has to
            // be in the dialog before Alt+R is sent.
            dialog.GetNewNameField()->SetFocus();
            PumpEvents(100);
            sim.Char('r', wxMOD_ALT);
            PumpEventsUntil([&] { return boxes.Count() > before; }, 3000);
            // When no box came in time an empty text is stored, which fails the search for the
            // reason later; the list keeps one entry per name.
            shown.push_back(boxes.Count() > before ? ToUtf8(boxes.LastMessage()) : std::string());
            openAfter.push_back(dialog.IsModal());
        }
        // After the refusals a good name must still work in the same dialog, and Alt+R must close
        // it.
        dialog.GetNewNameField()->SetValue("total");
        sim.Char('r', wxMOD_ALT);
        PumpEventsUntil([&] { return !dialog.IsModal(); }, 3000);
        // Lets RunModal return when the shortcut did not close the dialog; the code is then not
        // wxID_OK and the test fails instead of hanging.
        if (dialog.IsModal())
            dialog.EndModal(wxID_CANCEL);
    });
    // The rename lands once the rewrite check has read every file.
    testsupport::WaitForRewrites();
    // Guards the loop below, which uses one index for four lists.
    ASSERT_EQ(shown.size(), std::size(refused));
    for (size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(refused[i].name);
        EXPECT_TRUE(enabled[i]) << "OK says why instead of greying out";
        EXPECT_NE(shown[i].find(refused[i].reason), std::string::npos) << shown[i];
        EXPECT_TRUE(openAfter[i]);
    }
    EXPECT_EQ(code, wxID_OK);
    EXPECT_EQ(Line(Text(editor), 15), "    total = 1");
}

TEST_F(Rename, AFileThatCannotBeChangedStopsTheWholeRenameWithOneWarning)
{
    const std::string latin1Helper = "module SupportHelper\n"
                                     "  # caf\xe9\n"
                                     "  def do_login(user)\n"
                                     "    user\n"
                                     "  end\n"
                                     "end\n";
    // Three reasons why the helper cannot be changed. The spec could be changed in each case, so
    // an edit there would show a rename done by halves.
    const struct {
        const char* what;
        std::string helper;  // the helper at the search
        bool growAfterSearch; // the helper passes 1 MiB before OK
        bool openHelper;      // the helper is open in a tab
    } rows[] = {
        {"not UTF-8", latin1Helper, false, false},
        {"over 1 MiB", kHelper, true, false},
        {"read-only tab", latin1Helper, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        testsupport::ModalBoxRecorder boxes; // opening a file that is not UTF-8 may tell so
        // The row before ends with an unsaved rename in the spec, so its editors are marked as
        // saved before the project is closed.
        for (ScriptEditor* open : frame()->GetEditors())
            open->SetSavePoint();
        frame()->CloseProject();
        WriteBytes(Path("spec/login_spec.rb"), kSpec);
        WriteBytes(Path("support_helper.rb"), row.helper);
        frame()->OpenProject(FromUtf8(m_project + "/shop.tpr"));
        ASSERT_NE(frame()->GetProject(), nullptr);
        ScriptEditor* helperTab = nullptr;
        if (row.openHelper) {
            helperTab = frame()->OpenFileInEditor(FromUtf8(Path("support_helper.rb")), false);
            ASSERT_NE(helperTab, nullptr);
            // Checks the premise of the row: the tab is read-only because of the text's encoding,
            // with no call here that sets it.
            ASSERT_TRUE(helperTab->GetReadOnly());
        }
        ScriptEditor* editor = frame()->OpenFileInEditor(FromUtf8(Path("spec/login_spec.rb")), false);
        ASSERT_NE(editor, nullptr);
        editor->GotoPos(editor->PositionFromLine(17) + 6); // in do_login("bob")
        frame()->SetMainStatusText("");

        RefactorRenameDialog dialog(editor, frame());
        ASSERT_EQ(dialog.GetKind(), "function");
        // Item 0 is the spec's call and item 1 the helper's definition; the second text is used
        // again below to uncheck it.
        std::vector<std::string> tree = TreeTexts(dialog.GetUsagesTree());
        ASSERT_EQ(tree.size(), 2u);
        EXPECT_EQ(tree[1].rfind("support_helper.rb:", 0), 0u) << tree[1];
        // 1 MiB is 1048576 bytes, and the added 1100000 alone exceed it. They form a Ruby comment
        // on a line of their own at the end, so the listed line stays as it was found and the size
        // is what stops the rename.
        if (row.growAfterSearch)
            WriteBytes(Path("support_helper.rb"), row.helper + std::string(1100000, '#') + "\n");
        // Read after the growth, so the comparison is with the file as it was when the rename
        // started.
        const std::string helperBefore = ReadBytes(Path("support_helper.rb"));
        const std::string helperTabBefore = helperTab ? Text(helperTab) : std::string();
        dialog.GetNewNameField()->SetValue("sign_up");
        // Opening a file may have shown boxes already, so the warning is counted from here.
        const size_t shown = boxes.boxes().size();
        EXPECT_FALSE(dialog.ApplyRefactoring()) << "the dialog stays open";
        testsupport::WaitForRewrites();

        // Nothing changed anywhere, and one warning names the helper.
        EXPECT_EQ(Text(editor), kSpec);
        // Equal text alone would not show an edit that was made and taken back; the modified flag
        // must be clear as well.
        EXPECT_FALSE(editor->GetModify());
        EXPECT_EQ(ReadBytes(Path("support_helper.rb")), helperBefore);
        if (helperTab)
            EXPECT_EQ(Text(helperTab), helperTabBefore);
        EXPECT_EQ(ToUtf8(frame()->GetStatusBar()->GetStatusText(0)), "");
        // Stops before back() is read when no warning came.
        ASSERT_EQ(boxes.boxes().size(), shown + 1);
        EXPECT_TRUE(boxes.boxes().back().message.Contains(FromUtf8(Path("support_helper.rb"))))
            << ToUtf8(boxes.boxes().back().message);

        // With the helper's usage unchecked the rest is renamed.
        Uncheck(dialog.GetUsagesTree(), tree[1]);
        // The same dialog is used again, so a refused attempt must leave its list of usages in a
        // state that still works.
        EXPECT_TRUE(dialog.ApplyRefactoring());
        testsupport::WaitForRewrites();
        EXPECT_EQ(Line(Text(editor), 18), "    sign_up(\"bob\")");
        EXPECT_EQ(ReadBytes(Path("support_helper.rb")), helperBefore);
        EXPECT_EQ(ToUtf8(frame()->GetStatusBar()->GetStatusText(0)), "Replaced 1 occurrences in 1 files");
        // The second attempt succeeds without a further box, so the total is still one more than
        // before the first.
        EXPECT_EQ(boxes.boxes().size(), shown + 1);
    }
}

TEST_F(Rename, ALocalVariableIsRenamedPastRubyLiteralsAndNotInKeysOrWordLists)
{
    // Holds text that can mislead a simple scan for strings: ?" is a character and /'/ a pattern,
    // and neither opens a string, so the count after them is code. The words in %w and %i are
    // data, and "count:" is a hash key.
    const std::string before = "describe \"literals\" do\n"
                               "  it \"renames\" do\n"
                               "    count = 1\n"
                               "    c = ?\" ; x = count\n"
                               "    s = \"a'b\".split(/'/).first(count)\n"
                               "    names = %w[count other] + %i[count].map(&:to_s) + [count.to_s]\n"
                               "    h = {count: count}\n"
                               "    g = {count:, other: 1}\n"
                               "    y = count > 0 ? count : 0\n"
                               "    expect(h[:count] + g[:count] + y + x).to eq(4)\n"
                               "  end\n"
                               "end\n";
    // Keys and word lists keep "count" while values change. The short form {count:, other: 1} must
    // become {count: total, other: 1}, because the short form takes its value from a variable
    // named like the key.
    const std::string after = "describe \"literals\" do\n"
                              "  it \"renames\" do\n"
                              "    total = 1\n"
                              "    c = ?\" ; x = total\n"
                              "    s = \"a'b\".split(/'/).first(total)\n"
                              "    names = %w[count other] + %i[count].map(&:to_s) + [total.to_s]\n"
                              "    h = {count: total}\n"
                              "    g = {count: total, other: 1}\n"
                              "    y = total > 0 ? total : 0\n"
                              "    expect(h[:count] + g[:count] + y + x).to eq(4)\n"
                              "  end\n"
                              "end\n";
    WriteBytes(Path("spec/literals_spec.rb"), before);
    frame()->OpenProject(FromUtf8(m_project + "/shop.tpr"));
    ScriptEditor* editor = frame()->OpenFileInEditor(FromUtf8(Path("spec/literals_spec.rb")), false);
    ASSERT_NE(editor, nullptr);
    editor->GotoPos(editor->PositionFromLine(2) + 6); // in "count = 1"
    RefactorRenameDialog dialog(editor, frame());
    ASSERT_EQ(dialog.GetKind(), "local variable");
    dialog.GetNewNameField()->SetValue("total");
    ASSERT_TRUE(dialog.ApplyRefactoring());
    testsupport::WaitForRewrites();
    EXPECT_EQ(Text(editor), after);
    // Saved because ruby and rspec read the file from disk, and the rename changed it in the
    // editor.
    ASSERT_TRUE(editor->SaveFile());
    int rc = -1;
    const std::string out = RunCommand("ruby -c " + Quote(Path("spec/literals_spec.rb")) + " 2>&1", &rc);
    EXPECT_EQ(rc, 0) << out;
    // The renamed example still passes.
    const std::string run =
        RunCommand("cd " + Quote(m_project) + " && rspec spec/literals_spec.rb 2>&1", &rc);
    // The example expects 4: h[:count], g[:count], y and x are 1 each. A renamed key would give
    // nil, and a value left as "count" would be an unknown name, so the run fails in both cases
    // where ruby -c may not.
    EXPECT_EQ(rc, 0) << run;
}

TEST_F(Rename, AVariableInAReadOnlyTabIsNotRenamedAndTheUserIsTold)
{
    // Not UTF-8: the tab opens read-only.
    const std::string latin1 = "describe \"x\" do\n  it \"y\" do\n    count = 1 # caf\xe9\n    puts count\n  end\nend\n";
    WriteBytes(Path("spec/latin1_spec.rb"), latin1);
    // In place before the file is opened, because opening it may show a box of its own.
    testsupport::ModalBoxRecorder boxes;
    ScriptEditor* editor = frame()->OpenFileInEditor(FromUtf8(Path("spec/latin1_spec.rb")), false);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->GetReadOnly());
    // The editor's bytes may differ from the file's for text that is not UTF-8, so the tab is
    // compared with itself and the file with latin1.
    const std::string text = Text(editor);
    editor->GotoPos(editor->PositionFromLine(2) + 6); // in "count = 1"
    RefactorRenameDialog dialog(editor, frame());
    ASSERT_EQ(dialog.GetKind(), "local variable");
    dialog.GetNewNameField()->SetValue("total");
    // Leaves out what opening the file may have shown, so that one further box must come from the
    // rename.
    const size_t shown = boxes.boxes().size();
    EXPECT_FALSE(dialog.ApplyRefactoring());
    testsupport::WaitForRewrites();
    EXPECT_EQ(Text(editor), text);
    // No undo step may be left behind, not even one that changed nothing.
    EXPECT_FALSE(editor->CanUndo());
    EXPECT_EQ(ReadBytes(Path("spec/latin1_spec.rb")), latin1);
    ASSERT_EQ(boxes.boxes().size(), shown + 1);
    EXPECT_TRUE(boxes.boxes().back().message.Contains("read-only")) << ToUtf8(boxes.boxes().back().message);
}

// A local variable renamed past text that is not code: heredocs (but their
// interpolations), strings over several lines, character literals, and a
// last line without a line end. The renamed file passes ruby -c.
TEST_F(Rename, ALocalVariableLeavesStringTextOverSeveralLinesAlone)
{
    // The variable is set on the third line of each text. The heredoc with a quoted tag does not
    // interpolate, so its #{cnt} is plain text and stays; with two heredocs on a line the bodies
    // follow in order, and the interpolation in the second is still code. ?c is a character even
    // when the variable is named c. In the last row neither text ends with a line end, so the
    // rename may not add one.
    const struct {
        const char* what;
        const char* before;
        const char* after;
    } rows[] = {
        {"heredoc with an interpolation",
         "describe \"h\" do\n  it \"x\" do\n    cnt = 1\n    s = <<~SQL\n      SELECT c FROM t #{cnt}\n    SQL\n    puts s, cnt\n  end\nend\n",
         "describe \"h\" do\n  it \"x\" do\n    total = 1\n    s = <<~SQL\n      SELECT c FROM t #{total}\n    SQL\n    puts s, total\n  end\nend\n"},
        {"quoted heredoc keeps its interpolation text",
         "describe \"h\" do\n  it \"x\" do\n    cnt = 1\n    s = <<-'EOS'\n      c #{cnt}\n    EOS\n    puts s, cnt\n  end\nend\n",
         "describe \"h\" do\n  it \"x\" do\n    total = 1\n    s = <<-'EOS'\n      c #{cnt}\n    EOS\n    puts s, total\n  end\nend\n"},
        {"two heredocs on a line",
         "describe \"h\" do\n  it \"x\" do\n    cnt = 1\n    p(<<~A, <<~B, cnt)\n      c\n    A\n      c #{cnt}\n    B\n  end\nend\n",
         "describe \"h\" do\n  it \"x\" do\n    total = 1\n    p(<<~A, <<~B, total)\n      c\n    A\n      c #{total}\n    B\n  end\nend\n"},
        {"character literal",
         "describe \"h\" do\n  it \"x\" do\n    cnt = 1\n    puts ?c, cnt\n  end\nend\n",
         "describe \"h\" do\n  it \"x\" do\n    total = 1\n    puts ?c, total\n  end\nend\n"},
        {"string over several lines",
         "describe \"h\" do\n  it \"x\" do\n    cnt = 1\n    s = \"a\n c \\\" c\n#{cnt}\"\n    t = %Q{\n c }\n    puts s, t, cnt\n  end\nend\n",
         "describe \"h\" do\n  it \"x\" do\n    total = 1\n    s = \"a\n c \\\" c\n#{total}\"\n    t = %Q{\n c }\n    puts s, t, total\n  end\nend\n"},
        {"one-letter variable",
         "describe \"h\" do\n  it \"x\" do\n    c = 1\n    puts c\n  end\nend\n",
         "describe \"h\" do\n  it \"x\" do\n    total = 1\n    puts total\n  end\nend\n"},
        {"character literal of the variable's letter",
         "describe \"h\" do\n  it \"x\" do\n    c = 1\n    puts ?c, c\n  end\nend\n",
         "describe \"h\" do\n  it \"x\" do\n    total = 1\n    puts ?c, total\n  end\nend\n"},
        {"no last line end",
         "describe \"h\" do\n  it \"x\" do\n    cnt = 1\n    puts cnt\n  end\nend",
         "describe \"h\" do\n  it \"x\" do\n    total = 1\n    puts total\n  end\nend"},
    };
    frame()->OpenProject(FromUtf8(m_project + "/shop.tpr"));
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A file of its own for each row, so a saved rename or an open tab does not affect the
        // next.
        const std::string name = "spec/text" + std::to_string(++n) + "_spec.rb";
        WriteBytes(Path(name), row.before);
        ScriptEditor* editor = frame()->OpenFileInEditor(FromUtf8(Path(name)), false);
        ASSERT_NE(editor, nullptr);
        // Here the caret is at the name's first character, not inside it; the dialog must find the
        // variable from there too.
        editor->GotoPos(editor->PositionFromLine(2) + 4); // at the name on the third line
        RefactorRenameDialog dialog(editor, frame());
        ASSERT_EQ(dialog.GetKind(), "local variable");
        dialog.GetNewNameField()->SetValue("total");
        // Created after the dialog, so it holds what applying shows. The loop below turns a box
        // into a failure with its message.
        testsupport::ModalBoxRecorder boxes;
        EXPECT_TRUE(dialog.ApplyRefactoring());
        testsupport::WaitForRewrites();
        for (const auto& box : boxes.boxes())
            ADD_FAILURE() << ToUtf8(box.message);
        EXPECT_EQ(Text(editor), row.after) << ToUtf8(frame()->GetStatusBar()->GetStatusText(0));
        ASSERT_TRUE(editor->SaveFile());
        int rc = -1;
        const std::string out = RunCommand("ruby -c " + Quote(Path(name)) + " 2>&1", &rc);
        EXPECT_EQ(rc, 0) << out;
    }
}

// A function renamed in several files: a heredoc that holds the name keeps
// its text while the calls change, and every file passes ruby -c. Started
// from a tab that holds two selections, the rename changes no file, on disk
// or in a tab, and the status line says why.
TEST_F(Rename, SeveralFilesLandTogetherOrNotAtAll)
{
    const std::string text = "module TextHelper\n  def note\n    <<~EOS\n      do_login here\n    EOS\n  end\n\n"
                             "  def again\n    do_login(\"x\")\n  end\nend";
    // Written before the project is opened again, so that the search can list its call.
    WriteBytes(Path("text_helper.rb"), text);
    frame()->OpenProject(FromUtf8(m_project + "/shop.tpr"));
    ScriptEditor* editor = frame()->OpenFileInEditor(FromUtf8(Path("spec/login_spec.rb")), false);
    ASSERT_NE(editor, nullptr);
    const std::string spec = Text(editor);
    testsupport::ModalBoxRecorder boxes;

    editor->SetSelection(editor->PositionFromLine(17) + 6, editor->PositionFromLine(17) + 6); // in do_login("bob")
    editor->AddSelection(editor->PositionFromLine(14) + 6, editor->PositionFromLine(14) + 4);
    editor->SetMainSelection(0);
    {
        RefactorRenameDialog dialog(editor, frame());
        // The kind shows that the name was taken from the call and not from the local variable
        // under the second selection.
        ASSERT_EQ(dialog.GetKind(), "function");
        dialog.GetNewNameField()->SetValue("sign_up");
        dialog.ApplyRefactoring();
        testsupport::WaitForRewrites();
    }
    // Copied before the second rename writes its own status.
    const std::string status = ToUtf8(frame()->GetStatusBar()->GetStatusText(0));
    EXPECT_EQ(Text(editor), spec);
    EXPECT_FALSE(editor->CanUndo());
    // These two files are closed and could be written on their own, so their bytes show that the
    // selection in one tab holds back the other files too.
    EXPECT_EQ(ReadBytes(Path("text_helper.rb")), text);
    EXPECT_EQ(ReadBytes(Path("support_helper.rb")), kHelper);
    EXPECT_NE(status.find("one selection"), std::string::npos) << status;

    // One caret: all three files change, the heredoc's text stays.
    editor->SetEmptySelection(editor->PositionFromLine(17) + 6);
    {
        RefactorRenameDialog dialog(editor, frame());
        dialog.GetNewNameField()->SetValue("sign_up");
        EXPECT_TRUE(dialog.ApplyRefactoring());
        testsupport::WaitForRewrites();
    }
    EXPECT_EQ(Line(Text(editor), 18), "    sign_up(\"bob\")") << ToUtf8(frame()->GetStatusBar()->GetStatusText(0));
    std::string renamed = text;
    // Searches with the argument, which skips the heredoc's "do_login here", and replaces the 8
    // characters of "do_login".
    renamed.replace(renamed.find("do_login(\"x\")"), 8, "sign_up");
    // Compares the whole file, so the heredoc's text and the missing last line end are both
    // covered.
    EXPECT_EQ(ReadBytes(Path("text_helper.rb")), renamed);
    EXPECT_EQ(Line(ReadBytes(Path("support_helper.rb")), 2), "  def sign_up(user)");
    // The closed files are on disk already; the spec's change is in its editor and has to be saved
    // before ruby reads it.
    ASSERT_TRUE(editor->SaveFile());
    for (const char* file : {"text_helper.rb", "support_helper.rb", "spec/login_spec.rb"}) {
        int rc = -1;
        const std::string out = RunCommand("ruby -c " + Quote(Path(file)) + " 2>&1", &rc);
        EXPECT_EQ(rc, 0) << file << ": " << out;
    }
}
