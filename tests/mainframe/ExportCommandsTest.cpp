// Tools > Export Project to Python from the real main window: a generated
// RSpec project becomes a Pytest project whose tests compile, are all
// collected and pass in a headless browser; and the ways it refuses.
#include "MainFrame.h"
#include "helpers/files/Folders.h"
#include "helpers/text/Utf8.h"
#include "mainframe/ProjectExport.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "support/EnvVarOverride.h"
#include "support/GuiTestSupport.h"
#include "support/LoopbackHttpServer.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/ResourceMirror.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/stc/stc.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <regex>
#include <vector>

using testsupport::TempDir;

namespace {

// Sends the export and human-readable commands to a real main window and checks the dialogs, the
// folders written and what outside tools make of them. An export that gets its folder shows the
// success box at once while the converter still runs; a converter that fails adds a second box
// later. So a recorder is built before the event is sent and stays alive until ExportEnded has
// returned. The tests share one generated RSpec project, whose page and spec decide the counts and
// sentences they expect.
constexpr int kExportId = 2310;

std::string Quoted(const std::string& path)
{
    // Single quotes keep the shell from reading anything in the path. A quote inside ends the
    // string, adds an escaped quote and starts a new string: it's becomes 'it'\''s'.
    std::string out = "'";
    for (char c : path)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Requires abstract_page.rb from its own folder, so it loads only inside a project that has that
// file in pages.
const char kHomePage[] = R"(require File.join(File.dirname(__FILE__), "abstract_page.rb")

class HomePage < AbstractPage

  def initialize(driver)
    super(driver, "Welcome")
  end

  def heading_text
    driver.find_element(:tag_name, "h1").text
  end
end
)";

// Three examples. The first two are plain enough to be run in the browser after the export; the
// third puts an interpolated name, a loop with an index, a trailing if and a try_for block before
// the converter. Changing the names or their number breaks the counts, the pytest filter and the
// sentence checks below.
const char kSiteSpec[] = R"(load File.expand_path("../test_helper.rb", __dir__)
load File.expand_path("../pages/home_page.rb", __dir__)

describe "Sample site" do
  include TestHelper

  before(:all) do
    @driver = $driver = start_browser
  end

  after(:all) do
    @driver.quit if @driver && !debugging?
  end

  it "shows the welcome heading" do
    home_page = HomePage.new(driver)
    expect(home_page.heading_text).to eq("Welcome")
    expect(driver.title).to include("Sample")
  end

  it "has a body" do
    expect(driver.find_element(:tag_name, "body")).to be_displayed
  end

  context "when waiting" do
    it "waits #{2} times" do
      2.times do |i|
        sleep 0.1 if i > 0
      end
      try_for(3) { expect(driver.title).not_to be_empty }
    end
  end
end
)";

// An RSpec Selenium project in `folder` with a page and a spec of its own.
wxString MakeRSpecProject(const std::string& folder, const std::string& siteUrl)
{
    testsupport::MakeDirs(folder);
    const wxString tpr = wxString::FromUTF8(folder + "/shop.tpr");
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns one.
    EXPECT_TRUE(CreateNewProject("shop", tpr, "Selenium", "RSpec", wxString::FromUTF8(siteUrl), 1, false, false));
    testsupport::WriteBytes(folder + "/pages/home_page.rb", kHomePage);
    testsupport::WriteBytes(folder + "/spec/site_spec.rb", kSiteSpec);
    return tpr;
}

// Gives the first group of the first match as a number: "4 examples, 0 failures" with (\d+)
// examples? gives 4. Without a match it gives -1, so a command that printed no count cannot pass
// for one that counted zero. The group must match digits, or std::stoi throws.
int CountFromOutput(const std::string& text, const std::string& pattern)
{
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? std::stoi(m[1]) : -1;
}

// Pumps events until no export is running; false means the time limit came first. The count is
// also zero before an export starts, so this is of use only after the menu event has been
// processed.
bool ExportEnded()
{
    return testsupport::PumpEventsUntil([] { return CountRunningProjectExports() == 0; }, 120000);
}

} // namespace

// Exports the same project twice, then hands the first result to Python, pytest and a headless
// browser. The machine needs all of these, and rspec for the count of examples.
TEST(ExportCommands, AnRSpecProjectBecomesAPytestProjectThatRuns)
{
    // Declared first so that it outlives the rest: the exported tests open this address in the
    // browser run at the end.
    testsupport::LoopbackHttpServer site(testsupport::SampleSitePage);
    TempDir root;
    // The space and the apostrophe put the quoting to the test, both in the export and in the
    // commands below.
    const std::string folder = root.file("my shop's tests");
    const wxString tpr = MakeRSpecProject(folder, site.url("/"));
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    frame->OpenProject(tpr);
    ASSERT_NE(frame->GetProject(), nullptr);
    ASSERT_TRUE(frame->GetMenuBar()->IsEnabled(kExportId));

    // A second export leaves the first one, and the user's work in it, as
    // it is, and says where it went instead.
    const std::string exported = root.file("export_python_project");
    const std::string userLine = "# my own note, kept\n";
    std::string firstTest;
    // The first pass gets the plain name; the second finds it taken and gets the one ending in -2.
    // Inside the loop folder means the export folder and hides the project folder of the same
    // name, which the rspec command further down uses again.
    for (const std::string& folder : {exported, exported + "-2"}) {
        SCOPED_TRACE(folder);
        testsupport::ModalBoxRecorder boxes;
        wxCommandEvent event(wxEVT_MENU, kExportId);
        frame->GetEventHandler()->ProcessEvent(event);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].caption, "Project Exported Success!");
        EXPECT_EQ(boxes.boxes()[0].message,
                  wxString::FromUTF8("Exported to " + folder + ".\n\nSome test steps might not work such as `try_for{}`."));
        ASSERT_TRUE(ExportEnded());
        // A failure box could still be on its way when the running count reaches zero, so events
        // are pumped before the boxes are counted again.
        testsupport::PumpEvents(50);
        EXPECT_EQ(boxes.boxes().size(), 1u) << "no failure reported";
        ASSERT_TRUE(wxFileName::FileExists(wxString::FromUTF8(folder + "/export_pytest.tpr")));
        struct stat st {};
        ASSERT_EQ(stat(folder.c_str(), &st), 0);
        // The mask leaves the permission bits: 0700 opens the folder to its owner and to nobody
        // else.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // True on the first pass only, so the edit falls between the two exports.
        if (firstTest.empty()) {
            // The user works on in the first export.
            firstTest = testsupport::ReadBytes(exported + "/tests/test_site.py") + userLine;
            testsupport::WriteBytes(exported + "/tests/test_site.py", firstTest);
            testsupport::WriteBytes(exported + "/tests/new_test.py", "# the user's own new_test.py\n");
        }
    }
    EXPECT_EQ(testsupport::ReadBytes(exported + "/tests/test_site.py"), firstTest);
    EXPECT_EQ(testsupport::ReadBytes(exported + "/tests/new_test.py"), "# the user's own new_test.py\n");
    // The second export lacks the user's note. Adding it must give the text of the first file,
    // which shows that both runs converted the spec alike.
    EXPECT_EQ(testsupport::ReadBytes(exported + "-2/tests/test_site.py") + userLine, firstTest);
    EXPECT_FALSE(wxFileName::Exists(wxString::FromUTF8(exported + "-2/tests/new_test.py")));

    int rc = -1;
    // xargs ends with a non-zero status when a py_compile run fails, and as the last command of
    // the pipe it sets the status of the whole line. The zero-separated names survive spaces.
    const std::string compiled = testsupport::RunCommand(
        "cd " + Quoted(exported) + " && find . -name '*.py' -print0 | xargs -0 /usr/bin/python3 -m py_compile 2>&1", &rc);
    EXPECT_EQ(rc, 0) << compiled;
    // Collecting imports the test files without running a test. The cache plugin is off so that
    // pytest leaves no cache folder in the export.
    const std::string collected =
        testsupport::RunCommand("cd " + Quoted(exported) + " && pytest --collect-only -q -p no:cacheprovider 2>&1", &rc);
    const std::string listed = testsupport::RunCommand("cd " + Quoted(folder) + " && rspec --dry-run spec 2>&1", &rc);
    const int examples = CountFromOutput(listed, "(\\d+) examples?");
    // Three examples come from kSiteSpec and one from the generated project itself. The dry run
    // counts them without starting a browser.
    EXPECT_EQ(examples, 4) << listed;
    // Each RSpec example has to arrive as one pytest test; a lost or doubled one changes this
    // count.
    EXPECT_EQ(CountFromOutput(collected, "(\\d+) tests? collected"), examples) << collected;

    // The converted page class and its test pass in the browser.
    const std::string ran = testsupport::RunCommand(
        "cd " + Quoted(exported) + " && BROWSER_HEADLESS=true pytest -q -p no:cacheprovider tests/test_site.py -k "
        "'shows_the_welcome_heading or has_a_body' 2>&1", &rc);
    EXPECT_EQ(rc, 0) << ran;
    // The filter names two examples with underscores for spaces. Status 0 alone would also fit a
    // run that matched just one of them, so the count is checked too.
    EXPECT_NE(ran.find("2 passed"), std::string::npos) << ran;
}

// The blocks share one window and one root folder and depend on their order: the files that one
// leaves decide which folder name a later export takes.
TEST(ExportCommands, RefusalsAndFailuresSayWhatHappened)
{
    TempDir root;
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();

    // A Pytest project: the item is disabled and the command does nothing.
    const wxString pytestProject = root.wfile("py/py.tpr");
    testsupport::MakeDirs(root.file("py"));
    ASSERT_TRUE(CreateNewProject("py", pytestProject, "Selenium", "Pytest", "http://127.0.0.1:9/", 1, false, false));
    frame->OpenProject(pytestProject);
    EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(kExportId));
    {
        testsupport::ModalBoxRecorder boxes;
        // Sent straight to the frame, past the disabled menu item, so the handler itself has to
        // refuse.
        wxCommandEvent event(wxEVT_MENU, kExportId);
        frame->GetEventHandler()->ProcessEvent(event);
        EXPECT_TRUE(boxes.boxes().empty());
        EXPECT_FALSE(wxFileName::Exists(root.wfile("export_python_project")));
    }

    // The item follows the project that is open.
    const wxString rspec = MakeRSpecProject(root.file("shop"), "http://127.0.0.1:9/");
    frame->OpenProject(rspec);
    EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(kExportId));

    // A plain file where the export folder goes, and a link of the next
    // name: both stay, the export takes the first free name.
    testsupport::WriteBytes(root.file("export_python_project"), "not a folder");
    testsupport::MakeDirs(root.file("elsewhere"));
    // The link leads to a real folder, so an export that followed it would leave its files in
    // elsewhere. That folder is checked to be empty below.
    ASSERT_EQ(symlink(root.file("elsewhere").c_str(), root.file("export_python_project-2").c_str()), 0);
    {
        testsupport::ModalBoxRecorder boxes;
        wxCommandEvent event(wxEVT_MENU, kExportId);
        frame->GetEventHandler()->ProcessEvent(event);
        ASSERT_TRUE(ExportEnded());
        ASSERT_GE(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].caption, "Project Exported Success!");
        // The full stop belongs to the check: without it a name such as export_python_project-30
        // would match as well.
        EXPECT_TRUE(boxes.boxes()[0].message.StartsWith("Exported to " + root.wfile("export_python_project-3") + "."))
            << boxes.boxes()[0].message;
        EXPECT_EQ(testsupport::ReadBytes(root.file("export_python_project")), "not a folder");
        // Opening it shows that the folder is still there; a folder that had gone would hold no
        // files either.
        EXPECT_TRUE(wxDir(root.wfile("elsewhere")).IsOpened());
        EXPECT_FALSE(wxDir(root.wfile("elsewhere")).HasFiles());
        EXPECT_FALSE(wxDir(root.wfile("elsewhere")).HasSubDirs());
        EXPECT_TRUE(wxFileName::FileExists(root.wfile("export_python_project-3/export_pytest.tpr")));
    }
    wxRemoveFile(root.wfile("export_python_project"));

    // A converter that fails is reported with its status and its words.
    TempDir mirrorRoot;
    const std::string mirror = testsupport::MakeResourceMirror(mirrorRoot.path(), GetResourcesFolder().ToStdString());
    ASSERT_FALSE(mirror.empty());
    const std::string converter = mirror + "/runtime/rspec_to_pytest_project.rb";
    // Removed before writing: should the mirror hold a link here, writing through it would change
    // the real converter.
    unlink(converter.c_str());
    // Ruby's warn writes to standard error and exit sets the status. Both the words and the 3 must
    // come back in the error box.
    testsupport::WriteBytes(converter, "warn 'cannot read the spec folder'\nexit 3\n");
    {
        // The override ends with this block, so the export has to end inside it as well.
        testsupport::EnvVarOverride resources("SOLVANTA_RESOURCES_DIR", wxString::FromUTF8(mirror));
        testsupport::ModalBoxRecorder boxes;
        wxCommandEvent event(wxEVT_MENU, kExportId);
        frame->GetEventHandler()->ProcessEvent(event);
        ASSERT_TRUE(ExportEnded());
        // The running count can drop to zero before the error box is raised, so the second box
        // gets a wait of its own.
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return boxes.boxes().size() == 2; }, 10000));
        EXPECT_EQ(boxes.boxes()[0].caption, "Project Exported Success!");
        EXPECT_EQ(boxes.boxes()[1].caption, "Export Error");
        EXPECT_TRUE(boxes.boxes()[1].message.Contains("status 3")) << boxes.boxes()[1].message;
        EXPECT_TRUE(boxes.boxes()[1].message.Contains("cannot read the spec folder")) << boxes.boxes()[1].message;
    }

    frame->CloseProject();
    EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(kExportId));
}

TEST(ExportCommands, AnExportWithNoFreeFolderNameSaysWhyAndWritesNothing)
{
    TempDir root;
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    frame->OpenProject(MakeRSpecProject(root.file("shop"), "http://127.0.0.1:9/"));
    // Every name the export would take is a file of the user's.
    std::vector<std::string> taken{root.file("export_python_project")};
    // The plain name stands for number 1, so the numbers start at 2. That makes 1 + 999 = 1000
    // taken names, and the check for -1001 at the end shows that the search goes no further.
    for (int n = 2; n <= 1000; ++n)
        taken.push_back(root.file("export_python_project-" + std::to_string(n)));
    for (const std::string& path : taken)
        testsupport::WriteBytes(path, "mine");

    testsupport::ModalBoxRecorder boxes;
    wxCommandEvent event(wxEVT_MENU, kExportId);
    frame->GetEventHandler()->ProcessEvent(event);
    ASSERT_TRUE(ExportEnded());
    // With no folder to write to, no success box comes first: the error is the only one.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Export Error");
    EXPECT_TRUE(boxes.boxes()[0].message.StartsWith("Export Error")) << boxes.boxes()[0].message;
    // Compared with strerror's own text for EEXIST, so the check does not depend on the language
    // of the system's messages.
    EXPECT_TRUE(boxes.boxes()[0].message.Contains(wxString::FromUTF8(std::strerror(EEXIST))))
        << boxes.boxes()[0].message;
    for (const std::string& path : taken)
        EXPECT_EQ(testsupport::ReadBytes(path), "mine");
    EXPECT_FALSE(wxFileName::Exists(root.wfile("export_python_project-1001")));
    frame->CloseProject();
}

namespace {

// Records each modal dialog's title, size and the text of its styled-text
// view, and closes it.
class CodeViewRecorder : public wxModalDialogHook {
public:
    // Holds copies, so a test can read them after the dialog and its view are gone.
    struct Seen {
        wxString title;
        wxSize size;
        wxString text;
    };
    // Registration lasts as long as the object: build it before the command is sent and keep it in
    // a block of its own, so that each recorder sees just the dialogs of its own step.
    CodeViewRecorder() { Register(); }
    ~CodeViewRecorder() override { Unregister(); }
    std::vector<Seen> seen;

protected:
    // wxWidgets calls this before a modal dialog is shown. Any result but wxID_NONE becomes the
    // result of ShowModal and the dialog never appears, so title, size and text must be complete
    // by then.
    int Enter(wxDialog* dialog) override
    {
        Seen s{dialog->GetTitle(), dialog->GetSize(), wxString()};
        // Looks at direct children only. A dialog without a styled-text view is still recorded,
        // with empty text.
        for (wxWindow* child : dialog->GetChildren())
            if (auto* view = dynamic_cast<wxStyledTextCtrl*>(child))
                s.text = view->GetText();
        seen.push_back(s);
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

} // namespace

TEST(ExportCommands, HumanReadableFormatShowsTheSpecAsSentences)
{
    TempDir root;
    const wxString tpr = MakeRSpecProject(root.file("shop"), "http://127.0.0.1:9/");
    // A long spec comes out whole.
    std::string big = "describe \"Many\" do\n";
    // Three lines for each example, 9000 in all, enough to show whether long output is cut.
    for (int i = 0; i < 3000; ++i)
        big += "  it \"example " + std::to_string(i) + "\" do\n    expect(1).to eq(1)\n  end\n";
    big += "end\n";
    testsupport::WriteBytes(root.file("shop/spec/many_spec.rb"), big);
    testsupport::WriteBytes(root.file("shop/pages/notes.txt"), "plain\n");

    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    wxMenuBar* bar = frame->GetMenuBar();
    // The converter answers on a worker: the view opens when it does.
    auto send = [&](const CodeViewRecorder& views) {
        wxCommandEvent event(wxEVT_MENU, 2311);
        frame->GetEventHandler()->ProcessEvent(event);
        // The result of the wait is not looked at here; each caller asserts the number of views,
        // and that catches a wait that ran out.
        testsupport::PumpEventsUntil([&] { return !views.seen.empty(); }, 30000);
    };
    {
        CodeViewRecorder views;
        // Sent by hand, since the helper above would wait its full time for a view that must not
        // come.
        wxCommandEvent event(wxEVT_MENU, 2311);
        frame->GetEventHandler()->ProcessEvent(event); // no editor: nothing
        testsupport::PumpEvents(200);
        EXPECT_TRUE(views.seen.empty());
    }
    frame->OpenProject(tpr);
    frame->OpenFileInEditor(root.wfile("shop/pages/notes.txt"));
    // The item follows the current tab: off for a text file, on for the spec opened next.
    EXPECT_FALSE(bar->IsEnabled(2311));
    frame->OpenFileInEditor(root.wfile("shop/spec/site_spec.rb"));
    EXPECT_TRUE(bar->IsEnabled(2311));
    {
        CodeViewRecorder views;
        send(views);
        ASSERT_EQ(views.seen.size(), 1u);
        EXPECT_EQ(views.seen[0].title, "Human Readable Format");
        EXPECT_EQ(views.seen[0].size, wxSize(720, 576));
        const wxString text = views.seen[0].text;
        const size_t heading = text.find("shows the welcome heading");
        const size_t body = text.find("has a body");
        const size_t waits = text.find("waits");
        EXPECT_NE(text.find("Sample site"), wxString::npos) << text;
        // The sentences must keep the order of the examples in kSiteSpec.
        EXPECT_LT(heading, body) << text;
        EXPECT_LT(body, waits) << text;
        // Made from the spec's expect(driver.title).to include("Sample"): an expectation becomes a
        // sentence too, not just the name of the example.
        EXPECT_NE(text.find("Expect the page title to include \"Sample\""), wxString::npos) << text;
    }
    frame->OpenFileInEditor(root.wfile("shop/spec/many_spec.rb"));
    {
        CodeViewRecorder views;
        send(views);
        ASSERT_EQ(views.seen.size(), 1u);
        // The first and the last example together show that neither end was cut.
        EXPECT_NE(views.seen[0].text.find("  example 0\n"), wxString::npos);
        EXPECT_NE(views.seen[0].text.find("  example 2999\n"), wxString::npos);
        // One line end for the heading, two for each of the 3000 examples and one more make 6002,
        // so nothing in the middle is missing either.
        EXPECT_EQ(views.seen[0].text.Freq('\n'), 1 + 3000 * 2 + 1u);
    }
    // The converter's error wins: here Ruby cannot read the file.
    wxRemoveFile(root.wfile("shop/spec/many_spec.rb"));
    {
        // The tab stays open after its file is gone, so the command still has an editor to work on
        // and the error comes from the converter.
        CodeViewRecorder views;
        send(views);
        ASSERT_EQ(views.seen.size(), 1u);
        EXPECT_TRUE(views.seen[0].text.Contains("No such file or directory")) << views.seen[0].text;
    }
}
