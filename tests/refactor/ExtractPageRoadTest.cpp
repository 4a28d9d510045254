// Extract to Page Function on projects made by CreateNewProject, in the real
// window: the first test's statements become a function of a new page
// class, the test calls it through the page object, and the real runner
// passes the test through that function in headless Chromium against a
// loopback page. Watir has no packaged gem: its test is checked by `ruby -c`.
#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "refactor/RefactorExtractPageDialog.h"
#include "settings/AppConfig.h"
#include "refactor/RoadSupport.h"
#include "support/LoopbackHttpServer.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "views/editor/ScriptEditor.h"

#include <wx/combobox.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using testsupport::FormPage;
using testsupport::Quote;
using testsupport::ReadBytes;
using testsupport::RunCommand;
using testsupport::WriteBytes;

namespace {

// One row per framework and syntax pair. `call` and `page` must agree with the names the test
// types into the dialog: "FormPage" gives the variable `form_page` and the file
// `pages/form_page.*`, and "fill_name" gives the function.
struct PageRoad {
    const char* test;
    const char* syntax;
    const char* file;        // the sample test, relative to the project
    // Null when the line is to be found by its position in the file instead, as in the Watir row.
    const char* sampleLine;  // the line of the sample test the statements replace
    const char* statements;  // both lines are extracted
    // Searched for with a newline after it. The Watir call ends right after the function's name,
    // so that row passes only if no argument is handed over.
    const char* call;        // what the test holds in their place
    const char* page;        // the new page file
    const char* check;       // syntax check, "%s" the file; empty: none
    const char* run;         // the runner, from the project folder; empty: none
    bool packages;
};

// The Playwright row pairs a TypeScript test with a JavaScript page file, which is why its syntax
// check is applied to the page alone.
const PageRoad kPageRoads[] = {
    {"Selenium", "RSpec", "spec/new_spec.rb", "    expect(driver.find_element(:tag_name, \"body\")).to be_displayed\n",
     "    driver.find_element(:id, \"username\").send_keys(\"alice\")\n"
     "    expect(driver.find_element(:id, \"username\").attribute(\"value\")).to eq(\"alice\")\n",
     "    form_page.fill_name(\"alice\")", "pages/form_page.rb", "ruby -c %s", "rspec spec/new_spec.rb", false},
    {"Watir", "RSpec", "spec/new_spec.rb", nullptr,
     "    browser.text_field(id: \"username\").set(\"alice\")\n"
     "    expect(browser.text_field(id: \"username\").value).to eq(\"alice\")\n",
     "    form_page.fill_name", "pages/form_page.rb", "ruby -c %s", "", false},
    {"Selenium", "Pytest", "tests/new_test.py",
     "        assert self.driver.find_element(By.TAG_NAME, \"body\").is_displayed()\n",
     "        self.driver.find_element(By.ID, \"username\").send_keys(\"alice\")\n"
     "        assert self.driver.find_element(By.ID, \"username\").get_attribute(\"value\") == \"alice\"\n",
     "        form_page.fill_name(\"alice\")", "pages/form_page.py", "python3 -m py_compile %s",
     "python3 -m pytest -q tests/new_test.py", false},
    {"Selenium", "Mocha", "spec/new_spec.js", "    assert.ok(await driver.findElement(By.css('body')).isDisplayed());\n",
     "    await driver.findElement(By.id(\"username\")).sendKeys(\"alice\");\n"
     "    assert.strictEqual(await driver.findElement(By.id('username')).getAttribute('value'), 'alice');\n",
     "    await form_page.fill_name(\"alice\");", "pages/form_page.js", "node --check %s",
     "node_modules/.bin/mocha spec/new_spec.js", true},
    {"Playwright", "PlaywrightTest", "tests/new.spec.ts", "    await expect(page.locator('body')).toBeVisible();\n",
     "    await page.fill(\"#username\", \"alice\");\n"
     "    await expect(page.locator(\"#username\")).toHaveValue(\"alice\");\n",
     "    await form_page.fill_name(\"alice\");", "pages/form_page.js", "node --check %s",
     "node_modules/.bin/playwright test tests/new.spec.ts", true},
};

// The window is declared last and so destroyed first, while the folder object still exists.
class ExtractPageRoad : public ::testing::TestWithParam<PageRoad> {
protected:
    MainFrame* frame() const { return m_window.frame(); }

    testsupport::TempDir m_dir;
    testsupport::MainWindowFixture m_window;
};

} // namespace

TEST_P(ExtractPageRoad, TestPassesThroughTheNewPageFunction)
{
    const PageRoad& road = GetParam();
    // Serves the page for the whole test, since the runner at the end still loads it.
    testsupport::LoopbackHttpServer site(FormPage);
    const std::string project = m_dir.path();
    wxString error;
    ASSERT_TRUE(CreateNewProject("Shop", m_dir.wfile("shop.tpr"), road.test, road.syntax, FromUtf8(site.url("/")), 1,
                                 false, false, &error))
        << ToUtf8(error);
    const std::string file = project + "/" + road.file;
    std::string text = ReadBytes(file);
    // `at` and `length` describe the bytes to replace, line break included; both branches below
    // must set them.
    size_t at = std::string::npos;
    size_t length = 0;
    if (road.sampleLine) {
        at = text.find(road.sampleLine);
        length = std::string(road.sampleLine).size();
    } else {
        // The sample's last statement: the line before the test's "end".
        at = text.rfind("\n  end\n");
        ASSERT_NE(at, std::string::npos) << text;
        // `at` is now the newline that ends the last statement. Searching back from the byte
        // before it finds the previous newline, and one more is the line's start. In "  it\n
        // x.y\n  end\n" the match is at 12, the previous newline at 4, so the line starts at 5.
        at = text.rfind('\n', at - 1) + 1;
        // Counts the line with its newline: in the same example 12 + 1 - 5 = 8 bytes, "    x.y\n".
        length = text.find('\n', at) + 1 - at;
    }
    // Catches a `sampleLine` that the template no longer contains; the other branch has checked
    // its own search already.
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, length, road.statements);
    WriteBytes(file, text);
    if (road.packages) {
        // Done before the window opens the project, so a skip or a failed install ends the test
        // early.
        const testsupport::NpmInstall npm = testsupport::InstallNpmPackages(project);
        if (!npm.unreachable.empty())
            GTEST_SKIP() << npm.SkipReason();
        ASSERT_EQ(npm.exitCode, 0) << npm.output;
    }

    // Set before OpenProject, so that the only tab the test works with is the one it opens itself.
    frame()->GetConfig()->openRecentProjectFilesOnLoadingProject = false;
    frame()->OpenProject(m_dir.wfile("shop.tpr"));
    ASSERT_NE(frame()->GetProject(), nullptr);
    ScriptEditor* editor = frame()->OpenFileInEditor(FromUtf8(file), false);
    ASSERT_NE(editor, nullptr);
    // Still valid after the replacement, because the bytes before `at` have not changed.
    const int line = editor->LineFromPosition(static_cast<int>(at));
    // Covers both statements and stops before the second one's line break.
    editor->SetSelection(editor->PositionFromLine(line), editor->GetLineEndPosition(line + 1));

    testsupport::ModalBoxRecorder boxes;
    {
        RefactorExtractPageDialog dialog(editor, frame());
        ASSERT_TRUE(dialog.IsApplicable());
        dialog.GetPageField()->SetValue("FormPage");
        dialog.GetNameField()->SetValue("fill_name");
        // Only the name changes; the value found in the statements is passed back as it was. The
        // list may be empty, as the Watir row expects, so index 0 is read only after the check.
        if (!dialog.GetParameters().empty())
            dialog.UpdateParameter(0, "name", dialog.GetParameters()[0].value);
        ASSERT_TRUE(dialog.ApplyRefactoring());
        // Both files are read from disk below, so the rewrites must be done by then.
        testsupport::WaitForRewrites();
    }
    EXPECT_TRUE(boxes.boxes().empty());
    ASSERT_TRUE(editor->SaveFile());
    const std::string saved = ReadBytes(file);
    // Only the test's editor is saved here, so the refactoring itself must have written the page
    // file.
    const std::string page = ReadBytes(project + "/" + road.page);
    EXPECT_NE(saved.find(std::string(road.call) + "\n"), std::string::npos) << saved;
    EXPECT_NE(page.find("fill_name"), std::string::npos) << page;

    // The list holds copies of both paths, so `path == file` compares text, not identity.
    for (const std::string& path : {file, project + "/" + road.page}) {
        // The TypeScript test is left to the runner; `node --check` sees just its page file.
        if (!*road.check || (path == file && std::string(road.syntax) == "PlaywrightTest"))
            continue;
        int rc = -1;
        char command[4096];
        std::snprintf(command, sizeof command, road.check, Quote(path).c_str());
        const std::string out = RunCommand(std::string(command) + " 2>&1", &rc);
        EXPECT_EQ(rc, 0) << path << "\n" << out << ReadBytes(path);
    }
    // The Watir row ends here, after both of its files have passed `ruby -c`.
    if (!*road.run)
        return;
    if (std::string(road.syntax) == "Pytest" && RunCommand("python3 -c 'import selenium' 2>/dev/null; echo $?") != "0\n") {
        std::cout << "Python's selenium package is not installed: the Pytest run is left out.\n";
        return;
    }
    int rc = -1;
    // Redirecting stderr puts the runner's own errors into the failure message, next to the test
    // and page texts.
    const std::string out = RunCommand("cd " + Quote(project) + " && BASE_URL=" + Quote(site.url("/")) +
                                           " BROWSER=chrome BROWSER_HEADLESS=true " + road.run + " 2>&1",
                                       &rc);
    EXPECT_EQ(rc, 0) << out << "\n" << saved << "\n" << page;
    editor->SetSavePoint();
    frame()->CloseProject();
}

INSTANTIATE_TEST_SUITE_P(Frameworks, ExtractPageRoad, ::testing::ValuesIn(kPageRoads),
                         [](const ::testing::TestParamInfo<PageRoad>& info) {
                             // RSpec occurs twice in the table, so the syntax alone would give
                             // duplicate names; adding the framework gives "RSpecSelenium" and
                             // "RSpecWatir".
                             return std::string(info.param.syntax) + info.param.test;
                         });
