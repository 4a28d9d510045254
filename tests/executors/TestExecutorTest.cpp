// The runner argument vectors of the five executors, and the small helpers
// the start of a run names its files and folders with.
#include "executors/TestExecutor.h"
#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"
#include "settings/AppConfig.h"
#include "support/EnvVarOverride.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <sys/stat.h>
#include <wx/datetime.h>

namespace {

// One row holds the inputs of one builder call and what it must yield. Folder runs pass only the
// configuration, target and result file on, so `name` and `line` have no effect in rows where
// `folderRun` is true.
struct BuilderCase {
    const TestExecutor* executor;
    bool folderRun;
    int config; // -1 none, 0 headed, 1 headless
    const char* cucumberVersion; // nullptr: unset
    const char* target;          // file or folder
    const char* name;
    int line;
    const char* resultFile;
    std::vector<wxString> expected; // "{R}" stands for the runtime folder
    const char* printedFirst;       // line printed before the log line, or nullptr
};

// The runtime folder is known only while the test runs, so the tables carry the marker and this
// fills it in just before the comparison. Text without the marker comes back unchanged.
wxString Expand(const wxString& text)
{
    wxString out = text;
    out.Replace("{R}", GetRuntimeFolder());
    return out;
}

} // namespace

// Each row goes through two paths that must agree: the argument vector, whose printed log is
// captured, and the command text built by a separate method. A runner whose two forms drift apart
// fails here even if its vector is right.
TEST(TestExecutor, ArgumentVectorsOfTheFiveRunners)
{
    const RspecExecutor& rspec = RspecExecutor::Instance();
    const CucumberExecutor& cucumber = CucumberExecutor::Instance();
    const PytestExecutor& pytest = PytestExecutor::Instance();
    const MochaExecutor& mocha = MochaExecutor::Instance();
    const NpxPlaywrightExecutor& playwright = NpxPlaywrightExecutor::Instance();
    const char* spec = "/p/spec/login_spec.rb";
    const char* feature = "/p/features/a.feature";
    // Report options stand before the path in the expected RSpec vector, so rows append the path
    // and any exclude pattern to this prefix.
    const std::vector<wxString> rspecReport = {"--require", "{R}/solvanta_rspec_formatter.rb", "--format",
                                               "SolvantaRSpecFormatter", "--out", "/u/tmp/r.log"};
    // Taking `a` by value leaves the shared report prefixes untouched, so several rows can extend
    // the same one. For example, with(mochaReport, {"/p/test"}) copies the five Mocha words and
    // adds the folder as the sixth.
    auto with = [](std::vector<wxString> a, const std::vector<wxString>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Two formatters run side by side, and each `--out` belongs to the `--format` before it. The
    // first gets the folder of the result file, /u/tmp, and the second the file itself,
    // /u/tmp/r.log.
    const std::vector<wxString> cucumberReport = {"cucumber", "--format", "SolvantaCucumberFormatter", "--out",
                                                  "/u/tmp", "--format", "pretty", "--out", "/u/tmp/r.log"};
    const std::vector<wxString> mochaReport = {"mocha", "--reporter", "mocha-junit-reporter", "--reporter-options",
                                               "mochaFile=/u/tmp/r.log"};

    const BuilderCase cases[] = {
        // RSpec: the line joins the path only when above 0.
        {&rspec, false, -1, nullptr, spec, "", -1, "", {"rspec", spec}, "[INFO]  no test exeuction passed"},
        {&rspec, false, -1, nullptr, spec, "x", 0, "", {"rspec", spec}, "[INFO]  no test exeuction passed"},
        {&rspec, false, 0, nullptr, spec, "", 12, "/u/tmp/r.log",
         with(with({"rspec"}, rspecReport), {"/p/spec/login_spec.rb:12"}), nullptr},
        {&rspec, true, -1, nullptr, "/p/spec", "", -1, "",
         {"rspec", "/p/spec", "--exclude-pattern", "**/debugging_spec.rb"}, "[INFO] no test exeuction passed"},
        {&rspec, true, 1, nullptr, "/p/spec", "", -1, "/u/tmp/r.log",
         with(with({"rspec"}, rspecReport), {"/p/spec", "--exclude-pattern", "**/debugging_spec.rb"}), nullptr},
        // Cucumber: "--lines" unless CUCUMBER_VERSION is exactly "3".
        {&cucumber, false, -1, nullptr, feature, "", 12, "/u/tmp/r.log",
         with(cucumberReport, {feature, "--lines", "12"}), nullptr},
        {&cucumber, false, -1, "3", feature, "", 12, "/u/tmp/r.log",
         with(cucumberReport, {"/p/features/a.feature:12"}), nullptr},
        {&cucumber, false, -1, nullptr, feature, "", -1, "/u/tmp/r.log", with(cucumberReport, {feature}), nullptr},
        {&cucumber, false, -1, "3.1", feature, "", 12, "", {"cucumber", feature}, nullptr},
        {&cucumber, false, -1, "3", feature, "", 12, "", {"cucumber", "/p/features/a.feature:12"}, nullptr},
        {&cucumber, true, -1, nullptr, "/p/features", "", -1, "/u/tmp/run7/cucumber.log",
         {"cucumber", "--format", "SolvantaCucumberFormatter", "--out", "/u/tmp/run7-x", "--format", "junit",
          "--out", "/u/tmp/run7", "--format", "pretty", "--out", "/u/tmp/run7/cucumber.log", "/p/features"},
         nullptr},
        {&cucumber, true, -1, nullptr, "/p/features", "", -1, "cucumber.log",
         {"cucumber", "--format", "SolvantaCucumberFormatter", "/p/features"}, nullptr},
        {&cucumber, true, -1, nullptr, "/p/features", "", -1, "", {"cucumber", "/p/features"},
         "[INFO] no test exeuction passed"},
        // Pytest: headed unless the configuration says headless; folders always headed.
        {&pytest, false, -1, nullptr, "/p/t/test_a.py", "", -1, "", {"pytest", "--headed", "/p/t/test_a.py"}, nullptr},
        {&pytest, false, 1, nullptr, "/p/t/test_a.py", "test_x", 3, "/u/tmp/r.log",
         {"pytest", "--junit-xml=/u/tmp/r.log", "/p/t/test_a.py::test_x"}, nullptr},
        {&pytest, true, 1, nullptr, "/p/t", "", -1, "/u/tmp/r.log",
         {"pytest", "--headed", "--junit-xml", "/u/tmp/r.log", "/p/t"}, nullptr},
        // Mocha: the title's text, as written or bare, anchored to the whole title.
        {&mocha, false, -1, nullptr, "/p/test/a.js", "'adds an item'", -1, "/u/tmp/r.log",
         with(mochaReport, {"/p/test/a.js", "--grep", "^adds an item$"}), nullptr},
        {&mocha, false, -1, nullptr, "/p/test/a.js", "\"adds\"", -1, "/u/tmp/r.log",
         with(mochaReport, {"/p/test/a.js", "--grep", "^adds$"}), nullptr},
        {&mocha, false, -1, nullptr, "/p/test/a.js", "'adds an item'", -1, "",
         {"mocha", "/p/test/a.js", "--grep", "^adds an item$"}, nullptr},
        {&mocha, false, -1, nullptr, "/p/test/a.js", "'", -1, "/u/tmp/r.log",
         with(mochaReport, {"/p/test/a.js", "--grep", "^'$"}), nullptr},
        {&mocha, true, -1, nullptr, "/p/test", "", -1, "", {"mocha", "/p/test"}, "[INFO] no test result file passed"},
        {&mocha, true, -1, nullptr, "/p/test", "", -1, "/u/tmp/r.log", with(mochaReport, {"/p/test"}), nullptr},
        // Playwright: npx never downloads; filters and titles are regular expressions.
        {&playwright, false, 0, nullptr, "/p (1)/a.spec.ts", "adds (2) items", 4, "/u/tmp/r.log",
         {"npx", "--no", "playwright", "test", "--headed", "--reporter=junit", "\\/p \\(1\\)\\/a\\.spec\\.ts", "-g",
          R"re(/(^|[ \/])a\.spec\.ts( @\S+)* adds \(2\) items$/)re"},
         nullptr},
        {&playwright, false, 1, nullptr, "/p/a.spec.ts", "", -1, "/u/tmp/r.log",
         {"npx", "--no", "playwright", "test", "--reporter=junit", "\\/u\\/tmp\\/r\\.log", "\\/p\\/a\\.spec\\.ts"},
         nullptr},
        {&playwright, false, -1, nullptr, "/p/a.spec.ts", "", -1, "",
         {"npx", "--no", "playwright", "test", "--headed", "\\/p\\/a\\.spec\\.ts"}, nullptr},
        {&playwright, true, 1, nullptr, "/proj/tests/e2e", "", -1, "/u/tmp/r.log",
         {"npx", "--no", "playwright", "test", "\\/u\\/tmp\\/r\\.log", "\\/e2e\\/", "--reporter=junit"}, "full cmd "},
        {&playwright, true, 0, nullptr, "/proj/tests/", "", -1, "/u/tmp/r.log",
         {"npx", "--no", "playwright", "test", "--headed", "\\/u\\/tmp\\/r\\.log", "--reporter=junit"}, "full cmd "},
        {&playwright, true, 1, nullptr, "/proj/tests/e2e", "", -1, "",
         {"npx", "--no", "playwright", "test", "--headed", "\\/proj\\/tests\\/e2e"},
         "[INFO] no test exeuction passed"},
    };

    // Counts from 0 in table order, so inserting a row shifts the numbers that failure messages
    // show for the rows after it.
    int row = 0;
    for (const BuilderCase& c : cases) {
        // The trace lasts until the end of the loop body, so every failed check of this pass names
        // its row and target.
        SCOPED_TRACE(testing::Message() << "row " << row++ << ": " << c.target);
        AppConfig config;
        config.browserHeadless = c.config == 1;
        // The pointer refers to the `config` of this pass and is used by both builds below. A null
        // pointer is a case of its own: the Pytest row without a configuration expects `--headed`.
        const AppConfig* configArg = c.config < 0 ? nullptr : &config;
        // Declared outside the `if` so that the override object lives to the end of the pass. The
        // command text is built a second time further down and must see the same CUCUMBER_VERSION
        // as the vector did. Rows without a version unset the variable, so a value from the
        // developer's shell can't change the expected line syntax.
        std::unique_ptr<testsupport::EnvVarOverride> version;
        if (c.cucumberVersion)
            version = std::make_unique<testsupport::EnvVarOverride>("CUCUMBER_VERSION", c.cucumberVersion);
        else
            wxUnsetEnv("CUCUMBER_VERSION");

        // GoogleTest allows one stdout capture at a time, so each start needs its matching
        // GetCapturedStdout before the next row begins.
        testing::internal::CaptureStdout();
        const ArgumentVector argv =
            c.folderRun ? c.executor->BuildTestsInDirArguments(configArg, c.target, c.resultFile)
                        : c.executor->BuildTestArguments(configArg, c.target, c.name, c.line, c.resultFile);
        // Ending the capture before the first check keeps failure messages out of `printed` and
        // lets them reach the console.
        const std::string printed = testing::internal::GetCapturedStdout();

        std::vector<wxString> expected;
        for (const wxString& e : c.expected)
            expected.push_back(Expand(e));
        // Compares length, order and content, so an additional or misplaced argument fails as well
        // as a wrong one.
        EXPECT_EQ(argv, expected);
        // A null `printedFirst` only means that the row makes no claim about how the output
        // begins. The log line is still checked below.
        if (c.printedFirst) {
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a "starts with" test.
            EXPECT_EQ(printed.rfind(c.printedFirst, 0), 0u) << printed;
        }
        // The log line shows the command as shell text; the text form is the same.
        const wxString command = c.folderRun ? c.executor->BuildTestsInDirCommand(configArg, c.target, c.resultFile)
                                             : c.executor->BuildTestCommand(configArg, c.target, c.name, c.line,
                                                                            c.resultFile);
        // Joining the expected vector, not the returned one, ties the text form to the table
        // itself.
        EXPECT_EQ(command, JoinShellArguments(expected));
        // The added newline requires the command to end its line, so stray text after it is
        // noticed. Text in front is allowed, as in the Playwright folder rows whose output starts
        // with "full cmd ".
        EXPECT_NE(printed.find(std::string(command.utf8_str()) + "\n"), std::string::npos) << printed;
    }
}

TEST(TestExecutor, TestCaseFiltersSpellTheWholeTitle)
{
    // The last arguments of a test-case run of each title-filtering runner:
    // pytest's node id; Mocha's and Playwright's patterns of the full title,
    // anchored at both ends, every character that means something escaped.
    struct Case {
        // The rows mix three runners in one table, so the call below goes through the base class
        // and each runner applies its own filter syntax.
        const TestExecutor* executor;
        const char* file;
        // The name comes first, written as in the source with any quotes, then the enclosing
        // groups from the outermost inwards. For Mocha, 'it\'s' inside Login and nested "q" loses
        // its outer quotes and its backslash, and is joined by spaces to ^Login nested "q" it's$.
        // Pytest joins the same parts with :: instead.
        TestCaseTarget target;
        // Only the tail is listed, so changes to the report options in front of it don't disturb
        // these rows.
        std::vector<wxString> last;
    } cases[] = {
        {&PytestExecutor::Instance(), "/p/t/test_a.py", {"test_a", {"TestLogin"}}, {"/p/t/test_a.py::TestLogin::test_a"}},
        {&PytestExecutor::Instance(), "/p/t/test_a.py", {"test_deep", {"TestOuter", "TestInner"}},
         {"/p/t/test_a.py::TestOuter::TestInner::test_deep"}},
        {&MochaExecutor::Instance(), "/p/a.js", {"'it\\'s'", {"Login", "nested \"q\""}},
         {"--grep", "^Login nested \"q\" it's$"}},
        {&MochaExecutor::Instance(), "/p/a.js", {"`a.b (c) $x`", {}}, {"--grep", R"re(^a\.b \(c\) \$x$)re"}},
        {&MochaExecutor::Instance(), "/p/a.js", {"bare + text", {"S"}}, {"--grep", R"re(^S bare \+ text$)re"}},
        {&NpxPlaywrightExecutor::Instance(), "/p/tests/e2e/login.spec.ts", {"it's \"escaped\"", {"Group"}},
         {"-g", R"re(/(^|[ \/])login\.spec\.ts( @\S+)* Group( @\S+)* it's "escaped"$/)re"}},
        {&NpxPlaywrightExecutor::Instance(), "/p/a.spec.ts", {"a/b [1]", {}},
         {"-g", R"re(/(^|[ \/])a\.spec\.ts( @\S+)* a\/b \[1\]$/)re"}},
    };
    // One configuration serves all rows, because the browser mode isn't part of the compared
    // tails.
    AppConfig headless;
    headless.browserHeadless = true;
    for (const Case& c : cases) {
        // The captured text is dropped; capturing just keeps the builders' log lines out of the
        // test output.
        testing::internal::CaptureStdout();
        const ArgumentVector argv = c.executor->BuildTestArguments(&headless, c.file, c.target, 3, "/u/r.log");
        testing::internal::GetCapturedStdout();
        // Must stop the test instead of only recording a failure: with fewer arguments than `last`
        // holds, the iterator below would move in front of begin(), which is undefined behaviour.
        ASSERT_GE(argv.size(), c.last.size());
        // The size is unsigned, so it is cast to a signed offset before being subtracted from the
        // iterator. With two expected words, the last two arguments are copied and compared.
        EXPECT_EQ(ArgumentVector(argv.end() - static_cast<std::ptrdiff_t>(c.last.size()), argv.end()), c.last)
            << c.target.name;
    }
}

// The nearest configuration file on the way up from the spec decides the run folder, and the
// search ends at the project folder. The tree has one file above the project, one in it and one in
// `other`, so each row shows which of them wins.
TEST(TestExecutor, PlaywrightRunsWhereTheProjectsConfigurationIs)
{
    testsupport::TempDir dir;
    const std::string project = dir.file("proj");
    // Only folders and configuration files are created. The specs named in the rows don't exist on
    // disk, so the run folder has to be found from their paths alone.
    testsupport::MakeDirs(project + "/tests/e2e/deep");
    testsupport::MakeDirs(project + "/other/sub");
    testsupport::WriteBytes(dir.file("playwright.config.ts"), ""); // above the project: never used
    testsupport::WriteBytes(project + "/playwright.config.ts", "");
    testsupport::WriteBytes(project + "/other/playwright.config.mjs", "");
    const wxString p = FromUtf8(project);
    // The second row passes the project with a trailing slash and still expects the folder without
    // one. The `other` rows expect the closer .mjs file to win over the project's .ts file.
    struct Case { wxString file; wxString projectDir; wxString folder; } cases[] = {
        {p + "/tests/e2e/login.spec.ts", p, p},
        {p + "/tests/e2e/deep/login.spec.ts", p + "/", p},
        {p + "/tests/login.spec.ts", p, p},
        {p + "/other/sub/login.spec.ts", p, p + "/other"},
        {p + "/other/login.spec.ts", p, p + "/other"},
        // No project, or a spec outside it: the folder above the spec's folder.
        {p + "/tests/e2e/login.spec.ts", "", p + "/tests"},
        {FromUtf8(dir.file("elsewhere/x/a.spec.ts")), p, FromUtf8(dir.file("elsewhere"))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NpxPlaywrightExecutor::Instance().RunFolderFor(c.file, c.projectDir), c.folder) << c.file;
    // Other runners keep their folder.
    EXPECT_EQ(MochaExecutor::Instance().RunFolderFor(p + "/tests/e2e/a.spec.js", p), p + "/tests");
    // Without any configuration in the project: as before.
    std::remove((project + "/playwright.config.ts").c_str());
    // Has to come after the rows above, which need the removed file. The configuration in `other`
    // is still there but isn't on the way up from tests/e2e, and the one above the project stays
    // out of reach, so the answer falls back to the folder above the spec's folder.
    EXPECT_EQ(NpxPlaywrightExecutor::Instance().RunFolderFor(p + "/tests/e2e/a.spec.ts", p), p + "/tests");
}

// Comparing addresses proves that both calls return the same object; an equal copy would fail. The
// tables above store such addresses.
TEST(TestExecutor, ExecutorsAreShared)
{
    EXPECT_EQ(&RspecExecutor::Instance(), &RspecExecutor::Instance());
    EXPECT_EQ(&NpxPlaywrightExecutor::Instance(), &NpxPlaywrightExecutor::Instance());
}

// The folder and the last extension are dropped, so /proj/tests/login.spec.ts becomes login.spec.
// No report or browser mode options are expected.
TEST(TestExecutor, UiModeRunsTheFileNameWithoutDownloading)
{
    EXPECT_EQ(NpxPlaywrightExecutor::BuildUiModeArguments("/proj/tests/login.spec.ts"),
              (ArgumentVector{"npx", "--no", "playwright", "test", "login.spec", "--ui"}));
}

TEST(TestExecutor, RunFolderOfATestFileIsTheFolderAboveItsFolder)
{
    // Two levels come off each path: the file name, then its folder. For /p/a_spec.rb that leaves
    // the root, written as "/" and not as an empty string, and a doubled slash counts as a single
    // separator.
    struct Case { const char* file; const char* folder; } cases[] = {
        {"/home/u/proj/spec/sub/login_spec.rb", "/home/u/proj/spec"},
        {"/home/u/proj/features/login.feature", "/home/u/proj"},
        {"/p/a_spec.rb", "/"},
        {"/p/spec//a_spec.rb", "/p"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetTestFileRunFolder(c.file), c.folder) << c.file;
}

TEST(TestExecutor, RunTimeStampWritesEveryPartWithTwoDigits)
{
    // The clock is read on both sides of the call, so the stamp can be checked against a range
    // without knowing the exact moment.
    const wxDateTime before = wxDateTime::Now();
    const wxString stamp = GetRunTimeStamp();
    const wxDateTime after = wxDateTime::Now();
    // Four digits for the year and two for each of the five other parts make 14. A month written
    // as 7 instead of 07 would shorten the stamp.
    ASSERT_EQ(stamp.length(), 14u) << stamp;
    wxDateTime parsed;
    wxString::const_iterator end;
    // Later lines read `parsed`, which holds no valid date if this fails, so the test stops here.
    ASSERT_TRUE(parsed.ParseFormat(stamp, "%Y%m%d%H%M%S", &end)) << stamp;
    EXPECT_TRUE(end == stamp.end());
    // Ticks are whole seconds, which matters because the stamp has no milliseconds. Compared in
    // full, a stamp of 10:00:05 would seem earlier than a `before` of 10:00:05.300.
    EXPECT_LE(parsed.GetTicks(), after.GetTicks());
    EXPECT_GE(parsed.GetTicks(), before.GetTicks());
}

TEST(TestExecutor, ResultPathsNeverCollide)
{
    testsupport::TempDir dir;
    const wxString folder = dir.wpath();
    // A name already on disk, one handed out before, then fresh ones.
    testsupport::WriteBytes(dir.file("result-file-1.log"), "");
    // The order of these calls is part of the test. The file on disk takes the plain name, so the
    // first call gets -2. The second gets -3 although no -2 file was ever written, so a name
    // handed out counts as taken too.
    EXPECT_EQ(MakeUniqueResultPath(folder, "result-file-1", ".log", false), folder + "/result-file-1-2.log");
    EXPECT_EQ(MakeUniqueResultPath(folder, "result-file-1", ".log", false), folder + "/result-file-1-3.log");
    EXPECT_EQ(MakeUniqueResultPath(folder, "result-file-2", ".log", false), folder + "/result-file-2.log");
    EXPECT_FALSE(wxFileExists(folder + "/result-file-2.log")); // a file name is only reserved

    // Result folders are made new and private.
    testsupport::MakeDirs(dir.file("result-dir-1"));
    // With the last argument true the folder is created by the call itself, and the same numbering
    // applies: result-dir-1 exists, so -2 is made.
    const wxString made = MakeUniqueResultPath(folder, "result-dir-1", "", true);
    EXPECT_EQ(made, folder + "/result-dir-1-2");
    struct stat st;
    // Stops the test if the folder is missing, as `st` would then be read without having been
    // filled.
    ASSERT_EQ(stat(made.utf8_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask drops the file type bits and leaves the permissions: read, write and enter for the
    // owner, nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}
