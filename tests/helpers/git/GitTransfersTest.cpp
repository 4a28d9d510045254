// Pull and Push against a remote that takes the connection and then says
// nothing: the transfer ends with the reason after the idle limit, or at
// once when its worker is told to give up; it never waits for ever.
#include "helpers/git/GitTransfers.h"

#include "helpers/git/GitLibrary.h"
#include "helpers/git/GitOperations.h"
#include "support/TestSupport.h"

#include <git2.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// Accepts every connection on a loopback port and never sends a byte.
class SilentServer {
public:
    // The zeroed address asks for port 0, so the system picks a free port and getsockname reads it
    // back. The socket is listening before the constructor returns, so a client may connect at
    // once. Close-on-exec keeps git child processes from inheriting the listener.
    SilentServer()
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        listen(m_listener, 8);
        // Started last, when the listener and the list it appends to are ready.
        m_thread = std::thread([this] {
            while (true) {
                const int fd = accept(m_listener, nullptr, nullptr);
                if (fd < 0)
                    return;
                // Kept open on purpose: closing the descriptor would tell the client that the
                // connection ended, and the test needs silence.
                m_held.push_back(fd);
            }
        });
    }
    ~SilentServer()
    {
        // Shutting the listener down wakes the blocked accept, which fails and ends the thread.
        // The join must come before the loop, because the list has no lock and the thread may
        // still be appending to it.
        shutdown(m_listener, SHUT_RDWR);
        close(m_listener);
        m_thread.join();
        for (int fd : m_held)
            close(fd);
    }
    int port() const { return m_port; }

private:
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
    std::vector<int> m_held;
};

using Clock = std::chrono::steady_clock;

} // namespace

TEST(GitTransfers, ASilentRemoteEndsPullAndPushWithTheReasonOrAtOnceOnCancel)
{
    SilentServer server;
    TempDir dir;
    const std::string repoDir = dir.file("mine");
    testsupport::MakeDirs(repoDir);
    ASSERT_TRUE(testsupport::RunGit(repoDir, "init -q -b master ."));
    testsupport::RunGit(repoDir, "config user.name Tester");
    testsupport::RunGit(repoDir, "config user.email tester@example.com");
    WriteBytes(repoDir + "/a.rb", "1\n");
    testsupport::RunGit(repoDir, "add -A");
    testsupport::RunGit(repoDir, "commit -q -m base");
    const std::string port = std::to_string(server.port());
    EnsureGitLibrary();
    // The idle rows have a nominal bound of 4000 ms, below the first value, so it is the 800 ms
    // limit that has to end them.
    SetGitTransferLimits(std::chrono::milliseconds(5000), std::chrono::milliseconds(800));

    const struct {
        const char* name;
        std::string url;
        GitOperationResult (*transfer)(git_repository*);
        bool cancel;           // told to give up after a moment; else the idle limit ends it
        const char* reason;    // in the failure's message
    } rows[] = {
        {"push over http, idle", "http://127.0.0.1:" + port + "/r.git", GitPush, false, "sent nothing for"},
        {"pull over http, idle", "http://127.0.0.1:" + port + "/r.git", GitPull, false, "sent nothing for"},
        {"push over git, idle", "git://127.0.0.1:" + port + "/r.git", GitPush, false, "sent nothing for"},
        {"push over http, cancelled", "http://127.0.0.1:" + port + "/r.git", GitPush, true, "cancelled"},
        {"pull over git, cancelled", "git://127.0.0.1:" + port + "/r.git", GitPull, true, "cancelled"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Fails in the first row, where no origin exists yet, so its result is ignored. The add
        // that follows must succeed.
        testsupport::RunGit(repoDir, "remote remove origin");
        ASSERT_TRUE(testsupport::RunGit(repoDir, "remote add origin '" + row.url + "'"));
        git_repository* repo = nullptr;
        ASSERT_EQ(git_repository_open(&repo, repoDir.c_str()), 0);
        std::atomic<bool> cancel{false};
        std::atomic<bool> ended{false};
        GitOperationResult result;
        const Clock::time_point start = Clock::now();
        // The cancel scope lives on the thread that runs the transfer. The flags and the result
        // are declared outside and outlive the thread, and the plain result is read after the
        // join.
        std::thread worker([&] {
            const GitTransferCancelScope scope(&cancel);
            result = row.transfer(repo);
            ended = true;
        });
        if (row.cancel) {
            // 300 ms is well under the idle limit of 800 ms, so the transfer must still be waiting
            // here and its end can be put down to the cancel flag.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_FALSE(ended.load()) << "the silent remote answered?";
            cancel = true;
        }
        worker.join();
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        // Freed after the join, since the worker uses the handle until its transfer returns.
        git_repository_free(repo);
        EXPECT_FALSE(result.success);
        EXPECT_NE(result.message.find(row.reason), std::string::npos) << result.message;
        EXPECT_LT(spent, testsupport::TimeBound(row.cancel ? 1500.0 : 4000.0));
    }
    // The limits stay in force after this test, so longer ones are set for whatever runs next in
    // the process.
    SetGitTransferLimits(std::chrono::milliseconds(30000), std::chrono::milliseconds(60000));
}
