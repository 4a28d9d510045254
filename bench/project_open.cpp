// Opening a large project: the folder scan plus the full caching of every
// file, measured against reading the same files with `cat` in the same run,
// and at three project sizes to show how the time grows.
//
// Last line: ratio_to_cat=X scaling_10k_over_2_5k=Y
#include "models/Project.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

// Generates three synthetic projects in a temporary folder, then times Project on each and cat on
// the largest. One running index per file fixes its framework, kind, folder and text, so every run
// builds the same trees. GenerateProject returns the paths of the source files it wrote; their
// number is what TimeOpen holds the scan and the cache to, and the paths themselves are what
// TimeCat reads. Generation must finish before the timing starts, and cout is diverted only around
// the calls to TimeOpen. Best reduces the repeats to the fastest run, and the closing ratios are
// made from those.
extern char** environ;

namespace {

// Must match the switch in WriteSourceFile: GenerateProject picks the framework with n %
// kFrameworks, and the remainders 0 to 4 are cases 0 to 3 and the default.
constexpr int kFrameworks = 5;
constexpr int kFilesPerFolder = 200;

// Creates each level of the path in turn, since mkdir makes only the last one. An absolute path
// gives an empty first piece, so "/tmp/x" is tried as "/", "/tmp/" and "/tmp/x/". Results are
// ignored because most levels already exist; if a folder could not be made, WriteFile fails to
// open its file there and stops the program.
void MakeDirs(const std::string& path)
{
    std::string partial;
    std::stringstream in(path);
    std::string piece;
    while (std::getline(in, piece, '/')) {
        partial += piece + "/";
        mkdir(partial.c_str(), 0700);
    }
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    // One test covers the open as well: a stream that failed to open stays in the failed state and
    // the insertion above writes nothing.
    if (!out) {
        std::cerr << "cannot write " << path << "\n";
        std::exit(1);
    }
}

// Zero-pads to five digits, so 42 becomes "00042" and names of all indexes up to 99999 have equal
// length and sort in numeric order. Sixteen bytes hold even the longest int, a sign and ten
// digits, with its terminator.
std::string Pad(int n)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%05d", n);
    return buf;
}

// About 200 lines of each kind; names depend on the index only.
std::string RubySpec(int n)
{
    std::string t = "require_relative '../../pages/ruby/login_page'\n\ndescribe \"Feature " + Pad(n) + "\" do\n";
    t += "  before(:all) do\n    @driver = start_driver\n  end\n\n";
    // The repeat counts in these generators differ because the blocks do: 21 blocks of 8 lines
    // here, plus 11 lines around them, give 179 lines. Changing a block's length changes the
    // amount of text measured.
    for (int i = 0; i < 21; ++i)
        t += "  it \"checks case " + Pad(n) + "_" + std::to_string(i) + "\" do\n    page = LoginPage.new(@driver)\n"
             "    page.enter_user(\"user" + std::to_string(i) + "\")\n    page.submit\n"
             "    expect(page.title).to eq(\"Home\")\n    # TODO tidy up\n  end\n\n";
    t += "  after(:all) do\n    @driver.quit\n  end\nend\n";
    return t;
}

std::string RubyPage(int n)
{
    std::string t = "require File.join(File.dirname(__FILE__), \"abstract_page.rb\")\n\nclass Screen" + Pad(n) +
                    "Page < AbstractPage\n\n  def initialize(driver)\n    super(driver, \"\")\n  end\n\n";
    for (int i = 0; i < 31; ++i)
        t += "  def action_" + std::to_string(i) + "(value, other = nil)\n    driver.find_element(:id, \"f" +
             std::to_string(i) + "\").send_keys(value)\n    other\n  end\n\n";
    return t + "end\n";
}

std::string Feature(int n)
{
    std::string t = "Feature: Area " + Pad(n) + "\n\n  Background:\n    Given I am on the home page\n\n";
    // Each scenario takes 9 lines with its blanks, so 21 of them and the 5 opening lines make 194.
    for (int i = 0; i < 21; ++i)
        t += "  Scenario: Case " + Pad(n) + " number " + std::to_string(i) + "\n    Given I sign in as user" +
             std::to_string(i) + "\n    When I open the menu\n    And I choose item " + std::to_string(i) +
             "\n    Then I see the title \"Home\"\n    But I do not see an error\n\n    # NOTE keep in step\n\n";
    return t;
}

std::string StepDefinitions(int n)
{
    std::string t = "# step definitions " + Pad(n) + "\n\n";
    // The index and the loop counter both go into the pattern, so no two step definitions in a
    // project share an expression.
    for (int i = 0; i < 39; ++i)
        t += "Given(/^I do thing " + Pad(n) + "_" + std::to_string(i) + " with (\\d+)$/) do |count|\n"
             "  @page.do_thing(count)\n  expect(@page).not_to be_nil\nend\n\n";
    return t;
}

std::string PythonTest(int n)
{
    std::string t = "import unittest\nfrom pages.login_page import LoginPage\n\n\nclass TestArea" + Pad(n) +
                    "(unittest.TestCase):\n\n    def setUp(self):\n        self.driver = start()\n\n";
    // 27 tests of 7 lines, 9 lines before them and the 2 of tearDown come to exactly 200.
    for (int i = 0; i < 27; ++i)
        t += "    def test_case_" + std::to_string(i) + "(self):\n        page = LoginPage(self.driver)\n"
             "        page.enter_user(\"u" + std::to_string(i) + "\")\n        self.assertEqual(page.title(), \"Home\")\n"
             "        # FIXME flaky on slow hosts\n        page.close()\n\n";
    return t + "    def tearDown(self):\n        self.driver.quit()\n";
}

std::string PythonPage(int n)
{
    std::string t = "from pages.abstract_page import AbstractPage\n\n\nclass Screen" + Pad(n) +
                    "Page(AbstractPage):\n\n    def __init__(self, driver):\n        super().__init__(driver)\n\n";
    for (int i = 0; i < 38; ++i)
        t += "    def action_" + std::to_string(i) + "(self, value):\n        self.find(\"f" + std::to_string(i) +
             "\").send_keys(value)\n        return self\n\n";
    return t;
}

std::string MochaTest(int n)
{
    std::string t = "var assert = require('assert');\nvar LoginPage = require('../../pages/js/login_page');\n\n"
                    "describe('Area " + Pad(n) + "', function() {\n\n  before(async function() {\n"
                    "    this.driver = await start();\n  });\n\n";
    for (int i = 0; i < 23; ++i)
        t += "  it('case " + Pad(n) + " " + std::to_string(i) + "', async function() {\n"
             "    const page = new LoginPage(this.driver);\n    await page.enterUser('u" + std::to_string(i) +
             "');\n    assert.equal(await page.title(), 'Home');\n    // CHANGED wording\n  });\n\n";
    return t + "  after(async function() {\n    await this.driver.quit();\n  });\n});\n";
}

// Used for two frameworks, the Mocha and the Playwright pages; WriteSourceFile keeps them apart by
// folder and by file name.
std::string JavaScriptPage(int n)
{
    std::string t = "const AbstractPage = require('./abstract_page');\n\nclass Screen" + Pad(n) +
                    "Page extends AbstractPage {\n\n  constructor(driver) {\n    super(driver);\n  }\n\n";
    for (int i = 0; i < 31; ++i)
        t += "  async action" + std::to_string(i) + "(value) {\n    const el = await this.find('f" +
             std::to_string(i) + "');\n    await el.sendKeys(value);\n    return this;\n  }\n\n";
    return t + "};\n\nmodule.exports = Screen" + Pad(n) + "Page;\n";
}

std::string PlaywrightTest(int n)
{
    std::string t = "const { test, expect } = require('@playwright/test');\n\ntest.describe('Area " + Pad(n) +
                    "', () => {\n\n";
    for (int i = 0; i < 24; ++i)
        t += "  test('case " + Pad(n) + " " + std::to_string(i) + "', async ({ page }) => {\n"
             "    await page.goto('/');\n    await page.fill('#user', 'u" + std::to_string(i) + "');\n"
             "    await expect(page).toHaveTitle('Home');\n    // TODO more checks\n  });\n\n";
    return t + "});\n";
}

// Forty free functions with no class around them. The language is "rb" or "py", and anything else
// yields JavaScript; only an exact "js" also gets the closing marker line.
std::string Helper(const std::string& language, int n)
{
    std::string t;
    for (int i = 0; i < 40; ++i) {
        // File index plus counter, as in helper_00007_3, keeps function names unique across the
        // whole project.
        const std::string name = "helper_" + Pad(n) + "_" + std::to_string(i);
        if (language == "rb")
            t += "def " + name + "(a, b)\n  a + b\nend\n\n";
        else if (language == "py")
            t += "def " + name + "(a, b):\n    return a + b\n\n";
        else
            t += "async function " + name + "(a, b) {\n  return a + b;\n}\n\n";
    }
    return t + (language == "js" ? "// END: user functions\n" : "");
}

// One file of framework `f`, number `n`: mostly tests, a quarter pages,
// one helper in a hundred. Returns its path below `root`.
std::string WriteSourceFile(const std::string& root, int f, int n)
{
    // A folder number covers 200 * 5 = 1000 consecutive indexes, of which each framework owns 200,
    // so index 1234 goes to folder 1. Those 200 are split further between the test, page and
    // helper folders.
    const std::string folder = std::to_string(n / (kFilesPerFolder * kFrameworks));
    // 4 and 5 share no factor, so every framework gets its quarter of pages. An index ending in 07
    // leaves 3 when divided by 4, so a helper is never a page as well.
    const bool page = n % 4 == 1;
    const bool helper = n % 100 == 7;
    std::string dir, name, text;
    // For example, index 1005 has f = 0 and 1005 % 4 = 1, which gives
    // pages/ruby/1/screen_01005_page.rb; index 1234 has f = 4 and is no page, which gives
    // tests/pw/1/area_01234.spec.js.
    switch (f) {
    case 0:
        dir = helper ? "lib/" + folder : page ? "pages/ruby/" + folder : "spec/rspec/" + folder;
        name = helper ? "rb_" + Pad(n) + "_helper.rb" : page ? "screen_" + Pad(n) + "_page.rb" : "area_" + Pad(n) + "_spec.rb";
        text = helper ? Helper("rb", n) : page ? RubyPage(n) : RubySpec(n);
        break;
    case 1:
        // Step files go into one folder without a number, so it grows with the project: every
        // twentieth index lands there, 500 files out of 10,000.
        dir = page ? "features/step_definitions" : "features/" + folder;
        name = page ? "area_" + Pad(n) + "_steps.rb" : "area_" + Pad(n) + ".feature";
        text = page ? StepDefinitions(n) : Feature(n);
        break;
    case 2:
        dir = helper ? "py/" + folder : page ? "pages/py/" + folder : "tests/py/" + folder;
        name = helper ? "py_" + Pad(n) + "_helper.py" : page ? "screen_" + Pad(n) + "_page.py" : "area_" + Pad(n) + "_test.py";
        text = helper ? Helper("py", n) : page ? PythonPage(n) : PythonTest(n);
        break;
    case 3:
        dir = helper ? "js/" + folder : page ? "pages/js/" + folder : "test/mocha/" + folder;
        name = helper ? "js_" + Pad(n) + "_helper.js" : page ? "screen_" + Pad(n) + "_page.js" : "area_" + Pad(n) + "_test.js";
        text = helper ? Helper("js", n) : page ? JavaScriptPage(n) : MochaTest(n);
        break;
    default:
        dir = page ? "pages/pw/" + folder : "tests/pw/" + folder;
        name = page ? "panel_" + Pad(n) + "_page.js" : "area_" + Pad(n) + ".spec.js";
        text = page ? JavaScriptPage(n) : PlaywrightTest(n);
        break;
    }
    MakeDirs(root + "/" + dir);
    const std::string path = root + "/" + dir + "/" + name;
    WriteFile(path, text);
    return path;
}

// The project of `count` source files, plus tool folders the scan skips.
std::vector<std::string> GenerateProject(const std::string& root, int count)
{
    std::vector<std::string> files;
    for (int n = 0; n < count; ++n)
        files.push_back(WriteSourceFile(root, n % kFrameworks, n));
    // These files are left out of the returned list, so they do not count towards the expected
    // number. Their names and contents look like real tests, which means only their folder tells
    // them apart: a scan that entered node_modules or .git would find too many files and TimeOpen
    // would stop the benchmark.
    for (int i = 0; i < 300; ++i) {
        const std::string dir = root + "/node_modules/pkg" + std::to_string(i % 30) + "/lib";
        MakeDirs(dir);
        WriteFile(dir + "/m" + std::to_string(i) + "_test.js", MochaTest(i));
    }
    MakeDirs(root + "/.git/objects/ab");
    for (int i = 0; i < 100; ++i)
        WriteFile(root + "/.git/objects/ab/obj" + std::to_string(i) + ".rb", RubySpec(i));
    WriteFile(root + "/.git/HEAD", "ref: refs/heads/main\n");
    return files;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Our side: scan the folder, then cache every scanned file.
double TimeOpen(const std::string& root, size_t expectedFiles)
{
    const auto start = std::chrono::steady_clock::now();
    Project project;
    project.projectDir = wxString::FromUTF8(root);
    // The scan has to come first, as the caching works on the files it found. A new Project for
    // each call means no run profits from what an earlier one cached.
    project.AnalyseProjectFiles();
    project.CacheProjectFiles();
    const double spent = Seconds(std::chrono::steady_clock::now() - start);
    // Checked after the clock has stopped. A scan that missed files would look fast, so a wrong
    // count ends the program instead of giving a time.
    if (project.scannedFiles.size() != expectedFiles || project.projectFiles.size() != expectedFiles) {
        std::cerr << "scan found " << project.scannedFiles.size() << " files, cached "
                  << project.projectFiles.size() << ", expected " << expectedFiles << "\n";
        std::exit(1);
    }
    return spent;
}

// The reference: `cat` over every file, in batches of arguments, output
// thrown away.
double TimeCat(const std::vector<std::string>& files)
{
    const auto start = std::chrono::steady_clock::now();
    constexpr size_t kBatch = 500;
    // Batches run one after another, so 10,000 files take 20 children, and the cost of starting
    // them is part of the reference time.
    for (size_t first = 0; first < files.size(); first += kBatch) {
        std::vector<char*> argv{const_cast<char*>("cat")};
        // The pointers borrow the characters of the strings in files, which must stay unchanged
        // until the spawn; std::min cuts the last batch short when fewer than 500 paths remain.
        for (size_t i = first; i < std::min(files.size(), first + kBatch); ++i)
            argv.push_back(const_cast<char*>(files[i].c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int rc = posix_spawnp(&pid, "cat", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        // The spawn result is tested first because pid is only meaningful after a successful
        // start. A cat that could not read one of its files exits with a non-zero status and also
        // ends the run, so the reference never covers less than the full list.
        if (rc != 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::cerr << "cat failed\n";
            std::exit(1);
        }
    }
    return Seconds(std::chrono::steady_clock::now() - start);
}

template <typename F>
double Best(int runs, F&& measure)
{
    // The first measurement seeds the minimum and the loop starts at 1, so measure is called
    // exactly runs times, and once even if runs is below 1.
    double best = measure();
    for (int i = 1; i < runs; ++i)
        best = std::min(best, measure());
    return best;
}

} // namespace

int main()
{
    wxInitializer init;
    if (!init.IsOk()) {
        std::cerr << "cannot initialise wxWidgets\n";
        return 1;
    }
    wxLog::EnableLogging(false);
    const char* repeatText = std::getenv("BENCH_REPEAT");
    // Unset means 3 runs. Text that is not a number becomes 0 in atoi and is raised to 1, as are
    // negative values.
    const int runs = std::max(1, repeatText ? std::atoi(repeatText) : 3);

    // Has to be a writable array, because mkdtemp replaces the X characters in place; base is
    // copied from it afterwards.
    char pattern[] = "/tmp/solvanta-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string base = pattern;
    // The order matters below: files and ours use the same positions, index 2 is taken as the
    // largest project and index 0 as the smallest.
    const int sizes[] = {2500, 5000, 10000};
    std::vector<std::vector<std::string>> files;
    for (int size : sizes)
        files.push_back(GenerateProject(base + "/p" + std::to_string(size), size));

    // The caching prints a line per project; keep the report readable.
    std::streambuf* saved = std::cout.rdbuf();
    // Must outlive every diversion of cout, since cout writes into its buffer until the saved one
    // is put back.
    std::ostringstream chatter;
    TimeCat(files[2]); // both sides start from a warm page cache
    std::vector<double> ours;
    for (size_t i = 0; i < files.size(); ++i) {
        std::cout.rdbuf(chatter.rdbuf());
        const std::string root = base + "/p" + std::to_string(sizes[i]);
        const double t = Best(runs, [&] { return TimeOpen(root, files[i].size()); });
        // Put back before the result is printed, otherwise the line would end up in chatter.
        std::cout.rdbuf(saved);
        ours.push_back(t);
        std::cout << "open " << sizes[i] << " files: " << t << " s\n";
    }
    const double cat = Best(runs, [&] { return TimeCat(files[2]); });
    std::cout << "cat " << sizes[2] << " files: " << cat << " s\n";

    wxFileName::Rmdir(wxString::FromUTF8(base), wxPATH_RMDIR_RECURSIVE);
    // The second figure compares four times as many files with the smallest project: 4.00 means
    // time grows in step with the number of files, and 16.00 would mean it grows with the square.
    std::printf("ratio_to_cat=%.2f scaling_10k_over_2_5k=%.2f\n", ours[2] / cat, ours[2] / ours[0]);
    return 0;
}
