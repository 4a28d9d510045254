#include "views/panes/CacheProjectFilesThread.h"

#include "models/Project.h"

CacheProjectFilesThread::CacheProjectFilesThread(CachingThreadHost* host, Project* project, unsigned long generation)
    : wxThread(wxTHREAD_DETACHED), m_host(host), m_project(project), m_generation(generation)
{
    // A deep copy made on the GUI thread: the worker never reads the project.
    for (const wxString& path : project->scannedFiles)
        m_files.Add(wxString(path.wc_str()));
}

CacheProjectFilesThread::CacheProjectFilesThread(CachingThreadHost* host, const wxArrayString& files,
                                                 unsigned long generation)
    : wxThread(wxTHREAD_DETACHED), m_host(host), m_project(nullptr), m_generation(generation)
{
    for (const wxString& path : files)
        m_files.Add(wxString(path.wc_str()));
}

CacheProjectFilesThread::~CacheProjectFilesThread()
{
    m_host->ForgetCachingThread(this);
}

void CacheProjectFilesThread::Notify(wxEventType type)
{
    auto* event = new wxCommandEvent(type);
    event->SetString("OK");
    wxQueueEvent(m_host->GetCachingEventHandler(), event);
}

wxThread::ExitCode CacheProjectFilesThread::Entry()
{
    Notify(EVT_CACHE_PROJECT_FILES_STARTED);
    std::unique_ptr<Project> models;
    try {
        models = Project::BuildModelSet(m_files);
    } catch (...) {
        // A file that breaks its parser must not take the program down; the
        // status bar still returns to "Ready".
        models.reset();
    }
    if (models)
        m_host->HandOverCachedModels(m_generation, std::move(models));
    Notify(EVT_CACHE_PROJECT_FILES_FINISHED);
    return nullptr;
}
