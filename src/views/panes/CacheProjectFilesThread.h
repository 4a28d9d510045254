#pragma once
// Builds the file models of a freshly loaded large project on a worker
// thread, so loading does not block the window. The worker parses into a
// model set of its own; the GUI thread installs it when it handles the
// finished notice, so no reader ever sees a half-built cache.
#include <wx/arrstr.h>
#include <wx/event.h>
#include <wx/thread.h>

#include <memory>

class Project;

// Queued to the main window before and after the models are built; both
// carry the text "OK".
wxDECLARE_EVENT(EVT_CACHE_PROJECT_FILES_STARTED, wxCommandEvent);
wxDECLARE_EVENT(EVT_CACHE_PROJECT_FILES_FINISHED, wxCommandEvent);

// What the thread needs of the main window. Called from the worker thread.
class CachingThreadHost {
public:
    virtual ~CachingThreadHost() = default;
    // Receives the two queued notices.
    virtual wxEvtHandler* GetCachingEventHandler() = 0;
    // The complete model set of caching run `generation`, before the
    // finished notice is queued.
    virtual void HandOverCachedModels(unsigned long generation, std::unique_ptr<Project> models) = 0;
    // The thread is going away: forget it, unless a newer one is recorded.
    virtual void ForgetCachingThread(wxThread* thread) = 0;
};

class CacheProjectFilesThread : public wxThread {
public:
    // Takes a copy of the project's scanned files; starts nothing.
    CacheProjectFilesThread(CachingThreadHost* host, Project* project, unsigned long generation);
    // The same for a list of files (those below a folder the tree moved).
    CacheProjectFilesThread(CachingThreadHost* host, const wxArrayString& files, unsigned long generation);
    ~CacheProjectFilesThread() override;

protected:
    ExitCode Entry() override;
    void OnExit() override {}

private:
    void Notify(wxEventType type);

    CachingThreadHost* m_host;
    Project* m_project; // never touched by the worker: it parses its own copy of the list
    wxArrayString m_files;
    unsigned long m_generation;
};
