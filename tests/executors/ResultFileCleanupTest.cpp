// Result files go with their run's record, and a start removes what a
// crashed session noted, never another running instance's files, a file of
// another name, or anything outside the tmp folder.
#include "executors/ResultFileCleanup.h"

#include "executors/TestExecution.h"
#include "executors/TestExecutor.h"
#include "helpers/files/Folders.h"
#include "helpers/text/Utf8.h"
#include "support/EnvVarOverride.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

using testsupport::MakeDirs;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// A process id that no longer runs: a child that ended and was reaped.
long EndedProcessId()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return static_cast<long>(child);
}

} // namespace

TEST(ResultFileCleanup, OnlyOurNamesDirectlyInTheTmpFolderGoAndLinksAreNotFollowed)
{
    TempDir dir;
    const std::string tmp = dir.file("tmp");
    MakeDirs(tmp);
    MakeDirs(dir.file("outside/folder"));
    WriteBytes(dir.file("outside/target.log"), "keep");
    WriteBytes(dir.file("outside/folder/TEST-a.xml"), "keep");
    WriteBytes(dir.file("outside/result-file-1.log"), "keep");

    const struct {
        const char* path;   // given to the removal, below the temporary folder
        const char* make;   // "f" file, "d" result folder with two files, "l" link to outside/target.log,
                            // "L" link to outside/folder, "" nothing
        bool removed;
        const char* gone;   // what must be gone afterwards
    } cases[] = {
        {"tmp/result-file-20261214.log", "f", true, "tmp/result-file-20261214.log"},
        {"tmp/result-dir-20261214.log", "f", true, "tmp/result-dir-20261214.log"},
        {"tmp/result-dir-20261214/cucumber.log", "d", true, "tmp/result-dir-20261214"},
        {"tmp/result-file-link.log", "l", true, "tmp/result-file-link.log"},
        {"tmp/result-dir-linked/cucumber.log", "L", true, "tmp/result-dir-linked"},
        {"tmp/notes.log", "f", false, ""},
        {"outside/result-file-1.log", "", false, ""},
        {"tmp/x/../result-file-dots.log", "", false, ""},
        {"tmp/result-file-missing.log", "", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string path = dir.file(c.path);
        const std::string make = c.make;
        if (make == "f") {
            WriteBytes(path, "x");
        } else if (make == "d") {
            const std::string folder = path.substr(0, path.rfind('/'));
            MakeDirs(folder);
            WriteBytes(folder + "/cucumber.log", "x");
            WriteBytes(folder + "/TEST-features-login.xml", "x");
        } else if (make == "l") {
            ASSERT_EQ(symlink(dir.file("outside/target.log").c_str(), path.c_str()), 0);
        } else if (make == "L") {
            const std::string folder = path.substr(0, path.rfind('/'));
            ASSERT_EQ(symlink(dir.file("outside/folder").c_str(), folder.c_str()), 0);
        }
        EXPECT_EQ(RemoveRunResults(FromUtf8(tmp), FromUtf8(path)), c.removed);
        if (*c.gone)
            EXPECT_FALSE(Exists(dir.file(c.gone)));
        else if (make == "f")
            EXPECT_TRUE(Exists(path));
    }
    EXPECT_TRUE(Exists(dir.file("outside/target.log")));
    EXPECT_TRUE(Exists(dir.file("outside/folder/TEST-a.xml")));
    EXPECT_TRUE(Exists(dir.file("outside/result-file-1.log")));
}

TEST(ResultFileCleanup, AStartRemovesWhatEndedSessionsNotedAndNothingOfARunningOne)
{
    TempDir dir;
    const std::string tmp = dir.file("tmp");
    MakeDirs(tmp);
    const wxString wtmp = FromUtf8(tmp);
    WriteBytes(tmp + "/result-file-crashed.log", "x");
    MakeDirs(tmp + "/result-dir-crashed");
    WriteBytes(tmp + "/result-dir-crashed/cucumber.log", "x");
    WriteBytes(tmp + "/result-file-running.log", "x");
    WriteBytes(tmp + "/result-file-unnoted.log", "x"); // no list names it
    WriteBytes(dir.file("elsewhere.log"), "x");

    const long ended = EndedProcessId();
    WriteBytes(ToUtf8(ResultListPath(wtmp, ended)), tmp + "/result-file-crashed.log\n" + tmp +
                                                       "/result-dir-crashed\n" + dir.file("elsewhere.log") + "\n" +
                                                       tmp + "/result-file-gone-already.log\n");
    const pid_t running = fork();
    if (running == 0) {
        pause();
        _exit(0);
    }
    WriteBytes(ToUtf8(ResultListPath(wtmp, running)), tmp + "/result-file-running.log\n");

    EXPECT_EQ(RemoveResultsOfEndedSessions(wtmp), 2u);
    kill(running, SIGKILL);
    waitpid(running, nullptr, 0);

    EXPECT_FALSE(Exists(tmp + "/result-file-crashed.log"));
    EXPECT_FALSE(Exists(tmp + "/result-dir-crashed"));
    EXPECT_FALSE(Exists(ToUtf8(ResultListPath(wtmp, ended))));
    EXPECT_TRUE(Exists(tmp + "/result-file-running.log"));
    EXPECT_TRUE(Exists(ToUtf8(ResultListPath(wtmp, running))));
    EXPECT_TRUE(Exists(tmp + "/result-file-unnoted.log"));
    EXPECT_TRUE(Exists(dir.file("elsewhere.log")));
}

TEST(ResultFileCleanup, ARunsResultFileGoesWithItsRecordAndIsNotedUntilThen)
{
    TempDir home;
    testsupport::EnvVarOverride xdg("XDG_CONFIG_HOME", home.wpath());
    const wxString tmp = GetTempFolderPath();
    const wxString path = MakeUniqueResultPath(tmp, "result-file-20261214000000", ".log", false);
    WriteBytes(ToUtf8(path), "<testsuite/>");
    // Noted in this session's list, for a start after a crash.
    const std::string list = testsupport::ReadBytes(ToUtf8(ResultListPath(tmp, getpid())));
    EXPECT_NE(list.find(ToUtf8(path) + "\n"), std::string::npos);
    {
        TestExecution record;
        record.m_resultFile = path;
    }
    EXPECT_FALSE(Exists(ToUtf8(path)));
}

// Two instances share the tmp folder and may start runs in the same second:
// a name another one has noted, whose file its runner has not written yet,
// is not handed out again, and of sessions claiming one name at once only
// one gets it.
TEST(ResultFileCleanup, ANameAnotherInstanceNotedIsNeverHandedOutAgain)
{
    TempDir dir;
    const std::string tmp = dir.file("tmp");
    MakeDirs(tmp);
    const wxString wtmp = FromUtf8(tmp);
    const pid_t running = fork();
    if (running == 0) {
        pause();
        _exit(0);
    }
    WriteBytes(ToUtf8(ResultListPath(wtmp, running)), tmp + "/result-file-20261214000001.log\n");
    const wxString path = MakeUniqueResultPath(wtmp, "result-file-20261214000001", ".log", false);
    kill(running, SIGKILL);
    waitpid(running, nullptr, 0);
    EXPECT_EQ(path, wtmp + "/result-file-20261214000001-2.log");
    const std::string ours = testsupport::ReadBytes(ToUtf8(ResultListPath(wtmp, getpid())));
    EXPECT_EQ(ours, tmp + "/result-file-20261214000001-2.log\n");

    for (int round = 0; round < 10; ++round) {
        const wxString name = wtmp + wxString::Format("/result-file-round-%d.log", round);
        std::vector<pid_t> sessions;
        for (int s = 0; s < 6; ++s) {
            const pid_t child = fork();
            if (child == 0)
                _exit(ClaimResultPath(wtmp, name) ? 0 : 1);
            sessions.push_back(child);
        }
        int claimed = 0;
        for (const pid_t child : sessions) {
            int status = 0;
            waitpid(child, &status, 0);
            claimed += WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        EXPECT_EQ(claimed, 1) << round;
    }
}
