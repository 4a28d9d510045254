// Opening, loading and closing projects.
#include "MainFrame.h"

void MainFrame::SetCachingThread(wxThread* thread)
{
    wxMutexLocker lock(m_cachingThreadLock);
    m_cachingThread = thread;
}

wxThread* MainFrame::GetCachingThread()
{
    wxMutexLocker lock(m_cachingThreadLock);
    return m_cachingThread;
}
