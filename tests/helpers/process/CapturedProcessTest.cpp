// A child's output kept while it runs: every byte of a long output in the
// stream's file and only a bounded tail in memory, and a child that floods
// its output never holds the event loop.
#include "helpers/process/CapturedProcess.h"
#include "helpers/process/ProcessStart.h"
#include "helpers/text/Utf8.h"

#include "support/ConsoleEventPump.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::ReadBytes;
using testsupport::TempDir;

namespace {

class Captured : public CapturedProcess {
public:
    bool ended = false;
    int status = 0;
    std::string madeFile;

protected:
    void OnEnded(int, int s) override
    {
        ended = true;
        status = s;
    }
    void OnSpoolFileMade(const wxString& path) override { madeFile = ToUtf8(path); }
};

constexpr size_t kTail = 64 * 1024;

} // namespace

TEST(CapturedProcess, KeepsALongOutputWholeInItsFileAndOnlyItsTailInMemory)
{
    struct Row {
        const char* name;
        std::string script;
        bool spool;
        uint64_t outBytes;
        uint64_t errBytes;
    } rows[] = {
        // The normal path: a short output stays in memory whole, no file.
        {"short", "printf 'a\\nb\\n'; printf e >&2", true, 4, 1},
        {"at the tail's size", "head -c 65536 /dev/zero | tr '\\000' o", true, kTail, 0},
        {"long output and errors", "head -c 5000000 /dev/urandom | base64; head -c 300000 /dev/zero | tr '\\000' e >&2",
         true, 0, 300000},
        {"long, no folder", "head -c 3000000 /dev/zero | tr '\\000' o", false, 3000000, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        testsupport::ConsoleEventLoop loop;
        Captured process;
        if (row.spool)
            process.SpoolTo(FromUtf8(dir.path()), kTail);
        // The whole output is also written by the child to a file of its own, the oracle.
        const std::string copy = dir.file("copy");
        const std::string script = "(" + row.script + ") 2>\"" + dir.file("errcopy") + "\" | tee \"" + copy +
                                   "\"; cat \"" + dir.file("errcopy") + "\" >&2";
        ASSERT_GT(process.Launch({"/bin/sh", "-c", FromUtf8(script)}, 0, nullptr), 0);
        ASSERT_TRUE(loop.RunUntil([&] { return process.ended; }, 60000));
        const std::string whole = ReadBytes(copy);
        const std::string wholeErrors = ReadBytes(dir.file("errcopy"));
        if (row.outBytes)
            EXPECT_EQ(whole.size(), row.outBytes);
        const CapturedStream& out = process.GetOutput();
        const CapturedStream& err = process.GetErrors();
        EXPECT_EQ(out.total, whole.size());
        EXPECT_EQ(err.total, wholeErrors.size());
        for (const auto* pair : {&out, &err}) {
            const CapturedStream& stream = *pair;
            const std::string& all = &stream == &out ? whole : wholeErrors;
            const size_t tail = row.spool ? kTail : CapturedProcess::kDefaultTailBytes;
            EXPECT_LE(stream.tail.size(), 2 * tail + 65536);
            // The tail is the end of the output, byte for byte.
            ASSERT_LE(stream.tail.size(), all.size());
            EXPECT_EQ(stream.tail, all.substr(all.size() - stream.tail.size()));
            if (all.size() <= tail) {
                EXPECT_TRUE(stream.file.empty());
                EXPECT_TRUE(stream.IsWhole());
            } else if (row.spool) {
                ASSERT_FALSE(stream.file.empty());
                EXPECT_TRUE(ReadBytes(ToUtf8(stream.file)) == all) << "the file is not the whole output";
                EXPECT_EQ(stream.fd, -1);
            } else {
                EXPECT_TRUE(stream.file.empty());
                EXPECT_FALSE(stream.IsWhole());
            }
        }
        if (!out.file.empty() || !err.file.empty())
            EXPECT_FALSE(process.madeFile.empty());
    }
}

TEST(CapturedProcess, AChildThatFloodsItsOutputNeverHoldsTheLoop)
{
    TempDir dir;
    testsupport::ConsoleEventLoop loop;
    Captured process;
    process.SpoolTo(FromUtf8(dir.path()), kTail);
    const long pid = process.Launch({"yes", "a line that a runner prints again and again"}, 0, nullptr);
    ASSERT_GT(pid, 0);
    // A timer of the loop: the longest gap between its ticks is how long
    // the loop was held.
    wxTimer timer;
    auto last = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration longest{};
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const auto now = std::chrono::steady_clock::now();
        longest = std::max(longest, now - last);
        last = now;
    });
    timer.Start(10);
    loop.RunUntil([] { return false; }, 3000);
    timer.Stop();
    kill(static_cast<pid_t>(pid), SIGKILL);
    ASSERT_TRUE(loop.RunUntil([&] { return process.ended; }, 10000));
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count(), 200);
    EXPECT_GT(process.GetOutput().total, 10u * 1024 * 1024) << "the child was not drained";
    EXPECT_LE(process.GetOutputBytes().size(), 2 * kTail + 65536);
    EXPECT_EQ(process.status, -SIGKILL);
}

// The program ignores SIGPIPE; a child of each start road ends on a broken
// pipe as a terminal's child does, quietly ("yes | head -n 1"), instead of
// inheriting the ignore and saying "Broken pipe".
TEST(CapturedProcess, ChildrenEndOnABrokenPipeAsATerminalsChildrenDo)
{
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &before);
    const std::string script = "yes | head -n 1; grep '^SigIgn' /proc/self/status";
    const struct {
        const char* road;
        bool fork;
    } roads[] = {{"StartProcess", false}, {"ForkProcess", true}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        TempDir dir;
        std::string out;
        std::string err;
        if (road.fork) {
            const int outFd = open(dir.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int errFd = open(dir.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ChildStreams streams;
            streams.output = outFd;
            streams.errors = errFd;
            const pid_t pid = ForkProcess({"/bin/sh", "-c", FromUtf8(script)}, wxExecuteEnv(), streams, nullptr);
            close(outFd);
            close(errFd);
            ASSERT_GT(pid, 0);
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            out = ReadBytes(dir.file("out"));
            err = ReadBytes(dir.file("err"));
        } else {
            testsupport::ConsoleEventLoop loop;
            Captured process;
            ASSERT_GT(process.Launch({"/bin/sh", "-c", FromUtf8(script)}, 0, nullptr), 0);
            ASSERT_TRUE(loop.RunUntil([&] { return process.ended; }, 20000));
            out = process.GetOutputBytes();
            err = process.GetErrorBytes();
        }
        EXPECT_EQ(err, "");
        ASSERT_EQ(out.rfind("y\nSigIgn:", 0), 0u) << out;
        // Bit 13 of the mask (from the right, one-based) is SIGPIPE.
        const unsigned long long ignored = std::stoull(out.substr(out.find(':') + 1), nullptr, 16);
        EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0u) << out;
    }
    // This process's own disposition is untouched.
    struct sigaction now {};
    sigaction(SIGPIPE, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    sigaction(SIGPIPE, &before, nullptr);
}
