// Traced lines of Mocha and Playwright Test runs in the real main window:
// projects made by CreateNewProject, a spec that goes through a page object,
// headless Chromium against a loopback page. Run Test up to line (Alt+F9)
// stops in the test body, a pausepoint in the page object's method stops the
// run again, Pause/Continue (F8) lets it pass, and the console holds the
// test's lines in the order they ran. A Playwright file of two tests shows
// its count.
#include "MainFrame.h"
#include "SolvantaApp.h"
#include "executors/ExecutionProcess.h"
#include "executors/TestExecution.h"
#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"
#include "models/ProjectTemplates.h"
#include "settings/AppConfig.h"
#include "support/GuiTestSupport.h"
#include "support/LoopbackHttpServer.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/TestSupport.h"
#include "views/panes/RunPanel.h"
#include "views/editor/ScriptEditor.h"
#include "views/panes/TraceHtmlWindow.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <memory>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

using testsupport::MakeDirs;
using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;
using testsupport::SourceDir;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

SolvantaApp& App() { return *static_cast<SolvantaApp*>(wxApp::GetInstance()); }

std::string ToolsDir() { return SourceDir() + "/../tools/node_modules"; }

struct NodeProject {
    const char* test;
    const char* syntax;
    const char* spec;       // relative to the project
    const char* specSource; // "@" marks the line Run Test up to line starts from
    const char* page;       // the page object the spec goes through
    const char* pageSource; // "@" marks the line of its pausepoint
    // The spec's lines the run goes through, in order, as the console shows them.
    std::vector<std::string> bodyLines;
};

const NodeProject kProjects[] = {
    {"Selenium", "Mocha", "spec/trace_spec.js",
     "const assert = require('assert');\n"
     "const helper = require('../test_helper');\n"
     "const ShopPage = require('../pages/shop_page');\n"
     "\n"
     "describe('Tracing', function () {\n"
     "  this.timeout(helper.timeout);\n"
     "  let driver;\n"
     "\n"
     "  before(async function () {\n"
     "    driver = await helper.startBrowser();\n"
     "  });\n"
     "\n"
     "  after(async function () {\n"
     "    if (driver) await driver.quit();\n"
     "  });\n"
     "\n"
     "  it('reads the heading', async function () {\n"
     "@    await driver.get(helper.siteUrl('/'));\n"
     "    const shop = new ShopPage(driver);\n"
     "    const heading = await shop.heading();\n"
     "    assert.strictEqual(heading, 'Welcome');\n"
     "  });\n"
     "});\n",
     "pages/shop_page.js",
     "const AbstractPage = require('./abstract_page');\n"
     "\n"
     "class ShopPage extends AbstractPage {\n"
     "  async heading() {\n"
     "@    const text = await this.pageText();\n"
     "    return text.trim();\n"
     "  }\n"
     "}\n"
     "\n"
     "module.exports = ShopPage;\n",
     {"await driver.get(helper.siteUrl('/'));", "const shop = new ShopPage(driver);",
      "const heading = await shop.heading();", "assert.strictEqual(heading, 'Welcome');"}},
    {"Playwright", "PlaywrightTest", "tests/trace.spec.ts",
     "import { test, expect } from '../fixtures';\n"
     "const ShopPage = require('../pages/shop_page');\n"
     "\n"
     "test.describe('Tracing', () => {\n"
     "  test('reads the heading', async ({ page }) => {\n"
     "@    await page.goto('/');\n"
     "    const shop = new ShopPage(page);\n"
     "    const heading: string = await shop.heading();\n"
     "    expect(heading).toBe('Welcome');\n"
     "  });\n"
     "});\n",
     "pages/shop_page.js",
     "const AbstractPage = require('./abstract_page');\n"
     "\n"
     "class ShopPage extends AbstractPage {\n"
     "  async heading() {\n"
     "@    const text = await this.pageText();\n"
     "    return text.trim();\n"
     "  }\n"
     "}\n"
     "\n"
     "module.exports = ShopPage;\n",
     {"await page.goto('/');", "const shop = new ShopPage(page);",
      "const heading: string = await shop.heading();", "expect(heading).toBe('Welcome');"}},
};

// The text without its "@" mark, and the 0-based line that carried it.
std::string Unmarked(const std::string& source, int& markedLine)
{
    std::string text;
    markedLine = -1;
    int line = 0;
    for (size_t i = 0; i < source.size(); ++i) {
        if (source[i] == '@' && (i == 0 || source[i - 1] == '\n'))
            markedLine = line;
        else
            text += source[i];
        if (source[i] == '\n')
            ++line;
    }
    return text;
}

struct ConsoleRow {
    std::string file;
    int line;
    std::string code;
};

// The console's rows "[name:line] code", in the order they were added.
std::vector<ConsoleRow> ConsoleRows(TraceHtmlWindow* console)
{
    console->FlushPage();
    std::string text = ToUtf8(console->GetPageSource());
    text = std::regex_replace(text, std::regex("<br\\s*/?>"), "\n");
    text = std::regex_replace(text, std::regex("<[^>]*>"), "");
    for (const auto& entity : std::vector<std::pair<std::string, std::string>>{
             {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}, {"&amp;", "&"}}) {
        for (size_t at = text.find(entity.first); at != std::string::npos; at = text.find(entity.first, at + 1))
            text.replace(at, entity.first.size(), entity.second);
    }
    std::vector<ConsoleRow> rows;
    static const std::regex row("\\[([^:\\]]+):(\\d+)\\] ?(.*)");
    for (const std::string& line : SplitByteLines(text)) {
        std::smatch m;
        if (std::regex_match(line, m, row))
            rows.push_back({m[1].str(), std::stoi(m[2].str()), m[3].str()});
    }
    return rows;
}

class NodeLineTracing : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_window = std::make_unique<testsupport::MainWindowFixture>([] {
            AppConfig config;
            config.Load();
            config.browserHeadless = true;
            config.alwaysShowStartPage = false;
            config.testExecutionPath = FromUtf8(ToolsDir() + "/.bin:/usr/bin:/bin");
            config.Save();
        });
        App().SetMainFrame(frame());
        testing::internal::CaptureStdout();
        // The test binary's own ports: other programs may hold the product's range.
        const bool started = App().StartTraceServer();
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(started);
    }

    void TearDown() override
    {
        if (RunPanel* run = frame()->GetCurrentRun())
            run->KillExecution();
        PumpEvents(50);
        App().CloseTraceServer();
        App().SetMainFrame(nullptr);
        m_window.reset();
    }

    MainFrame* frame() const { return m_window->frame(); }

    // The project with the spec and its page object, opened in the window.
    std::string Open(const NodeProject& p)
    {
        const std::string project = m_dir.file("shop");
        MakeDirs(project);
        EXPECT_TRUE(CreateNewProject("Shop", FromUtf8(project + "/shop.tpr"), p.test, p.syntax,
                                     FromUtf8(m_site.url("/")), 1, false, false));
        EXPECT_EQ(symlink(ToolsDir().c_str(), (project + "/node_modules").c_str()), 0);
        // The generated sample spec is not part of these runs.
        std::remove((project + (std::string(p.syntax) == "Mocha" ? "/spec/new_spec.js" : "/tests/new.spec.ts")).c_str());
        WriteBytes(project + "/" + p.spec, Unmarked(p.specSource, m_specLine));
        WriteBytes(project + "/" + p.page, Unmarked(p.pageSource, m_pageLine));
        frame()->OpenProject(FromUtf8(project + "/shop.tpr"));
        EXPECT_NE(frame()->GetProject(), nullptr);
        return project;
    }

    ScriptEditor* Show(const std::string& file)
    {
        ScriptEditor* editor = frame()->OpenFileInEditor(FromUtf8(file), false);
        frame()->SelectEditorByFilePath(FromUtf8(file));
        return editor;
    }

    void Press(ScriptEditor* editor, int key, int modifiers)
    {
        editor->SetFocus();
        PumpEvents(50);
        wxUIActionSimulator keys;
        keys.Char(key, modifiers);
    }

    int m_specLine = -1;
    int m_pageLine = -1;
    TempDir m_dir;
    testsupport::LoopbackHttpServer m_site{testsupport::SampleSitePage};
    testsupport::ModalBoxRecorder m_boxes;
    std::unique_ptr<testsupport::MainWindowFixture> m_window;
};

class NodePausepoints : public NodeLineTracing, public ::testing::WithParamInterface<NodeProject> {};

} // namespace

TEST_P(NodePausepoints, StopInTheTestBodyAndInAPageObjectThenPass)
{
    const NodeProject& p = GetParam();
    ASSERT_EQ(access((ToolsDir() + "/.bin/mocha").c_str(), X_OK), 0) << "run scripts/install-deps";
    const std::string project = Open(p);
    const std::string spec = project + "/" + p.spec;
    const std::string page = project + "/" + p.page;

    // A pausepoint on the first line of the page object's method (Ctrl+F9).
    ScriptEditor* pageEditor = Show(page);
    ASSERT_NE(pageEditor, nullptr);
    pageEditor->GotoLine(m_pageLine);
    Press(pageEditor, WXK_F9, wxMOD_CONTROL);
    ASSERT_TRUE(PumpEventsUntil([&] { return pageEditor->MarkerGet(m_pageLine) & (1 << ScriptEditor::MARKER_PAUSEPOINT); },
                                5000));

    // Run Test up to line (Alt+F9) from the first line of the test's body.
    ScriptEditor* specEditor = Show(spec);
    ASSERT_NE(specEditor, nullptr);
    specEditor->GotoLine(m_specLine);
    const size_t tabs = frame()->GetRunNotebook()->GetPageCount();
    Press(specEditor, WXK_F9, wxMOD_ALT);
    ASSERT_TRUE(PumpEventsUntil([&] { return frame()->GetRunNotebook()->GetPageCount() > tabs; }, 10000));
    RunPanel* tab = frame()->GetCurrentRun();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->GetExecution()->m_executionType, "test_case");
    SCOPED_TRACE(ToUtf8(tab->GetRawView()->GetValue()).substr(0, 4000));

    // Held at that line: the pause file is there, the marker on the line, and
    // the run waits.
    ASSERT_TRUE(PumpEventsUntil([&] { return wxFileName::FileExists(tab->GetPauseFilePath()); }, 120000))
        << "the run never paused";
    PumpEvents(1500);
    EXPECT_TRUE(tab->IsExecuting());
    EXPECT_TRUE(wxFileName::FileExists(tab->GetPauseFilePath()));
    EXPECT_EQ(frame()->GetCurrentEditor(), specEditor);
    EXPECT_TRUE(specEditor->MarkerGet(m_specLine) & (1 << ScriptEditor::MARKER_EXECUTION_LINE));
    std::vector<ConsoleRow> rows = ConsoleRows(frame()->GetConsole());
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().line, m_specLine + 1);
    EXPECT_EQ(rows.back().code, p.bodyLines.front());

    // F8 lets it go on to the page object's method, where it stops again.
    Press(specEditor, WXK_F8, 0);
    ASSERT_TRUE(PumpEventsUntil([&] { return !wxFileName::FileExists(tab->GetPauseFilePath()); }, 5000));
    ASSERT_TRUE(PumpEventsUntil([&] { return wxFileName::FileExists(tab->GetPauseFilePath()); }, 60000))
        << "the page object's pausepoint did not stop the run";
    PumpEvents(1000);
    EXPECT_TRUE(tab->IsExecuting());
    EXPECT_EQ(frame()->GetCurrentEditor(), pageEditor);
    EXPECT_TRUE(pageEditor->MarkerGet(m_pageLine) & (1 << ScriptEditor::MARKER_EXECUTION_LINE));

    // F8 again: the test passes.
    Press(pageEditor, WXK_F8, 0);
    ASSERT_TRUE(PumpEventsUntil([&] { return !tab->IsExecuting(); }, 120000));
    PumpEvents(300);
    EXPECT_EQ(tab->GetExecution()->m_passed, 1) << ToUtf8(tab->GetRawView()->GetValue());
    EXPECT_EQ(tab->GetExecution()->m_failed, 0);

    // The spec's lines in the order they ran, each with its text; the page
    // object's lines come between them.
    rows = ConsoleRows(frame()->GetConsole());
    std::vector<std::string> specRows;
    bool pageTraced = false;
    const std::string specName = wxFileName(FromUtf8(spec)).GetFullName().ToStdString();
    for (const ConsoleRow& row : rows) {
        if (row.file == specName)
            specRows.push_back(row.code);
        pageTraced = pageTraced || (row.file == "shop_page.js" && row.line == m_pageLine + 1);
    }
    EXPECT_EQ(specRows, p.bodyLines);
    EXPECT_TRUE(pageTraced);
    EXPECT_TRUE(m_boxes.boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Runners, NodePausepoints, ::testing::ValuesIn(kProjects),
                         [](const ::testing::TestParamInfo<NodeProject>& info) { return std::string(info.param.syntax); });

// Shift+F9 on a Playwright file of two tests: the run tab says how many will
// run before the first one ends, and counts them.
TEST_F(NodeLineTracing, PlaywrightFileRunShowsItsCount)
{
    const NodeProject& p = kProjects[1];
    const std::string project = Open(p);
    const std::string spec = project + "/tests/two.spec.ts";
    WriteBytes(spec, "import { test, expect } from '../fixtures';\n"
                     "\n"
                     "test('opens the site', async ({ page }) => {\n"
                     "  await page.goto('/');\n"
                     "  await expect(page).toHaveTitle('Sample Site');\n"
                     "});\n"
                     "\n"
                     "test('reads the heading', async ({ page }) => {\n"
                     "  await page.goto('/');\n"
                     "  await expect(page.locator('h1')).toHaveText('Welcome');\n"
                     "});\n");
    ScriptEditor* editor = Show(spec);
    ASSERT_NE(editor, nullptr);
    const size_t tabs = frame()->GetRunNotebook()->GetPageCount();
    Press(editor, WXK_F9, wxMOD_SHIFT);
    ASSERT_TRUE(PumpEventsUntil([&] { return frame()->GetRunNotebook()->GetPageCount() > tabs; }, 10000));
    RunPanel* tab = frame()->GetCurrentRun();
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(PumpEventsUntil(
        [&] { return tab->GetStatusLabel()->GetLabelText().Trim() == "About to run 2 tests."; }, 120000))
        << ToUtf8(tab->GetStatusLabel()->GetLabelText());
    EXPECT_EQ(tab->GetProgress().GetTotal(), 2);
    ASSERT_TRUE(PumpEventsUntil([&] { return !tab->IsExecuting(); }, 120000));
    PumpEvents(300);
    SCOPED_TRACE(ToUtf8(tab->GetRawView()->GetValue()).substr(0, 4000));
    EXPECT_EQ(tab->GetExecution()->m_passed, 2);
    EXPECT_EQ(tab->GetProgress().GetTotal(), 2);
    EXPECT_EQ(tab->GetProgress().GetCompleted(), 2);
    EXPECT_TRUE(m_boxes.boxes().empty());
}
