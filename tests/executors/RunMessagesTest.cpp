/*
 * Checks the functions that turn raw message text from a test run into counts, process ids,
 * locations and test names, along with the helpers that prepare paths, output and status text and
 * pick an executor. The readers fill out parameters and mostly an error text, so the tables look
 * at what a refused payload leaves behind as well as at the return value. Generated payloads of
 * great depth or length check that the readers cope with them. The path checks use real temporary
 * folders, because links and missing files decide their result.
 */
#include "executors/RunMessages.h"
#include "executors/TestExecutor.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

using testsupport::TempDir;

// The count must be a JSON integer from 0 to 1000000 in an object's test_case_count: 1000000
// passes, while 1000001, 1e12 and the string "3" are refused. Other members beside it do no harm.
TEST(RunMessages, StartCountIsAnIntegerInRange)
{
    struct Case {
        const char* payload;
        bool ok;
        long count;
    } cases[] = {
        {R"({"test_case_count": 0})", true, 0},
        {R"({"test_case_count":2,"x":[1]})", true, 2},
        {R"({"test_case_count": 1000000})", true, 1000000},
        {R"({"test_case_count": 1000001})", false, 0},
        {R"({"test_case_count": -5})", false, 0},
        {R"({"test_case_count": 1e12})", false, 0},
        {R"({"test_case_count": 18446744073709551615})", false, 0},
        {R"({"test_case_count": "3"})", false, 0},
        {R"({"other": 3})", false, 0},
        {"-5", false, 0},
        {"{", false, 0},
        {"", false, 0},
        {"[1,2]", false, 0},
    };
    for (const Case& c : cases) {
        // No valid count is -1, so finding it afterwards proves that a refused payload left the
        // caller's variable untouched.
        long count = -1;
        wxString error;
        EXPECT_EQ(ReadStartCount(c.payload, count, error), c.ok) << c.payload;
        if (c.ok) {
            EXPECT_EQ(count, c.count) << c.payload;
        } else {
            EXPECT_EQ(count, -1) << c.payload;
            EXPECT_FALSE(error.empty()) << c.payload;
        }
    }
}

TEST(RunMessages, DeeplyNestedJsonIsReadWithoutRecursion)
{
    // Half a million levels would overflow the stack of a recursive reader.
    const std::string deep = std::string(500000, '[') + std::string(500000, ']');
    wxString error;
    EXPECT_TRUE(ReadCloseMessage(wxString::FromUTF8(deep), error));
    long count = -1;
    // The nested value is well-formed, as the close message above shows, but it is an array and so
    // no count.
    EXPECT_FALSE(ReadStartCount(wxString::FromUTF8("{\"test_case_count\":" + deep + "}"), count, error));
    EXPECT_FALSE(ReadCloseMessage(wxString::FromUTF8(std::string(500000, '[')), error));
    EXPECT_FALSE(error.empty());
}

// Json needs both members as strings. Text is the fallback for a payload that does not parse, so
// JSON cut off after "test_case": still yields its file, with "Selected Test Case" as the name.
// JSON that parses but lacks a usable member is Invalid and does not fall back: the reference
// stays empty.
TEST(RunMessages, TestCaseMessagesFromJsonTextOrNeither)
{
    struct Case {
        const char* payload;
        TestCaseMessageForm form;
        const char* path;
        const char* name;
    } cases[] = {
        {R"({"file_path":"/p/spec/a_spec.rb","test_case":"logs in"})", TestCaseMessageForm::Json,
         "/p/spec/a_spec.rb", "logs in"},
        {R"({"file_path":"/p/a.py","test_case":"caf\u00e9"})", TestCaseMessageForm::Json, "/p/a.py",
         "caf\xc3\xa9"},
        {R"({"file_path":"/p/a_spec.rb","test_case":"it, works"})", TestCaseMessageForm::Json, "/p/a_spec.rb",
         "it, works"},
        // Not JSON: the text reader's file and name.
        {R"(ref "/p/a_spec.rb,x")", TestCaseMessageForm::Text, "/p/a_spec.rb", "x"},
        {R"({"file_path":"/p/a_spec.rb","test_case":)", TestCaseMessageForm::Text, "/p/a_spec.rb",
         "Selected Test Case"},
        {"{}", TestCaseMessageForm::Invalid, "", ""},
        {R"({"file_path":"/p/a.py"})", TestCaseMessageForm::Invalid, "", ""},
        {R"({"file_path":3,"test_case":"x"})", TestCaseMessageForm::Invalid, "", ""},
        {R"(["/p/a.py","x"])", TestCaseMessageForm::Invalid, "", ""},
    };
    for (const Case& c : cases) {
        TestCaseReference ref;
        wxString error;
        EXPECT_EQ(ReadTestCaseMessage(wxString::FromUTF8(c.payload), ref, error), c.form) << c.payload;
        EXPECT_EQ(ref.filePath, c.path) << c.payload;
        EXPECT_EQ(ref.testCase, c.name) << c.payload;
        // The Text form fills the error too, so a caller must go by the returned form and not by
        // the error to know whether the reference can be used.
        EXPECT_EQ(error.empty(), c.form == TestCaseMessageForm::Json) << c.payload;
    }
}

// Blanks around the number are accepted, as in " 17\n", but letters after it are not. The largest
// accepted value here is 2147483647; 99999999999 is refused rather than shortened.
TEST(RunMessages, ProcessIdMustBeAPositiveNumber)
{
    struct Case {
        const char* payload;
        long pid; // 0: refused
    } cases[] = {
        {"4242", 4242}, {" 17\n", 17}, {"abc", 0}, {"0", 0}, {"-3", 0},
        {"12a", 0},     {"", 0},       {"99999999999", 0}, {"2147483647", 2147483647},
    };
    for (const Case& c : cases) {
        long pid = -1;
        wxString error;
        EXPECT_EQ(ReadProcessId(c.payload, pid, error), c.pid != 0) << c.payload;
        EXPECT_EQ(pid, c.pid != 0 ? c.pid : -1) << c.payload;
    }
}

TEST(RunMessages, TraceTakesPathAndLineFromTheFirstColonDigitsColon)
{
    struct Case {
        const char* payload;
        bool ok;
        const char* path;
        long line;
        // Tells two refusals apart: a payload that merely holds no location leaves the error
        // empty, while a line number too large to read sets it.
        bool error;
    } cases[] = {
        {"/p/spec/a_spec.rb:12:  expect(x)", true, "/p/spec/a_spec.rb", 12, false},
        {"/p/spec/long_spec.rb:1234:", true, "/p/spec/long_spec.rb", 1234, false},
        {"C:/p/a.py:7:x:9:", true, "C:/p/a.py", 7, false},
        {"/p/a:b:3:4:", true, "/p/a:b", 3, false},
        {"/p/a.py::5:", true, "/p/a.py:", 5, false},
        {"/p/a.py:12", false, "", -1, false},
        {"no colon", false, "", -1, false},
        {"/p/a.py:99999999999:x", false, "", -1, true},
        {"", false, "", -1, false},
    };
    for (const Case& c : cases) {
        MessageLocation loc;
        wxString error;
        EXPECT_EQ(ScanTracePayload(wxString::FromUTF8(c.payload), loc, error), c.ok) << c.payload;
        EXPECT_EQ(loc.path, wxString::FromUTF8(c.path)) << c.payload;
        EXPECT_EQ(loc.line, c.line) << c.payload;
        EXPECT_EQ(!error.empty(), c.error) << c.payload;
    }
}

TEST(RunMessages, TraceScanIsLinearOnAHugePayload)
{
    // 1 MiB of colons and digits that never form ":<digits>:".
    wxString payload;
    for (int i = 0; i < 256 * 1024; ++i)
        payload += ":12x";
    MessageLocation loc;
    wxString error;
    EXPECT_FALSE(ScanTracePayload(payload, loc, error));
    EXPECT_TRUE(error.empty());
    payload += ":7:";
    EXPECT_TRUE(ScanTracePayload(payload, loc, error));
    // The 262144 repeats of four characters make 1048576, and all of them lie before ":7:", so
    // they all belong to the path.
    EXPECT_EQ(loc.path.length(), 1024u * 1024u);
    EXPECT_EQ(loc.line, 7);
}

TEST(RunMessages, OpenReadsLinksAndBarePaths)
{
    struct Case {
        const char* payload;
        bool ok;
        const char* path;
        // No line given reads as -1, whereas 0 is passed on as it stands. A number too large to
        // read refuses the whole payload instead of opening the file without a line.
        long line;
    } cases[] = {
        {"solvanta:///p/spec/a_spec.rb:12", true, "/p/spec/a_spec.rb", 12},
        {"solvanta:///p/a.py:12 \n", true, "/p/a.py", 12},
        {"solvanta://spec/a_spec.rb:3", true, "spec/a_spec.rb", 3},
        {"  /p/a.py:0", true, "/p/a.py", 0},
        {"/p/a.py", true, "/p/a.py", -1},
        {"/p/a.py:x", true, "/p/a.py:x", -1},
        {"/p/a:1:2", true, "/p/a:1", 2},
        {":5", true, ":5", -1},
        {"/p/a\nb.py:5", true, "/p/a\nb.py:5", -1},
        {"/p/a.py:99999999999", false, "", -1},
    };
    for (const Case& c : cases) {
        MessageLocation loc;
        wxString error;
        EXPECT_EQ(ReadOpenPayload(wxString::FromUTF8(c.payload), loc, error), c.ok) << c.payload;
        EXPECT_EQ(loc.path, wxString::FromUTF8(c.path)) << c.payload;
        EXPECT_EQ(loc.line, c.line) << c.payload;
    }
}

TEST(RunMessages, OutputIsCutAfter8192Characters)
{
    // This character takes two bytes in UTF-8, so 8192 of them staying whole shows that the limit
    // counts characters and not bytes.
    const wxString exact(wxUniChar(0x00e9), 8192);
    EXPECT_EQ(CutOutputText(exact), exact);
    const wxString longer = exact + "x";
    // The dots come on top of the 8192 kept characters, so this text of 8193 comes back with 8195.
    EXPECT_EQ(CutOutputText(longer), exact + "...");
    EXPECT_EQ(CutOutputText(""), "");
}

TEST(RunMessages, StartStatusSaysTestOrTests)
{
    // Zero takes the singular as one does, and the blank at the end is part of the text.
    EXPECT_EQ(FormatStartStatus("About to run", 0), "About to run 0 test. ");
    EXPECT_EQ(FormatStartStatus("About to run", 1), "About to run 1 test. ");
    EXPECT_EQ(FormatStartStatus("About to run", 2), "About to run 2 tests. ");
}

TEST(RunMessages, PathsAreResolvedAndKeptInsideTheProject)
{
    TempDir project;
    TempDir outside;
    testsupport::MakeDirs(project.file("spec"));
    testsupport::WriteBytes(project.file("spec/a_spec.rb"), "it\n");
    testsupport::WriteBytes(outside.file("secret.txt"), "x\n");
    // The link's own path lies in the project but its target does not, so a comparison of path
    // text alone would let it through.
    ASSERT_EQ(symlink(outside.file("secret.txt").c_str(), project.file("spec/link.rb").c_str()), 0);

    EXPECT_EQ(ResolveMessagePath("spec/./a_spec.rb", project.wpath()), project.wfile("spec/a_spec.rb"));
    EXPECT_EQ(ResolveMessagePath(project.wfile("spec/../spec/a_spec.rb"), ""), project.wfile("spec/a_spec.rb"));
    // A relative path cannot be placed without a project folder, and an empty path names nothing;
    // both give an empty result.
    EXPECT_EQ(ResolveMessagePath("spec/a_spec.rb", ""), "");
    EXPECT_EQ(ResolveMessagePath("", project.wpath()), "");

    EXPECT_TRUE(IsFileInsideFolder(project.wfile("spec/a_spec.rb"), project.wpath()));
    EXPECT_FALSE(IsFileInsideFolder(project.wfile("spec/link.rb"), project.wpath()));
    EXPECT_FALSE(IsFileInsideFolder(ResolveMessagePath("../" + outside.wpath().AfterLast('/') + "/secret.txt",
                                                        project.wpath()),
                                    project.wpath()));
    EXPECT_FALSE(IsFileInsideFolder("/etc/passwd", project.wpath()));
    EXPECT_FALSE(IsFileInsideFolder(project.wfile("spec"), project.wpath())); // a folder
    EXPECT_FALSE(IsFileInsideFolder(project.wfile("spec/none.rb"), project.wpath()));
    // A sibling whose name starts like the project is not inside it.
    testsupport::WriteBytes(project.path() + "-x", "x");
    EXPECT_FALSE(IsFileInsideFolder(project.wpath() + "-x", project.wpath()));
    std::remove((project.path() + "-x").c_str());
}

// Lines count from 0. The last line has no line end to include, so index 2 returns the whole text,
// as does an index past the end, while a negative one returns nothing.
TEST(RunMessages, TextThroughLineIncludesThatLineEnd)
{
    const wxString text = "a\nbb\nccc";
    EXPECT_EQ(TextThroughLine(text, 0), "a\n");
    EXPECT_EQ(TextThroughLine(text, 1), "a\nbb\n");
    EXPECT_EQ(TextThroughLine(text, 2), text);
    EXPECT_EQ(TextThroughLine(text, 9), text);
    EXPECT_EQ(TextThroughLine(text, -1), "");
}

// Letter case counts for some kinds only: "LOGIN_SPEC.RB" finds no executor, while "a.Feature"
// and, in a Playwright Test project, "A.SPEC.JS" do.
TEST(RunMessages, ExecutorByExtension)
{
    struct Case {
        const char* path;
        bool playwrightProject;
        // Compared by address, which works because Instance() hands out the same object each time;
        // null means that no runner takes the file.
        const TestExecutor* executor;
    } cases[] = {
        {"/p/spec/login_spec.rb", false, &RspecExecutor::Instance()},
        {"/p/spec/LOGIN_SPEC.RB", false, nullptr},
        {"/p/lib/helper.rb", false, nullptr},
        {"/p/features/a.Feature", false, &CucumberExecutor::Instance()},
        {"/p/tests/test_a.py", false, &PytestExecutor::Instance()},
        {"/p/test/a.js", false, &MochaExecutor::Instance()},
        {"/p/tests/a.spec.ts", false, &NpxPlaywrightExecutor::Instance()},
        {"/p/README", false, nullptr},
        {"", false, nullptr},
        // In a Playwright Test project a ".js" spec is Playwright's; the
        // other kinds keep their runners.
        {"/p/tests/a.spec.js", true, &NpxPlaywrightExecutor::Instance()},
        {"/p/tests/A.SPEC.JS", true, &NpxPlaywrightExecutor::Instance()},
        {"/p/tests/a.spec.ts", true, &NpxPlaywrightExecutor::Instance()},
        {"/p/spec/login_spec.rb", true, &RspecExecutor::Instance()},
        {"/p/tests/test_a.py", true, &PytestExecutor::Instance()},
        {"/p/README", true, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetExecutorForFile(c.path, c.playwrightProject), c.executor)
            << c.path << (c.playwrightProject ? " (Playwright Test project)" : "");
}
