// The child-process environment and the target environments in the real window.
#include "helpers/process/CapturedProcess.h"
#include "helpers/files/Folders.h"
#include "helpers/process/ProcessStart.h"
#include "support/MainFrameTestAccess.h"
#include "support/MainWindowFixture.h"
#include "views/editor/EnvStatusPanel.h"
#include "views/editor/MyStatusBar.h"

#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include <gtest/gtest.h>

#include <map>

namespace {

// Checks the environment record the main window keeps for child processes, and the target
// environment chosen in its toolbar. For the record, a real child prints what it received and the
// result is compared with the map in memory. The record is built from the settings and kept until
// ResetExecutionEnvironment; each later use only refreshes single values such as BROWSER, so the
// order of resets and uses matters in these tests. The target environment tests load a project's
// list into the choice control and read back the selection, the status bar text and the base URL.
class EnvPrinter : public CapturedProcess {
public:
    bool ended = false;

protected:
    void OnEnded(int, int) override { ended = true; }
};

// What /usr/bin/env prints for the record, NUL-separated so any value
// survives.
std::map<wxString, wxString> PrintedBy(const wxExecuteEnv& record)
{
    // OnEnded only sets a flag, so the object outlives its child and this function deletes it. The
    // delete has to wait until parsing is over, because out refers to bytes inside the printer.
    auto* printer = new EnvPrinter;
    EXPECT_GT(printer->Launch({"/usr/bin/env", "-0"}, 0, &record), 0);
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return printer->ended; }));
    std::map<wxString, wxString> printed;
    const std::string& out = printer->GetOutputBytes();
    size_t start = 0;
    // Each entry is cut at its first '=', so a value may hold more of them: the 10 bytes "A=1",
    // NUL, "B=x=y", NUL give A as "1" and B as "x=y", and start moves from 0 to 4 to 10, where the
    // loop stops.
    while (start < out.size()) {
        size_t end = out.find('\0', start);
        // A last entry without a closing NUL still counts; start then passes the size and ends the
        // loop.
        if (end == std::string::npos)
            end = out.size();
        const wxString entry = wxString::FromUTF8(out.substr(start, end - start));
        printed[entry.BeforeFirst('=')] = entry.AfterFirst('=');
        start = end + 1;
    }
    delete printer;
    // Every child also carries a marker of this session, which the start
    // road adds so that the program can end it at exit: not part of the record.
    const auto marker = printed.find(kRunMarkerVariable);
    EXPECT_TRUE(marker != printed.end() &&
                marker->second.StartsWith(wxString::FromUTF8(SessionRunMarkerValue())));
    // The EXPECT above reports a missing marker but does not stop, and erasing end() is undefined.
    if (marker != printed.end())
        printed.erase(marker);
    return printed;
}

std::map<wxString, wxString> Sorted(const wxEnvVariableHashMap& env)
{
    // Copied into the same map type that PrintedBy returns, so the two can be compared with ==.
    std::map<wxString, wxString> sorted;
    for (const auto& entry : env)
        sorted[entry.first] = entry.second;
    return sorted;
}

// The variable's value; "<unset>" when the record lacks it.
wxString Value(const wxEnvVariableHashMap& env, const char* name)
{
    // find is used because operator[] would add the missing name, and the record is const here.
    const auto it = env.find(name);
    return it == env.end() ? wxString("<unset>") : it->second;
}

void ClickTool(wxToolBar* bar, int id)
{
    // An event made by hand does not press the button, so the tool's state is set before the
    // handler runs.
    bar->ToggleTool(id, true);
    wxCommandEvent event(wxEVT_TOOL, id);
    event.SetEventObject(bar);
    bar->ProcessWindowEvent(event);
}

ProjectEnvironment Environment(const char* name, const char* url, bool isDefault)
{
    ProjectEnvironment environment;
    environment.name = name;
    environment.baseUrl = url;
    environment.isDefault = isDefault;
    return environment;
}

} // namespace

TEST(ChildEnvironment, TheChildGetsExactlyTheRecordAndOnlyTheBrowserFollowsTheToolbar)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    AppConfig* config = frame->GetConfig();
    config->testExecutionPath = "/usr/local/bin:/usr/bin:/bin";
    EnvVarEntry browser;
    browser.name = "BROWSER";
    browser.value = "mine";
    EnvVarEntry extra;
    // The spaces around the name and the value are trimmed when the record is built; the one
    // inside "hello there" stays.
    extra.name = " GREETING ";
    extra.value = " hello there ";
    config->environmentVariables = {browser, extra};
    frame->ResetExecutionEnvironment();

    const wxExecuteEnv& record = frame->GetExecutionEnvironment();
    EXPECT_EQ(Value(record.env, "BROWSER"), "mine"); // as built, the extra wins
    EXPECT_EQ(Value(record.env, "GREETING"), "hello there");
    EXPECT_EQ(Value(record.env, "PATH"), "/usr/local/bin:/usr/bin:/bin");
    EXPECT_EQ(Value(record.env, "SOLVANTA_RUNTIME_DIR"), GetRuntimeFolder());
    EXPECT_EQ(Value(record.env, "SOLVANTA_DB_FILE"), GetDatabaseFilePath());
    // The record is passed by the reference already held. Another GetExecutionEnvironment call
    // here would replace "mine" with the toolbar's browser.
    EXPECT_EQ(PrintedBy(record), Sorted(record.env));

    // The next use sets BROWSER to the chosen browser again.
    const std::map<wxString, wxString> before = Sorted(frame->GetExecutionEnvironment().env);
    // This was the second use since the reset; the first one left the configured "mine" in place.
    EXPECT_EQ(before.at("BROWSER"), "chrome");

    ClickTool(frame->GetMainToolBar(), 3032); // Firefox
    config->operationDelay = 7; // a settings change alone changes nothing yet
    const wxExecuteEnv& next = frame->GetExecutionEnvironment();
    EXPECT_EQ(&next, &record); // one record, owned by the window
    // Starting from the earlier copy means that only BROWSER may differ, so the new operation
    // delay would fail the comparison if it got in before the reset.
    std::map<wxString, wxString> expected = before;
    expected["BROWSER"] = "firefox";
    EXPECT_EQ(PrintedBy(next), expected);

    // Confirmed settings rebuild it.
    frame->ResetExecutionEnvironment();
    const wxExecuteEnv& rebuilt = frame->GetExecutionEnvironment();
    EXPECT_EQ(Value(rebuilt.env, "SOLVANTA_OPERATION_DELAY"), "7");
    EXPECT_EQ(Value(rebuilt.env, "BROWSER"), "mine");
    // The first call after the rebuild gave "mine", and this second one gives the toolbar's
    // browser, which the reset did not change.
    EXPECT_EQ(Value(frame->GetExecutionEnvironment().env, "BROWSER"), "firefox");
}

TEST(ChildEnvironment, RunVariablesWrittenIntoTheRecordStayUntilItIsRebuilt)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    // The getter returns a reference to the window's own record, so this write is seen by later
    // uses.
    frame->GetExecutionEnvironment().env["BASE_URL"] = "http://localhost:4000";
    EXPECT_EQ(Value(frame->GetExecutionEnvironment().env, "BASE_URL"), "http://localhost:4000");
    frame->ResetExecutionEnvironment();
    EXPECT_EQ(frame->GetExecutionEnvironment().env.count("BASE_URL"), 0u);
}

TEST(ChildEnvironment, TheTraceServersPortReachesARecordBuiltBeforeIt)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    // This call also builds the record, so the port set next has to reach an existing one without
    // a reset.
    EXPECT_EQ(frame->GetExecutionEnvironment().env.count("SOLVANTA_TRACE_PORT"), 0u);
    frame->SetTraceSocketPort(7536);
    EXPECT_EQ(Value(frame->GetExecutionEnvironment().env, "SOLVANTA_TRACE_PORT"), "7536");
}

TEST(TargetEnvironments, ChoiceSelectionAndStatusBar)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    wxChoice* choice = frame->GetEnvironmentChoice();
    wxStaticText* status = frame->GetMyStatusBar()->GetEnvironmentPanel()->GetTextControl();

    // No project: the default environment.
    EXPECT_EQ(frame->GetSelectedEnvironment(), Environment("Test", "", false));

    testsupport::TempDir dir;
    auto project = std::make_unique<Project>(dir.wfile("demo.tpr"));
    // The frame takes ownership below; the raw pointer stays usable for editing the project's
    // environments while the frame holds it.
    Project* p = project.get();
    MainFrameTestAccess::SetProject(*frame, std::move(project));

    frame->LoadEnvironments(p);
    // A project without environments gets two built-in ones, with "Test" selected rather than the
    // first.
    ASSERT_EQ(choice->GetCount(), 2u);
    EXPECT_EQ(choice->GetString(0), "Development");
    EXPECT_EQ(choice->GetStringSelection(), "Test");
    EXPECT_TRUE(choice->IsEnabled());
    EXPECT_EQ(frame->GetSelectedEnvironment(), Environment("Test", "", false));

    // Two entries are marked default, so the order decides: index 2 wins over index 1. The choice
    // shows the new list only after LoadEnvironments runs again.
    p->environments = {Environment("Local", "http://localhost:3000", false),
                       Environment("Staging", "https://staging.example.com", true),
                       Environment("Production", "https://example.com", true)};
    frame->LoadEnvironments(p);
    ASSERT_EQ(choice->GetCount(), 3u);
    EXPECT_EQ(choice->GetSelection(), 2); // the last one marked default
    EXPECT_EQ(frame->GetSelectedEnvironment(), p->environments[2]);
    EXPECT_EQ(status->GetLabelText(), "Production: https://example.com");

    // The user picks another one.
    choice->SetSelection(0);
    // SetSelection sends no event, so the one a user's pick would cause is built by hand.
    wxCommandEvent picked(wxEVT_CHOICE, choice->GetId());
    picked.SetEventObject(choice);
    picked.SetInt(0);
    choice->ProcessWindowEvent(picked);
    EXPECT_EQ(frame->GetSelectedEnvironment(), p->environments[0]);
    EXPECT_EQ(status->GetLabelText(), "Local: http://localhost:3000");
}

TEST(TargetEnvironments, BaseUrlResolvesPlaceholders)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    EXPECT_EQ(frame->GetBaseUrl(), ""); // no project

    testsupport::TempDir dir;
    testsupport::WriteBytes(dir.file("demo.tpr"), "<?xml version=\"1.0\"?>\n<project/>\n");
    auto project = std::make_unique<Project>(dir.wfile("demo.tpr"));
    Project* p = project.get();
    MainFrameTestAccess::SetProject(*frame, std::move(project));

    // The last row holds both placeholders: only SOLVANTA_HOME is replaced, and {{PROJECT_ROOT}}
    // stays as plain text.
    const struct {
        const char* url;
        wxString expected;
    } cases[] = {
        {"http://localhost:3000/", "http://localhost:3000/"},
        {"file://{{PROJECT_ROOT}}/site/index.html", "file://" + dir.wpath() + "/site/index.html"},
        {"file://{{SOLVANTA_HOME}}/{{PROJECT_ROOT}}/x.html", "file://" + GetAppHomeFolder() + "/{{PROJECT_ROOT}}/x.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        p->environments = {Environment("Only", c.url, true)};
        // Loading selects the single environment, which is marked default, and GetBaseUrl then
        // resolves that one's URL.
        frame->LoadEnvironments(p);
        EXPECT_EQ(frame->GetBaseUrl(), c.expected);
    }
}
