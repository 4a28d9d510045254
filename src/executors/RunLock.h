#pragma once
// One file or test-case run at a time. A plain busy state of the GUI thread
// (not a lock between threads) that remembers which run holds it, so the end
// of a run that never took it (a folder run) cannot free it for another.

#include <memory>

class RunLock {
public:
    RunLock() : m_alive(std::make_shared<RunLock*>(this)) {}
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // A handle that knows when the lock is gone: a run's end may be handled
    // after the window that owns the lock has closed (its output gone
    // through on a worker, the end handed back later).
    std::weak_ptr<RunLock*> Watch() const { return m_alive; }

    // Whatever identifies a run to its owner: the run record, or the
    // starting command until the record exists.
    using Holder = const void*;

    // Takes the lock for the run; false at once when it is held, also by
    // the same run.
    bool TryTake(Holder run);
    // Frees the lock when `run` holds it; a release by any other run, or of
    // a free lock, does nothing. True when this call freed it.
    bool Release(Holder run);
    // Frees the lock whoever holds it (no run tab is left to end the run).
    void ReleaseAll();
    // Passes the lock from the starting command to the run it started; does
    // nothing unless `from` holds it.
    bool Handover(Holder from, Holder to);

    bool IsBusy() const { return m_holder != nullptr; }
    Holder GetHolder() const { return m_holder; }

private:
    Holder m_holder = nullptr;
    std::shared_ptr<RunLock*> m_alive;
};
