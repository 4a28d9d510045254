// File > New Project: the dialog's radio rules, where OK puts the project,
// what it refuses, and the open project's unsaved edits.
#include "helpers/files/Folders.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/NewProjectPlace.h"
#include "models/ProjectTemplates.h"
#include "views/dialogs/NewProjectDialog.h"
#include "views/panes/ProjectPanel.h"
#include "views/editor/ScriptEditor.h"
#include "support/EnvVarOverride.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/NativeBox.h"
#include "support/ResourceMirror.h"
#include "support/UiDriver.h"

#include <wx/aui/auibook.h>
#include <wx/checkbox.h>
#include <wx/dir.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>

using testsupport::MakeDirs;
using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

// The order here is the order of the letters in the strings that RadioStates returns: positions 0
// to 4 are tools, 5 to 9 frameworks, 10 to 12 the kind of site. Adding, removing or moving an id
// changes every expected string in the radio test below, which are 13 letters long for that
// reason.
const char* const kRadios[] = {
    "ID_RADIO_SELENIUM", "ID_RADIO_WATIR",   "ID_RADIO_APPIUM", "ID_RADIO_PLAYWRIGHT",     "ID_RADIO_API",
    "ID_RADIO_RSPEC",    "ID_RADIO_CUCUMBER", "ID_RADIO_MOCHA", "ID_RADIO_PYTEST", "ID_RADIO_PLAYWRIGHT_TEST",
    "ID_RADIO_WEBSITE_URL", "ID_RADIO_UWP_APP_ID", "ID_RADIO_APP_EXE",
};

// Sends a real pointer click through wxUIActionSimulator, so the window has to be on screen and
// uncovered at that moment. A click on a disabled radio simply has no effect, as it would for a
// user.
void ClickOn(wxWindow* window)
{
    wxUIActionSimulator sim;
    // Aims 6 pixels in from the left edge at half height, which lands on the button itself and not
    // on a far end of a wide control.
    sim.MouseMove(window->GetScreenRect().GetPosition() + wxPoint(6, window->GetSize().y / 2));
    // The pointer move has to be handled before the button press, otherwise the press could be
    // delivered while the pointer still counts as being elsewhere.
    PumpEvents(50);
    sim.MouseClick();
    PumpEvents(120);
}

// Per radio, in kRadios order: S selected, s selected but disabled,
// E enabled, d disabled.
std::string RadioStates(wxDialog& dialog)
{
    std::string states;
    for (const char* id : kRadios) {
        auto* radio = XRCCTRL(dialog, id, wxRadioButton);
        const bool on = radio->GetValue();
        const bool enabled = radio->IsEnabled();
        // A selected radio can also be disabled, so the two flags give four letters. With Watir
        // selected, for example, "ESEEEsddddSdd" reads as RSpec (position 5) chosen but locked,
        // and the other frameworks disabled.
        states += on ? (enabled ? 'S' : 's') : (enabled ? 'E' : 'd');
    }
    return states;
}

// Every path below the folder with its bytes (folders as "/").
std::map<std::string, std::string> Snapshot(const std::string& root)
{
    // Built in two passes: the first stores file contents, the second stores the folders.
    // Comparing two such maps shows a new, removed or changed file, and also a new empty folder,
    // which the file pass alone would miss. Hidden entries are included in both, as the tests use
    // names such as .git and .rspec.
    std::map<std::string, std::string> tree;
    wxArrayString files;
    wxDir::GetAllFiles(wxString::FromUTF8(root), &files, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    for (const wxString& file : files)
        tree[ToUtf8(file)] = ReadBytes(ToUtf8(file));
    wxDir dir(wxString::FromUTF8(root));
    struct Walker : wxDirTraverser {
        std::map<std::string, std::string>* tree;
        wxDirTraverseResult OnFile(const wxString&) override { return wxDIR_CONTINUE; }
        wxDirTraverseResult OnDir(const wxString& name) override
        {
            (*tree)[ToUtf8(name)] = "/";
            // Continuing is what makes the traversal go down into this folder, so nested folders
            // are recorded as well.
            return wxDIR_CONTINUE;
        }
    } walker;
    walker.tree = &tree;
    // Without wxDIR_FILES in the flags only OnDir is called, so the contents stored by the first
    // pass are not touched.
    dir.Traverse(walker, wxEmptyString, wxDIR_DIRS | wxDIR_HIDDEN);
    return tree;
}

} // namespace

TEST(NewProjectDialog, RadioRulesFollowTheClickedToolAndFramework)
{
    const struct {
        const char* site;    // the site field before the clicks
        const char* clicks;  // XRC ids and "=text" (site field set), blank-separated
        const char* radios;  // RadioStates afterwards
        bool loadEnabled, loadTicked;
        const char* siteAfter;
        const char* tool, *framework;
    } rows[] = {
        {"https://", "", "SEEEESEEEdSdd", true, false, "https://", "Selenium", "RSpec"},
        {"https://", "ID_RADIO_PYTEST ID_RADIO_SELENIUM ID_RADIO_WATIR", "ESdEESddddSdd", false, false, "https://",
         "Watir", "RSpec"},
        {"https://", "ID_RADIO_PLAYWRIGHT ID_RADIO_WATIR", "ESEEEsddddSdd", false, false, "https://", "Watir", "RSpec"},
        {"https://", "ID_CHECKBOX_LOAD_TESTING_HELPER ID_RADIO_APPIUM", "EESEESdddddES", false, true, "", "Appium",
         "RSpec"},
        {"https://", "ID_RADIO_PLAYWRIGHT ID_RADIO_MOCHA ID_RADIO_PLAYWRIGHT_TEST", "EEESEddEESSdd", false, false,
         "https://", "Playwright", "PlaywrightTest"},
        {"https://www.example.com/shop", "ID_RADIO_APPIUM ID_RADIO_UWP_APP_ID", "EESEESdddddSE", false, false,
         "https://www.example.com/shop", "Appium", "RSpec"},
        {"https://www.example.com", "ID_RADIO_APPIUM =https:// ID_RADIO_UWP_APP_ID", "EESEESdddddSE", false, false, "",
         "Appium", "RSpec"},
        {"https://", "ID_RADIO_APPIUM ID_RADIO_SELENIUM", "SEEEESEEEdSdd", true, false, "", "Selenium", "RSpec"},
    };
    wxXmlResource resources;
    resources.InitAllHandlers();
    // A failed load ends the test here, since the control lookups on the dialog below would have
    // nothing to find.
    ASSERT_TRUE(resources.Load(GetResourcePath("xrc/NewProjectDialog.xrc")));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    frame->Show();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.clicks);
        // Each row gets its own dialog, because the rules carry state from earlier clicks and a
        // reused dialog would start from the previous row's end state.
        auto* dialog = new NewProjectDialog(frame, &resources, {});
        auto* site = XRCCTRL(*dialog, "ID_TEXT_SITE_URL", wxTextCtrl);
        auto* load = XRCCTRL(*dialog, "ID_CHECKBOX_LOAD_TESTING_HELPER", wxCheckBox);
        // ChangeValue sends no text event, unlike SetValue, so setting up the field does not
        // itself trigger handlers in the dialog.
        site->ChangeValue(row.site);
        dialog->Show();
        // Simulated clicks go to screen coordinates, so the dialog must be visible before the
        // first one; the pump after it gives the layout and window manager time to settle.
        ASSERT_TRUE(PumpEventsUntil([&] { return dialog->IsShownOnScreen(); }, 5000));
        PumpEvents(150);
        std::istringstream steps(row.clicks);
        for (std::string step; steps >> step;) {
            if (step[0] == '=')
                site->ChangeValue(step.substr(1));
            else
                ClickOn(dialog->FindWindow(XRCID(step.c_str())));
        }
        EXPECT_EQ(RadioStates(*dialog), row.radios);
        EXPECT_EQ(load->IsEnabled(), row.loadEnabled);
        EXPECT_EQ(load->GetValue(), row.loadTicked);
        EXPECT_EQ(site->GetValue(), row.siteAfter);
        EXPECT_EQ(dialog->GetTool(), row.tool);
        EXPECT_EQ(dialog->GetFramework(), row.framework);
        // wxWidgets deletes a destroyed top-level window later, from the event loop. Pumping here
        // lets it go before the next row's dialog opens and needs the same screen space for its
        // clicks.
        dialog->Destroy();
        PumpEvents(50);
    }
    frame->Destroy();
    PumpEvents(50);
}

namespace {

class NewProjectCommand : public ::testing::Test {
protected:
    MainFrame* frame() const { return m_window.frame(); }

    // Ctrl+Shift+N on the main window; once the dialog is up, `drive` gets
    // it. Message boxes are answered OK unless `drive` answers them itself.
    // False when no dialog came up.
    // With `realBoxes`, message boxes show for real too.
    bool WithNewProjectDialog(const std::function<void(NewProjectDialog&)>& drive, bool realBoxes = false)
    {
        // The shortcut goes to whichever window has the keyboard focus, so the main window is
        // raised and given focus first.
        frame()->Raise();
        frame()->GetEditorNotebook()->SetFocus();
        PumpEvents(100);
        testsupport::ModalWatcher watcher(!realBoxes);
        bool driven = false;
        // Scheduled before the shortcut is sent, because the dialog runs its own modal loop inside
        // the pump further down. Code placed after that pump would run only once the dialog had
        // closed, so `drive` has to be called from within that loop.
        testsupport::LaterInput input(
            150,
            [&] {
                // If another modal window is up, or none, the cast gives null and `driven` stays
                // false, which is reported as a failure below.
                auto* dialog = dynamic_cast<NewProjectDialog*>(watcher.Current());
                if (!dialog)
                    return;
                driven = true;
                drive(*dialog);
                // After a refusal the dialog is still open. Ending it here lets the modal loop
                // return and the pump finish. It also means that a test wanting to know whether
                // the dialog stayed open must read IsModal() inside `drive`; afterwards it is
                // closed in either case.
                if (dialog->IsModal())
                    dialog->EndModal(wxID_CANCEL);
            },
            &watcher);
        wxUIActionSimulator keys;
        keys.Char('N', wxMOD_CONTROL | wxMOD_SHIFT);
        // Waits for both the callback to finish and the modal windows to be gone, so that the
        // caller sees the main window after the new project has been opened or refused.
        PumpEventsUntil([&] { return input.Done() && !watcher.Current(); }, 15000);
        // Names the last dialog seen, which tells a shortcut that did nothing from one that was
        // stopped by an unexpected box.
        if (!driven)
            ADD_FAILURE() << "dialogs: " << watcher.Count() << " last: " << watcher.LastTitle() << " "
                          << watcher.LastMessage();
        return driven;
    }

    // Fills the fields and presses Enter in the site field; the boxes shown
    // meanwhile, answered with `answer`.
    static std::vector<testsupport::ModalBoxRecorder::Box> Submit(NewProjectDialog& dialog, const wxString& name,
                                                                 const wxString& folder, int answer = wxID_OK)
    {
        XRCCTRL(dialog, "ID_TEXT_PROJECT_NAME", wxTextCtrl)->ChangeValue(name);
        XRCCTRL(dialog, "ID_TEXT_PROJECT_FOLDER", wxTextCtrl)->ChangeValue(folder);
        auto* site = XRCCTRL(dialog, "ID_TEXT_SITE_URL", wxTextCtrl);
        site->ChangeValue("https://www.example.com");
        site->SetFocus();
        // The Enter key below is a real keystroke and reaches the focused control, so focus must
        // have arrived at the site field first.
        PumpEventsUntil([&] { return wxWindow::FindFocus() == site; }, 2000);
        // Created only now, so that it holds just the boxes raised by this Enter.
        testsupport::ModalBoxRecorder boxes(answer);
        wxUIActionSimulator keys;
        keys.Char(WXK_RETURN);
        // Two outcomes end the wait: the dialog closes because the project was accepted, or a box
        // was recorded because it was refused. An empty result therefore goes with acceptance,
        // unless the time ran out.
        PumpEventsUntil([&] { return !dialog.IsModal() || !boxes.boxes().empty(); }, 8000);
        PumpEvents(50);
        return boxes.boxes();
    }

    std::string Root() const { return m_dir.path(); }

    // Declared before the window on purpose of order: members are destroyed in reverse, so the
    // main window goes first, while the folder object holding its project still exists.
    testsupport::TempDir m_dir;
    testsupport::MainWindowFixture m_window;
};

} // namespace

TEST_F(NewProjectCommand, OkPlacesTheProjectByFolderStateAndOpensIt)
{
    // A folder that is missing, empty or holds only dot entries is used itself; a visible file or
    // subfolder puts the project into a subfolder named after it, and that one may exist if it is
    // empty. Names are lower-cased and blanks and tabs become underscores, so "My Shop\tTests"
    // gives my_shop_tests.tpr. An extension already typed is not doubled: "Demo.TPR" gives
    // demo.tpr.
    const struct {
        const char* folder;                 // below the temp folder
        std::vector<const char*> existing;  // files made first ("x/" a folder)
        const char* name;
        const char* projectFile;            // expected, below the temp folder
        const char* title;
    } rows[] = {
        {"new/deep", {}, "My Shop\tTests", "new/deep/my_shop_tests.tpr", "my_shop_tests"},
        {"empty", {"empty/"}, "Demo.TPR", "empty/demo.tpr", "demo.tpr"},
        {"hidden", {"hidden/.git/config", "hidden/.env", "hidden/.cache/x.txt"}, "Shop", "hidden/shop.tpr", "shop"},
        {"full", {"full/readme.txt"}, "Shop", "full/shop/shop.tpr", "shop"},
        {"deep", {"deep/lib/x.rb"}, "Shop", "deep/shop/shop.tpr", "shop"},
        {"taken", {"taken/readme.txt", "taken/shop/"}, "Shop", "taken/shop/shop.tpr", "shop"},
    };
    frame()->GetConfig()->openRecentProjectFilesOnLoadingProject = false;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.projectFile);
        for (const char* path : row.existing) {
            const std::string full = Root() + "/" + path;
            if (full.back() == '/')
                MakeDirs(full);
            else {
                // Makes the parent folder first: for "hidden/.git/config" that is everything
                // before the last slash.
                MakeDirs(full.substr(0, full.rfind('/')));
                WriteBytes(full, "x\n");
            }
        }
        std::vector<testsupport::ModalBoxRecorder::Box> boxes;
        ASSERT_TRUE(WithNewProjectDialog([&](NewProjectDialog& dialog) {
            boxes = Submit(dialog, row.name, m_dir.wpath() + "/" + row.folder);
        }));
        EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : ToUtf8(boxes[0].message));
        const wxString expected = m_dir.wfile(row.projectFile);
        EXPECT_TRUE(wxFileExists(expected));
        ASSERT_NE(frame()->GetProject(), nullptr);
        EXPECT_EQ(frame()->GetProject()->projectFilePath, expected);
        EXPECT_TRUE(frame()->GetTitle().StartsWith(wxString(row.title) + " - ")) << frame()->GetTitle();
        // Files that were there beforehand must keep their bytes, wherever the project was placed.
        for (const char* path : row.existing) {
            if (path[strlen(path) - 1] != '/') {
                EXPECT_EQ(ReadBytes(Root() + "/" + path), "x\n");
            }
        }
        // Leaves no project open, so the next row's checks cannot pass on this one.
        frame()->CloseProject();
    }
}

TEST_F(NewProjectCommand, RefusalsWarnNamingThePathAndWriteNothing)
{
    // The messages are matched as substrings, so rows below the temp folder start at the part of
    // the path that is known in advance. The "full" row is refused because readme.txt sends the
    // project to full/shop, which holds old.rb. In the "hidden" row the folder itself is used, and
    // there .shop.tpr is in the way.
    const struct {
        const char* folder; // below the temp folder unless it starts with "!"
        const char* name;
        const char* message;
    } rows[] = {
        {"!ab", "Shop", "The folder 'ab' for the new project does not look right!"},
        {"!/", "Shop", "The folder '/' for the new project does not look right!"},
        {"!relative/dir", "Shop", "The folder 'relative/dir' for the new project does not look right!"},
        {"fresh", "", "The project name must not be empty."},
        {"fresh", "..", "The project name '..' cannot be used"},
        {"fresh", "a/b", "The project name 'a/b' cannot be used"},
        {"full", "Shop", "/full/shop' already exists and is not empty."},
        {"hidden", ".Shop", "/hidden/.shop.tpr' already exists."},
        {"file.txt", "Shop", "/file.txt' for the new project does not look right!"},
        // Only hidden entries: the folder itself is used, and the skeleton
        // file already there is not replaced.
        {"dotted", "Shop", "/dotted/.rspec' is already there"},
        // A folder holding only a link "spec" to another project's (empty)
        // spec folder: the skeleton is not written through it.
        {"linked", "Shop", "/linked/spec' is a symbolic link"},
    };
    WriteBytes(Root() + "/file.txt", "x\n");
    MakeDirs(Root() + "/dotted/.git");
    WriteBytes(Root() + "/dotted/.git/HEAD", "ref: refs/heads/main\n");
    WriteBytes(Root() + "/dotted/.rspec", "--require my_own_helper\n");
    MakeDirs(Root() + "/full/shop");
    WriteBytes(Root() + "/full/shop/old.rb", "old\n");
    WriteBytes(Root() + "/full/readme.txt", "x\n");
    MakeDirs(Root() + "/hidden");
    WriteBytes(Root() + "/hidden/.shop.tpr", "<project/>\n");
    MakeDirs(Root() + "/other/spec");
    WriteBytes(Root() + "/other/other.tpr", "<project><name>other</name></project>\n");
    MakeDirs(Root() + "/linked");
    ASSERT_EQ(symlink((Root() + "/other/spec").c_str(), (Root() + "/linked/spec").c_str()), 0);
    // Taken once, after all the setup. Each row compares with this same state, so a stray write
    // makes its own row fail and the later ones too.
    const auto before = Snapshot(Root());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        const wxString folder =
            row.folder[0] == '!' ? wxString::FromUTF8(row.folder + 1) : m_dir.wpath() + "/" + row.folder;
        std::vector<testsupport::ModalBoxRecorder::Box> boxes;
        bool stayedOpen = false;
        ASSERT_TRUE(WithNewProjectDialog([&](NewProjectDialog& dialog) {
            boxes = Submit(dialog, row.name, folder);
            // Read before WithNewProjectDialog cancels a dialog that is still open.
            stayedOpen = dialog.IsModal();
        }));
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].message.Find(wxString::FromUTF8(row.message)), wxNOT_FOUND) << ToUtf8(boxes[0].message);
        EXPECT_EQ(boxes[0].caption, "Warning");
        EXPECT_EQ(Snapshot(Root()), before);
        EXPECT_EQ(frame()->GetProject(), nullptr);
    }
}

using testsupport::NativeBox;

// A refusal quoting a 3,000-letter name shows for real in a box that fits
// the screen, and the new folder typed is not made.
TEST_F(NewProjectCommand, ALongNameIsRefusedReadablyAndMakesNoFolder)
{
    const wxString name(wxUniChar('a'), 3000);
    // Neither of the two levels exists, so a folder made too early would show up in the snapshot.
    const wxString folder = m_dir.wpath() + "/fresh/deeper";
    const auto before = Snapshot(Root());
    int width = -1;
    int height = -1;
    wxString shown;
    bool stayedOpen = false;
    ASSERT_TRUE(WithNewProjectDialog(
        [&](NewProjectDialog& dialog) {
            XRCCTRL(dialog, "ID_TEXT_PROJECT_NAME", wxTextCtrl)->ChangeValue(name);
            XRCCTRL(dialog, "ID_TEXT_PROJECT_FOLDER", wxTextCtrl)->ChangeValue(folder);
            auto* site = XRCCTRL(dialog, "ID_TEXT_SITE_URL", wxTextCtrl);
            site->ChangeValue("https://www.example.com");
            testsupport::ModalWatcher boxes;
            // Set up before the Enter event is sent, because the handler does not return while the
            // message box is open. The callback measures the box from inside the box's own loop
            // and then answers it; without that answer the test would hang there.
            testsupport::LaterInput measure(
                [&] { return dynamic_cast<wxMessageDialog*>(boxes.Current()) != nullptr; }, 500, [&] {
                    auto* box = dynamic_cast<wxMessageDialog*>(boxes.Current());
                    if (!box)
                        return;
                    shown = box->GetMessage();
                    NativeBox native(box);
                    width = native.Width();
                    height = native.Height();
                    native.AnswerOk();
                });
            // Calls the field's handler directly instead of pressing a key, so no focus is needed
            // and the inner watcher sees the box as soon as it opens.
            wxCommandEvent enter(wxEVT_TEXT_ENTER, site->GetId());
            enter.SetEventObject(site);
            site->GetEventHandler()->ProcessEvent(enter);
            PumpEventsUntil([&] { return measure.Done(); }, 5000);
            stayedOpen = dialog.IsModal();
        },
        true));
    EXPECT_TRUE(stayedOpen);
    EXPECT_NE(shown.Find("too long"), wxNOT_FOUND) << ToUtf8(shown.Left(300));
    const wxSize screen = wxGetDisplaySize();
    // The size starts at -1, which would satisfy both upper limits. This check proves that a box
    // was really measured.
    EXPECT_GT(width, 0);
    EXPECT_LE(width, screen.x);
    EXPECT_LE(height, screen.y);
    EXPECT_EQ(Snapshot(Root()), before);
    EXPECT_FALSE(wxDirExists(folder));
    EXPECT_EQ(frame()->GetProject(), nullptr);
}

// A project refused after its folder was made (here a template of the
// resources cannot be rendered) takes that folder back as well.
TEST_F(NewProjectCommand, ARefusedSkeletonLeavesNoFolderBehind)
{
    testsupport::TempDir mirrorRoot;
    const std::string mirror = testsupport::MakeResourceMirror(mirrorRoot.path(), ToUtf8(GetResourcesFolder()));
    ASSERT_FALSE(mirror.empty());
    const std::string broken = mirror + "/templates";
    // The templates folder is a link into the shipped resources: a real one,
    // with one template that cannot be rendered.
    const std::string shipped = ToUtf8(GetResourcesFolder()) + "/templates";
    // Removes only the link. If it stayed, the broken template written below would go through it
    // into the shipped resources.
    unlink(broken.c_str());
    ASSERT_TRUE(testsupport::LinkEntries(shipped, broken, {"selenium_rspec_abstract_page.inja"}));
    WriteBytes(broken + "/selenium_rspec_abstract_page.inja", "class AbstractPage\n  {{ NO_SUCH_MEMBER }}\nend\n");
    testsupport::EnvVarOverride resources("SOLVANTA_RESOURCES_DIR", wxString::FromUTF8(mirror));

    const auto before = Snapshot(Root());
    std::vector<testsupport::ModalBoxRecorder::Box> boxes;
    ASSERT_TRUE(WithNewProjectDialog(
        [&](NewProjectDialog& dialog) { boxes = Submit(dialog, "Shop", m_dir.wpath() + "/fresh/deeper"); }));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].message.Find("was not created"), wxNOT_FOUND) << ToUtf8(boxes[0].message);
    EXPECT_EQ(Snapshot(Root()), before);
    // Both levels of fresh/deeper were new, so the upper one has to be gone as well, not just the
    // project's own folder.
    EXPECT_FALSE(wxDirExists(m_dir.wfile("fresh")));
    EXPECT_EQ(frame()->GetProject(), nullptr);
}

// Opening the new project would close the current one: Cancel on the
// question about its edited tab keeps everything as it was.
TEST_F(NewProjectCommand, CancelOnUnsavedEditsKeepsTheOpenProject)
{
    const wxString tpr = m_dir.wfile("old/old.tpr");
    MakeDirs(Root() + "/old");
    wxString error;
    // Makes the first project without the dialog, so that the only dialog run in this test is the
    // one with unsaved edits at stake.
    ASSERT_TRUE(CreateNewProject("old", tpr, "Selenium", "RSpec", "https://www.example.com", 0, false, false, &error))
        << ToUtf8(error);
    WriteBytes(Root() + "/old/a_spec.rb", "first\n");
    frame()->GetConfig()->openRecentProjectFilesOnLoadingProject = false;
    frame()->OpenProject(tpr);
    ASSERT_NE(frame()->GetProject(), nullptr);
    ScriptEditor* editor = frame()->OpenFileInEditor(m_dir.wfile("old/a_spec.rb"));
    ASSERT_NE(editor, nullptr);
    editor->AppendText("edited\n");
    ASSERT_TRUE(editor->GetModify());
    // The file on disk still says "first", as the appended text is only in the editor. A silent
    // save would therefore change the snapshot.
    const auto before = Snapshot(Root());

    std::vector<testsupport::ModalBoxRecorder::Box> boxes;
    bool stayedOpen = false;
    ASSERT_TRUE(WithNewProjectDialog([&](NewProjectDialog& dialog) {
        boxes = Submit(dialog, "Fresh", m_dir.wpath() + "/fresh", wxID_CANCEL);
        stayedOpen = dialog.IsModal();
    }));
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].message.Find("has not been saved yet"), wxNOT_FOUND) << ToUtf8(boxes[0].message);
    EXPECT_EQ(Snapshot(Root()), before);
    ASSERT_NE(frame()->GetProject(), nullptr);
    EXPECT_EQ(frame()->GetProject()->projectFilePath, tpr);
    // Comparing the pointer shows that the tab was never closed and reopened, which would have
    // lost the edit.
    EXPECT_EQ(frame()->FindEditorByFilePath(m_dir.wfile("old/a_spec.rb")), editor);
    EXPECT_TRUE(editor->GetModify());
    // Marks the text as unmodified, so that closing the project does not raise the same question
    // again with no recorder there to answer it.
    editor->SetSavePoint();
    frame()->CloseProject();
}

// A project made through the dialog opens in the window, and its runner
// lists the first test.
TEST_F(NewProjectCommand, MadeProjectsOpenAndTheirRunnerListsTheFirstTest)
{
    // Empty clicks keep the default tool and framework. The commands only list or dry-run the
    // tests, so no browser is needed to show that the generated files load and hold exactly one
    // test.
    const struct {
        const char* clicks; // radios clicked in the dialog
        const char* firstTest;
        const char* list;
        const char* listed;
    } rows[] = {
        {"", "spec/new_spec.rb", "rspec --dry-run", "1 example, 0 failures"},
        {"ID_RADIO_CUCUMBER", "features/new.feature", "cucumber --dry-run", "1 scenario (1 skipped)"},
        {"ID_RADIO_PYTEST", "tests/new_test.py", "/usr/bin/python3 -m pytest -p no:cacheprovider --collect-only -q",
         "1 test collected"},
        {"ID_RADIO_MOCHA", "spec/new_spec.js", "npx mocha --dry-run", "1 passing"},
        {"ID_RADIO_PLAYWRIGHT", "tests/new.spec.ts", "npx playwright test --list", "Total: 1 test in 1 file"},
    };
    frame()->GetConfig()->openRecentProjectFilesOnLoadingProject = false;
    int n = 0;
    testsupport::RowsLeftOffline offline;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.list);
        // Each row gets a folder of its own (made1, made2 and so on), so the project always lands
        // in the folder itself and not in a subfolder.
        const std::string folder = "made" + std::to_string(++n);
        ASSERT_TRUE(WithNewProjectDialog([&](NewProjectDialog& dialog) {
            if (*row.clicks)
                ClickOn(dialog.FindWindow(XRCID(row.clicks)));
            Submit(dialog, "Shop", m_dir.wpath() + "/" + folder);
        }));
        const wxString tpr = m_dir.wfile(folder + "/shop.tpr");
        ASSERT_NE(frame()->GetProject(), nullptr);
        EXPECT_EQ(frame()->GetProject()->projectFilePath, tpr);
        EXPECT_TRUE(frame()->GetTitle().StartsWith("shop - ")) << frame()->GetTitle();
        EXPECT_TRUE(frame()->GetProjectPanel()->GetNode(m_dir.wfile(folder + "/" + row.firstTest)).IsOk());
        // npm packages come from the build tree's cache, as for the other
        // generated-project checks.
        if (std::string(row.list).rfind("npx ", 0) == 0) {
            const testsupport::NpmInstall npm = testsupport::InstallNpmPackages(Root() + "/" + folder);
            // Packages that cannot be fetched do not fail the row. It is noted and left out, and
            // the remaining rows still run.
            if (!npm.unreachable.empty()) {
                offline.Add(npm, row.list);
                frame()->CloseProject();
                continue;
            }
            EXPECT_EQ(npm.exitCode, 0) << npm.output;
        }
        int rc = -1;
        // Error output is merged in, so that a failing runner's own message appears in the test
        // report.
        const std::string out =
            testsupport::RunCommand("cd '" + Root() + "/" + folder + "' && " + row.list + " 2>&1", &rc);
        EXPECT_EQ(rc, 0) << out;
        EXPECT_NE(out.find(row.listed), std::string::npos) << out;
        frame()->CloseProject();
    }
    // Done after the loop so that one offline row does not hide the others; a failure recorded
    // earlier still makes the test fail.
    if (!offline.rows.empty())
        GTEST_SKIP() << offline.Message();
}

// Names through the dialog's OK: each is refused before anything is made,
// or the project is created and opens.
TEST_F(NewProjectCommand, NamesAreRefusedBeforeAnythingIsMadeOrTheProjectOpens)
{
    // The limit comes from the file name: Linux file systems usually allow 255 bytes, and ".tpr"
    // takes four. So 251 letters just fit, and 252 would make 256. Blanks and tabs alone count as
    // empty, while quotes are allowed.
    const struct {
        wxString name;
        const char* reason; // empty: made and opened
    } rows[] = {
        {"", "must not be empty"},
        {"   ", "must not be empty"},
        {"\t", "must not be empty"},
        {" \t ", "must not be empty"},
        {wxString('a', 243), ""},
        {wxString('b', 244), ""},
        {wxString('c', 251), ""},
        {wxString('d', 252), "too long"},
        {"it's", ""},
        {"say \"hi\"", ""},
    };
    frame()->GetConfig()->openRecentProjectFilesOnLoadingProject = false;
    int n = 0;
    for (const auto& row : rows) {
        // Long names are cut to 20 letters in the trace, and the length is added to tell such rows
        // apart.
        SCOPED_TRACE(ToUtf8(row.name.Left(20)) + " (" + std::to_string(row.name.length()) + ")");
        const std::string folder = Root() + "/names" + std::to_string(++n);
        std::vector<testsupport::ModalBoxRecorder::Box> boxes;
        bool stayedOpen = false;
        ASSERT_TRUE(WithNewProjectDialog([&](NewProjectDialog& dialog) {
            boxes = Submit(dialog, row.name, FromUtf8(folder));
            stayedOpen = dialog.IsModal();
        }));
        if (*row.reason) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].message.Find(row.reason), wxNOT_FOUND) << ToUtf8(boxes[0].message.Left(200));
            EXPECT_TRUE(stayedOpen);
            EXPECT_FALSE(wxDirExists(FromUtf8(folder))) << "nothing is made";
            EXPECT_EQ(frame()->GetProject(), nullptr);
            continue;
        }
        EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : ToUtf8(boxes[0].message.Left(300)));
        ASSERT_NE(frame()->GetProject(), nullptr);
        // The expected file name goes through the program's own NewProjectName, so this checks
        // that the dialog agrees with that function; the literal spellings are checked in the
        // placement test above.
        const wxString tpr = FromUtf8(folder) + "/" + NewProjectName(row.name) + ".tpr";
        EXPECT_EQ(frame()->GetProject()->projectFilePath, tpr);
        EXPECT_TRUE(wxFileExists(tpr));
        frame()->CloseProject();
    }
}

// Every default left as it is: the site field's bare "https://" is no site,
// and the generated RSpec test passes as generated.
TEST_F(NewProjectCommand, TheDefaultsMakeAFirstTestThatPasses)
{
    frame()->GetConfig()->openRecentProjectFilesOnLoadingProject = false;
    const std::string folder = Root() + "/defaults";
    wxString siteShown;
    ASSERT_TRUE(WithNewProjectDialog([&](NewProjectDialog& dialog) {
        XRCCTRL(dialog, "ID_TEXT_PROJECT_NAME", wxTextCtrl)->ChangeValue("Shop");
        XRCCTRL(dialog, "ID_TEXT_PROJECT_FOLDER", wxTextCtrl)->ChangeValue(FromUtf8(folder));
        auto* site = XRCCTRL(dialog, "ID_TEXT_SITE_URL", wxTextCtrl);
        // Read before Enter and left unchanged, as the point is what the untouched field leads to.
        siteShown = site->GetValue();
        testsupport::ModalBoxRecorder boxes;
        wxCommandEvent enter(wxEVT_TEXT_ENTER, site->GetId());
        enter.SetEventObject(site);
        site->GetEventHandler()->ProcessEvent(enter);
        // Waits only for the dialog to close. A refusal would leave it open until the time runs
        // out, and the project check below would then fail.
        PumpEventsUntil([&] { return !dialog.IsModal(); }, 8000);
    }));
    EXPECT_EQ(siteShown, "https://");
    ASSERT_NE(frame()->GetProject(), nullptr);
    ASSERT_FALSE(frame()->GetProject()->environments.empty());
    // The prefix must not be stored as an address, neither in the project's first environment nor
    // in the generated helper.
    EXPECT_EQ(frame()->GetProject()->environments[0].baseUrl, "");
    const std::string helper = ReadBytes(folder + "/test_helper.rb");
    EXPECT_NE(helper.find("DEFAULT_BASE_URL = ''"), std::string::npos) << helper.substr(0, 600);
    frame()->CloseProject();
    // The runner as a run from the window starts it: headless, with the
    // environment's (empty) base URL.
    int rc = -1;
    // "BASE_URL=" sets the variable to an empty value for this one command, which is different
    // from leaving it unset. The timeout ends a hanging browser run after 120 seconds with a
    // non-zero exit code, so it counts as a failure.
    const std::string out = testsupport::RunCommand(
        "cd '" + folder + "' && BROWSER_HEADLESS=true BASE_URL= timeout 120 rspec spec/new_spec.rb 2>&1", &rc);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("1 example, 0 failures"), std::string::npos) << out;
}
