// The IDE settings as the user reaches them: Tools > Solvanta Settings in
// the real main window, driven from inside its modal loop.
#include "views/dialogs/SettingsDialog.h"

#include "MainFrame.h"
#include "helpers/files/Folders.h"
#include "helpers/process/TimedCommand.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "settings/AppConfig.h"
#include "settings/Theme.h"
#include "support/EnvVarOverride.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"
#include "executors/ToolVersions.h"
#include "views/dialogs/EnvVarDialog.h"
#include "views/editor/ScriptEditor.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/hyperlink.h>
#include <wx/listctrl.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include <functional>
#include <map>
#include <wx/notebook.h>
#include <wx/settings.h>

using testsupport::ClickOn;

namespace {

// Opens the settings dialog of a real main window and checks what its controls show, what stays in
// the configuration afterwards and what child processes receive. A test first sets up the
// configuration or the environment, then has a lambda run inside the dialog's modal loop. That
// lambda copies control values into locals and closes the dialog, and most assertions compare the
// locals once the dialog is gone. The input has to be scheduled before the event that opens the
// dialog, because a modal dialog holds up its caller until it closes. The window, the modal
// watcher, the temporary folder and the last title are shared through the fixture.
constexpr int kSettingsId = 2401;

// Types into the field, replacing its text.
void TypeInto(wxTextCtrl* field, const wxString& text)
{
    // The simulator sends its keys to whichever window has the focus, so the field must have it
    // before typing starts. With everything selected, the first character replaces the old text.
    field->SetFocus();
    field->SelectAll();
    testsupport::PumpEvents(30);
    wxUIActionSimulator sim;
    sim.Text(text.utf8_str());
    // Simulated keys arrive as later events, so the loop has to run until the text is complete. A
    // timeout is not reported here; a caller that depends on the result compares the value itself.
    testsupport::PumpEventsUntil([&] { return field->GetValue() == text; }, 3000);
}

// A button's click as the toolkit delivers it, for buttons whose handler
// blocks in a window-modal loop.
void Press(wxWindow& dialog, const char* id)
{
    // The event carries the button's id and object, as a real click does, so a handler bound by id
    // or reading the event object finds them.
    auto* button = XRCCTRL(dialog, id, wxButton);
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    // Handled synchronously: this returns only after the handler does, including any modal loop it
    // runs. Whatever is to answer that inner dialog must be scheduled before the call.
    button->ProcessWindowEvent(click);
}

// GoogleTest builds a new fixture object for each test, so the title starts empty every time.
// RunDialog drives the settings dialog, and AnswerEnvVarDialog can be nested in its lambda to
// drive the variable dialog on top of it.
class SettingsDialogTest : public ::testing::Test {
protected:
    // Chooses Tools > Solvanta Settings; `drive` runs once the dialog is up
    // and must close it. False when no dialog came up.
    bool RunDialog(const std::function<void(SettingsDialog&)>& drive, int menuId = kSettingsId)
    {
        // Set as soon as the input runs, before the type of the dialog is checked. The ASSERT
        // leaves only the lambda, but the failure it records still fails the test.
        bool driven = false;
        // Scheduled first because ProcessEvent below does not come back until the dialog is
        // closed. The lambda refers to locals of this function, so the input object must not
        // outlive it.
        testsupport::LaterInput input(
            200,
            [&] {
                driven = true;
                auto* dialog = dynamic_cast<SettingsDialog*>(m_watcher.Current());
                ASSERT_NE(dialog, nullptr);
                // Kept in the fixture because the dialog can no longer be asked once RunDialog has
                // returned.
                m_title = dialog->GetTitle();
                drive(*dialog);
            },
            &m_watcher);
        wxCommandEvent event(wxEVT_MENU, menuId);
        frame()->GetEventHandler()->ProcessEvent(event);
        return driven;
    }

    // Answers the EnvVarDialog that `open` brings up with the name and value.
    void AnswerEnvVarDialog(const std::function<void()>& open, const wxString& name, const wxString& value,
                            wxString* title = nullptr)
    {
        // Becomes true only after OK was clicked. If another dialog is in front, the ASSERT leaves
        // the lambda early, the flag stays false and the check at the end fails.
        bool answered = false;
        testsupport::LaterInput input(
            150,
            [&] {
                auto* dialog = dynamic_cast<EnvVarDialog*>(m_watcher.Current());
                ASSERT_NE(dialog, nullptr);
                if (title)
                    *title = dialog->GetTitle();
                TypeInto(dialog->GetNameText(), name);
                TypeInto(dialog->GetValueText(), value);
                ClickOn(dialog->FindWindow(wxID_OK));
                answered = true;
            },
            &m_watcher);
        // May block until the dialog is answered or return with the answer still to come; the wait
        // after it covers both cases.
        open();
        testsupport::PumpEventsUntil([&] { return answered; }, 8000);
        EXPECT_TRUE(answered);
    }

    // An ASSERT returns from the function it is in, which is why this helper is void. A failed one
    // ends the helper and marks the test as failed, but does not stop the calling test.
    void OpenProject(const char* test, const char* syntax)
    {
        const wxString tpr = m_dir.wfile("shop/shop.tpr");
        testsupport::MakeDirs(m_dir.file("shop"));
        ASSERT_TRUE(CreateNewProject("Shop", tpr, test, syntax, "http://localhost", 0, false, false));
        frame()->OpenProject(tpr);
        ASSERT_NE(frame()->GetProject(), nullptr);
    }

    // Reads the name and value columns exactly as displayed. The expected rows in the tests
    // therefore carry the leading space that each cell has, such as " FOO" and " bar".
    static std::vector<std::pair<wxString, wxString>> Rows(wxListCtrl* list)
    {
        std::vector<std::pair<wxString, wxString>> rows;
        for (long i = 0; i < list->GetItemCount(); ++i)
            rows.emplace_back(list->GetItemText(i, 0), list->GetItemText(i, 1));
        return rows;
    }

    MainFrame* frame() { return m_window.frame(); }
    // The main window's live configuration, not a copy, so what a test puts here before RunDialog
    // is in place when the dialog opens.
    AppConfig& config() { return *frame()->GetConfig(); }

    // Members are destroyed in reverse order of declaration, so the watcher goes away before the
    // main window does.
    testsupport::MainWindowFixture m_window;
    testsupport::ModalWatcher m_watcher;
    testsupport::TempDir m_dir;
    wxString m_title;
};

} // namespace

// A TEMP variable of the configuration wins over the environment's, and "/tmp" is used when
// neither gives a value. An empty environment value counts as none. In the last row the
// environment has "/srv/scratch", but "/var/own" from the configuration is shown.
TEST_F(SettingsDialogTest, TempFieldAndTemporaryFolder)
{
    const struct {
        const char* environmentTemp; // null: unset
        const char* configured;      // a TEMP variable of the configuration, or null
        const char* shown;
    } rows[] = {
        {nullptr, nullptr, "/tmp"},
        {"", nullptr, "/tmp"},
        {"/srv/scratch", nullptr, "/srv/scratch"},
        {"/srv/scratch", "/var/own", "/var/own"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shown);
        // The override takes a string, so a null row goes in as empty and is then unset. This
        // keeps "set but empty" and "not set" apart as two cases.
        testsupport::EnvVarOverride temp("TEMP", row.environmentTemp ? row.environmentTemp : "");
        if (!row.environmentTemp)
            wxUnsetEnv("TEMP");
        // Replaces the whole list, so a TEMP entry from an earlier row cannot carry over into this
        // one.
        config().environmentVariables = {{"FOO", "bar", 0}};
        if (row.configured)
            config().environmentVariables.push_back({"TEMP", row.configured, 1});
        wxString shown;
        std::vector<std::pair<wxString, wxString>> listed;
        ASSERT_TRUE(RunDialog([&](SettingsDialog& dialog) {
            shown = XRCCTRL(dialog, "ID_TEXT_TEMP_ENV_VAR", wxTextCtrl)->GetValue();
            listed = Rows(dialog.GetEnvVarList());
            ClickOn(dialog.FindWindow(wxID_CANCEL));
        }));
        EXPECT_EQ(m_title, "Solvanta Settings");
        EXPECT_EQ(shown, row.shown);
        // TEMP has its own field and must not appear among the listed variables, even in the row
        // that configures it.
        EXPECT_EQ(listed, (std::vector<std::pair<wxString, wxString>>{{" FOO", " bar"}}));
        // Set at opening and kept after Cancel.
        EXPECT_EQ(frame()->GetTempFolder(), row.shown);
    }
}

TEST_F(SettingsDialogTest, SliderActsAtOnceAndCancelKeepsIt)
{
    // Starting from zero makes fifteen presses of the right arrow end at exactly 15, provided each
    // press moves the slider by one.
    config().operationDelay = 0;
    wxString label;
    ASSERT_TRUE(RunDialog([&](SettingsDialog& dialog) {
        auto* slider = XRCCTRL(dialog, "ID_SLIDER_OPERATION_DELAY", wxSlider);
        // The slider can take the focus and the keys only while its notebook page is the visible
        // one.
        XRCCTRL(dialog, "ID_NOTEBOOK_SETTINGS", wxNotebook)->SetSelection(1);
        testsupport::PumpEvents(100);
        slider->SetFocus();
        wxUIActionSimulator sim;
        for (int i = 0; i < 15; ++i) {
            sim.Char(WXK_RIGHT);
            testsupport::PumpEvents(20);
        }
        testsupport::PumpEventsUntil([&] { return slider->GetValue() == 15; }, 3000);
        label = XRCCTRL(dialog, "ID_STATIC_DELAY_TIME", wxStaticText)->GetLabel();
        // Checked while the dialog is still open, which shows that the value is stored without OK.
        // One unit is a tenth of a second, so 15 is labelled "1.5 sec".
        EXPECT_EQ(config().operationDelay, 15);
        ClickOn(dialog.FindWindow(wxID_CANCEL));
    }));
    EXPECT_EQ(label, "1.5 sec");
    EXPECT_EQ(config().operationDelay, 15);
}

// Follows the variables from typed text through the list, the configuration and the saved settings
// to a child's environment. The list starts with KEEP alone, since TEMP is not shown; FOO and ZED
// are appended and KEEP is then renamed to KEPT.
TEST_F(SettingsDialogTest, VariablesTypedIntoTheDialogReachChildProcesses)
{
    config().environmentVariables = {{"TEMP", "/tmp", 0}, {"KEEP", "me", 1}};
    std::vector<std::pair<wxString, wxString>> listed;
    wxString editTitle;
    ASSERT_TRUE(RunDialog([&](SettingsDialog& dialog) {
        AnswerEnvVarDialog([&] { Press(dialog, "ID_NEW_ENV"); }, "FOO", "bar");
        // An empty value adds no row; an empty name keeps the dialog open.
        AnswerEnvVarDialog([&] { Press(dialog, "ID_NEW_ENV"); }, "EMPTY", "");
        AnswerEnvVarDialog([&] { Press(dialog, "ID_NEW_ENV"); }, "ZED", "1");
        wxListCtrl* list = dialog.GetEnvVarList();
        // Row 0 is KEEP, although TEMP comes first in the configuration.
        list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        AnswerEnvVarDialog(
            [&] {
                wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
                activate.SetEventObject(list);
                // An event built by hand names no row by itself, so the index is filled in to
                // match the selection.
                activate.m_itemIndex = 0;
                list->ProcessWindowEvent(activate);
            },
            "KEPT", "you", &editTitle);
        listed = Rows(list);
        ClickOn(dialog.FindWindow(wxID_OK));
    }));
    EXPECT_EQ(editTitle, "Edit Environment Variable");
    EXPECT_EQ(listed, (std::vector<std::pair<wxString, wxString>>{{" KEPT", " you"}, {" FOO", " bar"}, {" ZED", " 1"}}));
    std::vector<std::string> saved;
    // Puts each entry on one line with its position, so that a single comparison covers names,
    // values, order and numbering.
    for (const EnvVarEntry& entry : config().environmentVariables)
        saved.push_back(entry.name + "=" + entry.value + "@" + std::to_string(entry.position));
    // Positions are numbered anew from the order of the rows, and TEMP follows the listed ones: it
    // began at position 0 and ends at 3.
    EXPECT_EQ(saved, (std::vector<std::string>{"KEPT=you@0", "FOO=bar@1", "ZED=1@2", "TEMP=/tmp@3"}));
    // A separate object that loads the stored settings shows that OK wrote them out and did not
    // just change the configuration in memory.
    AppConfig reread;
    reread.Load();
    ASSERT_EQ(reread.environmentVariables.size(), 4u);
    EXPECT_EQ(reread.environmentVariables[3].name, "TEMP");

    const TimedCommandResult run = RunTimedCommand({"/usr/bin/env"}, frame()->GetExecutionEnvironment(), 10000);
    ASSERT_TRUE(run.started);
    // The newline put in front lets the first line of the output match too. Searching with a
    // newline on both sides accepts whole lines only, so "XFOO=bar" would not pass for "FOO=bar".
    EXPECT_NE(("\n" + run.output).find("\nFOO=bar\n"), std::string::npos) << run.output;
    EXPECT_NE(("\n" + run.output).find("\nKEPT=you\n"), std::string::npos);
}

// Covers an empty name and one containing "=", the character that separates name and value in an
// environment entry. OK must leave the dialog open, and Cancel must then leave the list without a
// new row.
TEST_F(SettingsDialogTest, EnvVarDialogStaysOpenForAnUnusableName)
{
    for (const char* name : {"", "A=B"}) {
        SCOPED_TRACE(name);
        bool stillOpen = false;
        ASSERT_TRUE(RunDialog([&](SettingsDialog& dialog) {
            testsupport::LaterInput input(
                150,
                [&] {
                    auto* envDialog = dynamic_cast<EnvVarDialog*>(m_watcher.Current());
                    ASSERT_NE(envDialog, nullptr);
                    // ChangeValue sets the text directly, without keystrokes and without a text
                    // event, so no waiting is needed here.
                    envDialog->GetNameText()->ChangeValue(name);
                    envDialog->GetValueText()->ChangeValue("v");
                    ClickOn(envDialog->FindWindow(wxID_OK));
                    // Has to be read between the two clicks: after the refused OK, and before
                    // Cancel ends the modal loop in which Press is waiting.
                    stillOpen = envDialog->IsShown() && m_watcher.Current() == envDialog;
                    ClickOn(envDialog->FindWindow(wxID_CANCEL));
                },
                &m_watcher);
            Press(dialog, "ID_NEW_ENV");
            EXPECT_EQ(dialog.GetEnvVarList()->GetItemCount(), 0);
            ClickOn(dialog.FindWindow(wxID_CANCEL));
        }));
        EXPECT_TRUE(stillOpen);
    }
}

// Deleting B from A, B, C, D leaves A, C, D. The row colours must alternate again by the new
// indexes: without recolouring, C and D would keep the shades of rows 2 and 3, giving even, even,
// odd.
TEST_F(SettingsDialogTest, DeleteRecoloursAndSelectsTheFirstRow)
{
    config().environmentVariables = {{"A", "1", 0}, {"B", "2", 1}, {"C", "3", 2}, {"D", "4", 3}};
    std::vector<wxColour> colours;
    bool firstSelected = false;
    // A value that no item count can have, so a lambda that never got this far is not mistaken for
    // an empty list.
    long remaining = -1;
    ASSERT_TRUE(RunDialog([&](SettingsDialog& dialog) {
        // The delete button gets a real click, so its page must be in front first.
        XRCCTRL(dialog, "ID_NOTEBOOK_SETTINGS", wxNotebook)->SetSelection(3);
        testsupport::PumpEvents(100);
        wxListCtrl* list = dialog.GetEnvVarList();
        list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        ClickOn(XRCCTRL(dialog, "ID_DELETE_ENV", wxButton));
        remaining = list->GetItemCount();
        for (long i = 0; i < list->GetItemCount(); ++i)
            colours.push_back(list->GetItemBackgroundColour(i));
        firstSelected = list->GetItemState(0, wxLIST_STATE_SELECTED) != 0;
        ClickOn(dialog.FindWindow(wxID_CANCEL));
    }));
    EXPECT_EQ(remaining, 3);
    const bool dark = wxSystemSettings::GetAppearance().IsDark();
    const wxColour even = dark ? wxColour(31, 31, 31) : wxColour(255, 255, 255);
    // In dark mode both shades are the same, so the colour comparison tells the rows apart only in
    // light mode.
    const wxColour odd = dark ? wxColour(31, 31, 31) : wxColour(241, 241, 241);
    EXPECT_EQ(colours, (std::vector<wxColour>{even, odd, even}));
    EXPECT_TRUE(firstSelected);
    // The deletion was made in the dialog's list alone; the configuration still has all four
    // entries because the dialog was cancelled.
    EXPECT_EQ(config().environmentVariables.size(), 4u); // Cancel
}

// Each listed box is first set to the opposite of its expected value, so a box that the reset
// skips fails the test whatever its starting state was. The boxes outside the reset are recorded
// beforehand and compared afterwards.
TEST_F(SettingsDialogTest, ResetPutsBackTheGeneralAndRunDefaultsOnly)
{
    const struct {
        const char* id;
        bool afterReset;
    } rows[] = {
        {"ID_CHECKBOX_VALIDATE_SYNTAX_BEFORE_RUN", true}, {"ID_CHECKBOX_SAVE_MODIFIED_BEFORE_TEST", true},
        {"ID_CHECKBOX_CONFIRM_EXIT", false},              {"ID_CHECKBOX_SHOW_TIP_ON_STARTUP", false},
        {"ID_CHECKBOX_OPEN_LAST_PROJECT_ON_STARTUP", true},
        {"ID_CHECKBOX_OPEN_RECENT_PROJECT_FILES_ON_LOADING_PROJECT", true},
        {"ID_CHECKBOX_CHECK_UPDATES_ON_STARTUP", false},  {"ID_CHECKBOX_REFRESH_SCM_STATUS_ON_LOAD_PROJECT", true},
        {"ID_CHECKBOX_VERIFY_FRAMEWORK_ON_LOAD_PROJECT", false}, {"ID_CHECKBOX_TRACE_EXECUTION", true},
        {"ID_CHECKBOX_HIGHLIGHT", false},                 {"ID_CHECKBOX_BROWSER_HEADLESS", false},
        {"ID_CHECKBOX_KILL_CHROMEDRIVER_BEFORE_EXECUTION", false},
    };
    const char* untouched[] = {"ID_CHECKBOX_ALWAYS_SHOW_START_PAGE", "ID_CHECKBOX_SHOW_LINE_NUMBERS",
                               "ID_CHECKBOX_WRAP_LINES", "ID_CHECKBOX_UNIX_SHORTCUT"};
    // The reset is expected to take the temporary folder from the environment, so TEMP gets a
    // value that differs from the text typed over it below.
    testsupport::EnvVarOverride temp("TEMP", "/srv/reset");
    ASSERT_TRUE(RunDialog([&](SettingsDialog& dialog) {
        for (const auto& row : rows)
            XRCCTRL(dialog, row.id, wxCheckBox)->SetValue(!row.afterReset);
        std::vector<bool> before;
        for (const char* id : untouched)
            before.push_back(XRCCTRL(dialog, id, wxCheckBox)->GetValue());
        XRCCTRL(dialog, "ID_TEXT_TEMP_ENV_VAR", wxTextCtrl)->ChangeValue("/elsewhere");
        ClickOn(XRCCTRL(dialog, "ID_BUTTON_RESET_GENERAL", wxButton));
        for (const auto& row : rows)
            EXPECT_EQ(XRCCTRL(dialog, row.id, wxCheckBox)->GetValue(), row.afterReset) << row.id;
        for (size_t i = 0; i < std::size(untouched); ++i)
            EXPECT_EQ(XRCCTRL(dialog, untouched[i], wxCheckBox)->GetValue(), before[i]) << untouched[i];
        EXPECT_EQ(XRCCTRL(dialog, "ID_TEXT_TEMP_ENV_VAR", wxTextCtrl)->GetValue(), "/srv/reset");
        ClickOn(dialog.FindWindow(wxID_CANCEL));
    }));
}

// The link is offered only for a Selenium project with RSpec that has no LOAD_TEST_REPEAT variable
// yet. The row with spaces around the name shows that they are ignored in the comparison. The row
// without a project must come first, because a project opened by a later row stays open for the
// rows after it.
TEST_F(SettingsDialogTest, LoadTestRepeatLinkFollowsTheProjectAndTheVariables)
{
    const struct {
        const char* test;   // null: no project
        const char* syntax;
        const char* variable; // in the configuration, or null
        bool shown;
    } rows[] = {
        {nullptr, nullptr, nullptr, false},
        {"Selenium", "RSpec", nullptr, true},
        {"Selenium", "RSpec", " LOAD_TEST_REPEAT ", false},
        {"Selenium", "Cucumber", nullptr, false},
        {"Watir", "RSpec", nullptr, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.test ? row.test : "-") + (row.variable ? " with variable" : ""));
        if (row.test) {
            testsupport::TempDir dir;
            const wxString tpr = dir.wfile("p.tpr");
            ASSERT_TRUE(CreateNewProject("P", tpr, row.test, row.syntax, "http://localhost", 0, false, false));
            frame()->OpenProject(tpr);
        }
        config().environmentVariables = {{"X", "1", 0}};
        if (row.variable)
            config().environmentVariables.push_back({row.variable, "3", 1});
        bool shown = false, projectButton = false;
        // Hides the table of the same name for the rest of the loop body. The loop itself is not
        // affected, since a range-based for holds its own reference to the table.
        long rows = 0;
        ASSERT_TRUE(RunDialog([&](SettingsDialog& dialog) {
            auto* link = XRCCTRL(dialog, "ID_LINK_LOAD_REPEAT_ENV_VAR", wxHyperlinkCtrl);
            shown = link->IsShown();
            projectButton = XRCCTRL(dialog, "ID_BUTTON_PROJECT_SETTINGS", wxButton)->IsEnabled();
            if (shown) {
                XRCCTRL(dialog, "ID_NOTEBOOK_SETTINGS", wxNotebook)->SetSelection(3);
                testsupport::PumpEvents(100);
                // Each click adds a row, also the second one, so nothing keeps the link from
                // adding the variable twice while the dialog is open.
                for (int i = 0; i < 2; ++i) {
                    wxHyperlinkEvent click(link, link->GetId(), link->GetURL());
                    link->ProcessWindowEvent(click);
                }
            }
            rows = dialog.GetEnvVarList()->GetItemCount();
            ClickOn(dialog.FindWindow(wxID_CANCEL));
        }));
        EXPECT_EQ(shown, row.shown);
        EXPECT_EQ(projectButton, row.test != nullptr);
        // One row for X, one more for a configured variable, and two for the clicks when the link
        // is shown. The second table row gives 1 + 2 = 3, the third 2 + 0 = 2.
        EXPECT_EQ(rows, (row.variable ? 2 : 1) + (row.shown ? 2 : 0));
    }
}

// A directory in the place of the configuration file makes the save fail, since it cannot be
// opened for writing as a file.
TEST_F(SettingsDialogTest, AFailedSaveIsShownAndTheValuesStayInMemory)
{
    const wxString path = GetConfigFilePath();
    wxRemoveFile(path);
    ASSERT_TRUE(wxMkdir(path));
    std::vector<testsupport::ModalBoxRecorder::Box> boxes;
    ASSERT_TRUE(RunDialog([&](SettingsDialog& dialog) {
        XRCCTRL(dialog, "ID_TEXT_EXECUTION_PATH", wxTextCtrl)->ChangeValue("/opt/tools/bin");
        testsupport::ModalBoxRecorder recorder;
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        // Calls the handler directly, so the message box comes up while the recorder exists.
        // Nothing else in this lambda closes the dialog, so RunDialog returns only if OnOK ends
        // the modal loop in spite of the failed save.
        dialog.OnOK(ok);
        boxes = recorder.boxes();
    }));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].message.StartsWith("The settings could not be saved")) << boxes[0].message;
    EXPECT_EQ(config().testExecutionPath, "/opt/tools/bin");
    // Frees the path again, so that a later save to it is not blocked by the directory.
    wxRmdir(path);
}

namespace {

// What the program prints for "--version", laid out as output lines, an
// empty line and error lines, read here without the probe code.
std::string AnswerOf(const wxString& program, const wxExecuteEnv& env)
{
    // The output arrives as lines without their ends, so each gets its newline back. A program
    // that prints only "8.1" gives "8.1" followed by two newlines, the second being the separator
    // before the error lines.
    wxArrayString out, err;
    wxExecuteEnv copy = env;
    wxExecute(wxString::Format("%s --version", program), out, err, wxEXEC_SYNC, &copy);
    std::string answer;
    for (const wxString& line : out)
        answer += ToUtf8(line) + "\n";
    answer += "\n";
    for (const wxString& line : err)
        answer += ToUtf8(line) + "\n";
    return answer;
}

// Works on its own copy of the text. Trailing white space is allowed, so "3.13" with a newline
// passes, while a letter or a space further in does not. Empty text passes too.
bool OnlyVersionCharacters(std::string text)
{
    // The cast matters for bytes above 127: isspace is undefined for negative values, which a
    // plain char can hold.
    while (!text.empty() && isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text.find_first_not_of("-.0123456789") == std::string::npos;
}

} // namespace

TEST_F(SettingsDialogTest, DetectShowsTheVersionsAndPathsOfTheInstalledTools)
{
    // The npm tools of the tree, then the system's.
    const wxString nodeBin = FromUtf8(testsupport::SourceDir()) + "/../tools/node_modules/.bin";
    config().testExecutionPath = nodeBin + ":/usr/bin:/bin";
    // The path was just changed, so the environment is reset before it is fetched. The copy taken
    // next is also what the expected answers are worked out with, which keeps both sides on the
    // same PATH.
    frame()->ResetExecutionEnvironment();
    wxExecuteEnv env = frame()->GetExecutionEnvironment();

    std::map<std::string, wxString> labels, paths;
    ASSERT_TRUE(RunDialog([&](SettingsDialog& dialog) {
        XRCCTRL(dialog, "ID_NOTEBOOK_SETTINGS", wxNotebook)->SetSelection(4);
        testsupport::PumpEvents(100);
        ClickOn(XRCCTRL(dialog, "ID_BUTTON_DETECT_FRAMEWORKS", wxButton));
        // The tools answer on a worker; the labels change when all did.
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return !dialog.IsDetecting(); }, 150000));
        // Collects every probe's label and path by tool name while the controls still exist; the
        // comparisons follow after the dialog has closed.
        for (const ToolProbe& probe : GetToolProbes()) {
            labels[probe.tool] = XRCCTRL(dialog, probe.versionLabel, wxStaticText)->GetLabel();
            paths[probe.tool] = XRCCTRL(dialog, probe.pathField, wxTextCtrl)->GetValue();
        }
        ClickOn(dialog.FindWindow(wxID_CANCEL));
    }));

    // Works out, separately from the dialog, the text expected for each tool from its full answer.
    // The cuts go by position, so a newline inside the cut stays part of the expected label.
    const struct {
        const char* tool;
        std::function<std::string(const std::string&)> cut;
    } rows[] = {
        {"rspec", [](const std::string& a) {
             // Skips six characters and takes up to five. An answer starting with "RSpec 3.13" and
             // a newline gives "3.13" with that newline. One of six characters or fewer gives "?",
             // and other text in the cut gives " ? ".
             return a.size() <= 6 ? "?" : OnlyVersionCharacters(a.substr(6, 5)) ? a.substr(6, 5) : " ? ";
         }},
        {"cucumber", [](const std::string& a) { return OnlyVersionCharacters(a.substr(0, 6)) ? a.substr(0, 6) : " ? "; }},
        {"mocha", [](const std::string& a) { return OnlyVersionCharacters(a) ? a : " ? "; }},
        {"pytest", [](const std::string& a) {
             std::string t = ToUtf8(FromUtf8(a).Strip(wxString::both));
             if (t.find("pytest") == std::string::npos)
                 return std::string(" ? ");
             // Removes every occurrence of the word, not just the first: "pytest 8.3.4" becomes "
             // 8.3.4", and the space is dropped below.
             for (size_t at; (at = t.find("pytest")) != std::string::npos;)
                 t.erase(at, 6);
             // When only white space is left, the search returns npos. Limiting it to the length
             // makes substr return an empty string, where npos would make it throw.
             return t.substr(std::min(t.find_first_not_of(" \t\n"), t.size()));
         }},
        {"chromedriver", [](const std::string& a) {
             // "ChromeDriver " has thirteen characters, and the eleven after it are taken:
             // "131.0.6778.85" is cut to "131.0.6778.". Unlike for rspec, both failures give "?"
             // without spaces.
             return a.size() <= 13 ? "?" : OnlyVersionCharacters(a.substr(13, 11)) ? a.substr(13, 11) : "?";
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tool);
        wxString where;
        // A missing tool fails the test, but the loop goes on so that the remaining tools are
        // still compared.
        if (!wxFindFileInPath(&where, env.env["PATH"], row.tool)) {
            ADD_FAILURE() << row.tool << " is not installed on the test PATH " << ToUtf8(env.env["PATH"]);
            continue;
        }
        const std::string expected = row.cut(AnswerOf(row.tool, env));
        EXPECT_EQ(ToUtf8(labels[row.tool]), expected);
        // Without these two checks, a tool that gives no usable answer on both sides would count
        // as a match.
        EXPECT_NE(expected, "?");
        EXPECT_NE(expected, " ? ");
        EXPECT_EQ(paths[row.tool], where);
    }
    // These two must not be on the configured PATH of the test machine. A name that was never
    // probed would fail as well, since the map then returns an empty label.
    for (const char* absent : {"geckodriver", "msedgedriver"}) {
        EXPECT_EQ(labels[absent], "?") << absent;
        EXPECT_EQ(paths[absent], "") << absent;
    }
}

TEST_F(SettingsDialogTest, DetectGivesUpOnAToolThatHangsOrFloods)
{
    testsupport::TempDir tools;
    // With exec the shell is replaced by sleep, so the process that was started is itself the one
    // that hangs.
    testsupport::WriteBytes(tools.file("rspec"), "#!/bin/sh\nexec sleep 60\n");
    testsupport::WriteBytes(tools.file("cucumber"), "#!/bin/sh\nhead -c 1048576 /dev/zero | tr '\\0' '7'\n");
    // The scripts need the execute permission before they can be started by name from the PATH.
    for (const char* name : {"rspec", "cucumber"})
        wxExecute(wxString("chmod 755 ") + tools.wfile(name), wxEXEC_SYNC);
    // The folder comes first so that the scripts win over installed tools of the same name. The
    // system folders stay, since the scripts themselves need sleep, head and tr.
    config().testExecutionPath = tools.wpath() + ":/usr/bin:/bin";
    frame()->ResetExecutionEnvironment();
    wxString rspec, cucumber, rspecPath;
    bool answersAgain = false;
    ASSERT_TRUE(RunDialog([&](SettingsDialog& dialog) {
        XRCCTRL(dialog, "ID_NOTEBOOK_SETTINGS", wxNotebook)->SetSelection(4);
        testsupport::PumpEvents(100);
        ClickOn(XRCCTRL(dialog, "ID_BUTTON_DETECT_FRAMEWORKS", wxButton));
        // The tools answer on a worker; the labels change when all did.
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return !dialog.IsDetecting(); }, 150000));
        rspec = XRCCTRL(dialog, "ID_STATIC_RSPEC_VERSION", wxStaticText)->GetLabel();
        cucumber = XRCCTRL(dialog, "ID_STATIC_CUCUMBER_VERSION", wxStaticText)->GetLabel();
        rspecPath = XRCCTRL(dialog, "ID_TEXT_RSPEC_COMMAND", wxTextCtrl)->GetValue();
        // The dialog still answers the user.
        auto* path = XRCCTRL(dialog, "ID_TEXT_EXECUTION_PATH", wxTextCtrl);
        TypeInto(path, "typed");
        answersAgain = path->GetValue() == "typed";
        ClickOn(dialog.FindWindow(wxID_CANCEL));
    }));
    EXPECT_EQ(rspec, " ? ");
    // The first six characters of the flood, the same cut that a normal cucumber answer gets.
    EXPECT_EQ(cucumber, "777777");
    // The path is filled in although the tool never answered, so finding a tool does not depend on
    // its version.
    EXPECT_EQ(rspecPath, tools.wpath() + "/rspec");
    EXPECT_TRUE(answersAgain);
}

// Does not use RunDialog, because neither opener blocks: the key is simulated and the tool event
// is queued. The dialog comes up only while events are pumped afterwards, and the scheduled input
// then closes it.
TEST_F(SettingsDialogTest, OpensFromItsKeyAndFromThePreferencesTool)
{
    const struct {
        const char* opener;
        std::function<void(MainFrame*)> open;
    } rows[] = {
        {"Ctrl+,", [](MainFrame* frame) {
             // The simulated key goes to the focused window, so the frame is raised and given the
             // focus, with some time for both to take effect.
             frame->Raise();
             frame->SetFocus();
             testsupport::PumpEvents(100);
             wxUIActionSimulator sim;
             sim.Char(',', wxMOD_CONTROL);
         }},
        {"Preferences tool", [](MainFrame* frame) {
             wxCommandEvent tool(wxEVT_TOOL, 3027);
             frame->GetEventHandler()->AddPendingEvent(tool);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.opener);
        bool driven = false;
        wxString title;
        testsupport::LaterInput input(
            200,
            [&] {
                auto* dialog = dynamic_cast<SettingsDialog*>(m_watcher.Current());
                ASSERT_NE(dialog, nullptr);
                title = dialog->GetTitle();
                driven = true;
                ClickOn(dialog->FindWindow(wxID_CANCEL));
            },
            &m_watcher);
        row.open(frame());
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return driven; }, 8000));
        EXPECT_EQ(title, "Solvanta Settings");
    }
}

// A theme chosen in the dialog restyles the editor in front when OK is
// pressed; the other open editors keep their styles.
TEST_F(SettingsDialogTest, AThemeChangeRestylesOnlyTheCurrentEditor)
{
    OpenProject("Selenium", "RSpec");
    testsupport::MakeDirs(m_dir.file("shop/spec"));
    testsupport::WriteBytes(m_dir.file("shop/spec/a_spec.rb"), "describe 'a' do\nend\n");
    testsupport::WriteBytes(m_dir.file("shop/spec/b_spec.rb"), "describe 'b' do\nend\n");
    ScriptEditor* behind = frame()->OpenFileInEditor(m_dir.wfile("shop/spec/a_spec.rb"), false);
    // Opened second, so this one becomes the current editor; the check below makes sure of it
    // before any colours are compared.
    ScriptEditor* front = frame()->OpenFileInEditor(m_dir.wfile("shop/spec/b_spec.rb"), false);
    ASSERT_NE(behind, nullptr);
    ASSERT_NE(front, nullptr);
    ASSERT_EQ(frame()->GetCurrentEditor(), front);
    const wxColour behindBefore = behind->StyleGetBackground(wxSTC_STYLE_DEFAULT);
    const wxColour frontBefore = front->StyleGetBackground(wxSTC_STYLE_DEFAULT);

    // A built-in theme other than the one shown.
    wxString chosen;
    // Takes the first name that differs from the configured theme, ignoring case, so a difference
    // in spelling alone does not count as another theme.
    for (const wxString& name : GetBuiltinThemeNames())
        if (chosen.empty() && !name.IsSameAs(FromUtf8(config().theme), false))
            chosen = name;
    ASSERT_FALSE(chosen.empty());

    ASSERT_TRUE(RunDialog([&](SettingsDialog& dialog) {
        auto* themes = XRCCTRL(dialog, "ID_CHOICE_THEMES", wxChoice);
        ASSERT_NE(themes, nullptr);
        // Setting the selection from code sends no event, so the choice event is built and
        // delivered by hand, with the index and text a user's choice would carry.
        themes->SetStringSelection(chosen);
        wxCommandEvent choice(wxEVT_CHOICE, themes->GetId());
        choice.SetEventObject(themes);
        choice.SetInt(themes->GetSelection());
        choice.SetString(chosen);
        themes->ProcessWindowEvent(choice);
        ClickOn(dialog.FindWindow(wxID_OK));
    }));
    testsupport::PumpEvents(100);

    EXPECT_EQ(FromUtf8(config().theme), chosen);
    // Relies on the chosen theme having a different default background from the one before it; the
    // name is printed to show which pair failed.
    EXPECT_NE(front->StyleGetBackground(wxSTC_STYLE_DEFAULT), frontBefore) << ToUtf8(chosen);
    EXPECT_EQ(behind->StyleGetBackground(wxSTC_STYLE_DEFAULT), behindBefore);
}
