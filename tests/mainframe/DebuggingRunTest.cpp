// Run Selected Scripts Against Current Browser in the real window: Alt+F11
// wraps the selected steps into the project's debugging test beside the
// test file and runs it through the real runner, attached to a headless
// Chromium that is already open; the steps change that browser's page.
// Stub runners show what an Appium project runs and what a failure stops.
#include "MainFrame.h"
#include "SolvantaApp.h"
#include "executors/TestExecution.h"
#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "settings/AppConfig.h"
#include "support/EnvVarOverride.h"
#include "support/GuiTestSupport.h"
#include "support/LoopbackHttpServer.h"
#include "support/ModalBoxRecorder.h"
#include "support/ResourceMirror.h"
#include "support/TestSupport.h"
#include "views/panes/RunPanel.h"
#include "views/editor/ScriptEditor.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <wx/cmdline.h>
#include <wx/filename.h>
#include <wx/notebook.h>
#include <wx/uiaction.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

using testsupport::MakeDirs;
using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;
using testsupport::ReadBytes;
using testsupport::RemoveTree;
using testsupport::RunCommand;
using testsupport::SourceDir;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

SolvantaApp& App()
{
    return *static_cast<SolvantaApp*>(wxApp::GetInstance());
}

std::string Quote(const std::string& text)
{
    return ToUtf8(QuoteShellArgument(FromUtf8(text)));
}

// Returns -1 when the database can't be opened or the query fails, so a test that expects 0 rows
// also proves that the table could be read. The read-only open creates no database of its own.
// Closing and finalizing are harmless on the failure paths, as SQLite accepts null handles there.
int CountExecutionRows()
{
    sqlite3* db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(ToUtf8(GetDatabaseFilePath()).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM TEST_EXECUTIONS", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

// A page with a field the steps type into.
testsupport::HttpReply FormPage(const std::string& path)
{
    testsupport::HttpReply reply;
    reply.headers.push_back({"Content-Type", "text/html; charset=utf-8"});
    // The field must start out empty: the titles the tests expect, such as "First typed", are
    // built from what it holds. Any other path the browser asks for gets a 404.
    if (path == "/")
        reply.body = "<!DOCTYPE html>\n<html><head><title>Form</title></head><body>"
                     "<input name=\"q\" value=\"\"></body></html>\n";
    else
        reply.status = 404;
    return reply;
}

// Debian's Chromium, headless, with its remote-debugging port on the
// loopback address (a free one, chosen by Chromium itself).
class Browser {
public:
    // Forks, starts Chromium in the child and pumps events in the parent for up to 30 seconds
    // until the port is known. If Chromium never starts, the text read has no number and m_port is
    // 0, which the caller has to check.
    Browser(const std::string& profile, const std::string& url)
    {
        m_pid = fork();
        if (m_pid == 0) {
            // Makes the child the leader of its own process group, so that the destructor can kill
            // Chromium together with the helper processes it starts.
            setpgid(0, 0);
            const std::string dataDir = "--user-data-dir=" + profile;
            execl("/usr/bin/chromium", "chromium", "--headless", "--no-sandbox", "--disable-gpu",
                  "--no-first-run", "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
                  dataDir.c_str(), url.c_str(), static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit skips the exit handlers and buffered output
            // that the child inherited from the test program.
            _exit(127);
        }
        // Chromium writes the port it took into its profile.
        const std::string portFile = profile + "/DevToolsActivePort";
        // Waits for the line end and not just for the file: a port caught half written, say "41"
        // of "41233", would otherwise be taken as complete.
        PumpEventsUntil([&] { return ReadBytes(portFile).find('\n') != std::string::npos; }, 30000);
        // atoi stops at the first line end, so whatever follows the port in the file is ignored.
        m_port = std::atoi(ReadBytes(portFile).c_str());
    }
    ~Browser()
    {
        // After a failed fork m_pid is -1 and the negated value would be 1, another process
        // altogether.
        if (m_pid > 0) {
            // A negative process id addresses the whole group set up in the constructor.
            kill(-m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    int port() const { return m_port; }
    std::string address() const { return "127.0.0.1:" + std::to_string(m_port); }
    // The titles of the browser's pages, from its own page list.
    std::vector<std::string> Titles() const
    {
        const std::string list = RunCommand("curl -s --max-time 10 http://" + address() + "/json/list");
        std::vector<std::string> titles;
        // Parsing without exceptions turns an empty or cut-off reply into a discarded value, which
        // is no array. The result is then an empty list, so callers can poll this while the
        // browser is still starting.
        const nlohmann::json pages = nlohmann::json::parse(list, nullptr, false);
        if (pages.is_array())
            for (const auto& page : pages)
                if (page.value("type", "") == "page")
                    titles.push_back(page.value("title", ""));
        return titles;
    }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

// What differs between the frameworks in a run through the real runner. The paths are relative to
// the project folder.
struct Kind {
    const char* syntax;
    const char* testFile;      // the test the steps are selected in
    const char* debuggingFile; // beside it
    const char* stepsTemplate; // "%s": the title prefix
    bool packages;             // the project's node_modules
    // The generated package.json names the whole spec folder, which Mocha
    // adds to the file it is given: the project's sample test runs too.
    bool moreTests;
};

// The tests pick their row by index, so the order matters. Each pair of steps types "typed" into
// the field and then copies the field into the page's title, which makes both the typing and its
// order visible from outside the browser.
const Kind kKinds[] = {
    {"RSpec", "spec/new_spec.rb", "spec/debugging_spec.rb",
     "    driver.find_element(:name, \"q\").send_keys(\"typed\")\n"
     "    driver.execute_script(\"document.title = '%s ' + document.getElementsByName('q')[0].value\")\n",
     false, false},
    {"Pytest", "tests/new_test.py", "tests/debugging_test.py",
     "        self.driver.find_element(By.NAME, \"q\").send_keys(\"typed\")\n"
     "        self.driver.execute_script(\"document.title = '%s ' + document.getElementsByName('q')[0].value\")\n",
     false, false},
    {"Mocha", "spec/new_spec.js", "spec/debugging_spec.js",
     "    await driver.findElement(By.name('q')).sendKeys('typed');\n"
     "    await driver.executeScript(\"document.title = '%s ' + document.getElementsByName('q')[0].value\");\n",
     true, true},
};

// Puts the prefix in for every "%s": with "First" the script sets the title to 'First ' plus the
// field's value. Each search starts again at the front, so a prefix that itself holds "%s" would
// never let the loop end.
std::string Steps(const Kind& kind, const std::string& prefix)
{
    std::string steps = kind.stepsTemplate;
    for (size_t at = steps.find("%s"); at != std::string::npos; at = steps.find("%s"))
        steps.replace(at, 2, prefix);
    return steps;
}

// Drives the application as a user would: Start creates a project, saves the settings and opens
// the main window on it, then RunSelected types steps into a test and presses the shortcut. The
// temporary folders, the page's server and the box recorder live as long as one test.
class DebuggingRun : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (MainFrame* frame = App().GetMainFrame()) {
            // A test that failed halfway can leave its runner going, so it is stopped while its
            // panel still exists.
            if (RunPanel* run = frame->GetCurrentRun())
                run->KillExecution();
            frame->Destroy();
        }
        App().CloseTraceServer();
        // Destroying a top-level window is deferred by wxWidgets; pumping events lets that finish
        // before the fixture's members go.
        PumpEvents(50);
    }

    // A new project of the frameworks and the application started with it.
    MainFrame* Start(const char* test, const char* syntax, const std::string& path,
                     const std::vector<EnvVarEntry>& variables)
    {
        // The space in the folder's name takes every path through the run's quoting.
        m_project = m_dir.file("my project");
        MakeDirs(m_project);
        wxString error;
        EXPECT_TRUE(CreateNewProject("Shop", FromUtf8(m_project + "/shop.tpr"), test, syntax,
                                     FromUtf8(m_site.url("/")), 1, false, false, &error))
            << ToUtf8(error);
        // The settings have to be on disk before OnInit below starts the application.
        // XDG_CONFIG_HOME already points into m_home at this time, so the user's own settings are
        // left alone.
        AppConfig config;
        config.Load();
        config.browserHeadless = true;
        config.alwaysShowStartPage = false;
        config.testExecutionPath = FromUtf8(path);
        config.environmentVariables = variables;
        config.Save();

        // The parser splits its string at spaces, so the quotes keep the project's path one
        // argument.
        wxCmdLineParser parser("\"" + FromUtf8(m_project + "/shop.tpr") + "\"");
        App().OnInitCmdLine(parser);
        EXPECT_EQ(parser.Parse(false), 0);
        App().OnCmdLineParsed(parser);
        // Holds back what the start prints, to show it only if the start fails. The capture has to
        // be ended by GetCapturedStdout before another can begin.
        testing::internal::CaptureStdout();
        const bool started = App().OnInit();
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(started) << output;
        MainFrame* frame = App().GetMainFrame();
        if (frame) {
            // The simulated keys go to whichever window has the focus, so the frame is brought to
            // the front first.
            frame->Raise();
            PumpEvents(100);
        }
        // A window without an open project counts as a failed start too; callers assert on the
        // null.
        return frame && frame->GetProject() ? frame : nullptr;
    }

    // The steps go into the test's editor, are selected and Alt+F11 runs
    // them; waits for the run tab to end, or for a box or the file when no
    // run comes of it.
    RunPanel* RunSelected(MainFrame* frame, const std::string& testFile, const std::string& steps, bool expectRun)
    {
        ScriptEditor* editor = frame->OpenFileInEditor(FromUtf8(m_project + "/" + testFile), false);
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return nullptr;
        // The zero-based index of the last line. The "\n" added below opens a new line after it,
        // so with 12 lines this is 11 and the steps start at index 12. The selection then holds
        // the steps alone, without the line end before them.
        const int line = editor->GetLineCount() - 1;
        editor->GotoPos(editor->GetLength());
        editor->AddText("\n" + FromUtf8(steps));
        editor->SetSelection(editor->PositionFromLine(line + 1), editor->GetLength());
        editor->SetFocus();
        PumpEvents(50);
        // Both counts are taken before the key press, because tabs and recorded boxes add up over
        // several calls in one test.
        const size_t tabs = frame->GetRunNotebook()->GetPageCount();
        const size_t boxes = m_boxes.boxes().size();
        wxUIActionSimulator keys;
        keys.Char(WXK_F11, wxMOD_ALT);
        if (!expectRun) {
            // The result is not checked: a case that shows no box just waits out the 3 seconds.
            // The further pumping gives an unwanted run tab time to appear before the tabs are
            // counted.
            PumpEventsUntil([&] { return m_boxes.boxes().size() > boxes; }, 3000);
            PumpEvents(300);
            EXPECT_EQ(frame->GetRunNotebook()->GetPageCount(), tabs);
            return nullptr;
        }
        EXPECT_TRUE(PumpEventsUntil([&] { return frame->GetRunNotebook()->GetPageCount() > tabs; }, 20000))
            << "no run started";
        RunPanel* tab = frame->GetCurrentRun();
        // Without a new tab the current run could be one from an earlier call, which must not pass
        // for this one.
        if (!tab || frame->GetRunNotebook()->GetPageCount() == tabs)
            return nullptr;
        EXPECT_TRUE(PumpEventsUntil([&] { return !tab->IsExecuting(); }, 240000)) << "the run did not end";
        PumpEvents(300);
        return tab;
    }

    void CheckRealRun(const Kind& kind);

    TempDir m_home;
    TempDir m_dir;
    std::string m_project;
    testsupport::LoopbackHttpServer m_site{FormPage};
    // Its initializer reads m_home, so it has to be declared after that folder; being destroyed in
    // reverse order, it also goes before the folder does.
    testsupport::EnvVarOverride m_xdg{"XDG_CONFIG_HOME", m_home.wpath()};
    testsupport::ModalBoxRecorder m_boxes;
};

void DebuggingRun::CheckRealRun(const Kind& kind)
{
    // Started ahead of the application because its address goes into the project's variables. As a
    // local it ends before TearDown, while the profile folder in m_dir still exists.
    Browser browser(m_dir.file("profile"), m_site.url("/"));
    ASSERT_GT(browser.port(), 0);
    ASSERT_TRUE(PumpEventsUntil([&] { return browser.Titles() == std::vector<std::string>{"Form"}; }, 20000));

    const std::string tools = SourceDir() + "/../tools/node_modules";
    // The project's folder is spelled out because m_project is only set inside Start, after these
    // arguments are evaluated. The project's own node_modules comes first in the search path, then
    // the shared tools, then the system.
    MainFrame* frame = Start("Selenium", kind.syntax, m_dir.file("my project") + "/node_modules/.bin:" + tools +
                                                          "/.bin:/usr/bin:/bin",
                             {{"SOLVANTA_DEBUGGER_ADDRESS", browser.address(), 0}});
    ASSERT_NE(frame, nullptr);
    // Node looks for packages in node_modules folders from the script's folder upwards, so the
    // link makes the shared ones available to the spec. It can only be made once Start has created
    // the project.
    if (kind.packages)
        ASSERT_EQ(symlink(tools.c_str(), (m_project + "/node_modules").c_str()), 0);

    RunPanel* tab = RunSelected(frame, kind.testFile, Steps(kind, "First"), true);
    ASSERT_NE(tab, nullptr);
    TestExecution* run = tab->GetExecution();
    ASSERT_NE(run, nullptr);
    // Adds the start of the runner's raw output to every later failure in this function.
    SCOPED_TRACE(ToUtf8(tab->GetRawView()->GetValue()).substr(0, 4000));
    const std::string debugging = m_project + "/" + kind.debuggingFile;
    EXPECT_EQ(run->m_filePath, FromUtf8(debugging));
    EXPECT_EQ(run->m_executionType, "test_file");
    EXPECT_EQ(run->m_failed, 0);
    if (kind.moreTests)
        EXPECT_GE(run->m_passed, 1);
    else
        EXPECT_EQ(run->m_passed, 1);
    // A debugging run leaves no row in the execution table, though it ran like a test file.
    EXPECT_EQ(CountExecutionRows(), 0);
    // Traced lines move the editors while the run goes; the file is open.
    EXPECT_NE(frame->FindEditorByFilePath(FromUtf8(debugging)), nullptr);
    EXPECT_NE(ReadBytes(debugging).find("First"), std::string::npos);
    // The empty field plus "typed" gives "First typed". A list of exactly one title also shows
    // that the steps used the open page and left no second one behind.
    EXPECT_EQ(browser.Titles(), std::vector<std::string>{"First typed"});

    // The file exists now; with saving before runs off the new steps still run.
    AppConfig* config = frame->GetConfig();
    config->saveModifiedBeforeExecution = false;
    config->validateSyntaxBeforeExecution = false;
    RunPanel* second = RunSelected(frame, kind.testFile, Steps(kind, "Second"), true);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, tab);
    EXPECT_EQ(second->GetExecution()->m_failed, 0);
    EXPECT_GE(second->GetExecution()->m_passed, 1);
    // The page was not loaded again between the runs: the field still held "typed" and the second
    // run typed after it, giving "typedtyped".
    EXPECT_EQ(browser.Titles(), std::vector<std::string>{"Second typedtyped"});
    ScriptEditor* debuggingEditor = frame->FindEditorByFilePath(FromUtf8(debugging));
    ASSERT_NE(debuggingEditor, nullptr);
    // With saving before runs off, text that stood only in the editor would not reach the runner,
    // so this tab must match its file.
    EXPECT_FALSE(debuggingEditor->IsModified());
    EXPECT_EQ(CountExecutionRows(), 0);
    EXPECT_TRUE(m_boxes.boxes().empty());
}

} // namespace

TEST_F(DebuggingRun, RSpecInTheOpenBrowser) { CheckRealRun(kKinds[0]); }
TEST_F(DebuggingRun, PytestInTheOpenBrowser) { CheckRealRun(kKinds[1]); }
TEST_F(DebuggingRun, MochaInTheOpenBrowser) { CheckRealRun(kKinds[2]); }

// An Appium project fills in the app window's title from the extra
// variables and runs only when it could.
struct AppiumCase {
    std::vector<EnvVarEntry> variables;
    const char* title; // null: left as it is, and no run
};

// The first row shows that spaces around name and value are dropped and that the first of two
// matching names wins: " Calculator " gives "Calculator" and "Second" is not used. The others have
// no matching name, once among other variables and once with none at all.
const AppiumCase kAppiumCases[] = {
    {{{"OTHER", "x", 0}, {" WIN_TITLE ", " Calculator ", 1}, {"WIN_TITLE", "Second", 2}}, "Calculator"},
    {{{"OTHER", "x", 0}}, nullptr},
    {{}, nullptr},
};

// The parameter is an index into kAppiumCases, so a new case also needs its number in the
// instantiation below.
class AppiumDebuggingRun : public DebuggingRun, public ::testing::WithParamInterface<size_t> {};

TEST_P(AppiumDebuggingRun, WindowTitle)
{
    const AppiumCase& c = kAppiumCases[GetParam()];
    MakeDirs(m_dir.file("bin"));
    const std::string record = m_dir.file("record");
    // The stub writes its arguments to the record, one per line. The record's existence therefore
    // tells whether a run took place, and its content which file was run.
    WriteBytes(m_dir.file("bin/rspec"), "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record + "'\n");
    chmod(m_dir.file("bin/rspec").c_str(), 0700);
    // The stub's folder leads the search path, ahead of any rspec installed on the system.
    MainFrame* frame = Start("Appium", "RSpec", m_dir.file("bin") + ":/usr/bin:/bin", c.variables);
    ASSERT_NE(frame, nullptr);
    frame->GetProject()->appType = "Appium";
    frame->GetConfig()->validateSyntaxBeforeExecution = false;

    RunPanel* tab = RunSelected(frame, "spec/new_spec.rb", "    driver.find_element(:name, \"%WIN_TITLE%\").click\n",
                                c.title != nullptr);
    // The debugging file is expected in both outcomes: without a title it is still written and
    // shown, and only the run is left out.
    const std::string text = ReadBytes(m_project + "/spec/debugging_spec.rb");
    // The debugging file is shown at line 10 (the stub traces nothing).
    auto* shown = dynamic_cast<ScriptEditor*>(frame->GetCurrentEditor());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetFilePath(), FromUtf8(m_project + "/spec/debugging_spec.rb"));
    EXPECT_EQ(shown->GetCurrentLine(), 9);
    if (c.title) {
        ASSERT_NE(tab, nullptr);
        EXPECT_NE(text.find("driver.find_element(:name, \"Calculator\").click"), std::string::npos) << text;
        EXPECT_EQ(text.find("%WIN_TITLE%"), std::string::npos) << text;
        EXPECT_NE(ReadBytes(record).find(m_project + "/spec/debugging_spec.rb"), std::string::npos);
    } else {
        EXPECT_NE(text.find("driver.find_element(:name, \"%WIN_TITLE%\").click"), std::string::npos) << text;
        EXPECT_FALSE(wxFileName::Exists(FromUtf8(record)));
    }
    EXPECT_TRUE(m_boxes.boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Titles, AppiumDebuggingRun, ::testing::Values(0, 1, 2));

// A debugging test that cannot be written, or whose template is broken,
// warns once and runs nothing.
TEST_F(DebuggingRun, FailuresWarnAndRunNothing)
{
    MakeDirs(m_dir.file("bin"));
    // The stub leaves the file "ran" behind if it is ever started; the last check of the test
    // looks for it.
    WriteBytes(m_dir.file("bin/rspec"), "#!/bin/sh\ntouch '" + m_dir.file("ran") + "'\n");
    chmod(m_dir.file("bin/rspec").c_str(), 0700);
    MainFrame* frame = Start("Selenium", "RSpec", m_dir.file("bin") + ":/usr/bin:/bin", {});
    ASSERT_NE(frame, nullptr);

    // A folder where the file would go.
    MakeDirs(m_project + "/spec/debugging_spec.rb");
    RunSelected(frame, "spec/new_spec.rb", "    driver.navigate.refresh\n", false);
    // Has to stop the test on failure, as the next lines read the first box.
    ASSERT_EQ(m_boxes.boxes().size(), 1u);
    EXPECT_TRUE(m_boxes.boxes()[0].message.StartsWith("The selected steps were not run: "))
        << ToUtf8(m_boxes.boxes()[0].message);
    EXPECT_EQ(m_boxes.boxes()[0].caption, "Warning");
    // Clears the first obstacle, so that the second attempt can fail only through its template and
    // the check for a missing file below means something.
    RemoveTree(m_project + "/spec/debugging_spec.rb");

    // A broken debugging template.
    const std::string resources = m_dir.file("app");
    const char* shipped = std::getenv("SOLVANTA_RESOURCES_DIR");
    ASSERT_NE(shipped, nullptr);
    const std::string mirror = testsupport::MakeResourceMirror(resources, shipped);
    ASSERT_FALSE(mirror.empty());
    // The mirror's templates entry is a link to the shipped folder, which unlink removes without
    // touching its target. A real folder takes its place, with links to the shipped templates
    // except the one named here; writing through a link to that one would change the shipped file.
    ASSERT_EQ(unlink((mirror + "/templates").c_str()), 0);
    ASSERT_TRUE(testsupport::LinkEntries(std::string(shipped) + "/templates", mirror + "/templates",
                                         {"debugging_rspec.inja"}));
    // Broken twice over: the condition is missing and the expression is never closed.
    WriteBytes(mirror + "/templates/debugging_rspec.inja", "{% if %}{{ TEST_STEPS \n");
    // Set only now, so the project in Start was still created from the shipped resources.
    testsupport::EnvVarOverride resourcesDir("SOLVANTA_RESOURCES_DIR", FromUtf8(mirror));
    RunSelected(frame, "spec/new_spec.rb", "    driver.navigate.refresh\n", false);
    // Boxes add up over the test: one from the folder and one from the template.
    ASSERT_EQ(m_boxes.boxes().size(), 2u);
    EXPECT_TRUE(m_boxes.boxes()[1].message.StartsWith("The selected steps were not run: "))
        << ToUtf8(m_boxes.boxes()[1].message);
    EXPECT_FALSE(wxFileName::Exists(FromUtf8(m_project + "/spec/debugging_spec.rb")));
    EXPECT_FALSE(wxFileName::Exists(FromUtf8(m_dir.file("ran"))));
}
