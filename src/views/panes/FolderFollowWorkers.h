#pragma once
// The caching workers of the project tree's own folder moves: the files
// below a folder the tree renamed or moved are parsed on the project's
// caching worker, and their models are taken into the project open when the
// worker is done, so the window keeps answering however many files move.
#include "views/panes/CacheProjectFilesThread.h"

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class FolderFollowWorkers : public wxEvtHandler, private CachingThreadHost {
public:
    // `openProject` names the project open now (null when none).
    explicit FolderFollowWorkers(std::function<Project*()> openProject);
    // Waits for the workers under way: never killed, as the caching worker.
    ~FolderFollowWorkers() override;

    // Parses `files` on a worker; false when no worker could start.
    bool Start(const wxArrayString& files);
    // The project closed or another opened: what is under way is dropped.
    void Drop();
    // True while a worker runs or its models wait to be taken in, or
    // while a start is held (queued after the command that asked for it).
    bool Busy() const;
    void Hold();
    void Release();

private:
    wxEvtHandler* GetCachingEventHandler() override { return this; }
    void HandOverCachedModels(unsigned long generation, std::unique_ptr<Project> models) override;
    void ForgetCachingThread(wxThread* thread) override;
    void OnFinished(wxCommandEvent& event);

    std::function<Project*()> m_openProject;
    mutable wxMutex m_lock;
    std::set<wxThread*> m_threads;
    std::vector<std::pair<unsigned long, std::unique_ptr<Project>>> m_done;
    unsigned long m_generation = 1;
    int m_held = 0;
};
