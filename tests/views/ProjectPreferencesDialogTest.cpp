// The project preferences as the user reaches them: Tools > Project
// Preferences in the real main window, driven from inside its modal loop.
#include "views/ProjectPreferencesDialog.h"

#include "MainFrame.h"
#include "helpers/Folders.h"
#include "helpers/SecretStore.h"
#include "helpers/Utf8.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include <functional>

using testsupport::ReadBytes;

using testsupport::ClickOn;

namespace {

// Must equal the id the main window binds its menu command to; with another number the event below
// would find no handler and RunDialog would give false.
constexpr int kProjectPreferencesId = 2402;

// Callers that name no pages folder get "pages", which is why that word ends so many entries in
// the expected strings below.
ProjectEnvironment Env(const char* name, const char* url, bool isDefault, const char* pages = "pages")
{
    ProjectEnvironment env;
    env.name = name;
    env.baseUrl = url;
    env.isDefault = isDefault;
    env.pagesDir = pages;
    return env;
}

// Each test gets its own main window and temporary folder. A test first calls OpenProject, which
// writes a project file and opens it in the window, then RunDialog as often as it needs, and
// afterwards compares the file at m_tpr with the window's live project.
class ProjectPreferencesTest : public ::testing::Test {
protected:
    // A generated project whose environments are replaced by `environments`.
    void OpenProject(const std::vector<ProjectEnvironment>& environments)
    {
        // The counter gives every call its own folder, shop1, shop2 and so on, so a test that
        // opens several projects in a loop starts each from a newly created file.
        const std::string folder = "shop" + std::to_string(++m_projects);
        m_tpr = m_dir.wfile(folder + "/shop.tpr");
        testsupport::MakeDirs(m_dir.file(folder));
        ASSERT_TRUE(CreateNewProject("Shop", m_tpr, "Selenium", "RSpec", "http://localhost", 0, false, false));
        {
            // The environments are changed through a separate Project object and saved before the
            // window opens the file, so the window reads the replaced list and not the generated
            // one. The block ends that object's life before the window loads the project.
            Project project(m_tpr);
            project.environments = environments;
            ASSERT_TRUE(project.Save());
        }
        frame()->OpenProject(m_tpr);
        ASSERT_NE(frame()->GetProject(), nullptr);
    }

    // Chooses Tools > Project Preferences; `drive` runs once the dialog is
    // up and must close it. False when no dialog came up.
    bool RunDialog(const std::function<void(wxDialog&)>& drive)
    {
        // Declared before `input`, which holds a pointer to it: locals are destroyed in reverse
        // order, so the timer has stopped before the watcher goes.
        testsupport::ModalWatcher watcher;
        bool driven = false;
        // The 200 ms count from when the timer first sees this dialog up, not from the menu event,
        // so a slow opening doesn't use up the wait. The input runs once per RunDialog call.
        testsupport::LaterInput input(
            200,
            [&] {
                driven = true;
                // Current() is not null here, because with a watcher set LaterInput runs its input
                // only while a dialog is up.
                drive(*watcher.Current());
            },
            &watcher);
        // ProcessEvent is synchronous: it returns after the modal loop has ended. `drive` has
        // therefore finished by the next line, its captured locals can be checked by the caller,
        // and a `drive` that leaves the dialog open would block the test here.
        wxCommandEvent event(wxEVT_MENU, kProjectPreferencesId);
        frame()->GetEventHandler()->ProcessEvent(event);
        return driven;
    }

    // A real mouse click, so the button has to be visible on the screen, and the press takes the
    // same path as a user's.
    static void PressOK(wxDialog& dialog) { ClickOn(XRCCTRL(dialog, "wxID_OK", wxButton)); }

    MainFrame* frame() { return m_window.frame(); }

    testsupport::MainWindowFixture m_window;
    testsupport::TempDir m_dir;
    wxString m_tpr;
    int m_projects = 0;
};

std::string Describe(const std::vector<ProjectEnvironment>& list)
{
    std::string out;
    for (const ProjectEnvironment& env : list)
        out += ToUtf8(env.name) + "|" + ToUtf8(env.baseUrl) + "|" + (env.isDefault ? "*" : "-") + "|" +
               ToUtf8(env.pagesDir) + ";";
    return out;
}

} // namespace

// Opening the dialog and pressing OK must carry every environment through the controls and back.
// The four lists cover a mixed set, capitalised names, a list with neither development nor test,
// and more entries than the rows looked at.
TEST_F(ProjectPreferencesTest, OKWithoutChangesKeepsTheProjectFile)
{
    std::vector<ProjectEnvironment> eleven;
    // The default is the eleventh entry, while the names looked at end with e8 in row 10. The
    // reread list thus shows that entries past those rows, and a default among them, survive OK.
    for (int i = 1; i <= 11; ++i)
        eleven.push_back(Env(("e" + std::to_string(i)).c_str(), ("http://e" + std::to_string(i)).c_str(), i == 11));
    // Rows 1 and 2 belong to development and test, so other names start at row 3 even when those
    // two are absent: "staging production" is expected in rows 3 and 4. "Development" and "Test"
    // take the first two rows and are read back in lower case.
    const struct {
        const char* label;
        std::vector<ProjectEnvironment> environments;
        std::vector<const char*> rows3on; // the names shown in rows 3, 4, ...
        std::string reread;
    } rows[] = {
        {"development test staging",
         {Env("development", "http://dev", false), Env("test", "http://test", true),
          Env("staging", "http://stage", false, "pages/staging")},
         {"staging"},
         "development|http://dev|-|pages;test|http://test|*|pages;staging|http://stage|-|pages/staging;"},
        {"capitalised with pages folders",
         {Env("Development", "http://dev", true, "p/dev"), Env("Test", "http://test", false, "p/test")},
         {},
         "development|http://dev|*|p/dev;test|http://test|-|p/test;"},
        {"staging production",
         {Env("staging", "http://stage", false), Env("production", "http://prod", true)},
         {"staging", "production"},
         "staging|http://stage|-|pages;production|http://prod|*|pages;"},
        {"eleven", eleven, {"e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8"}, Describe(eleven)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        OpenProject(row.environments);
        // Read from disk before the dialog opens, so the fields compared below need no fixed
        // expectations about what CreateNewProject wrote.
        const Project before(m_tpr);
        // Filled while the dialog is up and checked afterwards, when its controls can no longer be
        // asked.
        std::vector<wxString> shown;
        wxString title;
        ASSERT_TRUE(RunDialog([&](wxDialog& dialog) {
            title = dialog.GetTitle();
            // Index 0 reads ID_TEXT_ENV_3_LABEL, index 1 ID_TEXT_ENV_4_LABEL. The cast to int is
            // needed because %d does not fit a size_t.
            for (size_t i = 0; i < row.rows3on.size(); ++i)
                shown.push_back(XRCCTRL(dialog, wxString::Format("ID_TEXT_ENV_%d_LABEL", int(i) + 3), wxTextCtrl)
                                    ->GetValue());
            PressOK(dialog);
        }));
        EXPECT_EQ(title, "Project Preferences - Shop");
        // Fatal, because the loop after it indexes both lists by the same i.
        ASSERT_EQ(shown.size(), row.rows3on.size());
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i], row.rows3on[i]);
        // A new Project reads the file again, so these checks are about what was written and not
        // about the window's copy.
        const Project after(m_tpr);
        EXPECT_EQ(Describe(after.environments), row.reread);
        EXPECT_EQ(after.name, before.name);
        EXPECT_EQ(after.testFramework, before.testFramework);
        EXPECT_EQ(after.syntaxFramework, before.syntaxFramework);
        EXPECT_EQ(after.defaultBrowser, before.defaultBrowser);
        EXPECT_EQ(after.specTemplate, before.specTemplate);
        EXPECT_EQ(after.pageTemplate, before.pageTemplate);
        EXPECT_EQ(after.excludeDirsText, before.excludeDirsText);
        // The toolbar's choice shows the saved list with its default.
        wxChoice* choice = frame()->GetEnvironmentChoice();
        // For the first list the choice must hold three entries with "test" selected, although
        // "test" is second: the selection follows the default mark, not the position.
        ASSERT_EQ(choice->GetCount(), after.environments.size());
        for (size_t i = 0; i < after.environments.size(); ++i) {
            if (after.environments[i].isDefault)
                EXPECT_EQ(choice->GetStringSelection(), after.environments[i].name);
        }
    }
}

// Two openings of one project: the first edits and cancels, the second edits and presses OK.
// Cancel has to leave both the file and the live project as they were, or the second half would
// start from changed values.
TEST_F(ProjectPreferencesTest, EditsAreWrittenAndCancelWritesNothing)
{
    OpenProject({Env("development", "http://dev", true), Env("test", "http://test", false),
                 Env("staging", "http://stage", false), Env("demo", "http://demo", false)});
    // Raw bytes, so that even a rewrite that parses to the same project but differs in layout
    // would be noticed.
    const std::string original = ReadBytes(ToUtf8(m_tpr));

    ASSERT_TRUE(RunDialog([&](wxDialog& dialog) {
        XRCCTRL(dialog, "ID_TEXT_PROJECT_NAME", wxTextCtrl)->ChangeValue("Changed");
        // Row 4 holds "demo", the fourth environment; the first three fill rows 1 to 3.
        XRCCTRL(dialog, "ID_TEXT_ENV_4_LABEL", wxTextCtrl)->ChangeValue("");
        ClickOn(XRCCTRL(dialog, "wxID_CANCEL", wxButton));
    }));
    EXPECT_EQ(ReadBytes(ToUtf8(m_tpr)), original);
    EXPECT_EQ(frame()->GetProject()->name, "Shop");

    ASSERT_TRUE(RunDialog([&](wxDialog& dialog) {
        // This field is typed into with real key presses. Focus sends the keys here, and selecting
        // everything makes "Market" replace "Shop" instead of being added to it.
        auto* name = XRCCTRL(dialog, "ID_TEXT_PROJECT_NAME", wxTextCtrl);
        name->SetFocus();
        name->SelectAll();
        wxUIActionSimulator sim;
        sim.Text("Market");
        // Simulated keys arrive through the event loop, so the test pumps events until the whole
        // word is in the field, for 3 seconds at most, before it goes on to press OK.
        testsupport::PumpEventsUntil([&] { return name->GetValue() == "Market"; }, 3000);
        XRCCTRL(dialog, "ID_TEXT_ENV_4_LABEL", wxTextCtrl)->ChangeValue(""); // dropped, URL and all
        // Row 3 is "staging". The default moves there from "development", whose mark must turn to
        // "-" in the reread list.
        XRCCTRL(dialog, "ID_RADIO_DEFAULT_ENV_3", wxRadioButton)->SetValue(true);
        XRCCTRL(dialog, "ID_TEXT_EXCLUDE_DIRS", wxTextCtrl)->ChangeValue("tmp;log");
        PressOK(dialog);
    }));
    const Project reread(m_tpr);
    EXPECT_EQ(reread.name, "Market");
    EXPECT_EQ(Describe(reread.environments),
              "development|http://dev|-|pages;test|http://test|-|pages;staging|http://stage|*|pages;");
    // The file keeps the text as typed, while the live project holds it split at the semicolon:
    // "tmp;log" gives two folders.
    EXPECT_EQ(reread.excludeDirsText, "tmp;log");
    // The live project took the edits too.
    EXPECT_EQ(frame()->GetProject()->excludeDirs.size(), 2u);
    EXPECT_EQ(frame()->GetEnvironmentChoice()->GetStringSelection(), "staging");
}

// For each radio button, one opening selects and saves it and a second checks that the saved name
// selects the same button again.
TEST_F(ProjectPreferencesTest, FrameworkRadiosWriteTheirNamesAndReopenSelected)
{
    const struct {
        const char* radio;
        const char* written;
    } rows[] = {
        {"ID_RADIO_PYTEST", "PyTest"},
        {"ID_RADIO_MOCHA", "Mocha"},
        {"ID_RADIO_CUCUMBER", "Cucumber"},
        {"ID_RADIO_PLAYWRIGHT_TEST", "PlaywrightTest"},
        {"ID_RADIO_RSPEC", "RSpec"},
    };
    // One project serves all the rows. It is created with "RSpec", so with that row last each pass
    // has to change the stored framework, and none can succeed on the starting value.
    OpenProject({Env("test", "http://test", true)});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.radio);
        ASSERT_TRUE(RunDialog([&](wxDialog& dialog) {
            ClickOn(XRCCTRL(dialog, row.radio, wxRadioButton));
            PressOK(dialog);
        }));
        EXPECT_EQ(Project(m_tpr).syntaxFramework, row.written);
        // The second opening only reads the button and leaves through Cancel, so it cannot write
        // the value it is checking.
        bool selected = false;
        ASSERT_TRUE(RunDialog([&](wxDialog& dialog) {
            selected = XRCCTRL(dialog, row.radio, wxRadioButton)->GetValue();
            ClickOn(XRCCTRL(dialog, "wxID_CANCEL", wxButton));
        }));
        EXPECT_TRUE(selected);
    }
}

// The spec template is first saved with known text, so the reset in the second opening can be told
// apart from one that restores the generated template.
TEST_F(ProjectPreferencesTest, ResetPutsBackTheTemplateLastSaved)
{
    OpenProject({Env("test", "http://test", true)});
    ASSERT_TRUE(RunDialog([&](wxDialog& dialog) {
        auto* spec = static_cast<ProjectPreferencesDialog&>(dialog).GetSpecTemplateEditor();
        spec->SetText("saved spec template\n");
        PressOK(dialog);
    }));
    EXPECT_EQ(Project(m_tpr).specTemplate, "saved spec template\n");
    wxString afterReset, pageAfterReset;
    ASSERT_TRUE(RunDialog([&](wxDialog& dialog) {
        auto& prefs = static_cast<ProjectPreferencesDialog&>(dialog);
        // Both editors get text that is not saved, which gives each reset button something to
        // undo.
        prefs.GetSpecTemplateEditor()->SetText("scribbled");
        prefs.GetPageTemplateEditor()->SetText("scribbled");
        auto* pages = XRCCTRL(dialog, "ID_NOTEBOOK1", wxNotebook);
        // The reset buttons sit on different notebook pages and are clicked with the real mouse,
        // so the page has to be selected and drawn before each click.
        pages->SetSelection(1);
        testsupport::PumpEvents(100);
        ClickOn(XRCCTRL(dialog, "ID_BUTTON_RESET_TEST_TEMPLATE", wxButton));
        pages->SetSelection(2);
        testsupport::PumpEvents(100);
        ClickOn(XRCCTRL(dialog, "ID_BUTTON_RESET_PAGE_TEMPLATE", wxButton));
        // Read before Cancel, while the editors still exist.
        afterReset = prefs.GetSpecTemplateEditor()->GetText();
        pageAfterReset = prefs.GetPageTemplateEditor()->GetText();
        ClickOn(XRCCTRL(dialog, "wxID_CANCEL", wxButton));
    }));
    EXPECT_EQ(afterReset, "saved spec template\n");
    // No page template was saved in this test, so the live project's own one is what the reset
    // must bring back.
    EXPECT_EQ(pageAfterReset, frame()->GetProject()->pageTemplate);
}

// The tracker's URL and user name are saved with the project, while the password must be found
// only through SecretStore.
TEST_F(ProjectPreferencesTest, PasswordGoesToTheSecretStoreNotTheProjectFile)
{
    OpenProject({Env("test", "http://test", true)});
    bool passwordField = false;
    ASSERT_TRUE(RunDialog([&](wxDialog& dialog) {
        auto* password = XRCCTRL(dialog, "ID_TEXT_JIRA_PASSWORD", wxTextCtrl);
        passwordField = password->HasFlag(wxTE_PASSWORD);
        XRCCTRL(dialog, "ID_TEXT_JIRA_URL", wxTextCtrl)->ChangeValue("https://tracker.example");
        XRCCTRL(dialog, "ID_TEXT_JIRA_USERNAME", wxTextCtrl)->ChangeValue("ann");
        password->ChangeValue("s3cret-Word");
        PressOK(dialog);
    }));
    EXPECT_TRUE(passwordField);
    // Searching the raw bytes finds the password under whatever key it might have been written.
    // The URL must be present, which shows that the tracker settings were saved at all.
    const std::string file = ReadBytes(ToUtf8(m_tpr));
    EXPECT_EQ(file.find("s3cret-Word"), std::string::npos);
    EXPECT_NE(file.find("https://tracker.example"), std::string::npos);
    // A newly made store is asked, with the project path, URL and user name together as the key.
    SecretStore store;
    EXPECT_EQ(store.Get(m_tpr, "https://tracker.example", "ann"), "s3cret-Word");
    struct stat info {};
    ASSERT_EQ(stat(ToUtf8(store.GetPath()).c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries; what remains must be read and
    // write for the owner and nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ProjectPreferencesTest, AFailedSaveIsShownAndTheValuesStayInMemory)
{
    OpenProject({Env("test", "http://test", true)});
    // A folder in place of the file makes the write fail whatever rights the test runs with; a
    // read-only file would not stop root.
    wxRemoveFile(m_tpr);
    ASSERT_TRUE(wxMkdir(m_tpr));
    std::vector<testsupport::ModalBoxRecorder::Box> boxes;
    ASSERT_TRUE(RunDialog([&](wxDialog& dialog) {
        XRCCTRL(dialog, "ID_TEXT_PROJECT_NAME", wxTextCtrl)->ChangeValue("Kept");
        // The recorder lives just around the direct OnOK call, so it collects the boxes of that
        // save, and they are copied out before it goes. RunDialog returning at all shows that the
        // dialog closes despite the failure.
        testsupport::ModalBoxRecorder recorder;
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        static_cast<ProjectPreferencesDialog&>(dialog).OnOK(ok);
        boxes = recorder.boxes();
    }));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].message.StartsWith("The project preferences could not be saved:")) << boxes[0].message;
    // Longer than the heading and its line break, so some reason must follow them.
    EXPECT_GT(boxes[0].message.length(), wxString("The project preferences could not be saved:\n").length());
    EXPECT_EQ(frame()->GetProject()->name, "Kept");
}

// OpenProject is not called, so the window has no project when the command arrives. ProcessEvent
// is synchronous, so the recorder can be checked straight after it.
TEST_F(ProjectPreferencesTest, NothingOpensWithoutAProject)
{
    testsupport::ModalBoxRecorder recorder;
    wxCommandEvent event(wxEVT_MENU, kProjectPreferencesId);
    frame()->GetEventHandler()->ProcessEvent(event);
    EXPECT_TRUE(recorder.boxes().empty());
}
