/*
 * Runs the new-file dialog against a real project folder on disk and checks the folder and name it
 * proposes, the file it writes and the input it refuses. Each table row builds a fresh
 * DialogFixture, whose fake main frame records the files reported as created and the folders
 * watched afterwards. RunModal drives the dialog from inside its own modal loop, either with
 * simulated typing or by calling OnOK, and PressOkInModal adds a record of the message boxes. The
 * checks then compare the return code, those records and the bytes on disk, since the code alone
 * does not tell whether a file was written.
 */
#include "views/dialogs/NewFileDialog.h"

#include "helpers/files/Folders.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "support/GuiTestSupport.h"
#include "support/ModalBoxRecorder.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include <functional>
#include <unistd.h>
#include <memory>

using testsupport::FakeMainFrame;
using testsupport::MakeDirs;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

using testsupport::ClickOn;

namespace {

// One temporary project with the windows and services the dialog needs. The fake main frame gets
// plain pointers to the project and the resources, which this fixture owns, so a dialog must not
// be used after its fixture is gone. Tests declare the dialog after the fixture for that reason.
struct DialogFixture {
    explicit DialogFixture(const char* framework)
    {
        // The folders the tables expect as proposals, plus lib/deep as an opener's folder. They
        // must exist beforehand, because the dialog refuses a folder that does not.
        MakeDirs(dir.path() + "/spec");
        MakeDirs(dir.path() + "/pages");
        MakeDirs(dir.path() + "/tests");
        MakeDirs(dir.path() + "/features");
        MakeDirs(dir.path() + "/lib/deep");
        // The framework goes into the XML as it stands, so it must be a name without markup
        // characters.
        WriteBytes(dir.file("web.tpr"), std::string("<project><name>web</name><syntax_framework>") + framework +
                                            "</syntax_framework></project>\n");
        project = std::make_unique<Project>(dir.wfile("web.tpr"));
        fake.project = project.get();
        // The handlers create the controls described in the XRC file; without them the dialog
        // could not be built from it.
        resources.InitAllHandlers();
        EXPECT_TRUE(resources.Load(GetResourcePath("xrc/NewFileDialog.xrc")));
        fake.xmlResource = &resources;
        frame = new wxFrame(nullptr, wxID_ANY, "main");
        frame->Show();
    }
    ~DialogFixture()
    {
        // Destroy only schedules the frame for deletion; the idle pass carries it out while the
        // fixture's other members still exist.
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    // Declared first and so destroyed last: the folder outlives the project that was loaded from
    // it.
    TempDir dir;
    wxXmlResource resources;
    FakeMainFrame fake;
    std::unique_ptr<Project> project;
    wxFrame* frame;
};

// Shows the dialog modally and drives it from inside its loop: `drive` runs
// once the dialog is on screen; a watchdog ends a run that hangs.
int RunModal(NewFileDialog& dialog, const std::function<void()>& drive)
{
    // Unlike an ordinary Cancel, a timeout also records a failure, so a test that expects
    // wxID_CANCEL cannot pass because the dialog hung.
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ADD_FAILURE() << "the dialog did not close";
        dialog.EndModal(wxID_CANCEL);
    });
    watchdog.StartOnce(testsupport::ScaledMs(15000));
    // Queued before ShowModal, which blocks, and run once the modal loop handles pending events.
    // The captured references stay valid because this function does not return until the loop has
    // ended.
    dialog.CallAfter([&] {
        testsupport::PumpEventsUntil([&] { return dialog.IsShownOnScreen(); }, 5000);
        testsupport::PumpEvents(200);
        drive();
    });
    return dialog.ShowModal();
}

// OK pressed in the running dialog: the boxes it showed (answered), and
// whether the dialog stayed open (then closed with Cancel).
struct OkOutcome {
    int code = 0;
    // When this is true, `code` is wxID_CANCEL from the helper and not an answer of the dialog.
    bool stayedOpen = false;
    std::vector<testsupport::ModalBoxRecorder::Box> boxes;
};

OkOutcome PressOkInModal(NewFileDialog& dialog)
{
    OkOutcome outcome;
    outcome.code = RunModal(dialog, [&] {
        {
            // Must exist before OnOK runs, because a message box shown there would otherwise wait
            // for a user. The inner block limits the recorder to this one call, and its boxes are
            // taken over before it goes.
            testsupport::ModalBoxRecorder boxes;
            // Calls the handler directly with a made-up button event, so the outcome does not
            // depend on the mouse, the focus or the layout.
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            dialog.OnOK(ok);
            outcome.boxes = boxes.boxes();
        }
        testsupport::PumpEvents(50);
        // A dialog that accepted the input has already left its modal state, and EndModal must not
        // be called a second time on it.
        outcome.stayedOpen = dialog.IsModal() && dialog.IsShownOnScreen();
        if (outcome.stayedOpen)
            dialog.EndModal(wxID_CANCEL);
    });
    return outcome;
}

} // namespace

TEST(NewFileDialog, ProposesFolderAndNameAndWritesTheFile)
{
    const struct {
        const char* framework;
        const char* kind;           // what the opener passes
        // Relative to the project; the test makes it absolute. When it is given, it wins over the
        // folder of the file kind: the feature row with lib/deep is offered lib/deep, not
        // features.
        const char* openerFolder;   // relative; empty: File > New File
        // Clicked once the dialog is on screen, so the proposals in the row are those after the
        // switch. "ID_RADIO_PAGE_CLASS" turns spec and new_spec.rb into pages and new_page.rb.
        const char* radio;          // XRC id to click, or empty
        bool testShown, featureShown;
        const char* proposedFolder; // relative to the project ("" = project)
        const char* proposedName;
        const char* typed;          // typed over the selected base name
        // Put into the project before the dialog opens. The two "cart" rows differ in this alone:
        // "0123456789" still gives a describe block, while "# {{ TEST_SUITE }}" is filled in as "#
        // Cart".
        const char* specTemplate;
        const char* written;        // exact file text, or empty: see `contains`
        const char* contains;
    } rows[] = {
        {"RSpec", "Test", "", "", true, true, "spec", "new_spec.rb", "profile", "", "",
         "describe \"Profile\" do"},
        {"RSpec", "Test", "", "ID_RADIO_PAGE_CLASS", true, true, "pages", "new_page.rb", "login", "", "TODO pages \n",
         ""},
        {"RSpec", "Test", "", "", true, true, "spec", "new_spec.rb", "cart", "0123456789", "", "describe \"Cart\" do"},
        {"RSpec", "Test", "", "", true, true, "spec", "new_spec.rb", "cart", "# {{ TEST_SUITE }}", "# Cart\n", ""},
        {"RSpec", "Blank", "lib/deep", "", true, true, "lib/deep", "new.txt", "notes", "", "\n", ""},
        {"RSpec", "Test", "lib/deep", "ID_RADIO_CUCUMBER_FEATURE", true, true, "lib/deep", "new.feature", "shop", "",
         "Feature: FEATURE\n\n  Scenario: SCENARIO\n    When STEP_1\n    Then STEP_2\n", ""},
        {"Cucumber", "Test", "", "", false, true, "features", "new.feature", "checkout", "",
         "Feature: FEATURE\n\n  Scenario: SCENARIO\n    When STEP_1\n    Then STEP_2\n", ""},
        {"Pytest", "", "", "", true, false, "tests", "new_test.py", "login",
         "{{ TEST_SUITE }}|{{ TEST_CASE }}|{{ TestSuite }}|{{ test_case }}", "Login|login|Login|case_one\n", ""},
        // Only "_spec.rb" leaves a test's suite name, whatever the framework.
        {"Mocha", "", "", "", true, false, "spec", "new_test.js", "search", "describe('{{ TEST_SUITE }}', () => {});",
         "describe('SearchTest.js', () => {});\n", ""},
        {"PlaywrightTest", "Test", "", "ID_RADIO_PAGE_CLASS", true, true, "pages", "new", "home", "",
         "TODO pages \n", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.framework) + " " + row.kind + " " + row.openerFolder + " " + row.radio);
        DialogFixture f(row.framework);
        f.project->specTemplate = row.specTemplate;
        const wxString base = f.dir.wpath();
        const wxString opener = *row.openerFolder ? base + "/" + row.openerFolder : wxString();
        NewFileDialog dialog(f.frame, &f.fake, row.kind, opener);
        auto* name = XRCCTRL(dialog, "ID_TEXT_FILE_NAME", wxTextCtrl);
        auto* folder = XRCCTRL(dialog, "ID_TEXT_DIR", wxTextCtrl);
        ASSERT_TRUE(name && folder);
        EXPECT_TRUE(name->HasFlag(wxTE_PROCESS_ENTER));
        EXPECT_EQ(XRCCTRL(dialog, "ID_RADIO_TEST_SCRIPT", wxRadioButton)->IsShown(), row.testShown);
        EXPECT_EQ(XRCCTRL(dialog, "ID_RADIO_CUCUMBER_FEATURE", wxRadioButton)->IsShown(), row.featureShown);

        wxString proposedFolder, proposedName;
        // The proposals are read inside the loop, after the radio click and before any typing,
        // because the typing overwrites the name.
        const int code = RunModal(dialog, [&] {
            if (*row.radio)
                ClickOn(XRCCTRL(dialog, row.radio, wxRadioButton));
            proposedFolder = folder->GetValue();
            proposedName = name->GetValue();
            wxUIActionSimulator sim;
            // The pointer is placed over the name field before typing, and the pumping lets the
            // move arrive ahead of the keys.
            sim.MouseMove(name->GetScreenRect().GetPosition() + wxPoint(3, 3));
            testsupport::PumpEvents(50);
            // Relies on the dialog having selected just the base name: typing "profile" over
            // "new_spec.rb" must leave "profile_spec.rb".
            sim.Text(row.typed);
            testsupport::PumpEvents(100);
            sim.Char(WXK_RETURN);
        });
        EXPECT_EQ(code, wxID_OK);
        const wxString expectedFolder = *row.proposedFolder ? base + "/" + row.proposedFolder : base;
        EXPECT_EQ(proposedFolder, expectedFolder);
        EXPECT_EQ(proposedName, row.proposedName);

        // Drops the three letters of "new" and keeps the rest: "new_spec.rb" gives "_spec.rb",
        // "new.txt" gives ".txt". For the plain name "new" nothing is left, so the expected file
        // is "home" with no extension.
        wxString suffix = wxString(row.proposedName).Mid(3);
        const wxString path = expectedFolder + "/" + row.typed + suffix;
        EXPECT_EQ(dialog.GetNewFilePath(), path) << ToUtf8(dialog.GetNewFilePath()) << " vs " << ToUtf8(path);
        // Stops the test here when the count is wrong, since the next line reads the first entry.
        ASSERT_EQ(f.fake.created.size(), 1u);
        EXPECT_EQ(f.fake.created[0].first, path);
        const std::string text = ReadBytes(ToUtf8(path));
        if (*row.written)
            EXPECT_EQ(text, row.written);
        else
            EXPECT_NE(text.find(row.contains), std::string::npos) << text;
        // The watches come back after the write.
        EXPECT_EQ(f.fake.watchedFolders, std::vector<wxString>{base});
    }
}

// Each refusal shows exactly one box, reports no created file and leaves the existing spec file as
// it was. The watched folders are checked as well, because a refused attempt must end with the
// project folder watched just as a successful one does.
TEST(NewFileDialog, RefusalsWriteNothingAndStillRestoreTheWatches)
{
    const struct {
        const char* folder;   // typed into the folder field ("" keeps it)
        const char* fileName; // set in the name field
        const char* message;
        const char* caption;
        // The taken name is the exception: the dialog closes with wxID_OK although nothing was
        // written, so callers cannot take that code as proof of a new file.
        bool staysOpen; // a name that can be mended keeps the dialog
    } rows[] = {
        {"", "taken_spec.rb", "already exists.", "Information", false},
        {"", "", "Please enter a file name.", "Information", true},
        {"no/such/folder", "x_spec.rb", "does not exist.", "Information", true},
        // The write itself fails: the reason is told.
        // A file where a folder of the name goes.
        {"", "taken_spec.rb/x_spec.rb", "cannot be used", "Warning", true},
        // A folder typed outside the project.
        {"..", "x_spec.rb", "leads out of the project folder", "Warning", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        DialogFixture f("RSpec");
        // Serves two rows: it is the name already taken in the first, and in
        // "taken_spec.rb/x_spec.rb" it is a file standing where a folder would be needed.
        WriteBytes(f.dir.path() + "/spec/taken_spec.rb", "keep me\n");
        NewFileDialog dialog(f.frame, &f.fake, "Test", "");
        auto* name = XRCCTRL(dialog, "ID_TEXT_FILE_NAME", wxTextCtrl);
        auto* folder = XRCCTRL(dialog, "ID_TEXT_DIR", wxTextCtrl);
        // ChangeValue sets the text without sending a text event, so the dialog has to read the
        // fields when OK comes. For ".." the folder becomes the parent of the project.
        if (*row.folder)
            folder->ChangeValue(f.dir.wpath() + "/" + row.folder);
        name->ChangeValue(row.fileName);
        const OkOutcome outcome = PressOkInModal(dialog);
        const int code = outcome.code;
        const bool stayedOpen = outcome.stayedOpen;
        const std::vector<testsupport::ModalBoxRecorder::Box>& shown = outcome.boxes;
        // wxID_CANCEL comes from PressOkInModal closing a dialog that stayed open.
        EXPECT_EQ(code, row.staysOpen ? wxID_CANCEL : wxID_OK);
        EXPECT_EQ(stayedOpen, row.staysOpen);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].message.Contains(row.message)) << shown[0].message;
        EXPECT_EQ(shown[0].caption, row.caption);
        EXPECT_TRUE(f.fake.created.empty());
        EXPECT_EQ(ReadBytes(f.dir.path() + "/spec/taken_spec.rb"), "keep me\n");
        EXPECT_EQ(f.fake.watchedFolders, std::vector<wxString>{f.dir.wpath()});
    }
}

// A name may hold subfolders of the project, made as needed; a name that
// leads out of it is refused with the reason and writes nothing anywhere.
TEST(NewFileDialog, NamesWithFoldersStayInsideTheProject)
{
    const struct {
        const char* name;    // typed into the name field; the folder is features/
        // Both the place of the file and the mark of an accepted name. Climbing is allowed as long
        // as the result stays inside: from features/, "../pages/x.feature" ends at
        // pages/x.feature, while "../../../x.feature" passes the project folder and is refused.
        const char* written; // relative to the project, or empty: refused
        const char* message; // of the refusal
    } rows[] = {
        {"steps/login.feature", "features/steps/login.feature", ""},
        {"a/b/c.feature", "features/a/b/c.feature", ""},
        {"../pages/x.feature", "pages/x.feature", ""},
        {"./dot.feature", "features/dot.feature", ""},
        {"a//b.feature", "features/a/b.feature", ""},
        {"../../../x.feature", "", "leads out of the project folder"},
        {"a/../../../x.feature", "", "leads out of the project folder"},
        {"/tmp/rooted.feature", "", "is a path from the root"},
        {"sub/", "", "names a folder, not a file"},
        {"..", "", "names a folder, not a file"},
        {"a\nb.feature", "", "holds a control character"},
        {"out/x.feature", "", "symbolic link out of it"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A second temporary folder outside the project, the target of the link below. It is
        // declared before the fixture, so it still exists when the project folder with the link is
        // removed.
        TempDir outer;
        MakeDirs(outer.path() + "/elsewhere");
        auto f = std::make_unique<DialogFixture>("Cucumber");
        // Makes features/out lead outside. Judged by its text alone, "out/x.feature" lies within
        // the project, so the refusal has to come from looking at the link on disk.
        ASSERT_EQ(symlink((outer.path() + "/elsewhere").c_str(), f->dir.file("features/out").c_str()), 0);
        NewFileDialog dialog(f->frame, &f->fake, "Cucumber Feature", "");
        XRCCTRL(dialog, "ID_TEXT_FILE_NAME", wxTextCtrl)->ChangeValue(row.name);
        const OkOutcome outcome = PressOkInModal(dialog);
        const int code = outcome.code;
        const bool stayedOpen = outcome.stayedOpen;
        const std::vector<testsupport::ModalBoxRecorder::Box>& shown = outcome.boxes;
        if (*row.written) {
            EXPECT_EQ(code, wxID_OK);
            EXPECT_TRUE(shown.empty()) << (shown.empty() ? "" : ToUtf8(shown[0].message));
            ASSERT_EQ(f->fake.created.size(), 1u);
            // The reported path is the tidied one: "a//b.feature" and "./dot.feature" are recorded
            // as features/a/b.feature and features/dot.feature.
            EXPECT_EQ(f->fake.created[0].first, f->dir.wfile(row.written));
            EXPECT_NE(ReadBytes(f->dir.file(row.written)).find("Feature:"), std::string::npos);
        } else {
            EXPECT_TRUE(stayedOpen);
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_TRUE(shown[0].message.Contains(row.message)) << shown[0].message;
            // The message must also quote the name as it was typed, including the one with a line
            // break.
            EXPECT_TRUE(shown[0].message.Contains(row.name)) << shown[0].message;
            EXPECT_TRUE(f->fake.created.empty());
            // Nothing where the name points, nor through the link.
            wxFileName target(std::string(row.name)[0] == '/' ? wxString(row.name)
                                                               : f->dir.wfile("features") + "/" + row.name);
            // Resolves the dots as text to find where the refused name points. That place can lie
            // outside the temporary folders, so a file there counts against the test only when it
            // begins like a generated feature.
            target.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
            EXPECT_FALSE(wxFileExists(target.GetFullPath()) &&
                         ReadBytes(ToUtf8(target.GetFullPath())).find("Feature:") == 0)
                << ToUtf8(target.GetFullPath());
            // A refused "sub/" must not leave its folder behind, so the name has to be checked
            // before any folder is made.
            EXPECT_FALSE(wxDirExists(f->dir.wfile("features/sub")));
            // With -A hidden entries are listed too, so empty output means nothing at all was
            // written through the link.
            EXPECT_EQ(testsupport::RunCommand("ls -A '" + outer.path() + "/elsewhere'"), "");
        }
    }
}

// The name offered is free: "new.feature" taken gives the next free one.
TEST(NewFileDialog, TheNameOfferedIsFree)
{
    const struct {
        const char* framework;
        const char* kind;
        // A trailing "@" is a mark of this table and not part of the name: that entry is created
        // as a symbolic link with no target, the others as ordinary files.
        std::vector<const char*> taken; // relative to the project
        // The number goes directly after "new" and before the suffix, so a taken new_spec.rb gives
        // new1_spec.rb. Counting goes on until a name is free: with new and new1 taken the offer
        // is new2.
        const char* offered;
    } rows[] = {
        {"Cucumber", "Cucumber Feature", {}, "new.feature"},
        {"Cucumber", "Cucumber Feature", {"features/new.feature"}, "new1.feature"},
        {"Cucumber", "Cucumber Feature", {"features/new.feature", "features/new1.feature"}, "new2.feature"},
        {"RSpec", "Test", {"spec/new_spec.rb"}, "new1_spec.rb"},
        // A link to nothing takes its name too.
        {"RSpec", "Page Class", {"pages/new_page.rb@"}, "new1_page.rb"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.offered);
        DialogFixture f(row.framework);
        // Takes a copy of each entry, so removing the "@" leaves the table intact for the loop at
        // the end.
        for (std::string taken : row.taken) {
            if (taken.back() == '@') {
                taken.pop_back();
                // The target is never created. A check that follows links would find nothing and
                // call the name free, so this row needs the link itself to be noticed.
                ASSERT_EQ(symlink("nowhere", f.dir.file(taken).c_str()), 0);
            } else {
                WriteBytes(f.dir.file(taken), "keep\n");
            }
        }
        NewFileDialog dialog(f.frame, &f.fake, row.kind, "");
        auto* name = XRCCTRL(dialog, "ID_TEXT_FILE_NAME", wxTextCtrl);
        // Read before the dialog is shown: the offer is already in place when the constructor
        // returns.
        EXPECT_EQ(name->GetValue(), row.offered);
        // Taking the offer writes the file and leaves the others alone.
        const int code = RunModal(dialog, [&] {
            // No typing comes first, so the offered name is accepted as it stands.
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            dialog.OnOK(ok);
        });
        EXPECT_EQ(code, wxID_OK);
        ASSERT_EQ(f.fake.created.size(), 1u);
        EXPECT_TRUE(f.fake.created[0].first.EndsWith("/" + wxString(row.offered)));
        for (const char* taken : row.taken) {
            // The link is left out because reading through it would find no file.
            if (taken[strlen(taken) - 1] != '@') {
                EXPECT_EQ(ReadBytes(f.dir.file(taken)), "keep\n");
            }
        }
    }
}
