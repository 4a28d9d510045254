// Save Project in the real window over a project file that someone else
// changed too: only the settings edited here are written into the file as
// it is on disk, what the program does not model stays byte for byte, a
// teammate's environment survives an edit of another one, and the same
// setting changed on both sides is asked about.
#include "MainFrame.h"

#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>

#include <functional>
#include <string>
#include <vector>

using testsupport::ModalBoxRecorder;
using testsupport::PumpEvents;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

constexpr int kSaveProjectId = 2003;

struct ShopProject {
    TempDir dir;
    std::string tpr;
    ShopProject()
    {
        testsupport::MakeDirs(dir.file("shop/spec"));
        tpr = dir.file("shop/shop.tpr");
        EXPECT_TRUE(CreateNewProject("shop", FromUtf8(tpr), "Selenium", "RSpec", "http://127.0.0.1:9/", 1, false, false));
    }
};

void SaveProject(MainFrame* frame)
{
    wxCommandEvent event(wxEVT_MENU, kSaveProjectId);
    frame->GetEventHandler()->ProcessEvent(event);
    PumpEvents(200);
}

// The bytes with the content of the first <element> replaced.
std::string WithContent(std::string bytes, const std::string& element, const std::string& content)
{
    const size_t open = bytes.find("<" + element + ">");
    const size_t close = bytes.find("</" + element + ">");
    EXPECT_TRUE(open != std::string::npos && close != std::string::npos) << element << " in\n" << bytes;
    if (open == std::string::npos || close == std::string::npos)
        return bytes;
    const size_t from = open + element.size() + 2;
    return bytes.replace(from, close - from, content);
}

std::string WithExtra(std::string bytes)
{
    bytes.insert(bytes.rfind("</project>"), "<!-- teammate note -->\n<custom_setting a='1'>keep</custom_setting>\n");
    return bytes;
}

std::string WithTeammateEnvironment(std::string bytes)
{
    bytes.insert(bytes.find("</environments>"),
                 "<entry name=\"Teammate\" default=\"false\"><base_url>http://team.example/</base_url></entry>\n");
    return bytes;
}

bool Xmllint(const std::string& path)
{
    int rc = -1;
    testsupport::RunCommand("xmllint --noout '" + path + "'", &rc);
    return rc == 0;
}

} // namespace

// Content the program does not model, there at open or added outside while
// the project is open (the watcher reads it), stays through Save Project.
TEST(ProjectFileSave, SaveProjectKeepsWhatTheProgramDoesNotModel)
{
    for (const bool beforeOpen : {true, false}) {
        SCOPED_TRACE(beforeOpen ? "there at open" : "added outside while open");
        ShopProject p;
        if (beforeOpen)
            WriteBytes(p.tpr, WithExtra(ReadBytes(p.tpr)));
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        testsupport::MainWindowFixture window;
        MainFrame* frame = window.frame();
        frame->OpenProject(FromUtf8(p.tpr));
        PumpEvents(500);
        ASSERT_NE(frame->GetProject(), nullptr);
        if (!beforeOpen) {
            WriteBytes(p.tpr, WithExtra(ReadBytes(p.tpr)));
            PumpEvents(1500);
        }
        const std::string before = ReadBytes(p.tpr);
        ModalBoxRecorder boxes(wxID_OK);
        frame->GetProject()->defaultBrowser = "Firefox";
        SaveProject(frame);
        EXPECT_EQ(ReadBytes(p.tpr), WithContent(before, "default_browser", "Firefox"));
        EXPECT_TRUE(Xmllint(p.tpr));
        EXPECT_TRUE(boxes.boxes().empty());
        frame->CloseProject();
    }
}

// The Preferences dialog's way: settings edited in memory while a
// teammate's change to the same file waits (no watcher pass runs under a
// modal dialog), then the save. Each row: the teammate's change, the edit
// here, the answer to a question, and the file afterwards.
TEST(ProjectFileSave, SaveProjectMergesATeammatesChangeOrAsks)
{
    const std::string url = "http://127.0.0.1:9/";
    struct Row {
        const char* what;
        std::function<std::string(const std::string&)> outside; // null: no change outside
        std::function<void(Project&)> edit;                      // null: nothing edited
        int answer;
        size_t questions;
        std::function<std::string(const std::string& outsideBytes)> expected;
    };
    const auto browser = [](const char* name) {
        return [name](const std::string& b) { return WithContent(b, "default_browser", name); };
    };
    const Row rows[] = {
        {"no change anywhere", nullptr, nullptr, wxID_OK, 0, [](const std::string& b) { return b; }},
        {"browser edited, nothing outside", nullptr, [](Project& pr) { pr.defaultBrowser = "Firefox"; }, wxID_OK, 0,
         browser("Firefox")},
        {"nothing edited, teammate added an environment", WithTeammateEnvironment, nullptr, wxID_OK, 0,
         [](const std::string& b) { return b; }},
        {"browser edited; teammate added an environment", WithTeammateEnvironment,
         [](Project& pr) { pr.defaultBrowser = "Firefox"; }, wxID_OK, 0, browser("Firefox")},
        {"an environment's URL edited; teammate added an environment", WithTeammateEnvironment,
         [](Project& pr) { pr.environments[0].baseUrl = "http://mine.example/"; }, wxID_OK, 0,
         [](const std::string& b) { return WithContent(b, "base_url", "http://mine.example/"); }},
        {"exclusions edited; teammate changed the browser", browser("chrome-teammate"),
         [](Project& pr) {
             pr.excludeDirsText = "tmp";
             pr.UpdateExcludeDirs();
         },
         wxID_OK, 0, [](const std::string& b) { return WithContent(b, "exclude_dirs", "tmp"); }},
        {"browser on both sides, keep mine", browser("chrome-teammate"),
         [](Project& pr) { pr.defaultBrowser = "Firefox"; }, wxID_YES, 1, browser("Firefox")},
        {"browser on both sides, keep theirs", browser("chrome-teammate"),
         [](Project& pr) { pr.defaultBrowser = "Firefox"; }, wxID_NO, 1, [](const std::string& b) { return b; }},
        {"browser on both sides, cancel", browser("chrome-teammate"),
         [](Project& pr) { pr.defaultBrowser = "Firefox"; }, wxID_CANCEL, 1, [](const std::string& b) { return b; }},
        {"one environment's URL on both sides, keep mine",
         [url](const std::string& b) { return WithContent(b, "base_url", "http://theirs.example/"); },
         [](Project& pr) { pr.environments[0].baseUrl = "http://mine.example/"; }, wxID_YES, 1,
         [](const std::string& b) { return WithContent(b, "base_url", "http://mine.example/"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ShopProject p;
        testsupport::MainWindowFixture window; // no active loop: the watcher waits, as under a modal dialog
        MainFrame* frame = window.frame();
        frame->OpenProject(FromUtf8(p.tpr));
        PumpEvents(300);
        Project* project = frame->GetProject();
        ASSERT_NE(project, nullptr);
        ASSERT_FALSE(project->environments.empty());
        ASSERT_EQ(project->environments[0].baseUrl, url);
        std::string outside = ReadBytes(p.tpr);
        if (row.outside) {
            outside = row.outside(outside);
            WriteBytes(p.tpr, outside);
        }
        if (row.edit)
            row.edit(*project);
        const wxString browserHere = project->defaultBrowser;
        ModalBoxRecorder boxes(row.answer);
        SaveProject(frame);
        EXPECT_EQ(ReadBytes(p.tpr), row.expected(outside));
        EXPECT_TRUE(Xmllint(p.tpr));
        EXPECT_EQ(boxes.boxes().size(), row.questions);
        if (row.questions > 0) {
            EXPECT_NE(boxes.boxes()[0].message.Find("chrome-teammate") != wxNOT_FOUND ||
                          boxes.boxes()[0].message.Find("http://theirs.example/") != wxNOT_FOUND,
                      false)
                << ToUtf8(boxes.boxes()[0].message);
        }
        if (row.answer == wxID_CANCEL) {
            // Nothing dropped: the edit stays in memory, unsaved.
            EXPECT_EQ(project->defaultBrowser, browserHere);
            EXPECT_TRUE(project->HasUnsavedSettings());
        } else {
            EXPECT_FALSE(project->HasUnsavedSettings());
        }
        frame->CloseProject();
    }
}
