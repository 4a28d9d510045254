#pragma once
// git's network transfers (Pull, Push) through sockets of our own: a remote
// that takes the connection and then says nothing (a hung server, a
// firewall that drops packets) ends the transfer with a clear error after a
// bounded time, and the worker that waits on it can be told to give up at
// once (the window closing). The library's own sockets wait for ever.
#include <atomic>
#include <chrono>

// Installs the sockets for every later transfer; EnsureGitLibrary calls it.
void InstallBoundedGitTransfers();

// Limits of one transfer: to connect, and for each read or write to make
// progress. Changeable for tests.
void SetGitTransferLimits(std::chrono::milliseconds connect, std::chrono::milliseconds idle);

// The flag of the innermost GitTransferCancelScope on this thread, or null:
// other long git work of the same command (its hooks) gives up with it.
const std::atomic<bool>* CurrentGitCancelFlag();

// While it lives, transfers on this thread end as soon as `cancel` is set.
class GitTransferCancelScope {
public:
    explicit GitTransferCancelScope(const std::atomic<bool>* cancel);
    ~GitTransferCancelScope();
    GitTransferCancelScope(const GitTransferCancelScope&) = delete;
    GitTransferCancelScope& operator=(const GitTransferCancelScope&) = delete;

private:
    const std::atomic<bool>* m_previous;
};
