// New projects checked with the real tools: every framework combination is
// generated through CreateNewProject, every source file passes its
// language's syntax check, the runner lists the first test, and where the
// browser and driver are on this machine the first test runs against a
// local site in headless Chromium.
#include "models/ProjectTemplates.h"

#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <wx/dir.h>
#include <wx/filename.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using testsupport::ReadBytes;
using testsupport::RunCommand;
using testsupport::HttpReply;
using testsupport::LoopbackHttpServer;
using testsupport::TempDir;

namespace {

std::string Quote(const std::string& text)
{
    return ToUtf8(QuoteShellArgument(FromUtf8(text)));
}

bool Exists(const std::string& path)
{
    return wxFileName::Exists(FromUtf8(path));
}

// Debian's interpreter holds the Selenium bindings; another python3 earlier
// on PATH may not.
std::string Python()
{
    return Exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

// Runs a shell command in `dir` and returns its output with stderr.
std::string RunIn(const std::string& dir, const std::string& command, int* exitCode)
{
    return RunCommand("cd " + Quote(dir) + " && " + command + " 2>&1", exitCode);
}

// Every file below `dir`, relative, without installed packages.
std::set<std::string> FilesBelow(const std::string& dir)
{
    wxArrayString found;
    wxDir::GetAllFiles(FromUtf8(dir), &found, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    std::set<std::string> files;
    for (const wxString& path : found) {
        std::string relative = ToUtf8(path).substr(dir.size() + 1);
        if (relative.rfind("node_modules/", 0) != 0 && relative.find("__pycache__") == std::string::npos &&
            relative.rfind("package-lock.json", 0) != 0 && relative.rfind("test-results/", 0) != 0)
            files.insert(relative);
    }
    return files;
}

// The syntax check of one generated file, chosen by its name; empty when
// the file is not source code.
std::string SyntaxCheck(const std::string& relative)
{
    auto endsWith = [&](const std::string& tail) {
        return relative.size() >= tail.size() && relative.compare(relative.size() - tail.size(), tail.size(), tail) == 0;
    };
    if (endsWith(".rb") || endsWith(".rake") || endsWith("Rakefile"))
        return "ruby -c " + Quote(relative);
    if (endsWith(".py"))
        return Python() + " -m py_compile " + Quote(relative);
    if (endsWith(".js"))
        return "node --check " + Quote(relative);
    if (endsWith(".erb"))
        return "erb -x -T - " + Quote(relative) + " | ruby -c";
    return {};
}

// The site the first tests run against. Its page holds an image: a request
// for the image shows that a browser rendered the page, which an HTTP client
// alone would not fetch.
const char* const kImagePath = "/seen-by-browser.gif";

HttpReply SitePage(const std::string& path)
{
    HttpReply reply;
    reply.headers.push_back({"Content-Type", "text/html; charset=utf-8"});
    if (path == "/") {
        reply.body = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Sample Site</title></head>\n"
                     "<body><h1>Welcome</h1><img src=\"" + std::string(kImagePath) + "\" alt=\"\"></body></html>\n";
    } else {
        reply.status = 404;
    }
    return reply;
}

struct Combination {
    const char* test;
    const char* syntax;
    std::set<std::string> skeleton;  // every file the new project holds
    const char* list;                // command that lists the tests
    const char* listed;              // what the listing says
    const char* run;                 // command that runs the first test, empty: not run here
    const char* passed;              // what a passing run says
};

const char* const kRspecRun = "rspec";

} // namespace

TEST(GeneratedProjects, EveryCombinationIsCompleteValidListedAndItsFirstTestPasses)
{
    for (const char* tool : {"ruby", "rspec", "cucumber", "node", "npm", "chromium", "chromedriver"}) {
        int rc = 0;
        RunCommand(std::string("command -v ") + tool + " >/dev/null", &rc);
        ASSERT_EQ(rc, 0) << tool << " is missing: run scripts/install-deps";
    }
    const std::set<std::string> common = {"shop.tpr", "kelvorant.rake"};
    const std::set<std::string> rspecCommon = {"kelvorant_rspec_formatter.rb", "brenmoor_utils.rb", "Rakefile",
                                               ".rspec", "spec/spec_helper.rb"};
    const std::string pytest = Python() + " -m pytest -p no:cacheprovider";
    const std::string collect = pytest + " --collect-only -q";
    const std::vector<Combination> combinations = {
        {"Selenium", "RSpec", {"test_helper.rb", "pages/abstract_page.rb", "spec/new_spec.rb"},
         "rspec --dry-run", "1 example, 0 failures", kRspecRun, "1 example, 0 failures"},
        {"Watir", "RSpec", {"test_helper.rb", "pages/abstract_page.rb", "spec/new_spec.rb"},
         "rspec --dry-run", "1 example, 0 failures", "", ""},
        {"Appium", "RSpec", {"test_helper.rb", "pages/abstract_page.rb", "spec/new_spec.rb"},
         "rspec --dry-run", "1 example, 0 failures", "", ""},
        {"API", "RSpec",
         {"test_helper.rb", "spec/sample_soap_spec.rb", "spec/sample_rest_spec.rb", "spec/sample_graphql_spec.rb",
          "testdata/c_to_f.xml.erb", "Readme.txt"},
         "rspec --dry-run", "4 examples, 0 failures", "", ""},
        {"Selenium", "Cucumber",
         {"brenmoor_utils.rb", "pages/abstract_page.rb", "features/new.feature", "features/support/env.rb",
          "features/support/hooks.rb", "features/support/step_helper.rb",
          "features/support/solvanta_formatter_loader.rb"},
         "cucumber --dry-run", "1 scenario (1 skipped)", "cucumber", "1 scenario (1 passed)"},
        {"Selenium", "Mocha",
         {"test_helper.js", "spec/new_spec.js", "Rakefile", "package.json", "pages/abstract_page.js", ".mocharc.js"},
         "npx mocha --dry-run", "1 passing", "npx mocha", "1 passing"},
        {"Playwright", "Mocha",
         {"test_helper.js", "spec/new_spec.js", "Rakefile", "package.json", "pages/abstract_page.js", ".mocharc.js"},
         "npx mocha --dry-run", "1 passing", "npx mocha", "1 passing"},
        {"Selenium", "Pytest",
         {"pages/abstract_page.py", "test_helper.py", "tests/new_test.py", "Rakefile", "conftest.py"},
         collect.c_str(), "1 test collected", pytest.c_str(), "1 passed"},
        // Playwright for Python is not packaged for this machine: listed only.
        {"Playwright", "PyTest",
         {"pages/abstract_page.py", "test_helper.py", "tests/new_test.py", "Rakefile", "conftest.py"},
         collect.c_str(), "1 test collected", "", ""},
        {"Playwright", "PlaywrightTest",
         {"pages/abstract_page.js", "test_helper.js", "tests/new.spec.ts", "package.json", "playwright.config.ts",
          "Rakefile", "fixtures.js"},
         "npx playwright test --list", "Total: 1 test in 1 file", "npx playwright test", "1 passed"},
    };

    LoopbackHttpServer site(SitePage);
    testsupport::RowsLeftOffline offline;
    for (const Combination& c : combinations) {
        const std::string label = std::string(c.test) + "/" + c.syntax;
        SCOPED_TRACE(label);
        TempDir dir;
        wxString error;
        ASSERT_TRUE(CreateNewProject("Shop", dir.wfile("shop.tpr"), c.test, c.syntax, FromUtf8(site.url("/")), 1,
                                     false, false, &error))
            << ToUtf8(error);

        std::set<std::string> expected = common;
        expected.insert(c.skeleton.begin(), c.skeleton.end());
        if (std::string(c.syntax) == "RSpec")
            expected.insert(rspecCommon.begin(), rspecCommon.end());
        EXPECT_EQ(FilesBelow(dir.path()), expected);

        for (const std::string& file : FilesBelow(dir.path())) {
            const std::string text = ReadBytes(dir.file(file));
            // The project file keeps the spec and page templates unrendered.
            if (file != "shop.tpr")
                EXPECT_EQ(text.find("{{"), std::string::npos) << file << " holds an unfilled placeholder";
            const std::string check = SyntaxCheck(file);
            if (!check.empty()) {
                int rc = -1;
                const std::string out = RunIn(dir.path(), check, &rc);
                EXPECT_EQ(rc, 0) << check << "\n" << out;
            }
            if (file == "package.json")
                EXPECT_NO_THROW(nlohmann::json::parse(text)) << file;
        }

        if (Exists(dir.file("package.json"))) {
            const testsupport::NpmInstall npm = testsupport::InstallNpmPackages(dir.path());
            if (!npm.unreachable.empty()) {
                offline.Add(npm, std::string(c.test) + " " + c.syntax);
                continue;
            }
            ASSERT_EQ(npm.exitCode, 0) << npm.output;
        }

        int rc = -1;
        std::string out = RunIn(dir.path(), c.list, &rc);
        EXPECT_EQ(rc, 0) << c.list << "\n" << out;
        EXPECT_NE(out.find(c.listed), std::string::npos) << c.list << "\n" << out;

        if (*c.run) {
            const size_t visitsBefore = site.requests().size();
            // The environment the IDE gives a test run; BASE_URL is left out
            // on purpose so the URL written into the new project is used.
            const std::string environment = "env -u BASE_URL BROWSER=Chrome BROWSER_HEADLESS=true ";
            out = RunIn(dir.path(), environment + c.run, &rc);
            EXPECT_EQ(rc, 0) << c.run << "\n" << out;
            EXPECT_NE(out.find(c.passed), std::string::npos) << c.run << "\n" << out;
            const auto requests = site.requests();
            const std::vector<std::string> visits(requests.begin() + visitsBefore, requests.end());
            EXPECT_NE(std::find(visits.begin(), visits.end(), "/"), visits.end()) << "the site was not opened";
            EXPECT_NE(std::find(visits.begin(), visits.end(), kImagePath), visits.end())
                << "no browser rendered the site";
        }
    }
    if (!offline.rows.empty())
        GTEST_SKIP() << offline.Message();
}

// A failing first test must fail the run: a site that is not there.
TEST(GeneratedProjects, FirstTestFailsWhenTheSiteIsNotThere)
{
    TempDir dir;
    const std::string url = "http://127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()) + "/";
    ASSERT_TRUE(CreateNewProject("Shop", dir.wfile("shop.tpr"), "Selenium", "Pytest", FromUtf8(url), 1, false, false));
    int rc = 0;
    const std::string out = RunIn(dir.path(), "env -u BASE_URL BROWSER_HEADLESS=true " + Python() +
                                                  " -m pytest -p no:cacheprovider -q", &rc);
    EXPECT_NE(rc, 0) << out;
    EXPECT_EQ(out.find("1 passed"), std::string::npos) << out;
}

// The site URL is written into the helpers as a string literal: quotes in it
// cannot change the generated code.
TEST(GeneratedProjects, SiteUrlWithQuotesStaysInsideItsLiteral)
{
    const std::string url = "http://127.0.0.1/a'b\"c#{exit 3}";
    struct Case {
        const char* test;
        const char* syntax;
        const char* helper;
        std::string print;  // prints the helper's default URL
    } cases[] = {
        {"Selenium", "RSpec", "test_helper.rb",
         "ruby -e 'require \"./test_helper\"; include TestHelper; ENV.delete(\"BASE_URL\"); print base_url'"},
        {"Selenium", "Cucumber", "features/support/env.rb",
         "ruby -e 'def World(*) end; require \"./features/support/env\"; print DEFAULT_BASE_URL'"},
        {"Playwright", "PlaywrightTest", "test_helper.js", "env -u BASE_URL node -e 'process.stdout.write(require(\"./test_helper\").baseUrl())'"},
        {"Selenium", "Pytest", "test_helper.py",
         "env -u BASE_URL " + Python() + " -c 'import sys, test_helper; sys.stdout.write(test_helper.base_url())'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.test) + "/" + c.syntax);
        TempDir dir;
        ASSERT_TRUE(CreateNewProject("Shop", dir.wfile("shop.tpr"), c.test, c.syntax, FromUtf8(url), 1, false, false));
        int rc = -1;
        const std::string out = RunIn(dir.path(), c.print, &rc);
        EXPECT_EQ(rc, 0) << out;
        EXPECT_EQ(out, url);
    }
}

TEST(GeneratedProjects, AppiumAppIsWrittenIntoTheHelperOfItsPlatform)
{
    struct Case {
        const char* app;
        const char* platform;
    } cases[] = {
        {"/apps/Shop.ipa", "\"iOS\""},
        {"/apps/Shop.app.zip", "\"iOS\""},
        {"/apps/It's.app", "\"mac\""},
        {"com.example.shop", "\"mac\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.app);
        TempDir dir;
        ASSERT_TRUE(CreateNewProject("Shop", dir.wfile("shop.tpr"), "Appium", "RSpec", c.app, 1, false, false));
        EXPECT_NE(ReadBytes(dir.file("test_helper.rb")).find(c.platform), std::string::npos);
        int rc = -1;
        const std::string out = RunIn(
            dir.path(), "ruby -e 'require \"./test_helper\"; include TestHelper; ENV.delete(\"APP\"); print app'", &rc);
        EXPECT_EQ(rc, 0) << out;
        EXPECT_EQ(out, c.app);
    }
}

// Files copied from the templates folder arrive byte for byte; the API
// project's Rakefile names its own samples and its Readme keeps CR LF.
TEST(GeneratedProjects, CopiedAndAdaptedFiles)
{
    struct Case {
        const char* test;
        const char* syntax;
        const char* file;
        const char* templateName;
    } copies[] = {
        {"Selenium", "Mocha", "package.json", "selenium_mocha_package_json.inja"},
        {"Playwright", "Mocha", "package.json", "playwright_mocha_package_json.inja"},
        {"Playwright", "PlaywrightTest", "package.json", "playwright_test_package_json.inja"},
        {"Playwright", "PlaywrightTest", "playwright.config.ts", "playwright.config.ts"},
        {"Selenium", "Pytest", "Rakefile", "Rakefile.python"},
    };
    for (const Case& c : copies) {
        SCOPED_TRACE(std::string(c.test) + "/" + c.syntax + " " + c.file);
        TempDir dir;
        ScaffoldNewProject(dir.wpath(), c.test, c.syntax, "http://127.0.0.1/", false, false);
        EXPECT_EQ(ReadBytes(dir.file(c.file)), ReadBytes(ToUtf8(GetTemplatePath(c.templateName))));
    }

    TempDir dir;
    ScaffoldNewProject(dir.wpath(), "API", "RSpec", "http://127.0.0.1/", false, false);
    const std::string rakefile = ReadBytes(dir.file("Rakefile"));
    for (const char* name : {"sample_soap_spec.rb", "sample_rest_spec.rb", "sample_graphql_spec.rb"})
        EXPECT_NE(rakefile.find(name), std::string::npos) << name;
    EXPECT_EQ(rakefile.find("01_login_spec.rb"), std::string::npos);
    const std::string readme = ReadBytes(dir.file("Readme.txt"));
    EXPECT_EQ(readme.rfind("This test project contains structure of API Tests", 0), 0u);
    EXPECT_NE(readme.find("ones.\r\n\r\nFor more, check out \r\n  * eBook: '"), std::string::npos);
    const std::string ending = "run in the Kelvorant CT server.\n";
    EXPECT_EQ(readme.compare(readme.size() - ending.size(), ending.size(), ending), 0);
}
