/*
 * Runs caching threads for moved files and passes their parsed models to the open project. Start
 * records each thread and stamps it with the current generation, HandOverCachedModels queues the
 * results, and OnFinished drains that queue into the project. One mutex guards the thread set, the
 * queue, the generation and the hold count.
 */
#include "views/panes/FolderFollowWorkers.h"

#include "models/Project.h"

#include <wx/utils.h>

FolderFollowWorkers::FolderFollowWorkers(std::function<Project*()> openProject)
    : m_openProject(std::move(openProject))
{
    // Started notices stay here: the status line belongs to full caching.
    Bind(EVT_CACHE_PROJECT_FILES_STARTED, [](wxCommandEvent&) {});
    Bind(EVT_CACHE_PROJECT_FILES_FINISHED, &FolderFollowWorkers::OnFinished, this);
}

FolderFollowWorkers::~FolderFollowWorkers()
{
    // Raising the generation first makes results that arrive during the wait below be discarded.
    Drop();
    // The mutex is not held while sleeping, so each thread's end can clear
    // its record.
    for (;;) {
        {
            wxMutexLocker lock(m_lock);
            if (m_threads.empty())
                break;
        }
        wxMilliSleep(1);
    }
}

bool FolderFollowWorkers::Start(const wxArrayString& files)
{
    unsigned long generation;
    {
        wxMutexLocker lock(m_lock);
        generation = m_generation;
    }
    auto* thread = new CacheProjectFilesThread(this, files, generation);
    {
        // Recorded before Run: a quick thread could otherwise end and erase itself first, leaving
        // a stale pointer that the destructor would wait on forever.
        wxMutexLocker lock(m_lock);
        m_threads.insert(thread);
    }
    if (thread->Create() == wxTHREAD_NO_ERROR && thread->Run() == wxTHREAD_NO_ERROR)
        return true;
    {
        wxMutexLocker lock(m_lock);
        m_threads.erase(thread);
    }
    delete thread; // never ran, so it is ours to delete
    return false;
}

void FolderFollowWorkers::Drop()
{
    wxMutexLocker lock(m_lock);
    // A worker started under generation 1 still hands over with 1 after this makes it 2, so its
    // models are discarded.
    ++m_generation;
    m_done.clear();
}

bool FolderFollowWorkers::Busy() const
{
    wxMutexLocker lock(m_lock);
    return m_held > 0 || !m_threads.empty() || !m_done.empty();
}

void FolderFollowWorkers::Hold()
{
    wxMutexLocker lock(m_lock);
    ++m_held;
}

void FolderFollowWorkers::Release()
{
    wxMutexLocker lock(m_lock);
    if (m_held > 0)
        --m_held;
}

void FolderFollowWorkers::HandOverCachedModels(unsigned long generation, std::unique_ptr<Project> models)
{
    wxMutexLocker lock(m_lock);
    if (generation == m_generation)
        m_done.emplace_back(generation, std::move(models));
}

void FolderFollowWorkers::ForgetCachingThread(wxThread* thread)
{
    wxMutexLocker lock(m_lock);
    m_threads.erase(thread);
}

void FolderFollowWorkers::OnFinished(wxCommandEvent&)
{
    std::vector<std::pair<unsigned long, std::unique_ptr<Project>>> done;
    unsigned long generation;
    {
        // Swapping under the lock empties the queue at once; the models are then adopted without
        // blocking workers that hand over theirs.
        wxMutexLocker lock(m_lock);
        done.swap(m_done);
        generation = m_generation;
    }
    Project* project = m_openProject ? m_openProject() : nullptr;
    for (auto& [from, models] : done)
        if (project && models && from == generation)
            project->AdoptFollowedModels(*models);
}
