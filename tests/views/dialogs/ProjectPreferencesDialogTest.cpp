// The project preferences as the user reaches them: Tools > Project
// Preferences in the real main window, driven from inside its modal loop.
#include "views/dialogs/ProjectPreferencesDialog.h"

#include "MainFrame.h"
#include "helpers/files/Folders.h"
#include "helpers/files/SecretStore.h"
#include "helpers/text/Utf8.h"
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
#include <wx/fswatcher.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include <functional>

using testsupport::ReadBytes;
using testsupport::WriteBytes;

using testsupport::ClickOn;

namespace {

// The tests send this number as a menu command to the main frame instead of walking the menu, so
// it has to equal the id under which the frame handles Project Preferences. With another number no
// dialog would open, RunDialog would return false and the tests would stop at their first
// ASSERT_TRUE.
constexpr int kProjectPreferencesId = 2402;

// Environments built without a fourth argument get the pages folder "pages"; that default
// reappears in the string EditsAreWrittenAndCancelWritesNothing expects from Describe.
ProjectEnvironment Env(const char* name, const char* url, bool isDefault, const char* pages = "pages")
{
    ProjectEnvironment env;
    env.name = name;
    env.baseUrl = url;
    env.isDefault = isDefault;
    env.pagesDir = pages;
    return env;
}

// Each test gets its own main window and temporary folder. A test opens a project first, then
// edits it through RunDialog, and checks the result in up to three places: the bytes on disk, a
// Project read again from m_tpr, and the live project held by the frame.
class ProjectPreferencesTest : public ::testing::Test {
protected:
    // A generated project whose environments are replaced by `environments`.
    void OpenProject(const std::vector<ProjectEnvironment>& environments)
    {
        // The counter gives every project of one test its own folder (shop1, shop2, ...), so a
        // test that loops over a table never meets files left by an earlier row.
        // OpenGeneratedProject shares the counter, so the two can be mixed.
        const std::string folder = "shop" + std::to_string(++m_projects);
        m_tpr = m_dir.wfile(folder + "/shop.tpr");
        testsupport::MakeDirs(m_dir.file(folder));
        // A failing ASSERT leaves only this helper, not the calling test, which then runs on. That
        // is also why the helper returns void.
        ASSERT_TRUE(CreateNewProject("Shop", m_tpr, "Selenium", "RSpec", "http://localhost", 0, false, false));
        {
            // Writes the wanted environments through a short-lived Project. Its scope ends before
            // the frame opens the file, so the window loads the list from disk and shares no
            // object with this setup.
            Project project(m_tpr);
            project.environments = environments;
            ASSERT_TRUE(project.Save());
        }
        frame()->OpenProject(m_tpr);
        ASSERT_NE(frame()->GetProject(), nullptr);
    }

    // A project exactly as New Project writes it.
    void OpenGeneratedProject()
    {
        const std::string folder = "shop" + std::to_string(++m_projects);
        m_tpr = m_dir.wfile(folder + "/shop.tpr");
        testsupport::MakeDirs(m_dir.file(folder));
        ASSERT_TRUE(CreateNewProject("Shop", m_tpr, "Selenium", "RSpec", "http://localhost", 0, false, false));
        frame()->OpenProject(m_tpr);
        ASSERT_NE(frame()->GetProject(), nullptr);
    }

    // Chooses Tools > Project Preferences; `drive` runs once the dialog is
    // up and must close it. False when no dialog came up.
    bool RunDialog(const std::function<void(wxDialog&)>& drive)
    {
        // The input has to be scheduled before the menu command is sent: a modal dialog keeps
        // ProcessEvent from returning, so code after that call could not drive it. The watcher
        // supplies the open dialog to the callback.
        testsupport::ModalWatcher watcher;
        bool driven = false;
        testsupport::LaterInput input(
            200,
            [&] {
                // Set before `drive` runs, so the return value says that a dialog came up, not
                // that the steps in it succeeded. Callers copy what they saw into their own
                // variables and check it afterwards.
                driven = true;
                drive(*watcher.Current());
            },
            &watcher);
        wxCommandEvent event(wxEVT_MENU, kProjectPreferencesId);
        // Returns once the dialog has been closed by `drive`. If `drive` leaves it open, the test
        // hangs here.
        frame()->GetEventHandler()->ProcessEvent(event);
        return driven;
    }

    static void PressOK(wxDialog& dialog) { ClickOn(XRCCTRL(dialog, "wxID_OK", wxButton)); }

    MainFrame* frame() { return m_window.frame(); }

    testsupport::MainWindowFixture m_window;
    testsupport::TempDir m_dir;
    // Path of the project opened last; each open call replaces it, so checks in a loop must run
    // before the next row opens its project.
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

// OK at once writes nothing: the project file keeps its bytes, the toolbar
// its list and choice, and each row shows its environment as the project
// spells it, with the environment in effect as the default.
TEST_F(ProjectPreferencesTest, OKWithoutChangesKeepsTheProjectFile)
{
    // Twelve environments are two more than the ten rows the dialog has. In this list e5 carries
    // the default mark; the copy below moves the mark to e11 and changes nothing else.
    std::vector<ProjectEnvironment> twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.push_back(Env(("e" + std::to_string(i)).c_str(), ("http://e" + std::to_string(i)).c_str(), i == 5));
    std::vector<ProjectEnvironment> eleventh = twelve;
    for (ProjectEnvironment& env : eleventh)
        env.isDefault = env.name == "e11";
    // The first two rows of the dialog belong to development and test, so other environments start
    // at row 3. Of twelve, that leaves eight rows: e1 to e7 fill rows 3 to 9, and row 10 goes to
    // e12, the one picked on the toolbar. defaultRadio is compared when the toolbar lists at most
    // one environment; otherwise the checked row is judged by its name.
    const struct {
        const char* label;
        bool generated; // the project exactly as New Project writes it (a lone "Test")
        std::vector<ProjectEnvironment> environments;
        std::vector<const char*> rows1to2; // the labels of rows 1 and 2
        std::vector<const char*> rows3on;  // the names shown in rows 3, 4, ...
        int defaultRadio;                  // the row shown as default, from 1
    } rows[] = {
        {"generated", true, {}, {"development", "Test"}, {}, 2},
        {"a lone test", false, {Env("test", "http://test", false)}, {"development", "test"}, {}, 2},
        {"development test staging",
         false,
         {Env("development", "http://dev", false), Env("test", "http://test", true),
          Env("staging", "http://stage", false, "pages/staging")},
         {"development", "test"},
         {"staging"},
         2},
        {"capitalised with pages folders",
         false,
         {Env("Development", "http://dev", true, "p/dev"), Env("Test", "http://test", false, "p/test")},
         {"Development", "Test"},
         {},
         1},
        {"staging production, none marked",
         false,
         {Env("staging", "http://stage", false), Env("production", "http://prod", false)},
         {"development", "test"},
         {"staging", "production"},
         3},
        // The environment in effect (picked on the toolbar: the last one)
        // past the tenth row takes the last row.
        {"twelve", false, twelve, {"development", "test"}, {"e1", "e2", "e3", "e4", "e5", "e6", "e7", "e12"}, 7},
        {"twelve, e11 marked", false, eleventh, {"development", "test"},
         {"e1", "e2", "e3", "e4", "e5", "e6", "e7", "e12"}, 10},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        if (row.generated)
            OpenGeneratedProject();
        else
            OpenProject(row.environments);
        // The user picked another environment on the toolbar meanwhile.
        wxChoice* choice = frame()->GetEnvironmentChoice();
        // Picks the last entry, index 11 for the twelve. SetSelection sends no choice event, so
        // the pick exists only as the state of the control when the dialog opens.
        if (choice->GetCount() > 1)
            choice->SetSelection(int(choice->GetCount()) - 1);
        // Taken after the toolbar pick and before the dialog, so a difference later on can come
        // only from the dialog run.
        const wxArrayString listBefore = choice->GetStrings();
        const int selectedBefore = choice->GetSelection();
        const std::string bytes = ReadBytes(ToUtf8(m_tpr));
        const wxString frameTitle = frame()->GetTitle();

        // The controls belong to the dialog, so their values are copied out while it is open and
        // compared after RunDialog returns.
        std::vector<wxString> fixedLabels, shown;
        wxString title, radioName;
        int defaultRadio = 0;
        ASSERT_TRUE(RunDialog([&](wxDialog& dialog) {
            title = dialog.GetTitle();
            // Rows 1 and 2 carry fixed labels (static texts), while the names from row 3 on are
            // editable fields with another id pattern. The two kinds must be looked up with their
            // own control class.
            for (int n = 1; n <= 2; ++n)
                fixedLabels.push_back(
                    XRCCTRL(dialog, wxString::Format("ID_STATIC_ENV_%d_LABEL", n), wxStaticText)->GetLabelText());
            // Index 0 stands for row 3, so eight expected names reach ID_TEXT_ENV_10_LABEL, the
            // last row.
            for (size_t i = 0; i < row.rows3on.size(); ++i)
                shown.push_back(XRCCTRL(dialog, wxString::Format("ID_TEXT_ENV_%d_LABEL", int(i) + 3), wxTextCtrl)
                                    ->GetValue());
            // Asks all ten radios; defaultRadio stays 0 when none is checked, and radioName then
            // stays empty, which fails the comparison with the toolbar.
            for (int n = 1; n <= 10; ++n) {
                if (XRCCTRL(dialog, wxString::Format("ID_RADIO_DEFAULT_ENV_%d", n), wxRadioButton)->GetValue())
                    defaultRadio = n;
            }
            // Turns the checked row into the name shown beside it. The comparison with the toolbar
            // further down ignores case, since the fixed rows may be spelled differently from the
            // project.
            if (defaultRadio >= 3)
                radioName = XRCCTRL(dialog, wxString::Format("ID_TEXT_ENV_%d_LABEL", defaultRadio), wxTextCtrl)->GetValue();
            else if (defaultRadio >= 1)
                radioName = XRCCTRL(dialog, wxString::Format("ID_STATIC_ENV_%d_LABEL", defaultRadio), wxStaticText)
                                ->GetLabelText();
            PressOK(dialog);
        }));
        EXPECT_EQ(title, "Project Preferences - Shop");
        ASSERT_EQ(fixedLabels.size(), 2u);
        EXPECT_EQ(fixedLabels[0], row.rows1to2[0]);
        EXPECT_EQ(fixedLabels[1], row.rows1to2[1]);
        // Stops on a size mismatch, so the loop below can index both lists by the same number.
        ASSERT_EQ(shown.size(), row.rows3on.size());
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i], row.rows3on[i]);
        // The checked radio is the environment in effect: the one the user
        // picked on the toolbar, else the project's default.
        if (choice->GetCount() > 1)
            EXPECT_TRUE(radioName.IsSameAs(choice->GetStringSelection(), false))
                << radioName << " / " << choice->GetStringSelection();
        else
            EXPECT_EQ(defaultRadio, row.defaultRadio);
        // Compares raw bytes, so even a rewrite that keeps the same settings but formats them
        // differently would fail.
        EXPECT_EQ(ReadBytes(ToUtf8(m_tpr)), bytes);
        EXPECT_EQ(choice->GetStrings(), listBefore);
        EXPECT_EQ(choice->GetSelection(), selectedBefore);
        EXPECT_EQ(frame()->GetTitle(), frameTitle);
    }
}

// Editing one base URL leaves the environment runs use, and the project's
// order, as they were: only a click on a Default radio moves it.
TEST_F(ProjectPreferencesTest, EditingAURLKeepsTheEnvironmentInEffectAndTheOrder)
{
    std::vector<ProjectEnvironment> twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.push_back(Env(("e" + std::to_string(i)).c_str(), "http://e", i == 11));
    // The field edited depends on the dialog's rows, not on the project's order: in {staging,
    // Test} the second entry sits in row 2 and the first in row 3. With no default marked, the
    // first entry is in effect. The twelve-environment row also covers entries that have no row in
    // the dialog: they must survive the save in their old places.
    const struct {
        const char* label;
        std::vector<ProjectEnvironment> environments;
        const char* editedField;
        std::vector<const char*> order;
        const char* inEffect;
    } rows[] = {
        {"staging and Test, Test edited",
         {Env("staging", "http://stage", false), Env("Test", "http://test", false)},
         "ID_TEXT_BASE_URL_ENV_2",
         {"staging", "Test"},
         "staging"},
        {"staging and Test, staging edited",
         {Env("staging", "http://stage", false), Env("Test", "http://test", false)},
         "ID_TEXT_BASE_URL_ENV_3",
         {"staging", "Test"},
         "staging"},
        {"twelve, e11 marked, e1 edited",
         twelve,
         "ID_TEXT_BASE_URL_ENV_3",
         {"e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8", "e9", "e10", "e11", "e12"},
         "e11"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        OpenProject(row.environments);
        // Makes sure the expected environment is in effect before the edit; otherwise the same
        // check after OK would say nothing about the dialog.
        ASSERT_EQ(frame()->GetEnvironmentChoice()->GetStringSelection(), row.inEffect);
        ASSERT_TRUE(RunDialog([&](wxDialog& dialog) {
            // ChangeValue sends no text event, so the dialog has to read the field itself when OK
            // is pressed.
            XRCCTRL(dialog, row.editedField, wxTextCtrl)->ChangeValue("http://edited");
            PressOK(dialog);
        }));
        // Loads the file anew, so the order checked is what was written and not what the frame
        // holds in memory.
        const Project reread(m_tpr);
        std::vector<std::string> order;
        for (const ProjectEnvironment& env : reread.environments)
            order.push_back(ToUtf8(env.name));
        EXPECT_EQ(order, std::vector<std::string>(row.order.begin(), row.order.end()));
        EXPECT_EQ(frame()->GetEnvironmentChoice()->GetStringSelection(), row.inEffect);
        bool edited = false;
        for (const ProjectEnvironment& env : reread.environments)
            edited = edited || env.baseUrl == "http://edited";
        EXPECT_TRUE(edited);
    }
}

// An edit beside the rows of development and test keeps their spelling.
TEST_F(ProjectPreferencesTest, AnEditedRowLeavesTheOthersAsTheProjectHoldsThem)
{
    OpenGeneratedProject();
    ASSERT_TRUE(RunDialog([&](wxDialog& dialog) {
        // Row 3 is blank in a generated project, so giving it a name and a URL adds a new
        // environment.
        XRCCTRL(dialog, "ID_TEXT_ENV_3_LABEL", wxTextCtrl)->ChangeValue("staging");
        XRCCTRL(dialog, "ID_TEXT_BASE_URL_ENV_3", wxTextCtrl)->ChangeValue("http://stage");
        PressOK(dialog);
    }));
    const Project reread(m_tpr);
    // Two entries, not three: row 1 shows the label development, but the project has no such
    // environment and saving must not create one. The check also guards the two indexes below.
    ASSERT_EQ(reread.environments.size(), 2u);
    EXPECT_EQ(reread.environments[0].name, "Test");
    // Row 2's radio is checked because Test is in effect, yet OK must not turn that into a default
    // mark in the file when nobody clicked the radio.
    EXPECT_FALSE(reread.environments[0].isDefault);
    EXPECT_EQ(reread.environments[1].name, "staging");
    EXPECT_EQ(frame()->GetEnvironmentChoice()->GetString(0), "Test");
}

// The project name follows New Project's rules; a refused one is said why
// and the dialog stays open with nothing written; a good one shows in the
// main window's title.
TEST_F(ProjectPreferencesTest, TheNameIsCheckedAndARenameShowsInTheTitle)
{
    OpenGeneratedProject();
    const std::string bytes = ReadBytes(ToUtf8(m_tpr));
    // The second and third names are both 3000 characters long (1500 + 1 + 1499 with the slash),
    // so the second row also fixes the order of the checks: the forbidden character is reported
    // ahead of the length.
    const struct {
        wxString typed;
        const char* reasonPart;
    } refused[] = {
        {"", "must not be empty"},
        {wxString('a', 1500) + "/" + wxString('b', 1499), "cannot be used for a file name"},
        {wxString('c', 3000), "too long"},
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.reasonPart);
        std::vector<testsupport::ModalBoxRecorder::Box> boxes;
        bool stillOpen = false;
        ASSERT_TRUE(RunDialog([&](wxDialog& dialog) {
            XRCCTRL(dialog, "ID_TEXT_PROJECT_NAME", wxTextCtrl)->ChangeValue(row.typed);
            {
                // The recorder lives just around the OK click. It has to be created after the
                // dialog is up, and its boxes are copied out before it goes.
                testsupport::ModalBoxRecorder recorder;
                PressOK(dialog);
                boxes = recorder.boxes();
            }
            // Lets pending events run first, so a dialog that was about to close would have done
            // so before stillOpen is read.
            testsupport::PumpEvents(50);
            stillOpen = dialog.IsModal() && dialog.IsShown();
            // The refused name keeps the dialog open, so it has to be cancelled here; RunDialog
            // would not return otherwise.
            ClickOn(XRCCTRL(dialog, "wxID_CANCEL", wxButton));
        }));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].message.Contains(row.reasonPart)) << boxes[0].message.Left(200);
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(ReadBytes(ToUtf8(m_tpr)), bytes);
        EXPECT_EQ(frame()->GetProject()->name, "Shop");
    }
    ASSERT_TRUE(RunDialog([&](wxDialog& dialog) {
        XRCCTRL(dialog, "ID_TEXT_PROJECT_NAME", wxTextCtrl)->ChangeValue("Market Place");
        PressOK(dialog);
    }));
    // The file and the window title are checked separately: a save that did not refresh the frame
    // would pass the first and fail the second.
    EXPECT_EQ(Project(m_tpr).name, "Market Place");
    EXPECT_TRUE(frame()->GetTitle().StartsWith("Market Place - ")) << frame()->GetTitle();
}

// Runs the dialog twice on one project: first edits dropped by Cancel, with file and live project
// unchanged, then edits saved by OK. The order matters, since the second run starts from the
// untouched values.
TEST_F(ProjectPreferencesTest, EditsAreWrittenAndCancelWritesNothing)
{
    OpenProject({Env("development", "http://dev", true), Env("test", "http://test", false),
                 Env("staging", "http://stage", false), Env("demo", "http://demo", false)});
    const std::string original = ReadBytes(ToUtf8(m_tpr));

    ASSERT_TRUE(RunDialog([&](wxDialog& dialog) {
        XRCCTRL(dialog, "ID_TEXT_PROJECT_NAME", wxTextCtrl)->ChangeValue("Changed");
        XRCCTRL(dialog, "ID_TEXT_ENV_4_LABEL", wxTextCtrl)->ChangeValue("");
        ClickOn(XRCCTRL(dialog, "wxID_CANCEL", wxButton));
    }));
    EXPECT_EQ(ReadBytes(ToUtf8(m_tpr)), original);
    EXPECT_EQ(frame()->GetProject()->name, "Shop");

    ASSERT_TRUE(RunDialog([&](wxDialog& dialog) {
        auto* name = XRCCTRL(dialog, "ID_TEXT_PROJECT_NAME", wxTextCtrl);
        // Typed text goes to the focused control, and selecting everything first makes the keys
        // replace "Shop" instead of adding to it.
        name->SetFocus();
        name->SelectAll();
        wxUIActionSimulator sim;
        sim.Text("Market");
        // The simulated keys arrive through the event loop, so the test waits until the field
        // shows the whole word. Pressing OK earlier could save part of it.
        testsupport::PumpEventsUntil([&] { return name->GetValue() == "Market"; }, 3000);
        XRCCTRL(dialog, "ID_TEXT_ENV_4_LABEL", wxTextCtrl)->ChangeValue(""); // dropped, URL and all
        XRCCTRL(dialog, "ID_RADIO_DEFAULT_ENV_3", wxRadioButton)->SetValue(true);
        XRCCTRL(dialog, "ID_TEXT_EXCLUDE_DIRS", wxTextCtrl)->ChangeValue("tmp;log");
        PressOK(dialog);
    }));
    const Project reread(m_tpr);
    EXPECT_EQ(reread.name, "Market");
    // demo is gone because its name was emptied, and the mark has moved from development to
    // staging. The remaining entries keep their order, URLs and pages folders.
    EXPECT_EQ(Describe(reread.environments),
              "development|http://dev|-|pages;test|http://test|-|pages;staging|http://stage|*|pages;");
    EXPECT_EQ(reread.excludeDirsText, "tmp;log");
    // The live project took the edits too.
    EXPECT_EQ(frame()->GetProject()->excludeDirs.size(), 2u);
    // The toolbar showed development before; a new default chosen in the dialog moves the
    // environment in effect too.
    EXPECT_EQ(frame()->GetEnvironmentChoice()->GetStringSelection(), "staging");
}

TEST_F(ProjectPreferencesTest, FrameworkRadiosWriteTheirNamesAndReopenSelected)
{
    // The project is created with RSpec, so RSpec comes last: by then Playwright Test is selected
    // and every row is a real change. With RSpec first, its row would pass even if the click did
    // nothing.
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
    // Opened once, outside the loop, so each row starts from the framework the row before it
    // saved.
    OpenProject({Env("test", "http://test", true)});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.radio);
        ASSERT_TRUE(RunDialog([&](wxDialog& dialog) {
            ClickOn(XRCCTRL(dialog, row.radio, wxRadioButton));
            PressOK(dialog);
        }));
        EXPECT_EQ(Project(m_tpr).syntaxFramework, row.written);
        bool selected = false;
        // A second dialog is needed because the first one closed with OK; this one shows whether
        // the saved name finds its way back to the right radio. Cancel keeps the look from writing
        // anything.
        ASSERT_TRUE(RunDialog([&](wxDialog& dialog) {
            selected = XRCCTRL(dialog, row.radio, wxRadioButton)->GetValue();
            ClickOn(XRCCTRL(dialog, "wxID_CANCEL", wxButton));
        }));
        EXPECT_TRUE(selected);
    }
}

// The first run saves a new spec template, the second scribbles over both templates and presses
// each Reset. Reset must bring back the project's saved text, not the one the project was created
// with, which is why a save comes first.
TEST_F(ProjectPreferencesTest, ResetPutsBackTheTemplateLastSaved)
{
    OpenProject({Env("test", "http://test", true)});
    ASSERT_TRUE(RunDialog([&](wxDialog& dialog) {
        // static_cast checks nothing at run time; it relies on the menu command opening a
        // ProjectPreferencesDialog, whose editors are reached through its getters instead of by
        // XRC name.
        auto* spec = static_cast<ProjectPreferencesDialog&>(dialog).GetSpecTemplateEditor();
        spec->SetText("saved spec template\n");
        PressOK(dialog);
    }));
    EXPECT_EQ(Project(m_tpr).specTemplate, "saved spec template\n");
    wxString afterReset, pageAfterReset;
    ASSERT_TRUE(RunDialog([&](wxDialog& dialog) {
        auto& prefs = static_cast<ProjectPreferencesDialog&>(dialog);
        prefs.GetSpecTemplateEditor()->SetText("scribbled");
        prefs.GetPageTemplateEditor()->SetText("scribbled");
        auto* pages = XRCCTRL(dialog, "ID_NOTEBOOK1", wxNotebook);
        // The Reset buttons sit on notebook pages 1 and 2, counted from 0, so each page is brought
        // up and given time for its events before its button is clicked. Reordering the pages
        // means changing these indexes.
        pages->SetSelection(1);
        testsupport::PumpEvents(100);
        ClickOn(XRCCTRL(dialog, "ID_BUTTON_RESET_TEST_TEMPLATE", wxButton));
        pages->SetSelection(2);
        testsupport::PumpEvents(100);
        ClickOn(XRCCTRL(dialog, "ID_BUTTON_RESET_PAGE_TEMPLATE", wxButton));
        // Read before Cancel, while the editors still exist. The result must come from Reset
        // alone, as nothing is saved in this run.
        afterReset = prefs.GetSpecTemplateEditor()->GetText();
        pageAfterReset = prefs.GetPageTemplateEditor()->GetText();
        ClickOn(XRCCTRL(dialog, "wxID_CANCEL", wxButton));
    }));
    EXPECT_EQ(afterReset, "saved spec template\n");
    // The page template was not edited in the first run, so the live project still holds the text
    // Reset has to restore.
    EXPECT_EQ(pageAfterReset, frame()->GetProject()->pageTemplate);
}

TEST_F(ProjectPreferencesTest, PasswordGoesToTheSecretStoreNotTheProjectFile)
{
    OpenProject({Env("test", "http://test", true)});
    bool passwordField = false;
    ASSERT_TRUE(RunDialog([&](wxDialog& dialog) {
        auto* password = XRCCTRL(dialog, "ID_TEXT_JIRA_PASSWORD", wxTextCtrl);
        // The field must hide what is typed; the flag is noted here and checked once the dialog
        // has closed.
        passwordField = password->HasFlag(wxTE_PASSWORD);
        XRCCTRL(dialog, "ID_TEXT_JIRA_URL", wxTextCtrl)->ChangeValue("https://tracker.example");
        XRCCTRL(dialog, "ID_TEXT_JIRA_USERNAME", wxTextCtrl)->ChangeValue("ann");
        password->ChangeValue("s3cret-Word");
        PressOK(dialog);
    }));
    EXPECT_TRUE(passwordField);
    const std::string file = ReadBytes(ToUtf8(m_tpr));
    // The password must be missing from the file while the tracker URL is there. The second check
    // gives the first its meaning: the file did take this edit, so the password was left out and
    // not merely unsaved.
    EXPECT_EQ(file.find("s3cret-Word"), std::string::npos);
    EXPECT_NE(file.find("https://tracker.example"), std::string::npos);
    SecretStore store;
    // A secret is looked up by project file, URL and user name together, so all three must match
    // what was entered in the dialog.
    EXPECT_EQ(store.Get(m_tpr, "https://tracker.example", "ann"), "s3cret-Word");
    struct stat info {};
    ASSERT_EQ(stat(ToUtf8(store.GetPath()).c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions; 0600 means that the owner may
    // read and write and nobody else may do either.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ProjectPreferencesTest, AFailedSaveIsShownAndTheValuesStayInMemory)
{
    OpenProject({Env("test", "http://test", true)});
    // A folder now stands where the project file was, so writing the file must fail. Unlike
    // removed write permission, this also holds when the tests run as root.
    wxRemoveFile(m_tpr);
    ASSERT_TRUE(wxMkdir(m_tpr));
    std::vector<testsupport::ModalBoxRecorder::Box> boxes;
    ASSERT_TRUE(RunDialog([&](wxDialog& dialog) {
        XRCCTRL(dialog, "ID_TEXT_PROJECT_NAME", wxTextCtrl)->ChangeValue("Kept");
        testsupport::ModalBoxRecorder recorder;
        // The handler is called directly, so it has finished, and its message box is recorded,
        // before the boxes are read. No Cancel follows: OnOK itself has to close the dialog even
        // though the save failed, or RunDialog would not return.
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        static_cast<ProjectPreferencesDialog&>(dialog).OnOK(ok);
        boxes = recorder.boxes();
    }));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].message.StartsWith("The project preferences could not be saved:")) << boxes[0].message;
    // The message has to be longer than its fixed first line with the line break, so some reason
    // must follow.
    EXPECT_GT(boxes[0].message.length(), wxString("The project preferences could not be saved:\n").length());
    EXPECT_EQ(frame()->GetProject()->name, "Kept");
}

// No project is opened here, so RunDialog, which waits to drive a dialog, does not fit. The
// command is sent directly with a recorder in place, and the empty list shows that it raised
// nothing modal.
TEST_F(ProjectPreferencesTest, NothingOpensWithoutAProject)
{
    testsupport::ModalBoxRecorder recorder;
    wxCommandEvent event(wxEVT_MENU, kProjectPreferencesId);
    frame()->GetEventHandler()->ProcessEvent(event);
    EXPECT_TRUE(recorder.boxes().empty());
}

namespace {

constexpr int kSaveProjectId = 2003;

// A teammate's change as git brings it into the project file: one more
// environment and an excluded folder (and, when asked, another browser).
std::string WithOutsideAdditions(std::string bytes, const char* browser = nullptr)
{
    // The search needs this exact text with its four leading spaces. If the project writer changes
    // its indentation, find returns npos and insert throws std::out_of_range, which fails the test
    // instead of leaving the bytes unchanged.
    const std::string envEnd = "    </environments>";
    bytes.insert(bytes.find(envEnd), "        <entry name=\"staging\" default=\"false\">\n"
                                     "            <base_url>http://staging</base_url>\n"
                                     "        </entry>\n");
    // Works while the list of excluded folders is still empty, as in a newly created project;
    // otherwise the text is not found and replace throws.
    const std::string excluded = "<exclude_dirs></exclude_dirs>";
    bytes.replace(bytes.find(excluded), excluded.size(), "<exclude_dirs>vendor</exclude_dirs>");
    if (browser) {
        // Relies on Chrome being the browser a new project is written with. Without a browser
        // argument the line stays, and Chrome is what remains in the file.
        const std::string chrome = "<default_browser>Chrome</default_browser>";
        bytes.replace(bytes.find(chrome), chrome.size(), std::string("<default_browser>") + browser +
                                                             "</default_browser>");
    }
    return bytes;
}

// Gives just the names in order, such as "test;staging;", for checks where URLs and marks do not
// matter.
std::string EnvNames(const std::vector<ProjectEnvironment>& list)
{
    std::string out;
    for (const ProjectEnvironment& env : list)
        out += ToUtf8(env.name) + ";";
    return out;
}

// The word struct is needed because the function stat hides the type of the same name. The
// structure starts zeroed, so a failed call returns zeros.
struct stat StatOf(const wxString& path)
{
    struct stat st {};
    stat(ToUtf8(path).c_str(), &st);
    return st;
}

} // namespace

// Open, then change the project file outside, then save: Save Project and
// Preferences' OK keep what came from outside, and OK adds only what the
// user edited (for the setting edited on both sides, the user's edit).
TEST_F(ProjectPreferencesTest, OutsideChangesSurviveSaveProjectAndPreferences)
{
    // Firefox is the user's edit in every dialog row. With no outside browser the file still says
    // Chrome, so just one side changed the setting and no question is due; the wxID_CANCEL in
    // those rows answers nothing. With Safari outside, both sides have left Chrome, and the answer
    // decides between Firefox and Safari.
    const struct {
        const char* what;
        bool dialog;          // Preferences with the browser changed; else Save Project
        bool changeWhileOpen; // the outside change comes while the dialog is open
        const char* outsideBrowser;
        int answer;           // to the question when both sides changed one setting
        const char* browser;  // in the file afterwards
        int questions;
    } rows[] = {
        {"Save Project", false, false, nullptr, wxID_CANCEL, "Chrome", 0},
        {"Preferences, browser only", true, false, nullptr, wxID_CANCEL, "Firefox", 0},
        {"Preferences open while the file changes", true, true, nullptr, wxID_CANCEL, "Firefox", 0},
        // The same setting changed on both sides: the user is asked.
        {"browser changed on both sides, mine kept", true, true, "Safari", wxID_YES, "Firefox", 1},
        {"browser changed on both sides, theirs kept", true, true, "Safari", wxID_NO, "Safari", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        size_t asked = 0;
        OpenProject({Env("test", "http://test", true)});
        const std::string tpr = ToUtf8(m_tpr);
        // Prepared before the dialog opens, but written either now or from inside it. In both
        // cases the frame has already loaded the older file, so saving its memory as it stands
        // would lose staging and vendor.
        const std::string outside = WithOutsideAdditions(ReadBytes(tpr), row.outsideBrowser);
        if (!row.changeWhileOpen)
            WriteBytes(tpr, outside);
        if (row.dialog) {
            ASSERT_TRUE(RunDialog([&](wxDialog& dialog) {
                if (row.changeWhileOpen)
                    WriteBytes(tpr, outside);
                ClickOn(XRCCTRL(dialog, "ID_RADIO_BROWSER_FIREFOX", wxRadioButton));
                // Boxes OK raises are answered; the dialog itself was shown.
                testsupport::ModalBoxRecorder questions(row.answer);
                PressOK(dialog);
                asked = questions.boxes().size();
            }));
        } else {
            wxCommandEvent save(wxEVT_MENU, kSaveProjectId);
            frame()->GetEventHandler()->ProcessEvent(save);
            // The live project lacks the outside additions at this point, so equal bytes show that
            // Save Project did not write the older state over them.
            EXPECT_EQ(ReadBytes(tpr), outside) << "nothing edited: nothing written";
        }
        const Project reread(m_tpr);
        // The same expectations hold for the file and for the live project, which must have taken
        // over the outside additions. The casts give both pointers one type, as the braced list
        // requires.
        for (const Project* p : {static_cast<const Project*>(&reread), static_cast<const Project*>(frame()->GetProject())}) {
            EXPECT_EQ(EnvNames(p->environments), "test;staging;");
            EXPECT_EQ(p->excludeDirsText, "vendor");
            EXPECT_EQ(p->defaultBrowser, row.browser);
        }
        EXPECT_EQ(static_cast<int>(asked), row.questions);
        // What shows the settings follows them.
        EXPECT_NE(frame()->GetEnvironmentChoice()->FindString("staging"), wxNOT_FOUND);
        // The text "vendor" was compared above; this checks that the parsed list of folders was
        // refreshed along with it.
        EXPECT_EQ(frame()->GetProject()->excludeDirs.size(), 1u);
    }
}

TEST_F(ProjectPreferencesTest, SaveProjectWithNothingChangedWritesNothing)
{
    OpenProject({Env("test", "http://test", true), Env("live", "http://live", false)});
    const std::string before = ReadBytes(ToUtf8(m_tpr));
    const struct stat was = StatOf(m_tpr);
    // Puts 20 ms between the two states, so a rewrite would get a visibly later timestamp.
    wxMilliSleep(20);
    // Saves twice, so that a first save which alters some state and makes the second one write
    // would be noticed too.
    for (int i = 0; i < 2; ++i) {
        wxCommandEvent save(wxEVT_MENU, kSaveProjectId);
        frame()->GetEventHandler()->ProcessEvent(save);
    }
    const struct stat now = StatOf(m_tpr);
    EXPECT_EQ(ReadBytes(ToUtf8(m_tpr)), before);
    EXPECT_EQ(now.st_mtim.tv_sec, was.st_mtim.tv_sec);
    EXPECT_EQ(now.st_mtim.tv_nsec, was.st_mtim.tv_nsec);
    // Equal bytes and times do not rule out a replaced file, so the inode is compared as well: a
    // new file renamed into place would normally have another one. The change time also moves when
    // only attributes are touched.
    EXPECT_EQ(now.st_ino, was.st_ino);
    EXPECT_EQ(now.st_ctim.tv_nsec, was.st_ctim.tv_nsec);
}

// A project file deleted, or broken, outside is written only when the user
// agrees; No leaves the disk as it is and the edit in memory.
TEST_F(ProjectPreferencesTest, AFileDeletedOrBrokenOutsideIsWrittenOnlyWhenTheUserAgrees)
{
    // An unfinished document with a merge conflict marker: it starts like a project file but
    // cannot be parsed as XML.
    const std::string broken = "<project><name>Shop</name>\n<<<<<<< HEAD\n";
    const struct {
        const char* what;
        bool deleted; // else broken
        int answer;
    } rows[] = {
        {"deleted, No", true, wxID_NO},
        {"deleted, Yes", true, wxID_YES},
        {"broken, No", false, wxID_NO},
        {"broken, Yes", false, wxID_YES},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Opened anew for each row, because the row before it has deleted, broken or rewritten its
        // file.
        OpenProject({Env("test", "http://test", true)});
        const std::string tpr = ToUtf8(m_tpr);
        std::vector<testsupport::ModalBoxRecorder::Box> boxes;
        ASSERT_TRUE(RunDialog([&](wxDialog& dialog) {
            // The damage is done while the dialog is open, so the project was loaded from a good
            // file and the trouble shows first when OK saves.
            if (row.deleted)
                wxRemoveFile(m_tpr);
            else
                WriteBytes(tpr, broken);
            XRCCTRL(dialog, "ID_RADIO_BROWSER_FIREFOX", wxRadioButton)->SetValue(true);
            testsupport::ModalBoxRecorder recorder(row.answer);
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            static_cast<ProjectPreferencesDialog&>(dialog).OnOK(ok);
            boxes = recorder.boxes();
        }));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].message.Find(m_tpr), wxNOT_FOUND) << boxes[0].message;
        EXPECT_NE(boxes[0].message.Find(row.deleted ? "deleted outside" : "not well-formed"), wxNOT_FOUND)
            << boxes[0].message;
        // Checked before the answers part ways: the edit reaches the live project whether or not
        // the user lets it be written.
        EXPECT_EQ(frame()->GetProject()->defaultBrowser, "Firefox");
        if (row.answer == wxID_NO) {
            if (row.deleted) {
                EXPECT_FALSE(wxFileExists(m_tpr));
            } else {
                EXPECT_EQ(ReadBytes(tpr), broken);
            }
            continue;
        }
        const Project reread(m_tpr);
        EXPECT_TRUE(reread.GetLoadError().empty());
        EXPECT_EQ(reread.defaultBrowser, "Firefox");
        if (!row.deleted) {
            // Agreeing to overwrite a broken file must not lose it: its bytes are kept beside the
            // project, for example in shop.tpr.bak. A deleted file leaves nothing to keep.
            EXPECT_EQ(ReadBytes(tpr + ".bak"), broken);
        }
    }
}

// The watcher's change of the project file reads it again, writes nothing,
// and the window shows the new settings.
TEST_F(ProjectPreferencesTest, AnOutsideChangeOfTheProjectFileIsFollowed)
{
    OpenProject({Env("test", "http://test", true)});
    const std::string outside = WithOutsideAdditions(ReadBytes(ToUtf8(m_tpr)));
    WriteBytes(ToUtf8(m_tpr), outside);
    // The change as the watcher's pass hands it on.
    FileChangeNotification change;
    // The notification is filled in by hand and given to the frame directly, so the test does not
    // depend on when the real file watcher would report the change.
    change.path = m_tpr;
    change.kind = wxFSW_EVENT_MODIFY;
    frame()->HandleSingleFileChangeNotifier(change);
    EXPECT_NE(frame()->GetEnvironmentChoice()->FindString("staging"), wxNOT_FOUND);
    EXPECT_EQ(EnvNames(frame()->GetProject()->environments), "test;staging;");
    EXPECT_EQ(frame()->GetProject()->excludeDirsText, "vendor");
    // Following the change must only read: if the frame saved after loading, even the same
    // settings in another layout would show up here.
    EXPECT_EQ(ReadBytes(ToUtf8(m_tpr)), outside);
}
