// What the user typed survives a SIGTERM (a logout, a closed terminal): a
// child of this test binary runs the application as wxEntry does, with a
// project open and text typed into its editor through the X server; the
// test sends SIGTERM and checks how the child ended and what it kept in the
// user data folder. A second child starts the program again and reports
// what the window offered and which tabs it opened.
#include "MainFrame.h"
#include "helpers/files/RecoveryFiles.h"
#include "helpers/text/Utf8.h"
#include "models/ProjectTemplates.h"
#include "settings/AppConfig.h"
#include "support/ChildTestRun.h"
#include "support/EnvVarOverride.h"
#include "support/ProgramAsWxEntry.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"
#include "views/editor/ScriptEditor.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::PumpEventsUntil;

namespace {

const char* const kFolderVariable = "SOLVANTA_RECOVERY_TEST_DIR";
const char* const kModeVariable = "SOLVANTA_RECOVERY_TEST_MODE";
const char* const kTyped = "typed by a user";
const char* const kSaved = "describe 'login' do\nend\n";

// Written whole, then renamed: the test never reads half a report.
void Report(const std::string& path, const std::string& text)
{
    testsupport::WriteBytes(path + ".part", text);
    std::rename((path + ".part").c_str(), path.c_str());
}

// The kept texts in the recovery folder (not their notes).
std::vector<std::string> KeptTexts(const std::string& folder)
{
    std::vector<std::string> files;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && name.find(".source") == std::string::npos)
                files.push_back(folder + "/" + name);
        }
        closedir(dir);
    }
    return files;
}

struct Ended {
    testsupport::ChildTestRun run;
    bool reported = false;
};

// Starts the child in `mode`, waits for its report, sends SIGTERM, and
// waits for its end.
Ended RunUntilSigterm(const std::string& dir, const std::string& mode)
{
    Ended ended;
    const std::string out = dir + "/" + mode + ".out";
    const pid_t child = testsupport::StartTestsInChild(
        "RecoveryOnSignal.DISABLED_ChildRunsTheProgram",
        {{kFolderVariable, dir}, {kModeVariable, mode}, {"GTEST_ALSO_RUN_DISABLED_TESTS", "1"}}, out);
    if (child <= 0)
        return ended;
    ended.reported = PumpEventsUntil([&] { return !testsupport::ReadBytes(dir + "/" + mode).empty(); }, 60000);
    kill(child, SIGTERM);
    ended.run = testsupport::WaitForTestsInChild(child, out, 30);
    return ended;
}

} // namespace

// Run only as the child of the test below. "type": the project opens with
// its spec in a tab, and text is typed into that editor as keys; "offer":
// the program starts again, and what its window offers is reported. Either
// way the event loop then runs until SIGTERM ends it.
TEST(RecoveryOnSignal, DISABLED_ChildRunsTheProgram)
{
    const char* folder = std::getenv(kFolderVariable);
    ASSERT_NE(folder, nullptr);
    const std::string dir = folder;
    const std::string mode = std::getenv(kModeVariable) ? std::getenv(kModeVariable) : "";
    testsupport::EnvVarOverride xdg("XDG_CONFIG_HOME", FromUtf8(dir + "/cfg"));
    const std::string spec = dir + "/shop/spec/login_spec.rb";

    // Message boxes are counted and answered, not shown: the offer is seen
    // as the window raises it.
    testsupport::ModalWatcher boxes(true);
    MainFrame* frame = testsupport::StartProgramAsWxEntry(FromUtf8(dir + "/shop/shop.tpr"));
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->GetProject(), nullptr);

    wxTimer offer;
    if (mode == "type") {
        ScriptEditor* editor = frame->OpenFileInEditor(FromUtf8(spec));
        ASSERT_NE(editor, nullptr);
        frame->Raise();
        PumpEventsUntil([] { return false; }, 300);
        testsupport::ClickOn(editor);
        editor->SetFocus();
        editor->GotoPos(0);
        ASSERT_TRUE(PumpEventsUntil([&] { return wxWindow::FindFocus() == editor; }, 5000));
        wxUIActionSimulator keys;
        keys.Text(kTyped);
        ASSERT_TRUE(PumpEventsUntil([&] { return ToUtf8(editor->GetText()).find(kTyped) != std::string::npos; },
                                    10000))
            << ToUtf8(editor->GetText());
        ASSERT_TRUE(editor->HasUnsavedChanges());
        Report(dir + "/type", ToUtf8(editor->GetText()));
    } else {
        // The offer comes once the loop runs: then each tab's file and
        // text, in tab order, after the box's title and message.
        offer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (boxes.Count() == 0)
                return;
            offer.Stop();
            std::string report = ToUtf8(boxes.LastTitle()) + "\n" + ToUtf8(boxes.LastMessage()) + "\n";
            wxAuiNotebook* tabs = frame->GetEditorNotebook();
            for (size_t i = 0; i < tabs->GetPageCount(); ++i)
                if (auto* editor = dynamic_cast<ScriptEditor*>(tabs->GetPage(i)))
                    report += "tab " + ToUtf8(editor->GetFilePath()) + "\t" + ToUtf8(editor->GetText()) + "\n";
            Report(dir + "/offer", report);
        });
        offer.Start(100);
    }
    // What wxEntry does once start-up is done.
    testsupport::RunProgramLoopAndExit();
}

// Text typed into a tab of the real window, then SIGTERM: the program ends
// cleanly, the typed text is in a private file in the user data folder and
// the file itself is untouched; the next start offers it, opened beside the
// file, and says where it is, once.
TEST(RecoveryOnSignal, SigtermKeepsTheTypedTextAndTheNextStartOffersIt)
{
    testsupport::TempDir dir;
    const std::string cfg = dir.file("cfg");
    const std::string spec = dir.file("shop/spec/login_spec.rb");
    {
        testsupport::EnvVarOverride xdg("XDG_CONFIG_HOME", FromUtf8(cfg));
        testsupport::MakeDirs(dir.file("shop/spec"));
        ASSERT_TRUE(CreateNewProject("Shop", FromUtf8(dir.file("shop/shop.tpr")), "Selenium", "RSpec",
                                     "http://localhost", 0, false, false));
        testsupport::WriteBytes(spec, kSaved);
        std::unique_ptr<AppConfig> config(AppConfig::CreateDefault());
        config->showTipAtStartup = false;
        config->checkUpdatesAtStartup = false;
        config->openRecentProjectFilesOnLoadingProject = false;
        ASSERT_TRUE(config->Save());
    }

    const Ended typed = RunUntilSigterm(dir.path(), "type");
    ASSERT_TRUE(typed.reported) << typed.run.output;
    EXPECT_FALSE(typed.run.timedOut);
    EXPECT_TRUE(typed.run.exitCode == 0 || typed.run.exitCode == 128 + SIGTERM)
        << "exit " << typed.run.exitCode << "\n" << typed.run.output;
    EXPECT_NE(typed.run.output.find("Ending on signal " + std::to_string(SIGTERM) + "\n"), std::string::npos)
        << typed.run.output;
    const std::string shown = testsupport::ReadBytes(dir.file("type"));
    EXPECT_EQ(shown, std::string(kTyped) + kSaved);

    const std::string recovery = cfg + "/Brenmoor.Solvanta/recovery";
    const std::vector<std::string> kept = KeptTexts(recovery);
    ASSERT_EQ(kept.size(), 1u) << typed.run.output;
    const std::string copy = kept[0];
    EXPECT_EQ(testsupport::ReadBytes(copy), shown);
    struct stat st {};
    ASSERT_EQ(stat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(copy.substr(copy.size() - 3), ".rb") << "the copy opens in the file's language";
    EXPECT_NE(typed.run.output.find("[INFO] Unsaved text of " + spec + " kept in " + copy + "\n"), std::string::npos)
        << typed.run.output;
    EXPECT_EQ(testsupport::ReadBytes(spec), kSaved) << "the file itself is not touched";

    // The next start: the box names the file and the copy; the copy's tab
    // holds the typed text and stands right after the file's own tab.
    const Ended offered = RunUntilSigterm(dir.path(), "offer");
    ASSERT_TRUE(offered.reported) << offered.run.output;
    EXPECT_TRUE(offered.run.exitCode == 0 || offered.run.exitCode == 128 + SIGTERM)
        << "exit " << offered.run.exitCode << "\n" << offered.run.output;
    const std::string report = testsupport::ReadBytes(dir.file("offer"));
    EXPECT_EQ(report.rfind("Unsaved Text Kept\n", 0), 0u) << report;
    EXPECT_NE(report.find(spec + "\n    kept in " + copy), std::string::npos) << report;
    const std::string fileTab = "tab " + spec + "\t" + kSaved + "\n";
    const std::string copyTab = "tab " + copy + "\t" + shown + "\n";
    const size_t at = report.find(fileTab);
    ASSERT_NE(at, std::string::npos) << report;
    EXPECT_EQ(report.find(copyTab), at + fileTab.size()) << report;
    // Offered once: the copy stays for the user, its note is gone.
    EXPECT_EQ(testsupport::ReadBytes(copy), shown);
    EXPECT_TRUE(PendingRecoveries(FromUtf8(recovery)).empty());
    EXPECT_EQ(KeptTexts(recovery).size(), 1u) << "nothing new was kept: no tab had unsaved text";
}
