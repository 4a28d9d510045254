// Extract to Function on a project made by CreateNewProject, in the real
// window: the first test's statements become a function with a parameter,
// the file is saved, it still compiles and the real runner still passes the
// test in headless Chromium against a loopback page.
#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "refactor/ParameterListCtrl.h"
#include "refactor/RefactorExtractFunctionDialog.h"
#include "settings/AppConfig.h"
#include "refactor/RoadSupport.h"
#include "support/LoopbackHttpServer.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "views/editor/ScriptEditor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using testsupport::FormPage;
using testsupport::Quote;
using testsupport::ReadBytes;
using testsupport::RunCommand;
using testsupport::WriteBytes;

namespace {

// One row per framework. The test body has no framework-specific branches beyond what the row
// states and a few comparisons of `syntax`, so another framework needs a row whose strings match
// its project template exactly.
struct Road {
    const char* test;
    // Passed to CreateNewProject, compared with "Pytest" and "Mocha" in the test body, and used as
    // the test name's suffix.
    const char* syntax;
    const char* file;        // the sample test, relative to the project
    const char* sampleLine;  // the line of the sample test the statements replace
    const char* statements;  // the first two lines are extracted (one with `oneLine`)
    bool oneLine;
    bool detected;           // the parameter is found, else added as the user would
    const char* call;        // what the editor holds in their place
    // A printf format that takes one string, the quoted path. An empty string leaves the syntax
    // check out, as in the Playwright row.
    const char* check;       // the syntax check, "%s" the file
    const char* run;         // the runner, from the project folder; empty: none
    // True when npm packages have to be installed in the project folder before its runner can
    // start.
    bool packages;
};

// `sampleLine` and `statements` both end in a newline and carry the file's own indentation, so
// swapping one for the other leaves the neighbouring lines untouched.
const Road kRoads[] = {
    {"Selenium", "RSpec", "spec/new_spec.rb", "    expect(driver.find_element(:tag_name, \"body\")).to be_displayed\n",
     "    driver.find_element(:id, \"username\").send_keys(\"alice\")\n"
     "    expect(driver.find_element(:id, \"username\").attribute(\"value\")).to eq(\"alice\")\n",
     false, true, "    login_as(\"alice\")", "ruby -c %s", "rspec spec/new_spec.rb", false},
    {"Selenium", "Pytest", "tests/new_test.py",
     "        assert self.driver.find_element(By.TAG_NAME, \"body\").is_displayed()\n",
     "        self.driver.find_element(By.ID, \"username\").send_keys(\"alice\")\n"
     "        assert self.driver.find_element(By.ID, \"username\").get_attribute(\"value\") == \"alice\"\n",
     false, true, "        self.login_as(\"alice\")", "python3 -m py_compile %s", "python3 -m pytest -q tests/new_test.py",
     false},
    // The helper file does not import By: the statement locates by an object.
    {"Selenium", "Mocha", "spec/new_spec.js", "    assert.ok(await driver.findElement(By.css('body')).isDisplayed());\n",
     "    await driver.findElement({ id: 'username' }).sendKeys(\"alice\");\n"
     "    assert.strictEqual(await driver.findElement(By.id('username')).getAttribute('value'), 'alice');\n",
     true, false, "    await helper.login_as(driver, \"alice\")", "node --check %s",
     "node_modules/.bin/mocha spec/new_spec.js", true},
    {"Playwright", "PlaywrightTest", "tests/new.spec.ts", "    await expect(page.locator('body')).toBeVisible();\n",
     "    await page.fill(\"#username\", \"alice\");\n"
     "    await expect(page.locator(\"#username\")).toHaveValue(\"alice\");\n",
     false, true, "  await login_as(page, \"alice\")", "", "node_modules/.bin/playwright test tests/new.spec.ts", true},
};

// `m_dir` is declared before `m_window`, so the window is destroyed first and the folder object
// outlives it.
class ExtractFunctionRoad : public ::testing::TestWithParam<Road> {
protected:
    MainFrame* frame() const { return m_window.frame(); }

    testsupport::TempDir m_dir;
    testsupport::MainWindowFixture m_window;
};

} // namespace

TEST_P(ExtractFunctionRoad, ExtractedTestStillCompilesAndPasses)
{
    const Road& road = GetParam();
    // Must live until the runner has finished: its URL goes into the project and again into
    // BASE_URL.
    testsupport::LoopbackHttpServer site(FormPage);
    const std::string project = m_dir.path();
    wxString error;
    ASSERT_TRUE(CreateNewProject("Shop", m_dir.wfile("shop.tpr"), road.test, road.syntax, FromUtf8(site.url("/")), 1,
                                 false, false, &error))
        << ToUtf8(error);
    const std::string file = project + "/" + road.file;
    std::string text = ReadBytes(file);
    // A byte offset. Only text from here on is replaced, so it still marks the start of the first
    // statement when it is turned into an editor line below.
    const size_t at = text.find(road.sampleLine);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, std::string(road.sampleLine).size(), road.statements);
    // Written before the project is opened, so that the editor loads the new statements.
    WriteBytes(file, text);
    if (road.packages) {
        const testsupport::NpmInstall npm = testsupport::InstallNpmPackages(project);
        // An unreachable host skips the test, while an install that fails for another reason is a
        // failure.
        if (!npm.unreachable.empty())
            GTEST_SKIP() << npm.SkipReason();
        ASSERT_EQ(npm.exitCode, 0) << npm.output;
    }

    frame()->GetConfig()->openRecentProjectFilesOnLoadingProject = false;
    frame()->OpenProject(m_dir.wfile("shop.tpr"));
    ASSERT_NE(frame()->GetProject(), nullptr);
    ScriptEditor* editor = frame()->OpenFileInEditor(FromUtf8(file), false);
    ASSERT_NE(editor, nullptr);
    // The first statement with its newline. It holds the literal "alice", so a function body that
    // uses the parameter instead does not match it in the later search.
    const std::string first = std::string(road.statements).substr(0, std::string(road.statements).find('\n') + 1);
    const int line = editor->LineFromPosition(static_cast<int>(at));
    // With `oneLine` there is only a caret, 4 columns in and thus past the indentation, and the
    // dialog has to take the statement from it. Otherwise the selection runs from the start of the
    // first line to the end of the second, without its line break.
    if (road.oneLine)
        editor->GotoPos(editor->PositionFromLine(line) + 4);
    else
        editor->SetSelection(editor->PositionFromLine(line), editor->GetLineEndPosition(line + 1));

    // Created before the dialog so that a message box from its constructor is recorded too.
    testsupport::ModalBoxRecorder boxes;
    {
        RefactorExtractFunctionDialog dialog(editor, frame());
        ASSERT_TRUE(dialog.IsApplicable());
        // The value is source text, quotes included, as it stands in the statement.
        if (!road.detected)
            dialog.AddParameter("username", "\"alice\"");
        ASSERT_EQ(dialog.GetParameterList()->GetItemCount(), 1);
        dialog.GetNameField()->SetValue("login_as");
        ASSERT_TRUE(dialog.ApplyRefactoring());
        // The saved text is compared next, so the rewrites have to be finished first.
        testsupport::WaitForRewrites();
    }
    EXPECT_TRUE(boxes.boxes().empty());
    ASSERT_TRUE(editor->SaveFile());
    const std::string saved = ReadBytes(file);
    // The added newline demands that the call ends its line. The start is not anchored: the two
    // leading spaces in the Playwright row also match a deeper indentation.
    EXPECT_NE(saved.find(std::string(road.call) + "\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find(first), std::string::npos) << "the statement is still in the test";

    std::vector<std::string> checked = {file};
    // The Mocha call goes through `helper`, so the helper file has changed as well and must still
    // parse.
    if (road.packages && std::string(road.syntax) == "Mocha")
        checked.push_back(ToUtf8(frame()->GetProject()->DefaultHelperFile()));
    for (const std::string& path : checked) {
        if (!*road.check)
            break;
        int rc = -1;
        char command[4096];
        std::snprintf(command, sizeof command, road.check, Quote(path).c_str());
        const std::string out = RunCommand(std::string(command) + " 2>&1", &rc);
        EXPECT_EQ(rc, 0) << path << "\n" << out << ReadBytes(path);
    }

    // The shell prints the import's exit status, so "0\n" means the package is there. Without it
    // only the syntax check above counts.
    if (std::string(road.syntax) == "Pytest" && RunCommand("python3 -c 'import selenium' 2>/dev/null; echo $?") != "0\n") {
        std::cout << "Python's selenium package is not installed: the Pytest run is left out.\n";
        return;
    }
    // Starts at -1 so that a command which never reports a status fails the check.
    int rc = -1;
    // `cd` comes first because `road.run` uses paths relative to the project, and `&&` keeps the
    // runner from starting elsewhere if it fails.
    const std::string out = RunCommand("cd " + Quote(project) + " && BASE_URL=" + Quote(site.url("/")) +
                                           " BROWSER=chrome BROWSER_HEADLESS=true " + road.run + " 2>&1",
                                       &rc);
    EXPECT_EQ(rc, 0) << out << "\n" << saved;
    // Marks the document unmodified before the project is closed.
    editor->SetSavePoint();
    frame()->CloseProject();
}

// The suffix must be unique and alphanumeric; each syntax occurs once in the table, giving names
// that end in "/RSpec" or "/Mocha".
INSTANTIATE_TEST_SUITE_P(Frameworks, ExtractFunctionRoad, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.syntax); });
