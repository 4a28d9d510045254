// The editor's right-click menu in the real main window: what it offers for
// the file kind, caret, selection, browser, framework and issue keys, and
// what its labels show.
#include "SolvantaApp.h"
#include "executors/TestExecution.h"
#include "settings/AppConfig.h"
#include "support/ModalBoxRecorder.h"
#include "support/StallMeter.h"
#include "support/UiDriver.h"
#include "support/LogCapture.h"
#include "views/editor/EditorProjectFixture.h"
#include "views/editor/NewFeatureStepDialog.h"
#include "views/panes/RunPanel.h"

#include <wx/clipbrd.h>
#include <wx/cmdline.h>
#include <wx/dataobj.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/uiaction.h>

#include <memory>

using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;

namespace {

const char* const kLoginSpec = "require 'rspec'\n"                              // 0
                               "\n"                                             // 1
                               "describe \"Login\" do\n"                        // 2
                               "  it \"[ABC-1, ABC-2, ABC-3, ABC-4] logs in\" do\n" // 3
                               "    visit \"/login\"\n"                         // 4
                               "  end\n"                                        // 5
                               "\n"                                             // 6
                               "  it \"a & b\tc\" do\n"                         // 7
                               "    def open_home\n"                            // 8
                               "      visit \"/\"\n"                            // 9
                               "    end\n"                                      // 10
                               "  end\n"                                        // 11
                               "end\n";

const char* const kFeature = "Feature: Login\n"                   // 0
                             "\n"                                 // 1
                             "  Scenario: signs in\n"             // 2
                             "    Given I am on the login page\n" // 3
                             "    When I sing a song\n"           // 4
                             "\n";

const char* const kSteps = "Given(/^I am on the login page$/) do\n"
                           "  visit \"/login\"\n"
                           "end\n";

const char* const kMochaTest = "describe('Login', function() {\n" // 0
                               "  it('logs in', function() {\n"   // 1
                               "    visit('/login');\n"           // 2
                               "  });\n"                          // 3
                               "});\n";

const char* const kPlaywrightTest = "import { test } from '@playwright/test';\n" // 0
                                    "test('logs in', async ({ page }) => {\n"   // 1
                                    "  await page.goto('/login');\n"            // 2
                                    "});\n";

// Ids in menu order: "-" a separator, "off" a disabled item, R[...] the
// Refactor submenu.
std::string Describe(const wxMenu& menu)
{
    // Item ids make the order, grouping and enabled state of a whole menu comparable as one
    // string, so a failed check shows the complete difference. Two separators side by side come
    // out as "- -" and a leading one as a leading "-". They are part of what the cases pin down.
    std::string out;
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (!out.empty())
            out += " ";
        // The separator test comes first, so its id is not printed. A submenu shows its contents
        // through recursion but not its own id or enabled state; "off" is added for plain items
        // alone.
        if (item->IsSeparator())
            out += "-";
        else if (item->IsSubMenu())
            out += "R[" + Describe(*item->GetSubMenu()) + "]";
        else
            out += std::to_string(item->GetId()) + (item->IsEnabled() ? "" : "off");
    }
    return out;
}

// wxMenu's search by id also goes into submenus, so the Refactor items can be looked up from the
// top menu. The result is null when the id is absent and otherwise belongs to the menu, so it is
// good only while that menu lives.
const wxMenuItem* FindItem(const wxMenu& menu, int id)
{
    return menu.FindItem(id);
}

// The values are the command ids of the main window's browser items, sent as they stand by
// SelectBrowser. Changing an id in the menu means changing it here.
enum Browser { Chrome = 3033, Firefox = 3032, Safari = 3031, Edge = 3034 };

class ContextMenu : public testsupport::EditorProjectFixture {
protected:
    void SelectBrowser(Browser browser)
    {
        // The event is handled before ProcessWindowEvent returns, so the menu built next already
        // sees the chosen browser.
        wxCommandEvent choose(wxEVT_MENU, browser);
        frame()->ProcessWindowEvent(choose);
    }
    // The menu for the editor with the caret at (line, column) and
    // `selected` positions selected from there.
    std::unique_ptr<wxMenu> MenuAt(ScriptEditor* editor, int line, int column, int selected)
    {
        PutCaret(editor, line, column);
        if (selected > 0)
            editor->SetSelection(editor->GetCurrentPos(), editor->GetCurrentPos() + selected);
        // The caller of BuildContextMenu owns the menu, since nothing pops it up here. A null
        // result becomes an empty pointer, which the tests check before use.
        return std::unique_ptr<wxMenu>(editor->BuildContextMenu());
    }
};

} // namespace

// Each row sets the frameworks, tracker address, browser, file and caret, then compares the whole
// menu as text. An item that appears, vanishes, moves or changes its enabled state fails the row
// by name.
TEST_F(ContextMenu, OffersWhatTheFileCaretSelectionAndSettingsAllow)
{
    // These pieces recur in most rows, so a row spells out mainly what is special to it. The first
    // row reads in full "8801 8802 8821off - R[8825 8826 8827 8829] - 8822 8862 8863 - 8807 - 8818
    // 8809".
    const std::string refactor = "R[8825 8826 8827 8829]";
    const std::string runGroup = "- " + refactor + " - 8822 8862 8863";
    const std::string close = "- 8818 8809";
    const struct Case {
        const char* name;
        const char* testFramework;
        const char* syntaxFramework;
        const char* file;
        int line, column, selected;
        Browser browser;
        const char* jiraUrl;
        std::string expected;
    } cases[] = {
        {"caret in a test", "Selenium", "RSpec", "spec/login_spec.rb", 4, 4, 0, Chrome, "",
         "8801 8802 8821off " + runGroup + " - 8807 " + close},
        {"caret before the first test", "Selenium", "RSpec", "spec/login_spec.rb", 0, 0, 0, Chrome, "",
         "8802 8821off " + runGroup + " - 8807 " + close},
        {"selection with chrome", "Selenium", "RSpec", "spec/login_spec.rb", 4, 4, 5, Chrome, "",
         "8801 8802 8821 " + runGroup + " - 8805 8806 8807 " + close},
        {"selection with firefox", "Selenium", "RSpec", "spec/login_spec.rb", 4, 4, 5, Firefox, "",
         "8801 8802 8821off " + runGroup + " - 8805 8806 8807 " + close},
        {"selection with safari", "Selenium", "RSpec", "spec/login_spec.rb", 4, 4, 5, Safari, "",
         "8801 8802 8821off " + runGroup + " - 8805 8806 8807 " + close},
        {"selection with edge", "Selenium", "RSpec", "spec/login_spec.rb", 4, 4, 5, Edge, "",
         "8801 8802 8821 " + runGroup + " - 8805 8806 8807 " + close},
        {"edge without a selection", "Selenium", "RSpec", "spec/login_spec.rb", 4, 4, 0, Edge, "",
         "8801 8802 8821off " + runGroup + " - 8807 " + close},
        {"four issue keys give three items", "Selenium", "RSpec", "spec/login_spec.rb", 4, 4, 0, Chrome,
         "https://tracker.example", "8801 8802 8821off " + runGroup + " - 8836 8837 8838 - - 8807 " + close},
        {"a tracker address without http", "Selenium", "RSpec", "spec/login_spec.rb", 4, 4, 0, Chrome,
         "tracker.example", "8801 8802 8821off " + runGroup + " - 8807 " + close},
        {"caret on the name after def", "Selenium", "RSpec", "spec/login_spec.rb", 8, 9, 0, Chrome, "",
         "8801 8802 8821off - R[8825 8826 8827 8828 8829] - 8822 8862 8863 - 8807 " + close},
        {"caret on def itself", "Selenium", "RSpec", "spec/login_spec.rb", 8, 5, 0, Chrome, "",
         "8801 8802 8821off " + runGroup + " - 8807 " + close},
        {"the debugging test", "Selenium", "RSpec", "spec/debugging_spec.rb", 4, 4, 0, Chrome, "",
         "8801 8802 " + runGroup + " - 8807 " + close},
        {"a file that is no test", "Selenium", "RSpec", "lib/notes.rb", 0, 0, 0, Chrome, "", "- 8807 " + close},
        {"step file with edge and a selection", "Watir", "Cucumber", "features/step_definitions/login_steps.rb", 1,
         2, 5, Edge, "", "- 8805 8806 8807 " + close + " - 8821off"},
        {"step file with chrome and a selection", "Watir", "Cucumber", "features/step_definitions/login_steps.rb",
         1, 2, 5, Chrome, "", "- 8805 8806 8807 " + close + " - 8821"},
        {"feature step with a definition", "Watir", "Cucumber", "features/login.feature", 3, 6, 0, Chrome, "",
         "8801 8802 - 8841 8842 " + runGroup + " - 8807 " + close},
        {"feature step without one", "Watir", "Cucumber", "features/login.feature", 4, 6, 0, Chrome, "",
         "8801 8802 - 8842 " + runGroup + " - 8807 " + close},
        {"JavaScript test", "Selenium", "Mocha", "test/login_test.js", 2, 4, 0, Chrome, "",
         "8801 8802 8821off " + runGroup + " - 8807 " + close},
        {"TypeScript test", "Playwright", "PlaywrightTest", "tests/login.spec.ts", 2, 4, 0, Chrome, "",
         "8801 8802 8823 " + runGroup + " - 8807 " + close},
    };
    // Every project gets all the files, so a row may name any of them. The login and debugging
    // specs have identical text: the debugging row, which lacks 8821, differs from the first row
    // by its path alone.
    const std::map<std::string, std::string> files = {
        {"spec/login_spec.rb", kLoginSpec},         {"spec/debugging_spec.rb", kLoginSpec},
        {"lib/notes.rb", "puts 1\n"},               {"features/login.feature", kFeature},
        {"features/step_definitions/login_steps.rb", kSteps}, {"test/login_test.js", kMochaTest},
        {"tests/login.spec.ts", kPlaywrightTest},
    };
    std::string openFrameworks;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string frameworks = std::string(c.testFramework) + "/" + c.syntaxFramework;
        // A project is opened only when the framework pair changes. The rows are grouped by pair,
        // so the table opens four projects; a row placed out of its group still works but costs
        // another opening.
        if (frameworks != openFrameworks) {
            OpenProject(c.testFramework, c.syntaxFramework, files);
            openFrameworks = frameworks;
        }
        // Tracker address and browser are set anew for every row, after the project is open,
        // because rows of one group share the project and the window. Without this the address of
        // the issue-key row would carry over into the rows after it.
        frame()->GetProject()->jiraUrl = c.jiraUrl;
        SelectBrowser(c.browser);
        ScriptEditor* editor = Open(c.file);
        ASSERT_NE(editor, nullptr);
        const std::unique_ptr<wxMenu> menu = MenuAt(editor, c.line, c.column, c.selected);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Describe(*menu), c.expected);
    }
}

TEST_F(ContextMenu, LabelsShowOutsideTextAsTextAndNameTheAppWindowForAppium)
{
    // Appium changes the wording of 8821 to name the app window. The step file is there because
    // its menu is put together differently, with 8821 at the end, and must carry the same wording.
    OpenProject("Appium", "RSpec",
                {{"spec/login_spec.rb", kLoginSpec}, {"features/step_definitions/login_steps.rb", kSteps}});
    frame()->GetProject()->jiraUrl = "https://tracker.example";
    ScriptEditor* spec = Open("spec/login_spec.rb");
    ASSERT_NE(spec, nullptr);

    // "a & b", a tab and "c": a plain "&", a blank, no accelerator of its own.
    std::unique_ptr<wxMenu> menu = MenuAt(spec, 9, 6, 0);
    ASSERT_NE(menu, nullptr);
    // In a wxWidgets label "&" marks a mnemonic and a tab starts the accelerator. Text from a
    // script must have its "&" doubled and its tab replaced, or "c" from the title would be read
    // as a key.
    const wxMenuItem* run = FindItem(*menu, 8801);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->GetItemLabel(), "Run \"a && b c\"\tCtrl+Shift+F9");
    // GetItemLabelText strips mnemonics and the accelerator, so this is what the user reads: the
    // single "&" of the test's title is back.
    EXPECT_EQ(run->GetItemLabelText(), "Run \"a & b c\"");
    // GetAccel returns a new entry that the caller must delete, hence the owning pointer. Parsing
    // it shows that the shortcut is still the real one and was not taken from the title.
    const std::unique_ptr<wxAcceleratorEntry> accel(run->GetAccel());
    ASSERT_NE(accel, nullptr);
    EXPECT_EQ(accel->ToString(), "Ctrl+Shift+F9");
    EXPECT_EQ(FindItem(*menu, 8802)->GetItemLabel(), "Run test cases in 'login_spec'\tShift+F9");
    EXPECT_EQ(FindItem(*menu, 8821)->GetItemLabel(), "Run Selected Scripts Against Current App Window\tAlt+F11");

    // Assigning the new menu deletes the previous one, so `run` must not be used from here on.
    menu = MenuAt(spec, 4, 4, 0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(FindItem(*menu, 8801)->GetItemLabel(), "Run \"[ABC-1, ABC-2, ABC-3, ABC-4] logs in\"\tCtrl+Shift+F9");
    // The ids follow the order of the keys in the title: 8836 shows ABC-1, 8837 shows ABC-2 and
    // 8838 shows ABC-3. ABC-4 gets no item, which the check for 8839 confirms.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(FindItem(*menu, 8836 + i)->GetItemLabel(), wxString::Format("JIRA: Show Issue 'ABC-%d'", i + 1));
    EXPECT_EQ(FindItem(*menu, 8839), nullptr);
    // The Refactor items carry their label as help text.
    for (int id : {8825, 8826, 8827, 8829})
        EXPECT_EQ(FindItem(*menu, id)->GetHelp(), FindItem(*menu, id)->GetItemLabelText());

    ScriptEditor* steps = Open("features/step_definitions/login_steps.rb");
    ASSERT_NE(steps, nullptr);
    // Four positions from the line's start take in the two leading blanks and "vi". Any selection
    // will do, as only the label is compared.
    menu = MenuAt(steps, 1, 0, 4);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(FindItem(*menu, 8821)->GetItemLabel(), "Run Selected Scripts Against Current App Window\tAlt+F11");
}

TEST_F(ContextMenu, NoProjectNoMenuAndForeignEventsAreLoggedAndPassedOn)
{
    // This window is started without a project, and the file lies loose in the temporary folder.
    // The text is a normal spec, so the missing menu comes from the missing project and not from
    // the file.
    m_window = std::make_unique<testsupport::MainWindowFixture>();
    testsupport::WriteBytes(m_dir.file("loose_spec.rb"), kLoginSpec);
    ScriptEditor* editor = frame()->OpenFileInEditor(m_dir.wfile("loose_spec.rb"), false);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(frame()->GetProject(), nullptr);
    EXPECT_EQ(editor->BuildContextMenu(), nullptr);

    // The capture has to exist before the events are sent, since it is their log lines that are
    // checked at the end.
    testsupport::LogCapture log;
    bool passedOn = false;
    // Command events climb to the parent only when the handler below skips them. A handler on the
    // parent therefore shows whether the editor let the event go on.
    editor->GetParent()->Bind(wxEVT_MENU, [&](wxCommandEvent&) { passedOn = true; });
    wxMenu menu;
    // The sender is a menu, as for a real choice, but the id belongs to no item. This reaches the
    // "Invalid command" branch.
    wxCommandEvent unknown(wxEVT_MENU, 8999);
    unknown.SetEventObject(&menu);
    editor->ProcessWindowEvent(unknown);
    EXPECT_TRUE(passedOn);
    // Cleared so that the second event has to prove on its own that it is passed on.
    passedOn = false;
    // The opposite case: 8806 is a real item, but the sender is the editor and not a menu, so the
    // event is refused for its source and the copy is not carried out.
    wxCommandEvent notFromAMenu(wxEVT_MENU, 8806);
    notFromAMenu.SetEventObject(editor);
    editor->ProcessWindowEvent(notFromAMenu);
    EXPECT_TRUE(passedOn);
    EXPECT_TRUE(log.Text().Contains("MyFrame:OnContextMenuSelected: Invalid command"));
    EXPECT_TRUE(log.Text().Contains("MyFrame:OnContextMenuSelected: Invalid event object"));
}

namespace {

const char* const kCalcSpec = "describe \"Calc\" do\n"        // 0
                              "  it \"adds\" do\n"            // 1
                              "    x = 1\n"                   // 2
                              "    y = x + 1\n"               // 3
                              "    expect(y).to eq(2)\n"      // 4
                              "  end\n"                       // 5
                              "\n"                            // 6
                              "  it \"subtracts\" do\n"       // 7
                              "    expect(2 - 1).to eq(1)\n"  // 8
                              "  end\n"                       // 9
                              "end\n";

// The keys that reach the item from a pop-up just opened: Down to each
// item the keyboard stops at (separators and disabled items are passed
// over), Right into the Refactor submenu, Enter.
std::vector<int> KeysTo(const wxMenu& menu, int id)
{
    std::vector<int> keys;
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        // With "8801 8802 8821off - R[...] - 8822", the keys for 8822 are four Downs and Enter:
        // two for the run items, one for the submenu and one for 8822. A disabled target is passed
        // over as well, so asking for it gives an empty list.
        if (item->IsSeparator() || !item->IsEnabled())
            continue;
        keys.push_back(WXK_DOWN);
        if (item->GetId() == id) {
            keys.push_back(WXK_RETURN);
            return keys;
        }
        // For 8827 in the Refactor submenu the inner call returns Down, Down, Down, Enter. The
        // first Down is dropped, so after Right come two Downs and Enter.
        if (item->IsSubMenu() && item->GetSubMenu()->FindItem(id)) {
            keys.push_back(WXK_RIGHT);
            std::vector<int> inner = KeysTo(*item->GetSubMenu(), id);
            // The submenu opens with its first item chosen.
            inner.erase(inner.begin());
            keys.insert(keys.end(), inner.begin(), inner.end());
            return keys;
        }
    }
    // Empty means that the item can't be reached by keys, which Choose turns into a failure before
    // it sends any input.
    return {};
}

SolvantaApp& App()
{
    // The cast relies on the test program having installed a SolvantaApp as the wxWidgets
    // application object.
    return *static_cast<SolvantaApp*>(wxApp::GetInstance());
}

// The application started as the program starts, with a project of its
// own, so runs report through the real trace server.
class ContextMenuChoices : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The window is taken from the application and not from m_frame, so it is cleared away
        // even if Start stopped before m_frame was set.
        if (MainFrame* frame = App().GetMainFrame()) {
            // The current run is stopped first, while its panel still exists, so that a test that
            // failed halfway does not leave a process behind.
            if (RunPanel* run = frame->GetCurrentRun())
                run->KillExecution();
            // A save point marks the text as unmodified, so edits left by a test give no reason to
            // ask about saving.
            for (ScriptEditor* editor : frame->GetEditors())
                editor->SetSavePoint();
            // Destroy puts a top-level window on a list to be deleted later, from the event loop.
            // The pumping at the end gives that deletion a chance to happen before the next test
            // starts its own window.
            frame->Destroy();
        }
        App().CloseTraceServer();
        PumpEvents(50);
    }

    // Goes through the program's own start-up steps in order: project and scripts on disk, saved
    // settings, command line, then OnInit. It returns null when no window or no project came up. A
    // function with a result can't use ASSERT, so the callers assert on what it returns.
    MainFrame* Start(const char* testFramework, const char* syntaxFramework,
                     const std::map<std::string, std::string>& files)
    {
        EXPECT_TRUE(CreateNewProject("Shop", m_projectDir.wfile("shop.tpr"), testFramework, syntaxFramework,
                                     "http://127.0.0.1:9/", 1, false, false));
        // The scripts are written after the project is created, so a script of the same name made
        // by that step is replaced by the given text. The folder is the part of the path before
        // the last slash and has to exist before the file is written.
        for (const auto& [name, text] : files) {
            const std::string path = m_projectDir.file(name);
            testsupport::MakeDirs(path.substr(0, path.rfind('/')));
            testsupport::WriteBytes(path, text);
        }
        // Loading before saving keeps the other settings as they are. This must happen before
        // OnInit, so that the start page is already switched off when the application starts.
        AppConfig config;
        config.Load();
        config.alwaysShowStartPage = false;
        config.Save();
        // The quotes keep a path with blanks in one argument. The parser gets the application's
        // own options first, then reads the line, and only a result of 0 means that it was
        // accepted.
        wxCmdLineParser parser("\"" + m_projectDir.wfile("shop.tpr") + "\"");
        App().OnInitCmdLine(parser);
        EXPECT_EQ(parser.Parse(false), 0);
        App().OnCmdLineParsed(parser);
        // Output of the start is held back and shown only when a check fails. Each capture must be
        // ended by GetCapturedStdout before another can begin, so nothing may return between the
        // two.
        testing::internal::CaptureStdout();
        const bool started = App().OnInit();
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(started) << output;
        m_frame = App().GetMainFrame();
        if (m_frame) {
            // The simulated mouse and keys go to whatever is in front on the screen, so the window
            // is raised and given time to get there.
            m_frame->Raise();
            PumpEvents(100);
        }
        EXPECT_TRUE(m_frame && m_frame->GetProject()) << output;
        return m_frame && m_frame->GetProject() ? m_frame : nullptr;
    }

    // Brings the file's tab to the front and gives it the focus, both needed before simulated
    // input can reach it. Opening several files in a row leaves the last one current.
    ScriptEditor* Open(const std::string& name)
    {
        ScriptEditor* editor = m_frame->OpenFileInEditor(m_projectDir.wfile(name), false);
        if (editor) {
            m_frame->SelectEditorByFilePath(editor->GetFilePath());
            editor->SetFocus();
            PumpEvents(100);
        }
        return editor;
    }

    // A real right click on the 0-based line (two positions in) and the item
    // chosen by keys in the menu that opens; false when no menu opened or the
    // menu had no such item.
    bool Choose(ScriptEditor* editor, int line, int id)
    {
        // A line inside a closed fold has no place on the screen to click, so it is unfolded
        // before its point is computed.
        editor->EnsureVisible(line);
        const int at = editor->PositionFromLine(line) + 2;
        // Which keys reach the item: the menu as the click will build it.
        const int caret = editor->GetCurrentPos();
        // Equal anchor and caret mean no selection. The click will then move the caret, so the
        // preview is built with the caret already there; with a selection it is built as things
        // stand, because the click keeps it.
        const int anchor = editor->GetAnchor();
        if (anchor == caret)
            editor->GotoPos(at);
        const std::unique_ptr<wxMenu> preview(editor->BuildContextMenu());
        // Both ends are put back so that the real click starts from the state the test left.
        // Otherwise the caret would already be in place and a click that failed to move it would
        // go unnoticed.
        editor->SetAnchor(anchor);
        editor->SetCurrentPos(caret);
        const std::vector<int> keys = preview ? KeysTo(*preview, id) : std::vector<int>();
        // Leaves before the mouse is touched, so an absent or disabled item leaves no open menu
        // behind.
        if (keys.empty())
            return false;
        const wxPoint point = editor->ClientToScreen(editor->PointFromPosition(at)) + wxPoint(2, 4);
        // One key a tick: the simulator holds the thread for tens of
        // milliseconds a key, which is the test's time, not the window's.
        size_t typed = 0;
        // The keys come from a timer because an open pop-up can hold the call that opened it, and
        // code placed after the click would not run until the menu had closed.
        wxTimer typer;
        typer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            // The timer keeps ticking after the last key, so the bound is checked on every tick.
            if (typed < keys.size())
                testsupport::StallMeter::AsTestInput([&] { wxUIActionSimulator().Char(keys[typed++]); });
        });
        testsupport::MenuOpenWatcher menus;
        // Typing starts 200 ms after the menu is seen, then goes on at one key every 30 ms; keys
        // sent earlier could land in the editor as text or be lost. `pick` is declared after the
        // objects its functions use, so it is destroyed before them.
        testsupport::LaterInput pick([&] { return menus.Opened(); }, 200, [&] { typer.Start(30); });
        wxUIActionSimulator sim;
        testsupport::StallMeter::AsTestInput([&] { sim.MouseMove(point); });
        PumpEvents(50);
        testsupport::StallMeter::AsTestInput([&] { sim.MouseClick(wxMOUSE_BTN_RIGHT); });
        // Success needs both the opened menu and all keys sent within 10 seconds. The comma
        // expression then pumps another 200 ms, which lets the chosen command run before the
        // caller looks at its effect, and yields true. On a timeout that part is skipped and the
        // result is false.
        return PumpEventsUntil([&] { return pick.Done() && typed == keys.size(); }, 10000) && (PumpEvents(200), true);
    }

    // The count must be taken before the item is chosen, since the new tab can appear while Choose
    // is still pumping events. On a timeout the failure is recorded and the current run is
    // returned all the same, which may be an older one or null.
    RunPanel* WaitForNewRun(size_t tabsBefore)
    {
        EXPECT_TRUE(PumpEventsUntil([&] { return m_frame->GetRunNotebook()->GetPageCount() > tabsBefore; }, 10000))
            << "no run started";
        return m_frame->GetCurrentRun();
    }

    // The order of these members matters: m_home must exist before m_xdg takes its path, and on
    // the way out the variable is restored before the folder goes. Settings kept under
    // XDG_CONFIG_HOME thus stay apart from those of the person running the tests.
    testsupport::TempDir m_home;
    testsupport::TempDir m_projectDir;
    testsupport::EnvVarOverride m_xdg{"XDG_CONFIG_HOME", m_home.wpath()};
    // Borrowed from the application, which made it in OnInit; TearDown destroys the window, so the
    // pointer must not be kept beyond the test.
    MainFrame* m_frame = nullptr;
};

} // namespace

// A pausepoint on the line, set the way the Run menu sets one.
void PutCaretAndToggle(ScriptEditor* editor, int line)
{
    // TogglePausepoint takes no line and works at the caret, so the caret has to be moved first.
    editor->GotoLine(line);
    editor->TogglePausepoint();
}

TEST_F(ContextMenuChoices, RunItemsStartRealRunsAndRunToLinePausesThere)
{
    ASSERT_NE(Start("Selenium", "RSpec", {{"spec/calc_spec.rb", kCalcSpec}}), nullptr);
    ScriptEditor* editor = Open("spec/calc_spec.rb");
    ASSERT_NE(editor, nullptr);

    const struct {
        int id;
        const char* type;
        const char* testCase;
        int passed;
    } runs[] = {
        {8801, "test_case", "adds", 1},
        {8802, "test_file", "", 2},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.type);
        const size_t tabs = m_frame->GetRunNotebook()->GetPageCount();
        ASSERT_TRUE(Choose(editor, 3, r.id));
        RunPanel* tab = WaitForNewRun(tabs);
        ASSERT_NE(tab, nullptr);
        // A run starts a real Ruby process, so the limit is generous at two minutes. The short
        // pumping after it lets results still on their way arrive before the counts are read.
        ASSERT_TRUE(PumpEventsUntil([&] { return !tab->IsExecuting(); }, 120000)) << "the run did not end";
        PumpEvents(300);
        TestExecution* run = tab->GetExecution();
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->m_executionType, r.type);
        EXPECT_EQ(run->m_testCaseName, r.testCase);
        EXPECT_EQ(run->m_passed, r.passed);
        EXPECT_EQ(run->m_failed, 0);
    }

    // Run to line: the old pausepoints go, one stays on the clicked line,
    // and the run holds there.
    PutCaretAndToggle(editor, 8);
    // Counted again because the two runs above have added tabs of their own.
    const size_t tabs = m_frame->GetRunNotebook()->GetPageCount();
    ASSERT_TRUE(Choose(editor, 3, 8822));
    ASSERT_EQ(editor->GetPausepoints().size(), 1u);
    EXPECT_EQ(editor->GetPausepoints().front().line, 3);
    RunPanel* tab = WaitForNewRun(tabs);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->GetExecution()->m_executionType, "test_case");
    // The pause file appearing on disk is the sign that the script has reached the pausepoint; the
    // run must still count as executing at that moment.
    EXPECT_TRUE(PumpEventsUntil([&] { return wxFileName::FileExists(tab->GetPauseFilePath()); }, 120000))
        << "the run never paused";
    EXPECT_TRUE(tab->IsExecuting());
    // A paused run would not end by itself, so it is killed and given up to 20 seconds to finish
    // before the window is taken down.
    tab->KillExecution();
    PumpEventsUntil([&] { return !tab->IsExecuting(); }, 20000);
}

TEST_F(ContextMenuChoices, PausepointClipboardIssueAndCloseItemsDoTheirWork)
{
    // Six is the length of "adds" with its two quotes. The new title carries two issue keys, so
    // 8836 stands for ABC-7 and 8837 for ABC-8.
    const std::string issueSpec = std::string(kCalcSpec).replace(std::string(kCalcSpec).find("\"adds\""), 6,
                                                                 "\"[ABC-7, ABC-8] adds\"");
    ASSERT_NE(Start("Selenium", "RSpec", {{"spec/calc_spec.rb", issueSpec}, {"spec/other_spec.rb", kCalcSpec},
                                          {"spec/third_spec.rb", kCalcSpec}}),
              nullptr);
    // calc_spec.rb is opened last to be the current editor, while the other two exist to be closed
    // later by "close other editors".
    ScriptEditor* other = Open("spec/other_spec.rb");
    ScriptEditor* third = Open("spec/third_spec.rb");
    ScriptEditor* editor = Open("spec/calc_spec.rb");
    ASSERT_TRUE(other && third && editor);

    // Toggle on the clicked line, again off; Clear all removes every one.
    ASSERT_TRUE(Choose(editor, 3, 8862));
    ASSERT_EQ(editor->GetPausepoints().size(), 1u);
    EXPECT_EQ(editor->GetPausepoints().front().line, 3);
    // MarkerGet returns a bit mask with one bit for each marker number, hence the shift. The list
    // and the mark in the margin are checked separately, as one could change without the other.
    EXPECT_TRUE(editor->MarkerGet(3) & (1 << ScriptEditor::MARKER_PAUSEPOINT));
    ASSERT_TRUE(Choose(editor, 8, 8862));
    EXPECT_EQ(editor->GetPausepoints().size(), 2u);
    ASSERT_TRUE(Choose(editor, 4, 8863));
    EXPECT_TRUE(editor->GetPausepoints().empty());
    EXPECT_EQ(editor->MarkerNext(0, 1 << ScriptEditor::MARKER_PAUSEPOINT), -1);

    // Copy and Cut keep working on the selection the right click kept.
    const std::string before(editor->GetTextRaw().data());
    editor->SetSelection(editor->PositionFromLine(2) + 4, editor->PositionFromLine(2) + 9);
    ASSERT_TRUE(Choose(editor, 2, 8806));
    EXPECT_EQ(editor->GetSelectedText(), "x = 1");
    ASSERT_TRUE(Choose(editor, 2, 8805));
    EXPECT_EQ(editor->GetLine(2), "    \n");
    // Without a selection the click puts the caret where it lands: two
    // positions into the line.
    ASSERT_TRUE(Choose(editor, 8, 8807));
    EXPECT_EQ(editor->GetLine(8), "  x = 1  expect(2 - 1).to eq(1)\n");
    // Undoes the paste and the cut. The text is then as it was loaded, which also leaves the
    // editor unmodified for the closing step at the end.
    while (editor->CanUndo())
        editor->Undo();
    EXPECT_EQ(std::string(editor->GetTextRaw().data()), before);

    // An issue item shows the requirement pane.
    m_frame->GetProject()->jiraUrl = "http://127.0.0.1:9/";
    // Answers any box the tracker lookup may bring up, since a modal box would otherwise hold the
    // test.
    testsupport::ModalBoxRecorder boxes;
    ASSERT_TRUE(Choose(editor, 3, 8837));
    EXPECT_EQ(m_frame->GetActiveNavToolId(), 3045);

    // Close other editors, then Close: the tabs go, unmodified ones unasked.
    ASSERT_TRUE(Choose(editor, 3, 8818));
    EXPECT_EQ(m_frame->GetEditors(), std::vector<ScriptEditor*>{editor});
    // A weak reference turns null when the window is deleted, whereas the plain pointer would
    // dangle. Deletion comes from the event loop, so the test waits for it instead of checking at
    // once.
    wxWeakRef<ScriptEditor> closing(editor);
    ASSERT_TRUE(Choose(editor, 3, 8809));
    EXPECT_TRUE(PumpEventsUntil([&] { return !closing; }, 5000));
    EXPECT_TRUE(m_frame->GetEditors().empty());
}

TEST_F(ContextMenuChoices, CreateFeatureStepsOffersCucumbersSnippetsOrSaysAllExist)
{
    const char* const defined = "Feature: Login\n"
                                "\n"
                                "  Scenario: signs in\n"
                                "    Given I am on the login page\n";
    const char* const undefined = "Feature: Songs\n"
                                  "\n"
                                  "  Scenario: sings\n"
                                  "    When I sing a song\n";
    ASSERT_NE(Start("Watir", "Cucumber",
                    {{"features/login.feature", defined}, {"features/songs.feature", undefined},
                     {"features/step_definitions/login_steps.rb", kSteps}}),
              nullptr);
    // Each row expects exactly one outcome: the step dialog for a feature with an undefined step,
    // or the information box when every step has a definition. An empty dialog name selects the
    // second.
    const struct {
        const char* file;
        std::string dialog;  // the dialog's type; empty: a box
        const char* message; // the box's text
    } cases[] = {
        {"features/songs.feature", typeid(NewFeatureStepDialog).name(), ""},
        {"features/login.feature", "", "All steps in this feature file already exists!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ScriptEditor* editor = Open(c.file);
        ASSERT_NE(editor, nullptr);
        std::vector<std::string> dialogs;
        wxString proposal;
        testsupport::ModalBoxRecorder boxes(wxID_CANCEL);
        // wxWidgets asks registered hooks before it shows a modal dialog. This one reads the
        // proposed code while the dialog still exists, then returns wxID_NONE to leave the answer
        // to the next hook.
        struct Spy : wxModalDialogHook {
            std::vector<std::string>* seen;
            wxString* text;
            int Enter(wxDialog* dialog) override
            {
                if (auto* steps = dynamic_cast<NewFeatureStepDialog*>(dialog)) {
                    seen->push_back(typeid(*steps).name());
                    *text = steps->GetPreviewEditor()->GetText();
                }
                return wxID_NONE;
            }
            void Exit(wxDialog*) override {}
        } spy;
        spy.seen = &dialogs;
        spy.text = &proposal;
        // Registered after the recorder and so asked before it. The other way round, the
        // recorder's Cancel would end the matter before the spy had seen the dialog.
        spy.Register();
        ASSERT_TRUE(Choose(editor, 3, 8842));
        // The dry run answers from a worker.
        EXPECT_TRUE(PumpEventsUntil([&] { return !dialogs.empty() || !boxes.boxes().empty(); }, 60000));
        spy.Unregister();
        if (c.dialog.empty()) {
            EXPECT_TRUE(dialogs.empty());
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].message, c.message);
            EXPECT_EQ(boxes.boxes()[0].caption, "Information");
        } else {
            EXPECT_EQ(dialogs, std::vector<std::string>{c.dialog});
            // The snippet's exact wording is left to cucumber; what matters is that it was made
            // for the undefined step.
            EXPECT_TRUE(proposal.Contains("I sing a song")) << ToUtf8(proposal);
        }
    }
}

// A step file that takes seconds to load (a database it connects to at
// load): cucumber's dry run goes on a worker, the window never stalls, and
// the dialog opens when the dry run ends. Asked again meanwhile, the first
// run is cancelled and one dialog opens.
TEST_F(ContextMenuChoices, CreateFeatureStepsKeepsTheWindowAnsweringWhileCucumberLoads)
{
    const char* const undefined = "Feature: Songs\n"
                                  "\n"
                                  "  Scenario: sings\n"
                                  "    When I sing a song\n";
    // The sleep stands at the top of the step file, so each dry run that loads it needs at least
    // five seconds before it can report.
    const std::string slowSteps = std::string("sleep 5 # connects to a database\n") + kSteps;
    ASSERT_NE(Start("Watir", "Cucumber",
                    {{"features/songs.feature", undefined},
                     {"features/step_definitions/login_steps.rb", slowSteps.c_str()}}),
              nullptr);
    ScriptEditor* editor = Open("features/songs.feature");
    ASSERT_NE(editor, nullptr);
    int dialogs = 0;
    // Counts the step dialogs and cancels every dialog it is asked about, so ShowModal returns at
    // once and a second dialog would still be counted.
    struct Spy : wxModalDialogHook {
        int* seen;
        int Enter(wxDialog* dialog) override
        {
            if (dynamic_cast<NewFeatureStepDialog*>(dialog))
                ++*seen;
            return wxID_CANCEL;
        }
        void Exit(wxDialog*) override {}
    } spy;
    // The recorder answers what the spy lets through: hooks are asked
    // newest first.
    testsupport::ModalBoxRecorder boxes(wxID_CANCEL);
    spy.seen = &dialogs;
    spy.Register();
    const wxLongLong start = wxGetUTCTimeMillis();
    ASSERT_TRUE(Choose(editor, 3, 8842));
    // From the menu's close on, while cucumber loads: the pop-up's own
    // building and closing is the toolkit's, the same for every item, and
    // on a loaded machine alone takes a few hundred milliseconds.
    testsupport::StallMeter stalls;
    const wxLongLong chosen = wxGetUTCTimeMillis();
    editor->CreateFeatureSteps(); // asked again, as the item does, while the first runs
    const bool shown = PumpEventsUntil([&] { return dialogs > 0 || !boxes.boxes().empty(); }, 60000);
    const long waited = (wxGetUTCTimeMillis() - start).ToLong();
    const long longest = stalls.LongestMs();
    // Gives a second dialog half a second to show up. If the first, cancelled run still delivered
    // its result, the count would be 2 and not 1.
    PumpEvents(500);
    spy.Unregister();
    ASSERT_TRUE(shown);
    // The message after << is evaluated only when the check fails, and then the list has a first
    // entry to read.
    EXPECT_TRUE(boxes.boxes().empty()) << ToUtf8(boxes.boxes()[0].message);
    EXPECT_EQ(dialogs, 1);
    // Less than five seconds would mean that the dialog opened before the step file had finished
    // loading.
    EXPECT_GE(waited, 5000) << "the dialog waited for cucumber";
    EXPECT_LT(longest, testsupport::TimeBound(200.0))
        << "the window stalled, until " << (stalls.LongestEndedAt() - chosen).ToLong() << " ms after the choice";
    // Once the answer is in, the editor must have left its waiting state, even though two requests
    // were made and one was cancelled.
    EXPECT_FALSE(editor->IsWaitingForCommand());
}

// A project's step pattern that backtracks without end on the clicked step
// (a backtracking matcher took hours on these twelve words): the menu opens
// at once, without "Go to Step Definition" for that line, and with it for a
// step the pattern does match.
TEST_F(ContextMenuChoices, ARunawayStepPatternDoesNotHoldTheMenu)
{
    const std::string feature =
        "Feature: Names\n"                                                                                // 0
        "\n"                                                                                              // 1
        "  Scenario: enters a long name\n"                                                                // 2
        "    When I enter alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu as my nam\n" // 3
        "    When I enter Bob as my name\n"                                                               // 4
        "    When " + std::string(4020, 'a') + "\n";                                                       // 5
    // One pattern that matches, 199 more that run away on the long name and
    // a look-ahead that scans the rest of the step from every position.
    std::string steps = "When /^I enter ((?:\\w+\\s*)+) as my name$/ do |name|\nend\n";
    for (int i = 1; i < 200; ++i)
        steps += "When /^I enter ((?:\\w+\\s*)+) as my name" + std::to_string(i) + "$/ do |name|\nend\n";
    // The look-ahead wants a "#", which none of the steps contains. It fails wherever the run of
    // "a" is cut, and each "a" can be taken by either of two equal branches.
    steps += "When /^(?:a|a)*(?=\\X*+#)/ do\nend\n";
    ASSERT_NE(Start("Watir", "Cucumber",
                    {{"features/names.feature", feature}, {"features/step_definitions/name_steps.rb", steps}}),
              nullptr);
    ScriptEditor* editor = Open("features/names.feature");
    ASSERT_NE(editor, nullptr);

    for (const int line : {3, 5}) {
        SCOPED_TRACE(line);
        editor->EnsureVisible(line);
        // Scrolls back to the left edge, since the long lines allow sideways scrolling and the
        // clicked point near the line's start must be in view.
        editor->SetXOffset(0);
        // Four blanks plus two puts the click inside the word "When".
        const int at = editor->PositionFromLine(line) + 6;
        const wxPoint point = editor->ClientToScreen(editor->PointFromPosition(at)) + wxPoint(2, 4);
        testsupport::MenuOpenWatcher menus;
        wxLongLong opened = 0;
        // Takes the time as soon as the menu is seen and closes it with Escape. Choose is not used
        // here, because it builds a preview menu first and would mix that into the measurement.
        testsupport::LaterInput dismiss([&] { return menus.Opened(); }, 0, [&] {
            opened = wxGetLocalTimeMillis();
            wxUIActionSimulator().Char(WXK_ESCAPE);
        });
        wxUIActionSimulator sim;
        sim.MouseMove(point);
        PumpEvents(50);
        // Read right before the click, after the mouse has settled, so that only the opening of
        // the menu is measured. Both times come from the same clock.
        const wxLongLong clicked = wxGetLocalTimeMillis();
        sim.MouseClick(wxMOUSE_BTN_RIGHT);
        ASSERT_TRUE(PumpEventsUntil([&] { return dismiss.Done(); }, 10000)) << "no menu opened";
        // The timer that sees the menu ticks every 25 ms.
        EXPECT_LT((opened - clicked).ToDouble(), testsupport::TimeBound(1000.0));
        EXPECT_EQ(editor->GetCurrentLine(), line);

        // The right click has left the caret on this line, so a second build shows what that menu
        // held. 8841 is missing because no pattern was found to match, while 8842 remains because
        // it is offered for the feature file either way.
        const std::unique_ptr<wxMenu> runaway(editor->BuildContextMenu());
        ASSERT_NE(runaway, nullptr);
        EXPECT_EQ(runaway->FindItem(8841), nullptr);
        EXPECT_NE(runaway->FindItem(8842), nullptr);
        PumpEvents(50);
    }
    editor->GotoPos(editor->PositionFromLine(4) + 6);
    const std::unique_ptr<wxMenu> matching(editor->BuildContextMenu());
    ASSERT_NE(matching, nullptr);
    EXPECT_NE(matching->FindItem(8841), nullptr);
}
