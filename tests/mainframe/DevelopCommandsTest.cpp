// The Develop menu's dumps, byte for byte, and Crash, sent as the menu's
// commands to a real main window in developer mode.
#include "MainFrame.h"
#include "SolvantaApp.h"
#include "helpers/app/CrashLog.h"
#include "helpers/files/Folders.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "settings/AppConfig.h"
#include "support/EnvVarOverride.h"
#include "support/FileFixtures.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/TestSupport.h"
#include "views/panes/RunPanel.h"
#include "views/editor/ScriptEditor.h"
#include "views/panes/SourceControlPanel.h"
#include "views/panes/TraceHtmlWindow.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include <unistd.h>

using testsupport::PumpEvents;

namespace {

// Runs each command against a real main window: Dump sends the menu item's event and returns the
// bytes of the file that the handler wrote to the temporary folder. Tests first put the window
// into a known state, then compare those bytes exactly. The members' order matters, since
// developer mode has to be in the environment before the window is built.
class DevelopCommands : public ::testing::Test {
protected:
    MainFrame* frame() const { return m_window.frame(); }
    // Chooses the Develop item with the id, as the menu does, and reads
    // the file it writes.
    std::string Dump(int id, const char* file)
    {
        wxMenuItem* item = frame()->GetMenuBar()->FindItem(id);
        EXPECT_NE(item, nullptr) << id;
        // The event below goes straight to the frame and would reach the handler even for a
        // disabled item, so the item's state is checked here.
        EXPECT_TRUE(item && item->IsEnabled()) << id;
        wxCommandEvent choose(wxEVT_MENU, id);
        frame()->ProcessWindowEvent(choose);
        // The handler runs inside the call above, so the file has to be complete by now. If a
        // command wrote nothing, this would return what an earlier dump had left.
        return testsupport::ReadBytes(ToUtf8(GetTempFolderPath() + "/" + file));
    }
    // Closes the project while the window and the box recorder still exist; the fixture's members
    // are destroyed only after this.
    void TearDown() override
    {
        if (frame()->GetProject())
            frame()->CloseProject();
    }

    testsupport::TempDir m_dir;
    testsupport::EnvVarOverride m_develop{"SOLVANTA_DEVELOPER_MODE", "true"};
    testsupport::MainWindowFixture m_window;
    testsupport::ModalBoxRecorder m_boxes{wxID_NO};
};

// Pairs each command with the file it writes. The console's dump, 2981, is not among them and is
// covered by ConsoleAndRunDumps.
const struct {
    int id;
    const char* file;
} kDumps[] = {
    {2980, "current_editor.txt"},          {2982, "current_editor_line.txt"},
    {2986, "current_editor_file_path.txt"}, {2984, "editor_tabs.csv"},
    {2988, "current_run_results.csv"},     {2983, "current_run_summary.txt"},
    {2987, "current_run_output.txt"},      {2985, "current_source_control.csv"},
};

} // namespace

TEST_F(DevelopCommands, WithoutTheirSourceEveryDumpIsOneLineEnd)
{
    for (const auto& dump : kDumps) {
        SCOPED_TRACE(dump.file);
        // Old content makes the check strict: a command that skipped the write, or added to the
        // file, would leave it visible.
        testsupport::WriteBytes(ToUtf8(GetTempFolderPath() + "/" + dump.file), "stale content\n");
        EXPECT_EQ(Dump(dump.id, dump.file), "\n");
    }
}

TEST_F(DevelopCommands, EditorDumpsTakeTheSelectedTab)
{
    const wxString x = testsupport::WriteFixture(m_dir, "x_spec.rb", "describe 'x' do\n\n  it 'works'\nend\n");
    const wxString y = testsupport::WriteFixture(m_dir, "y_spec.rb", "y\n");
    ASSERT_NE(frame()->OpenFileAtLine(x, 1), nullptr);
    ScriptEditor* second = frame()->OpenFileAtLine(y, 1);
    ASSERT_NE(second, nullptr);
    // Changes the editor without saving, so the dumps show whether they take the editor's text or
    // the file's.
    second->AppendText("edited\n");
    PumpEvents(50);
    // The asterisk marks the tab with unsaved changes.
    EXPECT_EQ(Dump(2984, "editor_tabs.csv"), "x_spec.rb,y_spec.rb *\n");
    // The editor holds "y\nedited\n" and the dump adds one line end of its own, hence the two at
    // the end.
    EXPECT_EQ(Dump(2980, "current_editor.txt"), "y\nedited\n\n");
    EXPECT_EQ(Dump(2986, "current_editor_file_path.txt"), ToUtf8(y) + "\n");

    ScriptEditor* first = frame()->OpenFileAtLine(x, 3);
    // Opening a file that already has a tab selects that tab, and the dumps below depend on it.
    ASSERT_EQ(frame()->GetCurrentEditor(), first);
    EXPECT_EQ(Dump(2982, "current_editor_line.txt"), "  it 'works'\n");
    // GotoLine counts from zero while OpenFileAtLine above counts from one: 1 is the second line
    // here, 3 was the third.
    first->GotoLine(1); // the empty line
    EXPECT_EQ(Dump(2982, "current_editor_line.txt"), "\n");
    // Drops the modified state, so that no unsaved change is left in the tab when the window goes.
    second->SetSavePoint();
}

TEST_F(DevelopCommands, ConsoleAndRunDumps)
{
    frame()->GetConsole()->SetPage("first console");
    EXPECT_EQ(Dump(2981, "console.txt"), "first console\n");
    // A second dump shows that the file is replaced and not added to.
    frame()->GetConsole()->SetPage("second console");
    EXPECT_EQ(Dump(2981, "console.txt"), "second console\n");

    // A run's start makes its new tab the current run.
    RunPanel* run = frame()->AddRunTab("spec", "test_file");
    frame()->SetCurrentRunTab(run);
    run->AddTestResult("/p/spec/x_spec.rb", "logs in", 1, 0.5);
    run->AddTestResult("/p/spec/y_spec.rb", "pays", 0, 2.0);
    run->SetStatusText("2 tests, 1 failure");
    run->AppendStyledOutput("styled line");
    // The path is cut to the file's name, both text columns start with a space inside their
    // quotes, and 1 and 0 become OK and Failed. The last line end is the dump's own.
    EXPECT_EQ(Dump(2988, "current_run_results.csv"),
              "\" x_spec.rb\",\" logs in\",\"OK\",0.5\n\" y_spec.rb\",\" pays\",\"Failed\",2.0\n\n");
    EXPECT_EQ(Dump(2983, "current_run_summary.txt"), "2 tests, 1 failure\n");
    EXPECT_EQ(Dump(2987, "current_run_output.txt"), ToUtf8(run->GetStyledOutputText()) + "\n");
    // The comparison above would also hold if both sides lacked the text, so the line itself is
    // looked for as well.
    EXPECT_NE(testsupport::ReadBytes(ToUtf8(GetTempFolderPath() + "/current_run_output.txt")).find("styled line"),
              std::string::npos);
}

TEST_F(DevelopCommands, SourceControlDumpListsTheRowsWithTheirChecks)
{
    const wxString tpr = m_dir.wfile("shop/shop.tpr");
    testsupport::MakeDirs(m_dir.file("shop"));
    wxString error;
    ASSERT_TRUE(CreateNewProject("Shop", tpr, "Selenium", "RSpec", "http://localhost/", 1, false, false, &error));
    testsupport::WriteFixture(m_dir, "shop/spec/a_spec.rb", "a\n");
    const std::string shop = m_dir.file("shop");
    ASSERT_TRUE(testsupport::RunGit(shop, "init -q -b master ."));
    ASSERT_TRUE(testsupport::RunGit(shop, "add -A"));
    // The commit gives Git a base to compare with: the rewritten a_spec.rb then shows as M and the
    // new z_spec.rb as ?.
    ASSERT_TRUE(testsupport::RunGit(shop, "commit -q -m base"));
    testsupport::WriteFixture(m_dir, "shop/spec/a_spec.rb", "changed\n");
    testsupport::WriteFixture(m_dir, "shop/spec/z_spec.rb", "z\n");
    // Has to be set before the project is opened, as it decides what opening does.
    frame()->GetConfig()->openRecentProjectFilesOnLoadingProject = false;
    frame()->OpenProject(tpr);
    ASSERT_NE(frame()->GetProject(), nullptr);
    frame()->ActivateNavPane("source_control_pane");
    SourceControlPanel* pane = frame()->GetSourceControlPanel();
    // The status is read on a worker; its rows arrive through the event loop.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !pane->IsReadingStatus(); }, 20000));
    ASSERT_EQ(pane->GetFileList()->GetItemCount(), 2u);
    // Rows count from zero and start out checked, so this unchecks z_spec.rb and leaves a_spec.rb
    // as true.
    pane->GetFileList()->ToggleItem(1);
    EXPECT_EQ(Dump(2985, "current_source_control.csv"), "true,M,spec/a_spec.rb\nfalse,?,spec/z_spec.rb\n\n");
}

TEST_F(DevelopCommands, CrashEndsInTheCrashLog)
{
    const std::string crashLog = ToUtf8(GetCrashLogFilePath());
    // Removes an earlier log, so that the text found at the end can only come from this crash.
    unlink(crashLog.c_str());
    // The command runs inside the main loop, where the application's
    // handler of uncaught exceptions takes it.
    wxTimer later;
    later.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxCommandEvent crash(wxEVT_MENU, 2999);
        frame()->ProcessWindowEvent(crash);
    });
    later.StartOnce(10);
    // Blocks until the loop is left, so the test relies on the crash handling to end it.
    wxTheApp->MainLoop();
    // Stops the test here when no box was shown, because back() on an empty list is undefined.
    ASSERT_FALSE(m_boxes.boxes().empty());
    EXPECT_EQ(m_boxes.boxes().back().message, "Crash Test");
    EXPECT_EQ(m_boxes.boxes().back().caption, "Unexpected Error");
    EXPECT_NE(testsupport::ReadBytes(crashLog).find("}\nCrash Test\n\n"), std::string::npos);
}
