#include "models/NewProjectPlace.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::TempDir;

namespace {

// Runs `check` in a child process; its exit status, or -1 when it had not
// ended after `seconds` (then it is killed).
int RunWithin(int seconds, bool (*check)(const std::string&), const std::string& folder)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(check(folder) ? 1 : 0);
    for (int waited = 0; waited < seconds * 10; ++waited) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        usleep(100000);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return -1;
}

bool HoldsVisibleFiles(const std::string& folder)
{
    return FolderHoldsVisibleFiles(wxString::FromUTF8(folder));
}

} // namespace

// Links back up the tree are followed once: a folder of nothing but folders
// and such links is seen as empty at once, a file behind a link still counts.
TEST(NewProjectPlace, FoldersReachedAgainThroughLinksAreLookedAtOnce)
{
    TempDir dir;
    testsupport::MakeDirs(dir.file("chosen/inner"));
    for (const char* name : {"a", "b", "c"})
        ASSERT_EQ(symlink("..", dir.file(std::string("chosen/inner/") + name).c_str()), 0);
    EXPECT_EQ(RunWithin(20, HoldsVisibleFiles, dir.file("chosen")), 0);

    testsupport::MakeDirs(dir.file("elsewhere"));
    testsupport::WriteBytes(dir.file("elsewhere/notes.txt"), "mine");
    ASSERT_EQ(symlink(dir.file("elsewhere").c_str(), dir.file("chosen/inner/d").c_str()), 0);
    EXPECT_EQ(RunWithin(20, HoldsVisibleFiles, dir.file("chosen")), 1);
}
