// Opening, loading and closing projects in a real main window: the model
// cache at once or on the worker, the Reopen Project submenu, what closing
// writes, and the bundles a project preloads.
#include "MainFrame.h"

#include "Constants.h"
#include "helpers/app/AppInfo.h"
#include "helpers/text/Utf8.h"
#include "language/Bundle.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "models/Workspace.h"
#include "settings/AppConfig.h"
#include "support/FileFixtures.h"
#include "support/EnvVarOverride.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/StderrCapture.h"
#include "views/editor/ScriptEditor.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/eventfilter.h>
#include <wx/menu.h>

using testsupport::MainWindowFixture;
using testsupport::PumpEventsUntil;
using testsupport::StdoutCapture;
using testsupport::TempDir;
using testsupport::WriteFixture;

namespace {

// A project file and exactly `files` scanned files (the project's own files
// count), each a small RSpec test.
wxString MakeProject(const TempDir& dir, const std::string& syntax, size_t files, int linesPerTest = 3)
{
    // Only the path is formed here. The shop folder is made on the next line, before
    // CreateNewProject is asked to put the project file into it.
    const wxString tpr = dir.wfile("shop/shop.tpr");
    testsupport::MakeDirs(dir.file("shop"));
    wxString error;
    EXPECT_TRUE(CreateNewProject("Shop", tpr, "Selenium", FromUtf8(syntax), "http://localhost", 0, false, false, &error))
        << ToUtf8(error);
    // A throwaway Project scans what CreateNewProject left on disk, so the number of files it
    // makes is measured and not assumed. The loop below then adds only the difference.
    Project probe(tpr);
    probe.AnalyseProjectFiles();
    // One body serves every added file. Despite its name, linesPerTest counts the `it` blocks,
    // each three lines long: 3 gives a file of 11 lines with the describe and its end, 60 gives
    // 182.
    std::string body = "describe 'shop' do\n";
    for (int i = 0; i < linesPerTest; ++i)
        body += "  it 'works " + std::to_string(i) + "' do\n    expect(1).to eq(1)\n  end\n";
    body += "end\n";
    // Numbering starts at the scanned count, not at 0: with one file there already and `files` at
    // 5, t1 to t4 are written. Tests that name t1_spec.rb rely on the new project having at most
    // one scanned file. If it already has `files` or more, nothing is added.
    for (size_t i = probe.scannedFiles.size(); i < files; ++i)
        WriteFixture(dir, "shop/spec/t" + std::to_string(i) + "_spec.rb", body);
    return tpr;
}

// What a complete cache of the project holds.
std::pair<size_t, size_t> ReferenceCache(const wxString& tpr)
{
    // This Project is separate from the one the window loads, and both steps run to their end in
    // the call. Equal counts later show that the window's cache is whole, without a fixed number
    // in the test.
    Project reference(tpr);
    reference.AnalyseProjectFiles();
    reference.CacheProjectFiles();
    return {reference.projectFiles.size(), reference.testCases.size()};
}

// The status text at the moment each caching notice reaches the window.
class CachingNotices : public wxEventFilter {
public:
    // wxWidgets keeps the bare pointer and offers the filter every event, so the destructor has to
    // take it out again. Tests declare this object after the window, so it goes first, while
    // m_frame still exists.
    explicit CachingNotices(wxFrame* frame) : m_frame(frame) { wxEvtHandler::AddFilter(this); }
    ~CachingNotices() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == EVT_CACHE_PROJECT_FILES_STARTED)
            ++started;
        if (event.GetEventType() == EVT_CACHE_PROJECT_FILES_FINISHED) {
            ++finished;
            // Filters run ahead of the event's handlers, so this is the text as it stood before
            // the window reacted to the notice.
            statusAtFinish = m_frame->GetStatusBar()->GetStatusText(0);
        }
        // Event_Skip lets the event go on to its usual handlers; any other result would keep the
        // window from seeing its own notices.
        return Event_Skip;
    }
    int started = 0;
    int finished = 0;
    wxString statusAtFinish;

private:
    wxFrame* m_frame;
};

} // namespace

// The upper edge of caching in the call: 99 files stay on the GUI thread, while the next test's
// 100 go to the worker.
TEST(ProjectLifecycle, NinetyNineFilesAreCachedAtOnceOnTheGuiThread)
{
    TempDir dir;
    const wxString tpr = MakeProject(dir, "RSpec", 99);
    const auto [models, tests] = ReferenceCache(tpr);
    MainWindowFixture window;
    StdoutCapture out;
    auto* project = new Project(tpr);
    window.frame()->LoadProject(project);

    EXPECT_EQ(window.frame()->GetProject(), project);
    EXPECT_EQ(project->scannedFiles.size(), 99u);
    EXPECT_EQ(window.frame()->GetCachingThread(), nullptr);
    // Complete before LoadProject returns.
    EXPECT_GT(models, 90u);
    // The lower bound on `models` keeps these equalities from passing on two empty caches. No
    // event is pumped before them, so work left for the event loop would show up as a difference.
    EXPECT_EQ(project->projectFiles.size(), models);
    EXPECT_EQ(project->testCases.size(), tests);
    EXPECT_NE(out.text().find("Project files  Cached :" + std::to_string(models) + "\n"), std::string::npos);
    EXPECT_NE(out.text().find("Project class :" + std::to_string(project->pageClasses.size()) + "\n"),
              std::string::npos);
    EXPECT_EQ(window.frame()->GetTitle(), "Shop - " + GetAppName() + " " + SOLVANTA_VERSION);
}

TEST(ProjectLifecycle, HundredFilesAreCachedOnTheWorkerAndInstalledWhole)
{
    TempDir dir;
    const wxString tpr = MakeProject(dir, "RSpec", 100);
    const auto [models, tests] = ReferenceCache(tpr);
    MainWindowFixture window;
    StdoutCapture out;
    // Registered before LoadProject, so that a started notice sent during that call is counted
    // too.
    CachingNotices notices(window.frame());
    auto* project = new Project(tpr);
    window.frame()->LoadProject(project);

    // At this size the scan is already complete when LoadProject returns; only the caching is left
    // to the worker.
    EXPECT_EQ(project->scannedFiles.size(), 100u);
    // Nothing is installed until the GUI thread handles the finished notice.
    EXPECT_TRUE(project->projectFiles.empty());
    // The count rises in the filter, before the window has handled the notice. The wait therefore
    // also asks for the thread to be gone, so that the models are counted after the handover and
    // not in the middle of it.
    ASSERT_TRUE(PumpEventsUntil([&] { return notices.finished == 1 && !window.frame()->GetCachingThread(); }));
    EXPECT_EQ(notices.started, 1);
    EXPECT_EQ(notices.statusAtFinish, "Caching project files ...");
    EXPECT_EQ(window.frame()->GetStatusBar()->GetStatusText(0), "Ready");
    EXPECT_EQ(project->projectFiles.size(), models);
    EXPECT_EQ(project->testCases.size(), tests);
}

TEST(ProjectLifecycle, ClosingWhileCachingReturnsAfterTheWorkerEnded)
{
    TempDir dir;
    // Enough work that the worker is still busy when closing starts.
    const wxString tpr = MakeProject(dir, "RSpec", 1500, 60);
    MainWindowFixture window;
    StdoutCapture out;
    CachingNotices notices(window.frame());
    window.frame()->LoadProject(new Project(tpr));
    // A project this large is scanned on a worker first; caching follows.
    ASSERT_TRUE(PumpEventsUntil([&] { return window.frame()->GetCachingThread() != nullptr; }));

    // No events are pumped between this call and the checks, so CloseProject itself has to see the
    // worker out. The finished notice is handled only afterwards, with the project already gone.
    window.frame()->CloseProject();
    EXPECT_EQ(window.frame()->GetCachingThread(), nullptr);
    EXPECT_EQ(window.frame()->GetProject(), nullptr);
    // The late notice finds no project to fill and still ends with "Ready".
    ASSERT_TRUE(PumpEventsUntil([&] { return notices.finished == 1; }));
    EXPECT_EQ(window.frame()->GetStatusBar()->GetStatusText(0), "Ready");
}

TEST(ProjectLifecycle, ReopenSubmenuLeavesOutTheOpenProjectAndKeepsTheIds)
{
    TempDir dir;
    const wxString tpr = MakeProject(dir, "RSpec", 1);
    MainWindowFixture window;
    StdoutCapture out;
    window.frame()->OpenProject(tpr);
    // A reference to the window's own configuration: the list is changed in memory only, and the
    // menu follows when UpdateRecentProjectsMenu rebuilds it.
    AppConfig& config = *window.frame()->GetConfig();
    config.recentProjects.clear();
    // Apart from the open project at index 3, none of these files exist, so the test also shows
    // that the menu lists entries without looking for them on disk.
    for (int k = 0; k < 10; ++k)
        config.recentProjects.push_back(k == 3 ? ToUtf8(tpr) : dir.file("p" + std::to_string(k) + "/p.tpr"));
    window.frame()->UpdateRecentProjectsMenu();

    wxMenu* menu = window.frame()->GetRecentProjectsMenu();
    ASSERT_EQ(menu->GetMenuItemCount(), 11u); // nine projects, a separator, Clear Menu
    size_t position = 0;
    for (int k = 0; k < 10; ++k) {
        if (k == 3)
            continue;
        const wxMenuItem* item = menu->FindItemByPosition(position++);
        // The id follows the index in recentProjects, not the place in the menu. With index 3 left
        // out, p4 stands at position 3 but keeps id 2016, so choosing it still leads to the right
        // entry.
        EXPECT_EQ(item->GetId(), 2012 + k);
        EXPECT_EQ(item->GetItemLabelText(), "p" + std::to_string(k) + "/p.tpr");
    }
    EXPECT_TRUE(menu->FindItemByPosition(9)->IsSeparator());
    EXPECT_EQ(menu->FindItemByPosition(10)->GetId(), 2011);
    EXPECT_EQ(menu->FindItemByPosition(10)->GetItemLabelText(), "Clear Menu");
}

TEST(ProjectLifecycle, ReopenEntriesSwitchProjectsAndSkipMissingOnes)
{
    TempDir first;
    TempDir second;
    const wxString a = MakeProject(first, "RSpec", 1);
    const wxString b = MakeProject(second, "Pytest", 1);
    MainWindowFixture window;
    StdoutCapture out;
    MainFrame* frame = window.frame();
    frame->OpenProject(a);
    // The entries are read from the file again when one is chosen.
    AppConfig saved;
    // Loaded first and then saved with a new list, through an object separate from the window's
    // configuration, so the window can learn of these entries only from the file.
    saved.Load();
    // By index these become ids 2012 to 2015, which makes the second project 2014. Id 2030 would
    // be index 18, far past the end of the list.
    saved.recentProjects = {ToUtf8(a), first.file("gone/gone.tpr"), ToUtf8(b), first.file("shop/notes.txt")};
    ASSERT_TRUE(saved.Save());

    for (int id : {2013, 2015, 2030}) { // a missing file, not a project file, no entry
        wxCommandEvent missing(wxEVT_MENU, id);
        frame->ProcessWindowEvent(missing);
        // Checked on each round: a refused entry must leave the first project open, not close it
        // before finding out that the new one cannot be opened.
        ASSERT_NE(frame->GetProject(), nullptr);
        EXPECT_EQ(frame->GetProject()->projectFilePath, a) << id;
    }
    wxCommandEvent choose(wxEVT_MENU, 2014);
    frame->ProcessWindowEvent(choose);
    ASSERT_NE(frame->GetProject(), nullptr);
    EXPECT_EQ(frame->GetProject()->projectFilePath, b);
    // Closing the first put it at the front.
    EXPECT_EQ(FromUtf8(frame->GetConfig()->recentProjects.at(0)), a);
}

TEST(ProjectLifecycle, ClosingWritesTheTabsInOrderAndPutsTheProjectFirst)
{
    TempDir dir;
    const wxString tpr = MakeProject(dir, "RSpec", 5);
    MainWindowFixture window;
    StdoutCapture out;
    MainFrame* frame = window.frame();
    // Another project is listed beforehand, so that the closed one has something to be put in
    // front of.
    frame->GetConfig()->recentProjects = {dir.file("other/other.tpr")};
    frame->OpenProject(tpr);
    // Taken while the project is open, since GetProject returns null after the close.
    const wxString workspacePath = frame->GetProject()->GetWorkspace()->GetPath();
    wxArrayString paths;
    // Deliberately not in name order, so a list sorted on the way to the workspace file would fail
    // the comparison.
    for (const char* name : {"shop/spec/t3_spec.rb", "shop/spec/t1_spec.rb", "shop/spec/t4_spec.rb"}) {
        paths.Add(dir.wfile(name));
        auto* editor = new ScriptEditor(frame->GetEditorNotebook());
        ASSERT_TRUE(editor->LoadFile(paths.Last()));
        // The page is labelled with the relative name while the check expects full paths, so what
        // is written has to come from the editors and not from the tab labels.
        frame->GetEditorNotebook()->AddPage(editor, name);
    }

    frame->CloseProject();
    EXPECT_EQ(frame->GetProject(), nullptr);
    EXPECT_EQ(frame->GetEditorNotebook()->GetPageCount(), 0u);
    EXPECT_EQ(frame->GetTitle(), GetAppName() + " " + SOLVANTA_VERSION);
    // A new Workspace, and below it a new AppConfig, read back what closing wrote to disk; the
    // window's own objects would show only what is in memory.
    Workspace written(workspacePath);
    EXPECT_EQ(written.openedFiles, paths);
    AppConfig config;
    config.Load();
    ASSERT_EQ(config.recentProjects.size(), 2u);
    EXPECT_EQ(FromUtf8(config.recentProjects[0]), tpr);
    EXPECT_NE(frame->GetRecentProjectsMenu()->FindItem(2012), nullptr); // the closed project is listed again
}

TEST(ProjectLifecycle, ClosingWithoutAProjectWritesNoConfiguration)
{
    MainWindowFixture window;
    const std::string before = testsupport::ReadBytes(ToUtf8(GetConfigFilePath()));
    // The list in memory now differs from the file, so a save during CloseProject would change the
    // bytes compared below.
    window.frame()->GetConfig()->recentProjects = {"/somewhere/else.tpr"};
    window.frame()->CloseProject();
    EXPECT_EQ(testsupport::ReadBytes(ToUtf8(GetConfigFilePath())), before);
    EXPECT_FALSE(window.frame()->IsPaneShown("project_pane"));
}

TEST(ProjectLifecycle, BundlesArePreloadedBySyntaxFramework)
{
    struct Case {
        std::string syntax;
        std::vector<wxString> bundles;
        std::vector<wxString> notLoaded;
    };
    const Case cases[] = {
        {"Mocha", {"Diff", "JavaScript"}, {"Ruby", "Python"}},
        {"Cucumber", {"Diff", "Cucumber", "Ruby"}, {"Python", "JavaScript"}},
        {"Pytest", {"Diff", "Python"}, {"Ruby"}},
        {"RSpec", {"Diff", "RSpec", "Ruby"}, {"Python"}},
        {"Playwright", {"Diff", "RSpec", "Ruby"}, {"JavaScript"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const wxString tpr = MakeProject(dir, "RSpec", 1);
        MainWindowFixture window;
        StdoutCapture out;
        // The registry is shared by the whole process, so bundles from an earlier row would still
        // count as loaded. It is cleared after the window is up, which leaves only what
        // LoadProject brings in.
        BundleRegistry::Clear();
        auto* project = new Project(tpr);
        project->syntaxFramework = FromUtf8(c.syntax); // whatever the project file holds
        window.frame()->LoadProject(project);
        for (const wxString& name : c.bundles)
            EXPECT_TRUE(BundleRegistry::Contains(name)) << c.syntax << " " << name;
        for (const wxString& name : c.notLoaded)
            EXPECT_FALSE(BundleRegistry::Contains(name)) << c.syntax << " " << name;
    }
}

TEST(ProjectLifecycle, NewFileWithoutAProjectAsksToOpenOneFirst)
{
    MainWindowFixture window;
    // In place before the commands are sent, so that the message boxes are recorded and answered
    // instead of waiting for a user.
    testsupport::ModalBoxRecorder boxes;
    for (int id : {2000, 3001}) {
        wxCommandEvent command(wxEVT_MENU, id);
        window.frame()->ProcessWindowEvent(command);
    }
    // One box per command. The size is asserted first because the loop below would pass on an
    // empty list.
    ASSERT_EQ(boxes.boxes().size(), 2u);
    for (const auto& box : boxes.boxes()) {
        EXPECT_EQ(box.message, "Please open a project first!");
        EXPECT_EQ(box.caption, "Information");
    }
}

TEST(ProjectLifecycle, SessionFilesReopenTheFirstThreeInsideTheProjectFolder)
{
    struct Case {
        std::vector<std::string> listed; // relative to the temporary folder
        std::vector<std::string> opened;
    };
    // The limit counts places in the list, not files opened. In the first row the outside file is
    // fourth and is never reached; in the second it takes place two, so t3 in place four stays
    // closed and only two files open.
    const Case cases[] = {
        {{"shop/spec/t1_spec.rb", "shop/spec/t2_spec.rb", "shop/spec/t3_spec.rb", "shop2/x_spec.rb",
          "shop/spec/t4_spec.rb"},
         {"shop/spec/t1_spec.rb", "shop/spec/t2_spec.rb", "shop/spec/t3_spec.rb"}},
        // A file outside the folder (one whose folder only starts the same
        // among them) is skipped and still uses up its place.
        {{"shop/spec/t1_spec.rb", "shop2/x_spec.rb", "shop/spec/t2_spec.rb", "shop/spec/t3_spec.rb",
          "shop/spec/t4_spec.rb"},
         {"shop/spec/t1_spec.rb", "shop/spec/t2_spec.rb"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const wxString tpr = MakeProject(dir, "RSpec", 8);
        WriteFixture(dir, "shop2/x_spec.rb", "describe 'x' do\nend\n");
        {
            // The block ends this Project before the window opens the same file, so the session
            // reaches the window through the saved workspace alone.
            Project project(tpr);
            wxArrayString listed;
            for (const std::string& name : c.listed)
                listed.Add(dir.wfile(name));
            project.GetWorkspace()->SetOpenedFiles(listed);
            ASSERT_TRUE(project.GetWorkspace()->Save());
        }
        MainWindowFixture window;
        StdoutCapture out;
        window.frame()->OpenProject(tpr);
        std::vector<std::string> opened;
        // Cuts off the temporary folder and the slash after it, leaving paths in the form the rows
        // use.
        for (ScriptEditor* editor : window.frame()->GetEditors())
            opened.push_back(ToUtf8(editor->GetFilePath()).substr(dir.path().size() + 1));
        EXPECT_EQ(opened, c.opened);
    }
}

TEST(ProjectLifecycle, ReopeningTheLastSessionsProjectPutsTheCaretBack)
{
    TempDir dir;
    const wxString tpr = MakeProject(dir, "RSpec", 4);
    TempDir other;
    const wxString otherTpr = MakeProject(other, "RSpec", 4);
    // Both projects get the same two session files, so each has an editor to show on opening, and
    // a caret position carried over to the wrong project would be noticed.
    for (const wxString& project : {tpr, otherTpr}) {
        Project p(project);
        wxArrayString files;
        files.Add(project.BeforeLast('/') + "/spec/t1_spec.rb");
        files.Add(project.BeforeLast('/') + "/spec/t2_spec.rb");
        p.GetWorkspace()->SetOpenedFiles(files);
        ASSERT_TRUE(p.GetWorkspace()->Save());
    }
    TempDir home;
    // Set before the first MainFrame exists. All the windows of this test share this configuration
    // folder, which is how the session passes from one to the next.
    testsupport::EnvVarOverride xdg("XDG_CONFIG_HOME", home.wpath());
    StdoutCapture out;
    // The session as closing the window leaves it: t1 selected, caret at 17.
    auto* frame = new MainFrame(GetAppName());
    frame->Show();
    frame->OpenProject(tpr);
    ASSERT_TRUE(frame->SelectEditorByFilePath(dir.wfile("shop/spec/t1_spec.rb")));
    frame->GetCurrentEditor()->GotoPos(17);
    frame->Close(true);
    // Close only schedules the window's deletion; the pump lets it happen before the saved session
    // is read. `frame` must not be used after this.
    testsupport::PumpEvents(50);
    AppConfig saved;
    saved.Load();
    EXPECT_EQ(saved.lastProject, tpr);
    EXPECT_EQ(saved.lastFile, dir.wfile("shop/spec/t1_spec.rb"));
    EXPECT_EQ(saved.caretPosition, 17);

    // The other project comes first, while the saved session still names tpr.
    for (const wxString& project : {otherTpr, tpr}) {
        auto* again = new MainFrame(GetAppName());
        again->Show();
        again->OpenProject(project);
        ScriptEditor* current = again->GetCurrentEditor();
        // An EXPECT with a guard, not an ASSERT: returning here would skip Destroy and leave the
        // window behind.
        EXPECT_NE(current, nullptr);
        if (current && project == tpr) {
            EXPECT_EQ(current->GetFilePath(), dir.wfile("shop/spec/t1_spec.rb"));
            EXPECT_EQ(current->GetCurrentPos(), 17);
        } else if (current) {
            EXPECT_EQ(current->GetCurrentPos(), 0); // another project: no caret from the session
        }
        // Destroy sends no close event, unlike Close, so the handling that stores the session does
        // not run and the second round still finds tpr with its caret at 17.
        again->Destroy();
        testsupport::PumpEvents(20);
    }
}

TEST(ProjectLifecycle, CloseProjectCommandOffersUnsavedEditsAndCancelKeepsTheProject)
{
    TempDir dir;
    const wxString tpr = MakeProject(dir, "RSpec", 3);
    MainWindowFixture window;
    StdoutCapture out;
    MainFrame* frame = window.frame();
    frame->OpenProject(tpr);
    ScriptEditor* editor = frame->OpenFileInEditor(dir.wfile("shop/spec/t1_spec.rb"));
    ASSERT_NE(editor, nullptr);
    // Changes the buffer only. The file on disk keeps its old text until the save at the end.
    editor->AppendText("# unsaved\n");
    {
        // Each recorder lives in its own block, so the Cancel answer is gone before the second
        // attempt installs Yes.
        testsupport::ModalBoxRecorder boxes(wxID_CANCEL);
        wxCommandEvent close(wxEVT_MENU, 2031);
        frame->ProcessWindowEvent(close);
        EXPECT_EQ(boxes.boxes().size(), 1u);
        ASSERT_NE(frame->GetProject(), nullptr);
        EXPECT_EQ(frame->GetEditors().size(), 1u);
    }
    {
        testsupport::ModalBoxRecorder boxes(wxID_YES);
        wxCommandEvent close(wxEVT_MENU, 2031);
        frame->ProcessWindowEvent(close);
        // Being asked again shows that the cancelled attempt left the edit marked as unsaved.
        EXPECT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(frame->GetProject(), nullptr);
    }
    // Yes has to save before closing: the appended line is looked for in the file, as the editor
    // is gone by now.
    EXPECT_NE(testsupport::ReadBytes(dir.file("shop/spec/t1_spec.rb")).find("# unsaved"), std::string::npos);
}
