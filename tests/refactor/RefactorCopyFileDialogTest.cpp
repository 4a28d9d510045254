// Copy File in the real main window: Refactor > Copy File (Shift+F5) on the
// current tab opens the copy as a new unsaved tab, renames a page class
// after the new file, and refuses names and targets that would lose text.
#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "refactor/RefactorCopyFileDialog.h"
#include "settings/AppConfig.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/UiDriver.h"
#include "views/panes/ProjectPanel.h"
#include "views/editor/ScriptEditor.h"

#include <wx/aui/auibook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;
using testsupport::ReadBytes;
using testsupport::RunCommand;
using testsupport::WriteBytes;

namespace {

// The class name stands in the declaration and in a comment, so a rename that covers only the
// declaration is noticed. The base class's name does not contain it and must survive.
const char* const kLoginPage = "require File.join(File.dirname(__FILE__), \"abstract_page.rb\")\n"
                               "\n"
                               "class LoginPage < AbstractPage\n"
                               "  def initialize(driver)\n"
                               "    super(driver, \"\")\n"
                               "  end\n"
                               "\n"
                               "  # LoginPage fields\n"
                               "  def enter_user(user)\n"
                               "    driver.find_element(:id, \"user\").send_keys(user)\n"
                               "  end\n"
                               "end\n";

// Uses lstat, which does not follow links, so a link that leads nowhere counts as existing. A
// plain stat would report it as absent.
bool LinkOrFileExists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The editor's text as raw bytes, comparable with what ReadBytes returns from disk. The length is
// passed on, so a zero byte would not cut the text short.
std::string Text(ScriptEditor* editor)
{
    const wxCharBuffer text = editor->GetTextRaw();
    return std::string(text.data(), text.length());
}

// Replaces every occurrence and resumes after the inserted text, so `to` may contain `from`: "aXa"
// with "a" to "aa" gives "aaXaa". `from` must not be empty, since an empty string matches at each
// position and the loop would not end.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Gives each test a fresh RSpec project under git, opened in the window with no editor tab. Tests
// open `m_page` or `m_spec` themselves and either press the shortcut through PressCopyFile or
// build the dialog directly.
class CopyFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A subfolder, so that a test can put folders beside the project that are still inside the
        // temporary directory.
        m_project = m_dir.path() + "/shop";
        testsupport::MakeDirs(m_project);
        wxString error;
        ASSERT_TRUE(CreateNewProject("shop", FromUtf8(m_project + "/shop.tpr"), "Selenium", "RSpec",
                                     "https://www.example.com", 1, false, false, &error))
            << ToUtf8(error);
        m_page = m_project + "/pages/login_page.rb";
        // Both files are written before the commit and before the project is opened, so they are
        // tracked by git and present when the project loads.
        WriteBytes(m_page, kLoginPage);
        m_spec = m_project + "/spec/user_spec.rb";
        WriteBytes(m_spec, ReadBytes(m_project + "/spec/new_spec.rb"));
        // The steps are chained with `&&` and kept quiet, so the output is exactly "ok\n" only if
        // all of them succeeded. Name and email are set in the repository because a commit fails
        // on a machine that has no git identity.
        ASSERT_EQ(RunCommand("cd '" + m_project +
                             "' && git init -q -b main && git config user.email t@example.com && git config user.name T"
                             " && git add -A && git commit -qm start && echo ok"),
                  "ok\n");
        // Has to precede OpenProject: one test relies on there being no tab at all after SetUp.
        frame()->GetConfig()->openRecentProjectFilesOnLoadingProject = false;
        frame()->OpenProject(FromUtf8(m_project + "/shop.tpr"));
        ASSERT_NE(frame()->GetProject(), nullptr);
    }
    void TearDown() override
    {
        // Tests leave copies unsaved. Setting the save point marks each editor unmodified, so that
        // closing the project has no unsaved text to ask about.
        for (ScriptEditor* editor : frame()->GetEditors())
            editor->SetSavePoint();
        frame()->CloseProject();
    }
    MainFrame* frame() const { return m_window.frame(); }

    // Shift+F5 on the editor, as a user presses it; `drive` runs inside the
    // dialog once it is up, and must end it. False when no dialog came.
    bool PressCopyFile(ScriptEditor* editor, const std::function<void(RefactorCopyFileDialog&)>& drive)
    {
        // Tells which modal dialog is up. Both the start of `drive` and the end of the wait depend
        // on it.
        testsupport::ModalWatcher watcher(true);
        bool seen = false;
        // Arranged before the key is sent, because a modal dialog runs its own event loop: control
        // does not come back to this method until the dialog has ended, so `drive` has to be
        // called from inside that loop.
        testsupport::LaterInput input(
            [&] { return dynamic_cast<RefactorCopyFileDialog*>(watcher.Current()) != nullptr; }, 200, [&] {
                // Set before `drive` runs, so the result says that the dialog came up, whatever
                // the checks inside it find.
                seen = true;
                drive(*dynamic_cast<RefactorCopyFileDialog*>(watcher.Current()));
            });
        frame()->Raise();
        // The simulated key goes to whatever has the focus. Without an editor the notebook takes
        // it, so the shortcut is still pressed inside the main window.
        if (editor) {
            testsupport::ClickOn(editor);
            editor->SetFocus();
        } else {
            frame()->GetEditorNotebook()->SetFocus();
        }
        PumpEvents(100);
        wxUIActionSimulator keys;
        keys.Char(WXK_F5, wxMOD_SHIFT);
        // Waits until the dialog has been seen and is gone again. Without an editor no dialog is
        // expected and the wait runs to its limit, hence the shorter one.
        PumpEventsUntil([&] { return seen && !watcher.Current(); }, editor ? 10000 : 1500);
        return seen;
    }
    // Enter in the name field, as typed.
    static void PressEnterIn(wxTextCtrl* field)
    {
        testsupport::ClickOn(field);
        field->SetFocus();
        // The key is sent to the focused window, not to `field`, so the focus has to arrive before
        // Return is pressed.
        PumpEventsUntil([&] { return wxWindow::FindFocus() == field; }, 2000);
        wxUIActionSimulator keys;
        keys.Char(WXK_RETURN);
    }

    // Declared before the window and therefore destroyed after it.
    testsupport::TempDir m_dir;
    testsupport::MainWindowFixture m_window;
    std::string m_project;
    std::string m_page;
    std::string m_spec;
};

} // namespace

// Follows one copy from the shortcut to the saved file: first the dialog's proposals, then the
// unsaved tab and its tree node, and last the file on disk and the project's list of page classes.
TEST_F(CopyFile, APageCopyOpensUnsavedWithItsClassRenamedAndJoinsTheTree)
{
    ScriptEditor* source = frame()->OpenFileInEditor(FromUtf8(m_page), false);
    ASSERT_NE(source, nullptr);
    // Unsaved edits of the source are part of the copy.
    source->GotoPos(source->GetLength());
    source->AddText("# LoginPage edited\n");
    // Taken after the edit and never saved to the source file, so a copy made from disk would lack
    // the last line and fail the comparison.
    const std::string sourceText = Text(source);
    const std::string target = m_project + "/pages/signup_page.rb";

    // Filled inside the dialog and compared after it has closed, when the label itself can no
    // longer be relied on.
    wxString label;
    const bool shown = PressCopyFile(source, [&](RefactorCopyFileDialog& dialog) {
        label = dialog.GetSourceLabel()->GetLabel();
        EXPECT_EQ(dialog.GetTitle(), "Copy File");
        EXPECT_EQ(ToUtf8(dialog.GetFolderField()->GetValue()), m_project + "/pages");
        EXPECT_EQ(dialog.GetNameField()->GetValue(), "login_page.rb");
        // For "login_page.rb" just "login" is selected, so typing replaces the part that differs
        // and keeps the "_page.rb" ending.
        EXPECT_EQ(dialog.GetNameField()->GetStringSelection(), "login");
        // The two trailing spaces must be dropped: the path expected below ends in
        // "signup_page.rb".
        dialog.GetNameField()->ChangeValue("signup_page.rb  ");
        PressEnterIn(dialog.GetNameField());
    });
    ASSERT_TRUE(shown);
    EXPECT_EQ(ToUtf8(label), "Copy File  " + m_page);

    ScriptEditor* copy = frame()->GetCurrentEditor();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ToUtf8(copy->GetFilePath()), target);
    // Three places change: the class line, the comment in the class and the line added above. The
    // rest must be identical.
    EXPECT_EQ(Text(copy), Replaced(sourceText, "LoginPage", "SignupPage"));
    EXPECT_FALSE(wxFileExists(FromUtf8(target))) << "nothing is written";
    EXPECT_TRUE(copy->IsModified());
    wxTreeCtrl* tree = frame()->GetProjectPanel()->GetTree();
    // The node has to exist although there is no such file on disk yet.
    const wxTreeItemId node = frame()->GetProjectPanel()->GetNode(FromUtf8(target));
    ASSERT_TRUE(node.IsOk());
    EXPECT_TRUE(tree->IsSelected(node));
    EXPECT_EQ(tree->GetItemTextColour(node), wxColour(0, 100, 0));

    // Saving the tab writes the copy, which compiles and joins the model.
    ASSERT_TRUE(copy->SaveFile());
    EXPECT_EQ(ReadBytes(target), Text(copy));
    int rc = -1;
    const std::string check = RunCommand("ruby -c '" + target + "' 2>&1", &rc);
    EXPECT_EQ(rc, 0) << check;
    Project* project = frame()->GetProject();
    EXPECT_NE(project->FindProjectFile(FromUtf8(target)), nullptr);
    // Asserted before `at` is called, which throws if the key is not there.
    ASSERT_EQ(project->pageClasses.count("SignupPage"), 1u);
    EXPECT_EQ(ToUtf8(project->pageClasses.at("SignupPage").path), target);
}

// The counterpart to the page copy: a spec has no page class to rename, so its text must come
// through byte for byte. The source tab is not edited, so the file on disk can stand for its text.
TEST_F(CopyFile, ASpecCopyKeepsItsTextAndOnlyTheBaseOfTheNameIsSelected)
{
    ScriptEditor* source = frame()->OpenFileInEditor(FromUtf8(m_spec), false);
    ASSERT_NE(source, nullptr);
    const bool shown = PressCopyFile(source, [&](RefactorCopyFileDialog& dialog) {
        EXPECT_EQ(dialog.GetNameField()->GetValue(), "user_spec.rb");
        EXPECT_EQ(dialog.GetNameField()->GetStringSelection(), "user");
        EXPECT_EQ(wxWindow::FindFocus(), dialog.GetNameField());
        dialog.GetNameField()->ChangeValue("admin_spec.rb");
        PressEnterIn(dialog.GetNameField());
    });
    ASSERT_TRUE(shown);
    ScriptEditor* copy = frame()->GetCurrentEditor();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ToUtf8(copy->GetFilePath()), m_project + "/spec/admin_spec.rb");
    EXPECT_EQ(Text(copy), ReadBytes(m_spec));
}

// Runs each bad name through the same dialog object, which shows that a refusal leaves it usable
// for the next attempt.
TEST_F(CopyFile, RefusedNamesAndTargetsKeepTheDialogOpen)
{
    ScriptEditor* source = frame()->OpenFileInEditor(FromUtf8(m_page), false);
    // No line here writes this file to disk, so its name has to be refused because a tab already
    // holds it.
    ScriptEditor* open = frame()->OpenFileInEditor(FromUtf8(m_project + "/pages/draft_page.rb"), true);
    ASSERT_NE(open, nullptr);
    const std::string pages = m_project + "/pages/";
    // The messages are compared in full. Blank names, the two directory names and a name with a
    // slash share one message, as none of them is a plain file name.
    const struct {
        const char* name;
        std::string message;
    } rows[] = {
        {"abstract_page.rb", "The file: '" + pages + "abstract_page.rb' already exists!"},
        {"draft_page.rb", "The file: '" + pages + "draft_page.rb' already exists!"},
        {"", "Please enter a file name."},
        {"   ", "Please enter a file name."},
        {".", "Please enter a file name."},
        {"..", "Please enter a file name."},
        {"a/b.rb", "Please enter a file name."},
    };
    RefactorCopyFileDialog dialog(source, frame(), source->GetFilePath());
    EXPECT_TRUE(dialog.IsApplicable());
    const size_t tabs = frame()->GetEditors().size();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        dialog.GetNameField()->ChangeValue(row.name);
        // Created anew for each row, so the count of one box below belongs to that row alone.
        testsupport::ModalBoxRecorder boxes;
        EXPECT_FALSE(dialog.ApplyRefactoring());
        testsupport::WaitForRewrites();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].caption, "Warning");
        EXPECT_EQ(ToUtf8(boxes.boxes()[0].message), row.message);
        // A refusal must not leave a half-made tab behind.
        EXPECT_EQ(frame()->GetEditors().size(), tabs);
        EXPECT_EQ(dialog.GetNewEditor(), nullptr);
    }
    // The name "a/b.rb" must not have created the folder "a" on the way to being refused.
    EXPECT_FALSE(wxDirExists(FromUtf8(pages + "a")));
    // The third argument is the path to copy. With no file at that path the dialog does not apply,
    // even though a valid editor is passed.
    RefactorCopyFileDialog missing(source, frame(), FromUtf8(pages + "gone_page.rb"));
    EXPECT_FALSE(missing.IsApplicable());
}

// SetUp opens no file, so there is nothing to copy. Should a dialog come up all the same, the
// callback cancels it, and the test fails instead of hanging in the modal loop.
TEST_F(CopyFile, WithoutAnEditorTabNothingOpens)
{
    ASSERT_EQ(frame()->GetCurrentEditor(), nullptr);
    EXPECT_FALSE(PressCopyFile(nullptr, [](RefactorCopyFileDialog& dialog) { dialog.EndModal(wxID_CANCEL); }));
    EXPECT_TRUE(frame()->GetEditors().empty());
}

// The copy lands where the user pointed: a typed folder outside the project
// (by "..", or through a folder that is a link out of it) is refused with
// the reason, and so is a name held by a link that leads nowhere (its save
// would write where the link leads). A folder in the project, and the folder
// of a file opened from outside it, are taken.
TEST_F(CopyFile, ATypedFolderOutsideTheProjectIsRefused)
{
    const std::string out = m_dir.path() + "/out";
    testsupport::MakeDirs(out);
    WriteBytes(out + "/note_page.rb", "class NotePage\nend\n");
    // By its text "shop/ext" lies within the project; only following the link shows that it leads
    // to `out`.
    ASSERT_EQ(symlink(out.c_str(), (m_project + "/ext").c_str()), 0);
    // The link's target does not exist, so a check that follows links would take the name for
    // free.
    ASSERT_EQ(symlink((out + "/nowhere.rb").c_str(), (m_project + "/pages/ghost_page.rb").c_str()), 0);
    ScriptEditor* source = frame()->OpenFileInEditor(FromUtf8(m_page), false);
    ASSERT_NE(source, nullptr);
    const struct {
        // The first row shows why the path must be resolved: "shop/pages/../.." starts with the
        // project folder but ends up in its parent.
        std::string folder;
        const char* name;
        const char* warning; // null: the copy opens
    } rows[] = {
        {m_project + "/pages/../..", "copy_page.rb", "outside the project folder"},
        {m_project + "/ext", "copy_page.rb", "outside the project folder"},
        {out, "copy_page.rb", "outside the project folder"},
        {m_project + "/pages", "ghost_page.rb", "already exists"},
        {m_project + "/spec", "copy_page.rb", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.folder + " " + row.name);
        // A new dialog for each row, so the folder typed for one does not carry over to the next.
        RefactorCopyFileDialog dialog(source, frame(), source->GetFilePath());
        dialog.GetFolderField()->ChangeValue(FromUtf8(row.folder));
        dialog.GetNameField()->ChangeValue(row.name);
        // Counted per row, because the row that succeeds adds a tab.
        const size_t tabs = frame()->GetEditors().size();
        testsupport::ModalBoxRecorder boxes;
        const bool copied = dialog.ApplyRefactoring();
        EXPECT_EQ(copied, row.warning == nullptr);
        if (row.warning) {
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_TRUE(boxes.boxes()[0].message.Contains(row.warning)) << boxes.boxes()[0].message;
            EXPECT_EQ(frame()->GetEditors().size(), tabs);
        } else {
            EXPECT_TRUE(boxes.boxes().empty());
            ASSERT_NE(dialog.GetNewEditor(), nullptr);
            EXPECT_EQ(ToUtf8(dialog.GetNewEditor()->GetFilePath()), row.folder + "/" + row.name);
        }
    }
    // Checked by lstat, so even a link left at either path would be noticed. The first name is
    // where a copy through `ext` would have landed, the second where a save through the ghost link
    // would have.
    EXPECT_FALSE(LinkOrFileExists(out + "/copy_page.rb"));
    EXPECT_FALSE(LinkOrFileExists(out + "/nowhere.rb"));

    // A file opened from outside the project: a copy beside it is where the
    // user pointed.
    ScriptEditor* theirs = frame()->OpenFileInEditor(FromUtf8(out + "/note_page.rb"), false);
    ASSERT_NE(theirs, nullptr);
    // Only the name is changed, so the folder stays the one the dialog proposes for this file. It
    // is `out`, which was refused above for a source inside the project.
    RefactorCopyFileDialog beside(theirs, frame(), theirs->GetFilePath());
    beside.GetNameField()->ChangeValue("memo_page.rb");
    testsupport::ModalBoxRecorder boxes;
    EXPECT_TRUE(beside.ApplyRefactoring());
    EXPECT_TRUE(boxes.boxes().empty());
}
