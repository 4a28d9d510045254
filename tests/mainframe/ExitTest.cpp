// File > Exit and the window's close request: the exit question comes first
// and once; an answer that keeps the window writes and stops nothing.
#include "MainFrame.h"

#include "helpers/app/AppInfo.h"
#include "helpers/files/Folders.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "models/Workspace.h"
#include "settings/AppConfig.h"
#include "support/EnvVarOverride.h"
#include "support/FileFixtures.h"
#include "support/GuiTestSupport.h"
#include "support/ModalBoxRecorder.h"
#include "support/StderrCapture.h"
#include "views/editor/ScriptEditor.h"

#include <gtest/gtest.h>
#include <wx/weakref.h>

using testsupport::ReadBytes;
using testsupport::TempDir;

// Sends a real MainFrame the exit command or a close request, then compares the files on disk with
// what the window held before. XDG_CONFIG_HOME points at a temporary folder before any settings
// are read, so each run has settings of its own. The frame is held by a wxWeakRef, which turns
// null once the window is deleted, and the event pump waits for that. One test walks a table of
// twelve cases; the other leaves with a large project open and reads the tab order back from the
// workspace file.
TEST(Exit, TheExitQuestionComesOnceAndNoKeepsEverything)
{
    // Six cases for each way out. A row without the question has no answer to give, so it carries
    // wxID_YES and takes the closing branch below; with wxID_NO the test would expect the window
    // to stay.
    const struct {
        bool exitCommand; // File > Exit, or else the window's close button
        bool confirm;
        int answer;
        bool project;
    } cases[] = {
        {true, false, wxID_YES, false},  {true, false, wxID_YES, true},  {true, true, wxID_YES, false},
        {true, true, wxID_YES, true},    {true, true, wxID_NO, false},   {true, true, wxID_NO, true},
        {false, false, wxID_YES, false}, {false, false, wxID_YES, true}, {false, true, wxID_YES, false},
        {false, true, wxID_YES, true},   {false, true, wxID_NO, false},  {false, true, wxID_NO, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.exitCommand ? "Exit" : "close button") + (c.confirm ? " asking" : " not asking") +
                     (c.answer == wxID_YES ? " Yes" : " No") + (c.project ? " with a project" : " without"));
        TempDir dir;
        TempDir home;
        testsupport::EnvVarOverride xdg("XDG_CONFIG_HOME", home.wpath());
        testsupport::StdoutCapture out;
        GetUserDataFolder();
        {
            // The setting reaches the window through the saved file, not through this object, so
            // it must be saved before the frame is built.
            AppConfig config;
            config.Load();
            config.confirmOnExit = c.confirm;
            ASSERT_TRUE(config.Save());
        }
        wxWeakRef<MainFrame> frame(new MainFrame(GetAppName()));
        frame->Show();
        testsupport::PumpEvents(20);

        wxString tpr, file, workspace;
        int caret = 0;
        wxPoint editorAt;
        if (c.project) {
            testsupport::MakeDirs(dir.file("shop"));
            tpr = dir.wfile("shop/shop.tpr");
            wxString error;
            ASSERT_TRUE(CreateNewProject("shop", tpr, "Selenium", "RSpec", "http://localhost", 0, false, false, &error))
                << ToUtf8(error);
            file = testsupport::WriteFixture(dir, "shop/spec/login_spec.rb", "describe 'login' do\n  it 'x'\nend\n");
            frame->OpenProject(tpr);
            ScriptEditor* editor = frame->OpenFileInEditor(file);
            ASSERT_NE(editor, nullptr);
            // Position 8 lies just after "describe", so a caret stored as 0 would show up as lost.
            editor->GotoPos(8);
            caret = editor->GetCurrentPos();
            editorAt = editor->GetPosition();
            workspace = frame->GetProject()->GetWorkspace()->GetPath();
        }
        // Taken after the project is open, so that whatever opening it writes does not count as a
        // change made by the exit.
        const wxSize size = frame->GetSize();
        const std::string configBefore = ReadBytes(ToUtf8(GetConfigFilePath()));
        const std::string workspaceBefore = c.project ? ReadBytes(ToUtf8(workspace)) : std::string();

        testsupport::ModalBoxRecorder boxes(c.answer);
        if (c.exitCommand) {
            wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
            frame->ProcessWindowEvent(exit);
        } else {
            // Close() without force sends a close event that a handler can veto; that is how No
            // can keep the window.
            frame->Close();
        }
        testsupport::PumpEvents(50);

        // Counted after the pump, so a second question raised by a later event would be seen too.
        ASSERT_EQ(boxes.boxes().size(), c.confirm ? 1u : 0u);
        if (c.confirm)
            EXPECT_EQ(boxes.boxes()[0].message, "Are you sure want to exit?");
        if (c.answer == wxID_NO) {
            ASSERT_TRUE(frame) << "the window closed";
            // A window that stays must not go on counting itself as closing.
            EXPECT_FALSE(frame->IsClosing());
            EXPECT_EQ(ReadBytes(ToUtf8(GetConfigFilePath())), configBefore);
            if (c.project)
                EXPECT_EQ(ReadBytes(ToUtf8(workspace)), workspaceBefore);
            // Destroy() sends no close event, so no question comes. The pump lets the deletion
            // finish before the temporary folders of this case go.
            frame->Destroy();
            testsupport::PumpEvents(20);
            continue;
        }
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return !frame; }, 3000)) << "the window stayed";
        if (!c.project) {
            EXPECT_EQ(ReadBytes(ToUtf8(GetConfigFilePath())), configBefore);
            continue;
        }
        AppConfig stored;
        stored.Load();
        EXPECT_EQ(stored.lastProject, tpr);
        EXPECT_EQ(stored.lastFile, file);
        EXPECT_EQ(stored.caretPosition, caret);
        EXPECT_EQ(stored.cursorX, editorAt.x);
        EXPECT_EQ(stored.cursorY, editorAt.y);
        EXPECT_EQ(stored.windowWidth, size.GetWidth());
        EXPECT_EQ(stored.windowHeight, size.GetHeight());
    }
}

TEST(Exit, WaitsForTheCachingThreadAndKeepsTheTabsInOrder)
{
    TempDir dir;
    TempDir home;
    testsupport::EnvVarOverride xdg("XDG_CONFIG_HOME", home.wpath());
    testsupport::StdoutCapture out;
    GetUserDataFolder();
    testsupport::MakeDirs(dir.file("big"));
    const wxString tpr = dir.wfile("big/big.tpr");
    wxString error;
    ASSERT_TRUE(CreateNewProject("big", tpr, "Selenium", "RSpec", "http://localhost", 0, false, false, &error))
        << ToUtf8(error);
    for (int i = 0; i < 150; ++i)
        testsupport::WriteFixture(dir, "big/spec/t" + std::to_string(i) + "_spec.rb",
                                  "describe 'page " + std::to_string(i) + "' do\n  it 'works' do\n  end\nend\n");

    wxWeakRef<MainFrame> frame(new MainFrame(GetAppName()));
    frame->Show();
    frame->OpenProject(tpr);
    // The 150 specs written above are not the whole project: the generated files count as well.
    ASSERT_GT(frame->GetProject()->scannedFiles.size(), 150u); // cached on a thread
    // Opened as 7, 2, 99, which is neither numeric nor alphabetical order, so a sorted list would
    // fail the comparison at the end.
    const wxString tabs[] = {dir.wfile("big/spec/t7_spec.rb"), dir.wfile("big/spec/t2_spec.rb"),
                             dir.wfile("big/spec/t99_spec.rb")};
    for (const wxString& tab : tabs)
        ASSERT_NE(frame->OpenFileInEditor(tab), nullptr);
    // Copied out now, because the project cannot be asked once the window is gone.
    const wxString workspacePath = frame->GetProject()->GetWorkspace()->GetPath();

    wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
    frame->ProcessWindowEvent(exit);
    // Exit returns once the thread has ended; the window goes at the next idle.
    if (frame)
        EXPECT_EQ(frame->GetCachingThread(), nullptr);
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return !frame; }, 3000)) << "the window stayed";

    Workspace stored(workspacePath);
    ASSERT_EQ(stored.openedFiles.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(stored.openedFiles[i], tabs[i]) << i;
}
