/*
 * Starts real shell children through the verification runner and checks what reaches the frame
 * that asked for them. FakeMainFrame gathers output in printed, and each run is awaited by pumping
 * events until that list is no longer empty, so the assertions after it see a delivered entry.
 * Fake runner scripts in a temporary folder take the place of pytest and npx. That folder is
 * handed over as the child's PATH, and the scripts report the arguments and environment they were
 * given.
 */
#include "executors/TestExecutor.h"
#include "executors/ui/VerificationProcess.h"
#include "models/Project.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

using testsupport::FakeMainFrame;
using testsupport::PumpEventsUntil;

namespace {

// A stand-in runner that reports its arguments and environment.
std::string MakeFakeRunner(const testsupport::TempDir& dir, const std::string& name)
{
    const std::string bin = dir.file("bin");
    testsupport::MakeDirs(bin);
    const std::string script = bin + "/" + name;
    // echo is built into the shell, so the script works even though PATH holds nothing but this
    // folder. ${HOME:+set} yields the word set when HOME is non-empty, which keeps its value out
    // of the output.
    testsupport::WriteBytes(script,
                            "#!/bin/sh\n"
                            "echo \"args:$*\"\n"
                            "echo \"browser:$BROWSER\"\n"
                            "echo \"path:$PATH\"\n"
                            "echo \"home:${HOME:+set}\"\n"
                            "echo \"hidden-error\" >&2\n");
    // The script is found through PATH and executed by name, which needs the execute bit. Callers
    // get the folder back, not the script, because the folder is what they pass on.
    chmod(script.c_str(), 0700);
    return bin;
}

} // namespace

TEST(VerificationProcess, ChildWritingOneMegabyteFinishesAndArrivesWhole)
{
    FakeMainFrame owner;
    // Both streams carry more than the 64 KiB a Linux pipe holds by default, so a parent that
    // waited for the exit without reading both would leave the child blocked in a write.
    const long pid = VerificationProcess::Start(
        &owner, {"/bin/sh", "-c", "head -c 1048576 /dev/zero | tr '\\000' x; printf 'tail'; "
                                  "head -c 300000 /dev/zero | tr '\\000' e >&2"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(PumpEventsUntil([&] { return !owner.printed.empty(); }, 30000));
    // A single entry means the output arrives in one piece: 1048576 times x, the 4 letters of tail
    // and the added line end.
    ASSERT_EQ(owner.printed.size(), 1u);
    const wxString& out = owner.printed[0];
    // The last line had no line end: the collected output still ends with one.
    EXPECT_EQ(out.length(), 1048576u + 5u);
    EXPECT_EQ(out, wxString(1048576, 'x') + "tail\n");
    // Neither the run of x nor tail contains an e, so one found here can only come from the error
    // stream.
    EXPECT_EQ(out.Find('e'), wxNOT_FOUND) << "error output must not be printed";
}

TEST(VerificationProcess, CollectLinesEndsEveryLine)
{
    // Empty input gives no line at all; other input gets a final line end only where it lacks one.
    // CR LF becomes LF, and the bytes are decoded as UTF-8.
    struct Case { std::string bytes; wxString expected; } cases[] = {
        {"", ""},
        {"one", "one\n"},
        {"one\n", "one\n"},
        {"one\ntwo", "one\ntwo\n"},
        {"one\r\ntwo\r\n", "one\ntwo\n"},
        {"\n", "\n"},
        {"caf\xc3\xa9", wxString::FromUTF8("caf\xc3\xa9\n")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VerificationProcess::CollectLines(c.bytes), c.expected) << c.bytes;
}

TEST(VerificationProcess, ExecuteTestForVerificationRunsFileWithItsEnvironment)
{
    testsupport::TempDir dir;
    const std::string bin = MakeFakeRunner(dir, "pytest");
    FakeMainFrame owner;
    owner.browser = "firefox";
    // A name a shell would split or expand must reach the runner unchanged.
    const std::string testFile = dir.file("my test's $HOME.py");

    PytestExecutor::Instance().ExecuteTestForVerification(&owner, testFile, wxEmptyString, -1, bin);
    ASSERT_TRUE(PumpEventsUntil([&] { return !owner.printed.empty(); }));
    const wxString out = owner.printed[0];
    EXPECT_NE(out.Find("args:--headed " + wxString::FromUTF8(testFile) + "\n"), wxNOT_FOUND) << out;
    EXPECT_NE(out.Find("browser:firefox\n"), wxNOT_FOUND) << out;
    // The line end right after the folder shows that nothing is appended to PATH.
    EXPECT_NE(out.Find("path:" + wxString::FromUTF8(bin) + "\n"), wxNOT_FOUND) << out;
    EXPECT_NE(out.Find("home:set\n"), wxNOT_FOUND) << out;
    EXPECT_EQ(out.Find("hidden-error"), wxNOT_FOUND) << out;
}

TEST(VerificationProcess, MissingRunnerStillEndsAndPrints)
{
    testsupport::TempDir dir; // an empty PATH folder: the shell finds no rspec
    FakeMainFrame owner;
    RspecExecutor::Instance().ExecuteTestForVerification(&owner, dir.file("a_spec.rb"), wxEmptyString, -1,
                                                         dir.path());
    ASSERT_TRUE(PumpEventsUntil([&] { return !owner.printed.empty(); }));
    // Nothing started, and the user reads why where the output would be.
    EXPECT_NE(owner.printed[0].Find("\"rspec\" was not found"), wxNOT_FOUND) << owner.printed[0];
}

TEST(VerificationProcess, PlaywrightUiModeGetsOnlyPathAndHomeInTheProjectFolder)
{
    testsupport::TempDir dir;
    // PATH will be just this folder, so the npx script below has to call cat by its full path.
    const std::string bin = dir.file("bin");
    testsupport::MakeDirs(bin);
    testsupport::MakeDirs(dir.file("proj"));
    // /proc/$$/environ is what the process was started with, before the
    // shell adds variables of its own.
    testsupport::WriteBytes(bin + "/npx", "#!/bin/sh\n"
                                          "printf '%s\\0' \"$@\" > \"" + dir.file("args") + "\"\n"
                                          "/bin/cat /proc/$$/environ > \"" + dir.file("env") + "\"\n"
                                          "pwd > \"" + dir.file("cwd") + "\"\n");
    chmod((bin + "/npx").c_str(), 0700);
    FakeMainFrame owner;
    Project project;
    project.projectDir = dir.wfile("proj");
    owner.project = &project;

    NpxPlaywrightExecutor::Instance().ExecuteInUIMode(&owner, "/elsewhere/tests/login.spec.ts", bin);
    ASSERT_TRUE(PumpEventsUntil([&] { return !owner.printed.empty(); }));
    // The script ends each argument with a NUL, which keeps the boundaries exact. The length is
    // given because a plain literal would stop at the first NUL: 5 + 11 + 5 + 11 + 5 = 37. The
    // spec path loses its folders and last extension, so login.spec.ts arrives as login.spec.
    EXPECT_EQ(testsupport::ReadBytes(dir.file("args")), std::string("--no\0playwright\0test\0login.spec\0--ui\0", 37));
    wxString home;
    wxGetEnv("HOME", &home);
    // Beside them only the session's run marker, by which the exit ends it.
    const std::string env = testsupport::ReadBytes(dir.file("env"));
    const std::string expected = std::string("HOME=") + home.utf8_str().data() + '\0' + "PATH=" + bin + '\0';
    EXPECT_EQ(env.substr(0, expected.size()), expected);
    // std::min keeps substr from throwing when the environment is shorter than expected; rest is
    // then empty and the next check fails with a message.
    const std::string rest = env.substr(std::min(env.size(), expected.size()));
    EXPECT_EQ(rest.rfind("SOLVANTA_RUN_ID=", 0), 0u) << rest;
    // Entries in environ end with a NUL, so one NUL means one variable besides HOME and PATH.
    EXPECT_EQ(std::count(rest.begin(), rest.end(), '\0'), 1) << rest;
    EXPECT_EQ(testsupport::ReadBytes(dir.file("cwd")), dir.file("proj") + "\n");
}
