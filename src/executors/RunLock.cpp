/*
 * Keeps a single holder pointer that Release and Handover compare by identity and never
 * dereference, so null stands for a free lock.
 */
#include "executors/RunLock.h"

bool RunLock::TryTake(Holder run)
{
    if (m_holder || !run)
        return false;
    m_holder = run;
    return true;
}

bool RunLock::Release(Holder run)
{
    if (!m_holder || m_holder != run)
        return false;
    m_holder = nullptr;
    return true;
}

void RunLock::ReleaseAll()
{
    m_holder = nullptr;
}

bool RunLock::Handover(Holder from, Holder to)
{
    if (!m_holder || m_holder != from || !to)
        return false;
    m_holder = to;
    return true;
}
