// The start page of the real main window over a resources folder of its
// own: the page built from the template and the recent projects, and every
// link the way a click reaches it, through the view's link event.
#include "MainFrame.h"
#include "helpers/files/IOUtils.h"
#include "helpers/process/TimedCommand.h"
#include "helpers/text/Utf8.h"
#include "models/ProjectTemplates.h"
#include "settings/AppConfig.h"
#include "support/FileFixtures.h"
#include "support/HtmlLinks.h"
#include "support/LogCapture.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/ResourceMirror.h"
#include "support/StderrCapture.h"
#include "support/UiDriver.h"
#include "views/panes/CodeLibraryPanel.h"
#include "views/editor/ScriptEditor.h"
#include "views/panes/StartPagePanel.h"
#include "views/dialogs/VideoTutorialDialog.h"
#include "views/controls/WrappedHtmlWindow.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/html/htmlcell.h>
#include <wx/html/htmlwin.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;

using testsupport::FindLink;

// Every link target of the page, in page order.
void CollectLinks(const wxHtmlCell* cell, std::vector<wxString>& hrefs)
{
    for (; cell; cell = cell->GetNext()) {
        if (!cell->GetFirstChild() && cell->GetLink() &&
            (hrefs.empty() || hrefs.back() != cell->GetLink()->GetHref()))
            hrefs.push_back(cell->GetLink()->GetHref());
        CollectLinks(cell->GetFirstChild(), hrefs);
    }
}

// A real copy: the resources the tests get are links into the checkout.
void Copy(const std::string& from, const std::string& to)
{
    const char* argv[] = {"cp", "-rL", from.c_str(), to.c_str(), nullptr};
    ASSERT_EQ(wxExecute(argv, wxEXEC_SYNC), 0) << from;
}

// A resources folder linking to the shipped one, with its own start_page
// folder and real copies of the samples (opening one writes its workspace).
class StartPageWindow {
public:
    explicit StartPageWindow(const std::vector<wxString>& recent = {},
                             const char* pageTemplate = nullptr)
    {
        const std::string shipped = std::getenv("SOLVANTA_RESOURCES_DIR");
        m_resources = testsupport::MakeResourceMirror(m_dir.file("app"), shipped);
        EXPECT_FALSE(m_resources.empty());
        for (const char* sample : {"demo-webapp", "demo-webapp-raw", "demo-winapp"}) {
            wxRemoveFile(FromUtf8(m_resources + "/" + sample));
            Copy(shipped + "/" + sample, m_resources + "/" + sample);
            struct stat st;
            EXPECT_TRUE(lstat((m_resources + "/" + sample).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) << sample;
        }
        if (pageTemplate) {
            wxRemoveFile(FromUtf8(m_resources + "/start_page/index-htmlwin.html"));
            testsupport::WriteBytes(m_resources + "/start_page/index-htmlwin.html", pageTemplate);
        }
        m_env = std::make_unique<testsupport::EnvVarOverride>("SOLVANTA_RESOURCES_DIR", FromUtf8(m_resources));
        m_window = std::make_unique<testsupport::MainWindowFixture>([&] {
            AppConfig config;
            for (const wxString& path : recent)
                config.recentProjects.push_back(ToUtf8(path));
            config.Save();
        });
        frame()->ShowStartPage();
        PumpEvents(150);
    }

    MainFrame* frame() const { return m_window->frame(); }
    StartPagePanel* page() const { return frame()->GetStartPagePanel(); }
    wxString resources() const { return FromUtf8(m_resources); }
    const testsupport::TempDir& dir() const { return m_dir; }

    // What a click on a link does: the view's link event with that target.
    void Follow(const wxString& href)
    {
        wxHtmlWindow* view = page()->GetHtmlView();
        wxHtmlLinkEvent event(view->GetId(), wxHtmlLinkInfo(href));
        event.SetEventObject(view);
        view->ProcessWindowEvent(event);
        PumpEvents(100);
    }

    // A real click on the page's link to `href`; false when it is not shown.
    bool Click(const wxString& href)
    {
        wxHtmlWindow* view = page()->GetHtmlView();
        const wxHtmlCell* link = FindLink(view->GetInternalRepresentation(), href);
        if (!link)
            return false;
        const wxPoint inPage = link->GetAbsPos() + wxPoint(link->GetWidth() / 2, link->GetHeight() / 2);
        wxUIActionSimulator hand;
        hand.MouseMove(view->ClientToScreen(view->CalcScrolledPosition(inPage)));
        PumpEvents(100);
        hand.MouseClick();
        PumpEvents(200);
        return true;
    }

private:
    testsupport::TempDir m_dir;
    std::string m_resources;
    std::unique_ptr<testsupport::EnvVarOverride> m_env;
    std::unique_ptr<testsupport::MainWindowFixture> m_window;
};

wxString MakeProject(const testsupport::TempDir& dir, const std::string& folder)
{
    const wxString tpr = dir.wfile(folder + "/p.tpr");
    testsupport::MakeDirs(dir.file(folder));
    wxString error;
    EXPECT_TRUE(CreateNewProject("P", tpr, "Selenium", "RSpec", "http://localhost", 0, false, false, &error))
        << error;
    return tpr;
}

} // namespace

TEST(StartPagePane, RecentProjectsAreListedEscapedAndOpenIntact)
{
    testsupport::TempDir projects;
    // The one with every awkward character is a real project.
    const wxString awkward = MakeProject(projects, ToUtf8(wxString::FromUTF8("o'neil & <co> caf\xc3\xa9")));
    std::vector<wxString> recent;
    for (int i = 1; i <= 10; ++i) {
        if (i == 1) {
            recent.push_back(awkward);
            continue;
        }
        const wxString path = projects.wfile("p" + std::to_string(i) + ".tpr");
        if (i != 2 && i != 4)
            testsupport::WriteBytes(ToUtf8(path), "<project><name>x</name></project>");
        recent.push_back(path);
    }
    StartPageWindow window(recent);
    ASSERT_NE(window.page(), nullptr);
    EXPECT_TRUE(window.frame()->IsPaneShown("start_page_pane"));
    EXPECT_EQ(window.page()->GetHtmlView()->GetName(), "htmlWindow");

    std::vector<wxString> hrefs;
    CollectLinks(window.page()->GetHtmlView()->GetInternalRepresentation(), hrefs);
    std::vector<wxString> listed;
    for (const wxString& href : hrefs)
        if (href.StartsWith("action:open_project:"))
            listed.push_back(href.Mid(20));
    std::vector<wxString> expected;
    for (int i : {1, 3, 5, 6, 7, 8, 9})
        expected.push_back(recent[i - 1]);
    EXPECT_EQ(listed, expected);
    // The shown text is the path itself, not its escaped form.
    EXPECT_TRUE(window.page()->GetHtmlView()->ToText().Contains(awkward));
    EXPECT_FALSE(window.page()->GetPageText().Contains("{{ RECENT_PROJECTS }}"));

    // The finished page was copied into the resources' own start_page folder.
    EXPECT_EQ(window.page()->GetCopyPath(), window.resources() + "/start_page/index.html");
    EXPECT_EQ(ReadFileContent(window.page()->GetCopyPath()), window.page()->GetPageText() + "\n");

    // A real click on the awkward path opens that very project.
    testsupport::StdoutCapture out;
    ASSERT_TRUE(window.Click("action:open_project:" + awkward));
    ASSERT_TRUE(PumpEventsUntil([&] { return window.frame()->GetProject() != nullptr; }, 5000));
    EXPECT_EQ(window.frame()->GetProject()->projectFilePath, awkward);
    EXPECT_TRUE(FromUtf8(out.text()).Contains("=> action:open_project:" + awkward + "\n"));
}

TEST(StartPagePane, TemplatesWithoutRecentProjectsOrWithoutTheMarker)
{
    const struct {
        const char* pageTemplate;
        const char* page;
    } cases[] = {
        {"<ul>{{ RECENT_PROJECTS }}</ul><p>end</p>", "<ul></ul><p>end</p>"},
        {"<p>no list here</p>", "<p>no list here</p>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pageTemplate);
        StartPageWindow window({}, c.pageTemplate);
        EXPECT_EQ(window.page()->GetPageText(), c.page);
        EXPECT_EQ(ReadFileContent(window.resources() + "/start_page/index.html"), wxString(c.page) + "\n");
        EXPECT_TRUE(window.page()->GetHtmlView()->ToText().Contains(c.page[1] == 'u' ? "end" : "no list here"));
    }
}

TEST(StartPagePane, ShippedPageCarriesTheActionsAndItsImages)
{
    StartPageWindow window;
    std::vector<wxString> hrefs;
    CollectLinks(window.page()->GetHtmlView()->GetInternalRepresentation(), hrefs);
    for (const char* action : {"action:create_new_project", "action:create_new_test", "action:toggle_script_library",
                               "action:open_sample_project_webapp", "action:open_sample_project_webapp_raw",
                               "action:open_sample_project_winapp", "action:video_tutorials"})
        EXPECT_NE(std::find(hrefs.begin(), hrefs.end(), action), hrefs.end()) << action;
    // Every picture the page names is in memory.
    wxFileSystem files;
    for (const char* image : {"assets/arrow-000-small.png", "assets/logo-64x64.png", "assets/cover_web_testing.png",
                              "assets/cover_video_tutorials.png"}) {
        std::unique_ptr<wxFSFile> file(files.OpenFile(wxString("memory:") + image));
        EXPECT_NE(file, nullptr) << image;
    }
    // The recent-project items use the arrow; the page itself the others.
    for (const char* image : {"assets/logo-64x64.png", "assets/cover_web_testing.png",
                              "assets/cover_video_tutorials.png"})
        EXPECT_TRUE(window.page()->GetPageText().Contains(image)) << image;
    // The page itself is gone from memory once shown.
    std::unique_ptr<wxFSFile> page(files.OpenFile("memory:start-page.htm"));
    EXPECT_EQ(page, nullptr);

    // A second page replaces the pictures in memory without a toolkit error.
    testsupport::LogCapture log;
    auto* again = new StartPagePanel(window.frame(), {}, {});
    EXPECT_TRUE(again->GetHtmlView()->ToText().Contains("Sample Projects"));
    again->Destroy();
    PumpEvents(20);
    EXPECT_EQ(log.Text(), "");
}

TEST(StartPagePane, ActionLinksRunTheirCommands)
{
    testsupport::TempDir dir;
    StartPageWindow window;
    MainFrame* frame = window.frame();
    testsupport::StdoutCapture out;
    int clicks = 0;
    auto follow = [&](const wxString& href) {
        window.Follow(href);
        ++clicks;
    };

    {
        testsupport::ModalBoxRecorder boxes(wxID_CANCEL);
        follow("action:create_new_project");
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].caption, "New Project");
        follow("action:create_new_test"); // no project open
        ASSERT_EQ(boxes.boxes().size(), 2u);
        EXPECT_EQ(boxes.boxes()[1].message, "Please open a project first!");
        // Nothing for a near miss or a link that is not the web.
        std::vector<std::vector<wxString>> opened;
        auto previous =
            WrappedHtmlWindow::SetWebLinkOpener([&](const std::vector<wxString>& argv) { opened.push_back(argv); });
        follow("action:create_new_projects");
        follow("ftp://example.com/file");
        EXPECT_EQ(boxes.boxes().size(), 2u);
        follow("https://example.com/a b?q='x'&r=1");
        WrappedHtmlWindow::SetWebLinkOpener(previous);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], (std::vector<wxString>{"xdg-open", "https://example.com/a b?q='x'&r=1"}));
        EXPECT_EQ(frame->GetProject(), nullptr);
    }

    // The script library is shown and its tool checked; a second click keeps it.
    for (int i = 0; i < 2; ++i) {
        follow("action:toggle_script_library");
        EXPECT_TRUE(frame->IsPaneShown("library_pane"));
        EXPECT_TRUE(frame->GetMainToolBar()->GetToolState(3036));
    }

    // No traffic to the real video site: a loopback address nothing serves.
    const wxString previousSite = SetVideoSite("http://127.0.0.1:9");
    follow("action:video_tutorials");
    std::vector<VideoTutorialDialog*> videos;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* v = dynamic_cast<VideoTutorialDialog*>(w); v && !v->IsBeingDeleted())
            videos.push_back(v);
    ASSERT_EQ(videos.size(), 1u);
    EXPECT_EQ(videos[0]->GetTitle(), "Solvanta Video Tutorials");
    videos[0]->Destroy();
    SetVideoSite(previousSite);
    PumpEvents(50);

    // A file opens with the caret on its second line; a missing one does nothing.
    const wxString notes = testsupport::WriteFixture(dir, "notes.rb", "one\ntwo\nthree\n");
    follow("action:open_file:" + dir.wfile("missing.rb"));
    EXPECT_EQ(frame->GetCurrentEditor(), nullptr);
    follow("action:open_file:" + notes);
    ASSERT_NE(frame->GetCurrentEditor(), nullptr);
    EXPECT_EQ(frame->GetCurrentEditor()->GetFilePath(), notes);
    EXPECT_EQ(frame->GetCurrentEditor()->GetCurrentLine(), 1);
    EXPECT_EQ(frame->GetCurrentEditor()->GetCurrentPos(), 4);

    // One line per click, whatever the link.
    const wxString printed = FromUtf8(out.text());
    int arrows = 0;
    for (const wxString& line : wxSplit(printed, '\n'))
        if (line.StartsWith("=> "))
            ++arrows;
    EXPECT_EQ(arrows, clicks);
    EXPECT_TRUE(printed.Contains("=> ftp://example.com/file\n"));
}

TEST(StartPagePane, SamplesOpenAndAnEditedTabIsOfferedFirst)
{
    testsupport::TempDir dir;
    StartPageWindow window;
    MainFrame* frame = window.frame();
    const struct {
        const char* link;
        const char* project;
    } samples[] = {
        {"action:open_sample_project_webapp", "/demo-webapp/demo-webapp.tpr"},
        {"action:open_sample_project_webapp_raw", "/demo-webapp-raw/demo-webapp-raw.tpr"},
        {"action:open_sample_project_winapp", "/demo-winapp/demo-webapp.tpr"},
    };
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.link);
        window.Follow(sample.link);
        ASSERT_NE(frame->GetProject(), nullptr);
        EXPECT_EQ(frame->GetProject()->projectFilePath, window.resources() + sample.project);
    }

    // An edited tab and Cancel: the open project and the text stay.
    const wxString open = frame->GetProject()->projectFilePath;
    const wxString notes = testsupport::WriteFixture(dir, "notes.rb", "one\n");
    ScriptEditor* editor = frame->OpenFileInEditor(notes);
    ASSERT_NE(editor, nullptr);
    editor->AppendText("unsaved\n");
    ASSERT_TRUE(editor->GetModify());
    {
        testsupport::ModalBoxRecorder boxes(wxID_CANCEL);
        window.Follow("action:open_sample_project_webapp");
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].caption, "File modified");
    }
    EXPECT_EQ(frame->GetProject()->projectFilePath, open);
    ASSERT_EQ(frame->GetCurrentEditor(), editor);
    EXPECT_EQ(editor->GetText(), "one\nunsaved\n");

    // Yes saves it, once, and the sample opens.
    {
        testsupport::ModalBoxRecorder boxes(wxID_YES);
        window.Follow("action:open_sample_project_webapp");
        EXPECT_EQ(boxes.boxes().size(), 1u);
    }
    EXPECT_EQ(frame->GetProject()->projectFilePath, window.resources() + "/demo-webapp/demo-webapp.tpr");
    EXPECT_EQ(ReadFileContent(notes), "one\nunsaved\n");
}

TEST(StartPagePane, FailedCopyStillShowsThePage)
{
    // The copy's place is taken by a folder: the write fails, the page shows.
    testsupport::TempDir dir;
    const std::string shipped = std::getenv("SOLVANTA_RESOURCES_DIR");
    const std::string resources = testsupport::MakeResourceMirror(dir.file("app"), shipped);
    ASSERT_FALSE(resources.empty());
    testsupport::MakeDirs(resources + "/start_page/index.html");
    testsupport::EnvVarOverride env("SOLVANTA_RESOURCES_DIR", FromUtf8(resources));
    testsupport::MainWindowFixture window;
    StartPagePanel* page = window.frame()->GetStartPagePanel();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetCopyPath(), "");
    EXPECT_TRUE(page->GetHtmlView()->ToText().Contains("Sample Projects"));
    EXPECT_TRUE(wxFileName::DirExists(FromUtf8(resources + "/start_page/index.html")));
}

TEST(StartPagePane, LinkedResourcesKeepTheCopyInTheUserDataFolder)
{
    // The build tree's resources are a link to the checkout: never written into.
    testsupport::TempDir dir;
    const std::string shipped = std::getenv("SOLVANTA_RESOURCES_DIR");
    const std::string mirror = testsupport::MakeResourceMirror(dir.file("app"), shipped);
    ASSERT_FALSE(mirror.empty());
    testsupport::MakeDirs(dir.file("build/share"));
    ASSERT_EQ(symlink(mirror.c_str(), dir.file("build/share/solvanta").c_str()), 0);
    testsupport::EnvVarOverride env("SOLVANTA_RESOURCES_DIR", dir.wfile("build/share/solvanta"));
    testsupport::MainWindowFixture window;
    StartPagePanel* page = window.frame()->GetStartPagePanel();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetCopyPath(), GetUserDataFolder() + "/start_page/index.html");
    EXPECT_TRUE(wxFileName::FileExists(page->GetCopyPath()));
    EXPECT_FALSE(wxFileName::FileExists(FromUtf8(mirror + "/start_page/index.html")));
    EXPECT_TRUE(page->GetHtmlView()->ToText().Contains("Sample Projects"));
}

TEST(StartPagePane, SampleProjectsListTheirExamplesWithRspecDryRun)
{
    const std::string shipped = std::getenv("SOLVANTA_RESOURCES_DIR");
    const struct {
        const char* folder;
        const char* summary;
    } samples[] = {
        {"demo-webapp", "3 examples, 0 failures"},
        {"demo-webapp-raw", "2 examples, 0 failures"},
        {"demo-winapp", "1 example, 0 failures"},
    };
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.folder);
        // A copy: rspec may leave files behind in the folder it runs in.
        testsupport::TempDir dir;
        Copy(shipped + "/" + sample.folder, dir.file("sample"));
        wxExecuteEnv env;
        env.cwd = dir.wfile("sample");
        const TimedCommandResult run = RunTimedCommand({"rspec", "--dry-run", "spec"}, env, 60000);
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_NE(run.output.find(sample.summary), std::string::npos) << run.output;
    }
}
