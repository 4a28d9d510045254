// Opening in the real main window: a file that is not a project file is
// refused with its reason and changes nothing; Open File shows the file it
// opened.
#include "MainFrame.h"

#include "helpers/files/Folders.h"
#include "helpers/text/Utf8.h"
#include "models/ProjectTemplates.h"
#include "support/FileFixtures.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/UiDriver.h"
#include "views/editor/ScriptEditor.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>

using testsupport::PumpEventsUntil;
using testsupport::ReadBytes;
using testsupport::TempDir;

// A good project is opened first, so each refusal has something to leave alone: the project path,
// the window title and the config file are compared with what they were before the bad files came.
TEST(Opening, AFileThatIsNoProjectIsRefusedAndNothingChanges)
{
    // Declared before the window, so it is destroyed after it: the window never outlives the
    // folder its project lies in.
    TempDir dir;
    testsupport::MakeDirs(dir.file("shop"));
    const wxString shop = dir.wfile("shop/shop.tpr");
    ASSERT_TRUE(CreateNewProject("Shop", shop, "Selenium", "RSpec", "http://localhost", 0, false, false));
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    testing::internal::CaptureStdout();
    frame->OpenProject(shop);
    ASSERT_NE(frame->GetProject(), nullptr);
    // Read after the good project has opened, so whatever that opening wrote is already part of
    // the baseline and a later difference can only come from a bad file.
    const std::string config = ReadBytes(ToUtf8(GetConfigFilePath()));
    const wxString title = frame->GetTitle();

    // The first two cases fail as XML; the third is well formed and gets as far as the search for
    // a "name" element, so both reasons for a refusal are covered.
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"not XML", "name = shop\n", "not well-formed XML"},
        {"empty", "", "not well-formed XML"},
        {"another root element", "<workspace><opened_files/></workspace>\n", "no \"name\" element"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case uses the same path, and the last one's bytes stay on disk for the opening
        // without a project at the end.
        const std::string bad = dir.file("other/other.tpr");
        testsupport::WriteFixture(dir, "other/other.tpr", c.bytes);
        // A new recorder for each pass, so the count of one box below belongs to this case alone.
        testsupport::ModalBoxRecorder boxes;
        frame->OpenProject(FromUtf8(bad));

        // Has to be an ASSERT, because the next line takes element 0.
        ASSERT_EQ(boxes.boxes().size(), 1u);
        const auto& box = boxes.boxes()[0];
        EXPECT_TRUE(box.message.Contains(FromUtf8(bad))) << box.message;
        EXPECT_TRUE(box.message.Contains(c.reason)) << box.message;
        EXPECT_TRUE(box.style & wxICON_WARNING);
        // The open project stays as it was; nothing was written anywhere.
        ASSERT_NE(frame->GetProject(), nullptr);
        EXPECT_EQ(frame->GetProject()->projectFilePath, shop);
        EXPECT_EQ(frame->GetTitle(), title);
        EXPECT_EQ(ReadBytes(bad), c.bytes);
        EXPECT_FALSE(wxFileName::Exists(dir.wfile("other/other.tws")));
        EXPECT_FALSE(wxFileName::Exists(dir.wfile("other/other.tpr.bak")));
        EXPECT_EQ(ReadBytes(ToUtf8(GetConfigFilePath())), config);
    }

    // Without a project open no project opens either.
    frame->CloseProject();
    testsupport::ModalBoxRecorder boxes;
    // The file still holds the workspace XML of the last case. With no project to fall back on,
    // the refusal must leave GetProject() null.
    frame->OpenProject(dir.wfile("other/other.tpr"));
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(frame->GetProject(), nullptr);
    testing::internal::GetCapturedStdout();
}

// a.rb and b.rb get tabs directly, c.rb is only on disk. The dialog then picks c.rb, which needs a
// new tab, and a.rb, whose tab is already there but not in front.
TEST(Opening, OpenFileBringsTheOpenedFilesTabToTheFront)
{
    TempDir dir;
    const wxString a = testsupport::WriteFixture(dir, "a.rb", "a = 1\n");
    const wxString b = testsupport::WriteFixture(dir, "b.rb", "b = 2\n");
    const wxString c = testsupport::WriteFixture(dir, "c.rb", "c = 3\n");
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    ASSERT_NE(frame->OpenFileInEditor(a), nullptr);
    ASSERT_NE(frame->OpenFileInEditor(b), nullptr);
    frame->Raise();
    frame->GetCurrentEditor()->SetFocus();
    // Simulated keys go to whatever window has the focus, so Ctrl+O must not be sent before the
    // editor really has it.
    ASSERT_TRUE(PumpEventsUntil([&] { return wxWindow::FindFocus() == frame->GetCurrentEditor(); }, 2000));

    // Ctrl+O, as the menu shows: a new file and one already open.
    wxUIActionSimulator keys;
    for (const wxString& chosen : {c, a}) {
        SCOPED_TRACE(chosen.ToStdString());
        // The file dialog shows for real; the path is typed into it.
        testsupport::ModalWatcher watcher;
        // Set up before Ctrl+O is pressed: once the modal dialog is up it runs its own event loop,
        // and the code below gets no turn until it closes.
        testsupport::LaterInput typePath(
            300,
            [&] {
                wxUIActionSimulator hand;
                hand.Text(chosen.utf8_str());
                // Lets the dialog take in the typed path before Return confirms it.
                testsupport::PumpEvents(300);
                hand.Char(WXK_RETURN);
            },
            &watcher);
        keys.Char('o', wxMOD_CONTROL);
        // Waits for both the end of the typing and the dialog being gone; either one alone could
        // hold too early.
        ASSERT_TRUE(PumpEventsUntil([&] { return typePath.Done() && !watcher.Current(); }, 10000));
        ASSERT_TRUE(PumpEventsUntil(
            [&] { return frame->GetCurrentEditor() && frame->GetCurrentEditor()->GetFilePath() == chosen; }, 3000));
        EXPECT_TRUE(frame->GetCurrentEditor()->IsShown());
        EXPECT_EQ(wxWindow::FindFocus(), frame->GetCurrentEditor());
        EXPECT_TRUE(frame->IsPaneShown("notebook_pane"));
    }
    // Two tabs at the start plus c.rb make three; a fourth would mean that a.rb was opened a
    // second time.
    EXPECT_EQ(frame->GetEditorNotebook()->GetPageCount(), 3u);
}
