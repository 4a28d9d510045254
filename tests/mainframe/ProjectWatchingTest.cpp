// Every way of opening a project, on a window started without one, watches
// the project's folder with the real watcher: a file made outside reaches
// the tree, an outside edit of an open tab reloads it, and closing the
// project stops the watching. Each command is chosen from the running event
// loop, as a user's click is.
#include "MainFrame.h"

#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "settings/AppConfig.h"
#include "support/EnvVarOverride.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/ResourceMirror.h"
#include "support/StderrCapture.h"
#include "support/UiDriver.h"
#include "views/dialogs/NewProjectDialog.h"
#include "views/panes/ProjectPanel.h"
#include "views/editor/ScriptEditor.h"
#include "views/panes/StartPagePanel.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/fswatcher.h>
#include <wx/html/htmlwin.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <cstdlib>
#include <functional>
#include <memory>

using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

constexpr int kNewProjectId = 2001;
constexpr int kOpenProjectId = 2002;
constexpr int kFirstRecentProjectId = 2012;

// Answers the open dialog with the project file and every message box OK;
// the New Project dialog shows for real, and `drive` fills it once it is up.
class Answers : public testsupport::ModalWatcher {
public:
    explicit Answers(const wxString& projectFile) : m_projectFile(projectFile) {}

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* files = dynamic_cast<wxFileDialog*>(dialog)) {
            // The toolkit's chooser takes the path once it has read the folder.
            files->SetPath(m_projectFile);
            PumpEventsUntil([&] { return files->GetPath() == m_projectFile; }, 5000);
            return wxID_OK;
        }
        if (dynamic_cast<wxMessageDialog*>(dialog))
            return wxID_OK;
        return ModalWatcher::Enter(dialog);
    }

private:
    wxString m_projectFile;
};

// A window started without a project, over a fresh configuration that
// lists the project made here as the last one closed.
class WindowWithoutProject {
public:
    WindowWithoutProject()
    {
        const std::string shipped = std::getenv("SOLVANTA_RESOURCES_DIR");
        // The start page writes its finished page into the resources.
        m_resources = std::make_unique<testsupport::EnvVarOverride>(
            "SOLVANTA_RESOURCES_DIR", FromUtf8(testsupport::MakeResourceMirror(m_dir.file("app"), shipped)));
        testsupport::MakeDirs(m_dir.file("shop"));
        projectFile = m_dir.wfile("shop/shop.tpr");
        wxString error;
        EXPECT_TRUE(CreateNewProject("Shop", projectFile, "Selenium", "RSpec", "http://localhost", 0, false, false,
                                     &error))
            << ToUtf8(error);
        m_window = std::make_unique<testsupport::MainWindowFixture>([&] {
            AppConfig config;
            config.recentProjects.push_back(ToUtf8(projectFile));
            config.openRecentProjectFilesOnLoadingProject = false;
            config.Save();
        });
    }
    ~WindowWithoutProject()
    {
        m_window.reset();
        m_resources.reset();
    }

    MainFrame* frame() const { return m_window->frame(); }
    const TempDir& dir() const { return m_dir; }
    void Menu(int id) { wxQueueEvent(frame(), new wxCommandEvent(wxEVT_MENU, id)); }

    wxString projectFile; // the project the open path is to open

private:
    TempDir m_dir;
    std::unique_ptr<testsupport::EnvVarOverride> m_resources;
    std::unique_ptr<testsupport::MainWindowFixture> m_window;
};

// Fills and confirms the New Project dialog once it is up.
void FillNewProjectDialog(wxDialog* shown, const wxString& folder)
{
    auto* dialog = dynamic_cast<NewProjectDialog*>(shown);
    if (!dialog)
        return;
    XRCCTRL(*dialog, "ID_TEXT_PROJECT_NAME", wxTextCtrl)->ChangeValue("made");
    XRCCTRL(*dialog, "ID_TEXT_PROJECT_FOLDER", wxTextCtrl)->ChangeValue(folder);
    XRCCTRL(*dialog, "ID_TEXT_SITE_URL", wxTextCtrl)->ChangeValue("https://www.example.com");
    auto* ok = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_OK));
    ASSERT_NE(ok, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
    click.SetEventObject(ok);
    ok->ProcessWindowEvent(click);
}

} // namespace

TEST(ProjectWatching, EveryWayOfOpeningAProjectWatchesItAndClosingStops)
{
    const struct {
        const char* name;
        std::function<void(WindowWithoutProject&)> open; // run from the event loop
    } paths[] = {
        {"File > Open Project", [](WindowWithoutProject& w) { w.Menu(kOpenProjectId); }},
        {"Reopen Project",
         [](WindowWithoutProject& w) {
             w.frame()->UpdateRecentProjectsMenu();
             w.Menu(kFirstRecentProjectId);
         }},
        {"the start page",
         [](WindowWithoutProject& w) {
             w.frame()->ShowStartPage();
             wxHtmlWindow* view = w.frame()->GetStartPagePanel()->GetHtmlView();
             auto* link = new wxHtmlLinkEvent(view->GetId(), wxHtmlLinkInfo("action:open_project:" + w.projectFile));
             link->SetEventObject(view);
             view->GetEventHandler()->QueueEvent(link);
         }},
        {"New Project",
         [](WindowWithoutProject& w) {
             w.projectFile = w.dir().wfile("made/made.tpr");
             w.Menu(kNewProjectId);
         }},
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.name);
        WindowWithoutProject window;
        testsupport::StdoutCapture quiet;
        MainFrame* frame = window.frame();
        ASSERT_EQ(frame->GetProject(), nullptr);
        ASSERT_EQ(frame->GetFileWatcher(), nullptr);

        {
            Answers answers(window.projectFile);
            testsupport::LaterInput fill([&] { return dynamic_cast<NewProjectDialog*>(answers.Current()) != nullptr; },
                                         100, [&] { FillNewProjectDialog(answers.Current(), window.dir().wfile("made")); });
            frame->CallAfter([&] { path.open(window); });
            ASSERT_TRUE(PumpEventsUntil([&] { return frame->GetProject() != nullptr && !answers.Current(); }, 20000));
        }
        EXPECT_EQ(frame->GetProject()->projectFilePath, window.projectFile);
        ASSERT_NE(frame->GetFileWatcher(), nullptr);
        EXPECT_GT(frame->GetFileWatcher()->GetWatchedPathsCount(), 0);

        const wxString folder = frame->GetProject()->GetProjectDir();
        const std::string notes = ToUtf8(folder) + "/notes.txt";
        WriteBytes(notes, "first\n");
        EXPECT_TRUE(
            PumpEventsUntil([&] { return frame->GetProjectPanel()->GetNode(FromUtf8(notes)).IsOk(); }, 5000));

        ScriptEditor* editor = frame->OpenFileInEditor(FromUtf8(notes));
        ASSERT_NE(editor, nullptr);
        PumpEvents(100);
        WriteBytes(notes, "changed outside\n");
        EXPECT_TRUE(PumpEventsUntil([&] { return editor->GetText() == "changed outside\n"; }, 5000));
        EXPECT_FALSE(editor->HasUnsavedChanges());

        frame->CloseProject();
        EXPECT_EQ(frame->GetFileWatcher()->GetWatchedPathsCount(), 0);
    }
}
